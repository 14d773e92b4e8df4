// The history button and its menu on the offscreen platform: what the menu
// holds with and without history, the list's height and scroller, picking a
// row, the hover look, and the developer flag that opens the menu by itself.

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidgetAction>

#include "editor_fixture.h"
#include "prompt/popover/history_menu.h"

namespace qf::test {
namespace {

MagicHistory::Entry entry(const std::string& text, const std::string& tab = "local") {
    return MagicHistory::Entry{.text = text, .tab = tab, .date = {}};
}

std::vector<MagicHistory::Entry> entries(int n) {
    std::vector<MagicHistory::Entry> out;
    // Row 0 is a long one, so entries(2) gives one row of each height. The tab alternates as well,
    // odd rows being "claude".
    for (int i = 0; i < n; ++i)
        // Every third request runs to two lines, so rows differ in height.
        out.push_back(entry(i % 3 == 0 ? "Request " + std::to_string(i) + " that says a good deal more than fits"
                                       : "Request " + std::to_string(i),
                            i % 2 ? "claude" : "local"));
    return out;
}

// Gives null when the menu has no widget action, which is how the tests tell a menu without
// history from one with a list.
HistoryList* listOf(QMenu* menu) {
    for (QAction* a : menu->actions())
        if (auto* w = qobject_cast<QWidgetAction*>(a)) return qobject_cast<HistoryList*>(w->defaultWidget());
    return nullptr;
}

// The picture is for looking at: the test checks that it could be saved, not what it shows.
void shoot(QWidget* w, const QString& name) {
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name));
}

void click(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

class HistoryMenuTest : public EditorFixture {};

TEST_F(HistoryMenuTest, WithoutHistoryOnlyTheHeaderAndAGreyedLine) {
    int used = 0;
    std::unique_ptr<QMenu> menu(HistoryMenu::buildMenu({}, [&](const QString&) { ++used; }));
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_EQ(actions[0]->text(), "History");
    EXPECT_EQ(actions[1]->text(), "Prompts you send show up here.");
    EXPECT_FALSE(actions[1]->isEnabled());
    // A disabled QAction ignores trigger(), so the callback must not have run.
    actions[1]->trigger();
    EXPECT_EQ(used, 0);
    EXPECT_EQ(listOf(menu.get()), nullptr);
    menu->popup(QPoint(0, 0));
    QTRY_VERIFY(menu->isVisible());
    shoot(menu.get(), "history_menu_empty.png");
}

TEST_F(HistoryMenuTest, ListIsAsTallAsItsRowsUpToEightThenScrolls) {
    // 8 is the last count that fits without a scroller and 9 the first that needs one; 1 and 20
    // lie well to either side.
    for (int n : {1, 8, 9, 20}) {
        std::unique_ptr<QMenu> menu(HistoryMenu::buildMenu(entries(n), [](const QString&) {}));
        HistoryList* list = listOf(menu.get());
        ASSERT_NE(list, nullptr) << n;
        ASSERT_EQ(static_cast<int>(list->rows().size()), n);
        // "all" is the sum of the heights so far, which makes it the expected top of the next row
        // and, after the loop, the height of the whole content. "firstEight" stops growing after
        // row 7 and gives the height of a list that scrolls.
        int all = 0, firstEight = 0;
        for (int i = 0; i < n; ++i) {
            const HistoryRow* row = list->rows()[i];
            // Rows run from the top down, each right under the one before.
            EXPECT_EQ(row->y(), all) << n << " row " << i;
            EXPECT_EQ(row->width(), 330);
            all += row->height();
            if (i < 8) firstEight += row->height();
        }
        EXPECT_EQ(list->width(), 330);
        EXPECT_EQ(list->height(), n <= 8 ? all : firstEight) << n;
        EXPECT_EQ(list->scroll()->widget()->height(), all) << n;
        // The scroller lies over the rows; the rows keep their full width.
        EXPECT_EQ(list->scroll()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        if (n <= 8) {
            EXPECT_EQ(list->scroller(), nullptr) << n;
        } else {
            ASSERT_NE(list->scroller(), nullptr) << n;
            menu->popup(QPoint(0, 0));
            QTRY_VERIFY(list->isVisible());
            // The range is the part of the content out of view: the full height less the eight
            // rows shown. It is waited for because the layout may settle only after the menu is
            // shown.
            QTRY_COMPARE(list->scroller()->maximum(), all - firstEight);
            // Moving the scroller moves the rows.
            list->scroller()->setValue(list->scroller()->maximum());
            // The scroll area's own bar is hidden by its policy but still holds the position, so
            // it shows whether the separate scroller really moved the content.
            EXPECT_EQ(list->scroll()->verticalScrollBar()->value(), all - firstEight);
            if (n == 20) shoot(menu.get(), "history_menu_scrolled.png");
            menu->close();
        }
    }
    // Two-line rows are taller than one-line rows.
    std::unique_ptr<QMenu> menu(HistoryMenu::buildMenu(entries(2), [](const QString&) {}));
    const auto& rows = listOf(menu.get())->rows();
    // The label's text carries its line break as a character, so one '\n' means two lines.
    EXPECT_EQ(rows[0]->textLabel()->text().count('\n'), 1);
    EXPECT_EQ(rows[1]->textLabel()->text().count('\n'), 0);
    EXPECT_GT(rows[0]->height(), rows[1]->height());
    // The expected height is worked out from the label's own font, so the check holds whatever
    // font the platform supplies.
    EXPECT_EQ(rows[1]->height(), HistoryLook::rowHeight(1, QFontMetricsF(rows[1]->textLabel()->font()).height()));
}

TEST_F(HistoryMenuTest, ClickingARowClosesTheMenuAndHandsOverTheWholeText) {
    EditorModel& model = makeModel();
    const std::string longText =
        "Make a new quick cut of the best moments, to the beat, with a title at the start and the end";
    model.addMagicPrompt("Add a title at the end", EditorModel::AgentTab::claude);
    // Added last, so the long prompt must come first in the list.
    model.addMagicPrompt(longText, EditorModel::AgentTab::local);

    QWidget host;
    // Starts with other text, so the check after the click shows that the picked prompt replaces
    // it and isn't added to it.
    QString prompt = "something typed before";
    // The host is the button's parent and deletes it, so the test never does.
    auto* button = new HistoryMenu(model, [&](const QString& text) { prompt = text; }, &host);
    host.resize(200, 80);
    button->move(20, 10);
    host.show();
    QTRY_VERIFY(button->isVisible());
    EXPECT_EQ(button->toolTip(), "History");

    // A press inside the circle opens the menu under the button.
    click(button, QPoint(12, 12));
    QTRY_VERIFY(button->menu() != nullptr && button->menu()->isVisible());
    QMenu* menu = button->menu();
    // The menu's top left corner sits 12 points below the button's lower left one, in screen
    // coordinates.
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height() + 12)));
    HistoryList* list = listOf(menu);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 2u);
    // Newest first, each with its tab's badge; the row shows the shortened
    // text and its tooltip the whole.
    HistoryRow* newest = list->rows()[0];
    EXPECT_EQ(newest->entry().text, longText);
    EXPECT_EQ(newest->badgeLabel()->text(), "Local");
    EXPECT_EQ(list->rows()[1]->badgeLabel()->text(), "Claude");
    // U+2026 is the ellipsis that ends a shortened text. Only the label is shortened; the entry
    // and the tooltip keep every character.
    EXPECT_TRUE(newest->textLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(newest->toolTip(), QString::fromStdString(longText));
    shoot(menu, "history_menu_two.png");

    click(newest, newest->rect().center());
    // The click is delivered before the call returns, so the text can be checked at once, while
    // the closing of the menu is waited for.
    EXPECT_EQ(prompt, QString::fromStdString(longText));
    QTRY_VERIFY(menu == nullptr || !menu->isVisible());
    // The history is shown, never changed.
    ASSERT_EQ(model.history().magicHistory().size(), 2u);
    EXPECT_EQ(model.history().magicHistory()[0].text, longText);
}

// The first menu is opened with no history and so has no list. A prompt added afterwards must
// appear on the next press, which it couldn't if the button showed its first menu again.
TEST_F(HistoryMenuTest, EachPressReadsTheHistoryAsItIsThen) {
    EditorModel& model = makeModel();
    QWidget host;
    auto* button = new HistoryMenu(model, [](const QString&) {}, &host);
    host.show();
    button->open();
    QTRY_VERIFY(button->menu() != nullptr);
    EXPECT_EQ(listOf(button->menu()), nullptr);
    button->menu()->close();
    model.addMagicPrompt("Make it shorter", EditorModel::AgentTab::chatgpt);
    button->open();
    QTRY_VERIFY(button->menu() != nullptr && listOf(button->menu()) != nullptr);
    ASSERT_EQ(listOf(button->menu())->rows().size(), 1u);
    EXPECT_EQ(listOf(button->menu())->rows()[0]->badgeLabel()->text(), "ChatGPT");
}

TEST_F(HistoryMenuTest, HoverLightsTheRowAndItsLabels) {
    std::unique_ptr<QMenu> menu(HistoryMenu::buildMenu({entry("Tighten it", "gemini"), entry("Two", "local")},
                                                       [](const QString&) {}));
    HistoryRow* row = listOf(menu.get())->rows()[0];
    // A tab that is no tab of ours: an empty pill 14 points wide.
    EXPECT_EQ(row->badgeLabel()->text(), "");
    EXPECT_EQ(row->pill()->width(), 14);
    // QRect::right() is the last column inside the rectangle, hence the + 1. The pill ends 14
    // points short of the right edge of the 330-point row.
    EXPECT_EQ(row->pill()->geometry().right() + 1, 330 - 14);

    const QColor restText = row->textLabel()->palette().color(QPalette::WindowText);
    const QColor restBadge = row->badgeLabel()->palette().color(QPalette::WindowText);
    // The two labels differ at rest, so finding the same colour on both under the pointer shows
    // that each was changed.
    EXPECT_NE(restText, restBadge);
    // The event is sent straight to the row, so the test needs no real pointer, and the row has
    // handled it by the time sendEvent returns.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->lit());
    const QColor lit = QApplication::palette("QMenu").color(QPalette::Active, QPalette::HighlightedText);
    EXPECT_EQ(row->textLabel()->palette().color(QPalette::WindowText), lit);
    EXPECT_EQ(row->badgeLabel()->palette().color(QPalette::WindowText), lit);
    // The highlight is drawn inside the row, 5 points in from the sides.
    const QImage image = row->grab().toImage();
    const QColor highlight = QApplication::palette("QMenu").color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(image.pixelColor(image.width() / 2 * image.devicePixelRatio(), 2).rgb(), highlight.rgb());
    // One pixel from the left edge lies within the 5-point margin, so the highlight must not reach
    // it.
    EXPECT_NE(image.pixelColor(1, image.height() / 2).rgb(), highlight.rgb());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->lit());
    // Leaving must bring back each label's own colour, not one shared colour.
    EXPECT_EQ(row->textLabel()->palette().color(QPalette::WindowText), restText);
    EXPECT_EQ(row->badgeLabel()->palette().color(QPalette::WindowText), restBadge);
}

TEST_F(HistoryMenuTest, TheDeveloperFlagOpensTheMenuOnTheEditorsClock) {
    EXPECT_TRUE(HistoryMenu::opensByItself({"quillframe", "--magic-history-menu"}));
    // The flag is matched as a whole argument: neither a value added to it nor the shorter
    // "--magic" opens the menu.
    EXPECT_FALSE(HistoryMenu::opensByItself({"quillframe", "--magic-history-menu=1", "--magic"}));

    EditorModel& model = makeModel();
    model.addMagicPrompt("Make it shorter", EditorModel::AgentTab::local);
    QWidget host;
    auto* flagged = new HistoryMenu(model, [](const QString&) {}, &host);
    flagged->setOpensByItself(true);
    auto* plain = new HistoryMenu(model, [](const QString&) {}, &host);
    plain->move(40, 0);
    host.show();
    QTRY_VERIFY(flagged->isVisible());
    // The clock moves only when the test advances it. Nothing is open after 1.19 s and the menu
    // exists at 1.21 s, which pins the delay between the two without real waiting.
    clock.advance(1.19);
    EXPECT_EQ(flagged->menu(), nullptr);
    clock.advance(0.02);
    ASSERT_NE(flagged->menu(), nullptr);
    QTRY_VERIFY(flagged->menu()->isVisible());
    EXPECT_NE(listOf(flagged->menu()), nullptr);
    clock.advance(5);
    // This button was never told to open by itself, so it must still have no menu after more than
    // six seconds on the same clock.
    EXPECT_EQ(plain->menu(), nullptr);
    flagged->menu()->close();

    // A button gone before its time opens nothing.
    auto* gone = new HistoryMenu(model, [](const QString&) {}, &host);
    gone->setOpensByItself(true);
    gone->show();
    delete gone;
    // Two seconds go past the moment of opening, so a callback that outlived the deleted button
    // would run here. Nothing is asserted; the test only has to get through this step.
    clock.advance(2);
}

TEST_F(HistoryMenuTest, AMenuWithoutItsButtonOnScreenOpensAtThePointer) {
    QWidget hidden;
    auto* anchor = new QWidget(&hidden);
    // The anchor exists but its window isn't shown, so it has no place on screen to hang the menu
    // from. A null anchor gives the pointer's position as well.
    EXPECT_EQ(MenuAnchor::popUpPoint(anchor, QPoint(300, 200)), QPoint(300, 200));
    EXPECT_EQ(MenuAnchor::popUpPoint(nullptr, QPoint(7, 9)), QPoint(7, 9));
    hidden.resize(100, 100);
    anchor->setGeometry(10, 20, 24, 24);
    hidden.show();
    QTRY_VERIFY(anchor->isVisible());
    // Once the anchor is visible the pointer no longer matters: the menu goes below it, its height
    // of 24 plus the gap of 12, so 36 points under its top edge.
    EXPECT_EQ(MenuAnchor::popUpPoint(anchor, QPoint(300, 200)), anchor->mapToGlobal(QPoint(0, 24 + 12)));
}

}  // namespace
}  // namespace qf::test
