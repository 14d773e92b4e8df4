/*
 * Defines the log category that the gate code writes to.
 */
#include "source/gate/gate_log.h"

namespace qf {
Q_LOGGING_CATEGORY(lcPlaybackGate, "playback")
}  // namespace qf
