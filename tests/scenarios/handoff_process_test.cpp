// The hand-off scenario in the program itself, on the real engine, players
// and null sound output: the moves made while playing, the variant without
// moves, and the length printed for long media.

#include <iostream>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "scenario_process_fixture.h"

namespace qf::test {
namespace {

class HandoffProcessTest : public ScenarioProcessFixture {
protected:
    // The HANDOFF line's numbers, by the word before each.
    QString report(const QStringList& arguments) {
        lines.clear();
        start(arguments);
        if (!readUntil([&] { return !tagged("HANDOFF").isEmpty(); }, 240)) {
            ADD_FAILURE() << "no report: " << all().toStdString();
            return {};
        }
        stop();
        // The figures, for whoever reads the test's output.
        std::cout << tagged("HANDOFF").value(0).toStdString() << "\n";
        return tagged("HANDOFF").value(0);
    }
    const QRegularExpression format{
        R"(^HANDOFF longest still (\d+) ms, drift (-?\d+) ms, playing=(yes|no) len=(\d+\.\d), moves (\d+), )"
        R"(longest between viewer frames (\d+) ms, backward (\d+)$)"};
};

TEST_F(HandoffProcessTest, TwoCopiesPlayWhileTheSecondMovesThreeTimes) {
    // Two-second copies: after the three moves the edit ends at 5.5 s, well
    // after the report at 3.5 s. With one-second copies it would end at 3.5 s
    // itself, and a report a few milliseconds late would find playback
    // rightly ended.
    const QString clip = barsWithTone(2);
    ASSERT_FALSE(clip.isEmpty());
    const QString line = report({"--open", emptyProject(), "--handoff-test", clip});
    const auto m = format.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    EXPECT_EQ(m.captured(3), "yes") << "still playing at the report";
    EXPECT_EQ(m.captured(4), "2.0");
    EXPECT_EQ(m.captured(5), "3");
}

TEST_F(HandoffProcessTest, WithoutMovesAndForLongMedia) {
    const QString clip = barsWithTone(6);
    ASSERT_FALSE(clip.isEmpty());
    const QString line = report({"--open", emptyProject(), "--handoff-test", clip, "--handoff-none"});
    const auto m = format.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    EXPECT_EQ(m.captured(4), "4.0");
    EXPECT_EQ(m.captured(5), "0");
}

TEST_F(HandoffProcessTest, TheLoopVariantWrapsAndLeavesTheSavedSettingAlone) {
    const QString clip = barsWithTone(2);
    ASSERT_FALSE(clip.isEmpty());
    const QString line = report({"--open", emptyProject(), "--handoff-test", clip, "--handoff-loop", "--handoff-none"});
    const auto m = format.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    EXPECT_GE(m.captured(7).toInt(), 1) << "the loop from 2.0 back to 0.5 s: " << line.toStdString();
    // The settings never held the loop switch; the run turned it on (so the
    // file was written) and took it away again.
    QFile settings(temp.file("config/Quillframe/defaults.json"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QJsonDocument::fromJson(settings.readAll()).object().contains("loopPlayback"));
}

}  // namespace
}  // namespace qf::test
