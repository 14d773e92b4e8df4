/*
 * Plots a clip's offset along one axis over the clip's length and lets the curve's dots and lines
 * be dragged. Free functions convert between offsets, pixels and plot heights and apply a drag to
 * a move; timing work goes through the zoom graph's helpers by way of panTimes. PanPlot keeps the
 * move being dragged in drawn_ and reports it through onChange, between onEditing(true) on press
 * and onEditing(false) on release. AxisGraph puts the plot above the mode, start offset and easing
 * controls, which hand over a whole new move through onSet instead.
 */
#include "ui/inspector/pan_graph.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace qf::inspector {

namespace {

using Mode = ZoomMove::Mode;
// Keeps the length above zero, since the plot divides by it.
double lengthOf(double duration) { return std::max(duration, 0.000001); }

}  // namespace

// Maps -r..r onto the height with 6 units of margin at both ends and +r at the top. With r 1, sign
// 1 and h 100, an offset of 0.5 gives 6 + 88 * 0.25 = 28. The range must not be 0, as it is a
// divisor here.
double panY(double offset, const PanAxis& axis, double h) {
    const double r = axis.range();
    const double c = std::clamp(offset * axis.sign, -r, r);
    return 6 + (h - 12) * (1 - (c + r) / (2 * r));
}

// The inverse of panY, snapped to whole pixels. With r 1, sign 1, h 100 and dimension 1920, y 28
// gives v 0.75, then 960 pixels, then 0.5. Multiplying by sign undoes panY's own multiplication
// only because sign is 1 or -1.
double panOffset(double y, const PanAxis& axis, double h) {
    const double r = axis.range();
    const double v = std::clamp(1 - (y - 6) / (h - 12), 0.0, 1.0);
    const double pixels = std::round(r * (2 * v - 1) * axis.dimension);
    // Skipping the division for a dimension of 1 or less also keeps a dimension of 0 from
    // producing 0 / 0.
    const double offset = axis.dimension <= 1 ? pixels : pixels / axis.dimension;
    return std::clamp(offset, -r, r) * axis.sign;
}

// Shows whole pixels in the axis's display direction: an offset of 0.25 with sign -1 and dimension
// 1080 reads -270. The integer cast also avoids showing "-0".
QString panText(double offset, const PanAxis& axis) {
    return QString::number(static_cast<long long>(std::round(offset * axis.sign * axis.dimension)));
}

// Carries over just the mode, times and easing, so the zoom graph's helpers can be used on a pan;
// the start offset and target have to be passed beside it.
ZoomMove panTimes(const AxisMove& m) {
    ZoomMove z;
    z.mode = m.mode;
    z.p1 = m.p1;
    z.p2 = m.p2;
    z.p3 = m.p3;
    z.p4 = m.p4;
    z.smooth = m.smooth;
    return z;
}

// Gives the time reported with a drag step. Dots return their own time as it is, while the two
// lines are held between 0 and 1 ms before the clip's end.
double panPartTime(ZoomPart part, const AxisMove& m, double duration) {
    const double latest = std::max(lengthOf(duration) - 0.001, 0.0);
    switch (part) {
        case ZoomPart::p1: return m.p1;
        case ZoomPart::p2: return m.p2;
        case ZoomPart::p3: return m.p3;
        case ZoomPart::p4: return m.p4;
        // In Out mode the start offset is reached at the end of the move, so p4 is used: with a 5
        // s clip and p4 at 5 the result is 4.999.
        case ZoomPart::startLine: return std::min(latest, std::max(m.mode == Mode::zoomOut ? m.p4 : m.p1, 0.0));
        case ZoomPart::line:
            return m.mode == Mode::zoomOut ? std::min(latest, std::max(m.p3 - 0.001, 0.0))
                                           : std::min(latest, std::max(m.p2, 0.0));
    }
    return 0;
}

// Applies one drag step to a copy of the move. A horizontal drag changes times only and ignores
// pointerOffset; a vertical one changes an offset and ignores t. The two lines have no time of
// their own to drag, so they count as vertical whatever axis is passed.
std::pair<AxisMove, double> panDragged(ZoomPart part, DragAxis axis, AxisMove m, double target, double t,
                                       double pointerOffset, double duration, double fps) {
    const bool vertical = axis == DragAxis::vertical || part == ZoomPart::startLine || part == ZoomPart::line;
    if (!vertical) {
        ZoomMove times = panTimes(m);
        moveTimesDragged(part, times, t, duration, fps);
        m.p1 = times.p1;
        m.p2 = times.p2;
        m.p3 = times.p3;
        m.p4 = times.p4;
        return {m, target};
    }
    // The start offset is always kept, even at 0.
    if (part == ZoomPart::p1 || part == ZoomPart::p4 || part == ZoomPart::startLine)
        m.from = pointerOffset;
    else
        target = pointerOffset;
    m.p1 = std::max(m.p1, 0.0);
    m.p4 = std::min(m.p4, lengthOf(duration));
    return {m, target};
}

// Returns nothing for text that is no number and also when the result equals the current move, so
// the caller makes no edit in either case.
std::optional<AxisMove> panFromTyped(const QString& text, const AxisMove& move, const PanAxis& axis) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || axis.dimension <= 0) return std::nullopt;
    const double r = axis.range();
    AxisMove m = move;
    // Typed pixels are kept to a tenth: "100.26" at dimension 1000 and sign 1 becomes 100.3 / 1000
    // = 0.1003, then is held within the range.
    m.from = std::clamp(std::round(v * 10) / 10 / axis.dimension, -r, r) * axis.sign;
    if (m == move) return std::nullopt;
    return m;
}

// ---- the plot ----------------------------------------------------------------------------------------------------

PanPlot::PanPlot(const Clip& clip, AxisMove move, double target, PanAxis axis, double fps, QWidget* parent)
    : QWidget(parent), duration_(clip.duration), move_(move), target_(target), axis_(axis), fps_(fps) {
    setObjectName("panPlot");
    setFixedHeight(kHeight);
    setMouseTracking(true);
}

void PanPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const AxisMove m = shownMove();
    const double target = shownTarget();
    const ZoomMove times = panTimes(m);
    QPolygonF curve;
    const double dm = lengthOf(duration_);
    for (int i = 0; i <= 160; ++i) {
        const double t = dm * i / 160.0;
        // Blends from the start offset to the target by the move's amount at t: from 0 to 0.5, an
        // amount of 0.5 plots 0.25. The 161 samples include both ends of the clip.
        curve << QPointF(w * t / dm, panY(m.from + (target - m.from) * times.amount(t), axis_, h));
    }
    paintGraphCurve(p, curve, panY(0, axis_, h), w);
    for (const auto& [part, pt] : moveDots(times, panY(m.from, axis_, h), panY(target, axis_, h), duration_, w))
        paintHandleDot(p, pt, part_ == part);
}

void PanPlot::mousePressEvent(QMouseEvent* event) {
    press_ = event->position();
    const AxisMove m = shownMove();
    const auto part = moveHit(press_, panTimes(m), panY(m.from, axis_, height()), panY(shownTarget(), axis_, height()),
                              duration_, width());
    // With part_ left unset, later moves only update the hover cursor and the release does
    // nothing, so onEditing stays balanced.
    if (!part) return;
    part_ = part;
    dragAxis_.reset();
    // Lines can only go up or down, so their axis is settled now; a dot's axis waits for the
    // pointer's first movement.
    if (*part == ZoomPart::startLine || *part == ZoomPart::line) dragAxis_ = DragAxis::vertical;
    drawn_ = std::make_pair(m, shownTarget());
    if (onEditing) onEditing(true);
    update();
}

void PanPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (!part_) {
        const AxisMove m = shownMove();
        const auto over = moveHit(at, panTimes(m), panY(m.from, axis_, height()), panY(shownTarget(), axis_, height()),
                                  duration_, width());
        showHoverCursor(this, over.has_value(), over && (*over == ZoomPart::startLine || *over == ZoomPart::line));
        return;
    }
    // Nothing changes until the axis is decided, and dragAxis_ is dereferenced just below on the
    // strength of this test.
    if (!decideDragAxis(this, at - press_, dragAxis_)) return;
    // The pointer's absolute position is used, not the distance since the last event, so rounding
    // does not add up over a drag.
    const auto [m, target] = panDragged(*part_, *dragAxis_, drawn_->first, drawn_->second,
                                        zoomDragTime(at.x(), width(), duration_, fps_),
                                        panOffset(at.y(), axis_, height()), duration_, fps_);
    drawn_ = std::make_pair(m, target);
    if (onChange) onChange(m, target, panPartTime(*part_, m, duration_));
    update();
}

void PanPlot::mouseReleaseEvent(QMouseEvent*) {
    if (!part_) return;
    // The drag state is cleared before onEditing(false), so whatever the callback runs finds the
    // plot idle. The callback must not delete the plot directly, because update() still follows.
    part_.reset();
    dragAxis_.reset();
    drawn_.reset();
    unsetCursor();
    if (onEditing) onEditing(false);
    update();
}

// ---- the editor ------------------------------------------------------------------------------------------------

AxisGraph::AxisGraph(const Clip& clip, const AxisMove& move, double target, PanAxis axis, double fps,
                     Callbacks callbacks, QWidget* parent)
    : QWidget(parent), move_(move), callbacks_(std::move(callbacks)) {
    setObjectName("axisGraph");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(5);
    plot_ = new PanPlot(clip, move, target, axis, fps, this);
    // Read from callbacks_, because the constructor's parameter has already been moved from.
    plot_->onEditing = callbacks_.onEditing;
    plot_->onChange = callbacks_.onChange;
    v->addWidget(plot_);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    const auto onSet = callbacks_.onSet;
    const double length = lengthOf(clip.duration);
    modes_ = new ShapeLabels({{int(Mode::zoomIn), "In", "Move from start to target"},
                              {int(Mode::inOut), "In/Out", "Move to target, hold, and back"},
                              {int(Mode::zoomOut), "Out", "Move from target back to start"}},
                             int(move.mode), [move, length, onSet](int picked) {
                                 // Picking the current mode again is ignored; otherwise it would
                                 // replace the user's times with the starter ones. A real change
                                 // takes mode and times from the starter but keeps the start
                                 // offset, easing and everything else in move.
                                 if (Mode(picked) == move.mode || !onSet) return;
                                 const ZoomMove starter = ZoomMove::starter(Mode(picked), length);
                                 AxisMove next = move;
                                 next.mode = starter.mode;
                                 next.p1 = starter.p1;
                                 next.p2 = starter.p2;
                                 next.p3 = starter.p3;
                                 next.p4 = starter.p4;
                                 onSet(next);
                             });
    row->addWidget(modes_);
    row->addStretch(1);
    from_ = new StartField(panText(move.from, axis), 38, [this] { commitFrom(); },
                           [this] { return panText(move_.from, plot_->axis()); });
    // In Out mode the move ends at the start offset, so the same field is labelled "To".
    row->addWidget(startBox(QCoreApplication::translate("Inspector", move.mode == Mode::zoomOut ? "To" : "From"), from_));
    row->addWidget(new EasePicker(move.smooth, [this](bool smooth) {
        // Builds on the move the plot shows now, not on the one passed to the constructor.
        const AxisMove shown = plot_->shownMove();
        if (smooth == shown.smooth || !callbacks_.onSet) return;
        AxisMove next = shown;
        next.smooth = smooth;
        callbacks_.onSet(next);
    }, this));
    v->addLayout(row);
}

void AxisGraph::commitFrom() {
    if (auto m = panFromTyped(from_->text(), plot_->shownMove(), plot_->axis()); m && callbacks_.onSet)
        callbacks_.onSet(*m);
}

void AxisGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintGraphFrame(p, QRectF(rect()));
}

}  // namespace qf::inspector
