// The inspector while a few hundred sound files made by ffmpeg are imported:
// each file changes the project, yet the inspector is not built anew for
// every one, and a clip picked meanwhile is what it shows once they are in.

#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "editor/library_upkeep.h"
#include "inspector_view_fixture.h"
#include "support/media_fixtures.h"
#include "support/wait_for.h"

namespace qf::test {
namespace {

constexpr int kFiles = 200;

class InspectorDuringImport : public InspectorViewTest {
protected:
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
};

TEST_F(InspectorDuringImport, ItRebuildsSpacedOutAndEndsOnThePickMadeMeanwhile) {
    const QString sound = MediaFixtures::shared().make(
        "inspector-import-take.m4a", {"-f", "lavfi", "-i", "sine=frequency=330:duration=1", "-c:a", "aac", "-b:a", "32k"});
    QDir().mkpath(temp.file("Card"));
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        files << temp.file(QString("Card/take %1.m4a").arg(i, 3, 10, QChar('0')));
        ASSERT_TRUE(QFile::copy(sound, files.back()));
    }
    settle();
    ASSERT_EQ(view->titleText(), "Sequence");

    std::vector<std::pair<qint64, int>> rebuilds;  // when, and the files still to come
    QElapsedTimer wall;
    wall.start();
    QObject::connect(view.get(), &InspectorView::rebuilt, view.get(),
                     [&] { rebuilds.push_back({wall.elapsed(), model->library().importCount()}); });
    bool done = false;
    model->library().importFiles(files, false, [&](std::vector<MediaAsset>) { done = true; });
    const std::size_t before = model->project().assets.size();
    ASSERT_TRUE(waitUntil([&] { return done || model->project().assets.size() >= before + 20; }));
    ASSERT_FALSE(done);
    model->state().setSelection({video.id});
    ASSERT_TRUE(waitUntil([&] { return done; }));
    for (int i = 0; i < 4; ++i) turn();

    EXPECT_EQ(model->project().assets.size(), before + kFiles);
    EXPECT_EQ(view->titleText(), "Beach.mov");
    EXPECT_TRUE(titles().contains("Playback")) << titles().join(", ").toStdString();
    int close = 0;
    for (std::size_t i = 1; i < rebuilds.size(); ++i)
        if (rebuilds[i - 1].second > 0 && rebuilds[i].second > 0 && rebuilds[i].first - rebuilds[i - 1].first < 90)
            ++close;
    EXPECT_LE(close, 1) << rebuilds.size() << " rebuilds for " << kFiles << " files";
}

}  // namespace
}  // namespace qf::test
