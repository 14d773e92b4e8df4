#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// Lists longer than one run of pointers: every kind of change, made on a copy,
// against the same changes on a plain vector, with the original untouched.
TEST(CowVector, LongListsFollowAPlainVector) {
    std::vector<int> plain;
    qf::CowVector<int> list;
    for (int i = 0; i < 200; ++i) {
        plain.push_back(i);
        list.push_back(i);
    }
    const qf::CowVector<int> original = list;
    const std::vector<int> originalPlain = plain;
    auto check = [&](const char* step) {
        EXPECT_EQ(list.get(), plain) << step;
        EXPECT_EQ(original.get(), originalPlain) << step;
        ASSERT_EQ(list.size(), plain.size()) << step;
        EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(plain.size())) << step;
        if (!plain.empty()) {
            EXPECT_EQ(list.back(), plain.back()) << step;
        }
    };

    list.at(130) = -1;
    plain[130] = -1;
    check("write inside the third run");
    EXPECT_TRUE(list.sharesElement(0, original, 0));
    EXPECT_TRUE(list.sharesElement(199, original, 199));
    EXPECT_FALSE(list.sharesElement(130, original, 130));

    for (int k = 0; k < 70; ++k) {
        list.push_back(1000 + k);
        plain.push_back(1000 + k);
    }
    check("appends across run ends");
    list.insert(64, 7);
    plain.insert(plain.begin() + 64, 7);
    check("insert at a run edge");
    list.erase(0);
    plain.erase(plain.begin());
    check("erase at the front");
    EXPECT_EQ(list.eraseIf([](int v) { return v % 3 == 0; }),
              static_cast<std::size_t>(std::erase_if(plain, [](int v) { return v % 3 == 0; })));
    check("erase by predicate");
    std::vector<std::size_t> backwards;
    for (std::size_t i = list.size(); i-- > 0;) backwards.push_back(i);
    list.reorder(backwards);
    std::reverse(plain.begin(), plain.end());
    check("reorder");

    // Equal by value though built apart; unequal after one change deep inside.
    qf::CowVector<int> rebuilt(plain);
    EXPECT_EQ(rebuilt, list);
    rebuilt.at(100) += 1;
    EXPECT_NE(rebuilt, list);
}

namespace {

// Counts the live copies of itself, so a test sees every element freed.
struct Counted {
    static inline std::atomic<int> alive{0};
    std::string text;
    explicit Counted(std::string t) : text(std::move(t)) { ++alive; }
    Counted(const Counted& o) : text(o.text) { ++alive; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --alive; }
    friend bool operator==(const Counted& a, const Counted& b) { return a.text == b.text; }
};

}  // namespace

// Many elements written in one step are copied together: each copy is the
// list's own (a second write doesn't copy again), the elements it didn't pick
// or already owned stay where they are, the other copies keep their values,
// and every element is freed, in any order and on any thread.
TEST(CowVector, DetachCopiesManyElementsTogether) {
    ASSERT_EQ(Counted::alive, 0);
    {
        qf::CowVector<Counted> list;
        for (int i = 0; i < 300; ++i) list.push_back(Counted(std::to_string(i)));
        const qf::CowVector<Counted> before = list;
        list.at(5).text = "own";  // already private: detaching keeps it
        const Counted* own = &list[5];

        std::vector<std::size_t> picked;
        for (std::size_t i = 0; i < 300; i += 2) picked.push_back(i);
        list.detach(picked);
        EXPECT_EQ(&list[5], own);
        for (std::size_t i = 0; i < 300; ++i) {
            const bool isPicked = i % 2 == 0;
            EXPECT_EQ(list.sharesElement(i, before, i), !isPicked && i != 5) << i;
        }
        // Side by side, in the order picked.
        const auto address = [&](std::size_t i) { return reinterpret_cast<std::uintptr_t>(&list[i]); };
        EXPECT_GT(address(2), address(0));
        EXPECT_EQ(address(4) - address(2), address(2) - address(0));
        const Counted* at10 = &list[10];
        list.at(10).text = "ten";
        EXPECT_EQ(&list[10], at10);  // written in place, not copied again
        EXPECT_EQ(before[10].text, "10");
        EXPECT_EQ(list[12].text, "12");
        EXPECT_EQ(Counted::alive, 300 + 1 + 150);

        // A snapshot that outlives the list, freed on another thread.
        auto snapshot = std::make_unique<qf::CowVector<Counted>>(list);
        list.mutateEach([](Counted& c) { c.text += "!"; });
        EXPECT_EQ(list[10].text, "ten!");
        EXPECT_EQ((*snapshot)[10].text, "ten");
        std::thread([s = std::move(snapshot)]() mutable { s.reset(); }).join();
        EXPECT_EQ(list[299].text, "299!");
        EXPECT_EQ(before[299].text, "299");
    }
    EXPECT_EQ(Counted::alive, 0);
}
