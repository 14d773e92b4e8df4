#pragma once

// The outline of the selected clip's shape mask on the viewer picture, with
// four edge handles that resize it about its centre (snapping to square on
// screen) and a ring at its centre that moves it. Each handle drag is one
// live edit of the clip's mask, committed as one undo step when it ends.
// Presses away from the handles pass through to the picture below.

#include <optional>

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "editor/editor_model.h"
#include "ui/viewer/viewer_geometry.h"

namespace qf::viewer {

class MaskHandles : public QWidget {
    Q_OBJECT
public:
    // A handle drag starts after this many points.
    static constexpr double kDragMinDistance = 1;
    static constexpr double kEdgeSide = 9;
    static constexpr double kRingSide = 11;

    explicit MaskHandles(QWidget* parent = nullptr);

    // The clip and its mask as they are now, on a picture of the widget's size.
    void setTarget(EditorModel* model, const Clip& clip, const ClipMask& mask);
    const Clip& clip() const { return clip_; }
    MaskPlacement placement() const;
    // The colour of a mask that is square on screen.
    QColor snapColor() const { return snap_; }

    // The drags, with their total translation in points; for the widget's
    // own pointer handling and for tests.
    void resize(QPointF translation, int dx, int dy);
    void move(QPointF translation);
    void dragEnded();

    // The edit that applies a change to this clip's mask (none when the clip
    // or its mask is gone).
    EditorModel::Edit set(std::function<void(ClipMask&)> change) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The handle under a point: its index in placement().handles().
    std::optional<int> handleAt(QPointF at) const;
    void dragged(QPointF translation);

    QPointer<EditorModel> model_;
    Clip clip_;
    ClipMask mask_;
    QColor snap_;
    // The mask as the running drag found it.
    std::optional<ClipMask> start_;
    std::optional<int> pressed_;
    QPointF pressAt_;
    bool dragging_ = false;
};

}  // namespace qf::viewer
