#include <gtest/gtest.h>

#include <set>

#include "platform/core/uuid.h"

using qf::Uuid;

TEST(Uuid, RandomIsVersion4UpperCaseAndDistinct) {
    std::set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        Uuid id = Uuid::random();
        std::string text = id.toString();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text[14], '4');
        EXPECT_TRUE(std::string("89AB").find(text[19]) != std::string::npos) << text;
        for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'z') << text;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, ParseTable) {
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
