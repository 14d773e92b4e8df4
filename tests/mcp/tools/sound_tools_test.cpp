// Level, fades and transitions set by an agent through the dispatcher.

#include <gtest/gtest.h>

#include "editor/document_history.h"
#include "tools_fixture.h"

namespace qf::test {
namespace {

// Checks how set_audio and set_transition clamp, default and refuse their arguments, and that a
// successful change is one undo step. build() installs three clips in the editor model and keeps
// copies of them as built; the tests pass their ids to the tools and compare what the model then
// holds with those copies. It has to run before the copies are used, and a second run replaces
// them. The last test sends the same kind of calls to a draft and expects the editor's clip to
// stay equal to its copy.
class SoundToolsTest : public ToolsTest {
protected:
    // A 5 s clip on V1 at 5 s, a clip before it that ends `gap` earlier, and
    // a clip on the locked V2.
    void build(double gap = 0) {
        Project p;
        p.videoTracks.at(1).locked = true;
        const Uuid v1 = p.videoTracks[0].id;
        // The gap shortens this clip's end while the next one stays at 5 s: a gap of 0.002 makes
        // it end at 4.998 s.
        before = Clip{.trackID = v1, .kind = ClipKind::solid, .start = 0, .duration = 5 - gap};
        later = Clip{.trackID = v1, .kind = ClipKind::solid, .start = 5, .duration = 5};
        locked = Clip{.trackID = p.videoTracks[1].id, .kind = ClipKind::solid, .start = 0, .duration = 5};
        p.clips = std::vector<Clip>{before, later, locked};
        setProject(p);
    }
    // The lookup result is dereferenced without a check, so the clip must still be in the project.
    Clip now(const Clip& c) { return *model().project().clip(c.id); }
    std::size_t steps() { return model().history().undoStack().size(); }

    // Copies of the clips as build() made them, used both for their ids and as the expected value
    // of an unchanged clip. They don't follow the model.
    Clip before, later, locked;
};

TEST_F(SoundToolsTest, LevelAndFadesAreClampedToTheClip) {
    struct Case {
        Json arguments;
        double gain, fadeIn, fadeOut;
    };
    // Gain is held to -60…12 dB and rounded to a tenth. Fades share the 5 s clip and the fade in
    // goes first: 3 and 3 become 3 and 2. A gain sent as a string is ignored while the valid fade
    // beside it still applies.
    const Case cases[] = {
        {{{"gain_db", 20}}, 12, 0, 0},
        {{{"gain_db", -100}}, -60, 0, 0},
        {{{"gain_db", 3.14159}}, 3.1, 0, 0},
        {{{"fade_in", 100}}, 0, 5, 0},
        {{{"fade_in", -1}}, 0, 0, 0},
        {{{"fade_in", 3}, {"fade_out", 3}}, 0, 3, 2},
        {{{"gain_db", "6"}, {"fade_out", 1.5}}, 0, 0, 1.5},
    };
    for (const Case& c : cases) {
        build();
        Json arguments = c.arguments;
        // The id is added here and not in the table, because the clip it names is made by the
        // build() call just above.
        arguments["clip_id"] = later.id.toString();
        const std::size_t stepsBefore = steps();
        const Json r = reply("set_audio", arguments);
        ASSERT_TRUE(r.is_array()) << c.arguments;
        ASSERT_EQ(r.size(), 1u) << c.arguments;
        EXPECT_EQ(r[0]["id"], later.id.toString());
        const Clip got = now(later);
        EXPECT_NEAR(got.gainDB, c.gain, 1e-9) << c.arguments;
        EXPECT_NEAR(got.fadeIn, c.fadeIn, 1e-9) << c.arguments;
        EXPECT_NEAR(got.fadeOut, c.fadeOut, 1e-9) << c.arguments;
        // A call that changes nothing records no step.
        const bool changed = got != later;
        EXPECT_EQ(steps(), stepsBefore + (changed ? 1 : 0)) << "one undo step: " << c.arguments;
        // Undoing after a call that recorded nothing would take back the project itself, so undo
        // runs just when the clip changed. The fade_in of -1 is such a case: it clamps to the 0
        // already there.
        if (changed) model().history().undo();
        EXPECT_EQ(now(later), later) << c.arguments;
    }
}

TEST_F(SoundToolsTest, Refusals) {
    build();
    const std::string id = later.id.toString();
    struct Case {
        const char* tool;
        Json arguments;
        std::string message;
    };
    // Numbers sent as strings count as not given, so three of them are refused like an empty
    // request. The clip at 0 s has nothing before it to blend from. On a locked track even "none"
    // is refused.
    const Case cases[] = {
        {"set_audio", {{"clip_id", id}}, "Give gain_db, fade_in or fade_out."},
        {"set_audio", {{"clip_id", id}, {"gain_db", "3"}, {"fade_in", "1"}, {"fade_out", "1"}},
         "Give gain_db, fade_in or fade_out."},
        {"set_audio", {{"clip_id", locked.id.toString()}, {"gain_db", 3}}, "That clip is on a locked track."},
        {"set_audio", {{"gain_db", 3}}, "clip_id is needed (see get_project)."},
        {"set_transition", {{"clip_id", id}, {"kind", "Dissolve"}}, "kind is dissolve, dipToBlack, wipe or none."},
        {"set_transition", {{"clip_id", before.id.toString()}},
         "Nothing ends where this clip starts on its track, so there's nothing to transition from."},
        {"set_transition", {{"clip_id", locked.id.toString()}, {"kind", "none"}}, "That clip is on a locked track."},
    };
    const Project start = model().project();
    for (const Case& c : cases) {
        EXPECT_EQ(failure(c.tool, c.arguments), c.message) << c.tool << " " << c.arguments;
        EXPECT_EQ(model().project(), start) << c.tool << " " << c.arguments;
    }
}

TEST_F(SoundToolsTest, TransitionsGoOnTheCutIntoTheClip) {
    struct Case {
        double gap;
        Json arguments;
        std::optional<Transition> want;  // none: refused for want of a neighbour
    };
    // Without a usable kind or duration the result is a dissolve of 0.5 s. A duration of 0 is
    // raised to 0.04, while 30 is stored as asked although the clip lasts 5 s. Clips 0.0005 s
    // apart still count as touching; 0.002 s apart they don't.
    const Case cases[] = {
        {0, Json::object(), Transition{TransitionKind::dissolve, 0.5}},
        {0, {{"kind", "wipe"}, {"duration", 0}}, Transition{TransitionKind::wipe, 0.04}},
        {0, {{"kind", "dipToBlack"}, {"duration", 30}}, Transition{TransitionKind::dipToBlack, 30}},
        {0, {{"kind", 7}, {"duration", "2"}}, Transition{TransitionKind::dissolve, 0.5}},
        {0.0005, {{"kind", "dissolve"}}, Transition{TransitionKind::dissolve, 0.5}},
        {0.002, {{"kind", "dissolve"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        build(c.gap);
        Json arguments = c.arguments;
        arguments["clip_id"] = later.id.toString();
        if (!c.want) {
            EXPECT_EQ(failure("set_transition", arguments),
                      "Nothing ends where this clip starts on its track, so there's nothing to transition from.");
            continue;
        }
        const Json r = reply("set_transition", arguments);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0]["id"], later.id.toString());
        EXPECT_EQ(now(later).transitionIn, c.want) << arguments;
    }
}

TEST_F(SoundToolsTest, ASecondTransitionReplacesTheFirstAndNoneTakesItAway) {
    build();
    const std::string id = later.id.toString();
    reply("set_transition", {{"clip_id", id}, {"kind", "wipe"}, {"duration", 1}});
    reply("set_transition", {{"clip_id", id}, {"kind", "dissolve"}, {"duration", 2}});
    EXPECT_EQ(now(later).transitionIn, (Transition{TransitionKind::dissolve, 2}));
    const std::size_t stepsBefore = steps();
    // The duration sent along with "none" has no effect: the transition goes, in a single step.
    reply("set_transition", {{"clip_id", id}, {"kind", "none"}, {"duration", 9}});
    EXPECT_FALSE(now(later).transitionIn);
    EXPECT_EQ(steps(), stepsBefore + 1);

    // "none" needs no neighbour, and on a clip without a transition changes nothing.
    const Json r = reply("set_transition", {{"clip_id", before.id.toString()}, {"kind", "none"}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(now(before), before);
    EXPECT_EQ(now(locked), locked);
}

TEST_F(SoundToolsTest, DuringAMagicRunTheDraftChangesAndTheEditorDoesNot) {
    build();
    auto draft = MCPDraft::open(model().project(), &model());
    reply("set_audio", {{"clip_id", later.id.toString()}, {"gain_db", -6}}, draft.get());
    // No kind is given, so the default dissolve is used. It and the gain change make the two draft
    // steps counted below.
    reply("set_transition", {{"clip_id", later.id.toString()}}, draft.get());
    const Clip drafted = *draft->project().clip(later.id);
    EXPECT_DOUBLE_EQ(drafted.gainDB, -6);
    EXPECT_TRUE(drafted.transitionIn);
    EXPECT_EQ(draft->steps().size(), 2u);
    EXPECT_EQ(now(later), later);
    draft->close();
}

}  // namespace
}  // namespace qf::test
