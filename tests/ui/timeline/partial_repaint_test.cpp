// After an edit of the clips or the selection the canvas draws only what the
// edit changed, and the picture it shows is the one a draw of the whole
// timeline gives, pixel for pixel: clips with fades, gain lines, dissolves
// with the crossfades they put on linked sound, titles and music.

#include <functional>
#include <set>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "editor/document_history.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "ui/timeline/timeline_canvas.h"

namespace qf::test {
namespace {

class PartialRepaint : public CommandsFixture {};

// How many pixels of two pictures of one size differ.
int differing(const QImage& a, const QImage& b) {
    // Both pictures go to one format first, because a grab and a whole draw could hold equal
    // colours in different layouts.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    // Pictures of unequal size count every pixel of the first as different. That fails the
    // comparison and keeps the loop below from reading outside the second.
    if (x.size() != y.size()) return x.width() * x.height();
    int n = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) n += x.pixel(col, row) != y.pixel(col, row);
    return n;
}

// The edits run in order on one model and one canvas, and each starts from the project the one
// before it left. For each, the test checks how much the canvas drew, then compares the picture on
// show with one taken after a forced whole draw.
TEST_F(PartialRepaint, AnEditDrawsOnlyWhatItChangedWithTheSamePixelsAsAWholeDraw) {
    EditorModel& m = model();
    Project p = m.project();
    // The fixture's project must come with at least two video and two audio tracks, as these lines
    // index them unchecked.
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id;
    const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
    std::vector<Clip> clips;
    // Sixteen linked pairs of picture and sound lie end to end from 0 to 32 s. Every third picture
    // from the second dissolves in, at 2, 8, 14, 20 and 26 s, and the one at 8 s has a fade as
    // well.
    for (int i = 0; i < 16; ++i) {
        const Uuid link = Uuid::random();
        Clip picture{.trackID = v1, .kind = ClipKind::video, .start = i * 2.0, .duration = 2, .linkID = link};
        if (i % 3 == 1) picture.transitionIn = Transition{TransitionKind::dissolve, 0.5};
        if (i == 4) picture.fadeIn = 0.6;
        clips.push_back(picture);
        Clip sound{.trackID = a1, .kind = ClipKind::audio, .start = i * 2.0, .duration = 2, .linkID = link};
        sound.gainDB = -6;
        clips.push_back(sound);
    }
    // Titles start at 0.5, 5.5, 10.5 s and so on, so they straddle no cut by accident of the 2 s
    // grid alone. The edits find clips by these start times, so a change here must be carried into
    // them.
    for (int i = 0; i < 6; ++i) {
        Clip title{.trackID = v2, .kind = ClipKind::text, .start = i * 5.0 + 0.5, .duration = 1.5};
        title.text.string = "Scene " + std::to_string(i + 1);
        clips.push_back(title);
        clips.push_back(Clip{.trackID = a2, .kind = ClipKind::solid, .start = i * 5.0, .duration = 3});
    }
    p.clips = clips;
    setProject(m, p);
    TimelineCanvas c(m);
    c.resize(1000, 400);
    c.show();
    m.view().setView(80.0, 0.0, 0.0, 62.0);
    // One round can queue work for the next, such as a timer that asks for a repaint, so due
    // timers and events are run four times before the grab.
    const auto picture = [&] {
        for (int i = 0; i < 4; ++i) {
            clock.runDue();
            QCoreApplication::processEvents();
        }
        return c.grab().toImage();
    };
    // The first draw is done here, so that it isn't counted against the first edit.
    picture();
    // Clips are looked up when an edit runs, since a split or a ripple delete before it may have
    // changed which clip starts at a given time. A miss records a failure but doesn't end the
    // test, and the edit goes on with a default Uuid.
    const auto id = [&m](ClipKind kind, double start) {
        for (const Clip& clip : m.project().clips)
            if (clip.kind == kind && std::abs(clip.start - start) < 1e-9) return clip.id;
        ADD_FAILURE() << "no clip at " << start;
        return Uuid();
    };

    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a picture selected", [&] { m.state().setSelection({id(ClipKind::video, 2)}); }},
        {"a split of a picture", [&] { m.split(id(ClipKind::video, 4), 5); }},
        {"a ripple delete of a picture with its sound",
         [&] {
             m.state().setSelection({id(ClipKind::video, 6)});
             m.deleteSelected(true);
         }},
        {"a title dragged in live steps",
         [&] {
             const Uuid title = id(ClipKind::text, 5.5);
             // Each live step is measured from 5.5 s and not from the step before, so the title
             // goes to 5.9, 6.3 and 6.7 s. The commit after the loop closes the drag.
             for (int step = 1; step <= 3; ++step)
                 m.history().live(false, [&](Project& q) {
                     for (std::size_t i = 0; i < q.clips.size(); ++i)
                         if (q.clips[i].id == title) q.clips.at(i).start = 5.5 + step * 0.4;
                 });
             m.history().commitLive();
         }},
        {"a dissolve added",
         [&] {
             const Uuid into = id(ClipKind::video, 10);
             m.mutate([&](Project& q) {
                 for (std::size_t i = 0; i < q.clips.size(); ++i)
                     if (q.clips[i].id == into) q.clips.at(i).transitionIn = Transition{TransitionKind::dissolve, 0.5};
             });
         }},
        {"an undo", [&] { m.history().undo(); }},
        // What the library alone shows draws nothing at all.
        {"an item brought into the library that no clip shows",
         [&] {
             Project q = m.project();
             q.assets.push_back(MediaAsset{.path = "/media/take 1.m4a", .name = "take 1", .kind = MediaKind::audio,
                                           .duration = 3});
             EditorModelTestAccess::assign(m, q);
         }},
        {"the library's import message", [&] { m.library().setImportError(QStringLiteral("Couldn't import x.mov.")); }},
        // What the ruler shows draws its band again.
        {"a marker added", [&] { m.mutate([](Project& q) { q.markers = CowVector<Marker>{Marker{.time = 3.5, .name = "Cue"}}; }); }},
        {"an in and an out point set",
         [&] {
             m.mutate([](Project& q) {
                 q.inPoint = 2.0;
                 q.outPoint = 7.0;
             });
         }},
        {"the playhead's time shown", [&] { m.state().setShowPlayheadTime(true); }},
        {"the playhead moved with its time shown", [&] { m.transport().setPlayhead(4.25); }},
        {"a library item again, with the time shown",
         [&] {
             Project q = m.project();
             q.assets.push_back(MediaAsset{.path = "/media/take 2.m4a", .name = "take 2", .kind = MediaKind::audio,
                                           .duration = 3});
             EditorModelTestAccess::assign(m, q);
         }},
    };
    // Edits that change nothing the canvas shows.
    const std::set<std::string> unseen{"an item brought into the library that no clip shows",
                                       "the library's import message", "a library item again, with the time shown"};
    // Edits whose lines or shade reach down through the rows: drawn whole.
    const std::set<std::string> everywhere{"a marker added", "an in and an out point set",
                                           "the playhead moved with its time shown"};
    // The same four rounds as in picture(), but without the grab, so that taking a picture can't
    // add a draw to the count.
    const auto settle = [&] {
        for (int i = 0; i < 4; ++i) {
            clock.runDue();
            QCoreApplication::processEvents();
        }
    };
    const QString shots = QString(QF_BUILD_DIR) + "/screenshots";
    QDir().mkpath(shots);
    int step = 0;
    for (const auto& [name, edit] : edits) {
        const int draws = c.drawCount();
        edit();
        if (unseen.contains(name)) {
            settle();
            EXPECT_EQ(c.drawCount(), draws) << name << ": drew what did not change";
        } else if (everywhere.contains(name)) {
            picture();
            EXPECT_GT(c.drawCount(), draws) << name;
        } else {
            const QImage partial = picture();
            EXPECT_GT(c.drawCount(), draws) << name;
            // An empty region stands for a whole draw, which is why it fails here and is expected
            // after markNeedsDisplay() below.
            const QRegion drawn = c.lastDrawnRegion();
            EXPECT_FALSE(drawn.isEmpty()) << name << ": drew everything";
            EXPECT_LT(drawn.boundingRect().height(), c.height()) << name << ": drew every row";
        }
        // This comparison also covers the edits that should draw nothing: had one of them changed
        // what belongs on the canvas, the whole draw would show it. Ending on a whole draw also
        // keeps stale pixels of one edit out of the next one's check.
        const QImage partial = picture();
        c.markNeedsDisplay();
        const QImage whole = picture();
        EXPECT_TRUE(c.lastDrawnRegion().isEmpty());
        EXPECT_EQ(differing(partial, whole), 0) << name;
        partial.save(shots + QString("/canvas-partial-%1.png").arg(++step));
    }
}

}  // namespace
}  // namespace qf::test
