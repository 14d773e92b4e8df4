// Seeking to an exact frame of a 60 s 1080p H.264 file with 250-frame groups
// of pictures: 100 random frames, the time until the reader hands over the
// frame on screen, beside the ffmpeg program seeking to the same time and
// decoding one frame (which also decodes forwards from the key frame before).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "ffmpeg_peer.h"
#include "platform/av/video_reader.h"

namespace {

using qf::bench::Clock;
using qf::bench::msSince;
using qf::bench::report;
using qf::bench::runFfmpeg;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString input = dir.filePath("input.mp4");
    constexpr int kFrames = 1800;  // 60 s at 30 fps
    if (!runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=60", "-c:v", "libx264", "-preset", "veryfast", "-crf",
                    "20", "-g", "250", "-keyint_min", "250", "-sc_threshold", "0", "-bf", "2", "-pix_fmt", "yuv420p", input})) {
        std::fprintf(stderr, "bench_seek: ffmpeg could not make the input\n");
        return 1;
    }
    auto file = qf::av::MediaFile::open(input.toStdString());
    const qf::av::TrackInfo* track = file ? file->firstTrack(qf::av::MediaType::video) : nullptr;
    if (!track) {
        std::fprintf(stderr, "bench_seek: the input does not open\n");
        return 1;
    }

    std::mt19937 random(2026);
    std::uniform_int_distribution<int> pick(0, kFrames - 1);
    std::vector<double> ours, peer;
    int wrong = 0;
    for (int i = 0; i < 100; ++i) {
        const int k = pick(random);
        const double t = k / 30.0;
        // Ours and the peer take turns, so both meet the same machine load.
        auto start = Clock::now();
        auto reader = qf::av::VideoReader::open(file, track->index, qf::av::TimeRange::toEnd(t), {});
        qf::av::FramePtr frame = reader ? reader->next() : nullptr;
        ours.push_back(msSince(start));
        if (!frame || std::lround(frame->pts * 30) != k) ++wrong;

        start = Clock::now();
        runFfmpeg({"-ss", QString::number(t, 'f', 6), "-i", input, "-frames:v", "1", "-f", "null", "-"});
        peer.push_back(msSince(start));
    }
    report("seek_exact_frame_median", median(ours), median(peer));
    report("seek_exact_frame_worst", *std::max_element(ours.begin(), ours.end()), *std::max_element(peer.begin(), peer.end()));
    if (wrong) std::fprintf(stderr, "bench_seek: %d of 100 seeks gave another frame\n", wrong);
    return wrong ? 1 : 0;
}
