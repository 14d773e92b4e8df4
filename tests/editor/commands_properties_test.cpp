// Copy and paste of clip properties and grades, Reset All and Remove All Effects.

#include "commands_fixture.h"
#include "editor/editor_state.h"

namespace qf::test {
namespace {

// Checks which settings travel between clips by copy and paste, and what the two clearing commands
// leave behind. Tests build a clip with dressed, often a second one with plain, store them,
// select, run a command on the model and read the clip back by its id. What was copied waits in
// the editor state, so the selection has to move to the target between copy and paste. The can
// queries are tested beside the commands because the two do not always agree.
class PropertiesTest : public CommandsFixture {
protected:
    void SetUp() override {
        Project p;
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        a1 = p.audioTracks[0].id;
        setProject(model(), p);
    }
    // A clip carrying a bit of every setting.
    Clip dressed(ClipKind kind, const Uuid& track) const {
        // Spans 0 to 6 s, clear of plain, which starts at 10, so source and target can share a
        // track as the two sound clips do. The checks tell a paste from no paste by comparing
        // values, so a setting used there must differ from what plain leaves on its target.
        Clip c = clipOn(track, kind, 0, 6);
        c.fadeIn = 3;
        c.fadeOut = 1;
        c.fadeInCurve = FadeCurve::smooth;
        c.gainDB = -7;
        c.transform = ClipTransform{.scale = 1.5};
        c.mask = ClipMask{.width = 0.3};
        c.grade = ColorGrade{};
        c.grade->exposure = 1;
        c.hueSaturation = HueSaturation{.on = true, .shifts = {{HueSaturation::Range::reds, {.hue = 10}}}};
        c.levels = LevelsAdjust{.black = 10};
        c.greenScreen = ChromaKey{.threshold = 55};
        c.voiceIsolation = VoiceIsolation{.amount = 60};
        c.dropShadow = TextShadow{.opacity = 0.5};
        return c;
    }
    Clip plain(ClipKind kind, const Uuid& track, double length = 6) const {
        Clip c = clipOn(track, kind, 10, length);
        // A mask unlike the dressed one: a paste that takes framing has to replace it, and one
        // that does not must not bring the source's mask along.
        c.mask = ClipMask{.height = 0.9};
        return c;
    }
    Uuid v1, v2, a1;
};

TEST_F(PropertiesTest, WhatEachKindTakesFromWhichSource) {
    struct Case {
        const char* name;
        ClipKind source;
        ClipKind target;
        // What should arrive: framing stands for transform and mask, colour for grade and green
        // screen, sound for gain and voice isolation.
        bool fades, framing, colour, sound;
    };
    // Both ends decide what passes. A photo takes colour from a movie, a solid stops at framing,
    // and with a title on either side just the fades go through. In the last row not even the
    // fades arrive, although dressed gives the movie clip a gain and voice isolation too.
    const Case cases[] = {
        {"movie onto movie", ClipKind::video, ClipKind::video, true, true, true, false},
        {"movie onto photo", ClipKind::video, ClipKind::image, true, true, true, false},
        {"movie onto solid", ClipKind::video, ClipKind::solid, true, true, false, false},
        {"movie onto title", ClipKind::video, ClipKind::text, true, false, false, false},
        {"solid onto movie", ClipKind::solid, ClipKind::video, true, true, false, false},
        {"title onto movie", ClipKind::text, ClipKind::video, true, false, false, false},
        {"sound onto sound", ClipKind::audio, ClipKind::audio, true, false, false, true},
        {"movie onto sound: no sound copied", ClipKind::video, ClipKind::audio, false, false, false, false},
    };
    for (const auto& c : cases) {
        auto& m = model();
        const Clip source = dressed(c.source, c.source == ClipKind::audio ? a1 : v1);
        const Clip target = plain(c.target, c.target == ClipKind::audio ? a1 : v2);
        put({source, target});
        m.state().setSelection({source.id});
        ASSERT_TRUE(m.canCopyProperties()) << c.name;
        m.copyProperties();
        m.state().setSelection({target.id});
        m.pasteProperties();
        const Clip after = *m.project().clip(target.id);
        // Comparing the equality with the flag tests both directions. For movie onto solid the
        // transform with scale 1.5 must match afterwards, while the grade with exposure 1 must
        // not.
        EXPECT_EQ(after.fadeInCurve == source.fadeInCurve, c.fades) << c.name;
        EXPECT_EQ(after.transform == source.transform, c.framing) << c.name;
        EXPECT_EQ(after.mask == source.mask, c.framing) << c.name;
        EXPECT_EQ(after.grade == source.grade, c.colour) << c.name;
        EXPECT_EQ(after.greenScreen == source.greenScreen, c.colour) << c.name;
        EXPECT_EQ(after.gainDB == source.gainDB, c.sound) << c.name;
        EXPECT_EQ(after.voiceIsolation == source.voiceIsolation, c.sound) << c.name;
        EXPECT_FALSE(after.dropShadow) << c.name;  // never carried
        if (c.fades) {
            // 3 s in and 1 s out fit into the 6 s target, so the fade arrives at full length.
            EXPECT_DOUBLE_EQ(after.fadeIn, 3) << c.name;
        }
    }
}

TEST_F(PropertiesTest, ALinkedPairCopiesBothAndFadesFitTheTarget) {
    auto& m = model();
    const Uuid link = Uuid::random();
    Clip picture = dressed(ClipKind::video, v1);
    picture.linkID = link;
    Clip sound = dressed(ClipKind::audio, a1);
    sound.linkID = link;
    // Differs from the -7 that dressed also puts on the picture, so finding -3 on the second sound
    // clip proves that the level came from the sound half of the pair.
    sound.gainDB = -3;
    const Uuid link2 = Uuid::random();
    Clip picture2 = plain(ClipKind::video, v1, 2);
    picture2.linkID = link2;
    Clip sound2 = plain(ClipKind::audio, a1, 2);
    sound2.linkID = link2;
    put({picture, sound, picture2, sound2});

    m.state().setSelection({picture.id, sound.id});
    m.copyProperties();
    // A copied pair fills two separate slots, one for the picture and one for the sound.
    ASSERT_TRUE(m.state().copiedProperties()->picture && m.state().copiedProperties()->sound);
    m.state().setSelection({picture2.id, sound2.id});
    expectOneStep(m, [&] { m.pasteProperties(); }, "paste properties");
    // expectOneStep leaves its step undone, so the paste runs again to have a result to inspect.
    m.pasteProperties();
    EXPECT_EQ(m.project().clip(picture2.id)->grade, picture.grade);
    EXPECT_EQ(m.project().clip(sound2.id)->gainDB, -3);
    // The fade-in is fitted first and the fade-out gets the rest: 3 becomes 2, then 1 becomes 2 -
    // 2 = 0. In the other order the fade-out would keep its 1 s.
    EXPECT_DOUBLE_EQ(m.project().clip(picture2.id)->fadeIn, 2);  // 3 s onto a 2 s clip
    EXPECT_DOUBLE_EQ(m.project().clip(picture2.id)->fadeOut, 0);  // what the fade-in leaves

    // Only the picture of a pair: no sound clip is taken.
    m.state().setSelection({picture.id});
    m.copyProperties();
    EXPECT_FALSE(m.state().copiedProperties()->sound);
    // Two unrelated clips: nothing to copy.
    m.state().setSelection({picture.id, picture2.id});
    EXPECT_FALSE(m.canCopyProperties());
    // Kept to show that a refused copy leaves the earlier one in place instead of emptying it.
    const auto copied = m.state().copiedProperties();
    m.copyProperties();
    EXPECT_EQ(m.state().copiedProperties(), copied);
}

TEST_F(PropertiesTest, PasteSkipsLockedClipsAndTheExportPage) {
    auto& m = model();
    const Clip source = dressed(ClipKind::video, v1);
    const Clip target = plain(ClipKind::video, v2);
    put({source, target});
    m.state().setSelection({source.id});
    m.copyProperties();
    m.copyGrade();
    m.state().setSelection({target.id});
    // Both copies are held and the unlocked target is selected, so the page is the one thing left
    // that can stop these pastes.
    m.state().setPage(EditorPage::exportPage);
    m.pasteProperties();
    m.pasteGrade();
    EXPECT_EQ(*m.project().clip(target.id), target);
    m.state().setPage(EditorPage::cut);
    lock(m, v2);
    EXPECT_FALSE(m.canPasteProperties());
    EXPECT_FALSE(m.canPasteGrade());
    m.pasteProperties();
    EXPECT_EQ(*m.project().clip(target.id), target);
}

TEST_F(PropertiesTest, ResetAllPutsEffectsBackToTheirDefaults) {
    auto& m = model();
    Clip c = dressed(ClipKind::video, v1);
    // Set so that the check further down can see the speed survive the reset.
    c.speed = 2;
    put({c});
    m.state().setSelection({c.id});
    ASSERT_TRUE(m.canResetProperties());
    expectOneStep(m, [&] { m.resetProperties(); }, "reset all");
    m.resetProperties();
    const Clip r = *m.project().clip(c.id);
    EXPECT_FALSE(r.transform);
    EXPECT_EQ(r.fadeIn, 0);
    EXPECT_EQ(r.gainDB, 0);
    // An effect that was attached stays attached with default values; an empty optional would fail
    // these comparisons. The green screen threshold, for one, goes from 55 back to 40, and voice
    // isolation from 60 to 100.
    EXPECT_EQ(r.grade, ColorGrade{});
    // The extra parentheses keep the macro from reading the commas inside the braces as argument
    // separators.
    EXPECT_EQ(r.hueSaturation, (HueSaturation{.on = true, .shifts = {}}));
    EXPECT_EQ(r.levels, (LevelsAdjust{.on = true, .black = 0, .white = 255, .midtones = std::nullopt}));
    EXPECT_EQ(r.mask, ClipMask{});
    EXPECT_EQ(r.greenScreen, (ChromaKey{.on = true, .blue = false, .threshold = 40, .feather = 10}));
    EXPECT_EQ(r.voiceIsolation, (VoiceIsolation{.on = true, .amount = 100}));
    // Curve, drop shadow and speed stay as they were, and since canResetProperties is false at the
    // end, they do not count as something to reset either.
    EXPECT_EQ(r.fadeInCurve, c.fadeInCurve);
    EXPECT_EQ(r.dropShadow, c.dropShadow);
    EXPECT_EQ(r.speed, 2);
    EXPECT_FALSE(m.canResetProperties());

    // Voice isolation switched off at 100: Reset All would switch it on, but
    // that does not count as something to reset.
    Clip quiet = clipOn(a1, ClipKind::audio, 0, 2);
    quiet.voiceIsolation = VoiceIsolation{.on = false, .amount = 100};
    put({quiet});
    m.state().setSelection({quiet.id});
    EXPECT_FALSE(m.canResetProperties());

    // A faded clip on a locked track enables Reset All, which then changes nothing.
    Clip faded = clipOn(v2, ClipKind::video, 0, 4);
    faded.fadeIn = 1;
    put({faded});
    lock(m, v2);
    m.state().setSelection({faded.id});
    EXPECT_TRUE(m.canResetProperties());
    // Comparing the undo depth shows that not even an empty step is recorded.
    const auto steps = m.history().undoStack().size();
    m.resetProperties();
    EXPECT_EQ(m.history().undoStack().size(), steps);
}

TEST_F(PropertiesTest, RemoveAllEffectsKeepsFramingFadesAndLevel) {
    auto& m = model();
    const Clip c = dressed(ClipKind::video, v1);
    put({c});
    m.state().setSelection({c.id});
    ASSERT_TRUE(m.canRemoveEffects());
    m.removeEffects();
    const Clip r = *m.project().clip(c.id);
    // Here the optionals must be empty, unlike after Reset All, and the drop shadow goes too. One
    // effect left behind makes the whole expression true and fails the check.
    EXPECT_FALSE(r.grade || r.hueSaturation || r.levels || r.mask || r.greenScreen || r.dropShadow ||
                 r.voiceIsolation);
    EXPECT_EQ(r.transform, c.transform);
    EXPECT_EQ(r.fadeIn, c.fadeIn);
    EXPECT_EQ(r.gainDB, c.gainDB);
    // False although transform, fades and gain are still set, so those do not count as effects.
    EXPECT_FALSE(m.canRemoveEffects());
}

TEST_F(PropertiesTest, GradesCopyFromTheFirstAndPasteWholly) {
    auto& m = model();
    const Clip graded = dressed(ClipKind::video, v1);
    const Clip bare = plain(ClipKind::image, v2);
    Clip other = dressed(ClipKind::video, v1);
    other.start = 20;
    other.grade = ColorGrade{};
    // The copied grade has exposure 1 and leaves contrast alone, so a merge would leave a mix of
    // both. The equality after the paste holds just for a full replacement.
    other.grade->contrast = 0.3;
    put({graded, bare, other});
    m.state().setSelection({graded.id, bare.id});
    // The query refuses this selection of two, yet copyGrade below still takes a grade from it, so
    // the command does not rely on the query.
    EXPECT_FALSE(m.canCopyGrade());
    m.copyGrade();  // from the first in project order
    EXPECT_EQ(m.state().copiedGrade()->color, graded.grade);
    m.state().setSelection({other.id});
    m.pasteGrade();
    EXPECT_EQ(m.project().clip(other.id)->grade, graded.grade);
    EXPECT_EQ(m.project().clip(other.id)->levels, graded.levels);

    m.state().setSelection({bare.id});
    ASSERT_TRUE(m.canCopyGrade());
    m.copyGrade();
    // A clip without any grading gives a copy that exists but is empty. Pasting it strips grade,
    // hue and levels from the target.
    EXPECT_TRUE(m.state().copiedGrade()->isEmpty());
    m.state().setSelection({other.id});
    EXPECT_TRUE(m.canPasteGrade());  // an empty copy counts
    m.pasteGrade();
    const Clip cleared = *m.project().clip(other.id);
    EXPECT_FALSE(cleared.grade || cleared.hueSaturation || cleared.levels);
    // Green screen is not part of a grade copy, although pasting properties carries it along with
    // the colour settings.
    EXPECT_TRUE(cleared.greenScreen);
}

}  // namespace
}  // namespace qf::test
