// Typing in the inspector: arrow steps keep working across the panel's
// rebuilds, each step is one undo step, and a title's words are typed
// without the panel taking the editor away.

#include <cmath>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "inspector_view_fixture.h"
#include "ui/inspector/caption_field.h"

namespace qf::test {
namespace {

class InspectorKeysTest : public InspectorViewTest {
protected:
    void SetUp() override {
        InspectorViewTest::SetUp();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
};

TEST_F(InspectorKeysTest, ArrowStepsSurviveTheRebuildAndAreOneStepEach) {
    select({video.id});
    ParamRow* scale = row("Transform", "Scale");
    ASSERT_TRUE(scale);
    scale->field()->setFocus();
    settle();
    ASSERT_TRUE(scale->field()->hasFocus());
    const auto before = steps();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    settle();
    ASSERT_TRUE(clip(video).transform);
    EXPECT_DOUBLE_EQ(clip(video).transform->scale, 1.01);
    EXPECT_EQ(steps(), before + 1);
    // The rebuilt row has the focus, so the next press steps again.
    ParamRow* again = row("Transform", "Scale");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->field()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ShiftModifier);
    settle();
    EXPECT_DOUBLE_EQ(clip(video).transform->scale, 1.1);
    EXPECT_EQ(steps(), before + 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    settle();
    EXPECT_DOUBLE_EQ(clip(video).transform->scale, 1.09);
}

TEST_F(InspectorKeysTest, PasteFromTheSectionMenuDropsHalfTypedText) {
    change(video2, [](Clip& c) { c.transform = ClipTransform{.scale = 1.5}; });
    select({video2.id});
    view->section("Transform")->menu()->copy();
    select({video.id});
    ParamRow* scale = row("Transform", "Scale");
    scale->field()->setFocus();
    settle();
    scale->field()->setText("250");
    scale->field()->setModified(true);
    const auto entries = inspector::menuEntries("Transform", *view->section("Transform")->menu());
    const inspector::MenuEntry* paste = inspector::findEntry(entries, "Paste Transform");
    ASSERT_TRUE(paste && paste->action);
    paste->action();
    settle();
    EXPECT_DOUBLE_EQ(clip(video).transform->scale, 1.5);
    EXPECT_EQ(row("Transform", "Scale")->valueText(), "150%");
}

TEST_F(InspectorKeysTest, ATitlesWordsAreTypedWithoutTheEditorGoingAway) {
    select({title.id}, EditorPage::text);
    auto* words = view->findChild<inspector::TitleTextBox*>("titleWords");
    ASSERT_TRUE(words);
    words->setFocus();
    settle();
    words->setPlainText("New words");
    settle();
    EXPECT_EQ(clip(title).text.string, "New words");
    EXPECT_EQ(view->findChild<inspector::TitleTextBox*>("titleWords"), words);
    EXPECT_TRUE(words->hasFocus());
}

// Typing into a title's words keeps every character already there: no-break
// spaces (French and German typography, "10 km"), tabs, line breaks of either
// kind and emoji come back exactly, with only the typed letter added.
TEST_F(InspectorKeysTest, TypingIntoATitleKeepsEveryCharacterAlreadyThere) {
    const std::string words[] = {
        "\u00ABBonjour\u00A0!\u00BB 10\u00A0km",
        "Name\tRole\nLine two\u2028same paragraph",
        "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1E9\U0001F1EA e\u0301 \u05E9\u05DC\u05D5\u05DD 123",
    };
    for (const std::string& before : words) {
        SCOPED_TRACE(before);
        change(title, [&](Clip& c) { c.text.string = before; });
        select({title.id}, EditorPage::text);
        auto* box = view->findChild<inspector::TitleTextBox*>("titleWords");
        ASSERT_TRUE(box);
        box->setFocus();
        settle();
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, "x");
        settle();
        EXPECT_EQ(clip(title).text.string, before + "x");
        view->setFocus();
        settle();
    }
}

// Arrow steps on a fade at the common frame rates: every press moves the fade
// by whole frames in its direction, is one undo step, and leaves the field
// showing what the clip now holds.
TEST_F(InspectorKeysTest, FadeArrowStepsMoveByWholeFramesAtEveryRate) {
    for (const double fps : {24.0, 23.976, 25.0, 29.97, 30.0, 60.0}) {
        SCOPED_TRACE(fps);
        Project p = model->project();
        p.fps = fps;
        EditorModelTestAccess::assign(*model, p);
        change(video, [](Clip& c) {
            c.fadeIn = 0;
            c.fadeOut = 0;
        });
        select({video.id});
        ASSERT_TRUE(row("Fade", "Fade In"));
        row("Fade", "Fade In")->field()->setFocus();
        settle();
        const auto press = [&](Qt::KeyboardModifiers modifiers, bool up) {
            const double was = clip(video).fadeIn;
            const auto before = steps();
            QTest::keyClick(QApplication::focusWidget(), up ? Qt::Key_Up : Qt::Key_Down, modifiers);
            settle();
            const double now = clip(video).fadeIn;
            if (up) {
                EXPECT_GT(now, was + 0.5 / fps);
            } else {
                EXPECT_LT(now, was - 0.5 / fps);
            }
            EXPECT_NEAR(now * fps, std::round(now * fps), 1e-6) << "whole frames";
            EXPECT_EQ(steps(), before + 1);
            ParamRow* r = row("Fade", "Fade In");
            ASSERT_TRUE(r);
            EXPECT_EQ(r->field()->text(), QString::asprintf("%.2fs", now));
        };
        for (int i = 0; i < 3; ++i) press({}, true);
        press(Qt::ShiftModifier, true);
        for (int i = 0; i < 2; ++i) press({}, false);
        if (fps == 30.0) {
            EXPECT_DOUBLE_EQ(clip(video).fadeIn, 0.8);  // tenths, up to the next second with Shift
        }
        QApplication::focusWidget()->clearFocus();
        settle();
    }
}

// Typing that a rebuild of the panel carries over to the new row is still
// applied when the field loses focus, and still dropped by Escape.
TEST_F(InspectorKeysTest, TypingCarriedOverARebuildIsAppliedWhenTheFieldIsLeft) {
    select({video.id});
    const auto typeThenRebuild = [&](const QString& text) {
        ParamRow* scale = row("Transform", "Scale");
        ASSERT_TRUE(scale);
        scale->field()->setFocus();
        settle();
        scale->field()->selectAll();
        QTest::keyClicks(scale->field(), text);
        change(video2, [](Clip& c) { c.gainDB -= 1; });  // any change rebuilds the panel
        settle();
        ASSERT_TRUE(row("Transform", "Scale")->field()->hasFocus());
        EXPECT_EQ(row("Transform", "Scale")->field()->text(), text);
    };
    typeThenRebuild("250");
    const auto before = steps();
    QApplication::focusWidget()->clearFocus();
    settle();
    ASSERT_TRUE(clip(video).transform);
    EXPECT_DOUBLE_EQ(clip(video).transform->scale, 2.5);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(row("Transform", "Scale")->field()->text(), "250%");

    typeThenRebuild("400");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_DOUBLE_EQ(clip(video).transform->scale, 2.5);
    EXPECT_EQ(row("Transform", "Scale")->field()->text(), "250%");
}

}  // namespace
}  // namespace qf::test
