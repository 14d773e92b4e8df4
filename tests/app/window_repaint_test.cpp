// What the main window repaints when files come into the library: a file
// imported changes the project but nothing outside the library column shows
// it (the timeline's ruler readout aside), so nothing else is painted again.
// Each file of a large import is such a change. The inspector, which builds
// its column afresh from the project at its own pace, is left out.

#include <map>
#include <set>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "editor/library_upkeep.h"
#include "support/media_fixtures.h"
#include "support/wait_for.h"
#include "ui/look/theme.h"
#include "ui/timeline/timeline_canvas.h"
#include "app_fixture.h"

namespace qf::test {
namespace {

// Counts the paint events of every widget. A widget painted and then deleted
// (the inspector rebuilds its column) is forgotten, never looked at again.
class PaintCounter : public QObject {
public:
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    // The widgets painted that still live, with their counts.
    std::map<QWidget*, int> living() const {
        std::map<QWidget*, int> out;
        for (const auto& [w, seen] : painted_)
            if (seen.first) out[w] = seen.second;
        return out;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            auto& seen = painted_[w];
            // A new widget where a deleted one was starts its own count.
            if (!seen.first) seen = {w, 0};
            ++seen.second;
        }
        return false;
    }

private:
    std::map<QWidget*, std::pair<QPointer<QWidget>, int>> painted_;
};

bool within(const QWidget* w, const QWidget* area) {
    for (; w; w = w->parentWidget())
        if (w == area) return true;
    return false;
}

class WindowRepaint : public AppFixture {
protected:
    void turn() {
        clock.runDue();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    void settleFor(int turns) {
        for (int i = 0; i < turns; ++i) turn();
    }
    // Imports `paths` into the shown tab and waits until they are in.
    void import(EditorModel& m, const QStringList& paths) {
        bool done = false;
        m.library().importFiles(paths, false, [&](std::vector<MediaAsset>) { done = true; });
        ASSERT_TRUE(waitFor([&] {
            turn();
            return done;
        }, 60));
        settleFor(10);
    }
};

TEST_F(WindowRepaint, FilesComingIntoTheLibraryRepaintNothingOutsideTheLibraryButTheRuler) {
    auto& fx = MediaFixtures::shared();
    const QString sound = fx.make("window-repaint-take.m4a", {"-f", "lavfi", "-i", "sine=frequency=330:duration=1",
                                                             "-c:a", "aac", "-b:a", "32k"});
    const QString movie = fx.make("window-repaint-movie.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30",
                                                              "-t", "1", "-pix_fmt", "yuv420p"});
    QStringList first, later;
    for (int i = 0; i < 6; ++i) {
        const QString to = temp.file(QString("take %1.m4a").arg(i));
        ASSERT_TRUE(QFile::copy(sound, to));
        (i < 3 ? first : later) << to;
    }
    const QString movieCopy = temp.file("scene.mp4");
    ASSERT_TRUE(QFile::copy(movie, movieCopy));
    first << movieCopy;

    Workspace& ws = makeWorkspace();
    MainWindow window(ws);
    ThemeStore looks(*defaults);
    window.show();
    looks.resolve();
    EditorModel& m = ws.active();
    // The first items change what the viewer and the Magic button say; the
    // window then stands as it will for every later file.
    import(m, first);
    settleFor(20);

    for (const QStringList& files : {QStringList{later[0]}, QStringList{later[1], later[2]}}) {
        PaintCounter counter;
        import(m, files);
        const QWidget* library = window.root().libraryArea();
        const QWidget* canvas = window.root().canvas();
        const QWidget* inspector = window.root().inspectorArea();
        std::set<QString> elsewhere;
        // What lies over the library's edge (the grips) is painted with it.
        const QRect libraryOnWindow(library->mapTo(&window, QPoint(0, 0)), library->size());
        for (const auto& [w, n] : counter.living()) {
            if (within(w, library) || within(w, canvas) || within(w, inspector) || w->isWindow() ||
                w == &window.root())
                continue;
            if (QRect(w->mapTo(&window, QPoint(0, 0)), w->size()).intersects(libraryOnWindow) &&
                !w->isAncestorOf(library))
                continue;
            elsewhere.insert(QString("%1 \"%2\" ×%3").arg(w->metaObject()->className(), w->objectName()).arg(n));
        }
        QStringList named(elsewhere.begin(), elsewhere.end());
        EXPECT_TRUE(elsewhere.empty()) << files.size() << " file(s): " << named.join(", ").toStdString();
    }
    EXPECT_EQ(m.project().assets.size(), 7u);

    // And what is on screen is what a fresh paint of the whole window gives:
    // nothing that was left unpainted shows an old state.
    settleFor(10);
    const QImage onScreen = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), fresh.size());
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    onScreen.save(dir + "/app_window_after_import.png");
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x) differing += onScreen.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace qf::test
