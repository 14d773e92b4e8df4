// The project file: save and open through real files, the file's layout,
// failed reads and writes, and the small document properties.

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include "editor/editor_state.h"
#include "editor/saved_document.h"
#include "editor_fixture.h"
#include "support/file_size_limit.h"

namespace qf::test {
namespace {

// Saves and opens projects through real files in a temporary folder, and checks the bytes on disk,
// the model's state and the error text the library holds. A test queues the save panel's answer in
// presenter.savePaths before it saves, because an empty queue counts as a cancelled panel. Round
// trips usually write with one model and open with a second in another slot, so nothing carried in
// memory can hide a loss. An import error stays until it is replaced or cleared, so some tests
// reset it between attempts.
class DocumentTest : public EditorFixture {
protected:
    // A model holding two clips that use a real media file.
    EditorModel& modelWithMedia(const QString& slot = "") {
        auto& m = makeModel(slot);
        media = temp.file("media/a.mov");
        // The path has to exist for a bookmark to be made on load; the contents are never played
        // here.
        writeFile(media, "not really a movie");
        const MediaAsset a = asset(media.toStdString());
        m.mutate([&](Project& p) {
            p.assets.push_back(a);
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id,
                                   .start = 0, .duration = 3});
            // This clip names no asset. It starts where the first ends, so the project runs to 4.5
            // s.
            p.clips.push_back(videoClip(p, 3, 1.5));
        });
        return m;
    }
    QString projectPath(const QString& name = "My Film.room") {
        // The folder sits beside media, which is why the stored relative path comes out as
        // ../media/a.mov.
        QDir().mkpath(temp.file("projects"));
        return temp.file("projects/" + name);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        // A failed open is recorded but doesn't stop the test; the caller then gets empty bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    // True when every object's keys are in ascending order in the text.
    static bool keysSorted(const nlohmann::ordered_json& j) {
        if (j.is_object()) {
            std::string previous;
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                // The flag is needed because an empty first key is not greater than the empty
                // starting value of previous and would be taken for a wrong order.
                if (!first && !(previous < it.key())) return false;
                previous = it.key();
                first = false;
                if (!keysSorted(it.value())) return false;
            }
        } else if (j.is_array()) {
            for (const auto& e : j)
                if (!keysSorted(e)) return false;
        }
        return true;
    }

    QString media;
};

TEST_F(DocumentTest, SaveAsThenOpenGivesTheProjectBack) {
    auto& m = modelWithMedia();
    const QString path = projectPath();
    // Must be queued before save(), which asks the panel at once.
    presenter.savePaths.push_back(path);
    m.history().save();  // untitled: the save panel
    ASSERT_EQ(presenter.savePanelNames.size(), 1u);
    EXPECT_EQ(presenter.savePanelNames[0], "Untitled.room");
    EXPECT_EQ(m.history().fileURL(), path);
    EXPECT_FALSE(m.history().isDirty());
    EXPECT_EQ(m.history().title(), "My Film");
    EXPECT_EQ(lastSessionOf(""), path.toStdString());
    EXPECT_EQ(shell.recent.value(0), path);
    // The model keeps its own paths unstamped.
    EXPECT_FALSE(m.project().assets[0].relativePath.has_value());

    // Another slot has its own remembered session (lastSession.b), so this model starts without
    // the project and can only get it from the file.
    auto& other = makeModel("b");
    other.history().open(path);
    EXPECT_FALSE(other.library().importError().has_value());
    EXPECT_EQ(other.history().fileURL(), path);
    EXPECT_FALSE(other.history().isDirty());
    EXPECT_EQ(other.project().clips, m.project().clips);
    EXPECT_EQ(other.project().videoTracks, m.project().videoTracks);
    ASSERT_EQ(other.project().assets.size(), 1u);
    EXPECT_EQ(other.project().assets[0].path, media.toStdString());
    EXPECT_EQ(other.project().assets[0].relativePath, std::optional<std::string>("../media/a.mov"));
    EXPECT_TRUE(other.project().assets[0].bookmark.has_value());  // made on load
}

TEST_F(DocumentTest, TheFileIsPrettyPrintedWithSortedKeys) {
    auto& m = modelWithMedia();
    const QString path = projectPath();
    presenter.savePaths.push_back(path);
    m.history().saveAs();
    const QByteArray bytes = read(path);
    // ordered_json keeps the order found in the text. Plain nlohmann::json sorts keys itself, and
    // the order check would then pass for any file.
    const auto j = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.begin().key(), "project");
    EXPECT_EQ(j["version"], 1);
    EXPECT_TRUE(keysSorted(j));
    // Pins the exact layout: two spaces of indent and a space on both sides of the colon.
    EXPECT_TRUE(bytes.contains("\n  \"project\" : {\n"));
    EXPECT_EQ(j["project"]["assets"][0]["relativePath"], "../media/a.mov");
}

TEST_F(DocumentTest, MovedMediaIsFoundThroughItsRelativePath) {
    auto& m = modelWithMedia();
    const QString path = projectPath();
    presenter.savePaths.push_back(path);
    m.history().saveAs();
    // Move project and media together.
    QDir().mkpath(temp.file("moved"));
    // Both folders move, so the stored absolute path leads nowhere, while ../media/a.mov taken
    // from moved/projects still reaches moved/media/a.mov.
    ASSERT_TRUE(QDir().rename(temp.file("projects"), temp.file("moved/projects")));
    ASSERT_TRUE(QDir().rename(temp.file("media"), temp.file("moved/media")));
    auto& other = makeModel("b");
    other.history().open(temp.file("moved/projects/My Film.room"));
    ASSERT_EQ(other.project().assets.size(), 1u);
    EXPECT_EQ(other.project().assets[0].path, temp.file("moved/media/a.mov").toStdString());
}

TEST_F(DocumentTest, AnyVersionOpensButBothKeysAreRequired) {
    auto& m = makeModel();
    Project p = projectWithClips(2);
    // Version 7 differs from the 1 that saving writes, and it must open without an error.
    auto doc = SavedDocument{7, p}.toJson();
    writeFile(temp.file("seven.room"), QByteArray::fromStdString(doc.dump()));
    m.history().open(temp.file("seven.room"));
    EXPECT_FALSE(m.library().importError().has_value());
    EXPECT_EQ(m.project().clips, p.clips);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each variant starts from a copy of the good document and gets a single fault, so a refusal
    // can only come from that fault.
    auto noVersion = doc;
    noVersion.erase("version");
    auto noProject = doc;
    noProject.erase("project");
    auto badClip = doc;
    badClip["project"]["clips"][0]["start"] = "soon";
    auto hugeVersion = doc;
    hugeVersion["version"] = 1e30;
    auto unsignedVersion = doc;
    // A valid JSON integer, 18446744073709551615, but twice what a signed 64-bit value can hold,
    // so it must be refused rather than wrapped to a negative number.
    unsignedVersion["version"] = std::numeric_limits<std::uint64_t>::max();
    const Case cases[] = {
        {"no version", QByteArray::fromStdString(noVersion.dump())},
        {"no project", QByteArray::fromStdString(noProject.dump())},
        {"wrong type", QByteArray::fromStdString(badClip.dump())},
        {"not JSON", "{\"version\": 1, \"project\": "},
        {"version beyond an integer", QByteArray::fromStdString(hugeVersion.dump())},
        {"version beyond a signed integer", QByteArray::fromStdString(unsignedVersion.dump())},
    };
    for (const auto& c : cases) {
        const QString file = temp.file(QString("bad %1.room").arg(c.name));
        writeFile(file, c.bytes);
        // Cleared so that the message checked below comes from this attempt.
        m.library().setImportError(std::nullopt);
        m.history().open(file);
        EXPECT_EQ(m.library().importError(), "Couldn't open " + QFileInfo(file).fileName() + ".") << c.name;
        EXPECT_EQ(m.project().clips, p.clips) << c.name;  // untouched
    }
    // The error of the last case is still set here, but it names another file and can't satisfy
    // the check.
    m.history().open(temp.file("missing.room"));
    EXPECT_EQ(m.library().importError(), "Couldn't open missing.room.");
}

TEST_F(DocumentTest, AFailedWriteIsReportedAndLosesNothing) {
    auto& m = modelWithMedia();
    // A regular file where the project's folder should be, and a folder where
    // the project file should be: both real failures, even for root.
    writeFile(temp.file("blocker"), "a file");
    QDir().mkpath(temp.file("taken.room"));
    const Project before = m.project();
    // In both passes the document must stay untitled and dirty, and the failed path must reach
    // neither the remembered session nor the recent list.
    for (const QString& target : {temp.file("blocker/x.room"), temp.file("taken.room")}) {
        presenter.savePaths.push_back(target);
        m.history().saveAs();
        EXPECT_EQ(m.library().importError(), "Couldn't save to " + QFileInfo(target).fileName() + ".");
        EXPECT_TRUE(m.history().isDirty());
        EXPECT_FALSE(m.history().fileURL().has_value());
        EXPECT_EQ(m.project(), before);
        EXPECT_FALSE(lastSessionOf("").has_value());
        EXPECT_FALSE(m.history().recentProjects().contains(target));  // no recent project that was never written
    }
    // A later save to a good place keeps everything.
    const QString good = projectPath();
    presenter.savePaths.push_back(good);
    m.history().saveAs();
    EXPECT_FALSE(m.history().isDirty());
    EXPECT_EQ(m.history().recentProjects().value(0), good);
    auto& other = makeModel("b");
    other.history().open(good);
    EXPECT_EQ(other.project().clips, before.clips);
}

// A disk with no room for the new file: the save says so, and the file the
// project had before is still there whole, whether the user saves or the
// idle autosave writes.
TEST_F(DocumentTest, ASaveTheDiskHasNoRoomForKeepsTheFileBefore) {
    for (const bool autosave : {false, true}) {
        SCOPED_TRACE(autosave ? "the idle autosave" : "Save");
        // Made anew in each pass, so the folder listing further down sees only this pass's files.
        TempDir folder;
        auto& m = modelWithMedia(autosave ? "b" : "");
        const QString path = folder.file("My Film.room");
        presenter.savePaths.push_back(path);
        ASSERT_TRUE(m.history().saveAs());
        const QByteArray before = read(path);
        m.mutate([](Project& p) {
            std::vector<Marker> beats;
            // Forty markers make the new contents longer than the file already saved, which is
            // what pushes the write over the limit.
            for (int i = 0; i < 40; ++i) beats.push_back(Marker{.time = 0.5 * i, .name = "beat"});
            p.markers = CowVector<Marker>(std::move(beats));
        });
        {
            // The limit is the size of the saved file: the old contents would fit, the longer ones
            // don't. It must end with this block, because the save further down needs room.
            FileSizeLimit full(static_cast<rlim_t>(before.size()));
            if (autosave) {
                clock.advance(3);
                // The autosave writes in the background, so it has to finish while the limit still
                // holds. Waiting after the block could let the write succeed.
                settle(m);
            } else {
                EXPECT_FALSE(m.history().save());
                EXPECT_EQ(m.library().importError(), "Couldn't save to My Film.room.");
            }
        }
        EXPECT_TRUE(read(path) == before) << "the file before was replaced";
        EXPECT_TRUE(m.history().isDirty());
        // Hidden files are listed too, so a half-written temporary file with a dot name would show
        // up as a leftover.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"My Film.room"});
        // With room again, the edit is written.
        EXPECT_TRUE(m.history().save());
        const auto markers = SavedDocument::decode(read(path)).project.markers;
        EXPECT_EQ(markers ? markers->size() : 0u, 40u);
    }
}

TEST_F(DocumentTest, CancellingTheSavePanelKeepsTheDocumentUntitledAndDirty) {
    auto& m = modelWithMedia();
    // No answer is queued, so the scripted panel returns nothing, just as a cancelled one does.
    m.history().save();
    EXPECT_FALSE(m.history().fileURL().has_value());
    EXPECT_TRUE(m.history().isDirty());
}

TEST_F(DocumentTest, OpeningEmptiesHistoryAndSelectionAndLeavesTheDocumentClean) {
    auto& m = modelWithMedia();
    const QString path = projectPath();
    presenter.savePaths.push_back(path);
    m.history().saveAs();
    // Leaves an unsaved third clip and an undo step, so the checks after opening have something to
    // lose. No alert answer is queued, and a question about unsaved changes would fail the test.
    addClip(m);
    m.state().setSelection({m.project().clips[0].id});
    m.state().setMediaSelection({m.project().assets[0].id});
    m.transport().seek(2);
    m.history().open(path);
    EXPECT_FALSE(m.history().canUndo());
    EXPECT_FALSE(m.history().canRedo());
    EXPECT_TRUE(m.state().selection().empty());
    EXPECT_TRUE(m.state().mediaSelection().empty());
    EXPECT_EQ(m.transport().playhead(), 0);
    EXPECT_FALSE(m.history().isDirty());
    // Back to the two clips on disk; the third was never saved.
    EXPECT_EQ(m.project().clips.size(), 2u);
}

TEST_F(DocumentTest, LoadingKeepsExistingBookmarks) {
    auto& m = makeModel();
    writeFile(temp.file("b.mov"), "x");
    MediaAsset with = asset(temp.str("b.mov"));
    with.bookmark = json::Bytes{{1, 2, 3}};
    // Same path as the asset before it, so the stored bookmark is the only difference: that one
    // must keep its bytes, this one gets a new bookmark.
    MediaAsset without = asset(temp.str("b.mov"));
    MediaAsset gone = asset(temp.str("gone.mov"));
    Project p;
    p.assets = std::vector<MediaAsset>{with, without, gone};
    m.history().load(p, std::nullopt, false);
    EXPECT_EQ(m.project().assets[0].bookmark, with.bookmark);
    EXPECT_TRUE(m.project().assets[1].bookmark.has_value());
    EXPECT_FALSE(m.project().assets[2].bookmark.has_value());  // no file, no bookmark
}

TEST_F(DocumentTest, DroppedFilesAreOpenedOrImported) {
    auto& m = makeModel();
    // The ending is matched without regard to case, and .gatepak counts as a document too.
    // Documents go to the shell one by one, in the order given, while the media files are gathered
    // into one import.
    m.handleOpen({"/p/one.room", "/m/a.mov", "/p/two.ROOM", "/m/b.wav", "/p/old.gatepak", "/m/c.png"});
    EXPECT_EQ(shell.opened, (QStringList{"/p/one.room", "/p/two.ROOM", "/p/old.gatepak"}));
    EXPECT_EQ(m.library().importCount(), 1);  // one import for the three media files
    EXPECT_EQ(shell.activations, 1);
    clock.runDue();
    EXPECT_EQ(m.library().importCount(), 3);  // one step per file now, imported off the main thread
    QElapsedTimer waited;
    waited.start();
    // The results come back through the event loop, so the test has to keep it turning. After 180
    // s it gives up, and the next check fails instead of the test hanging.
    while (m.library().importCount() > 0 && waited.elapsed() < 180000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(m.library().importCount(), 0);
    ASSERT_TRUE(m.library().importError());
    EXPECT_TRUE(m.library().importError()->startsWith("Couldn't import a.mov, b.wav, c.png."));
    // An empty list must not raise the count, since no file would ever finish and lower it again.
    m.library().importFiles({}, true);
    EXPECT_EQ(m.library().importCount(), 0);
}

TEST_F(DocumentTest, TitleBlankAndOpenPathFollowTheRestoreState) {
    // The key ends in the slot's name and must be set before the model is made. Nothing has been
    // opened yet, so title and path below come from this remembered value alone.
    defaults->set("lastSession.w", "/somewhere/My Film.room");
    auto& waiting = makeModel("w", true);  // a background tab restores when woken
    EXPECT_EQ(waiting.history().title(), "My Film");
    EXPECT_FALSE(waiting.history().isBlank());
    EXPECT_EQ(waiting.history().openPath(), "/somewhere/My Film.room");

    auto& fresh = makeModel("f", false, {"test", "--open"});
    EXPECT_EQ(fresh.history().title(), "Untitled");
    EXPECT_TRUE(fresh.history().isBlank());
    EXPECT_FALSE(fresh.history().openPath().has_value());
    // A media folder alone, without clips or assets, is enough for the project to count as no
    // longer blank.
    fresh.mutate([](Project& p) { p.folders = CowVector<MediaFolder>{MediaFolder{.path = "/m"}}; });
    EXPECT_FALSE(fresh.history().isBlank());
}

// Something that only looks like a project file: a named pipe would hold the
// window until some program wrote into it, a folder has nothing to read.
// Both are refused at once, as any unreadable file is.
TEST_F(DocumentTest, APipeOrFolderNamedLikeAProjectIsRefusedAtOnce) {
    auto& m = makeModel();
    const Project p = projectWithClips(2);
    const std::string valid = SavedDocument{1, p}.toJson().dump();
    const QString pipe = temp.file("Pipe.room");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QDir().mkpath(temp.file("Folder.room"));

    // Should the reader wait on the pipe, a writer hands it a whole project,
    // so the wait ends and shows up as a project that was opened.
    std::atomic<bool> done = false;
    std::thread writer([&] {
        while (!done) {
            // Opening a pipe for writing without blocking fails as long as nobody reads from it.
            // The loop therefore keeps trying until a reader appears or the test says it is done.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) {
                std::this_thread::yield();
                continue;
            }
            const ssize_t written = ::write(fd, valid.data(), valid.size());
            (void)written;
            ::close(fd);
            return;
        }
    });
    m.history().open(pipe);
    // Set before the join: when the pipe is refused no reader ever comes, and only this flag ends
    // the writer's loop.
    done = true;
    writer.join();
    EXPECT_EQ(m.library().importError(), QString("Couldn't open Pipe.room."));
    // Had the reader waited, the two clips handed over by the writer would be here.
    EXPECT_TRUE(m.project().clips.empty());
    EXPECT_FALSE(m.history().fileURL().has_value());

    m.library().setImportError(std::nullopt);
    m.history().open(temp.file("Folder.room"));
    EXPECT_EQ(m.library().importError(), QString("Couldn't open Folder.room."));
    // The writer is gone by now, so a reader that waited for one would hang here.
    EXPECT_FALSE(readWholeFile(pipe).has_value());

    // A link to a real project file still opens.
    writeFile(temp.file("Real.room"), QByteArray::fromStdString(valid));
    // The refusal must go by what the link points to, not by the link itself.
    ASSERT_TRUE(QFile::link(temp.file("Real.room"), temp.file("Link.room")));
    m.library().setImportError(std::nullopt);
    m.history().open(temp.file("Link.room"));
    EXPECT_FALSE(m.library().importError().has_value());
    EXPECT_EQ(m.project().clips, p.clips);
}

TEST_F(DocumentTest, OpenRecentReportsAMissingFile) {
    auto& m = makeModel();
    m.history().openRecent("/nowhere/Gone.room");
    EXPECT_EQ(m.library().importError(),
              QString::fromUtf8("“Gone.room” can't be found. It may have been moved or deleted."));
    // A missing file is reported without being handed to the shell.
    EXPECT_TRUE(shell.opened.isEmpty());
    // This is no valid project, yet its path is passed on: openRecent only needs the file to
    // exist, and the recording shell merely notes the path.
    writeFile(temp.file("Here.room"), "{}");
    m.history().openRecent(temp.file("Here.room"));
    EXPECT_EQ(shell.opened, QStringList{temp.file("Here.room")});
}

}  // namespace
}  // namespace qf::test
