/*
 * Builds the 3×3 matrix for a colour temperature and tint, applies it to colours, and searches for
 * the setting that turns a picked colour grey. white() finds the light a setting stands for by
 * stepping off the curve of planck(), and matrix() adapts that light to the 6500 K one.
 * applyKeepingWhite() corrects a colour through applyLinear() and fades the correction out near
 * white. setting() runs the same path through miss(), without that fade, and keeps the candidate
 * with the least colour left. Nothing is stored between calls; each result depends on the
 * arguments and the constants alone.
 */
#include "model/white_balance.h"

#include <algorithm>
#include <cmath>

namespace qf::WhiteBalance {

namespace {

// Matrices are row-major: mul() and mul3() read row r, column c at r * 3 + c. This one and its
// inverse must change as a pair.
constexpr Matrix kBradford = {
    0.8951, 0.2664, -0.1614,   //
    -0.7502, 1.7135, 0.0367,   //
    0.0389, -0.0685, 1.0296,
};
constexpr Matrix kBradfordInverse = {
    0.9869929, -0.1470543, 0.1599627,  //
    0.4323053, 0.5183603, 0.0492912,   //
    -0.0085287, 0.0400428, 0.9684867,
};
// The rows sum to the D65 white, about 0.9505, 1 and 1.0891, so equal RGB channels land on the
// white that the offsets below aim at.
constexpr Matrix kRgbToXyz = {
    0.4123908, 0.3575843, 0.1804808,  //
    0.2126390, 0.7151687, 0.0721923,  //
    0.0193308, 0.1191948, 0.9505322,
};
constexpr Matrix kXyzToRgb = {
    3.2409699, -1.5373832, -0.4986108,  //
    -0.9692436, 1.8759675, 0.0415551,   //
    0.0556301, -0.2039770, 1.0569715,
};

// Carries the locus point of 6500 K exactly onto D65 (x 0.3127, y 0.3290).
constexpr double kOffsetAcross = 0.003266174840526831;
constexpr double kOffsetAlong = 6.0969701976358896e-05;

constexpr double kGamma = 2.2;
constexpr double kInverseGamma = 1 / 2.2;

// The search space of the neutral picker, in mireds and tint.
constexpr double kMiredLow = 66.66666666666667;  // 15000 K
constexpr double kMiredHigh = 500;               // 2000 K
// 24 steps span kMiredLow to kMiredHigh, and 12 tint steps of 8.33 reach 100, so the loop bounds
// in setting() depend on both values.
constexpr double kMiredStep = 18.055555555555554;
constexpr double kTintStep = 8.333333333333334;
constexpr double kStartMired = 153.84615384615384;  // 6500 K

Color mul(const Matrix& m, const Color& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2],  //
            m[3] * v[0] + m[4] * v[1] + m[5] * v[2],  //
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

Matrix mul3(const Matrix& a, const Matrix& b) {
    Matrix c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c[i * 3 + j] = a[i * 3 + 0] * b[0 * 3 + j] + a[i * 3 + 1] * b[1 * 3 + j] + a[i * 3 + 2] * b[2 * 3 + j];
    return c;
}

// The matrix applied in linear light and encoded again, without sparing whites.
Color applyLinear(const Matrix& m, const Color& color) {
    Color linear{};
    for (int i = 0; i < 3; ++i) {
        // pow() of a negative base with this fractional exponent is not a number, so negatives
        // become 0 here and again after the matrix.
        const double c = std::isnan(color[i]) ? 0.0 : std::max(color[i], 0.0);
        linear[i] = std::pow(c, kGamma);
    }
    Color out = mul(m, linear);
    for (double& c : out) c = std::pow(std::max(c, 0.0), kInverseGamma);
    return out;
}

// How far from neutral the setting (1e6 / mired, tint) leaves `color`.
double miss(const Color& color, double mired, double tint) {
    const Color o = applyLinear(matrix(1e6 / mired, tint), color);
    const double mean = (o[0] + o[1] + o[2]) / 3;
    // Written as a negation so that a not-a-number mean is caught too; 1 is far above the 0.08
    // that setting() accepts.
    if (!(mean > 1e-6)) return 1;
    // Dividing by the mean makes the score independent of brightness: 0.6, 0.5, 0.4 gives 0.2 /
    // 0.5 = 0.4.
    return (std::abs(o[2] - mean) + (std::abs(o[0] - mean) + std::abs(o[1] - mean))) / mean;
}

}  // namespace

std::array<double, 2> planck(double t) {
    const double u = (0.860117757 + 1.54118254e-4 * t + 1.28641212e-7 * t * t) /
                     (1 + 8.42420235e-4 * t + 7.08145163e-7 * t * t);
    const double v = (0.317398726 + 4.22806245e-5 * t + 4.20481691e-8 * t * t) /
                     (1 - 2.89741816e-5 * t + 1.61456053e-7 * t * t);
    return {u, v};
}

Color white(double kelvin, double tint) {
    // fmax first so that not-a-number ends at the low end.
    const double t = std::fmin(std::fmax(kelvin, 1700.0), 25000.0);
    const auto [u0, v0] = planck(t);
    // A second point 0.2 % hotter gives the direction of the curve by difference.
    const auto [u1, v1] = planck(t * 1.002);
    double du = u1 - u0;
    double dv = v1 - v0;
    const double length = std::max(std::sqrt(du * du + dv * dv), 1e-12);
    const double tu = du / length;
    const double tv = dv / length;
    // The normal always points to positive v, towards green.
    const double nu = tu >= 0 ? -tv : tv;
    const double nv = tu >= 0 ? tu : -tu;
    // Tint 100 moves the light 0.04 off the curve towards green, so matrix(), which compensates
    // for it, pushes the picture towards magenta.
    const double across = tint / 100 * 0.04 + kOffsetAcross;
    const double u = u0 + nu * across + tu * kOffsetAlong;
    const double v = v0 + nv * across + tv * kOffsetAlong;
    const double d = 2 * u - 8 * v + 4;
    const double x = 3 * u / d;
    const double y = 2 * v / d;
    return {x / y, 1, (1 - x - y) / y};
}

Matrix matrix(double kelvin, double tint) {
    const Color lw = mul(kBradford, white(kelvin, tint));
    const Color lr = mul(kBradford, white(6500, 0));
    Matrix d = kBradford;
    for (int i = 0; i < 3; ++i) {
        // Each cone response is scaled separately, from the setting's light to the reference. At
        // 6500 K and tint 0 the gains are 1 and the whole matrix is the identity up to rounding.
        const double gain = lr[i] / std::max(lw[i], 1e-6);
        for (int j = 0; j < 3; ++j) d[i * 3 + j] *= gain;
    }
    return mul3(kXyzToRgb, mul3(kBradfordInverse, mul3(d, kRgbToXyz)));
}

Color applyKeepingWhite(const Matrix& m, const Color& color) {
    Color out = applyLinear(m, color);
    // A not-a-number channel makes k not a number, so the corrected colour stands.
    const double lowest = (std::isnan(color[0]) || std::isnan(color[1]) || std::isnan(color[2]))
                              ? std::nan("")
                              : std::min({color[0], color[1], color[2]});
    // The darkest channel decides: up to 0.9 the correction is full, from 0.99 the input returns
    // unchanged, and 0.945 gives k = 0.5 and an even blend.
    double k = (lowest - 0.9) / 0.09;
    if (std::isnan(k) || k < 0) return out;
    k = std::min(k, 1.0);
    if (k == 0) return out;
    const double w = k * k * (3 - 2 * k);
    for (int i = 0; i < 3; ++i) out[i] = out[i] + (color[i] - out[i]) * w;
    return out;
}

std::optional<Setting> setting(const Color& c) {
    for (double v : c)
        if (!(v > 0.02 && v < 0.985)) return std::nullopt;
    if (!(std::max({c[0], c[1], c[2]}) > 0.08)) return std::nullopt;

    // Starting from the unchanged setting and replacing it only on a strictly smaller miss lets it
    // win ties.
    double bestMired = kStartMired;
    double bestTint = 0;
    double bestMiss = miss(c, bestMired, bestTint);

    for (int i = 0; i <= 24; ++i) {
        const double mired = kMiredLow + i * kMiredStep;
        for (int j = -12; j <= 12; ++j) {
            const double tint = j * kTintStep;
            const double m = miss(c, mired, tint);
            if (m < bestMiss) {
                bestMiss = m;
                bestMired = mired;
                bestTint = tint;
            }
        }
    }

    // Each pass halves the steps and tries two either way, covering one step of the pass before.
    // After nine passes the mired step is about 0.035.
    double miredStep = kMiredStep;
    double tintStep = kTintStep;
    for (int pass = 0; pass < 9; ++pass) {
        miredStep /= 2;
        tintStep /= 2;
        // The centre is copied because bestMired and bestTint can change while the pass is still
        // running.
        const double centreMired = bestMired;
        const double centreTint = bestTint;
        for (int k = -2; k <= 2; ++k) {
            const double mired = std::clamp(centreMired + k * miredStep, kMiredLow, kMiredHigh);
            for (int j = -2; j <= 2; ++j) {
                const double tint = std::clamp(centreTint + j * tintStep, -100.0, 100.0);
                const double m = miss(c, mired, tint);
                if (m < bestMiss) {
                    bestMiss = m;
                    bestMired = mired;
                    bestTint = tint;
                }
            }
        }
    }

    if (!(bestMiss < 0.08)) return std::nullopt;
    // Rounds to 10 K and whole tint: 181 mired is about 5524.9 K and becomes 5520.
    return Setting{std::round(1e6 / bestMired / 10) * 10, std::round(bestTint)};
}

}  // namespace qf::WhiteBalance
