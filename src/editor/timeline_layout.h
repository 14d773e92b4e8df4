#pragma once

// The vertical geometry of the timeline rows: caption lane, new-track drop
// zones, one row per track and the divider between video and audio. A value
// computed on demand from a project and a row height; the timeline canvas,
// the track headers and the editor model's row metrics share it.

#include <optional>
#include <utility>
#include <vector>

#include "model/track.h"
#include "platform/core/uuid.h"

namespace qf {

struct Project;

struct TimelineLayout {
    struct Row {
        Track track;
        int index = 0;  // position in the project's own list of its kind
        double y = 0;
        double height = 0;
    };

    static constexpr double kCaptionSpace = 31;
    static constexpr double kZone = 26;
    static constexpr double kDivider = 9;

    // 31 when the project has a caption track (hidden or not), else 0.
    static double captionSpace(const Project& project);

    TimelineLayout(const Project& project, double rowHeight);

    std::vector<Row> rows;  // top to bottom: video rows (last track first), then audio rows
    std::optional<double> captionY;
    double videoZoneY = 0;
    double dividerY = 0;
    double audioZoneY = 0;
    double contentHeight = 0;

    // The band (y, height) where clips of the track are drawn: a row, a
    // placeholder's drop band, or none.
    std::optional<std::pair<double, double>> band(const Uuid& trackID) const;
};

}  // namespace qf
