// The target rules and the cutting commands: split, blade, delete, ripple
// trim, gaps, detach audio and tracks.

#include "commands_fixture.h"
#include "editor/editor_state.h"

namespace qf::test {
namespace {

// The tests keep clip ids rather than copies and look each clip up in the project after a command,
// since cutting, trimming and rippling change start and length or remove the clip.
class CutTest : public CommandsFixture {
protected:
    // V1: B 0–10 (video) linked with C on A1 0–10; D on V2 2–8, unlinked; A on V1 12–14.
    void SetUp() override {
        Project p;
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        a1 = p.audioTracks[0].id;
        const Uuid link = Uuid::random();
        Clip b = clipOn(v1, ClipKind::video, 0, 10);
        b.linkID = link;
        Clip c = clipOn(a1, ClipKind::audio, 0, 10);
        c.linkID = link;
        Clip d = clipOn(v2, ClipKind::video, 2, 6);
        Clip a = clipOn(v1, ClipKind::video, 12, 2);
        B = b.id, C = c.id, D = d.id, A = a.id;
        p.clips = std::vector<Clip>{b, c, d, a};
        setProject(model(), p);
    }
    std::size_t count() const { return model_()->project().clips.size(); }
    const EditorModel* model_() const { return models.front().get(); }

    Uuid v1, v2, a1, A, B, C, D;
};

// At 4 s the clips B, C and D lie under the playhead, so cutting all of them turns 4 clips into 7.
// Selecting B narrows this to B and its partner C, giving 6, and locking A1 takes C out again,
// giving 5. A selection that is not under the playhead is treated as none.
TEST_F(CutTest, SplitAtPlayheadTargets) {
    struct Case {
        const char* name;
        double playhead;
        std::set<int> selected;  // 0 A, 1 B, 2 D
        bool lockAudio;
        std::size_t clipsAfter;
    };
    const Case cases[] = {
        {"nothing selected: everything under the playhead", 4, {}, false, 7},
        {"a selection elsewhere does not count", 4, {0}, false, 7},
        {"the selected clip and its linked partner", 4, {1}, false, 6},
        {"the partner on a locked track stays whole", 4, {1}, true, 5},
        {"on a clip boundary nothing is under the playhead", 10, {}, false, 4},
    };
    for (const auto& c : cases) {
        auto& m = model();
        // Put back at the end of each round, which also undoes the lock on A1, so the cases do not
        // depend on their order.
        const Project start = m.project();
        if (c.lockAudio) lock(model(), a1);
        placePlayhead(m, c.playhead);
        std::set<Uuid> sel;
        const Uuid ids[] = {A, B, D};
        for (int i : c.selected) sel.insert(ids[i]);
        m.state().setSelection(sel);
        const auto steps = m.history().undoStack().size();
        m.splitAtPlayhead();
        EXPECT_EQ(m.project().clips.size(), c.clipsAfter) << c.name;
        // However many clips one command cuts, it records one step, and none when nothing was cut.
        EXPECT_EQ(m.history().undoStack().size(), steps + (c.clipsAfter > 4 ? 1 : 0)) << c.name;
        setProject(m, start);
    }
}

TEST_F(CutTest, SplitWithinHalfAFrameOfAnEdgeRecordsNoStep) {
    auto& m = model();
    // A clip starting off the frame grid: the playhead lies a quarter frame inside it.
    m.mutate([&](Project& p) {
        // The clip starts at 0.75 frame and the playhead goes to frame 1. It is inside the clip,
        // but a cut there would leave a first piece of only 0.25 frame, so no cut is made.
        p.clips = std::vector<Clip>{clipOn(v1, ClipKind::video, 0.75 / 30, 2)};
    });
    m.transport().seek(1.0 / 30);
    const auto steps = m.history().undoStack().size();
    m.splitAtPlayhead();
    EXPECT_EQ(m.project().clips.size(), 1u);
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

TEST_F(CutTest, SplitOnTheExportPageDoesNothingButTheBladeStillCuts) {
    auto& m = model();
    placePlayhead(m, 4);
    m.state().setPage(EditorPage::exportPage);
    m.splitAtPlayhead();
    EXPECT_EQ(m.project().clips.size(), 4u);
    // The blade ignores the page and locks, and takes the linked sound along.
    lock(model(), a1);
    // B is cut along with C, although C lies on the locked track: 4 clips become 6. The split at
    // the playhead would have left C whole.
    m.split(B, 3);
    EXPECT_EQ(m.project().clips.size(), 6u);
    m.split(B, 20);  // outside the clip: nothing
    EXPECT_EQ(m.project().clips.size(), 6u);
}

TEST_F(CutTest, DeleteRoutesLibraryFirstThenClipsThenCaptions) {
    auto& m = model();
    const MediaAsset item = asset("/nowhere/a.mov");
    m.mutate([&](Project& p) { p.assets.push_back(item); });
    // Both a library item and a timeline clip are selected. One delete must take only the library
    // item.
    m.state().setSelection({D});
    m.state().setMediaSelection({item.id});
    m.deleteSelected(false);
    EXPECT_TRUE(m.project().assets.empty());
    EXPECT_EQ(m.project().clips.size(), 4u);  // the timeline selection is untouched

    // With no library item left to delete, the same command now reaches the clip.
    m.state().setSelection({D});
    EXPECT_TRUE(m.canDeleteSelected());
    m.deleteSelected(false);
    EXPECT_FALSE(m.project().clip(D));
    // The delete leaves nothing behind that could be deleted next.
    EXPECT_FALSE(m.canDeleteSelected());
}

TEST_F(CutTest, RippleDeleteLeavesALockedPartnerAndClosesTheGap) {
    auto& m = model();
    lock(model(), a1);
    m.state().setSelection({B});
    m.deleteSelection(true);
    EXPECT_FALSE(m.project().clip(B));
    EXPECT_TRUE(m.project().clip(C));
    // A goes from 12 to 2, not to 0: the ripple closes only the room B took, and the gap of 2 s
    // that was there before stays.
    EXPECT_DOUBLE_EQ(m.project().clip(A)->start, 2);  // moved left by B's 10 s
}

TEST_F(CutTest, RippleTrimRanges) {
    auto& m = model();
    // V1 0–10, A1 4–12, nothing else.
    m.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{clipOn(v1, ClipKind::video, 0, 10), clipOn(a1, ClipKind::audio, 4, 8)};
    });
    placePlayhead(m, 6);
    // Trimming the head reaches back to the nearest edge before the playhead. The clips start at 0
    // and 4, so the range is 4–6.
    auto head = m.rippleTrimRange(true);
    ASSERT_TRUE(head);
    EXPECT_DOUBLE_EQ(head->from, 4);
    EXPECT_DOUBLE_EQ(head->to, 6);
    // All four tracks ripple, also those without a clip, so that everything stays in sync.
    EXPECT_EQ(head->tracks.size(), 4u);
    // The tail reaches forward to the nearest end: of 10 and 12 that is 10.
    auto tail = m.rippleTrimRange(false);
    ASSERT_TRUE(tail);
    EXPECT_DOUBLE_EQ(tail->from, 6);
    EXPECT_DOUBLE_EQ(tail->to, 10);

    const Project before = m.project();
    m.rippleTrim(true);
    // The range 4–6 is gone, so the playhead moves to where it began; V1 shrinks from 10 s to 8 s.
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 4);
    EXPECT_DOUBLE_EQ(clipsOnTrack(m, v1).back().start + clipsOnTrack(m, v1).back().duration, 8);
    m.history().undo();
    // One undo brings back the cuts, the removal and the shift together.
    EXPECT_EQ(m.project(), before);
    placePlayhead(m, 6);
    m.rippleTrim(false);
    // A tail trim removes what follows the playhead, so the playhead has no reason to move.
    EXPECT_DOUBLE_EQ(m.transport().playhead(), 6);
    EXPECT_DOUBLE_EQ(clipsOnTrack(m, v1).front().duration, 6);
}

TEST_F(CutTest, RippleTrimNeedsHalfAFrameAndIgnoresLockedSelections) {
    auto& m = model();
    m.mutate([&](Project& p) { p.clips = std::vector<Clip>{clipOn(v1, ClipKind::video, 1, 5)}; });
    // Only 0.4 frame lies between the clip's start and the playhead, too little to trim.
    placePlayhead(m, 1 + 0.4 / 30);
    EXPECT_FALSE(m.rippleTrimRange(true));
    placePlayhead(m, 1 + 0.5 / 30);
    EXPECT_TRUE(m.rippleTrimRange(true));  // exactly half a frame is enough

    // A selected clip on a locked track is no candidate: as if nothing were selected.
    const Clip locked = clipOn(v2, ClipKind::video, 0, 8);
    m.mutate([&](Project& p) {
        p.clips.push_back(locked);
        p.updateTrack(v2, [](Track& t) { t.locked = true; });
    });
    m.state().setSelection({locked.id});
    placePlayhead(m, 3);
    auto range = m.rippleTrimRange(true);
    ASSERT_TRUE(range);
    // The locked clip starts at 0. Had it counted, the range would begin there and not at 1, where
    // the clip on V1 starts.
    EXPECT_DOUBLE_EQ(range->from, 1);
    // A locked track also stays out of the ripple.
    EXPECT_FALSE(range->tracks.contains(v2));
}

// Playback pauses for the trim and goes on afterwards, also when nothing
// was trimmed.
TEST_F(CutTest, RippleTrimResumesPlayback) {
    auto& m = model();
    auto& engine = *engines.front();
    for (double at : {0.0, 4.0}) {  // nothing under the playhead, then B, C and D
        const auto steps = m.history().undoStack().size();
        m.transport().play();
        ASSERT_TRUE(m.transport().isPlaying());
        // Set after play, as running playback would move it. The round at 0 comes first because it
        // changes nothing, so the round at 4 still finds the clips of SetUp.
        engine.setCurrentTime(at);
        m.rippleTrim(true);
        EXPECT_TRUE(m.transport().isPlaying()) << at;
        EXPECT_EQ(m.history().undoStack().size(), steps + (at > 0 ? 1 : 0)) << at;
        m.transport().pause();
    }
}

TEST_F(CutTest, GapsAndDetachAudio) {
    auto& m = model();
    m.deleteGap(v1, 11);  // the gap 10–12 on V1
    // A starts at 12 and moves left by the 2 s of the gap.
    EXPECT_DOUBLE_EQ(m.project().clip(A)->start, 10);
    m.deleteGap(v1, 5);  // inside a clip: nothing
    EXPECT_DOUBLE_EQ(m.project().clip(A)->start, 10);

    // Close All Gaps only on the tracks of the selected clips.
    m.mutate([&](Project& p) {
        p.clips.push_back(clipOn(v2, ClipKind::video, 20, 1));
        p.clips.push_back(clipOn(v1, ClipKind::video, 30, 1));
    });
    m.state().setSelection({A});
    m.closeAllGaps();
    // V1 now holds 0–10, 10–12 and 30–31, so the last clip moves up to 12, while V2 keeps its gap
    // because A is not on it.
    EXPECT_DOUBLE_EQ(clipsOnTrack(m, v1).back().start, 12);
    EXPECT_DOUBLE_EQ(clipsOnTrack(m, v2).back().start, 20);
    m.state().setSelection({});
    m.closeAllGaps();
    // Without a selection all tracks are closed up. The clip lands at 8, right behind D at 2–8:
    // the empty stretch before the first clip of a track is no gap, or D would have gone to 0 and
    // this clip to 6.
    EXPECT_DOUBLE_EQ(clipsOnTrack(m, v2).back().start, 8);

    EXPECT_FALSE(m.selectionIsLinked());
    m.state().setSelection({C});
    EXPECT_TRUE(m.selectionIsLinked());
    m.state().setPage(EditorPage::exportPage);
    m.detachAudio();
    EXPECT_TRUE(m.project().clip(B)->linkID);
    m.state().setPage(EditorPage::cut);
    m.detachAudio();
    // Only C was selected, but the link is removed from both partners; one left with the id would
    // still count as linked.
    EXPECT_FALSE(m.project().clip(B)->linkID);
    EXPECT_FALSE(m.project().clip(C)->linkID);
    const auto steps = m.history().undoStack().size();
    m.state().setSelection({});
    m.detachAudio();
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

TEST_F(CutTest, TracksAreAddedAndRemovedButNeverTheLastOfAKind) {
    auto& m = model();
    m.addTrack(TrackKind::audio);
    EXPECT_EQ(m.project().audioTracks.size(), 3u);
    m.removeTrack(v2);
    EXPECT_EQ(m.project().videoTracks.size(), 1u);
    // Removing a track takes its clips with it.
    EXPECT_FALSE(m.project().clip(D));
    const auto steps = m.history().undoStack().size();
    // V1 is the last video track now, so the request is refused and records no step.
    m.removeTrack(v1);
    EXPECT_EQ(m.project().videoTracks.size(), 1u);
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

}  // namespace
}  // namespace qf::test
