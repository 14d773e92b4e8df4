// The loop and scrub-and-seek measurements of the real program on real media:
// where a 10 s project wraps, the in/out loop, the loop setting the run puts
// back, and the scrub sweep and seek series of a 60 s project.

#include "playback_process_fixture.h"

namespace qf::test {
namespace {

using PlaybackProcess = ScenarioProcesses;

// A wrap line: the playhead after the wrap, the first frame shown after it, the loop start.
const QString kWrap =
    R"(^LOOP wrap: playhead (\d+\.\d{4}), first frame shown (\d+\.\d{4}) \(loop start (\d+\.\d{4})\)$)";

TEST_F(PlaybackProcess, LoopMeasurementWrapsWhereTheProjectLoopsAndPutsTheSettingBack) {
    const QString project = makeProject("Ten", 10);
    ASSERT_FALSE(project.isEmpty());
    // Looping off by the user's choice in one run; never chosen in the other.
    Run& whole = start("whole", {"--open", project, "--loop-test"}, R"({"loopPlayback": false})");
    Run& inout = start("inout", {"--loop-test", "inout", "--open", project});
    ASSERT_TRUE(readUntil({&whole, &inout}, ended, 240));

    for (Run* r : {&whole, &inout}) {
        EXPECT_EQ(r->process->exitStatus(), QProcess::NormalExit) << r->all();
        EXPECT_EQ(r->process->exitCode(), 0) << r->all();
        EXPECT_TRUE(matches(r->tagged("^LOOP typical frame").value(0), R"(^LOOP typical frame \d+ ms$)")) << r->all();
        // The summary is the last line the measurement writes.
        EXPECT_TRUE(matches(r->tagged("^LOOP ").last(), R"(^LOOP wraps=\d+ longest gap at each: \d+ ms(, \d+ ms)*$)"))
            << r->all();
    }

    // From 8 s over the whole project: one wrap, back to 0.
    const QStringList wraps = whole.tagged("^LOOP wrap: ");
    ASSERT_EQ(wraps.size(), 1) << whole.all();
    const auto w = QRegularExpression(kWrap).match(wraps[0]);
    ASSERT_TRUE(w.hasMatch()) << wraps[0].toStdString();
    EXPECT_LT(w.captured(1).toDouble(), 0.5);
    EXPECT_LT(w.captured(2).toDouble(), 0.6);
    EXPECT_EQ(w.captured(3), "0.0000");
    EXPECT_TRUE(whole.tagged("^LOOP wraps=").value(0).startsWith("LOOP wraps=1 longest gap at each: "));

    // In at 3 s, out at 4.5 s, starting at 4 s: the first wrap comes after 0.5 s of playing and
    // then one after every 1.5 s, so five fit the 7.2 s when playback keeps time, and never more.
    // The window runs on the host clock: a busy machine that starts late, or that has to seek
    // back because the loop start was not prepared in time, plays less of it and fits fewer.
    // Two still show the loop going round again after a wrap.
    const QStringList loops = inout.tagged("^LOOP wrap: ");
    EXPECT_GE(loops.size(), 2) << inout.all();
    EXPECT_LE(loops.size(), 5) << inout.all();
    for (const QString& line : loops) {
        const auto m = QRegularExpression(kWrap).match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(3), "3.0000");
        EXPECT_GE(m.captured(1).toDouble(), 3.0);
        EXPECT_LT(m.captured(1).toDouble(), 3.6);
    }
    EXPECT_TRUE(inout.tagged("^LOOP wraps=").value(0).startsWith(
        QStringLiteral("LOOP wraps=%1 longest gap at each: ").arg(loops.size())))
        << inout.all();

    // Each run leaves the setting as it found it.
    EXPECT_EQ(settingsLeft(whole).value("loopPlayback"), QJsonValue(false));
    EXPECT_FALSE(settingsLeft(inout).contains("loopPlayback"));
}

TEST_F(PlaybackProcess, ScrubSweepAndSeekSeriesOnASixtySecondProject) {
    const QString project = makeProject("Sixty", 60);
    ASSERT_FALSE(project.isEmpty());
    const auto seekDone = [](const Run& r) { return !r.tagged("^SEEK ").isEmpty(); };
    Run& exact = start("exact", {"--open", project, "--scrub-test", "exact"});
    Run& fast = start("fast", {"--open", project, "--scrub-test"});
    ASSERT_TRUE(readUntil({&exact, &fast}, seekDone, 300)) << exact.all() << "\n" << fast.all();

    // Exact: no readiness wait and no colour comparison.
    EXPECT_EQ(exact.tagged("^SCRUB frames ready"), QStringList{"SCRUB frames ready after 0.0s"}) << exact.all();
    EXPECT_TRUE(exact.tagged("colour").isEmpty()) << exact.all();
    EXPECT_TRUE(matches(fast.tagged("^SCRUB frames ready").value(0), R"(^SCRUB frames ready after \d+\.\ds$)"))
        << fast.all();

    const QString scrub = R"(^SCRUB %1: viewer updated \d+ times a second, exact frame \d+ ms after stopping )"
                          R"(\(shown (\d+\.\d{3}), playhead (\d+\.\d{3})\)$)";
    const QString seek =
        R"(^SEEK %1: median (\d+) ms, slowest (\d+) ms \(shown vs asked: \d+\.\d{3} / (\d+\.\d{3})\)$)";
    for (auto [run, mode] : {std::pair{&exact, "exact"}, std::pair{&fast, "fast"}}) {
        const QString swept = run->tagged("^SCRUB " + QString(mode)).value(0);
        const auto s = QRegularExpression(QString(scrub).arg(mode)).match(swept);
        ASSERT_TRUE(s.hasMatch()) << run->all();
        // The sweep ends inside 12–17 s, where it turns back towards its start.
        EXPECT_GE(s.captured(2).toDouble(), 12.0);
        EXPECT_LE(s.captured(2).toDouble(), 17.0);
        const auto k = QRegularExpression(QString(seek).arg(mode)).match(run->tagged("^SEEK ").value(0));
        ASSERT_TRUE(k.hasMatch()) << run->all();
        EXPECT_LE(k.captured(1).toInt(), k.captured(2).toInt());
        EXPECT_LE(k.captured(2).toInt(), 2000);  // a seek that never lands counts 2 s
        // The last of the 24 targets: 7 × 23 mod 24 = 17 → 60 × (17 × 0.8 ÷ 24 + 0.1) = 40 s.
        EXPECT_NEAR(k.captured(3).toDouble(), 40.0, 0.05);
    }
    // The scrub test hands back to the chain; the program goes on.
    EXPECT_EQ(exact.process->state(), QProcess::Running);
}

}  // namespace
}  // namespace qf::test
