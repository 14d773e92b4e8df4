// The real program on its command line: the usage, an unknown flag, and a
// start without any display, which must end at once instead of leaving an
// invisible instance behind.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "app/launch_flags.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

struct Finished {
    int status = -1;
    QString out;
    QString err;
};

// The program in folders of its own; `display` false takes away every way to
// a window system, as on a server or in a plain SSH session.
QProcessEnvironment environmentFor(const TempDir& dir, bool display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.file("config"));
    env.insert("XDG_DATA_HOME", dir.file("data"));
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("HOME", dir.file("home"));
    if (display) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    }
    return env;
}

Finished run(const TempDir& dir, const QStringList& arguments, bool display) {
    QProcess program;
    program.setProcessEnvironment(environmentFor(dir, display));
    program.start(QF_APP_EXECUTABLE, arguments);
    EXPECT_TRUE(program.waitForStarted(60'000));
    // A deadline only for a program that hangs, which is the fault looked for.
    const bool ended = program.waitForFinished(120'000);
    EXPECT_TRUE(ended) << "still running: " << arguments.join(' ').toStdString();
    if (!ended) {
        program.kill();
        program.waitForFinished(10'000);
    }
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromLocal8Bit(program.readAllStandardOutput()),
            QString::fromLocal8Bit(program.readAllStandardError())};
}

// The processes still running with `dir` in their environment: what a start
// would leave behind (an instance, or anything it launched).
QStringList processesUsing(const TempDir& dir) {
    QStringList found;
    const QByteArray mark = dir.file("config").toLocal8Bit();
    QDirIterator it("/proc", {}, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString pid = QFileInfo(it.next()).fileName();
        if (pid.toInt() <= 0) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().contains(mark)) found << pid;
    }
    return found;
}

TEST(CommandLineProgramTest, HelpPrintsTheUsageAndAnUnknownFlagEndsWithStatusTwo) {
    TempDir dir;
    const Finished help = run(dir, {"--help"}, true);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usageText());
    EXPECT_TRUE(help.out.contains("\n  --render-frame PROJECT TIME OUT.png")) << help.out.toStdString();

    const Finished bogus = run(dir, {"--bogus"}, true);
    EXPECT_EQ(bogus.status, 2);
    EXPECT_TRUE(bogus.out.isEmpty());
    EXPECT_EQ(bogus.err, "quillframe: unknown option \u201C--bogus\u201D (see quillframe --help)\n");
    // Neither started an instance, so nothing was written.
    EXPECT_FALSE(QDir(dir.file("config")).exists());
}

TEST(CommandLineProgramTest, WithoutADisplayOnlyTheWindowlessModesRun) {
    TempDir dir;
    for (const QStringList& arguments : {QStringList{"--settings-tab", "x"}, QStringList{}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Finished windowed = run(dir, arguments, false);
        EXPECT_EQ(windowed.status, 1);
        EXPECT_EQ(windowed.err, "Quillframe needs a display.\n");
    }
    EXPECT_EQ(processesUsing(dir), QStringList{});
    // No instance ran: no settings, no support folder, no instance socket.
    EXPECT_FALSE(QDir(dir.file("config")).exists());
    EXPECT_FALSE(QDir(dir.file("data")).exists());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList{});

    const Finished version = run(dir, {"--version"}, false);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Quillframe 0.1.0\n");
    // The bad-arguments answer of a windowless mode comes from the mode itself.
    const Finished render = run(dir, {"--render-frame"}, false);
    EXPECT_EQ(render.status, 2);
    EXPECT_FALSE(render.err.contains("needs a display")) << render.err.toStdString();
}

}  // namespace
}  // namespace qf::test
