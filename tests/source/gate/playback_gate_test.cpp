/*
 * Checks that background work gives way to playback, and that blocking jobs run on a small queue
 * of their own. The gate counts active players for the whole process: workers that arrive while
 * the count is above zero are parked, either as blocked threads or as callbacks tied to a QObject,
 * and go on when it returns to zero. Because that state is shared, the fixture empties it around
 * each gate test. Callbacks that were parked arrive through the event loop, so the tests must
 * process events before judging them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <QObject>

#include "gate_test_app.h"
#include "source/gate/blocking_work.h"
#include "source/gate/playback_gate.h"

using qf::BlockingWork;
using qf::PlaybackGate;

namespace {

// Every test starts and ends with an idle gate.
class Gate : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before a test waits for anything delivered through
        // the event loop.
        qf::test::testApp();
        while (PlaybackGate::activePlayers() > 0) PlaybackGate::endPlayback();
    }
    void TearDown() override {
        // A hook left in place would end playback inside a later test's wait.
        PlaybackGate::setBetweenChecksHookForTesting(nullptr);
        while (PlaybackGate::activePlayers() > 0) PlaybackGate::endPlayback();
    }
};

}  // namespace

TEST_F(Gate, IdleGateLetsWorkersThroughAtOnce) {
    PlaybackGate::waitUntilIdle();  // does not block
    QObject context;
    bool ran = false;
    PlaybackGate::waitUntilIdle(&context, [&] { ran = true; });
    EXPECT_TRUE(ran);  // at once, on this thread, without the event loop
    EXPECT_EQ(PlaybackGate::waiterCount(), 0u);
}

TEST_F(Gate, ParkedWorkersResumeInOrderWhenTheLastPlaybackEnds) {
    QObject context;
    std::vector<int> order;
    PlaybackGate::beginPlayback();
    PlaybackGate::beginPlayback();  // two viewers play
    for (int i = 0; i < 3; ++i) PlaybackGate::waitUntilIdle(&context, [&order, i] { order.push_back(i); });
    EXPECT_EQ(PlaybackGate::waiterCount(), 3u);
    EXPECT_TRUE(order.empty());

    PlaybackGate::endPlayback();  // one still plays: nobody wakes
    EXPECT_EQ(PlaybackGate::activePlayers(), 1);
    EXPECT_EQ(PlaybackGate::waiterCount(), 3u);
    // Gives a callback posted too early the chance to run, so that the empty list below means
    // something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(order.empty());

    PlaybackGate::endPlayback();
    EXPECT_EQ(PlaybackGate::activePlayers(), 0);
    // The waiters leave the list as soon as the last playback ends, though their callbacks run
    // only once events are processed.
    EXPECT_EQ(PlaybackGate::waiterCount(), 0u);
    ASSERT_TRUE(qf::test::processEventsUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(Gate, BlockedThreadsWakeOnlyAtTheEnd) {
    PlaybackGate::beginPlayback();
    std::atomic<int> through{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i) workers.emplace_back([&] {
        PlaybackGate::waitUntilIdle();
        ++through;
    });
    while (PlaybackGate::waiterCount() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // All three threads are counted as waiting by now. Without that wait, zero could just mean
    // that they had not started yet.
    EXPECT_EQ(through.load(), 0);
    PlaybackGate::endPlayback();
    for (auto& w : workers) w.join();
    EXPECT_EQ(through.load(), 3);
}

TEST_F(Gate, SecondLookCatchesAPlaybackThatEndedMeanwhile) {
    PlaybackGate::beginPlayback();
    // Playback ends between the first look and the parking step.
    PlaybackGate::setBetweenChecksHookForTesting([] { PlaybackGate::endPlayback(); });
    QObject context;
    bool ran = false;
    // The first look finds one player, the hook ends that playback, and the second look finds
    // none, so the callback runs at once. Parked on the first look alone, it would wait for an end
    // that had already passed.
    PlaybackGate::waitUntilIdle(&context, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(PlaybackGate::waiterCount(), 0u);
    EXPECT_EQ(PlaybackGate::activePlayers(), 0);
}

TEST_F(Gate, CountNeverGoesBelowZero) {
    PlaybackGate::endPlayback();
    PlaybackGate::endPlayback();
    EXPECT_EQ(PlaybackGate::activePlayers(), 0);
    PlaybackGate::beginPlayback();
    // Had the two extra calls taken the count to -2, this playback would bring it to -1 and hold
    // nobody back.
    EXPECT_EQ(PlaybackGate::activePlayers(), 1);
    PlaybackGate::endPlayback();
    EXPECT_EQ(PlaybackGate::activePlayers(), 0);
}

TEST_F(Gate, ResumptionForAContextThatIsGoneIsDropped) {
    PlaybackGate::beginPlayback();
    bool ran = false;
    {
        QObject context;
        PlaybackGate::waitUntilIdle(&context, [&] { ran = true; });
    }
    PlaybackGate::endPlayback();
    // Without this, the flag would stay false even if a callback had been posted for the destroyed
    // context.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(BlockingWork, RunsAtMostThreeAtOnceInOrder) {
    std::mutex m;
    std::condition_variable cv;
    int running = 0, peak = 0;
    bool release = false;
    std::vector<int> started;
    auto job = [&](int i) {
        return [&, i] {
            std::unique_lock l(m);
            started.push_back(i);
            peak = std::max(peak, ++running);
            cv.notify_all();
            // Jobs 0 to 2 keep their slots until the release, while job 3 would finish at once if
            // it ever got one early. Waiting gives up the mutex, which lets the other jobs record
            // their start.
            cv.wait(l, [&] { return release || i == 3; });
            --running;
            return i;
        };
    };
    std::vector<std::future<int>> results;
    for (int i = 0; i < 4; ++i) results.push_back(BlockingWork::run<int>(job(i)));
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return started.size() == 3; });
    }
    // The fourth waits for a free slot.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard l(m);
        // The pause before this gives a wrongly admitted fourth job time to show up in the list.
        EXPECT_EQ(started.size(), 3u);
        // The first three were taken in order; they run side by side.
        std::vector<int> first(started.begin(), started.end());
        // Jobs taken in order may still reach the mutex in any order, so only the set of the first
        // three is compared.
        std::sort(first.begin(), first.end());
        EXPECT_EQ(first, (std::vector<int>{0, 1, 2}));
        release = true;
    }
    cv.notify_all();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(results[i].get(), i);
    // Exactly three: the slots were all in use together, and job 3 started only after one had been
    // given back.
    EXPECT_EQ(peak, 3);
    EXPECT_EQ(started.back(), 3);
    EXPECT_EQ(BlockingWork::queue().name(), "quillframe.reading");
}

TEST(BlockingWork, HandsTheResultToTheContextsThread) {
    qf::test::testApp();
    QObject context;
    std::thread::id ranOn, deliveredOn;
    int value = 0;
    BlockingWork::run<int>(&context, [&] {
        ranOn = std::this_thread::get_id();
        return 42;
    }, [&](int v) {
        deliveredOn = std::this_thread::get_id();
        value = v;
    });
    // Zero marks a result that has not arrived, which works because the job returns 42. The
    // handler needs this loop, since it runs on the thread the context belongs to, which is this
    // one.
    ASSERT_TRUE(qf::test::processEventsUntil([&] { return value != 0; }));
    EXPECT_EQ(value, 42);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

// At the end of the process every parked worker goes on and later ones pass at once, while an
// export or a viewer still holds the gate: the work the process waits for as it ends finishes.
// (Last in this file: the gate stays open for the rest of the process.)
TEST_F(Gate, OpenedForGoodItLetsEveryWorkerThroughWhateverStillPlays) {
    PlaybackGate::beginPlayback();
    std::atomic<int> through{0};
    std::thread parked([&] {
        PlaybackGate::waitUntilIdle();
        ++through;
    });
    while (PlaybackGate::waiterCount() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    PlaybackGate::openForGood();
    // No playback has ended, so this join returns only because opening the gate woke the parked
    // thread.
    parked.join();
    EXPECT_EQ(through.load(), 1);
    EXPECT_EQ(PlaybackGate::activePlayers(), 1) << "the registration itself stays";
    // The count is still 1 here, so passing depends on the gate staying open and not on it being
    // idle.
    PlaybackGate::waitUntilIdle();  // does not block
    QObject context;
    bool ran = false;
    PlaybackGate::waitUntilIdle(&context, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(PlaybackGate::waiterCount(), 0u);
}
