// The registry through which Magic finds interface elements on screen: the
// newest element on screen wins, hidden and closed ones are passed over, and
// an anchor never takes an element's clicks.

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "magic/magic_anchors.h"

namespace qf {
namespace {

TEST(MagicAnchorsTest, TheNewestElementOnScreenWinsAndHiddenOrGoneOnesArePassedOver) {
    QWidget window;
    window.resize(400, 300);
    auto* older = new QWidget(&window);
    older->setGeometry(10, 20, 100, 50);
    auto* newer = new QWidget(&window);
    newer->setGeometry(200, 40, 80, 30);
    new MagicAnchor("anchorTest", older);
    new MagicAnchor("anchorTest", newer);
    EXPECT_EQ(MagicAnchors::rect("anchorTest"), std::nullopt) << "nothing is on screen yet";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(MagicAnchors::rect("anchorTest"), QRect(200, 40, 80, 30));

    newer->hide();
    EXPECT_EQ(MagicAnchors::rect("anchorTest"), QRect(10, 20, 100, 50));
    // Shown again, the newer one is the newest registration once more; an
    // element registered twice is listed once.
    older->hide();
    older->show();
    newer->show();
    MagicAnchors::registerView(newer, "anchorTest");
    EXPECT_EQ(MagicAnchors::rect("anchorTest"), QRect(200, 40, 80, 30));
    delete newer;
    EXPECT_EQ(MagicAnchors::rect("anchorTest"), QRect(10, 20, 100, 50));

    // Inside a hidden parent counts as hidden.
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 100, 300, 100);
    auto* inner = new QWidget(panel);
    inner->setGeometry(5, 5, 20, 20);
    new MagicAnchor("anchorTestInner", inner);
    panel->show();
    EXPECT_EQ(MagicAnchors::rect("anchorTestInner"), QRect(5, 105, 20, 20));
    panel->hide();
    EXPECT_EQ(MagicAnchors::rect("anchorTestInner"), std::nullopt);

    MagicAnchors::registerView(older, "");
    EXPECT_EQ(MagicAnchors::rect(""), std::nullopt) << "the empty key is never stored";
    EXPECT_EQ(MagicAnchors::rect("noSuchKey"), std::nullopt);
}

TEST(MagicAnchorsTest, ClicksReachTheElementNotTheAnchor) {
    QWidget window;
    window.resize(200, 100);
    auto* button = new QPushButton("Go", &window);
    button->setGeometry(10, 10, 80, 30);
    new MagicAnchor("anchorTestButton", button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(window.childAt(30, 20), button);
}

}  // namespace
}  // namespace qf
