#pragma once

#include <QLoggingCategory>

namespace qf {
// The "render" category of the program's log, for this library's lines.
Q_DECLARE_LOGGING_CATEGORY(lcRenderSource)
}  // namespace qf
