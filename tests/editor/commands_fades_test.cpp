// Removing fades, and the commands of the timeline's menus on clips of
// locked tracks: a locked track's clips keep their fades, transitions and
// captions.

#include "commands_fixture.h"
#include "editor/editor_state.h"
#include "model/caption_targets.h"

namespace qf::test {
namespace {

class FadesAndLocksTest : public CommandsFixture {
protected:
    void SetUp() override {
        EditorModel& m = model();
        const Project& p = m.project();
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        a1 = p.audioTracks[0].id;
        first = clipOn(v1, ClipKind::solid, 0, 2);
        first.fadeIn = 0.5;
        first.fadeOut = 0.25;
        second = clipOn(v1, ClipKind::solid, 2, 2);
        second.fadeOut = 1;
        other = clipOn(v2, ClipKind::solid, 0, 3);
        other.fadeIn = 1;
        put({first, second, other});
    }
    Uuid v1, v2, a1;
    Clip first, second, other;
};

TEST_F(FadesAndLocksTest, RemoveFadesTakesTheSelectedClipsFadesAsOneStep) {
    EditorModel& m = model();
    m.state().setSelection({first.id, other.id});
    expectOneStep(m, [&] { m.removeFades(); }, "remove fades");
    m.removeFades();
    EXPECT_EQ(clipByID(m, first.id).fadeIn, 0);
    EXPECT_EQ(clipByID(m, first.id).fadeOut, 0);
    EXPECT_EQ(clipByID(m, other.id).fadeIn, 0);
    EXPECT_EQ(clipByID(m, second.id).fadeOut, 1);  // not selected
    // Nothing left to remove: no step.
    const std::size_t steps = m.history().undoStack().size();
    m.removeFades();
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

TEST_F(FadesAndLocksTest, LockedTracksKeepFadesTransitionsAndCaptions) {
    EditorModel& m = model();
    m.state().setSelection({first.id, other.id});
    lock(m, v2);
    m.removeFades();
    EXPECT_EQ(clipByID(m, first.id).fadeIn, 0);
    EXPECT_EQ(clipByID(m, other.id).fadeIn, 1);

    // A transition into a clip of a locked track is refused; unlocked, it lands.
    lock(m, v1);
    std::size_t steps = m.history().undoStack().size();
    m.setTransition(second.id, Transition{TransitionKind::dissolve, 0.5});
    EXPECT_FALSE(clipByID(m, second.id).transitionIn);
    EXPECT_EQ(m.history().undoStack().size(), steps);
    lock(m, v1, false);
    m.setTransition(second.id, Transition{TransitionKind::dissolve, 0.5});
    EXPECT_TRUE(clipByID(m, second.id).transitionIn);

    // Captions stay on a sound clip of a locked track.
    Clip voice = clipOn(a1, ClipKind::audio, 0, 2);
    voice.assetID = Uuid::random();
    voice.captioned = true;
    Clip talk = clipOn(m.project().audioTracks[1].id, ClipKind::audio, 0, 2);
    talk.assetID = Uuid::random();
    talk.captioned = true;
    put({voice, talk});
    m.mutate([](Project& p) { p.captions = CaptionTrack{}; });
    lock(m, a1);
    steps = m.history().undoStack().size();
    m.removeCaptions(std::set<Uuid>{voice.id, talk.id});
    EXPECT_EQ(m.history().undoStack().size(), steps + 1);
    EXPECT_TRUE(clipByID(m, voice.id).captioned.value_or(false));
    EXPECT_FALSE(clipByID(m, talk.id).captioned.value_or(false));
    // Only locked clips chosen: nothing happens.
    steps = m.history().undoStack().size();
    m.removeCaptions(std::set<Uuid>{voice.id});
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

}  // namespace
}  // namespace qf::test
