#pragma once

// The half of a playback rebuild that only reads: the project value and the
// inputs (with a media snapshot, on any thread) become the fingerprints, the
// sound's composition and lane configs and the picture's composition. What
// the engine already plays is given as a basis, so a half whose fingerprint
// did not change is not built again. The engine applies the result on the
// main thread (PlaybackEngine::apply).

#include <cstddef>
#include <map>
#include <memory>
#include <optional>

#include "platform/av/audio_mix.h"
#include "platform/av/composition.h"
#include "platform/core/uuid.h"
#include "playback/audio_stream.h"
#include "render/composition/composition_builder.h"

namespace qf {

struct CompositionInputs;
struct Project;

// What the engine plays when a preparation starts.
struct RebuildBasis {
    std::optional<std::size_t> audioKey;  // the sound's fingerprint; none: no sound loaded
    std::optional<std::size_t> videoKey;  // the picture's; none: no picture
    bool hasItem = false;                 // whether the player has an item
};

struct PreparedRebuild {
    double fps = 30;
    bool hdr = false;
    double total = 0;  // the project's duration
    // Pushed to the sound on every rebuild.
    std::map<Uuid, bool> audible;
    std::map<Uuid, float> gains;

    std::size_t audioKey = 0;
    // Whether the sound was built (its fingerprint differs from the basis');
    // then the four below are the new sound.
    bool soundBuilt = false;
    bool hasAudio = false;
    std::shared_ptr<const av::Composition> soundComposition;
    std::shared_ptr<const av::AudioMix> soundMix;
    std::map<Uuid, AudioStream::LaneConfig> lanes;

    std::size_t videoKey = 0;
    // Whether the picture was built (its fingerprint differs from the
    // basis' or there is no item); `picture` none then: nothing to show.
    bool pictureBuilt = false;
    std::optional<BuiltTimeline> picture;
};

// `reuse`, the video tracks of the owner's last picture build: those that did
// not change are taken over instead of built again.
PreparedRebuild prepareRebuild(const Project& project, const CompositionInputs& inputs, const RebuildBasis& basis,
                               CompositionBuilder::BuildReuse* reuse = nullptr);

}  // namespace qf
