#include "support/own_network.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qf::test {

namespace {

constexpr char kInside[] = "QF_TEST_OWN_NETWORK";

// The program's own path, read from the kernel: QCoreApplication may not exist yet.
QString selfPath() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

// `unshare` with a new network namespace; a user that is not root maps
// itself to root in a new user namespace, which may bring the loopback up.
QStringList unshareArguments() {
    QStringList arguments{QStringLiteral("--net")};
    if (::geteuid() != 0) arguments << QStringLiteral("--map-root-user");
    return arguments;
}

// Runs a command to its end; its exit code and its output, both streams.
std::pair<int, QString> run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(30'000)) return {-1, program + QStringLiteral(" did not start")};
    process.waitForFinished(-1);  // the test's own time limit bounds it
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit) return {-1, output + QStringLiteral("\n(ended by a signal)")};
    return {process.exitCode(), output};
}

}  // namespace

OwnNetwork inOwnNetwork() {
    if (qEnvironmentVariable(kInside) == QLatin1String("1")) {
        // Here the loopback is ours: the test is about the real port.
        qunsetenv("QUILLFRAME_MCP_PORT");
        return {true, {}};
    }
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (unshare.isEmpty()) return {false, "needs a network namespace of its own, and unshare (util-linux) is missing"};
    if (ip.isEmpty()) return {false, "needs a network namespace of its own, and ip (iproute2) is missing"};
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Can one be made here at all? (Not as a user where user namespaces are off.)
    const auto [probe, why] = run(unshare, unshareArguments() << ip << QStringLiteral("link") << QStringLiteral("set")
                                                               << QStringLiteral("lo") << QStringLiteral("up"),
                                  env);
    if (probe != 0)
        return {false, "needs a network namespace of its own, which cannot be made here: " + why.trimmed().toStdString()};

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QString::fromLatin1(test->test_suite_name()) + '.' + QString::fromLatin1(test->name());
    QProcessEnvironment inside = env;
    inside.insert(QString::fromLatin1(kInside), QStringLiteral("1"));
    // The loopback comes up, then this program runs this one test.
    const QStringList arguments = unshareArguments()
                                  << QStringLiteral("/bin/sh") << QStringLiteral("-c")
                                  << QStringLiteral("\"$0\" link set lo up && exec \"$@\"") << ip << selfPath()
                                  << QStringLiteral("--gtest_filter=") + filter << QStringLiteral("--gtest_color=no");
    const auto [status, output] = run(unshare, arguments, inside);
    if (status != 0) {
        ADD_FAILURE() << filter.toStdString() << " failed in a network namespace of its own:\n" << output.toStdString();
    } else if (output.contains(QStringLiteral("[  SKIPPED ] ") + filter)) {
        return {false, "skipped in its own network namespace:\n" + output.toStdString()};
    } else if (!output.contains(QStringLiteral("[       OK ] ") + filter)) {
        // A filter that matches nothing (a renamed test, a name this
        // wrapper spells otherwise) runs nothing and exits with 0.
        ADD_FAILURE() << filter.toStdString() << " did not run in a network namespace of its own:\n"
                      << output.toStdString();
    }
    return {false, {}};
}

}  // namespace qf::test
