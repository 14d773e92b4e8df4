// The page bar: its buttons follow and switch the model's page; a picture of
// it is saved to the build folder.

#include <QTest>

#include "app/page_bar.h"
#include "editor/editor_state.h"
#include "ui/look/theme.h"
#include "app_fixture.h"

namespace qf::test {
namespace {

// Clicks the bar's buttons and checks that the model's page and the lit button change together,
// then checks the buttons' layout, tooltips and width rule. The bar gets the state of a model made
// by the fixture, so the page is read from there after each click.
class PageBarTest : public AppFixture {};

TEST_F(PageBarTest, ButtonsShowAndSwitchThePage) {
    EditorModel& m = makeModel();
    PageBar bar;
    bar.resize(900, 46);
    bar.setState(&m.state());
    bar.show();
    EXPECT_EQ(bar.height(), 46);
    EXPECT_TRUE(bar.button(EditorPage::cut)->isOn());

    QTest::mouseClick(bar.button(EditorPage::color), Qt::LeftButton);
    EXPECT_EQ(m.state().page(), EditorPage::color);
    EXPECT_TRUE(bar.button(EditorPage::color)->isOn());
    EXPECT_FALSE(bar.button(EditorPage::cut)->isOn());
    QTest::mouseClick(bar.button(EditorPage::color), Qt::LeftButton);  // the open page again
    EXPECT_EQ(m.state().page(), EditorPage::color);

    // Starting from 0 means the first button must also stand clear of the bar's left edge.
    int right = 0;
    for (EditorPage page : kEditorPages) {
        PageButton* b = bar.button(page);
        SCOPED_TRACE(rawValue(page));
        EXPECT_EQ(b->height(), 34);
        EXPECT_GE(b->width(), 108);
        EXPECT_GT(b->x(), right) << "left to right, apart";
        right = b->geometry().right();
        // Pages count from 0 but keys from 1, so the page with raw value 0 shows Ctrl+1.
        EXPECT_EQ(b->toolTip(), title(page) + " (Ctrl+" + QString::number(rawValue(page) + 1) + ")");
    }
    EXPECT_TRUE(PageBarLook::symbol(EditorPage::text).isEmpty());
    // A text width of 30 falls under the minimum of 108. At 100 the width is 100 + 32 = 132, and
    // the cut page takes 20 more, 152.
    EXPECT_EQ(PageBarLook::buttonWidth(EditorPage::text, 30), 108);
    EXPECT_EQ(PageBarLook::buttonWidth(EditorPage::text, 100), 132);
    EXPECT_EQ(PageBarLook::buttonWidth(EditorPage::cut, 100), 152);

    const QImage shot = bar.grab().toImage();
    EXPECT_TRUE(shot.save(QString(QF_BUILD_DIR) + "/app_page_bar.png"));
    EXPECT_EQ(shot.pixelColor(2, 40), Theme::panel());
}

}  // namespace
}  // namespace qf::test
