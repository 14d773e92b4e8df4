// The agents' colours: the two fixed ones by exact name, and the hue any
// other name gets from its 64-bit FNV-1a hash.

#include <gtest/gtest.h>

#include "magic/agent_color.h"

namespace qf::test {
namespace {

void expectRgb(const QColor& c, double r, double g, double b) {
    EXPECT_NEAR(c.redF(), r, 1e-3);
    EXPECT_NEAR(c.greenF(), g, 1e-3);
    EXPECT_NEAR(c.blueF(), b, 1e-3);
    EXPECT_DOUBLE_EQ(c.alphaF(), 1.0);
}

TEST(AgentColor, KnownAgentsHaveTheirFixedColours) {
    expectRgb(MCPTools::color("Claude"), 0.85, 0.47, 0.34);
    expectRgb(MCPTools::color("Codex"), 0.06, 0.64, 0.5);
    expectRgb(MCPTools::color("ChatGPT"), 0.06, 0.64, 0.5);
    // Exact names only: another spelling is just another name.
    EXPECT_NE(MCPTools::color("claude"), MCPTools::color("Claude"));
}

TEST(AgentColor, OtherNamesTakeTheirHueFromTheStandardHash) {
    // The published FNV-1a test values: the empty input is the offset basis.
    EXPECT_EQ(MCPTools::nameHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(MCPTools::nameHash("a"), 0xaf63dc4c8601ec8cull);
    struct Case {
        std::string name;
        int hue;  // hash mod 360, worked out by hand
    };
    for (const Case& c : std::vector<Case>{{"", 77}, {"a", 196}, {"Gemini", 38}, {"Kimi \xc3\xbc", 82}}) {
        const QColor colour = MCPTools::color(c.name);
        EXPECT_NEAR(colour.hsvHueF(), c.hue / 360.0, 1e-3) << c.name;
        EXPECT_NEAR(colour.hsvSaturationF(), 0.65, 1e-3) << c.name;
        EXPECT_NEAR(colour.valueF(), 0.95, 1e-3) << c.name;
        EXPECT_EQ(colour, MCPTools::color(c.name)) << "the same name always gets the same colour";
    }
    expectRgb(MCPTools::color("Gemini"), 0.95, 0.72358, 0.3325);
}

}  // namespace
}  // namespace qf::test
