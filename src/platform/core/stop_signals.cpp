#include "platform/core/stop_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>

namespace qf {

namespace {

// The pipe's writing end while an instance catches; -1 otherwise. Read by the
// handler, so a plain lock-free atomic.
std::atomic<int> writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction earlier[StopSignals::kCaught.size()];

extern "C" void onStopSignal(int number) {
    const int saved = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full pipe already holds hundreds of unread signals: dropping one more loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    if (writeEnd.load() >= 0) return;
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    writeEnd.store(pipe_[1]);
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the process goes on as if nothing came
    // until the main loop has read the pipe.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kCaught.size(); ++i) sigaction(kCaught[i], &action, &earlier[i]);
}

StopSignals::~StopSignals() {
    if (!notifier_) return;
    for (std::size_t i = 0; i < kCaught.size(); ++i) sigaction(kCaught[i], &earlier[i], nullptr);
    writeEnd.store(-1);
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void StopSignals::readPipe() {
    QPointer<StopSignals> self(this);
    unsigned char bytes[64];
    for (;;) {
        const ssize_t got = ::read(pipe_[0], bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        for (ssize_t i = 0; i < got; ++i) {
            emit arrived(bytes[i]);
            if (!self) return;  // a listener let this instance go
        }
    }
}

}  // namespace qf
