/*
 * Adds requests to a full history of twenty and checks order, trimming and what drops out. The
 * list runs from newest to oldest, so additions go to the front and losses come from the back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/magic_history_adding.h"

namespace qf {
namespace {

std::vector<MagicHistory::Entry> fullHistory() {
    std::vector<MagicHistory::Entry> list;
    for (int i = 0; i < 20; ++i)
        list.push_back({.text = "request " + std::to_string(i), .tab = "claude", .date = json::Date{double(100 - i)}});
    return list;
}

TEST(MagicHistoryAdding, FullListKeepsTwentyNewestFirst) {
    const auto next = addingToHistory("  new  request \n", "local", fullHistory(), json::Date{200});
    ASSERT_TRUE(next);
    ASSERT_EQ(next->size(), 20u);
    // Only the ends are trimmed; the double space inside stays.
    EXPECT_EQ(next->front().text, "new  request");
    EXPECT_EQ(next->front().tab, "local");
    EXPECT_EQ(next->front().date, json::Date{200});
    EXPECT_EQ(next->back().text, "request 18") << "the oldest went";

    // A repeat moves to the front with its new tab; nothing else is dropped.
    const auto again = addingToHistory("request 7", "chatgpt", fullHistory(), json::Date{201});
    ASSERT_TRUE(again);
    ASSERT_EQ(again->size(), 20u);
    EXPECT_EQ(again->front().text, "request 7");
    EXPECT_EQ(again->front().tab, "chatgpt");
    // The old copy is removed before the length is limited, so the oldest entry keeps its place.
    EXPECT_EQ(again->back().text, "request 19");
    EXPECT_EQ(std::count_if(again->begin(), again->end(), [](const auto& e) { return e.text == "request 7"; }), 1);
}

}  // namespace
}  // namespace qf
