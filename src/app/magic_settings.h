#pragma once

// The Magic page of the settings window: whether Magic is offered and shown
// at work, the AI apps with the next step for each, whether AI apps may edit
// through the MCP server, the prompt that connects any other AI app, and the
// apps working right now.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "editor/scheduler.h"
#include "mcp/agent_connect.h"
#include "mcp/mcp_client.h"

namespace qf {

class CopyableLine;
class Defaults;
class MCPServer;
class PillButton;
class ToggleSwitch;

// What the page asks of the agent connections; the app passes the shared
// connector through `AgentLink::of`, tests a stand-in.
class AgentLink : public QObject {
    Q_OBJECT
public:
    using State = AgentConnect::State;
    virtual std::map<AgentApp, State> states() const = 0;
    virtual void refresh() = 0;
    virtual void connectApp(AgentApp app) = 0;
    virtual void disconnectApp(AgentApp app) = 0;
    virtual void cancelWaiting() = 0;
    virtual void reopenClaude() = 0;
    virtual bool claudeExtensionInstalled() const = 0;
    // The connector itself, announcing through this link's statesChanged.
    static std::unique_ptr<AgentLink> of(AgentConnect& connect);

signals:
    void statesChanged();
};

// The arithmetic of the page, without a display.
namespace MagicPage {
// ChatGPT, Claude, then Claude Code unless it is missing. The Claude desktop
// app is not made for this system: its row stands for Claude only while
// Claude Code is missing too (and then says how to install Claude Code), and
// gives way to the Claude Code row once that is found.
std::vector<AgentApp> apps(const std::map<AgentApp, AgentConnect::State>& states);
// For a missing Claude or ChatGPT, the command that installs its
// command-line program, as the Magic popover gives it; none otherwise.
std::optional<QString> installCommand(AgentApp app, const AgentConnect::State& state);
// An app's state, ready when none was recorded yet.
AgentConnect::State stateOf(const std::map<AgentApp, AgentConnect::State>& states, AgentApp app);
QString appName(AgentApp app);
// The sentence under an app's name.
QString note(AgentApp app, const AgentConnect::State& state, bool claudeDisconnected, bool extensionInstalled);
// The titles of the row's buttons, in order; empty for none (the spinner
// while working shows no button either).
QStringList buttons(AgentApp app, const AgentConnect::State& state);
// The prompt another AI app is given, naming this program and the server's
// address on `port`.
QString ownAgentPrompt(const QString& executablePath, quint16 port);
// The executable named in the prompt: the running one, else the installed one.
QString executablePath();
// The clients seen less than 60 s before `now`, most recent first.
std::vector<MCPClient> workingNow(const std::map<std::string, MCPClient>& clients, const QDateTime& now);
}  // namespace MagicPage

// A titled switch with its explanation.
class ToggleRow : public QWidget {
    Q_OBJECT
public:
    ToggleRow(const QString& title, const QString& note, bool on, bool boxed, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return switch_; }
    void setNote(const QString& english);
    QString noteText() const { return note_->text(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ToggleSwitch* switch_;
    QLabel* note_;
    bool boxed_;
};

// One AI app: its icon, name, where its connection stands and the button for the next step.
class AppRow : public QWidget {
    Q_OBJECT
public:
    AppRow(AgentApp app, AgentConnect::State state, AgentLink& link, MCPServer& server, Defaults& defaults,
           QWidget* parent = nullptr);
    AgentApp app() const { return app_; }
    QString noteText() const { return note_->text(); }
    QList<PillButton*> buttons() const;
    PillButton* button(const QString& title) const;
    bool spinning() const { return spinner_ != nullptr; }
    // The install command to copy, shown under the note of a missing app.
    CopyableLine* installLine() const { return install_; }

private:
    AgentApp app_;
    QLabel* note_;
    CopyableLine* install_ = nullptr;
    QWidget* spinner_ = nullptr;
};

struct MagicPageServices {
    Defaults* defaults = nullptr;
    MCPServer* server = nullptr;
    AgentLink* link = nullptr;
    Scheduler* scheduler = nullptr;
    std::function<QDateTime()> now;  // the current date by default
};

class MagicSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTickSeconds = 5;
    static constexpr double kCopiedSeconds = 1.5;

    explicit MagicSettings(MagicPageServices services, QWidget* parent = nullptr);

    ToggleRow* enableRow() const { return enable_; }
    ToggleRow* showWorkRow() const { return showWork_; }
    ToggleRow* agentsRow() const { return agents_; }
    QWidget* ownAgentRow() const { return own_; }
    QPushButton* copyButton() const { return copy_; }
    QLabel* problemLabel() const { return problem_; }
    std::vector<AppRow*> appRows() const;
    // The working-now line's names, in order; empty while it takes no space.
    QStringList workingNames() const;
    std::vector<QColor> workingColors() const;
    QWidget* workingLine() const { return working_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildApps();
    void showWorking();
    void showAgents();
    void follow(const QString& key);

    MagicPageServices services_;
    ToggleRow* enable_ = nullptr;
    ToggleRow* showWork_ = nullptr;
    ToggleRow* agents_ = nullptr;
    QWidget* own_ = nullptr;
    QPushButton* copy_ = nullptr;
    QLabel* problem_ = nullptr;
    QWidget* appsCard_ = nullptr;
    QWidget* working_ = nullptr;
    std::vector<QPointer<AppRow>> rows_;
    QStringList workingNames_;
    std::vector<QColor> workingColors_;
    Scheduler::TimerHandle tick_;
};

}  // namespace qf
