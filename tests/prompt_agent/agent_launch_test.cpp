/*
 * Checks the text used to launch an agent: server addresses, argument lists, the MCP config JSON,
 * the child's PATH and a note's detail line. Two builder functions hold the base argument list of
 * each agent kind, and a table case streams its extra options onto a fresh copy, so it shows just
 * what a model or an effort adds. Lists and strings are compared whole, so order counts as much as
 * content. No process is started.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "prompt/agent/agent_launch.h"

namespace qf {
namespace {

// Both base lists spell this address out again inside their config text, so the three must change
// together.
const QString kDraft = QStringLiteral("http://127.0.0.1:47921/mcp?draft=TOKEN");

QStringList claudeBase() {
    return {"-p", "--output-format", "stream-json", "--verbose", "--no-session-persistence", "--mcp-config",
            R"({"mcpServers":{"quillframe":{"type":"http","url":"http://127.0.0.1:47921/mcp?draft=TOKEN"}}})",
            "--strict-mcp-config", "--permission-mode", "dontAsk", "--tools", "WebSearch,WebFetch", "--allowedTools",
            "mcp__quillframe", "WebSearch", "WebFetch", "--disallowedTools", "mcp__quillframe__auto_edit",
            "mcp__quillframe__import_media", "mcp__quillframe__save_project", "mcp__quillframe__export"};
}

// Stops short of the closing "-": the model and effort options go in between, and each case
// appends the "-" last.
QStringList codexBase() {
    return {"--search", "exec", "--json", "--ephemeral", "--skip-git-repo-check", "--ignore-user-config", "-s",
            "read-only", "-C", "/home/u/Magic", "-c",
            R"(mcp_servers.quillframe.url="http://127.0.0.1:47921/mcp?draft=TOKEN")", "-c",
            "mcp_servers.quillframe.tool_timeout_sec=300", "-c", "mcp_servers.quillframe.startup_timeout_sec=30", "-c",
            R"(approval_policy="never")"};
}

TEST(AgentLaunch, DraftAddressUsesThePortActuallyListenedOn) {
    EXPECT_EQ(AgentLaunch::serverAddress(47920), "http://127.0.0.1:47920/mcp");
    EXPECT_EQ(AgentLaunch::draftAddress(51234, "abc"), "http://127.0.0.1:51234/mcp?draft=abc");
}

TEST(AgentLaunch, ArgumentListsFollowTheChosenModelAndEffort) {
    struct Case {
        MagicAgent::Kind kind;
        QString model, effort;
        QStringList expected;
    };
    // An empty model or effort must add no option at all, not a flag with an empty value. With
    // both set, the model comes before the effort.
    const Case cases[] = {
        {MagicAgent::Kind::claude, "", "", claudeBase()},
        {MagicAgent::Kind::claude, "opus", "", claudeBase() << "--model" << "opus"},
        {MagicAgent::Kind::claude, "", "high", claudeBase() << "--effort" << "high"},
        {MagicAgent::Kind::claude, "haiku", "xhigh", claudeBase() << "--model" << "haiku" << "--effort" << "xhigh"},
        {MagicAgent::Kind::chatgpt, "", "", codexBase() << "-"},
        {MagicAgent::Kind::chatgpt, "gpt-6-luna", "", codexBase() << "-m" << "gpt-6-luna" << "-"},
        {MagicAgent::Kind::chatgpt, "", "low", codexBase() << "-c" << R"(model_reasoning_effort="low")" << "-"},
        {MagicAgent::Kind::chatgpt, "gpt-6-luna", "high",
         codexBase() << "-m" << "gpt-6-luna" << "-c" << R"(model_reasoning_effort="high")" << "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((MagicAgent::name(c.kind) + " " + c.model + " " + c.effort).toStdString());
        EXPECT_EQ(AgentLaunch::arguments(c.kind, "/home/u/Magic", kDraft, c.model, c.effort), c.expected);
    }
}

// The exact text is compared first because parsing would lose the key order. Parsing it back then
// shows that the escaped quote returns as the plain address.
TEST(AgentLaunch, ClaudeConfigKeepsKeyOrderAndEscapesTheAddress) {
    const QString config = AgentLaunch::claudeMcpConfig(R"(http://127.0.0.1:1/mcp?draft=a"b)");
    EXPECT_EQ(config, R"({"mcpServers":{"quillframe":{"type":"http","url":"http://127.0.0.1:1/mcp?draft=a\"b"}}})");
    const QJsonObject parsed = QJsonDocument::fromJson(config.toUtf8()).object();
    EXPECT_EQ(parsed["mcpServers"].toObject()["quillframe"].toObject()["url"].toString(),
              R"(http://127.0.0.1:1/mcp?draft=a"b)");
}

TEST(AgentLaunch, ChildPathPutsSystemFoldersBeforeTheAppsOwn) {
    EXPECT_EQ(AgentLaunch::childPath("/opt/x/bin"), "/usr/bin:/bin:/usr/sbin:/sbin:/usr/local/bin:/opt/x/bin");
    // An empty folder still leaves the closing colon.
    EXPECT_EQ(AgentLaunch::childPath(""), "/usr/bin:/bin:/usr/sbin:/sbin:/usr/local/bin:");
}

TEST(AgentLaunch, NoteDetailRoundsHalfSecondsUp) {
    const struct {
        double seconds;
        // 12.5 is exact as a double, so it tells the rounding rules apart: half to even would give
        // 12, half up gives 13.
        QString expected;
    } cases[] = {{12.4, "Opus 5.5 · Medium · 12s"}, {12.5, "Opus 5.5 · Medium · 13s"}, {0.0, "Opus 5.5 · Medium · 0s"}};
    for (const auto& c : cases) EXPECT_EQ(AgentLaunch::noteDetail("Opus 5.5 · Medium", c.seconds), c.expected);
}

}  // namespace
}  // namespace qf
