#pragma once

// The edit the picture benchmarks play: two H.264 test-pattern sources made
// at run time, cut together on V1 with a one-second dissolve and a look on
// both clips, as an editor would build it.

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "edit_sources.h"
#include "ffmpeg_peer.h"
#include "media/media_store.h"
#include "model/project.h"
#include "render/looks.h"

namespace qf::bench {

// Makes the two sources (30 fps, `seconds` long, of the given size) in the
// folder and returns their paths; none when ffmpeg fails.
inline std::optional<std::pair<QString, QString>> makeSources(const QString& folder, int width, int height, double seconds) {
    const QString size = QString("%1x%2").arg(width).arg(height);
    const QString a = folder + "/a-" + size + ".mp4", b = folder + "/b-" + size + ".mp4";
    for (const auto& [path, source] : {std::pair{a, QString("testsrc2")}, std::pair{b, QString("testsrc")}}) {
        const QString input = QString("%1=size=%2:rate=30:duration=%3").arg(source, size).arg(seconds);
        if (!runFfmpeg({"-f", "lavfi", "-i", input, "-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt",
                        "yuv420p", path})) {
            std::fprintf(stderr, "BENCH FAIL could not make %s\n", qPrintable(path));
            return std::nullopt;
        }
    }
    return std::pair{a, b};
}

// The two clips on V1: `first` up to the cut, `second` (from its second 1)
// after it with a one-second dissolve in, both graded with `grade`.
inline std::vector<Clip> gradedDissolve(const Project& project, const MediaAsset& first, const MediaAsset& second,
                                        double cut, double length, const ColorGrade& grade) {
    const Uuid v1 = project.videoTracks.get()[0].id;
    Clip one{.trackID = v1, .kind = ClipKind::video, .assetID = first.id, .start = 0, .duration = cut};
    Clip two{.trackID = v1, .kind = ClipKind::video, .assetID = second.id, .start = cut, .duration = length - cut,
             .sourceStart = 1};
    one.grade = grade;
    two.grade = grade;
    two.transitionIn = Transition{TransitionKind::dissolve, 1.0};
    return {one, two};
}

// The first built-in look.
inline ColorGrade firstLook() {
    ColorGrade grade;
    grade.look = std::string(BuiltInLook::all().front().name);
    return grade;
}

}  // namespace qf::bench
