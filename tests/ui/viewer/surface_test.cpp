// The preview surface end to end: a real editor model with a real playback
// engine on the null sound output (its clock runs in real time), two clips
// of media made here, painted by the surface's own refresh timer. Every
// frame the surface paints is counted with its time and its content; the
// transport's own tick moves the playhead to the end.
// Also the surface's rules on a model with a recording engine, and a
// picture of the viewer with a frame and mask handles for a look.

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"
#include "media/frame_image.h"
#include "media/media_store.h"
#include "platform/audio/audio_output.h"
#include "platform/core/worker_pool.h"
#include "playback/audio_stream.h"
#include "playback/playback_engine.h"
#include "support/media_fixtures.h"
#include "ui/viewer/mask_handles.h"
#include "ui/viewer/pickers.h"
#include "ui/viewer/preview_surface.h"
#include "ui/viewer/preview_view.h"

namespace qf::test {
namespace {

using namespace qf::viewer;

// 1 s of flat greys at 30 fps whose luma starts at 130 (frame n: 130 + 3n),
// told apart from the 16 + 3n ramp of the standard movie.
QString secondMovie() {
    return MediaFixtures::shared().make(
        "viewer-b.mp4", {"-f", "lavfi", "-i", "nullsrc=s=64x36:r=30:d=1,format=yuv420p,geq=lum='130+3*N':cb=128:cr=128",
                         "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=1", "-ac", "2", "-c:v",
                         "libx264", "-qp", "0", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// A real engine, its sound on the null output in real time.
std::unique_ptr<PlaybackEngine> realEngine() {
    return std::make_unique<PlaybackEngine>(std::make_unique<AudioStream>(audio::makeDefaultOutput(48000, true), nullptr),
                                            nullptr);
}

class SurfacePlayback : public CommandsFixture {
protected:
    void SetUp() override {
        EditorEnvironment env = environment(&fakeTranscripts);
        env.scheduler = nullptr;  // the real main-loop timers: playback runs in real time
        env.launchTask = [](EditorModel&) {};
        env.makeEngine = [] { return realEngine(); };
        models.push_back(std::make_unique<EditorModel>("", false, env));
        m = models.back().get();
    }
    void TearDown() override {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        models.clear();
        WorkerPool::shared().waitForIdle();
    }
    bool waitFor(const std::function<bool()>& ready, int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return ready();
    }
    std::vector<MediaAsset> import(const QStringList& paths) {
        std::vector<MediaAsset> got;
        bool done = false;
        m->library().importFiles(paths, false, [&](std::vector<MediaAsset> assets) {
            got = std::move(assets);
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; })) << "the import never ended";
        return got;
    }
    // Two clips back to back on V1 with their sound on A1, each 1 s.
    void twoClips(const MediaAsset& a, const MediaAsset& b, int width, int height) {
        m->mutate([&](Project& p) {
            p.width = width;
            p.height = height;
            p.fps = 30;
            const Uuid v1 = p.videoTracks.get()[0].id, a1 = p.audioTracks.get()[0].id;
            p.clips = std::vector<Clip>{
                Clip{.trackID = v1, .kind = ClipKind::video, .assetID = a.id, .start = 0, .duration = 1},
                Clip{.trackID = v1, .kind = ClipKind::video, .assetID = b.id, .start = 1, .duration = 1},
                Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = a.id, .start = 0, .duration = 1},
                Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = b.id, .start = 1, .duration = 1}};
        });
    }
    // A 640×360 test pattern placed twice back to back (twoClips) in a
    // sequence of the given size; false when it could not be made or imported.
    bool patternTwice(int width, int height) {
        const QString a = MediaFixtures::shared().make(
            "viewer-pattern.mp4", {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=1", "-c:v", "libx264",
                                   "-pix_fmt", "yuv420p"});
        const auto assets = import({a});
        if (assets.size() != 1u) return false;
        twoClips(assets[0], assets[0], width, height);
        return true;
    }
    PreviewView& show(int w, int h) {
        view = std::make_unique<PreviewView>();
        view->setModel(m);
        view->resize(w, h);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }
    static QString shotPath(const QString& name) {
        const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
        QDir().mkpath(dir);
        return dir + "/" + name;
    }

    EditorModel* m = nullptr;
    std::unique_ptr<PreviewView> view;
};

TEST_F(SurfacePlayback, PlayingTwoClipsPaintsEachFrameInOrderWithItsOwnPicture) {
    const auto assets = import({MediaFixtures::shared().h264(), secondMovie()});
    ASSERT_EQ(assets.size(), 2u);
    twoClips(assets[0], assets[1], 64, 36);
    PreviewView& v = show(64 * 8 + 32, 36 * 8 + 16);
    PreviewSurface& surface = v.surface();
    ASSERT_TRUE(surface.linked());
    // The first picture arrives through the surface alone.
    ASSERT_TRUE(waitFor([&] { return m->transport().engine().hasCurrentItem() && surface.shown() != nullptr; }))
        << "no first frame on the surface";

    struct Painted {
        double pts;
        int grey;
    };
    std::vector<Painted> painted;
    surface.onPainted = [&](const av::VideoFrame& f) {
        painted.push_back({f.pts, MediaFixtures::frameOfGrey(av::componentAt(f, 32, 18, 1) * 255.0)});
    };
    const std::uint64_t refreshesBefore = surface.refreshes();
    m->transport().play();
    ASSERT_TRUE(m->transport().isPlaying());
    // Nothing ticks the transport but its own timer: playback ends when the
    // tick finds the engine at the end.
    ASSERT_TRUE(waitFor([&] { return !m->transport().isPlaying(); }, 120000)) << "playback never ended; painted " << painted.size();
    surface.onPainted = nullptr;

    const std::uint64_t refreshes = surface.refreshes() - refreshesBefore;
    // A loaded machine drops frames, so only a lenient count is asked; the
    // times and pictures must be right for every frame that was painted.
    EXPECT_GE(painted.size(), 10u) << "refreshes " << refreshes;
    EXPECT_GE(refreshes, painted.size());
    bool first = false, second = false;
    for (std::size_t i = 0; i < painted.size(); ++i) {
        const double t = painted[i].pts;
        SCOPED_TRACE(testing::Message() << "frame " << i << " at " << t);
        EXPECT_GE(t, -1e-6);
        EXPECT_LT(t, 2);
        if (i > 0) {
            EXPECT_GT(t, painted[i - 1].pts);
        }
        const int index = static_cast<int>(std::lround(t * 30));
        const int expected = index < 30 ? index : 38 + (index - 30);
        EXPECT_EQ(painted[i].grey, expected);
        (index < 30 ? first : second) = true;
    }
    EXPECT_TRUE(first && second) << "both clips reach the screen";
    EXPECT_NEAR(m->transport().playhead(), 2, 1.5 / 30);
    std::printf("painted %zu frames in %llu refreshes\n", painted.size(), static_cast<unsigned long long>(refreshes));
}

TEST_F(SurfacePlayback, TheViewerWithAFrameAndMaskHandles) {
    ASSERT_TRUE(patternTwice(1920, 1080));
    const Clip first = m->project().clips.get()[0];
    ClipMask mask;
    mask.width = 0.3;
    mask.height = 0.5;
    mask.rotation = 12;
    m->mutate([&](Project& p) { p.clips.at(0).mask = mask; });
    m->state().setSelection({first.id});
    m->transport().seek(0.5);
    PreviewView& v = show(1000, 620);
    ASSERT_TRUE(waitFor([&] { return v.surface().shown() != nullptr; })) << "no frame on the surface";
    ASSERT_TRUE(v.maskHandles()->isVisible());
    // A mask square on screen is drawn in the snap colour.
    const QImage plain = v.grab().toImage();
    EXPECT_TRUE(plain.save(shotPath("viewer_frame_mask_handles.png")));
    m->mutate([&](Project& p) { p.clips.at(0).mask->width = 0.5 * 1080 / 1920; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.maskHandles()->placement().square());
    EXPECT_TRUE(v.grab().save(shotPath("viewer_square_mask.png")));
    // The picture is painted where the box is: not black in its middle.
    const QPoint middle = v.picture().mapTo(&v, v.picture().rect().center() + QPoint(0, 60));
    EXPECT_NE(plain.pixelColor(middle), QColor(Qt::black));

    // The white-balance picker over the picture, its ring where the pointer is.
    m->state().setBalancing(std::set<Uuid>{first.id});
    QCoreApplication::processEvents();
    ASSERT_TRUE(v.balancePicker());
    QTest::mouseMove(v.windowHandle(), v.picture().mapTo(&v, QPoint(300, 200)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.grab().save(shotPath("viewer_balance_picker.png")));
    m->state().setBalancing(std::nullopt);
    m->toggleSubjectPicking(first.id, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(v.grab().save(shotPath("viewer_subject_picker.png")));
    m->state().setSubjectPicking(std::nullopt);

    // A viewer made anew (as when the window's layout changes) shows the
    // engine's last picture at once, before its first refresh.
    PreviewView again;
    again.setModel(m);
    again.resize(1000, 620);
    again.show();
    EXPECT_EQ(again.surface().shown(), m->transport().engine().lastFrame());
    EXPECT_TRUE(again.surface().shown());
}

// The engine makes the viewer's pictures at the size the surface draws them
// at, so painting one only copies it; the picture looks as it did when the
// surface scaled a full-size frame itself on every refresh. A frame of
// another size (from before a resize) is still painted, scaled.
TEST_F(SurfacePlayback, PicturesComeAtTheDrawnSizeAndLookAsTheSurfacesOwnScalingDid) {
    ASSERT_TRUE(patternTwice(1920, 1080));
    PreviewView& v = show(1000, 620);
    PreviewSurface& surface = v.surface();
    PlaybackEngine& engine = m->transport().engine();
    const QSize drawn = surface.drawnPixels();
    ASSERT_LT(drawn.width(), 1920);
    EXPECT_EQ(engine.drawnSize(), drawn);

    const auto settleAt = [&](double t, QSize size) {
        m->transport().seek(t);
        return waitFor([&] {
            const av::FramePtr& f = surface.shown();
            return f && std::fabs(f->pts - t) < 0.5 / 30 && QSize(f->width(), f->height()) == size;
        });
    };
    ASSERT_TRUE(settleAt(0.5, drawn)) << "no frame at the drawn size";
    const QImage copied = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Today's way: the frame at the render size, scaled as the surface paints it.
    engine.setDrawnSize({});
    ASSERT_TRUE(settleAt(0.2, QSize(1920, 1080)));
    ASSERT_TRUE(settleAt(0.5, QSize(1920, 1080))) << "no full-size frame";
    const QImage scaled = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), scaled.size());

    // The same to the eye: a small mean difference, no pixel far off.
    double sum = 0;
    int far = 0;
    for (int y = 0; y < copied.height(); ++y) {
        const auto* c = reinterpret_cast<const QRgb*>(copied.constScanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        for (int x = 0; x < copied.width(); ++x) {
            const int d = std::max({std::abs(qRed(c[x]) - qRed(s[x])), std::abs(qGreen(c[x]) - qGreen(s[x])),
                                    std::abs(qBlue(c[x]) - qBlue(s[x]))});
            sum += d;
            if (d > 64) ++far;
        }
    }
    const double pixels = static_cast<double>(copied.width()) * copied.height();
    std::printf("drawn %dx%d: mean difference %.2f of 255, %.4f%% of pixels off by more than 64\n", drawn.width(),
                drawn.height(), sum / pixels, 100 * far / pixels);
    EXPECT_LT(sum / pixels, 1.5);
    EXPECT_LT(far / pixels, 0.002);
    // And not the same picture by accident: it is the pattern, not black.
    EXPECT_GT(qGray(copied.pixel(copied.width() / 2, copied.height() / 3)) + qGray(copied.pixel(copied.width() / 4, copied.height() / 2)), 40);
}

// The surface paints every pixel of itself opaquely, as it tells Qt it does:
// nothing of what lay under it (the last picture, a stale backing store)
// shows through at the picture's edges, whether the frame came at the drawn
// size or is scaled. Painted over white and over black, it is the same.
TEST_F(SurfacePlayback, ThePictureCoversWhatLayUnderTheSurfaceToItsEdges) {
    ASSERT_TRUE(patternTwice(1920, 1080));
    PreviewView& v = show(1000, 620);
    PreviewSurface& surface = v.surface();
    PlaybackEngine& engine = m->transport().engine();
    const QSize drawn = surface.drawnPixels();
    const struct {
        const char* name;
        QSize drawnSize;  // what the engine is told to make
        QSize frame;      // the frame then shown
    } cases[] = {
        {"a frame made at the drawn size", drawn, drawn},
        {"a full-size frame, scaled", {}, {1920, 1080}},
    };
    double t = 0.2;
    for (const auto& c : cases) {
        engine.setDrawnSize(c.drawnSize);
        t += 0.3;
        m->transport().seek(t);
        ASSERT_TRUE(waitFor([&] {
            const av::FramePtr& f = surface.shown();
            return f && std::fabs(f->pts - t) < 0.5 / 30 && QSize(f->width(), f->height()) == c.frame;
        })) << c.name;
        const auto paintedOver = [&](QColor under) {
            QImage target(surface.size(), QImage::Format_ARGB32_Premultiplied);
            target.fill(under);
            surface.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
            return target;
        };
        const QImage overWhite = paintedOver(Qt::white);
        const QImage overBlack = paintedOver(Qt::black);
        int showingThrough = 0;
        for (int y = 0; y < overWhite.height(); ++y)
            for (int x = 0; x < overWhite.width(); ++x)
                if (overWhite.pixel(x, y) != overBlack.pixel(x, y)) ++showingThrough;
        EXPECT_EQ(showingThrough, 0) << c.name << ": pixels where what lay under the surface shows";
    }
}

// A title's words typed in the inspector reach the picture while they are
// typed: each key is a live edit of the title (as the text box makes it),
// and the viewer shows the words so far within a moment, long before the
// burst settles into its one undo step.
TEST_F(SurfacePlayback, ATitlesWordsShowInThePictureAsTheyAreTyped) {
    ASSERT_TRUE(patternTwice(640, 360));
    m->mutate([&](Project& p) {
        Clip title{.trackID = p.videoTracks.get()[1].id, .kind = ClipKind::text, .start = 0, .duration = 2};
        title.text.string = "";
        title.text.size = 90;
        p.clips.push_back(title);
    });
    const std::size_t at = m->project().clips.size() - 1;
    const Uuid titleID = m->project().clips.get()[at].id;
    m->state().setSelection({titleID});
    m->transport().seek(0.5);
    PreviewView& v = show(800, 470);
    ASSERT_TRUE(waitFor([&] { return v.surface().shown() != nullptr; })) << "no frame on the surface";
    const std::size_t steps = m->history().undoStack().size();

    const QString words = "Hello";
    QImage before = frameImage(v.surface().shown());
    for (qsizetype n = 1; n <= words.size(); ++n) {
        const std::string typed = words.left(n).toStdString();
        m->history().live(true, [&](Project& p) { p.clips.at(at).text.string = typed; });
        // The picture changes within half a second, while the typing goes on.
        ASSERT_TRUE(waitFor([&] { return v.surface().shown() && frameImage(v.surface().shown()) != before; }, 500))
            << "the picture still shows \"" << words.left(n - 1).toStdString() << "\" after typing \"" << typed << "\"";
        before = frameImage(v.surface().shown());
        if (n == 3) {
            EXPECT_TRUE(v.grab().save(shotPath("viewer_title_while_typing.png")));
        }
        EXPECT_EQ(m->history().undoStack().size(), steps) << "no step while the burst goes on";
    }
    // The burst settles into one undo step that takes every word back.
    ASSERT_TRUE(waitFor([&] { return m->history().undoStack().size() == steps + 1; }, 3000));
    m->history().undo();
    EXPECT_EQ(m->project().clips.get()[at].text.string, "");
}

// The surface on a clock of the test's own: the sound output's host clock
// (which the picture plays on) moves with it in whole 10 ms blocks, as the
// null output's does, and every refresh runs off its deadline by a little,
// as timers do. Only composing is waited for, in real time.
class SurfaceManualClock : public SurfacePlayback {
protected:
    void SetUp() override {
        EditorEnvironment env = environment(&fakeTranscripts);
        env.scheduler = nullptr;
        env.launchTask = [](EditorModel&) {};
        env.makeEngine = [this] {
            auto o = std::make_unique<audio::NullAudioOutput>(48000, audio::NullAudioOutput::Mode::driven);
            output = o.get();
            return std::make_unique<PlaybackEngine>(std::make_unique<AudioStream>(std::move(o), nullptr), nullptr);
        };
        models.push_back(std::make_unique<EditorModel>("", false, env));
        m = models.back().get();
    }
    // Moves the steady clock to `t`, and the host clock by the blocks passed.
    void advanceTo(double t) {
        steady = std::max(steady, t);
        while (blocks < static_cast<long>(std::floor((steady - kOrigin) / 0.01))) {
            m->transport().engine().audio().pumpNow();
            output->advance(480);
            ++blocks;
        }
    }

    static constexpr double kOrigin = 10;
    audio::NullAudioOutput* output = nullptr;
    double steady = kOrigin;
    long blocks = 0;
};

TEST_F(SurfaceManualClock, APlaying60FpsEditShowsEveryFrameOnceWhateverTheTimerJitter) {
    // 1 s at 60 fps whose frame n has the luma 16 + 3n.
    const QString movie = MediaFixtures::shared().make(
        "viewer-60fps.mp4", {"-f", "lavfi", "-i", "nullsrc=s=64x36:r=60:d=1,format=yuv420p,geq=lum='16+3*N':cb=128:cr=128",
                             "-c:v", "libx264", "-qp", "0", "-g", "30", "-pix_fmt", "yuv420p"});
    const auto assets = import({movie});
    ASSERT_EQ(assets.size(), 1u);
    m->mutate([&](Project& p) {
        p.width = 64;
        p.height = 36;
        p.fps = 60;
        p.clips = std::vector<Clip>{Clip{.trackID = p.videoTracks.get()[0].id, .kind = ClipKind::video,
                                         .assetID = assets[0].id, .start = 0, .duration = 1}};
    });
    PlaybackEngine& engine = m->transport().engine();
    PreviewSurface surface(m);  // never shown: only the test's refreshes run
    surface.resize(64, 36);
    surface.setClock([this] { return steady; });
    const double jitter[] = {0.0, 0.003, -0.0009, 0.007, 0.0012, -0.0004, 0.0105, 0.002, 0.0049};
    int refresh = 0;
    // One refresh off its deadline, once the frame it stands for is composed.
    auto refreshOnce = [&] {
        advanceTo(surface.cadence().deadline() + jitter[refresh++ % std::size(jitter)]);
        EXPECT_TRUE(waitFor([&] { return !engine.hasCurrentItem() || engine.frameReady(0.05) || engine.rate() == 0; }));
        surface.step();
    };
    ASSERT_TRUE(waitFor([&] {
        refreshOnce();
        return surface.shown() != nullptr && !engine.isSeeking();
    })) << "no first frame";

    m->transport().play();
    ASSERT_TRUE(m->transport().isPlaying());
    std::vector<int> shown;  // the frame each refresh showed, from the first new one on
    while (shown.size() < 50) {
        refreshOnce();
        ASSERT_TRUE(surface.shown());
        const int frame = static_cast<int>(std::lround(surface.shown()->pts * 60));
        if (!shown.empty() || frame > 0) shown.push_back(frame);
        ASSERT_LT(refresh, 400) << "playback never moved on";
    }
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i - 1] + 1) << "refresh " << i;
    EXPECT_EQ(MediaFixtures::frameOfGrey(av::componentAt(*surface.shown(), 32, 18, 1) * 255.0), shown.back());
    EXPECT_EQ(surface.missedRefreshes(), 0u);
    EXPECT_EQ(engine.skippedFrames(), 0u);
}

// The surface's own rules with a recording engine (no frames): it refreshes
// while shown and its link stops when hidden; it only paints, never ticks the
// transport, and hands the transport its refresh interval.
TEST_F(CommandsFixture, SurfaceRefreshesOnlyWhileShownAndLeavesTheTickToTheTransport) {
    EditorModel& model = this->model();
    int ticks = 0;
    model.transport().addTickHandler([&] { ++ticks; });
    model.transport().setTickInterval(0.5);
    PreviewSurface surface(&model);
    surface.resize(320, 180);
    EXPECT_FALSE(surface.linked());
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    EXPECT_TRUE(surface.linked());
    EXPECT_NEAR(surface.refreshInterval(), 1.0 / 60, 1.0 / 60);
    EXPECT_DOUBLE_EQ(model.transport().tickInterval(), surface.refreshInterval());
    QElapsedTimer t;
    t.start();
    while (surface.refreshes() < 5 && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GE(surface.refreshes(), 5u);
    // Without an item the surface stays black; refreshing ticks nothing.
    EXPECT_FALSE(surface.shown());
    const std::uint64_t refreshed = surface.refreshes();
    surface.step();
    EXPECT_EQ(surface.refreshes(), refreshed + 1);
    EXPECT_EQ(ticks, 0);
    surface.hide();
    EXPECT_FALSE(surface.linked());
    const std::uint64_t before = surface.refreshes();
    QTest::qWait(100);
    EXPECT_EQ(surface.refreshes(), before);
}

}  // namespace
}  // namespace qf::test
