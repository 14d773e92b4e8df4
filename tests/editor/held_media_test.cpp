// Files received from other apps while a project had no file are held in
// the app data folder: saving the project moves the ones it uses beside the
// project file, and loading a project deletes the ones nothing uses.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "editor/saved_document.h"
#include "editor_fixture.h"
#include "media/media_store.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

class HeldMedia : public EditorFixture {
protected:
    HeldMedia() { QDir().mkpath(held()); }

    QString held(const QString& name = {}) const {
        const QString folder = temp.file("data/From Photos");
        return name.isEmpty() ? folder : folder + "/" + name;
    }
    // A real movie received under `name`.
    QString receive(const QString& name) {
        const QString path = held(name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(QFile::copy(MediaFixtures::shared().h264(), path));
        return path;
    }
    // Runs the model's clock and the event loop until `done` holds (60 s at most).
    bool settle(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > 60000) return false;
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    }
    std::vector<MediaAsset> import(EditorModel& m, const QStringList& paths) {
        std::optional<std::vector<MediaAsset>> result;
        m.library().importFiles(paths, false, [&](std::vector<MediaAsset> a) { result = std::move(a); });
        EXPECT_TRUE(settle([&] { return result.has_value(); })) << "the import never ended";
        return result.value_or(std::vector<MediaAsset>{});
    }
};

TEST_F(HeldMedia, SavingMovesHeldFilesBesideTheProjectUnderAFreeNameAndReopensThem) {
    EditorModel& m = makeModel();
    const QString received = receive("IMG_0001.mov");
    ASSERT_TRUE(QFile::copy(MediaFixtures::shared().h264(), temp.file("Waves.mov")));
    const auto assets = import(m, {received, temp.file("Waves.mov")});
    ASSERT_EQ(assets.size(), 2u);
    // A held file that has gone cannot move: its asset stays as it is.
    MediaAsset lost{.path = held("IMG_0002.mov").toStdString(), .name = "IMG_0002", .kind = MediaKind::video};
    {
        Project p = m.project();
        p.assets.push_back(lost);
        m.history().load(p, std::nullopt, false);
        ASSERT_TRUE(settle([&] { return !m.library().media().isOpening(lost.id); }));
    }
    // The project folder already holds a file of that name.
    writeFile(temp.file("Film/From Photos/IMG_0001.mov"), "someone else's");

    presenter.savePaths = {temp.file("Film/Trip.room")};
    m.history().save();
    const QString moved = temp.file("Film/From Photos/IMG_0001 2.mov");
    EXPECT_TRUE(QFile::exists(moved));
    EXPECT_FALSE(QFile::exists(received));
    EXPECT_EQ(readWholeFile(temp.file("Film/From Photos/IMG_0001.mov")), QByteArray("someone else's"));
    const MediaAsset adopted = *m.project().asset(assets[0].id);
    EXPECT_EQ(adopted.path, moved.toStdString());
    ASSERT_TRUE(adopted.bookmark);
    EXPECT_EQ(adopted.bookmark, MediaStore::makeBookmark(moved.toStdString()));
    EXPECT_EQ(m.project().asset(assets[1].id)->path, temp.str("Waves.mov")) << "not held: left alone";
    EXPECT_EQ(m.project().asset(lost.id)->path, lost.path);
    EXPECT_TRUE(m.history().undoStack().empty()) << "no undo step";
    // The saved file names the new place.
    const auto saved = readWholeFile(temp.file("Film/Trip.room"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->contains("IMG_0001 2.mov"));

    // The moved file is opened again from its new place.
    ASSERT_TRUE(settle([&] {
        auto it = m.library().media().runtimes().find(assets[0].id);
        return it != m.library().media().runtimes().end() && it->second.path() == moved.toStdString();
    }));
    EXPECT_EQ(m.project().asset(assets[0].id)->name, "IMG_0001");

    // Saved again: nothing held any more, nothing moves.
    m.history().save();
    EXPECT_TRUE(QFile::exists(moved));
    EXPECT_EQ(m.project().asset(assets[0].id)->path, moved.toStdString());
}

TEST_F(HeldMedia, LoadingDeletesHeldFilesThatNoOpenTabOrUndoStepUses) {
    const QString loaded = receive("loaded.mov");
    const QString inHistory = receive("history.mov");
    const QString shown = receive("shown.mov");
    const QString unused = receive("unused.mov");
    receive("old drop/IMG_0003.mov");
    receive(".incoming/1234/IMG_0004.mov");
    writeFile(temp.file("outside/keep.mov"), "not held");
    QFile::link(temp.file("outside"), held("link to outside"));

    // Another tab shows one held file and has another in its undo history.
    EditorModel& other = makeModel("other");
    const auto theirs = import(other, {inHistory, shown});
    ASSERT_EQ(theirs.size(), 2u);
    other.removeAssets({theirs[0].id}, {});
    ASSERT_FALSE(other.project().asset(theirs[0].id));

    EditorModel& m = makeModel();
    Project p;
    p.assets.push_back(MediaAsset{.path = loaded.toStdString(), .name = "loaded", .kind = MediaKind::video});
    m.history().load(p, std::nullopt, false);
    ASSERT_TRUE(settle([&] { return !QFile::exists(unused); }));
    EXPECT_TRUE(QFile::exists(loaded));
    EXPECT_TRUE(QFile::exists(inHistory)) << "an undo step of another tab uses it";
    EXPECT_TRUE(QFile::exists(shown));
    EXPECT_FALSE(QFileInfo::exists(held("old drop")));
    EXPECT_FALSE(QFileInfo::exists(held(".incoming")));
    EXPECT_FALSE(QFileInfo(held("link to outside")).isSymLink());
    EXPECT_TRUE(QFile::exists(temp.file("outside/keep.mov"))) << "a link goes, not what it points to";
}

TEST_F(HeldMedia, WithoutAHeldFolderLoadingDeletesNothing) {
    QDir(held()).removeRecursively();
    writeFile(temp.file("data/other.txt"), "kept");
    EditorModel& m = makeModel();
    m.history().load(Project{}, std::nullopt, false);
    // Nothing to wait for: a few turns of the loop let the load run its course.
    QElapsedTimer turns;
    turns.start();
    settle([&] { return turns.elapsed() > 300; });
    EXPECT_FALSE(QFileInfo::exists(held()));
    EXPECT_TRUE(QFile::exists(temp.file("data/other.txt")));
}

}  // namespace
}  // namespace qf::test
