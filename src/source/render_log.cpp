#include "source/render_log.h"

namespace qf {
Q_LOGGING_CATEGORY(lcRenderSource, "render")
}  // namespace qf
