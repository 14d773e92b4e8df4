// The local run's analysis: the song first, then the costliest files (by
// their size on disk; one costing more than an even share decodes on two
// threads), progress after each file, at most three files at once, results
// in the given order whatever order they finish in, and failures left out.
// The analyser is a stand-in that records what ran; the queue is the real
// worker queue.

#include <QCoreApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "../magic_planning/planning_fixtures.h"
#include "magic/show/local_run.h"
#include "platform/core/worker_pool.h"

namespace qf::test {
namespace {

using namespace show::run;
using planning_test::asset;

// Records the files it was asked for, in the order they started, how many
// ran at once at most, and fails the files named "bad…".
struct Recorder {
    // Guards `started` and `threads`, which the callbacks write from the queue's workers. The
    // tests read both without it, but only once `analyseAll` has returned.
    std::mutex lock;
    std::vector<std::string> started;
    std::map<std::string, int> threads;  // each clip's decoding threads
    // `most` is the highest value `running` has reached. Both are atomic because they change
    // outside `lock`; holding it there would make the analyses take turns and hide any overlap.
    std::atomic<int> running{0}, most{0};
    int holdMs = 0;

    // The callbacks keep a pointer to this recorder, so it has to outlive the run that uses them.
    Analyzer analyzer() {
        const auto enter = [this](const QString& path) {
            {
                std::lock_guard<std::mutex> g(lock);
                started.push_back(QFileInfo(path).fileName().toStdString());
            }
            // The pre-increment gives this worker's own count, itself included, so a lone analysis
            // records 1.
            const int now = ++running;
            // Raises `most` to `now` unless another worker got there first. A failed exchange
            // reloads `seen`: with `now` at 2 and `most` just raised to 3, the loop ends and
            // leaves the 3 alone.
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // Long enough for the others to start if the queue let them.
            if (holdMs) QThread::msleep(static_cast<unsigned long>(holdMs));
            --running;
            return !QFileInfo(path).fileName().startsWith("bad");
        };
        return {[this, enter](const QString& path, MediaKind, int decoding) -> std::optional<ClipAnalysis> {
                    {
                        // Noted before `enter`, so a clip that fails still has its thread count.
                        // The inner scope matters too: `enter` takes the same mutex, which is not
                        // recursive, and would deadlock if it were still held.
                        std::lock_guard<std::mutex> g(lock);
                        threads[QFileInfo(path).fileName().toStdString()] = decoding;
                    }
                    if (!enter(path)) return std::nullopt;
                    return planning_test::evenClip(4);
                },
                [enter](const QString& path) -> std::optional<MusicAnalysis> {
                    // The music callback is given no thread count, so a song shows up in `started`
                    // but not in `threads`.
                    if (!enter(path)) return std::nullopt;
                    return planning_test::steadySong(30, 120, 60);
                }};
    }
};

struct Outcome {
    std::vector<std::pair<int, int>> progress;
    std::optional<Analysed> result;
};

// Turns the asynchronous run into a plain call by pumping the event loop until the result arrives
// or a minute passes. Both callbacks write to the local `o` without a lock, so this relies on them
// arriving on the calling thread.
Outcome analyseAll(const std::vector<MediaAsset>& assets, const std::optional<MediaAsset>& song, WorkQueue& queue,
                   const Analyzer& analyzer) {
    Outcome o;
    analyze(assets, song, [&](int done, int total) { o.progress.emplace_back(done, total); },
            [&](Analysed a) { o.result = std::move(a); }, queue, analyzer);
    QElapsedTimer t;
    t.start();
    while (!o.result && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns an `Outcome`.
    EXPECT_TRUE(o.result) << "the analysis never finished";
    return o;
}

std::vector<std::string> names(const Analysed& a) {
    std::vector<std::string> out;
    for (const auto& [asset, analysis] : a.clips) out.push_back(asset.name);
    return out;
}

TEST(RunAnalysis, NothingToAnalyseReportsOnceAndReturnsNothing) {
    Recorder r;
    const Outcome o = analyseAll({}, std::nullopt, analysisQueue(), r.analyzer());
    // With no files there is still one report, 0 of 0.
    EXPECT_EQ(o.progress, (std::vector<std::pair<int, int>>{{0, 0}}));
    ASSERT_TRUE(o.result);
    EXPECT_TRUE(o.result->clips.empty());
    EXPECT_FALSE(o.result->music);
}

TEST(RunAnalysis, TheSongStartsFirstAndProgressCountsEachFile) {
    Recorder r;
    // A single lane makes the start order repeatable, so `started` can be compared exactly.
    WorkQueue one("one-at-a-time", 1);
    const MediaAsset song = asset("song.m4a", MediaKind::audio, 30);
    const Outcome o = analyseAll({asset("a.mov", MediaKind::video, 4), asset("b.jpg", MediaKind::image, 0)}, song,
                                 one, r.analyzer());
    EXPECT_EQ(r.started, (std::vector<std::string>{"song.m4a", "a.mov", "b.jpg"}));
    // Four reports for three files: one before any work, then one after each file.
    EXPECT_EQ(o.progress, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    ASSERT_TRUE(o.result->music);
    EXPECT_EQ(o.result->music->first.name, "song.m4a");
    EXPECT_EQ(o.result->music->second.bpm, 120);
    EXPECT_EQ(names(*o.result), (std::vector<std::string>{"a.mov", "b.jpg"}));
}

TEST(RunAnalysis, AtMostThreeAtOnceInTheGivenOrderWithFailuresLeftOut) {
    Recorder r;
    r.holdMs = 40;
    std::vector<MediaAsset> assets;
    for (const char* name : {"a.mov", "bad1.mov", "c.mov", "d.mov", "e.jpg"})
        assets.push_back(asset(name, name[4] == 'j' ? MediaKind::image : MediaKind::video, 4));
    // Eight lanes, more than the six files, so the queue itself would let them all overlap and the
    // limit of three has to come from `analyze`.
    WorkQueue wide("wide", 8);
    const Outcome o = analyseAll(assets, asset("bad-song.m4a", MediaKind::audio, 30), wide, r.analyzer());
    // An upper bound only: a busy machine may overlap fewer.
    EXPECT_LE(r.most.load(), 3) << "more than three analyses ran at once";
    EXPECT_EQ(r.started.size(), 6u);
    // The opening report and one for each of the six files; the two failures count as done, or
    // progress would stop at 4 of 6.
    EXPECT_EQ(o.progress.size(), 7u);
    EXPECT_EQ(o.progress.back(), std::make_pair(6, 6));
    EXPECT_EQ(names(*o.result), (std::vector<std::string>{"a.mov", "c.mov", "d.mov", "e.jpg"}));
    EXPECT_FALSE(o.result->music) << "a song whose analysis failed gives no music";
}

// The result holds indices into the costs. For {2, 7, 2, 7, 0, 2} the sevens at 1 and 3 come
// first, then the twos at 0, 2 and 5, then the zero at 4.
TEST(RunAnalysis, CostliestFirstTiesInTheGivenOrder) {
    const struct {
        const char* what;
        std::vector<double> costs;
        std::vector<std::size_t> order;
    } cases[] = {
        {"none", {}, {}},
        {"one", {5}, {0}},
        {"largest last in the given order", {1, 2, 3}, {2, 1, 0}},
        {"already costliest first", {9, 4, 1}, {0, 1, 2}},
        {"all equal keep the given order", {0, 0, 0, 0}, {0, 1, 2, 3}},
        {"ties among others", {2, 7, 2, 7, 0, 2}, {1, 3, 0, 2, 5, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(analysisOrder(c.costs), c.order) << c.what;
}

// An even share is the total cost divided by the lanes, and a file must exceed it. {1, 5, 1, 1, 2}
// on three lanes gives 10 / 3, about 3.3, so only the 5 gets two threads; {2, 1, 1, 1, 1} gives
// exactly 2, so none does. On one lane the share is the whole total, which no file can exceed.
TEST(RunAnalysis, OnlyAFileCostlierThanAnEvenShareDecodesOnTwoThreads) {
    const struct {
        const char* what;
        std::vector<double> costs;
        int lanes;
        std::vector<int> threads;
    } cases[] = {
        {"none", {}, 3, {}},
        {"one file on three lanes", {5}, 3, {2}},
        {"one lane never", {9, 1, 1}, 1, {1, 1, 1}},
        {"even shares", {3, 3, 3}, 3, {1, 1, 1}},
        {"one dominant", {1, 5, 1, 1, 2}, 3, {1, 2, 1, 1, 1}},
        {"just an even share is not more", {2, 1, 1, 1, 1}, 3, {1, 1, 1, 1, 1}},
        {"two above their share", {10, 10, 1}, 3, {2, 2, 1}},
        {"two lanes", {6, 3, 2}, 2, {2, 1, 1}},
        {"nothing known", {0, 0}, 3, {1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(analysisThreads(c.costs, c.lanes), c.threads) << c.what;
}

// An unreadable file and an empty one both cost 0, so they sort last. A length of 0 means unknown
// and counts the whole file, while the hour-long video costs a twentieth of its bytes.
TEST(RunAnalysis, CostIsTheBytesTheAnalysisDecodes) {
    const struct {
        const char* what;
        MediaAsset asset;
        std::optional<std::int64_t> bytes;
        double cost;
    } cases[] = {
        {"a short video, its whole file", asset("a.mov", MediaKind::video, 20), 8'000'000, 8e6},
        {"three minutes, still read whole", asset("b.mov", MediaKind::video, 180), 90'000'000, 9e7},
        {"an hour, read around its samples", asset("c.mov", MediaKind::video, 3600), 2'000'000'000, 1e8},
        {"a video of unknown length, its whole file", asset("d.mov", MediaKind::video, 0), 500, 500},
        {"a still, its whole file", asset("e.jpg", MediaKind::image, 0), 3'000'000, 3e6},
        {"a file that could not be read", asset("f.mov", MediaKind::video, 20), std::nullopt, 0},
        {"an empty file", asset("g.mov", MediaKind::video, 20), 0, 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(analysisCost(c.asset, c.bytes), c.cost) << c.what;
}

TEST(RunAnalysis, LargestFilesStartFirstAndResultsKeepTheGivenOrder) {
    QTemporaryDir folder;
    // Files of the sizes given; a negative size makes no file.
    const auto file = [&](const char* name, MediaKind kind, int bytes) {
        MediaAsset a = asset(name, kind, kind == MediaKind::image ? 0 : 20);
        // Set even when no file is made, so "gone.mov" points at nothing and its size can't be
        // read.
        a.path = folder.filePath(name).toStdString();
        if (bytes >= 0) {
            // Leaving this block closes the file and flushes it, so its full size is on disk
            // before the run measures it.
            QFile f(folder.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(bytes, 'x'));
        }
        return a;
    };
    const std::vector<MediaAsset> assets{
        file("small.mov", MediaKind::video, 1000),      file("gone.mov", MediaKind::video, -1),
        file("still.jpg", MediaKind::image, 40'000),    file("middle.mov", MediaKind::video, 40'000),
        file("largest.mov", MediaKind::video, 300'000), file("bad-large.mov", MediaKind::video, 200'000),
    };
    // A small song still starts first.
    const MediaAsset song = file("song.wav", MediaKind::audio, 10);
    Recorder r;
    WorkQueue one("one-at-a-time", 1);
    const Outcome o = analyseAll(assets, song, one, r.analyzer());
    // By bytes: 300,000, 200,000, then the two of 40,000 in their given order, 1,000, and the
    // missing file last.
    EXPECT_EQ(r.started, (std::vector<std::string>{"song.wav", "largest.mov", "bad-large.mov", "still.jpg",
                                                   "middle.mov", "small.mov", "gone.mov"}));
    EXPECT_EQ(o.progress.back(), std::make_pair(7, 7));
    ASSERT_TRUE(o.result->music);
    // The analyser's results come back in the library's order, not the order they ran in.
    const std::vector<std::string> libraryOrder{"small.mov", "gone.mov", "still.jpg", "middle.mov", "largest.mov"};
    EXPECT_EQ(names(*o.result), libraryOrder);
    for (const auto& [name, threads] : r.threads) EXPECT_EQ(threads, 1) << name << " one at a time";

    // Three at a time, the two files costing more than a third of the bytes
    // decode on two threads each.
    Recorder wide;
    wide.holdMs = 20;
    WorkQueue three("three-at-a-time", 3);
    const Outcome w = analyseAll(assets, song, three, wide.analyzer());
    // The clips total 581,000 bytes, so a third is about 193,667: 300,000 and 200,000 are above
    // it, 40,000 is not.
    EXPECT_EQ(wide.threads, (std::map<std::string, int>{{"small.mov", 1}, {"gone.mov", 1}, {"still.jpg", 1},
                                                        {"middle.mov", 1}, {"largest.mov", 2}, {"bad-large.mov", 2}}));
    // The start order isn't compared here, since three workers may record theirs in any order.
    EXPECT_EQ(names(*w.result), libraryOrder);
}

}  // namespace
}  // namespace qf::test
