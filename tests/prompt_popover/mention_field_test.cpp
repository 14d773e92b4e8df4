// The mention field: where a query starts and stops, what an insertion
// puts in, the bold display kept out of the undo history, input-method
// composition, and which keys reach the host.

#include <optional>
#include <vector>

#include <QInputMethodEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "editor/scheduler.h"
#include "prompt/popover/mention_choices.h"
#include "prompt/popover/mention_field.h"

namespace qf {
namespace {

// Checks MentionScan as plain functions of a text and a caret position, then drives a live
// MentionField with synthetic keys and input-method events. The field's callbacks append queries,
// keys and texts to vectors that the tests compare. Queries arrive through the scheduler, so a
// test sends input, lets the manual clock run its due work and then looks at the last report.
// Insertions travel the other way, from the controller into the field. A replaceable function
// plays the host and decides which offered keys it takes.
TEST(MentionScan, AnAtAfterAWordCharacterStartsNoQuery) {
    struct Case {
        QString text;
        // An empty string is an open query with nothing typed after the "@" yet; nullopt means
        // there is no query at all.
        std::optional<QString> query;
    };
    const std::vector<Case> cases{
        {"@", QString()},
        {"cut @pl", QString("pl")},
        {"(@", QString()},
        {QString::fromUtf8("\U0001F600@"), QString()},  // after an emoji
        {"@beach day", QString("beach day")},           // spaces belong to the query
        {"mail@", std::nullopt},
        {"take2@", std::nullopt},
        {"_@", std::nullopt},
        {QString::fromUtf8("e\u0301@"), std::nullopt},  // a combining mark glues too
        {QString::fromUtf8("\u0661@"), std::nullopt},    // an Arabic-Indic digit is a number
        {"@one\ntwo", std::nullopt},                    // a line break between
        {"@one\rtwo", std::nullopt},
        {"a @b @c", QString("c")},                      // the nearest "@"
        {"x@y @", QString()},
    };
    for (const Case& c : cases) {
        const auto found = MentionScan::find(c.text, c.text.size());
        // Stops here on a mismatch, so the comparison below never reads a query that the case
        // doesn't have.
        ASSERT_EQ(found.has_value(), c.query.has_value()) << c.text.toStdString();
        if (found) {
            EXPECT_EQ(found->text, *c.query) << c.text.toStdString();
        }
    }
}

TEST(MentionScan, TheAtMayLieAtMostSixtyUnitsBack) {
    // The "@" and 59 units put the caret at 60 with the "@" at 0, exactly the longest distance
    // allowed. One more unit puts the caret at 61, and the same "@" is out of reach.
    const QString fiftyNine(59, u'x');
    auto found = MentionScan::find("@" + fiftyNine, 60);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->at, 0);
    EXPECT_EQ(found->text.size(), 59);
    EXPECT_FALSE(MentionScan::find("@" + fiftyNine + "x", 61));
    // Units, not characters: an emoji counts two.
    const QString emoji = QString::fromUtf8("\U0001F600");
    EXPECT_TRUE(MentionScan::find("@" + QString(57, u'x') + emoji, 60));
    // 1 + 58 + 2 is 61 units but only 60 characters, so a count by characters would wrongly accept
    // this one. The line before has 1 + 57 + 2 = 60 units and still fits.
    EXPECT_FALSE(MentionScan::find("@" + QString(58, u'x') + emoji, 61));
    // The caret decides, not the end of the text.
    EXPECT_EQ(MentionScan::find("@pl and more", 3)->text, "pl");
}

TEST(MentionScan, AnInsertionNeverAddsASecondSpace) {
    // The last argument is the character after the caret, null at the end of the text. A space is
    // added when the flag asks for one, unless that character already is a space.
    EXPECT_EQ(MentionScan::insertion("playhead", true, QChar()), "@playhead ");
    EXPECT_EQ(MentionScan::insertion("playhead", true, u'x'), "@playhead ");
    EXPECT_EQ(MentionScan::insertion("playhead", true, u' '), "@playhead");
    // Without the flag nothing follows the colon, so the caret stays inside the query and the
    // category's own list can open.
    EXPECT_EQ(MentionScan::insertion("media:", false, QChar()), "@media:");
}

// A shown field with one known asset, its callbacks recorded, and a clock that moves only when
// told to. The callbacks use members declared after the field; that works because they are set in
// the constructor's body, when all members exist.
class MentionFieldTest : public ::testing::Test {
protected:
    MentionFieldTest() {
        field.onQuery = [this](std::optional<QString> q) { reports.push_back(std::move(q)); };
        field.onKey = [this](MentionKey k) {
            // Recorded before the host answers, so the list holds declined offers as well as taken
            // ones.
            keys.push_back(k);
            return claim(k);
        };
        field.onText = [this](const QString& t) { texts.push_back(t); };
        // The asset has to be in the project before the labels are built from it in the next
        // statement; the bold test relies on "@Beach.mov" being known.
        project.assets.push_back(MediaAsset{.path = "/m/Beach.mov", .name = "Beach.mov"});
        field.setSources(project.assets, std::make_shared<const MentionLabels>(MentionLabels::of(project)));
        field.resize(300, 80);
        field.show();
        clock.runDue();
    }
    // Runs the due work first, so a report still waiting is counted. The result is nullopt both
    // when nothing was reported yet and when the last report said there is no query.
    std::optional<QString> lastQuery() {
        clock.runDue();
        return reports.empty() ? std::nullopt : reports.back();
    }
    void type(const QString& text) {
        QTest::keyClicks(&field, text);
        clock.runDue();
    }

    // The clock and the controller must stay above the field, which is constructed from them;
    // members are built in the order they are declared.
    ManualScheduler clock;
    MentionController controller;
    MentionField field{controller, clock};
    Project project;
    std::vector<std::optional<QString>> reports;
    std::vector<MentionKey> keys;
    std::vector<QString> texts;
    // Declines everything by default, so keys do what the field itself does with them. Tests
    // replace it to act as a host that takes certain keys.
    std::function<bool(MentionKey)> claim = [](MentionKey) { return false; };
};

TEST_F(MentionFieldTest, TypingReportsTheQueryAfterTheTextAndSelectingHidesIt) {
    type("cut @pl");
    EXPECT_EQ(texts.back(), "cut @pl");
    EXPECT_EQ(lastQuery(), std::optional<QString>("pl"));
    // The position is that of the "@" in the text: "cut " takes 0 to 3, so it is 4.
    EXPECT_EQ(controller.at, std::optional<qsizetype>(4));
    // Shift-Left selects the "l". A selection has no query, and the controller's position must be
    // cleared with it.
    QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(lastQuery(), std::nullopt);
    EXPECT_FALSE(controller.at);
    // End drops the selection and puts the caret back after "pl"; the query returns though the
    // text hasn't changed.
    QTest::keyClick(&field, Qt::Key_End);
    EXPECT_EQ(lastQuery(), std::optional<QString>("pl"));
    type(" and");
    EXPECT_EQ(lastQuery(), std::optional<QString>("pl and"));
    field.setRequest("mail@");
    EXPECT_EQ(lastQuery(), std::nullopt);
}

TEST_F(MentionFieldTest, InsertingWithASpaceFinishesTheMentionAndTypingANewAtReopens) {
    field.setRequest("move @pl rest");
    QTextCursor c = field.textCursor();
    // The "@" is at 5 and "pl" fills 6 and 7, so 8 is the caret right after the query, before the
    // space.
    c.setPosition(8);
    field.setTextCursor(c);
    ASSERT_EQ(lastQuery(), std::optional<QString>("pl"));
    // Replaces 5 to 8 with the nine units of "@playhead", which end at 14. The space already there
    // is stepped over, leaving the caret at 15.
    controller.insert("playhead", true);
    EXPECT_EQ(field.toPlainText(), "move @playhead rest");  // the existing space is kept, none added
    EXPECT_EQ(field.textCursor().position(), 15);        // after that space
    EXPECT_EQ(texts.back(), "move @playhead rest");
    EXPECT_EQ(lastQuery(), std::nullopt);
    EXPECT_FALSE(controller.at);
    // Words after a finished mention open nothing; a fresh "@" does.
    type("now ");
    // A scan of the text alone would still find the "@" at 5 and read "playhead now " as a query,
    // so the field has to remember that this mention is finished.
    EXPECT_EQ(lastQuery(), std::nullopt);
    type("@");
    EXPECT_EQ(lastQuery(), std::optional<QString>(""));
    // A category goes straight on into its own list.
    controller.insert("media:", false);
    EXPECT_EQ(field.toPlainText(), "move @playhead now @media:rest");
    EXPECT_EQ(lastQuery(), std::optional<QString>("media:"));
    // One undo takes the insertion back.
    field.undo();
    // The typed "@" is back too: taking it out and putting "@media:" in must be one edit step, or
    // a single undo would stop halfway.
    EXPECT_EQ(field.toPlainText(), "move @playhead now @rest");
}

TEST_F(MentionFieldTest, MentionsAndTimesAreBoldWithoutEnteringTheUndoHistory) {
    type("@Beach.mov from 0:05 to 0:09 @nothing");
    const auto bold = field.boldRanges();
    ASSERT_GE(bold.size(), 2u);
    EXPECT_EQ(bold[0], (TextRange{0, 10}));
    // The unknown "@nothing" starts at 29. The mention covers 0 to 9 and the two times start at 16
    // and 24, so each bold range must begin before it.
    for (const TextRange& r : bold) EXPECT_LT(r.location, 29) << "unknown mention bold";
    const int steps = field.document()->availableUndoSteps();
    // New sources can change what is bold, so the styling has to be brought up to date without
    // adding a step that undo would then walk through.
    field.setSources(project.assets, std::make_shared<const MentionLabels>(MentionLabels::of(project)));
    EXPECT_EQ(field.document()->availableUndoSteps(), steps);
    // The weight is in the layout's formats, not the document's characters.
    const QTextBlock block = field.document()->firstBlock();
    bool boldAtStart = false;
    for (const QTextLayout::FormatRange& f : block.layout()->formats())
        if (f.start == 0 && f.length == 10 && f.format.fontWeight() == QFont::Bold) boldAtStart = true;
    EXPECT_TRUE(boldAtStart);
    QTextCursor c(field.document());
    // A cursor's character format is that of the character before it, here the "@" at 0, which is
    // displayed bold.
    c.setPosition(1);
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(MentionFieldTest, NothingMovesWhileAnInputMethodComposes) {
    type("go ");
    const std::size_t textsBefore = texts.size();
    // This "@" is preedit text: it is shown at the caret but isn't part of the document, so
    // neither a text nor a query may be reported for it.
    QInputMethodEvent compose(QStringLiteral("@"), {});
    QCoreApplication::sendEvent(&field, &compose);
    clock.runDue();
    EXPECT_TRUE(field.composing());
    EXPECT_EQ(texts.size(), textsBefore);
    EXPECT_EQ(lastQuery(), std::nullopt);
    QInputMethodEvent commit;
    // The commit turns the "@" into real text and, carrying no preedit, ends the composition; the
    // text and the query are reported from then on.
    commit.setCommitString(QStringLiteral("@"));
    QCoreApplication::sendEvent(&field, &commit);
    EXPECT_FALSE(field.composing());
    EXPECT_EQ(texts.back(), "go @");
    EXPECT_EQ(lastQuery(), std::optional<QString>(""));
}

TEST_F(MentionFieldTest, DeclinedKeysDoWhatTheFieldDoes) {
    type("one");
    QTest::keyClick(&field, Qt::Key_Tab);
    EXPECT_EQ(field.toPlainText(), "one\t");
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field.toPlainText(), "one\t\n");
    // Shift-Return offers accept but never submit; plain Return offers both.
    EXPECT_EQ(keys, (std::vector<MentionKey>{MentionKey::accept, MentionKey::accept}));
    keys.clear();
    QTest::keyClick(&field, Qt::Key_Return);
    // Accept comes first, for a list that may be open; submit is offered because accept was
    // declined.
    EXPECT_EQ(keys, (std::vector<MentionKey>{MentionKey::accept, MentionKey::submit}));
    // Shift-Up is a selection, not the host's.
    keys.clear();
    QTest::keyClick(&field, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(keys.empty());
}

// Return sends unless Shift is held, whatever other modifier comes with it:
// a Control-Return never just does nothing.
TEST_F(MentionFieldTest, OnlyShiftTurnsReturnIntoALineBreak) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool sends;
    };
    const std::vector<Case> cases{
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"Control-Return", Qt::Key_Return, Qt::ControlModifier, true},
        {"Option-Return", Qt::Key_Return, Qt::AltModifier, true},
        {"Command-Return", Qt::Key_Return, Qt::MetaModifier, true},
        {"keypad Enter with Control", Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier, true},
        {"Shift-Return", Qt::Key_Return, Qt::ShiftModifier, false},
        {"Control-Shift-Return", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"keypad Shift-Enter", Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, false},
    };
    // Takes submit alone. Accept is still declined, so Return gets as far as submit, and a submit
    // that is taken must leave the text as it was.
    claim = [](MentionKey k) { return k == MentionKey::submit; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field.setRequest("go");
        clock.runDue();
        // Each case starts from the same text and an empty key list, so nothing carries over from
        // the one before.
        keys.clear();
        QTest::keyClick(&field, c.key, c.modifiers);
        if (c.sends) {
            EXPECT_EQ(keys, (std::vector<MentionKey>{MentionKey::accept, MentionKey::submit}));
            EXPECT_EQ(field.toPlainText(), "go");
        } else {
            EXPECT_EQ(keys, std::vector<MentionKey>{MentionKey::accept});
            EXPECT_EQ(field.toPlainText(), "go\n");
        }
    }
}

TEST_F(MentionFieldTest, EscapeTheHostTakesClosesTheListUntilTheCaretComesBack) {
    claim = [](MentionKey k) { return k == MentionKey::escape; };
    type("@pl");
    ASSERT_EQ(lastQuery(), std::optional<QString>("pl"));
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(lastQuery(), std::nullopt);
    // Holds the position of the "@" that was closed, 0 here, so typing on in the same mention
    // doesn't bring the list back.
    EXPECT_EQ(field.dismissed(), std::optional<qsizetype>(0));
    type("a");
    EXPECT_EQ(lastQuery(), std::nullopt);  // still the closed "@"
    // Home puts the caret in front of the "@", out of the mention, which ends the dismissal. End
    // then returns to it and the query opens with all of "pla".
    QTest::keyClick(&field, Qt::Key_Home);
    EXPECT_EQ(lastQuery(), std::nullopt);
    QTest::keyClick(&field, Qt::Key_End);
    EXPECT_EQ(lastQuery(), std::optional<QString>("pla"));
}

TEST_F(MentionFieldTest, EscapeTheHostDeclinesGoesToTheViewsAround) {
    struct Parent : QWidget {
        int escapes = 0;
        void keyPressEvent(QKeyEvent* e) override {
            if (e->key() == Qt::Key_Escape) ++escapes;
        }
    } parent;
    // An ignored key event goes on to the parent widget, so the counter there shows that the field
    // let Escape through.
    field.setParent(&parent);
    parent.show();
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(parent.escapes, 1);
    // The field is a member of the fixture, not a heap object. It must leave the parent before
    // that goes out of scope, because a QWidget deletes its children.
    field.setParent(nullptr);
}

}  // namespace
}  // namespace qf
