// Drops on the canvas: library drags (the "quillframe:" text, or the model's
// own payload) and files from the file manager, sent as real drag events.
// The ghosts, where they land (locked tracks avoided, new tracks made),
// snapping, the file ghost's label, and the insertion as one undo step.

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "canvas_edit_fixture.h"
#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/transport.h"
#include "model/project.h"
#include "ui/timeline/timeline_drops.h"

namespace qf::test {
namespace {

// ---- the arithmetic ------------------------------------------------------------------------

QMimeData* textDrag(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

TEST(DropMaths, PayloadsOfTheDragText) {
    const Uuid a = Uuid::random(), b = Uuid::random();
    const QString ids = QString::fromStdString(a.toString()) + ",," + "not-an-id," +
                        QString::fromStdString(b.toString()).toLower();
    std::unique_ptr<QMimeData> data(textDrag("quillframe:" + ids));
    EXPECT_EQ(timeline::dropPayloads(*data, std::nullopt),
              (std::vector<DragPayload>{DragPayload::asset(a), DragPayload::asset(b)}));
    data.reset(textDrag("quillframe:solid"));
    EXPECT_EQ(timeline::dropPayloads(*data, DragPayload::text()), std::vector<DragPayload>{DragPayload::solid()});
    data.reset(textDrag("quillframe:text"));
    EXPECT_EQ(timeline::dropPayloads(*data, std::nullopt), std::vector<DragPayload>{DragPayload::text()});
    // Another prefix (the match is case-sensitive), no valid id, or no text:
    // the model's payload when there is one.
    for (const QString& text : {QString("Quillframe:solid"), QString("quillframe:junk,"), QString("hello")}) {
        data.reset(textDrag(text));
        EXPECT_EQ(timeline::dropPayloads(*data, DragPayload::text()), std::vector<DragPayload>{DragPayload::text()})
            << text.toStdString();
        EXPECT_TRUE(timeline::dropPayloads(*data, std::nullopt).empty()) << text.toStdString();
    }
    QMimeData empty;
    EXPECT_TRUE(timeline::dropPayloads(empty, std::nullopt).empty());
}

TEST(DropMaths, FileGhostLabels) {
    EXPECT_FALSE(timeline::fileGhostLabel({}));
    EXPECT_EQ(timeline::fileGhostLabel({"/media/Harbour at dawn.mov"}), "Harbour at dawn");
    EXPECT_EQ(timeline::fileGhostLabel({"/media/take.2.mp4", "/a.wav", "/b.png"}), "take.2 + 2 more");
    EXPECT_EQ(timeline::fileGhostLabel({"/media/README", "/a.wav"}), "README + 1 more");
}

TEST(DropMaths, TracksForEachLane) {
    Project p;  // two video and two audio tracks
    p.addTrack(TrackKind::video);  // V3
    const auto& v = p.videoTracks;
    const auto& a = p.audioTracks;
    using L = timeline::Lane;
    const auto over = [&](const Track& t, int index) { return L{L::Kind::track, t, index}; };
    using DT = timeline::DropTracks;
    EXPECT_EQ(timeline::dropTracks(over(v[0], 0), p), (DT{v[0].id, a[0].id, false}));
    EXPECT_EQ(timeline::dropTracks(over(v[2], 2), p), (DT{v[2].id, a[1].id, false}));  // audio index held to 1
    EXPECT_EQ(timeline::dropTracks(over(a[1], 1), p), (DT{v[1].id, a[1].id, true}));
    EXPECT_EQ(timeline::dropTracks(L::newVideo(), p), (DT{TrackToken::newVideo, a[1].id, false}));
    EXPECT_EQ(timeline::dropTracks(L::newAudio(), p), (DT{v[2].id, TrackToken::newAudio, true}));
    EXPECT_EQ(timeline::dropTracks(L::none(), p), (DT{v[0].id, a[0].id, false}));
    // Three video tracks and one audio: below the audio rows pairs with V2.
    p.removeTrack(a[1].id);
    EXPECT_EQ(timeline::dropTracks(L::newAudio(), p), (DT{v[1].id, TrackToken::newAudio, true}));
}

TEST(DropMaths, OpenTracks) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
    EXPECT_EQ(timeline::openTrack(p, v1, TrackKind::video), v1);
    EXPECT_EQ(timeline::openTrack(p, TrackToken::newAudio, TrackKind::audio), TrackToken::newAudio);
    p.updateTrack(v1, [](Track& t) { t.locked = true; });
    EXPECT_EQ(timeline::openTrack(p, v1, TrackKind::video), v2);
    // A track that is gone lands where a locked one would.
    EXPECT_EQ(timeline::openTrack(p, Uuid::random(), TrackKind::video), v2);
    p.updateTrack(v2, [](Track& t) { t.locked = true; });
    EXPECT_EQ(timeline::openTrack(p, v1, TrackKind::video), TrackToken::newVideo);
    EXPECT_EQ(timeline::openTrack(p, p.audioTracks[1].id, TrackKind::audio), p.audioTracks[1].id);
}

// ---- drags over the canvas -----------------------------------------------------------------

class DropsTest : public CanvasEditFixture {
protected:
    // A drag the canvas took stays Qt's drop target until it leaves or drops,
    // as a real drag always does; one left open would have the next test's
    // drop look up the canvas deleted here.
    void TearDown() override {
        leave();
        CanvasEditFixture::TearDown();
    }
    // A drag entering at `p` and moving to `q`: whether the canvas took it.
    bool dragTo(const QMimeData& data, QPointF p, std::optional<QPointF> q = std::nullopt) {
        QDragEnterEvent enter(p.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas.get(), &enter);
        if (!q) return enter.isAccepted();
        QDragMoveEvent move(q->toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas.get(), &move);
        return move.isAccepted();
    }
    bool drop(const QMimeData& data, QPointF p) {
        QDropEvent event(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas.get(), &event);
        return event.isAccepted();
    }
    void leave() {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(canvas.get(), &event);
    }
    QString idsOf(std::initializer_list<const char*> names) {
        QStringList ids;
        for (const char* name : names) ids << QString::fromStdString(asset(name).id.toString());
        return "quillframe:" + ids.join(",");
    }
    double length(const char* name) const {
        const double fps = m->project().fps;
        return std::max(1 / fps, std::floor(asset(name).duration * fps + 1e-6) / fps);
    }
};

TEST_F(DropsTest, LibraryItemsLandEndToEndAsOneStep) {
    putClips({});
    show();
    m->transport().seek(9);
    std::unique_ptr<QMimeData> data(textDrag(idsOf({"Harbour", "Bars"}) + ",junk"));
    m->state().setDragPayload(DragPayload::solid());  // set by the library; the text wins
    ASSERT_TRUE(dragTo(*data, QPointF(100, rowY(v2)), QPointF(152, rowY(v1))));
    // The movie (picture and sound) at 1.52 s, then the still 5 s long at the
    // movie's end moved to the nearest frame.
    ASSERT_EQ(canvas->ghosts.size(), 3u);
    const double fps = m->project().fps;
    const double start = std::round(1.52 * fps) / fps;
    EXPECT_EQ(canvas->ghosts[0].kind, ClipKind::video);
    EXPECT_EQ(canvas->ghosts[0].trackID, v1);
    EXPECT_EQ(canvas->ghosts[1].kind, ClipKind::audio);
    EXPECT_EQ(canvas->ghosts[1].trackID, a1);
    EXPECT_DOUBLE_EQ(canvas->ghosts[0].start, start);
    EXPECT_DOUBLE_EQ(canvas->ghosts[0].duration, length("Harbour"));
    EXPECT_EQ(canvas->ghosts[2].kind, ClipKind::image);
    EXPECT_DOUBLE_EQ(canvas->ghosts[2].start, m->transport().snapToFrame(start + length("Harbour")));
    EXPECT_DOUBLE_EQ(canvas->ghosts[2].duration, 5);
    ASSERT_TRUE(canvas->dropInfo);
    EXPECT_EQ(canvas->dropInfo->video, v1);
    EXPECT_EQ(canvas->dropInfo->audio, a1);
    EXPECT_FALSE(canvas->snapLine);
    EXPECT_FALSE(canvas->fileGhostLabel);
    canvas->grab().save(shotPath("timeline-drop-ghosts.png"));

    const std::size_t steps = m->history().undoStack().size();
    ASSERT_TRUE(drop(*data, QPointF(152, rowY(v1))));
    EXPECT_EQ(m->history().undoStack().size(), steps + 1);
    EXPECT_TRUE(canvas->ghosts.empty());
    EXPECT_FALSE(canvas->dropInfo);
    EXPECT_FALSE(m->state().dragPayload());
    ASSERT_EQ(m->project().clips.size(), 3u);
    EXPECT_EQ(m->state().selection().size(), 3u);
    EXPECT_DOUBLE_EQ(clipsOnTrack(*m, v1).front().start, start);
    m->history().undo();
    EXPECT_TRUE(m->project().clips.empty());
}

TEST_F(DropsTest, SnapsToEdgesAndStartsAtZero) {
    putClips({clipOn(v1, ClipKind::solid, 0, 4)});
    show();
    m->transport().seek(20);
    std::unique_ptr<QMimeData> data(textDrag("quillframe:solid"));
    // 4 pt short of the solid's end: the block's start snaps to it.
    ASSERT_TRUE(dragTo(*data, QPointF(396, rowY(v2))));
    ASSERT_TRUE(canvas->snapLine);
    EXPECT_DOUBLE_EQ(*canvas->snapLine, 4);
    EXPECT_DOUBLE_EQ(canvas->ghosts.at(0).start, 4);
    // The block's end (5 s on) meets the playhead at 20 s.
    ASSERT_TRUE(dragTo(*data, QPointF(1504, rowY(v2))));
    EXPECT_DOUBLE_EQ(*canvas->snapLine, 20);
    EXPECT_DOUBLE_EQ(canvas->ghosts.at(0).start, 15);
    // Far from every edge: no line, the start on a frame.
    ASSERT_TRUE(dragTo(*data, QPointF(1001.3, rowY(v2))));
    EXPECT_FALSE(canvas->snapLine);
    EXPECT_DOUBLE_EQ(canvas->ghosts.at(0).start, m->transport().snapToFrame(10.013));
    // Left of time zero (over the track headers): at 0.
    ASSERT_TRUE(dragTo(*data, QPointF(-60, rowY(v2))));
    EXPECT_DOUBLE_EQ(canvas->ghosts.at(0).start, 0);
    // Leaving takes every trace away.
    ASSERT_TRUE(dragTo(*data, QPointF(396, rowY(v2))));
    leave();
    EXPECT_TRUE(canvas->ghosts.empty());
    EXPECT_FALSE(canvas->snapLine);
    EXPECT_FALSE(canvas->dropInfo);
}

TEST_F(DropsTest, LockedTracksAreAvoided) {
    putClips({});
    lock(*m, v1);
    show();
    std::unique_ptr<QMimeData> data(textDrag(idsOf({"Harbour"})));
    ASSERT_TRUE(dragTo(*data, QPointF(100, rowY(v1))));
    EXPECT_EQ(canvas->ghosts.at(0).trackID, v2);
    // With every video track locked, onto a new one.
    lock(*m, v2);
    settle();
    ASSERT_TRUE(dragTo(*data, QPointF(100, rowY(v1))));
    EXPECT_EQ(canvas->ghosts.at(0).trackID, TrackToken::newVideo);
    const std::size_t steps = m->history().undoStack().size();
    ASSERT_TRUE(drop(*data, QPointF(100, rowY(v1))));
    EXPECT_EQ(m->history().undoStack().size(), steps + 1);
    ASSERT_EQ(m->project().videoTracks.size(), 3u);
    EXPECT_EQ(clipsOnTrack(*m, m->project().videoTracks[2].id).size(), 1u);
}

TEST_F(DropsTest, BelowTheAudioRowsPairsWithALowerVideoTrack) {
    putClips({});
    m->addTrack(TrackKind::video);
    m->removeTrack(a2);
    show();
    std::unique_ptr<QMimeData> data(textDrag(idsOf({"Harbour"})));
    const double below = canvas->layout().audioZoneY + 26 + 10 - m->view().scrollY();
    ASSERT_EQ(canvas->lane(below).kind, timeline::Lane::Kind::newAudio);
    ASSERT_TRUE(dragTo(*data, QPointF(100, below)));
    ASSERT_EQ(canvas->ghosts.size(), 2u);
    EXPECT_EQ(canvas->ghosts[0].trackID, m->project().videoTracks[1].id);
    EXPECT_EQ(canvas->ghosts[1].trackID, TrackToken::newAudio);
}

TEST_F(DropsTest, TheModelsPayloadOrNothing) {
    putClips({});
    show();
    std::unique_ptr<QMimeData> data(textDrag("a note from another program"));
    EXPECT_FALSE(dragTo(*data, QPointF(100, rowY(v1))));
    EXPECT_TRUE(canvas->ghosts.empty());
    EXPECT_FALSE(drop(*data, QPointF(100, rowY(v1))));
    m->state().setDragPayload(DragPayload::text());
    ASSERT_TRUE(dragTo(*data, QPointF(100, rowY(v1))));
    ASSERT_EQ(canvas->ghosts.size(), 1u);
    EXPECT_EQ(canvas->ghosts[0].kind, ClipKind::text);
    ASSERT_TRUE(drop(*data, QPointF(100, rowY(v1))));
    EXPECT_FALSE(m->state().dragPayload());
    EXPECT_EQ(m->project().clips.size(), 1u);
}

TEST_F(DropsTest, FilesShowOneGhostAndLandAfterTheirImport) {
    putClips({});
    show();
    QFile::copy(temp.file("Tone.wav"), temp.file("Sea.wav"));
    QFile::copy(temp.file("Harbour.mp4"), temp.file("Boat.mp4"));
    QFile::copy(temp.file("Bars.png"), temp.file("Flag.png"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(temp.file("Sea.wav")), QUrl::fromLocalFile(temp.file("Boat.mp4")),
                  QUrl::fromLocalFile(temp.file("Flag.png"))});
    data.setText("quillframe:solid");  // a file drag never reads its text
    ASSERT_TRUE(dragTo(data, QPointF(200, rowY(a2))));
    ASSERT_EQ(canvas->ghosts.size(), 1u);
    const Clip& ghost = canvas->ghosts[0];
    EXPECT_EQ(ghost.kind, ClipKind::audio);  // over the audio rows
    EXPECT_EQ(ghost.trackID, a2);
    EXPECT_FALSE(ghost.assetID);
    EXPECT_DOUBLE_EQ(ghost.start, 2);
    EXPECT_DOUBLE_EQ(ghost.duration, 5);
    EXPECT_EQ(ghost.color, (RGBA{0.16, 0.16, 0.2, 1}));
    EXPECT_EQ(canvas->fileGhostLabel, "Sea + 2 more");
    canvas->grab().save(shotPath("timeline-drop-files.png"));

    const std::size_t steps = m->history().undoStack().size();
    ASSERT_TRUE(drop(data, QPointF(200, rowY(v1))));
    EXPECT_TRUE(canvas->ghosts.empty());
    EXPECT_FALSE(canvas->fileGhostLabel);
    waitFor([&] { return m->project().clips.size() == 4; }, "the dropped files' clips");
    EXPECT_EQ(m->history().undoStack().size(), steps + 1);
    // End to end from 2 s: the sound, the movie with its sound, the still.
    const double sea = length("Sea"), boat = length("Boat");
    ASSERT_EQ(clipsOnTrack(*m, a1).size(), 2u);
    EXPECT_DOUBLE_EQ(clipsOnTrack(*m, a1)[0].start, 2);
    EXPECT_DOUBLE_EQ(clipsOnTrack(*m, a1)[1].start, 2 + sea);
    ASSERT_EQ(clipsOnTrack(*m, v1).size(), 2u);
    EXPECT_DOUBLE_EQ(clipsOnTrack(*m, v1)[0].start, 2 + sea);
    EXPECT_EQ(clipsOnTrack(*m, v1)[1].kind, ClipKind::image);
    EXPECT_DOUBLE_EQ(clipsOnTrack(*m, v1)[1].start, 2 + sea + boat);
    EXPECT_EQ(m->state().selection().size(), 4u);
}

TEST_F(DropsTest, FilesImportedAfterTheirTrackWasLockedLandOnAnOpenOne) {
    putClips({});
    show();
    QFile::copy(temp.file("Bars.png"), temp.file("Flag.png"));
    QFile::copy(temp.file("Tone.wav"), temp.file("Sea.wav"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(temp.file("Flag.png")), QUrl::fromLocalFile(temp.file("Sea.wav"))});
    ASSERT_TRUE(dragTo(data, QPointF(100, rowY(v1))));
    ASSERT_TRUE(drop(data, QPointF(100, rowY(v1))));
    // While the files import, the drop's tracks are locked and removed.
    lock(*m, v1);
    m->removeTrack(a1);
    waitFor([&] { return m->project().clips.size() == 2; }, "the dropped files' clips");
    const Project& p = m->project();
    for (const Clip& c : p.clips) {
        const auto track = p.track(c.trackID);
        ASSERT_TRUE(track) << "a clip on a track that is gone";
        EXPECT_FALSE(track->locked);
    }
    EXPECT_EQ(clipsOnTrack(*m, v2).size(), 1u);
    EXPECT_EQ(clipsOnTrack(*m, a2).size(), 1u);
}

}  // namespace
}  // namespace qf::test
