#pragma once

// How one export is made (container and codec, size and shape, quality,
// sound, loudness target, range) and the twelve one-click presets. Plain
// values with no state: usable from any thread. Every number here is read by
// the export run, the job, the queue, the export window and the agents'
// export tool alike, so they are defined once, here.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QSize>

#include "model/project.h"

namespace qf {

struct ExportSettings {
    enum class Format { mp4, wav, fcpxml };
    enum class Codec { h264, hevc, proRes };
    enum class Quality { master, high, web };
    enum class Shape { original, vertical, square, portrait };

    Format format = Format::mp4;
    // The requested frame height; for shapes other than original, the short
    // side (the width). None: the size follows from the project.
    std::optional<int> height{};
    Codec codec = Codec::h264;
    Quality quality = Quality::high;
    bool includeAudio = true;
    // Integrated loudness target in LUFS; none: the sound is exported as mixed.
    std::optional<double> loudness{};
    Shape shape = Shape::original;
    // The centre of interest in unit coordinates, used when the output's
    // shape differs from the project's.
    QPointF reframe{0.5, 0.5};
    bool rangeOnly = false;

    friend bool operator==(const ExportSettings&, const ExportSettings&) = default;

    // The project actually exported: with rangeOnly and a range of at least
    // one frame, only that stretch of the timeline, moved to begin at 0.
    Project output(const Project& project) const;
    // The output frame size in pixels, both sides even and at least 2.
    QSize renderSize(const Project& project) const;
    // The average video bit rate in bits per second.
    long long videoBitrate(QSize size, double fps) const;
    // The AAC bit rate of an H.264 or HEVC movie's sound.
    int audioBitrate() const;
    // "mp4", "mov", "wav" or "fcpxml".
    std::string fileExtension() const;
    // Whether the written file carries sound at all.
    bool carriesSound() const { return format == Format::wav || (format == Format::mp4 && includeAudio); }
    // Key frames every round(2 × fps) frames; the encoder expects round(fps).
    static int keyFrameInterval(double fps);
};

// The raw texts of the enumerations (their identity for lookup from text).
std::string rawText(ExportSettings::Format value);
std::string rawText(ExportSettings::Codec value);
std::string rawText(ExportSettings::Quality value);
std::string rawText(ExportSettings::Shape value);
std::optional<ExportSettings::Format> formatNamed(const std::string& text);
std::optional<ExportSettings::Codec> codecNamed(const std::string& text);
std::optional<ExportSettings::Quality> qualityNamed(const std::string& text);
std::optional<ExportSettings::Shape> shapeNamed(const std::string& text);

class ExportPreset {
public:
    enum Value {
        h264Master,
        h265Master,
        proRes,
        youtube1080,
        youtube1440,
        youtube2160,
        vimeo1080,
        vimeo2160,
        tiktok1080,
        tiktok720,
        finalCut,
        audioOnly,
    };

    constexpr ExportPreset(Value value) : value_(value) {}  // NOLINT: a preset is its case
    constexpr operator Value() const { return value_; }     // NOLINT

    // Every preset, in the presets list's order.
    static const std::vector<ExportPreset>& allCases();
    // The preset whose raw text this is, or none.
    static std::optional<ExportPreset> named(const std::string& rawValue);

    std::string rawValue() const;
    std::string id() const { return rawValue(); }
    std::string title() const;
    // The preset's settings for a project: the defaults with the preset's changes.
    ExportSettings settings(const Project& project) const;

    // The presets list's rows: an optional group title and its presets.
    static const std::vector<std::pair<std::optional<std::string>, std::vector<ExportPreset>>>& groups();
    // The 20 × 20 badge of a preset, or of custom settings for none; made
    // once per preset and kept (call on the main thread).
    static QImage icon(std::optional<ExportPreset> preset);

private:
    Value value_;
};

}  // namespace qf
