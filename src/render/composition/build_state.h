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
#include "platform/av/video_frame.h"
#include "platform/core/hashing.h"
#include "platform/core/uuid.h"
#include "render/composition/composition_builder.h"
#include "render/render_layer.h"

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

// What one video track gave a build: the composition tracks it made (with
// the ids they got), its layers and the composition tracks they ask for,
// and its share of the signature. `key` sums up everything they were made
// from, so a later build whose key for the track is the same takes them over.
struct TrackPiece {
    std::size_t key = 0;
    // How many composition tracks lay before its own; it is taken over only
    // where its own get the same ids again.
    std::size_t tracksBefore = 0;
    std::vector<av::CompositionTrack> made;
    std::vector<RenderLayer> layers;
    std::vector<av::TrackID> required;
    std::size_t signature = 0;
    // The stills its pictures were made from, held so that no other still
    // takes one's place in memory (the key knows a still by its address).
    std::vector<av::FramePtr> stills;
};

struct KeptTracks {
    std::map<Uuid, TrackPiece> tracks;
};

struct ReuseAccess {
    static std::mutex& lock(BuildReuse& r) { return r.lock_; }
    static std::unique_ptr<KeptTracks>& kept(BuildReuse& r) { return r.kept_; }
    static BuildReuse::Counts& counts(BuildReuse& r) { return r.counts_; }
};

// Puts every audible audio clip's sound on composition audio tracks and
// writes its volume automation.
void buildSound(BuildState& state);

}  // namespace CompositionBuilder

}  // namespace qf
