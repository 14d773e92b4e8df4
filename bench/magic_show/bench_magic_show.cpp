// One frame of the Magic show: step() on a 1,000-clip project with a
// 200-task plan in a 1920 × 1080 editor window (the project rebuilt from the
// plan's base with every started edit, handed over as the live edit, the
// timeline marks, and the overlay painted with up to 64 cursors and four
// colour cards), frame by frame through the whole show at 60 Hz. One round
// is one whole show from the same project; its figure is the p99 of its
// frames.
//
// Every figure is taken twice, on the machine as it is and beside a CPU hog
// (`stress-ng --cpu 4` on four of the processors), through the shared
// harness: the median, best and worst over the rounds of each round's p99,
// against the goal of half a 60 Hz frame, and what the machine was doing.
//
//   BENCH magic_show_step_p99 [quiet|loaded] median=<ms> best=<ms> worst=<ms> rounds=<n> goal=<=8.00ms met|NOT MET | machine busy …
//   BENCH magic_show_step_p50 [quiet|loaded] median=<ms> best=<ms> worst=<ms> rounds=<n> | machine busy …
//   BENCH magic_show_step_cpu_p99 [quiet|loaded] … (the thread's own processor time per frame)
//   magic show [quiet|loaded]: <frames> frames a round, up to <n> cursors and <n> cards at once
//
// The thread's own processor time is printed beside the wall time, as a
// busy machine says more of its neighbours than of the code.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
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
#include "magic/magic_show.h"
#include "magic/show/show_player.h"
#include "under_load.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "ui/timeline/timeline_canvas.h"
#include "editor_bench.h"

namespace {

using namespace qf;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kTimeline = 400;

Project bigCut() {
    Project p;
    for (int i = 0; i < 20; ++i)
        p.assets.push_back(MediaAsset{.path = "/media/clip" + std::to_string(i) + ".mov",
                                      .name = "Clip " + std::to_string(i), .kind = MediaKind::video, .duration = 60,
                                      .width = 1920, .height = 1080, .fps = 30, .hasAudio = true});
    std::vector<Clip> clips;
    for (int i = 0; i < 250; ++i) {
        const double start = i * 2.0;
        const auto& asset = p.assets[std::size_t(i % 20)];
        const Uuid link = Uuid::random();
        clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = asset.id,
                             .start = start, .duration = 2, .sourceStart = 5, .linkID = link});
        Clip upper{.trackID = p.videoTracks[1].id, .kind = ClipKind::solid, .start = start, .duration = 2};
        clips.push_back(upper);
        clips.push_back(Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = asset.id,
                             .start = start, .duration = 2, .sourceStart = 5, .linkID = link});
        clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = asset.id,
                             .start = start, .duration = 2, .fadeIn = 0.3, .fadeOut = 0.3, .gainDB = -3});
    }
    p.clips = std::move(clips);
    return p;
}

// 200 independent tasks of every timed kind over the first minute of the
// cut, four of whose clips get a look and a grade (four cards).
MagicPlan bigPlan(const Project& base) {
    MagicPlan plan{base, {}};
    std::vector<Uuid> picture;
    for (const Clip& c : base.clips)
        if (c.kind == ClipKind::video) picture.push_back(c.id);
    for (int i = 0; i < 200; ++i) {
        const Clip& c = base.clips[std::size_t((i * 4) % 240)];
        std::optional<MagicEdit> e;
        switch (i % 8) {
        case 0: e = MagicEdit::gain(c.id, c.gainDB, c.gainDB - 4); break;
        case 1: e = MagicEdit::fadeIn(c.id, 0.4); break;
        case 2: e = MagicEdit::fadeOut(c.id, 0.4); break;
        case 3: e = MagicEdit::trimTail({c.id}, c.start + c.duration, c.start + c.duration - 0.3); break;
        case 4: e = MagicEdit::transition(c.id, Transition{TransitionKind::dissolve, 0.4}); break;
        case 5: e = MagicEdit::look(picture[std::size_t((i / 8) % 4)], "Warm film"); break;
        case 6: e = MagicEdit::grade(picture[std::size_t((i / 8) % 4)], MagicGradeKey::contrast, 10); break;
        default: e = MagicEdit::gain(c.id, c.gainDB, c.gainDB + 2); break;
        }
        // Mostly independent work, so every cursor is out at once.
        plan.tasks.push_back(MagicTask{std::move(*e), {}, (i % 25) * 0.08});
    }
    return plan;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    bench::EditorBench editor(folder.path(), "bench_magic_show");
    ManualScheduler& clock = editor.clock;
    const auto held = editor.model(bigCut());
    EditorModel& model = *held;

    QWidget window;
    window.resize(kWidth, kHeight);
    auto* canvas = new TimelineCanvas(model, &window);
    canvas->setGeometry(0, kHeight - kTimeline, kWidth, kTimeline);
    window.show();
    QCoreApplication::processEvents();

    const Project cut = bigCut();
    struct Round {
        double p50 = 0, p99 = 0, cpu99 = 0;
        std::size_t frames = 0;
        int cursors = 0, cards = 0;
    };
    auto at = [](const std::vector<double>& v, double q) { return v[std::min(v.size() - 1, std::size_t(q * v.size()))]; };
    // One whole show from the same cut.
    auto playOnce = [&]() -> std::optional<Round> {
        model.history().load(cut, std::nullopt, false);
        clock.runDue();
        QCoreApplication::processEvents();
        if (!MagicShow::play(model, bigPlan(model.project()), {})) return std::nullopt;
        auto* show = dynamic_cast<show::ShowPlayer*>(MagicShow::current());
        QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> wall, cpu;
        Round r;
        while (MagicShow::current() == show && show) {
            const double c0 = threadCpuMs();
            const auto start = std::chrono::steady_clock::now();
            clock.advance(1.0 / 60);  // one frame: step() on the display timer
            if (MagicShow::current() == show) {
                QPainter p(&target);
                show->paint(p);
            }
            wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            cpu.push_back(threadCpuMs() - c0);
            if (MagicShow::current() == show) {
                int cursors = 0, cards = 0;
                for (const auto& a : show->agents()) cursors += a.cursor.hidden ? 0 : 1;
                for (const auto& [id, card] : show->cards()) cards += card.record.opacity > 0 ? 1 : 0;
                r.cursors = std::max(r.cursors, cursors);
                r.cards = std::max(r.cards, cards);
            }
        }
        // The finished show lets go on the next turns.
        clock.advance(1.0);
        QCoreApplication::processEvents();
        if (wall.empty()) return std::nullopt;
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        r.p50 = at(wall, 0.5);
        r.p99 = at(wall, 0.99);
        r.cpu99 = at(cpu, 0.99);
        r.frames = wall.size();
        return r;
    };

    constexpr int kRounds = 7;
    bool refused = false;
    qf::bench::Phases phases;
    phases.each([&](const qf::bench::Phase& phase) {
        std::vector<double> p99, p50, cpu99;
        std::size_t frames = 0;
        int cursors = 0, cards = 0;
        for (int round = 0; round < kRounds && !refused; ++round) {
            const auto r = playOnce();
            if (!r) {
                refused = true;
                break;
            }
            p99.push_back(r->p99);
            p50.push_back(r->p50);
            cpu99.push_back(r->cpu99);
            frames = r->frames;
            cursors = std::max(cursors, r->cursors);
            cards = std::max(cards, r->cards);
        }
        if (refused) return;
        phase.figure("magic_show_step_p99", p99, "ms", 8.0);
        phase.figure("magic_show_step_p50", p50, "ms");
        phase.figure("magic_show_step_cpu_p99", cpu99, "ms");
        std::printf("magic show [%s]: %zu frames a round, up to %d cursors and %d cards at once\n",
                    phase.name().c_str(), frames, cursors, cards);
        std::fflush(stdout);
    });
    if (refused) {
        std::fprintf(stderr, "bench_magic_show: the show was refused\n");
        return 1;
    }
    return 0;
}
