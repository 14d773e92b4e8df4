/*
 * Converts pictures between encoded pixels and linear light, pixel by pixel over rows shared out
 * among threads. toLinear divides out alpha, undoes the transfer curve (by table for byte pixels,
 * by formula for floats), moves Rec. 709 primaries to BT.2020 and multiplies alpha back in. toHlg
 * applies only the HLG curve, leaving primaries alone. Both directions scale by the same white
 * level, so a signal within 0…1 survives the round trip.
 */
#include "render/compositor/hdr_working.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/av/color_math.h"
#include "platform/image/operations.h"
#include "platform/image/thread_pool.h"

namespace qf::HdrWorking {

namespace {

constexpr double kA = 0.17883277;
constexpr double kB = 0.28466892;
constexpr double kC = 0.55991073;
constexpr double kWhiteSignal = 0.75;

// Scene light to signal. The branches meet at e = 1/12, where sqrt(3/12) gives 0.5, the point at
// which inverseOetf switches too; moving one limit alone would break the round trip. Negative
// light counts as zero, which keeps the root real.
double oetf(double e) {
    e = std::max(e, 0.0);
    return e <= 1.0 / 12 ? std::sqrt(3 * e) : kA * std::log(12 * e - kB) + kC;
}
double inverseOetf(double s) {
    s = std::clamp(s, 0.0, 1.0);
    return s <= 0.5 ? s * s / 3 : (std::exp((s - kC) / kA) + kB) / 12;
}
// Scene light of reference white; the working space's 1.0.
double whiteScene() {
    // Signal 0.75 lies on the logarithmic branch and gives about 0.265, so a full HLG signal
    // decodes to roughly 1 / 0.265 = 3.77 times reference white.
    static const double w = inverseOetf(kWhiteSignal);
    return w;
}

double rec709Linear(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
}
double sRGBLinear(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

const av::Matrix3& rec709To2020() {
    static const av::Matrix3 m = av::gamutConversion(av::kRec709Primaries, av::kRec2020Primaries);
    return m;
}

// The transfer of one 8-bit code, for each encoding.
const std::array<float, 256>& table(Encoding e) {
    static const auto make = [](Encoding enc) {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            t[i] = static_cast<float>(enc == Encoding::hlg    ? linearFromHlg(v)
                                      : enc == Encoding::sRGB ? sRGBLinear(v)
                                                              : rec709Linear(v));
        }
        return t;
    };
    // The order must follow the Encoding enumerators, whose values are the index. All three tables
    // are filled on the first call.
    static const std::array<float, 256> tables[3] = {make(Encoding::rec709), make(Encoding::sRGB), make(Encoding::hlg)};
    return tables[static_cast<int>(e)];
}

}  // namespace

double hlgFromLinear(double linear) { return oetf(linear * whiteScene()); }
double linearFromHlg(double signal) { return inverseOetf(signal) / whiteScene(); }

image::Picture toLinear(const image::Picture& p, Encoding from) {
    if (p.empty()) return p;
    image::Picture out{image::Frame::make(p.frame.width(), p.frame.height(), image::PixelFormat::rgbaF32), p.x, p.y};
    const bool gamut = from != Encoding::hlg;
    const av::Matrix3& m = rec709To2020();
    const auto& lut = table(from);
    const int w = p.frame.width();
    const image::PixelFormat format = p.format();
    image::parallelRows(p.frame.height(), w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            float* d = out.frame.rowAs<float>(y);
            const std::uint8_t* s8 = p.frame.row(y);
            const float* sf = p.frame.rowAs<float>(y);
            for (int x = 0; x < w; ++x, d += 4) {
                float rgb[3], a;
                if (format == image::PixelFormat::bgra8) {
                    a = s8[4 * x + 3] / 255.0f;
                    for (int c = 0; c < 3; ++c) {
                        const int v = s8[4 * x + 2 - c];
                        // The curve applies to straight colour, so alpha comes out before the
                        // lookup: value 50 at alpha 51/255 = 0.2 looks up code 250. The cap keeps
                        // a value larger than its alpha inside the table.
                        const int code = a >= 1 ? v : a > 0 ? std::min(255, static_cast<int>(std::lround(v / a))) : 0;
                        rgb[c] = lut[code];
                    }
                } else if (format == image::PixelFormat::rgbaF32) {
                    a = sf[4 * x + 3];
                    for (int c = 0; c < 3; ++c) {
                        // Floats skip the table and keep their precision; the curves clip anything
                        // outside 0…1.
                        const double v = a > 0 ? sf[4 * x + c] / a : 0;
                        rgb[c] = static_cast<float>(from == Encoding::hlg    ? linearFromHlg(v)
                                                    : from == Encoding::sRGB ? sRGBLinear(v)
                                                                             : rec709Linear(v));
                    }
                } else {
                    // Any other format is read as one grey byte per pixel, fully opaque.
                    a = 1;
                    rgb[0] = rgb[1] = rgb[2] = lut[s8[x]];
                }
                // The matrix holds only for linear light, hence after the curve and before alpha
                // returns. HLG input is already in BT.2020.
                if (gamut) {
                    const float r = rgb[0], g = rgb[1], b = rgb[2];
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = static_cast<float>(m[c][0] * r + m[c][1] * g + m[c][2] * b);
                }
                d[0] = rgb[0] * a, d[1] = rgb[1] * a, d[2] = rgb[2] * a, d[3] = a;
            }
        }
    });
    return out;
}

image::Picture toHlg(const image::Picture& p) {
    if (p.empty()) return p;
    const image::Picture in = image::converted(p, image::PixelFormat::rgbaF32);
    image::Picture out{image::Frame::make(in.frame.width(), in.frame.height(), image::PixelFormat::rgbaF32), in.x, in.y};
    const int w = in.frame.width();
    image::parallelRows(in.frame.height(), w, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const float* s = in.frame.rowAs<float>(y);
            float* d = out.frame.rowAs<float>(y);
            for (int x = 0; x < 4 * w; x += 4) {
                const float a = std::clamp(s[x + 3], 0.0f, 1.0f);
                // Straight colour again goes through the curve: a premultiplied 0.5 at alpha 0.5
                // is linear 1.0, signal 0.75, stored as 0.375. Zero alpha writes zeros instead of
                // dividing.
                for (int c = 0; c < 3; ++c)
                    d[x + c] = a > 0 ? static_cast<float>(hlgFromLinear(s[x + c] / a)) * a : 0.0f;
                d[x + 3] = a;
            }
        }
    });
    return out;
}

}  // namespace qf::HdrWorking
