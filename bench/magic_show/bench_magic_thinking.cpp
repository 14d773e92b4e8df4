// One frame of the thinking overlay in its thinking stage at device scale 2:
// step() (the dot field over a 560 × 360 viewer, about 4,700 dots, drawn
// into its cached picture; scans and ghosts laid out) and the overlay
// painted over a 1280 × 800 window (dim with its hole, viewer brackets, the
// field, five scans, twenty ghosts and the hint), frame by frame at 60 Hz,
// clipped to what the frame changed as the widget's paint is.
//
//   BENCH magic_thinking_frame p50=<ms> p99=<ms> goal=4.00ms ratio=<p99 / goal>
//
// The goal is a quarter of a 60 Hz frame.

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
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "ui/timeline/timeline_canvas.h"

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
    setAppDataDirForTesting(folder.filePath("data"));
    setAppConfigDirForTesting(folder.filePath("config"));
    Defaults defaults(folder.filePath("config/defaults.json"));
    ManualScheduler clock;
    EditorEnvironment env;
    env.scheduler = &clock;
    env.defaults = &defaults;
    env.arguments = {"bench_magic_thinking", "--selftest"};  // no timers, nothing remembered

    EditorModel model("bench", false, env);
    clock.runDue();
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
    std::vector<double> wall, cpu, stepping, painting;
    std::size_t dots = 0, mostScans = 0;
    int next = 0;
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
        mostScans = std::max(mostScans, overlay->scans().size());
    }
    const double s = show::thinking::dotSpacing(560, 360);
    for (double y = s / 2; y < 360; y += s)
        for (double x = s / 2; x < 560; x += s) ++dots;
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::sort(stepping.begin(), stepping.end());
    std::sort(painting.begin(), painting.end());
    auto at = [](const std::vector<double>& v, double q) { return v[std::min(v.size() - 1, std::size_t(q * v.size()))]; };
    const double p99 = at(wall, 0.99);
    std::printf("BENCH magic_thinking_frame p50=%.2fms p99=%.2fms goal=4.00ms ratio=%.2f (thread cpu p50=%.2fms "
                "p99=%.2fms; step p50=%.2fms, paint p50=%.2fms; %zu frames at scale %.0f, %zu dots, %zu ghosts, %zu scans, "
                "field %.2f)\n",
                at(wall, 0.5), p99, p99 / 4.0, at(cpu, 0.5), at(cpu, 0.99), at(stepping, 0.5), at(painting, 0.5),
                wall.size(), scale, dots,
                overlay->ghosts().size(), mostScans, overlay->fieldAlpha());
    return 0;
}
