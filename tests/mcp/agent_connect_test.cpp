// The agent connections in a scratch home folder: the launcher, the Codex
// configuration table, Claude Code through a fake program, the Claude app
// extension package, and the states the tasks record.

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "mcp/agent_connect.h"
#include "mcp/tool_table.h"
#include "mcp_fixture.h"
#include "platform/core/defaults.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

using Json = nlohmann::json;
using Kind = AgentConnect::State::Kind;

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class AgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        connect.home = home.path();
        connect.systemBinFolders = {home.file("no-system-bin")};
        // Nothing of this machine's PATH or npm settings.
        connect.environment = QProcessEnvironment();
        connect.globalNpmConfigs = {};
        Defaults::shared().remove("claudeAppDisconnected");
    }
    void TearDown() override { AgentConnect::setExecutablePathForTesting({}); }
    // A fake command-line program: a shell script with this body.
    void fakeProgram(const QString& relative, const QString& body) {
        const QString path = home.file(relative);
        writeFile(path, ("#!/bin/sh\n" + body + "\n").toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }
    void waitForTask(AgentApp app) {
        ASSERT_TRUE(spinUntil([&] { return connect.states().at(app).kind != Kind::working; }));
    }
    QString config() const { return home.file(".codex/config.toml"); }

    TempDir home;
    AgentConnect connect;
};

TEST_F(AgentTest, LauncherQuotesEveryPathAndRunsTheBridge) {
    AgentConnect::setExecutablePathForTesting("/opt/It's $(here)/quillframe");
    const QString script = AgentConnect::launcherScript("codex");
    const QStringList lines = script.split('\n');
    ASSERT_EQ(lines.size(), 10);  // nine lines, each ended by a line feed
    EXPECT_EQ(lines[0], "#!/bin/sh");
    EXPECT_EQ(lines[2], "app='/opt/It'\\''s $(here)/quillframe'");
    EXPECT_EQ(lines[8], "exec \"$app\" --mcp --from 'codex'");
    EXPECT_TRUE(AgentConnect::launcherScript("").endsWith("exec \"$app\" --mcp\n"));

    // Run it for real: the "app" is a script that prints its arguments.
    fakeProgram("It's $(here)/quillframe", "echo \"$@\"");
    AgentConnect::setExecutablePathForTesting(home.file("It's $(here)/quillframe"));
    const QString launcher = connect.writeLauncher(home.file("agents"), "claude-app");
    EXPECT_EQ(std::filesystem::status(launcher.toStdString()).permissions(), std::filesystem::perms(0755));
    QProcess sh;
    sh.start("/bin/sh", {launcher});
    ASSERT_TRUE(sh.waitForFinished(5000));
    EXPECT_EQ(sh.readAllStandardOutput().trimmed(), "--mcp --from claude-app");
}

TEST_F(AgentTest, CodexTableIsWrittenOnceAndTakenOutAgain) {
    const QString before =
        "model = \"o3\"\n\n[mcp_servers.other]\ncommand = \"x\"\n\n[mcp_servers.quillframe]\ncommand = \"/old\"\n"
        "# note of ours\n\t[mcp_servers.quillframe.env]\nA = \"1\"\n\n[mcp_servers.quillframe_old]\nk = 1\n[features]\nweb = true\n";
    writeFile(config(), before.toUtf8());
    AgentConnect::setExecutablePathForTesting("/usr/bin/quillframe");
    // Paths with a quote or a backslash are escaped inside the TOML string.
    connect.home = home.file("a\"b\\c");
    QDir().mkpath(connect.home + "/.codex");
    QFile::copy(config(), connect.home + "/.codex/config.toml");

    connect.connectCodex();
    connect.connectCodex();  // twice: still one table, backup from before the first
    const QString after = readAll(connect.home + "/.codex/config.toml");
    const QString launcher = connect.agentsFolder() + "/quillframe-mcp";
    QString escaped = launcher;
    escaped.replace("\\", "\\\\").replace("\"", "\\\"");
    EXPECT_EQ(after, "model = \"o3\"\n\n[mcp_servers.other]\ncommand = \"x\"\n\n[mcp_servers.quillframe_old]\nk = 1\n"
                     "[features]\nweb = true\n\n[mcp_servers.quillframe]\ncommand = \"/bin/sh\"\nargs = [\"" +
                         escaped + "\"]\nstartup_timeout_sec = 30\ntool_timeout_sec = 300\n");
    EXPECT_EQ(readAll(connect.home + "/.codex/config.toml.before-quillframe"), before);
    EXPECT_TRUE(connect.codexConnected());
    EXPECT_TRUE(QFileInfo(launcher).isExecutable());

    connect.disconnectCodex();
    EXPECT_EQ(readAll(connect.home + "/.codex/config.toml"),
              "model = \"o3\"\n\n[mcp_servers.other]\ncommand = \"x\"\n\n[mcp_servers.quillframe_old]\nk = 1\n[features]\nweb = true\n");
    EXPECT_FALSE(connect.codexConnected());
}

TEST_F(AgentTest, CodexEdgeFiles) {
    // No file: connect makes one holding only the table, with no backup.
    connect.connectCodex();
    EXPECT_TRUE(readAll(config()).startsWith("[mcp_servers.quillframe]\n"));
    EXPECT_FALSE(QFileInfo::exists(config() + ".before-quillframe"));
    connect.disconnectCodex();
    EXPECT_EQ(readAll(config()), "\n");
    // A sub-table header alone does not count as connected.
    writeFile(config(), "[mcp_servers.quillframe.env]\nA = 1\n[mcp_servers.quillframes]\n");
    EXPECT_FALSE(connect.codexConnected());
    EXPECT_EQ(AgentConnect::removingQuillframe("a = 1\n[mcp_servers.quillframe]\nx = 2\n\n\n"), "a = 1");
    EXPECT_FALSE(connect.codexCLI().has_value());
    fakeProgram(".local/bin/codex", "exit 0");
    EXPECT_EQ(connect.codexCLI().value_or(""), home.file(".local/bin/codex"));
}

// A configuration file that is there but is no UTF-8 text (here a Latin-1
// comment another editor wrote) is the user's: connecting refuses, saying so,
// and leaves it byte for byte, with no backup made of nothing.
TEST_F(AgentTest, CodexConfigThatCannotBeReadIsLeftAsItIs) {
    const QByteArray before = "model = \"o3\"\n# caf\xe9 au lait\n[mcp_servers.other]\ncommand = \"x\"\n";
    writeFile(config(), before);
    connect.connectApp(AgentApp::chatgpt);
    waitForTask(AgentApp::chatgpt);
    const AgentConnect::State state = connect.states().at(AgentApp::chatgpt);
    EXPECT_EQ(state.kind, Kind::failed);
    EXPECT_NE(state.message.find("Couldn't read"), std::string::npos) << state.message;
    EXPECT_NE(state.message.find("config.toml"), std::string::npos) << state.message;
    QFile f(config());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(config() + ".before-quillframe"));
    EXPECT_FALSE(connect.codexConnected());
    // A folder where the file should be is refused the same way.
    QFile::remove(config());
    QDir().mkpath(config());
    EXPECT_THROW(connect.connectCodex(), AgentConnect::ConnectError);
    EXPECT_TRUE(QFileInfo(config()).isDir());
}

// Settings files of the agents nested deeper than anything they write are not
// read: copying or writing such a value would exhaust the stack.
TEST_F(AgentTest, DeeplyNestedSettingsFilesAreNotRead) {
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    writeFile(connect.claudeFolder() + "/Claude Extensions/deep/manifest.json",
              QByteArray::fromStdString("{\"name\":" + deep + "}"));
    writeFile(connect.claudeFolder() + "/claude_desktop_config.json",
              QByteArray::fromStdString("{\"mcpServers\":{\"quillframe\":" + deep + "}}"));
    EXPECT_FALSE(connect.claudeExtensionInstalled());
    writeFile(home.file(".claude.json"), QByteArray::fromStdString("{\"mcpServers\":{\"quillframe\":" + deep + "}}"));
    EXPECT_FALSE(connect.claudeCodeConnected());
    // Nested as deep as real files go, they are read.
    const std::string nested = std::string(100, '[') + std::string(100, ']');
    writeFile(home.file(".claude.json"), QByteArray::fromStdString("{\"mcpServers\":{\"quillframe\":" + nested + "}}"));
    EXPECT_TRUE(connect.claudeCodeConnected());
    writeFile(connect.claudeFolder() + "/Claude Extensions/ours/manifest.json",
              QByteArray::fromStdString("{\"name\":\"quillframe\",\"x\":" + nested + "}"));
    EXPECT_TRUE(connect.claudeExtensionInstalled());
}

// Where npm and pip put the programs a user installs without root: each case
// is a fresh home with one fake program in one such folder, found the way a
// login shell's PATH would find it, without running any shell file.
TEST_F(AgentTest, FindsTheProgramsInstalledForTheUserByNpmAndPip) {
    struct Case {
        const char* name;
        QString folder;                            // under the case's home, where the program lies
        QString npmrc;                             // the user's ~/.npmrc
        QString globalNpmrc;                       // npm's settings for everyone
        std::vector<std::pair<QString, QString>> env;  // "%H" stands for the case's home
    };
    const std::vector<Case> cases = {
        {"pip --user and the installers", ".local/bin", {}, {}, {}},
        {"npm's suggested prefix", ".npm-global/bin", {}, {}, {}},
        {"the profile's ~/bin", "bin", {}, {}, {}},
        {"a prefix in ~/.npmrc", "npm-prefix/bin", "; mine\nprefix=~/npm-prefix\n", {}, {}},
        {"a quoted prefix naming an environment variable", "pk/bin", "prefix = \"${STORE}/pk\"", {}, {{"STORE", "%H"}}},
        {"the last prefix of the file wins", "second/bin", "prefix=~/first\n#prefix=~/third\nprefix=~/second\n", {}, {}},
        {"a prefix from npm's environment", "env-prefix/bin", {}, {}, {{"NPM_CONFIG_PREFIX", "%H/env-prefix"}}},
        {"npm's lower-case environment name", "lower/bin", {}, {}, {{"npm_config_prefix", "%H/lower"}}},
        {"another user settings file", "other/bin", {}, {}, {{"NPM_CONFIG_USERCONFIG", "%H/my.npmrc"}}},
        {"the settings for everyone", "everyone/bin", {}, "prefix=%H/everyone", {}},
        {"Python's user base", "py/bin", {}, {}, {{"PYTHONUSERBASE", "%H/py"}}},
        {"a folder on PATH", "tools/node/bin", {}, {}, {{"PATH", "relative/bin:%H/tools/node/bin:/nowhere"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseHome;
        const auto inHome = [&](QString text) { return text.replace("%H", caseHome.path()); };
        connect.home = caseHome.path();
        connect.environment = QProcessEnvironment();
        for (const auto& [name, value] : c.env) connect.environment.insert(name, inHome(value));
        if (!c.npmrc.isEmpty()) writeFile(caseHome.file(".npmrc"), c.npmrc.toUtf8());
        if (c.env.size() == 1 && c.env[0].first == "NPM_CONFIG_USERCONFIG")
            writeFile(caseHome.file("my.npmrc"), "prefix=~/other\n");
        connect.globalNpmConfigs = {};
        if (!c.globalNpmrc.isEmpty()) {
            writeFile(caseHome.file("etc/npmrc"), inHome(c.globalNpmrc).toUtf8());
            connect.globalNpmConfigs = {caseHome.file("etc/npmrc")};
        }
        EXPECT_FALSE(connect.claudeCLI().has_value());
        EXPECT_EQ(connect.status(AgentApp::claudeCode).kind, Kind::missing);

        // A file that can't be run is not the program.
        const QString claude = caseHome.file(c.folder + "/claude");
        writeFile(claude, "#!/bin/sh\nexit 0\n");
        EXPECT_FALSE(connect.claudeCLI().has_value());
        QFile::setPermissions(claude, QFile::permissions(claude) | QFileDevice::ExeOwner);
        EXPECT_EQ(connect.claudeCLI().value_or("(none)"), claude);
        EXPECT_EQ(connect.status(AgentApp::claudeCode).kind, Kind::ready);

        // Codex in the same folder, never run yet (no ~/.codex): there all the same.
        const QString codex = caseHome.file(c.folder + "/codex");
        writeFile(codex, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(codex, QFile::permissions(codex) | QFileDevice::ExeOwner);
        EXPECT_EQ(connect.codexCLI().value_or("(none)"), codex);
        EXPECT_EQ(connect.status(AgentApp::chatgpt).kind, Kind::ready);
    }
}

TEST_F(AgentTest, TheSearchedFoldersComeInALoginShellsOrderEachOnce) {
    connect.systemBinFolders = {"/usr/local/bin", "/usr/bin"};
    connect.environment.insert("PATH", home.path() + "/.local/bin:/usr/bin:/opt/tools/bin/:/usr/bin:sbin");
    writeFile(home.file(".npmrc"), "prefix=" + home.file(".npm-global").toUtf8() + "\n");
    const QString h = home.path();
    EXPECT_EQ(connect.claudePlaces(),
              (QStringList{h + "/.local/bin/claude", h + "/bin/claude", h + "/.npm-global/bin/claude",
                           h + "/.claude/local/claude", "/usr/local/bin/claude", "/usr/bin/claude",
                           "/opt/tools/bin/claude"}));
    EXPECT_EQ(connect.pathOnlyFolders(), QStringList{"/opt/tools/bin"});
    // A prefix that is no absolute path names no folder.
    writeFile(home.file(".npmrc"), "prefix=node_modules\n");
    EXPECT_TRUE(connect.npmPrefixes().isEmpty());
}

TEST_F(AgentTest, ClaudeCodeCommandsRunThroughItsProgram) {
    EXPECT_EQ(connect.status(AgentApp::claudeCode).kind, Kind::missing);
    connect.connectApp(AgentApp::claudeCode);
    waitForTask(AgentApp::claudeCode);
    EXPECT_EQ(connect.states().at(AgentApp::claudeCode), AgentConnect::State::failed("Claude Code isn't installed."));

    // The fake records its arguments and answers like Claude Code, writing the
    // settings file that the state is read back from.
    fakeProgram(".local/bin/claude",
                "echo \"$@\" >> \"$HOME_LOG\"\n"
                "case \"$2\" in add) printf '{\"mcpServers\":{\"quillframe\":{}}}' > \"" + home.file(".claude.json") + "\";;\n"
                "remove) printf '{\"mcpServers\":[]}' > \"" + home.file(".claude.json") + "\";; esac");
    qputenv("HOME_LOG", home.file("log").toUtf8());
    connect.connectApp(AgentApp::claudeCode);
    EXPECT_EQ(connect.states().at(AgentApp::claudeCode).kind, Kind::working);
    waitForTask(AgentApp::claudeCode);
    EXPECT_EQ(connect.states().at(AgentApp::claudeCode).kind, Kind::connected);
    connect.disconnectApp(AgentApp::claudeCode);
    waitForTask(AgentApp::claudeCode);
    EXPECT_EQ(connect.states().at(AgentApp::claudeCode).kind, Kind::ready);
    EXPECT_EQ(readAll(home.file("log")),
              "mcp add --scope user --transport http quillframe http://127.0.0.1:47920/mcp\n"
              "mcp remove --scope user quillframe\n");

    // Failures show the first non-empty line of the program's output.
    fakeProgram(".local/bin/claude", "printf '\\n\\nfirst problem\\nsecond line' >&2; exit 1");
    connect.connectApp(AgentApp::claudeCode);
    waitForTask(AgentApp::claudeCode);
    EXPECT_EQ(connect.states().at(AgentApp::claudeCode), AgentConnect::State::failed("first problem"));
    fakeProgram(".local/bin/claude", "exit 1");
    connect.connectApp(AgentApp::claudeCode);
    waitForTask(AgentApp::claudeCode);
    EXPECT_EQ(connect.states().at(AgentApp::claudeCode),
              AgentConnect::State::failed("Claude Code couldn't make the change."));
}

// Connect reports what it made: a program that says it added the server but
// left no trace of it where the connection is read from has not connected.
TEST_F(AgentTest, AClaudeCodeThatEndsWellWithoutAddingUsIsAFailedConnection) {
    const QString file = home.file(".claude.json");
    struct Case {
        const char* name;
        QByteArray script;
        Kind after;
    };
    const std::vector<Case> cases{
        {"writes nothing", "exit 0", Kind::failed},
        {"writes another server", "printf '{\"mcpServers\":{\"other\":{}}}' > \"" + file.toUtf8() + "\"",
         Kind::failed},
        {"adds us", "printf '{\"mcpServers\":{\"quillframe\":{}}}' > \"" + file.toUtf8() + "\"", Kind::connected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        fakeProgram(".local/bin/claude", c.script);
        connect.connectApp(AgentApp::claudeCode);
        waitForTask(AgentApp::claudeCode);
        const AgentConnect::State state = connect.states().at(AgentApp::claudeCode);
        EXPECT_EQ(state.kind, c.after);
        if (c.after == Kind::failed) {
            EXPECT_EQ(state.message, "Claude Code finished, but \u201C~/.claude.json\u201D doesn't list Quillframe.");
        }
    }
}

TEST_F(AgentTest, ClaudeAppExtensionIsBuiltAndDetected) {
    auto tools = std::make_shared<FakeTools>();
    MCPTools::install(tools);
    writeFile(connect.agentsFolder() + "/claude-extension/stale.txt", "old");
    connect.openInClaude = false;
    const QString package = connect.makeClaudeExtension();
    EXPECT_TRUE(QFileInfo::exists(package));
    EXPECT_FALSE(QFileInfo::exists(connect.agentsFolder() + "/claude-extension/stale.txt"));
    const QString manifestText = readAll(connect.agentsFolder() + "/claude-extension/manifest.json");
    EXPECT_TRUE(manifestText.contains("\"entry_point\" : \"server/quillframe-mcp\"")) << "pretty, slashes plain";
    const Json manifest = Json::parse(manifestText.toStdString());
    EXPECT_EQ(manifest["name"], "quillframe");
    EXPECT_EQ(manifest["tools"], Json::parse(R"([{"name":"echo","description":"Answers its arguments."},
                                                 {"name":"fail","description":"Always refuses."}])"));
    EXPECT_FALSE(manifest.contains("icon"));
    QProcess unzip;
    unzip.start("/usr/bin/unzip", {"-Z1", package});
    ASSERT_TRUE(unzip.waitForFinished(5000));
    const QString listing = unzip.readAllStandardOutput();
    EXPECT_TRUE(listing.contains("manifest.json"));
    EXPECT_TRUE(listing.contains("server/quillframe-mcp"));

    // Without the Claude app, connecting builds the package and says so.
    connect.openInClaude = true;
    connect.connectApp(AgentApp::claude);
    waitForTask(AgentApp::claude);
    EXPECT_EQ(connect.states().at(AgentApp::claude),
              AgentConnect::State::failed("The Claude app isn't on this computer."));

    // Detected through an installed extension of ours, not another's.
    EXPECT_FALSE(connect.claudeExtensionInstalled());
    writeFile(connect.claudeFolder() + "/Claude Extensions/other/manifest.json", R"({"name":"other"})");
    EXPECT_FALSE(connect.claudeExtensionInstalled());
    writeFile(connect.claudeFolder() + "/Claude Extensions/ours/manifest.json", R"({"name":"quillframe"})");
    EXPECT_TRUE(connect.claudeExtensionInstalled());
    connect.refresh();
    EXPECT_EQ(connect.states().at(AgentApp::claude).kind, Kind::connected);
    connect.disconnectApp(AgentApp::claude);
    waitForTask(AgentApp::claude);
    EXPECT_EQ(connect.states().at(AgentApp::claude).kind, Kind::missing);
    EXPECT_TRUE(Defaults::shared().boolValue("claudeAppDisconnected"));
    connect.connectApp(AgentApp::claude);
    waitForTask(AgentApp::claude);
    EXPECT_EQ(connect.states().at(AgentApp::claude).kind, Kind::connected);
    MCPTools::install(nullptr);
}

TEST_F(AgentTest, MovedAppRewritesStaleLaunchersOnce) {
    AgentConnect::followed = false;
    AgentConnect::setExecutablePathForTesting("/old/place/quillframe");
    const QString codexLauncher = connect.writeLauncher(connect.agentsFolder(), "codex");
    const QString ext = connect.claudeFolder() + "/Claude Extensions/q";
    writeFile(ext + "/manifest.json", R"({"name":"quillframe"})");
    const QString claudeLauncher = connect.writeLauncher(ext + "/server", "claude-app");
    writeFile(connect.claudeFolder() + "/Claude Extensions/x/manifest.json", R"({"name":"other"})");
    writeFile(connect.claudeFolder() + "/Claude Extensions/x/server/quillframe-mcp", "keep");

    AgentConnect::setExecutablePathForTesting("/new/place/quillframe");
    connect.refresh();
    EXPECT_EQ(readAll(codexLauncher), AgentConnect::launcherScript("codex"));
    EXPECT_EQ(readAll(claudeLauncher), AgentConnect::launcherScript("claude-app"));
    EXPECT_EQ(readAll(connect.claudeFolder() + "/Claude Extensions/x/server/quillframe-mcp"), "keep");
    EXPECT_TRUE(QFileInfo(codexLauncher).isExecutable());

    // Once per run only.
    AgentConnect::setExecutablePathForTesting("/third/place/quillframe");
    connect.refresh();
    EXPECT_NE(readAll(codexLauncher), AgentConnect::launcherScript("codex"));
}

TEST(AgentVersions, Semver) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1.4", "1.4.0"}, {"2", "2.0.0"}, {"1.2.3.4", "1.2.3"}, {"1.2.3-beta", "1.2.0"}, {"1..5", "1.5.0"}, {"", "0.0.0"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(AgentConnect::semver(in), out) << in;
}

}  // namespace
}  // namespace qf::test
