// One copy of the app per user and settings folder, also when copies start
// together (two agents' bridges each starting the app at the same moment): a
// start that meets a copy still on its way up waits for it and hands over,
// rather than opening a second window.
//
// Real processes of the built program in their own XDG folders.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

#include "app/instance_channel.h"
#include "app_process.h"
#include "support/temp_dir.h"

namespace qf::test {
namespace {

// The socket the program computes for the settings folder of `dir`, seen
// from this process with the program's runtime folder.
QString socketFor(const TempDir& dir) {
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    const QString socket = InstanceChannel::socketPath(dir.file("config") + "/Quillframe");
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    return socket;
}

// Whether process `pid` has the file at `path` open.
bool holdsOpen(qint64 pid, const QString& path) {
    const QDir fds(QString("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == path) return true;
    return false;
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The program's environment in `dir`, its agents' server on a port of its own.
QProcessEnvironment environmentIn(const TempDir& dir) {
    QProcessEnvironment env = isolated(dir);
    env.insert("QUILLFRAME_MCP_PORT", QString::number(freePort()));
    return env;
}

// A copy that has claimed the app (as the first of two starting at once
// does) and only then begins to listen: the second start waits, hands over
// to it and ends; it never comes up on its own.
TEST(OneInstanceTest, AStartMeetingACopyStillStartingHandsOverToIt) {
    TempDir dir;
    const QString socket = socketFor(dir);
    ASSERT_TRUE(socket.startsWith(dir.path())) << socket.toStdString();
    auto first = std::make_unique<InstanceChannel>();
    ASSERT_TRUE(first->claim(socket));

    QProcess second;
    second.setProcessEnvironment(environmentIn(dir));
    second.start(QF_APP_EXECUTABLE, {});
    ASSERT_TRUE(second.waitForStarted(5000));
    int activations = 0;
    QObject::connect(first.get(), &InstanceChannel::activated, [&] { ++activations; });
    const auto upOnItsOwn = [&] { return listeningPort(second.processId()).has_value(); };
    // It found no copy answering and tries the claim, or it came up on its own.
    const QString lock = socket + ".lock";
    ASSERT_TRUE(waitFor(second, [&] { return holdsOpen(second.processId(), lock) || upOnItsOwn(); }));
    ASSERT_FALSE(upOnItsOwn()) << "the second start brought up an app of its own";

    ASSERT_TRUE(first->listen(socket));
    ASSERT_TRUE(waitFor(second, [&] {
        QCoreApplication::processEvents();
        return activations > 0 || upOnItsOwn();
    }, nullptr, 60'000) || second.state() == QProcess::NotRunning);
    ASSERT_TRUE(second.waitForFinished(60'000)) << "the second start ends once it handed over";
    QCoreApplication::processEvents();
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(activations, 1);
    first.reset();

    // The claim of a copy that has ended goes with it (its lock file stays):
    // the next start is the app.
    QProcess next;
    next.setProcessEnvironment(environmentIn(dir));
    next.start(QF_APP_EXECUTABLE, {});
    ASSERT_TRUE(next.waitForStarted(5000));
    EXPECT_TRUE(waitFor(next, [&] { return listeningPort(next.processId()).has_value(); }));
    next.kill();
    next.waitForFinished(5000);
}

}  // namespace
}  // namespace qf::test
