#pragma once

// A "full disk" for this process alone: while a FileSizeLimit lives, no file
// the process writes may grow past the given size, and writes past it fail
// as they do when no space is left (the signal the limit raises is ignored).
// Files written before keep their size; only growing one is refused.

#include <csignal>

#include <sys/resource.h>

namespace qf::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before_;
        limited.rlim_cur = bytes < before_.rlim_max ? bytes : before_.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*previous_)(int) = SIG_DFL;
};

}  // namespace qf::test
