/*
 * Decides from a track's tags and transfer function how its colours are encoded, and turns log
 * footage into Rec. 709 pictures. The per-colour maths (log curve to linear light, gamut matrix,
 * highlight roll-off, Rec. 709 encoding) is too slow to run on each pixel, so it is sampled once
 * into a cube. toRec709() fetches or builds that cube and applyCube() looks pixels up in it, rows
 * in parallel. Cubes are shared through a cache in the render context, guarded by its own lock and
 * keyed by the text from cubeKey(). Kinds with an empty key have no cube, and their frames pass
 * through untouched.
 */
#include "source/source_color.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/image/thread_pool.h"

namespace qf {

namespace {

using av::Chromaticity;
using av::Matrix3;

// Each gamut lists the xy chromaticities of red, green and blue. Some lie outside the visible
// colours, such as a green y of 1.14 or a negative blue y; that is valid, as they serve only to
// derive matrices.
constexpr std::array<Chromaticity, 3> kCinemaGamut = {{{0.74, 0.27}, {0.17, 1.14}, {0.08, -0.1}}};
constexpr std::array<Chromaticity, 3> kSGamut3Cine = {{{0.766, 0.275}, {0.225, 0.8}, {0.089, -0.087}}};
constexpr std::array<Chromaticity, 3> kVGamut = {{{0.73, 0.28}, {0.165, 0.84}, {0.1, -0.03}}};
constexpr std::array<Chromaticity, 3> kAppleWideGamut = {{{0.725, 0.301}, {0.221, 0.814}, {0.068, -0.076}}};

constexpr int kCubeLimit = 12;  // camera cubes are dropped when more are cached

// Row-by-column product: each output channel is one matrix row applied to the whole input colour.
std::array<double, 3> transformed(const Matrix3& m, const std::array<double, 3>& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Clamping comes first, so the power never sees a negative base. The two pieces meet near 0.081:
// 4.5 * 0.018 = 0.081.
double rec709Encode(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v < 0.018 ? 4.5 * v : 1.099 * std::pow(v, 0.45) - 0.099;
}

// Below a code value of about 0.1505 the result is negative light, down to -0.0564 at 0 and under.
// The square-root and power pieces meet at about 0.01. Callers clip negatives only after the gamut
// matrix, which needs the signed values.
double appleLogLinear(double p) {
    if (p >= 0.20855531595464202) return std::pow(2.0, (p - 0.69336945) / 0.08550479) - 0.00964052;
    if (p <= 0) return -0.05641088;
    return std::sqrt(p / 47.28711236) - 0.05641088;
}

// Shortest decimal text that reads back to the same double, always with a
// fractional part ("0.0", "1.5", "-0.3").
std::string decimalText(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // 5 becomes "5.0". Text with an exponent, and "inf" or "nan" (caught by the n), is left as it
    // is.
    std::string s(buf, ec == std::errc() ? end : buf);
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

// The cubes made so far, by key, in the render context.
struct CubeCache {
    std::mutex lock;
    // The cubes are const once stored, and shared, so a caller can go on reading one after the
    // cache has dropped it.
    std::map<std::string, std::shared_ptr<const std::vector<float>>> cubes;
};

}  // namespace

// cameraLog() searches this list, so a log absent from it cannot be found by name. A new log also
// needs its name in rawValue(), a curve in sceneLight() and an entry in cameraMatrices().
const std::array<SourceColor::CameraLog, 6>& SourceColor::allCameraLogs() {
    static const std::array<CameraLog, 6> all = {CameraLog::canonLog3, CameraLog::canonLog2,     CameraLog::sonySLog3,
                                                 CameraLog::panasonicVLog, CameraLog::fujiFLog2, CameraLog::nikonNLog};
    return all;
}

// These names are read back by cameraLog() and form part of the cube keys, so two logs must not
// share one.
std::string_view SourceColor::rawValue(CameraLog log) {
    switch (log) {
        case CameraLog::canonLog3: return "canonLog3";
        case CameraLog::canonLog2: return "canonLog2";
        case CameraLog::sonySLog3: return "sonySLog3";
        case CameraLog::panasonicVLog: return "panasonicVLog";
        case CameraLog::fujiFLog2: return "fujiFLog2";
        case CameraLog::nikonNLog: return "nikonNLog";
    }
    return {};
}

// The match is exact and case-sensitive; an unknown name gives no value.
std::optional<SourceColor::CameraLog> SourceColor::cameraLog(std::string_view raw) {
    for (CameraLog log : allCameraLogs())
        if (rawValue(log) == raw) return log;
    return std::nullopt;
}

// The exposure, in stops, is kept as given and limited only in cameraToRec709(). Exposures of 70
// and 80 therefore get separate keys but equal cubes.
SourceColor SourceColor::camera(CameraLog log, double exposure) {
    SourceColor c(Kind::camera);
    c.log_ = log;
    c.exposure_ = exposure;
    return c;
}

// A log tag takes precedence over the transfer function, which is consulted only when no tag names
// a known log.
SourceColor SourceColor::of(const av::TrackInfo* track) {
    if (!track) return standard();
    for (const auto& [key, value] : track->tags) {
        std::string k = key;
        std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::string name = "logtransferfunction";
        // The key must be the name itself or end in it after a dot: "a.b.LogTransferFunction"
        // matches, "myLogTransferFunction" does not.
        bool matches = k == name || (k.size() > name.size() && k.compare(k.size() - name.size(), name.size(), name) == 0 &&
                                     k[k.size() - name.size() - 1] == '.');
        if (!matches) continue;
        std::string v = value;
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // "apple-log2" contains "apple-log" too, so this test admits both versions and the next
        // one separates them.
        if (v.find("apple-log") != std::string::npos) {
            bool second = v.find("wide-gamut") != std::string::npos || v.find("apple-log2") != std::string::npos;
            return second ? appleLog2() : appleLog();
        }
        // The first matching key settles the tag search, even when its value is not recognised.
        break;
    }
    if (track->color.transfer == av::TransferFunction::hlg) return hlg();
    if (track->color.transfer == av::TransferFunction::pq) return pq();
    return standard();
}

// HDR sources ask the reader for 8-bit Rec. 709 frames; the others return no overrides, leaving
// the reader's defaults in force.
av::VideoReadOverrides SourceColor::readSettings() const {
    if (!isHDR()) return {};
    return {av::PixelFormat::bgra8, av::ColorTags::rec709()};
}

// The alternative for keeping HLG: 16-bit float frames still tagged HLG, with no reduction to Rec.
// 709.
av::VideoReadOverrides SourceColor::hlgReadSettings() {
    return {av::PixelFormat::rgba16f, av::ColorTags::hlg2020()};
}

const Matrix3& SourceColor::rec2020To709() {
    static const Matrix3 m = av::gamutConversion(av::kRec2020Primaries, av::kRec709Primaries);
    return m;
}

const Matrix3& SourceColor::wideGamutTo709() {
    static const Matrix3 m = av::gamutConversion(kAppleWideGamut, av::kRec709Primaries);
    return m;
}

// Built once on first use; initialisation of a local static is thread-safe. cameraToRec709() reads
// it with at(), which throws for a log that has no entry.
const std::map<SourceColor::CameraLog, Matrix3>& SourceColor::cameraMatrices() {
    static const std::map<CameraLog, Matrix3> matrices = [] {
        std::map<CameraLog, Matrix3> m;
        Matrix3 cinema = av::gamutConversion(kCinemaGamut, av::kRec709Primaries);
        m[CameraLog::canonLog3] = cinema;
        m[CameraLog::canonLog2] = cinema;
        m[CameraLog::sonySLog3] = av::gamutConversion(kSGamut3Cine, av::kRec709Primaries);
        m[CameraLog::panasonicVLog] = av::gamutConversion(kVGamut, av::kRec709Primaries);
        m[CameraLog::fujiFLog2] = rec2020To709();
        m[CameraLog::nikonNLog] = rec2020To709();
        return m;
    }();
    return matrices;
}

double SourceColor::sceneLight(CameraLog log, double x) {
    // The signal x runs from 0 to 1, so 0 becomes code 64 and 1 becomes 940. The curves below
    // differ in their input: some take x, some the code value a, some its fraction b of 1023.
    const double a = x * 876.0 + 64.0;  // 10-bit legal-range code value
    const double b = a / 1023.0;
    switch (log) {
        case CameraLog::canonLog3: {
            double r;
            // The two outer pieces mirror each other around a straight middle part, which crosses
            // zero at x = 0.12512219; darker signals give negative light.
            if (x < 0.097465473) r = -(std::pow(10.0, (0.12783901 - x) / 0.36726845) - 1) / 14.98325;
            else if (x <= 0.15277891) r = (x - 0.12512219) / 1.9754798;
            else r = (std::pow(10.0, (x - 0.12240537) / 0.36726845) - 1) / 14.98325;
            return r * 0.9;
        }
        case CameraLog::canonLog2: {
            double r = x < 0.092864125 ? -(std::pow(10.0, (0.035388128 - x) / 0.281863093) - 1) / 87.09937546
                                       : (std::pow(10.0, (x - 0.035388128) / 0.281863093) - 1) / 87.09937546;
            return r * 0.9;
        }
        case CameraLog::sonySLog3:
            // Code 420 (x about 0.406) gives 0.19 - 0.01 = 0.18, middle grey. Code 95 gives zero,
            // and lower codes go negative.
            return a >= 171.2102946929 ? std::pow(10.0, (a - 420) / 261.5) * 0.19 - 0.01
                                       : (a - 95) * 0.01125 / (171.2102946929 - 95);
        case CameraLog::panasonicVLog:
            return b < 0.181 ? (b - 0.125) / 5.6 : std::pow(10.0, (b - 0.598206) / 0.241514) - 0.00873;
        case CameraLog::fujiFLog2:
            return b >= 0.100686685 ? (std::pow(10.0, (b - 0.384316) / 0.245281) - 0.064829) / 5.555556
                                    : (b - 0.092864) / 8.799461;
        case CameraLog::nikonNLog:
            // The pieces meet near 0.33 at code 452, and code 619 gives exactly 1.
            return a < 452 ? std::pow(a / 650.0, 3.0) - 0.0075 : std::exp((a - 619) / 150.0);
    }
    return x;
}

std::array<double, 3> SourceColor::cameraToRec709(CameraLog log, const std::array<double, 3>& rgb, double exposure) {
    // Past 64 stops the picture no longer changes, and the gain must stay
    // finite: an infinite one makes a black channel not a number.
    const double k = std::pow(2.0, std::clamp(exposure, -64.0, 64.0));
    // Exposure is a gain on linear light, so it has to come after the curve and before the
    // roll-off: one stop doubles the light.
    std::array<double, 3> linear = {sceneLight(log, rgb[0]) * k, sceneLight(log, rgb[1]) * k, sceneLight(log, rgb[2]) * k};
    std::array<double, 3> out = transformed(cameraMatrices().at(log), linear);
    constexpr double knee = 0.7, room = 1 - knee;
    for (double& v : out) {
        // The gamut matrix can push saturated colours below zero in a channel.
        v = std::max(v, 0.0);
        // Values above the knee bend smoothly towards 1 instead of clipping: 1.0 becomes 0.7 + 0.3
        // * (1 - 1/e), about 0.89. The slope at the knee is 1, so no edge shows there. Each
        // channel bends on its own, so bright colours drift towards white.
        if (v > knee) v = knee + room * (1 - std::exp(-(v - knee) / room));
        v = rec709Encode(v);
    }
    return out;
}

// Every kind except camera is decoded with the appleLogLinear() curve here, so cube() turns away
// kinds without a key before calling this.
std::array<double, 3> SourceColor::convert(const std::array<double, 3>& rgb) const {
    if (kind_ == Kind::camera) return cameraToRec709(log_, rgb, exposure_);
    std::array<double, 3> linear = {appleLogLinear(rgb[0]), appleLogLinear(rgb[1]), appleLogLinear(rgb[2])};
    std::array<double, 3> out = transformed(kind_ == Kind::appleLog2 ? wideGamutTo709() : rec2020To709(), linear);
    for (double& v : out) v = std::max(v, 0.0);
    constexpr double w = 0.9;
    double m = std::max({out[0], out[1], out[2]});
    if (m > w) {
        // One factor, taken from the largest channel, scales all three and so keeps their ratios,
        // unlike the per-channel knee for cameras. Linear (2, 1, 0.5) becomes about (1, 0.5,
        // 0.25).
        double scale = (w + (1 - w) * (1 - std::exp(-(m - w) / (1 - w)))) / m;
        for (double& v : out) v *= scale;
    }
    for (double& v : out) v = rec709Encode(v);
    return out;
}

std::string SourceColor::cubeKey() const {
    switch (kind_) {
        case Kind::appleLog: return "log";
        case Kind::appleLog2: return "log2";
        // The exposure is part of the key because it is baked into the cube, for example
        // "camera.sonySLog3.1.5". The "camera." prefix is what the clearing in cube() looks for.
        case Kind::camera: return "camera." + std::string(rawValue(log_)) + "." + decimalText(exposure_);
        default: return {};
    }
}

std::shared_ptr<const std::vector<float>> SourceColor::cube(RenderContext& context) const {
    std::string key = cubeKey();
    if (key.empty()) return nullptr;
    auto& cache = context.cache<CubeCache>();
    // Held while building, so a second caller for the same key waits and
    // then finds the cube instead of building it again.
    std::lock_guard lock(cache.lock);
    if (auto it = cache.cubes.find(key); it != cache.cubes.end()) return it->second;
    // Each exposure makes a new cube, so changing it would fill the cache without end. The check
    // runs before inserting: a 13th cube still fits, and the next new key clears every camera cube
    // first. The "log" and "log2" cubes stay.
    if (cache.cubes.size() > static_cast<std::size_t>(kCubeLimit)) {
        for (auto it = cache.cubes.begin(); it != cache.cubes.end();) {
            if (it->first.rfind("camera.", 0) == 0) it = cache.cubes.erase(it);
            else ++it;
        }
    }
    constexpr int n = kCubeDimension;
    auto data = std::make_shared<std::vector<float>>(static_cast<std::size_t>(n) * n * n * 4);
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                auto c = convert({r / double(n - 1), g / double(n - 1), b / double(n - 1)});
                // Red varies fastest, then green, then blue, with four floats per entry: a step in
                // red moves 4 floats, a step in green 4 * n.
                float* p = data->data() + ((static_cast<std::size_t>(b) * n + g) * n + r) * 4;
                p[0] = static_cast<float>(c[0]);
                p[1] = static_cast<float>(c[1]);
                p[2] = static_cast<float>(c[2]);
                p[3] = 1.0f;
            }
    cache.cubes[key] = data;
    return data;
}

std::size_t SourceColor::cachedCubeCount(RenderContext& context) {
    auto& cache = context.cache<CubeCache>();
    std::lock_guard lock(cache.lock);
    return cache.cubes.size();
}

// The key has to be spelled as cubeKey() writes it. Like the other cache calls, this waits while a
// cube is being built.
bool SourceColor::hasCachedCube(RenderContext& context, const std::string& key) {
    auto& cache = context.cache<CubeCache>();
    std::lock_guard lock(cache.lock);
    return cache.cubes.count(key) != 0;
}

void SourceColor::clearCubeCache(RenderContext& context) {
    auto& cache = context.cache<CubeCache>();
    std::lock_guard lock(cache.lock);
    cache.cubes.clear();
}

av::FramePtr SourceColor::toRec709(RenderContext& context, const av::FramePtr& image) const {
    auto c = cube(context);
    // The same frame is returned, not a copy, when there is no cube to apply.
    if (!c || !image) return image;
    return applyCube(image, qf::image::ColorCube{kCubeDimension, c});
}

namespace {

// Handles rows y0 up to but not including y1. Any format other than bgra8 is read as four 16-bit
// halves per pixel in RGBA order.
void cubeRows(const av::VideoFrame& in, av::VideoFrame& out, const image::ColorCube& cube, int y0, int y1) {
    const bool eight = in.format() == av::PixelFormat::bgra8;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* s8 = in.row(y);
        const auto* s16 = reinterpret_cast<const std::uint16_t*>(in.row(y));
        std::uint8_t* d8 = out.row(y);
        auto* d16 = reinterpret_cast<std::uint16_t*>(out.row(y));
        for (int x = 0; x < in.width(); ++x) {
            if (eight) {
                // Bytes lie in blue, green, red order while the cube takes red first, hence the
                // swapped indices here and on writing.
                const auto res = cube.sample(s8[4 * x + 2] / 255.0f, s8[4 * x + 1] / 255.0f, s8[4 * x + 0] / 255.0f);
                // Adding 0.5 rounds to the nearest byte, as the cast alone would cut off the
                // fraction: 0.5 gives 128.
                auto q = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
                d8[4 * x + 0] = q(res[2]);
                d8[4 * x + 1] = q(res[1]);
                d8[4 * x + 2] = q(res[0]);
                d8[4 * x + 3] = s8[4 * x + 3];
            } else {
                const auto res = cube.sample(av::halfToFloat(s16[4 * x + 0]), av::halfToFloat(s16[4 * x + 1]),
                                             av::halfToFloat(s16[4 * x + 2]));
                d16[4 * x + 0] = av::floatToHalf(res[0]);
                d16[4 * x + 1] = av::floatToHalf(res[1]);
                d16[4 * x + 2] = av::floatToHalf(res[2]);
                // Alpha is copied bit for bit; the cube changes colour only.
                d16[4 * x + 3] = s16[4 * x + 3];
            }
        }
    }
}

}  // namespace

// The frame must not be null. The input stays unmodified, and timing is carried over so the result
// takes its place in the stream. The output is tagged Rec. 709 whatever the input's tag, so the
// cube has to produce Rec. 709 values.
av::FramePtr applyCube(const av::FramePtr& frame, const image::ColorCube& cube) {
    auto out = av::VideoFrame::allocate(frame->width(), frame->height(), frame->format());
    out->pts = frame->pts;
    out->time = frame->time;
    out->color = av::ColorTags::rec709();
    image::parallelRows(frame->height(), frame->width(), [&](int y0, int y1) { cubeRows(*frame, *out, cube, y0, y1); });
    return out;
}

}  // namespace qf
