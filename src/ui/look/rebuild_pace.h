#pragma once

// How often a panel that rebuilds from its tab rebuilds while a long run of
// changes is under way. An import of a large folder brings its files in one
// turn of the main loop at a time; a panel that rebuilt on each of those turns
// would hold the loop for most of the import. While the owner says it is busy
// (`wait(true)`), a rebuild comes at most once every `kSpacingMs`; the rebuild
// asked for once it is no longer busy comes on the next turn as always, so the
// panel settles on the final state at once.

#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace qf {

class RebuildPace {
public:
    static constexpr int kSpacingMs = 100;

    // `rebuild` is what the panel runs when a postponed rebuild falls due.
    RebuildPace(QObject* owner, std::function<void()> rebuild) : timer_(new QTimer(owner)) {
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, owner, std::move(rebuild));
    }

    // Asked on the turn a rebuild would run: true when it is put off (the
    // timer then runs it), false when it should run now.
    bool postpone(bool busy) {
        if (!busy || !last_.isValid()) return false;
        const qint64 since = last_.elapsed();
        if (since >= kSpacingMs) return false;
        if (!timer_->isActive()) timer_->start(static_cast<int>(kSpacingMs - since));
        return true;
    }

    // Held by every rebuild, whoever asked for it, for as long as it runs: a
    // postponed one is then no longer due, and the spacing counts from its
    // end, so a slow rebuild leaves the loop as much time free as a quick one.
    class Run {
    public:
        explicit Run(RebuildPace& pace) : pace_(pace) { pace_.timer_->stop(); }
        ~Run() { pace_.last_.start(); }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

    private:
        RebuildPace& pace_;
    };

    bool postponed() const { return timer_->isActive(); }

private:
    QTimer* timer_;
    QElapsedTimer last_;
};

}  // namespace qf
