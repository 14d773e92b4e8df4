// The viewer's picture surface at the 1920 × 1080 preview size, with nothing
// else on screen: an edit of two 1080p clips (10 s, once at 60 fps and once
// at 30 fps) played through a real
// editor model and playback engine (sound on the null output, its clock in
// real time), the surface's own refresh timer pulling frames and the
// transport's own tick moving the playhead. Every figure is taken twice in
// one run, on the machine as it is and beside a CPU hog (see under_load.h),
// over several plays, each with its median, best and worst:
//   viewer_1080p<fps>_dropped_paints            frames of the edit that never reached the screen (goal 0;
//                                               the missing ones listed on stderr)
//   viewer_1080p<fps>_frames_painted_per_second  and viewer_1080p<fps>_refresh_rate beside it
//   viewer_1080p<fps>_refreshes_per_second
//   viewer_1080p<fps>_late_refreshes            refreshes that ran more than a refresh late (each passes over a frame)
//   viewer_1080p<fps>_engine_skipped            frames the engine passed without composing them
//   viewer_1080p<fps>_paint                     one paint of a 1080p frame
// No other program shows our edit, so there is no peer figure.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "editor/editor_environment.h"
#include "editor/editor_model.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "ffmpeg_peer.h"
#include "under_load.h"
#include "platform/core/allocator.h"
#include "platform/audio/audio_output.h"
#include "playback/audio_stream.h"
#include "playback/playback_engine.h"
#include "ui/viewer/preview_surface.h"

namespace qf {
namespace {

constexpr double kClip = 5;
constexpr int kWidth = 1920, kHeight = 1080;

constexpr int kPlays = 3;

// What one play measured.
struct Play {
    double refreshRate = 0, paintedPerSecond = 0, refreshesPerSecond = 0, dropped = 0, late = 0, skipped = 0,
           paintMs = 0;
};

bool waitFor(const std::function<bool()>& ready, int ms) {
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    return ready();
}

// Makes the two sources of the edit at this rate; none when ffmpeg fails.
std::optional<QStringList> makeSources(const QString& folder, double kFps) {
    QStringList paths;
    for (const char* source : {"testsrc2", "testsrc"}) {
        const QString path = folder + "/" + source + QString::number(kFps) + ".mp4";
        const QString input = QString("%1=size=%2x%3:rate=%4:duration=%5").arg(source).arg(kWidth).arg(kHeight).arg(kFps).arg(kClip + 1);
        if (!bench::runFfmpeg({"-f", "lavfi", "-i", input, "-c:v", "libx264", "-preset", "veryfast", "-g", "60",
                               "-pix_fmt", "yuv420p", path})) {
            std::fprintf(stderr, "BENCH FAIL could not make %s\n", qPrintable(path));
            return std::nullopt;
        }
        paths << path;
    }
    return paths;
}

std::optional<Play> playOnce(const QStringList& paths, double kFps) {
    EditorEnvironment env;
    env.launchTask = [](EditorModel&) {};
    env.makeEngine = [] {
        return std::make_unique<PlaybackEngine>(
            std::make_unique<AudioStream>(audio::makeDefaultOutput(48000, true), nullptr), nullptr);
    };
    EditorModel model("", false, env);
    std::vector<MediaAsset> assets;
    bool imported = false;
    model.library().importFiles(paths, false, [&](std::vector<MediaAsset> a) {
        assets = std::move(a);
        imported = true;
    });
    if (!waitFor([&] { return imported; }, 120000) || assets.size() != 2) {
        std::fprintf(stderr, "BENCH FAIL import\n");
        return std::nullopt;
    }
    model.mutate([&](Project& p) {
        p.width = kWidth;
        p.height = kHeight;
        p.fps = kFps;
        const Uuid v1 = p.videoTracks.get()[0].id;
        p.clips = std::vector<Clip>{
            Clip{.trackID = v1, .kind = ClipKind::video, .assetID = assets[0].id, .start = 0, .duration = kClip},
            Clip{.trackID = v1, .kind = ClipKind::video, .assetID = assets[1].id, .start = kClip, .duration = kClip}};
    });

    viewer::PreviewSurface surface(&model);
    surface.resize(kWidth, kHeight);
    surface.show();
    if (!waitFor([&] { return surface.shown() != nullptr; }, 60000)) {
        std::fprintf(stderr, "BENCH FAIL no first frame\n");
        return std::nullopt;
    }

    std::set<long> frames;
    std::uint64_t painted = 0;
    // The paused first frame stays on screen into playback until the second
    // is due: it was painted before playback started.
    if (surface.shown()) frames.insert(std::lround(surface.shown()->pts * kFps));
    surface.onPainted = [&](const av::VideoFrame& f) {
        ++painted;
        frames.insert(std::lround(f.pts * kFps));
    };
    const std::uint64_t refreshes0 = surface.refreshes();
    const std::uint64_t missed0 = surface.missedRefreshes();
    QElapsedTimer wall;
    wall.start();
    model.transport().play();
    waitFor([&] { return !model.transport().isPlaying(); }, static_cast<int>((2 * kClip + 30) * 1000));
    const double seconds = wall.nsecsElapsed() / 1e9;
    surface.onPainted = nullptr;
    const double refreshes = static_cast<double>(surface.refreshes() - refreshes0);
    const long expected = std::lround(2 * kClip * kFps);
    const long reached = static_cast<long>(std::count_if(frames.begin(), frames.end(), [&](long k) { return k >= 0 && k < expected; }));
    // Which frames never reached the screen, for whoever looks into a figure.
    std::string missing;
    for (long k = 0; k < expected; ++k)
        if (!frames.count(k)) missing += " " + std::to_string(k);
    if (!missing.empty()) std::fprintf(stderr, "BENCH NOTE 1080p%d missing frames:%s\n", static_cast<int>(kFps), missing.c_str());

    // One paint of the frame on screen, repeated.
    constexpr int kPaints = 120;
    QElapsedTimer paint;
    paint.start();
    for (int i = 0; i < kPaints; ++i) surface.repaint();
    const double paintMs = paint.nsecsElapsed() / 1e6 / kPaints;

    Play p;
    p.refreshRate = 1 / surface.refreshInterval();
    p.paintedPerSecond = painted / seconds;
    p.refreshesPerSecond = refreshes / seconds;
    p.dropped = static_cast<double>(expected - reached);
    p.late = static_cast<double>(surface.missedRefreshes() - missed0);
    p.skipped = static_cast<double>(model.transport().engine().skippedFrames());
    p.paintMs = paintMs;
    return p;
}

bool measure(const QStringList& paths, double fps, const bench::Phase& phase) {
    std::vector<Play> plays;
    for (int i = 0; i < kPlays; ++i)
        if (auto p = playOnce(paths, fps)) plays.push_back(*p);
    if (plays.empty()) return false;
    const auto of = [&](double Play::*field) {
        std::vector<double> v;
        for (const Play& p : plays) v.push_back(p.*field);
        return v;
    };
    const std::string name = "viewer_1080p" + std::to_string(static_cast<int>(fps));
    phase.figure(name + "_dropped_paints", of(&Play::dropped), "frames", 0);
    phase.figure(name + "_frames_painted_per_second", of(&Play::paintedPerSecond), "fps", std::nullopt, false);
    phase.figure(name + "_refresh_rate", of(&Play::refreshRate), "Hz", std::nullopt, false);
    phase.figure(name + "_refreshes_per_second", of(&Play::refreshesPerSecond), "Hz", std::nullopt, false);
    phase.figure(name + "_late_refreshes", of(&Play::late), "refreshes");
    phase.figure(name + "_engine_skipped", of(&Play::skipped), "frames");
    phase.figure(name + "_paint", of(&Play::paintMs), "ms");
    return static_cast<int>(plays.size()) == kPlays;
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    qf::tuneAllocator();  // as the program does, so the figures are the program's
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    // Nothing the benchmark does reaches the settings or files of the person running it.
    qputenv("XDG_CONFIG_HOME", (folder.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (folder.path() + "/data").toUtf8());
    QApplication app(argc, argv);
    const auto sources60 = qf::makeSources(folder.path(), 60);
    const auto sources30 = qf::makeSources(folder.path(), 30);
    if (!sources60 || !sources30) return 1;
    bool ok = true;
    qf::bench::Phases phases;
    phases.each([&](const qf::bench::Phase& p) {
        ok = qf::measure(*sources60, 60, p) && ok;
        ok = qf::measure(*sources30, 30, p) && ok;
    });
    return ok ? 0 : 1;
}
