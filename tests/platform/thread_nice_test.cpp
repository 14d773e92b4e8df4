// Work run a few nice steps below the program's main thread: what it starts
// inherits the nice, the caller is left as it was, and a pool thread lent to
// such work is given back as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/core/thread_nice.h"

namespace qf {
namespace {

int below(int steps) { return std::min(programNice() + steps, 19); }

TEST(ThreadNice, WorkRunNicerPassesItsNiceToTheThreadsItStartsAndLeavesTheCallerAlone) {
    const int caller = threadNice();
    int inWork = -100, inChild = -100;
    runNicer(5, [&] {
        inWork = threadNice();
        std::thread child([&] { inChild = threadNice(); });
        child.join();
    });
    EXPECT_EQ(inWork, below(5));
    EXPECT_EQ(inChild, below(5)) << "an encoder's threads are started from the work";
    EXPECT_EQ(threadNice(), caller);
    // Work that throws is rethrown on the caller.
    EXPECT_THROW(runNicer(5, [] { throw std::runtime_error("refused"); }), std::runtime_error);
}

TEST(ThreadNice, AThreadLentToNicerWorkIsGivenBackAsItWasAndNeverGoesFurtherBelow) {
    std::thread lent([] {
        const int was = threadNice();
        {
            const NicerWhile nicer(5);
            EXPECT_EQ(threadNice(), niceCanBeUndone() ? below(5) : was);
            {
                // Work for the same job inside it: already far enough below.
                const NicerWhile again(5);
                EXPECT_EQ(threadNice(), niceCanBeUndone() ? below(5) : was);
            }
            EXPECT_EQ(threadNice(), niceCanBeUndone() ? below(5) : was);
        }
        EXPECT_EQ(threadNice(), was);
        {
            const NicerWhile none(0);
            EXPECT_EQ(threadNice(), was);
        }
        // A thread of one's own is niced for good.
        niceForGood(3);
        EXPECT_EQ(threadNice(), below(3));
    });
    lent.join();
}

}  // namespace
}  // namespace qf
