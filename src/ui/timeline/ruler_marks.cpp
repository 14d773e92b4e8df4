/*
 * Turns a zoom and scroll position into the ruler's ticks, labels, marker flags and range
 * brackets, and paints them along with the drag bubble and the time pill. The geometry functions
 * take plain numbers and return positions or boxes; the three painters at the end measure text,
 * call them and fill the results. Both halves share constants by hand: the text offsets in the
 * painters must match the padding built into the boxes. No state is kept between calls, and each
 * painter restores the QPainter it was given.
 */
#include "ui/timeline/ruler_marks.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/look/controls.h"
#include "ui/look/theme.h"
#include "model/project.h"
#include "ui/timeline/timeline_styles.h"

namespace qf::timeline {

namespace Ruler {

// Divides by fps, so callers must pass a positive rate; ticks() checks this before it gets here.
std::vector<Spacing> spacings(double fps) {
    return {{1 / fps, 1},  {2 / fps, 2},  {5 / fps, 5},  {10 / fps, 5}, {1, 4},      {2, 4},     {5, 5},
            {10, 5},       {15, 3},       {30, 6},       {60, 6},       {120, 4},    {300, 5},   {600, 5},
            {900, 3},      {1800, 6},     {3600, 6},     {7200, 4},     {18000, 5},  {36000, 5}};
}

// At 30 fps and 80 points per second, a 1 s step is 80 points wide and falls short of 86, so the 2
// s step with 4 subdivisions is taken.
Spacing choose(double fps, double pps) {
    for (const Spacing& s : spacings(fps)) {
        // Frame steps of half a second or more would label odd fractions of
        // a second; whole seconds read better.
        const bool awkward = s.step >= 0.5 && s.step < 1;
        // At 12 fps the 10-frame step lasts 0.83 s, so it is passed over even when wide enough and
        // the 1 s step is tried next.
        if (s.step * pps >= kLeastLabelSpacing && !awkward) return s;
    }
    return {36000, 5};
}

QString label(double w, double step, TimeStyle style, double fps) {
    if (step >= 1) return QString::fromStdString(Timecode::shortForm(w));
    if (style == TimeStyle::simple) return QString::fromStdString(Timecode::simple(w));
    long long r = std::llround(fps);
    // A rate that rounds to 0 would make the remainder below divide by zero.
    if (r < 2) r = 1;
    const long long frame = std::llround(fps * w) % r;
    // A tick computed as step times index can land a hair under a whole second; the small addition
    // keeps floor from pairing the previous second with frame 00.
    return QString::fromStdString(Timecode::shortForm(std::floor(w + 0.000001))) +
           QStringLiteral(":%1").arg(frame, 2, 10, QLatin1Char('0'));
}

// Starts at the labelled tick at or before the left edge, so its subdivisions and the tail of its
// label still show. With 80 points per second, a scroll of 100 and a 2 s step, the first major is
// at x -100 and its minors at -60, -20 and 20. Ticks can therefore lie up to a step outside either
// edge.
std::vector<Tick> ticks(double fps, double pps, double scrollX, double width, TimeStyle style) {
    std::vector<Tick> out;
    // Written as negated comparisons so that NaN is refused too; a zero scale would otherwise give
    // endless or undefined positions.
    if (!(pps > 0) || !(fps > 0)) return out;
    const Spacing s = choose(fps, pps);
    const double t0 = scrollX / pps;
    const double t1 = (width + scrollX) / pps;
    for (double i = std::floor(t0 / s.step);; i += 1) {
        const double w = s.step * i;
        if (w > t1) break;
        if (w >= 0) out.push_back({std::round(w * pps - scrollX), w, true, label(w, s.step, style, fps)});
        for (int j = 1; s.subdivisions >= 2 && j < s.subdivisions; ++j) {
            const double t = w + s.step * j / s.subdivisions;
            if (t >= 0) out.push_back({std::round(t * pps - scrollX), t, false, {}});
        }
    }
    return out;
}

double ruleOpacity(AppTheme theme) {
    if (AppThemes::isLight(theme)) return 0.11;
    if (theme == AppTheme::grey || theme == AppTheme::amber) return 0.09;
    return 0.085;
}

double flagX(double time, double pps, double scrollX) { return std::round(time * pps - scrollX); }

// The 12 points cover the pole and the gap before the name, so a flag whose pole has scrolled off
// the left stays until its name has gone too.
bool flagShows(double x, double nameWidth, double width) { return x + 12 + nameWidth > 0 && x < width + 1; }

QPolygonF pennant(double x) {
    return QPolygonF({QPointF(x, 4), QPointF(x + 8, 4), QPointF(x + 6, 8), QPointF(x + 8, 12), QPointF(x, 12)});
}

std::vector<QRectF> inBracket(double x) {
    return {QRectF(x - 1, 2, 2, 23), QRectF(x - 1, 2, 6, 2), QRectF(x - 1, 23, 6, 2)};
}

std::vector<QRectF> outBracket(double x) {
    return {QRectF(x - 1, 2, 2, 23), QRectF(x - 5, 2, 6, 2), QRectF(x - 5, 23, 6, 2)};
}

// Adds 7 points of padding at each side and 3 above and below. In an 800-point view, a 60 by 14
// text centred on (790, 10) gives a 74 by 20 box moved from x 753 to 722 and from y 0 to 28. The
// right limit is applied last, so it wins when the view is too narrow for both.
QRectF bubbleBox(const QSizeF& text, const QPointF& point, double width) {
    const double w = text.width() + 14, h = text.height() + 6;
    double x = point.x() - text.width() / 2 - 7;
    double y = point.y() - text.height() / 2 - 3;
    x = std::min(std::max(x, 4.0), width - w - 4);
    y = std::max(y, 28.0);
    return {x, y, w, h};
}

// With a 60-point text and a line at 750 in an 800-point view, the 72-point pill would end at 832,
// past 796, so it flips to x 668.
QRectF readoutPill(const QSizeF& text, double lineX, double width) {
    const double w = text.width() + 12, h = text.height() + 4;
    double x = lineX + 10;
    if (x + w > width - 4) x = lineX - 10 - w;
    return {x, 4, w, h};
}

std::optional<double> readoutTime(std::optional<double> scrub, bool showPlayheadTime, double playhead) {
    if (scrub) return scrub;
    if (showPlayheadTime) return playhead;
    return std::nullopt;
}

QString readoutText(double t, TimeStyle style, double fps) {
    return QString::fromStdString(style == TimeStyle::simple ? Timecode::simple(t) : Timecode::full(t, fps));
}

QFont tickFont() { return pointFont(10, QFont::Normal); }

// The canvas measures marker names with this font for its hit test, so drawn and clickable widths
// change together.
QFont markerFont() {
    QFont f = pointFont(10, QFont::Medium);
    f.setStyleHint(QFont::Monospace);
    f.setFamily(QStringLiteral("monospace"));
    return f;
}

}  // namespace Ruler

namespace {

// Text placed by the top left of its line, as the layout gives positions.
void drawTextAt(QPainter& p, const QPointF& topLeft, const QString& text) {
    // QPainter places text by its baseline, hence the added ascent. It is read from the painter's
    // current font, which must be set first.
    p.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(p.font()).ascent()), text);
}

QSizeF measured(const QFont& font, const QString& text) {
    const QFontMetricsF m(font);
    return {m.horizontalAdvance(text), m.height()};
}

// Left unrounded; callers round where a bar must sit on whole points.
double xOf(double t, const RulerView& v) { return t * v.pps - v.scrollX; }

}  // namespace

void drawRuler(QPainter& p, const Project& project, const RulerView& view) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(0, 0, view.width, Ruler::kHeight), Theme::panel());
    p.fillRect(QRectF(0, 25, view.width, 1), Theme::ink(Ruler::ruleOpacity(Theme::current())));

    const QColor major = Theme::ink(0.28), minor = Theme::ink(0.13);
    p.setFont(Ruler::tickFont());
    p.setPen(Theme::textFaint());
    for (const Ruler::Tick& tick : Ruler::ticks(project.fps, view.pps, view.scrollX, view.width, view.style)) {
        if (tick.major) {
            p.fillRect(QRectF(tick.x, 17, 1, 8), major);
            drawTextAt(p, QPointF(xOf(tick.time, view) + 5, 5), tick.label);
        } else {
            p.fillRect(QRectF(tick.x, 21, 1, 4), minor);
        }
    }

    std::vector<Marker> markers = project.markerList();
    // Later markers paint over earlier ones, and markers at the same time keep their list order.
    std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.time < b.time; });
    const QFont nameFont = Ruler::markerFont();
    const QColor nameColor = Theme::text();
    for (const Marker& marker : markers) {
        const double x = Ruler::flagX(marker.time, view.pps, view.scrollX);
        const QString name = QString::fromStdString(marker.name);
        const double w = QFontMetricsF(nameFont).horizontalAdvance(name);
        if (!Ruler::flagShows(x, w, view.width)) continue;
        const QColor tint = markerTint(marker.tint);
        // Blanks the ticks, labels and earlier names beneath this name, stopping at y 24 so the
        // bottom line stays whole.
        p.fillRect(QRectF(x + 1, 3, w + 14, 21), Theme::panel());
        p.fillRect(QRectF(x, 4, 1, 21), tint);
        QPainterPath flag;
        flag.addPolygon(Ruler::pennant(x));
        flag.closeSubpath();
        // Only the slanted notch needs smoothing; the bars around it stay crisp without it.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(flag, tint);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setFont(nameFont);
        QColor c = nameColor;
        c.setAlphaF(static_cast<float>(c.alphaF() * 0.92));
        p.setPen(c);
        drawTextAt(p, QPointF(x + 11, 5), name);
    }

    if (project.inPoint || project.outPoint) {
        // The tint needs a play range, but the brackets below depend only on their own points, so
        // a set point is marked even when there is no range.
        if (auto range = project.playRange()) {
            const double a = xOf(range->start, view), b = xOf(range->end, view);
            p.fillRect(QRectF(a, 0, b - a, 25), Theme::ink(0.06));
        }
        const QColor ink = Theme::ink();
        if (project.inPoint)
            for (const QRectF& r : Ruler::inBracket(std::round(xOf(*project.inPoint, view)))) p.fillRect(r, ink);
        if (project.outPoint)
            for (const QRectF& r : Ruler::outBracket(std::round(xOf(*project.outPoint, view)))) p.fillRect(r, ink);
    }
    p.restore();
}

void drawBubble(QPainter& p, const QString& text, const QPointF& point, const RulerView& view) {
    const QFont font = bubbleStyle().font;
    const QSizeF size = measured(font, text);
    const QRectF box = Ruler::bubbleBox(size, point, view.width);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(box, 5, 5);
    p.fillPath(path, QColor::fromRgbF(0.05f, 0.05f, 0.05f, 0.92f));
    p.setFont(font);
    p.setPen(bubbleStyle().color);
    // These offsets are the padding of bubbleBox.
    drawTextAt(p, QPointF(box.x() + 7, box.y() + 3), text);
    p.restore();
}

void drawTimeReadout(QPainter& p, std::optional<double> t, double fps, const RulerView& view) {
    if (!t) return;
    const QFont font = readoutStyle().font;
    const QString text = Ruler::readoutText(*t, view.style, fps);
    const QRectF pill = Ruler::readoutPill(measured(font, text), xOf(*t, view), view.width);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(pill, 4, 4);
    p.fillPath(path, Theme::accent());
    p.setFont(font);
    p.setPen(readoutStyle().color);
    // The pill starts at y 4 and has 2 points of padding above the text, which puts the text at y
    // 6.
    drawTextAt(p, QPointF(pill.x() + 6, 6), text);
    p.restore();
}

}  // namespace qf::timeline
