/*
 * Turns a clip's effect settings into masks, shadows and colour tables. mask() cuts a picture with
 * the grey shape from shape(), and key() sends one through the cube from table(), while
 * subjectShape() and adjustTable() hand their result to the caller to apply. Shapes and cubes are
 * looked up in the render context's caches first and stored after a miss; subject mattes and
 * shadows are computed on each call. The colour arithmetic runs once per cube entry, not per
 * pixel.
 */
#include "render/clip_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/bounded_cache.h"
#include "platform/core/hashing.h"
#include "platform/image/thread_pool.h"

namespace qf::ClipEffects {
namespace {

using image::IntRect;
using image::Picture;

// Values from a project file or an agent are drawn within these bounds (in
// points of a 1080-high frame), so no setting can make a blur or a shadow
// that exhausts memory or time; an out-of-range value draws as the nearest.
constexpr double kLargestFeather = 500;
constexpr double kLargestShadowBlur = 200;
constexpr double kFarthestShadow = 1080;

// NaN and infinities become 0, not the nearest bound; clamp alone would let NaN through.
double bounded(double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0; }

// The picture's rectangle belongs to the key because the shape is cut to it, so the same mask on a
// moved picture is a new entry.
struct MaskKey {
    ClipMask mask;
    int w = 0;
    int h = 0;
    IntRect picture;
    friend bool operator==(const MaskKey&, const MaskKey&) = default;
    void hashInto(Hasher& hs) const {
        hs.add(mask).add(w).add(h).add(picture.x).add(picture.y).add(picture.w).add(picture.h);
    }
};

// adjustTable() leaves neutral settings absent here, so an absent and a neutral setting share one
// cube.
struct AdjustKey {
    std::optional<HueSaturation> hueSaturation;
    std::optional<LevelsAdjust> levels;
    friend bool operator==(const AdjustKey&, const AdjustKey&) = default;
    void hashInto(Hasher& h) const { h.add(hueSaturation).add(levels); }
};

// A mask takes one byte per canvas pixel: about 2 MB at 1920 × 1080, so about 50 MB for 24.
constexpr std::size_t kMaxMasks = 24;
constexpr std::size_t kMaxKeyTables = 16;
constexpr std::size_t kMaxAdjustTables = 32;

// The effects' caches, in the render context.
struct Caches {
    BoundedCache<MaskKey, Picture, RecordHash> masks{kMaxMasks};
    BoundedCache<ChromaKey, image::ColorCube, RecordHash> keyTables{kMaxKeyTables};
    BoundedCache<AdjustKey, image::ColorCube, RecordHash> adjustTables{kMaxAdjustTables};
};


double smoothstep01(double t) { return t * t * (3 - 2 * t); }

// Multiplies a gray8 picture, in place, by the coverage of a rectangle.
void keepInside(Picture& p, const image::RectF& r) {
    image::parallelRows(p.frame.height(), p.frame.width(), [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            std::uint8_t* row = p.frame.row(i);
            // Row 0 is the top of the picture while y points up, hence the flip; 0.5 gives the
            // pixel's centre.
            const double cy = p.y + p.frame.height() - 1 - i + 0.5;
            // The distance to the nearer edge becomes coverage over a one-pixel ramp: a centre on
            // the edge gets 0.5, one half a pixel inside gets 1, one half a pixel outside gets 0.
            const double vy = std::clamp(std::min(cy - r.y, r.y + r.h - cy) + 0.5, 0.0, 1.0);
            for (int x = 0; x < p.frame.width(); ++x) {
                const double cx = p.x + x + 0.5;
                const double vx = std::clamp(std::min(cx - r.x, r.x + r.w - cx) + 0.5, 0.0, 1.0);
                row[x] = static_cast<std::uint8_t>(std::lround(row[x] * vx * vy));
            }
        }
    });
}

}  // namespace

std::optional<Picture> shape(RenderContext& context, const ClipMask& m, QSizeF canvas, std::optional<image::RectF> picture) {
    const int W = static_cast<int>(canvas.width()), H = static_cast<int>(canvas.height());
    if (W <= 0 || H <= 0) return std::nullopt;
    const IntRect whole{0, 0, W, H};
    IntRect P = picture ? picture->integral().intersected(whole) : whole;
    MaskKey key{m, W, H, P};
    if (auto hit = context.cache<Caches>().masks.find(key)) return hit;

    const double o = std::max(canvas.width() * m.width, 1.0), t = std::max(canvas.height() * m.height, 1.0);
    // Corners are a percentage of the largest possible radius: an 800 × 400 shape at 50 gets 200 ×
    // 0.5 = 100.
    double radius = std::min(o, t) * 0.5 * std::clamp(m.corners / 100, 0.0, 1.0);
    double hw = o / 2, hh = t / 2;
    const double feather = canvas.height() * bounded(m.feather, 0, kLargestFeather) / 1080;
    const bool soft = feather > 0.5;
    // The soft edge lies inside the outline: the white area is first shrunk by
    // the feather (for a kept outside, the shape grows), then blurred.
    if (soft) {
        if (m.keepOutside) {
            hw += feather, hh += feather, radius += feather;
        } else {
            // The blur's sigma is half the feather, so its two-sigma reach leads back to the
            // outline: a half width of 200 with feather 40 shrinks to 160 and is blurred by 20.
            // The radius follows to keep the corners parallel.
            hw -= feather, hh -= feather, radius = std::max(radius - feather, 0.0);
        }
    }
    // The setting's y counts from the top and the canvas's from the bottom, so y is mirrored and
    // the angle negated.
    image::RoundedRect r{canvas.width() * m.x, canvas.height() * (1 - m.y), hw, hh, radius,
                         -m.rotation * std::numbers::pi / 180};
    Picture out;
    if (hw > 0 && hh > 0) {
        out = image::roundedRectMask(whole, r, m.keepOutside);
    } else {
        // Reached when the feather uses up the shape: 60 pixels wide with feather 40 leaves a half
        // width of -10, and a mask of zeros.
        out = image::solid(whole, {m.keepOutside ? 1.0f : 0.0f, 0, 0, 1}, image::PixelFormat::gray8);
    }
    if (P != whole || soft) {
        // Canvas outside the picture is cut; its edges shrink with the feather
        // except where they lie on the canvas's own edge.
        image::RectF keep{double(P.x), double(P.y), double(P.w), double(P.h)};
        if (soft) {
            double l = P.x > 0 ? feather : 0, b = P.y > 0 ? feather : 0;
            double rr = P.right() < W ? feather : 0, tt = P.top() < H ? feather : 0;
            keep = {keep.x + l, keep.y + b, keep.w - l - rr, keep.h - b - tt};
        }
        if (P != whole || keep.w < P.w || keep.h < P.h) {
            // An empty rectangle at the origin gives each pixel coverage 0, which also blanks the
            // mask of a picture off the canvas.
            if (keep.w <= 0 || keep.h <= 0) keep = {0, 0, 0, 0};
            keepInside(out, keep);
        }
    }
    // Blurred after the cut, so the picture's edges soften as well. Clamping repeats the border
    // pixels, so a shape touching the canvas edge does not fade there.
    if (soft) out = image::gaussianBlur(out, feather * 0.5, image::Edge::clamp);
    if (out.empty()) return std::nullopt;
    context.cache<Caches>().masks.insert(key, out);
    return out;
}

Picture mask(RenderContext& context, const Picture& picture, const ClipMask& m, QSizeF canvas) {
    if (picture.empty()) return picture;
    IntRect whole{0, 0, int(canvas.width()), int(canvas.height())};
    IntRect r = picture.extent().intersected(whole);
    auto s = shape(context, m, canvas, image::RectF{double(r.x), double(r.y), double(r.w), double(r.h)});
    // This test must precede the next one: without a shape the picture stays whole, but with one,
    // a picture wholly off the canvas is cut away.
    if (!s) return picture;
    if (r.empty()) return {};
    return image::blendWithMask(picture, Picture{}, *s, image::MaskChannel::red);
}

std::optional<Picture> subjectShape(const Picture& picture, const ClipMask& m, const std::optional<Picture>& matte,
                                    QSizeF canvas) {
    // With an empty picture the matte is fitted to the whole canvas instead.
    const IntRect R = picture.empty() ? IntRect{0, 0, int(canvas.width()), int(canvas.height())} : picture.extent();
    if (!matte || matte->empty() || R.empty()) return std::nullopt;
    const double sx = double(R.w) / matte->frame.width(), sy = double(R.h) / matte->frame.height();
    // The matte's coverage in one channel, stretched over the picture.
    Picture gray = image::converted(Picture{matte->frame, 0, 0}, image::PixelFormat::gray8);
    Picture fitted = image::resizedTo(gray, R);
    const double s = std::max(sx, sy);
    const double f = canvas.height() * bounded(m.feather, 0, kLargestFeather) / 1080;
    // Enlarging a matte shows its pixels as steps, so the blur grows with the scale: 480 pixels
    // stretched to 1920 give s = 4 and a sigma of 2.4, plus half the feather.
    if (s > 1.2 || f > 0) fitted = image::gaussianBlur(fitted, std::max(s * 0.6, 0.0) + f * 0.5, image::Edge::clamp);
    if (s > 1.2 && f <= 0) {
        image::ColorMatrix sharpen;
        // Steepens the blurred edge about its middle: 0.5 stays 0.5, while values up to about 0.27
        // fall to 0 and those from about 0.73 reach 1. A requested feather skips this, as it would
        // be undone.
        sharpen.r = {2.2f, 0, 0, 0};
        sharpen.bias = {-0.6f, 0, 0, 0};
        image::applyColorMatrix(fitted, sharpen);
    }
    if (m.keepOutside) {
        image::invertColors(fitted);
    }
    return image::cropped(fitted, R);
}

Picture shadow(const Picture& picture, const TextShadow& sh, QSizeF canvas) {
    if (picture.empty()) return picture;
    const double k = canvas.height() / 1080;
    const float op = static_cast<float>(std::clamp(sh.opacity, 0.0, 1.0));
    // Premultiplied: pure red at opacity 0.5 becomes (0.5, 0, 0, 0.5).
    image::Color4 c{static_cast<float>(std::clamp(sh.color.r, 0.0, 1.0)) * op,
                    static_cast<float>(std::clamp(sh.color.g, 0.0, 1.0)) * op,
                    static_cast<float>(std::clamp(sh.color.b, 0.0, 1.0)) * op, op};
    Picture shade = image::silhouette(picture, c);
    const double sigma = k * bounded(sh.blur, 0, kLargestShadowBlur) * 0.5;
    if (sigma > 0) {
        // Large blurs run on a quarter or half size picture.
        const double q = sigma > 8 ? 0.25 : sigma > 3 ? 0.5 : 1;
        if (q < 1) {
            Picture small = image::scaled(shade, q, q);
            // Sigma shrinks with the picture, so the blur looks the same once enlarged: sigma 40
            // runs as 10 at quarter size.
            small = image::gaussianBlur(small, sigma * q, image::Edge::transparent);
            shade = image::transformed(small, image::Affine::scale(1 / q, 1 / q));
        } else {
            shade = image::gaussianBlur(shade, sigma, image::Edge::transparent);
        }
    }
    // Negative because y points up; a negative distance therefore moves the shadow up.
    shade = image::transformed(shade, image::Affine::translation(0, -k * bounded(sh.distance, -kFarthestShadow, kFarthestShadow)));
    return image::over(picture, shade);
}

image::ColorCube table(RenderContext& context, const ChromaKey& key) {
    if (auto hit = context.cache<Caches>().keyTables.find(key)) return *hit;
    const int n = kKeyCubeSize;
    // A higher threshold keys more: 0 gives lo = 0.34, 50 gives 0.18 and 100 gives 0.02. Feather
    // widens the ramp above lo; at 50, hi is lo + 0.16.
    const double lo = (1 - key.threshold / 100) * 0.32 + 0.02;
    const double hi = lo + key.feather / 100 * 0.3 + 0.01;
    auto values = std::make_shared<std::vector<float>>(std::size_t(n) * n * n * 4);
    float* out = values->data();
    for (int bi = 0; bi < n; ++bi)
        for (int gi = 0; gi < n; ++gi)
            for (int ri = 0; ri < n; ++ri, out += 4) {
                double c[3] = {ri / double(n - 1), gi / double(n - 1), bi / double(n - 1)};
                const int kc = key.blue ? 2 : 1;
                const double k = c[kc];
                // How far the key channel stands above the larger of the other two: green keying
                // of (0.2, 0.9, 0.3) gives 0.6. Greys give 0 and are left as they are at ordinary
                // settings.
                const double e = k - std::max(c[0], c[key.blue ? 1 : 2]);
                double alpha;
                if (lo < hi) {
                    double t = std::clamp((e - lo) / (hi - lo), 0.0, 1.0);
                    alpha = 1 - smoothstep01(t);
                } else {
                    // Without a ramp the key cuts hard at lo; this also keeps the division above
                    // from meeting hi equal to lo.
                    alpha = e >= lo ? 0 : 1;
                }
                if (e > 0) {
                    if (hi <= 0) {
                        c[kc] = k - e;
                    } else {
                        double s = std::clamp(e / hi, 0.0, 1.0);
                        // Spill is drawn down towards the larger other channel, fully from hi
                        // upwards. With lo 0.18 and hi 0.34, an excess of 0.17 stays opaque but
                        // loses half of itself, 0.085.
                        c[kc] = k - e * smoothstep01(s);
                    }
                }
                for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(c[i] * alpha);
                out[3] = static_cast<float>(alpha);
            }
    image::ColorCube cube{n, values};
    context.cache<Caches>().keyTables.insert(key, cube);
    return cube;
}

Picture key(RenderContext& context, const Picture& picture, const ChromaKey& k) {
    return image::applyCube(picture, table(context, k));
}

double rangeWeight(HueSaturation::Range range, double hue) {
    if (range == HueSaturation::Range::master) return 1;
    // Relies on the enum's order: value 1 is centred on 0°, and each following value lies 60°
    // further.
    const double centre = 60.0 * (static_cast<int>(range) - 1);
    // The shorter way round the circle: hue 350 against centre 0 gives 890 mod 360 = 170, less 180
    // is -10, so 10°.
    const double d = std::abs(std::fmod(hue - centre + 540, 360.0) - 180);
    if (d <= 15) return 1;
    // Neighbouring centres are 60° apart, so two overlapping weights add up to 1; halfway, each is
    // 0.5.
    if (d < 45) return 1 - (d - 15) / 30;
    return 0;
}

Rgb adjust(const Rgb& rgb, const HueSaturation& hs) {
    const double R = rgb[0], G = rgb[1], B = rgb[2];
    const double M = std::max({R, G, B}), mn = std::min({R, G, B});
    const double L = (M + mn) / 2, C = M - mn;
    double H = 0, S = 0;
    if (C > 1e-9) {
        S = L > 0.5 ? C / (2 - M - mn) : C / (M + mn);
        // The 6 keeps the hue from going negative: (1, 0, 0.5) gives 5.5 × 60 = 330.
        if (M == R) H = 60 * ((G - B) / C + (G < B ? 6 : 0));
        else if (M == G) H = 60 * ((B - R) / C + 2);
        else H = 60 * ((R - G) / C + 4);
    }
    double dH = 0, dS = 0, dL = 0;
    for (const auto& [range, shift] : hs.shifts) {
        if (shift.isZero()) continue;
        const double w = rangeWeight(range, H);
        if (w <= 0) continue;
        // Shifts add up, so the master range and a colour range both count; saturation and
        // lightness are limited after the sum.
        dH += shift.hue * w;
        dS += shift.saturation / 100 * w;
        dL += shift.lightness / 100 * w;
    }
    dS = std::clamp(dS, -1.0, 1.0);
    dL = std::clamp(dL, -1.0, 1.0);
    const double H2 = std::fmod(H + dH + 720, 360.0);
    // A negative shift scales towards 0, a positive one covers part of the way to 1: from 0.4, -50
    // gives 0.2 and +50 gives 0.7.
    double S2 = dS < 0 ? S * (1 + dS) : S + (1 - S) * dS;
    double L2 = dL < 0 ? L * (1 + dL) : L + (1 - L) * dL;
    S2 = std::clamp(S2, 0.0, 1.0);
    L2 = std::clamp(L2, 0.0, 1.0);
    if (S2 <= 1e-9) return {L2, L2, L2};
    // q and p are the highest and lowest channel values of the result; f() places each channel
    // between them by its hue, a third of the circle apart.
    const double q = L2 < 0.5 ? L2 * (1 + S2) : L2 + S2 - L2 * S2;
    const double p = 2 * L2 - q;
    const double h = H2 / 360;
    auto f = [&](double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    return {f(h + 1.0 / 3), f(h), f(h - 1.0 / 3)};
}

Rgb levels(const Rgb& rgb, const LevelsAdjust& lv) {
    // White stays at least one 8-bit step above black, so the division below never meets zero.
    const double lo = lv.black / 255, hi = std::max(lv.white / 255, lo + 1.0 / 255);
    const double exponent = 1 / lv.gamma();
    Rgb out;
    // Clamped before the power, since a negative base would give NaN. With black 51, white 204 and
    // gamma 2, 0.35 becomes 0.25 and then 0.5.
    for (int i = 0; i < 3; ++i) out[i] = std::pow(std::clamp((rgb[i] - lo) / (hi - lo), 0.0, 1.0), exponent);
    return out;
}

std::optional<image::ColorCube> adjustTable(RenderContext& context, const std::optional<HueSaturation>& hueSaturation,
                                            const std::optional<LevelsAdjust>& lv) {
    AdjustKey key;
    if (hueSaturation && !hueSaturation->isNeutral()) key.hueSaturation = hueSaturation;
    if (lv && !lv->isNeutral()) key.levels = lv;
    if (!key.hueSaturation && !key.levels) return std::nullopt;
    if (auto hit = context.cache<Caches>().adjustTables.find(key)) return hit;
    const int n = kAdjustCubeSize;
    auto values = std::make_shared<std::vector<float>>(std::size_t(n) * n * n * 4);
    float* out = values->data();
    for (int bi = 0; bi < n; ++bi)
        for (int gi = 0; gi < n; ++gi)
            for (int ri = 0; ri < n; ++ri, out += 4) {
                Rgb c{ri / double(n - 1), gi / double(n - 1), bi / double(n - 1)};
                // Hue comes before levels, and levels works on the shifted colour; swapping the
                // two would change the result.
                if (key.hueSaturation) c = adjust(c, *key.hueSaturation);
                if (key.levels) c = levels(c, *key.levels);
                for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(c[i]);
                out[3] = 1;
            }
    image::ColorCube cube{n, values};
    context.cache<Caches>().adjustTables.insert(key, cube);
    return cube;
}

// Counts the masks alone, not the two kinds of cube.
std::size_t cachedShapes(RenderContext& context) { return context.cache<Caches>().masks.size(); }

void clearCaches(RenderContext& context) {
    context.cache<Caches>().masks.clear();
    context.cache<Caches>().keyTables.clear();
    context.cache<Caches>().adjustTables.clear();
}

}  // namespace qf::ClipEffects
