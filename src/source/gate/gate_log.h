#pragma once

#include <QLoggingCategory>

namespace qf {
// The "playback" category of the program's log, for the gate's lines.
Q_DECLARE_LOGGING_CATEGORY(lcPlaybackGate)
}  // namespace qf
