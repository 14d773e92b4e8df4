#include <gtest/gtest.h>

#include "platform/core/cow_vector.h"

TEST(CowVector, CopiesShareUntilOneWrites) {
    qf::CowVector<int> a{1, 2, 3};
    qf::CowVector<int> b = a;
    EXPECT_TRUE(a.sharesStorageWith(b));
    EXPECT_EQ(a, b);
    b.at(0) = 9;
    EXPECT_FALSE(a.sharesStorageWith(b));
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(b[0], 9);
    EXPECT_NE(a, b);
    qf::CowVector<int> c(std::vector<int>{1, 2, 3});
    EXPECT_EQ(a, c);  // equal by value when not shared
    qf::CowVector<int> empty1, empty2;
    EXPECT_EQ(empty1, empty2);
    empty1.push_back(1);
    EXPECT_TRUE(empty2.empty());
}
