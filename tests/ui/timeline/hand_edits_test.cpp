// Edits made by hand on a shown canvas at the NTSC rates (29.97 and
// 23.976 fps), on a movie with sound made by ffmpeg at the matching rate:
// the edges a gesture leaves lie on the frame grid, linked pictures and
// sounds keep together, and each gesture is one undo step.

#include <cmath>

#include <QFile>

#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "gesture_fixture.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

class HandEditsTest : public GestureFixture, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        const double fps = GetParam();
        const QString rate = fps < 25 ? "24000/1001" : "30000/1001";
        const QString movie = MediaFixtures::shared().make(
            QString("hand-edits-%1.mp4").arg(fps < 25 ? 24 : 30),
            {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=" + rate + ":duration=8", "-f", "lavfi", "-i",
             "sine=frequency=330:duration=8", "-shortest", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"});
        QFile::copy(movie, temp.file("Harbour.mp4"));
        m = &makePlainModel();
        m->setCommandServices(services);
        importAndOpen(*m, {temp.file("Harbour.mp4")});
        m->mutate([fps](Project& p) {
            p.settingsLocked = true;
            p.fps = fps;
        });
    }

    // A clip of the movie, `from` and `length` in frames of the sequence.
    Clip piece(ClipKind kind, const Uuid& track, int from, int length, std::optional<Uuid> link = std::nullopt) const {
        const double fps = m->project().fps;
        Clip c;
        c.kind = kind;
        c.trackID = track;
        c.assetID = m->project().assets[0].id;
        c.start = from / fps;
        c.duration = length / fps;
        c.sourceStart = 10 / fps;
        c.linkID = link;
        return c;
    }
    static double frames(double t, double fps) { return t * fps; }
    static double offGrid(double t, double fps) { return std::abs(t * fps - std::round(t * fps)); }

    EditorModel* m = nullptr;
};

TEST_P(HandEditsTest, BlockedStickyTrimStopsOnAFrameAgainstTheEdgeInItsWay) {
    const double fps = GetParam();
    const Uuid v = m->project().videoTracks[0].id, a = m->project().audioTracks[0].id;
    const Uuid v2 = m->project().videoTracks[1].id;
    const Uuid first = Uuid::random(), second = Uuid::random(), held = Uuid::random();
    // A picture and its sound, then the next pair touching them, then 20
    // frames later a sound whose picture lies on a locked track, so it
    // cannot move: lengthening the first pair with sticky edges carries the
    // second until its sound meets that one.
    const Clip pic = piece(ClipKind::video, v, 0, 90, first);
    const Clip snd = piece(ClipKind::audio, a, 0, 90, first);
    const Clip nextPic = piece(ClipKind::video, v, 90, 60, second);
    const Clip nextSnd = piece(ClipKind::audio, a, 90, 60, second);
    const Clip lone = piece(ClipKind::audio, a, 170, 30, held);
    const Clip lockedPic = piece(ClipKind::video, v2, 170, 30, held);
    Project p = m->project();
    p.clips = std::vector<Clip>{pic, snd, nextPic, nextSnd, lone, lockedPic};
    p.updateTrack(v2, [](Track& t) { t.locked = true; });
    setProject(*m, p);
    m->state().setSticky(true);
    showCanvas(*m, 1400, 420, 100);
    canvas->grab();  // lays the rows out
    const Project before = m->project();
    const std::size_t steps = m->history().undoStack().size();

    // Grab the picture's right edge and drag 60 frames to the right.
    const double edgeX = canvas->x(pic.start + pic.duration) - 1.5;
    const double y = rowMiddle(v);
    dragAlong(QPointF(edgeX, y), {QPointF(edgeX + 80, y), QPointF(edgeX + 60 / fps * 100, y)});

    EXPECT_EQ(m->history().undoStack().size(), steps + 1) << "one undo step";
    const Project& after = m->project();
    for (const Clip& c : after.clips) {
        EXPECT_LT(offGrid(c.start, fps), 1e-7) << "start at frame " << frames(c.start, fps);
        EXPECT_LT(offGrid(c.start + c.duration, fps), 1e-7) << "end at frame " << frames(c.start + c.duration, fps);
    }
    const auto grown = after.clip(pic.id);
    const auto carried = after.clip(nextSnd.id);
    ASSERT_TRUE(grown && carried);
    EXPECT_NEAR(frames(grown->duration, fps), 110, 1e-7) << "stopped 20 frames on, where the sound meets the held one";
    EXPECT_DOUBLE_EQ(carried->start + carried->duration, lone.start) << "touching exactly";
    // The picture and its sound, and the carried pair, stay together.
    EXPECT_DOUBLE_EQ(after.clip(snd.id)->duration, grown->duration);
    EXPECT_DOUBLE_EQ(after.clip(nextPic.id)->start, carried->start);

    m->history().undo();
    EXPECT_TRUE(m->project() == before) << "one undo gives back the project";
}

TEST_P(HandEditsTest, AStickyTrimBlockedAtOnceChangesNothing) {
    const double fps = GetParam();
    const Uuid v = m->project().videoTracks[0].id, a = m->project().audioTracks[0].id;
    const Uuid first = Uuid::random(), second = Uuid::random();
    // Two pairs that touch, both selected, so both are trimmed at their
    // right edges: the first cannot grow at all, the second being in its
    // way. The first one's end, added up in seconds, lies a hair before its
    // frame.
    const Clip pic = piece(ClipKind::video, v, 1, 16, first), snd = piece(ClipKind::audio, a, 1, 16, first);
    const Clip nextPic = piece(ClipKind::video, v, 17, 30, second);
    const Clip nextSnd = piece(ClipKind::audio, a, 17, 30, second);
    Project p = m->project();
    p.clips = std::vector<Clip>{pic, snd, nextPic, nextSnd};
    setProject(*m, p);
    m->state().setSticky(true);
    showCanvas(*m, 1400, 420, 100);
    canvas->grab();
    const double y = rowMiddle(v);
    dragAlong(QPointF(canvas->x(pic.start + pic.duration / 2), y), {});
    dragAlong(QPointF(canvas->x(nextPic.start + nextPic.duration / 2), y), {}, Qt::ShiftModifier);
    ASSERT_EQ(m->state().selection().size(), 4u);
    const Project before = m->project();
    const std::size_t steps = m->history().undoStack().size();

    const double edgeX = canvas->x(pic.start + pic.duration) - 1.5;
    dragAlong(QPointF(edgeX, y), {QPointF(edgeX + 30, y), QPointF(edgeX + 20 / fps * 100, y)});

    EXPECT_EQ(m->history().undoStack().size(), steps) << "no undo step";
    EXPECT_TRUE(m->project() == before) << "nothing moved, not even by a hair";
}

TEST_P(HandEditsTest, AGestureThatEndsWhereItBeganRecordsNothing) {
    const Uuid v = m->project().videoTracks[0].id, a = m->project().audioTracks[0].id;
    // Pairs at whole frames whose edges, added up in seconds (as rippling
    // and carrying leave them), fall a hair off their frames.
    const double fps = GetParam();
    std::vector<Clip> clips;
    for (int k = 0; k < 6; ++k) {
        const Uuid link = Uuid::random();
        const int from = 7 + 53 * k, length = 31 + 3 * k;
        for (ClipKind kind : {ClipKind::video, ClipKind::audio}) {
            Clip c = piece(kind, kind == ClipKind::video ? v : a, from, length, link);
            c.start = 7 / fps + 53 * k / fps;
            clips.push_back(c);
        }
    }
    // On V2, pairs of clips one frame long, from the first frame of their
    // media, that touch: the first one's end added up in seconds, the
    // second's start counted in frames. Their edges are held where they are
    // by their limits.
    const Uuid v2 = m->project().videoTracks[1].id;
    std::vector<Clip> shortest;
    for (int k : {34, 46, 58}) {
        Clip first = piece(ClipKind::video, v2, 0, 1), second = piece(ClipKind::video, v2, 407 + k, 1);
        first.start = (400 + k) / fps + 6 / fps;
        first.sourceStart = second.sourceStart = 0;
        for (const Clip& c : {first, second}) {
            shortest.push_back(c);
            clips.push_back(c);
        }
    }
    Project p = m->project();
    p.clips = clips;
    setProject(*m, p);
    showCanvas(*m, 1700, 420, 100);
    canvas->grab();
    const double y = rowMiddle(v), y2 = rowMiddle(v2);
    const Project before = m->project();
    const std::size_t steps = m->history().undoStack().size();

    for (const Clip& c : clips) {
        if (c.kind != ClipKind::video) continue;
        const double right = canvas->x(c.start + c.duration) - 1.5, left = canvas->x(c.start) + 1.5;
        const double middle = canvas->x(c.start + c.duration / 2);
        // A press on an edge, the hand trembling a point before the release.
        dragAlong(QPointF(right, y), {QPointF(right + 1, y)});
        dragAlong(QPointF(left, y), {QPointF(left - 1, y)});
        // A clip dragged away and brought back to where it was.
        dragAlong(QPointF(middle, y), {QPointF(middle + 40, y), QPointF(middle + 0.4, y)});
        m->state().setSticky(!m->state().sticky());
    }
    for (bool sticky : {false, true}) {
        m->state().setSticky(sticky);
        for (std::size_t i = 0; i < shortest.size(); ++i) {
            const Clip& c = shortest[i];
            // Shorter than a frame, before the media's start, into the
            // neighbour (which sticky edges would push along instead): each
            // is held at once.
            const double left = canvas->x(c.start) + 0.5, right = canvas->x(c.start + c.duration) - 0.5;
            dragAlong(QPointF(left, y2), {QPointF(left + 30, y2)});
            dragAlong(QPointF(left, y2), {QPointF(left - 30, y2)});
            if (!sticky && i % 2 == 0) dragAlong(QPointF(right, y2), {QPointF(right + 30, y2)});
            dragAlong(QPointF(right, y2), {QPointF(right - 30, y2)});
        }
    }
    EXPECT_EQ(m->history().undoStack().size(), steps) << "no undo step for edits that change nothing";
    EXPECT_TRUE(m->project() == before);
}

INSTANTIATE_TEST_SUITE_P(Rates, HandEditsTest, ::testing::Values(29.97, 23.976), [](const auto& info) {
    return info.param < 25 ? std::string("At23_976") : std::string("At29_97");
});

}  // namespace
}  // namespace qf::test
