#include "magic/show/thinking_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>

namespace qf::show::thinking {

double clampedStep(double dt) { return std::clamp(dt, 1.0 / 240, 1.0 / 30); }

double fade(double t, std::optional<double> fadeFrom) {
    return fadeFrom ? std::max(0.0, 1 - (t - *fadeFrom) / 0.6) : 1.0;
}

double dimOpacity(double t, double f) { return std::min(t / 0.35, 1.0) * f; }

QPainterPath dimPath(QSizeF root, const std::optional<QRectF>& button) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(QPointF(0, 0), root));
    if (button) {
        const double r = button->height() * 0.5 + 3;
        path.addRoundedRect(button->adjusted(-3, -3, 3, 3), r, r);
    }
    return path;
}

QPainterPath brackets(const QRectF& r, double length) {
    const double x0 = r.left() - 1.5, y0 = r.top() - 1.5, x1 = r.right() + 1.5, y1 = r.bottom() + 1.5;
    const double a = std::min({r.width() / 3, r.height() / 3, length});
    QPainterPath p;
    const auto corner = [&p](QPointF from, QPointF at, QPointF to) {
        p.moveTo(from);
        p.lineTo(at);
        p.lineTo(to);
    };
    corner({x0, y0 + a}, {x0, y0}, {x0 + a, y0});
    corner({x1 - a, y0}, {x1, y0}, {x1, y0 + a});
    corner({x1, y1 - a}, {x1, y1}, {x1 - a, y1});
    corner({x0 + a, y1}, {x0, y1}, {x0, y1 - a});
    return p;
}

Hint hint(QSizeF root, double t, double nudged, double f) {
    Hint h;
    h.frame = QRectF(root.width() * 0.5 - 70, root.height() - 26 - 11, 140, 22);
    const double n = (t - nudged) / 0.45;
    const double s = std::max(1 - n, 0.0);
    h.scale = 1 + 0.08 * s * std::sin(std::min(n, 1.0) * std::numbers::pi);
    h.textAlpha = 0.75 + 0.25 * s;
    h.opacity = f * std::max(s, std::clamp((t - 0.6) / 0.4, 0.0, 1.0));
    return h;
}

double easedField(double alpha, bool thinking, double dt) {
    const double target = thinking ? 1 : 0;
    const double rate = target > alpha ? 1.2 : 3;
    return alpha + (target - alpha) * std::min(dt * rate, 1.0);
}

std::optional<QRectF> mostlyIn(const QRectF& a, const QRectF& b, double share) {
    const QRectF i = a.intersected(b);
    const double area = a.width() * a.height();
    if (i.isEmpty() || area <= 0) return std::nullopt;
    if (i.width() * i.height() < share * area) return std::nullopt;
    if (!(i.width() > 6 && i.height() > 6)) return std::nullopt;
    return i;
}

QString ghostKey(const Clip& clip) {
    return QString::fromStdString(clip.trackID.toString()) + '|' +
           QString::number(static_cast<long long>(std::trunc(clip.start * 100))) + '|' +
           QString::number(static_cast<long long>(std::trunc(clip.duration * 100)));
}

int scanLimit(int targets) { return std::min(targets / 2, 5); }

double sweepSeconds(double width, double u) { return u * std::clamp(width / 220, 0.8, 1.6); }

ScanLook scanLook(const QRectF& rect, double start, double sweep, double t, double f) {
    ScanLook s;
    const double p = (t - start) / sweep;
    const double w = rect.width() * std::clamp(p, 0.0, 1.0);
    const double x = std::max(t - start - sweep, 0.0);
    s.box = QRectF(rect.left(), rect.top(), w, rect.height());
    s.bar = QRectF(rect.left() + w - 0.75, rect.top(), 1.5, rect.height());
    s.boxOpacity = f * (p < 1 ? 1.0 : std::max(0.0, 1 - x / 0.3));
    s.bracketsOpacity = f * std::min((t - start) / 0.15, 1.0) * std::clamp(1 - (x - 0.25) / 0.3, 0.0, 1.0);
    return s;
}

bool scanOver(double start, double sweep, double t) { return t > start + sweep + 0.55; }

GhostLook ghostLook(double born, std::optional<double> landed, bool handedOver, double t, double f) {
    GhostLook g;
    g.progress = std::clamp((t - born) / 0.7, 0.0, 1.0);
    g.dashPhase = -24 * t;
    const double o = handedOver ? (landed ? std::max(0.0, 1 - (t - *landed) / 0.3) : 1.0) : f;
    g.shapeOpacity = o;
    g.fillOpacity = o * std::max(0.0, (g.progress - 0.6) / 0.4);
    return g;
}

QRectF ghostFrame(const QRectF& clipRect) { return clipRect.adjusted(1, 3, -1, -3); }

bool landsOn(const Clip& ghost, const Clip& live) {
    return live.trackID == ghost.trackID && std::abs(live.start - ghost.start) < 0.02 &&
           std::abs(live.duration - ghost.duration) < 0.02;
}

double secondsUntilDrawn(std::optional<double> latestBorn, double t) {
    return std::max(0.0, latestBorn.value_or(t) + 0.7 - t);
}

double dotSpacing(double w, double h) { return std::max(std::min(w, h) / 55, 6.0); }

QColor dotBase(const QColor& tint) {
    const QColor c = tint.toRgb();
    if (!c.isValid()) return QColor(0, 0, 0);
    const auto blend = [](double v) { return v + (1 - v) * 0.55; };
    return QColor::fromRgbF(float(blend(c.redF())), float(blend(c.greenF())), float(blend(c.blueF())), 1.0f);
}

QColor dotColor(const QColor& base, double e) {
    const double r = base.redF(), g = base.greenF(), b = base.blueF();
    return QColor::fromRgbF(float(r + (1 - r) * e * 0.5), float(g + (1 - g) * e * 0.4), float(b + (1 - b) * e * 0.3),
                            float(0.6 * e + 0.05));
}

double dotWave(double x, double y, double w, double h, double time) {
    const double v = (y / h) * 3.2 - 0.44 * time;
    const double u = (x / w) * 4 + 0.6 * time;
    const double a1 = std::sin(1.7 * u + std::sin(1.3 * v));
    const double a2 = std::sin(2.1 * v - 0.6 * u);
    const double a3 = std::sin(0.9 * (u + v));
    double e = std::pow((0.5 * a1 + 0.3 * a2 + 0.2 * a3) * 0.5 + 0.5, 2.6);
    return std::min(1.2 * e, 1.0) * 0.65;
}

void drawDotField(QPainter& p, QSizeF size, double time, const QColor& tint) {
    const double w = size.width(), h = size.height();
    if (!(w > 10 && h > 10)) return;
    p.save();
    p.fillRect(QRectF(0, 0, w, h), QColor(0, 0, 0, 56));  // black at 0.22
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor base = dotBase(tint);
    const double s = dotSpacing(w, h);
    for (double y = s / 2; y < h; y += s) {
        for (double x = s / 2; x < w; x += s) {
            const double e = dotWave(x, y, w, h, time);
            const double rho = s * e * 0.16 + 0.35;
            p.setBrush(dotColor(base, e));
            p.drawEllipse(QPointF(x, y), rho, rho);
        }
    }
    p.restore();
}

}  // namespace qf::show::thinking
