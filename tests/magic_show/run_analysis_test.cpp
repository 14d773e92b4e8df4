// The local run's analysis: the song first, progress after each file, at
// most three files at once, results in the given order whatever order they
// finish in, and failures left out. The analyser is a stand-in that records
// what ran; the queue is the real worker queue.

#include <QCoreApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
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
    std::mutex lock;
    std::vector<std::string> started;
    std::atomic<int> running{0}, most{0};
    int holdMs = 0;

    Analyzer analyzer() {
        const auto enter = [this](const QString& path) {
            {
                std::lock_guard<std::mutex> g(lock);
                started.push_back(QFileInfo(path).fileName().toStdString());
            }
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // Long enough for the others to start if the queue let them.
            if (holdMs) QThread::msleep(static_cast<unsigned long>(holdMs));
            --running;
            return !QFileInfo(path).fileName().startsWith("bad");
        };
        return {[enter](const QString& path, MediaKind) -> std::optional<ClipAnalysis> {
                    if (!enter(path)) return std::nullopt;
                    return planning_test::evenClip(4);
                },
                [enter](const QString& path) -> std::optional<MusicAnalysis> {
                    if (!enter(path)) return std::nullopt;
                    return planning_test::steadySong(30, 120, 60);
                }};
    }
};

struct Outcome {
    std::vector<std::pair<int, int>> progress;
    std::optional<Analysed> result;
};

Outcome analyseAll(const std::vector<MediaAsset>& assets, const std::optional<MediaAsset>& song, WorkQueue& queue,
                   const Analyzer& analyzer) {
    Outcome o;
    analyze(assets, song, [&](int done, int total) { o.progress.emplace_back(done, total); },
            [&](Analysed a) { o.result = std::move(a); }, queue, analyzer);
    QElapsedTimer t;
    t.start();
    while (!o.result && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
    EXPECT_EQ(o.progress, (std::vector<std::pair<int, int>>{{0, 0}}));
    ASSERT_TRUE(o.result);
    EXPECT_TRUE(o.result->clips.empty());
    EXPECT_FALSE(o.result->music);
}

TEST(RunAnalysis, TheSongStartsFirstAndProgressCountsEachFile) {
    Recorder r;
    WorkQueue one("one-at-a-time", 1);
    const MediaAsset song = asset("song.m4a", MediaKind::audio, 30);
    const Outcome o = analyseAll({asset("a.mov", MediaKind::video, 4), asset("b.jpg", MediaKind::image, 0)}, song,
                                 one, r.analyzer());
    EXPECT_EQ(r.started, (std::vector<std::string>{"song.m4a", "a.mov", "b.jpg"}));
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
    WorkQueue wide("wide", 8);
    const Outcome o = analyseAll(assets, asset("bad-song.m4a", MediaKind::audio, 30), wide, r.analyzer());
    EXPECT_LE(r.most.load(), 3) << "more than three analyses ran at once";
    EXPECT_EQ(r.started.size(), 6u);
    EXPECT_EQ(o.progress.size(), 7u);
    EXPECT_EQ(o.progress.back(), std::make_pair(6, 6));
    EXPECT_EQ(names(*o.result), (std::vector<std::string>{"a.mov", "c.mov", "d.mov", "e.jpg"}));
    EXPECT_FALSE(o.result->music) << "a song whose analysis failed gives no music";
}

}  // namespace
}  // namespace qf::test
