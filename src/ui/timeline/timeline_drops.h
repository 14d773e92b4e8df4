#pragma once

// The arithmetic of drops on the timeline, free of widgets: what a drag
// carries, which tracks it lands on, how long the dropped block is and the
// label of a file drag's ghost. The canvas's drop handling
// (timeline_drops.cpp) builds on these.

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "model/track.h"
#include "ui/timeline/timeline_geometry.h"

class QMimeData;

namespace qf::timeline {

// A dropped item's length when it has none of its own (solids, titles,
// photos, and files before they are imported).
inline constexpr double kDropDefaultLength = 5;
// How near (in points) a dropped block's edge snaps.
inline constexpr double kDropSnapPixels = 8;
// The colour of a file drag's placeholder ghost.
inline constexpr RGBA kFileGhostColor{0.16, 0.16, 0.2, 1};

// The library items a drag carries: those of its "quillframe:" text, else
// the model's own drag payload.
std::vector<DragPayload> dropPayloads(const QMimeData& data, const std::optional<DragPayload>& fallback);
// The local files a drag carries, in order.
QStringList dropFiles(const QMimeData& data);
// The first file's name without its extension, and " + 2 more" for three
// files; none without files.
std::optional<QString> fileGhostLabel(const QStringList& files);

// Where a drop lands: a video and an audio track (either may be a new-track
// placeholder), and whether the pointer is over the audio rows.
struct DropTracks {
    Uuid video, audio;
    bool audioArea = false;
    friend bool operator==(const DropTracks&, const DropTracks&) = default;
};
// The tracks for a lane under the pointer; the project has at least one
// track of each kind.
DropTracks dropTracks(const Lane& lane, const Project& project);
// A track a drop may land on: a placeholder or an unlocked track as given; a
// locked track, or one that is gone, gives way to the first unlocked track
// of its kind, else to a new track.
Uuid openTrack(const Project& project, const Uuid& id, TrackKind kind);
// The length of everything dropped, end to end.
double dropLength(const std::vector<DragPayload>& payloads, const EditorModel& model);

}  // namespace qf::timeline
