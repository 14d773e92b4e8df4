/*
 * Connects AI apps to Quillframe's MCP server and reports for each app whether it is connected.
 * connectApp and disconnectApp mark an app as working, do the job on a later turn of the event
 * loop, and end in finishTask, which stores the new state and emits the signals. Codex gets a
 * launcher script and a table in its config file, Claude Code is changed through its own command
 * line program, and the Claude app gets a zipped extension. status reads the agents' files afresh,
 * so states_ mainly holds what the disk cannot show: working, waiting and failed. Helpers report
 * trouble by throwing ConnectError, which the tasks turn into a failed state.
 */
#include "mcp/agent_connect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include "mcp/json_text.h"
#include "mcp/mcp_server.h"
#include "mcp/text_units.h"
#include "mcp/tool_table.h"
#include "platform/core/defaults.h"
#include "platform/core/whole_file.h"

#ifndef QF_INSTALL_BINDIR
// A build may set its own folder. It has to be a string literal, because launcherScript joins it
// to "/quillframe" at compile time.
#define QF_INSTALL_BINDIR "/usr/local/bin"
#endif

namespace qf {
namespace {

using Json = nlohmann::json;

// The same file name is used in the agents folder and in the extension's "server" folder. The
// extension manifest spells it out by hand in entry_point and args, so a new name has to be
// changed there too.
const QString kLauncherName = QStringLiteral("quillframe-mcp");
QString& executableOverride() {
    static QString path;
    return path;
}

// Throws, so code after a call never runs. Callers on a timer must catch ConnectError, as the
// lambdas in connectApp and disconnectApp do, or it would escape into the event loop.
[[noreturn]] void fail(const QString& message) { throw AgentConnect::ConnectError{message.toStdString()}; }

// Gives none both for a file that cannot be opened and for one that is not valid UTF-8, while an
// empty file gives an empty string. connectCodex relies on that difference to avoid overwriting a
// file it could not understand.
std::optional<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Stateless makes a character cut off at the end of the file count as an error, instead of
    // being held back for a next chunk that never comes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

void writeText(const QString& path, const QString& text) {
    // The agents' own settings files hold more than ours: a disk that cannot
    // take the whole new text leaves the old one.
    QString why;
    if (!replaceFileWhole(path, text.toUtf8(), &why))
        fail(QStringLiteral("Couldn't write \u201C%1\u201D: %2").arg(path, why));
}

void makeFolder(const QString& path) {
    if (!QDir().mkpath(path)) fail(QStringLiteral("Couldn't make the folder \u201C%1\u201D.").arg(path));
}

// Sets mode 755: everyone may read and run the file, and the owner alone may write it.
void makeExecutable(const QString& path) {
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (!QFile::setPermissions(path, mode))
        fail(QStringLiteral("Couldn't make \u201C%1\u201D executable.").arg(path));
}

// The text inside single quotes for /bin/sh: a quote becomes '\''.
QString shellQuoted(const QString& text) {
    QString inner = text;
    // The quote is closed, an escaped quote follows, and a new quote opens: It's becomes
    // 'It'\''s'. Nothing else is special to the shell inside single quotes.
    inner.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Gives none for valid JSON that is not an object, such as a list, so callers can use find and
// value on the result without checking its type again.
std::optional<Json> readJsonObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    Json j = jsonFromText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!j.is_object()) return std::nullopt;
    return j;
}

// A settings file whose "mcpServers" object has an entry "quillframe".
bool listsOurServer(const QString& path) {
    const auto settings = readJsonObject(path);
    if (!settings) return false;
    const auto servers = settings->find("mcpServers");
    return servers != settings->end() && servers->is_object() && servers->contains("quillframe");
}

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

const QString kCodexHeader = QStringLiteral("[mcp_servers.quillframe]");

// Matches our table and its subtables, such as "[mcp_servers.quillframe.env]". The dot that ends
// the prefix keeps a different server, say "[mcp_servers.quillframe2]", from being taken for ours.
bool isOurHeader(const QString& line) {
    const QString t = trimmedBlanks(line);
    return t == kCodexHeader || t.startsWith(QLatin1String("[mcp_servers.quillframe."));
}

// Arrays of tables, written "[[name]]", start with the same bracket and so count as headers too.
bool isOtherHeader(const QString& line) {
    return trimmedBlanks(line).startsWith(QLatin1Char('[')) && !isOurHeader(line);
}

// Escapes text for a TOML string in double quotes. Backslashes go first: a"b becomes a\"b, but in
// the other order the backslash just added for the quote would be doubled and the string would end
// early.
QString tomlBasic(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    s.replace(QLatin1String("\""), QLatin1String("\\\""));
    return s;
}

}  // namespace

bool AgentConnect::followed = false;

// The instance is made on first use and never deleted, so it is not torn down during static
// destruction after the application object has gone.
AgentConnect& AgentConnect::shared() {
    static AgentConnect* instance = new AgentConnect;
    return *instance;
}

AgentConnect::AgentConnect(QObject* parent) : QObject(parent), home(QDir::homePath()) {}

QString AgentConnect::agentsFolder() const {
    return QDir(home).filePath(QStringLiteral(".local/share/Quillframe/Agents"));
}

QString AgentConnect::claudeFolder() const { return QDir(home).filePath(QStringLiteral(".config/Claude")); }

// The testing override wins. Without an application object the result is empty, and launcherScript
// then falls back to the installed path.
QString AgentConnect::executablePath() {
    if (!executableOverride().isEmpty()) return executableOverride();
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void AgentConnect::setExecutablePathForTesting(const QString& path) { executableOverride() = path; }

// Builds a script that looks for the program when it runs, not just when it is written: first the
// path known now, then whatever "quillframe" the shell finds on PATH, then the installed path. An
// app that has been moved can thus still be started before followMove has rewritten the script.
QString AgentConnect::launcherScript(const QString& name) {
    const QString installed = QStringLiteral(QF_INSTALL_BINDIR "/quillframe");
    QString app = executablePath();
    if (app.isEmpty()) app = installed;
    // Every path and the name sit in single quotes, so a folder called
    // "It's mine" or "$(rm -rf ~)" stays a plain string.
    QString script = QStringLiteral("#!/bin/sh\n");
    script += QStringLiteral("# Starts Quillframe's connection for AI apps (Claude, ChatGPT's Codex).\n");
    script += QStringLiteral("app=") + shellQuoted(app) + QLatin1Char('\n');
    script += QStringLiteral("if [ ! -x \"$app\" ]; then\n");
    script += QStringLiteral("  found=$(command -v quillframe)\n");
    script += QStringLiteral("  [ -n \"$found\" ] && app=\"$found\"\n");
    script += QStringLiteral("fi\n");
    script += QStringLiteral("[ -x \"$app\" ] || app=") + shellQuoted(installed) + QLatin1Char('\n');
    // With exec the app takes the place of the shell, so it has the agent's input and output and
    // its process directly. A name adds --from, for example --from 'codex'.
    script += QStringLiteral("exec \"$app\" --mcp");
    if (!name.isEmpty()) script += QStringLiteral(" --from ") + shellQuoted(name);
    script += QLatin1Char('\n');
    return script;
}

// Makes the folder if needed, writes the script and only then sets its mode, since a newly made
// file is not executable. Returns the full path, which connectCodex puts in the config. Each step
// throws on failure.
QString AgentConnect::writeLauncher(const QString& folder, const QString& name) const {
    makeFolder(folder);
    const QString path = QDir(folder).filePath(kLauncherName);
    writeText(path, launcherScript(name));
    makeExecutable(path);
    return path;
}

// Brings launchers already on disk up to date with where the program is now. It works once per
// process, guarded by the static flag, and a self test run leaves the user's files alone.
void AgentConnect::followMove() {
    if (followed || QCoreApplication::arguments().contains(QStringLiteral("--selftest"))) return;
    followed = true;
    // Each launcher is paired with the name it was first written with, in connectCodex and
    // makeClaudeExtension. If the two places disagreed, the script would be seen as changed and be
    // rewritten with another --from.
    std::vector<std::pair<QString, QString>> launchers = {{QDir(agentsFolder()).filePath(kLauncherName), "codex"}};
    for (const QString& extension : ourClaudeExtensions())
        launchers.emplace_back(QDir(extension).filePath("server/" + kLauncherName), "claude-app");
    for (const auto& [path, name] : launchers) {
        const auto text = readText(path);
        // A launcher that is not there is not created: the user has not connected that app.
        if (!text) continue;
        const QString script = launcherScript(name);
        if (*text == script) continue;
        try {
            writeText(path, script);
            makeExecutable(path);
        } catch (const ConnectError&) {
            // A launcher we cannot rewrite keeps working until the next move.
        }
    }
}

// --- Codex -------------------------------------------------------------------

namespace {

// The value of one "key = value" line of an npm settings file; none for
// comments, sections and other keys. Quotes around the value are dropped.
std::optional<QString> npmrcValue(const QString& line, const QString& key) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')) ||
        t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    // The key must match in full, and the line is split at its first "=", so the value may hold
    // more of them. The line prefix = "~/npm" gives ~/npm, while "=x" has no key and gives none.
    if (eq <= 0 || t.left(eq).trimmed() != key) return std::nullopt;
    QString value = t.mid(eq + 1).trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// npm fills "${NAME}" from the environment and a leading "~/" with the home
// folder; a prefix that is still not an absolute path names no folder.
std::optional<QString> npmFolder(QString value, const QString& home, const QProcessEnvironment& env) {
    // Text between matches is copied as it stands, and an unset variable becomes empty text. With
    // HOME set to /home/ann, "${HOME}/npm" gives /home/ann/npm.
    static const QRegularExpression variable(QStringLiteral("\\$\\{([^}]*)\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = variable.globalMatch(value); it.hasNext();) {
        const auto m = it.next();
        out += value.mid(from, m.capturedStart() - from) + env.value(m.captured(1));
        from = m.capturedEnd();
    }
    out += value.mid(from);
    // Only the user's own home is expanded. "~/npm" becomes the home folder plus "/npm", but
    // "~ann/npm" stays as it is and is then turned down as not absolute.
    if (out == QLatin1String("~") || out.startsWith(QLatin1String("~/"))) out = home + out.mid(1);
    if (!QDir::isAbsolutePath(out)) return std::nullopt;
    return QDir::cleanPath(out);
}

}  // namespace

// Collects the folders npm may install global programs under, without duplicates and in the order
// they will be searched: the environment, the user's settings file, then the global ones. Files
// that cannot be read add nothing.
QStringList AgentConnect::npmPrefixes() const {
    QStringList prefixes;
    const auto add = [&](const std::optional<QString>& folder) {
        if (folder && !prefixes.contains(*folder)) prefixes << *folder;
    };
    const auto fromFile = [&](const QString& path) {
        const auto text = readText(path);
        if (!text) return;
        // The last setting in a file wins, as in npm.
        std::optional<QString> last;
        for (const QString& line : text->split(QLatin1Char('\n')))
            if (auto v = npmrcValue(line, QStringLiteral("prefix"))) last = v;
        if (last) add(npmFolder(*last, home, environment));
    };
    // npm reads its settings from the environment in any case.
    for (const QString& name : environment.keys())
        if (name.compare(QLatin1String("npm_config_prefix"), Qt::CaseInsensitive) == 0)
            add(npmFolder(environment.value(name), home, environment));
    // The environment may name another user settings file. A value that gives no absolute path
    // leaves this empty, and ~/.npmrc is read instead.
    QString user;
    for (const QString& name : environment.keys())
        if (name.compare(QLatin1String("npm_config_userconfig"), Qt::CaseInsensitive) == 0)
            user = npmFolder(environment.value(name), home, environment).value_or(QString());
    fromFile(user.isEmpty() ? QDir(home).filePath(QStringLiteral(".npmrc")) : user);
    for (const QString& path : globalNpmConfigs) fromFile(path);
    return prefixes;
}

// The order matters, as firstProgram takes the first match: the usual folders in the home folder
// come before npm's and Python's.
QStringList AgentConnect::userBinFolders() const {
    QStringList folders{QDir(home).filePath(QStringLiteral(".local/bin")), QDir(home).filePath(QStringLiteral("bin"))};
    for (const QString& prefix : npmPrefixes()) folders << QDir(prefix).filePath(QStringLiteral("bin"));
    folders << QDir(home).filePath(QStringLiteral(".npm-global/bin"));
    // An unset variable gives an empty string, which is not an absolute path, so no folder is
    // added for it.
    if (const QString base = environment.value(QStringLiteral("PYTHONUSERBASE")); QDir::isAbsolutePath(base))
        folders << QDir(base).filePath(QStringLiteral("bin"));
    // Paths are cleaned before they are compared, so "/opt/npm/bin/" and "/opt/npm/bin" count as
    // one, and the earlier place is kept.
    QStringList unique;
    for (const QString& f : folders)
        if (const QString c = QDir::cleanPath(f); !unique.contains(c)) unique << c;
    return unique;
}

// Gives the PATH folders that the user and system lists do not already cover. programPlaces puts
// them last, so PATH cannot change the order of the known folders.
QStringList AgentConnect::pathOnlyFolders() const {
    QStringList known = userBinFolders();
    for (const QString& f : systemBinFolders) known << QDir::cleanPath(f);
    QStringList out;
    for (const QString& entry : environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // A relative entry would depend on where the program was started.
        if (!QDir::isAbsolutePath(entry)) continue;
        const QString folder = QDir::cleanPath(entry);
        if (!known.contains(folder) && !out.contains(folder)) out << folder;
    }
    return out;
}

// The user's own folders, the program's own places in the home folder, the
// system folders, then the rest of PATH.
QStringList AgentConnect::programPlaces(const QString& name, const QStringList& inHome) const {
    QStringList candidates;
    const auto add = [&candidates](const QString& path) {
        if (const QString c = QDir::cleanPath(path); !candidates.contains(c)) candidates << c;
    };
    for (const QString& folder : userBinFolders()) add(QDir(folder).filePath(name));
    for (const QString& relative : inHome) add(QDir(home).filePath(relative));
    for (const QString& folder : systemBinFolders) add(QDir(folder).filePath(name));
    for (const QString& folder : pathOnlyFolders()) add(QDir(folder).filePath(name));
    return candidates;
}

// Follows the order of the list and skips folders, missing files and files that may not be run.
// None means the program is not installed in a known place.
std::optional<QString> AgentConnect::firstProgram(const QStringList& places) {
    for (const QString& c : places)
        if (isExecutableFile(c)) return c;
    return std::nullopt;
}

QStringList AgentConnect::codexPlaces() const {
    return programPlaces(QStringLiteral("codex"), {});
}

std::optional<QString> AgentConnect::codexCLI() const { return firstProgram(codexPlaces()); }

// Looks for our main header on a line of its own; a subtable alone does not count. An unreadable
// config reads as not connected.
bool AgentConnect::codexConnected() const {
    const auto text = readText(QDir(home).filePath(QStringLiteral(".codex/config.toml")));
    if (!text) return false;
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{0085}\\x0B\\x0C]"));
    for (const QString& line : text->split(lineBreaks))
        if (trimmedBlanks(line) == kCodexHeader) return true;
    return false;
}

// Drops each line from one of our headers up to the next header of someone else, and keeps the
// rest in order. From "a = 1", our header, "command = x", "[b]", "c = 2" it keeps "a = 1", "[b]",
// "c = 2". Blank lines at the end go too, so connecting again and again does not make the file
// grow, and the result has no final line break.
QString AgentConnect::removingQuillframe(const QString& config) {
    QStringList kept;
    bool skipping = false;
    for (const QString& line : config.split(QLatin1Char('\n'))) {
        if (isOurHeader(line)) {
            skipping = true;
        } else if (isOtherHeader(line)) {
            skipping = false;
            kept << line;
        } else if (!skipping) {
            kept << line;
        }
    }
    while (!kept.isEmpty() && trimmedBlanks(kept.last()).isEmpty()) kept.removeLast();
    return kept.join(QLatin1Char('\n'));
}

// Writes the launcher before the config, so the config never names a script that is not there yet.
// Running it again replaces our table instead of adding a second one.
void AgentConnect::connectCodex() const {
    const QString codexDir = QDir(home).filePath(QStringLiteral(".codex"));
    makeFolder(codexDir);
    const QString launcher = writeLauncher(agentsFolder(), QStringLiteral("codex"));
    const QString configPath = QDir(codexDir).filePath(QStringLiteral("config.toml"));
    const QString backupPath = QDir(codexDir).filePath(QStringLiteral("config.toml.before-quillframe"));
    const std::optional<QString> read = readText(configPath);
    // A file that is there but cannot be read (no permission, not UTF-8) is
    // the user's and Codex's: rewriting it from nothing would lose it.
    if (!read && QFileInfo::exists(configPath))
        fail(QStringLiteral("Couldn't read \u201C%1\u201D, so it was left as it is.").arg(configPath));
    const QString text = read.value_or(QString());
    // The backup is made once. A later connect would otherwise overwrite the user's first version
    // with one that already holds our changes. An empty or missing config needs no backup.
    if (!text.isEmpty() && !QFileInfo::exists(backupPath)) writeText(backupPath, text);
    // Our table goes to the end of the file. A TOML table runs until the next header, so anywhere
    // else it could take in keys that belong to the user.
    QString result = removingQuillframe(text);
    if (!result.isEmpty()) result += QStringLiteral("\n\n");
    result += kCodexHeader + QLatin1Char('\n');
    // The shell is given the script as an argument, so it only has to read the file.
    result += QStringLiteral("command = \"/bin/sh\"\n");
    result += QStringLiteral("args = [\"") + tomlBasic(launcher) + QStringLiteral("\"]\n");
    result += QStringLiteral("startup_timeout_sec = 30\n");
    result += QStringLiteral("tool_timeout_sec = 300\n");
    writeText(configPath, result);
}

void AgentConnect::disconnectCodex() const {
    const QString configPath = QDir(home).filePath(QStringLiteral(".codex/config.toml"));
    const auto text = readText(configPath);
    if (!text) return;
    // removingQuillframe returns text without a final line break, so one is put back here. The
    // launcher and the backup stay on disk.
    writeText(configPath, removingQuillframe(*text) + QLatin1Char('\n'));
}

// --- Claude Code -------------------------------------------------------------

QStringList AgentConnect::claudePlaces() const {
    // Besides the shared folders, Claude Code may sit in its own place in the home folder, which
    // is tried after the user's bin folders and before the system ones.
    return programPlaces(QStringLiteral("claude"), {QStringLiteral(".claude/local/claude")});
}

std::optional<QString> AgentConnect::claudeCLI() const { return firstProgram(claudePlaces()); }

bool AgentConnect::claudeCodeConnected() const {
    return listsOurServer(QDir(home).filePath(QStringLiteral(".claude.json")));
}

QString AgentConnect::serverAddress() {
    return QStringLiteral("http://127.0.0.1:%1/mcp").arg(MCPServer::kPort);
}

// Runs the program without blocking and calls done once, with none for success or a message for
// failure. When the program is not found, done is called before this method returns; otherwise it
// is called later from the event loop.
void AgentConnect::runClaudeCLI(const QStringList& arguments,
                                std::function<void(std::optional<std::string>)> done) const {
    const auto cli = claudeCLI();
    if (!cli) {
        done(std::string("Claude Code isn't installed."));
        return;
    }
    // The program runs beside the main loop; its output is gathered through
    // one merged channel, so a chatty program never blocks on a full pipe.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The process has no parent, so it is released here, and with deleteLater because this runs
    // inside one of its own signals. The first line of output that is not empty becomes the
    // message, and a general one stands in when there is no output.
    auto finish = [process, done](int status, const QString& output) {
        process->deleteLater();
        if (status == 0) return done(std::nullopt);
        for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            return done(line.toStdString());
        done(std::string("Claude Code couldn't make the change."));
    };
    // QProcess does not emit finished when a program fails to start, so that case is ended here.
    // Other errors are passed over: a crash, for one, is followed by finished, and handling both
    // would call done twice.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) finish(-1, process->errorString());
    });
    QObject::connect(process, &QProcess::finished, process, [process, finish](int code, QProcess::ExitStatus exit) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString output = utf8.decode(process->readAll());
        // Output that is not valid UTF-8 is dropped, so the user sees the general message instead
        // of broken text.
        if (utf8.hasError()) output.clear();
        // The exit code means nothing after a crash, so -1 stands in for it and the run counts as
        // failed.
        finish(exit == QProcess::NormalExit ? code : -1, output);
    });
    process->start(*cli, arguments);
}

// --- Claude app --------------------------------------------------------------

bool AgentConnect::claudeAppFound() const {
    // The Claude desktop app is not made for this system; nothing finds it.
    return false;
}

std::string AgentConnect::semver(const std::string& version) {
    QStringList parts;
    for (const QString& piece : QString::fromStdString(version).split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const QString digits = piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-')) ? piece.mid(1) : piece;
        bool allDigits = !digits.isEmpty();
        for (QChar c : digits) allDigits = allDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        (void)piece.toLongLong(&ok);
        if (allDigits && ok) parts << piece;
    }
    while (parts.size() < 3) parts << QStringLiteral("0");
    return parts.mid(0, 3).join(QLatin1Char('.')).toStdString();
}

// Builds the extension folder from nothing, zips it and returns the package's path. It blocks
// until zip is done and throws if a step it checks fails. The old folder is removed first so that
// files from an earlier build do not end up in the package.
QString AgentConnect::makeClaudeExtension() const {
    const QString folder = QDir(agentsFolder()).filePath(QStringLiteral("claude-extension"));
    QDir(folder).removeRecursively();
    makeFolder(QDir(folder).filePath(QStringLiteral("server")));
    writeLauncher(QDir(folder).filePath(QStringLiteral("server")), QStringLiteral("claude-app"));

    const QString iconPath = QDir(folder).filePath(QStringLiteral("icon.png"));
    // Icons and pixmaps need a QGuiApplication. Under a plain core application this part is
    // skipped and the manifest goes without an icon.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QIcon icon = QGuiApplication::windowIcon();
        if (!icon.isNull()) {
            // QIcon may give a pixmap smaller than asked for, so it is scaled to exactly 256 by
            // 256.
            const QImage image = icon.pixmap(256, 256).toImage().scaled(256, 256, Qt::IgnoreAspectRatio,
                                                                        Qt::SmoothTransformation);
            if (!image.isNull() && !image.save(iconPath, "PNG"))
                fail(QStringLiteral("Couldn't write \u201C%1\u201D.").arg(iconPath));
        }
    }

    Json tools = Json::array();
    for (const Json& definition : MCPTools::definitions()) {
        if (!definition.is_object() || !definition.contains("name") || !definition["name"].is_string()) continue;
        std::string description =
            definition.contains("description") && definition["description"].is_string() ? definition["description"].get<std::string>() : "";
        // Keeps the first sentence alone: "Cuts a clip. Needs an id." is cut to "Cuts a clip", and
        // the next line puts the full stop back.
        if (const auto stop = description.find(". "); stop != std::string::npos) description.resize(stop);
        if (description.empty() || description.back() != '.') description += '.';
        tools.push_back({{"name", definition["name"]}, {"description", description}});
    }
    const QString shortVersion = QCoreApplication::applicationVersion();
    Json manifest = {
        {"manifest_version", "0.3"},
        {"name", "quillframe"},
        {"display_name", "Quillframe"},
        {"version", semver(shortVersion.isEmpty() ? "1.0" : shortVersion.toStdString())},
        {"description", "Edit your videos in Quillframe: cut, trim, arrange, grade, add titles and music."},
        {"long_description",
         "Lets Claude edit in Quillframe, the video editor on this computer. Claude gets its own cursor in "
         "Quillframe, so you can watch every edit, and each one can be undone. Quillframe opens by itself when "
         "Claude needs it."},
        {"author", {{"name", "Quillframe"}}},
        {"server",
         {{"type", "binary"},
          {"entry_point", "server/quillframe-mcp"},
          {"mcp_config", {{"command", "/bin/sh"}, {"args", {"${__dirname}/server/quillframe-mcp"}}}}}},
        {"tools", tools},
        {"keywords", {"video", "editing", "quillframe"}},
        {"compatibility", {{"platforms", {"linux"}}}}};
    if (QFileInfo::exists(iconPath)) manifest["icon"] = "icon.png";
    const auto text = jsonText(manifest, {.pretty = true, .escapeSlashes = false});
    if (!text) fail(QStringLiteral("Couldn't make the Claude extension."));
    writeText(QDir(folder).filePath(QStringLiteral("manifest.json")), QString::fromStdString(*text));

    const QString package = QDir(agentsFolder()).filePath(QStringLiteral("Quillframe.mcpb"));
    // zip adds to an archive that is already there, so without this, entries since dropped from
    // the folder would stay in the package.
    QFile::remove(package);
    QProcess zip;
    // Zipping "." from inside the folder puts manifest.json at the top of the archive, with no
    // folder names in front of it.
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("/usr/bin/zip"), {QStringLiteral("-qrX"), package, QStringLiteral(".")});
    if (!zip.waitForStarted()) fail(zip.errorString());
    zip.waitForFinished(-1);
    if (zip.exitStatus() != QProcess::NormalExit || zip.exitCode() != 0)
        fail(QStringLiteral("Couldn't make the Claude extension."));
    return package;
}

// Knows our extensions by the name in their manifest, whatever their folders are called, so it
// must match the name makeClaudeExtension writes. If the extensions folder does not exist, the
// list is empty.
QStringList AgentConnect::ourClaudeExtensions() const {
    QStringList ours;
    const QDir extensions(QDir(claudeFolder()).filePath(QStringLiteral("Claude Extensions")));
    for (const QString& entry : extensions.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const auto manifest = readJsonObject(extensions.filePath(entry + "/manifest.json"));
        if (manifest && manifest->value("name", Json()) == "quillframe") ours << extensions.filePath(entry);
    }
    return ours;
}

// Either way counts: an unpacked extension, or an entry of ours in the desktop app's own settings
// file.
bool AgentConnect::claudeExtensionInstalled() const {
    if (!ourClaudeExtensions().isEmpty()) return true;
    return listsOurServer(QDir(claudeFolder()).filePath(QStringLiteral("claude_desktop_config.json")));
}

// The package is made before anything else, so it is there for the user even when the error about
// the app follows.
void AgentConnect::connectClaude() const {
    makeClaudeExtension();
    if (!openInClaude) return;
    if (!claudeAppFound()) fail(QStringLiteral("The Claude app isn't on this computer."));
}

// --- states and tasks --------------------------------------------------------

void AgentConnect::setState(AgentApp app, State state) {
    states_[app] = std::move(state);
    emit statesChanged();
}

// Works out the state from the disk and the preferences without changing states_. A stored failed
// or working state is not considered, so asking again after a failure gives the plain state.
AgentConnect::State AgentConnect::status(AgentApp app) const {
    using K = State::Kind;
    switch (app) {
    case AgentApp::claude: {
        // Disconnecting the Claude app sets this preference and leaves the extension in place, so
        // both have to be checked.
        if (claudeExtensionInstalled() && !Defaults::shared().boolValue("claudeAppDisconnected", false))
            return {K::connected, {}};
        // Waiting is the one state carried over from states_, since no file shows it. Code that
        // wants to end the wait must erase the entry before calling status, or it gets waiting
        // back.
        const auto it = states_.find(AgentApp::claude);
        if (it != states_.end() && it->second.kind == K::waiting) return {K::waiting, {}};
        return {claudeAppFound() ? K::ready : K::missing, {}};
    }
    case AgentApp::chatgpt:
        if (codexConnected()) return {K::connected, {}};
        // Codex found but never run yet has no settings folder; it is here all the same.
        if (QFileInfo::exists(QDir(home).filePath(QStringLiteral(".codex"))) || codexCLI()) return {K::ready, {}};
        return {K::missing, {}};
    case AgentApp::claudeCode:
        if (claudeCodeConnected()) return {K::connected, {}};
        return {claudeCLI() ? K::ready : K::missing, {}};
    }
    return {};
}

void AgentConnect::refresh() {
    followMove();
    for (AgentApp app : {AgentApp::claude, AgentApp::chatgpt, AgentApp::claudeCode}) {
        const auto it = states_.find(app);
        // A running task sets its own state when it ends. Overwriting it here would show the app
        // as idle halfway through.
        if (it != states_.end() && it->second.kind == State::Kind::working) continue;
        states_[app] = status(app);
    }
    emit statesChanged();
}

void AgentConnect::finishTask(AgentApp app, const std::optional<std::string>& failure) {
    // The state is stored before taskFinished is emitted, so whoever listens already sees the
    // result.
    setState(app, failure ? State::failed(*failure) : status(app));
    emit taskFinished(app);
}

// Listeners hear of the working state first; the file work and the zip run, which block, wait for
// the event loop. With this object as the timer's context, the task is dropped if the object is
// destroyed before then.
void AgentConnect::connectApp(AgentApp app) {
    setState(app, {State::Kind::working, {}});
    QTimer::singleShot(0, this, [this, app] {
        try {
            switch (app) {
            case AgentApp::claude:
                // Cleared before the check below: if the extension is still installed from before,
                // this alone connects the app again, and no package is built.
                Defaults::shared().set("claudeAppDisconnected", false);
                if (!claudeExtensionInstalled()) connectClaude();
                if (openInClaude && !claudeExtensionInstalled()) {
                    setState(app, {State::Kind::waiting, {}});
                    watchForClaude();
                    emit taskFinished(app);
                    return;
                }
                break;
            case AgentApp::chatgpt:
                connectCodex();
                break;
            case AgentApp::claudeCode:
                runClaudeCLI({"mcp", "add", "--scope", "user", "--transport", "http", "quillframe", serverAddress()},
                             [this, app](std::optional<std::string> failure) {
                                 if (!failure && status(app).kind != State::Kind::connected) {
                                     // The program said it was done, yet the list the
                                     // connection is read from doesn't have us: telling
                                     // nothing would leave Connect doing nothing.
                                     failure = QStringLiteral("Claude Code finished, but \u201C%1\u201D doesn't list "
                                                              "Quillframe.")
                                                   .arg(QStringLiteral("~/.claude.json"))
                                                   .toStdString();
                                 }
                                 finishTask(app, failure);
                             });
                // Returns instead of breaking, because the program is still running. The callback
                // calls finishTask; falling through would report the end too early and then a
                // second time.
                return;
            }
        } catch (const ConnectError& e) {
            return finishTask(app, e.message);
        }
        finishTask(app, std::nullopt);
    });
}

void AgentConnect::disconnectApp(AgentApp app) {
    setState(app, {State::Kind::working, {}});
    QTimer::singleShot(0, this, [this, app] {
        try {
            switch (app) {
            case AgentApp::claude:
                // Nothing is uninstalled; status stops reporting the app as connected while this
                // is set, and connectApp clears it.
                Defaults::shared().set("claudeAppDisconnected", true);
                break;
            case AgentApp::chatgpt:
                disconnectCodex();
                break;
            case AgentApp::claudeCode:
                runClaudeCLI({"mcp", "remove", "--scope", "user", "quillframe"},
                             [this, app](std::optional<std::string> failure) { finishTask(app, failure); });
                return;
            }
        } catch (const ConnectError& e) {
            return finishTask(app, e.message);
        }
        finishTask(app, std::nullopt);
    });
}

// Checks once a second until the extension shows up, or gives up once more than 300 seconds have
// passed. An earlier watch is replaced, so a second call starts the time afresh.
void AgentConnect::watchForClaude() {
    if (watch_) watch_->deleteLater();
    watch_ = new QTimer(this);
    const QDateTime started = QDateTime::currentDateTimeUtc();
    // The lambda holds its own pointer, since watch_ may be null or point to a newer timer by the
    // time this one fires.
    QTimer* timer = watch_;
    connect(timer, &QTimer::timeout, this, [this, timer, started] {
        if (claudeExtensionInstalled() || started.secsTo(QDateTime::currentDateTimeUtc()) > 300) {
            timer->stop();
            // The entry is erased first because status would otherwise find it and answer waiting
            // again. After that it gives connected if the extension arrived, else ready or
            // missing.
            if (states_[AgentApp::claude].kind == State::Kind::waiting) states_.erase(AgentApp::claude);
            setState(AgentApp::claude, status(AgentApp::claude));
        }
    });
    timer->start(1000);
}

void AgentConnect::cancelWaiting() {
    if (watch_) {
        // Stopped at once, as deleteLater takes effect only when control is back in the event
        // loop. Clearing the pointer keeps a second call from touching a deleted timer.
        watch_->stop();
        watch_->deleteLater();
        watch_ = nullptr;
    }
    const auto it = states_.find(AgentApp::claude);
    if (it != states_.end() && it->second.kind == State::Kind::waiting) states_.erase(it);
    // Runs even if nothing was waiting, so listeners are always told and a stored failure is
    // replaced by the current state.
    setState(AgentApp::claude, status(AgentApp::claude));
}

void AgentConnect::reopenClaude() {
    // Without the Claude app there is nothing to hand the package to again.
    connectApp(AgentApp::claude);
}

}  // namespace qf
