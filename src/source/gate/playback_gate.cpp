/*
 * Counts playing viewers and holds background work back while the count is above zero. Both forms
 * of waitUntilIdle go through park, which either lets the caller go on or stores a callback;
 * endPlayback at zero, or openForGood, takes the stored callbacks out and runs them. The one State
 * sits behind a single mutex, which is released before callbacks run, so a callback may call the
 * gate again.
 */
#include "source/gate/playback_gate.h"

#include <future>
#include <mutex>
#include <vector>

#include <QObject>
#include <QPointer>

#include "platform/core/main_thread.h"

namespace qf {

namespace {

struct State {
    std::mutex lock;
    long long activePlayers = 0;
    std::vector<std::function<void()>> waiters;
    bool openForGood = false;
    std::function<void()> betweenChecks;  // tests only
};

State& state() {
    static State* s = new State;  // process-wide, never freed
    return *s;
}

}  // namespace

void PlaybackGate::beginPlayback() {
    State& s = state();
    std::lock_guard l(s.lock);
    ++s.activePlayers;
}

void PlaybackGate::endPlayback() {
    State& s = state();
    std::vector<std::function<void()>> resumed;
    {
        std::lock_guard l(s.lock);
        // An end without a matching begin gives n = -1: the count stays at 0.
        long long n = s.activePlayers - 1;
        s.activePlayers = n > 0 ? n : 0;
        if (n <= 0) resumed.swap(s.waiters);
    }
    for (auto& resume : resumed) resume();
}

void PlaybackGate::openForGood() {
    State& s = state();
    std::vector<std::function<void()>> resumed;
    {
        std::lock_guard l(s.lock);
        s.openForGood = true;
        resumed.swap(s.waiters);
    }
    for (auto& resume : resumed) resume();
}

bool PlaybackGate::park(std::function<void()> resume) {
    State& s = state();
    std::function<void()> hook;
    {
        std::lock_guard l(s.lock);
        if (s.activePlayers < 1 || s.openForGood) return true;  // nothing plays: no parking
        // The hook is copied so that it can run unlocked and call endPlayback itself.
        hook = s.betweenChecks;
    }
    if (hook) hook();
    std::lock_guard l(s.lock);
    // Second look: playback may have ended since the first one.
    if (s.activePlayers == 0 || s.openForGood) return true;
    // Check and push happen under one lock, so no ending can slip between them and strand the
    // waiter.
    s.waiters.push_back(std::move(resume));
    return false;
}

void PlaybackGate::waitUntilIdle() {
    // Shared because std::function needs a copyable callable and a promise can't be copied.
    auto done = std::make_shared<std::promise<void>>();
    auto resumed = done->get_future();
    if (park([done] { done->set_value(); })) return;
    resumed.wait();
}

void PlaybackGate::waitUntilIdle(QObject* context, std::function<void()> then) {
    QPointer<QObject> guard(context);
    bool now = park([guard, then] {
        onMainThread(guard, then);
    });
    if (now) then();
}

long long PlaybackGate::activePlayers() {
    State& s = state();
    std::lock_guard l(s.lock);
    return s.activePlayers;
}

std::size_t PlaybackGate::waiterCount() {
    State& s = state();
    std::lock_guard l(s.lock);
    return s.waiters.size();
}

void PlaybackGate::setBetweenChecksHookForTesting(std::function<void()> hook) {
    State& s = state();
    std::lock_guard l(s.lock);
    s.betweenChecks = std::move(hook);
}

}  // namespace qf
