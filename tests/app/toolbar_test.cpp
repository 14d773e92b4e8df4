// The toolbar row's width rule and the Export button's tooltip.

#include <QTest>
#include <gtest/gtest.h>

#include "app_fixture.h"

#include "app/shortcuts.h"
#include "app/toolbar.h"
#include "platform/core/defaults.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

// Checks how the toolbar's width follows the space it is given, first as the plain calculation in
// Toolbar::fit and then on a live MainToolbar with its timers running. A fit holds the width to
// take now and the one to settle on once resizing rests; no fit means nothing has to change. The
// tooltip test covers the Export key as it is read from the shortcut store.
TEST(ToolbarTest, TheRowFollowsNarrowingAndSmallGrowthAtOnceAndSettlesLater) {
    struct Case {
        const char* name;
        double area, bar;
        bool pending;
        std::optional<Toolbar::Fit> want;
    };
    // In these rows the settled width is the area less 104, but at least 560: 1480 gives 1376,
    // 1604 gives 1500, and 600 would give 496 and so stays at 560. Growth of 24 is taken at once,
    // growth of 124 keeps the old width for now, and narrowing goes to 560 first.
    const std::vector<Case> cases{
        {"default width: no change", 1480, 1376, false, std::nullopt},
        {"default width, a step pending: it is replaced", 1480, 1376, true, Toolbar::Fit{1376, 1376}},
        {"small growth follows at once", 1504, 1376, false, Toolbar::Fit{1400, 1400}},
        {"large growth waits", 1604, 1376, false, Toolbar::Fit{1376, 1500}},
        {"narrowing drops to the floor first", 1404, 1376, false, Toolbar::Fit{560, 1300}},
        {"a tiny window stays at the floor", 600, 560, false, std::nullopt},
        {"664 gives the floor", 664, 1376, false, Toolbar::Fit{560, 560}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = Toolbar::fit(c.area, c.bar, c.pending);
        // Stops on a mismatch, so the wanted fit is read below only when there is one.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_DOUBLE_EQ(got->now, c.want->now);
        EXPECT_DOUBLE_EQ(got->settled, c.want->settled);
    }
}

TEST(ToolbarTest, TheExportTooltipNamesTheCurrentKey) {
    test::TempDir temp;
    Defaults defaults(temp.file("defaults.json"));
    ShortcutStore keys(defaults);
    const KeyCombo standard{.key = "e", .command = true};
    EXPECT_EQ(Toolbar::exportTooltip(keys), "Export (" + standard.display() + ")");
    const KeyCombo other{.key = "x", .command = true, .shift = true};
    keys.set(ShortcutAction::export_, other);
    EXPECT_EQ(Toolbar::exportTooltip(keys), "Export (" + other.display() + ")");
    auto changed = keys.changed();
    // An empty entry does not leave the tooltip without a key: it shows the standard Ctrl+E again.
    changed[ShortcutAction::export_] = {};
    keys.setChanged(changed);
    EXPECT_EQ(Toolbar::exportTooltip(keys), "Export (Ctrl+E)");
}

class ToolbarRowTest : public test::AppFixture {};

TEST_F(ToolbarRowTest, TheRowSettlesOnItsExactWidthOnceTheResizeRests) {
    Workspace& ws = makeWorkspace();
    ShortcutStore keys(*defaults);
    MainToolbar bar(ws, keys, nullptr);
    EXPECT_EQ(bar.barWidth(), 1376);
    // Waits on the condition and not for a fixed time; the long limit only matters on a slow
    // machine.
    const auto settled = [&] { return QTest::qWaitFor([&] { return !bar.settlePending(); }, 30000); };

    bar.fitBar(1504);  // small growth: at once, and the toolbar still lays out again later
    EXPECT_EQ(bar.barWidth(), 1400);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.relayouts() == 1; }, 30000));

    bar.fitBar(1604);  // large growth waits…
    EXPECT_EQ(bar.barWidth(), 1400);
    bar.fitBar(1704);  // …and a newer width replaces the pending step
    EXPECT_EQ(bar.barWidth(), 1400);
    ASSERT_TRUE(settled());
    // 1704 - 104 = 1600: the step to 1500 from the earlier call was dropped.
    EXPECT_EQ(bar.barWidth(), 1600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.relayouts() == 2; }, 30000));
    // Gives an unwanted further re-layout time to happen before the count is read again.
    QTest::qWait(300);
    EXPECT_EQ(bar.relayouts(), 2) << "one re-layout per resize";

    bar.fitBar(1404);  // narrowing drops to the floor at once
    EXPECT_EQ(bar.barWidth(), 560);
    EXPECT_EQ(bar.width(), 560);
    ASSERT_TRUE(settled());
    EXPECT_EQ(bar.barWidth(), 1300);
    EXPECT_EQ(bar.width(), 1300);

    // Without the Magic button Export follows the progress pill directly.
    bar.show();
    processEvents();
    // QRect::right() is left + width - 1, so this means the button ends exactly at the bar's edge.
    EXPECT_EQ(bar.exportButton()->geometry().right(), bar.width() - 1);
}

}  // namespace
}  // namespace qf
