// Requests through the one entry of the Local run on an edit of real media
// (ffmpeg and espeak-ng) that say how a shot is now, or why they ask, beside
// what they ask: the change asked is made once, by the amount the request
// gives, on the shot it names, and nothing the explaining words describe is
// done besides. A look asked of one part of a picture is named back with
// why, and nothing changes; a shot told by how loud it is is the one measured
// so. One undo takes each change back.

#include <cmath>

#include <gtest/gtest.h>

#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalSaidEndToEnd : public WindowPopoverFixture {
protected:
    LocalSaidEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }
};

TEST_F(LocalSaidEndToEnd, WhatIsSaidBesideAnAskExplainsItAndChangesNothingMore) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    // talk 0–5, beach 5–9, city 9–13, photo 13–16.
    model.mutate([&](Project& p) {
        layTalkBeachCityPhoto(model, p);
    });
    ASSERT_TRUE(heard(model, asset(model, "talk.mp4")));

    // What a clip holds after the request, against what it held before: its grade's exposure,
    // contrast, saturation and look, and its level.
    struct Expected {
        double exposure = 0, contrast = 0, saturation = 0, gainDB = 0;
    };
    struct Row {
        const char* request;
        Uuid file;            // the one file whose clips change; none: nothing changes
        ClipKind kind;        // which of its clips: the picture or its sound
        Expected now;         // what that clip holds afterwards
        const char* said;     // a word the note says
        bool captions = false;
    };
    const Uuid none{};
    const std::vector<Row> rows{
        // The state and the ask are one change: how far off it was said to be moves it, unless
        // the ask gives its own amount.
        {"the beach is way too dark, can you brighten it up so we can see the waves", beach, ClipKind::video,
         {.exposure = 1}, "brighter"},
        {"The city is really loud. Make it 6 dB quieter.", city, ClipKind::audio, {.gainDB = -6}, "6 db"},
        {"I can hardly hear the beach, turn it up a bit", beach, ClipKind::audio, {.gainDB = 3}, "3 db"},
        // A state beside another change of the same picture is why it is asked.
        {"The city looks a bit washed out. Could you add some contrast to it?", city, ClipKind::video,
         {.contrast = 15}, "contrast"},
        // Said alone, the state is mended.
        {"the city looks a bit washed out", city, ClipKind::video, {.saturation = 25}, "colour"},
        // What the edit holds, and what captions are for, ask nothing: no clip is muted and no
        // title is written of the reason.
        {"We have a few people talking in this. Can you add subtitles for everything they say so people can "
         "watch it with the sound off?",
         none, ClipKind::video, {}, "caption", true},
        // One part of a picture asked a look: named back with why; no shot is kept or taken out.
        {"in the city shot make just the sky orange like a sunset, leave the water alone", none, ClipKind::video, {},
         "whole shot"},
        {"make her face a bit brighter", none, ClipKind::video, {}, "not how someone in it looks"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        ASSERT_EQ(after.clips.size(), before.clips.size()) << "no clip added or taken out: " << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            EXPECT_NEAR(now->start, c.start, 1e-6) << note;
            EXPECT_NEAR(now->duration, c.duration, 1e-6) << note;
            EXPECT_EQ(now->speed, c.speed) << note;
            const bool asked = c.assetID == row.file && c.kind == row.kind;
            const ColorGrade grade = now->grade.value_or(ColorGrade{});
            const Expected want = asked ? row.now : Expected{};
            EXPECT_NEAR(grade.exposure, want.exposure, 1e-6) << note;
            EXPECT_NEAR(grade.contrast, want.contrast, 1e-6) << note;
            EXPECT_NEAR(grade.saturation, want.saturation, 1e-6) << note;
            EXPECT_FALSE(grade.look) << "no look: " << note;
            EXPECT_NEAR(now->gainDB, want.gainDB, 1e-6) << note;
        }
        EXPECT_EQ(after.captions.has_value(), row.captions) << note;
        if (row.captions) {
            for (const Clip& c : after.clips) EXPECT_NE(c.kind, ClipKind::text) << "no title of the reason: " << note;
        }
        // The note names a part it can't do whole, never cut at the commas inside it.
        EXPECT_EQ(note.find("or do \u201c"), std::string::npos) << note;
        if (!(after == before)) {
            EXPECT_EQ(model.history().undoStack().size(), steps + 1) << "one undo step: " << note;
            model.history().undo();
            processEvents();
        } else {
            EXPECT_TRUE(row.file == none && !row.captions) << "the asked change was made: " << note;
        }
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// Words beside an ask that only say where the shot goes, why, or how it feels ("before the
// talk", "there's a pause", "a long silence", "it's such a calm moment") are done with the ask: only the shot asked
// changes, no pace or better edit of the whole runs, and the note never says it can't do them.
TEST_F(LocalSaidEndToEnd, WhereAndWhyBesideADoneAskAreNoCantAndChangeNothingMore) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid photo = asset(model, "photo.png").id, city = asset(model, "city.mp4").id,
               talk = asset(model, "talk.mp4").id;
    // talk 0–5, beach 5–9, city 9–13, photo 13–16.
    model.mutate([&](Project& p) { layTalkBeachCityPhoto(model, p); });
    struct Row {
        const char* request;
        Uuid file;                     // the one file whose clips change
        double duration;               // how long its clips last afterwards
        std::optional<double> start;   // where its picture starts afterwards, when moved
        double cut = 0;                // seconds cut off its head
    };
    const std::vector<Row> rows{
        {"make the photo last twice as long, it's such a nice calm moment", photo, 6, std::nullopt},
        {"cut the first second off the city, there's a pause before it gets going", city, 3, std::nullopt, 1},
        // Silence said as what a shot holds is no mute of it.
        {"trim the first second of the talk, there is a long silence at the start", talk, 4, std::nullopt, 1},
        {"move the photo to the very beginning, before the talk", photo, 3, 0.0},
        {"make the photo 5 seconds long, it's the best shot we have", photo, 5, std::nullopt},
        {"make the photo last twice as long, that's my favourite part", photo, 6, std::nullopt},
        {"make the photo 4 seconds long as it looks so peaceful", photo, 4, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_EQ(note.find("can't"), std::string::npos) << note;
        ASSERT_EQ(after.clips.size(), before.clips.size()) << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            const bool asked = c.assetID == row.file;
            EXPECT_NEAR(now->duration, asked ? row.duration : c.duration, 1e-6) << note;
            if (asked && row.start && c.kind == ClipKind::video) {
                EXPECT_NEAR(now->start, *row.start, 1e-6) << note;
            }
            EXPECT_EQ(now->speed, c.speed) << note;
            EXPECT_EQ(now->grade, c.grade) << "no look or light of the whole: " << note;
            EXPECT_NEAR(now->gainDB, c.gainDB, 1e-6) << note;
            EXPECT_NEAR(now->sourceStart, c.sourceStart + (asked ? row.cut : 0), 1e-6) << note;
        }
        if (!(after == before)) {
            model.history().undo();
            processEvents();
        }
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// How the edit is to stay ("keep it cool and calm") changes nothing, and a feel said alone is
// asked back, never a re-cut; said with a verb that changes it ("make it calmer", "keep it under
// 10 seconds") it is done, or said to be so already.
TEST_F(LocalSaidEndToEnd, AFeelToKeepOrSaidAloneChangesNothingAndOneAskedForStillDoes) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    // talk 0–5, beach 5–9, city 9–13, photo 13–16.
    model.mutate([&](Project& p) { layTalkBeachCityPhoto(model, p); });
    struct Row {
        const char* request;
        bool changes;
        const char* said;  // a word the note says
    };
    const std::vector<Row> rows{
        {"keep it cool and calm", false, "stay"},
        {"leave it moody", false, "stay"},
        {"please keep the vibe relaxed and warm", false, "stay"},
        {"chill vibes", false, "pace"},
        {"upbeat and fun", false, "pace"},
        {"make it calmer", false, "calm pace"},
        {"keep it under 10 seconds", true, "9.5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        if (!row.changes) {
            EXPECT_EQ(model.project(), before) << note;
            EXPECT_EQ(model.history().undoStack().size(), steps) << note;
            continue;
        }
        ASSERT_FALSE(model.project() == before) << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A shot toned down is darkened for a glare, or its colours weakened for colours, said beside
// it, and only that shot changes; with nothing said of how, or of a thing no shot is called,
// the note asks and nothing changes.
TEST_F(LocalSaidEndToEnd, AShotToneDownFollowsTheComplaintOrIsAskedBack) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    // talk 0–5, beach 5–9, city 9–13, photo 13–16.
    model.mutate([&](Project& p) { layTalkBeachCityPhoto(model, p); });
    struct Row {
        const char* request;
        Uuid file;  // the one file whose picture changes; none: nothing changes
        double exposure, saturation;
        const char* said;
    };
    const Uuid none{};
    const std::vector<Row> rows{
        {"tone down the beach, it's so bright it hurts", beach, -1, 0, "darker"},
        {"knock back the city, the colours are garish", city, 0, -25, "colours"},
        {"tone down the beach", none, 0, 0, "toned down"},
        {"the ultraviolet room is way too dark, can you brighten it up", none, 0, 0, "nothing in the edit is called"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        ASSERT_EQ(after.clips.size(), before.clips.size()) << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            const bool asked = c.assetID == row.file && c.kind == ClipKind::video;
            const ColorGrade grade = now->grade.value_or(ColorGrade{});
            EXPECT_NEAR(grade.exposure, asked ? row.exposure : 0, 1e-6) << note;
            EXPECT_NEAR(grade.saturation, asked ? row.saturation : 0, 1e-6) << note;
            EXPECT_NEAR(now->duration, c.duration, 1e-6) << note;
        }
        if (row.file == none) {
            EXPECT_EQ(after, before) << note;
            continue;
        }
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A shot told by how loud it sounds is the one whose sound, measured, clearly is: the city's
// faint tone is the quiet one, the talk the loudest; only that shot's level changes.
TEST_F(LocalSaidEndToEnd, AShotToldByHowLoudItIsIsTheOneMeasuredSo) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid talk = asset(model, "talk.mp4").id, city = asset(model, "city.mp4").id;
    model.mutate([&](Project& p) {
        layTalkBeachCityPhoto(model, p);
    });
    struct Row {
        const char* request;
        Uuid file;
        double gainDB;
    };
    for (const Row& row : std::vector<Row>{{"make the quiet one louder", city, 6},
                                           {"turn the loudest clip down a bit", talk, -3}}) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        ASSERT_EQ(after.clips.size(), before.clips.size()) << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            EXPECT_NEAR(now->gainDB, c.assetID == row.file && c.kind == ClipKind::audio ? row.gainDB : 0, 1e-6) << note;
        }
        EXPECT_TRUE(mentions(note, {asset(model, row.file == city ? "city.mp4" : "talk.mp4").name.c_str()})) << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// The words people use for colours, complaints said strongly, praise and a shot named with
// "only": each colour or light word changes the shot it names by the step its words give,
// and a sentence that only praises, or names shots with no verb, changes nothing at all.
TEST_F(LocalSaidEndToEnd, ColourWordsAndStrongComplaintsChangeTheShotNamedAndPraiseChangesNothing) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    // talk 0–5, beach 5–9, city 9–13, photo 13–16.
    model.mutate([&](Project& p) { layTalkBeachCityPhoto(model, p); });
    struct Expected {
        double exposure = 0, saturation = 0, gainDB = 0;
    };
    struct Row {
        const char* request;
        Uuid file;         // the one file whose clips change; none: nothing changes
        ClipKind kind;     // which of its clips: the picture or its sound
        Expected now;      // what that clip holds afterwards
        const char* said;  // words the note says
    };
    const Uuid none{};
    const std::vector<Row> rows{
        // A colour word anywhere in the clause is the shot's colours, up or down.
        {"make the colours in the beach clip pop more", beach, ClipKind::video, {.saturation = 25}, "colours"},
        {"the colours in the city are kind of flat", city, ClipKind::video, {.saturation = 25}, "colours"},
        {"tone the colours down on the city a bit", city, ClipKind::video, {.saturation = -12}, "weaker"},
        // A strong complaint is the large step, and said beside the ask it is one change.
        {"I can barely see anything in the beach shot", beach, ClipKind::video, {.exposure = 1}, "+1 stop"},
        {"brighten up the city please, I can barely see anything in there", city, ClipKind::video, {.exposure = 1},
         "+1 stop"},
        {"the city is deafening", city, ClipKind::audio, {.gainDB = -10}, "10 db"},
        {"the city is so loud I can't hear myself think", city, ClipKind::audio, {.gainDB = -10}, "down 10 db"},
        // Titles made to pop are no colour of a shot; there are none, so nothing is made.
        {"make the titles pop", none, ClipKind::video, {}, "titles pop"},
        // Praise and description ask nothing: no pace, look or better edit of the whole.
        {"the beach is such a calm moment", none, ClipKind::video, {}, "no change asked"},
        {"I love the photo", none, ClipKind::video, {}, "no change asked"},
        // Shots named with "only" and no verb keep nothing: no shot is taken out on a guess.
        {"only the city", none, ClipKind::video, {}, "keep only"},
        {"just the beach please", none, ClipKind::video, {}, "keep only"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        ASSERT_EQ(after.clips.size(), before.clips.size()) << "no clip added or taken out: " << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(after, c.id);
            ASSERT_TRUE(now) << note;
            EXPECT_NEAR(now->start, c.start, 1e-6) << note;
            EXPECT_NEAR(now->duration, c.duration, 1e-6) << note;
            EXPECT_EQ(now->speed, c.speed) << note;
            const bool asked = c.assetID == row.file && c.kind == row.kind;
            const ColorGrade grade = now->grade.value_or(ColorGrade{});
            const Expected want = asked ? row.now : Expected{};
            EXPECT_NEAR(grade.exposure, want.exposure, 1e-6) << note;
            EXPECT_NEAR(grade.contrast, 0, 1e-6) << note;
            EXPECT_NEAR(grade.saturation, want.saturation, 1e-6) << note;
            EXPECT_FALSE(grade.look) << "no look: " << note;
            EXPECT_NEAR(now->gainDB, want.gainDB, 1e-6) << note;
        }
        EXPECT_EQ(after.width, before.width) << note;
        EXPECT_EQ(after.videoTracks, before.videoTracks) << note;
        EXPECT_EQ(after.audioTracks, before.audioTracks) << note;
        if (!(after == before)) {
            EXPECT_EQ(model.history().undoStack().size(), steps + 1) << "one undo step: " << note;
            model.history().undo();
            processEvents();
        } else {
            EXPECT_TRUE(row.file == none) << "the asked change was made: " << note;
            EXPECT_EQ(model.history().undoStack().size(), steps) << note;
        }
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// What a request asks that Local can't do to what a picture shows is named back in the
// request's words, and a length said by comparison is asked back: no shot, song or setting
// changes. A shot itself taken out still goes, alone; a shot said to feel slow plays faster.
TEST_F(LocalSaidEndToEnd, WhatAShotShowsOrHowLongItIsNowChangesNothingAndTheShotItselfStillGoes) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid photo = asset(model, "photo.png").id, city = asset(model, "city.mp4").id,
               beach = asset(model, "beach.mp4").id;
    // talk 0–5, beach 5–9, city 9–13, photo 13–16.
    model.mutate([&](Project& p) { layTalkBeachCityPhoto(model, p); });
    struct Row {
        const char* request;
        Uuid gone;         // the one file whose clips go
        Uuid faster;       // the one file whose clips play faster; neither: nothing changes
        const char* said;  // words the note says
    };
    const Uuid none{};
    const std::vector<Row> rows{
        {"remove the city from the last shot and put a dog there instead", none, none,
         "remove the city from the last shot"},
        {"take the beach out of the city shot", none, none, "take the beach out of the city shot"},
        {"erase the photo from the background", none, none, "erase the photo from the background"},
        {"the city shot is longer than 3 s", none, none, "how long should it be"},
        {"it's over 10 seconds", none, none, "how long should it be"},
        {"the colours look off", none, none, "warmer, cooler"},
        {"translate the talk's explanation into a Spanish voice-over", none, none, "can't translate"},
        // A colour asked of one thing in a shot, the rest of it to stay, is no keeping of that shot.
        {"make only the sky in the beach blue, leave the rest of the shot alone", none, none,
         "make only the sky in the beach blue"},
        {"turn just the waves in the beach shot green and keep the rest of the picture as it is", none, none,
         "waves"},
        {"take the last shot out", photo, none, "photo"},
        {"remove the city from the edit", city, none, "city"},
        // A shot named twice over is taken out once, and named once.
        {"remove the beach and the second shot", beach, none, "took out the clip of beach and"},
        {"the city clip feels slow", none, city, "city"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        if (row.gone == none && row.faster == none) {
            EXPECT_EQ(model.project(), before) << note;
            EXPECT_EQ(model.history().undoStack().size(), steps) << note;
            continue;
        }
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(model.project(), c.id);
            EXPECT_EQ(now != nullptr, c.assetID != row.gone) << note;
            if (!now) continue;
            if (c.assetID == row.faster) {
                EXPECT_GT(now->speed, c.speed) << note;
            } else {
                EXPECT_EQ(now->speed, c.speed) << note;
            }
        }
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// A shot's pace said as a complaint ("feels slow", "too slow") moves it by the small step, the
// other way; "it" in such a complaint after a clause that only said how one shot looks could be
// that shot or the whole edit, so it is asked which and no speed or length changes, while the
// look asked is still done on the shot named.
TEST_F(LocalSaidEndToEnd, APaceComplainedOfIsASmallStepAndAnItThatCouldBeTheEditIsAskedWhich) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    // talk 0–5, beach 5–9, city 9–13, photo 13–16.
    model.mutate([&](Project& p) { layTalkBeachCityPhoto(model, p); });
    struct Row {
        const char* request;
        Uuid lit;          // the file whose picture's exposure changes; none: no light changes
        double exposure;   // its exposure afterwards
        Uuid faster;       // the file whose clips play at 125 %; none: no speed or length changes
        const char* said;  // words the note says
    };
    const Uuid none{};
    const std::vector<Row> rows{
        {"the beach is too bright, also it feels slow", beach, -0.5, none, "or the whole edit?"},
        {"the city looks too dark and it drags", city, 0.5, none, "or the whole edit?"},
        {"the city clip feels slow", none, 0, city, "125%"},
        {"the beach is too bright and slow", beach, -0.5, beach, "125%"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::string note = ask(model, row.request);
        EXPECT_TRUE(mentions(note, {row.said})) << note;
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(model.project(), c.id);
            ASSERT_NE(now, nullptr) << note;
            if (c.assetID == row.faster) {
                EXPECT_NEAR(now->speed, 1.25, 1e-6) << note;
            } else {
                EXPECT_EQ(now->speed, c.speed) << note;
                if (row.faster == none) {
                    EXPECT_EQ(now->duration, c.duration) << note;
                }
            }
            if (c.kind != ClipKind::video) continue;
            const ColorGrade grade = now->grade.value_or(ColorGrade{});
            EXPECT_NEAR(grade.exposure, c.assetID == row.lit ? row.exposure : 0, 1e-6) << note;
        }
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
}

// "Make it pop" beside asks that said nothing was wrong is no mending of them: of a shot
// brightened it makes that shot's colours stronger, and after a song asked it is named back;
// nothing else changes, and the note never leaves it out.
TEST_F(LocalSaidEndToEnd, AMendingWordBesideAsksThatSaidNothingWrongIsDoneOrNamedBack) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid beach = asset(model, "beach.mp4").id;
    // talk 0–5, beach 5–9, city 9–13, photo 13–16.
    model.mutate([&](Project& p) { layTalkBeachCityPhoto(model, p); });
    {
        const Project before = model.project();
        const std::string note = ask(model, "brighten the beach and make it pop");
        for (const Clip& c : before.clips) {
            const Clip* now = clipById(model.project(), c.id);
            ASSERT_NE(now, nullptr) << note;
            EXPECT_EQ(now->duration, c.duration) << note;
            if (c.kind != ClipKind::video) continue;
            const ColorGrade grade = now->grade.value_or(ColorGrade{});
            EXPECT_NEAR(grade.exposure, c.assetID == beach ? 0.5 : 0, 1e-6) << note;
            EXPECT_NEAR(grade.saturation, c.assetID == beach ? 25 : 0, 1e-6) << note;
        }
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    }
    {
        const std::string note = ask(model, "add music and make it pop");
        EXPECT_TRUE(mentions(note, {"make it pop"})) << note;
    }
}

// How long or how fast a thing no shot is called plays is asked back which shot, and the edit
// stays as it was: never every shot made that length or speed. A shot the library names takes it.
TEST_F(LocalSaidEndToEnd, ALengthOrSpeedOfAThingNoShotIsCalledChangesNothingAndAsksWhichShot) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    // talk 0–5, beach 5–9, city 9–13, photo 13–16.
    model.mutate([&](Project& p) { layTalkBeachCityPhoto(model, p); });
    for (const char* request : {"make the clay sculptures 2 seconds long", "shorten the trophies by 2 seconds",
                                "make the fireworks twice as long", "put the lanterns in slow motion"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::string note = ask(model, request);
        EXPECT_TRUE(mentions(note, {"which shot"})) << note;
        EXPECT_EQ(model.project().clips, before.clips) << note;
    }
    const Uuid beach = asset(model, "beach.mp4").id;
    const std::string note = ask(model, "make the beach 2 seconds long");
    for (const Clip& c : model.project().clips) {
        if (c.assetID == beach && c.kind == ClipKind::video) {
            EXPECT_NEAR(c.duration, 2, 1e-6) << note;
        }
    }
}

// A remark alone on how the edit plays tightens it a little, no more than a tenth, and the note
// says how to take more or undo it; said of the middle, it tightens the shots between the first and
// the last alone.
TEST_F(LocalSaidEndToEnd, ARemarkOnThePaceTightensALittleWhatItIsSaidOf) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    model.mutate([&](Project& p) { layTalkBeachCityPhoto(model, p); });
    const auto length = [](const Project& p) {
        double end = 0;
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::video || c.kind == ClipKind::image) end = std::max(end, c.start + c.duration);
        return end;
    };
    const Project before = model.project();
    std::string note = ask(model, "it feels slow");
    EXPECT_LT(length(model.project()), length(before) - 0.5) << note;
    EXPECT_GE(length(model.project()), 0.88 * length(before)) << note;
    EXPECT_TRUE(mentions(note, {"undo"})) << note;
    // Only lengths: every clip is still there, none longer, its look and level as they were.
    ASSERT_EQ(model.project().clips.size(), before.clips.size()) << note;
    for (const Clip& was : before.clips) {
        const std::optional<Clip> now = model.project().clip(was.id);
        ASSERT_TRUE(now) << note;
        EXPECT_LE(now->duration, was.duration + 1e-6) << note;
        EXPECT_EQ(now->grade, was.grade) << note;
        EXPECT_DOUBLE_EQ(now->gainDB, was.gainDB) << note;
        EXPECT_DOUBLE_EQ(now->speed, was.speed) << note;
    }
    model.history().undo();
    processEvents();
    EXPECT_EQ(model.project().clips, before.clips) << "one undo takes it back";
    note = ask(model, "the middle is boring");
    EXPECT_TRUE(mentions(note, {"undo"})) << note;
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    for (const Clip& was : pictures(before)) {
        const auto now = of(model.project(), *was.assetID, was.kind);
        ASSERT_EQ(now.size(), 1u) << note;
        if (was.assetID == beach || was.assetID == city) {
            EXPECT_LT(now.front().duration, was.duration - 0.1) << note;
            EXPECT_GE(now.front().duration, 0.88 * was.duration) << note;
        } else {
            EXPECT_NEAR(now.front().duration, was.duration, 1e-6) << "unasked: " << note;
        }
        EXPECT_DOUBLE_EQ(now.front().speed, was.speed) << note;
    }
}

}  // namespace
}  // namespace qf::test
