#pragma once

// Which clips of a cut lie in a stretch of time, found by search instead of a
// pass over every clip: each track's clips by start, with the latest end so
// far, so a draw of the visible time visits only what it can show. Made from
// one project value (it keeps a copy, which shares the clips) and answered
// in clip-list order, the order clips are drawn in, so overlapping clips
// stack as before. Also finds the touching neighbour and the crossfade a
// transition mark needs through the same tracks and a map of links, so a
// draw after an edit pays for one pass over the clips and the few marks it
// shows, not for every crossfade of the cut.

#include <vector>

#include "model/crossfade_index.h"
#include "model/id_table.h"
#include "model/project.h"

namespace qf::timeline {

class ClipTimeIndex : private CrossfadeLookups {
public:
    explicit ClipTimeIndex(const Project& project);

    // Whether this index answers for `project`: the same clip list, shared,
    // and the same frame rate.
    bool isFor(const Project& project) const;

    // Places in the clip list of the clips that reach into from…to (edges
    // included), ascending.
    std::vector<std::size_t> within(double from, double to) const;

    // The longest transition of the cut, 0 without any: how far before a
    // visible clip its transition mark may begin.
    double longestTransition() const { return longestTransition_; }
    bool anyTransition() const { return longestTransition_ > 0 || anyTransition_; }

    // Project::previousTouching, through the index.
    const Clip* previousTouching(const Clip& clip) const { return touchingPicture(clip, true); }
    // The last picture clip with the link, as the crossfade marks pair them.
    const Clip* lastPictureLinkedTo(const Uuid& link) const;
    // Project::audioCrossfade, through the index.
    AudioCrossfade crossfade(const Clip& sound) const { return crossfadeThrough(project_, sound, *this); }

    const Project& project() const { return project_; }

private:
    struct Lane {
        Uuid track;
        std::vector<std::size_t> byStart;
        std::vector<double> starts;
        std::vector<double> latestEnd;  // of byStart[0…k]
    };
    // The clips sharing a link, in list order: the first, then each one's next.
    struct LinkChain {
        std::size_t first = 0;
        std::size_t last = 0;
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    const Lane* laneOf(const Uuid& track) const;
    // Calls visit(place) for the clips of the lane reaching into from…to.
    template <class Visit>
    static void eachWithin(const Lane& lane, double from, double to, const Visit& visit);
    template <class Pick>
    const Clip* firstLinked(const std::optional<Uuid>& link, const Pick& pick) const;

    const Clip* pictureLinkedTo(const Clip& sound) const override;
    const Clip* soundLinkedTo(const Clip& picture, const Uuid& onTrack) const override;
    const Clip* touchingPicture(const Clip& picture, bool before) const override;

    Project project_;
    std::vector<Lane> lanes_;
    double longestTransition_ = 0;
    bool anyTransition_ = false;
    edit_support::IdMap<LinkChain> links_;
    std::vector<std::size_t> nextLinked_;  // by list place: the next clip with its link, or kNone
};

}  // namespace qf::timeline
