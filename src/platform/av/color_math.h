#pragma once

#include <array>

namespace qf::av {

// 3 × 3 matrices of doubles, rows first.
using Matrix3 = std::array<std::array<double, 3>, 3>;

struct Chromaticity {
    double x, y;
};

// D65 as XYZ with Y = 1.
inline constexpr std::array<double, 3> kD65 = {0.9504559270516716, 1.0, 1.0890577507598784};

// RGB-to-XYZ matrix of a gamut from its red, green and blue primaries
// (SMPTE RP 177): each primary gives the column (x/y, 1, (1−x−y)/y), scaled so
// that RGB (1, 1, 1) maps to the white point.
Matrix3 toXYZ(const std::array<Chromaticity, 3>& primaries, const std::array<double, 3>& white = kD65);
// Inverse by cofactors and determinant.
Matrix3 inverse(const Matrix3& m);
Matrix3 multiply(const Matrix3& a, const Matrix3& b);
// The matrix taking linear RGB of `from` to linear RGB of `to`.
Matrix3 gamutConversion(const std::array<Chromaticity, 3>& from, const std::array<Chromaticity, 3>& to);

inline constexpr std::array<Chromaticity, 3> kRec709Primaries = {{{0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06}}};
inline constexpr std::array<Chromaticity, 3> kRec2020Primaries = {{{0.708, 0.292}, {0.17, 0.797}, {0.131, 0.046}}};

}  // namespace qf::av
