// Importing files and folders into the editor's library through the real
// media store: results, linked folders, messages and the offer to match the
// sequence to the first video.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "editor/editor_state.h"
#include "editor/import.h"
#include "editor_fixture.h"
#include "media/ffmpeg.h"
#include "media/media_store.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

TEST(ImportTexts, FailureMessageNamesEightFilesAndCountsTheRest) {
    std::vector<std::string> names;
    // The letters a to k make 11 names: eight are written out and the remaining three are counted.
    // With exactly eight, further down, the counting part is left off.
    for (char c = 'a'; c <= 'k'; ++c) names.emplace_back(1, c);
    EXPECT_EQ(importFailureMessage(names, true), "Couldn't import a, b, c, d, e, f, g, h and 3 more.");
    // With false as the second argument the message goes on to advise installing ffmpeg; with true
    // it ends after the names.
    EXPECT_EQ(importFailureMessage({"x.mkv"}, false),
              "Couldn't import x.mkv. Install ffmpeg to import formats this computer can't decode.");
    names.resize(8);
    EXPECT_EQ(importFailureMessage(names, true), "Couldn't import a, b, c, d, e, f, g, h.");
}

TEST(ImportTexts, SequenceRatesAndTheirLabels) {
    // The nearest offered rate is chosen: 59.9 lies 0.04 from 59.94 and 0.1 from 60. A tie goes to
    // the lower rate (24.5 gives 24), rates above the range end at 120, and 0 or 1 gives 30 rather
    // than the nearest rate. Labels round to two decimals, so 23.976 reads 23.98.
    const struct {
        double fps, rate;
        const char* label;
    } cases[] = {
        {29.97002997, 29.97, "29.97 fps"}, {0, 30, "30 fps"},       {1, 30, "30 fps"},        {24.5, 24, "24 fps"},
        {23.98, 23.976, "23.98 fps"},      {59.9, 59.94, "59.94 fps"}, {240, 120, "120 fps"}, {25.0004, 25, "25 fps"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sequenceRateFor(c.fps), c.rate) << c.fps;
        EXPECT_EQ(fpsLabel(c.rate), c.label) << c.fps;
    }
}

class ImportTest : public EditorFixture {
protected:
    // Trip holds two real media files and a text file with a movie's name, which gets past a check
    // of the name and fails on reading. Empty holds a file whose name already rules it out.
    ImportTest() {
        QDir().mkpath(temp.file("Trip"));
        QFile::copy(MediaFixtures::shared().h264(), temp.file("Trip/Beach.mp4"));
        QFile::copy(MediaFixtures::shared().soundOnly(), temp.file("Trip/Waves.wav"));
        writeFile(temp.file("Trip/notes.mov"), "no media in here");
        QDir().mkpath(temp.file("Empty"));
        writeFile(temp.file("Empty/readme.txt"), "text");
    }
    // Imports and waits for the completion.
    std::vector<MediaAsset> run(EditorModel& m, const QStringList& paths, bool offer) {
        // The flag is separate from the result because an empty list is a valid way for an import
        // to end.
        bool done = false;
        std::vector<MediaAsset> result;
        m.library().importFiles(paths, offer, [&](std::vector<MediaAsset> a) {
            result = std::move(a);
            done = true;
        });
        // Real time limits the wait, as the model's clock belongs to the test. Each turn runs that
        // clock's due work as well as the event loop, since the import may be waiting on either.
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < 60000) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        EXPECT_TRUE(done) << "the import never ended";
        return result;
    }
};

TEST_F(ImportTest, AFolderIsLinkedItsMediaImportedAndFailuresNamed) {
    EditorModel& m = makeModel();
    // The folder yields Beach and Waves; the file named after it is already in the library by then
    // and comes back as the same asset. That makes three results but two assets.
    const auto assets = run(m, {temp.file("Trip/"), temp.file("Trip/Beach.mp4")}, false);
    ASSERT_EQ(assets.size(), 3u) << "the folder's two media files, then the file named again";
    EXPECT_EQ(assets[0].name, "Beach");
    EXPECT_EQ(assets[1].name, "Waves");
    EXPECT_EQ(assets[2].id, assets[0].id) << "a file already in the library is returned, not imported again";
    EXPECT_EQ(m.project().assets.size(), 2u);
    ASSERT_TRUE(m.project().folders);
    ASSERT_EQ(m.project().folders->size(), 1u);
    EXPECT_EQ((*m.project().folders)[0].path, temp.str("Trip")) << "linked without a trailing slash";
    EXPECT_TRUE((*m.project().folders)[0].bookmark);
    EXPECT_TRUE(assets[0].bookmark);
    EXPECT_EQ(m.library().importCount(), 0);
    EXPECT_TRUE(m.library().importingFolders().empty());
    EXPECT_TRUE(m.library().pendingImports().empty());
    ASSERT_TRUE(m.library().importError());
    EXPECT_EQ(*m.library().importError(), "Couldn't import notes.mov.");
    EXPECT_TRUE(m.library().unreadable().contains(temp.str("Trip/notes.mov")));
    EXPECT_TRUE(m.history().isDirty());
    EXPECT_TRUE(m.history().undoStack().empty()) << "library bookkeeping is no undo step";
    EXPECT_FALSE(m.library().media().isOffline(assets[0]));
}

TEST_F(ImportTest, MissingFilesFailAtOnceInOneMessageWithoutAConversion) {
    // A stand-in ffmpeg that only counts its runs: a missing file must never
    // reach the conversion ladder.
    const QString script = temp.file("bin/ffmpeg");
    QDir().mkpath(temp.file("bin"));
    writeFile(script, "#!/bin/sh\necho run >> \"$(dirname \"$0\")/runs\"\nexit 1\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    FFmpeg::setCandidatesForTesting(QStringList{script});
    // Restoring in a destructor also covers the early return of a failing ASSERT, so later tests
    // do not keep the script as their ffmpeg.
    struct Restore {
        ~Restore() { FFmpeg::setCandidatesForTesting(std::nullopt); }
    } restore;

    EditorModel& m = makeModel();
    QElapsedTimer timer;
    timer.start();
    // Two of the paths lie in folders that exist and one in a folder that doesn't. All three must
    // end up in one message, in the order given.
    const auto assets = run(m, {temp.file("Gone.mp4"), temp.file("Trip/Lost.mov"), temp.file("Nowhere/Missing.mkv")}, false);
    const qint64 elapsed = timer.elapsed();
    EXPECT_TRUE(assets.empty());
    ASSERT_TRUE(m.library().importError());
    EXPECT_EQ(*m.library().importError(), "Couldn't import Gone.mp4, Lost.mov, Missing.mkv.");
    EXPECT_FALSE(QFile::exists(temp.file("bin/runs"))) << "ffmpeg ran for a file that isn't there";
    EXPECT_TRUE(m.project().assets.empty());
    EXPECT_EQ(m.library().importCount(), 0);
    // Generous: a conversion attempt alone takes seconds.
    EXPECT_LT(elapsed, 2000);
}

TEST_F(ImportTest, AFolderWithoutMediaIsReportedAndUnlinked) {
    EditorModel& m = makeModel();
    EXPECT_TRUE(run(m, {temp.file("Empty")}, false).empty());
    // Both forms of having no linked folder are accepted: a list that was never set and an empty
    // one.
    EXPECT_FALSE(m.project().folders && !m.project().folders->empty());
    ASSERT_TRUE(m.library().importError());
    EXPECT_EQ(*m.library().importError(), "There's no media in \u201CEmpty\u201D.");
}

TEST_F(ImportTest, TheFirstVideoOffersToMatchTheSequenceOnce) {
    EditorModel& m = makeModel();
    // Answers the one alert expected below with its first button, Match.
    presenter.alertAnswers = {kFirstButton};
    const auto first = run(m, {MediaFixtures::shared().ntsc()}, true);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(presenter.alerts.size(), 1u);
    EXPECT_EQ(presenter.alerts[0].message, "Match the sequence to \u201Cntsc\u201D?");
    EXPECT_EQ(presenter.alerts[0].text,
              "160 \u00D7 90 \u00B7 29.97 fps\nThe sequence is currently 1920 \u00D7 1080 \u00B7 30 fps.");
    EXPECT_EQ(presenter.alerts[0].buttons, (QStringList{"Match", "Keep Current"}));
    EXPECT_EQ(m.project().width, 160);
    // The file runs at about 29.97003 fps, but the sequence takes the rounded rate from the fixed
    // list, so an exact comparison works.
    EXPECT_EQ(m.project().fps, 29.97);
    EXPECT_TRUE(m.project().settingsLocked);
    // The import itself records nothing, so the single entry is the change of size and rate.
    EXPECT_EQ(m.history().undoStack().size(), 1u) << "matching is one undo step";
    // The library shows what arrived.
    EXPECT_EQ(m.state().mediaSelection(), (std::set<Uuid>{first[0].id}));
    ASSERT_TRUE(m.state().mediaReveal());

    // A second, different video brings no offer.
    run(m, {temp.file("Trip/Beach.mp4")}, true);
    // The count still includes the first offer: 1 means that nothing was asked this time. The
    // settings were locked by the first video.
    EXPECT_EQ(presenter.alerts.size(), 1u);
}

TEST_F(ImportTest, ASoundOrAMatchingVideoAsksNothing) {
    EditorModel& m = makeModel();
    // The offer is allowed by the last argument, so the missing alert comes from the kind of file
    // and not from the call.
    run(m, {temp.file("Trip/Waves.wav")}, true);
    EXPECT_TRUE(presenter.alerts.empty());
    EXPECT_FALSE(m.project().settingsLocked) << "only a video locks the settings";
}

}  // namespace
}  // namespace qf::test
