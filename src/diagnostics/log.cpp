#include "diagnostics/log.h"

#include <cerrno>
#include <string>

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

}  // namespace

void diagnostics::setLogSinkForTesting(std::function<void(std::string_view line)> s) { sink() = std::move(s); }

void SelfTest::log(std::string_view line) { writeLine(line); }
void FormatCheck::log(std::string_view line) { writeLine(line); }

}  // namespace qf
