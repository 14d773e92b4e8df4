/*
 * Turns a zoom move into pixels and pointer positions back into a move, then wraps that in a plot
 * and a small editor. Free functions do the geometry: zoomAxis picks the log scale range,
 * zoomScaleY and zoomTimeX map to pixels, zoomHit finds what lies under the pointer, and
 * zoomDragged gives the changed move. ZoomPlot keeps the pressed part, frozen axis and drawn
 * values from press to release and reports each step through onChange. ZoomGraph adds mode, start
 * scale and easing controls, which send whole moves to onSet.
 */
#include "ui/inspector/zoom_graph.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/look/controls.h"
#include "ui/look/theme.h"

namespace qf::inspector {

namespace {

using Mode = ZoomMove::Mode;

// An empty `from` stands for a start scale of 1, which is why the setters below reset it instead
// of storing 1.
double startOf(const ZoomMove& m) { return m.from.value_or(1.0); }
// Keeps a zero or negative duration from becoming a zero divisor in the time-to-pixel mappings.
double lengthOf(double duration) { return std::max(duration, 0.000001); }

// The top moves in steps, so small changes don't rescale the axis. The steps 3 and 5 are left at
// 97% of their value: 2.9 stays on 3, 3 goes to 5, and 4.9 goes to 10.
double axisTop(double most) {
    if (most < 2.91) return 3;
    if (most < 4.85) return 5;
    return 10;
}

// The stretches at the start scale and the one at the target scale.
std::vector<std::pair<double, double>> startSpans(const ZoomMove& m, double dm) {
    switch (m.mode) {
        case Mode::zoomIn: return {{0, m.p1}};
        case Mode::inOut: return {{0, m.p1}, {m.p4, dm}};
        case Mode::zoomOut: return {{m.p4, dm}};
    }
    return {};
}

// Without a hold in the middle, the target runs to a clip end: up to `duration` for zoomIn, from 0
// for zoomOut.
std::pair<double, double> targetSpan(const ZoomMove& m, double duration) {
    switch (m.mode) {
        case Mode::zoomIn: return {m.p2, duration};
        case Mode::inOut: return {m.p2, m.p3};
        case Mode::zoomOut: return {0, m.p3};
    }
    return {0, 0};
}

}  // namespace

// A start or target below 0.99 lowers the bottom to 85% of the lesser one, so 0.5 gives 0.425 and
// its level sits above the edge. The floor of 0.05 also keeps the logarithm finite.
ZoomAxis zoomAxis(const ZoomMove& move, double scale, double kept) {
    const double f = startOf(move);
    const double least = std::min(f, scale), most = std::max(f, scale);
    ZoomAxis a;
    a.lo = least < 0.99 ? std::max(0.85 * least, 0.05) : 1.0;
    a.top = std::max(axisTop(most), kept);
    return a;
}

// Equal ratios take equal heights, with 6 pixels left free above and below. With h = 76 and an
// axis of 1 to 3, scale 1 lies at y 70, 3 at y 6, and 1.73 about halfway at 38. Scales off the
// axis stick to its edge.
double zoomScaleY(double scale, const ZoomAxis& axis, double h) {
    const double c = std::clamp(scale, axis.lo, axis.top);
    return 6 + (h - 12) * (1 - (std::log(c) - std::log(axis.lo)) / std::max(std::log(axis.top) - std::log(axis.lo), 0.000001));
}

// The inverse of zoomScaleY, then rounded: on the same axis y 38 gives 1.732 and so 1.73, while
// 1.03 becomes 1. A pointer outside the plot gives the nearest axis end.
double zoomScaleFromY(double y, const ZoomAxis& axis, double h) {
    const double v = std::clamp(1 - (y - 6) / (h - 12), 0.0, 1.0);
    const double g = std::exp(std::log(axis.lo) + v * (std::log(axis.top) - std::log(axis.lo)));
    if (std::fabs(g - 1) < 0.04) return 1.0;
    return std::max(std::round(g * 100) / 100, 0.05);
}

// Stays 5 pixels inside each side so that a handle at the clip's start or end is drawn whole and
// can be grabbed: with w = 200, time 0 gives 5 and the full duration 195.
double zoomTimeX(double t, double duration, double w) {
    return std::min(std::max(w * t / lengthOf(duration), 5.0), w - 5);
}

// Only handles the mode uses are listed, so p3 and p4 of a zoomIn can be neither drawn nor hit,
// whatever times they hold.
std::vector<std::pair<ZoomPart, QPointF>> moveDots(const ZoomMove& m, double yStart, double yTarget, double duration,
                                                   double w) {
    std::vector<std::pair<ZoomPart, QPointF>> out;
    if (m.mode != Mode::zoomOut) {
        out.push_back({ZoomPart::p1, {zoomTimeX(m.p1, duration, w), yStart}});
        out.push_back({ZoomPart::p2, {zoomTimeX(m.p2, duration, w), yTarget}});
    }
    if (m.mode != Mode::zoomIn) {
        out.push_back({ZoomPart::p3, {zoomTimeX(m.p3, duration, w), yTarget}});
        out.push_back({ZoomPart::p4, {zoomTimeX(m.p4, duration, w), yStart}});
    }
    return out;
}

std::vector<std::pair<ZoomPart, QPointF>> zoomDots(const ZoomMove& m, double scale, double duration,
                                                   const ZoomAxis& axis, double w, double h) {
    return moveDots(m, zoomScaleY(startOf(m), axis, h), zoomScaleY(scale, axis, h), duration, w);
}

// Samples 161 points and blends the logarithms of the two scales, so an amount of 0.5 between 1
// and 4 gives 2, not 2.5. The 0.001 floors keep the logarithms finite. The curve spans the full
// width, while the handles are held 5 pixels in.
QPolygonF zoomCurve(const ZoomMove& m, double scale, double duration, const ZoomAxis& axis, double w, double h) {
    QPolygonF out;
    const double dm = lengthOf(duration);
    const double f = std::max(startOf(m), 0.001), s = std::max(scale, 0.001);
    for (int i = 0; i <= 160; ++i) {
        const double t = dm * i / 160.0;
        const double value = std::exp(std::log(f) + (std::log(s) - std::log(f)) * m.amount(t));
        out << QPointF(w * t / dm, zoomScaleY(value, axis, h));
    }
    return out;
}

// Handles are tried first and win within 10 pixels, the nearest one taken, because they sit on the
// ends of the level lines. After them comes the target line and last the start line, each within 8
// pixels vertically.
std::optional<ZoomPart> moveHit(QPointF at, const ZoomMove& m, double yStart, double yTarget, double duration,
                                double w) {
    std::optional<ZoomPart> best;
    double bestDistance = 10;
    for (const auto& [part, pt] : moveDots(m, yStart, yTarget, duration, w)) {
        const double d = std::hypot(at.x() - pt.x(), at.y() - pt.y());
        if (d < bestDistance) {
            bestDistance = d;
            best = part;
        }
    }
    if (best) return best;
    const auto [a, b] = targetSpan(m, duration);
    if (zoomTimeX(a, duration, w) < at.x() && at.x() < zoomTimeX(b, duration, w) && std::fabs(at.y() - yTarget) < 8)
        return ZoomPart::line;
    for (const auto& [s0, s1] : startSpans(m, lengthOf(duration)))
        if (zoomTimeX(s0, duration, w) < at.x() && at.x() < zoomTimeX(s1, duration, w) && std::fabs(at.y() - yStart) < 8)
            return ZoomPart::startLine;
    return std::nullopt;
}

std::optional<ZoomPart> zoomHit(QPointF at, const ZoomMove& m, double scale, double duration, const ZoomAxis& axis,
                                double w, double h) {
    return moveHit(at, m, zoomScaleY(startOf(m), axis, h), zoomScaleY(scale, axis, h), duration, w);
}

double zoomPartTime(ZoomPart part, const ZoomMove& m, double duration) {
    switch (part) {
        case ZoomPart::p1: return m.p1;
        case ZoomPart::p2: return m.p2;
        case ZoomPart::p3: return m.p3;
        case ZoomPart::p4: return m.p4;
        case ZoomPart::startLine: {
            // A clip with next to no length previews time 0. Otherwise the result stays a
            // millisecond before the end, so p4 = 5 in a 5 second clip previews 4.999.
            if (duration <= 0.000001) return 0;
            const double t = m.mode == Mode::zoomOut ? m.p4 : m.p1;
            return std::min(std::max(duration - 0.001, 0.0), std::max(t, 0.0));
        }
        case ZoomPart::line: return m.mode == Mode::zoomOut ? m.p3 : m.p2;
    }
    return 0;
}

// The outer 6 pixels on either side count as the clip's ends, since handles there are drawn inset
// and the exact edge is hard to reach. Times then round to frames: 2.51 s at 30 fps is frame 75.3,
// so 2.5 s.
double zoomDragTime(double x, double w, double duration, double fps) {
    const double dm = lengthOf(duration);
    double t = x > w - 6 ? dm : x < 6 ? 0 : dm * std::min(x, w) / w;
    const double rate = fps > 0 ? fps : 30;
    return std::round(t * rate) / rate;
}

// Only the dragged handle moves; its neighbours act as stops and aren't pushed along. At 25 fps,
// p1 dragged to 1.2 with p2 at 1.0 stops at 0.96. Expects t from zoomDragTime, and the stops
// themselves need not lie on whole frames.
bool moveTimesDragged(ZoomPart part, ZoomMove& m, double t, double duration, double fps) {
    const double dm = lengthOf(duration);
    const double f = 1 / (fps > 0 ? fps : 30);
    switch (part) {
        case ZoomPart::p1: m.p1 = std::min(t, m.p2 - f); break;
        // For inOut, p2 may meet p3, which leaves no hold at the target; the one-frame gap is
        // asked for only between p1 and p2 and between p3 and p4.
        case ZoomPart::p2: m.p2 = std::min(std::max(t, m.p1 + f), m.mode == Mode::inOut ? m.p3 : dm); break;
        case ZoomPart::p3: m.p3 = std::max(std::min(t, m.p4 - f), m.mode == Mode::inOut ? m.p2 : 0.0); break;
        case ZoomPart::p4: m.p4 = std::max(t, m.p3 + f); break;
        default: return false;
    }
    m.p1 = std::max(m.p1, 0.0);
    m.p4 = std::min(m.p4, dm);
    return true;
}

// Works on its own copy of the move and returns it with the target scale, so one drag step changes
// either a time or a level, never both. The level segments count as vertical whatever `axis` says.
std::pair<ZoomMove, double> zoomDragged(ZoomPart part, DragAxis axis, ZoomMove m, double scale, double t,
                                        double pointerScale, double duration, double fps) {
    const bool vertical = axis == DragAxis::vertical || part == ZoomPart::startLine || part == ZoomPart::line;
    if (!vertical) {
        moveTimesDragged(part, m, t, duration, fps);
        return {m, scale};
    }
    // Handles at the start level and the start segment set the start scale; the others the target.
    if (part == ZoomPart::p1 || part == ZoomPart::p4 || part == ZoomPart::startLine) {
        // A start within 0.0001 of 1 is stored as empty, so that going back to 100% compares equal
        // to a move that never had a start scale.
        if (std::fabs(pointerScale - 1) < 0.0001)
            m.from.reset();
        else
            m.from = pointerScale;
    } else {
        scale = pointerScale;
    }
    m.p1 = std::max(m.p1, 0.0);
    m.p4 = std::min(m.p4, lengthOf(duration));
    return {m, scale};
}

// Accepts a percentage with or without the sign: "150%" gives 1.5, "0" is raised to 0.05 and
// "2000" lowered to 10. Nothing is returned for unreadable text.
std::optional<ZoomMove> zoomFromTyped(const QString& text, const ZoomMove& move) {
    QString t = text;
    t.remove('%');
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    ZoomMove m = move;
    const double x = std::clamp(v / 100, 0.05, 10.0);
    if (std::fabs(x - 1) < 0.0001)
        m.from.reset();
    else
        m.from = x;
    // An unchanged value counts as nothing typed, so merely leaving the field doesn't report a
    // move.
    if (m == move) return std::nullopt;
    return m;
}

QString zoomFromText(const ZoomMove& move) { return rampPercent(startOf(move)); }

// ---- the plot --------------------------------------------------------------------------------------------------

ZoomPlot::ZoomPlot(const Clip& clip, ZoomMove move, double scale, double fps, QWidget* parent)
    : QWidget(parent), duration_(clip.duration), move_(move), scale_(scale), fps_(fps) {
    setObjectName("zoomPlot");
    setFixedHeight(kHeight);
    // Without tracking, Qt sends moves only while a button is down and the hover cursor would
    // never change.
    setMouseTracking(true);
}

// During a drag the axis from the press is used; otherwise the range follows the move but doesn't
// fall below keptTop_ at the top.
ZoomAxis ZoomPlot::axis() const { return frozen_ ? *frozen_ : zoomAxis(move_, scale_, keptTop_); }

void ZoomPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const ZoomAxis a = axis();
    const ZoomMove m = shownMove();
    const double s = shownScale();
    paintGraphCurve(p, zoomCurve(m, s, duration_, a, w, h), zoomScaleY(1.0, a, h), w);
    // part_ is empty outside a drag and then equals no part, so no dot is drawn as held.
    for (const auto& [part, pt] : zoomDots(m, s, duration_, a, w, h)) paintHandleDot(p, pt, part_ == part);
}

// A press that hits nothing leaves the state alone, and later moves are treated as hovering. On a
// hit, part_, frozen_ and drawn_ are set together; mouseMoveEvent dereferences the last two on the
// strength of part_ alone.
void ZoomPlot::mousePressEvent(QMouseEvent* event) {
    press_ = event->position();
    const ZoomAxis a = axis();
    const auto part = zoomHit(press_, shownMove(), shownScale(), duration_, a, width(), height());
    if (!part) return;
    frozen_ = a;  // the axis stays put while the pointer moves on it
    part_ = part;
    axis_.reset();
    // A level line has no time to drag, so its direction is settled here; a handle's is left open
    // until the pointer has moved.
    if (*part == ZoomPart::startLine || *part == ZoomPart::line) axis_ = DragAxis::vertical;
    drawn_ = std::make_pair(shownMove(), shownScale());
    if (onEditing) onEditing(true);
    update();
}

void ZoomPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (!part_) {
        const auto over = zoomHit(at, shownMove(), shownScale(), duration_, axis(), width(), height());
        showHoverCursor(this, over.has_value(), over && (*over == ZoomPart::startLine || *over == ZoomPart::line));
        return;
    }
    if (!decideDragAxis(this, at - press_, axis_)) return;
    // Each step starts from the last drawn result but uses the pointer's absolute time and scale,
    // so rounding doesn't add up over a long drag.
    const auto [m, s] = zoomDragged(*part_, *axis_, drawn_->first, drawn_->second,
                                    zoomDragTime(at.x(), width(), duration_, fps_),
                                    zoomScaleFromY(at.y(), *frozen_, height()), duration_, fps_);
    drawn_ = std::make_pair(m, s);
    if (onChange) onChange(m, s, zoomPartTime(*part_, m, duration_));
    update();
}

// Ends the drag and remembers the highest top it needed. After a drag up to 3 on an axis of 3, the
// top becomes 5 and stays there even if the scale is lowered again, so the plot doesn't jump
// between drags.
void ZoomPlot::mouseReleaseEvent(QMouseEvent*) {
    if (!part_) return;
    if (drawn_)
        keptTop_ = std::max({keptTop_, frozen_ ? frozen_->top : 0.0, zoomAxis(drawn_->first, drawn_->second).top});
    // Dropping drawn_ makes shownMove and shownScale fall back to move_ and scale_. This is done
    // before onEditing(false), so the callback already sees the plot at rest.
    part_.reset();
    axis_.reset();
    drawn_.reset();
    frozen_.reset();
    unsetCursor();
    if (onEditing) onEditing(false);
    update();
}

EasePicker::EasePicker(bool smooth, std::function<void(bool)> pick, QWidget* parent)
    : QWidget(parent), smooth_(smooth), pick_(std::move(pick)) {
    setObjectName("easing");
    // Two cells of 20 with gaps of 1.5 before, between and after them; paintEvent places the cells
    // at 1.5 and 23 to match.
    setFixedSize(2 * 20 + 1.5 * 3, 18);
    setToolTip(QCoreApplication::translate("Inspector", "Smooth: eases into and out of each move") + "\n" +
               QCoreApplication::translate("Inspector", "Linear: moves at an even pace"));
}

void EasePicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::bg());
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    for (int i = 0; i < 2; ++i) {
        const bool value = i == 0;
        const QRectF cell(1.5 + i * 21.5, 1.5, 20, 15);
        if (value == smooth_) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::ink(0.14));
            p.drawRoundedRect(cell, 3, 3);
        }
        const QRectF g(cell.center().x() - 4.5, cell.center().y() - 3.5, 9, 7);
        QPainterPath path;
        path.moveTo(g.bottomLeft());
        // The control points lie slightly past the middle, each level with its own end, which
        // gives the S shape; the linear cell gets a straight line.
        if (value)
            path.cubicTo(QPointF(g.center().x() + 0.15 * g.width(), g.bottom()),
                         QPointF(g.center().x() - 0.15 * g.width(), g.top()), g.topRight());
        else
            path.lineTo(g.topRight());
        QColor ink = Theme::text();
        if (value != smooth_) ink.setAlphaF(0.55f);
        p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

// The left half means smooth, in the order paintEvent draws the cells. smooth_ isn't changed here:
// the choice is only reported.
void EasePicker::mouseReleaseEvent(QMouseEvent* event) {
    const bool value = event->position().x() < width() / 2.0;
    if (pick_) pick_(value);
}

// ---- the editor --------------------------------------------------------------------------------------------------

ZoomGraph::ZoomGraph(const Clip& clip, const ZoomMove& move, double scale, double fps, Callbacks callbacks,
                     QWidget* parent)
    : QWidget(parent), move_(move), callbacks_(std::move(callbacks)) {
    setObjectName("zoomGraph");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(5);
    plot_ = new ZoomPlot(clip, move, scale, fps, this);
    plot_->onEditing = callbacks_.onEditing;
    plot_->onChange = callbacks_.onChange;
    v->addWidget(plot_);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    const auto onSet = callbacks_.onSet;
    const double length = lengthOf(clip.duration);
    modes_ = new ShapeLabels({{int(Mode::zoomIn), "In", "Zoom in"},
                              {int(Mode::inOut), "In/Out", "Zoom in, hold, and back out"},
                              {int(Mode::zoomOut), "Out", "Zoom out"}},
                             int(move.mode), [move, length, onSet](int picked) {
                                 if (Mode(picked) == move.mode || !onSet) return;
                                 // The old mode's times don't fit the new one, so fresh ones come
                                 // from starter for this clip length; the start scale and easing
                                 // carry over.
                                 ZoomMove next = ZoomMove::starter(Mode(picked), length);
                                 next.from = move.from;
                                 next.smooth = move.smooth;
                                 onSet(next);
                             });
    row->addWidget(modes_);
    row->addStretch(1);
    from_ = new StartField(zoomFromText(move), 36, [this] { commitFrom(); }, [this] { return zoomFromText(move_); });
    // A zoomOut reaches the `from` level at its end, so the same field is labelled "To" there.
    auto* box = startBox(QCoreApplication::translate("Inspector", move.mode == Mode::zoomOut ? "To" : "From"), from_);
    row->addWidget(box);
    auto* ease = new EasePicker(move.smooth, [this](bool smooth) { pickEasing(smooth); }, this);
    row->addWidget(ease);
    v->addLayout(row);
}

// Builds on what the plot shows, so a choice made during a drag includes the dragged times.
// Picking the current easing reports nothing.
void ZoomGraph::pickEasing(bool smooth) {
    const ZoomMove shown = plot_->shownMove();
    if (smooth == shown.smooth || !callbacks_.onSet) return;
    ZoomMove next = shown;
    next.smooth = smooth;
    callbacks_.onSet(next);
}

// Reports a move only if the text parses and changes something. The field is rewritten either way,
// which clears bad input and restores the percent sign.
void ZoomGraph::commitFrom() {
    if (auto m = zoomFromTyped(from_->text(), plot_->shownMove()); m && callbacks_.onSet) callbacks_.onSet(*m);
    from_->setText(zoomFromText(move_));
}

void ZoomGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintGraphFrame(p, QRectF(rect()));
}

}  // namespace qf::inspector
