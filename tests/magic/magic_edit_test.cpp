/*
 * Checks what an edit does to a project at a progress between 0 and 1, along with the label, clip
 * ids and duration it reports. The tests build a base project with the Timeline fixture, make an
 * edit through a MagicEdit factory and apply it to a copy, so the base stays available for
 * comparison. Trims, moves, gain and typing show intermediate values on the way, while placing,
 * cutting, removing, changing, looks and grades hold back until progress reaches 1. A transition
 * sits between the two and appears at a threshold.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../model/edit_fixtures.h"
#include "magic/core/magic_edit.h"

namespace qf {
namespace {

using testing::Timeline;

TEST(MagicEditApply, TrimHeadSnapsEasedEdgeToFrames) {
    Timeline t(24);
    const Uuid a = t.video(t.v1, 2, 4);
    const MagicEdit trim = MagicEdit::trimHead({a}, 2.0, 3.0);

    // At 24 frames per second a plain linear trim would put p = 0.25 at 2.25 s, which is frame 54.
    // The expected start is frame 50, about 2.083 s, so the easing lags early on and its result
    // lands on a whole frame.
    struct Case {
        double p;
        double start;
    } cases[] = {{0, 2.0}, {0.25, 50.0 / 24}, {0.5, 2.5}, {1, 3.0}};
    for (const auto& c : cases) {
        // A fresh copy per case keeps the result of one progress value from feeding into the next.
        Project p = t.p;
        trim.apply(p, c.p);
        EXPECT_DOUBLE_EQ(p.clip(a)->start, c.start) << "p = " << c.p;
        EXPECT_NEAR(p.clip(a)->end(), 6.0, 1e-9) << "the tail stays";
    }
}

TEST(MagicEditApply, MoveSwitchesTracksHalfWayAndResolvesOnlyAtTheEnd) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 2);
    const Uuid b = t.video(t.v1, 3, 2);  // a second id, away from the lead
    const Uuid blocker = t.video(t.v2, 5, 4);
    // The shift is 6 - 0 = 6 s for both clips, so a goes from 0 to 6 and b from 3 to 9. The map
    // gives the target track per clip.
    const MagicEdit move = MagicEdit::move({a, b}, 0, 6, {{a, t.v2}, {b, t.v2}});

    Project early = t.p;
    // 0.4 and 0.6 lie on either side of the half-way point, where the clips change track.
    move.apply(early, 0.4);
    EXPECT_EQ(early.clip(a)->trackID, t.v1);
    EXPECT_EQ(early.clip(b)->trackID, t.v1);
    // Both move by the same offset, measured from `from`.
    EXPECT_NEAR(early.clip(b)->start - early.clip(a)->start, 3, 1e-9);

    Project late = t.p;
    move.apply(late, 0.6);
    EXPECT_EQ(late.clip(a)->trackID, t.v2);
    EXPECT_EQ(late.clip(b)->trackID, t.v2);
    EXPECT_NEAR(late.clip(blocker)->duration, 4, 1e-9) << "no overlap resolution before the end";

    Project done = t.p;
    move.apply(done, 1);
    EXPECT_DOUBLE_EQ(done.clip(a)->start, 6);
    EXPECT_DOUBLE_EQ(done.clip(b)->start, 9);
    // The blocker covers 5 to 9 and a lands on 6 to 8, so what the blocker keeps under its own id
    // is 5 to 6, one second.
    EXPECT_NEAR(done.clip(blocker)->duration, 1, 1e-9) << "the moved clips win at the end";
}

TEST(MagicEditApply, AllAtOnceEditsWaitForTheEnd) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 4);
    // Each edit has a visible effect on this one-clip project, for example the cut at 2 inside 0
    // to 4. An edit that changed nothing would fail the inequality check at progress 1.
    const MagicEdit edits[] = {
        MagicEdit::place({Clip{.trackID = t.v2, .start = 0, .duration = 1}}, std::nullopt),
        MagicEdit::blade({a}, 2, {{a, Uuid::random()}}, std::nullopt),
        MagicEdit::remove({a}, true),
        MagicEdit::change(a, "Any", [](Project& p) { p.width = 640; }),
        MagicEdit::look(a, "Warm"),
        MagicEdit::grade(a, MagicGradeKey::contrast, 20),
    };
    for (const auto& e : edits) {
        Project p = t.p;
        // Comparing the whole project catches a stray early change in any compared field, not just
        // in the clip being edited. The same copy then goes on to progress 1, as it would in a
        // running edit.
        e.apply(p, 0.99);
        EXPECT_EQ(p, t.p) << e.label(1);
        e.apply(p, 1);
        EXPECT_NE(p, t.p) << e.label(1);
    }
}

TEST(MagicEditApply, TransitionAppearsAtEightyFivePercent) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 4);
    const MagicEdit e = MagicEdit::transition(a, Transition{TransitionKind::wipe, 0.5});
    Project p = t.p;
    // The two progress values bracket the threshold closely: 0.84 must leave the clip without a
    // transition and 0.85 must already set it.
    e.apply(p, 0.84);
    EXPECT_FALSE(p.clip(a)->transitionIn);
    e.apply(p, 0.85);
    ASSERT_TRUE(p.clip(a)->transitionIn);
    EXPECT_EQ(p.clip(a)->transitionIn->kind, TransitionKind::wipe);
    EXPECT_EQ(e.label(0), "Wipe");
}

TEST(MagicEditApply, TypeShowsCharactersAndCursorBar) {
    Timeline t;
    Clip title{.trackID = t.v2, .kind = ClipKind::text, .start = 0, .duration = 3};
    // The project gets a copy of the clip with the same id, so title.id finds it later. This has
    // to come before p is copied from t.p.
    t.p.clips.push_back(title);
    const MagicEdit e = MagicEdit::type(title.id, "Hello");
    Project p = t.p;
    // Half of five characters is 2.5, rounded down to 2. The bar marks typing in progress in the
    // label and never enters the title's own text, and it is gone at progress 1.
    e.apply(p, 0.5);
    EXPECT_EQ(p.clip(title.id)->text.string, "He");
    EXPECT_EQ(e.label(0.5), "He|");
    e.apply(p, 1);
    EXPECT_EQ(p.clip(title.id)->text.string, "Hello");
    EXPECT_EQ(e.label(1), "Hello");

    // Characters are what the eye counts: a flag and an accented letter are one each.
    const MagicEdit wide = MagicEdit::type(title.id, "\U0001F1EB\U0001F1F7e\u0301!");
    // The string has three characters: the flag, the accented e and the exclamation mark. 0.67 * 3
    // = 2.01 shows two of them and 0.34 * 3 = 1.02 shows one. The earlier "Hello" is replaced, not
    // extended.
    wide.apply(p, 0.67);
    EXPECT_EQ(p.clip(title.id)->text.string, "\U0001F1EB\U0001F1F7e\u0301");
    EXPECT_EQ(wide.label(0.34), "\U0001F1EB\U0001F1F7|");
    EXPECT_NEAR(MagicEdit::type(title.id, "0123456789").performTime(), 0.57, 1e-12);
    // A long text's label holds only its last 120 bytes after an ellipsis,
    // starting on a whole character, while the title gets every character.
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "\u00e9";  // two bytes each
    const MagicEdit longText = MagicEdit::type(title.id, accents);
    EXPECT_EQ(longText.label(1), "\u2026" + accents.substr(accents.size() - 120));
    // Half of 200 characters is 100, or 200 bytes, so the label keeps bytes 80 to 199 of the typed
    // part and adds the cursor bar.
    EXPECT_EQ(longText.label(0.5), "\u2026" + accents.substr(200 - 120, 120) + "|");
    const std::string odd = accents + "!";  // 401 bytes: 120 back lands inside an é
    // 401 - 120 = 281 is the second byte of the character that begins at 280. The cut moves back
    // to 280, so this label keeps 121 bytes rather than splitting the character.
    EXPECT_EQ(MagicEdit::type(title.id, odd).label(1), "\u2026" + odd.substr(280));
    longText.apply(p, 1);
    EXPECT_EQ(p.clip(title.id)->text.string, accents);
    // A carriage return and its line feed are one character as well.
    const MagicEdit lines = MagicEdit::type(title.id, "a\r\nb");
    // Counted as a, the line break and b, 0.67 * 3 gives two characters. Counting the break as two
    // would stop after the carriage return.
    lines.apply(p, 0.67);
    EXPECT_EQ(p.clip(title.id)->text.string, "a\r\n");
}

TEST(MagicEditApply, GainFadesAndGrades) {
    Timeline t;
    const Uuid a = t.video(t.v1, 0, 3);
    t.mut(a).fadeOut = 1;

    const MagicEdit gain = MagicEdit::gain(a, -20, -6);
    Project p = t.p;
    gain.apply(p, 0.5);
    // Half way between -20 and -6 is -20 + 14 / 2 = -13 dB.
    EXPECT_DOUBLE_EQ(p.clip(a)->gainDB, -13.0);
    gain.apply(p, 1);
    EXPECT_DOUBLE_EQ(p.clip(a)->gainDB, -6.0);
    // The label uses the typographic minus sign U+2212, not an ASCII hyphen, so a plain "-6 dB"
    // would not match.
    EXPECT_EQ(gain.label(1), "\u22126 dB");

    // A fade longer than the clip is held to it, and squeezes the other fade.
    MagicEdit::fadeIn(a, 5).apply(p, 1);
    EXPECT_DOUBLE_EQ(p.clip(a)->fadeIn, 3);
    EXPECT_DOUBLE_EQ(p.clip(a)->fadeOut, 0);
    // The clip is 3 s long and its fade-in already takes 3, so the room for a fade-out is 0 and
    // the requested 2 s shrinks to that.
    MagicEdit::fadeOut(a, 2).apply(p, 1);
    EXPECT_DOUBLE_EQ(p.clip(a)->fadeOut, 0) << "the fade-in leaves no room";

    // Grades are set as given, out of the control's range too, on a default grade.
    MagicEdit::grade(a, MagicGradeKey::saturation, 150).apply(p, 1);
    ASSERT_TRUE(p.clip(a)->grade);
    EXPECT_DOUBLE_EQ(p.clip(a)->grade->saturation, 150);
    EXPECT_DOUBLE_EQ(p.clip(a)->grade->lookIntensity, 1);
    MagicEdit::look(a, "Teal").apply(p, 1);
    EXPECT_EQ(p.clip(a)->grade->look, "Teal");
    EXPECT_DOUBLE_EQ(p.clip(a)->grade->saturation, 150) << "a look keeps the rest of the grade";
    EXPECT_DOUBLE_EQ(range(MagicGradeKey::contrast).upper, 50);
}

TEST(MagicEditApply, BladeCutsStrictlyInsideAndLinksPieces) {
    Timeline t;
    const Uuid v = t.video(t.v1, 0, 4);
    const Uuid s = t.audio(t.a1, 0, 4);
    const Uuid loose = t.video(t.v2, 0, 4);
    t.link({v, s});
    // Fades at both ends show how a cut shares them out: the left part keeps the fade-in, the
    // right piece takes the fade-out, and neither fades at the cut itself.
    t.mut(v).fadeIn = 1;
    t.mut(v).fadeOut = 1;
    const Uuid vPiece = Uuid::random(), sPiece = Uuid::random(), loosePiece = Uuid::random();
    const Uuid link = Uuid::random();

    Project p = t.p;
    // The ids of the new pieces and their shared link are passed in, not made up while applying,
    // so the test can look the pieces up afterwards.
    MagicEdit::blade({v, s, loose}, 1.5, {{v, vPiece}, {s, sPiece}, {loose, loosePiece}}, link).apply(p, 1);
    ASSERT_EQ(p.clips.size(), 6u);
    EXPECT_EQ(p.clips[3].id, vPiece) << "pieces are appended in id order";
    EXPECT_DOUBLE_EQ(p.clip(v)->end(), 1.5);
    EXPECT_DOUBLE_EQ(p.clip(v)->fadeOut, 0);
    EXPECT_DOUBLE_EQ(p.clip(vPiece)->start, 1.5);
    EXPECT_DOUBLE_EQ(p.clip(vPiece)->fadeIn, 0);
    EXPECT_DOUBLE_EQ(p.clip(vPiece)->fadeOut, 1);
    // Pieces of linked clips are linked to each other under the new id. The piece of the loose
    // clip stays unlinked, since its source had no link to carry on.
    EXPECT_EQ(p.clip(vPiece)->linkID, link);
    EXPECT_EQ(p.clip(sPiece)->linkID, link);
    EXPECT_FALSE(p.clip(loosePiece)->linkID);

    // At an edge, or without a piece id, the clip is left alone.
    for (double at : {0.0, 4.0}) {
        // The clip spans 0 to 4, so a cut at either value would leave a piece of zero length.
        Project q = t.p;
        MagicEdit::blade({loose}, at, {{loose, loosePiece}}, std::nullopt).apply(q, 1);
        EXPECT_EQ(q, t.p) << at;
    }
    Project q = t.p;
    MagicEdit::blade({loose}, 2, {}, std::nullopt).apply(q, 1);
    EXPECT_EQ(q, t.p);
}

TEST(MagicEditFacts, LabelsIdsAndTimes) {
    const Uuid a = Uuid::random(), b = Uuid::random();
    const Clip music{.kind = ClipKind::audio};
    const Clip title{.kind = ClipKind::text};
    // These facts come from the edit alone, without a project. The ids keep the order they were
    // given in, as with {b, a} for the move, and the empty callbacks of the change edits are not
    // run.
    struct Case {
        MagicEdit edit;
        const char* label;
        std::vector<Uuid> ids;
        double seconds;
    } cases[] = {
        {MagicEdit::place({music}, std::nullopt), "Music", {music.id}, 0.5},
        {MagicEdit::place({title}, std::nullopt), "Title", {title.id}, 0.5},
        {MagicEdit::place({}, std::nullopt), "Place", {}, 0.5},
        {MagicEdit::trimTail({a, b}, 1, 2), "Trim", {a, b}, 0.28},
        {MagicEdit::move({b, a}, 1, 2), "Move", {b, a}, 0.42},
        {MagicEdit::blade({a}, 1, {}, std::nullopt), "\u2702 Cut", {a}, 0.16},
        {MagicEdit::remove({a}, false), "Delete", {a}, 0.14},
        {MagicEdit::change(std::nullopt, "Sequence", {}), "Sequence", {}, 0.16},
        {MagicEdit::change(a, "Color", {}), "Color", {a}, 0.16},
        {MagicEdit::gain(a, 0, 3.4), "3 dB", {a}, 0.24},
        {MagicEdit::fadeIn(a, 1), "Fade in", {a}, 0.22},
        {MagicEdit::fadeOut(a, 1), "Fade out", {a}, 0.22},
        {MagicEdit::look(a, "Noir"), "Noir", {a}, 0.1},
        {MagicEdit::grade(a, MagicGradeKey::exposure, 1), "Exposure", {a}, 0.2},
        {MagicEdit::transition(a, {TransitionKind::dipToBlack, 1}), "Dip to Black", {a}, 0.46},
    };
    for (const auto& c : cases) {
        // Asked at 0.3, the gain label already reads "3 dB": it shows the target 3.4 rounded to a
        // whole number, not the value reached so far.
        EXPECT_EQ(c.edit.label(0.3), c.label);
        EXPECT_EQ(c.edit.clipIDs(), c.ids) << c.label;
        EXPECT_DOUBLE_EQ(c.edit.performTime(), c.seconds) << c.label;
    }
}

}  // namespace
}  // namespace qf
