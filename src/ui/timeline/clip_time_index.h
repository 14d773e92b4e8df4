#pragma once

// Which clips of a cut lie in a stretch of time, found by search instead of a
// pass over every clip: each track's clips by start, with the latest end so
// far, so a draw of the visible time visits only what it can show. Made from
// one project value (it keeps a copy, which shares the clips) and answered
// in clip-list order, the order clips are drawn in, so overlapping clips
// stack as before. Also finds the touching neighbour and the crossfade a
// transition mark needs without scanning the list for each mark.

#include <memory>
#include <unordered_map>
#include <vector>

#include "model/crossfade_index.h"
#include "model/project.h"

namespace qf::timeline {

class ClipTimeIndex {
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
    const Clip* previousTouching(const Clip& clip) const;
    // The last picture clip with the link, as the crossfade marks pair them.
    const Clip* lastPictureLinkedTo(const Uuid& link) const;
    // Project::audioCrossfade, through the index.
    AudioCrossfade crossfade(const Clip& sound) const;

    const Project& project() const { return project_; }

private:
    struct Lane {
        std::vector<std::size_t> byStart;
        std::vector<double> starts;
        std::vector<double> latestEnd;  // of byStart[0…k]
    };

    Project project_;
    std::vector<Lane> lanes_;
    double longestTransition_ = 0;
    bool anyTransition_ = false;
    std::unordered_map<Uuid, std::size_t> lastPicture_;
    std::shared_ptr<const CrossfadeIndex> crossfades_;
};

}  // namespace qf::timeline
