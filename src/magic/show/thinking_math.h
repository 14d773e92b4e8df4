#pragma once

// The thinking overlay's arithmetic, kept apart from its widget so it is
// tested without a display: the frame clock, the fades, the dim with its hole
// round the Magic button, corner brackets, the hint's pulse, the scans'
// sweep, the ghosts' drawing and landing, and the dot field. Rectangles are
// in the editor window's coordinates, top-left and y downwards, in points.

#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "model/project.h"


namespace qf::show::thinking {

// Seconds between frames, held to [1/240, 1/30] so a stalled frame never jumps.
double clampedStep(double dt);
// 1 while active; after the fade began, down to 0 over 0.6 s.
double fade(double t, std::optional<double> fadeFrom);
// The dim's and the viewer brackets' opacity: up over 0.35 s, times the fade.
double dimOpacity(double t, double f);
// The whole window with a rounded hole 3 points round the Magic button
// (even-odd fill); the plain window without the button.
QPainterPath dimPath(QSizeF root, const std::optional<QRectF>& button);
// The alpha of the dim's black (0.45) at opacity `dim`, as the painter lays it
// on an 8-bit picture.
int dimShadeAlpha(double dim);
// The alpha of the dim the dot field's picture may carry beneath it, so the
// window is dimmed under the viewer with the field in one pass; 0 when the
// dim must be painted under the field as usual: the field drawn less than
// fully opaque (`fieldOpacity`, as the painter rounds it), a viewer off the
// grid of whole points and pixels at `scale`, or the Magic button's hole (`button`) near the viewer.
int dimUnderField(const QRectF& viewer, double scale, double fieldOpacity, double dim,
                  const std::optional<QRectF>& button);
// Four open corners 1.5 points outside the rectangle, arms of
// min(width / 3, height / 3, length).
QPainterPath brackets(const QRectF& r, double length);

// The "Press esc to cancel" pill: 140 × 22, centred 26 points above the
// bottom, or above the top of the page tabs when they run along it, so it
// never covers them; fading in between 0.6 and 1.0 s, pulsing and
// brightening for 0.45 s after each held-back input.
struct Hint {
    QRectF frame;
    double scale = 1;
    double opacity = 0;
    double textAlpha = 0.75;
};
// The pill rises clear of every rectangle of `keepClear` (the ghost clips) that it would cover.
Hint hint(QSizeF root, double t, double nudged, double f, const std::optional<QRectF>& pageTabs = std::nullopt,
          const std::vector<QRectF>& keepClear = {});

// The dot field's visibility one frame on: towards 1 while thinking (rate
// 1.2 a second), towards 0 otherwise (rate 3).
double easedField(double alpha, bool thinking, double dt);

// The part of a that lies in b: none when it is less than `share` of a's
// area, or not wider and taller than 6 points.
std::optional<QRectF> mostlyIn(const QRectF& a, const QRectF& b, double share);

// "TRACK-UUID|⌊start × 100⌋|⌊duration × 100⌋": one ghost per placing.
QString ghostKey(const Clip& clip);

// How many scans may sweep before a new one waits: min(⌊targets / 2⌋, 5).
int scanLimit(int targets);
// The seconds a sweep takes for a rectangle this wide, u from [1, 1.5].
double sweepSeconds(double width, double u);
struct ScanLook {
    QRectF box, bar;
    double boxOpacity = 0;       // the box and the bar
    double bracketsOpacity = 0;
};
ScanLook scanLook(const QRectF& rect, double start, double sweep, double t, double f);
// Done with: 0.55 s after the sweep ended.
bool scanOver(double start, double sweep, double t);

struct GhostLook {
    double progress = 0;  // of the outline, drawn over 0.7 s
    double dashPhase = 0;
    double shapeOpacity = 0;
    double fillOpacity = 0;
};
GhostLook ghostLook(double born, std::optional<double> landed, bool handedOver, double t, double f);
// The dashes of an outline (a closed polygon, as flattened from a ghost's
// rounded rectangle) drawn up to `progress` of its length: 7 points on, 6
// off, the pattern moved by `phase` points. Each dash is a polyline.
std::vector<QPolygonF> dashes(const QPolygonF& outline, double length, double progress, double phase);
// A line of the given width as a filled rectangle when it runs straight
// across or down; none otherwise.
std::optional<QRectF> straightBar(const QPolygonF& line, double width);
// Where a ghost sits: the clip's rectangle inset by 1 point across and 3 down.
QRectF ghostFrame(const QRectF& clipRect);
// Whether a live clip has landed on the ghost's: the same track, start and
// duration each within 0.02 s.
bool landsOn(const Clip& ghost, const Clip& live);
// Seconds until the latest ghost has drawn; 0.7 without ghosts.
double secondsUntilDrawn(std::optional<double> latestBorn, double t);

// ---- the dot field over the viewer in the thinking stage ----

// Points between dots: max(min(w, h) / 55, 6).
double dotSpacing(double w, double h);
// The tint blended 55 % towards white, as opaque sRGB (its alpha ignored).
QColor dotBase(const QColor& tint);
// A dot's fill from the base colour and its wave value e (0…0.65).
QColor dotColor(const QColor& base, double e);
// The wave value at a point of a w × h field at a time.
double dotWave(double x, double y, double w, double h, double time);
// The dots ready to stamp: one small picture per wave level and half-pixel
// offset, made once for a tint, spacing and pixel scale.
struct DotSprites {
    static constexpr int kLevels = 64;
    QRgb base = 0;
    double spacing = 0, scale = 0;
    int size = 0;                   // pixels a side
    std::vector<QImage> sprites;    // [level][offset y][offset x]
};
// Draws the field over the whole picture (its size in points is its pixels
// over its device pixel ratio): the dark backdrop and the dots. Nothing at
// all unless both sides exceed 10 points. The dots are stamped from
// `sprites`, remade when the tint, spacing or scale changed.
void drawDotField(QImage& image, double time, const QColor& tint, DotSprites& sprites);

}  // namespace qf::show::thinking
