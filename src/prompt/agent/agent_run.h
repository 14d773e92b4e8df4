#pragma once

// One outside agent run: the server's port, the sign-in gate, a draft of the
// project, the thinking overlay, the agent program started with its prompt on
// standard input, its output read as it comes, and at the end the draft's
// edits played by the show as one undo step with a note of what the agent
// said. Installed into the shared `MagicAgent`, whose published state it
// keeps. Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include "editor/scheduler.h"
#include "prompt/agent/agent_output.h"
#include "magic/core/magic_edit.h"
#include "magic/core/magic_times.h"
#include "magic/magic_agent.h"

namespace qf {

class EditorModel;
class MCPDraft;

class AgentRun : public QObject {
    Q_OBJECT
public:
    static AgentRun& shared();
    // Hooks the run into `MagicAgent::shared()`'s start and stop.
    static void install();

    void start(const QString& request, MagicAgent::Kind kind, EditorModel& model, const MagicPointers* pointers);
    void stop();

    // A crash (a signal, not an exit) is reported as this status.
    static constexpr int kCrashStatus = 1;
    static constexpr int kPortChecks = 40;
    static constexpr double kPortCheckSeconds = 0.05;
    static constexpr double kFinishDelaySeconds = 0.3;
    // How long a stopped program has to end before it is killed.
    static constexpr double kStopGraceSeconds = 3;

    // The parts of the run that other pieces decide, each with a plain default.
    // Whether the agent can be used now (default: connected and runnable).
    std::function<bool(MagicAgent::Kind)> available;
    // Answers whether the agent is signed in (default: its status command, offering to sign in).
    std::function<void(MagicAgent::Kind, const QString& executable, std::function<void(bool)> answer)> signIn;
    // The chosen model id, effort and their label (default: the stored choices).
    std::function<QString(MagicAgent::Kind)> modelFor;
    std::function<QString(MagicAgent::Kind)> effortFor;
    std::function<QString(MagicAgent::Kind)> modelLabel;
    // Where the "MAGIC AI" lines go (default: standard error with "--magic-ai").
    std::function<void(const QString&)> logLine;
    // The port the MCP server listens on now (default: the shared server's).
    std::function<std::optional<quint16>()> listeningPort;
    // Called when a sign-in expired during a run (default: offer to sign in again, then ask again).
    std::function<void(MagicAgent::Kind)> signInAgain;
    // Whether a failure or error text says the sign-in expired (default: `expiredSignIn`).
    std::function<bool(const QString&)> signInExpired;

    // The agent's working folder: created before every launch.
    static QString workFolder();
    // The environment every child program gets.
    static QStringList environment();

    // The account commands of each agent, and what their output means.
    static QStringList statusArguments(MagicAgent::Kind kind);
    static QStringList signInArguments(MagicAgent::Kind kind);
    static bool signedInFromStatus(MagicAgent::Kind kind, const QString& output);
    // Words of an expired sign-in in a failure or error text, in any case.
    static bool expiredSignIn(const QString& text);

    // What the readers learnt; for the sign-in checks as well.
    const AgentReading& reading() const { return reading_; }
    bool stopped() const { return stopped_; }
    double lastSeconds() const { return lastSeconds_; }
    QProcess* process() const { return process_; }
    void log(const QString& line);

private:
    AgentRun();
    void waitForPort(int check, int runID);
    void afterSignIn(bool signedIn, int runID);
    void launch(MagicAgent::Kind kind, const QString& executable, const QString& url, const QString& brief);
    void read(QByteArrayView bytes, MagicAgent::Kind kind);
    void toolCalled(const QString& tool);
    void finish(int code);
    void reveal(MagicAgent::Kind kind, const std::vector<MagicEdit>& edits, const QString& words);
    void play(EditorModel& model, MagicAgent::Kind kind, const std::vector<MagicEdit>& edits, const QString& words,
              const QString& detail);
    void unchanged(MagicAgent::Kind kind, const QString& words);
    void done();
    // Runs an account command with both output streams in one; `done` gets what it printed.
    void runAccount(const QString& executable, const QStringList& arguments, std::function<void(QString)> done);
    void checkSignedIn(MagicAgent::Kind kind, const QString& executable, std::function<void(bool)> answer);
    void signInBeforeRun(MagicAgent::Kind kind, const QString& executable, std::function<void(bool)> answer);
    void signInAfterExpiry(MagicAgent::Kind kind);
    int askSignIn(const QString& title, const QString& text);
    void endOverlay();
    void alert(const QString& title, const QString& text);
    QString noteDetail() const;

    int runID_ = 0;
    bool inRun_ = false;  // from start until done(): a stopped run still ends here
    QString runDetail_;
    double lastSeconds_ = 0;
    QPointer<QProcess> process_;
    bool stopped_ = false;
    AgentLineFramer framer_;
    AgentErrorTail errorTail_;
    std::shared_ptr<MCPDraft> draft_;
    QPointer<EditorModel> model_;
    Scheduler* scheduler_ = nullptr;
    Scheduler::TimerHandle timer_;
    Scheduler::TimerHandle killTimer_;
    double started_ = 0;
    struct LastRun {
        QString request;
        MagicAgent::Kind kind;
        MagicPointers pointers;
    };
    std::optional<LastRun> lastRun_;
    AgentReading reading_;
    bool startedServer_ = false;
    QString executable_;
};

}  // namespace qf
