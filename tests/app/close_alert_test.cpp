// The close alert shown for real: Return saves through Save As and loses
// nothing, Escape keeps the tab, a cancelled save panel answers like Cancel,
// and Discard is a deliberate click. Pictures of the alert in the dark and
// light looks go to the build folder.

#include <functional>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/qt_presenter.h"
#include "app/quillframe_alert.h"
#include "app_fixture.h"
#include "editor/saved_document.h"
#include "platform/core/defaults.h"

namespace qf::test {
namespace {

// Real alerts over the window; the save panel answers from a script, as a
// user picking a file (or cancelling) would.
class StubbedSavePresenter final : public Presenter {
public:
    // One answer for each save panel, taken in order: a path is a file picked, nullopt a cancel.
    // With nothing queued the panel also counts as cancelled, which the Escape test relies on.
    std::deque<std::optional<QString>> savePaths;
    // Counts the panels opened, so a test can tell an alert that was cancelled from one whose save
    // panel was.
    int savePanels = 0;
    QtPresenter real;

    std::optional<QString> savePanel(const QString&, const QStringList&) override {
        ++savePanels;
        return ScriptedPresenter::next(savePaths);
    }
    std::optional<QString> openPanel(const QStringList&) override { return std::nullopt; }
    QStringList importPanel(const std::vector<std::string>&) override { return {}; }
    // The real alert blocks here in its modal loop until a button answers it, so the answer has to
    // be arranged through whileUp beforehand.
    int runAlert(const AlertRequest& alert) override { return real.runAlert(alert); }
};

// Runs `during` once the alert is up in its modal loop.
void whileUp(std::function<void(QuillframeAlert&)> during) {
    // Call this before the close that raises the alert: that call doesn't return until the alert
    // is answered, and only the timer's ticks inside the modal loop get a chance to act.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, during = std::move(during)] {
        auto* alert = qobject_cast<QuillframeAlert*>(QApplication::activeModalWidget());
        if (!alert || !alert->isVisible()) return;
        // Stopped before `during` runs, because `during` may process events itself and a live
        // timer would then enter it a second time.
        poll->stop();
        poll->deleteLater();
        during(*alert);
    });
    poll->start();
}

QStringList buttonTitles(QuillframeAlert& alert) {
    QStringList titles;
    for (QAbstractButton* b : alert.buttons()) titles << b->text();
    return titles;
}

class CloseAlertTest : public AppFixture {
protected:
    // Takes the place of makeWorkspace, since the presenter has to be in the environment before
    // the workspace is built from it.
    Workspace& makeAlertingWorkspace() {
        EditorEnvironment env = environment(&transcripts);
        env.presenter = &alerting;
        workspace = std::make_unique<Workspace>(env);
        clock.runDue();
        window.setObjectName("mainWindow");
        window.resize(1000, 700);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return *workspace;
    }
    // Gives nothing both for a file that can't be read and for one that doesn't decode.
    static std::optional<Project> readDocument(const QString& file) {
        auto bytes = readWholeFile(file);
        if (!bytes) return std::nullopt;
        try {
            return SavedDocument::decode(*bytes).project;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    StubbedSavePresenter alerting;
    QMainWindow window;
};

// The tabs hold one and two clips, so the count of 2 in the saved file shows that it was the
// closed tab's work that was written.
TEST_F(CloseAlertTest, ReturnSavesThroughSaveAsAndNothingIsLost) {
    Workspace& ws = makeAlertingWorkspace();
    EditorModel& first = ws.active();
    addClip(first);
    EditorModel& second = ws.newTab();
    addClip(second);
    addClip(second);
    const QString target = temp.file("Holiday.room");
    alerting.savePaths.push_back(target);

    // Filled in by the callback and checked after close returns; capturing them by reference is
    // sound because close blocks in this scope while the alert is up.
    QStringList titles;
    bool defaultIsSave = false;
    whileUp([&](QuillframeAlert& up) {
        titles = buttonTitles(up);
        defaultIsSave = up.defaultAlertButton() && up.defaultAlertButton()->text() == QString::fromUtf8("Save…");
        // The key goes to the alert and not to a button, so the alert's own choice of default is
        // what gets tested.
        QTest::keyClick(&up, Qt::Key_Return);
    });
    EXPECT_TRUE(ws.close(second));
    EXPECT_EQ(titles.size(), 3);
    for (const char* t : {"Save…", "Discard", "Cancel"}) EXPECT_TRUE(titles.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(defaultIsSave);
    EXPECT_EQ(alerting.savePanels, 1);
    const auto saved = readDocument(target);
    ASSERT_TRUE(saved) << "the work went into the chosen file";
    EXPECT_EQ(saved->clips.size(), 2u);
    EXPECT_EQ(ws.tabs().size(), 1u);
    EXPECT_EQ(&ws.active(), &first);
}

TEST_F(CloseAlertTest, EscapeAndACancelledSavePanelKeepTheTabAndItsWork) {
    Workspace& ws = makeAlertingWorkspace();
    addClip(ws.active());
    EditorModel& m = ws.newTab();
    addClip(m);

    // Escape is Cancel.
    whileUp([](QuillframeAlert& up) { QTest::keyClick(&up, Qt::Key_Escape); });
    EXPECT_FALSE(ws.close(m));
    EXPECT_EQ(alerting.savePanels, 0);

    // Return with the save panel cancelled answers like Cancel.
    whileUp([](QuillframeAlert& up) { QTest::keyClick(&up, Qt::Key_Return); });
    EXPECT_FALSE(ws.close(m));
    EXPECT_EQ(alerting.savePanels, 1);

    // An assertion, so that the test ends here if the tab is gone, before the lines below read its
    // model through `m`.
    ASSERT_EQ(ws.tabs().size(), 2u);
    EXPECT_EQ(m.project().clips.size(), 1u);
    EXPECT_TRUE(m.history().isDirty());
}

TEST_F(CloseAlertTest, DiscardIsAClickAndCloseProjectAsksTheSame) {
    Workspace& ws = makeAlertingWorkspace();
    EditorModel& only = ws.active();
    addClip(only);
    // The button is found by its exact title. If none matched, nothing would answer the alert and
    // closeProject below would never return.
    whileUp([](QuillframeAlert& up) {
        for (QAbstractButton* b : up.buttons())
            if (b->text() == "Discard") QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_TRUE(only.history().closeProject());
    EXPECT_TRUE(only.project().clips.empty());
    EXPECT_EQ(alerting.savePanels, 0);
}

TEST_F(CloseAlertTest, PicturesInTheDarkAndLightLooks) {
    Workspace& ws = makeAlertingWorkspace();
    EditorModel& m = ws.active();
    addClip(m);
    ThemeStore store(*defaults);
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    for (AppTheme look : {AppTheme::dark, AppTheme::light}) {
        store.setTheme(look);
        store.apply();
        const QString file = dir + "/app_close_alert_" + QString::fromUtf8(AppThemes::rawValue(look).data()) + ".png";
        whileUp([file](QuillframeAlert& up) {
            // Lets pending layout and painting finish before the alert is grabbed.
            QCoreApplication::processEvents();
            EXPECT_TRUE(up.grab().toImage().save(file));
            QTest::keyClick(&up, Qt::Key_Escape);
        });
        // Escape refuses the close and the clip stays unsaved, so the second look gets an alert
        // from the same project.
        EXPECT_FALSE(m.history().closeProject());
        EXPECT_TRUE(QFileInfo::exists(file));
    }
    // The loop ends on light, so dark is set again afterwards.
    store.setTheme(AppTheme::dark);
    store.apply();
}

}  // namespace
}  // namespace qf::test
