#pragma once

// Files dropped anywhere on the editor window. A drop over the timeline (the
// canvas and the column of track headers to its left) goes to the timeline,
// which lands it as clips at the pointer; anywhere else it opens project files
// or imports media into the library. While files hover outside the timeline
// the model's import-drop hover flag is on, so the library can show it.
//
// Positions are in window coordinates. The router keeps the one fact a drag
// needs between events: whether the timeline currently has it.

#include <memory>
#include <optional>

#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QStringList>

class QMimeData;

namespace qf {

class EditorModel;

// The timeline's side of a drop.
class TimelineDropTarget {
public:
    virtual ~TimelineDropTarget() = default;
    // The canvas in window coordinates; empty when it is not on screen.
    virtual QRectF frameInWindow() const = 0;
    // Shows where the drop would land; false when the canvas refuses it.
    virtual bool updateDrop(const QMimeData& data, QPointF at) = 0;
    virtual void clearDrop() = 0;
    virtual bool performDrop(const QMimeData& data, QPointF at) = 0;
};

// Files that another application promises to write once dropped. There is no
// such drag protocol on this desktop, so the standard source never has any;
// the router still prefers promises when a source offers them.
class FilePromises {
public:
    virtual ~FilePromises() = default;
    virtual int count(const QMimeData& data) const = 0;
    // Receives the promised files and imports them into `model`.
    virtual void receive(const QMimeData& data, EditorModel& model) = 0;
    static FilePromises& none();
};

class DropRouter {
public:
    // Width of the track-header column left of the canvas that counts as timeline.
    static constexpr double kHeaderStrip = 177;

    explicit DropRouter(EditorModel* model, FilePromises& promises = FilePromises::none());
    void setModel(EditorModel* model) { model_ = model; }
    void setTimeline(TimelineDropTarget* timeline) { timeline_ = timeline; }

    // Whether `at` lies on the canvas or the header strip left of it.
    static bool inTimelineArea(const QRectF& canvas, QPointF at);

    // Whether the drag would be accepted at `at`.
    bool enter(const QMimeData& data, QPointF at);
    bool update(const QMimeData& data, QPointF at);
    void leave();
    // Lands the drop; false when nothing could take it.
    bool perform(const QMimeData& data, QPointF at);

    bool onTimeline() const { return onTimeline_; }

private:
    TimelineDropTarget* timelineUnder(QPointF at) const;
    // The timeline's answer when it has the drag, none otherwise.
    std::optional<bool> route(const QMimeData& data, QPointF at);
    bool carriesFiles(const QMimeData& data) const;
    void setHover(bool on);

    QPointer<EditorModel> model_;
    FilePromises& promises_;
    TimelineDropTarget* timeline_ = nullptr;
    bool onTimeline_ = false;
};

// The local files a drag carries, in order.
QStringList droppedFiles(const QMimeData& data);

}  // namespace qf
