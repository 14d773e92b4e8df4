// save_project, export and export_status through the dispatcher: files
// really written, exports really run by the editor's queue.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "editor/document_history.h"
#include "export/export_queue.h"
#include "mcp/tools/project_tools.h"
#include "support/media_fixtures.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Saves and exports through tool calls and looks at what they leave behind: answers, files on disk
// and the editor's export queue. useProject gives the model a small known project whose export
// folder lies in the test's own directory. The "file" path in an export's answer is the key by
// which queued finds the matching queue item, so its settings can be compared with the arguments.
// Since the queue keeps its items within a test, later names and counts depend on the exports made
// before them.
class ProjectToolsTest : public ToolsTest {
protected:
    // A small 25 fps sequence of solids (`sound`: with a sound clip too),
    // exporting into the test's "out" folder.
    void useProject(bool sound = false, double length = 1) {
        Project p;
        p.width = 320;
        p.height = 180;
        p.fps = 25;
        Clip solid;
        solid.kind = ClipKind::solid;
        solid.trackID = p.videoTracks[0].id;
        solid.duration = length;
        p.clips.push_back(solid);
        if (sound) {
            Clip a;
            a.kind = ClipKind::audio;
            a.trackID = p.audioTracks[0].id;
            // No asset with this id is in the project. That is enough for checks that look for a
            // sound clip on the timeline; the test that measures real sound places its own clips.
            a.assetID = Uuid::random();
            a.duration = length;
            p.clips.push_back(a);
        }
        QDir().mkpath(dir.file("out"));
        p.exportDir = dir.str("out");
        setProject(p);
    }
    // Matches the full path and gives null when nothing has it, so callers assert the pointer
    // before they read the settings.
    const ExportQueue::Item* queued(const std::string& file) {
        for (const auto& item : model().exports().items())
            if (item.url == file) return &item;
        return nullptr;
    }
};

TEST(LoudnessJSON, AddsTheNoteOnlyWhenMoreThanOneLUOffTheTarget) {
    const struct {
        double lufs;
        std::optional<double> target;
        // The distance counts in both directions: -15.5 is 1.5 below a target of -14 and -12.9 is
        // 1.1 above, so both get the note, while -14.9 is 0.9 off and doesn't. Without a target
        // there is nothing to miss, however quiet the sound.
        bool note;
    } cases[] = {{-15.5, -14, true}, {-14.9, -14, false}, {-30, std::nullopt, false}, {-12.9, -14, true}};
    for (const auto& c : cases) {
        const Json got = MCPTools::loudnessJSON({c.lufs, -3, -2.04}, c.target);
        EXPECT_EQ(got.contains("note"), c.note) << c.lufs;
        // Values are rounded to a tenth: -2.04 is reported as -2.0, and -15.54 below as -15.5.
        EXPECT_EQ(got["true_peak_dbtp"], -2.0);
    }
    const Json off = MCPTools::loudnessJSON({-15.54, -3, -1.0}, -14);
    EXPECT_EQ(off["loudness_lufs"], -15.5);
    EXPECT_EQ(off["note"], "The target was -14 LUFS; the sound is too quiet or too short to reach it.");
}

TEST_F(ProjectToolsTest, SaveAnswersSavedOnlyAfterTheFileIsWritten) {
    useProject();
    EXPECT_EQ(failure("save_project"), "This project has never been saved; ask the person to save it (File > Save).");
    const QString file = dir.file("Trip.room");
    // Gives the project a file, after which the tool can save without asking for a place. The
    // change that follows makes it differ from that file.
    ASSERT_TRUE(model().history().saveForTest(file));
    model().mutate([](Project& p) { p.width = 640; });
    ASSERT_TRUE(model().history().isDirty());

    const MCPToolOutcome saved = call("save_project");
    ASSERT_FALSE(saved.failure) << *saved.failure;
    EXPECT_EQ(saved.content[0]["text"], "Saved.");
    // Read as soon as the call is answered, so the write has to be finished by then and not just
    // begun.
    EXPECT_FALSE(model().history().isDirty());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file was first written with a width of 320, so finding 640 shows that the later change
    // reached the disk.
    EXPECT_TRUE(written.readAll().contains("640"));

    // The file's place taken by a folder: the write fails, and the agent hears it.
    model().mutate([](Project& p) { p.width = 800; });
    // The file has to go first, since a folder can't be made where a file of that name stands.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_EQ(failure("save_project"), "Couldn't save to Trip.room.");
    // After a failed write the project must still count as changed; otherwise the edit could be
    // lost with no warning.
    EXPECT_TRUE(model().history().isDirty());

    auto draft = MCPDraft::open(model().project(), &model());
    EXPECT_EQ(failure("save_project", Json::object(), draft.get()),
              "save_project isn't available while making a Magic edit.");
    draft->close();
}

TEST_F(ProjectToolsTest, ExportRefusesBadArgumentsAndQueuesNothing) {
    setProject(Project{});
    EXPECT_EQ(failure("export", {{"preset", "nope"}}), "The timeline is empty.") << "checked before any argument";
    // Has a solid and no sound clip, so the length check passes and the two audio cases at the end
    // of the table are refused for lack of sound.
    useProject();
    // The limits are tried just outside: 143 and 4321 for height, -40.1 and -4.9 for loudness.
    // Preset names are matched exactly, so capitals are refused. The audio_only preset needs sound
    // even when the format argument says video.
    const struct {
        Json arguments;
        std::string message;
    } refusals[] = {
        {{{"preset", "YouTube_1080p"}},
         "preset is one of: h264_master, h265_master, prores_422_hq, youtube_1080p, youtube_1440p, youtube_4k, "
         "vimeo_1080p, vimeo_4k, tiktok_1080p, tiktok_720p, final_cut_pro, audio_only."},
        {{{"shape", "wide"}}, "shape is original, vertical, square or portrait."},
        {{{"height", 143}}, "height is 144\u20264320."},
        {{{"height", 4321}}, "height is 144\u20264320."},
        {{{"loudness", -4.9}}, "loudness is a LUFS target, -40\u2026-5 (like -14)."},
        {{{"loudness", -40.1}}, "loudness is a LUFS target, -40\u2026-5 (like -14)."},
        {{{"range_only", true}}, "There's no in/out range; set_in_out sets one."},
        {{{"format", "audio"}}, "There's no sound on the timeline."},
        {{{"preset", "audio_only"}, {"format", "video"}}, "There's no sound on the timeline."},
    };
    for (const auto& r : refusals) EXPECT_EQ(failure("export", r.arguments), r.message) << r.arguments.dump();
    auto draft = MCPDraft::open(model().project(), &model());
    EXPECT_EQ(failure("export", Json::object(), draft.get()),
              "export isn't available while making a Magic edit; the person can export it when it's done.");
    draft->close();
    // Checked after every refusal, the one during a draft included: a single item here would mean
    // that some call queued its export before it turned the arguments down.
    EXPECT_TRUE(model().exports().items().empty());
}

TEST_F(ProjectToolsTest, ExportSettingsFollowThePresetAndTheArguments) {
    // With a sound clip, because the audio export at the end is refused without one.
    useProject(true);
    const Json youtube = reply("export", {{"preset", "youtube_1080p"}, {"loudness", -16}, {"name", "yt"}});
    // The size comes from the preset, not from the 320 by 180 project.
    EXPECT_EQ(youtube["size"], "1920\u00D71080");
    EXPECT_EQ(youtube["status"], "started");
    const auto* item = queued(youtube["file"]);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->settings.loudness, -16);
    // Without reframe arguments the picture is centred, which is 0.5 on both axes.
    EXPECT_EQ(item->settings.reframe, QPointF(0.5, 0.5));

    // 4320 and -5 are the outermost values allowed and must be accepted. The reframe values are
    // clamped to 0 to 1 instead of refused: 3 becomes 1 and -1 becomes 0.
    const Json edge = reply("export", {{"height", 4320}, {"loudness", -5}, {"reframe_x", 3}, {"reframe_y", -1},
                                       {"shape", "vertical"}, {"codec", "prores"}, {"name", "edge"}});
    item = queued(edge["file"]);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->settings.reframe, QPointF(1, 0));
    EXPECT_EQ(item->settings.codec, ExportSettings::Codec::proRes);
    EXPECT_EQ(QFileInfo(QString::fromStdString(edge["file"])).suffix(), "mov");

    // range_only needs both points to be set, or the export is refused. At 25 frames a second they
    // fall on frames 5 and 15.
    model().mutate([](Project& p) {
        p.inPoint = 0.2;
        p.outPoint = 0.6;
    });
    const Json range = reply("export", {{"range_only", true}, {"name", "range"}, {"shape", "square"}});
    // A square takes the shorter side of the 320 by 180 project.
    EXPECT_EQ(range["size"], "180\u00D7180");
    item = queued(range["file"]);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->settings.rangeOnly);

    const Json wav = reply("export", {{"format", "audio"}, {"name", "sound"}});
    EXPECT_EQ(wav["size"], "audio");
    EXPECT_EQ(QFileInfo(QString::fromStdString(wav["file"])).fileName(), "sound.wav");
}

TEST_F(ProjectToolsTest, ExportNamesStayInsideTheChosenFolderAndNeverOverwrite) {
    useProject();
    const QString out = dir.file("out");
    // Stands in for a name that has nothing left once it is tidied up.
    const QString title = model().history().title();
    // Outer white space is trimmed, slashes and colons become dashes and leading dots are dropped.
    // So "../../escape" turns into "..-..-escape" and then "-..-escape", which can't climb out of
    // the folder. The order of the cases matters: the last one gets its 2 because the one before
    // it has taken the title.
    const struct {
        Json name;
        QString file;
    } cases[] = {
        {" a/b:c \n", "a-b-c.mp4"},
        {"../../escape", "-..-escape.mp4"},
        {"..", title + ".mp4"},
        {"   ", title + " 2.mp4"},  // the title again, and that name is queued already
    };
    for (const auto& c : cases) {
        const Json got = reply("export", {{"name", c.name}});
        EXPECT_EQ(got["file"], QDir(out).filePath(c.file).toStdString()) << c.name.dump();
    }
    // Taken by a file on disk, then by the queue: the next free number.
    QFile taken(QDir(out).filePath("Cut.mp4"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    // The empty file on disk takes "Cut", so the first export is "Cut 2". The second finds that
    // name in use by the first and moves on to "Cut 3".
    EXPECT_EQ(reply("export", {{"name", "Cut"}})["file"], QDir(out).filePath("Cut 2.mp4").toStdString());
    EXPECT_EQ(reply("export", {{"name", "Cut"}})["file"], QDir(out).filePath("Cut 3.mp4").toStdString());
    for (const auto& item : model().exports().items())
        EXPECT_EQ(QFileInfo(QString::fromStdString(item.url)).absolutePath(), out) << item.url;
}

// The folder an export goes to is made when it is missing (a new home has no
// Videos folder; a saved project's folder may have been moved away); an export
// is refused only where no folder can be.
TEST_F(ProjectToolsTest, ExportMakesAMissingFolderAndRefusesOnlyWhereNoneCanBe) {
    const QString home = dir.file("home");
    QDir().mkpath(home);
    // Movies is the home's Videos folder, which this home lacks.
    const EnvGuard homeVariable("HOME", home.toUtf8()), config("XDG_CONFIG_HOME", dir.file("no-config").toUtf8());
    // Where Videos lies can be set in a file in the configuration folder. Pointing that folder at
    // a place with no such file leaves the default, a folder named Videos in the home.
    const QString videos = QDir(home).filePath("Videos");
    const struct {
        const char* name;
        QString folder;
        bool saved;            // the project has a file in that folder
        QString fileInstead;   // where a file stands once the saved folder is gone ("" for none)
        std::optional<std::string> refusal;
    } cases[] = {
        {"never saved, no Videos folder yet", videos, false, "", std::nullopt},
        {"saved, its folder gone since", dir.file("gone"), true, "", std::nullopt},
        {"saved, a file where its folder was", dir.file("filed"), true, dir.file("filed"),
         dir.str("filed") + " isn't a folder, so nothing can be exported there."},
        {"saved, a file where the folder above it was", dir.file("blocked/inner"), true, dir.file("blocked"),
         "Couldn't make the folder " + dir.str("blocked/inner") + " to export to."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useProject();
        if (c.saved) {
            QDir().mkpath(c.folder);
            ASSERT_TRUE(model().history().saveForTest(c.folder + "/Trip.room"));
        }
        // Has to come after the save, which needs the folder. In the last case the parent is
        // removed with the inner folder and a file takes its place, so the inner folder can't be
        // made again.
        QDir(c.fileInstead.isEmpty() ? c.folder : c.fileInstead).removeRecursively();
        if (!c.fileInstead.isEmpty()) test::writeFile(c.fileInstead, "a file where a folder was");
        // useProject chose an export folder; without one, the export goes to the folder of the
        // saved project, or to Videos when it was never saved.
        model().mutate([](Project& p) { p.exportDir.reset(); });
        // Counted afresh in each round, because the queue still holds the exports of the rounds
        // before.
        const std::size_t queued = model().exports().items().size();
        if (c.refusal) {
            EXPECT_EQ(failure("export", {{"name", "Cut"}}), *c.refusal);
            EXPECT_EQ(model().exports().items().size(), queued) << "nothing queued";
            continue;
        }
        const Json got = reply("export", {{"name", "Cut"}});
        // No number is added to the name, although an earlier round exported "Cut" too: names are
        // compared within the folder, and each round has its own.
        EXPECT_EQ(got["file"], QDir(c.folder).filePath("Cut.mp4").toStdString());
        EXPECT_TRUE(QFileInfo(c.folder).isDir()) << "the folder is made";
        EXPECT_EQ(model().exports().items().size(), queued + 1);
    }
}

TEST_F(ProjectToolsTest, ExportWithWaitWritesARealFileAndStatusReportsIt) {
    EXPECT_EQ(reply("export_status"),
              Json({{"exports", Json::array()}, {"note", "Nothing exporting, and nothing finished recently."}}));
    const Json imported = reply("import_media", {{"paths", {MediaFixtures::shared().h264().toStdString()}}});
    ASSERT_EQ(imported["imported"].size(), 1u);
    const auto asset = Uuid::parse(imported["imported"][0]["id"].get<std::string>());
    ASSERT_TRUE(asset);
    // A copy, taken before useProject puts a whole new project without assets into the model.
    const auto assets = model().project().assets;
    useProject();
    Project p = model().project();
    p.assets = assets;
    Clip v;
    v.kind = ClipKind::video;
    v.assetID = *asset;
    v.trackID = p.videoTracks[0].id;
    v.duration = 2;
    v.linkID = Uuid::random();
    Clip a = v;
    // The copy shares the id of the picture, so it needs its own. The asset and the link id stay
    // the same, which makes the two a linked pair.
    a.id = Uuid::random();
    a.kind = ClipKind::audio;
    a.trackID = p.audioTracks[0].id;
    // Replaces the solid, so the export has to decode the imported file for both picture and
    // sound.
    p.clips = std::vector<Clip>{v, a};
    setProject(p);

    // With wait, the answer comes once the export has ended. That is why the file can be examined
    // right after it, and why the measured loudness is already in the answer.
    const Json done = reply("export", {{"name", "Beach"}, {"wait", true}, {"loudness", -14}});
    EXPECT_EQ(done["status"], "done") << done.dump();
    // No preset, shape or height was given, so the project's own size is used.
    EXPECT_EQ(done["size"], "320\u00D7180");
    EXPECT_TRUE(done.contains("loudness_lufs")) << done.dump();
    const QFileInfo file(QString::fromStdString(done["file"]));
    EXPECT_TRUE(file.isFile());
    EXPECT_GT(file.size(), 0);

    const Json status = reply("export_status");
    ASSERT_EQ(status["exports"].size(), 1u);
    EXPECT_EQ(status["exports"][0]["file"], done["file"]);
    EXPECT_EQ(status["exports"][0]["status"], "done");
    // The status has to report the loudness measured by that export, the same number the waiting
    // call was given.
    EXPECT_EQ(status["exports"][0]["loudness_lufs"], done["loudness_lufs"]);
}

}  // namespace
}  // namespace qf::test
