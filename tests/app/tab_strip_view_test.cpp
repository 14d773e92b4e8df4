// The tab strip on screen: its tabs and their widths, the overflow button and
// menu, clicks, the close button rule and the context menu.

#include <QDir>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "app/shortcuts.h"
#include "app/tab_strip.h"
#include "editor/document_history.h"
#include "ui/look/theme.h"
#include "app_fixture.h"

namespace qf::test {
namespace {

class TabStripViewTest : public AppFixture {
protected:
    // Gives the shown tab a clip and saves it under `name`.
    void saveShownAs(Workspace& ws, const QString& name) {
        QDir().mkpath(temp.file("projects"));
        addClip(ws.active());
        presenter.savePaths.push_back(temp.file("projects/" + name));
        ws.active().history().saveAs();
        settle(ws.active());
    }
    // A strip in a panel-coloured host `width` wide, shown and laid out.
    TabStrip& showStrip(Workspace& ws, ShortcutStore& keys, int width) {
        host = std::make_unique<QWidget>();
        host->setAutoFillBackground(true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, Theme::panel());
        host->setPalette(pal);
        host->resize(width + 20, 44);
        auto* strip = new TabStrip(ws, keys, host.get());
        strip->setGeometry(10, 8, width, 28);
        host->show();
        processEvents();
        return *strip;
    }
    ~TabStripViewTest() override { host.reset(); }
    std::unique_ptr<QWidget> host;
};

TEST_F(TabStripViewTest, TabsShareTheStripAndTheOverflowListsTheRest) {
    ThemeStore looks(*defaults);
    looks.resolve();
    Workspace& ws = makeWorkspace();
    ShortcutStore keys(*defaults);
    saveShownAs(ws, "Interview.room");
    for (const char* name : {"Trailer with a long title that will not fit.room", "B-roll.room"}) {
        ws.newTab();
        saveShownAs(ws, name);
    }
    ws.newTab();
    addClip(ws.active());  // unsaved work in an untitled tab
    TabStrip& strip = showStrip(ws, keys, 900);
    ASSERT_EQ(strip.items().size(), 4u);
    EXPECT_EQ(strip.moreButton(), nullptr);
    for (TabItem* item : strip.items()) {
        EXPECT_EQ(item->width(), std::min<int>(std::ceil(item->naturalWidth()), TabStrip::kMaxTab)) << "room for all";
        EXPECT_EQ(item->height(), 28);
    }
    EXPECT_EQ(strip.items()[1]->width(), 190) << "the long title is capped";
    EXPECT_TRUE(strip.items()[3]->isActive());
    EXPECT_EQ(strip.items()[3]->fill(), Theme::ink(0.13));
    EXPECT_EQ(strip.items()[0]->toolTip(), QDir(temp.file("projects")).filePath("Interview.room"));
    EXPECT_EQ(strip.items()[3]->toolTip(), "Untitled");
    // Tabs follow each other two points apart, the "+" after the last.
    for (std::size_t i = 1; i < strip.items().size(); ++i)
        EXPECT_EQ(strip.items()[i]->x(), strip.items()[i - 1]->geometry().right() + 1 + 2);
    EXPECT_EQ(strip.newTabButton()->x(), strip.items().back()->geometry().right() + 1 + 2);
    EXPECT_TRUE(host->grab().toImage().save(QString(QF_BUILD_DIR) + "/app_tab_strip.png"));

    // Narrow: the active last tab stays, the others go behind "3 more tabs".
    strip.resize(300, 28);
    processEvents();
    ASSERT_NE(strip.moreButton(), nullptr);
    ASSERT_EQ(strip.items().size(), 1u);
    EXPECT_EQ(strip.items()[0]->model(), &ws.active());
    EXPECT_GE(strip.items()[0]->x(), strip.moreButton()->geometry().right() + 4);
    std::unique_ptr<QMenu> menu(strip.makeOverflowMenu(nullptr));
    QStringList titles;
    for (QAction* a : menu->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Interview", "Trailer with a long title that will not fit", "B-roll"}));
    host->resize(320, 44);
    EXPECT_TRUE(host->grab().toImage().save(QString(QF_BUILD_DIR) + "/app_tab_strip_overflow.png"));
    // Picking a hidden tab shows it.
    menu->actions()[0]->trigger();
    processEvents();
    EXPECT_EQ(ws.activeIndex(), 0);
    ASSERT_EQ(strip.items().size(), 1u);
    EXPECT_EQ(strip.items()[0]->model(), &ws.active());
    std::unique_ptr<QMenu> again(strip.makeOverflowMenu(nullptr));
    EXPECT_EQ(again->actions().back()->text(), QString::fromUtf8("Untitled •")) << "unsaved work is marked";
}

TEST_F(TabStripViewTest, ClicksSelectAndCloseAndALoneBlankTabCannotBeClosed) {
    Workspace& ws = makeWorkspace();
    ShortcutStore keys(*defaults);
    TabStrip& strip = showStrip(ws, keys, 700);
    ASSERT_EQ(strip.items().size(), 1u);
    TabItem* lone = strip.items()[0];
    EXPECT_EQ(lone->closeButton(), nullptr);
    EXPECT_EQ(lone->fill(), QColor(Qt::transparent));
    std::unique_ptr<QMenu> menu(lone->makeContextMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Close Tab");

    // A lone tab with a project shows its "x" only under the pointer.
    addClip(ws.active());
    processEvents();
    ASSERT_NE(lone->closeButton(), nullptr);
    EXPECT_FALSE(lone->closeButton()->isVisible());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(lone, &enter);
    EXPECT_TRUE(lone->closeButton()->isVisible());
    EXPECT_FALSE(lone->closeButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(lone->closeButton()->toolTip(), TabStrip::closeTooltip(keys));
    // Tabs ease their hover quicker than buttons; the "x" fades out with the
    // tab and takes no click meanwhile.
    EXPECT_EQ(lone->easeSeconds(), HoverArea::kTabEase);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lone->hoverLevel() == 1; }, 30000));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(lone, &leave);
    EXPECT_TRUE(lone->closeButton()->isVisible());
    EXPECT_TRUE(lone->closeButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lone->closeButton()->isVisible(); }, 30000));
    QCoreApplication::sendEvent(lone, &enter);

    QTest::mouseClick(strip.newTabButton(), Qt::LeftButton, {}, QPoint(13, 13));
    processEvents();
    ASSERT_EQ(ws.tabs().size(), 2u);
    ASSERT_EQ(strip.items().size(), 2u);
    EXPECT_TRUE(strip.items()[1]->isActive());
    ASSERT_NE(strip.items()[1]->closeButton(), nullptr);
    EXPECT_TRUE(strip.items()[1]->closeButton()->isVisible()) << "the active tab among several always shows it";
    std::unique_ptr<QMenu> two(strip.items()[1]->makeContextMenu(nullptr));
    ASSERT_EQ(two->actions().size(), 2);
    EXPECT_EQ(two->actions()[1]->text(), "Close Other Tabs");

    QTest::mouseClick(strip.items()[0], Qt::LeftButton, {}, strip.items()[0]->rect().center());
    processEvents();
    EXPECT_EQ(ws.activeIndex(), 0);
    // The new blank tab's "x" closes it without a question.
    QWidget* x = strip.items()[1]->closeButton();
    ASSERT_NE(x, nullptr);
    QTest::mouseClick(x, Qt::LeftButton, {}, QPoint(8, 8));
    processEvents();
    EXPECT_EQ(ws.tabs().size(), 1u);
    EXPECT_EQ(strip.items().size(), 1u);
}

TEST_F(TabStripViewTest, AResizeBeforeANewTabsItemIsMadeWaitsForIt) {
    Workspace& ws = makeWorkspace();
    ShortcutStore keys(*defaults);
    TabStrip& strip = showStrip(ws, keys, 600);
    ASSERT_EQ(strip.items().size(), 1u);
    ws.newTab();  // the strip makes its item on a later turn of the loop
    strip.setGeometry(10, 8, 500, 28);
    EXPECT_EQ(strip.items().size(), 1u);
    processEvents();
    ASSERT_EQ(strip.items().size(), 2u);
    for (TabItem* item : strip.items()) EXPECT_TRUE(item->isVisible());
}

}  // namespace
}  // namespace qf::test
