/*
 * Checks that raw text finds a tab only on an exact match, letter case and trailing spaces
 * included, and that the local tab has a name but no agent kind.
 */
#include <gtest/gtest.h>

#include "magic/magic_agent.h"

namespace qf {
namespace {

TEST(MagicAgentTab, RawValuesMatchExactly) {
    using Tab = MagicAgent::Tab;
    const struct {
        const char* raw;
        std::optional<Tab> tab;
    } cases[] = {{"claude", Tab::claude}, {"chatgpt", Tab::chatgpt}, {"local", Tab::local},
                 {"Local", std::nullopt}, {"", std::nullopt},        {"claude ", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(MagicAgent::tabFrom(c.raw), c.tab) << c.raw;
    // Guards against raw() and tabFrom() drifting apart when a tab's text changes.
    for (Tab tab : {Tab::claude, Tab::chatgpt, Tab::local}) EXPECT_EQ(MagicAgent::tabFrom(MagicAgent::raw(tab)), tab);
    EXPECT_EQ(MagicAgent::kind(Tab::local), std::nullopt);
    EXPECT_EQ(MagicAgent::kind(Tab::chatgpt), MagicAgent::Kind::chatgpt);
    EXPECT_EQ(MagicAgent::name(Tab::local), "Local");
}

}  // namespace
}  // namespace qf
