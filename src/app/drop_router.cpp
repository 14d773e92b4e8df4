/*
 * Sends each drag event either to the timeline or to the window-wide import, judged by the
 * pointer's position. Moves go through route() first, which also tidies up when the drag crosses
 * from one side to the other. The drop looks its target up afresh from its own position, so it
 * doesn't depend on the last move.
 */
#include "app/drop_router.h"

#include <QMimeData>
#include <QUrl>

#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"

namespace qf {

namespace {

class NoPromises final : public FilePromises {
public:
    int count(const QMimeData&) const override { return 0; }
    void receive(const QMimeData&, EditorModel&) override {}
};

}  // namespace

FilePromises& FilePromises::none() {
    static NoPromises promises;
    return promises;
}

QStringList droppedFiles(const QMimeData& data) {
    QStringList out;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) out << url.toLocalFile();
    return out;
}

DropRouter::DropRouter(EditorModel* model, FilePromises& promises) : model_(model), promises_(promises) {}

bool DropRouter::inTimelineArea(const QRectF& canvas, QPointF at) {
    // A canvas with height but no width would otherwise still leave a 177-wide strip that takes
    // drops.
    if (canvas.isEmpty()) return false;
    // With the canvas's left edge at 200 the area starts at 23; adding the strip to the width
    // keeps the right edge in place.
    const QRectF area(canvas.left() - kHeaderStrip, canvas.top(), canvas.width() + kHeaderStrip, canvas.height());
    return area.contains(at);
}

TimelineDropTarget* DropRouter::timelineUnder(QPointF at) const {
    if (!timeline_) return nullptr;
    // On the export page the timeline is no target of its own.
    if (model_ && model_->state().page() == EditorPage::exportPage) return nullptr;
    return inTimelineArea(timeline_->frameInWindow(), at) ? timeline_ : nullptr;
}

// An empty result means the timeline doesn't have the drag and the caller should go on. A false
// from the timeline is final: files it refuses are not offered to the import instead.
std::optional<bool> DropRouter::route(const QMimeData& data, QPointF at) {
    if (TimelineDropTarget* timeline = timelineUnder(at)) {
        setHover(false);
        onTimeline_ = true;
        return timeline->updateDrop(data, at);
    }
    // Runs once, on the first move off the timeline, to remove the landing preview it was showing.
    if (onTimeline_) {
        onTimeline_ = false;
        if (timeline_) timeline_->clearDrop();
    }
    return std::nullopt;
}

bool DropRouter::carriesFiles(const QMimeData& data) const {
    return !droppedFiles(data).isEmpty() || promises_.count(data) > 0;
}

void DropRouter::setHover(bool on) {
    if (model_) model_->library().setImportDropHover(on);
}

bool DropRouter::enter(const QMimeData& data, QPointF at) {
    // Every drag starts with no owner, so a flag left from an earlier one can't trigger
    // clearDrop() here.
    onTimeline_ = false;
    return update(data, at);
}

bool DropRouter::update(const QMimeData& data, QPointF at) {
    if (auto answer = route(data, at)) return *answer;
    if (!carriesFiles(data)) return false;
    setHover(true);
    return true;
}

void DropRouter::leave() {
    if (onTimeline_) {
        onTimeline_ = false;
        if (timeline_) timeline_->clearDrop();
    }
    setHover(false);
}

bool DropRouter::perform(const QMimeData& data, QPointF at) {
    if (TimelineDropTarget* timeline = timelineUnder(at)) {
        onTimeline_ = false;
        // Cleared before the drop is handled, since no leave() is relied on to do it afterwards.
        setHover(false);
        return timeline->performDrop(data, at);
    }
    onTimeline_ = false;
    setHover(false);
    // Promised files win over plain ones when a drag carries both.
    if (promises_.count(data) > 0) {
        if (model_) promises_.receive(data, *model_);
        return true;
    }
    const QStringList files = droppedFiles(data);
    if (files.isEmpty()) return false;
    if (model_) model_->handleOpen(files);
    return true;
}

}  // namespace qf
