/*
 * Queues real media files on an AnalysisWarmer and judges it by its finished signal, its queue
 * state and the cache files on disk. Finished paths arrive while events are processed, so each
 * test queues work, runs the event loop until a condition holds, and then reads the paths
 * collected in order by the fixture.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "analysis/analysis_warmer.h"
#include "analysis/clip_analysis.h"
#include "analysis/music_analysis.h"
#include "analysis_environment.h"
#include "source/gate/playback_gate.h"
#include "support/media_fixtures.h"

namespace qf {
namespace {

struct WarmerFixture : ::testing::Test {
    AnalysisWarmer warmer;
    QStringList done;
    void SetUp() override {
        QObject::connect(&warmer, &AnalysisWarmer::finished, [this](const QString& p) { done << p; });
    }
    // Both halves are needed: the file being worked on is not counted as waiting, so a zero count
    // alone could still mean one is in progress.
    bool idle() { return !warmer.working() && warmer.waiting() == 0; }
};

TEST_F(WarmerFixture, EachPathOncePerRun) {
    const QString video = test::MediaFixtures::shared().ntsc();
    // The fixture file is shared between tests, so a cache may already exist; without it, the
    // check below proves that this run wrote one.
    QFile::remove(MediaAnalyzer::cacheURL(video, "clip"));
    warmer.warm(video, MediaKind::video, false);
    warmer.warm(video, MediaKind::video, false);
    ASSERT_TRUE(test::processEventsUntil([&] { return idle() && done.size() == 1; }));
    EXPECT_TRUE(QFile::exists(MediaAnalyzer::cacheURL(video, "clip")));
    warmer.warm(video, MediaKind::video, false);  // finished already: nothing
    EXPECT_TRUE(idle());

    // A song flag runs the music analysis: a one-second file gives none and
    // leaves no cache of either kind, and is not tried again.
    const QString silent = test::MediaFixtures::shared().silentMovie();
    warmer.warm(silent, MediaKind::video, true);
    ASSERT_TRUE(test::processEventsUntil([&] { return idle() && done.size() == 2; }));
    EXPECT_FALSE(QFile::exists(MediaAnalyzer::cacheURL(silent, "clip")));
    EXPECT_FALSE(QFile::exists(music::cacheURL(silent)));
    warmer.warm(silent, MediaKind::video, true);
    EXPECT_TRUE(idle());
}

TEST_F(WarmerFixture, WaitsWhileAViewerPlays) {
    PlaybackGate::beginPlayback();
    warmer.warm(test::MediaFixtures::shared().monoSound(), MediaKind::audio, true);
    warmer.warm(test::MediaFixtures::shared().soundOnly(), MediaKind::audio, true);
    // The condition never holds, so this simply runs the event loop for 300 ms, time enough for a
    // wrongly started analysis to report.
    test::processEventsUntil([] { return false; }, 300);
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(warmer.waiting(), 1u);  // the second waits behind the first
    PlaybackGate::endPlayback();
    ASSERT_TRUE(test::processEventsUntil([&] { return done.size() == 2; }));
    EXPECT_EQ(done.front(), test::MediaFixtures::shared().monoSound());
}

}  // namespace
}  // namespace qf
