// The timeline canvas with real media: film strips, a still's tiles and a
// waveform inside the clips, the ruler with markers and a range over them,
// and the time readout. Written to the build folder's screenshots/ for a
// look; a graded picture arriving redraws only its clip, and pictures made
// after the first draw end up drawn as a whole draw would draw them.

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "ui/look/theme.h"
#include "commands_fixture.h"
#include "media/media_store.h"
#include "support/media_fixtures.h"
#include "ui/timeline/clip_look.h"
#include "ui/timeline/clip_pictures.h"
#include "ui/timeline/clip_strips.h"
#include "ui/timeline/graded_stills.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf::test {
namespace {

using namespace qf::timeline;

// Fixture for drawing real media: SetUp imports a movie, a still and a voice and lays four clips
// over both video and both sound rows. It makes no canvas, so each test decides what exists before
// the first draw. Work that waits on the fixture's clock advances only when runDue is called,
// which is why the waits here pump both the clock and Qt's events.
class CanvasPictures : public CommandsFixture {
protected:
    void SetUp() override {
        Theme::setCurrent(AppTheme::dark);
        auto& fx = MediaFixtures::shared();
        const QString moviePath = fx.make("canvas-pattern.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=8",
                                                             "-f", "lavfi", "-i", "sine=frequency=330:duration=8",
                                                             "-shortest", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                                             "-c:a", "aac"});
        const QString stillPath = fx.make("canvas-still.png", {"-f", "lavfi", "-i", "smptebars=size=320x180", "-frames:v", "1"});
        // A 220 Hz tone whose loudness swells 0.7 times a second, silent for the last 0.6 s of
        // every 2.5 s, so the waveform has peaks and gaps. The doubled backslashes reach ffmpeg as
        // one, which keeps its filter parser from splitting the expression at those commas.
        const QString voicePath = fx.make("canvas-voice.wav",
                                      {"-f", "lavfi", "-i",
                                       "aevalsrc=0.6*sin(2*PI*220*t)*(0.55+0.45*sin(2*PI*0.7*t))*lt(mod(t\\,2.5)\\,1.9):s=48000:d=8",
                                       "-c:a", "pcm_s16le"});
        EditorEnvironment env = environment(&fakeTranscripts);
        models.push_back(std::make_unique<EditorModel>("", false, env));
        clock.runDue();
        m = models.back().get();
        bool done = false;
        // The import finishes later through a callback that writes to a local, so the wait has to
        // come before that local goes out of scope.
        m->library().importFiles({moviePath, stillPath, voicePath}, false,
                       [&](std::vector<MediaAsset>) { done = true; });
        waitFor([&] { return done; }, "the import");
        for (const MediaAsset& a : m->project().assets) {
            if (a.kind == MediaKind::video) movieAsset = a;
            if (a.kind == MediaKind::image) stillAsset = a;
            if (a.kind == MediaKind::audio) voiceAsset = a;
        }
        // The assets are told apart by kind alone; this check comes before the optionals are
        // dereferenced below.
        ASSERT_TRUE(movieAsset && stillAsset && voiceAsset);
        waitFor([&] { return m->library().media().still(stillAsset->id) != nullptr; }, "the still");

        Project p = m->project();
        p.fps = 25;
        const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id, a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
        const Uuid link = Uuid::random();
        // Plays seconds 1 to 7 of the 8 s movie at 0.5 to 6.5 s on the timeline. The sound clip
        // below repeats start, duration and source start and shares the link, so the two stay a
        // matching pair.
        video = Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movieAsset->id, .start = 0.5, .duration = 6,
                     .sourceStart = 1, .linkID = link};
        ColorGrade warm;
        warm.temperature = 30;
        warm.saturation = 15;
        video.grade = warm;
        Clip videoSound{.trackID = a2, .kind = ClipKind::audio, .assetID = movieAsset->id, .start = 0.5, .duration = 6,
                        .sourceStart = 1, .linkID = link};
        image = Clip{.trackID = v2, .kind = ClipKind::image, .assetID = stillAsset->id, .start = 7, .duration = 4};
        image.transform = ClipTransform{};
        image.transform->quarterTurns = 1;
        voice = Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = voiceAsset->id, .start = 0.5, .duration = 8,
                     .fadeOut = 1.5, .gainDB = -2};
        p.clips = CowVector<Clip>(std::vector<Clip>{video, videoSound, image, voice});
        // One marker lies before the in point at 2.5 s and one inside the range, so the first
        // one's pole can be sampled clear of the range.
        p.markers = CowVector<Marker>(std::vector<Marker>{{.time = 2, .name = "Intro", .tint = Marker::Tint::yellow},
                                                          {.time = 9.5, .name = "Outro", .tint = Marker::Tint::purple}});
        p.inPoint = 2.5;
        p.outPoint = 10;
        setProject(*m, p);
        m->view().setZoom(80);
    }
    // The canvas goes while the model it was built on still lives; events still queued then run
    // with no canvas left.
    void TearDown() override {
        canvas.reset();
        QCoreApplication::processEvents();
    }

    // Polls for up to 60 s of real time, whatever the fixture's clock says. The condition may run
    // once more after it first holds, so it must be repeatable; several callers draw inside it.
    void waitFor(const std::function<bool()>& ready, const char* what) {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < 60000) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        ASSERT_TRUE(ready()) << what << " never came";
    }

    // Paints until every picture the clips show has been made and graded.
    void showSettled(int width, int height) {
        canvas = std::make_unique<TimelineCanvas>(*m);
        canvas->resize(width, height);
        canvas->show();
        const PictureSource source = PictureSource::of(m->library().media());
        waitFor(
            [&] {
                // The clip's rectangle comes from the layout of a draw, so each poll draws first
                // and a missing rectangle just means another round.
                canvas->markNeedsDisplay();
                canvas->grab();
                const auto r = canvas->rect(video);
                if (!r) return false;
                const QRectF body = clipBody(*r);
                const QRectF visible = body.intersected(QRectF(-2, body.top(), width + 4, body.height()));
                // Planning the tiles with the canvas's own zoom and body gives the very times
                // whose thumbnails must exist.
                for (const auto& tile : FilmStrip::plan(video, *movieAsset, body, visible, m->view().pps()).tiles)
                    if (!source.madeThumbnail(movieAsset->id, tile.time)) return false;
                return m->library().media().waveform(voice) != nullptr &&
                       canvas->pictures().gradedStills().pending() == 0;
            },
            "the pictures");
        // The last poll may have drawn before the final picture came, so the next grab is made to
        // draw everything again.
        canvas->markNeedsDisplay();
    }

    EditorModel* m = nullptr;
    std::optional<MediaAsset> movieAsset, stillAsset, voiceAsset;
    // Copies as SetUp built them. Later changes to the project don't reach them; tests use them
    // for their ids and places.
    Clip video, image, voice;
    std::unique_ptr<TimelineCanvas> canvas;
};

TEST_F(CanvasPictures, TheCanvasDrawsPicturesRulerAndReadout) {
    m->state().setShowPlayheadTime(true);
    // At 80 points per second the playhead stands at x 256, clear of every column sampled below.
    m->transport().seek(3.2);
    showSettled(1100, 330);
    const QImage shot = canvas->grab().toImage();
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + "/timeline-canvas-pictures.png"));

    const QColor panel = Theme::panel();
    const double pps = m->view().pps();
    // 2 s × 80 is x 160; y 20 is still within the ruler.
    EXPECT_EQ(shot.pixelColor(static_cast<int>(std::round(2 * pps)), 20), QColor(0xf2, 0xb3, 0x3d)) << "the yellow marker's pole, left of the range";
    EXPECT_EQ(shot.pixelColor(static_cast<int>(std::round(2.5 * pps)) - 1, 12), QColor(Theme::palette().ink)) << "the in bracket";
    EXPECT_EQ(shot.pixelColor(1090, 10), panel) << "the ruler's ground beyond the out point";

    const QRectF videoBody = clipBody(*canvas->rect(video));
    // Clear of the 1-point gaps between tiles, which the canvas draws crisp.
    const QColor middle = shot.pixelColor((videoBody.center() + QPointF(20, 0)).toPoint());
    EXPECT_NE(middle, Theme::video()) << "the film strip covers the video body";
    const QRectF voiceBody = clipBody(*canvas->rect(voice));
    // 40 points in is about half a second into the voice, where the tone sounds.
    const QColor bottom = shot.pixelColor(QPoint(static_cast<int>(voiceBody.left() + 40), static_cast<int>(voiceBody.bottom() - 3)));
    EXPECT_GT(qGray(bottom.rgb()), qGray(Theme::audio().rgb()) + 20) << "the waveform's pale fill at the bottom of the sound clip";
    const QRectF imageBody = clipBody(*canvas->rect(image));
    EXPECT_NE(shot.pixelColor(QPoint(static_cast<int>(imageBody.left() + 20), static_cast<int>(imageBody.center().y()))),
              Theme::video())
        << "the still's tiles";
}

TEST_F(CanvasPictures, AGradedPictureRedrawsOnlyItsClip) {
    showSettled(1100, 330);
    // This grab uses up the whole draw showSettled left pending, so the count read next is a
    // steady base.
    const QImage before = canvas->grab().toImage();
    const int draws = canvas->drawCount();

    // Something outside the clip changes without a redraw being asked for;
    // a partial redraw of the clip must leave it undrawn.
    canvas->bubble = TimelineCanvas::Bubble{QStringLiteral("+1:00"), QPointF(900, 300)};
    // The still spans 7 to 11 s, x 560 to 880, so the pixel at x 900 lies outside the redrawn
    // area.
    canvas->redrawClips({image.id});
    const QImage partial = canvas->grab().toImage();
    EXPECT_EQ(canvas->drawCount(), draws + 1) << "one pass, clipped to the clip";
    EXPECT_EQ(partial.pixelColor(900, 300), before.pixelColor(900, 300)) << "outside the clip nothing was drawn";

    canvas->markNeedsDisplay();
    const QImage whole = canvas->grab().toImage();
    // Shows that the bubble does cover this pixel, without which the equality above would prove
    // nothing.
    EXPECT_NE(whole.pixelColor(900, 300), before.pixelColor(900, 300)) << "the bubble shows once everything is drawn";

    // A new grade of the still: its graded picture arrives later and
    // redraws just that clip.
    const int before2 = canvas->drawCount();
    m->mutate([&](Project& p) {
        p.clips.mutateWhere([&](const Clip& c) { return c.id == image.id; },
                            [](Clip& c) { c.levels = LevelsAdjust{.black = 40, .white = 200}; });
    });
    canvas->grab();
    // The change itself costs one draw; anything beyond that must come from the graded picture.
    ASSERT_EQ(canvas->drawCount(), before2 + 1);
    waitFor([&] { return canvas->pictures().gradedStills().pending() == 0; }, "the graded still");
    // Nothing grabs here, so the count can rise only by a paint the canvas scheduled itself. It
    // may follow the end of grading by some events, hence the second wait.
    waitFor([&] { return canvas->drawCount() > before2 + 1; }, "the clip's redraw");
}

// The first draw finds no thumbnails or waveform made yet; as the media store
// makes them, only the clips that waited are drawn again, and the timeline
// ends as a draw of everything shows it.
TEST_F(CanvasPictures, PicturesMadeAfterTheFirstDrawEndAsAWholeDrawShowsThem) {
    // Not showSettled, which would wait the missing pictures away; SetUp has waited only for the
    // still.
    canvas = std::make_unique<TimelineCanvas>(*m);
    canvas->resize(1100, 330);
    canvas->show();
    canvas->grab();
    EXPECT_TRUE(canvas->pictures().waiting().contains(video.id)) << "the film strip was still being made";
    const int draws = canvas->drawCount();
    waitFor(
        [&] {
            // Grabs without marking the canvas, since a forced whole draw would hide a clip whose
            // own redraw never came.
            canvas->grab();
            return canvas->pictures().waiting().empty() && canvas->pictures().gradedStills().pending() == 0;
        },
        "every picture drawn");
    // A redraw asked for by the last picture may still be queued on the clock or in the events.
    for (int i = 0; i < 4; ++i) {
        clock.runDue();
        QCoreApplication::processEvents();
    }
    // Taken before the whole draw is asked for, so it holds what the partial redraws left behind.
    const QImage arrived = canvas->grab().toImage();
    EXPECT_GT(canvas->drawCount(), draws) << "the clips that waited were drawn again";
    canvas->markNeedsDisplay();
    const QImage whole = canvas->grab().toImage();
    EXPECT_EQ(arrived, whole);
}

}  // namespace
}  // namespace qf::test
