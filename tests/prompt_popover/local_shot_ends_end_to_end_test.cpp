// The ends of shots trimmed through the one entry of the Local run, on an edit of real media
// made here (a talking movie, a beach, a sunset still and a city): seconds said at a shot's
// start move its in-point into its file, seconds at its end take them off its tail, both in one
// request both done, the shots after it closing up and every other shot as it was. Seconds that
// would leave nothing of a shot are named back with nothing changed. An end of the edit given a
// length ("cut the ending to 2 seconds") is the shot at that end, never the edit cut to that
// length; a shot to be seen first or last moves to that end.

#include <algorithm>

#include <gtest/gtest.h>

#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalShotEndsEndToEnd : public WindowPopoverFixture {
protected:
    LocalShotEndsEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

    // talk 0–5, beach 5–9, sunset 9–12, city 12–16.
    EditorModel& edit() {
        Workspace& ws = makeWorkspace();
        showWindow(ws);
        EditorModel& model = ws.active();
        const QStringList made = madeMedia();
        importAndOpen(model, {made[0], made[1], made[2], made[4]});
        reset(model);
        return model;
    }
    void reset(EditorModel& model) {
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            double at = placeShot(p, asset(model, "talk.mp4"), 0, 5);
            at = placeShot(p, asset(model, "beach.mp4"), at, 4);
            at = placeShot(p, asset(model, "sunset.png"), at, 3);
            placeShot(p, asset(model, "city.mp4"), at, 4);
        });
    }
};

// The picture clip of a file, with where it plays from in the file.
const Clip* shotOf(const Project& p, const Uuid& file) {
    for (const Clip& c : p.clips)
        if (c.assetID == file && c.kind != ClipKind::audio) return &c;
    return nullptr;
}

TEST_F(LocalShotEndsEndToEnd, SecondsAtAShotsEndsMoveItsInAndOutPointsAndNothingElse) {
    EditorModel& model = edit();
    struct Row {
        const char* request;
        const char* shot;
        double length, sourceStart;  // the shot as the request leaves it; length 0: unchanged
        const char* said;            // words the note holds
    };
    const std::vector<Row> rows{
        {"start the beach a second later and end it half a second earlier", "beach.mp4", 2.5, 1.0, "beach"},
        {"end the city half a second sooner", "city.mp4", 3.5, 0, "off the end of city"},
        {"trim the start of the beach by one second and the end by one second", "beach.mp4", 2, 1.0, "beach"},
        {"take a second off both ends of the talk", "talk.mp4", 3, 1.0, "talk"},
        {"the city should begin 2 seconds in", "city.mp4", 2, 2.0, "off the start of city"},
        // Past the shot's length: named back, nothing cut.
        {"start the beach 10 seconds later", "beach.mp4", 0, 0, "leave nothing"},
        // An end of the edit given a length is the shot at that end.
        {"cut the ending to 2 seconds", "city.mp4", 2, 0, "city"},
        {"make the intro 3 seconds", "talk.mp4", 3, 0, "talk"},
        // On screen only briefly: a short stay, said in the note.
        {"the sunset only needs to be on screen briefly", "sunset.png", 1.5, 0, "1.5 seconds"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        reset(model);
        const Project before = model.project();
        const Uuid file = asset(model, row.shot).id;
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const Clip* was = shotOf(before, file);
        const Clip* now = shotOf(after, file);
        ASSERT_TRUE(was && now) << note;
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        const double length = row.length > 0 ? row.length : was->duration;
        EXPECT_NEAR(now->duration, length, 0.04) << note;
        EXPECT_NEAR(now->sourceStart, row.sourceStart, 0.04) << note;
        // The shots after it close up by what it lost; every other shot plays as it did.
        const double lost = was->duration - now->duration;
        for (const Clip& c : pictures(before)) {
            if (c.assetID == file) continue;
            const Clip* k = clipById(after, c.id);
            ASSERT_TRUE(k) << "no shot taken out: " << note;
            EXPECT_NEAR(k->duration, c.duration, 1e-6) << note;
            EXPECT_NEAR(k->sourceStart, c.sourceStart, 1e-6) << note;
            EXPECT_NEAR(k->start, c.start > was->start ? c.start - lost : c.start, 0.04) << note;
        }
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - lost, 0.04) << note;
    }
    // The last shot already lasts no longer than the length asked: which was meant is asked back.
    reset(model);
    const Project before = model.project();
    const std::string note = ask(model, "cut the ending to 6 seconds");
    EXPECT_EQ(pictures(model.project()).size(), pictures(before).size()) << note;
    EXPECT_NEAR(pictureEnd(model.project()), pictureEnd(before), 1e-6) << note;
    EXPECT_TRUE(mentions(note, {"city"})) << note;
}

// What is to be seen first or last is the shot moved to that end of the edit, every shot
// keeping its length and its part of its file.
TEST_F(LocalShotEndsEndToEnd, TheShotToBeSeenFirstOrLastMovesToThatEnd) {
    EditorModel& model = edit();
    struct Row {
        const char* request;
        const char* shot;
        bool first;
    };
    for (const Row& row : std::vector<Row>{{"the sunset should be the last thing people see", "sunset.png", false},
                                          {"i want the beach to be the first thing you see", "beach.mp4", true}}) {
        SCOPED_TRACE(row.request);
        reset(model);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        std::vector<Clip> shots = pictures(after);
        std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        ASSERT_EQ(shots.size(), pictures(before).size()) << note;
        EXPECT_EQ((row.first ? shots.front() : shots.back()).assetID, std::optional(asset(model, row.shot).id)) << note;
        for (const Clip& c : pictures(before)) {
            const Clip* k = clipById(after, c.id);
            ASSERT_TRUE(k) << note;
            EXPECT_NEAR(k->duration, c.duration, 1e-6) << note;
            EXPECT_NEAR(k->sourceStart, c.sourceStart, 1e-6) << note;
        }
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
    }
}

}  // namespace
}  // namespace qf::test
