// Clip pictures from real media made at test time: the film strip's tiles
// show the thumbnails the media store makes for their source times (mirrored
// for a reversed clip, graded for a graded one), and a sound clip's waveform
// columns rise where the sound plays and lie flat where it is silent.

#include <cmath>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>

#include <QDir>

#include "ui/look/theme.h"
#include "media/media_store.h"
#include "model/project.h"
#include "platform/core/app_paths.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"
#include "ui/timeline/clip_strips.h"
#include "ui/timeline/graded_stills.h"
#include "ui/timeline/ruler_marks.h"

namespace qf::test {
namespace {

using namespace qf::timeline;

// Polls done on the calling thread and lets Qt deliver events between polls. A condition that
// already holds returns true at once, with no event processed. The time limit is looked at only
// between polls, so a slow done can overrun it. On timeout the result is false and it is up to the
// caller to fail the test.
bool waitUntil(const std::function<bool()>& done, double seconds = 60) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000) return false;
        // Handlers queued to this thread run here while a test waits. The call returns early when
        // nothing is queued, so the short sleep after it keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

class ClipMedia : public ::testing::Test {
protected:
    // data is a member, so it is already built when this body asks for its path.
    ClipMedia() { setAppDataDirForTesting(data.path()); }
    ~ClipMedia() override { setAppDataDirForTesting({}); }

    // Turns the store's callback into a plain return value. answered is kept apart from result
    // because nullopt is also a valid answer: waiting for result to fill would run to the time
    // limit on a failed import. The EXPECT does not stop the test, so callers assert on the
    // returned asset before using it.
    std::optional<MediaAsset> import(const QString& path) {
        bool answered = false;
        std::optional<MediaAsset> result;
        store.importFile(path.toStdString(), std::nullopt, [&](std::optional<MediaAsset> a) {
            answered = true;
            result = std::move(a);
        });
        EXPECT_TRUE(waitUntil([&] { return answered; })) << "no answer importing " << path.toStdString();
        return result;
    }

    // Paints the strip until every tile has its thumbnail (they are made in
    // the background and asked for by painting), then once more.
    QImage paintStrip(const Clip& clip, const MediaAsset& asset, const QRectF& rect, double pps) {
        const PictureSource source = PictureSource::of(store);
        // Planned from the same clip, rect and zoom as the drawing below, so the tiles waited for
        // are the ones that painting asks for.
        const FilmStrip::Plan plan = FilmStrip::plan(clip, asset, rect, rect, pps);
        // The spare columns on the right leave room for a tile that starts where the body ends.
        // Seven tiles 100 pt apart put the last left edge 600 pt after the first, the full width
        // of a 600 pt strip.
        QImage canvas(static_cast<int>(rect.right()) + 120, static_cast<int>(rect.bottom()) + 10,
                      QImage::Format_ARGB32_Premultiplied);
        auto paint = [&] {
            canvas.fill(Qt::black);
            QPainter p(&canvas);
            drawFilmstrip(p, clip, asset, rect, rect, pps, source, graded);
        };
        auto allMade = [&] {
            for (const auto& tile : plan.tiles)
                if (!source.madeThumbnail(asset.id, tile.time)) return false;
            return true;
        };
        // paint comes before the check because painting is what requests the thumbnails; checking
        // alone would wait for pictures nobody asked for. Grading is a second stage, so the wait
        // also needs graded to have nothing pending.
        EXPECT_TRUE(waitUntil([&] {
            paint();
            return allMade() && graded.pending() == 0;
        })) << "thumbnails never came";
        // A thumbnail may arrive after the last paint in the loop but before the check that ends
        // it, so that canvas could still lack a tile.
        paint();
        return canvas;
    }

    MediaFixtures& media = MediaFixtures::shared();
    // Declared ahead of store and graded, so it is destroyed after both of them.
    TempDir data;
    MediaStore store;
    GradedStills graded;
};

TEST_F(ClipMedia, FilmStripTilesShowThePicturesOfTheirSourceTimes) {
    // 2 s of greys at 30 fps whose luma tells the frame.
    const auto asset = import(media.h264());
    ASSERT_TRUE(asset);
    ASSERT_GT(asset->height, 0);
    // A 40 pt body of a 16:9 picture has 71 pt tiles: at 400 pt/s one per 0.25 s, 100 pt apart.
    const double zoom = 400;
    Clip clip{.kind = ClipKind::video, .assetID = asset->id, .duration = 1.5, .sourceStart = 0.25};
    const QRectF rect(0, 0, clip.duration * zoom, 40);
    const FilmStrip::Plan plan = FilmStrip::plan(clip, *asset, rect, rect, zoom);
    ASSERT_DOUBLE_EQ(plan.step, 0.25);
    // Both ends count: (1.75 - 0.25) / 0.25 + 1 = 7.
    ASSERT_EQ(plan.tiles.size(), 7u) << "source 0.25 … 1.75 s";
    const QImage canvas = paintStrip(clip, *asset, rect, zoom);

    const PictureSource source = PictureSource::of(store);
    for (const auto& tile : plan.tiles) {
        const av::FramePtr thumb = source.madeThumbnail(asset->id, tile.time);
        ASSERT_TRUE(thumb);
        // componentAt is scaled by 255 to a grey level, which then gives the frame number.
        // Component 1 is read here and again below, where it is compared with the canvas's green.
        const int frame = MediaFixtures::frameOfGrey(255 * av::componentAt(*thumb, thumb->width() / 2, thumb->height() / 2, 1));
        // The slack is one tile step plus one frame, about 0.28 s, so a thumbnail taken from a
        // nearby time still passes.
        EXPECT_NEAR(frame / 30.0, tile.time, 0.25 + 1.0 / 30) << "the thumbnail of " << tile.time << " s";
        // Painted at 0.88 over black, inside the tile only.
        const QPoint centre = tile.rect.center().toPoint();
        const int shown = qGreen(canvas.pixel(centre));
        // A component of 0.5 should show as 0.88 * 255 * 0.5, about 112, give or take 4 levels.
        const double expected = 0.88 * 255 * av::componentAt(*thumb, thumb->width() / 2, thumb->height() / 2, 1);
        EXPECT_NEAR(shown, expected, 4) << "tile at " << tile.rect.x();
    }
    EXPECT_EQ(qGreen(canvas.pixel(static_cast<int>(plan.tiles[1].rect.left()) - 1, 20)), 0)
        << "1 pt between tiles stays empty";
}

TEST_F(ClipMedia, AReversedClipShowsItsPicturesBackToFront) {
    const auto asset = import(media.h264());
    ASSERT_TRUE(asset);
    Clip forward{.kind = ClipKind::video, .assetID = asset->id, .duration = 2};
    Clip backward = forward;
    backward.reversed = true;
    const QRectF rect(0, 0, 800, 40);
    const QImage ahead = paintStrip(forward, *asset, rect, 400);
    const QImage behind = paintStrip(backward, *asset, rect, 400);
    // With tiles 100 pt apart, x = 50 falls in the first tile and x = 750 in the eighth, which
    // starts at 1.75 s.
    const int firstAhead = qGreen(ahead.pixel(50, 20)), firstBehind = qGreen(behind.pixel(50, 20));
    const int lastAhead = qGreen(ahead.pixel(750, 20)), lastBehind = qGreen(behind.pixel(750, 20));
    EXPECT_LT(firstAhead, lastAhead) << "the greys brighten frame by frame";
    EXPECT_GT(firstBehind, lastBehind) << "reversed, the strip darkens";
    // Source 0.5 s of the reversed clip is the asset's 1.5 s, as at source 1.5 s going forward.
    EXPECT_NEAR(qGreen(behind.pixel(250, 20)), qGreen(ahead.pixel(650, 20)), 2);
}

TEST_F(ClipMedia, AGradedClipsStripIsGradedWhenItArrives) {
    const auto asset = import(media.h264());
    ASSERT_TRUE(asset);
    Clip plain{.kind = ClipKind::video, .assetID = asset->id, .duration = 2};
    Clip lifted = plain;
    lifted.levels = LevelsAdjust{.black = 0, .white = 128};
    std::set<Uuid> repainted;
    // Set before anything is painted so that no call is missed. The ids go into a set, so a clip
    // reported several times counts once.
    graded.onReady = [&](const std::set<Uuid>& clips) { repainted.insert(clips.begin(), clips.end()); };
    const QRectF rect(0, 0, 800, 40);
    const QImage before = paintStrip(plain, *asset, rect, 400);
    // lifted is a copy of plain and shares its id, so this must be checked before the lifted clip
    // is painted; afterwards the two could not be told apart.
    EXPECT_TRUE(repainted.empty()) << "an ungraded clip grades nothing";
    const QImage after = paintStrip(lifted, *asset, rect, 400);
    EXPECT_EQ(repainted, std::set<Uuid>{lifted.id}) << "only the graded clip is named for repainting";
    EXPECT_GT(qGreen(after.pixel(450, 20)), qGreen(before.pixel(450, 20)) + 30) << "levels 0…128 lift the greys";
}

TEST_F(ClipMedia, WaveformColumnsFollowTheSound) {
    // 2 s of a 0.5 sine, then 2 s of silence.
    const QString path = media.make("tone-then-silence.wav",
                                    {"-f", "lavfi", "-i", "aevalsrc=if(lt(t\\,2)\\,0.5*sin(2*PI*440*t)\\,0):s=48000:d=4",
                                     "-c:a", "pcm_s16le"});
    const auto asset = import(path);
    ASSERT_TRUE(asset);
    Clip clip{.kind = ClipKind::audio, .assetID = asset->id, .duration = 4};
    // The store gives null until the waveform is made, so the pointer is polled before it is
    // dereferenced.
    ASSERT_TRUE(waitUntil([&] { return store.waveform(clip) != nullptr; })) << "the waveform never came";
    const Waveform& wf = *store.waveform(clip);
    ASSERT_FALSE(wf.rms.empty());

    const double pps = 100;
    const QRectF rect(0, 30, 400, 60);  // 57 pt of room above the base line at 89
    const Waveforms::Shape shape = Waveforms::shape(clip, wf, rect, rect, pps);
    // One top per point from 0 to 400, both ends included.
    ASSERT_EQ(shape.tops.size(), 401u);
    // A column covers 10 ms, which is 480 samples at 48 kHz, so this bound holds only if a column
    // reads far fewer values than the sound has.
    EXPECT_LE(shape.mostSamplesInColumn, 64);
    const double sineRMS = 0.5 / std::sqrt(2.0);
    // The RMS is doubled and capped at 1, so anything from 0.5 up draws at full height. Here 0.354
    // * 2 = 0.707, and 57 * 0.707 * 0.92 gives about 37 pt, an outline near y = 52.
    const double loud = 57 * std::min(sineRMS * 2, 1.0) * 0.92;
    for (int x : {20, 100, 180}) EXPECT_NEAR(89 - shape.tops[static_cast<std::size_t>(x)].y(), loud, loud * 0.06) << x;
    for (int x : {220, 300, 390}) EXPECT_NEAR(89 - shape.tops[static_cast<std::size_t>(x)].y(), 0.75, 0.01) << x;

    // Turned down 6 dB the tone draws at half the height.
    Clip quieter = clip;
    // 10^(-6.0206 / 20) is 0.5. The height halves exactly only because the full tone stays below
    // the cap.
    quieter.gainDB = -6.0206;
    EXPECT_NEAR(89 - Waveforms::shape(quieter, wf, rect, rect, pps).tops[100].y(), loud / 2, loud * 0.04);

    // A reversed clip's waveform runs back to front.
    Clip backward = clip;
    backward.reversed = true;
    // There is no wait here: once the forward clip's waveform is made, the reversed clip's is
    // expected at once.
    ASSERT_TRUE(store.waveform(backward));
    const Waveforms::Shape mirrored = Waveforms::shape(backward, *store.waveform(backward), rect, rect, pps);
    // x = 100 is 1 s into the reversed clip, which plays source 3 s, in the silence; x = 300 plays
    // source 1 s, in the tone.
    EXPECT_NEAR(89 - mirrored.tops[100].y(), 0.75, 0.01);
    EXPECT_NEAR(89 - mirrored.tops[300].y(), loud, loud * 0.06);

    // Painted: the fill over the tone, nothing above the silence.
    QImage canvas(420, 100, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&canvas);
        drawWaveform(p, clip, rect, rect, pps, true, PictureSource::of(store));
    }
    // y = 80 lies between the tone's outline near 52 and the base line at 89, while 35 is above
    // the outline. Over the silence the line reaches up only to 88.25, so 80 stays black there.
    EXPECT_GT(qGray(canvas.pixel(100, 80)), 100) << "filled under the tone's outline";
    EXPECT_EQ(qGray(canvas.pixel(300, 80)), 0) << "silence leaves a hairline only";
    EXPECT_EQ(qGray(canvas.pixel(100, 35)), 0) << "nothing above the outline";
}

// The ruler with markers and a range over a video clip with its film strip
// and a sound clip with its waveform, painted offscreen and written to the
// build folder's screenshots/ for a look.
TEST_F(ClipMedia, RulerAndClipsWithPicturesPaintOffscreen) {
    // Comes before any drawing, since the checks below mix fixed marker colours with ones read
    // from the current theme.
    Theme::setCurrent(AppTheme::dark);
    const QString moviePath = media.make("timeline-pattern.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=8",
                                                                  "-f", "lavfi", "-i", "sine=frequency=330:duration=8",
                                                                  "-shortest", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                                                  "-c:a", "aac"});
    const QString tonePath = media.make("timeline-speech.wav",
                                        {"-f", "lavfi", "-i",
                                         "aevalsrc=0.6*sin(2*PI*220*t)*(0.55+0.45*sin(2*PI*0.7*t))*lt(mod(t\\,2.5)\\,1.9):s=48000:d=8",
                                         "-c:a", "pcm_s16le"});
    const auto movie = import(moviePath);
    const auto tone = import(tonePath);
    ASSERT_TRUE(movie && tone);

    Project project;
    project.fps = 25;
    // The later marker is listed first, so the ruler draws from a list that is not in time order.
    project.markers = CowVector<Marker>(std::vector<Marker>{{.time = 8.5, .name = "Chorus", .tint = Marker::Tint::blue},
                                                            {.time = 1, .name = "Intro", .tint = Marker::Tint::red}});
    project.inPoint = 2;
    project.outPoint = 8;
    // With no scroll, x is the time times 80: 1 s is at 80, 8.5 s at 680.
    const RulerView view{.pps = 80, .scrollX = 0, .width = 900, .height = 150, .style = TimeStyle::timecode};

    Clip video{.kind = ClipKind::video, .assetID = movie->id, .start = 1, .duration = 6, .sourceStart = 1};
    video.levels = LevelsAdjust{.black = 30, .white = 220};
    Clip sound{.kind = ClipKind::audio, .assetID = tone->id, .start = 1, .duration = 7};
    // Each body starts half a point after its clip's start at x = 80 and is 1 pt narrower than its
    // duration: 6 * 80 - 1 = 479 and 7 * 80 - 1 = 559.
    const QRectF videoBody(80.5, 30, 479, 58), soundBody(80.5, 92, 559, 44);
    ASSERT_TRUE(waitUntil([&] { return store.waveform(sound) != nullptr; }));
    // The returned image is dropped. The call matters because the drawing below paints once,
    // without waiting, from the same store and graded.
    paintStrip(video, *movie, videoBody, view.pps);  // waits for every thumbnail and grading

    QImage canvas(900, 150, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Theme::bg());
    {
        QPainter p(&canvas);
        const PictureSource source = PictureSource::of(store);
        // As the canvas does, each clip's pictures stay inside its body.
        p.save();
        p.setClipRect(videoBody);
        p.fillRect(videoBody, Theme::video());
        drawFilmstrip(p, video, *movie, videoBody, videoBody, view.pps, source, graded);
        p.restore();
        p.save();
        p.setClipRect(soundBody);
        p.fillRect(soundBody, Theme::audio());
        drawWaveform(p, sound, soundBody, soundBody, view.pps, true, source);
        // Without this restore the ruler, bubble and time readout would be clipped to the sound's
        // body.
        p.restore();
        drawRuler(p, project, view);
        drawBubble(p, QStringLiteral("+0:12"), QPointF(700, 110), view);
        drawTimeReadout(p, 3.2, project.fps, view);
    }
    const QString dir = QString(QF_BUILD_DIR) + "/screenshots";
    // QImage::save does not create folders, so the path has to exist first.
    QDir().mkpath(dir);
    EXPECT_TRUE(canvas.save(dir + "/timeline-ruler-and-pictures.png"));

    const QColor panel = Theme::panel();
    // 790 lies between the half-second ticks at 760 and 800.
    EXPECT_EQ(canvas.pixelColor(790, 10), panel) << "the ruler's ground, between ticks";
    EXPECT_NE(canvas.pixelColor(0, 20), panel) << "the major tick at 0";
    EXPECT_NE(canvas.pixelColor(40, 23), panel) << "a minor tick every 0.5 s";
    EXPECT_EQ(canvas.pixelColor(40, 18), panel) << "minor ticks are short";
    EXPECT_EQ(canvas.pixelColor(80, 20), QColor(0xf0, 0x50, 0x3c)) << "the red marker's pole at 1 s";
    EXPECT_EQ(canvas.pixelColor(681, 6), QColor(0x5b, 0x9b, 0xf0)) << "the blue pennant at 8.5 s";
    EXPECT_EQ(canvas.pixelColor(159, 12), QColor(Theme::palette().ink)) << "the in bracket at 2 s";
    EXPECT_EQ(canvas.pixelColor(636, 3), QColor(Theme::palette().ink)) << "the out bracket's top bar at 8 s";
    EXPECT_NE(canvas.pixelColor(300, 1), panel) << "the range band";
    EXPECT_EQ(canvas.pixelColor(760, 1), panel) << "outside the range";
    // 3.2 s is at x = 256, so this samples 12 pt to its right.
    EXPECT_EQ(canvas.pixelColor(268, 8), Theme::accent()) << "the time pill right of 3.2 s";
    EXPECT_NE(canvas.pixelColor(300, 60), Theme::video()) << "the film strip covers the video body";
    EXPECT_EQ(canvas.pixelColor(300, 28), Theme::bg()) << "nothing above the body";
}

}  // namespace
}  // namespace qf::test
