#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/av/color_math.h"
#include "platform/av/media_file.h"
#include "platform/av/video_frame.h"
#include "platform/av/video_reader.h"
#include "platform/image/color_cube.h"
#include "source/render_context.h"

namespace qf {

// How a video source's pixels are encoded. Classified once when a file is
// probed (`of`), or chosen per clip for camera Log profiles. Not stored in
// project files.
class SourceColor {
public:
    enum class Kind { camera, standard, hlg, pq, appleLog, appleLog2 };

    // A camera maker's Log curve with its gamut. The raw values are the case
    // names.
    enum class CameraLog { canonLog3, canonLog2, sonySLog3, panasonicVLog, fujiFLog2, nikonNLog };
    static const std::array<CameraLog, 6>& allCameraLogs();
    static std::string_view rawValue(CameraLog log);
    // Exactly one of the six raw values, else none.
    static std::optional<CameraLog> cameraLog(std::string_view rawValue);

    // One Log-encoded component (0…1 as decoded) to linear scene light.
    static double sceneLight(CameraLog log, double code);
    // One encoded colour of a camera profile to display-referred Rec. 709.
    static std::array<double, 3> cameraToRec709(CameraLog log, const std::array<double, 3>& rgb, double exposure);
    // Gamut-to-Rec. 709 matrices of the six profiles, built once.
    static const std::map<CameraLog, av::Matrix3>& cameraMatrices();
    static const av::Matrix3& rec2020To709();
    static const av::Matrix3& wideGamutTo709();

    SourceColor() = default;  // standard
    static SourceColor standard() { return SourceColor(Kind::standard); }
    static SourceColor hlg() { return SourceColor(Kind::hlg); }
    static SourceColor pq() { return SourceColor(Kind::pq); }
    static SourceColor appleLog() { return SourceColor(Kind::appleLog); }
    static SourceColor appleLog2() { return SourceColor(Kind::appleLog2); }
    static SourceColor camera(CameraLog log, double exposure);

    // Classification of a video track: an Apple Log curve named by the
    // track's "LogTransferFunction" tag, else HLG or PQ by its transfer
    // characteristic, else standard (also for no track).
    static SourceColor of(const av::TrackInfo* track);

    Kind kind() const { return kind_; }
    CameraLog log() const { return log_; }
    double exposure() const { return exposure_; }
    bool isHDR() const { return kind_ == Kind::hlg || kind_ == Kind::pq; }

    // Reader settings for frames of this source: HLG and PQ are delivered as
    // 8-bit Rec. 709 (converted by the media layer); nothing for the others.
    av::VideoReadOverrides readSettings() const;
    // Reading an HDR source without conversion: 16-bit float HLG BT.2020.
    static av::VideoReadOverrides hlgReadSettings();

    // A picture of this source converted to Rec. 709 through the source's
    // 64-point cube (from the context's cache); the very same frame when the
    // source needs no cube.
    av::FramePtr toRec709(RenderContext& context, const av::FramePtr& image) const;
    // One encoded colour (0…1) to display-referred Rec. 709: the function
    // the cube samples.
    std::array<double, 3> convert(const std::array<double, 3>& rgb) const;

    // The cube's cache key, or empty for a source without a cube.
    std::string cubeKey() const;
    // The source's 64³ cube (red fastest, RGBA floats), built on first use
    // and cached in the context; null for standard, HLG and PQ.
    std::shared_ptr<const std::vector<float>> cube(RenderContext& context) const;

    static constexpr int kCubeDimension = 64;
    // Cache inspection for tests.
    static std::size_t cachedCubeCount(RenderContext& context);
    static bool hasCachedCube(RenderContext& context, const std::string& key);
    static void clearCubeCache(RenderContext& context);

    friend bool operator==(const SourceColor& a, const SourceColor& b) {
        if (a.kind_ != b.kind_) return false;
        return a.kind_ != Kind::camera || (a.log_ == b.log_ && a.exposure_ == b.exposure_);
    }

private:
    explicit SourceColor(Kind k) : kind_(k) {}
    Kind kind_ = Kind::standard;
    CameraLog log_ = CameraLog::canonLog3;
    double exposure_ = 0;
};

// Applies a cube to a decoded picture (straight alpha, which is kept) through
// the picture layer's trilinear sampler. Returns a new frame of the same
// format and size.
av::FramePtr applyCube(const av::FramePtr& frame, const image::ColorCube& cube);

}  // namespace qf
