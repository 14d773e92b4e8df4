/*
 * Shows a clip's speed ramp as a draggable curve and turns drags, typed numbers and mode picks
 * into RampShape values passed out through callbacks. A shape holds three speeds (start, mid, end)
 * and four fractions of the source: the ramp in runs from p1 to p2, the ramp out from p3 to p4.
 * Free functions read the shape from the clip, map it to pixels, find the part under the pointer
 * and compute the next shape. RampPlot keeps the state of one drag: the press takes a working
 * copy, moves replace it and the release drops it.
 */
#include "ui/inspector/speed_ramp_graph.h"
#include "ui/inspector/inspector_controls.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "model/time_text.h"

namespace qf::inspector {

namespace {

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

}  // namespace

// ---- pure -------------------------------------------------------------------------------------------------------

RampShape rampShapeOf(const Clip& clip) {
    // The flat shape: with p1 = p2 and p3 = p4 both ramps are empty, and the three speeds all
    // equal the clip's own. A clip without a ramp, or one that doesn't play its source, keeps it.
    RampShape s{.mid = clip.speed, .p1 = 0, .p2 = 0, .p3 = 1, .p4 = 1, .start = clip.speed, .end = clip.speed};
    if (!clip.ramp || !clip.playsSource()) return s;
    const SpeedRamp& r = *clip.ramp;
    // The floor keeps the divisions below finite for a clip with no source length.
    const double length = std::max(clip.sourceLength(), 0.000001);
    const double s0 = clip.sourceStart;
    // A ramp that ends before the clip's source start is left out. One that is partly cut is
    // clamped: with the source from 10 to 30 and a ramp in from 5 to 15, p1 is 0 and p2 is 0.25.
    if (r.inFrom < r.inTo && s0 + 0.000001 < r.inTo) {
        s.p1 = clamp01((r.inFrom - s0) / length);
        s.p2 = clamp01((r.inTo - s0) / length);
        // Read at the clamped position, so a ramp cut by the clip's edge starts with the speed it
        // has there, not with its full starting speed.
        s.start = r.speed(s0 + length * s.p1, clip.speed);
    }
    if (r.outFrom < r.outTo && r.outFrom < s0 + length - 0.000001) {
        // Each maximum keeps p2 <= p3 <= p4 even when the stored ramps overlap; the curve, the hit
        // test and the drags rely on that order.
        s.p3 = std::max(s.p2, clamp01((r.outFrom - s0) / length));
        s.p4 = std::max(s.p3, clamp01((r.outTo - s0) / length));
        s.end = r.speed(s0 + length * s.p4, clip.speed);
    }
    return s;
}

// Ramps of 0.001 of the clip or less count as none, the same limit at which rampDragged() flattens
// them.
bool hasInRamp(const RampShape& s) { return s.p2 - s.p1 > 0.001; }
bool hasOutRamp(const RampShape& s) { return s.p4 - s.p3 > 0.001; }

// Only a lone ramp in gives rampIn. A flat shape or a lone ramp out counts as inOut, so a flat
// clip offers both middle handles.
RampMode rampModeOf(const RampShape& s) {
    return hasInRamp(s) && !hasOutRamp(s) ? RampMode::rampIn : RampMode::inOut;
}

// At the plot height of 76, 10× lies at y = 6, 1× at 38 and 0.1× at 70. The early return also
// keeps zero and negative speeds away from the logarithm.
double rampSpeedY(double speed, double h) {
    if (speed <= 0.1) return h - 6;
    const double ln10 = std::log(10.0);
    return 6 + (h - 12) * (1 - (std::log(std::min(speed, 10.0)) + ln10) / (2 * ln10));
}

double rampHandleX(double f, double w) { return std::min(std::max(w * f, 5.0), w - 5); }

// The snap zone is wider than the 5 px inset of rampHandleX(), so the pointer on a handle resting
// at the edge reads as exactly 0 or 1.
double rampDragFraction(double x, double w) {
    if (x > w - 6) return 1;
    if (x < 6) return 0;
    return std::min(x, w) / w;
}

// The inverse of rampSpeedY(): v is 0 at the bottom margin and 1 at the top. At height 76, y = 22
// gives v = 0.75 and a speed of 10^0.5, about 3.16. Beyond the margins the speed stays at 0.1 or
// 10.
double rampDragSpeed(double y, double h) {
    const double v = 1 - (y - 6) / (h - 12);
    const double speed = v < 0 ? 0.1 : std::pow(10.0, 2 * std::min(v, 1.0) - 1);
    // Measured on the logarithm, so the snap reaches equally far up and down on the plot: speeds
    // from about 0.94 to 1.06 become 1.
    return std::fabs(std::log(speed)) < 0.06 ? 1.0 : speed;
}

// The inner handles come first, which rampHit() uses to settle near ties. inEnd is listed even
// without a ramp in, since it is the handle a new ramp is pulled from; the outer handles exist
// only with their ramp.
std::vector<std::pair<RampPart, QPointF>> rampPoints(const RampShape& s, double w, double h) {
    std::vector<std::pair<RampPart, QPointF>> out;
    out.push_back({RampPart::inEnd, {rampHandleX(s.p2, w), rampSpeedY(s.mid, h)}});
    if (rampModeOf(s) == RampMode::inOut) out.push_back({RampPart::outStart, {rampHandleX(s.p3, w), rampSpeedY(s.mid, h)}});
    if (hasInRamp(s)) out.push_back({RampPart::inStart, {rampHandleX(s.p1, w), rampSpeedY(s.start, h)}});
    if (hasOutRamp(s)) out.push_back({RampPart::outEnd, {rampHandleX(s.p4, w), rampSpeedY(s.end, h)}});
    return out;
}

double rampSpeedAt(const RampShape& s, double f) {
    const auto blend = [](double a, double b, double t) {
        // Smoothstep on the logarithm of the speed: the curve leaves and arrives level, and equal
        // ratios take equal steps. Halfway from 1× to 4×, e is 0.5 and the speed is 2×. Both
        // speeds must be above zero.
        const double e = t * t * (3 - 2 * t);
        return std::exp(std::log(a) + e * (std::log(b) - std::log(a)));
    };
    if (hasInRamp(s) && f < s.p2) {
        if (f <= s.p1) return s.start;
        return blend(s.start, s.mid, clamp01((f - s.p1) / (s.p2 - s.p1)));
    }
    if (hasOutRamp(s) && f > s.p3) {
        if (f >= s.p4) return s.end;
        return blend(s.mid, s.end, clamp01((f - s.p3) / (s.p4 - s.p3)));
    }
    return s.mid;
}

// Samples 161 points over the full width. Handles go through rampHandleX() instead, so near the
// edges they sit slightly inside the curve's end.
QPolygonF rampCurve(const RampShape& s, double w, double h) {
    QPolygonF out;
    for (int i = 0; i <= 160; ++i) {
        const double f = i / 160.0;
        out << QPointF(w * f, rampSpeedY(rampSpeedAt(s, f), h));
    }
    return out;
}

// Where the percent label hangs during a vertical drag: on the handle itself, or in the middle of
// a level segment. With p4 = 0.8 the end segment is anchored at 0.9 of the width.
QPointF rampAnchor(RampPart part, const RampShape& s, double w, double h) {
    switch (part) {
        case RampPart::inStart: return {rampHandleX(s.p1, w), rampSpeedY(s.start, h)};
        case RampPart::inEnd: return {rampHandleX(s.p2, w), rampSpeedY(s.mid, h)};
        case RampPart::outStart: return {rampHandleX(s.p3, w), rampSpeedY(s.mid, h)};
        case RampPart::outEnd: return {rampHandleX(s.p4, w), rampSpeedY(s.end, h)};
        case RampPart::line: return {w * (s.p2 + s.p3) / 2, rampSpeedY(s.mid, h)};
        case RampPart::startLine: return {w * s.p1 / 2, rampSpeedY(s.start, h)};
        case RampPart::endLine: return {w * (s.p4 + 1) / 2, rampSpeedY(s.end, h)};
    }
    return {};
}

// Handles within 10 px win over the level segments, which are tried only when no handle is that
// near.
std::optional<RampPart> rampHit(QPointF at, const RampShape& s, double w, double h) {
    std::optional<RampPart> found;
    double best = 0;
    for (const auto& [part, pt] : rampPoints(s, w, h)) {
        const double d = std::hypot(at.x() - pt.x(), at.y() - pt.y());
        if (d >= 10) continue;
        if (!found) {
            found = part;
            best = d;
            continue;
        }
        const bool middle = part == RampPart::inEnd || part == RampPart::outStart;
        // Distances less than 2 px apart count as a tie, and a tie goes to an inner handle. An
        // outer handle, listed later, must be at least 2 px closer to take over.
        if ((std::fabs(best - d) < 2 && middle) || (std::fabs(best - d) >= 2 && d < best)) {
            found = part;
            best = d;
        }
    }
    if (found) {
        // With the inner handles almost on top of each other, distance says little, so the side of
        // their midpoint decides. Each can then still be pulled away in its own direction.
        if (rampModeOf(s) == RampMode::inOut && (*found == RampPart::inEnd || *found == RampPart::outStart) &&
            std::fabs(w * s.p2 - w * s.p3) < 10)
            return at.x() < (w * s.p2 + w * s.p3) / 2 ? RampPart::inEnd : RampPart::outStart;
        return found;
    }
    if (w * s.p2 < at.x() && at.x() < w * s.p3 && std::fabs(at.y() - rampSpeedY(s.mid, h)) < 8) return RampPart::line;
    if (hasInRamp(s) && at.x() < w * s.p1 && std::fabs(at.y() - rampSpeedY(s.start, h)) < 8) return RampPart::startLine;
    if (hasOutRamp(s) && w * s.p4 < at.x() && std::fabs(at.y() - rampSpeedY(s.end, h)) < 8) return RampPart::endLine;
    return std::nullopt;
}

// One step from the shape before it: xf and speed are the pointer's absolute values, and only the
// one that fits the axis is used. Level segments change speed whatever the axis.
RampShape rampDragged(RampPart part, DragAxis axis, RampShape s, double xf, double speed) {
    const bool vertical = axis == DragAxis::vertical || part == RampPart::line || part == RampPart::startLine ||
                          part == RampPart::endLine;
    switch (part) {
        // Sideways, the outer handle stops 0.01 short of p2. That is above the 0.001 limit below,
        // so moving it can't flatten the ramp.
        case RampPart::inStart:
            if (vertical)
                s.start = speed;
            else
                s.p1 = std::min(xf, s.p2 - 0.01);
            break;
        case RampPart::inEnd:
            if (vertical) {
                s.mid = speed;
            } else {
                // Held between its neighbours, so it can't pass the outer handle or run into the
                // ramp out.
                const double n = std::min(std::max(xf, s.p1), s.p3);
                if (!hasInRamp(s) && n > 0.001) {
                    // A ramp pulled out of the clip's edge starts at normal speed.
                    s.p1 = 0;
                    s.p2 = n;
                    s.start = 1.0;
                } else {
                    s.p2 = n;
                }
            }
            break;
        case RampPart::outStart:
            if (vertical) {
                s.mid = speed;
            } else {
                // Mirrors the ramp in: p3 stays between p2 and p4, and a first pull makes a ramp
                // that reaches the clip's end at normal speed.
                const double n = std::max(std::min(xf, s.p4), s.p2);
                if (!hasOutRamp(s)) {
                    s.p3 = n;
                    s.p4 = 1;
                    s.end = 1.0;
                } else {
                    s.p3 = n;
                }
            }
            break;
        case RampPart::outEnd:
            if (vertical)
                s.end = speed;
            else
                s.p4 = std::max(xf, s.p3 + 0.01);
            break;
        case RampPart::line: s.mid = speed; break;
        case RampPart::startLine: s.start = speed; break;
        case RampPart::endLine: s.end = speed; break;
    }
    // A ramp squeezed to nothing goes back to the flat form and forgets its starting speed.
    // Pulling it out again, even in the same drag, starts from 1× anew.
    if (s.p2 - s.p1 <= 0.001) {
        s.p1 = s.p2 = 0;
        s.start = s.mid;
    }
    if (s.p4 - s.p3 <= 0.001) {
        s.p3 = s.p4 = 1;
        s.end = s.mid;
    }
    return s;
}

// Meant for the shape after the step, so the position includes the limits applied in
// rampDragged(). Vertical drags and level segments have none.
std::optional<double> rampDragPosition(RampPart part, DragAxis axis, const RampShape& s) {
    if (axis != DragAxis::horizontal) return std::nullopt;
    switch (part) {
        case RampPart::inStart: return s.p1;
        case RampPart::inEnd: return s.p2;
        case RampPart::outStart: return s.p3;
        case RampPart::outEnd: return s.p4;
        default: return std::nullopt;
    }
}

std::optional<RampShape> rampPicked(RampMode mode, const RampShape& from) {
    if (mode == rampModeOf(from)) return std::nullopt;
    RampShape s = from;
    if (mode == RampMode::inOut) {
        // Leaves at least 40% of the clip for the ramp out, shrinking the ramp in to scale: p1 =
        // 0.4 and p2 = 0.8 become 0.3 and 0.6.
        if (s.p2 > 0.6) {
            const double k = 0.6 / s.p2;
            s.p1 *= k;
            s.p2 *= k;
        }
        // The ramp out takes the stretch from 40% to 70% of what is left after the ramp in. For p2
        // = 0.6 that gives p3 = 0.76 and p4 = 0.88.
        s.p3 = s.p2 + 0.4 * (1 - s.p2);
        s.p4 = s.p2 + 0.7 * (1 - s.p2);
        s.end = s.start;
        return s;
    }
    if (hasInRamp(s)) {
        s.p3 = s.p4 = 1;
        s.end = s.mid;
        return s;
    }
    // The ramp out becomes the ramp in.
    RampShape t = s;
    // The speeds move along with the positions: a ramp out from 1× to 3× between 0.5 and 0.8
    // becomes a ramp in over the same stretch, and the clip then holds 3× to its end.
    t.mid = from.end;
    t.p1 = from.p3;
    t.p2 = from.p4;
    t.p3 = t.p4 = 1;
    t.start = from.mid;
    t.end = from.end;
    return t;
}

std::optional<RampShape> rampFromTyped(const QString& text, const RampShape& from) {
    QString t = text;
    t.remove('%');
    t = t.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    RampShape s = from;
    // Typed in percent and held to the plot's range: "250" gives 2.5, "5" gives 0.1 and "2000"
    // gives 10.
    s.start = std::clamp(v / 100, 0.1, 10.0);
    // A starting speed needs a ramp in to show, so one is made over the first quarter, or less if
    // the ramp out begins sooner.
    if (!hasInRamp(from)) {
        s.p1 = 0;
        s.p2 = std::min(from.p3, 0.25);
    }
    // When both ends had the same speed they stay a pair: with 1× at each end, typing 200 sets
    // both to 2×.
    if (std::fabs(from.end - from.start) < 0.0001 && hasOutRamp(from)) s.end = s.start;
    return s;
}

QString rampPercent(double speed) { return QString("%1%").arg(static_cast<long long>(std::round(speed * 100))); }

// The limits test the unrounded seconds: 9.96 prints as "10.0s", while 10 prints as "10s".
QString rampLengthText(double seconds) {
    if (seconds < 10) return QString::asprintf("%.1fs", seconds);
    if (seconds < 60) return QString("%1s").arg(static_cast<long long>(std::round(seconds)));
    return QString::fromStdString(Timecode::shortForm(seconds));
}

// ---- drawing ------------------------------------------------------------------------------------------------------

void paintGraphCurve(QPainter& p, const QPolygonF& curve, double baseY, double w) {
    QPen dash(Theme::ink(0.14), 1);
    dash.setDashPattern({2, 3});
    p.setPen(dash);
    p.drawLine(QPointF(0, baseY), QPointF(w, baseY));
    // Closed along the reference line, so the wash fills the space between line and curve on
    // either side. The curve is drawn last to lie on top.
    QPainterPath area;
    area.moveTo(0, baseY);
    for (const QPointF& pt : curve) area.lineTo(pt);
    area.lineTo(w, baseY);
    area.closeSubpath();
    p.fillPath(area, Theme::ink(0.05));
    p.setPen(QPen(Theme::text(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(curve);
}

void paintHandleDot(QPainter& p, QPointF at, bool held) {
    // The ring's 2.5 px stroke is centred at r + 1.25, so it covers r to r + 2.5, and the second
    // ellipse fills the dot up to it.
    const double r = (held ? 12 : 10) / 2.0;
    p.setPen(QPen(Theme::field(), 2.5));
    p.setBrush(Theme::text());
    p.drawEllipse(at, r + 1.25, r + 1.25);
    p.setPen(Qt::NoPen);
    p.drawEllipse(at, r, r);
}

void showHoverCursor(QWidget* plot, bool over, bool segment) {
    if (!over)
        plot->unsetCursor();
    else
        // Over a handle the four-way arrow: it can go any way.
        plot->setCursor(segment ? QCursor(Qt::SizeVerCursor) : fourWayArrowCursor());
}

bool decideDragAxis(QWidget* plot, QPointF moved, std::optional<DragAxis>& axis) {
    // Once chosen, the axis holds until the caller resets it, so a drag can't switch between time
    // and speed midway. Equal movement, such as 4 px each way, counts as horizontal.
    if (axis) return true;
    if (std::fabs(moved.x()) < 4 && std::fabs(moved.y()) < 4) return false;
    axis = std::fabs(moved.y()) > std::fabs(moved.x()) ? DragAxis::vertical : DragAxis::horizontal;
    plot->setCursor(*axis == DragAxis::vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    return true;
}

void paintGraphFrame(QPainter& p, const QRectF& rect) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::field());
    p.drawRoundedRect(rect, 7, 7);
}

// ---- the mode picker ------------------------------------------------------------------------------------------------

ShapeLabels::ShapeLabels(std::vector<Option> options, int picked, std::function<void(int)> pick, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), picked_(picked), pick_(std::move(pick)) {
    setObjectName("shapeLabels");
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(1, 1, 1, 1);
    h->setSpacing(1);
    for (const Option& o : options_) {
        auto* b = new QLabel(QCoreApplication::translate("Inspector", o.label.toUtf8().constData()), this);
        // The untranslated label is the name eventFilter() matches on, so labels must differ
        // within one picker and translating them doesn't break clicks.
        b->setObjectName(o.label);
        b->setFont(pointFont(10, QFont::Medium));
        b->setContentsMargins(6, 0, 6, 0);
        b->setFixedHeight(15);
        b->setToolTip(QCoreApplication::translate("Inspector", o.help.toUtf8().constData()));
        QColor c = Theme::text();
        if (o.value != picked_) c.setAlphaF(0.55f);
        b->setStyleSheet(QString("color: rgba(%1,%2,%3,%4); border-radius: 3px; background: %5;")
                             .arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha())
                             .arg(o.value == picked_ ? QString("rgba(%1,%1,%1,36)").arg(Theme::ink().red())
                                                     : QString("transparent")));
        // QLabel has no clicked signal, so the picker watches its labels for the mouse release.
        b->installEventFilter(this);
        h->addWidget(b);
    }
    setFixedHeight(17);
}

// Only reports the choice. The highlight was set in the constructor from picked_ and doesn't move
// here.
void ShapeLabels::click(int value) {
    if (pick_) pick_(value);
}

bool ShapeLabels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        for (const Option& o : options_)
            if (watched->objectName() == o.label) {
                click(o.value);
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

void ShapeLabels::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::bg());
    p.drawRoundedRect(QRectF(rect()), 4, 4);
}

// ---- the plot -------------------------------------------------------------------------------------------------------

RampPlot::RampPlot(RampShape shape, QWidget* parent) : QWidget(parent), shape_(shape) {
    setObjectName("rampPlot");
    setFixedHeight(kHeight);
    // Without tracking, moves arrive only while a button is held and the hover cursor wouldn't
    // change.
    setMouseTracking(true);
}

void RampPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const RampShape& s = shown();
    // The reference line lies halfway between the margins, where rampSpeedY() puts 1×.
    paintGraphCurve(p, rampCurve(s, w, h), 6 + (h - 12) / 2, w);
    for (const auto& [part, pt] : rampPoints(s, w, h)) paintHandleDot(p, pt, part_ == part);
    if (part_ && axis_ == DragAxis::vertical) {
        const RampPart part = *part_;
        const double speed = (part == RampPart::inEnd || part == RampPart::outStart || part == RampPart::line) ? s.mid
                             : (part == RampPart::inStart || part == RampPart::startLine)                       ? s.start
                                                                                                                : s.end;
        const QPointF a = rampAnchor(part, s, w, h);
        // Keeps the label's centre 26 px from the sides. Near the top it goes below the anchor
        // instead of above: at 10×, y = 6 puts it at 18.
        const double x = std::min(std::max(a.x(), 26.0), w - 26);
        const double y = a.y() < 16 ? a.y() + 12 : a.y() - 11;
        QFont f = pointFont(10.5, QFont::Medium);
        f.setStyleHint(QFont::Monospace);
        p.setFont(f);
        p.setPen(Theme::text());
        p.drawText(QRectF(x - 30, y - 8, 60, 16), Qt::AlignCenter, rampPercent(speed));
    }
}

void RampPlot::mousePressEvent(QMouseEvent* event) {
    press_ = event->position();
    const auto part = rampHit(press_, shown(), width(), height());
    if (!part) return;
    part_ = part;
    axis_.reset();
    // Level segments only move up and down, so their axis is fixed at once and the drag starts
    // without the 4 px threshold.
    if (*part == RampPart::line || *part == RampPart::startLine || *part == RampPart::endLine) axis_ = DragAxis::vertical;
    // The working copy that the moves build on. It is set before onEditing, so the callback
    // already finds dragging() true and shown() valid.
    drawn_ = shown();
    if (onEditing) onEditing(true);
    update();
}

void RampPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (!part_) {
        const auto over = rampHit(at, shown(), width(), height());
        showHoverCursor(this, over.has_value(),
                        over && (*over == RampPart::line || *over == RampPart::startLine || *over == RampPart::endLine));
        return;
    }
    if (!decideDragAxis(this, at - press_, axis_)) return;
    const RampShape next = rampDragged(*part_, *axis_, *drawn_, rampDragFraction(at.x(), width()),
                                       rampDragSpeed(at.y(), height()));
    // Stored before the callbacks run, so shown() gives them the new shape, and the next move
    // continues from it.
    drawn_ = next;
    if (onChange) onChange(next, rampDragPosition(*part_, *axis_, next));
    if (onDrawn) onDrawn(next);
    update();
}

void RampPlot::mouseReleaseEvent(QMouseEvent*) {
    if (!part_) return;
    // The state is cleared before onEditing(false), so dragging() is already false there. Without
    // drawn_ the plot shows shape_ again, which is set only in the constructor; a changed clip
    // needs a new graph.
    part_.reset();
    axis_.reset();
    drawn_.reset();
    unsetCursor();
    if (onEditing) onEditing(false);
    update();
}

// ---- the editor -------------------------------------------------------------------------------------------------------

SpeedRampGraph::SpeedRampGraph(const Clip& clip, double fps, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), clip_(clip), callbacks_(std::move(callbacks)) {
    (void)fps;  // the graph works in fractions of the source; lengths come from the clip itself
    setObjectName("speedRampGraph");
    const RampShape shape = rampShapeOf(clip);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(5);
    plot_ = new RampPlot(shape, this);
    plot_->onEditing = callbacks_.onEditing;
    plot_->onChange = callbacks_.onChange;
    v->addWidget(plot_);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    RampPlot* plot = plot_;
    // Copied into the picker's handler along with the plot pointer, so the handler doesn't need
    // this object's members.
    const auto onSet = callbacks_.onSet;
    modes_ = new ShapeLabels({{int(RampMode::rampIn), "In", "Ease from one speed into another"},
                              {int(RampMode::inOut), "In/Out", "Ease into the speed and back out"}},
                             int(rampModeOf(shape)), [plot, onSet](int mode) {
                                 // A mode change in the middle of a drag would compete with the
                                 // shape being drawn, so it is ignored until the release.
                                 if (plot->dragging()) return;
                                 if (auto s = rampPicked(RampMode(mode), plot->shown()); s && onSet) onSet(*s);
                             });
    row->addWidget(modes_);
    row->addStretch(1);
    from_ = new StartField(rampPercent(shape.start), 36, [this] { commitFrom(); },
                           [this] { return rampPercent(rampShapeOf(clip_).start); });
    auto* box = startBox(QCoreApplication::translate("Inspector", "From"), from_);
    row->addWidget(box);
    length_ = new QLabel(lengthText(), this);
    length_->setObjectName("rampLength");
    QFont mono = pointFont(10, QFont::Medium);
    mono.setStyleHint(QFont::Monospace);
    length_->setFont(mono);
    length_->setStyleSheet(QString("color: %1;").arg(Theme::textDim().name()));
    length_->setToolTip(QCoreApplication::translate("Inspector", "How long the clip plays with its ramp"));
    row->addWidget(length_);
    // The picker and the field's box were made without a parent; adding the row to the widget's
    // layout makes them its children.
    v->addLayout(row);
    // While the starting speed is dragged and the field is not being typed in, it follows.
    StartField* field = from_;
    plot_->onDrawn = [field](const RampShape& s) {
        if (!field->hasFocus()) field->setText(rampPercent(s.start));
    };
}

QString SpeedRampGraph::lengthText() const { return rampLengthText(clip_.duration); }

void SpeedRampGraph::commitFrom() {
    // Text that is no number reports nothing, and the line below puts the stored percentage back.
    if (auto s = rampFromTyped(from_->text(), plot_->shown()); s && callbacks_.onSet) callbacks_.onSet(*s);
    from_->setText(rampPercent(rampShapeOf(clip_).start));
}

StartField::StartField(const QString& text, int width, std::function<void()> commit, std::function<QString()> stored,
                       QWidget* parent)
    : QLineEdit(text, parent), commit_(std::move(commit)), stored_(std::move(stored)) {
    setObjectName("from");
    setFixedWidth(width);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFrame(false);
    QFont mono = pointFont(10, QFont::Medium);
    mono.setStyleHint(QFont::Monospace);
    setFont(mono);
    setStyleSheet(QString("background: transparent; color: %1;").arg(Theme::text().name()));
    // A section's Paste, Reset or Remove drops what is being typed here.
    connect(&FocusDiscard::shared(), &FocusDiscard::posted, this, [this] {
        if (!hasFocus()) return;
        // Set before clearFocus(), because that runs focusOutEvent() right away and the flag stops
        // a commit there.
        cancelled_ = true;
        if (stored_) setText(stored_());
        clearFocus();
    });
}

void StartField::focusInEvent(QFocusEvent* event) {
    // A cancel or a commit by Return counts for one stay in the field only.
    cancelled_ = false;
    QLineEdit::focusInEvent(event);
}

void StartField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The user leaving the field commits it; the field going away with a rebuilt panel does not.
    const auto r = event->reason();
    const bool left = r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
                      r == Qt::ActiveWindowFocusReason;
    // The commit reads the typed text, so it has to come before the stored text is put back.
    if (left && !cancelled_ && commit_) commit_();
    if (stored_) setText(stored_());
}

void StartField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Clearing the focus leads to focusOutEvent(), which puts the stored text back.
        cancelled_ = true;
        clearFocus();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cancelled_ = true;  // committed here, not again when the focus goes
        if (commit_) commit_();
        clearFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The box takes the field over as its child, but has no parent itself: the caller must place it in
// a layout.
QWidget* startBox(const QString& word, StartField* field) {
    auto* box = new QWidget;
    box->setObjectName("fromBox");
    box->setFixedHeight(18);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QString("#fromBox { background: %1; border-radius: 4px; }").arg(Theme::bg().name()));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(5, 0, 5, 0);
    h->setSpacing(3);
    auto* label = new QLabel(word, box);
    label->setFont(pointFont(9.5, QFont::Medium));
    label->setStyleSheet(QString("color: %1;").arg(Theme::textFaint().name()));
    h->addWidget(label);
    field->setParent(box);
    h->addWidget(field);
    return box;
}

void SpeedRampGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintGraphFrame(p, QRectF(rect()));
}

}  // namespace qf::inspector
