// Project file load, save, copy and compare for a project of 10,000 clips.
// The peer of loading is a plain JSON parse of the same text, so the ratio
// shows what building the records costs on top of reading the JSON.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model/project.h"

namespace {

using Clock = std::chrono::steady_clock;
using qf::json::Json;

// The best of several runs, in microseconds: the least disturbed one.
double bestMicros(int runs, const std::function<void()>& work) {
    // Larger than any real time, so the first run always replaces it.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return best;
}

qf::Project makeProject(int clipCount) {
    qf::Project p;
    // Twenty assets share a day folder, so asset 45 lies in "day 2".
    for (int i = 0; i < 200; ++i)
        p.assets.push_back(
            qf::MediaAsset{.path = "/media/shoot/day " + std::to_string(i / 20) + "/clip " + std::to_string(i) + ".mov",
                           .relativePath = "../media/clip " + std::to_string(i) + ".mov",
                           .name = "clip " + std::to_string(i),
                           .kind = qf::MediaKind::video,
                           .duration = 30.0 + i,
                           .width = 1920,
                           .height = 1080,
                           .fps = 29.97,
                           .hasAudio = true});
    auto& clips = p.clips;
    clips.reserve(clipCount);
    for (int i = 0; i < clipCount; ++i) {
        const qf::MediaAsset& asset = p.assets[i % 200];
        bool sound = i % 2 == 1;
        // Odd clips are sound; even ones alternate between the second and first video track. A new
        // Project must therefore already have two video tracks and one audio track. Clips come in
        // pairs with one start: 6 and 7 both begin at 3 * 2.5 = 7.5 s.
        qf::Clip c{.trackID = sound ? p.audioTracks[0].id : p.videoTracks[i % 4 == 0 ? 1 : 0].id,
                   .kind = sound ? qf::ClipKind::audio : qf::ClipKind::video,
                   .assetID = asset.id,
                   .start = (i / 2) * 2.5,
                   .duration = 2.5,
                   .sourceStart = (i % 7) * 0.75,
                   .fadeIn = i % 5 == 0 ? 0.25 : 0,
                   .gainDB = sound ? -3.0 : 0.0};
        // 10, 6 and 8 are all even, so transitions, grades and transforms fall on video clips
        // only. Of 10,000 clips, 1,000 get a transition.
        if (i % 10 == 0) c.transitionIn = qf::Transition{.kind = qf::TransitionKind::dissolve, .duration = 0.5};
        if (i % 6 == 0) {
            qf::ColorGrade grade;
            grade.look = "Warm";
            grade.exposure = 0.3;
            c.grade = grade;
        }
        if (i % 8 == 0) c.transform = qf::ClipTransform{.scale = 1.2, .x = 0.05, .y = 0};
        clips.push_back(std::move(c));
    }
    // The markers need a vector in place before the loop can push through the arrow.
    p.markers = qf::CowVector<qf::Marker>{};
    for (int i = 0; i < 50; ++i)
        p.markers->push_back(
            qf::Marker{.time = i * 10.0, .name = "Beat " + std::to_string(i), .tint = qf::Marker::Tint::red});
    return p;
}

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    // mkdtemp writes the chosen name over the six X's, so it needs a writable string, and the path
    // is read from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "qf-bench-model-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    const fs::path file = dir / "bench.room";

    const qf::Project project = makeProject(10000);
    const int runs = 7;

    std::string text;
    // The time covers building the JSON, formatting it and writing it. The stream is a temporary,
    // closed at the end of its statement, so the file is complete before loading starts. The text
    // is kept for the size figure.
    double save = bestMicros(runs, [&] {
        text = qf::json::toJson(project).dump(2);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    });

    qf::Project loaded;
    // Reading and parsing the file is timed here and in the peer alike, which leaves the building
    // of the records as the difference.
    double load = bestMicros(runs, [&] { loaded = qf::json::fromJson<qf::Project>(Json::parse(readFile(file))); });
    std::size_t peerSize = 0;
    // Adding up the sizes puts each parse result to use, and the exit code checks the sum.
    double peer = bestMicros(runs, [&] { peerSize += Json::parse(readFile(file)).size(); });
    // The loaded project must equal the saved one before it can serve in the deep comparison
    // below, where an early mismatch would cut the work short.
    if (!(loaded == project)) {
        std::fprintf(stderr, "bench_model: the loaded project differs from the saved one\n");
        return 1;
    }

    qf::Project copy = project;
    // Copying and comparing with a copy get 700 runs instead of 7, as a single one may be too
    // short to time well.
    double copyTime = bestMicros(runs * 100, [&] { copy = project; });
    bool same = false;
    double compareShared = bestMicros(runs * 100, [&] { same = copy == project; });
    // A project loaded separately shares no storage: every clip is compared.
    double compareDeep = bestMicros(runs, [&] { same = same && loaded == project; });
    // This flag carries both comparisons: the deep one runs only if the shared one held, so a
    // false from either ends the program before any figure is printed.
    if (!same) return 1;

    // Times are held in microseconds, hence the division for milliseconds. A load of 90 ms against
    // a parse of 60 ms prints 1.50, so half the parse time again went into the records.
    std::fprintf(stderr, "BENCH model_load ours=%.2fms peer=%.2fms ratio=%.2f\n", load / 1000, peer / 1000,
                 load / peer);
    std::fprintf(stderr, "BENCH model_save %.2fms\n", save / 1000);
    std::fprintf(stderr, "BENCH model_copy %.3fus\n", copyTime);
    std::fprintf(stderr, "BENCH model_compare %.3fus\n", compareShared);
    std::fprintf(stderr, "BENCH model_compare_deep %.2fus\n", compareDeep);
    std::fprintf(stderr, "BENCH model_file_size %.2fMB\n", text.size() / 1e6);
    fs::remove_all(dir);
    return peerSize > 0 ? 0 : 1;
}
