#pragma once

// Running work a few nice steps below the program's other threads. On a
// kernel that groups each session for the scheduler (autogroup), a thread's
// nice weighs it only against the other threads of its own group: threads
// niced below the main thread give the program's whole share of the machine
// to other programs no sooner than before, but the main loop, once it has
// work, runs ahead of them rather than waiting its turn among dozens of
// them.
//
// A thread that starts threads passes its nice on to them. Raising a nice is
// always allowed; lowering it again is not, for a process without the
// privilege (or the resource limit) to raise its priority: a pool thread lent
// to such work is niced only where it can be given back as it was.

#include <functional>

namespace qf {

// The calling thread's nice value, and the program's (its main thread's).
int threadNice();
int programNice();
// Sets the calling thread's nice value; false where the system refuses.
bool setThreadNice(int nice);
// Whether a thread of this process may take its nice back down after raising
// it (learnt once, on a thread of its own).
bool niceCanBeUndone();

// Puts the calling thread `steps` nice steps below the program's main thread
// for good (a thread of one's own, which ends with its work).
void niceForGood(int steps);

// While it lives, the calling thread runs `steps` nice steps below the
// program's main thread (a thread already that far below stays as it is),
// when that can be undone at its end; otherwise nothing changes.
class NicerWhile {
public:
    explicit NicerWhile(int steps);
    ~NicerWhile();
    NicerWhile(const NicerWhile&) = delete;
    NicerWhile& operator=(const NicerWhile&) = delete;

private:
    int was_ = 0;
    bool changed_ = false;
};

// Runs `work` on a thread of its own, `steps` nice steps below the
// program's main thread (or where the caller is, if lower), and waits for it: the threads it starts (an encoder's) keep that nice for
// as long as they live. The caller's own nice is never touched.
void runNicer(int steps, const std::function<void()>& work);

}  // namespace qf
