#pragma once

// The two thin bars along the timeline canvas: the zoom scroll bar under it
// and the row-scale bar at its right. Each thumb stands for the part of the
// timeline on screen; dragging its middle scrolls, dragging one of its ends
// changes its length and with it the scale (pixels per second, or the row
// height). Pressing outside the thumb centres it on the pointer first. The
// bars keep no zoom or scroll of their own: they read the tab's
// TimelineViewState and write it through its setView, which holds
// every value to its limits and makes no undo step.
//
// The arithmetic is in the pure functions at the top (`bars::`); the widgets
// only feed them the view state of the moment and apply what they return.

#include <functional>
#include <optional>
#include <utility>

#include <QRectF>
#include <QWidget>

class QPainter;

namespace qf {

class EditorModel;
class TimelineViewState;

namespace bars {

inline constexpr double kThumbThickness = 11;  // also a grip's diameter
inline constexpr double kMinThumb = 28;         // shortest drawn thumb
inline constexpr double kHitSlop = 2;           // the hit area's reach beyond each end
inline constexpr double kMaxEndZone = 14;
inline constexpr double kRuler = 26;            // the row track starts this far down
inline constexpr double kMaxPPS = 2400;
inline constexpr int kMinRowHeight = 30;
inline constexpr int kMaxRowHeight = 110;
inline constexpr double kMinVisibleRows = 40;
inline constexpr int kBisectionSteps = 40;
inline constexpr double kLengthTolerance = 0.0001;
// The band the zoom bar sits in, the row-scale bar's width and the corner
// square where they meet.
inline constexpr double kBarSize = 15;

// Thumb parts: 0 the leading end, 1 the middle, 2 the trailing end.
inline constexpr int kLeadingEnd = 0;
inline constexpr int kMiddle = 1;
inline constexpr int kTrailingEnd = 2;

// The part of a thumb (starting at `thumb`, `length` long) at `at` along the
// bar; none off the thumb. The hit area reaches 2 points past each end; the
// end zones are a third of the thumb, at most 14 points.
std::optional<int> barPart(double at, double thumb, double length);

struct Thumb {
    double start = 0;
    double length = 0;
    friend bool operator==(const Thumb&, const Thumb&) = default;
};

// ---- zoom scroll bar -------------------------------------------------------------------

// The scrollable timeline length in seconds: max(duration × 1.3 + 10, 30).
double zoomWorld(double duration);

// The thumb of a bar `barWidth` points long (taken as at least 1).
Thumb zoomThumb(double barWidth, double world, double viewWidth, double pps, double scrollX);

// The horizontal scroll that centres a thumb of length `thumbLength` on a
// press at `pressX`.
double zoomJumpScrollX(double barWidth, double world, double pressX, double thumbLength, double pps);

// Where the playhead lies across the visible timeline: 0 the left edge, 1 the
// right edge.
double playheadFraction(double playhead, double pps, double scrollX, double viewWidth);

// How far the opposite edge moves per point the dragged end moves, so that a
// playhead in the other half of the view keeps its place on screen.
double zoomMirror(int part, double playheadFraction);

// The outward movement m of a dragged end that is actually used: `wanted`
// when its length is allowed, else the largest allowed part of it found by
// bisection between 0 and `wanted`.
double allowedMovement(double wanted, const std::function<bool(double)>& lengthAllowed);

struct ZoomChange {
    double pps = 0;
    double scrollX = 0;
};

// The zoom and scroll for an end drag of `part` by `tx` points, from a drag
// that started at (`startPPS`, `startScrollX`).
ZoomChange zoomEndDrag(int part, double tx, double barWidth, double world, double viewWidth, double startPPS,
                       double startScrollX, double mirror);

// The scroll for a middle drag by `tx` points.
double zoomMiddleDrag(double tx, double barWidth, double world, double startPPS, double startScrollX);

// ---- row-scale bar -----------------------------------------------------------------------

// The rows a bar `barHeight` tall stands for: the track below the ruler and
// the heights it maps.
struct RowTrack {
    double track = 1;      // f: the thumb's track length, max(barHeight − 26, 1)
    double visible = 40;   // the rows' visible height, max(viewHeight − 26, 40)
    double world = 40;     // the scrollable rows world's height
    double rowsAbove = 0;  // content above the video/audio boundary

    static RowTrack of(double barHeight, double viewHeight, double world, double rowsAbove);
    // The exact thumb length, without the 28-point minimum.
    double exactLength() const;
    // The exact thumb start for a vertical scroll, not held to the track.
    double exactStart(double scrollY) const;
    // The thumb as drawn (track coordinates: 0 is 26 points below the bar's top).
    Thumb thumb(double scrollY) const;
    // The scroll that centres a thumb `thumbLength` long on a press `pressY`
    // points below the track's start.
    double jumpScrollY(double pressY, double thumbLength) const;
};

// The thumb edges for an end drag of `part` by `ty` points, both edges moving
// by the same amount, the movement held to the track and to the lengths
// `minLength` … `maxLength`.
Thumb rowEndDrag(int part, double ty, double track, double startThumb, double startLength, double minLength,
                 double maxLength);

// The whole row height from 30 to 110 whose thumb length (track ×
// `rowWindow(h)`) is nearest `length`; the lowest on a tie, `current` when no
// height compares.
int rowHeightForLength(double length, double track, const std::function<double(double)>& rowWindow, int current);

}  // namespace bars

// The gesture in progress on either bar, from its first change to its end;
// every step is computed from it and the pointer's distance from the press.
struct BarDrag {
    int part = bars::kMiddle;
    double pps = 0;        // zoom: at the start, after any centring jump
    double scrollX = 0;    // zoom: at the start, after any centring jump
    double scrollY = 0;    // rows: at the start, after any centring jump
    double rowHeight = 0;  // rows: at the start
    double length = 0;     // rows: exact thumb length at the start
    double content = 0;    // rows: the rows world's height at the start
    double start = 0;      // rows: exact thumb start at the start
    double mirror = 1;     // zoom: the opposite edge's movement per point
    std::pair<double, double> anchor{0, 0};  // rows: (fixed, rows) at the middle of the visible rows
    double pressAt = 0;    // the press, along the bar
};

// The thumb: a capsule with a grip at each end; the grip of the part under
// the pointer (or being dragged) lights up.
class RangeThumb {
public:
    // Paints into `rect` (the thumb's frame).
    static void paint(QPainter& p, const QRectF& rect, bool vertical, std::optional<int> hot, bool active);
    // The capsule's opacity of ink: 0.3 while pointed at or dragged, else 0.2.
    static double fillOpacity(std::optional<int> hot, bool active);
    // A grip's border opacity of ink.
    static double gripOpacity(std::optional<int> hot, int grip);
};

// Shared by both bars: the pointer handling and the hot part.
class ThumbBar : public QWidget {
    Q_OBJECT
public:
    ThumbBar(EditorModel& model, TimelineViewState& view, QWidget* parent);
    std::optional<int> hot() const { return hot_; }
    const std::optional<BarDrag>& drag() const { return drag_; }
    // The thumb as drawn now, along the bar's own axis (the row bar's start is
    // below the ruler band).
    virtual bars::Thumb thumb() const = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // Position along the bar's axis, in the thumb's coordinates.
    virtual double along(const QPointF& at) const = 0;
    // The first change: the record of the gesture (after any centring jump).
    virtual BarDrag begin(double at) = 0;
    // Every further change, `moved` points along the bar from the press.
    virtual void step(const BarDrag& drag, double moved) = 0;

    EditorModel& model_;
    TimelineViewState& view_;
    // The thumb the last paint drew.
    std::optional<bars::Thumb> painted_;

private:
    void setHot(std::optional<int> hot);
    std::optional<BarDrag> drag_;
    std::optional<int> hot_;
};

class ZoomScrollBar : public ThumbBar {
    Q_OBJECT
public:
    ZoomScrollBar(EditorModel& model, TimelineViewState& view, QWidget* parent = nullptr);
    bars::Thumb thumb() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    double along(const QPointF& at) const override { return at.x(); }
    BarDrag begin(double at) override;
    void step(const BarDrag& drag, double moved) override;

private:
    double barLength() const;
    double world() const;
};

class RowScaleBar : public ThumbBar {
    Q_OBJECT
public:
    RowScaleBar(EditorModel& model, TimelineViewState& view, QWidget* parent = nullptr);
    bars::Thumb thumb() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    double along(const QPointF& at) const override { return at.y() - bars::kRuler; }
    BarDrag begin(double at) override;
    void step(const BarDrag& drag, double moved) override;

private:
    bars::RowTrack track() const;
};

}  // namespace qf
