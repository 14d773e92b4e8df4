#pragma once

// The zoom-move editor under the Scale row: the clip's scale across the clip
// on a logarithmic axis, with the move's four time handles and its start and
// target levels to drag, the In / In/Out / Out choice, a typed start scale
// and smooth or linear easing. It reports moves; the host applies them.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QPointF>
#include <QPolygonF>
#include <QWidget>

#include "model/clip.h"
#include "ui/inspector/speed_ramp_graph.h"

class QLineEdit;

namespace qf::inspector {

enum class ZoomPart { p1, p2, p3, p4, startLine, line };

// ---- pure --------------------------------------------------------------------------------------------------

struct ZoomAxis {
    double lo = 1;
    double top = 3;
};
// The scale axis for a move's start and target; never lower at the top than `kept`.
ZoomAxis zoomAxis(const ZoomMove& move, double scale, double kept = 0);
double zoomScaleY(double scale, const ZoomAxis& axis, double h);
// The pointer's scale: snapped to exactly 1 within 0.04, else to hundredths.
double zoomScaleFromY(double y, const ZoomAxis& axis, double h);
double zoomTimeX(double t, double duration, double w);
// The handles and hits of a move's times, for any vertical measure: the start
// level at `yStart`, the target level at `yTarget` (the pan graph uses them too).
std::vector<std::pair<ZoomPart, QPointF>> moveDots(const ZoomMove& times, double yStart, double yTarget, double duration,
                                                   double w);
std::optional<ZoomPart> moveHit(QPointF at, const ZoomMove& times, double yStart, double yTarget, double duration,
                                double w);
// A horizontal drag of a time handle: the times kept in order a frame apart and
// inside the clip; false for the level segments, which have no time.
bool moveTimesDragged(ZoomPart part, ZoomMove& times, double t, double duration, double fps);
std::vector<std::pair<ZoomPart, QPointF>> zoomDots(const ZoomMove& move, double scale, double duration, const ZoomAxis& axis,
                                                   double w, double h);
QPolygonF zoomCurve(const ZoomMove& move, double scale, double duration, const ZoomAxis& axis, double w, double h);
std::optional<ZoomPart> zoomHit(QPointF at, const ZoomMove& move, double scale, double duration, const ZoomAxis& axis,
                                double w, double h);
// The clip-local time a part previews.
double zoomPartTime(ZoomPart part, const ZoomMove& move, double duration);
// The pointer's time, on whole frames.
double zoomDragTime(double x, double w, double duration, double fps);
// One drag step on a part: the new move and target scale.
std::pair<ZoomMove, double> zoomDragged(ZoomPart part, DragAxis axis, ZoomMove move, double scale, double t,
                                        double pointerScale, double duration, double fps);
std::optional<ZoomMove> zoomFromTyped(const QString& text, const ZoomMove& move);
QString zoomFromText(const ZoomMove& move);  // "150%"

// ---- the view ----------------------------------------------------------------------------------------------

// The easing choice of the move graphs: smooth, then linear.
class EasePicker : public QWidget {
public:
    EasePicker(bool smooth, std::function<void(bool)> pick, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool smooth_;
    std::function<void(bool)> pick_;
};

class ZoomPlot : public QWidget {
    Q_OBJECT
public:
    ZoomPlot(const Clip& clip, ZoomMove move, double scale, double fps, QWidget* parent = nullptr);
    std::function<void(bool)> onEditing;
    std::function<void(const ZoomMove&, double, double)> onChange;
    ZoomMove shownMove() const { return drawn_ ? drawn_->first : move_; }
    double shownScale() const { return drawn_ ? drawn_->second : scale_; }
    ZoomAxis axis() const;
    static constexpr int kHeight = 76;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double duration_;
    ZoomMove move_;
    double scale_;
    double fps_;
    std::optional<ZoomPart> part_;
    std::optional<DragAxis> axis_;
    std::optional<std::pair<ZoomMove, double>> drawn_;
    std::optional<ZoomAxis> frozen_;
    double keptTop_ = 0;
    QPointF press_;
};

class ZoomGraph : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(bool)> onEditing{};
        std::function<void(const ZoomMove&, double, double)> onChange{};  // move, scale, preview time
        std::function<void(const ZoomMove&)> onSet{};
    };
    ZoomGraph(const Clip& clip, const ZoomMove& move, double scale, double fps, Callbacks callbacks,
              QWidget* parent = nullptr);
    ZoomPlot* plot() const { return plot_; }
    ShapeLabels* modes() const { return modes_; }
    QLineEdit* fromField() const { return from_; }
    void commitFrom();
    void pickEasing(bool smooth);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ZoomMove move_;
    Callbacks callbacks_;
    ZoomPlot* plot_;
    ShapeLabels* modes_;
    StartField* from_;
};

}  // namespace qf::inspector
