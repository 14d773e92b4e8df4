// The progress interface has no code of its own; this file gives its header
// a translation unit, so its signal is generated with the export library.
#include "export/export_progress.h"
