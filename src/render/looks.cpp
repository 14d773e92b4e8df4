/*
 * Computes the colour change of each built-in look and finds looks by name. A recipe either feeds
 * its numbers to the tone step or names a function of its own, in which case those numbers go
 * unread. The functions chain small steps (tone split, curve, saturation mix, hue band), and their
 * order is part of the look, because each step weighs its input by the luma, level or hue the one
 * before left. The look lists are built once, on first use, and only read afterwards.
 */
#include "render/looks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qf {

Rgb GradeRecipe::toneStep(const Rgb& c) const {
    const double gain = std::pow(2.0, exposure);
    const double warm = temperature / 50 * 0.12;
    const double magenta = tint / 50 * 0.1;
    Rgb c1{c[0] * gain + warm, c[1] * gain - magenta, c[2] * gain - warm};
    // The zone weights need a luma within 0…1, or an overexposed colour would get negative shadow
    // and midtone weights. At 0.5 the midtones weigh 1 and the shadows and highlights 0.5 each; at
    // 0 only the shadows count.
    const double y = LookMath::clamp01(luma(c1));
    const double mid = 4 * y * (1 - y);
    const double k = contrast / 50 * 0.6 + 1;
    Rgb c3;
    for (int i = 0; i < 3; ++i) {
        double c2 = k * (c1[i] + lift[i] + highlights[i] * y + shadows[i] * (1 - y) + midtones[i] * mid - 0.5) + 0.5;
        // Fade moves black up and leaves 1 where it is: with 0.03, 0 becomes 0.03 and 0.5 becomes
        // 0.515.
        c3[i] = fade != 0 ? fade + (1 - fade) * c2 : c2;
    }
    const double y3 = luma(c3);
    // A saturation of -100 makes this 0, so all three channels fall on the luma and the result is
    // grey.
    const double s = saturation / 100 + 1;
    return {y3 + s * (c3[0] - y3), y3 + s * (c3[1] - y3), y3 + s * (c3[2] - y3)};
}

namespace BuiltInLook {

// The names are views of string literals, so they outlive the list. The reference stays valid
// until the program ends.
const std::vector<Entry>& all() {
    static const std::vector<Entry> looks = [] {
        std::vector<Entry> v;
        GradeRecipe warmFilm;
        warmFilm.contrast = 8, warmFilm.saturation = -8, warmFilm.temperature = 18;
        warmFilm.lift = {0.02, 0, -0.02}, warmFilm.fade = 0.03;
        v.push_back({"Warm film", warmFilm});
        GradeRecipe golden;
        golden.custom = LookMath::goldenHour;
        v.push_back({"Golden hour", golden});
        GradeRecipe print;
        print.custom = LookMath::filmPrint;
        v.push_back({"Film print", print});
        GradeRecipe teal;
        teal.contrast = 12, teal.saturation = 10;
        teal.shadows = {-0.05, 0.01, 0.05}, teal.highlights = {0.06, 0.01, -0.05};
        v.push_back({"Teal and orange", teal});
        GradeRecipe pastel;
        pastel.custom = LookMath::pastel;
        v.push_back({"Pastel", pastel});
        GradeRecipe bleach;
        bleach.custom = LookMath::bleachBypass;
        v.push_back({"Bleach bypass", bleach});
        GradeRecipe mono;
        mono.contrast = 14, mono.saturation = -100;
        v.push_back({"Mono", mono});
        GradeRecipe night;
        night.exposure = -0.25, night.contrast = 6, night.saturation = -15, night.temperature = -22;
        v.push_back({"Cool night", night});
        return v;
    }();
    return looks;
}

namespace {
// Looks no longer offered, kept so projects that use them still render.
const std::vector<Entry>& retired() {
    static const std::vector<Entry> looks = [] {
        GradeRecipe faded;
        faded.contrast = -18, faded.saturation = -20, faded.fade = 0.07;
        return std::vector<Entry>{{"Faded", faded}};
    }();
    return looks;
}
}  // namespace

// The recipe is returned as a copy, so a caller may alter it without touching the shared lists.
std::optional<GradeRecipe> named(std::string_view name) {
    for (const auto* list : {&all(), &retired()})
        for (const auto& e : *list)
            if (e.name == name) return e.recipe;
    return std::nullopt;
}

}  // namespace BuiltInLook

namespace LookMath {

// Read by position: 0–2 channel offsets, 3 exponent, 4–9 hue shift and saturation scale of three
// hue bands, 10–15 shadow and highlight tints, 16 curve, 17 saturation, 18–19 saturation and value
// scale of the last band.
const std::array<double, 20> filmPrintSettings{0.126,   0.0872,  0.113,   0.9273,  4.3723,  1.1754, -6.7912,
                                               0.8993,  -3.0058, 1.0943,  -0.2338, -0.1982, -0.2908, -0.1016,
                                               -0.0275, -0.071,  0.1846,  0.8248,  1.0324,  1.0304};

double clamp01(double x) {
    if (!(x > 0)) return 0;  // also NaN
    return x > 1 ? 1 : x;
}

namespace {
// An S-curve that keeps 0, 0.5 and 1 in place: 0.25 goes to 0.15625 and 0.75 to 0.84375.
double smooth(double x) { return x * x * (3 - 2 * x); }
}  // namespace

// Both weights come from the luma of the input, so the shadow tint does not change how strongly
// the highlight tint acts. Squaring keeps the tints apart: at luma 0.5 each weighs 0.25.
Rgb toneSplit(const Rgb& c, const Rgb& s, const Rgb& h) {
    const double y = clamp01(luma(c));
    const double ws = (1 - y) * (1 - y), wh = y * y;
    Rgb out;
    for (int i = 0; i < 3; ++i) out[i] = clamp01(clamp01(c[i] + ws * s[i]) + wh * h[i]);
    return out;
}

// At k = 0.5 this is the full S-curve, at 0 only the clamp; a negative k flattens contrast
// instead. For 0.25, k = 0.42 gives 0.17125 and k = -0.36 gives 0.3175.
Rgb softCurve(const Rgb& c, double k) {
    Rgb out;
    for (int i = 0; i < 3; ++i) {
        double v = clamp01(c[i]);
        out[i] = clamp01(v + 2 * k * (smooth(v) - v));
    }
    return out;
}

Rgb saturationMix(const Rgb& c, double k) {
    const double y = luma(c);
    return {clamp01(y + k * (c[0] - y)), clamp01(y + k * (c[1] - y)), clamp01(y + k * (c[2] - y))};
}

Rgb toHSV(const Rgb& c) {
    const double r = c[0], g = c[1], b = c[2];
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double delta = mx - mn;
    double h = 0;
    // Near grey the hue means nothing and the division would blow up, so it stays 0.
    if (delta > 1e-6) {
        if (mx == r) h = 60 * std::fmod((g - b) / delta, 6.0);
        else if (mx == g) h = 60 * ((b - r) / delta + 2);
        else h = 60 * ((r - g) / delta + 4);
        // fmod keeps the sign of its first argument, so a red leaning to blue comes out negative:
        // (1, 0, 0.5) gives -30, stored as 330.
        if (h < 0) h += 360;
    }
    const double s = mx == 0 ? 0 : delta / mx;
    return {h, s, mx};
}

// Expects a hue of 0 up to 360, as toHSV gives it; there is no wrapping here.
Rgb fromHSV(const Rgb& hsv) {
    const double h = hsv[0], s = hsv[1], v = hsv[2];
    const double chroma = s * v, m = v - chroma;
    const double x = chroma * (1 - std::abs((h / 60 - 2 * std::trunc(h / 120)) - 1));
    Rgb c;
    if (h < 60) c = {chroma, x, 0};
    else if (h < 120) c = {x, chroma, 0};
    else if (h < 180) c = {0, chroma, x};
    else if (h < 240) c = {0, x, chroma};
    else if (h < 300) c = {x, 0, chroma};
    else c = {chroma, 0, x};
    return {c[0] + m, c[1] + m, c[2] + m};
}

Rgb hueBand(const Rgb& c, double centre, double width, double hueShift, double saturationScale, double valueScale) {
    Rgb hsv = toHSV(c);
    double d = std::abs(hsv[0] - centre);
    // Hue is a circle: from centre 356 to hue 4 is 8 degrees, not 352.
    if (d > 180) d = 360 - d;
    if (!(d < width)) return c;
    // The cosine falls from 1 at the centre through 0.5 at half the width to 0 at its edge, so the
    // band leaves no seam. The saturation factor reaches 1 only at 0.4 and spares greys, whose hue
    // of 0 would otherwise put them in a band around red.
    const double w = std::min(2.5 * hsv[1], 1.0) * (0.5 * std::cos(std::numbers::pi * d / width) + 0.5);
    // Adding 360 first keeps a negative shift from giving a negative hue.
    const double h = std::fmod(hsv[0] + w * hueShift + 360, 360.0);
    const double s = clamp01(hsv[1] * (1 + w * (saturationScale - 1)));
    const double v = clamp01(hsv[2] * (1 + w * (valueScale - 1)));
    return fromHSV({h, s, v});
}

Rgb goldenHour(const Rgb& c) {
    Rgb x = toneSplit(c, {-0.012, 0, 0.03}, {0.085, 0.04, -0.06});
    x = softCurve(x, 0.08);
    return saturationMix(x, 1.08);
}

Rgb pastel(const Rgb& c) {
    Rgb x;
    // The clamp must come before the power: a negative base with a fractional exponent gives NaN.
    for (int i = 0; i < 3; ++i) x[i] = std::pow(clamp01(c[i]), 0.8);
    x = softCurve(x, -0.36);
    // Squeezes 0…1 into 0.14…1 before the tints, so they are weighed by the lifted luma.
    for (auto& v : x) v = v * 0.86 + 0.14;
    x = toneSplit(x, {0.03, 0, 0.05}, {0.01, 0, 0.012});
    return saturationMix(x, 0.8);
}

Rgb bleachBypass(const Rgb& c) {
    Rgb x{clamp01(c[0]), clamp01(c[1]), clamp01(c[2])};
    x = saturationMix(x, 0.42);
    x = softCurve(x, 0.42);
    // Green needs no clamp, since softCurve has already bounded it and nothing is added.
    return {clamp01(x[0] - 0.01), x[1], clamp01(x[2] + 0.008)};
}

Rgb filmPrint(const Rgb& c) {
    const auto& p = filmPrintSettings;
    Rgb x{clamp01(c[0]), clamp01(c[1]), clamp01(c[2])};
    for (int i = 0; i < 3; ++i) x[i] = std::pow(clamp01(x[i] + p[i]), p[3]);
    x = hueBand(x, 28, 22, p[4], p[5], 1);
    x = hueBand(x, 110, 60, p[6], p[7], 1);
    x = hueBand(x, 210, 45, p[8], p[9], 1);
    x = toneSplit(x, {p[10], p[11], p[12]}, {p[13], p[14], p[15]});
    x = softCurve(x, p[16]);
    x = saturationMix(x, p[17]);
    // Runs after the saturation mix, so it scales the reds that step produced; the hue shift is 0.
    x = hueBand(x, 356, 20, 0, p[18], p[19]);
    for (auto& v : x) v = v * 0.965 + 0.035;
    return x;
}

}  // namespace LookMath

}  // namespace qf
