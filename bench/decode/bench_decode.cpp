// Decoding 10 s of 1080p H.264 to BGRA through the media layer, forwards and
// backwards, beside the ffmpeg program decoding the same file to raw BGRA.

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "ffmpeg_peer.h"
#include "platform/av/video_reader.h"
#include "source/reverse_frames.h"

namespace {

using qf::bench::best;
using qf::bench::Clock;
using qf::bench::msSince;
using qf::bench::report;
using qf::bench::runFfmpeg;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString input = dir.filePath("input.mp4");
    // A camera-like file: 1 s groups of pictures with B-frames.
    if (!runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=10", "-c:v", "libx264", "-preset", "veryfast", "-crf", "20",
                    "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", input})) {
        std::fprintf(stderr, "bench_decode: ffmpeg could not make the input\n");
        return 1;
    }
    auto file = qf::av::MediaFile::open(input.toStdString());
    if (!file || !file->firstTrack(qf::av::MediaType::video)) {
        std::fprintf(stderr, "bench_decode: the input does not open\n");
        return 1;
    }
    const qf::av::TrackInfo& track = *file->firstTrack(qf::av::MediaType::video);
    // Rounded, not cut off, because a duration held as a double can land just under the whole: 10
    // s at 30 fps must give 300, not 299.
    const int frameCount = static_cast<int>(std::lround(track.timeRange.duration * track.nominalFrameRate));

    // Writing BGRA to /dev/null keeps the pixel conversion in the peer's time but leaves the disk
    // out. Starting the process is timed as well.
    const double peer = best(3, [&] {
        auto t = Clock::now();
        runFfmpeg({"-i", input, "-f", "rawvideo", "-pix_fmt", "bgra", "-y", "/dev/null"});
        return msSince(t);
    });

    int forwardFrames = 0;
    // The reader is opened inside the timed part, as the peer opens its file too. The count starts
    // again each round, so the check at the end sees the last round's frames.
    const double forward = best(3, [&] {
        auto t = Clock::now();
        auto reader = qf::av::VideoReader::open(file, track.index, qf::av::TimeRange::toEnd(0), {});
        forwardFrames = 0;
        while (reader && reader->next()) ++forwardFrames;
        return msSince(t);
    });
    report("decode_forward", forward, peer);

    int backwardFrames = 0;
    const double backward = best(2, [&] {
        auto t = Clock::now();
        // A new object each round, so no round starts with frames the one before had kept. The
        // times asked for are the ends of frames: k = 300 asks before 10 s and k = 1 before 1/30
        // s.
        auto frames = qf::ReverseFrames::make(file, track.index, track.width, track.height, false);
        backwardFrames = 0;
        // Every frame once, last first, as a reversed clip plays them.
        for (int k = frameCount; k >= 1; --k)
            if (frames->frameBefore(k / track.nominalFrameRate, 1920)) ++backwardFrames;
        return msSince(t);
    });
    // The peer is the same forward decode as above, so this ratio is the cost of going backwards
    // against plain decoding.
    report("decode_backward", backward, peer);

    if (forwardFrames != frameCount || backwardFrames != frameCount)
        std::fprintf(stderr, "bench_decode: expected %d frames, got %d forwards and %d backwards\n", frameCount, forwardFrames,
                     backwardFrames);
    return 0;
}
