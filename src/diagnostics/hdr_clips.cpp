/*
 * Writes a short grey movie whose column levels come from a caller's function, and reads movies
 * back as a transfer tag or as luma levels at chosen points. The two halves meet through the file
 * path alone: a clip is made first, then measured. A failed read gives empty values rather than an
 * error message.
 */
#include "diagnostics/hdr_clips.h"

#include <QFile>

#include "platform/av/luma_plane.h"
#include "platform/av/media_writer.h"
#include "platform/image/frame.h"

namespace qf {

bool SelfTest::makeTestClip(const QString& path, bool hlg, const std::function<double(int)>& value) {
    constexpr int kWidth = 640, kHeight = 360, kFrames = 30;
    // Removing the earlier clip first means that a failed open cannot leave an old one to be
    // measured in its place.
    QFile::remove(path);
    av::VideoEncoding video;
    video.codec = av::VideoEncoding::Codec::hevc;
    video.width = kWidth;
    video.height = kHeight;
    video.frameNumerator = 1;
    video.frameDenominator = 30;
    video.bitRate = 20'000'000;  // near-lossless for flat columns
    video.keyFrameInterval = 30;
    video.hdr = hlg;
    std::string error;
    auto writer = av::MediaWriter::open(path.toStdString(), av::Container::mov, video, std::nullopt, false, &error);
    if (!writer) return false;
    // One row of levels at half precision, as a half-float picture holds them.
    std::vector<float> row(kWidth);
    for (int x = 0; x < kWidth; ++x)
        row[x] = image::halfToFloat(image::floatToHalf(static_cast<float>(value(x))));
    image::Frame picture = image::Frame::make(kWidth, kHeight, image::PixelFormat::rgbaF32);
    // The rows are identical, so a sample depends on its x alone and the height chosen for it does
    // not matter.
    for (int y = 0; y < kHeight; ++y) {
        float* p = picture.rowAs<float>(y);
        for (int x = 0; x < kWidth; ++x) {
            p[4 * x] = p[4 * x + 1] = p[4 * x + 2] = row[x];
            p[4 * x + 3] = 1;
        }
    }
    for (int f = 0; f < kFrames; ++f)
        if (!writer->appendVideo(picture, &error)) return false;
    return writer->finish(&error);
}

std::optional<std::string> SelfTest::transferName(av::TransferFunction transfer) {
    switch (transfer) {
    case av::TransferFunction::bt709: return "ITU_R_709_2";
    case av::TransferFunction::hlg: return "ITU_R_2100_HLG";
    case av::TransferFunction::pq: return "SMPTE_ST_2084_PQ";
    // A missing tag and an unknown curve both give none, as does a file without video.
    case av::TransferFunction::unspecified:
    case av::TransferFunction::other: break;
    }
    return std::nullopt;
}

std::optional<std::string> SelfTest::transferFunction(const QString& path) {
    const auto file = av::MediaFile::open(path.toStdString());
    if (!file) return std::nullopt;
    const av::TrackInfo* track = file->firstTrack(av::MediaType::video);
    if (!track) return std::nullopt;
    return transferName(track->color.transfer);
}

std::vector<std::optional<double>> SelfTest::lumaSamples(const QString& path, double time,
                                                         const std::vector<std::pair<int, int>>& points) {
    // Results keep the order of the points. A point outside the picture leaves its own entry empty
    // without shifting the others.
    std::vector<std::optional<double>> out(points.size());
    const auto plane = av::readLumaPlane(av::MediaFile::open(path.toStdString()), time);
    if (!plane) return out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto [x, y] = points[i];
        if (x < 0 || y < 0 || x >= plane->width || y >= plane->height) continue;
        // Ten-bit video range puts 0 at code 64 and 1 at code 940, so code 502 gives 438 / 876 =
        // 0.5. Levels beyond that range are not clamped.
        out[i] = (plane->code(x, y) - 64) / 876.0;
    }
    return out;
}

}  // namespace qf
