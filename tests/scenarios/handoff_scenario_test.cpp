// The player hand-off measurement: its arithmetic on recorded samples (when
// moves fall due, the longest still playhead, the drift, the viewer's frame
// gaps and backward steps, the line), and the scenario on a tab with a
// manual clock and the real media store: the two copies, the moves and their
// times, the variants, and the loop setting left as it was found.

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "diagnostics/scenarios/handoff_measures.h"
#include "platform/core/defaults.h"
#include "scenario_media_fixture.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

using scenarios::handoff::Sample;

TEST(HandoffMeasures, MovesFallDueAfterOneSecondAndEvery800MillisecondsThreeTimes) {
    const struct {
        int moves;
        double elapsed;
        bool due;
    } cases[] = {{0, 0.9, false}, {0, 1.0, false}, {0, 1.002, true}, {1, 1.5, false}, {1, 1.8, false},
                 {1, 1.81, true},  {2, 2.6, false}, {2, 2.61, true},  {3, 3.4, false}, {3, 100, false}};
    for (const auto& c : cases)
        EXPECT_EQ(scenarios::handoff::moveDue(c.moves, c.elapsed), c.due) << c.moves << " moves at " << c.elapsed;
}

// Samples every 2 ms from `from` for `seconds`, the playhead given by `at`.
std::vector<Sample> recorded(double from, double seconds, const std::function<double(double)>& at) {
    std::vector<Sample> out;
    for (int i = 0; i * 0.002 <= seconds + 1e-9; ++i) out.push_back({from + i * 0.002, at(i * 0.002)});
    return out;
}

TEST(HandoffMeasures, LongestStillAndDriftOnRecordedSamples) {
    // Smooth playback: never still, no drift.
    const auto smooth = recorded(100, 3, [](double t) { return 5 + t; });
    EXPECT_NEAR(scenarios::handoff::longestStill(smooth), 0, 1e-9);
    EXPECT_NEAR(scenarios::handoff::drift(smooth), 0, 1e-9);

    // A hitch: the playhead holds for 250 ms at 1.0 s, then jumps to catch up.
    const auto hitch = recorded(100, 3, [](double t) { return t >= 1.0 && t < 1.25 ? 1.0 : t; });
    EXPECT_NEAR(scenarios::handoff::longestStill(hitch), 0.25, 0.0021);
    EXPECT_NEAR(scenarios::handoff::drift(hitch), 0, 1e-9);

    // A playhead that holds and never catches up falls behind the clock.
    const auto behind = recorded(100, 3, [](double t) { return t < 1.0 ? t : t < 1.4 ? 1.0 : t - 0.4; });
    EXPECT_NEAR(scenarios::handoff::longestStill(behind), 0.4, 0.0021);
    EXPECT_NEAR(scenarios::handoff::drift(behind), -0.4, 0.0021);

    // A loop's jump back counts as standing still for that sample and is in the drift.
    const auto wrapped = recorded(100, 2, [](double t) { return t < 1.5 ? 0.5 + t : t - 1.0; });
    EXPECT_NEAR(scenarios::handoff::longestStill(wrapped), 0.002, 1e-9);
    EXPECT_NEAR(scenarios::handoff::drift(wrapped), -1.5, 1e-9);

    // Moves too small to count are standing still; fewer than two samples say nothing.
    const auto creeping = recorded(100, 1, [](double t) { return t * 1e-7; });
    EXPECT_NEAR(scenarios::handoff::longestStill(creeping), 1.0, 1e-9);
    EXPECT_EQ(scenarios::handoff::longestStill({}), 0);
    EXPECT_EQ(scenarios::handoff::drift({{1, 1}}), 0);
}

TEST(HandoffMeasures, TheFrameWatchTimesGapsFromTheFirstChangeAndCountsStepsBack) {
    scenarios::handoff::FrameWatch watch;
    // The first frame seen starts the watch: no gap yet, however long it stays.
    for (int i = 0; i < 500; ++i) watch.see(10 + i * 0.002, 4.0);
    EXPECT_EQ(watch.longestBetween(), 0);
    EXPECT_EQ(watch.backward(), 0);
    // The next frame comes a second later: that is the first gap.
    watch.see(11, 4.0 + 1.0 / 30);
    EXPECT_DOUBLE_EQ(watch.longestBetween(), 1.0);
    watch = {};
    watch.see(11, 4.0);
    // Frames every 1/30 s of the clock, one held three times as long, one step back (a wrap).
    double clock = 11;
    double shown = 4.0;
    for (int f = 1; f <= 30; ++f) {
        clock += f == 12 ? 0.1 : 1.0 / 30;
        shown = f == 20 ? 0.5 : shown + 1.0 / 30;
        watch.see(clock, shown);
        watch.see(clock + 0.001, shown);  // the same frame seen again changes nothing
    }
    EXPECT_NEAR(watch.longestBetween(), 0.1, 1e-9);
    EXPECT_EQ(watch.backward(), 1);
}

TEST(HandoffMeasures, TheReportLine) {
    scenarios::handoff::Report r{.longestStill = 0.0334, .drift = -0.0126, .playing = true, .length = 4,
                                 .moves = 3, .longestBetweenFrames = 0.05, .backward = 2};
    EXPECT_EQ(scenarios::handoff::line(r), "HANDOFF longest still 33 ms, drift -13 ms, playing=yes len=4.0, moves 3, "
                                           "longest between viewer frames 50 ms, backward 2");
    r.playing = false;
    r.length = 1.24;
    EXPECT_TRUE(scenarios::handoff::line(r).contains("playing=no len=1.2, "))
        << scenarios::handoff::line(r).toStdString();
}

class HandoffScenarioTest : public ScenarioMediaFixture {
protected:
    // Runs the scenario on a fresh tab and lets it report; notes every change
    // of the project with the clock time.
    EditorModel& measure(const QString& media, const QStringList& flags) {
        EditorModel& m = makeModel();
        clock.advance(1);
        // Changes of the clips only: the library's own bookkeeping and the mute are left out.
        QObject::connect(&m.history(), &DocumentHistory::projectChanged, [this, &m] {
            const Project& p = m.project();
            const Project& before = changes.empty() ? Project() : changes.back().second;
            if (p.clips.size() == before.clips.size() &&
                std::equal(p.clips.begin(), p.clips.end(), before.clips.begin(), [](const Clip& a, const Clip& b) {
                    return a.start == b.start && a.trackID == b.trackID;
                }))
                return;
            changes.emplace_back(clock.mediaTime(), p);
        });
        bool goOn = false;
        scenarios::handoffTest(context(m, QStringList{"--handoff-test", media} + flags), media, [&] { goOn = true; });
        EXPECT_TRUE(goOn) << "the chain waits for nothing";
        EXPECT_TRUE(settleUntil([&] { return m.project().clips.size() >= 2; })) << "nothing placed";
        placedAt = clock.mediaTime();
        EXPECT_TRUE(passUntil([&] { return !lines.filter(QRegularExpression("^HANDOFF")).isEmpty(); }, 10, 0.002))
            << lines.join('\n').toStdString();
        return m;
    }
    // Start times of the clips of the item, video first, in the project's order.
    static std::vector<double> videoStarts(const Project& p) {
        std::vector<double> out;
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::video) out.push_back(c.start);
        return out;
    }
    QString handoffLine() const { return lines.filter(QRegularExpression("^HANDOFF")).value(0); }

    std::vector<std::pair<double, Project>> changes;
    double placedAt = 0;
};

TEST_F(HandoffScenarioTest, TwoCopiesPlayAndTheSecondMovesThreeTimesDuringPlayback) {
    const QString movie = MediaFixtures::shared().h264();  // 2 s with sound
    ASSERT_FALSE(movie.isEmpty());
    EditorModel& m = measure(movie, {});
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^HANDOFF longest still \d+ ms, drift -?\d+ ms, playing=yes len=2\.0, moves 3, )"
                                   R"(longest between viewer frames \d+ ms, backward 0$)")
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    // The first change placed both copies back to back, as one step.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(videoStarts(changes.front().second), (std::vector<double>{0, 2}));
    EXPECT_EQ(changes.front().second.clips.size(), 4u) << "linked picture and sound, twice";
    // Playback starts 1.5 s later; the moves come after 1.0, 1.8 and 2.6 s of it.
    const double playFrom = placedAt + 1.5;
    std::vector<double> moves;
    for (std::size_t i = 1; i < changes.size(); ++i) moves.push_back(changes[i].first - playFrom);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_NEAR(moves[0], 1.0, 0.005);
    EXPECT_NEAR(moves[1], 1.8, 0.005);
    EXPECT_NEAR(moves[2], 2.6, 0.005);
    EXPECT_EQ(videoStarts(m.project()), (std::vector<double>{0, 3.5})) << "0.5 s later each time";
    EXPECT_EQ(m.history().undoStack().size(), 4u) << "the insert and one step per move";
    EXPECT_GE(lineTimes[0] - playFrom, 3.5);
    EXPECT_LT(lineTimes[0] - playFrom, 3.51);
    EXPECT_TRUE(m.transport().isPlaying()) << "playback goes on after the report";
}

TEST_F(HandoffScenarioTest, VariantsNoMovesMovesOntoTracksAndAShortMute) {
    const QString movie = MediaFixtures::shared().h264();
    ASSERT_FALSE(movie.isEmpty());
    {
        SCOPED_TRACE("--handoff-none");
        EditorModel& m = measure(movie, {"--handoff-none"});
        EXPECT_TRUE(handoffLine().contains(", moves 0, ")) << handoffLine().toStdString();
        EXPECT_EQ(videoStarts(m.project()), (std::vector<double>{0, 2}));
    }
    lines.clear();
    lineTimes.clear();
    changes.clear();
    {
        SCOPED_TRACE("--handoff-track --handoff-mute --handoff-hdr");
        EditorModel& m = measure(movie, {"--handoff-track", "--handoff-mute", "--handoff-hdr"});
        // The mute and unmute lines come inside the measurement, before the report.
        ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[0], "MUTE on");
        EXPECT_EQ(lines[1], "MUTE off");
        EXPECT_NEAR(lineTimes[1] - lineTimes[0], 0.7, 0.003);
        EXPECT_TRUE(lines[2].contains(", moves 3, ")) << "moves that change nothing still count";
        const Project& p = m.project();
        EXPECT_TRUE(p.hdr.value_or(false));
        EXPECT_FALSE(p.audioTracks[0].muted) << "unmuted again";
        for (const Clip& c : p.clips) {
            const bool later = c.start > 0.5;
            const std::size_t track = later ? 1 : 0;
            const Uuid want = c.kind == ClipKind::audio ? p.audioTracks[track].id : p.videoTracks[track].id;
            EXPECT_EQ(c.trackID, want) << "clip at " << c.start;
        }
        EXPECT_EQ(videoStarts(p), (std::vector<double>{0, 2})) << "moved across, not along";
    }
}

TEST_F(HandoffScenarioTest, TheProjectsOwnLaterClipsMoveWithTheSecondCopy) {
    const QString movie = MediaFixtures::shared().h264();
    ASSERT_FALSE(movie.isEmpty());
    EditorModel& m = makeModel();
    Project p;
    p.clips.push_back(videoClip(p, 0.2, 1, 1));  // starts before half a second: stays
    p.clips.push_back(videoClip(p, 6, 1, 1));    // later: moves along
    const Uuid early = p.clips[0].id, late = p.clips[1].id;
    m.history().load(p, std::nullopt, false);
    clock.advance(1);
    scenarios::handoffTest(context(m, {"--handoff-test", movie}), movie, [] {});
    ASSERT_TRUE(settleUntil([&] { return m.project().clips.size() >= 6; }));
    ASSERT_TRUE(passUntil([&] { return !handoffLine().isEmpty(); }, 10, 0.002));
    EXPECT_EQ(m.project().clip(early)->start, 0.2);
    EXPECT_EQ(m.project().clip(late)->start, 7.5);
}

TEST_F(HandoffScenarioTest, LongMediaReportsFourSeconds) {
    const QString movie = MediaFixtures::shared().make(
        "bars_tone_6s.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30:duration=6", "-f", "lavfi", "-i",
                             "sine=frequency=440:duration=6", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                             "-shortest"});
    ASSERT_FALSE(movie.isEmpty());
    measure(movie, {"--handoff-none"});
    EXPECT_TRUE(handoffLine().contains(" len=4.0, ")) << handoffLine().toStdString();
}

TEST_F(HandoffScenarioTest, TheLoopVariantLeavesTheLoopSettingAsItFoundIt) {
    const QString movie = MediaFixtures::shared().h264();
    ASSERT_FALSE(movie.isEmpty());
    using Saved = std::optional<bool>;
    for (const Saved saved : {Saved{}, Saved{false}, Saved{true}}) {
        SCOPED_TRACE(saved ? (*saved ? "saved on" : "saved off") : "never saved");
        if (saved) {
            defaults->set("loopPlayback", *saved);
        } else {
            defaults->remove("loopPlayback");
        }
        lines.clear();
        lineTimes.clear();
        changes.clear();
        EditorModel& m = measure(movie, {"--handoff-loop", "--handoff-none"});
        EXPECT_EQ(m.project().inPoint, 0.5);
        EXPECT_EQ(m.project().outPoint, 2.0);
        EXPECT_EQ(m.history().undoStack().size(), 1u) << "the range is set outside the undo history";
        EXPECT_EQ(m.transport().loop(), saved.value_or(false));
        const auto now = defaults->value("loopPlayback");
        EXPECT_EQ(now.has_value(), saved.has_value());
        if (saved && now) {
            EXPECT_EQ(*now, *saved);
        }
    }
}

}  // namespace
}  // namespace qf::test
