/*
 * Stacks the timeline from top to bottom with one running y, which places each zone, row and
 * divider; `band` then looks up a track's place in the result.
 */
#include "editor/timeline_layout.h"

#include "model/project.h"

namespace qf {

double TimelineLayout::captionSpace(const Project& project) { return project.captions ? kCaptionSpace : 0; }

TimelineLayout::TimelineLayout(const Project& project, double rowHeight) {
    const double c = captionSpace(project);
    if (project.captions) captionY = 0;
    videoZoneY = c;
    double y = c + kZone;
    const auto& video = project.videoTracks.get();
    // Last track first, one unit between rows: without captions and at height 50, two video tracks
    // sit at 26 and 77, the divider at 128 and the first audio row at 137.
    for (int i = static_cast<int>(video.size()) - 1; i >= 0; --i) {
        rows.push_back(Row{video[static_cast<std::size_t>(i)], i, y, rowHeight});
        y += rowHeight + 1;
    }
    dividerY = y;
    y += kDivider;
    const auto& audio = project.audioTracks.get();
    for (std::size_t i = 0; i < audio.size(); ++i) {
        rows.push_back(Row{audio[i], static_cast<int>(i), y, rowHeight});
        y += rowHeight + 1;
    }
    audioZoneY = y;
    contentHeight = y + kZone;
}

std::optional<std::pair<double, double>> TimelineLayout::band(const Uuid& trackID) const {
    // A 22-high band centred in the 26-high zone.
    if (trackID == TrackToken::newVideo) return std::pair{videoZoneY + 2, 22.0};
    if (trackID == TrackToken::newAudio) return std::pair{audioZoneY + 2, 22.0};
    for (const auto& r : rows)
        if (r.track.id == trackID) return std::pair{r.y, r.height};
    return std::nullopt;
}

}  // namespace qf
