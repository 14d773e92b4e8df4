// Edge trims driven by the mouse on a shown canvas: the ordinary trim on the
// frame grid, snapped, and held by the next clip; the sticky trim that
// carries the clips after the edge and stops against an edge in its way;
// the source frame the viewer shows meanwhile. Each trim leaves the project
// alone while the pointer moves and is one undo step at the release.

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "gesture_fixture.h"
#include "editor/transport.h"
#include "media/media_store.h"
#include "media/source_preview_state.h"
#include "source/gate/scrub_caches.h"
#include "playback/playback_engine.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

class TrimsTest : public GestureFixture {};

TEST_F(TrimsTest, OrdinaryTrimSnapsOrLandsOnFramesAndIsOneUndoStep) {
    EditorModel& m = model();
    const Clip a = clipOn(v1(), ClipKind::solid, 1, 2);  // x 80…240
    const Clip b = clipOn(v1(), ClipKind::solid, 5, 1);  // x 400…480
    put({a, b});
    m.transport().seek(4);  // the playhead is a snap target
    show();
    const Project before = m.project();
    const std::size_t steps = m.history().undoStack().size();

    press(QPointF(237, kV1));  // the right edge zone, 2.9625 s
    moveTo(QPointF(277, kV1)); // + 0.5 s: the edge at 3.5 s, on a frame
    ASSERT_TRUE(canvas->overrides.contains(a.id));
    EXPECT_NEAR(canvas->overrides.at(a.id).duration, 2.5, 1e-9);
    EXPECT_TRUE(m.project() == before) << "nothing changes before the release";
    ASSERT_TRUE(canvas->bubble);
    EXPECT_FALSE(canvas->snapLine);

    moveTo(QPointF(313.8, kV1));  // the edge at 3.96 s snaps to the playhead
    EXPECT_NEAR(canvas->overrides.at(a.id).duration, 3, 1e-9);
    ASSERT_TRUE(canvas->snapLine);
    EXPECT_DOUBLE_EQ(*canvas->snapLine, 4);
    canvas->grab().save(shotPath("timeline-trim-snapped.png"));

    moveTo(QPointF(600, kV1));  // held by b at 5 s: no snap line
    EXPECT_NEAR(canvas->overrides.at(a.id).duration, 4, 1e-9);
    EXPECT_FALSE(canvas->snapLine);

    moveTo(QPointF(313.8, kV1));
    release(QPointF(313.8, kV1));
    EXPECT_NEAR(clipByID(m, a.id).duration, 3, 1e-9);
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    EXPECT_TRUE(canvas->overrides.empty());
    EXPECT_FALSE(canvas->snapLine);
    m.history().undo();
    EXPECT_TRUE(m.project() == before);
}

// An edge snapped onto the very edge that holds it (the next clip's start,
// the previous clip's end, the media's last moment under the playhead, its
// first under a marker) is where the snap put it: the snap line shows at
// every pointer place within the threshold and at every zoom, not only
// where the seconds happen to round in its favour.
TEST_F(TrimsTest, AnEdgeSnappedOntoTheLimitThatHoldsItShowsTheSnapLine) {
    EditorModel& m = model();
    importAndOpen(m, {MediaFixtures::shared().h264()});
    const MediaAsset movie = m.project().assets.front();
    Clip picture = clipOn(v2(), ClipKind::video, 1, movie.duration / 2);
    picture.assetID = movie.id;
    picture.sourceStart = 0.4;
    const double mediaHead = 1 - 0.4, mediaEnd = mediaHead + movie.duration;  // lengthened to either end
    const Clip a = clipOn(v1(), ClipKind::solid, 1, 2);
    const Clip b = clipOn(v1(), ClipKind::solid, 5.3, 1);
    put({a, b, picture});
    m.mutate([&](Project& p) { p.markers = std::vector<Marker>{Marker{.time = mediaHead}}; });
    m.transport().seek(mediaEnd);

    struct Case {
        const char* name;
        double y;
        double edge;    // where the dragged edge starts
        bool left;
        double target;  // the limit it is snapped onto
        bool sticky;
    };
    const Case cases[] = {
        {"a's right edge onto b's start", kV1, 3, false, 5.3, false},
        {"b's left edge onto a's end", kV1, 5.3, true, 3, false},
        {"the picture's right edge onto its media's end", kV2, 1 + movie.duration / 2, false, mediaEnd, false},
        {"the same with sticky edges", kV2, 1 + movie.duration / 2, false, mediaEnd, true},
        {"the picture's left edge onto its media's head at a marker", kV2, 1, true, mediaHead, false},
    };
    for (const double pps : {80.0, 130.0, 217.0}) {
        show(pps);
        for (const Case& c : cases) {
            m.state().setSticky(c.sticky);
            const double inward = c.left ? 1.3 : -1.3;
            for (double off = -7; off <= 7; off += 0.5) {
                const std::string what =
                    std::string(c.name) + " at " + std::to_string(pps) + " pt/s, " + std::to_string(off) + " pt off";
                const QPointF grip(xOf(c.edge) + inward, c.y);
                const QPointF near(xOf(c.target) + inward + off, c.y);
                press(grip);
                moveTo(grip + QPointF(c.left ? -20 : 20, 0));
                moveTo(near);
                ASSERT_FALSE(canvas->overrides.empty()) << what;
                const Clip& trimmed = canvas->overrides.begin()->second;
                EXPECT_NEAR(c.left ? trimmed.start : trimmed.start + trimmed.duration, c.target, 1e-9) << what;
                EXPECT_TRUE(canvas->snapLine && std::abs(*canvas->snapLine - c.target) < 1e-9) << what;
                release(near);
                m.history().undo();
            }
        }
    }
}

TEST_F(TrimsTest, LeftTrimIsHeldByThePreviousClip) {
    EditorModel& m = model();
    const Clip a = clipOn(v1(), ClipKind::solid, 0, 1.5);
    const Clip b = clipOn(v1(), ClipKind::solid, 2, 2);  // x 160…320
    put({a, b});
    show();
    expectOneStep(m, [&] { dragAlong(QPointF(163, kV1), {QPointF(140, kV1), QPointF(20, kV1)}); }, "left trim");
    dragAlong(QPointF(163, kV1), {QPointF(140, kV1), QPointF(20, kV1)});
    EXPECT_NEAR(clipByID(m, b.id).start, 1.5, 1e-9);
    EXPECT_NEAR(clipByID(m, b.id).duration, 2.5, 1e-9);
    EXPECT_NEAR(clipByID(m, a.id).duration, 1.5, 1e-9);
}

TEST_F(TrimsTest, SelectedClipsThatTouchAreNeverTrimmedIntoEachOther) {
    EditorModel& m = model();
    const Clip a = clipOn(v1(), ClipKind::solid, 0, 2);  // x 0…160
    const Clip b = clipOn(v1(), ClipKind::solid, 2, 2);  // x 160…320
    const Clip c = clipOn(v1(), ClipKind::text, 5, 2);   // x 400…560
    put({a, b, c});
    show();
    m.state().setSelection({a.id, b.id, c.id});
    // Lengthening every selected clip from a's end: b holds it, so none moves.
    press(QPointF(157, kV1));
    moveTo(QPointF(180, kV1));
    moveTo(QPointF(240, kV1));
    const std::map<Uuid, Clip> preview = canvas->overrides;
    release(QPointF(240, kV1));
    for (const auto& [id, clip] : preview) EXPECT_TRUE(clipByID(m, id) == clip) << "the release keeps the preview";
    const std::vector<Clip> row = clipsOnTrack(m, v1());
    ASSERT_EQ(row.size(), 3u);
    for (std::size_t i = 0; i + 1 < row.size(); ++i)
        EXPECT_LE(row[i].start + row[i].duration, row[i + 1].start + 1e-9) << "clip " << i << " runs into the next";
    EXPECT_NEAR(clipByID(m, a.id).duration, 2, 1e-9);

    // Shortening them all from c's end: each loses the same whole frames.
    expectOneStep(m, [&] { dragAlong(QPointF(557, kV1), {QPointF(540, kV1), QPointF(517, kV1)}); }, "shortening");
    dragAlong(QPointF(557, kV1), {QPointF(540, kV1), QPointF(517, kV1)});
    EXPECT_NEAR(clipByID(m, a.id).duration, 1.5, 1e-9);
    EXPECT_NEAR(clipByID(m, b.id).duration, 1.5, 1e-9);
    EXPECT_NEAR(clipByID(m, c.id).duration, 1.5, 1e-9);
}

TEST_F(TrimsTest, StickyTrimCarriesTheClipsAfterTheEdge) {
    EditorModel& m = model();
    m.state().setSticky(true);
    const Clip a = clipOn(v1(), ClipKind::solid, 0, 2);  // x 0…160
    const Clip b = clipOn(v1(), ClipKind::solid, 2, 2);
    const Clip c = clipOn(v1(), ClipKind::solid, 4, 1);
    put({a, b, c});
    show();

    // The right edge of a, one second on: b and c follow.
    expectOneStep(m, [&] { dragAlong(QPointF(157, kV1), {QPointF(180, kV1), QPointF(237, kV1)}); }, "sticky trim");
    dragAlong(QPointF(157, kV1), {QPointF(180, kV1), QPointF(237, kV1)});
    EXPECT_NEAR(clipByID(m, a.id).duration, 3, 1e-9);
    EXPECT_NEAR(clipByID(m, b.id).start, 3, 1e-9);
    EXPECT_NEAR(clipByID(m, c.id).start, 5, 1e-9);
    m.history().undo();

    // The left edge of b (attached to a): b keeps its start, c is pulled in.
    redraw();
    dragAlong(QPointF(163, kV1), {QPointF(180, kV1), QPointF(203, kV1)});
    EXPECT_NEAR(clipByID(m, b.id).start, 2, 1e-9);
    EXPECT_NEAR(clipByID(m, b.id).duration, 1.5, 1e-9);
    EXPECT_NEAR(clipByID(m, c.id).start, 3.5, 1e-9);
    EXPECT_NEAR(clipByID(m, a.id).duration, 2, 1e-9);
}

TEST_F(TrimsTest, AStickyTrimIsDroppedWhenACarriedClipChangedMeanwhile) {
    EditorModel& m = model();
    m.state().setSticky(true);
    const Clip a = clipOn(v1(), ClipKind::solid, 0, 2);  // x 0…160
    const Clip b = clipOn(v1(), ClipKind::solid, 2, 2);
    put({a, b});
    show();

    press(QPointF(157, kV1));
    moveTo(QPointF(180, kV1));
    moveTo(QPointF(237, kV1));
    ASSERT_TRUE(canvas->overrides.contains(b.id)) << "b is carried along";
    // An agent's edit reaches b, and only b, before the release.
    m.mutate([&](Project& p) {
        std::vector<Clip> clips = p.clips.toVector();
        for (Clip& c : clips)
            if (c.id == b.id) c.gainDB = -6;
        p.clips = clips;
    });
    const std::size_t steps = m.history().undoStack().size();
    release(QPointF(237, kV1));
    EXPECT_EQ(m.history().undoStack().size(), steps) << "the trim is dropped, not laid over the edit";
    EXPECT_DOUBLE_EQ(clipByID(m, b.id).gainDB, -6);
    EXPECT_NEAR(clipByID(m, b.id).start, 2, 1e-9);
    EXPECT_NEAR(clipByID(m, a.id).duration, 2, 1e-9);
}

TEST_F(TrimsTest, StickyTrimStopsAgainstABlockerAndMarksIt) {
    EditorModel& m = model();
    m.state().setSticky(true);
    // a and b selected together, a second apart, both trimmed at their right
    // edges: a grows only until it meets b.
    const Clip a = clipOn(v1(), ClipKind::solid, 0, 2);  // x 0…160
    const Clip b = clipOn(v1(), ClipKind::solid, 3, 2);
    put({a, b});
    show();
    m.state().setSelection({a.id, b.id});
    const std::size_t steps = m.history().undoStack().size();

    press(QPointF(157, kV1));
    moveTo(QPointF(200, kV1));
    EXPECT_TRUE(canvas->trimBlockers.empty()) << "half a second fits";
    moveTo(QPointF(317, kV1));  // two seconds wanted
    EXPECT_NEAR(canvas->overrides.at(a.id).duration, 3, 1e-6);
    EXPECT_EQ(canvas->trimBlockers, (std::map<Uuid, bool>{{a.id, true}, {b.id, false}}));
    EXPECT_FALSE(canvas->snapLine);
    canvas->grab().save(shotPath("timeline-trim-blocked.png"));
    release(QPointF(317, kV1));

    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    EXPECT_NEAR(clipByID(m, a.id).duration, 3, 1e-6);
    EXPECT_NEAR(clipByID(m, b.id).start, 3, 1e-9);
    EXPECT_NEAR(clipByID(m, b.id).duration, 3, 1e-6);
    EXPECT_TRUE(canvas->trimBlockers.empty());
}

TEST_F(TrimsTest, StickyTrimHeldByALockedPartnerChangesNothing) {
    EditorModel& m = model();
    m.state().setSticky(true);
    const Uuid link = Uuid::random();
    const Clip a = clipOn(v1(), ClipKind::solid, 0, 2);
    Clip b = clipOn(v1(), ClipKind::solid, 2, 2);
    b.linkID = link;
    Clip bSound = clipOn(a1(), ClipKind::audio, 2, 2);
    bSound.linkID = link;
    put({a, b, bSound});
    lock(m, a1());
    show();
    const Project before = m.project();
    const std::size_t steps = m.history().undoStack().size();

    press(QPointF(157, kV1));
    moveTo(QPointF(237, kV1));
    EXPECT_EQ(canvas->trimBlockers, (std::map<Uuid, bool>{{bSound.id, false}}));
    EXPECT_NEAR(canvas->overrides.at(a.id).duration, 2, 1e-6);
    release(QPointF(237, kV1));
    EXPECT_TRUE(m.project() == before);
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

TEST_F(TrimsTest, TrimmingShowsTheSourceFrameAtTheEdge) {
    EditorModel& m = model();
    const MediaAsset movie{.path = "/nowhere/Harbour.mp4", .name = "Harbour", .kind = MediaKind::video,
                           .duration = 10, .width = 320, .height = 180, .fps = 30};
    m.mutate([&](Project& p) { p.assets = std::vector<MediaAsset>{movie}; });
    const Uuid link = Uuid::random();
    Clip picture = clipOn(v1(), ClipKind::video, 1, 3);  // x 80…320
    picture.assetID = movie.id;
    picture.sourceStart = 2;
    picture.linkID = link;
    Clip sound = picture;
    sound.id = Uuid::random();
    sound.trackID = a1();
    sound.kind = ClipKind::audio;
    put({picture, sound});
    show();

    // The sound's right edge half a second in: its picture's last frame, "Out".
    press(QPointF(317, kA1));
    moveTo(QPointF(277, kA1));
    const auto& shown = m.library().sourcePreview().current();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->asset.id, movie.id);
    EXPECT_EQ(shown->note, std::optional<std::string>("Out"));
    EXPECT_NEAR(shown->time, 2 + 2.5 - 1.0 / 30, 1e-9);
    release(QPointF(277, kA1));
    EXPECT_FALSE(m.library().sourcePreview().current()) << "the viewer returns to the playhead";
    EXPECT_FALSE(canvas->lastTrimPreview);

    // The picture's left edge: its first frame, "In".
    redraw();
    press(QPointF(83, kV1));
    moveTo(QPointF(123, kV1));
    ASSERT_TRUE(m.library().sourcePreview().current());
    EXPECT_EQ(m.library().sourcePreview().current()->note, std::optional<std::string>("In"));
    EXPECT_NEAR(m.library().sourcePreview().current()->time, 2.5, 1e-9);
    release(QPointF(123, kV1));
}

// Scrub frames ten to the second, counting the pictures asked for.
class CountingScrubCache final : public ScrubCache {
public:
    int images = 0;
    std::optional<int> frameIndex(const Uuid&, double seconds) override {
        return static_cast<int>(std::floor(seconds * 10));
    }
    av::FramePtr image(const Uuid&, double) override {
        ++images;
        return av::VideoFrame::allocate(32, 18, av::PixelFormat::bgra8);
    }
};

// A real movie, opened, with scrub frames in the cache: the trim frame comes
// straight from the cache and the same frame is not sent twice.
class CachedTrimFrameTest : public GestureFixture {
protected:
    void SetUp() override {
        const QString movie = MediaFixtures::shared().make(
            "timeline-pattern.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=8", "-f", "lavfi",
                                     "-i", "sine=frequency=330:duration=8", "-shortest", "-c:v", "libx264",
                                     "-pix_fmt", "yuv420p", "-c:a", "aac"});
        QFile::copy(movie, temp.file("Harbour.mp4"));
        EditorEnvironment env = environment(&fakeTranscripts);
        models.push_back(std::make_unique<EditorModel>("", false, env));
        clock.runDue();
        m = models.back().get();
        auto cache = std::make_unique<CountingScrubCache>();
        scrub = cache.get();
        m->library().media().setScrubCaches(std::make_unique<ScrubStrips>(), std::move(cache));
        bool done = false;
        m->library().importFiles({temp.file("Harbour.mp4")}, false, [&](std::vector<MediaAsset>) { done = true; });
        QElapsedTimer t;
        t.start();
        auto ready = [&] {
            return done && m->project().assets.size() == 1 && !m->library().media().isOffline(m->project().assets[0]);
        };
        while (!ready() && t.elapsed() < 60000) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        ASSERT_TRUE(ready()) << "the import never came";
    }

    EditorModel* m = nullptr;
    CountingScrubCache* scrub = nullptr;
};

TEST_F(CachedTrimFrameTest, TheTrimFrameComesFromTheScrubCacheOncePerFrame) {
    const MediaAsset movie = m->project().assets[0];
    Project p = m->project();
    Clip picture{.trackID = p.videoTracks[0].id, .kind = ClipKind::video, .assetID = movie.id, .start = 1,
                 .duration = 3, .sourceStart = 2};
    p.clips = std::vector<Clip>{picture};
    setProject(*m, p);
    canvas = std::make_unique<TimelineCanvas>(*m);
    canvas->resize(1200, 420);
    canvas->show();
    m->view().setView(80.0, 0.0, 0.0, 62.0);
    redraw();

    press(QPointF(83, kV1));
    moveTo(QPointF(123, kV1));  // the left edge at 1.5 s: source 2.5 s, scrub frame 25
    ASSERT_TRUE(canvas->lastTrimPreview);
    EXPECT_EQ(canvas->lastTrimPreview->index, 25);
    EXPECT_EQ(scrub->images, 1);
    ASSERT_TRUE(m->library().sourcePreview().current());
    EXPECT_EQ(m->library().sourcePreview().current()->note, std::optional<std::string>("In"));
    EXPECT_FALSE(m->library().sourcePreview().wanted()) << "no sharp frame is fetched for a cached one";
    moveTo(QPointF(124, kV1));  // the same frame of the sequence: nothing sent again
    EXPECT_EQ(scrub->images, 1);
    moveTo(QPointF(163, kV1));  // 2 s: source 3 s, frame 30
    EXPECT_EQ(canvas->lastTrimPreview->index, 30);
    EXPECT_EQ(scrub->images, 2);
    release(QPointF(163, kV1));

    EXPECT_FALSE(canvas->lastTrimPreview);
    EXPECT_FALSE(m->library().sourcePreview().current());
    EXPECT_FALSE(m->transport().engine().stillShowing) << "the viewer is back on the player's frame";
    EXPECT_NEAR(clipByID(*m, picture.id).sourceStart, 3, 1e-9);
}

}  // namespace
}  // namespace qf::test
