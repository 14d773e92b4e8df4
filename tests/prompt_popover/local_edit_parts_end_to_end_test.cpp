// A look asked of a part of the edit said by where it lies, through the one entry of the Local
// run on real media made here (talk 0–5, beach 5–9, the still sunset.png 9–12, city 12–16): the
// beginning is the first shot, the end the last, the middle the shots between them, seconds at an
// end the shots that play in them. Never every shot.

#include <gtest/gtest.h>

#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalEditPartsEndToEnd : public WindowPopoverFixture {
protected:
    LocalEditPartsEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

    EditorModel& edit() {
        Workspace& ws = makeWorkspace();
        showWindow(ws);
        EditorModel& model = ws.active();
        const QStringList made = madeMedia();
        importAndOpen(model, {made[0], made[1], made[2], made[4]});
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            double at = placeShot(p, asset(model, "talk.mp4"), 0, 5);
            at = placeShot(p, asset(model, "beach.mp4"), at, 4);
            at = placeShot(p, asset(model, "sunset.png"), at, 3);
            placeShot(p, asset(model, "city.mp4"), at, 4);
        });
        return model;
    }
};

TEST_F(LocalEditPartsEndToEnd, ALookSaidOfAPartOfTheEditChangesTheShotsOfThatPartAlone) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               sunset = asset(model, "sunset.png").id, city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        std::vector<Uuid> shots;  // the shots whose grade changes; none: nothing changes
        const char* said;         // a word the note holds
    };
    for (const Row& row : std::vector<Row>{
             {"make the beginning punchier", {talk}, "talk"},
             {"the ending is too dark", {city}, "city"},
             {"give the opening more contrast", {talk}, "talk"},
             {"make the very end of the video a bit warmer", {city}, "city"},
             {"the colours at the start are dull", {talk}, "talk"},
             {"make the start and the end black and white", {talk, city}, "city"},
             {"the last few seconds are too bright", {city}, "city"},
             {"the first 7 seconds need more contrast", {talk, beach}, "beach"},
             {"brighten everything except the ending", {talk, beach, sunset}, "brighter"},
             {"make the middle more colourful", {beach, sunset}, "beach"},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        ASSERT_EQ(after.clips.size(), before.clips.size()) << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            const bool meant = c.kind != ClipKind::audio && c.assetID &&
                               std::find(row.shots.begin(), row.shots.end(), *c.assetID) != row.shots.end();
            if (!meant) {
                EXPECT_EQ(*now, c) << "unasked: " << note;
                continue;
            }
            EXPECT_NE(now->grade, c.grade) << note;
            Clip rest = *now;
            rest.grade = c.grade;
            EXPECT_EQ(rest, c) << "only the grade: " << note;
        }
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        if (row.shots.empty()) {
            EXPECT_EQ(model.history().undoStack().size(), steps) << note;
            EXPECT_EQ(after.clips, before.clips) << note;
        } else {
            expectOneUndoRestores(model, steps, before, note);
        }
    }
}

// A part of the edit asked to play faster or slower, or said to drag, is its shots alone: the
// middle's video sped up (the photo keeps its length), the ending cut tighter; every other shot
// plays as it did, and one undo puts it back.
TEST_F(LocalEditPartsEndToEnd, APartOfTheEditAskedFasterOrTighterChangesItsShotsAlone) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               sunset = asset(model, "sunset.png").id, city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        std::vector<Uuid> faster;   // shots playing faster than they did
        std::vector<Uuid> shorter;  // shots at their speed, shorter than they were
        const char* said;           // a word the note holds
    };
    for (const Row& row : std::vector<Row>{
             {"make the middle faster", {beach}, {}, "beach"},
             {"speed up the middle part please", {beach}, {}, "200%"},
             {"the middle drags", {}, {beach, sunset}, "remark"},
             {"tighten up the ending", {}, {city}, "city"},
             {"make the beginning a bit quicker", {talk}, {}, "125%"},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        for (const Clip& c : pictures(before)) {
            const auto now = of(after, *c.assetID, c.kind);
            ASSERT_EQ(now.size(), 1u) << note;
            const auto in = [&](const std::vector<Uuid>& ids) {
                return std::find(ids.begin(), ids.end(), *c.assetID) != ids.end();
            };
            if (in(row.faster)) {
                EXPECT_GT(now.front().speed, c.speed) << note;
            } else if (in(row.shorter)) {
                EXPECT_EQ(now.front().speed, c.speed) << note;
                EXPECT_LT(now.front().duration, c.duration - 0.1) << note;
            } else {
                EXPECT_EQ(now.front().speed, c.speed) << "unasked: " << note;
                EXPECT_NEAR(now.front().duration, c.duration, 1e-6) << "unasked: " << note;
                EXPECT_EQ(now.front().grade, c.grade) << "unasked: " << note;
            }
        }
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// Shots told apart by whether anyone talks in them, once every shot's words are read: the
// length asked is of those shots alone, the talking one as it was.
TEST_F(LocalEditPartsEndToEnd, ShotsToldApartByTalkingAreThoseShotsAlone) {
    EditorModel& model = edit();
    for (const char* name : {"talk.mp4", "beach.mp4", "city.mp4"}) ASSERT_TRUE(heard(model, asset(model, name))) << name;
    const Uuid talk = asset(model, "talk.mp4").id;
    struct Row {
        const char* request;
        bool talking;  // the shots changed are the talking ones, else the others
    };
    for (const Row& row : std::vector<Row>{
             {"shorten all the shots without talking to 2 seconds", false},
             {"make the clips where nobody speaks 2 seconds long", false},
             {"make the shots with someone talking 3 seconds long", true},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const double wanted = row.talking ? 3 : 2;
        for (const Clip& c : pictures(before)) {
            const bool meant = (c.assetID == talk) == row.talking;
            const auto now = of(after, *c.assetID, c.kind);
            ASSERT_EQ(now.size(), 1u) << note;
            if (meant) EXPECT_NEAR(now.front().duration, wanted, 0.05) << note;
            else EXPECT_NEAR(now.front().duration, c.duration, 1e-6) << "unasked: " << note;
        }
        expectOneUndoRestores(model, steps, before, note);
    }
}

}  // namespace
}  // namespace qf::test
