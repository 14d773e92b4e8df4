// An outside agent working beside the user's own Local Magic request: what
// the agent changes while the request's result is about to be played (a
// marker set, a file imported) is there afterwards with the request's edit,
// each one undo step, and the agent hears of its change only once it holds.
//
// A real process of the built program in its own XDG folders and on a port of
// its own, on movies made by ffmpeg, its request typed through the developer
// flag and the agent's calls made over loopback HTTP.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <optional>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_mcp.h"
#include "app_process.h"
#include "editor/saved_document.h"
#include "support/app_port.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

using Json = nlohmann::json;

bool hasMarker(const Json& project, const std::string& name) {
    if (!project.contains("markers")) return false;
    for (const Json& m : project["markers"])
        if (m.value("name", "") == name) return true;
    return false;
}

double fadeInOf(const Json& project, const std::string& id) {
    for (const Json& c : project["clips"])
        if (c.value("id", "") == id) return c.value("fade_in", 0.0);
    return -1;
}

bool inLibrary(App& app, const std::string& name) {
    const auto media = app.ask("list_media");
    if (!media) return false;
    for (const Json& a : *media)
        if (a.value("name", "") == name) return true;
    return false;
}

std::vector<std::string> titlesOf(const Json& project) {
    std::vector<std::string> out;
    for (const Json& c : project["clips"])
        if (c.value("kind", "") == "text") out.push_back(c.value("text", ""));
    return out;
}

// A project file holding one 6 s shot in the library, and on V1 unless
// `onTimeline` is false; the clip it has or would have.
Clip oneShotProject(const QString& path, bool onTimeline = true) {
    const QString shot = movie("beside-local-shot", "testsrc", 6);
    EXPECT_FALSE(shot.isEmpty());
    return writeOneShotProject(path, shot, onTimeline);
}

TEST(AgentsBesideLocalMagicTest, WhatAnAgentChangesWhileARequestsResultIsAboutToPlayIsKept) {
    const QString extra = movie("beside-local-extra", "smptebars", 4);
    ASSERT_FALSE(extra.isEmpty());
    TempDir dir;
    const QString path = dir.file("work/Beside.room");
    const Clip clip = oneShotProject(path);

    App app(dir, freeLoopbackPort(), {"--open", path, "--magic", "--magic-local", "fade in the first clip"});
    // The request has been read and its edit planned: the overlay's ghosts
    // land now, and the show comes after them.
    ASSERT_TRUE(app.saw("MAGIC LOCAL asks:")) << app.log.toStdString();
    Call marker(app.port, "set_marker", {{"time", 1.0}, {"name", "Agent mark"}});
    Call import(app.port, "import_media", {{"paths", {extra.toStdString()}}});
    const auto imported = app.answer(import);
    ASSERT_TRUE(imported && textOf(*imported)) << (imported ? imported->dump() : app.log.toStdString());
    const auto marked = app.answer(marker);
    ASSERT_TRUE(marked && textOf(*marked)) << (marked ? marked->dump() : app.log.toStdString());
    ASSERT_TRUE(app.saw("MAGIC LOCAL said:")) << app.log.toStdString();

    const std::string id = clip.id.toString();
    const auto after = app.ask("get_project");
    ASSERT_TRUE(after);
    EXPECT_DOUBLE_EQ(fadeInOf(*after, id), 1.0) << "the request's edit landed\n" << app.log.toStdString();
    EXPECT_TRUE(hasMarker(*after, "Agent mark")) << "the agent's marker, answered as set, is there\n"
                                                 << after->dump();
    EXPECT_TRUE(inLibrary(app, "beside-local-extra")) << "the agent's import stayed in the library";

    // The agent's marker came after the request's edit: one undo each.
    ASSERT_TRUE(app.did("history", {{"action", "undo"}}));
    const auto once = app.ask("get_project");
    ASSERT_TRUE(once);
    EXPECT_FALSE(hasMarker(*once, "Agent mark"));
    EXPECT_DOUBLE_EQ(fadeInOf(*once, id), 1.0);
    ASSERT_TRUE(app.did("history", {{"action", "undo"}}));
    const auto twice = app.ask("get_project");
    ASSERT_TRUE(twice);
    EXPECT_DOUBLE_EQ(fadeInOf(*twice, id), 0.0) << "the request's whole edit was one step";
    EXPECT_TRUE(inLibrary(app, "beside-local-extra")) << "undoing leaves the library alone";
}

// A request whose last edits are made after its show (a title, captions):
// an agent's edit asked for as that show ends is played first, and the
// request's last edits wait for it rather than landing under its show.
TEST(AgentsBesideLocalMagicTest, TheRequestsLastEditsWaitForAnAgentsShowThatPlays) {
    const std::string typed(300, 'w');  // a long title: its show types it for a while
    struct Case {
        const char* request;
        bool edited;  // the shot is on the timeline already
        std::function<void(const Json&)> check;
    } cases[] = {
        {"make it 4 seconds long and add a title that says Hello", true,
         [&](const Json& p) {
             std::vector<std::string> titles = titlesOf(p);
             std::sort(titles.begin(), titles.end());
             EXPECT_EQ(titles, (std::vector<std::string>{"Hello", typed}));
             double length = 0;
             for (const Json& c : p["clips"])
                 if (c.value("kind", "") == "video")
                     length = std::max(length, c.value("start", 0.0) + c.value("duration", 0.0));
             EXPECT_DOUBLE_EQ(length, 4.0) << "the request's show made it 4 s";
         }},
        {"make a 5 second cut with captions", false,
         [&](const Json& p) {
             EXPECT_EQ(titlesOf(p), std::vector<std::string>{typed});
             EXPECT_TRUE(p.contains("captions") && p["captions"].is_object() && !p["captions"].value("clip_ids", Json::array()).empty())
                 << "the request's captions are there";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        TempDir dir;
        const QString path = dir.file("work/After.room");
        oneShotProject(path, c.edited);
        App app(dir, freeLoopbackPort(), {"--open", path, "--magic", "--magic-local", c.request});
        ASSERT_TRUE(app.saw("MAGIC agents")) << "the request's show ended\n" << app.log.toStdString();
        Call title(app.port, "add_title", {{"text", typed}, {"start", 2.0}, {"duration", 2.0}});
        ASSERT_TRUE(app.saw("MAGIC LOCAL said:")) << app.log.toStdString();
        const auto added = app.answer(title);
        ASSERT_TRUE(added && textOf(*added)) << (added ? added->dump() : app.log.toStdString());
        const auto after = app.ask("get_project");
        ASSERT_TRUE(after);
        c.check(*after);
        if (::testing::Test::HasFailure()) ADD_FAILURE() << after->dump() << "\n" << app.log.toStdString();
    }
}

}  // namespace
}  // namespace qf::test
