// Add Dissolve: which cut it takes, what it puts there, and the room it makes.

#include <set>
#include <vector>

#include "commands_fixture.h"
#include "editor/editor_state.h"

namespace qf::test {
namespace {

// Starts with empty tracks; each test lays out its own clips, because start, length and stored
// order decide what counts as a cut.
class DissolveTest : public CommandsFixture {
protected:
    void SetUp() override {
        Project p;
        v1 = p.videoTracks[0].id;
        a1 = p.audioTracks[0].id;
        setProject(model(), p);
    }
    Uuid v1, a1;
};

// The cut is at 5 s. Selecting the clip on either side is enough, and the transition is kept on
// the later clip in both rounds, since it belongs to the clip that comes in.
TEST_F(DissolveTest, EitherSideOfACutSelectsIt) {
    for (int side = 0; side < 2; ++side) {
        auto& m = model();
        const Clip first = clipOn(v1, ClipKind::solid, 0, 5);
        const Clip second = clipOn(v1, ClipKind::solid, 5, 4);
        put({first, second});
        m.state().setSelection({side == 0 ? second.id : first.id});
        // The playhead is 4 s away from the cut: it only helps to choose between several cuts and
        // need not be on one.
        placePlayhead(m, 1);
        ASSERT_TRUE(m.canAddDissolve());
        m.addTransitionAtPlayhead();
        const auto t = m.project().clip(second.id)->transitionIn;
        ASSERT_TRUE(t) << side;
        EXPECT_EQ(t->kind, TransitionKind::dissolve);
        EXPECT_DOUBLE_EQ(t->duration, 0.5);
        EXPECT_FALSE(m.project().clip(first.id)->transitionIn);
    }
}

TEST_F(DissolveTest, WhatCountsAsACut) {
    struct Case {
        const char* name;
        ClipKind before;
        ClipKind after;
        // In frames at 30 fps; negative values make the clips overlap.
        double gapFrames;
        bool lock;
        bool expected;
    };
    const Case cases[] = {
        {"a gap of 0.4 frame still touches", ClipKind::video, ClipKind::video, 0.4, false, true},
        {"a gap of 0.6 frame does not", ClipKind::video, ClipKind::video, 0.6, false, false},
        {"an overlap of 0.4 frame still touches", ClipKind::video, ClipKind::video, -0.4, false, true},
        {"an overlap of 0.6 frame does not", ClipKind::video, ClipKind::video, -0.6, false, false},
        {"two sound clips never", ClipKind::audio, ClipKind::audio, 0, false, false},
        {"a title after a movie does", ClipKind::video, ClipKind::text, 0, false, true},
        {"a cut on a locked track is ignored", ClipKind::video, ClipKind::video, 0, true, false},
    };
    for (const auto& c : cases) {
        auto& m = model();
        const Uuid track = c.before == ClipKind::audio ? a1 : v1;
        const Clip a = clipOn(track, c.before, 0, 5);
        // For example, 0.4 frame puts the second clip at about 5.013 s, and -0.4 at about 4.987 s,
        // just before the first one ends.
        const Clip b = clipOn(track, c.after, 5 + c.gapFrames / 30, 4);
        put({a, b});
        m.mutate([&](Project& p) { p.updateTrack(track, [&](Track& t) { t.locked = c.lock; }); });
        // Both sides are selected, so only the rule under test can make the answer false.
        m.state().setSelection({a.id, b.id});
        EXPECT_EQ(m.canAddDissolve(), c.expected) << c.name;
        // Unlocked again so that the next case starts from an open track.
        m.mutate([&](Project& p) { p.updateTrack(track, [](Track& t) { t.locked = false; }); });
    }
}

// Where two clips end at a cut, the one stored first is the side the cut
// comes from: selecting the other one does not make it a cut, and clips
// ending there on another track or far from it count for nothing.
TEST_F(DissolveTest, TheClipACutComesFromIsTheFirstStoredThatEndsThere) {
    auto& m = model();
    // Both this clip and the next end at 5, but this one starts later, at 1 rather than 0. Its
    // being chosen therefore comes from the stored order and not from the start times.
    const Clip first = clipOn(v1, ClipKind::solid, 1, 4);
    const Clip second = clipOn(v1, ClipKind::solid, 0, 5);
    const Clip after = clipOn(v1, ClipKind::solid, 5, 4);
    const Clip sound = clipOn(a1, ClipKind::audio, 0, 5);
    // The sound clip also ends at 5 and is stored before all others, so a search that did not
    // compare tracks would take it as the side the cut comes from.
    std::vector<Clip> clips{sound, first, second, after, clipOn(v1, ClipKind::solid, 20, 2)};
    put(clips);
    const struct {
        const char* name;
        std::set<Uuid> selected;
        bool expected;
    } cases[] = {
        {"the first stored of the two selected", {first.id}, true},
        {"only the later stored selected", {second.id}, false},
        {"the clip after the cut selected", {after.id}, true},
        {"a clip elsewhere selected", {clips.back().id}, false},
        {"a sound clip ending there selected", {sound.id}, false},
        {"nothing selected", {}, false},
    };
    for (const auto& c : cases) {
        m.state().setSelection(c.selected);
        EXPECT_EQ(m.canAddDissolve(), c.expected) << c.name;
    }
}

TEST_F(DissolveTest, TheSelectedCutNearestThePlayheadWinsTheEarlierOnATie) {
    auto& m = model();
    const Clip a = clipOn(v1, ClipKind::solid, 0, 5);
    const Clip b = clipOn(v1, ClipKind::solid, 5, 15);
    const Clip c = clipOn(v1, ClipKind::solid, 20, 5);
    // Stored with the later cut first, so a tie shows that stored order decides.
    put({a, c, b});
    m.state().setSelection({a.id, b.id, c.id});
    // The cuts are at 5 and 20. From 12 they are 7 s and 8 s away, so the one at 5 wins.
    placePlayhead(m, 12);
    m.addTransitionAtPlayhead();
    EXPECT_TRUE(m.project().clip(b.id)->transitionIn);
    EXPECT_FALSE(m.project().clip(c.id)->transitionIn);
    // Without the undo, the transition on b would still be there and spoil the check after the
    // second run.
    m.history().undo();
    // Now both cuts are 7.5 s away, and c, stored before b, gets the transition.
    placePlayhead(m, 12.5);
    m.addTransitionAtPlayhead();
    EXPECT_TRUE(m.project().clip(c.id)->transitionIn);
    EXPECT_FALSE(m.project().clip(b.id)->transitionIn);
}

TEST_F(DissolveTest, AnExistingTransitionKeepsItsKindAndLength) {
    auto& m = model();
    const Clip a = clipOn(v1, ClipKind::solid, 0, 5);
    Clip b = clipOn(v1, ClipKind::solid, 5, 4);
    b.transitionIn = Transition{.kind = TransitionKind::wipe, .duration = 1.2};
    put({a, b});
    m.state().setSelection({b.id});
    m.state().setPage(EditorPage::exportPage);
    // Asking whether a dissolve is possible ignores the page; only the command that adds it is
    // held back there.
    EXPECT_TRUE(m.canAddDissolve());
    const auto steps = m.history().undoStack().size();
    m.addTransitionAtPlayhead();
    EXPECT_EQ(m.history().undoStack().size(), steps);
    m.state().setPage(EditorPage::cut);
    m.addTransitionAtPlayhead();
    // Even where the command may run, the wipe of 1.2 s is not replaced by a dissolve of 0.5 s.
    EXPECT_EQ(m.project().clip(b.id)->transitionIn, b.transitionIn);
}

TEST_F(DissolveTest, RoomIsMadeAsTheEditRulesSayAndOnlyWhenMissing) {
    auto& m = model();
    MediaAsset movie = asset("/nowhere/m.mov");
    // Clip a shows 0–5 s of the media and b shows 5–9 s, so 9 s is exactly used up.
    movie.duration = 9;
    // Both clips use the media to its ends: no spare frames either side of the cut.
    Clip a = clipOn(v1, ClipKind::video, 0, 5);
    a.assetID = movie.id;
    Clip b = clipOn(v1, ClipKind::video, 5, 4);
    b.assetID = movie.id;
    b.sourceStart = 5;
    m.mutate([&](Project& p) {
        p.assets.push_back(movie);
        p.clips = std::vector<Clip>{a, b};
    });
    const auto steps = m.history().undoStack().size();
    m.makeRoomForTransitions({b.id});  // no transition yet: nothing missing
    EXPECT_EQ(m.history().undoStack().size(), steps);

    const Transition dissolve{.kind = TransitionKind::dissolve, .duration = 1};
    // The expected result is worked out on a copy of the project in the order that counts: the
    // transition first, because room is made only for one that exists, then the room, then the
    // clean-up. The command must arrive at the same clips.
    Project expected = m.project();
    expected.clips.at(1).transitionIn = dissolve;
    expected.makeRoomForTransitions({b.id});
    expected.sanitize();
    m.setTransition(b.id, dissolve);
    EXPECT_EQ(m.project().clips.get(), expected.clips.get());
    // Setting the transition and making room for it are undone together.
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);

    // Several at once, locked clips left alone.
    lock(m, v1);
    const auto before = m.project();
    m.setTransitions({a.id, b.id}, [](std::optional<Transition>& t) { t.reset(); });
    EXPECT_EQ(m.project(), before);
}

}  // namespace
}  // namespace qf::test
