#pragma once

// The top 26 pt of the timeline: a time scale whose tick spacing follows the
// zoom, the markers as small flags with their names, and the in/out range
// with its brackets; and the two readouts painted over everything: the drag
// bubble and the time pill beside the playhead or the scrub position. The
// arithmetic lives in plain functions (checked without a display); the
// painters below apply it with the current look.

#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "model/marker.h"
#include "model/time_text.h"

class QPainter;

namespace qf {

enum class AppTheme;
struct Project;

namespace timeline {

namespace Ruler {

constexpr double kHeight = 26;
constexpr double kLeastLabelSpacing = 86;  // points between labelled ticks, at least

struct Spacing {
    double step = 0;  // seconds between labelled ticks
    int subdivisions = 1;
    friend bool operator==(const Spacing&, const Spacing&) = default;
};
// The 20 spacings from one frame to ten hours, finest first, at a frame rate.
std::vector<Spacing> spacings(double fps);
// The first spacing whose step is at least 86 pt wide, passing over frame
// steps of half a second or more; ten hours when none is.
Spacing choose(double fps, double pps);

// The label of a labelled tick at time w.
QString label(double w, double step, TimeStyle style, double fps);

struct Tick {
    double x = 0;  // whole points
    double time = 0;
    bool major = false;
    QString label;  // majors only
};
// The ticks between the left and right edges of a ruler `width` wide, in
// order; none before time 0.
std::vector<Tick> ticks(double fps, double pps, double scrollX, double width, TimeStyle style);

// The opacity of the ruler's bottom line in a look.
double ruleOpacity(AppTheme theme);

// A marker's flag: the pole's x (whole points) and whether any of it shows.
double flagX(double time, double pps, double scrollX);
bool flagShows(double x, double nameWidth, double width);
// The pennant with its notch, for a pole at x.
QPolygonF pennant(double x);
// The in and out brackets: three bars each, the in bracket opening right and
// the out bracket opening left, at whole points.
std::vector<QRectF> inBracket(double x);
std::vector<QRectF> outBracket(double x);

// The drag bubble's box for a text of `text` size centred on `point`: kept
// 4 pt inside the side edges and below the ruler.
QRectF bubbleBox(const QSizeF& text, const QPointF& point, double width);
// The time readout's pill for a text of `text` size beside a line at x: to
// its right, or to its left when it would come closer than 4 pt to the edge.
QRectF readoutPill(const QSizeF& text, double lineX, double width);
// The time the readout shows: the scrub position, else the playhead when its
// time is to be shown, else none.
std::optional<double> readoutTime(std::optional<double> scrub, bool showPlayheadTime, double playhead);
QString readoutText(double t, TimeStyle style, double fps);

// The tick labels' and the marker names' fonts (the bubble and the readout
// use the canvas's text styles).
QFont tickFont();
QFont markerFont();

}  // namespace Ruler

// What the ruler and readouts read of the view besides the project.
struct RulerView {
    double pps = 80;
    double scrollX = 0;
    double width = 0;   // of the canvas
    double height = 0;  // of the canvas
    TimeStyle style = TimeStyle::timecode;
    friend bool operator==(const RulerView&, const RulerView&) = default;
};

// Paints the ruler (y 0 to 26) over whatever is there.
void drawRuler(QPainter& p, const Project& project, const RulerView& view);
// Paints the drag bubble with its text centred on `point`.
void drawBubble(QPainter& p, const QString& text, const QPointF& point, const RulerView& view);
// Paints the time readout for time t, when there is one to show.
void drawTimeReadout(QPainter& p, std::optional<double> t, double fps, const RulerView& view);

}  // namespace timeline
}  // namespace qf
