#pragma once

// The pan-move editor under the X or Y row: the clip's offset along one axis
// across the clip on a linear axis, the twin of the zoom graph. Offsets are
// fractions of the frame; dragged and typed values fall on whole pixels.

#include <functional>
#include <optional>
#include <utility>

#include <QWidget>

#include "model/clip.h"
#include "ui/inspector/zoom_graph.h"

namespace qf::inspector {

// ---- pure -----------------------------------------------------------------------------------------------------

struct PanAxis {
    double reach = 1;      // the axis shows −R…R with R = max(reach, 0.05)
    double dimension = 1;  // the frame's pixels along the axis
    double sign = 1;       // shown values are offset × sign
    double range() const { return std::max(reach, 0.05); }
};
double panY(double offset, const PanAxis& axis, double h);
// The pointer's offset, on whole pixels of the frame.
double panOffset(double y, const PanAxis& axis, double h);
QString panText(double offset, const PanAxis& axis);  // whole pixels, signed as shown
ZoomMove panTimes(const AxisMove& move);
double panPartTime(ZoomPart part, const AxisMove& move, double duration);
std::pair<AxisMove, double> panDragged(ZoomPart part, DragAxis axis, AxisMove move, double target, double t,
                                       double pointerOffset, double duration, double fps);
std::optional<AxisMove> panFromTyped(const QString& text, const AxisMove& move, const PanAxis& axis);

// ---- the view ------------------------------------------------------------------------------------------------

class PanPlot : public QWidget {
    Q_OBJECT
public:
    PanPlot(const Clip& clip, AxisMove move, double target, PanAxis axis, double fps, QWidget* parent = nullptr);
    std::function<void(bool)> onEditing;
    std::function<void(const AxisMove&, double, double)> onChange;
    AxisMove shownMove() const { return drawn_ ? drawn_->first : move_; }
    double shownTarget() const { return drawn_ ? drawn_->second : target_; }
    const PanAxis& axis() const { return axis_; }
    static constexpr int kHeight = 76;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double duration_;
    AxisMove move_;
    double target_;
    PanAxis axis_;
    double fps_;
    std::optional<ZoomPart> part_;
    std::optional<DragAxis> dragAxis_;
    std::optional<std::pair<AxisMove, double>> drawn_;
    QPointF press_;
};

class AxisGraph : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(bool)> onEditing{};
        std::function<void(const AxisMove&, double, double)> onChange{};  // move, target, preview time
        std::function<void(const AxisMove&)> onSet{};
    };
    AxisGraph(const Clip& clip, const AxisMove& move, double target, PanAxis axis, double fps, Callbacks callbacks,
              QWidget* parent = nullptr);
    PanPlot* plot() const { return plot_; }
    ShapeLabels* modes() const { return modes_; }
    StartField* fromField() const { return from_; }
    void commitFrom();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AxisMove move_;
    Callbacks callbacks_;
    PanPlot* plot_;
    ShapeLabels* modes_;
    StartField* from_;
};

}  // namespace qf::inspector
