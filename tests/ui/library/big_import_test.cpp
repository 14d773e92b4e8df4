// The media library while a few hundred files made by ffmpeg come in one
// after another: it keeps showing what has arrived without rebuilding on
// every file, a pick made meanwhile stays, and once the import ends it holds
// every item in library order with the spinner gone.

#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "support/media_fixtures.h"
#include "support/wait_for.h"
#include "ui/library/library_view.h"

namespace qf::test {
namespace {

using namespace qf::library;

constexpr int kFiles = 240;

class LibraryBigImport : public CommandsFixture {
protected:
    void SetUp() override {
        auto& fx = MediaFixtures::shared();
        const QString sound = fx.make("big-import-take.m4a", {"-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                                                             "-c:a", "aac", "-b:a", "32k"});
        const QString picture = fx.make("big-import-still.png", {"-f", "lavfi", "-i", "testsrc=size=160x90",
                                                                "-frames:v", "1"});
        QDir().mkpath(temp.file("Card"));
        for (int i = 0; i < kFiles; ++i) {
            const QString name = QString("Card/take %1.%2").arg(i, 3, 10, QChar('0')).arg(i % 40 == 7 ? "png" : "m4a");
            ASSERT_TRUE(QFile::copy(i % 40 == 7 ? picture : sound, temp.file(name)));
            files << temp.file(name);
        }
        EditorEnvironment env = environment(&fakeTranscripts);
        env.launchTask = [](EditorModel&) {};
        models.push_back(std::make_unique<EditorModel>("", false, env));
        clock.runDue();
        m = models.back().get();
        view = std::make_unique<LibraryView>();
        view->resize(252, 700);
        view->setModel(m, &fakeTranscripts);
        view->show();
        turn();
    }
    void TearDown() override {
        view.reset();
        QCoreApplication::processEvents();
    }
    void turn() {
        clock.runDue();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    // The event loop and the fake clock turned until `ready` holds.
    template <class F>
    bool waitUntil(F ready) {
        return waitFor([&] { turn(); return ready(); }, 120);
    }
    std::size_t assetCells() const {
        std::size_t n = 0;
        for (const MediaPick& p : view->order()) n += p.kind() == MediaPick::Kind::asset;
        return n;
    }

    QStringList files;
    EditorModel* m = nullptr;
    std::unique_ptr<LibraryView> view;
};

TEST_F(LibraryBigImport, ThePanelKeepsUpWithoutRebuildingForEveryFileAndEndsWithAllOfThem) {
    struct Seen {
        qint64 at;
        int importing;
        std::size_t items;
    };
    std::vector<Seen> rebuilds;
    QElapsedTimer clockOnWall;
    clockOnWall.start();
    QObject::connect(view.get(), &LibraryView::rebuilt, view.get(), [&] {
        rebuilds.push_back({clockOnWall.elapsed(), m->library().importCount(), assetCells()});
    });

    bool done = false;
    std::vector<MediaAsset> imported;
    m->library().importFiles(files, false, [&](std::vector<MediaAsset> a) {
        imported = std::move(a);
        done = true;
    });
    // Part way through, the user picks the fifth item that has shown up.
    ASSERT_TRUE(waitUntil([&] { return done || assetCells() >= 10; }));
    ASSERT_FALSE(done) << "the import ended before the panel showed anything of it";
    const MediaPick fifth = view->order()[4];
    ASSERT_NE(view->cell(fifth), nullptr);
    view->cell(fifth)->clicked(fifth);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    for (int i = 0; i < 4; ++i) turn();
    ASSERT_EQ(imported.size(), static_cast<std::size_t>(kFiles));

    // Every item, in library order, and nothing left of the import's look.
    ASSERT_EQ(view->order().size(), static_cast<std::size_t>(kFiles));
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    for (std::size_t i = 0; i < view->order().size(); ++i) {
        EXPECT_EQ(view->order()[i], MediaPick::asset(m->project().assets[i].id)) << i;
        // Each item's cell is there once scrolled to.
        const std::optional<QRect> frame = view->cellFrame(view->order()[i]);
        ASSERT_TRUE(frame) << i;
        bar->setValue(frame->top());
        ASSERT_NE(view->cell(view->order()[i]), nullptr) << i;
    }
    bar->setValue(0);
    EXPECT_EQ(m->project().assets[7].kind, MediaKind::image);
    EXPECT_FALSE(view->spinner()->isVisible());
    EXPECT_FALSE(view->messageLabel()->isVisible());
    // The pick made during the import stays, on the model and on the cell.
    EXPECT_EQ(m->state().mediaSelection(), std::set<Uuid>{fifth.id()});
    EXPECT_TRUE(view->cell(fifth)->picked());

    // It showed the import as it went: some rebuilds saw part of the items.
    int partial = 0;
    for (const Seen& s : rebuilds) partial += s.items > 0 && s.items < static_cast<std::size_t>(kFiles);
    EXPECT_GE(partial, 1);
    // But while files kept coming in, one rebuild a file would hold the main
    // loop for most of the import: they came spaced out instead.
    int close = 0;
    for (std::size_t i = 1; i < rebuilds.size(); ++i)
        if (rebuilds[i - 1].importing > 0 && rebuilds[i].importing > 0 && rebuilds[i].at - rebuilds[i - 1].at < 90)
            ++close;
    EXPECT_LE(close, 1) << rebuilds.size() << " rebuilds for " << kFiles << " files";
}

}  // namespace
}  // namespace qf::test
