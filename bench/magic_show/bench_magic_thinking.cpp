// One frame of the thinking overlay in its thinking stage at device scale 2:
// step() (the dot field over a 560 × 360 viewer, about 4,700 dots, drawn
// into its cached picture; scans and ghosts laid out) and the overlay
// painted over a 1280 × 800 window (dim with its hole, viewer brackets, the
// field, five scans, twenty ghosts and the hint), frame by frame at 60 Hz,
// clipped to what the frame changed as the widget's paint is. One round is
// 600 frames; its figure is the p99 of its frames.
//
// Every figure is taken twice, on the machine as it is and beside a CPU hog
// (`stress-ng --cpu 4` on four of the processors), through the shared
// harness: the median, best and worst over the rounds of each round's p99,
// against the goal of a quarter of a 60 Hz frame, and what the machine was
// doing.
//
//   BENCH magic_thinking_frame_p99 [quiet|loaded] median=<ms> best=<ms> worst=<ms> rounds=<n> goal=<=4.00ms met|NOT MET | machine busy …
//   BENCH magic_thinking_frame_p50 [quiet|loaded] … (and _cpu_p99, _step_p50, _paint_p50)
//   magic thinking [quiet|loaded]: <frames> frames a round at scale 2, <dots> dots, <n> ghosts, <n> scans, field <alpha>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/scheduler.h"
#include "editor/timeline_view_state.h"
#include "magic/magic_anchors.h"
#include "magic/show/thinking_math.h"
#include "magic/show/thinking_overlay.h"
#include "under_load.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "ui/timeline/timeline_canvas.h"
#include "editor_bench.h"

namespace {

using namespace qf;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kTimeline = 300;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    bench::EditorBench editor(folder.path(), "bench_magic_thinking");
    ManualScheduler& clock = editor.clock;
    const auto held = editor.model();
    EditorModel& model = *held;
    Project p;
    for (int i = 0; i < 8; ++i)
        p.assets.push_back(MediaAsset{.path = "/media/clip" + std::to_string(i) + ".mov",
                                      .name = "Clip " + std::to_string(i), .kind = MediaKind::video, .duration = 60});
    model.history().load(p, std::nullopt, false);
    clock.runDue();

    QWidget window;
    window.resize(kWidth, kHeight);
    auto* canvas = new TimelineCanvas(model, &window);
    canvas->setGeometry(0, kHeight - kTimeline, kWidth, kTimeline);
    auto* viewer = new QWidget(&window);
    viewer->setGeometry(360, 60, 560, 360);
    new MagicAnchor(QStringLiteral("viewer"), viewer);
    auto* button = new QWidget(&window);
    button->setGeometry(1100, 10, 90, 28);
    new MagicAnchor(QStringLiteral("magicButton"), button);
    auto* library = new QWidget(&window);
    library->setGeometry(10, 60, 330, 420);
    new MagicAnchor(QStringLiteral("libraryList"), library);
    for (int i = 0; i < 8; ++i) {
        auto* tile = new QWidget(library);
        tile->setGeometry(10 + (i % 3) * 105, 10 + (i / 3) * 70, 95, 60);
        new MagicAnchor(QString::fromStdString(model.project().assets[std::size_t(i)].id.toString()), tile);
    }
    window.show();
    model.view().setView(40.0, 0.0, 0.0, 62.0);
    QCoreApplication::processEvents();
    const double scale = window.devicePixelRatioF();

    auto* overlay = dynamic_cast<show::ThinkingOverlay*>(
        MagicThinking::begin(model, QStringLiteral("Local"), QColor::fromRgbF(0.95f, 0.95f, 0.95f)));
    if (!overlay) {
        std::fprintf(stderr, "bench_magic_thinking: no overlay\n");
        return 1;
    }
    // Twenty ghost clips, ten on V1 and their ten sounds.
    Project planned = model.project();
    for (int i = 0; i < 10; ++i) {
        const Uuid link = Uuid::random();
        planned.clips.push_back(Clip{.trackID = planned.videoTracks[0].id, .kind = ClipKind::video,
                                     .start = i * 2.5, .duration = 2.5, .linkID = link});
        planned.clips.push_back(Clip{.trackID = planned.audioTracks[0].id, .kind = ClipKind::audio,
                                     .start = i * 2.5, .duration = 2.5, .linkID = link});
    }
    overlay->plan(planned);
    for (int i = 0; i < 120; ++i) clock.advance(1.0 / 60);  // the field up, the ghosts drawn

    QImage target(QSize(kWidth, kHeight) * scale, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    auto at = [](const std::vector<double>& v, double q) { return v[std::min(v.size() - 1, std::size_t(q * v.size()))]; };
    struct Round {
        double p50 = 0, p99 = 0, cpu99 = 0, step50 = 0, paint50 = 0;
        std::size_t frames = 0, scans = 0;
    };
    int next = 0;
    auto roundOf = [&] {
        std::vector<double> wall, cpu, stepping, painting;
        Round r;
        for (int frame = 0; frame < 600; ++frame) {
            // Five scans sweeping (outside the timing: the agent's tool calls add them).
            while (overlay->scans().size() < 5)
                overlay->focus(model.project().assets[std::size_t(next++ % 8)].id);
            const double c0 = threadCpuMs();
            const auto start = std::chrono::steady_clock::now();
            clock.advance(1.0 / 60);  // step() on the frame timer
            const auto stepped = std::chrono::steady_clock::now();
            {
                // As the widget paints: only what the frame changed.
                QPainter painter(&target);
                painter.setClipRegion(overlay->dirty());
                overlay->paint(painter);
            }
            const auto painted = std::chrono::steady_clock::now();
            stepping.push_back(std::chrono::duration<double, std::milli>(stepped - start).count());
            painting.push_back(std::chrono::duration<double, std::milli>(painted - stepped).count());
            wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            cpu.push_back(threadCpuMs() - c0);
            r.scans = std::max(r.scans, overlay->scans().size());
        }
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        std::sort(stepping.begin(), stepping.end());
        std::sort(painting.begin(), painting.end());
        r.p50 = at(wall, 0.5);
        r.p99 = at(wall, 0.99);
        r.cpu99 = at(cpu, 0.99);
        r.step50 = at(stepping, 0.5);
        r.paint50 = at(painting, 0.5);
        r.frames = wall.size();
        return r;
    };
    std::size_t dots = 0;
    const double s = show::thinking::dotSpacing(560, 360);
    for (double y = s / 2; y < 360; y += s)
        for (double x = s / 2; x < 560; x += s) ++dots;

    constexpr int kRounds = 9;
    qf::bench::Phases phases;
    phases.each([&](const qf::bench::Phase& phase) {
        std::vector<double> p99, p50, cpu99, step50, paint50;
        std::size_t frames = 0, scans = 0;
        for (int round = 0; round < kRounds; ++round) {
            const Round r = roundOf();
            p99.push_back(r.p99);
            p50.push_back(r.p50);
            cpu99.push_back(r.cpu99);
            step50.push_back(r.step50);
            paint50.push_back(r.paint50);
            frames = r.frames;
            scans = std::max(scans, r.scans);
        }
        phase.figure("magic_thinking_frame_p99", p99, "ms", 4.0);
        phase.figure("magic_thinking_frame_p50", p50, "ms");
        phase.figure("magic_thinking_frame_cpu_p99", cpu99, "ms");
        phase.figure("magic_thinking_step_p50", step50, "ms");
        phase.figure("magic_thinking_paint_p50", paint50, "ms");
        std::printf("magic thinking [%s]: %zu frames a round at scale %.0f, %zu dots, %zu ghosts, %zu scans, field %.2f\n",
                    phase.name().c_str(), frames, scale, dots, overlay->ghosts().size(), scans, overlay->fieldAlpha());
        std::fflush(stdout);
    });
    return 0;
}
