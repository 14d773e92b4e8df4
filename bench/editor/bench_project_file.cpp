// What a Save and an Open of a long project hold the main loop for, and how
// much of it is the disk: the whole command on the editor model beside its
// parts (making the text, writing it whole and synced, reading it back,
// decoding it). Media paths point nowhere, so opening finds every file
// missing as it would on another computer.
//
//   bench_project_file [clips = 30000] [rounds = 5]
//   BENCH project_save_<clips> total|encode|write median=<ms> best=<ms>
//   BENCH project_open_<clips> total|read|decode median=<ms> best=<ms>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/saved_document.h"
#include "editor/scheduler.h"
#include "platform/core/allocator.h"
#include "platform/core/app_paths.h"
#include "platform/core/defaults.h"
#include "platform/core/worker_pool.h"
#include "editor_bench.h"
#include "under_load.h"

namespace {

using namespace qf;

// Clips alternate between the first two video tracks and lie back to back on each. The integer
// division gives neighbours the same start: clips 0 and 1 at 0 s, 2 and 3 at 2 s. So 30,000 clips
// make 15,000 on each track and a timeline of 30,000 s.
Project longProject(int clipCount) {
    Project p;
    std::vector<MediaAsset> assets;
    for (int i = 0; i < 200; ++i)
        assets.push_back(MediaAsset{.path = "/nowhere/shoot/clip" + std::to_string(i) + ".mov", .name = "clip",
                                    .kind = MediaKind::video, .duration = 60, .width = 1920, .height = 1080,
                                    .fps = 30, .hasAudio = true});
    std::vector<Clip> clips;
    clips.reserve(static_cast<std::size_t>(clipCount));
    for (int i = 0; i < clipCount; ++i) {
        const auto track = static_cast<std::size_t>(i % 2);
        clips.push_back(Clip{.trackID = p.videoTracks[track].id, .kind = ClipKind::video,
                             .assetID = assets[static_cast<std::size_t>(i % 200)].id, .start = (i / 2) * 2.0,
                             .duration = 2, .sourceStart = 1});
    }
    // Moved only now, because the loop above reads the asset ids from this vector.
    p.assets = std::move(assets);
    p.clips = std::move(clips);
    return p;
}

// Runs the work once on the calling thread. Results leave through what the lambda captures, so a
// later step can use them.
double millisOf(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    qf::tuneAllocator();
    QCoreApplication app(argc, argv);
    const int clips = argc > 1 ? std::atoi(argv[1]) : 30000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir folder;
    bench::EditorBench editor(folder.path(), "bench_project_file");

    const Project project = longProject(clips);
    const QString file = folder.path() + "/long.room";
    // Keys are the command and its part with one space between, which the printing splits again.
    // With zero rounds the map stays empty, so no median is taken from an empty list.
    std::map<std::string, std::vector<double>> figures;
    for (int round = 0; round < rounds; ++round) {
        {
            // Each half of a round has its own model, made outside the timing and gone at the end
            // of its block. Saving comes first because the second half opens the file it writes.
            const auto model = editor.model(project);
            figures["save total"].push_back(millisOf([&] { model->history().saveForTest(file); }));
            QByteArray bytes;
            figures["save encode"].push_back(millisOf([&] { bytes = SavedDocument{SavedDocument::kVersion, project}.encodePretty(); }));
            // Goes to a second path, so the file the command saved is left alone for the open
            // below.
            figures["save write"].push_back(millisOf([&] { writeFileAtomically(file + ".copy", bytes); }));
            // Idle first, then the posted events: results the workers post are delivered here and
            // don't run into the next timing.
            WorkerPool::shared().waitForIdle();
            QCoreApplication::sendPostedEvents();
        }
        {
            const auto model = editor.model();
            figures["open total"].push_back(millisOf([&] { model->history().open(file); }));
            std::optional<QByteArray> bytes;
            figures["open read"].push_back(millisOf([&] { bytes = readWholeFile(file); }));
            // The decoded document is dropped within the lambda, so freeing it counts towards this
            // figure.
            figures["open decode"].push_back(millisOf([&] { (void)SavedDocument::decode(*bytes); }));
            WorkerPool::shared().waitForIdle();
            QCoreApplication::sendPostedEvents();
            editor.clock.runDue();
        }
    }
    std::printf("BENCH project_file: %d clips, %d rounds, load %s\n", clips, rounds, bench::loadAverages().c_str());
    for (auto& [what, v] : figures) {
        // Sorted, the front is the best and the middle the median: v[2] of five rounds. An even
        // number takes the upper of the two middle values.
        std::sort(v.begin(), v.end());
        const auto space = what.find(' ');
        // "save total" with 30,000 clips prints as "project_save_30000 total".
        std::printf("BENCH project_%s_%d %s median=%.1f best=%.1f ms\n", what.substr(0, space).c_str(), clips,
                    what.substr(space + 1).c_str(), v[v.size() / 2], v.front());
    }
    return 0;
}
