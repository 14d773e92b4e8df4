// The font picker: the search over the families, the popover's picks and
// Return, its use in a title's Text section, and a screenshot of the list.

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

#include "inspector_view_fixture.h"
#include "render/text_drawing.h"
#include "ui/inspector/font_picker.h"

namespace qf::test {
namespace {

using namespace qf::inspector;

// The order matters: the expected lists keep it, and the row numbers picked below are counted
// against it.
const QStringList kFamilies{"DejaVu Sans", "Noto Sans Syriac", "Liberation Serif", "SYSTEMATIC Mono", "Ubuntu"};

// The empty string stands for the system font and is searched under its shown name, "System". So
// "sys" keeps it beside "SYSTEMATIC Mono", "sans" drops it, and "zzz" leaves nothing at all.
TEST(FontMatchesTest, TheSystemFontComesFirstAndTheQueryIgnoresCase) {
    EXPECT_EQ(fontMatches("", kFamilies), QStringList({""}) + kFamilies);
    // Spaces and tabs around a query are trimmed, so a query of blanks alone counts as no query.
    EXPECT_EQ(fontMatches(" \t ", kFamilies), QStringList({""}) + kFamilies);
    EXPECT_EQ(fontMatches("sys", kFamilies), (QStringList{"", "SYSTEMATIC Mono"}));
    EXPECT_EQ(fontMatches("  sys\t", kFamilies), (QStringList{"", "SYSTEMATIC Mono"}));
    EXPECT_EQ(fontMatches("sans", kFamilies), (QStringList{"DejaVu Sans", "Noto Sans Syriac"}));
    EXPECT_TRUE(fontMatches("zzz", kFamilies).isEmpty());
    EXPECT_EQ(fontDisplayName(""), "System");
    EXPECT_EQ(fontDisplayName("Ubuntu"), "Ubuntu");
    // Read once, the same list every time.
    EXPECT_EQ(&installedFontFamilies(), &installedFontFamilies());
}

// Holds one picker in a window of its own and records each reported family in picks, so a test can
// check both what was reported and how often.
class FontPickerTest : public ::testing::Test {
protected:
    // The window goes first: its rows report to the members below while they close.
    void TearDown() override { window.reset(); }
    // May be called again within a test: assigning the new window destroys the old one together
    // with its picker, while picks keeps its earlier entries. Passing kFamilies keeps the rows
    // independent of the fonts on the machine.
    void make(const QString& selection) {
        window = std::make_unique<QWidget>();
        window->resize(600, 500);
        picker = new FontPicker(selection, [this](const QString& f) { picks << f; }, kFamilies, window.get());
        picker->setGeometry(400, 200, 150, 28);
        window->show();
        QCoreApplication::processEvents();
    }
    // Members are destroyed in reverse order, so without the reset in TearDown picks would be gone
    // before the window.
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child, so it is valid only as long as that window.
    FontPicker* picker = nullptr;
    QStringList picks;
};

TEST_F(FontPickerTest, AChoiceIsReportedOnceAndClosesThePopover) {
    make("");
    EXPECT_EQ(picker->shownText(), "System");
    QTest::mouseClick(picker, Qt::LeftButton);
    ASSERT_TRUE(picker->isOpen());
    FontList* list = picker->popover();
    EXPECT_EQ(list->shown().front(), "");
    EXPECT_EQ(list->size(), QSize(260, 360));
    // The system font is row 0, so row 3 is kFamilies[2], "Liberation Serif".
    list->pickRow(3);
    EXPECT_EQ(picks, QStringList{"Liberation Serif"});
    QCoreApplication::processEvents();
    EXPECT_FALSE(picker->isOpen());
}

TEST_F(FontPickerTest, ReturnPicksTheFirstMatchOrNothing) {
    make("Ubuntu");
    picker->open();
    FontList* list = picker->popover();
    QCoreApplication::processEvents();
    // With no match, Return has nothing to pick: it reports nothing and the popover stays open for
    // another query.
    list->search()->setText("zzz");
    EXPECT_TRUE(list->emptyNoteShown());
    QTest::keyClick(list->search(), Qt::Key_Return);
    EXPECT_TRUE(picks.isEmpty());
    EXPECT_TRUE(picker->isOpen());
    // "System" doesn't contain "liber", so the system row drops out too and the first match is a
    // real family.
    list->search()->setText("liber");
    EXPECT_FALSE(list->emptyNoteShown());
    EXPECT_EQ(list->shown(), QStringList{"Liberation Serif"});
    QTest::keyClick(list->search(), Qt::Key_Return);
    EXPECT_EQ(picks, QStringList{"Liberation Serif"});

    // A fresh picker has an empty query. picks still holds "Liberation Serif" from the first one,
    // so only its last entry is checked below.
    make("Ubuntu");
    picker->open();
    QTest::keyClick(picker->popover()->search(), Qt::Key_Return);
    EXPECT_EQ(picks.back(), "");  // an empty query picks the system font
}

TEST_F(FontPickerTest, AFamilyThatIsNotInstalledShowsAsItStands) {
    make("Old Font Pro");
    EXPECT_EQ(picker->shownText(), "Old Font Pro");
    picker->open();
    // The unknown family is shown in the field but is not added as a row to choose.
    EXPECT_EQ(picker->popover()->shown().indexOf("Old Font Pro"), -1);
}

// A family missing here keeps its name and says, after it, what the titles
// are drawn in: the family the renderer picks.
TEST_F(FontPickerTest, AMissingFamilySaysWhichFamilyIsDrawnInstead) {
    // The answers depend on the fonts really installed, so this test reads them instead of using
    // kFamilies.
    const QStringList installed = installedFontFamilies();
    ASSERT_TRUE(installed.contains("Liberation Sans")) << "install-deps puts the Liberation fonts here";
    struct Case {
        QString family;
        // Empty when no other family needs naming, which covers the system font as well as an
        // installed family.
        std::optional<QString> drawn;
    };
    const std::vector<Case> cases = {
        {"Helvetica", QString("Liberation Sans")},  // metric-compatible
        {"Times New Roman", QString("Liberation Serif")},
        {"Liberation Sans", std::nullopt},          // installed
        {"liberation sans", std::nullopt},          // installed, written in another case
        {"", std::nullopt},                         // the system font
        {"Old Font Pro", text::systemFamily()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(familyDrawnFor(c.family, installed), c.drawn) << c.family.toStdString();

    // Built by hand because make() would pass kFamilies, which has no "Liberation Sans".
    window = std::make_unique<QWidget>();
    window->resize(320, 60);
    picker = new FontPicker("Helvetica", [](const QString&) {}, {}, window.get());
    picker->setGeometry(10, 16, 150, 28);
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->shownText(), "Helvetica");
    EXPECT_EQ(picker->drawnFamily(), std::optional<QString>("Liberation Sans"));
    EXPECT_EQ(picker->toolTip(), "Helvetica isn't installed here: titles are drawn in Liberation Sans.");
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    // Saving an image doesn't create its folder, so the folder has to be there first.
    QDir().mkpath(dir);
    EXPECT_TRUE(picker->grab().save(dir + "/font_picker_drawn_family.png"));
}

TEST_F(FontPickerTest, Screenshot) {
    QStringList families = installedFontFamilies();
    make("");
    // Only the window from make() is wanted here; its picker gives way to one made without
    // kFamilies.
    picker->deleteLater();
    // front() must not be called on an empty list, so a machine without fonts falls back to the
    // system font.
    picker = new FontPicker(families.isEmpty() ? QString() : families.front(),
                            [this](const QString& f) { picks << f; }, {}, window.get());
    picker->setGeometry(400, 200, 150, 28);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    picker->show();
    picker->open();
    QCoreApplication::processEvents();
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(picker->popover()->grab().save(dir + "/font_picker.png"));
    EXPECT_TRUE(picker->grab().save(dir + "/font_picker_field.png"));
}

class FontPickerInInspectorTest : public InspectorViewTest {};

TEST_F(FontPickerInInspectorTest, ATitleTakesThePickedFamily) {
    change(title, [](Clip& c) { c.text.fontName = "Not Installed Sans"; });
    select({title.id}, EditorPage::text);
    auto* picker = view->findChild<FontPicker*>("font");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->shownText(), "Not Installed Sans");
    picker->open();
    ASSERT_TRUE(picker->popover());
    picker->popover()->pickRow(0);  // the system font
    EXPECT_EQ(clip(title).text.fontName, "");
    // The pick changes the project, which can rebuild the panel, so the picker is looked up again
    // instead of using the old pointer.
    settle();
    auto* again = view->findChild<FontPicker*>("font");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->shownText(), "System");
    again->open();
    // Row 1 exists only if at least one family follows the system font.
    ASSERT_GE(again->popover()->shown().size(), 2);
    // Copied before the pick, since picking closes the popover that holds the list.
    const QString family = again->popover()->shown()[1];
    again->popover()->pickRow(1);
    EXPECT_EQ(QString::fromStdString(clip(title).text.fontName), family);
}

}  // namespace
}  // namespace qf::test
