// The loop and scrub-and-seek measurements on a tab's model with a manual
// clock and a stand-in engine that plays at 30 frames a second: the wraps they
// see, the lines they write, the setting they put back and the positions they
// move the playhead to.

#include <algorithm>
#include <memory>

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "diagnostics/scenarios/scenario_context.h"
#include "editor_fixture.h"

namespace qf::test {
namespace {

class PlaybackScenarios : public EditorFixture {
protected:
    EditorModel& open(double seconds) {
        EditorModel& m = makeModel();
        Project p = projectWithClips(static_cast<int>(seconds / 2));
        EditorModelTestAccess::assign(m, p);
        m.transport().setNeedsRebuild();
        clock.advance(0.1);
        EXPECT_DOUBLE_EQ(engineOf().duration(), seconds);
        return m;
    }

    // The engine moves one frame every 30th of a second while it plays.
    void playFrames(RecordingEngine& engine) {
        player = clock.every(1.0 / 30, [&engine] {
            if (engine.rate() == 0) return;
            const double t = std::min(engine.currentTime() + 1.0 / 30, engine.duration());
            engine.setCurrentTime(t);
            engine.setShownTime(t);
        });
    }

    scenarios::ContextPtr context(EditorModel& m, const QStringList& arguments) {
        auto c = std::make_shared<scenarios::Context>();
        c->model = &m;
        c->args = scenarios::Arguments(QStringList{"quillframe", "--open", "P.room"} + arguments);
        c->line = [this](const QString& text) {
            lines << text;
            lineTimes.push_back(clock.mediaTime());
        };
        c->exit = [this] { exits.push_back(clock.mediaTime()); };
        return c;
    }

    QStringList tagged(const QString& pattern) const { return lines.filter(QRegularExpression(pattern)); }
    static bool matches(const QString& text, const QString& pattern) {
        return QRegularExpression(pattern).match(text).hasMatch();
    }

    Scheduler::TimerHandle player;
    QStringList lines;
    std::vector<double> lineTimes;
    std::vector<double> exits;
};

TEST_F(PlaybackScenarios, ATenSecondLoopWrapsOnceTwoSecondsInAndEnds) {
    EditorModel& m = open(10);
    RecordingEngine& engine = engineOf();
    playFrames(engine);
    defaults->set("loopPlayback", false);
    const double begun = clock.mediaTime();
    scenarios::loopTest(context(m, {"--loop-test"}));
    EXPECT_TRUE(m.transport().loop());
    clock.advance(10);

    ASSERT_EQ(exits.size(), 1u);
    // Half a second to settle, then 7.2 s of samples.
    EXPECT_NEAR(exits[0] - begun, 7.7, 0.01);
    const QStringList wraps = tagged("^LOOP wrap: ");
    ASSERT_EQ(wraps.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(matches(wraps[0], R"(^LOOP wrap: playhead 0\.0000, first frame shown 0\.0\d\d\d )"
                                  R"(\(loop start 0\.0000\)$)"))
        << wraps[0].toStdString();
    // A 30 fps picture sampled every 2 ms.
    EXPECT_TRUE(matches(tagged("^LOOP typical frame").value(0), "^LOOP typical frame 3[234] ms$"))
        << lines.join('\n').toStdString();
    const QStringList summary = tagged("^LOOP wraps=");
    ASSERT_EQ(summary.size(), 1);
    EXPECT_TRUE(matches(summary[0], R"(^LOOP wraps=1 longest gap at each: \d+ ms$)"))
        << summary[0].toStdString();
    // The wrap comes two seconds after playing starts: from 8 s to the end at 10 s.
    EXPECT_NEAR(lineTimes[lines.indexOf(wraps[0])] - (begun + 0.5), 2.0, 0.1);
    EXPECT_EQ(lines.last(), summary[0]);
    // Paused at the end, and the user's choice of no looping is back.
    EXPECT_FALSE(m.transport().isPlaying());
    EXPECT_FALSE(m.transport().loop());
    EXPECT_EQ(defaults->value("loopPlayback"), Defaults::Json(false));
}

TEST_F(PlaybackScenarios, InOutLoopsOneAndAHalfSecondsFiveTimes) {
    EditorModel& m = open(10);
    playFrames(engineOf());
    ASSERT_FALSE(defaults->has("loopPlayback"));
    const std::size_t steps = m.history().undoStack().size();
    scenarios::loopTest(context(m, {"--loop-test", "inout"}));
    clock.advance(10);

    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(m.project().inPoint, 3.0);
    EXPECT_EQ(m.project().outPoint, 4.5);
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);  // the range is one undoable edit
    const QStringList wraps = tagged("^LOOP wrap: ");
    ASSERT_EQ(wraps.size(), 5) << lines.join('\n').toStdString();
    for (const QString& w : wraps) EXPECT_TRUE(w.endsWith("(loop start 3.0000)")) << w.toStdString();
    EXPECT_TRUE(tagged("^LOOP wraps=").value(0).startsWith("LOOP wraps=5 longest gap at each: "));
    // The setting was never stored before, and is not stored after.
    EXPECT_FALSE(defaults->has("loopPlayback"));
}

TEST_F(PlaybackScenarios, NothingShownMeansNoWrapsAndNoTypicalFrame) {
    EditorModel& m = open(10);  // the engine never moves
    defaults->set("loopPlayback", true);
    scenarios::loopTest(context(m, {"--loop-test"}));
    clock.advance(10);
    EXPECT_EQ(lines.join('\n').toStdString(), "LOOP typical frame - ms\nLOOP wraps=0 longest gap at each: ");
    EXPECT_EQ(exits.size(), 1u);
    EXPECT_TRUE(m.transport().loop());
    EXPECT_EQ(defaults->value("loopPlayback"), Defaults::Json(true));
}

TEST_F(PlaybackScenarios, ExactScrubSweepsTwelveToSeventeenAndSeeksTwentyFourTimes) {
    EditorModel& m = open(60);
    RecordingEngine& engine = engineOf();
    engine.seeks.clear();
    bool done = false;
    scenarios::scrubTest(context(m, {"--scrub-test", "exact"}), [&] { done = true; });
    clock.advance(30);
    ASSERT_TRUE(done) << lines.join('\n').toStdString();

    // The sweep's 240 exact seeks, then the 24 of the series.
    std::vector<double> sweep, series;
    for (const auto& [t, fast] : engine.seeks) {
        EXPECT_FALSE(fast);
        (sweep.size() < 240 ? sweep : series).push_back(t);
    }
    ASSERT_EQ(sweep.size(), 240u);
    EXPECT_DOUBLE_EQ(sweep.front(), 12);
    EXPECT_GE(*std::min_element(sweep.begin(), sweep.end()), 12);
    EXPECT_LE(*std::max_element(sweep.begin(), sweep.end()), 17);
    ASSERT_EQ(series.size(), 24u);
    EXPECT_DOUBLE_EQ(series.front(), 6);

    EXPECT_EQ(lines.value(0).toStdString(), "SCRUB frames ready after 0.0s");
    EXPECT_TRUE(matches(lines.value(1), R"(^SCRUB exact: viewer updated \d+ times a second, exact frame 0 ms after )"
                                        R"(stopping \(shown 16\.\d\d\d, playhead 16\.\d\d\d\)$)"))
        << lines.value(1).toStdString();
    // Exact: no colour comparison.
    EXPECT_TRUE(tagged("colour").isEmpty());
    EXPECT_TRUE(
        matches(lines.value(2), R"(^SEEK exact: median 0 ms, slowest 0 ms \(shown vs asked: (\d+\.\d{3}) / \1\)$)"))
        << lines.value(2).toStdString();
    EXPECT_EQ(lines.size(), 3);
}

TEST_F(PlaybackScenarios, FastScrubWaitsForTheScrubFramesOfItsVideo) {
    EditorModel& m = open(10);
    // A video clip whose media has no scrub frames: readiness waits its 120 s.
    m.mutate([](Project& p) {
        MediaAsset a = asset("/nowhere/clip.mov");
        p.clips.at(0).assetID = a.id;
        p.assets.push_back(a);
    });
    bool done = false;
    scenarios::scrubTest(context(m, {"--scrub-test"}), [&] { done = true; });
    clock.advance(119);
    EXPECT_TRUE(lines.isEmpty());
    clock.advance(60);
    ASSERT_TRUE(done);
    // Polled every tenth of a second until 120 s have passed.
    EXPECT_TRUE(lines.value(0).startsWith("SCRUB frames ready after 120.")) << lines.value(0).toStdString();
    EXPECT_TRUE(lines.value(1).startsWith("SCRUB fast: viewer updated ")) << lines.value(1).toStdString();
    EXPECT_TRUE(lines.last().startsWith("SEEK fast: median ")) << lines.last().toStdString();
}

}  // namespace
}  // namespace qf::test
