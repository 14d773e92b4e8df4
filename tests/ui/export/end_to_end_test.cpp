// The export page on real media made at test time: a movie with sound is
// imported and cut into the timeline, the page opens with its preview
// playing the cut, and the Export button writes a real file through the
// tab's queue, which the page's list then shows as done. Pictures of the page
// (video, vertical reframing, sound file, FCPXML, light look) go to the build
// folder's screenshots/.

#include <cmath>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "ui/look/theme.h"
#include "commands_fixture.h"
#include "export/export_queue.h"
#include "media/media_store.h"
#include "support/media_fixtures.h"
#include "ui/export/export_list.h"
#include "ui/export/export_sheet.h"
#include "ui/export/export_sheet_logic.h"
#include "ui/export/preview_player.h"

namespace qf::test {
namespace {

// Drives a real ExportSheet over a small project and checks the export queue, the page's list and
// the written file against each other. SetUp imports the movie, lays it out as linked picture and
// sound clips under a title, and leaves the playhead at 0.5 s. Each test then calls open() for a
// sheet on that model and works it through its widgets or setters. Results that come back through
// the fixture's clock or the Qt event loop arrive while waitFor or settle turns them, so a test
// must wait there before it looks. TearDown drops the sheet while the model it refers to is still
// alive.
class ExportPageOnMedia : public CommandsFixture {
protected:
    void SetUp() override {
        // With -g 15 at 30 fps a keyframe comes at least every half second, so a seek has few
        // frames to decode. An empty path means the movie was not made, and SetUp stops there.
        const QString movie = MediaFixtures::shared().make(
            "export-page-pattern.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=2", "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=48000:duration=2", "-shortest", "-c:v", "libx264", "-pix_fmt", "yuv420p",
             "-g", "15", "-c:a", "aac", "-ac", "2"});
        ASSERT_FALSE(movie.isEmpty());
        QDir().mkpath(temp.file("Exports"));
        QFile::copy(movie, temp.file("Harbour.mp4"));

        // Set before the model and the page are built, so both find it on from the start; the test
        // that takes pictures chooses the finalCut preset.
        defaults->set("fcpxmlExportEnabled", true);
        EditorEnvironment env = environment(&fakeTranscripts);
        models.push_back(std::make_unique<EditorModel>("", false, env));
        clock.runDue();
        m = models.back().get();
        bool done = false;
        std::vector<MediaAsset> imported;
        m->library().importFiles({temp.file("Harbour.mp4")}, false, [&](std::vector<MediaAsset> a) {
            imported = std::move(a);
            done = true;
        });
        waitFor([&] { return done; }, "the import");
        // An ASSERT inside waitFor leaves only waitFor, not SetUp. This check is what stops SetUp
        // when the import never came, before imported[0] is read.
        ASSERT_EQ(imported.size(), 1u);
        const MediaAsset asset = imported[0];
        // The movie's picture and sound, linked, and a title over them.
        m->mutate([&](Project& p) {
            p.width = 320;
            p.height = 180;
            p.fps = 30;
            const Uuid link = Uuid::random();
            Clip picture{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = asset.id, .start = 0,
                         .duration = 2, .sourceStart = 0};
            picture.linkID = link;
            // The copy takes over asset, times and link, which keeps the sound in step with the
            // picture. The id must be a new one, or two clips would share it, and the track and
            // kind must change to audio.
            Clip sound = picture;
            sound.id = Uuid::random();
            sound.trackID = p.audioTracks[0].id;
            sound.kind = ClipKind::audio;
            // The title runs from 0.2 to 1.7 s: it is on screen at the playhead and ends before
            // the movie, so the cut stays 2 s long.
            Clip title{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 0.2, .duration = 1.5};
            title.text.string = "Harbour";
            title.text.size = 90;
            p.clips = std::vector<Clip>{picture, sound, title};
        });
        // 0.5 s of a 2 s cut is the progress of 0.25 that the first test expects from the preview.
        m->transport().seek(0.5);
    }
    void TearDown() override {
        sheet.reset();
        settle();
    }
    // Runs the fixture's clock and the event loop by turns, so work waiting on either can go on;
    // the limit itself is real time. On a timeout the test is marked failed but the caller carries
    // on, so a caller that needs the result must check it again.
    void waitFor(const std::function<bool()>& ready, const char* what, int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < ms) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        // Asked once more after the loop, so a condition met in the last turn before the limit
        // still counts.
        ASSERT_TRUE(ready()) << what << " never came";
    }
    // Four rounds, because a timer or event handled in one may queue another for the next. This is
    // enough for short chains on the main thread; work of unknown length needs waitFor.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            clock.runDue();
            QCoreApplication::processEvents();
        }
        // processEvents leaves deferred deletes alone when no event loop is running, so they are
        // sent by hand. Without this, widgets given to deleteLater would linger under the page and
        // findChildren could still meet them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The reference is good until TearDown or another open(), either of which destroys the sheet.
    // The fixed size keeps the pictures alike from run to run.
    ExportSheet& open() {
        sheet = std::make_unique<ExportSheet>(*m);
        sheet->arguments = {"test"};
        sheet->resize(1300, 720);
        sheet->show();
        settle();
        sheet->setFolder(temp.file("Exports"));
        return *sheet;
    }
    static QString shotPath(const QString& name) {
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        return dir + "/" + name;
    }
    // Settles first so that pending layout and list changes are in the picture. Only the saving is
    // checked; what the picture shows is not compared with anything.
    void shoot(const QString& name) {
        settle();
        EXPECT_TRUE(sheet->grab().save(shotPath(name)));
    }
    // Output that is not JSON becomes an empty object instead of an exception, so callers can use
    // value() with a default and fail on a plain mismatch.
    static nlohmann::json probe(const QString& path) {
        QProcess p;
        p.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", path});
        p.waitForFinished(60000);
        auto parsed = nlohmann::json::parse(p.readAllStandardOutput().toStdString(), nullptr, false);
        return parsed.is_discarded() ? nlohmann::json::object() : parsed;
    }

    // Borrowed: the fixture's models vector owns it.
    EditorModel* m = nullptr;
    std::unique_ptr<ExportSheet> sheet;
};

TEST_F(ExportPageOnMedia, ThePreviewPlaysTheCutAndExportWritesTheFile) {
    ExportSheet& s = open();
    PreviewPlayer& player = s.player();
    ASSERT_TRUE(player.isReady());
    EXPECT_NEAR(player.duration(), 2, 0.05);
    EXPECT_NEAR(player.progress(), 0.25, 0.02) << "the preview starts at the playhead";
    waitFor([&] { return !player.picture().isNull(); }, "the preview's first picture");
    EXPECT_EQ(player.picture().size(), QSize(320, 180));
    shoot("export_sheet.png");

    // Playing moves on and reaches the end, which rewinds without looping.
    EXPECT_TRUE(player.hasSound());
    player.toggle();
    EXPECT_TRUE(player.isPlaying());
    // The sound plays with the picture until the end.
    bool heard = false;
    // The condition also samples the sound on each turn. It has to be noted while playing, since
    // by the time the wait ends the player has stopped.
    waitFor([&] {
        heard = heard || player.audio().isPlaying();
        return !player.isPlaying();
    }, "the end of the preview", 60000);
    EXPECT_TRUE(heard) << "the preview's sound never played";
    EXPECT_FALSE(player.audio().isPlaying()) << "and stops at the end";
    EXPECT_EQ(player.progress(), 0);
    // The scrub bar jumps where clicked.
    player.seek(0.5);
    // seek takes a fraction of the length, not seconds: 0.5 is one second into this cut, and 3 is
    // held to 1, the end.
    EXPECT_DOUBLE_EQ(player.progress(), 0.5);
    player.seek(3);
    EXPECT_DOUBLE_EQ(player.progress(), 1);

    s.nameField()->setText("Harbour cut");
    QTest::mouseClick(s.exportButton(), Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    ASSERT_EQ(m->exports().items().size(), 1u);
    // The emptiness test comes first because indexing an empty list is undefined.
    waitFor([&] { return !m->exports().items().empty() && m->exports().items()[0].status.isFinished(); },
            "the export's end", 180000);
    const ExportQueue::Item& item = m->exports().items()[0];
    ASSERT_EQ(item.status.kind, ExportQueue::Status::Kind::done) << item.status.message;
    const QString path = temp.file("Exports/Harbour cut.mp4");
    ASSERT_TRUE(QFile::exists(path));
    const auto probed = probe(path);
    bool video = false, audio = false;
    for (const auto& stream : probed.value("streams", nlohmann::json::array())) {
        if (stream.value("codec_type", "") == "video") {
            video = true;
            EXPECT_EQ(stream.value("codec_name", ""), "h264");
            EXPECT_EQ(stream.value("width", 0), 320);
            EXPECT_EQ(stream.value("height", 0), 180);
        }
        if (stream.value("codec_type", "") == "audio") audio = true;
    }
    EXPECT_TRUE(video);
    EXPECT_TRUE(audio);
    // ffprobe gives the duration as text. The 0.1 s allowed is three frames at 30 fps, room for
    // sound packets that do not end exactly with the picture.
    EXPECT_NEAR(std::stod(probed["format"].value("duration", "0")), 2, 0.1);
    settle();
    ASSERT_EQ(s.exportList()->rows().size(), 1);
    shoot("export_sheet_done.png");
}

// ProRes codes each frame by its detail, so the page measures frames of the
// export before it says how large a ProRes file will be: the measure comes
// soon after the preset is chosen, follows an edit, and the file the Export
// button then writes is near what the page said.
TEST_F(ExportPageOnMedia, AProResEstimateComesFromTheExportsOwnFrames) {
    ExportSheet& s = open();
    EXPECT_FALSE(s.measuringProRes()) << "H.264 is estimated from its rate";
    s.apply(ExportPreset::proRes);
    // Checked with no turn of the event loop in between: apply itself must start the measure.
    EXPECT_TRUE(s.measuringProRes());
    const double nominal = exportsheet::estimatedMegabytes(s.settings(), m->project());
    // Both halves matter: measuring could end without a sample, and the next line reads it.
    waitFor([&] { return !s.measuringProRes() && s.proResSample(); }, "the measure of the ProRes frames");
    const double pattern = *s.proResSample();
    EXPECT_GT(pattern, 0.3);
    const double estimate = exportsheet::estimatedMegabytes(s.settings(), m->project(), pattern);
    // The page's text must match the same sum done here with the sample. value(2) gives an empty
    // string if the entry is missing, so that fails instead of crashing.
    EXPECT_EQ(s.statTexts().value(2), exportsheet::sizeText(estimate));
    shoot("export_sheet_prores.png");

    s.nameField()->setText("Harbour master");
    QTest::mouseClick(s.exportButton(), Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    waitFor([&] { return !m->exports().items().empty() && m->exports().items()[0].status.isFinished(); },
            "the export's end", 180000);
    ASSERT_EQ(m->exports().items()[0].status.kind, ExportQueue::Status::Kind::done);
    const double written = static_cast<double>(QFileInfo(temp.file("Exports/Harbour master.mov")).size()) / 1e6;
    // A quarter either way: for a written file of 10 MB the estimate may lie between 7.5 and 12.5
    // MB. Megabytes here are millions of bytes.
    EXPECT_NEAR(estimate / written, 1.0, 0.25) << "estimate " << estimate << " MB, written " << written << " MB";
    EXPECT_LT(std::abs(estimate - written), std::abs(nominal - written)) << "the measure beats the nominal rate";

    // The movie replaced by a flat colour: a new measure, far below the first.
    m->mutate([](Project& p) {
        // The clips are copied out, changed and assigned back as a whole. The sound and the title
        // stay as they were, so only the moving pattern's detail goes.
        std::vector<Clip> clips = p.clips.get();
        for (Clip& c : clips)
            if (c.kind == ClipKind::video) {
                c.kind = ClipKind::solid;
                c.assetID.reset();
            }
        p.clips = clips;
    });
    settle();
    EXPECT_TRUE(s.measuringProRes());
    waitFor([&] { return !s.measuringProRes(); }, "the measure after the edit");
    ASSERT_TRUE(s.proResSample());
    EXPECT_LT(*s.proResSample(), pattern * 0.7);

    // Leaving ProRes stops measuring.
    s.apply(ExportPreset::h264Master);
    EXPECT_FALSE(s.measuringProRes());
}

// An HDR sequence with H.264 still stored (from before the sequence became
// HDR) is written with HEVC: the page's list names the codec ffprobe finds.
TEST_F(ExportPageOnMedia, TheListNamesTheCodecOfAnHdrExport) {
    m->mutate([](Project& p) { p.hdr = true; });
    ExportSheet& s = open();
    s.apply(ExportPreset::h264Master);
    // Makes sure the stored choice is still H.264, so the HEVC found later was picked for the
    // export and not by the settings.
    ASSERT_EQ(s.settings().codec, ExportSettings::Codec::h264);
    s.nameField()->setText("Harbour HDR");
    QTest::mouseClick(s.exportButton(), Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    ASSERT_EQ(m->exports().items().size(), 1u);
    waitFor([&] { return m->exports().items()[0].status.isFinished(); }, "the export's end", 180000);
    const ExportQueue::Item& item = m->exports().items()[0];
    ASSERT_EQ(item.status.kind, ExportQueue::Status::Kind::done) << item.status.message;
    std::string written;
    for (const auto& stream : probe(temp.file("Exports/Harbour HDR.mp4")).value("streams", nlohmann::json::array()))
        if (stream.value("codec_type", "") == "video") written = stream.value("codec_name", "");
    ASSERT_EQ(written, "hevc");
    settle();
    ASSERT_EQ(s.exportList()->rows().size(), 1);
    QStringList shown;
    for (QLabel* label : s.exportList()->rows()[0]->findChildren<QLabel*>()) shown << label->text();
    EXPECT_TRUE(shown.join("\n").contains(u"HEVC \u00b7 180p \u00b7 done")) << shown.join(" | ").toStdString();
    EXPECT_FALSE(shown.join("\n").contains(u"H.264")) << shown.join(" | ").toStdString();
}

// A folder that went away after it was chosen: the page's list says which
// folder and what to do, in plain words.
TEST_F(ExportPageOnMedia, AnExportIntoAFolderThatIsGoneSaysSoInTheList) {
    ExportSheet& s = open();
    // SetUp made only Exports, so Holiday does not exist; the page takes the name and the failure
    // shows up when the export runs.
    s.setFolder(temp.file("Exports/Holiday"));
    s.nameField()->setText("Harbour");
    QTest::mouseClick(s.exportButton(), Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    ASSERT_EQ(m->exports().items().size(), 1u);
    waitFor([&] { return m->exports().items()[0].status.isFinished(); }, "the export's end", 180000);
    // isFinished holds for a failed export as well as a done one, so the kind is checked
    // separately.
    EXPECT_EQ(m->exports().items()[0].status.kind, ExportQueue::Status::Kind::failed);
    settle();
    ASSERT_EQ(s.exportList()->rows().size(), 1);
    QStringList shown;
    for (QLabel* label : s.exportList()->rows()[0]->findChildren<QLabel*>()) shown << label->text();
    // The list is searched for a whole label, so the wording must match exactly, with the folder's
    // own name and not its full path.
    EXPECT_TRUE(shown.contains(QString::fromUtf8("The folder \u201CHoliday\u201D can't be found. Choose another folder and export again.")))
        << shown.join(" | ").toStdString();
    shoot("export_sheet_missing_folder.png");
}

TEST_F(ExportPageOnMedia, PicturesOfThePageInEachFormat) {
    ExportSheet& s = open();
    waitFor([&] { return !s.player().picture().isNull(); }, "the preview's first picture");
    ExportSettings vertical = s.settings();
    vertical.shape = ExportSettings::Shape::vertical;
    // A point left of centre, so the reframing can be seen in the picture.
    vertical.reframe = QPointF(0.3, 0.5);
    s.setSettings(vertical);
    shoot("export_sheet_vertical.png");

    s.apply(ExportPreset::youtube2160);
    shoot("export_sheet_youtube_4k.png");
    EXPECT_EQ(s.upscaleBadge(), "Upscaled from 180p");

    s.apply(ExportPreset::audioOnly);
    shoot("export_sheet_wav.png");

    s.apply(ExportPreset::finalCut);
    shoot("export_sheet_fcpxml.png");

    Theme::setCurrent(AppTheme::light);
    s.apply(ExportPreset::h264Master);
    sheet->update();
    for (QWidget* w : sheet->findChildren<QWidget*>()) w->update();
    shoot("export_sheet_light.png");
    // The theme is shared by the whole program, so it is put back for tests that run later in the
    // same process.
    Theme::setCurrent(AppTheme::dark);
}

}  // namespace
}  // namespace qf::test
