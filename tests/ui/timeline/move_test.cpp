// Moving clips on the canvas with the mouse: snapping and the frame grid,
// track shifts (new tracks, locked tracks, linked partners), copies by drag,
// the autoscroll and the commit at the release, which is one undo step and
// never lays a stale gesture over a change made meanwhile. The arithmetic of
// the move is also tested on its own.

#include <cmath>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "ui/look/theme.h"
#include "canvas_driver.h"
#include "ui/timeline/move_rules.h"

namespace qf::test {
namespace {

class MoveTest : public CanvasDriver {
protected:
    // Two solids on V1 (0…2 s and 5…7 s) and a linked picture and sound on
    // V1/A1 at 8…10 s.
    void makeCut() {
        first = clipOn(v(0), ClipKind::solid, 0, 2);
        second = clipOn(v(0), ClipKind::solid, 5, 2);
        const Uuid link = Uuid::random();
        picture = Clip{.trackID = v(0), .kind = ClipKind::video, .assetID = Uuid::random(), .start = 8,
                       .duration = 2, .linkID = link};
        sound = Clip{.trackID = a(0), .kind = ClipKind::audio, .assetID = picture.assetID, .start = 8,
                     .duration = 2, .linkID = link};
        putClips({first, second, picture, sound});
    }
    Clip first, second, picture, sound;
};

TEST_F(MoveTest, SnapsToANeighbourAndShiftsTracksAsOneStep) {
    makeCut();
    show();
    const std::size_t before = steps();
    // Grab the first solid at 1 s and carry it so its end nears 5 s (the
    // second solid's start) on the V2 row.
    const QPointF from = at(1, v(0));
    press(from);
    dragTo(from + QPointF(10, 0));
    const QPointF to(xAt(1 + 2.96), rowY(v(1)));
    dragTo(to);
    ASSERT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::move);
    ASSERT_TRUE(canvas->snapLine);
    EXPECT_DOUBLE_EQ(*canvas->snapLine, 5);
    EXPECT_EQ(canvas->moveTrackDelta, 1);
    EXPECT_DOUBLE_EQ(canvas->overrides.at(first.id).start, 3);
    // The picture of the move: the solid on V2 at 3…5 s with the snap line at 5 s.
    const QImage shot = redraw();
    const QColor body = shot.pixelColor(static_cast<int>(xAt(4)), static_cast<int>(rowY(v(1))));
    EXPECT_LE(std::abs(body.red() - Theme::solid().red()) + std::abs(body.green() - Theme::solid().green()), 8)
        << body.name().toStdString();
    shot.save(shotPath("timeline-move.png"));
    // Nothing changes before the release.
    EXPECT_DOUBLE_EQ(clip(first.id).start, 0);
    release(to);

    EXPECT_EQ(steps(), before + 1);
    EXPECT_DOUBLE_EQ(clip(first.id).start, 3);
    EXPECT_EQ(clip(first.id).trackID, v(1));
    EXPECT_TRUE(canvas->overrides.empty());
    EXPECT_FALSE(canvas->snapLine);
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::none);
    m->history().undo();
    EXPECT_DOUBLE_EQ(clip(first.id).start, 0);
    EXPECT_EQ(clip(first.id).trackID, v(0));
}

TEST_F(MoveTest, AnUnsnappedMoveLandsOnTheFrameGridAndStopsAtZero) {
    makeCut();
    m->state().setSnapping(false);
    show();
    // 1.013 s to the right of 5 s at 30 fps: 6.0 s (frame 180 rounds from 180.39).
    const QPointF from = at(6, v(0));
    dragClip(from, from + QPointF(101.3, 0));
    EXPECT_DOUBLE_EQ(clip(second.id).start, std::round(6.013 * 30) / 30);

    // Far to the left: the clip stops at exactly 0 (the first solid is
    // overwritten where they overlap).
    const QPointF again = at(6.5, v(0));
    dragClip(again, QPointF(2, again.y()));
    EXPECT_DOUBLE_EQ(clip(second.id).start, 0);
}

TEST_F(MoveTest, APressWithoutTravelOnlySelects) {
    makeCut();
    show();
    const std::size_t before = steps();
    const QPointF p = at(9, v(0));
    press(p);
    dragTo(p + QPointF(3, -3));
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::pendingMove);
    EXPECT_TRUE(canvas->overrides.empty());
    release(p + QPointF(3, -3));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(m->state().selection(), (std::set<Uuid>{picture.id, sound.id}));
}

TEST_F(MoveTest, ALinkedPairFollowsToTheMatchingTracks) {
    makeCut();
    show();
    // The picture to V2: its sound goes to A2, which is free.
    dragClip(at(9, v(0)), at(9, v(1)));
    EXPECT_EQ(clip(picture.id).trackID, v(1));
    EXPECT_EQ(clip(sound.id).trackID, a(1));
    m->history().undo();
    redraw();

    // A sound on A2 linked to a picture on V1 only moves in time.
    Project p = m->project();
    std::vector<Clip> clips = p.clips.toVector();
    for (Clip& c : clips)
        if (c.id == sound.id) c.trackID = a(1);
    p.clips = clips;
    setProject(*m, p);
    redraw();
    dragClip(at(9, v(0)), at(10, v(1)));
    EXPECT_EQ(clip(picture.id).trackID, v(1));
    EXPECT_EQ(clip(sound.id).trackID, a(1));
    EXPECT_DOUBLE_EQ(clip(sound.id).start, 9);
}

TEST_F(MoveTest, ASoundKeepsItsRowWhenMusicMovingWithItHoldsTheRowAbove) {
    makeCut();
    // Music on A2 under the linked pair, selected with it (as a band would).
    const Clip music = clipOn(a(1), ClipKind::audio, 7, 4);
    putClips({first, second, picture, sound, music});
    show();
    m->state().setSelection({picture.id, sound.id, music.id});
    const Project before = m->project();
    const QPointF from = at(9, v(0));
    press(from);
    dragTo(from + QPointF(10, 0));
    dragTo(at(9.5, v(1)));
    const std::map<Uuid, Clip> preview = canvas->overrides;
    release(at(9.5, v(1)));
    for (const auto& [id, c] : preview) EXPECT_TRUE(clip(id) == c) << "the release keeps the preview";
    EXPECT_EQ(clip(picture.id).trackID, v(1));
    EXPECT_EQ(clip(sound.id).trackID, a(0)) << "A2 is held by the music";
    EXPECT_EQ(clip(music.id).trackID, a(1));
    EXPECT_DOUBLE_EQ(clip(sound.id).start, clip(picture.id).start);
    EXPECT_DOUBLE_EQ(clip(music.id).duration, 4) << "nothing moved overwrites the music";
    EXPECT_EQ(clipsOnTrack(*m, a(1)).size(), 1u);
    m->history().undo();
    EXPECT_TRUE(m->project() == before);
}

TEST_F(MoveTest, TheNewTrackLaneMakesATrackAndLockedOrOtherRowsKeepTheShift) {
    makeCut();
    show();
    const std::size_t tracks = m->project().videoTracks.size();
    // Above the top video row (V2): the new-video lane.
    const QPointF from = at(1, v(0));
    press(from);
    dragTo(from + QPointF(0, 10));
    dragTo(QPointF(from.x(), rowY(v(1)) - 40));
    EXPECT_EQ(canvas->overrides.at(first.id).trackID, TrackToken::newVideo);
    // Onto an audio row: the picture keeps the shift it had.
    dragTo(QPointF(from.x(), rowY(a(0))));
    EXPECT_EQ(canvas->overrides.at(first.id).trackID, TrackToken::newVideo);
    dragTo(QPointF(from.x(), rowY(v(1)) - 40));
    release(QPointF(from.x(), rowY(v(1)) - 40));
    ASSERT_EQ(m->project().videoTracks.size(), tracks + 1);
    EXPECT_EQ(clip(first.id).trackID, m->project().videoTracks[tracks].id);
    m->history().undo();
    redraw();

    // A locked V2: the clip stays on V1.
    lock(*m, v(1));
    redraw();
    press(from);
    dragTo(from + QPointF(0, 10));
    dragTo(QPointF(from.x() + 50, rowY(v(1))));
    EXPECT_EQ(canvas->overrides.at(first.id).trackID, v(0));
    release(QPointF(from.x() + 50, rowY(v(1))));
    EXPECT_EQ(clip(first.id).trackID, v(0));
    EXPECT_DOUBLE_EQ(clip(first.id).start, 0.5);
}

TEST_F(MoveTest, MovingOntoClipsKeepsTheMovedClipWhole) {
    makeCut();
    show();
    // The second solid (5…7) dragged to start at 1: the first (0…2) is cut back to 0…1.
    dragClip(at(6, v(0)), at(2, v(0)));
    EXPECT_DOUBLE_EQ(clip(second.id).start, 1);
    EXPECT_DOUBLE_EQ(clip(second.id).duration, 2);
    EXPECT_DOUBLE_EQ(clip(first.id).duration, 1);
}

TEST_F(MoveTest, DraggingWithTheCopyKeyAddsCopiesInOneStep) {
    makeCut();
    // Wide enough that 12 s lies clear of the autoscroll zone at the right
    // edge: there the view would scroll under the held pointer as often as
    // the timer got to run, and the copies land wherever it had got to.
    show(1600);
    for (Qt::KeyboardModifier key : {Qt::AltModifier, Qt::ShiftModifier}) {
        const std::size_t before = steps();
        const std::size_t count = m->project().clips.size();
        const QPointF from = at(9, v(0));
        press(from);
        dragTo(from + QPointF(10, 0), key);
        dragTo(QPointF(xAt(12), from.y()), key);
        EXPECT_TRUE(canvas->duplicating);
        if (key == Qt::AltModifier) redraw().save(shotPath("timeline-copy-drag.png"));
        release(QPointF(xAt(12), from.y()), key);
        EXPECT_FALSE(canvas->duplicating);
        EXPECT_EQ(steps(), before + 1);
        ASSERT_EQ(m->project().clips.size(), count + 2);
        // The dragged pair stays; the copies have new ids and a new shared link.
        EXPECT_DOUBLE_EQ(clip(picture.id).start, 8);
        std::vector<Clip> copies;
        for (const Clip& c : m->project().clips)
            if (c.start == 11 && c.id != picture.id && c.id != sound.id) copies.push_back(c);
        ASSERT_EQ(copies.size(), 2u);
        ASSERT_TRUE(copies[0].linkID && copies[1].linkID);
        EXPECT_EQ(*copies[0].linkID, *copies[1].linkID);
        EXPECT_NE(*copies[0].linkID, *picture.linkID);
        EXPECT_EQ(m->state().selection(), (std::set<Uuid>{copies[0].id, copies[1].id}));
        m->history().undo();
        redraw();
    }

    // The key pressed while the pointer rests turns the move into a copy at once.
    {
        const QPointF from = at(9, v(0));
        press(from);
        dragTo(QPointF(xAt(11), from.y()));
        EXPECT_FALSE(canvas->duplicating);
        // As the window system sends them: the keys held before the event,
        // which the event's modifiers() turn into those held after it.
        QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &alt);
        EXPECT_TRUE(canvas->duplicating);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(canvas.get(), &up);
        EXPECT_FALSE(canvas->duplicating);
        release(QPointF(xAt(11), from.y()));
        m->history().undo();
        redraw();
    }

    // Letting go of the key before the release moves instead.
    const QPointF from = at(1, v(0));
    press(from);
    dragTo(from + QPointF(10, 0), Qt::AltModifier);
    dragTo(QPointF(xAt(3.5), from.y()), Qt::AltModifier);
    release(QPointF(xAt(3.5), from.y()));
    EXPECT_EQ(m->project().clips.size(), 4u);
    EXPECT_DOUBLE_EQ(clip(first.id).start, 2.5);
}

TEST_F(MoveTest, AChangeMadeDuringTheDragIsNeverOverwritten) {
    makeCut();
    show();
    // An agent changes the grabbed clip while the pointer moves.
    const QPointF from = at(1, v(0));
    press(from);
    dragTo(QPointF(xAt(3), from.y()));
    ASSERT_FALSE(canvas->overrides.empty());
    m->mutate([&](Project& p) {
        std::vector<Clip> clips = p.clips.toVector();
        for (Clip& c : clips)
            if (c.id == first.id) c.fadeIn = 0.5;
        p.clips = clips;
    });
    const std::size_t before = steps();
    release(QPointF(xAt(3), from.y()));
    EXPECT_EQ(steps(), before);
    EXPECT_DOUBLE_EQ(clip(first.id).fadeIn, 0.5);
    EXPECT_DOUBLE_EQ(clip(first.id).start, 0);
    EXPECT_TRUE(canvas->overrides.empty());

    // An undo that takes the clip away during the drag: nothing comes back.
    m->mutate([&](Project& p) { p.clips.push_back(clipOn(v(1), ClipKind::solid, 3, 1)); });
    redraw();
    const Uuid added = m->project().clips[m->project().clips.size() - 1].id;
    press(at(3.5, v(1)));
    dragTo(QPointF(xAt(5), rowY(v(1))));
    m->history().undo();
    release(QPointF(xAt(5), rowY(v(1))));
    EXPECT_FALSE(m->project().clip(added));

    // A trim's live versions obey the same rule: committed when nothing
    // changed, dropped when the clip changed meanwhile.
    press(QPointF(xAt(2) - 1, rowY(v(0))));
    ASSERT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::trim);
    Clip longer = clip(first.id);
    longer.duration = 2.5;
    canvas->overrides = {{first.id, longer}};
    const std::size_t beforeTrim = steps();
    release(QPointF(xAt(2.5), rowY(v(0))));
    EXPECT_EQ(steps(), beforeTrim + 1);
    EXPECT_DOUBLE_EQ(clip(first.id).duration, 2.5);

    redraw();
    press(QPointF(xAt(2.5) - 1, rowY(v(0))));
    ASSERT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::trim);
    Clip shorter = clip(first.id);
    shorter.duration = 1;
    canvas->overrides = {{first.id, shorter}};
    m->mutate([&](Project& p) {
        std::vector<Clip> clips = p.clips.toVector();
        for (Clip& c : clips)
            if (c.id == first.id) c.gainDB = -3;
        p.clips = clips;
    });
    release(QPointF(xAt(1), rowY(v(0))));
    EXPECT_DOUBLE_EQ(clip(first.id).duration, 2.5);
    EXPECT_DOUBLE_EQ(clip(first.id).gainDB, -3);
}

TEST_F(MoveTest, ARightClickDuringADragEndsItWhereItIsShown) {
    makeCut();
    show();
    const std::size_t before = steps();
    const QPointF from = at(1, v(0));
    press(from);
    dragTo(from + QPointF(10, 0));
    dragTo(at(1.5, v(0)));
    ASSERT_FALSE(canvas->overrides.empty());
    const Clip shown = canvas->overrides.at(first.id);
    // The right button's press, and the menu it asks for, which then holds
    // the pointer: the left release never reaches the canvas.
    mouse(QEvent::MouseButtonPress, at(1.5, v(0)), Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at(1.5, v(0)).toPoint(), canvas->mapToGlobal(at(1.5, v(0)).toPoint()));
    QCoreApplication::sendEvent(canvas.get(), &menu);
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::none);
    EXPECT_TRUE(canvas->overrides.empty()) << "no moved clip stays drawn over the project";
    EXPECT_TRUE(clip(first.id) == shown) << "the move lands where it was shown";
    EXPECT_EQ(steps(), before + 1);
    for (QMenu* open : canvas->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) open->close();
    QCoreApplication::processEvents();
    // A later press starts afresh and adds nothing.
    press(at(6, v(0)));
    release(at(6, v(0)));
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(MoveTest, HoldingNearTheRightEdgeScrollsAndTheMoveFollows) {
    makeCut();
    show();
    const QPointF from = at(1, v(0));
    press(from);
    dragTo(from + QPointF(10, 0));
    const QPointF edge(1195, from.y());
    dragTo(edge);
    EXPECT_TRUE(canvas->autoscrolling());
    EXPECT_DOUBLE_EQ(canvas->autoscrollVelocity, std::min(34.0, (1195 - (1200 - 26)) * 0.6 + 4));
    const double startBefore = canvas->overrides.at(first.id).start;
    waitFor([&] { return m->view().scrollX() > 100; }, "the autoscroll");
    // The move follows the content under the still pointer.
    EXPECT_GT(canvas->overrides.at(first.id).start, startBefore + 0.5);
    release(edge);
    EXPECT_FALSE(canvas->autoscrolling());
    EXPECT_GT(clip(first.id).start, startBefore + 0.5);
}

TEST_F(MoveTest, APressAfterALostReleaseEndsTheOldGestureFirst) {
    makeCut();
    show();
    const std::size_t before = steps();
    const QPointF from = at(1, v(0));
    press(from);
    dragTo(QPointF(xAt(3.5), from.y()));
    // No release arrives; the next press still works and the move lands once.
    press(at(9, v(0)));
    EXPECT_EQ(canvas->drag.kind, TimelineCanvas::Drag::Kind::pendingMove);
    EXPECT_TRUE(canvas->overrides.empty());
    release(at(9, v(0)));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_DOUBLE_EQ(clip(first.id).start, 2.5);
    EXPECT_EQ(m->state().selection(), (std::set<Uuid>{picture.id, sound.id}));
}

// ---- the move's arithmetic --------------------------------------------------------------

TEST(MoveRules, AutoscrollSpeedGrowsIntoTheEdgeZones) {
    struct Case {
        double x, scrollX, want;
    };
    for (const Case& c : std::vector<Case>{{600, 0, 0},
                                           {1174, 0, 0},
                                           {1180, 0, 6 * 0.6 + 4},
                                           {1300, 0, 34},
                                           {10, 0, 0},
                                           {10, 50, -(16 * 0.6 + 4)},
                                           {-200, 50, -34}})
        EXPECT_DOUBLE_EQ(timeline::autoscrollSpeed(c.x, 1200, c.scrollX), c.want) << c.x << " " << c.scrollX;
}

TEST(MoveRules, APartnerLaneHeldOnlyByPartnersOfOverwrittenClipsIsFree) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id, a1 = p.audioTracks[0].id,
               a2 = p.audioTracks[1].id;
    const Uuid link = Uuid::random(), other = Uuid::random();
    const Clip pic{.trackID = v1, .kind = ClipKind::video, .start = 0, .duration = 2, .linkID = link};
    const Clip snd{.trackID = a1, .kind = ClipKind::audio, .start = 0, .duration = 2, .linkID = link};
    // On V2 and A2 a linked pair the move covers.
    const Clip underPic{.trackID = v2, .kind = ClipKind::video, .start = 0, .duration = 2, .linkID = other};
    const Clip underSnd{.trackID = a2, .kind = ClipKind::audio, .start = 0, .duration = 2, .linkID = other};
    p.clips = std::vector<Clip>{pic, snd, underPic, underSnd};

    timeline::MoveRequest r;
    r.grabbed = pic;
    r.startTime = 1;
    r.originals = {pic, snd};
    r.pointerTime = 1;
    r.lane = {timeline::Lane::Kind::track, p.videoTracks[1], 1};
    timeline::MovePlan plan = timeline::planMove(p, r);
    EXPECT_EQ(plan.trackDelta, 1);
    EXPECT_EQ(plan.overrides.at(pic.id).trackID, v2);
    EXPECT_EQ(plan.overrides.at(snd.id).trackID, a2);  // its occupant's partner is overwritten

    // An unlinked clip on A2 blocks the sound, which then stays on A1.
    Clip blocker = underSnd;
    blocker.linkID.reset();
    p.clips = std::vector<Clip>{pic, snd, underPic, blocker};
    plan = timeline::planMove(p, r);
    EXPECT_EQ(plan.overrides.at(snd.id).trackID, a1);

    // Past the last video track: the placeholder, and the sound's too.
    r.lane = timeline::Lane::newVideo();
    plan = timeline::planMove(p, r);
    EXPECT_EQ(plan.trackDelta, 2);
    EXPECT_EQ(plan.overrides.at(pic.id).trackID, TrackToken::newVideo);
    EXPECT_EQ(plan.overrides.at(snd.id).trackID, TrackToken::newAudio);
}

TEST(MoveRules, SoundFollowingItsPictureNeverLandsOnAnotherMovedClip) {
    // Three video tracks and two audio tracks; a picture and its sound on
    // V1/A1, another pair on V2/A2 at the same time, music on A2 later.
    Project p;
    p.addTrack(TrackKind::video);
    const auto v = [&p](int i) { return p.videoTracks[static_cast<std::size_t>(i)].id; };
    const auto a = [&p](int i) { return p.audioTracks[static_cast<std::size_t>(i)].id; };
    const Uuid l1 = Uuid::random(), l2 = Uuid::random();
    const Clip pic1{.trackID = v(0), .kind = ClipKind::video, .start = 0, .duration = 4, .linkID = l1};
    const Clip snd1{.trackID = a(0), .kind = ClipKind::audio, .start = 0, .duration = 4, .linkID = l1};
    const Clip pic2{.trackID = v(1), .kind = ClipKind::video, .start = 1, .duration = 4, .linkID = l2};
    const Clip snd2{.trackID = a(1), .kind = ClipKind::audio, .start = 1, .duration = 4, .linkID = l2};
    const Clip music{.trackID = a(1), .kind = ClipKind::audio, .start = 6, .duration = 4};
    const Clip lateMusic{.trackID = a(1), .kind = ClipKind::audio, .start = 2, .duration = 4};
    struct Case {
        const char* what;
        std::vector<Clip> moved;
        int toRow;                   // the video row under the pointer
        std::vector<Clip> alsoThere;  // clips that stay
        std::map<Uuid, Uuid> tracks;  // where the clips go
    } cases[] = {
        {"the sound goes up beside music that moves with it but misses it", {pic1, snd1, music}, 1, {},
         {{pic1.id, v(1)}, {snd1.id, a(1)}, {music.id, a(1)}}},
        {"the sound stays below music that moves with it over its time", {pic1, snd1, lateMusic}, 1, {},
         {{pic1.id, v(1)}, {snd1.id, a(0)}, {lateMusic.id, a(1)}}},
        {"of two sounds bound for one new track, the second stays", {pic1, snd1, pic2, snd2}, 2, {},
         {{pic1.id, v(2)}, {pic2.id, TrackToken::newVideo}, {snd1.id, TrackToken::newAudio}, {snd2.id, a(1)}}},
        {"one pair up: the sound takes the row the other pair's sound leaves", {pic1, snd1, pic2, snd2}, 1, {},
         {{pic1.id, v(1)}, {pic2.id, v(2)}, {snd1.id, a(1)}, {snd2.id, TrackToken::newAudio}}},
    };
    for (const Case& k : cases) {
        std::vector<Clip> clips = k.moved;
        clips.insert(clips.end(), k.alsoThere.begin(), k.alsoThere.end());
        p.clips = clips;
        timeline::MoveRequest r;
        r.grabbed = k.moved.front();
        r.startTime = 1;
        r.originals = k.moved;
        r.pointerTime = 1;
        r.lane = {timeline::Lane::Kind::track, p.videoTracks[static_cast<std::size_t>(k.toRow)], k.toRow};
        const timeline::MovePlan plan = timeline::planMove(p, r);
        for (const auto& [id, track] : k.tracks) EXPECT_EQ(plan.overrides.at(id).trackID, track) << k.what;
        for (const auto& [id, c] : plan.overrides)
            for (const auto& [otherID, o] : plan.overrides)
                if (id != otherID && c.trackID == o.trackID) {
                    EXPECT_TRUE(c.start + c.duration <= o.start + 1e-9 || o.start + o.duration <= c.start + 1e-9)
                        << k.what << ": two moved clips on one track";
                }
    }
}

TEST(MoveRules, ASnapThatWouldCrossZeroIsIgnored) {
    Project p;
    const Clip c{.trackID = p.videoTracks[0].id, .kind = ClipKind::solid, .start = 1, .duration = 2};
    p.clips = std::vector<Clip>{c};
    timeline::MoveRequest r;
    r.grabbed = c;
    r.startTime = 2;
    r.originals = {c};
    r.pointerTime = 1.01;  // start 0.01
    r.lane = timeline::Lane::none();
    // A target that would put the start at −0.05.
    r.snap = [](const std::vector<double>& edges, const std::vector<double>&) {
        return std::optional<timeline::Snap>(timeline::Snap{-0.06, edges.front() - 0.06});
    };
    const timeline::MovePlan plan = timeline::planMove(p, r);
    EXPECT_FALSE(plan.snapLine);
    EXPECT_DOUBLE_EQ(plan.overrides.at(c.id).start, 0);
}

}  // namespace
}  // namespace qf::test
