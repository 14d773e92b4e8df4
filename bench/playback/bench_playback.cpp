// Plays 20 s of a two-track edit through the playback engine in real time,
// as the viewer does: two graded H.264 clips with a one-second dissolve on
// V1 and a tone on A1, the sound through the null output (its clock runs in
// real time), frames pulled on a 60 Hz display tick. Reports the frames
// that never reached the screen, the seek-to-first-frame latency of paused
// seeks (median and worst of 20), the CPU used while playing (percent of
// one core) and the start-of-play latency (from play on a settled paused
// picture to the first new picture on screen, median and worst of 10). Once with 1080p30 sources, once with 3840×2160 sources shown at
// the 1920 preview size. No other program plays an edit of ours, so there is
// no peer figure.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "ffmpeg_peer.h"
#include "two_clip_edit.h"
#include "media/media_store.h"
#include "platform/core/allocator.h"
#include "platform/audio/audio_output.h"
#include "playback/audio_stream.h"
#include "playback/playback_engine.h"
#include "render/composition/composition_inputs.h"

namespace qf {
namespace {

constexpr double kFps = 30;
constexpr double kLength = 20;
constexpr int kSeeks = 20;
constexpr int kStarts = 10;

struct Sizes {
    const char* name;
    int width, height;
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `ms` milliseconds.
void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

void print(const std::string& name, double value, const char* unit) {
    std::printf("BENCH %s ours=%.1f%s peer=n/a\n", name.c_str(), value, unit);
    std::fflush(stdout);
}

bool run(const Sizes& s, const QString& folder) {
    const auto sources = bench::makeSources(folder, s.width, s.height, kLength / 2 + 2);
    const QString tone = folder + "/tone.wav";
    if (!sources || !bench::runFfmpeg({"-f", "lavfi", "-i",
                                       QString("sine=frequency=440:sample_rate=48000:duration=%1").arg(kLength), "-ac",
                                       "2", "-c:a", "pcm_s16le", tone}))
        return false;

    MediaStore store;
    Project project;
    project.width = s.width;
    project.height = s.height;
    project.fps = kFps;
    const auto first = bench::openSource(store, project, sources->first, MediaKind::video);
    const auto second = bench::openSource(store, project, sources->second, MediaKind::video);
    const auto sound = bench::openSource(store, project, tone, MediaKind::audio);
    if (!first || !second || !sound) return false;
    std::vector<Clip> clips = bench::gradedDissolve(project, *first, *second, kLength / 2, kLength, bench::firstLook());
    clips.push_back(Clip{.trackID = project.audioTracks.get()[0].id, .kind = ClipKind::audio, .assetID = sound->id,
                         .start = 0, .duration = kLength});
    project.clips = clips;

    PlaybackEngine engine(std::make_unique<AudioStream>(audio::makeDefaultOutput(48000, true), nullptr), nullptr);
    engine.rebuild(project, {store, store.renderContext(), {}, nullptr}, 0, true);
    if (!engine.hasCurrentItem()) return false;
    spin(500);

    // Playback: a display tick every 1/60 s pulls the newest frame.
    std::vector<int> shown;
    QTimer display;
    display.setTimerType(Qt::PreciseTimer);
    display.setInterval(1000 / 60);
    QObject::connect(&display, &QTimer::timeout, [&] {
        engine.serviceLoop();
        if (auto f = engine.pullFrame()) shown.push_back(static_cast<int>(std::lround(f->pts * kFps)));
    });
    bool ended = false;
    engine.setOnEnded([&] { ended = true; });
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    display.start();
    engine.play(0.0);
    while (!ended && wall.elapsed() < (kLength + 10) * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    display.stop();
    const double cpu = (cpuSeconds() - cpu0) / (wall.elapsed() / 1000.0) * 100;
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    const int expected = static_cast<int>(std::lround(kLength * kFps));
    const int dropped = expected - static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](int k) { return k >= 0 && k < expected; }));

    // Seeks while paused: from a click to the first frame of the new time on screen.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(0, kLength - 1);
    std::vector<double> latencies;
    for (int i = 0; i < kSeeks; ++i) {
        const double target = std::round(anywhere(random) * kFps) / kFps;
        QElapsedTimer t;
        t.start();
        engine.seek(target, false);
        bool got = false;
        while (!got && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (auto f = engine.pullFrame()) got = std::fabs(f->pts - target) < 1.5 / kFps;
        }
        latencies.push_back(got ? t.nsecsElapsed() / 1e6 : 10000);
        spin(50);
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = (latencies[kSeeks / 2 - 1] + latencies[kSeeks / 2]) / 2;

    // Starts from a paused, settled picture: from play to the first new
    // picture on screen (the frame after the paused one).
    std::vector<double> starts;
    for (int i = 0; i < kStarts; ++i) {
        const double target = std::round(anywhere(random) * kFps) / kFps;
        engine.seek(target, false);
        QElapsedTimer settle;
        settle.start();
        bool landed = false;
        while (!landed && settle.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (auto f = engine.pullFrame()) landed = std::fabs(f->pts - target) < 0.5 / kFps;
        }
        spin(400);
        QElapsedTimer t;
        t.start();
        engine.play(std::nullopt);
        bool moved = false;
        while (!moved && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            engine.serviceLoop();
            if (auto f = engine.pullFrame()) moved = f->pts > target + 0.5 / kFps;
        }
        starts.push_back(moved ? t.nsecsElapsed() / 1e6 : 10000);
        engine.pause();
        spin(100);
    }
    for (double ms : starts) std::fprintf(stderr, "BENCH NOTE %s start %.1f ms\n", s.name, ms);
    std::sort(starts.begin(), starts.end());
    const double startMedian = (starts[kStarts / 2 - 1] + starts[kStarts / 2]) / 2;

    const std::string name = std::string("playback_") + s.name;
    print(name + "_dropped_frames", dropped, "frames");
    print(name + "_seek_first_frame_median", median, "ms");
    print(name + "_seek_first_frame_worst", latencies.back(), "ms");
    print(name + "_cpu", cpu, "%");
    print(name + "_start_first_new_frame_median", startMedian, "ms");
    print(name + "_start_first_new_frame_worst", starts.back(), "ms");
    return true;
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    qf::tuneAllocator();  // as the program does, so the figures are the program's
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    bool ok = true;
    for (const qf::Sizes& s : {qf::Sizes{"1080p", 1920, 1080}, qf::Sizes{"2160p_sources_1920_preview", 3840, 2160}})
        ok = qf::run(s, folder.path()) && ok;
    return ok ? 0 : 1;
}
