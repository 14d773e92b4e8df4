// Files handed over from outside wait for a model and go to the workspace in
// batches; quitting asks the tabs first; a later start hands its files over.

#include <thread>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "app/instance_channel.h"
#include "app_fixture.h"
#include "editor/library_upkeep.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

// Drives the app delegate, the workspace, the channel between processes and the library through
// one fixture. The fixture's openInWorkspace hook only records its calls, so a test reads from
// batches which files went out together and with which launch flag. The quit tests fill the
// delegate's other hooks with counters or an ordered list, so the steps can be checked without
// ending the process. The rest check the workspace's quit question, the handing over of paths to a
// running process, and the library after a folder changed on disk.
class DelegateTest : public AppFixture {
protected:
    DelegateTest() {
        delegate = std::make_unique<AppDelegate>(*defaults);
        delegate->openInWorkspace = [this](const QStringList& files, bool atLaunch) {
            batches.push_back({files, atLaunch});
        };
    }
    // One call of openInWorkspace, so the number of batches is the number of calls and not of
    // files.
    struct Batch {
        QStringList files;
        bool atLaunch;
    };
    std::unique_ptr<AppDelegate> delegate;
    std::vector<Batch> batches;
};

TEST_F(DelegateTest, FilesWaitForAModelAndTheFirstBatchCountsAsAtLaunch) {
    EditorModel& m = makeModel();
    ASSERT_TRUE(delegate->launching());
    delegate->openFiles({"/a.room"});
    // Nothing has gone out yet, so both calls end up in one batch, in the order they came.
    delegate->openFiles({"/b.mov"});
    EXPECT_TRUE(batches.empty());  // no model yet
    delegate->finishLaunching({"quillframe"}, nullptr);
    processEvents();
    EXPECT_FALSE(delegate->launching());
    // No events run between this call and the checks, so setModel itself must pass on the waiting
    // files. launching() is already false, yet the batch carries the launch flag: its files came
    // before finishLaunching.
    delegate->setModel(&m);  // assigned late: still at launch
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].files, (QStringList{"/a.room", "/b.mov"}));
    EXPECT_TRUE(batches[0].atLaunch);
    delegate->openFiles({"/c.room"});
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_FALSE(batches[1].atLaunch);
    EXPECT_EQ(AppDelegate::shared(), delegate.get());
}

// Being the first batch is not enough for the launch flag. Here the model is set and the launch is
// over before the file comes, so even batches[0] has it false.
TEST_F(DelegateTest, AFileOpenedAfterLaunchIsNotAtLaunch) {
    EditorModel& m = makeModel();
    delegate->setModel(&m);
    delegate->finishLaunching({"quillframe"}, nullptr);
    processEvents();
    delegate->openFiles({"/x.room"});
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_FALSE(batches[0].atLaunch);
}

TEST_F(DelegateTest, QuittingAsksFirstAndSavesOnlyWhenAllowed) {
    int saves = 0;
    int starts = 0;
    bool allow = false;
    // The hook reads allow by reference, so changing the variable later changes the answer to the
    // next quit.
    delegate->confirmQuit = [&] { return allow; };
    delegate->autosaveAll = [&] { ++saves; };
    delegate->startAgain = [&] { ++starts; };
    delegate->relaunch();  // refused: nothing saved, nothing started
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(starts, 0);
    allow = true;
    EXPECT_TRUE(delegate->requestQuit());  // a plain quit does not reopen
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(starts, 0);
}

// The channel closes before the new process starts. Were it still listening, the new process could
// hand its files to the one that is quitting and not run by itself.
TEST_F(DelegateTest, TheRelaunchStartsOnlyAfterTheQuitIsConfirmedAndSaved) {
    QStringList order;
    delegate->confirmQuit = [&] { order << "confirm"; return true; };
    delegate->autosaveAll = [&] { order << "save"; };
    delegate->beforeQuit = [&] { order << "close channel"; };
    delegate->startAgain = [&] { order << "start"; };
    delegate->relaunch();
    EXPECT_EQ(order, (QStringList{"confirm", "save", "close channel", "start"}));
}

TEST_F(DelegateTest, TheWorkspaceConfirmsQuitTabByTab) {
    Workspace& ws = makeWorkspace();
    // With autosave off, the added clip is unsaved work that confirmQuit has to ask about.
    defaults->set("autosave", false);
    addClip(ws.active());
    presenter.alertAnswers.push_back(kSecondButton);  // Cancel: the user keeps the work
    EXPECT_FALSE(ws.confirmQuit());
    // Cancelling is not remembered: the second call asks again and takes this next answer.
    presenter.alertAnswers.push_back(kThirdButton);  // Don't Save
    EXPECT_TRUE(ws.confirmQuit());
}

TEST_F(DelegateTest, ALaterStartHandsItsFilesToTheRunningOne) {
    writeFile(temp.file("in/a.room"), "{}");
    const QString socket = temp.file("q.sock");
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(socket));
    QSignalSpy arrived(&channel, &InstanceChannel::filesArrived);
    // The sending side blocks, as a starting process does; it runs beside the loop here.
    bool handed = false;
    // Of the three paths only the first is absolute and exists, so it alone arrives; the others
    // are dropped without failing the handover.
    std::thread sender([&] { handed = InstanceChannel::handOver(socket, {temp.file("in/a.room"), "relative/x", "/no/such"}); });
    // Waiting runs this thread's event loop, which the channel needs to take the connection while
    // the sender blocks.
    ASSERT_TRUE(arrived.wait(5000));
    // The other thread writes handed, so it may be read only after the join.
    sender.join();
    EXPECT_TRUE(handed);
    EXPECT_EQ(arrived.at(0).at(0).toStringList(), QStringList{temp.file("in/a.room")});
    channel.close();
    EXPECT_FALSE(InstanceChannel::handOver(socket, {}));  // nobody listens now
}

TEST_F(DelegateTest, ComingBackToTheAppBringsTheLibraryInLineWithTheDisk) {
    const QString movie = MediaFixtures::shared().h264();
    QDir().mkpath(temp.file("Shoot"));
    ASSERT_TRUE(QFile::copy(movie, temp.file("Shoot/a.mp4")));
    EditorModel& m = makeModel();
    // Runs due work on the fixture's clock and then pending events, until the condition holds or
    // 60 seconds of real time pass. The condition is tested once more at the end, so success in
    // the last round still counts.
    const auto waitFor = [this](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 60000) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    };
    bool imported = false;
    // The folder is imported and not the file, so that a file added to it later can be found.
    m.library().importFiles({temp.file("Shoot")}, false, [&](std::vector<MediaAsset>) { imported = true; });
    ASSERT_TRUE(waitFor([&] { return imported; }));
    ASSERT_EQ(m.project().assets.size(), 1u);

    // While the user was in another program: one file deleted, one added.
    ASSERT_TRUE(QFile::remove(temp.file("Shoot/a.mp4")));
    ASSERT_TRUE(QFile::copy(movie, temp.file("Shoot/b.mp4")));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(waitFor([&] {
        // The count is 1 before and after, as one file went and one came, so the path has to be
        // compared too. An importCount() of 0 means the new import has ended.
        return m.project().assets.size() == 1 && m.project().assets[0].path == temp.str("Shoot/b.mp4") &&
               m.library().importCount() == 0;
    })) << "the folder's sync ran";
}

TEST(HandOverTest, OnlyAbsolutePathsOfExistingFilesAreKept) {
    TempDir temp;
    writeFile(temp.file("f.mov"), "x");
    EXPECT_EQ(decodeHandOver(encodeHandOver({temp.file("f.mov")})), QStringList{temp.file("f.mov")});
    // A relative path, a number and a null are each skipped, and text that is no list gives an
    // empty result as well.
    EXPECT_TRUE(decodeHandOver("[\"../etc\", 5, null]").isEmpty());
    EXPECT_TRUE(decodeHandOver("garbage").isEmpty());
    EXPECT_TRUE(decodeHandOver(QByteArray("[\"") + temp.path().toUtf8() + "\"]").isEmpty());  // a folder
}

}  // namespace
}  // namespace qf::test
