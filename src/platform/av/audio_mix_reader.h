#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/audio_mix.h"
#include "platform/av/audio_reader.h"
#include "platform/av/composition.h"
#include "platform/av/reader.h"

namespace qf::av {

// Renders the sound of a composition through its audio mix: every audio
// track's segments decoded, resampled, stretched to their timeline length
// (pitch kept through a tempo filter on tracks whose time-pitch algorithm is
// spectral, else varispeed: faster is higher), multiplied by the track's
// volume ramps and summed, as 48 kHz interleaved stereo float.
class AudioMixReader : public Cancellable {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kBlockFrames = 4800;

    // `range` is timeline seconds (an infinite duration reads to the
    // composition's end); `tracks` limits the mix to some composition audio
    // tracks (empty: all of them). `mix` may be null (every volume 1).
    // Null when there is nothing to read (`error` then says why).
    static std::shared_ptr<AudioMixReader> open(std::shared_ptr<const Composition> composition,
                                                std::shared_ptr<const AudioMix> mix, TimeRange range,
                                                const std::vector<TrackID>& tracks = {}, std::string* error = nullptr);
    ~AudioMixReader() override;

    // The next block of at most kBlockFrames frames, its `pts` the timeline
    // time of its first frame; false at the end or once cancelled. Blocking;
    // one caller at a time.
    bool next(AudioBuffer& out);
    ReaderStatus status() const { return status_.load(); }
    void cancel() override;

private:
    AudioMixReader() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<ReaderStatus> status_{ReaderStatus::reading};
};

}  // namespace qf::av
