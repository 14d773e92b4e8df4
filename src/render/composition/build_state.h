#pragma once

// What the picture and sound halves of one build share. Private to the
// composition builder.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "model/clip.h"
#include "model/crossfade_index.h"
#include "model/project.h"
#include "platform/av/audio_mix.h"
#include "platform/av/composition.h"
#include "platform/core/hashing.h"
#include "platform/core/uuid.h"

namespace qf {

class MediaReads;

namespace CompositionBuilder {

struct BuildState {
    const Project& project;
    MediaReads& media;
    bool keepAllTracks = false;
    bool anyTransition = false;                  // some clip has a transition in
    // Each track's clips in start order, as they lie in the project.
    std::map<Uuid, std::vector<std::reference_wrapper<const Clip>>> byTrack;
    av::Composition composition;
    Hasher signature;
    av::AudioMix mix;
    std::map<Uuid, std::vector<av::TrackID>> audioTracks;
    std::shared_ptr<const CrossfadeIndex> crossfades = nullptr;  // when some clip has a transition in
};

// Puts every audible audio clip's sound on composition audio tracks and
// writes its volume automation.
void buildSound(BuildState& state);

}  // namespace CompositionBuilder

}  // namespace qf
