// The small drags and the edit actions, driven by the mouse on a shown
// canvas: fade handles and the gain line (live while dragged, one undo step
// at the release), the rubber band (selection only), markers (a drag is one
// step, a click opens the marker's panel), the in/out brackets (never a
// crossed pair), transition edges, and Select All, Copy, Cut, Paste, Delete.

#include <cmath>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "gesture_fixture.h"
#include "editor/transport.h"
#include "render/composition/caption_layout.h"
#include "model/transcript.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

class HandleDragsTest : public GestureFixture {
protected:
    // Runs a gesture and checks it made exactly one undo step that one undo
    // takes back, then does it again to leave its result.
    void oneStep(const std::function<void()>& gesture, const char* name) {
        expectOneStep(model(), gesture, name);
        redraw();
        gesture();
    }
};

TEST_F(HandleDragsTest, FadeHandleDragsInWholeFramesOnlyThatClip) {
    EditorModel& m = model();
    const Uuid link = Uuid::random();
    Clip picture = clipOn(v1(), ClipKind::solid, 1, 4);  // x 80…400
    picture.fadeIn = 0.5;                                // handle at x 120
    picture.fadeOut = 0.5;
    picture.linkID = link;
    Clip sound = clipOn(a1(), ClipKind::audio, 1, 4);
    sound.fadeIn = 0.5;
    sound.linkID = link;
    put({picture, sound});
    show();

    press(QPointF(120, 120));
    moveTo(QPointF(201, 120));  // 2.5125 s: 1.5 s of fade on the frame grid
    EXPECT_NEAR(clipByID(m, picture.id).fadeIn, 1.5, 1e-9) << "a live edit shows at once";
    ASSERT_TRUE(canvas->bubble);
    EXPECT_EQ(canvas->bubble->text, "1.50s");
    moveTo(QPointF(500, 120));  // past the fade-out: it leaves 0.5 s for it
    EXPECT_NEAR(clipByID(m, picture.id).fadeIn, 3.5, 1e-9);
    moveTo(QPointF(201, 120));
    release(QPointF(201, 120));
    EXPECT_FALSE(canvas->bubble);

    EXPECT_NEAR(clipByID(m, sound.id).fadeIn, 0.5, 1e-9) << "the linked sound keeps its fade";
    m.history().undo();
    EXPECT_NEAR(clipByID(m, picture.id).fadeIn, 0.5, 1e-9) << "the whole drag is one step";

    // The fade-out handle (x 360), dragged left to 3.5 s: 1.5 s.
    redraw();
    oneStep([&] { dragAlong(QPointF(360, 120), {QPointF(320, 120), QPointF(280, 120)}); }, "fade-out");
    EXPECT_NEAR(clipByID(m, picture.id).fadeOut, 1.5, 1e-9);
    EXPECT_NEAR(clipByID(m, picture.id).fadeIn, 0.5, 1e-9);
}

TEST_F(HandleDragsTest, GainLineFollowsThePointer) {
    EditorModel& m = model();
    const Clip voice = clipOn(a1(), ClipKind::audio, 1, 4);  // x 80…400, y 187…249
    put({voice});
    show();
    const double line = 187 + 0.3 * 62;  // 0 dB
    const std::size_t steps = m.history().undoStack().size();

    press(QPointF(240, line));
    moveTo(QPointF(240, 187 + 0.1 * 62));
    EXPECT_NEAR(clipByID(m, voice.id).gainDB, 12, 1e-9);
    ASSERT_TRUE(canvas->bubble);
    EXPECT_EQ(canvas->bubble->text, "+12.0 dB");
    moveTo(QPointF(240, 300));
    EXPECT_NEAR(clipByID(m, voice.id).gainDB, -60, 1e-9);
    EXPECT_EQ(canvas->bubble->text, QString::fromUtf8("\u2212\u221e dB"));
    moveTo(QPointF(240, 187 + 0.61 * 62));
    canvas->grab().save(shotPath("timeline-gain-drag.png"));
    release(QPointF(240, 187 + 0.61 * 62));

    EXPECT_NEAR(clipByID(m, voice.id).gainDB, -30, 1e-9);
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    m.history().undo();
    EXPECT_NEAR(clipByID(m, voice.id).gainDB, 0, 1e-9);
}

TEST_F(HandleDragsTest, BandSelectsClipsWithPartnersNeverOnLockedTracks) {
    EditorModel& m = model();
    const Uuid link = Uuid::random();
    Clip a = clipOn(v1(), ClipKind::solid, 1, 2);  // x 80…240 on V1
    a.linkID = link;
    Clip aSound = clipOn(a2(), ClipKind::audio, 1, 2);
    aSound.linkID = link;
    const Clip locked = clipOn(v2(), ClipKind::solid, 1, 2);
    const Clip later = clipOn(v1(), ClipKind::solid, 6, 1);
    put({a, aSound, locked, later});
    lock(m, v2());
    show();
    const std::size_t steps = m.history().undoStack().size();

    // From empty space left of a on V1 up into V2.
    press(QPointF(20, kV1));
    moveTo(QPointF(200, kV2));
    ASSERT_TRUE(canvas->marquee);
    EXPECT_EQ(*canvas->marquee, QRectF(20, kV2, 180, kV1 - kV2));
    EXPECT_EQ(m.state().selection(), (std::set<Uuid>{a.id, aSound.id}));
    canvas->grab().save(shotPath("timeline-marquee.png"));
    moveTo(QPointF(30, kV1 + 1));  // shrinking the band gives the clips up again
    EXPECT_TRUE(m.state().selection().empty());
    moveTo(QPointF(200, kV2));
    release(QPointF(200, kV2));
    EXPECT_EQ(m.state().selection(), (std::set<Uuid>{a.id, aSound.id}));
    EXPECT_FALSE(canvas->marquee);
    EXPECT_EQ(m.history().undoStack().size(), steps) << "a band is no edit";

    // With Shift the selection at the press stays.
    m.state().setSelection({later.id});
    redraw();
    dragAlong(QPointF(20, kV1), {QPointF(200, kV1 + 10)}, Qt::ShiftModifier);
    EXPECT_EQ(m.state().selection(), (std::set<Uuid>{a.id, aSound.id, later.id}));
}

TEST_F(HandleDragsTest, MarkerDragSnapsAndAClickOpensItsPanel) {
    EditorModel& m = model();
    const Clip a = clipOn(v1(), ClipKind::solid, 1, 2);
    put({a});
    const Marker marker{.time = 2, .name = "Intro"};  // its flag at x 160
    m.mutate([&](Project& p) { p.markers = std::vector<Marker>{marker}; });
    m.transport().seek(8);
    show();
    const std::size_t steps = m.history().undoStack().size();

    press(QPointF(162, kRuler));
    moveTo(QPointF(164, kRuler));  // under 3 points: still a click
    EXPECT_DOUBLE_EQ(m.project().markerList().front().time, 2);
    moveTo(QPointF(243, kRuler));  // 3.0375 s snaps to a's end at 3 s
    EXPECT_DOUBLE_EQ(m.project().markerList().front().time, 3);
    ASSERT_TRUE(canvas->scrubReadout);
    EXPECT_DOUBLE_EQ(*canvas->scrubReadout, 3);
    moveTo(QPointF(283, kRuler));  // 3.5375 s: on the frame grid
    release(QPointF(283, kRuler));
    EXPECT_NEAR(m.project().markerList().front().time, 3.5333333333333, 1e-9);
    EXPECT_FALSE(canvas->scrubReadout);
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    EXPECT_FALSE(m.state().editingMarker());
    m.history().undo();
    EXPECT_DOUBLE_EQ(m.project().markerList().front().time, 2);

    // A click changes nothing and opens the marker's panel.
    redraw();
    dragAlong(QPointF(162, kRuler), {QPointF(163, kRuler)});
    EXPECT_EQ(m.state().editingMarker(), std::optional<Uuid>(marker.id));
    EXPECT_EQ(m.history().undoStack().size(), steps);
    m.state().setEditingMarker(std::nullopt);
}

TEST_F(HandleDragsTest, RangeBracketDragNeverStoresACrossedPair) {
    EditorModel& m = model();
    m.mutate([](Project& p) {
        p.inPoint = 1;  // x 80
        p.outPoint = 3;  // x 240
    });
    m.transport().seek(8);
    show();
    const Project before = m.project();
    const std::size_t steps = m.history().undoStack().size();

    press(QPointF(81, kRuler));
    moveTo(QPointF(160, kRuler));
    EXPECT_EQ(m.project().inPoint, std::optional<double>(2));
    EXPECT_EQ(m.project().outPoint, std::optional<double>(3));
    EXPECT_EQ(canvas->scrubReadout, std::optional<double>(2));
    // Past the out point: the in point as dragged, the out point dropped.
    moveTo(QPointF(304, kRuler));
    ASSERT_TRUE(m.project().inPoint);
    EXPECT_NEAR(*m.project().inPoint, 3.8, 1e-9);
    EXPECT_FALSE(m.project().outPoint);
    release(QPointF(304, kRuler));
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    m.history().undo();
    EXPECT_TRUE(m.project() == before);

    // The out bracket dragged onto the in point drops the in point.
    redraw();
    oneStep([&] { dragAlong(QPointF(239, kRuler), {QPointF(150, kRuler), QPointF(78, kRuler)}); }, "out bracket");
    ASSERT_TRUE(m.project().outPoint);
    EXPECT_NEAR(*m.project().outPoint, 1, 1e-9);
    EXPECT_FALSE(m.project().inPoint);
}

TEST_F(HandleDragsTest, TransitionEdgeSetsTheLength) {
    EditorModel& m = model();
    const Clip a = clipOn(v1(), ClipKind::solid, 0, 3);
    Clip b = clipOn(v1(), ClipKind::solid, 3, 3);  // the cut at x 240
    b.transitionIn = Transition{TransitionKind::dissolve, 1};
    put({a, b});
    show();
    const auto marks = canvas->transitionMarks();
    ASSERT_FALSE(marks.empty());
    const QRectF mark = marks.front().rect;
    const double y = mark.center().y();
    // The grabbable edge lies more than 6 points from the cut.
    const double edge = std::abs(mark.right() - 240) > 6 ? mark.right() : mark.left();
    const double outward = edge < 240 ? -1 : 1;

    // Dragged 0.3 s outward from the cut: 0.3 s; inward past the cut: 0.1 s.
    press(QPointF(edge, y));
    moveTo(QPointF(240 - outward * 40, y));
    EXPECT_NEAR(clipByID(m, b.id).transitionIn->duration, 0.1, 1e-9);
    moveTo(QPointF(240 + outward * 24, y));
    EXPECT_NEAR(clipByID(m, b.id).transitionIn->duration, 0.3, 1e-9);
    ASSERT_TRUE(canvas->bubble);
    EXPECT_EQ(canvas->bubble->text, "0.30s");
    release(QPointF(240 + outward * 24, y));
    EXPECT_NEAR(clipByID(m, b.id).transitionIn->duration, 0.3, 1e-9);
    m.history().undo();
    EXPECT_NEAR(clipByID(m, b.id).transitionIn->duration, 1, 1e-9);

    // A dip to black lies across the cut: the same drag gives twice the length.
    m.mutate([&](Project& p) {
        for (std::size_t i = 0; i < p.clips.size(); ++i)
            if (p.clips[i].id == b.id) p.clips.at(i).transitionIn->kind = TransitionKind::dipToBlack;
    });
    redraw();
    const QRectF dip = canvas->transitionMarks().front().rect;
    const double dipEdge = std::abs(dip.right() - 240) > 6 ? dip.right() : dip.left();
    const double dipOutward = dipEdge < 240 ? -1 : 1;
    oneStep([&] { dragAlong(QPointF(dipEdge, y), {QPointF(240 + dipOutward * 24, y)}); }, "dip edge");
    EXPECT_NEAR(clipByID(m, b.id).transitionIn->duration, 0.6, 1e-9);
}

TEST_F(HandleDragsTest, TransitionEdgeDragEndsWhenAnotherStepLandsMeanwhile) {
    EditorModel& m = model();
    const Clip a = clipOn(v1(), ClipKind::solid, 0, 3);
    Clip b = clipOn(v1(), ClipKind::solid, 3, 3);
    b.transitionIn = Transition{TransitionKind::dissolve, 1};
    const Clip other = clipOn(v2(), ClipKind::solid, 0, 1);
    put({a, b, other});
    show();
    const QRectF mark = canvas->transitionMarks().front().rect;
    const double y = mark.center().y();
    const double edge = std::abs(mark.right() - 240) > 6 ? mark.right() : mark.left();
    const double outward = edge < 240 ? -1 : 1;

    press(QPointF(edge, y));
    moveTo(QPointF(240 + outward * 24, y));
    EXPECT_NEAR(clipByID(m, b.id).transitionIn->duration, 0.3, 1e-9);
    // An agent's edit arrives while the pointer is down.
    m.mutate([&](Project& p) {
        for (std::size_t i = 0; i < p.clips.size(); ++i)
            if (p.clips[i].id == other.id) p.clips.at(i).gainDB = -6;
    });
    moveTo(QPointF(240 + outward * 60, y));
    release(QPointF(240 + outward * 60, y));
    EXPECT_NEAR(clipByID(m, other.id).gainDB, -6, 1e-9) << "the other step survives";
    EXPECT_NEAR(clipByID(m, b.id).transitionIn->duration, 0.3, 1e-9) << "the drag ended where it was";
}

TEST_F(HandleDragsTest, EditActionsAndTheirValidation) {
    EditorModel& m = model();
    EditorModel::clipboard() = EditorModel::Clipboard{};
    const Clip a = clipOn(v1(), ClipKind::solid, 0, 2);
    const Clip b = clipOn(v2(), ClipKind::solid, 1, 2);
    put({a, b});
    TimelineCanvas& c = show();
    using A = TimelineCanvas::EditAction;

    EXPECT_FALSE(c.canPerform(A::copy));
    EXPECT_FALSE(c.canPerform(A::cut));
    EXPECT_FALSE(c.canPerform(A::paste));
    EXPECT_TRUE(c.canPerform(A::selectAll));
    EXPECT_TRUE(c.canPerform(A::deleteSelection));

    c.selectAll();
    EXPECT_EQ(m.state().selection(), (std::set<Uuid>{a.id, b.id}));
    EXPECT_TRUE(c.canPerform(A::copy));
    EXPECT_TRUE(c.canPerform(A::cut));

    m.state().setSelection({a.id});
    c.copy();
    EXPECT_TRUE(c.canPerform(A::paste));
    EXPECT_EQ(EditorModel::clipboard().clips.size(), 1u);

    // Cut: copied, then removed as one step.
    m.state().setSelection({b.id});
    expectOneStep(m, [&] { c.cut(); }, "cut");
    m.state().setSelection({b.id});
    c.cut();
    EXPECT_EQ(m.project().clips.size(), 1u);
    EXPECT_EQ(EditorModel::clipboard().clips.front().kind, ClipKind::solid);
    EXPECT_NEAR(EditorModel::clipboard().clips.front().duration, 2, 1e-9);

    // Paste at the playhead, one step, selecting what came.
    m.transport().seek(5);
    expectOneStep(m, [&] { c.paste(); }, "paste");
    m.transport().seek(5);
    c.paste();
    ASSERT_EQ(m.project().clips.size(), 2u);
    ASSERT_EQ(m.state().selection().size(), 1u);
    const Uuid pasted = *m.state().selection().begin();
    EXPECT_NEAR(clipByID(m, pasted).start, 5, 1e-9);

    // Delete removes the selection, one step.
    expectOneStep(m, [&] { c.deleteSelection(); }, "delete");
    m.state().setSelection({pasted});
    c.deleteSelection();
    EXPECT_EQ(m.project().clips.size(), 1u);
    EXPECT_FALSE(c.canPerform(A::copy));
    EditorModel::clipboard() = EditorModel::Clipboard{};
}

}  // namespace
}  // namespace qf::test

namespace qf::test {
namespace {

// A captioned sound on A1 (real media, a transcript the test gives): the
// caption lane sits at view y 26…56 and the rows move 31 points down.
class CaptionBandTest : public GestureFixture {
protected:
    void SetUp() override {
        const QString tone = MediaFixtures::shared().make(
            "timeline-tone.wav", {"-f", "lavfi", "-i", "sine=frequency=220:duration=6", "-c:a", "pcm_s16le"});
        QFile::copy(tone, temp.file("Tone.wav"));
        EditorEnvironment env = environment(&fakeTranscripts);
        models.push_back(std::make_unique<EditorModel>("", false, env));
        clock.runDue();
        m = models.back().get();
        bool done = false;
        m->library().importFiles({temp.file("Tone.wav")}, false, [&](std::vector<MediaAsset>) { done = true; });
        waitFor(
            [&] {
                return done && m->project().assets.size() == 1 &&
                       !m->library().media().isOffline(m->project().assets[0]);
            },
            "the import");
        const MediaAsset tone0 = m->project().assets[0];
        auto url = m->library().media().soundURL(tone0.id);
        ASSERT_TRUE(url);
        Transcript t;
        t.language = "en-US";
        t.words = {{0.2, 0.6, "the"}, {0.7, 1.1, "tide"}, {1.2, 1.6, "came"}, {1.7, 2.2, "in"},
                   {3.2, 3.6, "slowly"}, {3.7, 3.9, "then"}};
        fakeTranscripts.give(*url, t);
        Project p = m->project();
        voice = Clip{.trackID = p.audioTracks[0].id, .kind = ClipKind::audio, .assetID = tone0.id, .start = 1,
                     .duration = 4};
        voice.captioned = true;
        picture = Clip{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 6, .duration = 2};
        p.clips = std::vector<Clip>{voice, picture};
        p.captions = CaptionTrack{};
        setProject(*m, p);
    }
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
    TimelineCanvas& showCaptions() {
        canvas = std::make_unique<TimelineCanvas>(*m);
        canvas->resize(1200, 420);
        canvas->show();
        m->view().setView(80.0, 0.0, 0.0, 62.0);
        redraw();
        return *canvas;
    }
    std::set<std::string> allBlocks() const {
        std::set<std::string> ids;
        for (const CaptionBlock& b : m->captionBlocks()) ids.insert(b.id());
        return ids;
    }

    EditorModel* m = nullptr;
    Clip voice, picture;
};

TEST_F(CaptionBandTest, BandsOverCaptionBlocksSelectCaptionsAndOverClipsSelectClips) {
    showCaptions();
    ASSERT_GE(m->captionBlocks().size(), 2u);
    const std::size_t steps = m->history().undoStack().size();

    // A band pressed in the caption lane gathers the blocks it meets.
    dragAlong(QPointF(10, 40), {QPointF(300, 45), QPointF(700, 50)});
    EXPECT_EQ(m->state().captionSelection(), allBlocks());
    EXPECT_TRUE(m->state().selection().empty());

    // From empty space on V2 up over the lane: only blocks are met, so
    // captions are selected.
    m->releaseCaptions();
    redraw();
    press(QPointF(10, 100));
    moveTo(QPointF(700, 40));
    EXPECT_EQ(m->state().captionSelection(), allBlocks());
    EXPECT_TRUE(m->state().selection().empty());
    canvas->grab().save(shotPath("timeline-caption-band.png"));
    // Further down over the picture on V1: the clips win, captions let go.
    moveTo(QPointF(700, 170));
    EXPECT_EQ(m->state().selection(), std::set<Uuid>{picture.id});
    EXPECT_TRUE(m->state().captionSelection().empty());
    release(QPointF(700, 170));
    EXPECT_EQ(m->history().undoStack().size(), steps) << "bands are no edits";
}

}  // namespace
}  // namespace qf::test
