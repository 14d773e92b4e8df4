// The tab strip's arithmetic and texts: which tabs fit, how wide they are,
// the overflow label and the tooltips.

#include <gtest/gtest.h>

#include "app/shortcuts.h"
#include "app/tab_strip.h"
#include "platform/core/defaults.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

// Checks the tab strip's layout and wording through static functions of TabStrip, without showing
// a widget. split() decides which tab indexes are shown or hidden, and widths() shares the room
// among tabs, with the "+" button as the last entry. The remaining tests cover labels, tooltips
// that follow the ShortcutStore, and the close button rule. The helper range() gives expected runs
// and excludes its upper end, so range(0, 6) is 0 to 5.
std::vector<int> range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i < to; ++i) out.push_back(i);
    return out;
}

TEST(TabStripTest, TheShownRunFitsTheWidthAndKeepsTheActiveTab) {
    struct Case {
        const char* name;
        int n, active;
        double width;
        std::vector<int> shown;
    };
    // All n tabs fit from a width of 86 * n + 26. Four need 370, which is exactly what the first
    // case gives; two need 198, so 197 is one short and hides a tab. The active tab is shown even
    // where the strip is too narrow for it.
    const std::vector<Case> cases{
        {"all fit", 4, 0, 86 * 4 + 26, range(0, 4)},
        {"ten in 700, active third", 10, 2, 700, range(0, 6)},
        {"ten in 700, active ninth", 10, 8, 700, range(4, 10)},
        {"ten in 700, active last of the default run", 10, 4, 700, range(4, 10)},
        {"too narrow for one", 5, 3, 100, {3}},
        {"no active tab", 10, -1, 700, range(0, 6)},
        {"two in a narrow strip", 2, 0, 197, {0}},
        {"no tabs", 0, 0, 50, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TabStrip::Split s = TabStrip::split(c.n, c.active, c.width);
        EXPECT_EQ(s.shown, c.shown);
        // The sizes must add up to n, which together with the check for duplicates below means no
        // tab is lost or listed twice.
        EXPECT_EQ(s.shown.size() + s.hidden.size(), static_cast<std::size_t>(c.n));
        for (int h : s.hidden)
            EXPECT_EQ(std::count(s.shown.begin(), s.shown.end(), h), 0) << "a tab is shown or hidden, not both";
        EXPECT_TRUE(std::is_sorted(s.hidden.begin(), s.hidden.end()));
    }
    // With three or more tabs an overflow always hides at least two.
    for (int n = 3; n < 12; ++n)
        for (double w = 100; w < 86 * n + 26; w += 7) EXPECT_GE(TabStrip::split(n, n - 1, w).hidden.size(), 2u) << n << " " << w;
}

TEST(TabStripTest, NarrowTabsKeepTheirWidthAndTheOthersShareTheRest) {
    // 400 points for tabs once the "+" button and the three gaps are taken.
    const double plus = 26;
    // The first two tabs take 60 + 150 = 210 of the 400, which leaves 190 for the third instead of
    // its natural 250.
    const auto roomy = TabStrip::widths({60, 150, 250}, plus, 400 + plus + 3 * TabStrip::kSpacing);
    EXPECT_EQ(roomy, (std::vector<double>{60, 150, 190, plus}));
    // An equal share would be 100. The 60 tab needs less and keeps its width, so the other two
    // split the remaining 240 into 120 each.
    const auto tight = TabStrip::widths({60, 150, 250}, plus, 300 + plus + 3 * TabStrip::kSpacing);
    EXPECT_EQ(tight, (std::vector<double>{60, 120, 120, plus}));
    // Tabs do not shrink below kMinTab, even when the total then exceeds the given width.
    const auto crowded = TabStrip::widths({150, 150, 150}, plus, 100);
    EXPECT_EQ(crowded, (std::vector<double>{TabStrip::kMinTab, TabStrip::kMinTab, TabStrip::kMinTab, plus}));
    EXPECT_EQ(TabStrip::widths({}, plus, 100), std::vector<double>{plus});
    // With room to spare, a wide tab still stops at 190 and a narrow one is not stretched.
    const auto unlimited = TabStrip::widths({300, 40}, plus, 1e9);
    EXPECT_EQ(unlimited, (std::vector<double>{190, 40, plus}));
}

TEST(TabStripTest, TextsNameTheCountAndTheKeys) {
    EXPECT_EQ(TabStrip::moreTabsText(1), "1 more tab");
    EXPECT_EQ(TabStrip::moreTabsText(4), "4 more tabs");
    EXPECT_EQ(TabStrip::overflowTitle("Cut", true), QString::fromUtf8("Cut •"));
    EXPECT_EQ(TabStrip::overflowTitle("Cut", false), "Cut");

    test::TempDir temp;
    Defaults defaults(temp.file("defaults.json"));
    ShortcutStore keys(defaults);
    EXPECT_EQ(TabStrip::closeTooltip(keys), "Close Tab (" + Shortcuts::defaults(ShortcutAction::closeTab).front().display() + ")");
    EXPECT_EQ(TabStrip::newTabTooltip(keys), "New Tab (" + Shortcuts::defaults(ShortcutAction::new_).front().display() + ")");
    // A copy, so the store learns of the edit only through setChanged().
    auto changed = keys.changed();
    // An empty list means the action has no combination. The tooltip must still read Ctrl+W.
    changed[ShortcutAction::closeTab] = {};
    keys.setChanged(changed);
    EXPECT_EQ(TabStrip::closeTooltip(keys), "Close Tab (Ctrl+W)");
}

TEST(TabStripTest, ALoneBlankTabHasNoCloseButton) {
    struct Case {
        bool single, blank, active, present, always;
    };
    for (const Case& c : std::vector<Case>{{true, true, true, false, false},
                                           {true, false, true, true, false},
                                           {false, true, true, true, true},
                                           {false, false, false, true, false}}) {
        // present says whether the tab has a button at all, alwaysShown whether it stays visible
        // without the pointer. Among several tabs the active one always shows it; an inactive tab,
        // or a lone one with content, has it but not permanently.
        const TabStrip::CloseButton b = TabStrip::closeButton(c.single, c.blank, c.active);
        EXPECT_EQ(b.present, c.present);
        EXPECT_EQ(b.alwaysShown, c.always);
    }
}

}  // namespace
}  // namespace qf
