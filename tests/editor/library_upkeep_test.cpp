// The library kept true to the disk, on real folders with real media:
// rescans that follow moved folders and files, adopt replacements, drop
// vanished files and import new ones; missing media and relinking; reloading
// changed files once they settle; and files promised by other apps.

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor_fixture.h"
#include "media/held_media.h"
#include "media/media_store.h"
#include "media/promised_files.h"
#include "platform/core/worker_pool.h"
#include "source/gate/blocking_work.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

// Runs the upkeep on real files below the test's temporary folder. Time has two sources here: the
// model's clock moves when a test advances it, while imports and scans take real time on worker
// threads. The helpers therefore turn the event loop until a condition holds instead of sleeping
// for a fixed time.
class LibraryUpkeepTest : public EditorFixture {
protected:
    // Sends files received from other apps to a folder below the temporary one, which is why the
    // drop tests look for them under "held". The setting is static and outlives the fixture, so
    // the destructor has to take it back.
    LibraryUpkeepTest() { HeldMedia::setFolderForTests(temp.str("held")); }
    ~LibraryUpkeepTest() override {
        // Media work the models started (waveform files, imports) ends before
        // the temporary folder goes.
        models.clear();
        for (int round = 0; round < 3; ++round) {  // one queue's work may start the other's
            backgroundWork().waitForIdle();
            BlockingWork::queue().waitForIdle();
            QCoreApplication::processEvents();
        }
        // Cleared after the queues are idle, so that work still ending sees the temporary folder
        // to the last.
        HeldMedia::setFolderForTests(std::nullopt);
    }

    // Runs the clock's due work and the event loop until `done` holds.
    bool waitFor(const std::function<bool()>& done, double seconds = 60) {
        // Measured in real time, because the model's clock stands still unless a test moves it.
        // `done` is called once per turn and may act as well as ask: some tests advance the clock
        // inside it.
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > seconds * 1000) return false;
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    }
    // Puts a copy of a fixture at a path below the temporary folder, making the folders on the
    // way. An existing file is removed first because QFile::copy() does not overwrite. A failed
    // ASSERT leaves this helper only, and the calling test goes on.
    void place(const QString& fixture, const QString& name) {
        QDir().mkpath(QFileInfo(temp.file(name)).absolutePath());
        QFile::remove(temp.file(name));
        ASSERT_TRUE(QFile::copy(fixture, temp.file(name))) << name.toStdString();
    }
    // Renames a file or a whole folder. The files themselves stay the same ones, so bookmarks
    // taken at import can follow them, unlike a copy followed by a deletion.
    void move(const QString& from, const QString& to) {
        QDir().mkpath(QFileInfo(temp.file(to)).absolutePath());
        ASSERT_TRUE(QDir().rename(temp.file(from), temp.file(to))) << from.toStdString();
    }
    // Returns what the completion handed over. An import that brings in nothing still completes,
    // with an empty list, so the flag and not the list tells when it has ended.
    std::vector<MediaAsset> import(EditorModel& m, const QStringList& paths) {
        bool done = false;
        std::vector<MediaAsset> got;
        m.library().importFiles(paths, false, [&](std::vector<MediaAsset> a) {
            got = std::move(a);
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; })) << "the import never ended";
        return got;
    }
    // Waits for the completion and for the import count to reach zero, since a sync can start
    // imports of new files. Checks made after the completion alone might run too early.
    void sync(EditorModel& m) {
        bool done = false;
        m.library().syncFolders([&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done && m.library().importCount() == 0; })) << "the sync never ended";
    }
    // Looks up the current state of an asset by its id. The lists returned by import() are copies
    // from that moment and do not show later changes of path, name or duration. A missing asset
    // throws, which fails the test; use has() where it may be gone.
    static const MediaAsset& assetOf(EditorModel& m, const Uuid& id) {
        for (const MediaAsset& a : m.project().assets)
            if (a.id == id) return a;
        throw std::runtime_error("no such asset");
    }
    static bool has(EditorModel& m, const Uuid& id) {
        return std::any_of(m.project().assets.begin(), m.project().assets.end(),
                           [&id](const MediaAsset& a) { return a.id == id; });
    }
    // A clip of the asset's whole length on V1, as one undo step.
    static void useInClip(EditorModel& m, const MediaAsset& a) {
        // The clip starts at the project's present end, so the first goes to 0 and a further one
        // follows without overlapping. This adds one entry to the undo stack, which the step
        // counts in the tests include.
        m.mutate([&a](Project& p) {
            p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id,
                                   .start = p.duration(), .duration = a.duration});
        });
    }
    MediaFixtures& media = MediaFixtures::shared();
};

// ---- rescanning linked folders ----------------------------------------------------------------

TEST_F(LibraryUpkeepTest, ALinkedFolderMovedAndRenamedIsFollowed) {
    // One file lies directly in the linked folder and one in a subfolder, so the move has to carry
    // through to deeper paths too.
    place(media.h264(), "Shoot/a.mp4");
    place(media.silentMovie(), "Shoot/day 2/b.mp4");
    EditorModel& m = makeModel();
    const auto assets = import(m, {temp.file("Shoot")});
    ASSERT_EQ(assets.size(), 2u);
    Project hidden = m.project();
    // No such file exists on disk, so its path can't be found by looking. It has to be rewritten
    // by swapping the folder's old prefix for the new one.
    hidden.hiddenMedia = CowVector<std::string>{temp.str("Shoot/day 2/removed.mp4")};
    // Assigned without a step, so that the empty undo stack checked at the end speaks for the sync
    // alone.
    EditorModelTestAccess::assign(m, hidden);
    m.state().setMediaFolder(temp.str("Shoot/day 2"));

    // Both the parent folder and the folder's own name change, and the old path no longer exists.
    move("Shoot", "Archive/Shoot 2024");
    sync(m);
    const std::string moved = temp.str("Archive/Shoot 2024");
    ASSERT_TRUE(m.project().folders);
    EXPECT_EQ((*m.project().folders)[0].path, moved);
    EXPECT_EQ(assetOf(m, assets[0].id).path, moved + "/a.mp4");
    EXPECT_EQ(assetOf(m, assets[1].id).path, moved + "/day 2/b.mp4");
    EXPECT_EQ((*m.project().hiddenMedia)[0], moved + "/day 2/removed.mp4");
    EXPECT_EQ(m.project().assets.size(), 2u) << "nothing dropped, nothing imported twice";
    EXPECT_TRUE(m.library().missingAssets().empty());
    for (const MediaAsset& a : assets) EXPECT_FALSE(m.library().media().isOffline(assetOf(m, a.id))) << "reopened";
    EXPECT_FALSE(m.state().mediaFolder()) << "the shown folder's old path left the tree";
    EXPECT_TRUE(m.history().undoStack().empty()) << "following the disk is no undo step";
    EXPECT_TRUE(m.history().isDirty());
}

TEST_F(LibraryUpkeepTest, ARenamedFileIsFollowedAndTakesItsNewNameUnlessTheUserNamedIt) {
    place(media.h264(), "Shoot/a.mp4");
    place(media.h264(), "Shoot/b.mp4");
    EditorModel& m = makeModel();
    const auto assets = import(m, {temp.file("Shoot")});
    ASSERT_EQ(assets.size(), 2u);
    Project named = m.project();
    // A name that differs from the file's stem counts as the user's own. The first asset is still
    // called "a" like its file, so it takes the new stem, while "Interview" stays.
    named.assets.at(1).name = "Interview";
    EditorModelTestAccess::assign(m, named);

    move("Shoot/a.mp4", "Shoot/a take 2.mp4");
    move("Shoot/b.mp4", "Shoot/b take 2.mp4");
    sync(m);
    EXPECT_EQ(assetOf(m, assets[0].id).path, temp.str("Shoot/a take 2.mp4"));
    EXPECT_EQ(assetOf(m, assets[0].id).name, "a take 2");
    EXPECT_EQ(assetOf(m, assets[1].id).path, temp.str("Shoot/b take 2.mp4"));
    EXPECT_EQ(assetOf(m, assets[1].id).name, "Interview");
    EXPECT_EQ(m.project().assets.size(), 2u);
}

TEST_F(LibraryUpkeepTest, AFileReplacedByASameStemFileIsAdoptedAndItsClipsFitted) {
    place(media.h264(), "Shoot/clip.mov");  // 2 s
    EditorModel& m = makeModel();
    const auto assets = import(m, {temp.file("Shoot")});
    ASSERT_EQ(assets.size(), 1u);
    useInClip(m, assets[0]);
    // Kept to compare with after the undo; the clip covers the whole file, about 2 s.
    const double before = m.project().clips[0].duration;

    QFile::remove(temp.file("Shoot/clip.mov"));
    // The newcomer differs in extension and in upper and lower case, so the match rests on the
    // stem without regard to case. It is also shorter, which leaves the clip 1 s too long until it
    // is fitted.
    place(media.silentMovie(), "Shoot/Clip.MP4");  // 1 s
    sync(m);
    ASSERT_EQ(m.project().assets.size(), 1u) << "adopted, not imported as a new item";
    const MediaAsset& adopted = assetOf(m, assets[0].id);
    EXPECT_EQ(adopted.path, temp.str("Shoot/Clip.MP4"));
    EXPECT_NEAR(adopted.duration, 1, 0.05);
    EXPECT_NEAR(m.project().clips[0].duration, adopted.duration, 1e-6) << "the clip no longer runs past the media";
    // The first step is the clip, the second its shortening from 2 s to 1 s.
    ASSERT_EQ(m.history().undoStack().size(), 2u) << "the fitting is one undo step";
    m.history().undo();
    // Undo gives the clip its old length back, but the asset keeps the new path: the old file is
    // gone, and a step that pointed to it again would show missing media.
    EXPECT_EQ(m.project().clips[0].duration, before);
    EXPECT_EQ(assetOf(m, assets[0].id).path, temp.str("Shoot/Clip.MP4")) << "the step before already has the new media";
}

TEST_F(LibraryUpkeepTest, TwoPossibleReplacementsAdoptNothing) {
    place(media.h264(), "Shoot/clip.mov");
    EditorModel& m = makeModel();
    const auto assets = import(m, {temp.file("Shoot")});
    // The clip keeps the vanished asset in the library; an unused one would be dropped. The three
    // assets at the end are this one, still at its old path, and the two newcomers.
    useInClip(m, assets[0]);
    QFile::remove(temp.file("Shoot/clip.mov"));
    place(media.silentMovie(), "Shoot/clip.mp4");
    // Two files now share the stem of the vanished one, and nothing tells which of them replaces
    // it.
    place(media.silentMovie(), "Shoot/clip.m4v");
    sync(m);
    EXPECT_EQ(assetOf(m, assets[0].id).path, temp.str("Shoot/clip.mov"));
    EXPECT_EQ(m.project().assets.size(), 3u) << "both newcomers are imported as new files";
}

TEST_F(LibraryUpkeepTest, AVanishedUnusedFileIsDroppedAndAUsedOneShownMissing) {
    place(media.h264(), "Shoot/day/unused.mp4");
    place(media.h264(), "Shoot/used.mp4");
    place(media.h264(), "Loose/loose.mp4");
    EditorModel& m = makeModel();
    const auto assets = import(m, {temp.file("Shoot"), temp.file("Loose/loose.mp4")});
    ASSERT_EQ(assets.size(), 3u);
    // The results follow the order of the scan, with the contents of the subfolder "day" before
    // the file beside it, and then the file named separately.
    const Uuid unused = assets[0].id, used = assets[1].id, loose = assets[2].id;
    useInClip(m, assetOf(m, used));
    m.state().setMediaSelection({unused, used});
    m.state().setMediaFolder(temp.str("Shoot/day"));

    // All three files go at once, and each meets a different rule: unused in a linked folder, used
    // in a linked folder, and unused outside any linked folder.
    for (const char* f : {"Shoot/day/unused.mp4", "Shoot/used.mp4", "Loose/loose.mp4"}) QFile::remove(temp.file(f));
    sync(m);
    EXPECT_FALSE(has(m, unused));
    EXPECT_TRUE(m.library().droppedFromDisk().contains(unused));
    // A dropped asset leaves the selection too, while the missing one stays selected.
    EXPECT_EQ(m.state().mediaSelection(), std::set<Uuid>{used});
    EXPECT_EQ(m.state().mediaFolder(), temp.str("Shoot")) << "the shown folder walks up to one that still exists";
    ASSERT_TRUE(has(m, used));
    ASSERT_TRUE(has(m, loose)) << "a file outside every linked folder is never dropped";
    std::set<Uuid> missing;
    for (const MediaAsset& a : m.library().missingAssets()) missing.insert(a.id);
    EXPECT_EQ(missing, (std::set<Uuid>{used, loose}));

    // The snapshot of this step was taken while the unused asset was still in the library. It
    // stays out because the asset is remembered as dropped from disk.
    m.history().undo();  // the clip's step
    EXPECT_FALSE(has(m, unused)) << "undo does not bring a vanished file back";
}

TEST_F(LibraryUpkeepTest, NewFilesAreImportedOnceAndRemovedOnesStayOut) {
    place(media.h264(), "Shoot/a.mp4");
    EditorModel& m = makeModel();
    import(m, {temp.file("Shoot")});
    Project hidden = m.project();
    // One entry names a file and the other a folder, which covers everything inside it:
    // "gone/inside.mp4" has no entry of its own but must stay out.
    hidden.hiddenMedia = CowVector<std::string>{temp.str("Shoot/removed.mp4"), temp.str("Shoot/gone")};
    EditorModelTestAccess::assign(m, hidden);
    place(media.h264(), "Shoot/new.mp4");
    place(media.h264(), "Shoot/removed.mp4");
    place(media.h264(), "Shoot/gone/inside.mp4");
    sync(m);
    // The second sync finds the same files again and must not import "new.mp4" twice.
    sync(m);
    std::vector<std::string> paths;
    for (const MediaAsset& a : m.project().assets) paths.push_back(a.path);
    EXPECT_EQ(paths, (std::vector<std::string>{temp.str("Shoot/a.mp4"), temp.str("Shoot/new.mp4")}));
}

TEST_F(LibraryUpkeepTest, ASecondSyncWhileOneRunsReturnsAtOnce) {
    EditorModel& m = makeModel();
    bool first = false, second = false;
    m.library().syncFolders([&] { first = true; });
    m.library().syncFolders([&] { second = true; });
    // Checked before the event loop turns: the second call reports back before it returns, while
    // the first is still under way.
    EXPECT_TRUE(second);
    EXPECT_FALSE(first);
    EXPECT_TRUE(waitFor([&] { return first; }));
    EXPECT_FALSE(m.library().syncingFolders());
}

// ---- files another program is still writing ------------------------------------------------------

// Writes a file the way a slow copy or a running encoder does: the first half
// at once, then a little at a time, and the rest once told to finish.
class SlowCopy {
public:
    // The whole source is read into memory first, and the thread is started last, when everything
    // it uses is ready. From then on the bytes and the output file belong to the thread until it
    // is joined. EXPECT is used because ASSERT doesn't work in a constructor.
    SlowCopy(const QString& from, const QString& to) {
        QFile in(from);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << from.toStdString();
        bytes_ = in.readAll();
        QDir().mkpath(QFileInfo(to).absolutePath());
        out_.setFileName(to);
        EXPECT_TRUE(out_.open(QIODevice::WriteOnly)) << to.toStdString();
        writer_ = std::thread([this] {
            qsizetype at = bytes_.size() / 2;
            out_.write(bytes_.left(at));
            out_.flush();
            // Left alone, the file would complete by itself in time. With 128 KB, half is written
            // at once and the other 64 KB go out in 64-byte pieces 20 ms apart, about 20 s. The
            // checks made during the copy have to fit into that time.
            while (!finish_ && at + 64 < bytes_.size()) {
                out_.write(bytes_.mid(at, 64));
                out_.flush();
                at += 64;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Writes whatever is left, whether the loop was told to finish or ran to the last
            // piece, so the copy is complete in both cases.
            out_.write(bytes_.mid(at));
            out_.close();
        });
    }
    ~SlowCopy() { finish(); }
    // Returns once the file is whole and closed. It can be called again, since a joined thread is
    // no longer joinable; the destructor relies on that, and destroying a thread still joinable
    // would end the program.
    void finish() {
        finish_ = true;
        if (writer_.joinable()) writer_.join();
    }

private:
    QByteArray bytes_;
    QFile out_;
    // Atomic because the test's thread sets it while the writer reads it.
    std::atomic<bool> finish_ = false;
    std::thread writer_;
};

TEST_F(LibraryUpkeepTest, FilesStillBeingWrittenComeInOnlyOnceWhole) {
    place(media.h264(), "Shoot/a.mp4");
    // An MP4 with its index at the end, as ffmpeg and most recorders write
    // it, reads as nothing until it is whole; a Matroska file reads as a
    // shorter movie.
    const QStringList pattern{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=6", "-c:v", "libx264",
                              "-pix_fmt", "yuv420p", "-g", "30"};
    const QString indexLast = media.make("six-seconds.mp4", pattern);
    const QString matroska = media.make("six-seconds.mkv", pattern);
    EditorModel& m = makeModel();
    import(m, {temp.file("Shoot")});
    {
        // Both copies run until the end of this block, where their destructors write the rest.
        // Checks that need half-written files must stay inside it.
        SlowCopy mp4(indexLast, temp.file("Shoot/recording.mp4"));
        SlowCopy mkv(matroska, temp.file("Shoot/day 2/stream.mkv"));
        sync(m);
        ASSERT_EQ(m.project().assets.size(), 1u) << "nothing half written is imported";
        EXPECT_FALSE(m.library().importError()) << "and nothing is reported as failed";
        // The list is sorted by path, so the file in "day 2" comes first although its copy was
        // started second.
        EXPECT_EQ(m.library().arrivingFiles(),
                  (std::vector<std::string>{temp.str("Shoot/day 2/stream.mkv"), temp.str("Shoot/recording.mp4")}));
        sync(m);
        EXPECT_EQ(m.project().assets.size(), 1u) << "a second sync leaves them to the watch";
    }
    // Written whole: each comes in once it has held still.
    ASSERT_TRUE(waitFor([&] {
        // Each turn of the wait moves the model's clock by one interval, so the watch looks at the
        // files again and again until they have held still.
        clock.advance(LibraryUpkeep::kReloadInterval);
        return m.project().assets.size() == 3 && m.library().importCount() == 0;
    }));
    for (const MediaAsset& a : m.project().assets) {
        if (a.path == temp.str("Shoot/a.mp4")) continue;
        // The length shows that the Matroska file was read after it was complete; read too early,
        // it would have come in as a shorter movie.
        EXPECT_NEAR(a.duration, 6, 0.1) << a.path;
    }
    EXPECT_FALSE(m.library().importError());
    EXPECT_TRUE(m.library().arrivingFiles().empty());
    sync(m);
    EXPECT_EQ(m.project().assets.size(), 3u) << "imported once";
}

TEST_F(LibraryUpkeepTest, AFolderLinkedWhileACopyIntoItRunsImportsEachFileOnceWhole) {
    const QStringList pattern{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=6", "-c:v", "libx264",
                              "-pix_fmt", "yuv420p", "-g", "30"};
    const QString indexLast = media.make("six-seconds.mp4", pattern);
    const QString matroska = media.make("six-seconds.mkv", pattern);
    place(media.h264(), "Card/a.mp4");
    // Written long ago, as on a camera card: no need to look at it twice.
    const QByteArray old = temp.file("Card/a.mp4").toLocal8Bit();
    // The two entries are the access time and the modification time. Setting them back lets this
    // file come in with the first import, while one written just now might be held back.
    const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, old.constData(), times, 0), 0);
    EditorModel& m = makeModel();
    {
        SlowCopy mkv(matroska, temp.file("Card/stream.mkv"));
        SlowCopy mp4(indexLast, temp.file("Card/day 2/recording.mp4"));
        const auto got = import(m, {temp.file("Card")});
        // The import completes without waiting for the two copies: it returns the one file that is
        // ready and leaves the others to the watch.
        ASSERT_EQ(got.size(), 1u) << "nothing half written is imported";
        EXPECT_EQ(got[0].path, temp.str("Card/a.mp4"));
        EXPECT_FALSE(m.library().importError()) << "and nothing is reported as failed";
        ASSERT_TRUE(m.project().folders && m.project().folders->size() == 1u);
        EXPECT_EQ(m.library().arrivingFiles(),
                  (std::vector<std::string>{temp.str("Card/day 2/recording.mp4"), temp.str("Card/stream.mkv")}));
    }
    ASSERT_TRUE(waitFor([&] {
        clock.advance(LibraryUpkeep::kReloadInterval);
        return m.project().assets.size() == 3 && m.library().importCount() == 0;
    }));
    for (const MediaAsset& a : m.project().assets) {
        if (a.path == temp.str("Card/a.mp4")) continue;
        // A file taken in halfway would show fewer than 6 seconds here.
        EXPECT_NEAR(a.duration, 6, 0.1) << a.path << " read whole";
    }
    EXPECT_FALSE(m.library().importError());

    // A folder holding nothing but a file being written stays linked meanwhile.
    {
        // The copy creates the folder, which holds no other file. A folder without media would be
        // reported and unlinked, so the file being written has to count as media to come.
        SlowCopy only(matroska, temp.file("Live/stream.mkv"));
        EXPECT_TRUE(import(m, {temp.file("Live")}).empty());
        EXPECT_FALSE(m.library().importError()) << "not reported as a folder without media";
        ASSERT_TRUE(m.project().folders);
        // Card and Live are both linked, though nothing from Live is in the library yet.
        EXPECT_EQ(m.project().folders->size(), 2u);
    }
    ASSERT_TRUE(waitFor([&] {
        clock.advance(LibraryUpkeep::kReloadInterval);
        return m.project().assets.size() == 4 && m.library().importCount() == 0;
    }));
    // The order of arrival is kept, so the file that came in last stands at index 3.
    EXPECT_EQ(m.project().assets[3].path, temp.str("Live/stream.mkv"));
    EXPECT_NEAR(m.project().assets[3].duration, 6, 0.1);
}

TEST_F(LibraryUpkeepTest, AFileThatFailedIsTriedAgainOnceItChanges) {
    place(media.h264(), "Shoot/a.mp4");
    const QString whole = media.make("six-seconds.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=6",
                                                         "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "30"});
    // Cut to 40 percent of its size, the file lacks the index at its end and can't be read. Unlike
    // a slow copy it no longer changes, so it is reported as failed instead of being waited for.
    place(media.cut("six-seconds-cut.mp4", whole, QFileInfo(whole).size() * 4 / 10), "Shoot/b.mp4");
    EditorModel& m = makeModel();
    import(m, {temp.file("Shoot")});
    ASSERT_EQ(m.project().assets.size(), 1u);
    ASSERT_TRUE(m.library().importError());
    EXPECT_TRUE(m.library().importError()->contains("b.mp4"));
    // Cleared so that a message seen after the next sync can come from that sync alone.
    m.library().setImportError(std::nullopt);
    sync(m);
    EXPECT_EQ(m.project().assets.size(), 1u);
    EXPECT_FALSE(m.library().importError()) << "a file unchanged since it failed is not tried again";

    // The whole file replaces the cut one under the same path. The failure was remembered for the
    // file as it was then, so the change allows another attempt.
    place(whole, "Shoot/b.mp4");  // the rest of it arrived
    sync(m);
    ASSERT_EQ(m.project().assets.size(), 2u);
    EXPECT_NEAR(m.project().assets[1].duration, 6, 0.1);
    EXPECT_FALSE(m.library().importError());
}

TEST_F(LibraryUpkeepTest, AFileThatCouldNotBeReadComesInOnceItCan) {
    // The superuser can read a file whatever its mode, so the import would succeed and there would
    // be no failure to recover from.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    place(media.h264(), "Shoot/a.mp4");
    place(media.h264(), "Shoot/locked.mp4");
    ASSERT_EQ(::chmod(temp.str("Shoot/locked.mp4").c_str(), 0), 0);
    EditorModel& m = makeModel();
    import(m, {temp.file("Shoot")});
    ASSERT_EQ(m.project().assets.size(), 1u);
    ASSERT_TRUE(m.library().importError());
    EXPECT_TRUE(m.library().importError()->contains("locked.mp4"));

    // Changing the mode leaves the size and the modification time as they were. A retry that went
    // by these two alone would take the file for unchanged and leave it out.
    ASSERT_EQ(::chmod(temp.str("Shoot/locked.mp4").c_str(), 0644), 0);  // its contents unchanged
    sync(m);
    ASSERT_EQ(m.project().assets.size(), 2u);
    EXPECT_EQ(m.project().assets[1].path, temp.str("Shoot/locked.mp4"));
}

// ---- missing media and relinking ----------------------------------------------------------------

TEST_F(LibraryUpkeepTest, TheOfferAfterOpeningNamesTheMissingFileOrFolder) {
    {
        EditorModel& m = makeModel();
        Project p;
        // This file lies in no linked folder, so it is listed as missing by its own name and needs
        // no clip to stay in the library.
        p.assets.push_back(MediaAsset{.path = temp.str("Gone/b.mov"), .name = "b"});
        presenter.alertAnswers = {kSecondButton};
        m.history().load(p, std::nullopt, true);
        ASSERT_TRUE(waitFor([&] { return !presenter.alerts.empty(); }));
        EXPECT_EQ(presenter.alerts[0].message, "1 media file is missing");
        EXPECT_EQ(presenter.alerts[0].text, "b.mov\n\nLocate one and any others in the same folder are found too.");
        EXPECT_EQ(presenter.alerts[0].buttons, (QStringList{"Locate\u2026", "Not Now"}));
        EXPECT_TRUE(presenter.locateMessages.empty()) << "Not Now ends the flow";
    }
    {
        EditorModel& m = makeModel("second");
        Project p;
        p.folders = CowVector<MediaFolder>{MediaFolder{.path = temp.str("Shoot")}};
        p.assets.push_back(MediaAsset{.path = temp.str("Shoot/a.mov"), .name = "a"});
        // The asset lies in a linked folder, where a vanished file that nothing uses is dropped.
        // The clip keeps it in the library, so it can be reported.
        p.clips.push_back(Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = p.assets[0].id,
                               .duration = 1});
        // Both models share the presenter, so the first model's alert has to go before alerts[0]
        // can mean the second one's.
        presenter.alerts.clear();
        presenter.alertAnswers = {kSecondButton};
        m.history().load(p, std::nullopt, true);
        ASSERT_TRUE(waitFor([&] { return !presenter.alerts.empty(); }));
        EXPECT_EQ(presenter.alerts[0].message, "The folder \u201CShoot\u201D is missing");
        EXPECT_EQ(presenter.alerts[0].text,
                  "1 item in it can't be found. Locate the folder and everything in it is found again.");
    }
}

TEST_F(LibraryUpkeepTest, ARefusedFileIsNamedInTheMessageAndUndoStays) {
    place(media.h264(), "Gone/b.mov");
    place(media.soundOnly(), "Other/a.mov");  // sound cannot stand in for a movie
    EditorModel& m = makeModel();
    const auto assets = import(m, {temp.file("Gone/b.mov")});
    useInClip(m, assets[0]);
    QFile::remove(temp.file("Gone/b.mov"));
    // The answer the test gives in place of the user when the panel asks for the file.
    presenter.locatePaths = {temp.file("Other/a.mov")};
    m.library().locate(assets[0].id, true);
    ASSERT_TRUE(waitFor([&] { return m.library().importError().has_value(); }));
    EXPECT_EQ(*m.library().importError(), "\u201Ca.mov\u201D can't be used in place of \u201Cb.mov\u201D.");
    EXPECT_EQ(presenter.locateMessages, std::vector<QString>{"Locate \u201Cb.mov\u201D"});
    // The one step left is the clip. A refused file must not clear the history the way an accepted
    // one does.
    EXPECT_EQ(m.history().undoStack().size(), 1u);
    EXPECT_EQ(assetOf(m, assets[0].id).path, temp.str("Gone/b.mov"));
}

TEST_F(LibraryUpkeepTest, LocatingOneFileFindsItsFolderAndTheMissingFilesBesideIt) {
    place(media.h264(), "Shoot/day 1/a.mp4");
    place(media.h264(), "Shoot/day 1/b.mp4");
    place(media.h264(), "Loose/c.mp4");
    place(media.silentMovie(), "Loose/d.mp4");
    EditorModel& m = makeModel();
    const auto assets = import(m, {temp.file("Shoot"), temp.file("Loose/c.mp4"), temp.file("Loose/d.mp4")});
    ASSERT_EQ(assets.size(), 4u);
    useInClip(m, assets[0]);
    move("Shoot", "Disk B/Shoot");
    move("Loose", "Disk B/Loose");
    // Bookmarks would follow these moves; the flow under test is the user's.
    Project p = m.project();
    // Both the assets and the linked folder lose their bookmarks; either kind left in place could
    // find the moved files without the user.
    p.assets.mutateEach([](MediaAsset& a) { a.bookmark.reset(); });
    p.folders->mutateEach([](MediaFolder& f) { f.bookmark.reset(); });
    EditorModelTestAccess::assign(m, p);

    // The offer's flow: each located file brings back the panel for the next
    // file still missing.
    presenter.locatePaths = {temp.file("Disk B/Shoot/day 1/a.mp4"), temp.file("Disk B/Loose/c.mp4")};
    m.library().locate(assets[0].id, true);
    ASSERT_TRUE(waitFor([&] {
        // An empty missing list is not yet the end: the sync and any imports that follow the
        // relink must finish too, or the checks below could see a state in between.
        return m.library().missingAssets().empty() && !m.library().syncingFolders() && m.library().importCount() == 0;
    }));
    EXPECT_EQ((*m.project().folders)[0].path, temp.str("Disk B/Shoot")) << "the folder follows the located file";
    EXPECT_EQ(assetOf(m, assets[1].id).path, temp.str("Disk B/Shoot/day 1/b.mp4"));
    EXPECT_EQ(assetOf(m, assets[2].id).path, temp.str("Disk B/Loose/c.mp4"));
    EXPECT_EQ(assetOf(m, assets[3].id).path, temp.str("Disk B/Loose/d.mp4")) << "found beside the located file";
    EXPECT_EQ(m.project().assets.size(), 4u);
    EXPECT_EQ(presenter.locateMessages,
              (std::vector<QString>{"Locate \u201Ca.mp4\u201D", "Locate \u201Cc.mp4\u201D"}));
    // The clip's step existed before, so the relink really has cleared something.
    EXPECT_FALSE(m.history().canUndo()) << "a relink ends the undo history";
    EXPECT_FALSE(m.history().canRedo());
}

TEST_F(LibraryUpkeepTest, AFolderHoldingNoneOfItsFilesIsRefused) {
    place(media.h264(), "Shoot/a.mp4");
    QDir().mkpath(temp.file("Empty"));
    EditorModel& m = makeModel();
    const auto assets = import(m, {temp.file("Shoot")});
    // With a clip on it, the asset can't be dropped as unused while its folder is away.
    useInClip(m, assets[0]);
    move("Shoot", "Moved/Shoot");
    const Uuid folder = (*m.project().folders)[0].id;

    // The first try offers a folder without any of the files and must change nothing: both the
    // folder's path and the asset stay.
    presenter.locatePaths = {temp.file("Empty")};
    m.library().locateFolder(folder);
    ASSERT_TRUE(waitFor([&] { return m.library().importError().has_value(); }));
    EXPECT_EQ(*m.library().importError(), "\u201CEmpty\u201D holds none of the files of \u201CShoot\u201D.");
    EXPECT_EQ((*m.project().folders)[0].path, temp.str("Shoot"));
    EXPECT_TRUE(has(m, assets[0].id));

    bool done = false, relinked = false;
    // Names the folder directly, without the panel, and reports through its argument whether the
    // relink was accepted.
    m.library().relinkFolderTo(folder, temp.file("Moved/Shoot"), [&](bool ok) {
        done = true;
        relinked = ok;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(relinked);
    EXPECT_EQ(assetOf(m, assets[0].id).path, temp.str("Moved/Shoot/a.mp4"));
    // The remaining entry is the clip's step. Relinking a single file clears the history, as the
    // test above shows; relinking a folder does not.
    EXPECT_EQ(m.history().undoStack().size(), 1u) << "a folder relink keeps the history";
}

// ---- reloading changed files ------------------------------------------------------------------

TEST_F(LibraryUpkeepTest, AChangedFileIsReloadedOnceItSettlesAndItsClipsFitted) {
    place(media.h264(), "Shoot/a.mp4");
    EditorModel& m = makeModel();
    const auto assets = import(m, {temp.file("Shoot/a.mp4")});
    ASSERT_EQ(assets.size(), 1u);
    useInClip(m, assets[0]);
    // The new file is 1 s long and has no sound, so the duration, the audio flag and the fitted
    // clip each show whether it was read again.
    place(media.silentMovie(), "Shoot/a.mp4");  // a shorter take under the same name

    m.library().reloadChangedMedia();
    // The due work starts the check, which then stays open: the file has been seen to differ but
    // has not yet held still for an interval.
    clock.runDue();
    EXPECT_TRUE(m.library().checkingDisk());
    // The file does not change during this interval, so it counts as settled and can be reloaded.
    clock.advance(LibraryUpkeep::kReloadInterval);
    ASSERT_TRUE(waitFor([&] { return !m.library().checkingDisk(); }));
    EXPECT_NEAR(assetOf(m, assets[0].id).duration, 1, 0.05);
    EXPECT_FALSE(assetOf(m, assets[0].id).hasAudio);
    EXPECT_NEAR(m.project().clips[0].duration, assetOf(m, assets[0].id).duration, 1e-6);
    EXPECT_TRUE(m.library().media().changedOnDisk(m.project().assets.get()).empty()) << "the new stamp is recorded";
    m.history().undo();
    // The clip is back at 2 s while its media now lasts 1 s: undo restores the edit, not the facts
    // read from the disk.
    EXPECT_NEAR(m.project().clips[0].duration, 2, 0.05);
    EXPECT_NEAR(assetOf(m, assets[0].id).duration, 1, 0.05) << "undo keeps the new media facts";
}

TEST_F(LibraryUpkeepTest, ReloadingUnchangedOrMissingFilesRecordsNoStep) {
    place(media.h264(), "Shoot/a.mp4");
    place(media.h264(), "Shoot/b.mp4");
    EditorModel& m = makeModel();
    const auto assets = import(m, {temp.file("Shoot")});
    ASSERT_EQ(assets.size(), 2u);
    QFile::remove(temp.file("Shoot/b.mp4"));
    // The count before the reload, to notice a rebuild that has already run by the time it is
    // checked.
    const int rebuilds = lastEngine->rebuilds;

    bool done = false;
    // The folder is synced before its files are reloaded. The sync drops b.mp4, which no clip
    // uses, so only a.mp4 is left to reload.
    m.library().reloadFolder(temp.str("Shoot"), [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(m.history().undoStack().empty()) << "the same media facts fit every clip already";
    EXPECT_TRUE(has(m, assets[0].id));
    EXPECT_FALSE(has(m, assets[1].id)) << "the folder's sync dropped the vanished file first";
    // Either sign will do, because the rebuild may still be waiting or may already have reached
    // the engine.
    EXPECT_TRUE(m.transport().rebuildPending() || lastEngine->rebuilds > rebuilds) << "a rebuild is asked for";

    done = false;
    m.library().reloadMedia({assets[1].id}, [&] { done = true; });
    // Checked without turning the event loop: the asset has left the library, so the completion is
    // called before reloadMedia() returns.
    EXPECT_TRUE(done) << "nothing to reload ends at once";
}

TEST_F(LibraryUpkeepTest, AFileThatKeepsChangingIsLeftAfterSixtyWaits) {
    place(media.h264(), "Shoot/a.mp4");
    EditorModel& m = makeModel();
    const auto assets = import(m, {temp.file("Shoot/a.mp4")});
    ASSERT_EQ(assets.size(), 1u);
    const auto stamp = m.library().media().stamp(assets[0].id);
    ASSERT_TRUE(stamp);
    const auto grow = [&] {
        // Opened anew on each call and closed on return, so the added byte is in the file before
        // the clock moves on. One byte more changes the size, so the change is visible even where
        // two modification times are equal.
        QFile f(temp.file("Shoot/a.mp4"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x");
    };
    grow();
    m.library().reloadChangedMedia();
    clock.runDue();
    // The file grows before each interval ends, so no look finds it as the one before did. The
    // check must stay open up to the last round and end right after it.
    for (int wait = 1; wait <= LibraryUpkeep::kReloadRounds; ++wait) {
        ASSERT_TRUE(m.library().checkingDisk()) << "ended early, before wait " << wait;
        grow();
        clock.advance(LibraryUpkeep::kReloadInterval);
    }
    EXPECT_FALSE(m.library().checkingDisk()) << "the check ends after the sixtieth wait";
    // The stamp is still the one taken at import, which shows that the new contents were not taken
    // over along the way.
    EXPECT_EQ(m.library().media().stamp(assets[0].id), stamp) << "never reloaded";
}

// ---- files promised by other apps ----------------------------------------------------------------

// A providing app whose files the test hands over one at a time.
class FakePromise final : public FilePromise {
public:
    explicit FakePromise(int types) : types_(types) {}
    int fileTypeCount() const override { return types_; }
    void receive(const std::string& folder, std::function<void(std::optional<std::string>)> arrived) override {
        folder_ = QString::fromStdString(folder);
        arrived_ = std::move(arrived);
    }
    void deliver(const QString& fixture, const QString& name) {
        const QString path = folder_ + "/" + name;
        QDir().mkpath(folder_);  // the app makes it again when it was taken away
        // The file is complete at its path before it is reported, as the library may move or read
        // it at once.
        ASSERT_TRUE(QFile::copy(fixture, path));
        // The app reports from a thread of its own.
        std::thread([this, path] { arrived_(path.toStdString()); }).join();
    }
    void fail() { arrived_(std::nullopt); }
    QString folder() const { return folder_; }

private:
    int types_;
    QString folder_;
    std::function<void(std::optional<std::string>)> arrived_;
};

TEST_F(LibraryUpkeepTest, EachArrivingFileTakesOnePlaceholderAndTheDropEndsOnce) {
    EditorModel& m = makeModel();
    presenter.alertAnswers = {kSecondButton};  // the offer to match the sequence: Keep Current
    auto promise = std::make_shared<FakePromise>(2);
    m.library().importPromised({promise});
    ASSERT_EQ(m.library().incomingFiles().size(), 2u);
    // The drop counts as one import however many files it promises; the two placeholders stand for
    // the files.
    EXPECT_EQ(m.library().importCount(), 1);
    ASSERT_TRUE(m.state().mediaReveal());
    EXPECT_EQ(m.state().mediaReveal()->target, MediaPick::incoming(m.library().incomingFiles()[0]));
    EXPECT_TRUE(promise->folder().startsWith(temp.file("held/.incoming/")));

    promise->deliver(media.h264(), "IMG_0001.mov");
    // One of the two placeholders goes with the first file. Waiting here before the second
    // delivery shows that a single file doesn't use up both.
    ASSERT_TRUE(waitFor([&] { return m.library().incomingFiles().size() == 1; }));
    promise->deliver(media.h264(), "IMG_0002.mov");
    ASSERT_TRUE(waitFor([&] { return m.library().incomingFiles().empty() && m.library().importCount() == 0; }));
    EXPECT_EQ(m.project().assets.size(), 2u);
    EXPECT_EQ(m.state().mediaSelection().size(), 2u) << "everything the drop brought is selected";
    // The file has moved from the staging folder to the held folder itself, under its own name.
    EXPECT_TRUE(QFile::exists(temp.file("held/IMG_0001.mov")));
    EXPECT_FALSE(QDir(promise->folder()).exists()) << "the staging folder goes with the drop";
    EXPECT_TRUE(m.library().incomingDrop().empty());
    EXPECT_FALSE(m.library().importError());
}

TEST_F(LibraryUpkeepTest, TheSamePhotoTwiceIsKeptUnderAFreeName) {
    EditorModel& m = makeModel();
    presenter.alertAnswers = {kSecondButton};  // the offer to match the sequence: Keep Current
    // Two separate drops bring a file of the same name. The first has left the staging folder when
    // the second arrives, so the names meet in the held folder, and the second file becomes
    // "IMG_0001 2.mov".
    for (int i = 0; i < 2; ++i) {
        auto promise = std::make_shared<FakePromise>(1);
        m.library().importPromised({promise});
        promise->deliver(media.h264(), "IMG_0001.mov");
        ASSERT_TRUE(waitFor([&] { return m.library().importCount() == 0; }));
    }
    ASSERT_EQ(m.project().assets.size(), 2u);
    EXPECT_EQ(m.project().assets[1].path, temp.str("held/IMG_0001 2.mov"));
}

TEST_F(LibraryUpkeepTest, ACancelledPlaceholderDeletesTheNextFileThatArrives) {
    EditorModel& m = makeModel();
    presenter.alertAnswers = {kSecondButton};  // the offer to match the sequence: Keep Current
    auto promise = std::make_shared<FakePromise>(3);
    m.library().importPromised({promise});
    const auto placeholders = m.library().incomingFiles();
    m.library().setIncomingSelection({placeholders[1]});
    // A placeholder is not tied to a particular file, so cancelling can't pick one out. The
    // placeholder goes, and the drop counts one cancellation against the next file to arrive,
    // whichever that is.
    m.library().cancelIncoming({placeholders[1]});
    EXPECT_EQ(m.library().incomingFiles(), (std::vector<Uuid>{placeholders[0], placeholders[2]})) << "gone at once";
    EXPECT_TRUE(m.library().incomingSelection().empty());

    promise->deliver(media.h264(), "first.mov");
    // The placeholder leads to its drop, and the drop to its open cancellations. The count falls
    // from 1 to 0 once the first file has been dealt with, so the checks below don't run too
    // early.
    ASSERT_TRUE(waitFor(
        [&] { return m.library().incomingCancels().at(m.library().incomingDrop().at(placeholders[0])) == 0; }));
    EXPECT_FALSE(QFile::exists(temp.file("held/first.mov")));
    EXPECT_EQ(m.library().incomingFiles().size(), 2u) << "no placeholder used up by the deleted file";
    // Both arrive before either import ends: each takes a placeholder of its own.
    promise->deliver(media.h264(), "second.mov");
    promise->deliver(media.h264(), "third.mov");
    ASSERT_TRUE(waitFor([&] { return m.library().importCount() == 0; }));
    // Three files were promised and delivered, and one was cancelled. The other two match the two
    // placeholders that were left.
    EXPECT_EQ(m.project().assets.size(), 2u);
    EXPECT_TRUE(m.library().incomingFiles().empty());
    EXPECT_TRUE(m.library().incomingCancels().empty());
}

TEST_F(LibraryUpkeepTest, ADropThatNeverCompletesEndsAfterTenMinutesWithoutAMessage) {
    EditorModel& m = makeModel();
    presenter.alertAnswers = {kSecondButton};  // the offer to match the sequence: Keep Current
    auto promise = std::make_shared<FakePromise>(2);
    m.library().importPromised({promise});
    m.library().cancelIncoming({m.library().incomingFiles()[0]});
    // Stops just short of the limit, where the drop must still be open with its one remaining
    // placeholder. The last unit of time is added further down.
    clock.advance(LibraryUpkeep::kPromiseTimeout - 1);
    EXPECT_EQ(m.library().incomingFiles().size(), 1u);
    // The failed file uses up the open cancellation and not the placeholder, so the drop still
    // waits for one more file when its time runs out.
    promise->fail();
    ASSERT_TRUE(waitFor([&] { return m.library().incomingCancels().begin()->second == 0; }));
    clock.advance(1);
    EXPECT_TRUE(m.library().incomingFiles().empty());
    EXPECT_EQ(m.library().importCount(), 0);
    EXPECT_FALSE(m.library().importError()) << "a drop that timed out reports no failures";
    EXPECT_TRUE(m.library().incomingCancels().empty()) << "its cancellations go with it";

    // A late file is still brought in, without ending the drop again.
    promise->deliver(media.h264(), "late.mov");
    ASSERT_TRUE(waitFor([&] { return m.project().assets.size() == 1; }));
    // The drop was already counted as ended at the timeout. Ending it a second time would take the
    // count below zero.
    EXPECT_EQ(m.library().importCount(), 0);
}

TEST_F(LibraryUpkeepTest, FailedFilesAreCountedOnceAtTheEnd) {
    EditorModel& m = makeModel();
    auto promise = std::make_shared<FakePromise>(2);
    m.library().importPromised({promise});
    promise->fail();
    // Gives the first failure a chance to be handled. The second file is still open, so no message
    // may appear yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m.library().importError());
    promise->fail();
    ASSERT_TRUE(waitFor([&] { return m.library().importError().has_value(); }));
    // Both failures are in one message with their total, given when the last file has reported.
    EXPECT_EQ(*m.library().importError(), "2 files couldn't be brought in.");
    EXPECT_EQ(m.library().importCount(), 0);
    EXPECT_TRUE(m.library().incomingFiles().empty());
}

TEST_F(LibraryUpkeepTest, ASavedProjectReceivesBesideItsFile) {
    EditorModel& m = makeModel();
    presenter.alertAnswers = {kSecondButton};  // the offer to match the sequence: Keep Current
    presenter.savePaths = {temp.file("Projects/Trip.room")};
    // The folder is made beforehand, so the save has somewhere to write.
    QDir().mkpath(temp.file("Projects"));
    m.history().save();
    ASSERT_TRUE(m.history().fileURL());
    // Once the project has a file, the destination changes from the held folder to "From Photos"
    // beside that file.
    EXPECT_EQ(m.library().promisedMediaFolder(), temp.str("Projects/From Photos"));
    auto promise = std::make_shared<FakePromise>(1);
    m.library().importPromised({promise});
    promise->deliver(media.h264(), "IMG_0001.mov");
    ASSERT_TRUE(waitFor([&] { return m.library().importCount() == 0; }));
    ASSERT_EQ(m.project().assets.size(), 1u);
    EXPECT_EQ(m.project().assets[0].path, temp.str("Projects/From Photos/IMG_0001.mov"));
}

// ---- what the library publishes --------------------------------------------------------------------

// Views listen to the model: each field the library publishes is announced by
// the model's change notice before it changes, then by its own signal after.
TEST_F(LibraryUpkeepTest, ItsFieldsAreAnnouncedThroughTheModelBeforeTheyChange) {
    auto& m = makeModel();
    LibraryUpkeep& library = m.library();
    const Uuid placeholder = Uuid::random();
    // `landed` tells whether the new value can already be read. Both handlers ask it, which turns
    // the moment of each signal into a word that can be compared.
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<bool()> landed;
        void (LibraryUpkeep::*changed)();
    };
    // The new values differ from those the library starts with, so each call is a real change with
    // something to announce.
    const std::vector<Case> cases = {
        {"drop hover", [&] { library.setImportDropHover(true); }, [&] { return library.importDropHover(); },
         &LibraryUpkeep::importDropHoverChanged},
        {"incoming files", [&] { library.setIncomingFiles({placeholder}); },
         [&] { return library.incomingFiles() == std::vector<Uuid>{placeholder}; }, &LibraryUpkeep::incomingFilesChanged},
        {"incoming selection", [&] { library.setIncomingSelection({placeholder}); },
         [&] { return library.incomingSelection().contains(placeholder); }, &LibraryUpkeep::incomingSelectionChanged},
        {"import count", [&] { library.setImportCount(2); }, [&] { return library.importCount() == 2; },
         &LibraryUpkeep::importCountChanged},
        {"import error", [&] { library.setImportError(QString("Couldn't import a.mov.")); },
         [&] { return library.importError() == QString("Couldn't import a.mov."); }, &LibraryUpkeep::importErrorChanged},
    };
    for (const Case& c : cases) {
        // Collects the signals in the order they come. The comparison covers the whole list, so a
        // missing, repeated or swapped signal fails as well as one that comes at the wrong time.
        std::vector<std::string> heard;
        const auto notice = QObject::connect(&m, &EditorModel::aboutToChange,
                                             [&] { heard.push_back(c.landed() ? "notice after" : "notice before"); });
        const auto field = QObject::connect(&library, c.changed,
                                            [&] { heard.push_back(c.landed() ? "changed after" : "changed before"); });
        c.set();
        // Both connections refer to this round's list and case. They have to end here, or the next
        // round's signals would reach a list that no longer exists.
        QObject::disconnect(notice);
        QObject::disconnect(field);
        EXPECT_EQ(heard, (std::vector<std::string>{"notice before", "changed after"})) << c.name;
    }
}

}  // namespace
}  // namespace qf::test
