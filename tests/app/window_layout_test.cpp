// The editor area's arithmetic: column and panel sizes for a window size and
// page, the splitters' stored sizes and the "--library-width" flag.

#include <gtest/gtest.h>

#include "app/window_layout.h"

namespace qf {
namespace {

using namespace WindowLayout;

TEST(WindowLayoutTest, TheLibraryColumnGivesWayToTheViewerAndInspector) {
    struct Case {
        double width, wanted, shown;
    };
    for (const Case& c : std::vector<Case>{
             {1080, 252, 252}, {1080, 440, 340}, {930, 440, 190}, {800, 252, 190}, {1600, 440, 440}, {1600, 190, 190}}) {
        SCOPED_TRACE(c.width);
        EXPECT_DOUBLE_EQ(libraryColumnWidth(c.width, c.wanted), c.shown);
    }
}

TEST(WindowLayoutTest, TheTimelineShowsItsWantedHeightWhenThereIsRoom) {
    struct Case {
        double height;
        EditorPage page;
        double wanted, shown;
    };
    for (const Case& c : std::vector<Case>{{900, EditorPage::cut, 360, 360},
                                           {900, EditorPage::color, 360, 252},
                                           {626, EditorPage::cut, 360, 340},
                                           {626, EditorPage::color, 360, 172},
                                           {776, EditorPage::color, 360, 192},
                                           {840, EditorPage::color, 360, 252},
                                           {400, EditorPage::text, 360, 170},
                                           {400, EditorPage::cut, 150, 150},
                                           {1200, EditorPage::color, 200, 200}}) {
        SCOPED_TRACE(c.height);
        EXPECT_DOUBLE_EQ(timelineHeight(c.height, c.page, c.wanted), c.shown);
    }
}

TEST(WindowLayoutTest, TheAreaHoldsAFixedInspectorAndPageBar) {
    const auto at = layout(QSizeF(1480, 896), EditorPage::cut, false, 252, 360);
    EXPECT_EQ(at.library, QRectF(0, 0, 252, 896 - 46 - 360));
    EXPECT_EQ(at.inspector, QRectF(1480 - 320, 0, 320, 490));
    EXPECT_EQ(at.viewer, QRectF(252, 0, 1480 - 320 - 252, 490));
    EXPECT_EQ(at.timeline, QRectF(0, 490, 1480, 360));
    EXPECT_EQ(at.pageBar, QRectF(0, 850, 1480, 46));
    EXPECT_TRUE(at.colorDeck.isEmpty());

    const auto color = layout(QSizeF(1480, 1100), EditorPage::color, false, 252, 360);
    EXPECT_EQ(color.timeline.height(), 252);
    EXPECT_EQ(color.colorDeck, QRectF(0, color.timeline.bottom(), 1480, 219));
    EXPECT_EQ(color.colorDeck.bottom(), color.pageBar.top());

    const auto alone = layout(QSizeF(1480, 896), EditorPage::cut, true, 252, 360);
    EXPECT_EQ(alone.viewer, QRectF(0, 0, 1480, 896));
    EXPECT_TRUE(alone.library.isEmpty());
    EXPECT_TRUE(alone.pageBar.isEmpty());
}

TEST(WindowLayoutTest, SplittersStoreSizesWithinTheirLimits) {
    const QRectF frame(30, 0, 1480, 900);
    EXPECT_DOUBLE_EQ(libraryWidthFromSplitter(30 + 100, frame), 190);
    EXPECT_DOUBLE_EQ(libraryWidthFromSplitter(30 + 300, frame), 300);
    EXPECT_DOUBLE_EQ(libraryWidthFromSplitter(30 + 600, frame), 440);

    EXPECT_EQ(timelineHeightFromSplitter(0, frame, EditorPage::cut), 614);
    EXPECT_EQ(timelineHeightFromSplitter(880, frame, EditorPage::cut), 170);
    EXPECT_EQ(timelineHeightFromSplitter(500, frame, EditorPage::text), 354);
    EXPECT_EQ(timelineHeightFromSplitter(500, frame, EditorPage::color), std::nullopt);
    // A short area still lets the timeline grow to 200.
    EXPECT_EQ(timelineHeightFromSplitter(0, QRectF(0, 0, 1080, 300), EditorPage::cut), 200);

    PanelLayout sizes;
    sizes.setLibraryWidth(1000);
    EXPECT_DOUBLE_EQ(sizes.libraryWidth(), 440);
    sizes.setTimelineHeight(10);
    EXPECT_DOUBLE_EQ(sizes.timelineHeight(), 170);
}

TEST(WindowLayoutTest, TheLibraryWidthFlagNeedsANumberAfterIt) {
    EXPECT_EQ(libraryWidthFlag({"quillframe", "--library-width", "600"}), 440);
    EXPECT_EQ(libraryWidthFlag({"quillframe", "--library-width", "300.5"}), 300.5);
    EXPECT_EQ(libraryWidthFlag({"quillframe", "--library-width", "100"}), 190);
    EXPECT_EQ(libraryWidthFlag({"quillframe", "--library-width", "wide"}), std::nullopt);
    EXPECT_EQ(libraryWidthFlag({"quillframe", "--library-width", "nan"}), std::nullopt);
    EXPECT_EQ(libraryWidthFlag({"quillframe", "--library-width"}), std::nullopt);
    EXPECT_EQ(libraryWidthFlag({"quillframe"}), std::nullopt);
}

}  // namespace
}  // namespace qf
