/*
 * Derives the matrices that carry linear RGB between gamuts by way of XYZ. gamutConversion chains
 * two toXYZ results, one of them inverted, and toXYZ itself needs inverse to balance its primaries
 * against white. Vectors are columns, so in a product the right-hand matrix applies first.
 */
#include "platform/av/color_math.h"

namespace qf::av {

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Needs a non-zero determinant, which primaries lying on one line in the xy plane don't give. The
// first row's cofactors serve twice, for the determinant and, transposed, as the first column of
// the result.
Matrix3 inverse(const Matrix3& m) {
    double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    Matrix3 r{};
    r[0][0] = c00 / det;
    r[1][0] = c01 / det;
    r[2][0] = c02 / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

Matrix3 toXYZ(const std::array<Chromaticity, 3>& p, const std::array<double, 3>& white) {
    Matrix3 cols{};
    for (int j = 0; j < 3; ++j) {
        cols[0][j] = p[j].x / p[j].y;
        cols[1][j] = 1.0;
        cols[2][j] = (1.0 - p[j].x - p[j].y) / p[j].y;
    }
    // Solves cols × s = white for the strength of each primary. The middle row holds ones, so
    // after scaling it holds s itself, the share of each primary in Y.
    Matrix3 inv = inverse(cols);
    double s[3];
    for (int i = 0; i < 3; ++i) s[i] = inv[i][0] * white[0] + inv[i][1] * white[1] + inv[i][2] * white[2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) cols[i][j] *= s[j];
    return cols;
}

Matrix3 gamutConversion(const std::array<Chromaticity, 3>& from, const std::array<Chromaticity, 3>& to) {
    return multiply(inverse(toXYZ(to)), toXYZ(from));
}

}  // namespace qf::av
