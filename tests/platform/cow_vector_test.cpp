#include <gtest/gtest.h>

#include <string>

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

TEST(CowVector, WritingOneElementKeepsTheOthersShared) {
    qf::CowVector<std::string> a{"a", "b", "c", "d"};
    qf::CowVector<std::string> b = a;
    b.at(1) = "B";
    EXPECT_TRUE(b.sharesElement(0, a, 0));
    EXPECT_FALSE(b.sharesElement(1, a, 1));
    EXPECT_EQ(a[1], "b");

    qf::CowVector<std::string> c = a;
    c.mutateWhere([](const std::string& s) { return s == "c"; }, [](std::string& s) { s += "!"; });
    EXPECT_TRUE(c.sharesElement(3, a, 3));
    EXPECT_EQ(c.get(), (std::vector<std::string>{"a", "b", "c!", "d"}));

    qf::CowVector<std::string> d = a;
    EXPECT_EQ(d.eraseIf([](const std::string& s) { return s == "x"; }), 0u);
    EXPECT_TRUE(d.sharesStorageWith(a));  // nothing removed, nothing copied
    EXPECT_EQ(d.eraseIf([](const std::string& s) { return s < "c"; }), 2u);
    EXPECT_TRUE(d.sharesElement(0, a, 2));
    d.reorder({1, 0});
    EXPECT_EQ(d.get(), (std::vector<std::string>{"d", "c"}));
    EXPECT_EQ(a.get(), (std::vector<std::string>{"a", "b", "c", "d"}));

    d.insert(1, "z");
    d.erase(0);
    EXPECT_EQ(d.toVector(), (std::vector<std::string>{"z", "c"}));
}
