// The running program under a locale that writes numbers with a decimal
// comma: a Local request's note and an agent's answer still write 2.5 as
// "2.5", the way the request was typed and every client reads it.
//
// A real process of the built program in its own XDG folders and on a port of
// its own, the locale compiled for it with localedef.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_mcp.h"
#include "app_process.h"
#include "support/app_port.h"
#include "support/decimal_comma.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

// The line the program logged after `tag`, without the tag.
std::string lineAfter(const QByteArray& log, const QByteArray& tag) {
    const qsizetype at = log.indexOf(tag);
    if (at < 0) return {};
    const qsizetype end = log.indexOf('\n', at);
    return log.mid(at + tag.size(), end < 0 ? -1 : end - at - tag.size()).trimmed().toStdString();
}

TEST(DecimalCommaLocaleTest, NotesAndAgentsAnswersKeepTheDecimalPoint) {
    const QString shot = movie("comma-shot", "testsrc", 6);
    ASSERT_FALSE(shot.isEmpty());
    TempDir dir;
    const QString path = dir.file("work/Comma.room");
    writeOneShotProject(path, shot);
    const auto comma = withDecimalComma(isolated(dir), dir.file("locales"));
    if (!comma) GTEST_SKIP() << "localedef or the de_DE locale source is missing";

    App app(dir, freeLoopbackPort(), {"--open", path, "--magic", "--magic-local", "make it 2.5 seconds long"}, *comma);
    ASSERT_TRUE(app.saw("MAGIC LOCAL said:")) << app.log.toStdString();
    const std::string said = lineAfter(app.log, "MAGIC LOCAL said:");
    EXPECT_NE(said.find("2.5"), std::string::npos) << said;
    EXPECT_EQ(said.find("2,5"), std::string::npos) << said;

    Call seek(app.port, "playback", {{"action", "seek"}, {"time", 1.5}});
    const auto answered = app.answer(seek);
    ASSERT_TRUE(answered && !answered->value("isError", true)) << app.log.toStdString();
    EXPECT_EQ((*answered)["content"][0].value("text", ""), "Playhead at 1.500s, paused.");
}

}  // namespace
}  // namespace qf::test
