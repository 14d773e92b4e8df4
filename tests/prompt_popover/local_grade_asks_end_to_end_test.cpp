// Requests about how shots look through the one entry of the Local run, on an edit of real
// media made here (a talking movie, a beach, a city and one still, sunset.png): colours asked
// warmer or cooler move the white balance of the shots named alone, by the step the words
// give, and nothing else of the grade; a look named by its name is that look; "cool" said as
// praise changes nothing.

#include <gtest/gtest.h>

#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalGradeAsksEndToEnd : public WindowPopoverFixture {
protected:
    LocalGradeAsksEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

    // talk 0–5, beach 5–9, sunset 9–12, city 12–16; the beach already graded (a touch
    // brighter, stronger colours, more contrast), which a warmth must leave as it is.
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
            const Uuid beach = asset(model, "beach.mp4").id;
            p.clips.mutateWhere([&](const Clip& c) { return c.assetID == beach && c.kind == ClipKind::video; },
                                [](Clip& c) {
                                    ColorGrade g;
                                    g.exposure = 0.25;
                                    g.saturation = 12;
                                    g.contrast = 8;
                                    c.grade = g;
                                });
        });
        return model;
    }
};

// Warmer or cooler, however it is said: the white balance of the shots meant moves that way,
// by a small step for "a bit", a large one for "much", and the look, light, colour strength
// and contrast stay; every other clip is as it was.
TEST_F(LocalGradeAsksEndToEnd, WarmerOrCoolerMovesTheWhiteBalanceOfTheShotsMeantAlone) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               sunset = asset(model, "sunset.png").id, city = asset(model, "city.mp4").id;
    enum class Step { small, usual, large };
    struct Row {
        const char* request;
        std::vector<Uuid> shots;  // the shots whose colours move
        bool warmer;
        Step step;
        const char* said;
    };
    const std::vector<Uuid> every{talk, beach, sunset, city};
    for (const Row& row : std::vector<Row>{
             {"make the beach a bit bluer", {beach}, false, Step::small, "cooler"},
             {"a little cooler please", every, false, Step::small, "cooler"},
             {"the city looks too blue", {city}, true, Step::usual, "warmer"},
             {"give the sunset photo a warm glow", {sunset}, true, Step::usual, "warmer"},
             {"I want a warmer, golden evening look on the beach", {beach}, true, Step::usual, "warmer"},
             {"the talking shot is way too yellow", {talk}, false, Step::large, "cooler"},
             {"make the beach much more orange", {beach}, true, Step::large, "warmer"},
             {"it looks cold", every, true, Step::usual, "warmer"},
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
            // Only the white balance moved: the rest of the clip and of its grade as it was.
            ColorGrade grade = now->grade.value_or(ColorGrade{});
            const double kelvin = grade.kelvin.value_or(6500);
            grade.kelvin = c.grade ? c.grade->kelvin : std::nullopt;
            EXPECT_EQ(grade, c.grade.value_or(ColorGrade{})) << note;
            Clip rest = *now;
            rest.grade = c.grade;
            EXPECT_EQ(rest, c) << note;
            EXPECT_FALSE(grade.look) << "no look: " << note;
            // The step in mireds the words gave.
            const double moved = 1'000'000 / 6500.0 - 1'000'000 / kelvin;
            EXPECT_EQ(moved > 0, row.warmer) << note;
            const double expected = row.step == Step::small ? 10 : row.step == Step::usual ? 20 : 40;
            EXPECT_NEAR(std::abs(moved), expected, 0.5) << note;
        }
        EXPECT_TRUE(mentions(note, {row.said, "white balance"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A look named by its name is that look, on the shots named; "cool" said as praise or a feel
// is no colour: the title or the song asked is made and no grade changes.
TEST_F(LocalGradeAsksEndToEnd, ALookNamedIsThatLookAndCoolSaidAsPraiseIsNoColour) {
    EditorModel& model = edit();
    const Uuid city = asset(model, "city.mp4").id;
    {
        const Project before = model.project();
        const std::string note = ask(model, "put the Cool night look on the city");
        for (const Clip& c : pictures(model.project()))
            EXPECT_EQ(lookOf(c), c.assetID == city ? std::optional<std::string>("Cool night") : lookOf(*clipById(before, c.id)))
                << note;
        model.history().undo();
        processEvents();
    }
    for (const char* request : {"that's cool", "add a cool title saying Hi", "cool, now make the beach 2 seconds shorter",
                                "keep it cool"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        for (const Clip& c : pictures(model.project())) {
            const Clip* was = clipById(before, c.id);
            ASSERT_TRUE(was) << note;
            EXPECT_EQ(c.grade, was->grade) << "no colour change: " << note;
        }
        if (!(model.project() == before)) {
            model.history().undo();
            processEvents();
        }
    }
}

// A look said with a warmth ("a warm vintage look", "warm and moody") is that look and the
// white balance moved that way, on the shots meant; one wish said twice over is one step, said
// once in the note. Every other clip is as it was, and one undo takes it back.
TEST_F(LocalGradeAsksEndToEnd, ALookSaidWithAWarmthIsBothAndOneWishSaidTwiceIsOneStep) {
    EditorModel& model = edit();
    const Uuid city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        std::optional<Uuid> only;  // the one shot meant; none: every shot
        std::optional<std::string> look;
        int warmth;                // +1 warmer, −1 cooler, 0 as it was
        double saturation;         // added to the colour strength
        const char* said;
    };
    for (const Row& row : std::vector<Row>{
             {"give the whole film a warm vintage look", std::nullopt, "Faded", +1, 0, "warmer"},
             {"give everything a cold faded film look", std::nullopt, "Faded", -1, 0, "cooler"},
             {"make the city warm and moody", city, "Bleach bypass", +1, 0, "warmer"},
             {"make the city pop more, more saturated colours in the city clip", city, std::nullopt, 0, 25,
              "saturation +25"},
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
            const bool meant = c.kind != ClipKind::audio && c.kind != ClipKind::text && (!row.only || c.assetID == *row.only);
            if (!meant) {
                EXPECT_EQ(*now, c) << "unasked: " << note;
                continue;
            }
            const ColorGrade was = c.grade.value_or(ColorGrade{}), is = now->grade.value_or(ColorGrade{});
            EXPECT_EQ(is.look, row.look ? row.look : was.look) << after.name(c) << ": " << note;
            const double kelvinWas = was.kelvin.value_or(6500), kelvinIs = is.kelvin.value_or(6500);
            // Warmer is a higher white balance, by a usual step of some hundreds of kelvin.
            const double moved = kelvinIs - kelvinWas;
            EXPECT_NEAR(moved > 100 ? 1 : moved < -100 ? -1 : 0, row.warmth, 1e-9) << after.name(c) << ": " << note;
            EXPECT_NEAR(is.saturation - was.saturation, row.saturation, 1e-6) << note;
        }
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        const std::string said = row.said;
        EXPECT_EQ(note.find(said), note.rfind(said)) << "said once: " << note;
        if (row.look) {
            EXPECT_NE(note.find(*row.look), std::string::npos) << note;
            if (row.only) {
                EXPECT_FALSE(mentions(note, {"the rest of the grade as it was"})) << "a look was put on too: " << note;
            }
        }
        expectOneUndoRestores(model, steps, before, note);
    }
}

// Two wishes or more with the shot said once after them all ("warmer and a little slower on the
// city") are each that shot's: its colours, light, look and speed change as said, and every
// other clip, the talk, the beach and the still, is as it was.
TEST_F(LocalGradeAsksEndToEnd, WishesWithOnePlaceSaidAfterThemAllAreThatShotsAlone) {
    EditorModel& model = edit();
    const Uuid city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        bool warmer, brighter, slower;
        std::optional<std::string> look;
    };
    for (const Row& row : std::vector<Row>{
             {"warmer and a little slower on the city", true, false, true, std::nullopt},
             {"brighter and warmer on the city clip", true, true, false, std::nullopt},
             {"slower and in black and white for the city bit", false, false, true, "Mono"},
             {"make it warmer and brighter on @city", true, true, false, std::nullopt},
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
            if (c.assetID != city) {
                EXPECT_EQ(*now, c) << "unasked: " << after.name(c) << ": " << note;
                continue;
            }
            EXPECT_EQ(now->speed < c.speed - 1e-6, row.slower) << note;
            if (c.kind == ClipKind::audio) continue;
            EXPECT_EQ(kelvinOf(*now) > kelvinOf(c) + 100, row.warmer) << note;
            const double exposureWas = c.grade ? c.grade->exposure : 0, exposureIs = now->grade ? now->grade->exposure : 0;
            EXPECT_EQ(exposureIs > exposureWas + 1e-6, row.brighter) << note;
            EXPECT_EQ(lookOf(*now), row.look ? row.look : lookOf(c)) << note;
        }
        EXPECT_FALSE(mentions(note, {"every shot", "every clip"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A shot said to lack colour or contrast ("kind of grey", "flat", "muddy") gets more of what it
// lacks, and a dull look asked for ("make the city look muted") gets less colour; never its
// sound muted, never another shot changed.
TEST_F(LocalGradeAsksEndToEnd, AShotSaidToLackColourGetsMoreAndADullLookAskedGetsLess) {
    EditorModel& model = edit();
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id,
               sunset = asset(model, "sunset.png").id;
    enum class Key { saturation, contrast };
    struct Row {
        const char* request;
        Uuid shot;
        Key key;
        bool more;
    };
    for (const Row& row : std::vector<Row>{
             {"the beach is kind of grey", beach, Key::saturation, true},
             {"the sunset photo looks lifeless", sunset, Key::saturation, true},
             {"the city looks a bit flat", city, Key::contrast, true},
             {"the beach is kinda muddy", beach, Key::contrast, true},
             {"make the city look muted", city, Key::saturation, false},
             {"make the beach look dull", beach, Key::saturation, false},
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
            if (c.assetID != row.shot || c.kind == ClipKind::audio) {
                EXPECT_EQ(*now, c) << "unasked: " << note;
                continue;
            }
            const ColorGrade was = c.grade.value_or(ColorGrade{}), is = now->grade.value_or(ColorGrade{});
            const double moved = row.key == Key::saturation ? is.saturation - was.saturation : is.contrast - was.contrast;
            EXPECT_EQ(moved > 0, row.more) << note;
            EXPECT_GT(std::abs(moved), 1) << note;
            ColorGrade rest = is;
            (row.key == Key::saturation ? rest.saturation : rest.contrast) =
                row.key == Key::saturation ? was.saturation : was.contrast;
            EXPECT_EQ(rest, was) << "nothing else of the grade: " << note;
            EXPECT_EQ(now->gainDB, c.gainDB) << "its sound as it was: " << note;
        }
        expectOneUndoRestores(model, steps, before, note);
    }
}

// The light of one shot said as it is ("so gloomy", "kind of dim", "so bright it hurts") moves
// that shot's exposure the other way, further for a glare that hurts; the rest of its grade
// and every other clip stay. Said with liking, nothing changes and no undo step is made.
TEST_F(LocalGradeAsksEndToEnd, TheLightOfAShotSaidAsItIsMovesThatShotsExposureTheOtherWay) {
    EditorModel& model = edit();
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id,
               sunset = asset(model, "sunset.png").id;
    struct Row {
        const char* request;
        std::optional<Uuid> shot;
        double stops;
    };
    for (const Row& row : std::vector<Row>{
             {"the city is so gloomy", city, 0.5},
             {"the sunset photo looks kind of dim", sunset, 0.5},
             {"the beach is so bright it hurts", beach, -1},
             {"the city is super bright", city, -1},
             {"i love how gloomy the city is", std::nullopt, 0},
             {"the beach is nice and bright", std::nullopt, 0},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        if (!row.shot) {
            EXPECT_EQ(after.clips, before.clips) << note;
            EXPECT_EQ(model.history().undoStack().size(), steps) << note;
            continue;
        }
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            if (c.assetID != *row.shot || c.kind == ClipKind::audio) {
                EXPECT_EQ(*now, c) << "unasked: " << note;
                continue;
            }
            const ColorGrade was = c.grade.value_or(ColorGrade{}), is = now->grade.value_or(ColorGrade{});
            EXPECT_NEAR(is.exposure - was.exposure, row.stops, 1e-6) << note;
            ColorGrade rest = is;
            rest.exposure = was.exposure;
            EXPECT_EQ(rest, was) << "nothing else of the grade: " << note;
        }
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A picture setting turned up or down by name ("bring the brightness down", "punch up the
// contrast", "crank up the saturation") moves that setting of the shot named and nothing else:
// not its sound, not the edit's pace. A look said of a thing no shot is called changes
// nothing at all and asks which shot.
TEST_F(LocalGradeAsksEndToEnd, APictureSettingTurnedByNameMovesThatSettingAloneAndAThingNoShotIsCalledIsAsked) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, city = asset(model, "city.mp4").id;
    enum class Key { exposure, saturation, contrast };
    struct Row {
        const char* request;
        std::optional<Uuid> shot;  // none: nothing changes
        Key key;
        double by;
        const char* said;
    };
    for (const Row& row : std::vector<Row>{
             {"the talking shot looks washed out. could you bring the brightness down on it?", talk, Key::exposure,
              -0.5, "darker"},
             {"turn the exposure up on the city", city, Key::exposure, 0.5, "brighter"},
             // One wish said twice over, the second time by the setting lifted, is one step.
             {"make the city brighter, lift the exposure on the city", city, Key::exposure, 0.5, "brighter"},
             {"lift the brightness on the talk clip a little", talk, Key::exposure, 0.25, "brighter"},
             {"punch up the contrast on the talk clip", talk, Key::contrast, 15, "contrast"},
             {"crank up the saturation on the city a little", city, Key::saturation, 12, "colour"},
             {"the city is too bright, turn it down", city, Key::exposure, -0.5, "darker"},
             {"the lobby's way too bright", std::nullopt, Key::exposure, 0, "the lobby"},
             {"make the kitchen warmer", std::nullopt, Key::exposure, 0, "the kitchen"},
             {"the garage needs more contrast", std::nullopt, Key::exposure, 0, "the garage"},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        if (!row.shot) {
            EXPECT_TRUE(after == before) << "unasked: " << note;
            EXPECT_EQ(model.history().undoStack().size(), steps) << note;
            EXPECT_TRUE(mentions(note, {"which shot"})) << note;
            continue;
        }
        ASSERT_EQ(after.clips.size(), before.clips.size()) << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            if (c.assetID != *row.shot || c.kind == ClipKind::audio) {
                EXPECT_EQ(*now, c) << "unasked: " << note;
                continue;
            }
            const ColorGrade was = c.grade.value_or(ColorGrade{}), is = now->grade.value_or(ColorGrade{});
            ColorGrade rest = is;
            double moved = 0;
            switch (row.key) {
            case Key::exposure:
                moved = is.exposure - was.exposure;
                rest.exposure = was.exposure;
                break;
            case Key::saturation:
                moved = is.saturation - was.saturation;
                rest.saturation = was.saturation;
                break;
            case Key::contrast:
                moved = is.contrast - was.contrast;
                rest.contrast = was.contrast;
                break;
            }
            EXPECT_NEAR(moved, row.by, 1e-6) << note;
            EXPECT_EQ(rest, was) << "nothing else of the grade: " << note;
            Clip other = *now;
            other.grade = c.grade;
            EXPECT_EQ(other, c) << "nothing else of the clip: " << note;
        }
        expectOneUndoRestores(model, steps, before, note);
    }
}


// Looks for several shots asked in one request with the verb said once ("give the beach a warmer
// look and the city a cooler look") are each done on their own shot, beside a level or a length
// asked with them; a look Local has no name for is named back with its shot, and what another
// shot is said to be gives it nothing. Every clip not asked of is as it was, and one undo takes
// the whole request back.
TEST_F(LocalGradeAsksEndToEnd, LooksForSeveralShotsWithOneVerbAreEachDoneOnTheirOwnShot) {
    EditorModel& model = edit();
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               sunset = asset(model, "sunset.png").id, city = asset(model, "city.mp4").id;
    enum class Change { warmer, slightlyCooler, cooler, mono, louder, threeSeconds };
    struct Row {
        const char* request;
        std::vector<std::pair<Uuid, Change>> changes;  // every shot not here stays as it was
        std::vector<const char*> said;                // each of these in the note
    };
    for (const Row& row : std::vector<Row>{
             {"give the beach a warmer look and the city a cooler look",
              {{beach, Change::warmer}, {city, Change::cooler}},
              {"beach warmer", "city cooler"}},
             {"give the beach a touch of blue, the sunset a black and white look and the city a warmer look",
              {{beach, Change::slightlyCooler}, {sunset, Change::mono}, {city, Change::warmer}},
              {"beach cooler", "mono", "city warmer"}},
             {"add a warm look to the sunset and a cool look to the city",
              {{sunset, Change::warmer}, {city, Change::cooler}},
              {"sunset warmer", "city cooler"}},
             {"give the beach a warmer look, turn the talk up a bit and make the city 3 seconds long",
              {{beach, Change::warmer}, {talk, Change::louder}, {city, Change::threeSeconds}},
              {"warmer", "up 3 db", "3.0 seconds"}},
             {"turn the beach black and white and the city sepia", {{beach, Change::mono}}, {"mono", "sepia"}},
             {"give the beach a warmer look, the city looks good already", {{beach, Change::warmer}}, {"warmer"}},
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
            const auto asked = std::find_if(row.changes.begin(), row.changes.end(),
                                            [&](const auto& change) { return c.assetID == change.first; });
            if (asked == row.changes.end()) {
                // Only where it starts may move, after a shot before it is made shorter.
                Clip moved = *now;
                moved.start = c.start;
                EXPECT_EQ(moved, c) << "unasked: " << after.name(c) << ": " << note;
                continue;
            }
            const double mireds = 1'000'000 / kelvinOf(c) - 1'000'000 / kelvinOf(*now);
            const bool colour = asked->second == Change::warmer || asked->second == Change::cooler ||
                                asked->second == Change::slightlyCooler;
            if (colour && c.kind == ClipKind::audio) {
                EXPECT_EQ(*now, c) << note;
                continue;
            }
            switch (asked->second) {
                case Change::warmer: EXPECT_NEAR(mireds, 20, 0.5) << after.name(c) << ": " << note; break;
                case Change::cooler: EXPECT_NEAR(mireds, -20, 0.5) << after.name(c) << ": " << note; break;
                case Change::slightlyCooler: EXPECT_NEAR(mireds, -10, 0.5) << after.name(c) << ": " << note; break;
                case Change::mono:
                    if (c.kind != ClipKind::audio) {
                        EXPECT_EQ(lookOf(*now), std::optional<std::string>("Mono")) << note;
                    }
                    break;
                case Change::louder:
                    if (c.kind == ClipKind::audio) {
                        EXPECT_NEAR(now->gainDB - c.gainDB, 3, 1e-6) << note;
                    } else {
                        EXPECT_EQ(*now, c) << note;
                    }
                    break;
                case Change::threeSeconds: EXPECT_NEAR(now->duration, 3, 1e-6) << note; break;
            }
            // A look never reaches the sound, and a level never the picture.
            if (asked->second != Change::louder && asked->second != Change::threeSeconds && c.kind == ClipKind::audio) {
                EXPECT_EQ(*now, c) << note;
            }
        }
        for (const char* words : row.said) EXPECT_TRUE(mentions(note, {words})) << words << ": " << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}


// What a stretch of the edit is asked to look like ("make the last 3 seconds darker and moodier")
// is all done on that stretch: the shot it cuts into is split where it begins, and the piece
// inside takes the look and the light asked, as do the shots inside; the note says both. Every
// picture outside the stretch keeps its grade, and one undo takes it back.
TEST_F(LocalGradeAsksEndToEnd, AllAStretchIsAskedToLookLikeIsDoneOnThatStretch) {
    EditorModel& model = edit();
    struct Row {
        const char* request;
        double from, to;
        std::optional<std::string> look;
        double exposure, warmth;  // stops; +1 warmer, 0 as it was
        std::vector<const char*> said;
    };
    for (const Row& row : std::vector<Row>{
             {"make the last 3 seconds darker and moodier", 13, 16, "Bleach bypass", -0.5, 0, {"darker", "bleach bypass"}},
             {"make 0:06 to 0:11 brighter and warmer", 6, 11, std::nullopt, 0.5, 1, {"brighter", "warmer"}},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto gradeBefore = [&](const Clip& c) {
            for (const Clip& k : before.clips)
                if (k.assetID == c.assetID && k.kind == c.kind) return k.grade.value_or(ColorGrade{});
            return ColorGrade{};
        };
        for (const Clip& c : pictures(after)) {
            const ColorGrade was = gradeBefore(c), is = c.grade.value_or(ColorGrade{});
            const bool inside = c.start >= row.from - 1e-3 && c.end() <= row.to + 1e-3;
            if (!inside) {
                EXPECT_LE(std::min(c.end(), row.to) - std::max(c.start, row.from), 1e-3)
                    << "a picture lies across the stretch's edge: " << after.name(c) << ": " << note;
                EXPECT_EQ(is, was) << "outside the stretch: " << after.name(c) << " at " << c.start << ": " << note;
                continue;
            }
            EXPECT_NEAR(is.exposure - was.exposure, row.exposure, 1e-6) << after.name(c) << ": " << note;
            EXPECT_EQ(is.look, row.look ? row.look : was.look) << after.name(c) << ": " << note;
            const double moved = is.kelvin.value_or(6500) - was.kelvin.value_or(6500);
            EXPECT_EQ(moved > 100 ? 1 : moved < -100 ? -1 : 0, row.warmth) << after.name(c) << ": " << note;
        }
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
        for (const char* words : row.said) EXPECT_TRUE(mentions(note, {words})) << words << ": " << note;
        EXPECT_FALSE(mentions(note, {"the rest of the grade as it was"})) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

}  // namespace
}  // namespace qf::test
