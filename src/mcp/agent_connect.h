#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace qf {

// The outside AI apps that can be connected to the MCP server.
enum class AgentApp { claude, chatgpt, claudeCode };

// Connects the outside AI apps to the MCP server and reports each one's state.
// The Claude desktop app and Codex start this program as the stdio bridge
// through a small launcher script; Claude Code posts to the server directly.
// Every path is resolved against `home`, so tests work in a scratch folder.
// Main thread only.
class AgentConnect : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Kind { failed, missing, ready, waiting, connected, working };
        Kind kind = Kind::missing;
        std::string message;  // failed only, shown unchanged
        static State failed(std::string message) { return {Kind::failed, std::move(message)}; }
        friend bool operator==(const State& a, const State& b) {
            return a.kind == b.kind && (a.kind != Kind::failed || a.message == b.message);
        }
    };

    // A failure worded for the user.
    struct ConnectError {
        std::string message;
    };

    static AgentConnect& shared();
    explicit AgentConnect(QObject* parent = nullptr);

    const std::map<AgentApp, State>& states() const { return states_; }

    // Stands for the user's home folder.
    QString home;
    // When false, connecting the Claude app only builds its package.
    bool openInClaude = true;
    // System folders searched for the agents' command-line programs.
    QStringList systemBinFolders = {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin")};
    // The environment the programs are looked up with (PATH, npm's and
    // Python's prefixes): the process's own unless a test sets another.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // npm's settings files for everyone, where a prefix may be set too.
    QStringList globalNpmConfigs = {QStringLiteral("/etc/npmrc"), QStringLiteral("/usr/local/etc/npmrc")};

    // --- finding the programs -------------------------------------------------
    // The folders where npm and pip put the programs a user installs for
    // themselves, first to last: ~/.local/bin and ~/bin (which a login
    // shell's profile puts on PATH), the bin folder of each npm prefix set in
    // the environment, in ~/.npmrc or in npm's settings for everyone,
    // ~/.npm-global/bin, and Python's user base. Nothing of the user's shell
    // start-up files is run: the files are read, not executed.
    QStringList userBinFolders() const;
    // npm's prefixes as set for this user, in npm's own order: the
    // environment, the user's settings file, the settings for everyone.
    QStringList npmPrefixes() const;
    // The folders of PATH that none of the other searched folders is.
    QStringList pathOnlyFolders() const;

    // --- launcher -----------------------------------------------------------
    QString agentsFolder() const;
    // The launcher script that runs this program as the bridge, naming the app.
    static QString launcherScript(const QString& name);
    // Writes the launcher "quillframe-mcp" into the folder (mode 755); throws ConnectError.
    QString writeLauncher(const QString& folder, const QString& name) const;
    // Rewrites launchers left by an older or moved copy of the program, once per process.
    void followMove();
    static bool followed;
    // The program the launcher runs; the running executable unless a test sets it.
    static QString executablePath();
    static void setExecutablePathForTesting(const QString& path);

    // --- Codex --------------------------------------------------------------
    // Where the program "codex" is looked for, first to last.
    QStringList codexPlaces() const;
    std::optional<QString> codexCLI() const;
    bool codexConnected() const;
    void connectCodex() const;
    void disconnectCodex() const;
    static QString removingQuillframe(const QString& config);

    // --- Claude Code --------------------------------------------------------
    // Where the program "claude" is looked for, first to last.
    QStringList claudePlaces() const;
    std::optional<QString> claudeCLI() const;
    bool claudeCodeConnected() const;
    // Runs Claude Code with these arguments; `done` gets nothing on success,
    // else the message of the failure.
    void runClaudeCLI(const QStringList& arguments, std::function<void(std::optional<std::string>)> done) const;
    static QString serverAddress();

    // --- Claude app ---------------------------------------------------------
    QString claudeFolder() const;
    QString makeClaudeExtension() const;
    bool claudeExtensionInstalled() const;
    void connectClaude() const;
    static std::string semver(const std::string& version);

    // --- states and tasks ---------------------------------------------------
    State status(AgentApp app) const;
    void refresh();
    void connectApp(AgentApp app);
    void disconnectApp(AgentApp app);
    void cancelWaiting();
    void reopenClaude();

signals:
    void statesChanged();
    // A connect or disconnect task has recorded its outcome.
    void taskFinished(qf::AgentApp app);

private:
    void setState(AgentApp app, State state);
    void finishTask(AgentApp app, const std::optional<std::string>& failure);
    void watchForClaude();
    bool claudeAppFound() const;
    // The Claude app's installed extensions whose manifest names ours.
    QStringList ourClaudeExtensions() const;
    QStringList programPlaces(const QString& name, const QStringList& inHome) const;
    static std::optional<QString> firstProgram(const QStringList& places);

    std::map<AgentApp, State> states_;
    QTimer* watch_ = nullptr;
};

}  // namespace qf
