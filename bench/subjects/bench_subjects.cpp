// Following a subject through 20 s of 1080p video at the smart mask's matte
// size (640 × 360): reading, splitting into foreground instances, following
// and storing every matte, as a multiple of real time, beside the ffmpeg
// program decoding the same file to the same size and doing nothing else.

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "analysis/subject_mattes.h"
#include "analysis/subject_tracker.h"
#include "ffmpeg_peer.h"
#include "platform/av/media_file.h"

namespace {

using qf::bench::best;
using qf::bench::Clock;
using qf::bench::runFfmpeg;
using qf::bench::secondsSince;

constexpr double kSeconds = 20;
constexpr int kWidth = 640;
constexpr int kHeight = 360;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    // A bright ball wandering over a textured ground.
    const QString video = dir.filePath("ball.mp4");
    // The patch is 240 pixels wide and high, and its corner stays within 200 to 1400 across and
    // 120 to 720 down, so it never leaves the picture. The noise changes from frame to frame, so
    // the ground is not a still one.
    if (!runFfmpeg({"-f", "lavfi", "-i", QString("color=c=0x203040:s=1920x1080:r=30:d=%1").arg(kSeconds), "-f", "lavfi",
                    "-i", QString("color=c=0xF0E0C0:s=240x240:r=30:d=%1").arg(kSeconds), "-filter_complex",
                    "[0]noise=alls=8:allf=t[g];[g][1]overlay=x='800+600*sin(t/2)':y='420+300*cos(t/3)'", "-c:v",
                    "libx264", "-preset", "veryfast", "-crf", "20", "-g", "30", "-pix_fmt", "yuv420p", video})) {
        std::fprintf(stderr, "bench_subjects: ffmpeg could not make the video\n");
        return 1;
    }
    const auto file = qf::av::MediaFile::open(video.toStdString());
    if (!file || !file->firstTrack(qf::av::MediaType::video)) {
        std::fprintf(stderr, "bench_subjects: the video does not open\n");
        return 1;
    }
    const int track = file->firstTrack(qf::av::MediaType::video)->index;

    int lost = 0;
    // Each run gets its own tracker, store and random id, made before the clock starts. The folder
    // is shared between runs, and the new id keeps one run's mattes apart from another's.
    const double ours = best(2, [&] {
        qf::SubjectTracker tracker;
        qf::SubjectMattes mattes(dir.filePath("Subjects"));
        const qf::Uuid id = qf::Uuid::random();
        const auto start = Clock::now();
        auto built = mattes.begin(id, kWidth, kHeight);
        std::optional<qf::SubjectTracker::Choice> choice;
        lost = 0;
        // Ten spans of two seconds, about 60 frames each at 30 fps, so only one span's frames are
        // held at a time.
        for (double c = 0; c < kSeconds; c += 2) {
            const auto frames = tracker.read(file, track, c, c + 2, kWidth, kHeight, nullptr);
            if (!frames) break;
            for (const auto& f : *frames) {
                if (!choice) {
                    // The ball's centre in the first frame: (920, 840) of 1920 × 1080.
                    choice = tracker.chosen(f, 920.0 / 1920, 840.0 / 1080);
                } else if (auto next = tracker.follow(*choice, f)) {
                    // The next frame is followed from this newest choice, not from the first one.
                    choice = std::move(next);
                } else {
                    // The old choice is kept, so a later frame can still pick the subject up
                    // again.
                    ++lost;
                }
                // A matte is stored for a lost frame too, from the last labels found, or from an
                // empty list while nothing has been chosen yet.
                mattes.add(tracker.matte(f, choice ? choice->labels : std::vector<int>{}, kWidth, kHeight), f.time,
                           *built, id);
            }
        }
        // Inside the timed part, so closing the store counts towards our time.
        mattes.finish(*built, id, {0, kSeconds});
        return secondsSince(start);
    });
    const double peer = best(2, [&] {
        const auto start = Clock::now();
        runFfmpeg({"-i", video, "-vf", QString("fps=32,scale=%1:%2").arg(kWidth).arg(kHeight), "-pix_fmt", "bgra", "-f",
                   "null", "-"});
        return secondsSince(start);
    });
    // Speeds, not times: 4 s for ours gives 5x, 1 s for the peer 20x, and a ratio of 0.25. Above 1
    // means ours is faster.
    const double o = kSeconds / ours, p = kSeconds / peer;
    std::printf("BENCH subject_tracking ours=%.1fx peer=%.1fx ratio=%.2f\n", o, p, o / p);
    if (lost > 0) std::fprintf(stderr, "bench_subjects: the subject was lost in %d frames\n", lost);
    return 0;
}
