// How long the start of a Magic show holds the main loop on a long cut
// where every picture clip has a grade of its own (a look applied clip by
// clip): MagicShow::play with a one-task plan, from the call to its return,
// which begins the show. Rounds are whole shows from the same cut.
//
//   bench_magic_show_begin [graded clips = 20000] [rounds = 5]
//   BENCH magic_show_begin_<clips> median=<ms> best=<ms> | load …

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/scheduler.h"
#include "magic/magic_show.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "platform/core/worker_pool.h"
#include "ui/timeline/timeline_canvas.h"
#include "under_load.h"
#include "editor_bench.h"

namespace {

using namespace qf;

Project gradedCut(int clips) {
    Project p;
    for (int i = 0; i < 20; ++i)
        p.assets.push_back(MediaAsset{.path = "/media/clip" + std::to_string(i) + ".mov",
                                      .name = "Clip " + std::to_string(i), .kind = MediaKind::video, .duration = 60,
                                      .width = 1920, .height = 1080, .fps = 30, .hasAudio = true});
    std::vector<Clip> list;
    list.reserve(static_cast<std::size_t>(clips));
    for (int i = 0; i < clips; ++i) {
        Clip c{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = p.assets[std::size_t(i % 20)].id,
               .start = i * 2.0, .duration = 2, .sourceStart = 5};
        ColorGrade g;
        g.exposure = 0.5 + i * 1e-5;
        c.grade = g;
        list.push_back(c);
    }
    p.clips = std::move(list);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int clips = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir folder;
    bench::EditorBench editor(folder.path(), "bench_magic_show_begin");
    ManualScheduler& clock = editor.clock;
    const auto held = editor.model();
    EditorModel& model = *held;
    QWidget window;
    window.resize(1920, 1080);
    auto* canvas = new TimelineCanvas(model, &window);
    canvas->setGeometry(0, 680, 1920, 400);
    window.show();
    QCoreApplication::processEvents();

    const Project cut = gradedCut(clips);
    std::vector<double> begins;
    for (int round = 0; round < rounds; ++round) {
        model.history().load(cut, std::nullopt, false);
        clock.runDue();
        QCoreApplication::processEvents();
        const Clip& first = model.project().clips.front();
        MagicPlan plan{model.project(), {MagicTask{MagicEdit::fadeIn(first.id, 0.4), {}, 0}}};
        const auto start = std::chrono::steady_clock::now();
        if (!MagicShow::play(model, plan, {})) {
            std::fprintf(stderr, "bench_magic_show_begin: the show was refused\n");
            return 1;
        }
        begins.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Played to its end, then let go.
        for (int frame = 0; frame < 60 * 30 && MagicShow::current(); ++frame) clock.advance(1.0 / 60);
        clock.advance(1.0);
        QCoreApplication::processEvents();
        WorkerPool::shared().waitForIdle();
    }
    std::sort(begins.begin(), begins.end());
    std::printf("BENCH magic_show_begin_%d median=%.1f best=%.1f ms | load %s\n", clips, begins[begins.size() / 2],
                begins.front(), bench::loadAverages().c_str());
    return 0;
}
