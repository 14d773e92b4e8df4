// Shots put in and moved through the one entry of the Local run, on an edit of real media
// made here (a talking movie, a beach, a sunset still and a city): what is asked of a shot put
// in again is asked of the copy alone, the shot already there and every other shot staying as
// they were, unless the request says both; a pause asked after or before a shot is black put in
// there, the shots after it (with their sound) later by its length, no shot made longer.

#include <gtest/gtest.h>

#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalAddsEndToEnd : public WindowPopoverFixture {
protected:
    LocalAddsEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

    // talk 0–5, beach 5–9, sunset 9–12, city 12–16.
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

// How a clip looks and plays, apart from where it stands.
struct Played {
    std::optional<ColorGrade> grade;
    double speed = 1, duration = 0, sourceStart = 0;
    bool operator==(const Played&) const = default;
};
Played played(const Clip& c) { return {c.grade, c.speed, c.duration, c.sourceStart}; }

TEST_F(LocalAddsEndToEnd, WhatIsAskedOfAShotPutInAgainIsAskedOfTheCopyAlone) {
    EditorModel& model = edit();
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    enum class Change { mono, slower, warmer };
    struct Row {
        const char* request;
        Uuid file;
        Change change;
        bool both;  // the shot already there changes too
    };
    const auto changed = [](const Clip& c, Change change) {
        switch (change) {
            case Change::mono: return lookOf(c) == std::optional<std::string>("Mono");
            case Change::slower: return c.speed < 0.99;
            case Change::warmer: return kelvinOf(c) > 6600;
        }
        return false;
    };
    for (const Row& row : std::vector<Row>{
             {"add the beach again at the end and make it black and white", beach, Change::mono, false},
             {"put the city in again after the talk and slow it down", city, Change::slower, false},
             {"show the beach once more at the start, make the new one warmer", beach, Change::warmer, false},
             {"add another copy of the city at the end, and make the copy black and white", city, Change::mono, false},
             {"add the beach again at the end and make both black and white", beach, Change::mono, true},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        std::vector<Clip> copies;
        for (const Clip& c : of(after, row.file))
            if (!clipById(before, c.id) && c.kind != ClipKind::audio) copies.push_back(c);
        ASSERT_EQ(copies.size(), 1u) << "one copy put in: " << note;
        EXPECT_TRUE(changed(copies.front(), row.change)) << "the copy is changed: " << note;
        for (const Clip& was : before.clips) {
            const Clip* now = clipById(after, was.id);
            ASSERT_NE(now, nullptr) << note;
            if (row.both && was.assetID == row.file && was.kind != ClipKind::audio) {
                EXPECT_TRUE(changed(*now, row.change)) << "both, as asked: " << note;
                continue;
            }
            EXPECT_EQ(played(*now), played(was)) << after.name(was) << " stays as it was: " << note;
        }
        expectOneUndoRestores(model, steps, before, note);
    }
}

TEST_F(LocalAddsEndToEnd, APauseAskedAtACutIsBlackThereAndNoShotIsMadeLonger) {
    EditorModel& model = edit();
    struct Row {
        const char* request;
        double at, seconds;  // where the black goes in, and for how long
    };
    for (const Row& row : std::vector<Row>{
             {"add a 2 second pause after the beach", 9, 2},
             {"leave a beat of silence before the end", 12, 1},
             {"put a short gap between the talk and the beach", 5, 1},
             {"add 3 seconds of black at the end", 16, 3},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        std::vector<Clip> black;
        for (const Clip& c : after.clips)
            if (c.kind == ClipKind::solid) black.push_back(c);
        ASSERT_EQ(black.size(), 1u) << note;
        EXPECT_NEAR(black[0].start, row.at, 1e-3) << note;
        EXPECT_NEAR(black[0].duration, row.seconds, 1e-3) << note;
        EXPECT_EQ(black[0].trackID, after.videoTracks.front().id) << note;
        for (const Clip& was : before.clips) {
            const Clip* now = clipById(after, was.id);
            ASSERT_NE(now, nullptr) << note;
            EXPECT_EQ(played(*now), played(was)) << after.name(was) << " keeps its length: " << note;
            EXPECT_NEAR(now->start, was.start + (was.start >= row.at - 1e-3 ? row.seconds : 0), 1e-3)
                << after.name(was) << ": " << note;
        }
        EXPECT_NEAR(std::max(pictureEnd(after), black[0].end()), pictureEnd(before) + row.seconds, 1e-3) << note;
        EXPECT_FALSE(mentions(note, {"long (it was"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A shot asked to show again with where it goes said after a comma ("add the beach again, at
// the end") is one copy put there, as when the place is said in the same breath; no question
// asked back, no other file put in, every shot there playing as it did.
TEST_F(LocalAddsEndToEnd, WhereACopyGoesSaidAfterACommaIsWhereItGoes) {
    EditorModel& model = edit();
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        Uuid file;
        double at;  // where the copy starts
    };
    for (const Row& row : std::vector<Row>{
             {"add the beach again, at the end", beach, 16},
             {"show the city once more, right after the talk", city, 5},
             {"put the beach in one more time, at the very start", beach, 0},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        std::vector<Clip> copies;
        for (const Clip& c : after.clips)
            if (!clipById(before, c.id) && c.kind != ClipKind::audio) copies.push_back(c);
        ASSERT_EQ(copies.size(), 1u) << "one copy put in: " << note;
        EXPECT_EQ(copies.front().assetID, row.file) << note;
        EXPECT_NEAR(copies.front().start, row.at, 0.05) << note;
        for (const Clip& was : before.clips) {
            const Clip* now = clipById(after, was.id);
            ASSERT_NE(now, nullptr) << note;
            EXPECT_EQ(played(*now), played(was)) << after.name(was) << " stays as it was: " << note;
        }
        EXPECT_FALSE(mentions(note, {"where should", "already in the edit"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A shot asked to show again "right after" (itself, it) goes next to itself, never at the end;
// asked to play twice or some times in a row, its copies follow it, one after another, and
// every shot after them plays that much later, in the order it had.
TEST_F(LocalAddsEndToEnd, AShotRepeatedRightAfterOrSomeTimesInARowPlaysNextToItself) {
    EditorModel& model = edit();
    struct Row {
        const char* request;
        const char* order;  // the pictures as they play after it
    };
    for (const Row& row : std::vector<Row>{
             {"Show the beach again right after", "talk beach beach sunset city"},
             {"repeat the beach right after itself", "talk beach beach sunset city"},
             {"play the city again straight after", "talk beach sunset city city"},
             {"show the beach once more right after it", "talk beach beach sunset city"},
             {"put the sunset in again just after", "talk beach sunset sunset city"},
             {"show the talk again right before it", "talk talk beach sunset city"},
             {"Make the beach play twice", "talk beach beach sunset city"},
             {"play the beach three times", "talk beach beach beach sunset city"},
             {"play the city 3 times", "talk beach sunset city city city"},
             {"have the sunset show three times in a row", "talk beach sunset sunset sunset city"},
             {"the beach should play twice", "talk beach beach sunset city"},
             {"loop the beach 3 times", "talk beach beach beach sunset city"},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        std::vector<Clip> shots = pictures(after);
        std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        std::string order;
        double end = 0;
        for (const Clip& c : shots) {
            order += (order.empty() ? "" : " ") + after.name(c).substr(0, after.name(c).find('.'));
            EXPECT_NEAR(c.start, end, 0.05) << after.name(c) << " follows the shot before it: " << note;
            end = c.end();
        }
        EXPECT_EQ(order, row.order) << note;
        // The shots there before play as they did.
        for (const Clip& was : before.clips) {
            const Clip* now = clipById(after, was.id);
            ASSERT_NE(now, nullptr) << note;
            EXPECT_EQ(played(*now), played(was)) << after.name(was) << " stays as it was: " << note;
        }
        EXPECT_FALSE(mentions(note, {"where should", "didn't find", "can't"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

}  // namespace
}  // namespace qf::test
