// The Magic settings page on a real MCP server and stand-in agent
// connections: the switches and what they store, the AI app rows by state,
// the apps working now, and the prompt that Copy Prompt hands over.

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include "app/settings_rows.h"
#include "magic/agent_color.h"
#include "mcp/app_port.h"
#include "magic/magic_agent.h"
#include "prompt/popover/magic_popover.h"
#include "prompt/popover/popover_parts.h"
#include "settings_fixture.h"

namespace qf::test {
namespace {

using Kind = AgentConnect::State::Kind;

class MagicPageTest : public SettingsFixture {
protected:
    // Builds and shows the page on the first call and hands back the same one after that. The
    // helpers below go through it too, so calling any of them also creates the page.
    MagicSettings& page() {
        if (!page_) {
            MagicPageServices s;
            s.defaults = defaults.get();
            s.server = server.get();
            s.link = &link;
            s.scheduler = &clock;
            // Read through the fixture at each call, so a test can change `now` after the page is
            // built.
            s.now = [this] { return now; };
            page_ = std::make_unique<MagicSettings>(std::move(s));
            page_->resize(600, 580);
            page_->show();
            processEvents();
        }
        return *page_;
    }
    // The page was given bare pointers to the defaults, server, link and clock, so it is destroyed
    // before any of them.
    ~MagicPageTest() override { page_.reset(); }

    // A widget without an opacity effect is drawn in full, so that counts as 1.0.
    static double opacity(QWidget* w) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        return fade ? fade->opacity() : 1.0;
    }
    // Keeps the order the page shows, so comparing with a list checks the order as well as which
    // apps are there.
    std::vector<AgentApp> listed() {
        std::vector<AgentApp> out;
        for (AppRow* r : page().appRows()) out.push_back(r->app());
        return out;
    }
    // Null when the app has no row. Most callers use the result directly, so check with listed()
    // first if the row may be absent.
    AppRow* rowOf(AgentApp app) {
        for (AppRow* r : page().appRows())
            if (r->app() == app) return r;
        return nullptr;
    }
    // An MCP client introducing itself to the server, as an AI app does.
    QDateTime introduce(const std::string& name) {
        // The server must be listening already, as the port is taken without a check. The result
        // is the newest lastSeen among all its clients, stamped by the server, so tests can place
        // `now` relative to it exactly. It is an invalid time if there are no clients.
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/mcp").arg(*server->listeningPort())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Accept", "application/json, text/event-stream");
        const nlohmann::json body = {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
                                     {"params", {{"protocolVersion", "2025-03-26"}, {"capabilities", nlohmann::json::object()},
                                                 {"clientInfo", {{"name", name}, {"version", "1"}}}}}};
        const auto before = server->clients().size();
        QNetworkReply* reply = net.post(request, QByteArray::fromStdString(body.dump()));
        // The wait keeps the event loop running, which the reply needs in order to finish.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 60'000));
        reply->deleteLater();
        // Each introduction has to add exactly one client, or the time returned could belong to an
        // earlier one.
        EXPECT_EQ(server->clients().size(), before + 1);
        QDateTime latest;
        for (const auto& [id, c] : server->clients())
            if (!latest.isValid() || c.lastSeen > latest) latest = c.lastSeen;
        return latest;
    }

    std::unique_ptr<MagicSettings> page_;
};

TEST_F(MagicPageTest, EverythingIsOnByDefaultAndShowingWorkNeedsMagic) {
    MagicSettings& p = page();
    EXPECT_TRUE(p.enableRow()->toggle()->isChecked());
    EXPECT_TRUE(p.showWorkRow()->toggle()->isChecked());
    EXPECT_TRUE(p.agentsRow()->toggle()->isChecked());
    EXPECT_TRUE(p.showWorkRow()->isEnabled());
    EXPECT_DOUBLE_EQ(opacity(p.showWorkRow()), 1.0);
    picture(p, "settings_magic_page");

    QTest::mouseClick(p.enableRow()->toggle(), Qt::LeftButton);
    // The fallback is true, so false can only come from a value the click stored.
    EXPECT_FALSE(defaults->boolValue("magicEnabled", true));
    EXPECT_FALSE(p.showWorkRow()->isEnabled());
    EXPECT_DOUBLE_EQ(opacity(p.showWorkRow()), 0.4);
    EXPECT_TRUE(p.showWorkRow()->toggle()->isChecked()) << "its own value is left as it was";
    // The key is still absent: switching Magic off dims the dependent row without writing a value
    // for it.
    EXPECT_FALSE(defaults->has("magicShowWork"));

    // AI apps off: the "Off:" note, the copy-prompt row dimmed, no server problem shown.
    QTest::mouseClick(p.agentsRow()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(server->enabled());
    EXPECT_TRUE(p.agentsRow()->noteText().startsWith("Off: no app can reach Quillframe"));
    EXPECT_FALSE(p.ownAgentRow()->isEnabled());
    EXPECT_DOUBLE_EQ(opacity(p.ownAgentRow()), 0.4);
    EXPECT_TRUE(p.problemLabel()->isHidden());
    // Switched on at the server and not through the toggle, so this checks that the page follows
    // the server's own state.
    server->setEnabled(true);
    processEvents();
    EXPECT_EQ(p.agentsRow()->noteText(), "On: connected apps can edit here, with their own cursor, and every change can "
                                         "be undone. Only apps on this computer can reach Quillframe.");
    EXPECT_TRUE(p.ownAgentRow()->isEnabled());
}

TEST_F(MagicPageTest, ClaudeCodeIsListedOnceARefreshFindsIt) {
    // ChatGPT is left out on purpose, to cover an app the link has no state for.
    link.now = {{AgentApp::claudeCode, {Kind::missing, {}}}, {AgentApp::claude, {Kind::missing, {}}}};
    MagicSettings& p = page();
    // At least one, since the exact number of refreshes is not part of the rule.
    EXPECT_GE(link.refreshes, 1) << "the page refreshes as it comes on screen";
    EXPECT_EQ(listed(), (std::vector<AgentApp>{AgentApp::chatgpt, AgentApp::claude}));
    // Neither desktop app is made for this system: the row says how to install Claude Code.
    EXPECT_EQ(rowOf(AgentApp::claude)->noteText(), MagicTabs::cardText(MagicTabs::Card::getApp, MagicAgent::Kind::claude).text);
    EXPECT_TRUE(rowOf(AgentApp::claude)->buttons().isEmpty());
    ASSERT_NE(rowOf(AgentApp::claude)->installLine(), nullptr);
    // ChatGPT has no state yet: it shows as ready.
    EXPECT_EQ(rowOf(AgentApp::chatgpt)->noteText(), "Adds Quillframe to Codex.");
    EXPECT_NE(rowOf(AgentApp::chatgpt)->button("Connect"), nullptr);
    EXPECT_EQ(rowOf(AgentApp::chatgpt)->installLine(), nullptr);

    // Back from another application: the rows are looked at again. Claude
    // Code found, its row takes the place of the Claude app's.
    link.afterRefresh = std::map<AgentApp, AgentConnect::State>{{AgentApp::claudeCode, {Kind::ready, {}}},
                                                                {AgentApp::claude, {Kind::missing, {}}}};
    // Emits the application's own signal in place of a real switch between windows, which a test
    // could not count on.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    processEvents();
    EXPECT_EQ(listed(), (std::vector<AgentApp>{AgentApp::chatgpt, AgentApp::claudeCode}));
    EXPECT_EQ(rowOf(AgentApp::claudeCode)->noteText(), "Adds Quillframe to Claude Code for all your projects.");
    picture(p, "settings_magic_claude_code_found");
    // A Claude app that is there (connected through its extension) keeps its row.
    link.set({{AgentApp::claudeCode, {Kind::ready, {}}}, {AgentApp::claude, {Kind::connected, {}}}});
    processEvents();
    // The three lists together give the rule. Both missing: only the Claude row. Claude Code ready
    // and the app missing: only the Claude Code row. Claude Code ready and the app connected:
    // both, with the app first.
    EXPECT_EQ(listed(), (std::vector<AgentApp>{AgentApp::chatgpt, AgentApp::claude, AgentApp::claudeCode}));
}

TEST_F(MagicPageTest, EachStateHasItsNoteAndButtons) {
    struct Case {
        AgentApp app;
        AgentConnect::State state;
        QString note;
        QStringList buttons;
    };
    // A failure shows its own message as the note, and an empty message leaves the note empty but
    // still offers Try Again.
    const std::vector<Case> cases{
        {AgentApp::claude, {Kind::missing, {}}, "Claude edits for you through Claude Code, its command-line program "
                                                "claude. Install it with npm, then come back to connect.", {}},
        {AgentApp::chatgpt, {Kind::missing, {}}, "ChatGPT edits for you through Codex, its command-line program codex. "
                                                 "Install it with npm, then come back to connect.", {}},
        {AgentApp::claudeCode, {Kind::missing, {}}, "Not on this computer.", {}},
        {AgentApp::claude, {Kind::ready, {}}, "Adds Quillframe to the Claude app as an extension.", {"Connect"}},
        {AgentApp::claude, {Kind::waiting, {}}, "Click Install in the Claude app to finish.", {"Cancel", "Open Claude Again"}},
        {AgentApp::chatgpt, {Kind::waiting, {}}, "", {"Cancel", "Open Claude Again"}},
        {AgentApp::claude, {Kind::connected, {}}, "Connected. Claude can edit here, and Magic can use it.", {"Disconnect"}},
        {AgentApp::chatgpt, {Kind::connected, {}}, "Connected. ChatGPT can edit here, and Magic can use it.", {"Disconnect"}},
        {AgentApp::claudeCode, {Kind::connected, {}}, "Connected. New Claude Code sessions can edit here.", {"Disconnect"}},
        {AgentApp::chatgpt, {Kind::working, {}}, "One moment…", {}},
        {AgentApp::claudeCode, AgentConnect::State::failed("Claude Code said no."), "Claude Code said no.", {"Try Again"}},
        {AgentApp::claude, AgentConnect::State::failed(""), "", {"Try Again"}},
    };
    for (const Case& c : cases) {
        // Both flags are false here, so a ready Claude gives its plain note. The disconnected
        // wording is tested through the row itself further down.
        EXPECT_EQ(MagicPage::note(c.app, c.state, false, false), c.note) << c.note.toStdString();
        EXPECT_EQ(MagicPage::buttons(c.app, c.state), c.buttons) << c.note.toStdString();
    }
    // The rows draw the same, and a working row spins instead.
    link.now = {{AgentApp::chatgpt, {Kind::working, {}}}, {AgentApp::claude, {Kind::waiting, {}}}};
    page();
    link.set(link.now);
    processEvents();
    EXPECT_TRUE(rowOf(AgentApp::chatgpt)->spinning());
    EXPECT_TRUE(rowOf(AgentApp::chatgpt)->buttons().isEmpty());
    // Stops the test here if the button is absent, as the click below would be sent to a null
    // widget.
    ASSERT_NE(rowOf(AgentApp::claude)->button("Open Claude Again"), nullptr);
    QTest::mouseClick(rowOf(AgentApp::claude)->button("Open Claude Again"), Qt::LeftButton);
    QTest::mouseClick(rowOf(AgentApp::claude)->button("Cancel"), Qt::LeftButton);
    EXPECT_EQ(link.calls, (std::vector<std::pair<std::string, AgentApp>>{{"reopen", AgentApp::claude},
                                                                          {"cancel", AgentApp::claude}}));
}

TEST_F(MagicPageTest, AMissingAgentGivesTheCommandThatInstallsItsProgram) {
    link.now = {{AgentApp::chatgpt, {Kind::missing, {}}},
                {AgentApp::claude, {Kind::missing, {}}},
                {AgentApp::claudeCode, {Kind::missing, {}}}};
    MagicSettings& p = page();
    // Claude Code is missing too but gets no row of its own; the Claude row carries its install
    // command.
    EXPECT_EQ(listed(), (std::vector<AgentApp>{AgentApp::chatgpt, AgentApp::claude}));
    // Pairs the two enums for one app: the page's rows go by AgentApp, the popover's texts by
    // MagicAgent::Kind. The latter is not the `Kind` alias above, which is a connection state.
    struct Case {
        AgentApp app;
        MagicAgent::Kind kind;
        const char* command;
    };
    for (const Case& c : {Case{AgentApp::chatgpt, MagicAgent::Kind::chatgpt, "npm install -g @openai/codex"},
                          Case{AgentApp::claude, MagicAgent::Kind::claude, "npm install -g @anthropic-ai/claude-code"}}) {
        AppRow* row = rowOf(c.app);
        // The popover's own words and command: no page of a desktop app.
        EXPECT_EQ(row->noteText(), MagicTabs::cardText(MagicTabs::Card::getApp, c.kind).text);
        EXPECT_TRUE(row->buttons().isEmpty());
        ASSERT_NE(row->installLine(), nullptr);
        // Checked against the literal and then against the popover's command, so neither place can
        // change alone without failing here.
        EXPECT_EQ(row->installLine()->text(), c.command);
        EXPECT_EQ(row->installLine()->text(), MagicTabs::installCommand(c.kind));
        EXPECT_TRUE(row->installLine()->isReadOnly());
        EXPECT_TRUE(row->installLine()->isVisible());
        // The whole command fits its field, so all of it shows.
        EXPECT_GE(row->installLine()->width(),
                  row->installLine()->fontMetrics().horizontalAdvance(c.command)) << c.command;
        QTest::mouseClick(row->installLine(), Qt::LeftButton);
        EXPECT_EQ(row->installLine()->selectedText(), c.command) << "a click takes it all";
    }
    picture(p, "settings_magic_missing_agents");
}

TEST_F(MagicPageTest, ConnectTurnsAIAppsOnAndTryAgainDoesNot) {
    server->setEnabled(false);
    link.now = {{AgentApp::chatgpt, {Kind::ready, {}}}, {AgentApp::claude, AgentConnect::State::failed("It broke.")}};
    MagicSettings& p = page();
    // Try Again goes first: Connect switches the server on, after which the check that it stayed
    // off would mean nothing.
    QTest::mouseClick(rowOf(AgentApp::claude)->button("Try Again"), Qt::LeftButton);
    EXPECT_FALSE(server->enabled());
    QTest::mouseClick(rowOf(AgentApp::chatgpt)->button("Connect"), Qt::LeftButton);
    EXPECT_TRUE(server->enabled());
    // Both buttons make the same connect call on the link, so switching the server on is what sets
    // them apart.
    EXPECT_EQ(link.calls, (std::vector<std::pair<std::string, AgentApp>>{{"connect", AgentApp::claude},
                                                                          {"connect", AgentApp::chatgpt}}));
    EXPECT_TRUE(p.agentsRow()->toggle()->isChecked());
    server->stop();
}

TEST_F(MagicPageTest, TheClaudeRowSaysDisconnectedOnlyWhileTheExtensionStays) {
    link.now = {{AgentApp::claude, {Kind::ready, {}}}};
    const QString disconnected = "Disconnected. To remove Quillframe from Claude too, use Claude's Settings > Extensions.";
    const QString ready = "Adds Quillframe to the Claude app as an extension.";
    page();
    // Of the four combinations only true with true gives the disconnected note. With the flag set
    // but the extension gone, the row reads as ready again.
    for (bool flag : {false, true})
        for (bool installed : {false, true}) {
            defaults->set("claudeAppDisconnected", flag);
            link.extensionInstalled = installed;
            // Hands over the same states again to make the row take in the new flag and extension.
            // No events are processed before the check, so the update has to happen within this
            // call.
            link.set(link.now);
            EXPECT_EQ(rowOf(AgentApp::claude)->noteText(), flag && installed ? disconnected : ready) << flag << installed;
        }
}

TEST_F(MagicPageTest, WorkingNowListsTheAppsSeenInTheLastMinute) {
    // Port 0 lets the system choose a free one, so the test does not collide with another server
    // on this machine.
    server->listen(0);
    ASSERT_TRUE(server->listeningPort().has_value());
    const QDateTime first = introduce("claude-code");
    // The second app's request comes strictly later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentDateTimeUtc() > first; }, 10'000));
    const QDateTime second = introduce("gemini-cli");
    // With equal times "most recent first" would have no single answer, and both apps would drop
    // out of the list at the same moment below.
    ASSERT_GT(second, first);

    // More than a minute past both requests, so the page starts with nobody listed.
    now = first.addSecs(200);
    MagicSettings& p = page();
    EXPECT_TRUE(p.workingNames().isEmpty());
    EXPECT_TRUE(p.workingLine()->isHidden()) << "no recent apps: the line takes no space";

    // Back to 59 s after the first request, which puts both apps inside the minute. Changing `now`
    // does not update the list by itself; the tick on the next line does.
    now = first.addSecs(59);
    clock.advance(MagicSettings::kTickSeconds);
    EXPECT_EQ(p.workingNames(), (QStringList{"Gemini cli", "Claude"})) << "most recent first";
    ASSERT_EQ(p.workingColors().size(), 2u);
    // Colours run in the same order as the names. The Gemini one is looked up by the displayed
    // name, not by the "gemini-cli" the client sent.
    EXPECT_EQ(p.workingColors()[0], MCPTools::color("Gemini cli"));
    EXPECT_EQ(p.workingColors()[1], QColor::fromRgbF(0.85f, 0.47f, 0.34f));
    EXPECT_FALSE(p.workingLine()->isHidden());
    // The whole page, scrolled part included.
    processEvents();
    picture(*p.findChild<QScrollArea*>()->widget(), "settings_magic_working");

    // Sixty seconds after its request the first app goes, at the next tick.
    now = first.addSecs(60);
    // Stops 0.1 s short of the tick: `now` has already passed the limit, yet the old list of two
    // stays until the period is complete.
    clock.advance(MagicSettings::kTickSeconds - 0.1);
    EXPECT_EQ(p.workingNames().size(), 2);
    clock.advance(0.1);
    // An age of exactly 60 s is already too old. The second app asked later than the first, so its
    // age is still under 60 and it stays.
    EXPECT_EQ(p.workingNames(), QStringList{"Gemini cli"});
    server->stop();
}

TEST_F(MagicPageTest, CopyPromptHandsOverExactlyThePrompt) {
    MagicSettings& p = page();
    QPushButton* copy = p.copyButton();
    // Taken before the click, because the label changes to "Copied" and back and the button must
    // not change size with it.
    const int width = copy->width();
    // Puts other text there first, so a prompt left on the clipboard earlier cannot make the check
    // pass.
    QGuiApplication::clipboard()->setText("something else");
    QTest::mouseClick(copy, Qt::LeftButton);
    const QString path = QCoreApplication::applicationFilePath();
    // The port is filled in on the last piece alone, before it is joined on, so a percent sign in
    // the program's path is left as it is.
    const auto expected = [&](quint16 port) {
        return "Connect to Quillframe, the video editor on my computer, and edit only through its MCP tools (never "
               "screenshots or clicks). Its MCP server runs as the command \"" +
               path +
               QString("\" with the argument --mcp (stdio; it opens Quillframe when needed), or at "
                       "http://127.0.0.1:%1/mcp (Streamable HTTP) while Quillframe is open. Add it to your MCP settings "
                       "as \"quillframe\" (or use the entry if it's already there). Until its tools appear in a new "
                       "session, call the address directly. Then call get_project and list_media, and follow the "
                       "instructions Quillframe sends when you connect.")
                   .arg(port);
    };
    // Not serving: the address the app will serve on.
    ASSERT_FALSE(server->listeningPort());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected(appPort()));
    EXPECT_EQ(copy->text(), "Copied");
    EXPECT_EQ(copy->width(), width);
    clock.advance(1.0);
    QTest::mouseClick(copy, Qt::LeftButton);  // a second click schedules its own reset
    // Counted from the first click: the second comes at 1.0 s, this reaches 1.4 s and the label
    // still holds. The next step reaches 1.6 s, past the first click's reset at 1.5 s. The second
    // click does not put that off; its own reset is due at 2.5 s.
    clock.advance(0.4);
    EXPECT_EQ(copy->text(), "Copied");
    clock.advance(0.2);
    EXPECT_EQ(copy->text(), "Copy Prompt") << "1.5 s after the first click";
    EXPECT_EQ(copy->width(), width);
    // The prompt has no blank space at either end, even with an empty path.
    EXPECT_EQ(MagicPage::ownAgentPrompt("", 47920), MagicPage::ownAgentPrompt("", 47920).trimmed());

    // Serving on a port of its own (the developer setting, or another copy
    // holding 47920): the prompt names the port actually served.
    server->listen(0);
    ASSERT_TRUE(server->listeningPort());
    // If the system happened to pick the usual port, the last check could not tell which of the
    // two the prompt names.
    ASSERT_NE(*server->listeningPort(), kAppPort);
    // Moves from 1.6 s to 3.1 s, past the second click's reset at 2.5 s, so no earlier reset is
    // pending at the next click.
    clock.advance(1.5);
    QTest::mouseClick(copy, Qt::LeftButton);
    // The server began listening after the page was built and after the earlier copies, so the
    // prompt has to be put together at the click.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected(*server->listeningPort()));
    server->stop();
}

}  // namespace
}  // namespace qf::test
