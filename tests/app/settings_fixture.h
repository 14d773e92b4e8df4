#pragma once

// The settings window on the shell's fixture: its own settings file, theme
// and shortcut stores, a real MCP server, a stand-in for the agent
// connections, scripted speech languages and a manual clock.

#include <QDir>
#include <QTest>

#include "app/magic_settings.h"
#include "app/settings_window.h"
#include "app/shortcuts.h"
#include "app_fixture.h"
#include "mcp/mcp_server.h"
#include "ui/look/theme.h"

namespace qf::test {

// The agent connections as the page sees them, without any outside app.
class FakeLink final : public AgentLink {
public:
    std::map<AgentApp, State> now;
    std::optional<std::map<AgentApp, State>> afterRefresh;  // what the next refresh finds
    bool extensionInstalled = false;
    int refreshes = 0;
    std::vector<std::pair<std::string, AgentApp>> calls;

    std::map<AgentApp, State> states() const override { return now; }
    void refresh() override {
        ++refreshes;
        if (afterRefresh) {
            now = *afterRefresh;
            afterRefresh.reset();
        }
        emit statesChanged();
    }
    void connectApp(AgentApp app) override { calls.emplace_back("connect", app); }
    void disconnectApp(AgentApp app) override { calls.emplace_back("disconnect", app); }
    void cancelWaiting() override { calls.emplace_back("cancel", AgentApp::claude); }
    void reopenClaude() override { calls.emplace_back("reopen", AgentApp::claude); }
    bool claudeExtensionInstalled() const override { return extensionInstalled; }
    void set(std::map<AgentApp, State> states) {
        now = std::move(states);
        emit statesChanged();
    }
};

class SettingsFixture : public AppFixture {
protected:
    SettingsFixture() : looks(*defaults), keys(*defaults) {
        // The server reads and writes the process's own settings.
        Defaults::shared().remove("agentsEnabled");
        server = std::make_unique<MCPServer>();
        looks.resolve();
    }
    ~SettingsFixture() override {
        settingsWindow.reset();
        server.reset();
        Defaults::shared().remove("agentsEnabled");
        Theme::setCurrent(AppTheme::dark);
    }

    SettingsServices services() {
        SettingsServices s;
        s.defaults = defaults.get();
        s.themes = &looks;
        s.keys = &keys;
        s.server = server.get();
        s.link = &link;
        s.presenter = &presenter;
        s.scheduler = &clock;
        s.speech.supported = [this] { return supported; };
        s.speech.preferred = [this] { return preferred; };
        s.speech.transcripts = &transcripts;
        s.now = [this] { return now; };
        return s;
    }
    SettingsWindow& openSettings() {
        settingsWindow = std::make_unique<SettingsWindow>(services());
        settingsWindow->show();
        processEvents();
        return *settingsWindow;
    }
    // Saves a picture of the widget in the build folder, for a person to look at.
    static void picture(QWidget& w, const QString& name) {
        QDir().mkpath(QString(QF_BUILD_DIR) + "/screenshots");
        EXPECT_TRUE(w.grab().save(QString(QF_BUILD_DIR) + "/screenshots/" + name + ".png"));
    }

    ThemeStore looks;
    ShortcutStore keys;
    FakeLink link;
    std::unique_ptr<MCPServer> server;
    std::vector<std::string> supported{"en_US"};
    QStringList preferred{"en"};
    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0));
    std::unique_ptr<SettingsWindow> settingsWindow;
};

}  // namespace qf::test
