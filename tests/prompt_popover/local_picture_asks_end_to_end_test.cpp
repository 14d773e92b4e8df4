// Requests about whole shots through the one entry of the Local run, on an edit of real
// media made here (a talking movie, a beach, a city and one still, sunset.png): a still
// said by its kind is that still, every item of a list after one verb is done, and a zoom
// asked "a bit" is small and says how it moves, a fade of the last or first shot is the
// edit's fade there and of any other shot that shot's own, an end of a shot cut is
// trimmed off that shot, never the shot taken out, a swap of three shots moves none, and
// several shots moved together all move, keeping their order; a length asked ends the edit on
// that frame, and a shot told by what happens in it ("the cheering bits") or by a word of its
// name after words saying what it is ("the dinosaur roar") is that shot.

#include <gtest/gtest.h>

#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalPictureAsksEndToEnd : public WindowPopoverFixture {
protected:
    LocalPictureAsksEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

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

TEST_F(LocalPictureAsksEndToEnd, EveryItemOfAListTakenOutGoesAndTheStillIsTheOneStill) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               sunset = asset(model, "sunset.png").id, city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        std::vector<Uuid> gone;
    };
    for (const Row& row : std::vector<Row>{
             {"take out the beach and the photo, they're boring", {beach, sunset}},
             {"remove the talk, the city and the picture", {talk, city, sunset}},
             {"get rid of the still", {sunset}},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        for (const Uuid& file : {talk, beach, sunset, city}) {
            const bool goes = std::find(row.gone.begin(), row.gone.end(), file) != row.gone.end();
            EXPECT_EQ(of(after, file).empty(), goes) << note;
            if (!goes) { EXPECT_EQ(of(after, file).size(), of(before, file).size()) << "stays whole: " << note; }
        }
        EXPECT_TRUE(mentions(note, {"sunset"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// Why a shot goes or is sped up, said beside it ("it drags", "way too long", "it goes on
// forever"), is no second edit: the shot taken out goes whole, the shot sped up only changes
// speed, and every other clip keeps its place and length. A second change asked in words of
// its own ("and make the city shorter", "the city drags") is still done, and only to that shot.
TEST_F(LocalPictureAsksEndToEnd, AReasonBesideARemovalOrASpeedIsNoSecondEdit) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               sunset = asset(model, "sunset.png").id, city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        std::optional<Uuid> gone;
        std::optional<Uuid> faster;
        std::optional<Uuid> shorter;
    };
    for (const Row& row : std::vector<Row>{
             {"take out the beach, it drags", beach, {}, {}},
             {"lose the city shot, way too long anyway", city, {}, {}},
             {"drop the photo, it goes on forever", sunset, {}, {}},
             {"get rid of the beach, too long", beach, {}, {}},
             {"speed up the city, it takes ages", {}, city, {}},
             {"take out the beach, it drags, and make the city shorter", beach, {}, city},
             {"remove the sunset. the city drags", sunset, {}, city},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        for (const Uuid& file : {talk, beach, sunset, city}) {
            const auto was = of(before, file, ClipKind::video).empty() ? of(before, file) : of(before, file, ClipKind::video);
            const auto now = of(after, file, ClipKind::video).empty() ? of(after, file) : of(after, file, ClipKind::video);
            if (row.gone == file) {
                EXPECT_TRUE(of(after, file).empty()) << "taken out whole: " << note;
                continue;
            }
            ASSERT_EQ(now.size(), 1u) << note;
            if (row.faster == file) {
                EXPECT_GT(now[0].speed, was[0].speed) << note;
                EXPECT_NEAR(now[0].duration, was[0].duration / now[0].speed, 0.05) << "only its speed: " << note;
            } else if (row.shorter == file) {
                EXPECT_LT(now[0].duration, was[0].duration - 0.2) << note;
            } else {
                EXPECT_NEAR(now[0].duration, was[0].duration, 1e-6) << "unasked: " << note;
                EXPECT_NEAR(now[0].speed, was[0].speed, 1e-9) << "unasked: " << note;
            }
        }
        expectOneUndoRestores(model, steps, before, note);
    }
}

// An item of the list that names nothing in the edit is asked back in the note; the items found
// still go, and nothing else changes.
TEST_F(LocalPictureAsksEndToEnd, AListItemThatNamesNoShotIsAskedBackAndTheOthersStillGo) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               sunset = asset(model, "sunset.png").id, city = asset(model, "city.mp4").id;
    for (const char* request : {"take out the beach, the city and the giraffe", "remove the giraffe, the beach and the city"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, request);
        const Project after = model.project();
        EXPECT_TRUE(of(after, beach).empty()) << note;
        EXPECT_TRUE(of(after, city).empty()) << note;
        for (const Uuid& kept : {talk, sunset}) EXPECT_EQ(of(after, kept).size(), of(before, kept).size()) << note;
        EXPECT_TRUE(mentions(note, {"giraffe"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// "Cut everything after 0:10", "I only want the first 10 seconds": the edit ends at 0:10, the
// shots before it as they were.
TEST_F(LocalPictureAsksEndToEnd, TheEditEndsAtTheTimeSaid) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id;
    for (const char* request : {"cut everything after 0:10", "I only want the first 10 seconds"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, request);
        const Project after = model.project();
        EXPECT_NEAR(pictureEnd(after), 10, 0.05) << note;
        for (const Uuid& kept : {talk, beach}) {
            ASSERT_EQ(of(after, kept, ClipKind::video).size(), 1u) << note;
            EXPECT_EQ(of(after, kept, ClipKind::video)[0], of(before, kept, ClipKind::video)[0]) << note;
        }
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A small zoom, however "a bit" is typed, is a small push on that shot alone; the note says how
// far it goes and that it moves in and then holds.
TEST_F(LocalPictureAsksEndToEnd, ABitOfZoomIsASmallPushOnThatShotAndTheNoteSaysHowItMoves) {
    EditorModel& model = edit();
    const Uuid beach = asset(model, "beach.mp4").id;
    for (const char* request : {"zoom in abit on the beach", "zoom in slightly on the beach shot",
                                "can you zoom into the beach a little"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, request);
        const Project after = model.project();
        const auto shot = of(after, beach, ClipKind::video);
        ASSERT_EQ(shot.size(), 1u) << note;
        ASSERT_TRUE(shot[0].transform && shot[0].transform->zoom) << note;
        EXPECT_GT(shot[0].transform->scale, 1.05) << note;
        EXPECT_LE(shot[0].transform->scale, 1.2) << note;
        EXPECT_TRUE(mentions(note, {"115%"}) && mentions(note, {"holding"})) << note;
        for (const Clip& c : before.clips)
            if (c.assetID != beach) { EXPECT_EQ(*clipById(after, c.id), c) << "unasked: " << note; }
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A fade of the edit's last shot is the edit's fade to black there, and of its first shot the
// fade up from black; a shot in the middle fades at its own end or start. Every other shot
// stays as it was.
TEST_F(LocalPictureAsksEndToEnd, AFadeOfAShotIsAtThatShotsEndOrStart) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, city = asset(model, "city.mp4").id,
               beach = asset(model, "beach.mp4").id, sunset = asset(model, "sunset.png").id;
    struct Row {
        const char* request;
        Uuid shot;
        bool out;
    };
    for (const Row& row : std::vector<Row>{
             {"fade the last shot to black", city, true},
             {"add an end title \"Thanks for watching\" and fade out the final clip", city, true},
             {"fade the first shot in from black", talk, false},
             {"fade the beach out", beach, true},
             {"fade in on the photo", sunset, false},
             {"can you fade the beach shot to black", beach, true},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto shot = of(after, row.shot, row.shot == sunset ? ClipKind::image : ClipKind::video);
        ASSERT_EQ(shot.size(), 1u) << note;
        EXPECT_GT(row.out ? shot[0].fadeOut : shot[0].fadeIn, 0.1) << note;
        EXPECT_FALSE(mentions(note, {"can't"})) << note;
        for (const Clip& c : before.clips)
            if (c.assetID != row.shot && c.kind != ClipKind::text) { EXPECT_TRUE(clipById(after, c.id)) << note; }
        for (const Clip& c : after.clips)
            if (c.assetID != row.shot && c.kind != ClipKind::text) {
                ASSERT_TRUE(clipById(before, c.id)) << note;
                EXPECT_EQ(c, *clipById(before, c.id)) << "unasked: " << note;
            }
        expectOneUndoRestores(model, steps, before, note);
    }
}

// "Cut off the end of the beach", "trim the start of the city": that end of that shot is cut,
// by a quarter of it when no amount is said (and the note says so), by the amount when one is;
// the shot stays in the edit, the shots after it close up, and the other shots keep their length.
TEST_F(LocalPictureAsksEndToEnd, AnEndOfAShotCutIsTrimmedOffThatShotNeverTheShotTakenOut) {
    EditorModel& model = edit();
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        Uuid shot;
        bool fromStart;
        double cut;
        bool amountSaid;
    };
    for (const Row& row : std::vector<Row>{
             {"cut off the end of the beach", beach, false, 1, false},
             {"chop the last bit of the beach shot", beach, false, 1, false},
             {"trim the start of the city", city, true, 1, false},
             {"shave a second off the end of the beach", beach, false, 1, true},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto was = of(before, row.shot, ClipKind::video), now = of(after, row.shot, ClipKind::video);
        ASSERT_EQ(now.size(), 1u) << "the shot stays: " << note;
        EXPECT_NEAR(now[0].duration, was[0].duration - row.cut, 0.05) << note;
        EXPECT_NEAR(now[0].sourceStart, was[0].sourceStart + (row.fromStart ? row.cut : 0), 0.05) << note;
        EXPECT_NEAR(now[0].start, was[0].start, 0.05) << note;
        EXPECT_EQ(mentions(note, {"no amount"}), !row.amountSaid) << note;
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - row.cut, 0.05) << note;
        for (const Clip& c : before.clips)
            if (c.assetID != row.shot) {
                const Clip* kept = clipById(after, c.id);
                ASSERT_TRUE(kept) << note;
                EXPECT_NEAR(kept->duration, c.duration, 1e-6) << "unasked: " << note;
            }
        expectOneUndoRestores(model, steps, before, note);
    }
}

// "Swap the beach, the sunset and the city" can't say which two change places: nothing moves and
// the note names the three. "Reverse the order of" them turns those three around, the talk first.
TEST_F(LocalPictureAsksEndToEnd, AThreeShotSwapMovesNothingAndAThreeShotReversalOnlyThose) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               sunset = asset(model, "sunset.png").id, city = asset(model, "city.mp4").id;
    const auto orderOf = [&](const Project& p) {
        std::vector<Clip> shots = pictures(p);
        std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        std::vector<Uuid> out;
        for (const Clip& c : shots) out.push_back(*c.assetID);
        return out;
    };
    {
        const Project before = model.project();
        const std::string note = ask(model, "swap the beach, the sunset and the city");
        ASSERT_EQ(model.project().clips.size(), before.clips.size()) << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(model.project(), c.id);
            ASSERT_TRUE(now) << note;
            EXPECT_EQ(*now, c) << note;
        }
        EXPECT_TRUE(mentions(note, {"beach", "sunset", "city", "nothing was moved"})) << note;
    }
    const Project before = model.project();
    const std::size_t steps = model.history().undoStack().size();
    const std::string note = ask(model, "reverse the order of the beach, the sunset and the city");
    EXPECT_EQ(orderOf(model.project()), (std::vector<Uuid>{talk, city, sunset, beach})) << note;
    EXPECT_NEAR(pictureEnd(model.project()), pictureEnd(before), 1e-6) << note;
    expectOneUndoRestores(model, steps, before, note);
}

// Several shots moved in one request all move, in the order they played, to where the words
// say; a place of two shots apart is asked back and nothing moves.
TEST_F(LocalPictureAsksEndToEnd, SeveralShotsMovedTogetherAllMoveKeepingTheirOrder) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               sunset = asset(model, "sunset.png").id, city = asset(model, "city.mp4").id;
    const auto orderOf = [&](const Project& p) {
        std::vector<Clip> shots = pictures(p);
        std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        std::vector<Uuid> out;
        for (const Clip& c : shots) out.push_back(*c.assetID);
        return out;
    };
    struct Row {
        const char* request;
        std::vector<Uuid> order;  // empty: nothing moves
        std::vector<std::string> said;
    };
    for (const Row& row : std::vector<Row>{
             {"move the first two shots to the end", {sunset, city, talk, beach}, {"talk", "beach", "end"}},
             {"put the last two clips at the start", {sunset, city, talk, beach}, {"sunset", "city", "start"}},
             {"move the city and the beach to the front", {beach, city, talk, sunset}, {"beach", "city"}},
             {"move the talk and the beach after the city", {sunset, city, talk, beach}, {"talk", "beach", "city"}},
             {"put the city and the sunset before the beach", {talk, sunset, city, beach}, {"sunset", "city", "beach"}},
             {"the talk and the sunset should come after the city", {beach, city, talk, sunset}, {"talk", "sunset"}},
             {"put the talk after the beach and the sunset", {beach, sunset, talk, city}, {"talk"}},
             {"move the city after the talk and the sunset", {}, {"side by side", "nothing was moved"}},
             {"move the beach and the sunset to the start, they're the best", {beach, sunset, talk, city}, {"start"}},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        for (const std::string& w : row.said) EXPECT_TRUE(mentions(note, {w.c_str()})) << w << ": " << note;
        if (row.order.empty()) {
            EXPECT_EQ(model.project().clips, before.clips) << note;
            EXPECT_EQ(model.history().undoStack().size(), steps) << note;
            continue;
        }
        EXPECT_EQ(orderOf(model.project()), row.order) << note;
        EXPECT_NEAR(pictureEnd(model.project()), pictureEnd(before), 1e-6) << "no shot cut or lengthened: " << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(model.project(), c.id);
            ASSERT_TRUE(now) << note;
            EXPECT_NEAR(now->duration, c.duration, 1e-9) << note;
        }
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A length asked of the whole edit is where it ends: on that frame or the one before it, never
// past it, however the shots' own lengths fall between frames.
TEST_F(LocalPictureAsksEndToEnd, ALengthAskedEndsTheEditOnThatFrameNeverPastIt) {
    EditorModel& model = edit();
    // Eight shots whose shares of a shorter edit fall between frames: 5, 4, 5, 3, 4, 3, 5 and 4 s.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = 0;
        for (const auto& [file, length] : std::vector<std::pair<const char*, double>>{
                 {"talk.mp4", 5}, {"beach.mp4", 4}, {"city.mp4", 5}, {"sunset.png", 3},
                 {"beach.mp4", 4}, {"city.mp4", 3}, {"beach.mp4", 5}, {"sunset.png", 4}})
            at = placeShot(p, asset(model, file), at, length);
    });
    const double frame = 1 / model.project().fps;
    for (const auto& [request, seconds] : std::vector<std::pair<const char*, double>>{
             {"cut it to 30 seconds", 30},
             {"make the video 25 s", 25},
             {"trim it down to 22 seconds", 22},
             {"make it 27 seconds long", 27},
             {"shorten it to 23.5 seconds", 23.5},
             {"I just want the first 10 seconds", 10},
             {"just the first half minute please", 30},
             {"the first 12 seconds is all I want", 12},
             {"all I need is the first half minute", 30},
         }) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, request);
        EXPECT_LE(pictureEnd(model.project()), seconds + 1e-6) << note;
        EXPECT_GT(pictureEnd(model.project()), seconds - frame - 1e-6) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A shot told by what happens in it, a word of its name said with an ending before a word for a
// stretch ("the cheering bits"), is that shot, and nothing else changes.
TEST_F(LocalPictureAsksEndToEnd, AShotToldByWhatHappensInItIsTheOneWhoseNameSaysSo) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    const QStringList made = madeMedia();
    const QString cheer = MediaFixtures::shared().make(
        "crowd-cheer.mp4", QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=5", "-f", "lavfi",
                                       "-i", "anoisesrc=color=pink:amplitude=0.4:duration=5"} +
                               MediaFixtures::h264Video() + MediaFixtures::aacSound());
    ASSERT_FALSE(cheer.isEmpty());
    importAndOpen(model, {made[1], made[2], cheer});
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = placeShot(p, asset(model, "beach.mp4"), 0, 4);
        at = placeShot(p, asset(model, "crowd-cheer.mp4"), at, 4);
        placeShot(p, asset(model, "city.mp4"), at, 4);
    });
    const Uuid crowd = asset(model, "crowd-cheer.mp4").id;
    for (const char* request : {"remove the cheering bits", "take out the cheering moments"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, request);
        EXPECT_TRUE(of(model.project(), crowd).empty()) << note;
        for (const char* kept : {"beach.mp4", "city.mp4"}) {
            const Uuid id = asset(model, kept).id;
            ASSERT_EQ(of(model.project(), id, ClipKind::video).size(), 1u) << note;
            EXPECT_NEAR(of(model.project(), id, ClipKind::video)[0].duration, 4, 1e-9) << note;
        }
        expectOneUndoRestores(model, steps, before, note);
    }
    const Project before = model.project();
    const std::string note = ask(model, "slow down the cheering section");
    ASSERT_EQ(of(model.project(), crowd, ClipKind::video).size(), 1u) << note;
    EXPECT_NEAR(of(model.project(), crowd, ClipKind::video)[0].speed, 0.5, 1e-9) << note;
    for (const char* kept : {"beach.mp4", "city.mp4"})
        EXPECT_NEAR(of(model.project(), asset(model, kept).id, ClipKind::video)[0].speed, 1, 1e-9) << note;
}

// One word of a shot's name said after words saying what it is ("the dinosaur roar" for
// trex-roar) is that shot: its sound alone goes down, nothing else changes.
TEST_F(LocalPictureAsksEndToEnd, ANameWordSaidAfterWhatItIsIsThatShot) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    const QStringList made = madeMedia();
    const QString roar = MediaFixtures::shared().make(
        "trex-roar.mp4", QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=5", "-f", "lavfi",
                                     "-i", "anoisesrc=color=brown:amplitude=0.9:duration=5"} +
                             MediaFixtures::h264Video() + MediaFixtures::aacSound());
    ASSERT_FALSE(roar.isEmpty());
    importAndOpen(model, {made[1], made[2], roar});
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = placeShot(p, asset(model, "beach.mp4"), 0, 4);
        at = placeShot(p, asset(model, "trex-roar.mp4"), at, 4);
        placeShot(p, asset(model, "city.mp4"), at, 4);
    });
    const Uuid trex = asset(model, "trex-roar.mp4").id;
    const Project before = model.project();
    const std::size_t steps = model.history().undoStack().size();
    const std::string note = ask(model, "turn down the dinosaur roar, it's deafening");
    const auto sound = of(model.project(), trex, ClipKind::audio);
    ASSERT_EQ(sound.size(), 1u) << note;
    EXPECT_LT(sound[0].gainDB, -3) << note;
    for (const Clip& c : model.project().clips) {
        const auto was = before.clip(c.id);
        if (c.assetID != trex && was) {
            EXPECT_EQ(c.gainDB, was->gainDB) << "only the roar: " << note;
        }
    }
    EXPECT_NE(note.find("trex-roar"), std::string::npos) << note;
    expectOneUndoRestores(model, steps, before, note);
}

// A most said of each shot cuts every shot longer than that to it, keeps every shot and lengthens
// none: the edit is shorter by what was cut, never cut to that length as a whole.
TEST_F(LocalPictureAsksEndToEnd, ALimitSaidOfEachShotCutsOnlyTheShotsLongerThanIt) {
    EditorModel& model = edit();
    struct Row {
        const char* request;
        double most;
    };
    for (const Row& row : std::vector<Row>{
             {"no shot longer than 4 seconds please", 4},
             {"cap the shots at 3 s", 3},
             {"keep every clip under 3.5 seconds", 3.5},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        double cut = 0;
        for (const Clip& was : pictures(before)) {
            const auto now = of(after, *was.assetID);
            ASSERT_FALSE(now.empty()) << "every shot stays: " << note;
            double length = 0;
            for (const Clip& c : now)
                if (c.kind != ClipKind::audio) length += c.duration;
            EXPECT_LE(length, row.most + 0.05) << note;
            if (was.duration <= row.most) {
                EXPECT_NEAR(length, was.duration, 1e-6) << "a shorter shot is never lengthened or cut: " << note;
            }
            cut += was.duration - length;
        }
        EXPECT_GT(cut, 0.5) << note;
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - cut, 0.05) << "the shots after close up: " << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A shot said to be seen again is played a second time there, its first play kept where it was
// and every other shot as it was; a move moves it.
TEST_F(LocalPictureAsksEndToEnd, AShotShownAgainIsPlayedASecondTimeAndKeptWhereItWas) {
    EditorModel& model = edit();
    const Uuid sunset = asset(model, "sunset.png").id, beach = asset(model, "beach.mp4").id;
    struct Row {
        const char* request;
        Uuid shot;
        bool atStart;
        std::size_t plays;  // how often the shot now plays
    };
    for (const Row& row : std::vector<Row>{
             {"show the sunset again at the end", sunset, false, 2},
             {"end on the beach too", beach, false, 2},
             {"open with the sunset once more", sunset, true, 2},
             {"move the sunset to the end", sunset, false, 1},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        std::vector<Clip> plays;
        for (const Clip& c : pictures(after))
            if (c.assetID == row.shot) plays.push_back(c);
        ASSERT_EQ(plays.size(), row.plays) << note;
        std::stable_sort(plays.begin(), plays.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        const Clip& placed = row.atStart ? plays.front() : plays.back();
        if (row.atStart) {
            EXPECT_NEAR(placed.start, 0, 0.05) << note;
        } else {
            EXPECT_NEAR(placed.end(), pictureEnd(after), 0.05) << note;
        }
        if (row.plays == 2) {
            // The first play, and every other shot, as it was, after a second play at the start
            // played that much later.
            const double later = row.atStart ? placed.duration : 0;
            for (const Clip& was : pictures(before)) {
                const Clip* now = clipById(after, was.id);
                ASSERT_TRUE(now) << "kept: " << note;
                EXPECT_NEAR(now->duration, was.duration, 1e-6) << note;
                EXPECT_NEAR(now->start, was.start + later, 0.05) << note;
            }
        }
        expectOneUndoRestores(model, steps, before, note);
    }
}

// After a clause saying how one shot plays, the seconds cut at an end, said in words or in
// numbers, come off that shot, never off the edit's first or last shot.
TEST_F(LocalPictureAsksEndToEnd, SecondsCutAfterAShotIsSaidOfComeOffThatShot) {
    EditorModel& model = edit();
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        Uuid shot;
        bool fromStart;
        double cut;
    };
    for (const Row& row : std::vector<Row>{
             {"the city starts too early, cut off the first second", city, true, 1},
             {"the beach clip ends too late, trim the last 2 seconds", beach, false, 2},
             {"the beach drags, cut half a second off the start", beach, true, 0.5},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto was = of(before, row.shot, ClipKind::video), now = of(after, row.shot, ClipKind::video);
        ASSERT_EQ(now.size(), 1u) << note;
        EXPECT_NEAR(now[0].duration, was[0].duration - row.cut, 0.05) << note;
        EXPECT_NEAR(now[0].sourceStart, was[0].sourceStart + (row.fromStart ? row.cut : 0), 0.05) << note;
        for (const Clip& c : pictures(before))
            if (c.assetID != row.shot) {
                const Clip* kept = clipById(after, c.id);
                ASSERT_TRUE(kept) << note;
                EXPECT_NEAR(kept->duration, c.duration, 1e-6) << "unasked: " << note;
                EXPECT_NEAR(kept->sourceStart, c.sourceStart, 1e-6) << "unasked: " << note;
            }
        EXPECT_FALSE(mentions(note, {"without knowing how much"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

}  // namespace
}  // namespace qf::test
