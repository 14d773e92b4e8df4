#pragma once

// The true peak of a levelled export's sound as a lossy encoder delivers it.
// A limiter holds the sound under its ceiling, but the AAC encoder that
// follows it reshapes the waveform and lifts some peaks again; measuring the
// encoded sound is the only way to know what the written file will hold.

#include <memory>
#include <optional>

namespace qf::av {
class Composition;
struct AudioMix;
}  // namespace qf::av

namespace qf {

// Reads the mix of `composition` with `mix`, applies the gain and the limiter
// exactly as an export does, encodes it to AAC at `bitRate` into a scratch
// file, measures that file's true peak (dBTP) and removes it. None when the
// sound cannot be read, encoded or measured. Blocks until done.
std::optional<double> encodedTruePeak(std::shared_ptr<const av::Composition> composition,
                                      std::shared_ptr<const av::AudioMix> mix, double gainDB,
                                      std::optional<double> limitDB, int bitRate);

}  // namespace qf
