/*
 * Checks how ids are generated, parsed, printed, hashed and ordered. Printing ties the tests
 * together: it shows the layout of random ids, the upper case given to parsed ones, and that text
 * sorts as the ids do.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/core/uuid.h"

using qf::Uuid;

TEST(Uuid, RandomIsVersion4UpperCaseAndDistinct) {
    std::set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        Uuid id = Uuid::random();
        std::string text = id.toString();
        // 32 hex digits and 4 hyphens.
        ASSERT_EQ(text.size(), 36u);
        // Index 14 opens the third group and holds the version; index 19 opens the fourth, where
        // the variant bits 10 leave only 8, 9, A or B.
        EXPECT_EQ(text[14], '4');
        EXPECT_TRUE(std::string("89AB").find(text[19]) != std::string::npos) << text;
        for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'z') << text;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, ParseTable) {
    // The rejected rows include missing hyphens, a digit too few or too many, a letter beyond F
    // and a wrong separator.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"00000000-0000-0000-0000-0000000000A1", true},
        {"00000000-0000-0000-0000-0000000000a1", true},  // either case names the same id
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true},
        {"E621E1F8C36C495A93FC0C247A3E6E5F", false},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5", false},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", false},
        {"G621E1F8-C36C-495A-93FC-0C247A3E6E5F", false},
        {"E621E1F8_C36C-495A-93FC-0C247A3E6E5F", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Uuid::parse(c.text).has_value(), c.ok) << c.text;
    EXPECT_EQ(Uuid::parse("00000000-0000-0000-0000-0000000000a1")->toString(),
              "00000000-0000-0000-0000-0000000000A1");
}

TEST(Uuid, RoundTripsAndHashesLikeEquality) {
    Uuid a = Uuid::random();
    Uuid b = *Uuid::parse(a.toString());
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Uuid>{}(a), std::hash<Uuid>{}(b));
    EXPECT_TRUE(Uuid().isNil());
    EXPECT_FALSE(a.isNil());
}

// Ids sort as their bytes (and text) do: sets and maps keyed by id are
// written to project files in that order.
TEST(Uuid, OrderIsByteOrder) {
    // Builds an id from (index, value) pairs, with the bytes not listed left zero.
    auto id = [](std::initializer_list<std::pair<int, std::uint8_t>> set) {
        Uuid::Bytes b{};
        for (auto [at, v] : set) b[static_cast<std::size_t>(at)] = v;
        return Uuid(b);
    };
    // The steps from 0x7F to 0x80 catch bytes compared as signed, and those between bytes 7 and 8
    // catch a wrong order of the two halves. An earlier byte outweighs all later ones: 0x01 at
    // byte 8 sorts after 0xFF at byte 15.
    const std::vector<Uuid> ascending = {
        id({}),
        id({{15, 0x01}}),
        id({{15, 0xFF}}),
        id({{8, 0x01}}),
        id({{8, 0x01}, {15, 0x01}}),
        id({{8, 0x80}}),
        id({{7, 0x01}}),
        id({{7, 0x01}, {8, 0xFF}}),
        id({{7, 0x7F}}),
        id({{7, 0x80}}),
        id({{1, 0x01}}),
        id({{0, 0x01}}),
        id({{0, 0x7F}, {15, 0xFF}}),
        id({{0, 0x80}}),
        id({{0, 0xFF}, {15, 0xFF}}),
    };
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            // The positions give the answer: for 2 and 3 it is less, for 3 and 2 greater, for
            // equal positions equal.
            const auto expected = i <=> j;
            EXPECT_EQ(ascending[i] <=> ascending[j], expected) << i << " " << j;
            EXPECT_EQ(ascending[i] == ascending[j], i == j) << i << " " << j;
            // Text agrees because the hyphens stand at fixed places and digits sort before
            // upper-case letters in ASCII.
            EXPECT_EQ(ascending[i] < ascending[j], ascending[i].toString() < ascending[j].toString()) << i << " " << j;
        }
    }
}
