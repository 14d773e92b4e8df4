#pragma once

// One JPEG an agent can look at: a grid of up to twelve labelled frames of a
// video, or a reduced copy of a photo.

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QSize>

#include "model/media_asset.h"

namespace qf {

struct ContactSheet {
    struct Result {
        QByteArray jpeg;
        std::vector<double> times;  // of the frames shown, in drawing order; empty for a photo
    };

    static constexpr int kMaxFrames = 12;
    static constexpr int kFrameSize = 360;
    static constexpr double kStallTimeout = 10.0;
    static constexpr double kEndMargin = 0.05;
    static constexpr int kPhotoSize = 768;
    static constexpr int kGap = 4;
    static constexpr int kJpegQuality = 80;

    // Blocking (decodes frames): call it from a worker thread. None for a
    // sound, a video without duration or decodable frames, or an unreadable
    // photo. Text labels need a GUI application (fonts); without one the
    // frames are drawn unlabelled.
    static std::optional<Result> make(const MediaAsset& asset, int frames,
                                      const std::optional<std::vector<double>>& around = std::nullopt);

    // The layout, kept apart from the drawing so it can be checked alone.
    static std::vector<double> times(double duration, int frames, const std::optional<std::vector<double>>& around);
    static int columns(int frameCount);
    static QSize sheetSize(int frameCount, QSize cell);
    // A cell's rectangle, top-down, for frame j.
    static QRect cell(int j, int frameCount, QSize cell, QSize sheet);
    // "%.1fs".
    static QString label(double time);
    // Draws the sheet of (time, picture) pairs; a null image when it cannot.
    static QImage draw(const std::vector<std::pair<double, QImage>>& frames);

private:
    static std::optional<QByteArray> jpeg(const QImage& image);
};

}  // namespace qf
