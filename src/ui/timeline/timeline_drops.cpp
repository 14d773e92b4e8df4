// Drops on the timeline: library items and files dragged over the canvas
// show ghost clips where they would land, snapped to nearby edges; dropping
// inserts them (library items at once, files once they are imported).

#include "ui/timeline/timeline_drops.h"

#include <cmath>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "model/project.h"
#include "ui/library/library_logic.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf {

namespace timeline {

std::vector<DragPayload> dropPayloads(const QMimeData& data, const std::optional<DragPayload>& fallback) {
    // The library's own reading of its drag text.
    return library::payloads(data.hasText() ? std::optional<QString>(data.text()) : std::nullopt, fallback);
}

// A drag holding only remote links gives an empty list, and `updateDrop` then reads it as a
// library drag.
QStringList dropFiles(const QMimeData& data) {
    QStringList out;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) out << url.toLocalFile();
    return out;
}

// The label drops only the last suffix and counts the other files: three files led by "a.b.mov"
// give "a.b + 2 more".
std::optional<QString> fileGhostLabel(const QStringList& files) {
    if (files.isEmpty()) return std::nullopt;
    QString label = QFileInfo(files.front()).completeBaseName();
    if (files.size() >= 2) label += QStringLiteral(" + ") + QString::number(files.size() - 1) + QStringLiteral(" more");
    return label;
}

// Picks a video and an audio track for the lane under the pointer, as an item may need both; the
// last field is true over the audio area. Both track lists must be non-empty, since the clamped
// lookups and the final fallback index into them; `updateDrop` checks this first.
DropTracks dropTracks(const Lane& lane, const Project& project) {
    const auto& videos = project.videoTracks;
    const auto& audios = project.audioTracks;
    const int vc = static_cast<int>(videos.size());
    const int ac = static_cast<int>(audios.size());
    // A partner index past the end falls back to the last track: with two video tracks, index 3
    // gives the second.
    const auto video = [&](int i) { return videos[static_cast<std::size_t>(std::min(vc - 1, i))].id; };
    const auto audio = [&](int i) { return audios[static_cast<std::size_t>(std::min(ac - 1, i))].id; };
    switch (lane.kind) {
        case Lane::Kind::track:
            if (lane.track && lane.track->kind == TrackKind::audio) return {video(lane.index), lane.track->id, true};
            if (lane.track) return {lane.track->id, audio(lane.index), false};
            break;
        // A new video track would take index `vc`, so it is paired with the audio track at that
        // index, or the last one.
        case Lane::Kind::newVideo: return {TrackToken::newVideo, audio(vc), false};
        case Lane::Kind::newAudio: return {video(ac), TrackToken::newAudio, true};
        case Lane::Kind::none: break;
    }
    return {videos.front().id, audios.front().id, false};
}

// New-track placeholders pass through unchanged. A locked or vanished track is replaced by the
// first unlocked one of its kind, and by a placeholder when all of them are locked.
Uuid openTrack(const Project& project, const Uuid& id, TrackKind kind) {
    if (id == TrackToken::newVideo || id == TrackToken::newAudio) return id;
    const auto track = project.track(id);
    if (track && !track->locked) return id;
    for (const Track& t : kind == TrackKind::video ? project.videoTracks : project.audioTracks)
        if (!t.locked) return t.id;
    return kind == TrackKind::video ? TrackToken::newVideo : TrackToken::newAudio;
}

double dropLength(const std::vector<DragPayload>& payloads, const EditorModel& model) {
    // File drags arrive here with no payloads, so they are measured by the default length.
    if (payloads.empty()) return kDropDefaultLength;
    double total = 0;
    for (const DragPayload& payload : payloads) total += model.payloadDuration(payload);
    return total;
}

}  // namespace timeline

bool TimelineCanvas::updateDrop(const QMimeData& data, const QPointF& p) {
    const QStringList files = timeline::dropFiles(data);
    const bool fileDrag = !files.isEmpty();
    std::vector<DragPayload> payloads;
    if (!fileDrag) {
        payloads = timeline::dropPayloads(data, model_.state().dragPayload());
        if (payloads.empty()) return false;
    }
    const Project& project = model_.project();
    if (project.videoTracks.empty() || project.audioTracks.empty()) return false;

    timeline::DropTracks to = timeline::dropTracks(lane(p.y()), project);
    to.video = timeline::openTrack(project, to.video, TrackKind::video);
    to.audio = timeline::openTrack(project, to.audio, TrackKind::audio);

    const double length = timeline::dropLength(payloads, model_);
    const double h = p.x() < 0 ? 0 : std::max(time(p.x()), 0.0);
    std::vector<double> targets = project.snapTargets({});
    targets.push_back(model_.transport().playhead());
    double start = 0;
    // Both ends of the dragged span may snap: with h = 10, a length of 5 and a target at 15.2
    // within reach, the delta is 0.2 and the start becomes 10.2.
    const auto snapped = snap({h, h + length}, targets, timeline::kDropSnapPixels);
    // A snap of the end edge that would push the start before zero is refused, and the start is
    // rounded to a frame instead. The small tolerance admits a rounding error around zero, which
    // the clamp below then removes.
    if (snapped && h + snapped->delta >= -1e-9) {
        snapLine = snapped->target;
        start = std::max(h + snapped->delta, 0.0);
    } else {
        snapLine.reset();
        start = model_.transport().snapToFrame(h);
    }

    ghosts.clear();
    if (fileDrag) {
        // One ghost of fixed length stands for all the files, because they become assets with
        // durations only once imported.
        Clip ghost;  // a new id; no asset, transition, grade or effects
        ghost.kind = to.audioArea ? ClipKind::audio : ClipKind::video;
        ghost.trackID = to.audioArea ? to.audio : to.video;
        ghost.start = start;
        ghost.duration = timeline::kDropDefaultLength;
        ghost.sourceStart = 0;
        ghost.speed = 1;
        ghost.color = timeline::kFileGhostColor;
        ghosts.push_back(ghost);
        fileGhostLabel = timeline::fileGhostLabel(files);
    } else {
        double t = start;
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            // Each item starts where the one before it ends, rounded to a frame, so a multiple
            // selection lands end to end.
            if (i > 0) t = model_.transport().snapToFrame(t + model_.payloadDuration(payloads[i - 1]));
            for (Clip& c : model_.makeClips(payloads[i], t, to.video, to.audio)) ghosts.push_back(std::move(c));
        }
        fileGhostLabel.reset();
    }
    dropInfo = DropInfo{to.video, to.audio, start};
    markNeedsDisplay();
    return true;
}

void TimelineCanvas::clearDrop() {
    ghosts.clear();
    fileGhostLabel.reset();
    dropInfo.reset();
    snapLine.reset();
    markNeedsDisplay();
}

bool TimelineCanvas::performDrop(const QMimeData& data, const QPointF& p) {
    // Places the ghosts afresh for the release point, which may differ from that of the last move
    // event.
    updateDrop(data, p);
    if (!dropInfo) return false;
    const QStringList files = timeline::dropFiles(data);
    // Copied before `clearDrop`, which empties both members.
    const std::vector<Clip> kept = ghosts;
    const DropInfo info = *dropInfo;
    clearDrop();

    if (!files.isEmpty()) {
        // The callback may run after the model is gone, so it holds a guarded pointer and its own
        // copy of the drop place, and nothing of the canvas.
        QPointer<EditorModel> model(&model_);
        model_.library().importFiles(files, true, [model, info](std::vector<MediaAsset> assets) {
            if (!model) return;
            // The import took a while: the tracks kept from the drop may have
            // been locked or removed since. Land on open tracks of this moment.
            const Project& now = model->project();
            const Uuid video = timeline::openTrack(now, info.video, TrackKind::video);
            const Uuid audio = timeline::openTrack(now, info.audio, TrackKind::audio);
            std::vector<Clip> clips;
            double t = info.start;
            for (const MediaAsset& asset : assets) {
                const DragPayload payload = DragPayload::asset(asset.id);
                for (Clip& c : model->makeClips(payload, t, video, audio)) clips.push_back(std::move(c));
                t += model->payloadDuration(payload);
            }
            model->insert(std::move(clips));
            model->state().clearMediaPicks();
        });
        // True here means the import was started; the clips follow in the callback.
        return true;
    }
    if (kept.empty()) return false;
    // The ghosts themselves are inserted, so the clips land as they were previewed.
    model_.insert(kept);
    // `updateDrop` falls back on this payload, so leaving it set could let a later drag pick up
    // the items just dropped.
    model_.state().setDragPayload(std::nullopt);
    model_.state().clearMediaPicks();
    // Keyboard commands act on the new selection.
    setFocus(Qt::OtherFocusReason);
    return true;
}

void TimelineCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (updateDrop(*event->mimeData(), event->position())) {
        // Forces a copy whatever action the source proposes, so the source is not told that its
        // items were moved away.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TimelineCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (updateDrop(*event->mimeData(), event->position())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Qt sends a leave or a drop at the end of a drag, not both, which is why `performDrop` clears the
// ghosts itself.
void TimelineCanvas::dragLeaveEvent(QDragLeaveEvent*) { clearDrop(); }

void TimelineCanvas::dropEvent(QDropEvent* event) {
    if (performDrop(*event->mimeData(), event->position())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace qf
