/*
 * Does exact arithmetic on times held as fractions, so that frame durations such as 1001/30000 add
 * up without drift. Sums and differences are worked out in 128 bits, and reduced() brings them
 * back to 64. The constructor puts its fraction in lowest terms, which is what lets the
 * member-wise == compare values.
 */
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "export/fcpxml/fcpxml_exporter.h"

namespace qf {

using Rational = FCPXMLExporter::Rational;

namespace {

using Wide = __int128;

// Reduces an exact fraction worked out in 128 bits. Values beyond 64 bits
// only come from times far outside any timeline; they are held at the limit
// rather than wrapping round.
Rational reduced(Wide num, Wide den) {
    if (den < 1) den = 1;
    if (num == 0) return {};
    // Euclid's algorithm leaves the greatest common divisor in a: for 55/750 that is 5, which
    // gives 11/150.
    Wide a = num < 0 ? -num : num, b = den;
    while (b != 0) {
        const Wide t = a % b;
        a = b;
        b = t;
    }
    if (a >= 2) {
        num /= a;
        den /= a;
    }
    constexpr Wide kMax = std::numeric_limits<std::int64_t>::max();
    // Halving both terms together keeps the quotient nearly the same while den is above 1.
    while (num > kMax || num < -kMax || den > kMax) {
        num /= 2;
        den = den / 2 < 1 ? 1 : den / 2;
    }
    return Rational(static_cast<std::int64_t>(num), static_cast<std::int64_t>(den));
}

struct StandardRate {
    double fps;
    std::int64_t num, den;
};
constexpr std::array<StandardRate, 9> kStandardRates{{{23.976, 1001, 24000},
                                                      {24, 100, 2400},
                                                      {25, 100, 2500},
                                                      {29.97, 1001, 30000},
                                                      {30, 100, 3000},
                                                      {50, 100, 5000},
                                                      {59.94, 1001, 60000},
                                                      {60, 100, 6000},
                                                      {120, 100, 12000}}};
constexpr double kRateTolerance = 0.05;

}  // namespace

Rational::Rational(std::int64_t numerator, std::int64_t denominator) {
    // A denominator of zero or less becomes 1, so dividing by den is always defined.
    std::int64_t d = std::max<std::int64_t>(denominator, 1);
    if (numerator == 0) {
        num = 0;
        den = 1;
        return;
    }
    // The magnitude as unsigned so the most negative value has one too.
    const auto magnitude = numerator < 0 ? 0 - static_cast<std::uint64_t>(numerator) : static_cast<std::uint64_t>(numerator);
    // The divisor also divides d, so it fits back into a signed 64-bit value.
    const std::uint64_t g = std::gcd(magnitude, static_cast<std::uint64_t>(d));
    if (g >= 2) {
        numerator /= static_cast<std::int64_t>(g);
        d /= static_cast<std::int64_t>(g);
    }
    num = numerator;
    den = d;
}

std::string Rational::fcpxml() const {
    if (num == 0) return "0s";
    if (den == 1) return std::to_string(num) + "s";
    return std::to_string(num) + "/" + std::to_string(den) + "s";
}

Rational Rational::frameDuration(double fps) {
    // The nearest standard rate wins, so 24 stays 1/24 even though 23.976
    // also lies within the tolerance of it.
    const StandardRate* best = nullptr;
    for (const auto& row : kStandardRates) {
        const double distance = std::fabs(fps - row.fps);
        if (distance < kRateTolerance && (!best || distance < std::fabs(fps - best->fps))) best = &row;
    }
    if (best) return Rational(best->num, best->den);
    // NaN and infinity match no row and count as 1 here. A rate of 12.5 rounds to 13 and gives
    // 1/13.
    const double n = std::isfinite(fps) ? std::round(fps) : 1;
    const auto frames = n < 1 ? 1 : n > 1e9 ? std::int64_t{1000000000} : static_cast<std::int64_t>(n);
    return Rational(1, frames);
}

Rational operator+(const Rational& a, const Rational& b) {
    // Each product of two 64-bit values stays within 2^126, so their sum still fits in 128 bits.
    return reduced(Wide(a.num) * b.den + Wide(b.num) * a.den, Wide(a.den) * b.den);
}

Rational operator-(const Rational& a, const Rational& b) {
    return reduced(Wide(a.num) * b.den - Wide(b.num) * a.den, Wide(a.den) * b.den);
}

std::strong_ordering operator<=>(const Rational& a, const Rational& b) {
    // Cross-multiplying keeps the order because both denominators are positive.
    return Wide(a.num) * b.den <=> Wide(b.num) * a.den;
}

}  // namespace qf
