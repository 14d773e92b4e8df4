// Live gesture edits: shown at once, one undo step per gesture, the 0.8 s
// auto-commit, discarding, and the gains heard during a gain drag.

#include <cmath>

#include "editor_fixture.h"

namespace qf::test {
namespace {

// Drives live edits through the history of a fixture-built model and checks the project, the undo
// stack and the engine's gains. A `live` call changes the project at once but adds no step; the
// pending gesture becomes one on `commitLive`, when the timer runs out, or when a step, undo or
// redo comes in. The flag passed to `live` says whether that change starts the timer, and time
// moves only through the fixture's `clock`.
class LiveEditTest : public EditorFixture {
protected:
    EditorModel& modelWithClip() {
        auto& m = makeModel();
        addClip(m, 4);
        return m;
    }
    // Sets an absolute position, not an offset, so after several calls only the last value counts.
    // `start` is captured by value because the edit outlives this call.
    static EditorModel::Edit moveTo(double start) {
        return [start](Project& p) { p.clips.at(0).start = start; };
    }
};

TEST_F(LiveEditTest, AGestureOfManyChangesIsOneStep) {
    auto& m = modelWithClip();
    const Project before = m.project();
    // Counts are compared with this baseline, so steps left by the setup don't matter.
    const auto steps = m.history().undoStack().size();
    for (int i = 1; i <= 50; ++i) m.history().live(false, moveTo(i * 0.1));
    EXPECT_DOUBLE_EQ(m.project().clips[0].start, 5.0);  // shown at once
    EXPECT_EQ(m.history().undoStack().size(), steps);
    m.history().commitLive();
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    m.history().undo();
    EXPECT_EQ(m.project(), before);
}

TEST_F(LiveEditTest, AGestureThatEndsWhereItBeganLeavesNoTrace) {
    auto& m = modelWithClip();
    addClip(m);
    // Undoing the second clip leaves a redo entry that the gesture could wrongly wipe out.
    m.history().undo();
    const auto steps = m.history().undoStack().size();
    m.history().live(false, moveTo(2));
    // The clip began at 0, so the gesture ends with the project equal to its starting state.
    m.history().live(false, moveTo(0));
    EXPECT_TRUE(m.history().canUndo());
    m.history().commitLive();
    EXPECT_EQ(m.history().undoStack().size(), steps);
    EXPECT_TRUE(m.history().canRedo());  // the redo history survives
    m.history().redo();
    EXPECT_EQ(m.project().clips.size(), 2u);
}

TEST_F(LiveEditTest, AChangeThatChangesNothingIsIgnored) {
    auto& m = modelWithClip();
    m.history().live(true, moveTo(1));
    const auto lastEdit = m.history().lastEdit();
    clock.advance(0.5);
    m.history().live(false, moveTo(1));  // equal: the timer keeps its time
    EXPECT_EQ(m.history().lastEdit(), lastEdit);
    // 0.5 + 0.31 = 0.81 s since the first change, just past 0.8. Had the equal change restarted or
    // cancelled the timer, the gesture would still be pending.
    clock.advance(0.31);
    EXPECT_FALSE(m.history().livePending());
}

TEST_F(LiveEditTest, AutoCommitFollowsTheLastChangeThatAskedForIt) {
    auto& m = modelWithClip();
    const auto steps = m.history().undoStack().size();
    m.history().live(true, moveTo(1));
    clock.advance(0.5);
    m.history().live(true, moveTo(2));
    clock.advance(0.5);
    m.history().live(true, moveTo(3));
    // Each change restarts the wait: 1.79 s after the first change but only 0.79 s after the last,
    // the gesture is still open. The next 0.02 s takes it to 0.81.
    clock.advance(0.79);
    EXPECT_TRUE(m.history().livePending());
    clock.advance(0.02);
    EXPECT_FALSE(m.history().livePending());
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
}

TEST_F(LiveEditTest, AChangeWithoutAutoCommitCancelsTheTimer) {
    auto& m = modelWithClip();
    m.history().live(true, moveTo(1));
    m.history().live(false, moveTo(2));
    clock.advance(5);
    EXPECT_TRUE(m.history().livePending());
    m.history().commitLive();
    EXPECT_FALSE(m.history().livePending());
}

TEST_F(LiveEditTest, DiscardPutsTheProjectBack) {
    auto& m = modelWithClip();
    const Project before = m.project();
    const auto steps = m.history().undoStack().size();
    // Auto-commit is on, so a timer is running when the discard comes.
    for (int i = 1; i <= 5; ++i) m.history().live(true, moveTo(i));
    m.history().discardLive();
    EXPECT_EQ(m.project(), before);
    EXPECT_EQ(m.history().undoStack().size(), steps);
    // Discarding restores the contents, but the history still reports unsaved changes.
    EXPECT_TRUE(m.history().isDirty());
    clock.advance(2);  // no commit fires later
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

TEST_F(LiveEditTest, AStepDuringAGestureLandsAfterIt) {
    auto& m = modelWithClip();
    const auto steps = m.history().undoStack().size();
    m.history().live(false, moveTo(3));
    m.mutate([](Project& p) { p.fps = 25; });
    // `mutate` commits the pending move first, then adds its own step. The first undo therefore
    // takes back only the frame rate and leaves the clip at 3.
    EXPECT_EQ(m.history().undoStack().size(), steps + 2);
    m.history().undo();
    EXPECT_DOUBLE_EQ(m.project().clips[0].start, 3);
    m.history().undo();
    EXPECT_DOUBLE_EQ(m.project().clips[0].start, 0);
}

TEST_F(LiveEditTest, UndoAndRedoCommitAPendingGestureFirst) {
    auto& m = modelWithClip();
    addClip(m);
    m.history().undo();
    m.history().live(false, moveTo(3));
    EXPECT_TRUE(m.history().canRedo());
    m.history().redo();  // the gesture becomes a step, which empties redo
    EXPECT_FALSE(m.history().canRedo());
    // The redo found nothing left to restore, so the second clip stays away.
    EXPECT_EQ(m.project().clips.size(), 1u);
    EXPECT_DOUBLE_EQ(m.project().clips[0].start, 3);
    m.history().live(false, moveTo(1));
    m.history().undo();  // reverts the gesture
    EXPECT_DOUBLE_EQ(m.project().clips[0].start, 3);
}

TEST_F(LiveEditTest, AGainDragIsHeardAtOnce) {
    auto& m = makeModel();
    struct Case {
        double gainDB;
        float linear;
    };
    // Gains at or below -59.5 dB come out as exact silence, while -59.4 dB still gives 10^(-2.97),
    // about 0.00107. 6 dB gives about 1.995.
    const Case cases[] = {{-70, 0}, {-59.5, 0}, {-59.4, static_cast<float>(std::pow(10.0, -59.4 / 20))}, {6, 1.9952623f}};
    for (const auto& c : cases) {
        m.history().live(false, [&](Project& p) { p.audioTracks.at(0).gainDB = c.gainDB; });
        EXPECT_FLOAT_EQ(engineOf().audio().gains().at(m.project().audioTracks[0].id), c.linear) << c.gainDB;
    }
    m.history().commitLive();

    // Adding an audio track pushes no gains at that change.
    m.history().live(false, [](Project& p) { p.audioTracks.at(0).gainDB = 0; });
    // A copy, so it keeps the gains from before the next change for the comparison.
    const auto gains = engineOf().audio().gains();
    m.history().live(false, [](Project& p) {
        p.addTrack(TrackKind::audio);
        p.audioTracks.at(0).gainDB = -3;
    });
    // Neither the new track nor the -3 dB set in the same change shows up in the gains.
    EXPECT_EQ(engineOf().audio().gains(), gains);
}

TEST_F(LiveEditTest, ManyGesturesCanGrowTheHistoryPastTheCap) {
    auto& m = makeModel();
    for (int i = 1; i <= 250; ++i) {
        // Each width differs from the one before (101, 102, up to 350), so no gesture is dropped
        // as unchanged and each commit adds a step.
        m.history().live(false, [i](Project& p) { p.width = 100 + i; });
        m.history().commitLive();
    }
    EXPECT_EQ(m.history().undoStack().size(), 250u);
}

}  // namespace
}  // namespace qf::test
