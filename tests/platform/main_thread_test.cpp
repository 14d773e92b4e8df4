// Work handed back to the main thread runs there, later, with its result, and
// is dropped when its guard object has gone in the meantime.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include "main_loop_fixture.h"

#include "platform/core/main_thread.h"
#include "platform/core/serial_queue.h"
#include "platform/core/worker_pool.h"

namespace qf {
namespace {

class MainThreadTest : public MainLoopTest {
protected:
    // Needs the application object, which SetUp provides, as its thread is what counts as the main
    // one.
    static bool onMain() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
};

TEST_F(MainThreadTest, PostsFromAWorkerAndFromTheMainThreadRunLaterOnTheMainThread) {
    QObject guard;
    // Needs no lock: the worker merely posts, and both lambdas that push here run on the main
    // thread.
    std::vector<std::string> order;
    bool ranOnMain = true;
    onMainThread(&guard, [&] {
        ranOnMain = ranOnMain && onMain();
        order.push_back("main");
    });
    EXPECT_TRUE(order.empty()) << "a post from the main thread never runs at once";
    std::thread worker([&] {
        onMainThread(&guard, [&] {
            ranOnMain = ranOnMain && onMain();
            order.push_back("worker");
        });
    });
    // Joined before the loop runs, so both posts are waiting by then, the main thread's first.
    // That makes the order checked below certain.
    worker.join();
    ASSERT_TRUE(runUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"main", "worker"}));
    EXPECT_TRUE(ranOnMain);
}

TEST_F(MainThreadTest, AGuardGoneBeforeTheLoopRunsDropsTheWork) {
    bool ran = false, unguardedRan = false;
    auto guard = std::make_unique<QObject>();
    onMainThread(guard.get(), [&] { ran = true; });
    onMainThread([&] { unguardedRan = true; });
    guard.reset();
    // That something did not run can't be waited for, so the test waits for the unguarded work
    // posted after it, then gives the loop one more turn.
    ASSERT_TRUE(runUntil([&] { return unguardedRan; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(ran);
}

TEST_F(MainThreadTest, AWeakGuardFromAWorkerIsLookedAtOnTheMainThread) {
    auto kept = std::make_unique<QObject>();
    auto going = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    // Taken while all three objects live; a QPointer turns null by itself when its object is
    // destroyed.
    const QPointer<QObject> keptGuard(kept.get()), goingGuard(going.get()), goneGuard(gone.get());
    gone.reset();  // empty before the worker posts: the work is dropped, not run unguarded
    bool keptRan = false, goingRan = false, goneRan = false, keptOnMain = false;
    std::thread worker([&] {
        onMainThread(keptGuard, [&] {
            keptOnMain = onMain();
            // Set last, because the wait below ends on it and keptOnMain must be final by then.
            keptRan = true;
        });
        onMainThread(goingGuard, [&] { goingRan = true; });
        onMainThread(goneGuard, [&] { goneRan = true; });
    });
    worker.join();
    going.reset();  // goes after the post, before the loop runs it
    ASSERT_TRUE(runUntil([&] { return keptRan; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(keptOnMain);
    EXPECT_FALSE(goingRan);
    EXPECT_FALSE(goneRan);
}

TEST_F(MainThreadTest, WorkThenContinueCarriesTheResultOrNothing) {
    SerialQueue queue("test.main-thread");
    QObject guard;
    std::optional<std::string> result;
    // The first two start at the opposite of what is expected, so a lambda that did not run can't
    // pass for one that ran on the right thread.
    bool workOnMain = true, thenOnMain = false, voidDone = false;
    runThenOnMain(
        queue, &guard,
        [&] {
            workOnMain = onMain();
            return std::string("made");
        },
        [&](std::string made) {
            thenOnMain = onMain();
            result = std::move(made);
        });
    std::atomic<int> sideEffect{0};
    // With a null guard the continuation still runs, and work that returns nothing hands it no
    // argument. It sees 7, so the work had finished first.
    runThenOnMain(queue, nullptr, [&] { sideEffect = 7; }, [&] { voidDone = sideEffect == 7; });
    ASSERT_TRUE(runUntil([&] { return result.has_value() && voidDone; }));
    EXPECT_EQ(*result, "made");
    EXPECT_FALSE(workOnMain);
    EXPECT_TRUE(thenOnMain);
}

TEST_F(MainThreadTest, AContinuationWhoseGuardWentWhileTheWorkRanIsDropped) {
    WorkQueue queue("test.main-thread.slow", 1);
    auto guard = std::make_unique<QObject>();
    // Atomic because the main thread and the queue's thread both touch them, unlike continued,
    // which belongs to the main thread.
    std::atomic<bool> release{false}, workDone{false};
    bool continued = false;
    runThenOnMain(
        queue, guard.get(),
        [&] {
            while (!release) QThread::msleep(1);
            workDone = true;
            return 1;
        },
        [&](int) { continued = true; });
    // Must come before release is set: the work spins until then, so it can't finish while the
    // guard is still alive.
    guard.reset();  // the panel closes while its work runs
    release = true;
    queue.waitForIdle();
    // Shows that the work itself ran to its end, so what is dropped is the continuation alone.
    ASSERT_TRUE(workDone);
    // Gives a wrongly posted continuation its chance to run; without this turn of the loop the
    // check below would pass regardless.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(continued);
}

}  // namespace
}  // namespace qf
