/*
 * Checks a copy-on-write box against std::optional: copies may share one stored value, but a write
 * through one box must not show in another. Access through a const box only reads, while access
 * through a non-const box counts as a write and may detach it. Equality, hashes and JSON output
 * are compared with those of a plain std::optional.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/cow_optional.h"
#include "platform/core/hashing.h"
#include "platform/core/json_coding.h"

namespace {

using qf::CowOptional;

struct Big {
    std::string name;
    std::vector<double> values;
    friend bool operator==(const Big&, const Big&) = default;
};

TEST(CowOptional, CopiesShareUntilOneWrites) {
    CowOptional<Big> a = Big{"a", {1, 2}};
    CowOptional<Big> b = a;
    EXPECT_TRUE(b.sharesWith(a));
    // std::as_const selects the reading access; a plain *b would be the writing form and could
    // give b its own copy, moving the address under comparison.
    EXPECT_EQ(&*std::as_const(a), &*std::as_const(b));  // reading does not copy

    // Every way of writing through one copy leaves the other as it was.
    b->name = "b";
    EXPECT_FALSE(b.sharesWith(a));
    EXPECT_EQ(a->name, "a");
    EXPECT_EQ(b->name, "b");

    CowOptional<Big> c = a;
    (*c).values.push_back(3);
    EXPECT_EQ(a->values, (std::vector<double>{1, 2}));
    EXPECT_EQ(c->values, (std::vector<double>{1, 2, 3}));

    CowOptional<Big> d = a;
    d.value().name = "d";
    EXPECT_EQ(a->name, "a");

    CowOptional<Big> e = a;
    e.emplace(Big{"e", {}});
    EXPECT_EQ(a->name, "a");
    e.reset();
    EXPECT_TRUE(a.has_value());

    // A box that holds its value alone is written in place.
    const Big* own = &*std::as_const(b);
    b->values.clear();
    EXPECT_EQ(&*std::as_const(b), own);

    // Copies made after a write share the written value.
    CowOptional<Big> f = b;
    // Sharing is checked before the values, since *f and *b on non-const boxes are writing access
    // and could end it.
    EXPECT_TRUE(f.sharesWith(b));
    EXPECT_EQ(*f, *b);
}

TEST(CowOptional, ReadsAndWritesAsAnOptional) {
    CowOptional<Big> box;
    EXPECT_FALSE(box.has_value());
    EXPECT_FALSE(box);
    EXPECT_EQ(box, std::nullopt);
    // Both overloads must throw on an empty box: the writable one must not create a value just to
    // hand it out.
    EXPECT_THROW((void)std::as_const(box).value(), std::bad_optional_access);
    EXPECT_THROW((void)box.value(), std::bad_optional_access);
    EXPECT_EQ(box.value_or(Big{"fallback", {}}).name, "fallback");
    EXPECT_EQ(static_cast<std::optional<Big>>(box), std::nullopt);

    box = Big{"x", {1}};
    EXPECT_TRUE(box.has_value());
    EXPECT_TRUE(box);
    EXPECT_EQ(box.value_or(Big{}).name, "x");
    std::optional<Big> out = box;
    ASSERT_TRUE(out);
    EXPECT_EQ(out->name, "x");
    out->name = "changed";  // a converted copy is a copy
    EXPECT_EQ(box->name, "x");

    box = std::nullopt;
    EXPECT_FALSE(box);
    box = std::optional<Big>(Big{"from optional", {}});
    EXPECT_EQ(box->name, "from optional");
    box = std::optional<Big>();
    EXPECT_FALSE(box);
    box.emplace("emplaced", std::vector<double>{2});
    EXPECT_EQ(box->values, (std::vector<double>{2}));
    // No value and an empty value differ here: = {} must leave the box empty, not holding a Big
    // with an empty name.
    box = {};
    EXPECT_FALSE(box);
}

TEST(CowOptional, EqualityIsByValue) {
    const CowOptional<Big> a = Big{"a", {1}};
    const CowOptional<Big> sameValue = Big{"a", {1}};
    const CowOptional<Big> other = Big{"b", {1}};
    const CowOptional<Big> none, alsoNone = std::nullopt;
    // Built apart, these two share nothing, so the equality below has to come from comparing
    // contents.
    EXPECT_FALSE(a.sharesWith(sameValue));
    EXPECT_EQ(a, sameValue);
    EXPECT_NE(a, other);
    EXPECT_NE(a, none);
    EXPECT_NE(none, a);
    EXPECT_EQ(none, alsoNone);
    // Two empty boxes are equal, yet do not count as sharing, as there is no stored value between
    // them.
    EXPECT_FALSE(none.sharesWith(alsoNone));
    EXPECT_EQ(none, std::nullopt);
    EXPECT_NE(a, std::nullopt);

    EXPECT_EQ(a, std::optional<Big>(Big{"a", {1}}));
    EXPECT_NE(a, std::optional<Big>(Big{"a", {2}}));
    EXPECT_NE(a, std::optional<Big>());
    EXPECT_EQ(none, std::optional<Big>());
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(a, (Big{"a", {1}}));
    EXPECT_NE(none, (Big{"a", {1}}));
}

// Hashes and JSON are those of the std::optional the box stands for, so
// boxing a field changes neither a stored file nor a cache key.
TEST(CowOptional, HashesAndCodesAsTheOptional) {
    const std::vector<std::optional<std::string>> cases = {std::nullopt, std::string(), std::string("text")};
    for (const auto& plain : cases) {
        const CowOptional<std::string> box = plain;
        qf::Hasher h1, h2;
        h1.add(plain).add(1.5);
        h2.add(box).add(1.5);
        EXPECT_EQ(h1.value(), h2.value()) << plain.value_or("(none)");

        qf::json::ObjectWriter w1, w2;
        w1.putOptional("key", plain);
        w2.putOptional("key", box);
        EXPECT_EQ(w1.take().dump(), w2.take().dump());
    }
}

}  // namespace
