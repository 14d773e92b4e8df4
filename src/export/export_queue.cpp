#include "export/export_queue.h"
