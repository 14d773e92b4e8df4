#pragma once

// The lower part of an editor tab: the timeline toolbar over a band that
// holds, left to right, the track header column, the timeline canvas and the
// row-scale bar, with the zoom scroll bar under the canvas. The panel draws
// only its background and two hairlines and keeps no state: every child
// reads the tab's EditorModel and its TimelineViewState itself.
//
// Wheel and pinch over the header column act on the timeline as they do
// over the canvas: the panel hands them on to the canvas.

#include <QWidget>

namespace qf {

class EditorModel;
class RowScaleBar;
class TimelineCanvas;
class TimelineToolbar;
class TrackHeaders;
class ZoomScrollBar;

namespace panel {

inline constexpr double kHeaderWidth = 176;
inline constexpr double kBarSize = 15;

// Where an event at `at` (in the canvas's coordinates) over the header
// column lands on the canvas: at its left edge, at the same height.
QPointF forwardedPosition(const QPointF& at);

}  // namespace panel

class TimelinePanel : public QWidget {
    Q_OBJECT
public:
    explicit TimelinePanel(EditorModel& model, QWidget* parent = nullptr);
    ~TimelinePanel() override;

    EditorModel& model() const { return model_; }
    TimelineToolbar* toolbar() const { return toolbar_; }
    TrackHeaders* headers() const { return headers_; }
    TimelineCanvas* canvas() const { return canvas_; }
    ZoomScrollBar* zoomBar() const { return zoomBar_; }
    RowScaleBar* rowBar() const { return rowBar_; }
    QWidget* corner() const { return corner_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether `object` is the header column or inside it.
    bool inHeaders(QObject* object) const;
    // Re-sends a wheel or pinch over the header column to the canvas.
    bool forwardToCanvas(QEvent* event, QWidget* receiver);

    EditorModel& model_;
    TimelineToolbar* toolbar_ = nullptr;
    TrackHeaders* headers_ = nullptr;
    TimelineCanvas* canvas_ = nullptr;
    ZoomScrollBar* zoomBar_ = nullptr;
    RowScaleBar* rowBar_ = nullptr;
    QWidget* corner_ = nullptr;
};

}  // namespace qf
