// Edit steps and live changes on a 10,000-clip project, and the memory the
// 200-snapshot undo history holds next to one project.
//
//   BENCH editor_mutate <µs per step>
//   BENCH editor_live_change <µs per change>
//   BENCH editor_history_rss ours=<MiB> peer=<one project MiB> ratio=<ours/peer>
//
// Each step moves one clip, as a drag or a nudge does. A second history line
// measures steps that change only a track (the clip list stays shared).

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/scheduler.h"
#include "platform/core/allocator.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "platform/core/worker_pool.h"
#include "editor_bench.h"

namespace {

using namespace qf;

constexpr int kClips = 10000;
constexpr int kSteps = 1000;

// Resident memory now, in MiB, after returning freed heap to the system.
double residentMiB() {
    settleHeapReserve();
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

Project bigProject() {
    Project p;
    std::vector<MediaAsset> assets;
    for (int i = 0; i < 100; ++i)
        assets.push_back(MediaAsset{.path = "/media/clip" + std::to_string(i) + ".mov", .name = "clip",
                                    .kind = MediaKind::video, .duration = 60, .width = 1920, .height = 1080,
                                    .fps = 30, .hasAudio = true});
    std::vector<Clip> clips;
    clips.reserve(kClips);
    for (int i = 0; i < kClips; ++i) {
        const auto track = static_cast<std::size_t>(i % 2);
        clips.push_back(Clip{.trackID = p.videoTracks[track].id, .kind = ClipKind::video,
                             .assetID = assets[static_cast<std::size_t>(i % 100)].id, .start = (i / 2) * 2.0,
                             .duration = 2, .sourceStart = 1});
    }
    p.assets = std::move(assets);
    p.clips = std::move(clips);
    return p;
}

double microsecondsPer(std::chrono::steady_clock::duration d, int n) {
    return std::chrono::duration<double, std::micro>(d).count() / n;
}

}  // namespace

int main(int argc, char** argv) {
    qf::tuneAllocator();  // as the program does, so the figures are the program's
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    bench::EditorBench bench(folder.path(), "bench_editor");

    // One project on its own.
    const double base = residentMiB();
    auto project = std::make_unique<Project>(bigProject());
    const double oneProject = residentMiB() - base;

    // Steps that change one track: every snapshot shares the clip list.
    double trackHistory = 0;
    {
        auto m = bench.model(*project);
        for (int i = 0; i < kSteps; ++i) {
            m->mutate([i](Project& p) { p.audioTracks.at(0).gainDB = -(i % 50) - 1.0; });
            bench.clock.runDue();
        }
        trackHistory = residentMiB() - base;
    }
    // What the closed tab's background work handed back is delivered (and
    // dropped) on the main loop's next turn, as in the app, before the next
    // history is measured.
    WorkerPool::shared().waitForIdle();
    QCoreApplication::sendPostedEvents();

    // Steps that move one clip each.
    double clipHistory = 0;
    double mutateMicros = 0;
    double liveMicros = 0;
    {
        auto m = bench.model(*project);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) {
            const auto index = static_cast<std::size_t>((i * 37) % kClips);
            m->mutate([index](Project& p) { p.clips.at(index).sourceStart += 0.5; });
            bench.clock.runDue();
            // The playback rebuild of a long cut is prepared on a worker and
            // handed back through the main loop: deliver it as the app does,
            // so what the engine holds is counted with the history.
            QCoreApplication::sendPostedEvents();
        }
        mutateMicros = microsecondsPer(std::chrono::steady_clock::now() - start, kSteps);
        // The last rebuild applied, and what it replaced freed (on a worker).
        for (int settle = 0; settle < 2; ++settle) {
            WorkerPool::shared().waitForIdle();
            QCoreApplication::sendPostedEvents();
            bench.clock.runDue();
        }
        WorkerPool::shared().waitForIdle();
        clipHistory = residentMiB() - base;
        if (m->history().undoStack().size() != DocumentHistory::kUndoLimit)
            std::fprintf(stderr, "history not capped\n");

        const auto liveStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) {
            m->history().live(false, [i](Project& p) { p.clips.at(0).start = 0.001 * (i + 1); });
            bench.clock.runDue();
        }
        m->history().commitLive();
        liveMicros = microsecondsPer(std::chrono::steady_clock::now() - liveStart, kSteps);
    }

    std::printf("BENCH editor_mutate %.1fus\n", mutateMicros);
    std::printf("BENCH editor_live_change %.1fus\n", liveMicros);
    std::printf("BENCH editor_history_rss ours=%.1fMiB peer=%.1fMiB ratio=%.2f\n", clipHistory, oneProject,
                clipHistory / oneProject);
    std::printf("BENCH editor_history_rss_track_steps ours=%.1fMiB peer=%.1fMiB ratio=%.2f\n", trackHistory,
                oneProject, trackHistory / oneProject);
    setAppDataDirForTesting({});
    setAppConfigDirForTesting({});
    return 0;
}
