// The import scenario in the program itself: "--open <project> --import-test
// <file>" writes the three moments of the import, each once, in order.

#include "scenario_process_fixture.h"

namespace qf::test {
namespace {

using ImportProcessTest = ScenarioProcessFixture;

TEST_F(ImportProcessTest, TheImportPosterAndFrameAreEachWrittenOnce) {
    const QString clip = barsWithTone(2);
    ASSERT_FALSE(clip.isEmpty());
    start({"--open", emptyProject(), "--import-test", clip});
    ASSERT_TRUE(readUntil([&] { return !tagged("IMPORT frame").isEmpty() && !tagged("IMPORT poster").isEmpty(); }, 180))
        << all().toStdString();
    // Anything else the import writes on its way ("converting with …") is not ours.
    const QStringList timed = lines.filter(QRegularExpression(R"(^IMPORT (imported|poster|frame) \d+\.\d\ds$)"));
    ASSERT_EQ(timed.size(), 3) << all().toStdString();
    EXPECT_TRUE(timed[0].startsWith("IMPORT imported "));
    const auto seconds = [](const QString& line) { return line.section(' ', 2).chopped(1).toDouble(); };
    EXPECT_LE(seconds(timed[0]), seconds(timed[1]));
    EXPECT_LE(seconds(timed[1]), seconds(timed[2]));
    EXPECT_TRUE(tagged("IMPORT poster never").isEmpty());
}

}  // namespace
}  // namespace qf::test
