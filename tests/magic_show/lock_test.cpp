// The input lock while Magic works: the verdict on each kind of press, key,
// wheel and gesture in the editor window and in other windows, the filter
// that holds input back before menu shortcuts fire, and the developer line.

#include <QAction>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "magic/magic_anchors.h"
#include "magic/show/magic_lock.h"

namespace qf::test {
namespace {

using MagicLock::Verdict;

// Tests MagicLock in three ways: judge, which turns one event into pass, blocked or stop; Filter,
// which applies such verdicts to delivered events for as long as it exists; and selfCheck, which
// reports a fixed set of verdicts as text. The expected values rest on the fixture's geometry, a
// window 1000 by 700 with an anchored button from x 700 to 780 and y 10 to 38. The click and key
// helpers build an event and ask judge directly, so focus and delivery matter only in the filter
// test.
class Lock : public ::testing::Test {
protected:
    // The anchor marks the button as "magicButton", and the strip's right edge and the stop area
    // follow from it. Events are processed at the end so that the window and the button are
    // showing before a verdict is asked for.
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        button = new QWidget(window.get());
        button->setGeometry(700, 10, 80, 28);
        new MagicAnchor(QStringLiteral("magicButton"), button);
        window->show();
        QCoreApplication::processEvents();
    }

    // The point is in the target's own coordinates, and the target is the window unless a child is
    // given. mapToGlobal adds the matching screen point. The event is never delivered; the verdict
    // is all that comes back.
    Verdict click(QPointF at, bool allowSpace = true, Qt::MouseButton b = Qt::LeftButton, QWidget* in = nullptr) {
        QWidget* target = in ? in : window.get();
        QMouseEvent e(QEvent::MouseButtonPress, at, target->mapToGlobal(at), b, b, Qt::NoModifier);
        return MagicLock::judge(target, &e, window.get(), allowSpace);
    }
    // The type can be switched to ShortcutOverride, the event Qt sends ahead of a key press. The
    // text is passed separately because Caps Lock changes it while the key code stays the same.
    Verdict key(int k, Qt::KeyboardModifiers mods, const QString& text, bool allowSpace = true,
                QEvent::Type type = QEvent::KeyPress) {
        QKeyEvent e(type, k, mods, text);
        return MagicLock::judge(window.get(), &e, window.get(), allowSpace);
    }

    std::unique_ptr<QWidget> window;
    QWidget* button = nullptr;
};

TEST_F(Lock, ClicksInTheWindowAndItsTitleStrip) {
    struct Case {
        const char* what;
        QPointF at;
        Verdict verdict;
    };
    // The points sit close to each border. A press passes when it is less than 50 from the top and
    // left of the button's edge at 700, stops inside the button, and is blocked elsewhere, so x
    // 699.9 passes and 700 doesn't.
    const Case cases[] = {
        {"inside the Magic button, in the strip", {740, 24}, Verdict::stop},
        {"strip, exactly at the button's left edge", {700, 45}, Verdict::blocked},
        {"strip, just left of the button", {699.9, 45}, Verdict::pass},
        {"49.9 points below the top", {100, 49.9}, Verdict::pass},
        {"50 points below the top", {100, 50}, Verdict::blocked},
        {"right of the button in the strip", {900, 20}, Verdict::blocked},
        {"the middle of the window", {500, 350}, Verdict::blocked},
    };
    for (const Case& c : cases) EXPECT_EQ(click(c.at), c.verdict) << c.what;

    // A press reaching a child widget is judged where it lies in the window.
    auto* child = new QWidget(window.get());
    child->setGeometry(600, 0, 100, 100);
    child->show();
    // The child begins at x 600, so 99.9 inside it is 699.9 in the window and 100 is 700, the same
    // border as in the table.
    EXPECT_EQ(click({99.9, 45}, true, Qt::LeftButton, child), Verdict::pass);
    EXPECT_EQ(click({100, 45}, true, Qt::LeftButton, child), Verdict::blocked);
}

TEST_F(Lock, WithoutTheButtonTheStripPassesOnlyLeftOfWidthLess200) {
    button->hide();
    QCoreApplication::processEvents();
    // With the button hidden the strip's edge falls back to 1000 - 200 = 800. The point (740, 24),
    // a stop while the button showed, is then an ordinary part of the strip.
    EXPECT_EQ(click({799.9, 20}), Verdict::pass);
    EXPECT_EQ(click({800, 20}), Verdict::blocked);
    EXPECT_EQ(click({740, 24}), Verdict::pass) << "no stop by click without the button";
    EXPECT_EQ(key(Qt::Key_Escape, Qt::NoModifier, "\x1b"), Verdict::stop);
}

TEST_F(Lock, Keys) {
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        bool allowSpace;
        Verdict verdict;
    };
    // Ctrl with Q, H or M passes whatever Caps Lock or the keypad flag add, but an extra Shift
    // blocks it. Space passes when it has no modifier and allowSpace is set. Escape stops in both
    // states of allowSpace and with modifiers held.
    const Case cases[] = {
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, "q", true, Verdict::pass},
        {"Ctrl+H with Caps Lock", Qt::Key_H, Qt::ControlModifier, "H", true, Verdict::pass},
        {"Ctrl+M with Caps Lock", Qt::Key_M, Qt::ControlModifier, "M", false, Verdict::pass},
        {"Ctrl+Q on the keypad", Qt::Key_Q, Qt::ControlModifier | Qt::KeypadModifier, "q", true, Verdict::pass},
        {"Ctrl+Shift+Q", Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, "Q", true, Verdict::blocked},
        {"Alt+Q", Qt::Key_Q, Qt::AltModifier, "q", true, Verdict::blocked},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "z", true, Verdict::blocked},
        {"Space", Qt::Key_Space, Qt::NoModifier, " ", true, Verdict::pass},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, " ", true, Verdict::blocked},
        {"Space during a show", Qt::Key_Space, Qt::NoModifier, " ", false, Verdict::blocked},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\x7f", true, Verdict::blocked},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", false, Verdict::stop},
        {"Ctrl going down on its own", Qt::Key_Control, Qt::ControlModifier, "", false, Verdict::blocked},
        {"Ctrl+Shift+Alt+Escape", Qt::Key_Escape, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, "",
         true, Verdict::stop},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key(c.key, c.mods, c.text, c.allowSpace), c.verdict) << c.what;
        // Qt looks for a shortcut between the override and the key press, so a key held back only
        // at the press could still fire one. Both events must get the same verdict.
        EXPECT_EQ(key(c.key, c.mods, c.text, c.allowSpace, QEvent::ShortcutOverride), c.verdict)
            << c.what << " at its shortcut override";
    }
}

TEST_F(Lock, OtherButtonsWheelsAndGesturesAreHeldInTheEditorOnly) {
    QWidget other;
    other.resize(300, 200);
    other.show();
    QCoreApplication::processEvents();
    const auto judgeIn = [&](QWidget* target, QEvent& e) { return MagicLock::judge(target, &e, window.get(), true); };
    for (QWidget* target : {window.get(), &other}) {
        // The same events go to both windows while the editor passed to judge stays the same, so
        // the target alone decides the verdict.
        const Verdict expected = target == window.get() ? Verdict::blocked : Verdict::pass;
        const char* where = target == window.get() ? "editor" : "other window";
        for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
            QMouseEvent e(QEvent::MouseButtonPress, QPointF(50, 100), QPointF(50, 100), b, b, Qt::NoModifier);
            EXPECT_EQ(judgeIn(target, e), expected) << where << " button " << b;
        }
        QWheelEvent wheel(QPointF(50, 100), QPointF(50, 100), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        EXPECT_EQ(judgeIn(target, wheel), expected) << where << " wheel";
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                                  QPointF(50, 100), QPointF(50, 100), QPointF(50, 100), 0.1, QPointF(), 0);
        EXPECT_EQ(judgeIn(target, pinch), expected) << where << " gesture";
        // At y 100 the press lies below the 50 high strip, so in the editor it can't pass as a
        // click on the title.
        QMouseEvent left(QEvent::MouseButtonPress, QPointF(50, 100), QPointF(50, 100), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(judgeIn(target, left), expected) << where << " left press";
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 100), QPointF(50, 100), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(MagicLock::judge(window.get(), &release, window.get(), true), Verdict::pass) << "releases are not seen";
    // A null editor window is accepted here and gives the same verdict.
    EXPECT_EQ(MagicLock::judge(window.get(), &release, nullptr, true), Verdict::pass);
}

TEST_F(Lock, TheFilterHoldsBackMenuShortcutsAndKeysAndStopsOnEscape) {
    int undos = 0;
    auto* undo = new QAction("Undo", window.get());
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(undo, &QAction::triggered, [&] { ++undos; });
    window->addAction(undo);
    auto* field = new QWidget(window.get());
    field->setGeometry(0, 300, 1000, 400);
    field->setFocusPolicy(Qt::StrongFocus);
    int keys = 0, presses = 0;
    class Counting : public QObject {
    public:
        Counting(int& keys, int& presses) : keys_(keys), presses_(presses) {}
        bool eventFilter(QObject*, QEvent* e) override {
            // QTest sends Ctrl and Shift as key presses of their own when a click carries them.
            // Leaving them out makes the count cover just the keys the test names.
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() != Qt::Key_Control &&
                static_cast<QKeyEvent*>(e)->key() != Qt::Key_Shift)
                ++keys_;
            if (e->type() == QEvent::MouseButtonPress) ++presses_;
            return false;
        }
        int& keys_;
        int& presses_;
    } counting(keys, presses);
    // Sits on the field itself, so it counts what really reaches the widget and not what was sent.
    field->installEventFilter(&counting);
    field->show();
    window->activateWindow();
    // Qt fires a window's shortcut only while that window is active, so the trial press below
    // depends on this wait, and the plain keys depend on the focus set after it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    field->setFocus();

    // Without the lock the shortcut and the keys work: the test can see them.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(undos, 1);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(50, 50));
    // Just Delete is counted: the shortcut used up Ctrl+Z, so it never reached the field as a key
    // press.
    ASSERT_EQ(keys, 1);
    ASSERT_EQ(presses, 1);

    int stops = 0, blocked = 0;
    {
        // Lives in its own block so that its destructor ends the lock; the Ctrl+Z after the block
        // shows that shortcuts work again.
        MagicLock::Filter lock(window.get(), true, [&] { ++stops; }, [&] { ++blocked; });
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(undos, 1) << "the menu shortcut fired under the lock";
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(50, 50));
        EXPECT_EQ(keys, 1);
        EXPECT_EQ(presses, 1);
        // Ctrl+Z, Delete and the click make 3. A key may be seen both as an override and as a
        // press, yet it must give one nudge.
        EXPECT_EQ(blocked, 3) << "one nudge for each held-back key and click, none for Ctrl going down";
        EXPECT_EQ(stops, 0);
        QTest::keyClick(field, Qt::Key_Space);
        EXPECT_EQ(keys, 2) << "Space passes under the overlay";
        QTest::keyClick(field, Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_EQ(stops, 1);
        // Still 2, from Delete and Space: Escape calls the stop and is swallowed, even with Shift
        // held.
        EXPECT_EQ(keys, 2);
    }
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos, 2) << "the lock let go when it went";
}

TEST_F(Lock, TheDeveloperCheckJudgesTenEventsOnOneLine) {
    // Compared as one exact string, so the wording, the order and the ten verdicts are all fixed.
    // Space passes, as it does in judge with allowSpace set, and the stop on the button needs the
    // anchor made in SetUp.
    EXPECT_EQ(MagicLock::selfCheck(window.get()),
              "MAGIC LOCK click timeline: blocked, click viewer: blocked, click Magic button: stop, "
              "click Export: blocked, click title strip: pass, space: pass, delete: blocked, cmd-z: blocked, "
              "cmd-q: pass, esc: stop");
}

}  // namespace
}  // namespace qf::test
