// Painting the timeline: the full draw pass of a 1,000-clip timeline into a
// 1920 × 400 canvas, at the default zoom and zoomed out to show every clip,
// and a scroll by one screen (the pass drawn again at the next screen's
// place), averaged over the whole timeline.
//
//   BENCH timeline_full_paint <ms per paint>          (80 points per second)
//   BENCH timeline_full_paint_all_clips <ms per paint> (the whole cut in view)
//   BENCH timeline_scroll_screen <ms per screen>
//
// The cut: four tracks of 250 clips of 2 s each (picture, titles, solids and
// stills on the video tracks; sound with fades on the audio tracks), a
// dissolve on every tenth cut, a marker every 10 s and an in/out range.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/scheduler.h"
#include "editor/timeline_view_state.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "ui/timeline/timeline_canvas.h"
#include "editor_bench.h"

namespace {

using namespace qf;

constexpr int kClips = 1000;
constexpr int kWidth = 1920;
constexpr int kHeight = 400;

Project bigCut() {
    Project p;
    std::vector<MediaAsset> assets;
    for (int i = 0; i < 20; ++i)
        assets.push_back(MediaAsset{.path = "/media/clip" + std::to_string(i) + ".mov", .name = "Clip " + std::to_string(i),
                                    .kind = MediaKind::video, .duration = 60, .width = 1920, .height = 1080,
                                    .fps = 30, .hasAudio = true});
    std::vector<Clip> clips;
    clips.reserve(kClips);
    const int perTrack = kClips / 4;
    for (int i = 0; i < perTrack; ++i) {
        const double start = i * 2.0;
        const auto& asset = assets[static_cast<std::size_t>(i % 20)];
        const Uuid link = Uuid::random();
        Clip picture{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = asset.id, .start = start,
                     .duration = 2, .sourceStart = 5, .linkID = link};
        if (i % 10 == 5) picture.transitionIn = Transition{TransitionKind::dissolve, 0.5};
        clips.push_back(picture);
        Clip upper{.trackID = p.videoTracks[1].id, .start = start, .duration = 2};
        switch (i % 3) {
            case 0: upper.kind = ClipKind::text; upper.text.string = "Title " + std::to_string(i); break;
            case 1: upper.kind = ClipKind::solid; upper.fadeIn = 0.5; break;
            default: upper.kind = ClipKind::image; upper.assetID = asset.id; break;
        }
        clips.push_back(upper);
        clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = asset.id, .start = start,
                             .duration = 2, .sourceStart = 5, .linkID = link});
        clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = asset.id, .start = start,
                             .duration = 2, .fadeIn = 0.3, .fadeOut = 0.3, .gainDB = -3});
    }
    std::vector<Marker> markers;
    for (int t = 5; t < perTrack * 2; t += 10) markers.push_back(Marker{.time = static_cast<double>(t), .name = "M"});
    p.assets = std::move(assets);
    p.clips = std::move(clips);
    p.markers = std::move(markers);
    p.inPoint = 3;
    p.outPoint = perTrack * 2.0 - 3;
    return p;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Timings {
    std::vector<double> wall;  // milliseconds per call, sorted
    std::vector<double> cpu;   // the painting thread's own processor time
};

template <class F>
Timings timings(int rounds, F&& run) {
    Timings t;
    for (int i = 0; i < rounds; ++i) {
        const double cpu = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        run(i);
        t.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        t.cpu.push_back(threadCpuMs() - cpu);
    }
    std::sort(t.wall.begin(), t.wall.end());
    std::sort(t.cpu.begin(), t.cpu.end());
    return t;
}

// The median wall time, with the fastest and the painting thread's own
// processor time beside it: on a busy machine those say more of the code
// than of the neighbours.
void report(const char* name, const Timings& t) {
    if (t.wall.empty()) return;
    std::printf("BENCH %s %.2fms (fastest %.2fms, thread cpu %.2fms, %zu paints)\n", name, t.wall[t.wall.size() / 2],
                t.wall.front(), t.cpu[t.cpu.size() / 2], t.wall.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    bench::EditorBench editor(folder.path(), "bench_timeline");
    const auto held = editor.model(bigCut());
    EditorModel& model = *held;

    TimelineCanvas canvas(model);
    canvas.resize(kWidth, kHeight);
    model.view().setView(80.0, 0.0, 0.0, 62.0);
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter p(&target);
        canvas.draw(p);
    };

    // Warm up fonts and caches.
    for (int i = 0; i < 5; ++i) paint();

    constexpr int kRounds = 60;
    const auto defaultZoom = timings(kRounds, [&](int) { paint(); });

    const double duration = model.project().duration();
    model.view().setView((kWidth - 80) / duration, 0.0, std::nullopt, std::nullopt);
    paint();
    const auto allClips = timings(kRounds, [&](int) { paint(); });

    // Scrolling screen by screen through the cut at the default zoom: each
    // step moves the view one screen on and draws it.
    model.view().setView(80.0, 0.0, std::nullopt, std::nullopt);
    paint();
    const int screens = static_cast<int>(duration * 80 / kWidth) - 1;
    const auto scroll = timings(screens, [&](int i) {
        model.view().setView(std::nullopt, (i + 1) * static_cast<double>(kWidth), std::nullopt, std::nullopt);
        paint();
    });

    report("timeline_full_paint", defaultZoom);
    report("timeline_full_paint_all_clips", allClips);
    report("timeline_scroll_screen", scroll);
    return 0;
}
