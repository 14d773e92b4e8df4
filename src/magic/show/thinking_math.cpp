/*
 * Works out how an animated overlay looks at a given moment: a dimmed backdrop with a hole, a hint
 * that dodges obstacles, scan sweeps, dashed ghost outlines and a field of glowing dots. The
 * functions that return a value depend only on their arguments, with times in seconds on the
 * caller's clock. Some share numbers and must change together, such as the end of a scan or the
 * time a ghost takes to draw. Painting happens only in drawDotField, which takes its colours from
 * dotBase and dotColor, fills a sprite cache kept by the caller, and stamps those sprites into the
 * image.
 */
#include "magic/show/thinking_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <QPainter>

namespace qf::show::thinking {

// A stalled frame counts as 1/30 s at most, so a one-second pause can't make an animation jump.
double clampedStep(double dt) { return std::clamp(dt, 1.0 / 240, 1.0 / 30); }

// Without a start time nothing is fading and the result is 1. Otherwise it falls in a straight
// line over 0.6 s, so 0.3 s in gives 0.5. Only the lower end is bounded, so t should not precede
// *fadeFrom.
double fade(double t, std::optional<double> fadeFrom) {
    return fadeFrom ? std::max(0.0, 1 - (t - *fadeFrom) / 0.6) : 1.0;
}

double dimOpacity(double t, double f) { return std::min(t / 0.35, 1.0) * f; }

int dimShadeAlpha(double dim) {
    // The painter scales the colour's 16-bit alpha by its opacity in 256ths.
    QRgba64 c = QColor::fromRgbF(0, 0, 0, 0.45f).rgba64();
    // Integer steps as in the painter, to land on the same rounding: dim 0.5 gives 128, the 16-bit
    // alpha 29491 becomes 14745, and the result is 57 of 255.
    const auto opacity = quint32(std::clamp(int(std::lround(dim * 256)), 0, 256));
    c.setAlpha(quint16((quint32(c.alpha()) * opacity) >> 8));
    return qAlpha(c.toArgb32());
}

// Gives the dim's alpha only if the field is fully opaque in 256ths and the viewer can be cut out
// exactly; 0 means one of these conditions failed.
int dimUnderField(const QRectF& viewer, double scale, double fieldOpacity, double dim,
                  const std::optional<QRectF>& button) {
    if (std::lround(fieldOpacity * 256) < 256 || viewer.isEmpty()) return 0;
    // Whole points and whole pixels: the dim's pieces leave the viewer out exactly.
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    // Both tests matter: at scale 1.5 the whole point 3 falls on pixel 4.5 and is refused, while 4
    // falls on 6 and passes.
    const auto onGrid = [&](double v) { return whole(v) && whole(v * scale); };
    if (!onGrid(viewer.left()) || !onGrid(viewer.top()) || !onGrid(viewer.width()) || !onGrid(viewer.height()))
        return 0;
    // dimPath's hole reaches 3 points beyond the button; testing with 4 keeps it off the viewer
    // with a point to spare.
    if (button && button->adjusted(-4, -4, 4, 4).intersects(viewer)) return 0;
    return dimShadeAlpha(dim);
}

QPainterPath dimPath(QSizeF root, const std::optional<QRectF>& button) {
    QPainterPath path;
    // With odd-even filling the second shape is a hole in the first, so the button stays undimmed.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(QPointF(0, 0), root));
    if (button) {
        // Half the height of the grown rectangle, which makes the ends full semicircles: a button
        // 20 high grows to 26 and gets radius 13.
        const double r = button->height() * 0.5 + 3;
        path.addRoundedRect(button->adjusted(-3, -3, 3, 3), r, r);
    }
    return path;
}

QPainterPath brackets(const QRectF& r, double length) {
    const double x0 = r.left() - 1.5, y0 = r.top() - 1.5, x1 = r.right() + 1.5, y1 = r.bottom() + 1.5;
    // Arms take at most a third of either side, so opposite corners never join on a small
    // rectangle: 30 by 12 with length 10 gives arms of 4.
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

Hint hint(QSizeF root, double t, double nudged, double f, const std::optional<QRectF>& pageTabs,
          const std::vector<QRectF>& keepClear) {
    Hint h;
    const double floor = pageTabs && !pageTabs->isEmpty() ? std::min(pageTabs->top(), root.height()) : root.height();
    h.frame = QRectF(root.width() * 0.5 - 70, floor - 26 - 11, 140, 22);
    // Above a ghost it would cover, 6 points clear; again while it meets another.
    constexpr double kGap = 6;
    // The frame only moves up, and once moved above a rectangle it merely touches it when grown,
    // which doesn't count as intersecting. Each rectangle can therefore push it at most once, and
    // size + 1 passes are enough.
    for (std::size_t tries = 0; tries <= keepClear.size(); ++tries) {
        const QRectF grown = h.frame.adjusted(-kGap, -kGap, kGap, kGap);
        double top = h.frame.top();
        // Takes the highest position asked for by any rectangle met. With a frame at 363 to 385
        // and a ghost spanning 350 to 380, the new top is 350 - 6 - 22 = 322.
        for (const QRectF& r : keepClear)
            if (!r.isEmpty() && grown.intersects(r)) top = std::min(top, r.top() - kGap - h.frame.height());
        // Stops when nothing is in the way, or when the next place would leave the top of the
        // root; the frame then keeps its last position even if it overlaps.
        if (top == h.frame.top() || top < 0) break;
        h.frame.moveTop(top);
    }
    // A nudge lasts 0.45 s: s runs from 1 down to 0, and the sine makes the scale start and end at
    // 1, with 1.04 halfway. Expects nudged to be no later than t.
    const double n = (t - nudged) / 0.45;
    const double s = std::max(1 - n, 0.0);
    h.scale = 1 + 0.08 * s * std::sin(std::min(n, 1.0) * std::numbers::pi);
    h.textAlpha = 0.75 + 0.25 * s;
    // The hint normally appears between 0.6 and 1 s, but a nudge shows it at once, since the
    // larger of the two wins.
    h.opacity = f * std::max(s, std::clamp((t - 0.6) / 0.4, 0.0, 1.0));
    return h;
}

double easedField(double alpha, bool thinking, double dt) {
    const double target = thinking ? 1 : 0;
    // Moves a share of the remaining distance per step, slower in than out: at dt 1/30 it goes
    // from 0 to 0.04, but from 1 to 0.9. The cap at 1 keeps a long step from overshooting.
    const double rate = target > alpha ? 1.2 : 3;
    return alpha + (target - alpha) * std::min(dt * rate, 1.0);
}

// Returns the overlap, not a itself, and measures share against a's area alone. For a 100 by 20
// rectangle and share 0.5, an overlap 40 wide has 800 of the required 1000 and is refused.
std::optional<QRectF> mostlyIn(const QRectF& a, const QRectF& b, double share) {
    const QRectF i = a.intersected(b);
    const double area = a.width() * a.height();
    if (i.isEmpty() || area <= 0) return std::nullopt;
    if (i.width() * i.height() < share * area) return std::nullopt;
    if (!(i.width() > 6 && i.height() > 6)) return std::nullopt;
    return i;
}

// Times are cut, not rounded, to hundredths, so 1.999 and 2.0 give different keys. Use landsOn
// where a tolerance is needed.
QString ghostKey(const Clip& clip) {
    return QString::fromStdString(clip.trackID.toString()) + '|' +
           QString::number(static_cast<long long>(std::trunc(clip.start * 100))) + '|' +
           QString::number(static_cast<long long>(std::trunc(clip.duration * 100)));
}

// Half the targets, rounded down, up to 5: one target gives 0, seven give 3.
int scanLimit(int targets) { return std::min(targets / 2, 5); }

// u is the time for a width of 220; narrow and wide rectangles stay within 0.8 and 1.6 times that.
double sweepSeconds(double width, double u) { return u * std::clamp(width / 220, 0.8, 1.6); }

// Expects sweep above 0 and t at or after start. The box grows with the sweep and fades in 0.3 s
// afterwards; the brackets wait 0.25 s, then fade for 0.3 s.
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

// The 0.55 is the brackets' wait plus fade in scanLook (0.25 + 0.3), so nothing is cut off while
// still visible.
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

// Cuts the first progress share of the outline into separate polylines, 7 on and 6 off. length
// must be the outline's total length. A straight line of 40 with phase 0 gives 0-7, 13-20, 26-33
// and 39-40.
std::vector<QPolygonF> dashes(const QPolygonF& outline, double length, double progress, double phase) {
    std::vector<QPolygonF> out;
    const double end = std::clamp(progress, 0.0, 1.0) * length;
    if (outline.size() < 2 || end <= 0) return out;
    constexpr double on = 7, period = 13;
    // Where along the outline the pattern is "on": [k·13 − phase, k·13 − phase + 7).
    double offset = std::fmod(-phase, period);
    // Keeps offset at or below 0, so the fmod calls below never see a negative value. Phase -24
    // gives 11, then -2: the first dash covers -2 to 5.
    if (offset > 0) offset -= period;
    double walked = 0;
    QPolygonF current;
    const auto inDash = [&](double at) {
        const double u = std::fmod(at - offset, period);
        return u < on;
    };
    for (int i = 1; i < outline.size() && walked < end; ++i) {
        const QLineF seg(outline[i - 1], outline[i]);
        const double len = seg.length();
        // Repeated points have no direction and would divide by zero below.
        if (len <= 0) continue;
        double a = walked;
        const double b = std::min(walked + len, end);
        while (a < b) {
            // The next pattern edge after a.
            const double u = std::fmod(a - offset, period);
            const double edge = a + (u < on ? on - u : period - u);
            const double next = std::min(edge, b);
            if (inDash(a)) {
                const QPointF p0 = seg.pointAt((a - walked) / len), p1 = seg.pointAt((next - walked) / len);
                if (current.isEmpty()) current << p0;
                else if (current.last() != p0) current << p0;
                current << p1;
                // Reaching the segment's end before the edge leaves the dash open, so it bends
                // round the corner as one polyline. The exact comparison works because next is a
                // copy of edge or b.
                if (next == edge) {
                    out.push_back(current);
                    current.clear();
                }
            } else if (!current.isEmpty()) {
                out.push_back(current);
                current.clear();
            }
            a = next;
        }
        walked += len;
    }
    // The dash cut short by end.
    if (current.size() > 1) out.push_back(current);
    return out;
}

// Turns a two-point horizontal or vertical line into the rectangle its stroke would cover with
// flat ends; a bent or slanted line gives nothing.
std::optional<QRectF> straightBar(const QPolygonF& line, double width) {
    if (line.size() != 2) return std::nullopt;
    const QPointF a = line[0], b = line[1];
    if (std::abs(a.y() - b.y()) < 1e-9)
        return QRectF(std::min(a.x(), b.x()), a.y() - width / 2, std::abs(b.x() - a.x()), width);
    if (std::abs(a.x() - b.x()) < 1e-9)
        return QRectF(a.x() - width / 2, std::min(a.y(), b.y()), width, std::abs(b.y() - a.y()));
    return std::nullopt;
}

QRectF ghostFrame(const QRectF& clipRect) { return clipRect.adjusted(1, 3, -1, -3); }

bool landsOn(const Clip& ghost, const Clip& live) {
    return live.trackID == ghost.trackID && std::abs(live.start - ghost.start) < 0.02 &&
           std::abs(live.duration - ghost.duration) < 0.02;
}

// 0.7 is the drawing time in ghostLook. Born at 2.0 and asked at 2.5, it gives 0.2; with no birth
// time it gives the full 0.7.
double secondsUntilDrawn(std::optional<double> latestBorn, double t) {
    return std::max(0.0, latestBorn.value_or(t) + 0.7 - t);
}

double dotSpacing(double w, double h) { return std::max(std::min(w, h) / 55, 6.0); }

QColor dotBase(const QColor& tint) {
    // Colours given in another model, such as HSV, are converted before their channels are read.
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

// Brightness of one dot, from 0 to 0.65. drawDotField computes the same waves in split form and
// the same curve in a table, so a number changed here must change there too.
double dotWave(double x, double y, double w, double h, double time) {
    const double v = (y / h) * 3.2 - 0.44 * time;
    const double u = (x / w) * 4 + 0.6 * time;
    const double a1 = std::sin(1.7 * u + std::sin(1.3 * v));
    const double a2 = std::sin(2.1 * v - 0.6 * u);
    const double a3 = std::sin(0.9 * (u + v));
    // The weights add up to 1, which puts the base between 0 and 1; the max catches rounding below
    // 0, where a fractional power gives NaN.
    const double e = std::pow(std::max((0.5 * a1 + 0.3 * a2 + 0.2 * a3) * 0.5 + 0.5, 0.0), 2.6);
    return std::min(1.2 * e, 1.0) * 0.65;
}

namespace {

// Source-over of a premultiplied sprite onto a premultiplied picture.
void stamp(QImage& image, const QImage& sprite, int left, int top) {
    const int w = sprite.width(), h = sprite.height();
    // Limits the loops to the part of the sprite inside the picture, so dots at the edges may hang
    // over it.
    const int x0 = std::max(0, -left), y0 = std::max(0, -top);
    const int x1 = std::min(w, image.width() - left), y1 = std::min(h, image.height() - top);
    for (int y = y0; y < y1; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(sprite.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(top + y)) + left;
        for (int x = x0; x < x1; ++x) {
            const QRgb s = src[x];
            const uint a = qAlpha(s);
            if (a == 0) continue;
            const QRgb d = dst[x];
            const uint inv = 255 - a;
            // Rounded division by 255. Premultiplied channels never exceed their alpha, so the sum
            // stays within 255: source 51 at alpha 51 over 200 gives 51 + 160 = 211.
            const auto mix = [inv](uint sc, uint dc) { return sc + (dc * inv + 127) / 255; };
            dst[x] = qRgba(int(mix(qRed(s), qRed(d))), int(mix(qGreen(s), qGreen(d))), int(mix(qBlue(s), qBlue(d))),
                           int(mix(a, qAlpha(d))));
        }
    }
}

void makeSprites(DotSprites& cache, const QColor& base, double spacing, double scale) {
    cache.base = base.rgb();
    cache.spacing = spacing;
    cache.scale = scale;
    const double largest = (spacing * 0.65 * 0.16 + 0.35) * scale;
    // Room for the largest dot plus a margin for the half-pixel shift and soft edges: spacing 6 at
    // scale 2 gives radius 1.948 and size 7.
    cache.size = int(std::ceil(largest * 2)) + 3;
    cache.sprites.clear();
    cache.sprites.reserve(DotSprites::kLevels * 4);
    for (int level = 0; level < DotSprites::kLevels; ++level) {
        const double e = 0.65 * level / (DotSprites::kLevels - 1);
        const double rho = (spacing * e * 0.16 + 0.35) * scale;
        // Four versions per level, centred on a whole or half pixel each way. The push order must
        // match the index level * 4 + oy * 2 + ox in drawDotField.
        for (int oy = 0; oy < 2; ++oy) {
            for (int ox = 0; ox < 2; ++ox) {
                QImage sprite(cache.size, cache.size, QImage::Format_ARGB32_Premultiplied);
                sprite.fill(Qt::transparent);
                QPainter p(&sprite);
                p.setRenderHint(QPainter::Antialiasing, true);
                p.setPen(Qt::NoPen);
                p.setBrush(dotColor(base, e));
                const double c = cache.size / 2.0;
                p.drawEllipse(QPointF(std::floor(c) + 0.5 * ox, std::floor(c) + 0.5 * oy), rho, rho);
                cache.sprites.push_back(std::move(sprite));
            }
        }
    }
}

}  // namespace

// The image must be premultiplied 32-bit ARGB, since stamp reads its pixels directly. Calls
// running at the same time need separate caches, as the cache is rewritten without a lock.
void drawDotField(QImage& image, double time, const QColor& tint, DotSprites& sprites) {
    const double scale = image.devicePixelRatio();
    const double w = image.width() / scale, h = image.height() / scale;
    if (!(w > 10 && h > 10)) return;
    image.fill(QColor(0, 0, 0, 56));  // black at 0.22, over the whole picture
    const QColor base = dotBase(tint);
    const double s = dotSpacing(w, h);
    if (sprites.base != base.rgb() || sprites.spacing != s || sprites.scale != scale || sprites.sprites.empty())
        makeSprites(sprites, base, s, scale);
    // The three waves split into sines and cosines of the row's v and the
    // column's u (sin(a ± b) = sin a cos b ± cos a sin b), so a frame takes
    // a few sines per row and per column instead of four per dot; the power
    // and the level come from one table.
    // A plain array: a field painted on a worker may still be reading it
    // while the process ends.
    static const std::array<int, 4097> levelOf = [] {
        std::array<int, 4097> table{};
        for (std::size_t i = 0; i < table.size(); ++i) {
            // The last steps of dotWave, with i / 4096 as the base of the power; dividing by 0.65
            // then spreads the result over all the levels.
            const double e = std::min(1.2 * std::pow(double(i) / 4096, 2.6), 1.0) * 0.65;
            table[i] = std::clamp(int(std::lround(e / 0.65 * (DotSprites::kLevels - 1))), 0, DotSprites::kLevels - 1);
        }
        return table;
    }();
    struct Column {
        double x, s17, c17, s06, c06, s09, c09;
        int left, ox;
    };
    std::vector<Column> columns;
    const double half = std::floor(sprites.size / 2.0);
    for (double x = s / 2; x < w; x += s) {
        const double u = (x / w) * 4 + 0.6 * time;
        // Rounds to the nearest half pixel: x 10.3 at scale 2 is 20.6, which becomes 20.5, so the
        // whole part 20 sets left and ox is 1.
        const double px = std::round(x * scale * 2) / 2;
        columns.push_back({x, std::sin(1.7 * u), std::cos(1.7 * u), std::sin(0.6 * u), std::cos(0.6 * u),
                           std::sin(0.9 * u), std::cos(0.9 * u), int(std::floor(px)) - int(half), int(px * 2) & 1});
    }
    for (double y = s / 2; y < h; y += s) {
        const double v = (y / h) * 3.2 - 0.44 * time;
        const double inner = std::sin(1.3 * v);
        const double si = std::sin(inner), ci = std::cos(inner);
        const double s21 = std::sin(2.1 * v), c21 = std::cos(2.1 * v);
        const double s09 = std::sin(0.9 * v), c09 = std::cos(0.9 * v);
        // Centres fall on half pixels: the sprite's offset holds the half.
        const double py = std::round(y * scale * 2) / 2;
        const int oy = int(py * 2) & 1;
        const int top = int(std::floor(py)) - int(half);
        for (const Column& c : columns) {
            const double a1 = c.s17 * ci + c.c17 * si;   // sin(1.7u + sin(1.3v))
            const double a2 = s21 * c.c06 - c21 * c.s06;  // sin(2.1v − 0.6u)
            const double a3 = c.s09 * c09 + c.c09 * s09;  // sin(0.9(u + v))
            const double b = std::clamp((0.5 * a1 + 0.3 * a2 + 0.2 * a3) * 0.5 + 0.5, 0.0, 1.0);
            // Adding 0.5 rounds to the nearest entry; b = 1 reaches index 4096, which is why the
            // table has 4097.
            const int level = levelOf[std::size_t(b * 4096 + 0.5)];
            stamp(image, sprites.sprites[std::size_t(level * 4 + oy * 2 + c.ox)], c.left, top);
        }
    }
}

}  // namespace qf::show::thinking
