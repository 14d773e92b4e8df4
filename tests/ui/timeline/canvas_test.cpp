// The canvas painting a real project: media made at test time and imported,
// clips of every kind, a transition, fades, markers, the in/out range and
// captions. A few pixels prove the layout (a clip's colour where it must be,
// the playhead line, the shade outside the range), and the painted timeline
// is written to the build folder's screenshots/ for a look.

#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "ui/look/theme.h"
#include "magic/magic_state.h"
#include "shown_canvas_fixture.h"
#include "render/composition/caption_layout.h"
#include "support/media_fixtures.h"
#include "ui/timeline/clip_look.h"
#include "ui/timeline/clip_pictures.h"
#include "ui/timeline/clip_strips.h"
#include "ui/timeline/graded_stills.h"
#include "ui/timeline/timeline_canvas.h"
#include "ui/timeline/timeline_styles.h"

namespace qf::test {
namespace {

// Whether two colours match within `tolerance` per channel (alpha ignored).
::testing::AssertionResult near(QColor got, QColor want, int tolerance = 2) {
    const int dr = std::abs(got.red() - want.red());
    const int dg = std::abs(got.green() - want.green());
    const int db = std::abs(got.blue() - want.blue());
    if (dr <= tolerance && dg <= tolerance && db <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.name().toStdString() << ", want " << want.name().toStdString();
}

QColor over(QColor base, QColor top, double alpha) {
    return QColor::fromRgbF(static_cast<float>(base.redF() * (1 - alpha) + top.redF() * alpha),
                            static_cast<float>(base.greenF() * (1 - alpha) + top.greenF() * alpha),
                            static_cast<float>(base.blueF() * (1 - alpha) + top.blueF() * alpha));
}

class CanvasFixture : public ShownCanvasFixture {
protected:
    void SetUp() override {
        auto& fx = MediaFixtures::shared();
        const QString movie = fx.make("timeline-pattern.mp4",
                                      {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=8", "-f", "lavfi",
                                       "-i", "sine=frequency=330:duration=8", "-shortest", "-c:v", "libx264",
                                       "-pix_fmt", "yuv420p", "-c:a", "aac"});
        const QString tone = fx.make("timeline-tone.wav", {"-f", "lavfi", "-i", "sine=frequency=220:duration=6",
                                                           "-c:a", "pcm_s16le"});
        const QString still = fx.make("timeline-still.png", {"-f", "lavfi", "-i", "smptebars=size=320x180",
                                                             "-frames:v", "1"});
        QFile::copy(movie, temp.file("Harbour.mp4"));
        QFile::copy(tone, temp.file("Tone.wav"));
        QFile::copy(still, temp.file("Bars.png"));

        m = &makePlainModel();
        importAndOpen(*m, {temp.file("Harbour.mp4"), temp.file("Tone.wav"), temp.file("Bars.png")});
        ASSERT_EQ(m->project().assets.size(), 3u);
    }
    const MediaAsset& asset(const std::string& name) const {
        for (const MediaAsset& a : m->project().assets)
            if (a.name == name) return a;
        throw std::runtime_error("no asset " + name);
    }

    // The sample cut, at 90 points per second on a canvas 1200 × 420: with
    // the caption lane the rows lie (view y) V2 83…145, V1 146…208, A1
    // 218…280, A2 281…343.
    void makeSample() {
        Project p = m->project();
        const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
        const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
        const MediaAsset& movie = asset("Harbour");
        const MediaAsset& tone = asset("Tone");
        const MediaAsset& bars = asset("Bars");
        const Uuid l1 = Uuid::random(), l2 = Uuid::random();
        std::vector<Clip> clips;
        clips.push_back(Clip{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 0, .duration = 4,
                             .linkID = l1});
        clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 0, .duration = 4,
                             .linkID = l1});
        Clip second{.trackID = v1, .kind = ClipKind::video, .assetID = movie.id, .start = 4, .duration = 4,
                    .sourceStart = 3, .linkID = l2};
        second.transitionIn = Transition{TransitionKind::dissolve, 1};
        clips.push_back(second);
        clips.push_back(Clip{.trackID = a1, .kind = ClipKind::audio, .assetID = movie.id, .start = 4, .duration = 4,
                             .sourceStart = 3, .linkID = l2});
        solid = Clip{.trackID = v1, .kind = ClipKind::solid, .start = 8, .duration = 3.5, .fadeIn = 1, .fadeOut = 0.5,
                     .color = RGBA{0.9, 0.1, 0.1, 1}};
        clips.push_back(solid);
        Clip image{.trackID = v2, .kind = ClipKind::image, .assetID = bars.id, .start = 1, .duration = 2.5};
        image.grade = ColorGrade{};
        image.grade->look = "/looks/Warm Film.cube";
        clips.push_back(image);
        title = Clip{.trackID = v2, .kind = ClipKind::text, .start = 5, .duration = 2};
        title.text.string = "Opening title";
        clips.push_back(title);
        clips.push_back(Clip{.trackID = v2, .kind = ClipKind::video, .assetID = Uuid::random(), .start = 8, .duration = 2});
        Clip voice{.trackID = a2, .kind = ClipKind::audio, .assetID = tone.id, .start = 1, .duration = 4, .fadeIn = 0.5,
                   .gainDB = -6};
        voice.captioned = true;
        clips.push_back(voice);
        p.clips = clips;
        p.markers = std::vector<Marker>{Marker{.time = 2, .name = "Intro", .tint = Marker::Tint::red},
                                        Marker{.time = 6.5, .name = "Cut here", .tint = Marker::Tint::blue}};
        p.inPoint = 0.5;
        p.outPoint = 11;
        p.captions = CaptionTrack{};
        if (auto url = m->library().media().soundURL(tone.id)) {
            Transcript t;
            t.language = "en-US";
            t.words = {{0.2, 0.6, "the"}, {0.7, 1.1, "tide"}, {1.2, 1.6, "came"}, {1.7, 2.2, "in"}};
            fakeTranscripts.give(*url, t);
        }
        setProject(*m, p);
        m->state().setSelection({title.id});
    }

    TimelineCanvas& show(int width = 1200, int height = 420) {
        return showCanvas(*m, width, height, 90);
    }
    // One display refresh: the transport's tick handlers (the canvas places its
    // playhead there), then the events, then the canvas as on screen.
    QImage picture() {
        for (const auto& handler : m->transport().tickHandlers()) handler();
        settle();
        return canvas->grab().toImage();
    }
    EditorModel* m = nullptr;
    Clip solid, title;
};

TEST_F(CanvasFixture, ClipsOfEveryKindLieWhereTheLayoutPutsThem) {
    makeSample();
    TimelineCanvas& c = show();
    m->transport().seek(2.5);  // x 225
    ASSERT_DOUBLE_EQ(m->view().pps(), 90);
    ASSERT_DOUBLE_EQ(m->view().scrollY(), 0);
    const QImage img = picture();
    ASSERT_EQ(img.size(), QSize(1200, 420));

    // The solid on V1 (x 720…1035): its kind's colour, and its own colour
    // along the bottom 5 points of the body.
    EXPECT_TRUE(near(img.pixelColor(900, 185), Theme::solid()));
    EXPECT_TRUE(near(img.pixelColor(900, 203), QColor::fromRgbF(0.9f, 0.1f, 0.1f)));
    // The fade-in shade darkens the body above its curve at the clip's start.
    EXPECT_TRUE(near(img.pixelColor(730, 160), over(Theme::solid(), Qt::black, 0.55), 4));
    // The missing clip on V2 (x 720…900) is drawn offline.
    EXPECT_TRUE(near(img.pixelColor(810, 130), Theme::offline()));
    // The selected title (x 450…630 on V2): its kind's colour inside, a white
    // outline along the top of the body.
    EXPECT_TRUE(near(img.pixelColor(540, 130), Theme::textClip()));
    EXPECT_TRUE(near(img.pixelColor(540, 85), AppThemes::isLight(Theme::current()) ? colorOf(0x1c1c1b) : QColor(Qt::white)));
    // Between the rows the background shows: the divider under V1.
    EXPECT_TRUE(near(img.pixelColor(300, 212), Theme::bg()));
    // The playhead line at x 225 runs over everything below the ruler.
    EXPECT_TRUE(near(img.pixelColor(225, 300), Theme::accent()));
    EXPECT_FALSE(near(img.pixelColor(227, 300), Theme::accent(), 10));
    // The blue marker at 6.5 s (x 585) tints the title under it.
    EXPECT_TRUE(near(img.pixelColor(585, 130), over(Theme::textClip(), timeline::markerTint(Marker::Tint::blue), 0.45)));
    // Past the out point (11 s, x 990) everything is shaded.
    EXPECT_TRUE(near(img.pixelColor(1100, 380), over(Theme::bg(), Qt::black, 0.32)));
    // The ruler covers the top 26 points.
    EXPECT_TRUE(near(img.pixelColor(1150, 10), Theme::panel(), 12));

    // The layout the canvas drew with answers hits at the same places.
    const auto hit = c.hit(QPointF(540, 130));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->clip.id, title.id);
    EXPECT_EQ(c.hit(QPointF(900, 185))->clip.id, solid.id);
    EXPECT_EQ(c.lane(300).kind, timeline::Lane::Kind::track);
    EXPECT_EQ(c.lane(300).track->id, m->project().audioTracks[1].id);
}

TEST_F(CanvasFixture, TransitionMarksAndCaptionBlocks) {
    makeSample();
    show();
    // The mean lightness of a stretch of a row, with and without the marks.
    const auto lightness = [](const QImage& img, int y) {
        double sum = 0;
        for (int x = 275; x < 355; ++x) sum += img.pixelColor(x, y).lightnessF();
        return sum / 80;
    };
    const QImage with = picture();
    // The dissolve into the clip at 4 s covers 3…4 s (x 270…360): a hatched
    // mark on V1 and a fainter one on the linked sound on A1.
    Project plain = m->project();
    std::vector<Clip> clips = plain.clips.toVector();
    for (Clip& c : clips) c.transitionIn.reset();
    plain.clips = clips;
    setProject(*m, plain);
    const QImage without = picture();
    EXPECT_GT(std::abs(lightness(with, 177) - lightness(without, 177)), 0.03);
    EXPECT_GT(std::abs(lightness(with, 249) - lightness(without, 249)), 0.02);
    EXPECT_DOUBLE_EQ(lightness(with, 320), lightness(without, 320));  // A2 has no crossfade

    // The caption lane shows a block of the captioned sound (its words from
    // 1.2 s on the timeline), in the solid colour.
    const std::vector<CaptionBlock> blocks = m->captionBlocks();
    ASSERT_FALSE(blocks.empty());
    const int bx = static_cast<int>(blocks.front().start * 90) + 6;
    EXPECT_TRUE(near(with.pixelColor(bx, 52), Theme::solid()));
    // Past the out point the lane is shaded like the rest.
    EXPECT_TRUE(near(with.pixelColor(1150, 40), over(Theme::lane(), Qt::black, 0.32)));
}

TEST_F(CanvasFixture, LockedAndSilencedRowsAreMuted) {
    Project p = m->project();
    const Uuid v1 = p.videoTracks[0].id;
    p.clips = std::vector<Clip>{Clip{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 2}};
    p.updateTrack(v1, [](Track& t) { t.locked = true; });
    p.updateTrack(p.audioTracks[1].id, [](Track& t) { t.solo = true; });
    p.updateTrack(p.audioTracks[0].id, [](Track& t) { t.hidden = true; });  // hidden means nothing on sound
    setProject(*m, p);
    show();
    const QImage img = picture();
    const QColor muted = over(Theme::bg(), Theme::lane(), 0.4);
    // Rows without captions: V2 52…114, V1 115…177, A1 187…249, A2 250…312.
    EXPECT_TRUE(near(img.pixelColor(600, 150), muted));         // locked V1
    EXPECT_TRUE(near(img.pixelColor(600, 90), Theme::lane()));  // V2
    EXPECT_TRUE(near(img.pixelColor(600, 220), muted));         // A1, silenced by A2's solo
    EXPECT_TRUE(near(img.pixelColor(600, 280), Theme::lane())); // the soloed A2
    // The clip on the locked track at alpha 0.45 over its muted row.
    EXPECT_TRUE(near(img.pixelColor(100, 150), over(muted, Theme::solid(), 0.45), 3));
}

TEST_F(CanvasFixture, AnEmptyTimelineShowsItsHintUntilADropShowsGhosts) {
    show();
    // The hint is centred in V1's row (115…177 without captions).
    const auto inkIn = [](const QImage& img) {
        int differing = 0;
        for (int x = 400; x < 800; ++x)
            if (!near(img.pixelColor(x, 146), Theme::lane(), 6)) ++differing;
        return differing;
    };
    EXPECT_GT(inkIn(picture()), 10);
    // While Magic works on the empty timeline its ghosts draw there: no invitation to drop.
    MagicState::shared().setStage(QString("Thinking"));
    EXPECT_EQ(inkIn(picture()), 0);
    MagicState::shared().setStage(std::nullopt);
    EXPECT_GT(inkIn(picture()), 10);
    canvas->ghosts = {Clip{.trackID = TrackToken::newVideo, .kind = ClipKind::solid, .start = 1, .duration = 1}};
    canvas->markNeedsDisplay();
    const QImage withGhost = picture();
    EXPECT_EQ(inkIn(withGhost), 0);
    // The ghost's target zone is lit and the ghost drawn in its drop band (y 28…50).
    EXPECT_FALSE(near(withGhost.pixelColor(30, 40), Theme::bg(), 1));
    EXPECT_TRUE(near(withGhost.pixelColor(135, 40), over(over(Theme::bg(), Theme::accent(), 0.1), Theme::solid(), 0.55), 3));
}

class CanvasBasics : public CommandsFixture {};

// Solids and titles only: nothing arrives from the media store to draw anew.
TEST_F(CanvasBasics, FollowingThePlayheadMovesTheOverlayWithoutDrawing) {
    EditorModel& m = model();
    Project p = m.project();
    const Clip solid{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 0, .duration = 4};
    p.clips = std::vector<Clip>{solid, Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 2, .duration = 5}};
    p.markers = std::vector<Marker>{Marker{.time = 1, .name = "One"}};
    setProject(m, p);
    TimelineCanvas c(m);
    c.resize(1000, 360);
    c.show();
    m.view().setView(90.0, 0.0, 0.0, 62.0);
    const auto refresh = [&] {
        for (const auto& handler : m.transport().tickHandlers()) handler();
        for (int i = 0; i < 4; ++i) {
            clock.runDue();
            QCoreApplication::processEvents();
        }
        return c.grab().toImage();
    };
    refresh();
    const int draws = c.drawCount();
    m.transport().seek(5);
    const QImage img = refresh();
    EXPECT_EQ(c.drawCount(), draws);
    EXPECT_EQ(c.playheadView().geometry().center().x(), 450);
    EXPECT_TRUE(near(img.pixelColor(450, 300), Theme::accent()));
    // A change of the project draws anew, once.
    m.mutate([](Project& q) { q.markers = std::nullopt; });
    refresh();
    EXPECT_EQ(c.drawCount(), draws + 1);
    // Equal Magic marks change nothing; different ones draw again.
    c.setMagicMarks(MagicMarks{});
    refresh();
    EXPECT_EQ(c.drawCount(), draws + 1);
    MagicMarks marks;
    marks.selected = {solid.id};
    c.setMagicMarks(marks);
    refresh();
    EXPECT_EQ(c.drawCount(), draws + 2);
}

// Clips under a pixel wide are painted a row run at a time: where clips are
// wider than a pixel nothing changes, and with a long cut in view the run
// paints the stretches the clips one by one paint, gaps left open.
TEST_F(CanvasBasics, ClipsUnderAPixelArePaintedAsRowRunsOverTheSameStretches) {
    EditorModel& m = model();
    Project p = m.project();
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
    std::vector<Clip> clips;
    double t = 0;
    for (int i = 0; i < 400; ++i) {
        // Groups of 40 back-to-back clips with a gap after each group; every
        // seventh a title, so the look along a row changes.
        clips.push_back(Clip{.trackID = v1, .kind = i % 7 == 3 ? ClipKind::text : ClipKind::solid, .start = t,
                             .duration = 0.5});
        clips.push_back(Clip{.trackID = v2, .kind = ClipKind::solid, .start = t + 0.1, .duration = 0.3});
        t += 0.5;
        if (i % 40 == 39) t += 12;
    }
    p.clips = clips;
    setProject(m, p);
    TimelineCanvas c(m);
    c.resize(1000, 300);
    c.show();
    const auto picture = [&](double pps, bool runs) {
        c.setSliverRuns(runs);
        m.view().setView(pps, 0.0, 0.0, 62.0);
        for (int i = 0; i < 4; ++i) {
            clock.runDue();
            QCoreApplication::processEvents();
        }
        c.markNeedsDisplay();
        return c.grab().toImage();
    };
    // Wider than a pixel (the clips are 0.3 s or more): the very same pixels.
    EXPECT_EQ(picture(8, true), picture(8, false));

    // A few tenths of a pixel each: along each row's middle, the painted
    // stretches begin and end within a pixel of each other.
    const QImage runs = picture(1.4, true);
    const QImage single = picture(1.4, false);
    for (const Uuid& track : {v1, v2}) {
        const auto band = c.layout().band(track);
        ASSERT_TRUE(band);
        const int y = static_cast<int>(band->first + band->second / 2 + 26);
        const QColor empty = runs.pixelColor(runs.width() - 2, y);
        auto stretches = [&](const QImage& img) {
            std::vector<std::pair<int, int>> out;
            for (int x = 0; x < img.width(); ++x) {
                const bool painted = img.pixelColor(x, y) != empty;
                if (painted && (out.empty() || out.back().second != x - 1)) out.push_back({x, x});
                else if (painted) out.back().second = x;
            }
            return out;
        };
        const auto a = stretches(runs), b = stretches(single);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(a.size(), 10u);
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(a[i].first, b[i].first, 1) << i;
            EXPECT_NEAR(a[i].second, b[i].second, 1) << i;
        }
    }
    const QString shots = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(shots);
    runs.save(shots + "/canvas-sliver-runs.png");
    single.save(shots + "/canvas-sliver-single.png");
}

// A tab shown again gets a new canvas; the old canvas's tick handler goes.
TEST_F(CanvasBasics, TickHandlersOfCanvasesGoneDoNotPileUp) {
    EditorModel& m = model();
    std::size_t withOne = 0;
    for (int i = 0; i < 3; ++i) {
        auto canvas = std::make_unique<TimelineCanvas>(m);
        if (i == 0) withOne = m.transport().tickHandlers().size();
        EXPECT_EQ(m.transport().tickHandlers().size(), withOne);
        EXPECT_EQ(TimelineCanvas::current(), canvas.get());
    }
    EXPECT_EQ(TimelineCanvas::current(), nullptr);
    for (const auto& handler : m.transport().tickHandlers()) handler();  // the last one's handler is harmless
}

TEST_F(CanvasBasics, MagicLockMarksAndWindowRectangles) {
    EditorModel& m = model();
    QWidget window;
    window.resize(900, 400);
    auto* canvas = new TimelineCanvas(m, &window);
    canvas->setGeometry(100, 50, 800, 300);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(TimelineCanvas::current(), canvas);

    EXPECT_FALSE(canvas->magicLocked());
    MagicState::shared().setStage(QString("Editing"));
    EXPECT_TRUE(canvas->magicLocked());
    MagicState::shared().setStage(std::nullopt);
    m.state().setPage(EditorPage::exportPage);
    EXPECT_TRUE(canvas->magicLocked());
    m.state().setPage(EditorPage::cut);
    EXPECT_FALSE(canvas->magicLocked());

    MagicMarks marks;
    marks.right = {Uuid::random()};
    marks.gain = marks.right;
    canvas->setMagicMarks(marks);
    EXPECT_EQ(canvas->magicZone(*marks.right.begin()), timeline::Zone::right);
    EXPECT_FALSE(canvas->magicZone(Uuid::random()));

    // A clip of another project, in window coordinates: V1 of a project with
    // one more video track lies one row lower than in the model's.
    Project other = m.project();
    other.addTrack(TrackKind::video);
    const Clip clip{.trackID = other.videoTracks[0].id, .kind = ClipKind::solid, .start = 1, .duration = 2};
    const auto r = canvas->magicWindowRect(clip, other);
    ASSERT_TRUE(r);
    const double pps = m.view().pps();
    EXPECT_DOUBLE_EQ(r->x(), 100 + 1 * pps - m.view().scrollX());
    EXPECT_DOUBLE_EQ(r->y(), 50 + 26 + 26 + 2 * (m.view().rowHeight() + 1) - m.view().scrollY());
    EXPECT_DOUBLE_EQ(r->width(), 2 * pps);
    EXPECT_FALSE(canvas->magicWindowRect(Clip{.trackID = Uuid::random(), .duration = 1}, other));
}

TEST_F(CanvasFixture, ScreenshotOfTheSampleTimeline) {
    makeSample();
    show();
    m->transport().seek(2.5);
    m->state().setShowPlayheadTime(true);
    // The pictures come from the background: wait until every film-strip tile
    // of the two movie clips, both waveforms and the graded still are made.
    const timeline::PictureSource source = timeline::PictureSource::of(m->library().media());
    waitFor([&] {
        canvas->markNeedsDisplay();
        canvas->grab();
        for (const Clip& c : m->project().clips) {
            if (c.kind == ClipKind::audio && !m->library().media().waveform(c)) return false;
            if (c.kind != ClipKind::video || !c.assetID) continue;
            const auto a = m->project().asset(c.assetID);
            const auto r = canvas->rect(c);
            if (!a || !r) continue;
            const QRectF body = timeline::clipBody(*r);
            for (const auto& tile : timeline::FilmStrip::plan(c, *a, body, body, m->view().pps()).tiles)
                if (!source.madeThumbnail(a->id, tile.time)) return false;
        }
        return canvas->pictures().gradedStills().pending() == 0;
    }, "the pictures");
    canvas->hover = TimelineCanvas::Hover{solid.id, timeline::Zone::fadeIn};
    canvas->markNeedsDisplay();
    const QImage img = picture();
    EXPECT_TRUE(img.save(shotPath("timeline_sample.png")));
}

}  // namespace
}  // namespace qf::test
