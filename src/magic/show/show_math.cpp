/*
 * Plain functions turn times, positions and grade values into the numbers a show is drawn with;
 * none keeps state between calls. controlPoint bends a leg and passes the result through
 * clampToWindow, giving a point that fits as c in bezier. knobFill measures from knobX, so the bar
 * ends exactly at the knob.
 */
#include "magic/show/show_math.h"

#include <algorithm>
#include <cmath>

namespace qf::show {

double outCubic(double u) {
    if (u < 0) return 0;
    if (u > 1) return 1;
    return 1 - std::pow(1 - u, 3);
}

double inOutCubic(double u) {
    if (u < 0) return 0;
    if (u < 0.5) return 4 * u * u * u;
    // Both halves give 0.5 at u = 0.5, so the motion has no jump there.
    if (u < 1) return 1 - std::pow(2 - 2 * u, 3) / 2;
    return 1;
}

QPointF bezier(QPointF p0, QPointF c, QPointF p1, double u) {
    // The weights sum to 1: at u = 0.5 they are 0.25, 0.5 and 0.25.
    const double a = (1 - u) * (1 - u), b = 2 * u * (1 - u), d = u * u;
    return {a * p0.x() + b * c.x() + d * p1.x(), a * p0.y() + b * c.y() + d * p1.y()};
}

QPointF clampToWindow(QPointF c, QSizeF window) {
    // Lower bound first, upper last: a window narrower than the margins keeps
    // the point at the upper bound.
    double x = std::max(c.x(), 12.0);
    x = std::min(x, window.width() - 12);
    double y = std::max(c.y(), 40.0);
    y = std::min(y, window.height() - 12);
    return {x, y};
}

QPointF controlPoint(QPointF p0, QPointF p1, bool firstLeg, double angle, QSizeF window) {
    const QPointF d = p1 - p0;
    QPointF c;
    if (!firstLeg) {
        const QPointF m = (p0 + p1) / 2;
        // The angle only picks the side: 0.5 gives 0.16, 0.8 leaves 0.1 and gives -0.16.
        const double z = std::fmod(angle, 0.7) > 0.35 ? 0.16 : -0.16;
        c = {m.x() - d.y() * z, m.y() + d.x() * z};
    } else {
        const double s = angle > M_PI ? 0.6 : -0.6;
        // The bracket runs from 0.2 to 1, so the turn is 0.12 to 0.6 radians either way.
        const double r = s * (0.4 * std::sin(3 * angle) + 0.6);
        c = {p0.x() + 0.45 * (d.x() * std::cos(r) - d.y() * std::sin(r)),
             p0.y() + 0.45 * (d.x() * std::sin(r) + d.y() * std::cos(r))};
    }
    return clampToWindow(c, window);
}

QRectF toOverlay(const QRectF& windowRect) { return windowRect; }
QPointF toOverlay(const QPointF& windowPoint) { return windowPoint; }

double gainY(const QRectF& clip, double db) {
    // Two slopes meet at 0 dB. Nothing is clamped: +24 dB gives -0.1, above the clip.
    const double f = db >= 0 ? 0.3 - db / 12 * 0.2 : 0.3 - db / 60 * 0.62;
    return clip.top() + f * clip.height();
}

double knobX(MagicGradeKey key, double value, double cardWidth) {
    const MagicGradeRange r = range(key);
    return 84 + (cardWidth - 130) * (value - r.lower) / (r.upper - r.lower);
}

QRectF knobFill(MagicGradeKey key, double value, double cardWidth, double rowY) {
    const double x0 = 84 + (cardWidth - 130) / 2;
    const double x = knobX(key, value, cardWidth);
    // min and abs keep the width from going negative when the knob is left of the middle.
    return {std::min(x0, x), rowY - 1, std::abs(x - x0), 2};
}

QString gradeValueText(MagicGradeKey key, double value) {
    return QString::asprintf(key == MagicGradeKey::exposure ? "%+.2f" : "%+.0f", value);
}

double backdropOpacity(double t, double s, double e) {
    if (t < s) return 0;
    if (t < s + 0.15) return (t - s) / 0.15;
    if (t < e) return 1;
    return std::max(1 - (t - e) / 0.15, 0.0);
}

QString clipCount(int n) {
    if (n == 0) return {};
    return QString::number(n) + (n == 1 ? " clip" : " clips");
}

// At age 12.25 this gives 0.5.
double parkedOpacity(double age) { return std::min(std::max((12.5 - age) * 2, 0.0), 1.0); }

}  // namespace qf::show
