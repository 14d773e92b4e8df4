#include "diagnostics/log.h"

#include <cerrno>
#include <mutex>
#include <string>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <fcntl.h>
#include <unistd.h>


namespace qf {

namespace {

std::function<void(std::string_view)>& sink() {
    static std::function<void(std::string_view)> s;
    return s;
}

void writeLine(std::string_view line) {
    if (sink()) {
        sink()(line);
        return;
    }
    std::string bytes(line);
    bytes += '\n';
    // One call; a signal that interrupts it before anything is written is retried.
    while (::write(STDERR_FILENO, bytes.data(), bytes.size()) < 0 && errno == EINTR) {
    }
}

// The log file of the developer modes, opened for appending; -1 before.
struct MessageLog {
    std::mutex lock;
    int fd = -1;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

MessageLog& messageLog() {
    static MessageLog log;
    return log;
}

// Past this the log starts afresh, the older lines kept in one ".1" file.
constexpr qint64 kLogLimit = 8 << 20;

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void toLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    std::string line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString() + " " +
                       qFormatLogMessage(type, context, message).toStdString() + "\n";
    {
        MessageLog& log = messageLog();
        std::lock_guard hold(log.lock);
        if (log.fd >= 0) writeAll(log.fd, line);
    }
    // The process ends after a fatal message: say why where it is seen.
    if (type == QtFatalMsg) writeAll(STDERR_FILENO, line);
}

}  // namespace

QString diagnostics::developerLogPath() {
    // $XDG_STATE_HOME, where logs belong, or its default under the home folder.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.local/state";
    return base + "/Quillframe/developer-modes.log";
}

void diagnostics::sendMessagesToLog(const QString& path) {
    MessageLog& log = messageLog();
    {
        std::lock_guard hold(log.lock);
        if (log.fd >= 0) ::close(log.fd);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (QFileInfo(path).size() > kLogLimit) {
            QFile::remove(path + ".1");
            QFile::rename(path, path + ".1");
        }
        log.fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    // A log that cannot be opened loses the messages rather than mixing them into the mode's lines.
    if (!log.installed) {
        log.previous = qInstallMessageHandler(toLog);
        log.installed = true;
    }
}

void diagnostics::stopSendingMessagesToLog() {
    MessageLog& log = messageLog();
    if (log.installed) qInstallMessageHandler(log.previous);
    log.installed = false;
    std::lock_guard hold(log.lock);
    if (log.fd >= 0) ::close(log.fd);
    log.fd = -1;
}

void diagnostics::setLogSinkForTesting(std::function<void(std::string_view line)> s) { sink() = std::move(s); }

void SelfTest::log(std::string_view line) { writeLine(line); }
void FormatCheck::log(std::string_view line) { writeLine(line); }

}  // namespace qf
