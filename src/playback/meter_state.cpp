#include "playback/meter_state.h"

namespace qf {

// The readings come from the media waveforms, which arrive with the waveform
// work; until then the meters only follow the time asked for.
void MeterState::update(const Project&, MediaStore&, double time, bool, bool) { lastTime_ = time; }

}  // namespace qf
