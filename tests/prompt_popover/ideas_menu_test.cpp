// The ideas button: the Local tab's sections, how the menu lays them out,
// and that picking an idea hands over exactly its request and nothing more.

#include <QDir>
#include <QMenu>
#include <QTest>

#include "prompt/popover/ideas_menu.h"

namespace qf::test {
namespace {

// Keeps the sections in order, so comparing against a literal list checks which sections there are
// and their sequence at once.
QStringList titles(const std::vector<IdeaSection>& sections) {
    QStringList out;
    for (const auto& s : sections) out << s.title;
    return out;
}

// The menu as text: "== Title" for a section header, "--" for a separator,
// the item's title otherwise.
QStringList layout(const QMenu& menu) {
    // A separator action that carries text is a section header, and one without text is a bare
    // line between sections.
    QStringList out;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator())
            out << (a->text().isEmpty() ? QStringLiteral("--") : "== " + a->text());
        else
            out << a->text();
    }
    return out;
}

// Matches the whole title and passes over separators, so a header with the same words is never
// returned; null when no item matches.
QAction* item(const QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && a->text() == title) return a;
    return nullptr;
}

TEST(IdeasMenu, LocalSectionsDependOnWhetherThereIsAnEdit) {
    EXPECT_EQ(titles(LocalIdeas::sections(false)), QStringList({"Create", "Sound"}));
    EXPECT_EQ(titles(LocalIdeas::sections(true)), QStringList({"Improve", "Create", "Sound"}));
    // With an edit, Improve comes first and pushes the others along: index 1 is Create and index 2
    // is Sound.
    const auto all = LocalIdeas::sections(true);
    EXPECT_EQ(all[0].ideas.size(), 4u);
    EXPECT_EQ(all[1].ideas.size(), 5u);
    EXPECT_EQ(all[2].ideas.size(), 1u);
    EXPECT_EQ(all[1].ideas[3].name, "Timelapse");
    EXPECT_EQ(all[1].ideas[3].prompt, "Speed every shot up 8x, over the music.");
    EXPECT_EQ(all[2].ideas[0].prompt, "Make all audio clips the same output level.");
}

TEST(IdeasMenu, SectionsGetHeadersWithSeparatorsOnlyBetweenThem) {
    // The test owns the menu it gets back, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> bare(IdeasMenu::buildMenu(LocalIdeas::sections(false), {}));
    EXPECT_EQ(layout(*bare), QStringList({"== Create", "Quick cut", "30-second highlight", "Vertical reel", "Timelapse",
                                          "Slow and calm", "--", "== Sound", "Even out levels"}));
    std::unique_ptr<QMenu> full(IdeasMenu::buildMenu(LocalIdeas::sections(true), {}));
    const QStringList rows = layout(*full);
    EXPECT_EQ(rows.first(), "== Improve");
    EXPECT_EQ(rows.count("--"), 2);
    // indexOf gives the first line, so this also shows that none stands above Improve: its header
    // is row 0, its four ideas rows 1 to 4, the line row 5 and Create row 6.
    EXPECT_EQ(rows.indexOf("== Create"), rows.indexOf("--") + 1);
    for (QAction* a : full->actions()) {
        if (a->isSeparator()) continue;
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        EXPECT_FALSE(a->isCheckable()) << a->text().toStdString();
    }
    // Every idea shows its symbol as the item's image.
    for (QAction* a : full->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        }
    }
}

TEST(IdeasMenu, PickingAnIdeaHandsOverItsRequestAndNothingRuns) {
    // A list rather than one string, so an extra call would show. It is declared before the host,
    // whose child button holds a reference to it, and so outlives both.
    QStringList handed;
    QWidget host;
    auto* button = new IdeasMenu(LocalIdeas::sections(false), [&](const QString& p) { handed << p; }, &host);
    host.resize(120, 60);
    button->move(30, 8);
    host.show();
    QTRY_VERIFY(button->isVisible());
    EXPECT_EQ(button->toolTip(), "Ideas");
    EXPECT_EQ(button->size(), QSize(24, 24));

    // Outside the circle (the square's corner) is no press.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    // The corner is about 15.6 from the centre at (12, 12), beyond the radius of 12. No menu
    // exists until a press counts.
    EXPECT_EQ(button->menu(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    QTRY_VERIFY(button->menu() != nullptr && button->menu()->isVisible());
    QMenu* menu = button->menu();
    // Left edges line up, and the menu's top is 12 below the bottom of the 24-high button.
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, 24 + 12)));
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(menu->grab().save(dir + "/ideas_menu_local.png"));

    // Triggering the action directly does not close the popup as a click would, hence the close
    // below.
    item(*menu, "Timelapse")->trigger();
    EXPECT_EQ(handed, QStringList({"Speed every shot up 8x, over the music."}));
    menu->close();

    // The host's sections change (an edit appeared): the next press shows them.
    button->setSections(LocalIdeas::sections(true));
    button->open();
    // The old pointer is only compared, never followed, since that menu may already be gone.
    QTRY_VERIFY(button->menu() != nullptr && button->menu() != menu);
    EXPECT_EQ(layout(*button->menu()).first(), "== Improve");
    button->menu()->close();
}

TEST(IdeasMenu, IconFaceFillsMoreUnderThePointer) {
    EXPECT_DOUBLE_EQ(MenuIcon::fillOpacity(0), 0.07);
    EXPECT_DOUBLE_EQ(MenuIcon::fillOpacity(1), 0.12);
    QWidget frame;
    frame.setStyleSheet("background: #333");
    frame.resize(40, 40);
    auto* button = new IdeasMenu(LocalIdeas::sections(false), {}, &frame);
    button->move(8, 8);
    auto* history = new MenuIcon("clock.arrow.circlepath", "History", {}, &frame);
    // Widened for the second icon: it starts at 40, and 24 of icon plus a margin of 8 makes 72.
    frame.resize(72, 40);
    history->move(40, 8);
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    // Four times over, to see the small drawings.
    EXPECT_TRUE(frame.grab().toImage().scaled(288, 160).save(dir + "/menu_buttons.png"));
}

}  // namespace
}  // namespace qf::test
