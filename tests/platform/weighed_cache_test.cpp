#include <string>

#include <gtest/gtest.h>

#include "platform/core/bounded_cache.h"

namespace {

using Cache = qf::WeighedCache<int, std::string>;

Cache byLength(std::size_t limit) {
    return Cache(limit, [](const std::string& s) { return s.size(); });
}

// The entries used least recently leave first, by weight, not by count; one
// too heavy to fit is not kept and pushes nothing out.
TEST(WeighedCache, DropsTheLeastRecentlyUsedByWeight) {
    Cache cache = byLength(10);
    cache.insert(1, "aaaa");
    cache.insert(2, "bbbb");
    EXPECT_TRUE(cache.find(1));  // 1 is now more recent than 2
    cache.insert(3, "cccc");     // 12 > 10: 2 goes
    EXPECT_FALSE(cache.find(2));
    EXPECT_EQ(cache.find(1), "aaaa");
    EXPECT_EQ(cache.find(3), "cccc");
    EXPECT_EQ(cache.weight(), 8u);

    cache.insert(4, std::string(11, 'x'));
    EXPECT_FALSE(cache.find(4));
    EXPECT_EQ(cache.size(), 2u);

    cache.insert(1, "a");  // a new value replaces the old weight
    EXPECT_EQ(cache.weight(), 5u);
    EXPECT_EQ(cache.find(1), "a");

    cache.insert(5, "0123456789");  // fits alone: everything else goes
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.weight(), 10u);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.weight(), 0u);
}

}  // namespace
