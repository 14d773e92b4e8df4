#include "platform/av/hdr_to_sdr.h"

#include "platform/av/color_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qf::av {

namespace {

constexpr double kReferenceWhite = 203.0;  // cd/m², BT.2408
constexpr double kHlgPeak = 1000.0;        // nominal HLG display
constexpr double kHlgGamma = 1.2;
constexpr double kKnee = 0.9;

// Linear BT.2020 to linear Rec. 709 (both D65), from the primaries.
const Matrix3& rec2020To709() {
    static const Matrix3 m = gamutConversion(kRec2020Primaries, kRec709Primaries);
    return m;
}

double hlgInverseOetf(double e) {
    constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    e = std::clamp(e, 0.0, 1.0);
    return e <= 0.5 ? e * e / 3.0 : (std::exp((e - c) / a) + b) / 12.0;
}

double pqEotf(double e) {
    constexpr double m1 = 2610.0 / 16384.0, m2 = 2523.0 / 4096.0 * 128.0;
    constexpr double c1 = 3424.0 / 4096.0, c2 = 2413.0 / 4096.0 * 32.0, c3 = 2392.0 / 4096.0 * 32.0;
    e = std::clamp(e, 0.0, 1.0);
    double p = std::pow(e, 1.0 / m2);
    double num = std::max(p - c1, 0.0);
    return 10000.0 * std::pow(num / (c2 - c3 * p), 1.0 / m1);
}

// Display light (relative to SDR white) to the Rec. 709 signal a Rec. 709
// display (BT.1886, gamma 2.4) shows as that light. HDR pictures are turned
// into display light first, so the signal must undo the display's response,
// not apply a camera's: the camera curve would darken every mid-tone and
// crush the shadows.
double rec709Display(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return std::pow(v, 1 / 2.4);
}

void rollOff(double rgb[3]) {
    double m = std::max({rgb[0], rgb[1], rgb[2]});
    if (m > kKnee) {
        double k = (kKnee + (1 - kKnee) * (1 - std::exp(-(m - kKnee) / (1 - kKnee)))) / m;
        for (int i = 0; i < 3; ++i) rgb[i] *= k;
    }
}

// Linear light of a 16-bit code, relative to SDR white (PQ), or scene light
// 0…1 (HLG, before its OOTF).
struct Tables {
    std::vector<float> hlg, pq;
    std::vector<float> oetf;  // display light 0…1 in kOetfSteps steps → encoded
    static constexpr int kOetfSteps = 65536;
    Tables() : hlg(65536), pq(65536), oetf(kOetfSteps + 1) {
        for (int i = 0; i < 65536; ++i) {
            double e = i / 65535.0;
            hlg[i] = static_cast<float>(hlgInverseOetf(e));
            pq[i] = static_cast<float>(pqEotf(e) / kReferenceWhite);
        }
        for (int i = 0; i <= kOetfSteps; ++i) oetf[i] = static_cast<float>(rec709Display(static_cast<double>(i) / kOetfSteps));
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// Linear relative display light of one pixel, in BT.2020.
inline void displayLight(double rgb[3], TransferFunction transfer) {
    if (transfer == TransferFunction::hlg) {
        double ys = 0.2627 * rgb[0] + 0.6780 * rgb[1] + 0.0593 * rgb[2];
        double gain = ys > 0 ? kHlgPeak / kReferenceWhite * std::pow(ys, kHlgGamma - 1) : 0;
        for (int i = 0; i < 3; ++i) rgb[i] *= gain;
    }
}

inline void toRec709Linear(double rgb[3]) {
    const Matrix3& k2020To709 = rec2020To709();
    double r = k2020To709[0][0] * rgb[0] + k2020To709[0][1] * rgb[1] + k2020To709[0][2] * rgb[2];
    double g = k2020To709[1][0] * rgb[0] + k2020To709[1][1] * rgb[1] + k2020To709[1][2] * rgb[2];
    double b = k2020To709[2][0] * rgb[0] + k2020To709[2][1] * rgb[1] + k2020To709[2][2] * rgb[2];
    rgb[0] = std::max(r, 0.0);
    rgb[1] = std::max(g, 0.0);
    rgb[2] = std::max(b, 0.0);
}

double hlgOetf(double e) {
    constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    e = std::clamp(e, 0.0, 1.0);
    return e <= 1.0 / 12.0 ? std::sqrt(3.0 * e) : a * std::log(12.0 * e - b) + c;
}

// Display light relative to the HLG peak (0…1, BT.2020) to HLG signal.
inline void displayToHlg(double rgb[3]) {
    for (int i = 0; i < 3; ++i) rgb[i] = std::clamp(rgb[i], 0.0, 1.0);
    double yd = 0.2627 * rgb[0] + 0.6780 * rgb[1] + 0.0593 * rgb[2];
    // Inverse OOTF: scene = display × Yd^(1/γ − 1).
    double gain = yd > 0 ? std::pow(yd, 1.0 / kHlgGamma - 1.0) : 0;
    for (int i = 0; i < 3; ++i) rgb[i] = hlgOetf(rgb[i] * gain);
}

}  // namespace

void pqToHlg(const double in[3], double out[3]) {
    double rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = pqEotf(in[i]) / kHlgPeak;
    displayToHlg(rgb);
    for (int i = 0; i < 3; ++i) out[i] = rgb[i];
}

// Writes one encoded RGB pixel (0…1) with its 16-bit alpha as BGRA8 or half-float RGBA.
inline void storePixel(std::uint8_t* d8, std::uint16_t* d16, bool eight, int x, const float rgb[3],
                       std::uint16_t alpha) {
    if (eight) {
        d8[4 * x + 0] = static_cast<std::uint8_t>(rgb[2] * 255.0f + 0.5f);
        d8[4 * x + 1] = static_cast<std::uint8_t>(rgb[1] * 255.0f + 0.5f);
        d8[4 * x + 2] = static_cast<std::uint8_t>(rgb[0] * 255.0f + 0.5f);
        d8[4 * x + 3] = static_cast<std::uint8_t>(alpha >> 8);
    } else {
        d16[4 * x + 0] = floatToHalf(rgb[0]);
        d16[4 * x + 1] = floatToHalf(rgb[1]);
        d16[4 * x + 2] = floatToHalf(rgb[2]);
        d16[4 * x + 3] = floatToHalf(alpha / 65535.0f);
    }
}

void pqRowsToHlg(const std::uint16_t* src, std::size_t srcStride, VideoFrame& out) {
    const Tables& t = tables();
    const double toPeak = kReferenceWhite / kHlgPeak;  // the table holds light relative to reference white
    const bool eight = out.format() == PixelFormat::bgra8;
    for (int y = 0; y < out.height(); ++y) {
        const std::uint16_t* s = src + static_cast<std::size_t>(y) * srcStride;
        std::uint8_t* d8 = out.row(y);
        auto* d16 = reinterpret_cast<std::uint16_t*>(out.row(y));
        for (int x = 0; x < out.width(); ++x) {
            double rgb[3] = {t.pq[s[4 * x]] * toPeak, t.pq[s[4 * x + 1]] * toPeak, t.pq[s[4 * x + 2]] * toPeak};
            displayToHlg(rgb);
            const float enc[3] = {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2])};
            storePixel(d8, d16, eight, x, enc, s[4 * x + 3]);
        }
    }
}

void hdrToRec709(const double in[3], TransferFunction transfer, double out[3]) {
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = transfer == TransferFunction::hlg ? hlgInverseOetf(in[i]) : pqEotf(in[i]) / kReferenceWhite;
    displayLight(rgb, transfer);
    toRec709Linear(rgb);
    rollOff(rgb);
    for (int i = 0; i < 3; ++i) out[i] = rec709Display(rgb[i]);
}

void hdrRowsToRec709(const std::uint16_t* src, std::size_t srcStride, TransferFunction transfer, VideoFrame& out) {
    const Tables& t = tables();
    const std::vector<float>& lin = transfer == TransferFunction::hlg ? t.hlg : t.pq;
    const bool eight = out.format() == PixelFormat::bgra8;
    for (int y = 0; y < out.height(); ++y) {
        const std::uint16_t* s = src + static_cast<std::size_t>(y) * srcStride;
        std::uint8_t* d8 = out.row(y);
        auto* d16 = reinterpret_cast<std::uint16_t*>(out.row(y));
        for (int x = 0; x < out.width(); ++x) {
            double rgb[3] = {lin[s[4 * x]], lin[s[4 * x + 1]], lin[s[4 * x + 2]]};
            displayLight(rgb, transfer);
            toRec709Linear(rgb);
            rollOff(rgb);
            float enc[3];
            for (int i = 0; i < 3; ++i) {
                double v = std::min(rgb[i], 1.0) * Tables::kOetfSteps;
                enc[i] = t.oetf[static_cast<int>(v + 0.5)];
            }
            storePixel(d8, d16, eight, x, enc, s[4 * x + 3]);
        }
    }
}

}  // namespace qf::av
