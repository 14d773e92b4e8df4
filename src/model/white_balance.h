#pragma once

#include <array>
#include <optional>

namespace qf {

// White balance as pure colour maths. A setting (kelvin, tint) names the light a
// scene was lit by; correcting for it maps that light's white onto D65 (6500 K,
// tint 0). Colours are encoded, display-referred triples in 0…1; linear light is
// the encoded value to the power 2.2.
namespace WhiteBalance {

// Nine values in row-major order; multiplies a column vector (r, g, b).
using Matrix = std::array<double, 9>;
// (red, green, blue) or (X, Y, Z), by context.
using Color = std::array<double, 3>;

struct Setting {
    double kelvin = 6500;
    double tint = 0;
    friend bool operator==(const Setting&, const Setting&) = default;
};

// A point (u, v) of the CIE 1960 Planckian locus at temperature T.
std::array<double, 2> planck(double temperature);
// The white assumed by a setting, as XYZ with Y = 1. Kelvin is clamped to
// 1700…25000 (not-a-number counts as 1700).
Color white(double kelvin, double tint);

// The von Kries correction (in Bradford cone space) on linear Rec. 709 RGB
// that carries the white of (kelvin, tint) onto D65.
Matrix matrix(double kelvin, double tint);

// Applies `m` to an encoded colour in linear light, then blends back towards
// the input for colours whose smallest channel is above 0.9, so highlights and
// titles stay white.
Color applyKeepingWhite(const Matrix& m, const Color& color);

// The setting that makes a picked colour neutral, kelvin a multiple of 10 and
// tint a whole number; none for colours too dark, clipped or nearly black, or
// when no setting within the search gets the colour neutral enough.
std::optional<Setting> setting(const Color& neutralising);

}  // namespace WhiteBalance

}  // namespace qf
