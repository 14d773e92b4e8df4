// The caption text field: the seek on focus, typing as one undo step,
// Escape, the emptied field, and the focus request from the timeline.

#include <QTest>
#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "inspector_fixture.h"
#include "ui/inspector/caption_field.h"

namespace qf::test {
namespace {

using inspector::CaptionTextField;

// The block is half-open: with 10 to 12, a playhead at 10 or 11.9 counts as inside and gives no
// seek, while 0 and 12 both give the midpoint, (10 + 12) / 2 = 11.
TEST(CaptionSeekTest, OnlyAPlayheadOutsideTheBlockMoves) {
    EXPECT_EQ(inspector::captionSeek(0, 10, 12), 11);
    EXPECT_EQ(inspector::captionSeek(12, 10, 12), 11);  // the end is outside
    EXPECT_FALSE(inspector::captionSeek(10, 10, 12));
    EXPECT_FALSE(inspector::captionSeek(11.9, 10, 12));
}

class CaptionFieldTest : public InspectorFixture {
protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        block.clipID = sound.id;
        block.assetID = sound.assetID;
        block.start = 2;
        block.end = 3.5;
        block.words = {{.start = 2, .end = 3, .text = "one", .source = 2.0, .covers = {2.0}},
                       {.start = 3, .end = 3.5, .text = "two", .source = 3.0, .covers = {3.0}}};
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        // The window is the parent of both the field and the other widget, so resetting it deletes
        // them; the raw pointers own nothing.
        field = new CaptionTextField(*model, block, window.get());
        field->setGeometry(10, 10, 260, field->height());
        other = new QWidget(window.get());
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(10, 150, 20, 20);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Not the field: the window hands its first field the focus when it comes up.
        other->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The field was built on the fixture's model, so it goes before the base class tears down.
        window.reset();
        InspectorFixture::TearDown();
    }
    // An ASSERT in a helper returns from the helper alone; the test that called it carries on
    // after the failure.
    void focus() {
        field->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(field->hasFocus());
    }
    CaptionBlock block;
    std::unique_ptr<QWidget> window;
    CaptionTextField* field = nullptr;
    QWidget* other = nullptr;
};

TEST_F(CaptionFieldTest, TypingIsOneUndoStepAndMovesThePlayheadIntoTheBlock) {
    EXPECT_EQ(field->toPlainText(), "one two");
    model->transport().seek(0);
    focus();
    // The seek goes to the block's midpoint, (2 + 3.5) / 2 = 2.75. The leeway also accepts a
    // playhead rounded to thirtieths, where 2.75 falls between 82 and 83.
    EXPECT_NEAR(model->transport().playhead(), 2.75, 1.0 / 30);
    const auto before = steps();
    field->setPlainText("un");
    field->setPlainText("un deux");
    // Both texts reach the history as one pending live edit, so the step count stands still until
    // Return closes it.
    EXPECT_TRUE(model->history().livePending());
    EXPECT_EQ(steps(), before);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(model->history().livePending());
    EXPECT_EQ(steps(), before + 1);
    ASSERT_TRUE(model->project().captionFixes);
    // Clicking in again with the playhead inside leaves it there.
    model->transport().seek(3.2);
    // The playhead is read back rather than compared with 3.2, so the exact check below also holds
    // if the seek rounds.
    const double at = model->transport().playhead();
    focus();
    EXPECT_EQ(model->transport().playhead(), at);
}

TEST_F(CaptionFieldTest, EscapeThrowsTheTypingAway) {
    const Project before = model->project();
    const auto steps0 = steps();
    focus();
    field->setPlainText("wrong words");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(model->project(), before);
    EXPECT_EQ(steps(), steps0);
    EXPECT_EQ(field->toPlainText(), "one two");
}

TEST_F(CaptionFieldTest, OnlySpacesChangeNothingLiveAndEmptyingRemovesTheWords) {
    const Project before = model->project();
    const auto steps0 = steps();
    focus();
    field->setPlainText("   ");
    // Blank text is held back while the field has the focus; it is the commit on leaving that
    // takes the words out, as one step.
    EXPECT_EQ(model->project(), before);
    other->setFocus();  // leaving the field commits
    QCoreApplication::processEvents();
    EXPECT_EQ(steps(), steps0 + 1);
    EXPECT_NE(model->project(), before);
}

TEST_F(CaptionFieldTest, ARequestForThisBlockTakesTheFocusOnTheNextTurn) {
    model->state().setCaptionEditRequest(std::string("someone else@0"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(model->state().captionEditRequest());
    model->state().setCaptionEditRequest(block.id());
    // The field takes its own request at once, before the event loop runs, and the focus follows a
    // turn later. A request for another block stays pending.
    EXPECT_FALSE(model->state().captionEditRequest());
    EXPECT_FALSE(field->hasFocus());
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(CaptionFieldTest, AChangedBlockDoesNotOverwriteTyping) {
    focus();
    field->setPlainText("typed");
    CaptionBlock changed = block;
    changed.words[0].text = "uno";
    // The new block is kept behind the typed text, so Escape falls back to its words and not to
    // those shown when the focus came.
    field->setBlock(changed);
    EXPECT_EQ(field->toPlainText(), "typed");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->toPlainText(), "uno two");
}

}  // namespace
}  // namespace qf::test
