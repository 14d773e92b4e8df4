// The application alert: answers by the button clicked, the default button
// marked, placed over the main window with a cover that swallows clicks, and
// input queued before it appeared thrown away.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/app_icon.h"
#include "app/qt_presenter.h"
#include "app/quillframe_alert.h"
#include "ui/look/theme.h"

namespace qf {
namespace {

// Runs `during` once, as soon as the alert is up in its modal loop.
void whileUp(std::function<void(QuillframeAlert&)> during) {
    // Call this before runModal(), which blocks until the alert is answered: the timer fires
    // inside the modal loop, and that is the only place the test can act on the alert.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, during = std::move(during)] {
        auto* alert = qobject_cast<QuillframeAlert*>(QApplication::activeModalWidget());
        // Nothing modal yet, another kind of dialog, or an alert not yet shown: try again on the
        // next tick.
        if (!alert || !alert->isVisible()) return;
        // Stopped before `during` runs, so events handled inside it can't start it a second time.
        // The timer owns the running lambda, so it is deleted later rather than here.
        poll->stop();
        poll->deleteLater();
        during(*alert);
    });
    poll->start();
}

// Matches the whole text exactly. Gives null when no button has that title, and callers pass the
// result straight to mouseClick, so the title must be one the alert was given.
QPushButton* buttonTitled(QuillframeAlert& alert, const QString& title) {
    for (QAbstractButton* b : alert.buttons())
        if (b->text() == title) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

TEST(AlertTest, ItAnswersByTheButtonClickedInTheOrderTheyWereAdded) {
    for (const QString& pick : {QString("Discard"), QString("Cancel")}) {
        QuillframeAlert alert;
        alert.setMessageText("Discard unsaved changes?");
        alert.setInformativeText("Your changes will be lost.");
        alert.addButton("Discard");
        alert.addButton("Cancel");
        EXPECT_EQ(alert.messageText(), "Discard unsaved changes?") << "untranslated text stays as passed";
        whileUp([pick](QuillframeAlert& up) { QTest::mouseClick(buttonTitled(up, pick), Qt::LeftButton); });
        // Answers count up from 1000 in the order the buttons were added: Discard is 1000, Cancel
        // 1001.
        EXPECT_EQ(alert.runModal(), pick == "Discard" ? 1000 : 1001);
    }
}

TEST(AlertTest, OnlyTheDefaultButtonHasABlackTitle) {
    QuillframeAlert alert;
    QPushButton* save = alert.addButton("Save");
    QPushButton* cancel = alert.addButton("Cancel");
    QPushButton* dont = alert.addButton("Don't Save");
    // No button was named as the default, so the first one added takes that part.
    EXPECT_EQ(alert.defaultAlertButton(), save);
    whileUp([&](QuillframeAlert& up) {
        EXPECT_EQ(save->palette().color(QPalette::ButtonText), QColor(Qt::black));
        EXPECT_EQ(save->palette().color(QPalette::Button), Theme::accent());
        // The others keep the alert's own look.
        for (QPushButton* other : {cancel, dont}) {
            EXPECT_EQ(other->palette().color(QPalette::ButtonText), up.palette().color(QPalette::ButtonText));
            EXPECT_EQ(other->palette().color(QPalette::Button), up.palette().color(QPalette::Button));
        }
        // A click on the last button ends the modal loop, and shows that the answer follows the
        // click and not the default: third added, so 1002.
        QTest::mouseClick(dont, Qt::LeftButton);
        (void)up;
    });
    EXPECT_EQ(alert.runModal(), 1002);
}

TEST(AlertTest, ItSitsOverTheMainWindowWithACoverThatSwallowsClicks) {
    // With a window 1000 high the alert's centre is 100 above the window's.
    const QPoint at = QuillframeAlert::placement(QRect(100, 50, 1200, 1000), QSize(400, 200));
    // Across: window centre 700 less half the alert's width, 500. Down: window centre 550, less a
    // tenth of the window's height (100), less half the alert's height (100), 350.
    EXPECT_EQ(at, QPoint(100 + 600 - 200, 50 + 500 - 100 - 100));

    QMainWindow window;
    window.resize(1200, 800);
    auto* behind = new QPushButton("Behind", &window);
    behind->setGeometry(20, 20, 120, 30);
    int clicks = 0;
    QObject::connect(behind, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A click the user made just before the alert came up is thrown away.
    const QPoint centre = behind->rect().center();
    // Posted, not sent: press and release must still be in the queue when runModal() starts.
    // Anything that processes events before then would deliver them and count a click. The queue
    // owns the events once they are posted.
    QCoreApplication::postEvent(behind, new QMouseEvent(QEvent::MouseButtonPress, centre, behind->mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(behind, new QMouseEvent(QEvent::MouseButtonRelease, centre, behind->mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QuillframeAlert alert;
    alert.setMessageText("The file is missing.");
    alert.addButton("OK");
    whileUp([&](QuillframeAlert& up) {
        auto* cover = window.findChild<QWidget*>("clickCover");
        ASSERT_NE(cover, nullptr);
        EXPECT_TRUE(cover->isVisible());
        // The cover is a descendant of the window, placed in the window's own coordinates, so it
        // has to match rect() and not the window's place on the screen.
        EXPECT_EQ(cover->geometry(), window.rect());
        // A click on the window behind reaches the cover, not the button.
        EXPECT_EQ(window.childAt(centre + behind->pos()), cover);
        const QRect frame = up.frameGeometry();
        const QRect w = window.frameGeometry();
        EXPECT_NEAR(frame.center().x(), w.center().x(), 2);
        // The same tenth as in placement(), now measured on real frames: a frame 800 high puts the
        // alert's centre 80 above its own. Two pixels are left for rounding.
        EXPECT_NEAR(frame.center().y(), w.center().y() - w.height() * 0.1, 2);
        QTest::mouseClick(buttonTitled(up, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(alert.runModal(), 1000);
    // Still zero after the modal loop has run, so the queued press and release never reached the
    // button.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(window.findChild<QWidget*>("clickCover"), nullptr) << "the cover goes with the alert";
}

TEST(AlertTest, WithoutAWindowItStillShowsAndAnswers) {
    // The case depends on there being no main window; the one in the test above was a local and
    // went with it.
    ASSERT_EQ(QuillframeAlert::appWindow(), nullptr);
    QuillframeAlert alert;
    alert.addButton("Replace");
    alert.addButton("Cancel");
    whileUp([](QuillframeAlert& up) { QTest::mouseClick(buttonTitled(up, "Cancel"), Qt::LeftButton); });
    EXPECT_EQ(alert.runModal(), 1001);
}

// The sign beside the title: a warning for a plain notice, none over a
// question, and the application's icon for news however many buttons it has.
TEST(AlertTest, NewsShowsTheApplicationsIconInsteadOfTheWarningSign) {
    struct Case {
        const char* name;
        QStringList buttons;
        bool news;
        QMessageBox::Icon sign;  // NoIcon with news: the picture is the application's icon
    };
    const std::vector<Case> cases = {{"a notice", {"OK"}, false, QMessageBox::Warning},
                                     {"a question", {"Replace", "Cancel"}, false, QMessageBox::NoIcon},
                                     {"news", {"OK"}, true, QMessageBox::NoIcon},
                                     {"an offer", {"Download", "Remind Me Later", "Skip This Version"}, true,
                                      QMessageBox::NoIcon}};
    // The reference picture that the sign on show is compared with.
    const QImage app = appIconImage(64);
    for (const Case& c : cases) {
        // The presenter makes the alert itself from this request, so the test reaches it only
        // through whileUp.
        AlertRequest request{"You’re up to date", "Quillframe 1.9 is the latest version.", c.buttons, {}};
        request.applicationIcon = c.news;
        whileUp([&c, app](QuillframeAlert& up) {
            EXPECT_EQ(up.icon(), c.sign) << c.name;
            EXPECT_EQ(up.showsApplicationIcon(), c.news) << c.name;
            // The object name Qt itself gives the icon label inside a QMessageBox.
            const auto* label = up.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
            ASSERT_NE(label, nullptr);
            const QPixmap shown = label->pixmap();
            // Only the question has neither a sign nor the application's icon, so only there must
            // the label be empty.
            EXPECT_EQ(!shown.isNull(), c.sign != QMessageBox::NoIcon || c.news) << c.name;
            if (c.news) {
                // The icon's dark square at its middle, not the yellow of a warning sign.
                const QImage image = shown.toImage();
                // Halfway across and an eighth of the way down: (32, 8) in a picture 64 pixels
                // square.
                const QPoint at(image.width() / 2, image.height() / 8);
                const QColor got = image.pixelColor(at);
                // The reference is scaled to the size on show, so one point means the same spot in
                // both pictures.
                const QColor want = app.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(at);
                // The red, green and blue differences are added up, at most 765; under 60 leaves
                // room for smoothing from the scaling.
                EXPECT_LT(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                              std::abs(got.blue() - want.blue()),
                          60)
                    << c.name;
            }
            // Only the one-button news is saved as a picture; the offer, with three buttons, is
            // not. The folder is made first because save() doesn't create it.
            if (c.news && c.buttons.size() == 1) {
                QDir().mkpath(QString(QF_BUILD_DIR) + "/screenshots");
                EXPECT_TRUE(up.grab().save(QString(QF_BUILD_DIR) + "/screenshots/alert_update_news.png"));
            }
            QTest::mouseClick(buttonTitled(up, c.buttons.front()), Qt::LeftButton);
        });
        QtPresenter presenter;
        // Each case clicks the first button in its list, so the answer is the same however many
        // buttons there are.
        EXPECT_EQ(presenter.runAlert(request), kFirstButton) << c.name;
    }
}

}  // namespace
}  // namespace qf
