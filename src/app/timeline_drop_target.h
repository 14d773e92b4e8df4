#pragma once

// The timeline canvas as the drop router's timeline: drags over the column
// of track headers beside the canvas reach the canvas's own drop handling,
// in its coordinates.

#include <QPointer>

// The router's model pointer needs the whole model type where it is used.
#include "editor/editor_model.h"
#include "app/drop_router.h"

namespace qf {

class TimelineCanvas;

class CanvasDropTarget final : public TimelineDropTarget {
public:
    void setCanvas(TimelineCanvas* canvas);
    QRectF frameInWindow() const override;
    bool updateDrop(const QMimeData& data, QPointF at) override;
    void clearDrop() override;
    bool performDrop(const QMimeData& data, QPointF at) override;

private:
    QPointF inCanvas(QPointF at) const;
    QPointer<TimelineCanvas> canvas_;
};

}  // namespace qf
