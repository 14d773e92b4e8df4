// Stop signals raised in the process reach the main loop as Qt signals: never
// inside the handler, once per arrival, in order, and the process lives on.

#include <csignal>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include "main_loop_fixture.h"

#include "platform/core/stop_signals.h"

namespace qf {
namespace {

using StopSignalsTest = MainLoopTest;

TEST_F(StopSignalsTest, EachSignalArrivesOnceOnTheMainLoopInOrder) {
    StopSignals stops;
    ASSERT_TRUE(stops.catching());
    std::vector<int> arrived;
    std::vector<bool> onMainThread;
    QObject::connect(&stops, &StopSignals::arrived, [&](int number) {
        arrived.push_back(number);
        onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    });

    ASSERT_EQ(std::raise(SIGTERM), 0);
    // The handler only noted it: nothing ran yet, and the process is alive.
    EXPECT_TRUE(arrived.empty());
    ASSERT_TRUE(runUntil([&] { return arrived.size() == 1; }));
    EXPECT_EQ(arrived, std::vector<int>{SIGTERM});

    // Several at once, one from another thread: each once, in the order sent.
    ASSERT_EQ(std::raise(SIGINT), 0);
    std::thread other([] { std::raise(SIGHUP); });
    other.join();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(runUntil([&] { return arrived.size() == 4; }));
    EXPECT_EQ(arrived, (std::vector<int>{SIGTERM, SIGINT, SIGHUP, SIGTERM}));
    EXPECT_EQ(onMainThread, std::vector<bool>(4, true));
    // Nothing more comes than was sent.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(arrived.size(), 4u);
}

TEST_F(StopSignalsTest, OneInstanceCatchesAndTheEarlierHandlingComesBack) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
    {
        StopSignals first;
        StopSignals second;
        EXPECT_TRUE(first.catching());
        EXPECT_FALSE(second.catching());
        int firstGot = 0, secondGot = 0;
        QObject::connect(&first, &StopSignals::arrived, [&](int) { ++firstGot; });
        QObject::connect(&second, &StopSignals::arrived, [&](int) { ++secondGot; });
        ASSERT_EQ(std::raise(SIGHUP), 0);
        ASSERT_TRUE(runUntil([&] { return firstGot == 1; }));
        EXPECT_EQ(secondGot, 0);
    }
    struct sigaction after {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    // Ignored again: raising it now is harmless.
    EXPECT_EQ(std::raise(SIGHUP), 0);
    sigaction(SIGHUP, &before, nullptr);

    // Once the first is gone a new instance catches.
    StopSignals later;
    EXPECT_TRUE(later.catching());
    int got = 0;
    QObject::connect(&later, &StopSignals::arrived, [&](int n) { got = n; });
    ASSERT_EQ(std::raise(SIGINT), 0);
    ASSERT_TRUE(runUntil([&] { return got == SIGINT; }));
}

TEST_F(StopSignalsTest, AListenerMayLetTheInstanceGo) {
    auto* stops = new StopSignals;
    int got = 0;
    QObject::connect(stops, &StopSignals::arrived, [&](int) {
        ++got;
        delete stops;
    });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(runUntil([&] { return got > 0; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(got, 1);
}

}  // namespace
}  // namespace qf
