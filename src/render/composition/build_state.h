#pragma once

// What the picture and sound halves of one build share. Private to the
// composition builder.

#include <map>
#include <vector>

#include "model/clip.h"
#include "model/project.h"
#include "platform/av/audio_mix.h"
#include "platform/av/composition.h"
#include "platform/core/hashing.h"
#include "platform/core/uuid.h"

namespace qf {

class MediaStore;

namespace CompositionBuilder {

struct BuildState {
    const Project& project;
    MediaStore& media;
    bool keepAllTracks = false;
    bool anyTransition = false;                  // some clip has a transition in
    std::map<Uuid, std::vector<Clip>> byTrack;   // each track's clips in start order
    av::Composition composition;
    Hasher signature;
    av::AudioMix mix;
    std::map<Uuid, std::vector<av::TrackID>> audioTracks;
};

// Puts every audible audio clip's sound on composition audio tracks and
// writes its volume automation.
void buildSound(BuildState& state);

}  // namespace CompositionBuilder

}  // namespace qf
