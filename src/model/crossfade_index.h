#pragma once

// Project::audioCrossfade for every sound of a project at once: the pictures,
// sounds and touching neighbours it looks for are found through indexes made
// once, and each linked sound's crossfade is worked out once when the index is
// made, where the project method scans the whole clip list several times per
// sound. Holds its own copy of the project (which shares the clips), so it
// stays valid whatever the owner's project does next, and may be read from
// several threads.

#include <unordered_map>
#include <vector>

#include "model/audio_crossfade.h"
#include "model/project.h"

namespace qf {

// The clips the crossfade rule looks for, each the first match in clip order,
// found however the caller keeps its clips indexed.
class CrossfadeLookups {
public:
    virtual ~CrossfadeLookups() = default;
    virtual const Clip* pictureLinkedTo(const Clip& sound) const = 0;
    virtual const Clip* soundLinkedTo(const Clip& picture, const Uuid& onTrack) const = 0;
    virtual const Clip* touchingPicture(const Clip& picture, bool before) const = 0;
};

// Exactly project.audioCrossfade(sound), with its lookups made through `find`.
AudioCrossfade crossfadeThrough(const Project& project, const Clip& sound, const CrossfadeLookups& find);

class CrossfadeIndex {
public:
    explicit CrossfadeIndex(const Project& project);

    // Exactly project.audioCrossfade(clip) for the project the index was made from.
    AudioCrossfade of(const Clip& clip) const;

    // The lookups the crossfade makes, each the first match in clip order as
    // the project method's scans find it.
    const Clip* pictureLinkedTo(const Clip& sound) const;
    const Clip* soundLinkedTo(const Clip& picture, const Uuid& onTrack) const;
    const Clip* touchingPicture(const Clip& picture, bool before) const;
    // Every sound clip with the link, in list order.
    std::vector<const Clip*> soundsLinkedTo(const Uuid& link) const;

private:
    struct Edge {
        double at;          // the neighbour's end (before) or start (after)
        std::size_t index;  // its place in the clip list
    };
    struct TrackEdges {
        Uuid track;
        std::vector<Edge> ends;    // by `at`
        std::vector<Edge> starts;  // by `at`
    };

    const TrackEdges* edgesOf(const Uuid& track) const;
    // Whether the clip reads the same as the list's clip with its id, for
    // what a crossfade depends on.
    static bool sameForCrossfade(const Clip& a, const Clip& b);

    Project project_;
    std::unordered_map<Uuid, std::size_t> firstPicture_;               // by link: its first picture
    std::unordered_map<Uuid, std::vector<std::size_t>> linkedSounds_;  // by link: its sounds in list order
    std::vector<TrackEdges> tracks_;
    std::unordered_map<Uuid, std::size_t> trackSlot_;
    std::unordered_map<Uuid, std::size_t> firstById_;
    std::vector<AudioCrossfade> made_;  // by list place, for linked sounds
};

}  // namespace qf
