#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/core/serial_queue.h"

TEST(SerialQueue, RunsInOrderOnOneThreadAndDrainsOnDestruction) {
    std::vector<int> order;
    std::thread::id worker;
    bool sameThread = true;
    {
        qf::SerialQueue q("quillframe.autosave");
        for (int i = 0; i < 200; ++i)
            q.async([&, i] {
                if (i == 0) worker = std::this_thread::get_id();
                else if (worker != std::this_thread::get_id()) sameThread = false;
                order.push_back(i);
            });
        int seen = -1;
        q.sync([&] { seen = static_cast<int>(order.size()); });
        EXPECT_EQ(seen, 200);
        for (int i = 200; i < 300; ++i) q.async([&, i] { order.push_back(i); });
    }
    ASSERT_EQ(order.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(sameThread);
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(SerialQueue, SyncFromInsideTheQueueDoesNotDeadlock) {
    qf::SerialQueue q("q");
    std::atomic<int> n{0};
    q.sync([&] { q.sync([&] { n = 7; }); });
    EXPECT_EQ(n, 7);
}
