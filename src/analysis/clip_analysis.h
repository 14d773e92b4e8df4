#pragma once

// What a video or a still image looks like over time: brightness, sharpness,
// movement, colourfulness and faces of up to about sixty frames, so planners
// find a clip's good moments without looking at pixels. Cached per file
// version, beside the music analyses.

#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>
#include <QString>

#include "model/media_asset.h"
#include "platform/core/json_coding.h"

namespace qf {

namespace vision {
class FaceDetector;
}

struct ClipAnalysis {
    struct Sample {
        double time = 0;       // the media time the frame was asked for; 0 for a still
        double luma = 0;       // 0…1
        double sharpness = 0;  // variance of the Laplacian, grey levels squared
        double motion = 0;     // 0…1, mean absolute difference from the frame before
        double color = 0;      // 0…1.5, colourfulness
        int faces = 0;
        std::optional<double> aesthetic;
        std::optional<bool> utility;

        void encode(json::ObjectWriter& w) const;
        static Sample decode(const json::ObjectReader& r);
        friend bool operator==(const Sample&, const Sample&) = default;
    };

    double duration = 0;  // 5.0 for a still image
    std::optional<json::Date> created;
    std::vector<Sample> samples;  // time order; never empty in a result of clip()

    void encode(json::ObjectWriter& w) const;
    static ClipAnalysis decode(const json::ObjectReader& r);
    friend bool operator==(const ClipAnalysis&, const ClipAnalysis&) = default;
};

struct MusicAnalysis;

// Media analysis operations; a namespace, it keeps no state between calls.
// Every operation that reads media blocks: call it from a worker thread
// (never from the main thread, never from inside a blocking-work job, since
// it queues its own measuring there and waits for it).
struct MediaAnalyzer {
    // Measures one frame after another, remembering the last grey picture.
    struct FrameMeasure {
        static constexpr int kGreyWidth = 160, kGreyHeight = 90;
        static constexpr int kColorWidth = 48, kColorHeight = 27;
        std::optional<std::vector<std::uint8_t>> previous;  // 14,400 grey bytes

        // The frame's measures with faces 0 and no aesthetics; none when the
        // picture is empty (previous then stays as it was).
        std::optional<ClipAnalysis::Sample> sample(const QImage& image, double time);
    };

    // The cached analysis, or a fresh measurement written to the cache;
    // none when the file cannot be measured (nothing is cached then).
    // Kind image is measured as a still; video and audio as a video, its
    // decoder and scaler on `decoderThreads` threads each (one suits files
    // analysed several at a time).
    static std::optional<ClipAnalysis> clip(const QString& path, MediaKind kind, int decoderThreads = 1);
    // "<name>-<hash>-<kind>-v<version>.json" in folder(); the hash covers
    // the path, size and modification date (not the file number).
    static QString cacheURL(const QString& path, const QString& kind, int version = 2);
    // "Analysis" in the app data folder, created on every use.
    static QString folder();
    // The times a video of this duration is sampled at.
    static std::vector<double> sampleTimes(double duration);
    // Faces not tiny: boxes whose normalised area is above 0.004.
    static int faces(vision::FaceDetector& detector, const QImage& image);

    // Music analysis: see music_analysis.h.
    static std::optional<MusicAnalysis> music(const QString& path);
    static std::optional<std::vector<float>> readMono(const QString& path, int rate);
    static std::optional<MusicAnalysis> beats(const std::vector<float>& samples, double rate);

private:
    static std::optional<ClipAnalysis> photo(const QString& path);
    static std::optional<ClipAnalysis> video(const QString& path, int decoderThreads);
    static std::pair<std::optional<double>, std::optional<bool>> aesthetics(const QImage& image);
};

// The file's creation date in the file system, when it has one.
std::optional<json::Date> fileCreationDate(const QString& path);

}  // namespace qf
