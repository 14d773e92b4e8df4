/*
 * Draws a thumb on each of two bars from the current view state, and turns drags on that thumb
 * back into zoom, scroll or row height. A press runs begin(), which first centres the view if the
 * press missed the thumb and then records the view as the gesture's start. Each move gives step()
 * the whole distance from the press, so values are worked out from that record and do not build up
 * from move to move. The functions in `bars` do the sums without touching a widget. Results leave
 * through setView, and the view's changed signal brings the repaint.
 */
#include "editor/document_history.h"
#include "ui/timeline/zoom_bars.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/look/theme.h"
#include "ui/timeline/timeline_helpers.h"
#include "editor/editor_model.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"

namespace qf {

namespace bars {

// A third of the thumb at most goes to each end, so a middle is left to grab even on a short one.
// For a thumb at 100 that is 30 long the zone is 10: 98 up to 110 is the leading end, 110 to 120
// the middle, beyond that to 132 the trailing end.
std::optional<int> barPart(double at, double thumb, double length) {
    if (at < thumb - kHitSlop || at > thumb + length + kHitSlop) return std::nullopt;
    const double zone = length / 3 < kMaxEndZone ? length / 3 : kMaxEndZone;
    if (at < thumb + zone) return kLeadingEnd;
    if (at > thumb + length - zone) return kTrailingEnd;
    return kMiddle;
}

// The extra leaves empty time to scroll into after the last clip. A 100 s project gives 140; the
// floor of 30 holds for an empty project and up to about 15.4 s.
double zoomWorld(double duration) { return std::max(duration * 1.3 + 10, 30.0); }

// Seconds on screen over seconds in the world give the length. With a bar of 800, a world of 140 s
// and a view of 800 at 20 pps, 40 s are visible and the thumb is about 229 long; a scrollX of 700
// is 35 s, so it starts at 200.
Thumb zoomThumb(double barWidth, double world, double viewWidth, double pps, double scrollX) {
    const double w = std::max(barWidth, 1.0);
    const double length = std::max(w * std::min(viewWidth / pps / world, 1.0), kMinThumb);
    // The limit at the bar's end is applied last, so a thumb stretched to the minimum length still
    // ends on the bar when scrolled fully right.
    const double start = std::min(std::max(w * scrollX / pps / world, 0.0), w - length);
    return {start, length};
}

// The inverse of the start in zoomThumb: the wanted thumb start becomes seconds, then scroll
// pixels. With a world of 140 s on a bar of 800, a press at 400 and a thumb of 200 give 52.5 s, or
// 1050 at 20 pps. The result is not held to a range here.
double zoomJumpScrollX(double barWidth, double world, double pressX, double thumbLength, double pps) {
    return world * (pressX - thumbLength / 2) / std::max(barWidth, 1.0) * pps;
}

// Below 0 or above 1 when the playhead is off screen; zoomMirror answers those with 1.
double playheadFraction(double playhead, double pps, double scrollX, double viewWidth) {
    return (playhead * pps - scrollX) / std::max(viewWidth, 1.0);
}

// With the playhead at 0.25 and the trailing end dragged, the mirror is 1/3: the right edge moves
// out 3 points, the left 1, and the point a quarter along stays put. Both formulas give 1 at 0.5,
// so nothing jumps there, and the ranges keep the divisor at 0.5 or more. In the dragged end's own
// half the edges move equally, about the centre.
double zoomMirror(int part, double d) {
    if (part == kTrailingEnd && d >= 0 && d <= 0.5) return d / (1 - d);
    if (part == kLeadingEnd && d >= 0.5 && d <= 1) return (1 - d) / d;
    return 1;
}

// Relies on the allowed movements forming one unbroken stretch from 0, and works for a negative
// `wanted` too, since `hi` may lie below `lo`.
double allowedMovement(double wanted, const std::function<bool(double)>& lengthAllowed) {
    if (lengthAllowed(wanted)) return wanted;
    double lo = 0;
    double hi = wanted;
    for (int i = 0; i < kBisectionSteps; ++i) {
        const double mid = (lo + hi) / 2;
        if (lengthAllowed(mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    // `lo` is either 0 or a movement that passed the test, whereas `hi` is one that failed, so the
    // near side of the limit is returned.
    return lo;
}

ZoomChange zoomEndDrag(int part, double tx, double barWidth, double world, double viewWidth, double startPPS,
                       double startScrollX, double mirror) {
    const double w = std::max(barWidth, 1.0);
    // The edges are the exact ones, without the minimum length or the limits of zoomThumb.
    // Starting from the drawn thumb would make the zoom jump on the first move when the view's
    // real share is shorter than the minimum.
    const double start0 = w * startScrollX / startPPS / world;
    const double end0 = start0 + w * viewWidth / startPPS / world;
    // The shortest thumb shows the view at the closest zoom; the longest is the whole bar.
    const auto [start, end] = gripDrag(part, start0, end0, tx, w, w * viewWidth / kMaxPPS / world, w, mirror);
    // Written as a negation so that a NaN length also keeps the starting zoom, besides an empty or
    // reversed one.
    if (!(end - start > 0)) return {startPPS, startScrollX};
    // The new length is read back as seconds on screen. A thumb from 100 to 300 on a bar of 800
    // with a world of 140 s shows 35 s, so a view of 700 gets 20 pps, and its start of 17.5 s
    // becomes a scroll of 350. The scroll must use the new pps, not the starting one.
    const double pps = viewWidth / (world * (end - start) / w);
    return {pps, world * start / w * pps};
}

// Ten points on a bar of 800 with a world of 140 s are 1.75 s, which is 35 pixels at 20 pps.
double zoomMiddleDrag(double tx, double barWidth, double world, double startPPS, double startScrollX) {
    return startScrollX + tx / std::max(barWidth, 1.0) * world * startPPS;
}

// The floors keep a very small widget from giving a zero or negative track, which is a divisor
// later. `world` is taken as given and divides too, so it has to be above zero.
RowTrack RowTrack::of(double barHeight, double viewHeight, double world, double rowsAbove) {
    RowTrack t;
    t.track = std::max(barHeight - kRuler, 1.0);
    t.visible = std::max(viewHeight - kRuler, kMinVisibleRows);
    t.world = world;
    t.rowsAbove = rowsAbove;
    return t;
}

double RowTrack::exactLength() const { return track * visible / world; }

// The thumb is at 0 when scrollY equals rowsAbove − world / 2. With 300 above, a world of 800 and
// a track of 400, that is −100, so a scrollY of 100 puts the start at 100.
double RowTrack::exactStart(double scrollY) const { return track * (scrollY - (rowsAbove - world / 2)) / world; }

Thumb RowTrack::thumb(double scrollY) const {
    const double length = std::max(exactLength(), kMinThumb);
    const double start = std::min(std::max(exactStart(scrollY), 0.0), track - length);
    return {start, length};
}

// Solves exactStart for the scroll, with the start set half a thumb before the press.
double RowTrack::jumpScrollY(double pressY, double thumbLength) const {
    return rowsAbove - world / 2 + world * (pressY - thumbLength / 2) / track;
}

Thumb rowEndDrag(int part, double ty, double track, double startThumb, double startLength, double minLength,
                 double maxLength) {
    // Both edges move by the same amount: a mirror of 1.
    const auto [s, e] = gripDrag(part, startThumb, startThumb + startLength, ty, track, minLength, maxLength, 1);
    return {s, e - s};
}

// Tries all 81 heights, so `rowWindow` need not rise or fall steadily with the height.
int rowHeightForLength(double length, double track, const std::function<double(double)>& rowWindow, int current) {
    int best = current;
    double bestGap = std::numeric_limits<double>::infinity();
    for (int h = kMinRowHeight; h <= kMaxRowHeight; ++h) {
        const double gap = std::abs(track * rowWindow(h) - length);
        // Strictly smaller only, so the lowest height wins a tie; a NaN never compares.
        if (gap < bestGap) {
            bestGap = gap;
            best = h;
        }
    }
    return best;
}

}  // namespace bars

// ---- thumb ---------------------------------------------------------------------------------

double RangeThumb::fillOpacity(std::optional<int> hot, bool active) { return hot || active ? 0.3 : 0.2; }

// An empty `hot` equals no grip, so both stay dim.
double RangeThumb::gripOpacity(std::optional<int> hot, int grip) { return hot == grip ? 1.0 : 0.6; }

void RangeThumb::paint(QPainter& p, const QRectF& rect, bool vertical, std::optional<int> hot, bool active) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half the shorter side rounds the ends fully in either orientation.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(rect, radius, radius);
    p.fillPath(capsule, Theme::ink(fillOpacity(hot, active)));
    const double g = bars::kThumbThickness;
    const QRectF leading(rect.topLeft(), QSizeF(g, g));
    const QRectF trailing = vertical ? QRectF(rect.left(), rect.bottom() - g, g, g)
                                     : QRectF(rect.right() - g, rect.top(), g, g);
    const auto grip = [&](const QRectF& box, int part) {
        p.setBrush(Theme::bg());
        p.setPen(QPen(Theme::ink(gripOpacity(hot, part)), 2));
        // The border lies inside the circle.
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
    };
    grip(leading, bars::kLeadingEnd);
    grip(trailing, bars::kTrailingEnd);
    p.restore();
}

// ---- shared pointer handling ------------------------------------------------------------

ThumbBar::ThumbBar(EditorModel& model, TimelineViewState& view, QWidget* parent)
    : QWidget(parent), model_(model), view_(view) {
    // Without tracking, Qt sends moves only while a button is down, and the parts would not light
    // up under a hovering pointer.
    setMouseTracking(true);
    connect(&view_, &TimelineViewState::changed, this, qOverload<>(&QWidget::update));
    // The thumb follows the project's length: a change that leaves it where
    // it was painted (most do, a file imported for one) repaints nothing.
    connect(&model_.history(), &DocumentHistory::projectChanged, this, [this] {
        // `painted_` is empty until the first paint, and then the repaint is simply asked for.
        if (painted_ && *painted_ == thumb()) return;
        update();
    });
    connect(&ThemeStore::shared(), &ThemeStore::resolvedChanged, this, qOverload<>(&QWidget::update));
}

void ThumbBar::setHot(std::optional<int> hot) {
    if (hot == hot_) return;
    hot_ = hot;
    update();
}

void ThumbBar::mousePressEvent(QMouseEvent* event) {
    // A press during a drag is ignored, so the record of the running gesture is not replaced.
    if (event->button() != Qt::LeftButton || drag_) return;
    const double at = along(event->position());
    BarDrag d = begin(at);
    // Kept in bar coordinates, which a centring jump in begin() does not change.
    d.pressAt = at;
    drag_ = d;
    setHot(d.part);
    update();
}

void ThumbBar::mouseMoveEvent(QMouseEvent* event) {
    const double at = along(event->position());
    if (drag_) {
        // Because the distance is the total one, bringing the pointer back to the press brings
        // back the starting values.
        step(*drag_, at - drag_->pressAt);
        return;
    }
    const bars::Thumb t = thumb();
    setHot(bars::barPart(at, t.start, t.length));
}

void ThumbBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !drag_) return;
    drag_.reset();
    // The highlight goes out with the drag; the next move finds the part under the pointer again.
    hot_.reset();
    update();
}

void ThumbBar::leaveEvent(QEvent*) {
    // While dragging, the part stays lit even when the pointer strays off the bar.
    if (!drag_) setHot(std::nullopt);
}

// ---- zoom scroll bar -----------------------------------------------------------------------

ZoomScrollBar::ZoomScrollBar(EditorModel& model, TimelineViewState& view, QWidget* parent)
    : ThumbBar(model, view, parent) {
    setFixedHeight(static_cast<int>(bars::kBarSize));
}

QSize ZoomScrollBar::sizeHint() const { return {200, static_cast<int>(bars::kBarSize)}; }

double ZoomScrollBar::barLength() const { return std::max(static_cast<double>(width()), 1.0); }

double ZoomScrollBar::world() const { return bars::zoomWorld(model_.project().duration()); }

bars::Thumb ZoomScrollBar::thumb() const {
    return bars::zoomThumb(barLength(), world(), view_.viewWidth(), view_.pps(), view_.scrollX());
}

BarDrag ZoomScrollBar::begin(double at) {
    BarDrag d;
    const double w = barLength();
    const double world = this->world();
    const bars::Thumb t = thumb();
    const auto part = bars::barPart(at, t.start, t.length);
    // A press beside the thumb goes on as a middle drag, so the view can be scrolled without
    // letting go.
    d.part = part.value_or(bars::kMiddle);
    if (!part) view_.setView(std::nullopt, bars::zoomJumpScrollX(w, world, at, t.length, view_.pps()), std::nullopt,
                             std::nullopt);
    // Read after the jump, and from the view itself, so the drag starts from the values really in
    // force.
    d.pps = view_.pps();
    d.scrollX = view_.scrollX();
    const double fraction = bars::playheadFraction(model_.transport().playhead(), d.pps, d.scrollX, view_.viewWidth());
    // Fixed for the whole gesture: a playhead that moves during the drag does not change the
    // ratio.
    d.mirror = bars::zoomMirror(d.part, fraction);
    return d;
}

void ZoomScrollBar::step(const BarDrag& d, double tx) {
    const double w = barLength();
    const double world = this->world();
    if (d.part == bars::kMiddle) {
        view_.setView(std::nullopt, bars::zoomMiddleDrag(tx, w, world, d.pps, d.scrollX), std::nullopt, std::nullopt);
        return;
    }
    const bars::ZoomChange c = bars::zoomEndDrag(d.part, tx, w, world, view_.viewWidth(), d.pps, d.scrollX, d.mirror);
    // Zoom and scroll go in one call because the scroll is measured in pixels of the new zoom.
    view_.setView(c.pps, c.scrollX, std::nullopt, std::nullopt);
}

void ZoomScrollBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
    const bars::Thumb t = thumb();
    painted_ = t;
    RangeThumb::paint(p, QRectF(t.start, (height() - bars::kThumbThickness) / 2, t.length, bars::kThumbThickness),
                      false, hot(), drag().has_value());
    p.fillRect(QRectF(0, 0, width(), 1), Theme::ink(Theme::palette().strokeAlpha));
}

// ---- row-scale bar ---------------------------------------------------------------------------

RowScaleBar::RowScaleBar(EditorModel& model, TimelineViewState& view, QWidget* parent)
    : ThumbBar(model, view, parent) {
    setFixedWidth(static_cast<int>(bars::kBarSize));
}

QSize RowScaleBar::sizeHint() const { return {static_cast<int>(bars::kBarSize), 200}; }

bars::RowTrack RowScaleBar::track() const {
    return bars::RowTrack::of(height(), view_.viewHeight(), view_.rowsWorld(), view_.rowsAbove());
}

bars::Thumb RowScaleBar::thumb() const { return track().thumb(view_.scrollY()); }

BarDrag RowScaleBar::begin(double at) {
    BarDrag d;
    bars::RowTrack t = track();
    const bars::Thumb drawn = t.thumb(view_.scrollY());
    const auto part = bars::barPart(at, drawn.start, drawn.length);
    d.part = part.value_or(bars::kMiddle);
    if (!part) {
        view_.setView(std::nullopt, std::nullopt, t.jumpScrollY(at, drawn.length), std::nullopt);
        // The jump changed the view, so the geometry is taken again before it is recorded.
        t = track();
    }
    d.scrollY = view_.scrollY();
    d.rowHeight = view_.rowHeight();
    d.length = t.exactLength();
    d.content = t.world;
    d.start = t.exactStart(d.scrollY);
    // The content in the middle of the visible rows is what step() holds still while the height
    // changes.
    d.anchor = view_.rowAnchor(d.scrollY + t.visible / 2);
    return d;
}

void RowScaleBar::step(const BarDrag& d, double ty) {
    const bars::RowTrack t = track();
    if (d.part == bars::kMiddle) {
        view_.setView(std::nullopt, std::nullopt, d.scrollY + ty / t.track * d.content, std::nullopt);
        return;
    }
    // Taller rows mean a smaller share on screen, so the greatest height gives the shortest thumb.
    const double shortest = t.track * view_.rowWindow(bars::kMaxRowHeight);
    const double longest = t.track * view_.rowWindow(bars::kMinRowHeight);
    const bars::Thumb edges = bars::rowEndDrag(d.part, ty, t.track, d.start, d.length, shortest, longest);
    const int current = static_cast<int>(std::lround(view_.rowHeight()));
    const int h = bars::rowHeightForLength(edges.length, t.track,
                                           [this](double rowHeight) { return view_.rowWindow(rowHeight); }, current);
    // The same height keeps the scroll too: there is nothing to re-anchor.
    if (h == current) return;
    const double visible = view_.rowsVisible();
    // Rebuilds the anchor's position at the new height and puts it mid-view. An anchor of (40, 3)
    // at height 50 lies at 190; with 200 visible the scroll is 90.
    view_.setView(std::nullopt, std::nullopt, d.anchor.first + h * d.anchor.second - visible / 2,
                  static_cast<double>(h));
}

void RowScaleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::panel());
    const bars::Thumb t = thumb();
    painted_ = t;
    // The thumb counts from below the ruler band, so the offset that along() takes off is added
    // back for painting.
    RangeThumb::paint(p, QRectF((width() - bars::kThumbThickness) / 2, t.start + bars::kRuler, bars::kThumbThickness,
                                t.length),
                      true, hot(), drag().has_value());
    p.fillRect(QRectF(0, 0, 1, height()), Theme::ink(Theme::palette().strokeAlpha));
}

}  // namespace qf
