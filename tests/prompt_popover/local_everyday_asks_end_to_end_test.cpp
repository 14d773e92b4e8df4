// Everyday requests a new user types, run through the real Local run on real media made
// here with ffmpeg and espeak-ng (a talking movie, a beach, a city, a photo and a song with a
// beat under the first ten seconds): a colour change said after a look Local can't make, a
// change asked politely in its -ing form, a length said in words with a half, a fade said
// bare after the song is turned down, and things Local can't do, which the note names in the
// words they were typed in.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "editor/document_history.h"
#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalEverydayAsksEndToEnd : public WindowPopoverFixture {
protected:
    LocalEverydayAsksEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

    // Asks `request` of the model as it stands, checks the edit and its note, and that
    // one undo takes the edit back.
    template <class Check>
    void askAndUndo(EditorModel& model, const std::string& request, const Check& check) {
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, request);
        check(before, model.project(), note);
        if (model.history().undoStack().size() == steps + 1) {
            model.history().undo();
            processEvents();
        }
        ASSERT_EQ(model.project().clips, before.clips) << "one undo takes it back: " << note;
    }
};

TEST_F(LocalEverydayAsksEndToEnd, WhatCanBeDoneIsDoneAndWhatCantIsNamedAsTyped) {
    const QStringList files = madeMedia();
    ASSERT_EQ(files.size(), 6);
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    const Uuid photo = asset(model, "photo.png").id, song = asset(model, "song.wav").id;
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    model.mutate([&](Project& p) {
        layTalkBeachCityPhoto(model, p);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 0,
                               .duration = 10});
    });

    using Check = std::function<void(const Project& before, const Project& after, const std::string& note)>;
    const auto warmerEverywhere = [](const char* namedBack) -> Check {
        return [namedBack](const Project& before, const Project& after, const std::string& note) {
            ASSERT_EQ(pictures(after).size(), pictures(before).size()) << note;
            for (const Clip& c : pictures(after)) EXPECT_GT(kelvinOf(c), 6500) << "every shot warmer: " << note;
            EXPECT_TRUE(mentions(note, {"warmer"})) << note;
            EXPECT_TRUE(mentions(note, {namedBack})) << note;
        };
    };
    const auto brighterEverywhere = [](const Project&, const Project& after, const std::string& note) {
        for (const Clip& c : pictures(after))
            EXPECT_GT(c.grade ? c.grade->exposure : 0, 0.1) << "every shot brighter: " << note;
        EXPECT_TRUE(mentions(note, {"give it a sepia look"})) << note;
    };
    const auto photoOut = [photo](const Project& before, const Project& after, const std::string& note) {
        EXPECT_TRUE(of(after, photo).empty()) << note;
        EXPECT_EQ(pictures(after).size() + 1, pictures(before).size()) << "only the photo goes: " << note;
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - 3, 1e-6) << "the gap is closed: " << note;
    };
    const auto namedBackAsTyped = [](const char* words) -> Check {
        return [words](const Project& before, const Project& after, const std::string& note) {
            EXPECT_EQ(after.clips, before.clips) << note;
            EXPECT_TRUE(mentions(note, {words})) << "in the words typed: " << note;
        };
    };
    const auto aboutSeconds = [](double seconds) -> Check {
        return [seconds](const Project&, const Project& after, const std::string& note) {
            EXPECT_NEAR(pictureEnd(after), seconds, 0.6) << note;
            EXPECT_FALSE(mentions(note, {"local can't"})) << note;
        };
    };
    const auto songQuieterAndFadedOut = [song](const Project& before, const Project& after, const std::string& note) {
        const std::vector<Clip> was = of(before, song), now = of(after, song);
        ASSERT_EQ(now.size(), 1u) << note;
        EXPECT_LT(now[0].gainDB, was[0].gainDB - 3) << "the song quieter: " << note;
        EXPECT_GT(now[0].fadeOut, 0.5) << "the song fades out: " << note;
        for (const Clip& c : pictures(after)) EXPECT_EQ(c.fadeOut, 0) << "the picture doesn't: " << note;
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
        EXPECT_FALSE(mentions(note, {"local can't"})) << note;
    };
    // A wish for how a shot is to be, said with "was" as people say it, is that shot that way.
    const auto onlyTheCityWarmer = [city](const Project&, const Project& after, const std::string& note) {
        for (const Clip& c : pictures(after))
            if (c.assetID == city) EXPECT_GT(kelvinOf(c), 6500) << "the city warmer: " << note;
            else EXPECT_EQ(kelvinOf(c), 6500) << "the others as they were: " << note;
    };
    // The shot said by its neighbour is the one moved; the neighbour stays.
    const auto cityLast = [beach, city](const Project& before, const Project& after, const std::string& note) {
        std::vector<Clip> shots = pictures(after);
        std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        ASSERT_EQ(shots.size(), pictures(before).size()) << note;
        EXPECT_EQ(shots.back().assetID, city) << "the clip after the beach goes last: " << note;
        EXPECT_EQ(shots[1].assetID, beach) << "the beach stays second: " << note;
    };
    // A shot told by its place beside one told by its name: both go, and only they.
    const auto beachAndPhotoOut = [beach, photo](const Project& before, const Project& after, const std::string& note) {
        EXPECT_TRUE(of(after, beach).empty()) << note;
        EXPECT_TRUE(of(after, photo).empty()) << note;
        EXPECT_EQ(pictures(after).size() + 2, pictures(before).size()) << note;
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - 7, 1e-6) << "the gaps are closed: " << note;
        EXPECT_TRUE(mentions(note, {"beach, photo"})) << "each named once: " << note;
    };
    // No shot is where the words point: nothing changes, and which shot is meant is asked.
    const auto askedWhich = [](const char* said) -> Check {
        return [said](const Project& before, const Project& after, const std::string& note) {
            EXPECT_EQ(after.clips, before.clips) << note;
            EXPECT_TRUE(mentions(note, {said})) << note;
        };
    };
    struct Row {
        const char* request;
        Check check;
    };
    const std::vector<Row> rows{
        {"remove the beach and the last clip", beachAndPhotoOut},
        {"make the clip before that one darker", askedWhich("which shot is it?")},
        {"make the talk brighter and the shot before it darker",
         [](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after))
                 EXPECT_GE(c.grade ? c.grade->exposure : 0, 0) << "no shot darker: " << note;
             EXPECT_TRUE(mentions(note, {"nothing comes before talk"})) << note;
         }},
        // The edit lengthened past the movies' footage holds the photo; the note says how long.
        {"make the video twice as long",
         [](const Project&, const Project& after, const std::string& note) {
             EXPECT_NEAR(pictureEnd(after), 32, 0.6) << note;
             EXPECT_TRUE(mentions(note, {"photo is held for 16 seconds"})) << note;
         }},
        {"I'd like a longer video", askedWhich("make the video longer without knowing how long")},
        {"the clip after the beach is too bright",
         [city](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after))
                 if (c.assetID == city) EXPECT_LT(c.grade ? c.grade->exposure : 0, 0) << "the city darker: " << note;
                 else EXPECT_EQ(c.grade ? c.grade->exposure : 0, 0) << "the beach as it was: " << note;
         }},
        {"I wish the city was warmer", onlyTheCityWarmer},
        {"it would be nice if the city was warmer", onlyTheCityWarmer},
        {"it'd look nicer if the city was warmer", onlyTheCityWarmer},
        {"move the clip after the beach to the end", cityLast},
        // Shots asked longer by no amount: never the calm pace, which only cuts long shots down.
        {"longer shots please",
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << note;
             EXPECT_TRUE(mentions(note, {"longer without knowing how long"})) << note;
         }},
        {"give it a vhs look and make it warmer", warmerEverywhere("give it a vhs look")},
        {"Make it sepia, then make it warmer please", warmerEverywhere("make it sepia")},
        {"give it a sepia look and make it brighter", brighterEverywhere},
        {"make it sepia and cut it to 10 seconds",
         [](const Project&, const Project& after, const std::string& note) {
             EXPECT_NEAR(pictureEnd(after), 10, 1.0 / 30 + 1e-6) << note;
             EXPECT_TRUE(mentions(note, {"make it sepia"})) << note;
         }},
        {"would you mind removing the photo please?", photoOut},
        {"how about taking out the photo", photoOut},
        {"we'd rather not have the photo", photoOut},
        {"cut it down to twelve and a half seconds", aboutSeconds(12.5)},
        {"make it eleven and a half seconds", aboutSeconds(11.5)},
        {"make the music quieter and fade out", songQuieterAndFadedOut},
        {"chuck some confetti at the start", namedBackAsTyped("chuck some confetti at the start")},
        {"stick a lens flare at the end", namedBackAsTyped("stick a lens flare at the end")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        askAndUndo(model, row.request, row.check);
        if (HasFatalFailure()) return;
    }
}

// More everyday requests on the same media: the music faded with no song under the edit is
// answered as every other ask of missing music is; one setting asked two opposite ways is the
// last said, the other named back; a shot numbered in words is that shot; transitions asked off
// are never put in; and the music stopped when a shot ends stops at its end.
TEST_F(LocalEverydayAsksEndToEnd, MissingMusicClashesNumberedShotsAndShotEndsAreReadAsMeant) {
    const QStringList files = madeMedia();
    ASSERT_EQ(files.size(), 6);
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    const Uuid beach = asset(model, "beach.mp4").id, song = asset(model, "song.wav").id;

    using Check = std::function<void(const Project& before, const Project& after, const std::string& note)>;
    const auto noMusicToFade = [](const Project& before, const Project& after, const std::string& note) {
        EXPECT_EQ(after.clips, before.clips) << note;
        EXPECT_TRUE(mentions(note, {"no music on the timeline to fade"})) << note;
        EXPECT_FALSE(mentions(note, {"local can't"})) << note;
    };
    const auto namedBack = [](const char* clash) {
        return [clash](const std::string& note) {
            EXPECT_TRUE(mentions(note, {clash})) << "the clash is named back: " << note;
            EXPECT_FALSE(mentions(note, {"do \u201c"})) << "one piece, never parted at its commas: " << note;
        };
    };
    struct Row {
        const char* request;
        bool withSong;
        Check check;
    };
    const std::vector<Row> rows{
        {"fade in the music", false, noMusicToFade},
        {"can you fade the soundtrack out slowly", false, noMusicToFade},
        {"fade the music in and out please", false, noMusicToFade},
        {"move the music to the start", false,
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << note;
             EXPECT_TRUE(mentions(note, {"there's no music on the timeline"})) << note;
         }},
        {"make it square and vertical", true,
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_EQ(after.width, 1080) << note;
             EXPECT_EQ(after.height, 1920) << "the last said: " << note;
             namedBack("square and vertical at once")(note);
         }},
        {"make it brighter and darker", true,
         [&](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) EXPECT_LT(c.grade ? c.grade->exposure : 0, 0) << note;
             namedBack("brighter and darker at once")(note);
         }},
        {"make it black and white and give it a warm film look", true,
         [&](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) EXPECT_EQ(lookOf(c), "Warm film") << note;
             namedBack("make it black and white")(note);
         }},
        {"make clip two black and white", true,
         [&](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after))
                 EXPECT_EQ(lookOf(c), c.assetID == beach ? std::optional<std::string>("Mono") : std::nullopt) << note;
         }},
        {"remove the transitions", true,
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << note;
             for (const Clip& c : after.clips) EXPECT_FALSE(c.transitionIn) << "none put in: " << note;
             EXPECT_TRUE(mentions(note, {"no transitions"})) << note;
         }},
        // Ended sooner with no seconds said, the song loses the trim's step off its end.
        {"make the music end sooner", true,
         [&](const Project& before, const Project& after, const std::string& note) {
             const std::vector<Clip> now = of(after, song);
             ASSERT_EQ(now.size(), 1u) << note;
             EXPECT_EQ(now[0].start, 0) << "its start kept: " << note;
             EXPECT_LT(now[0].end(), 9) << note;
             EXPECT_GT(now[0].end(), 6) << "a step, not most of it: " << note;
             EXPECT_EQ(pictures(after), pictures(before)) << "the shots as they were: " << note;
             EXPECT_FALSE(mentions(note, {"local can't"})) << note;
         }},
        {"stop the music when the beach clip ends", true,
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> now = of(after, song);
             ASSERT_EQ(now.size(), 1u) << note;
             EXPECT_NEAR(now[0].end(), 9, 1e-6) << "where the beach ends: " << note;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        model.mutate([&](Project& p) {
            layTalkBeachCityPhoto(model, p);
            if (row.withSong)
                p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song,
                                       .start = 0, .duration = 10});
        });
        askAndUndo(model, row.request, row.check);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace qf::test

namespace qf::test {
namespace {

// A new user's requests that say where or how far in everyday words, on the made media: a time
// of the edit tells the shot to split, a bound on the length is kept below, a place said first
// goes with the change after it, a fade asked of the song laid is its fade, a verb that changes
// a title there is answered that there is none, two ways of one setting are both heard, a verb
// and its shots with the wish after a comma are one ask, fewer clips than asked are said so, a
// mute is taken back (a track's mute switch with it), a shot ends sooner by losing its tail, the
// edit ends after a shot without what follows it, and "the text" is the title there; "adn" joins
// two asks as "and" does. Shots asked longer beside a calmer pace are not cut down; a wish framed
// with praise or "I'd" is the change wished for alone; a shot told by its neighbour takes a change
// or a place of its own.
TEST_F(LocalEverydayAsksEndToEnd, TimesBoundsPlacesAndJoinedAsksAreReadAsMeant) {
    const QStringList files = madeMedia();
    ASSERT_EQ(files.size(), 6);
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    const Uuid talk = asset(model, "talk.mp4").id, beach = asset(model, "beach.mp4").id,
               city = asset(model, "city.mp4").id, song = asset(model, "song.wav").id;

    using Check = std::function<void(const Project& before, const Project& after, const std::string& note)>;
    const auto speedOf = [](const Project& p, const Uuid& a) {
        const std::vector<Clip> c = of(p, a, ClipKind::video);
        return c.empty() ? 0.0 : c.front().speed;
    };
    const auto exposureOf = [](const Project& p, const Uuid& a) {
        const std::vector<Clip> c = of(p, a, ClipKind::video);
        return c.empty() || !c.front().grade ? 0.0 : c.front().grade->exposure;
    };
    const auto noCant = [](const std::string& note) { EXPECT_FALSE(mentions(note, {"can't"})) << note; };
    const Uuid photo = asset(model, "photo.png").id;
    const auto sameLengths = [](const Project& before, const Project& after, const std::string& note) {
        ASSERT_EQ(pictures(after).size(), pictures(before).size()) << note;
        for (const Clip& c : pictures(before)) {
            const Clip* now = clipById(after, c.id);
            ASSERT_NE(now, nullptr) << note;
            EXPECT_NEAR(now->duration, c.duration, 1e-6) << "no shot cut or grown: " << note;
        }
    };
    const auto longPhoto = [&](Project& p) {
        p.clips.mutateWhere([&](const Clip& c) { return c.assetID == photo; }, [](Clip& c) { c.duration = 10; });
    };
    const auto shotsAskedLonger = [&](const Project& before, const Project& after, const std::string& note) {
        EXPECT_EQ(after.clips, before.clips) << "the long photo is not cut down: " << note;
        EXPECT_TRUE(mentions(note, {"longer without knowing how long"})) << note;
    };
    const auto longerNamedBack = [](const char* words) -> Check {
        return [words](const Project& before, const Project& after, const std::string& note) {
            EXPECT_EQ(after.clips, before.clips) << note;
            EXPECT_TRUE(mentions(note, {words})) << note;
            EXPECT_FALSE(mentions(note, {"make it longer clips", "make it video"})) << note;
        };
    };
    const auto onlyGraded = [&](const Uuid& shot, std::function<bool(const Clip&)> changed) -> Check {
        return [&, shot, changed](const Project& before, const Project& after, const std::string& note) {
            for (const Clip& c : pictures(after))
                EXPECT_EQ(changed(c), c.assetID == shot) << "only the shot wished for: " << note;
            sameLengths(before, after, note);
            EXPECT_FALSE(mentions(note, {"improved", "can't"})) << note;
        };
    };
    const auto inOrder = [&](std::vector<Uuid> files) -> Check {
        return [&, files](const Project&, const Project& after, const std::string& note) {
            std::vector<Clip> shots = pictures(after);
            std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
            std::vector<Uuid> now;
            for (const Clip& c : shots) now.push_back(c.assetID.value_or(Uuid{}));
            EXPECT_EQ(now, files) << note;
        };
    };
    struct Row {
        const char* request;
        std::function<void(Project&)> setUp;
        Check check;
    };
    const auto nothing = [](Project&) {};
    const auto muteA1 = [](Project& p) { p.audioTracks.at(0).muted = true; };
    const auto titled = [](Project& p) {
        if (p.videoTracks.size() < 2) p.videoTracks.push_back(Track(TrackKind::video));
        Clip t{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 0, .duration = 3};
        t.text.string = "Summer";
        p.clips.push_back(t);
    };
    const auto titlesOf = [](const Project& p) {
        std::vector<Clip> out;
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::text) out.push_back(c);
        return out;
    };
    const auto splitAt = [&](double at, const Uuid& shot) -> Check {
        return [&, at, shot](const Project& before, const Project& after, const std::string& note) {
            EXPECT_EQ(pictures(after).size(), pictures(before).size() + 1) << note;
            const std::vector<Clip> pieces = of(after, shot, ClipKind::video);
            ASSERT_EQ(pieces.size(), 2u) << "that shot, in two: " << note;
            EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(),
                                    [at](const Clip& c) { return std::abs(c.start - at) < 1.0 / 30 + 1e-6; }))
                << "cut at " << at << ": " << note;
            EXPECT_NEAR(pictureEnd(after), pictureEnd(before), 1e-6) << note;
        };
    };
    const auto below = [&](double most, double least) -> Check {
        return [&, most, least](const Project&, const Project& after, const std::string& note) {
            EXPECT_LT(pictureEnd(after), most - 0.1) << "under what was said: " << note;
            EXPECT_GT(pictureEnd(after), least) << note;
            noCant(note);
        };
    };
    // A length too short for what is said: no shot is left as a flash of a frame or two, and a
    // length told in the note is the one the edit came out at.
    const auto shortAsked = [&](const Project&, const Project& after, const std::string& note) {
        for (const Clip& c : pictures(after)) EXPECT_GT(c.duration, 0.5) << "no sliver of a shot: " << note;
        static const std::regex told(R"((?:so it's|about) (\d+(?:\.\d+)?) seconds?)");
        for (auto m = std::sregex_iterator(note.begin(), note.end(), told); m != std::sregex_iterator(); ++m)
            EXPECT_NEAR(std::stod((*m)[1]), pictureEnd(after), 0.05) << "the length it came out at: " << note;
    };
    const std::vector<Row> rows{
        {"make it 2 seconds", nothing, shortAsked},
        {"cut it down to 3 seconds", nothing, shortAsked},
        {"make the video 1 second long", nothing, shortAsked},
        {"split the clip at 3 seconds", nothing, splitAt(3, talk)},
        {"split it at 10 seconds", nothing, splitAt(10, city)},
        {"cut the shot in two at 7 seconds", nothing, splitAt(7, beach)},
        {"delete the clip at 10 seconds", nothing,
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(of(after, city).empty()) << "the shot playing at 10 s: " << note;
             EXPECT_EQ(pictures(after).size() + 1, pictures(before).size()) << "only it: " << note;
         }},
        {"make it under ten seconds", nothing, below(10, 8)},
        {"i want it less than 12 seconds please", nothing, below(12, 10)},
        {"keep it under 30 seconds", nothing,
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << "already shorter, so left as it is: " << note;
         }},
        {"near the end, slow it down", nothing,
         [&](const Project& before, const Project& after, const std::string& note) {
             for (const Uuid& a : {talk, beach, city})
                 EXPECT_EQ(speedOf(after, a), speedOf(before, a)) << "only the end is asked: " << note;
         }},
        {"at the start, speed it up", nothing,
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_GT(speedOf(after, talk), 1.5) << "the opening shot: " << note;
             EXPECT_EQ(speedOf(after, beach), 1) << note;
             EXPECT_EQ(speedOf(after, city), 1) << note;
         }},
        {"add music and fade it in", nothing,
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> laid = of(after, song);
             ASSERT_FALSE(laid.empty()) << note;
             double first = laid.front().start, fade = laid.front().fadeIn;
             for (const Clip& c : laid)
                 if (c.start < first) first = c.start, fade = c.fadeIn;
             EXPECT_GE(fade, 1.0) << "a fade one hears, not the song's own short one: " << note;
             EXPECT_TRUE(mentions(note, {"fading in"})) << note;
         }},
        {"add music adn fade it out at the end", nothing,
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_FALSE(of(after, song).empty()) << "the music asked is laid: " << note;
             noCant(note);
         }},
        {"add a fade out to the music", nothing,
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << "no song laid, no cut to a beat: " << note;
             EXPECT_TRUE(mentions(note, {"no music on the timeline to fade"})) << note;
         }},
        {"change the title to \"Hi\"", nothing,
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << "no title put in: " << note;
             EXPECT_TRUE(mentions(note, {"no title in the edit to change"})) << note;
             EXPECT_TRUE(mentions(note, {"saying \u201chi\u201d"})) << "how to put it in, with its words: " << note;
         }},
        {"rename the title to Road Trip", nothing,
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << "no title put in: " << note;
             EXPECT_TRUE(mentions(note, {"saying \u201croad trip\u201d"})) << note;
         }},
        {"make the colours stronger and weaker", nothing,
         [](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) EXPECT_LT(c.grade ? c.grade->saturation : 0, 0) << note;
             EXPECT_TRUE(mentions(note, {"make the colours stronger"})) << "the clash named back: " << note;
         }},
        {"make the beach clip, and then the city clip, brighter", nothing,
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_GT(exposureOf(after, beach), 0.1) << note;
             EXPECT_GT(exposureOf(after, city), 0.1) << note;
             EXPECT_EQ(exposureOf(after, talk), 0) << note;
             noCant(note);
         }},
        {"make it grey", nothing,
         [](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after)) EXPECT_EQ(lookOf(c), "Mono") << note;
         }},
        {"add three more clips", nothing,
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(pictures(after).size(), pictures(before).size() + 1) << "the one there was: " << note;
             EXPECT_TRUE(mentions(note, {"you asked for 3"})) << "the shortfall is said: " << note;
         }},
        {"keep it shorter than a minute", nothing,
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << "already shorter, so left as it is: " << note;
         }},
        {"put a fade in on the song", nothing,
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << "no song laid for a fade: " << note;
             EXPECT_TRUE(mentions(note, {"no music on the timeline to fade"})) << note;
         }},
        {"make the title last 5 seconds", nothing,
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << "no title put in: " << note;
             EXPECT_TRUE(mentions(note, {"no title in the edit"})) << note;
         }},
        {"unmute everything",
         [&](Project& p) {
             p.clips.mutateWhere([&](const Clip& c) { return c.assetID == talk && c.kind == ClipKind::audio; },
                                 [](Clip& c) { c.gainDB = -60; });
             p.clips.mutateWhere([&](const Clip& c) { return c.assetID == beach && c.kind == ClipKind::audio; },
                                 [](Clip& c) { c.gainDB = -6; });
         },
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> talked = of(after, talk, ClipKind::audio), waves = of(after, beach, ClipKind::audio);
             ASSERT_EQ(talked.size(), 1u) << note;
             ASSERT_EQ(waves.size(), 1u) << note;
             EXPECT_EQ(talked[0].gainDB, 0) << "the muted sound back: " << note;
             EXPECT_EQ(waves[0].gainDB, -6) << "a level set, not a mute, stays: " << note;
             noCant(note);
         }},
        {"unmute the talk clip",
         [&](Project& p) {
             p.clips.mutateWhere([&](const Clip& c) { return c.assetID == talk && c.kind == ClipKind::audio; },
                                 [](Clip& c) { c.gainDB = -60; });
         },
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> heard = of(after, talk, ClipKind::audio);
             ASSERT_EQ(heard.size(), 1u) << note;
             EXPECT_EQ(heard[0].gainDB, 0) << "its sound back: " << note;
             noCant(note);
         }},
        // A track switched to mute is a mute taken off with the rest.
        {"unmute everything", muteA1,
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_FALSE(after.audioTracks[0].muted) << "the shots' sound heard again: " << note;
             EXPECT_EQ(after.clips, before.clips) << "no level changed: " << note;
             EXPECT_TRUE(mentions(note, {"unmuted track a1"})) << note;
             EXPECT_FALSE(mentions(note, {"no clip in the edit is muted"})) << note;
         }},
        {"unmute all the clips please",
         [&](Project& p) {
             muteA1(p);
             p.clips.mutateWhere([&](const Clip& c) { return c.assetID == talk && c.kind == ClipKind::audio; },
                                 [](Clip& c) { c.gainDB = -60; });
         },
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_FALSE(after.audioTracks[0].muted) << note;
             const std::vector<Clip> heard = of(after, talk, ClipKind::audio);
             ASSERT_EQ(heard.size(), 1u) << note;
             EXPECT_EQ(heard[0].gainDB, 0) << "the muted clip back too: " << note;
             EXPECT_TRUE(mentions(note, {"talk"})) << note;
             EXPECT_TRUE(mentions(note, {"unmuted track a1"})) << note;
         }},
        // A clip's sound asked back on while its track is switched to mute: the track is heard
        // again too, and the note speaks of the one clip as one.
        {"unmute the talk clip",
         [&](Project& p) {
             muteA1(p);
             p.clips.mutateWhere([&](const Clip& c) { return c.assetID == talk && c.kind == ClipKind::audio; },
                                 [](Clip& c) { c.gainDB = -60; });
         },
         [&](const Project&, const Project& after, const std::string& note) {
             EXPECT_FALSE(after.audioTracks[0].muted) << "heard, not only raised: " << note;
             const std::vector<Clip> heard = of(after, talk, ClipKind::audio);
             ASSERT_EQ(heard.size(), 1u) << note;
             EXPECT_EQ(heard[0].gainDB, 0) << note;
             EXPECT_TRUE(mentions(note, {"unmuted track a1"})) << note;
         }},
        {"unmute the talk clip", muteA1,
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_FALSE(after.audioTracks[0].muted) << note;
             EXPECT_EQ(after.clips, before.clips) << "its level was never down: " << note;
             EXPECT_TRUE(mentions(note, {"unmuted track a1"})) << note;
             EXPECT_FALSE(mentions(note, {" have their", "they already"})) << "one clip is one: " << note;
         }},
        // A shot said to end sooner loses its tail, by the seconds said or by the trim's step.
        {"make the talk clip end sooner", nothing,
         [&](const Project& before, const Project& after, const std::string& note) {
             const std::vector<Clip> shot = of(after, talk, ClipKind::video);
             ASSERT_EQ(shot.size(), 1u) << note;
             EXPECT_EQ(shot[0].start, 0) << note;
             EXPECT_EQ(shot[0].sourceStart, 0) << "its start kept: " << note;
             EXPECT_LT(shot[0].duration, 4.5) << note;
             EXPECT_GT(shot[0].duration, 3) << "a step, not most of it: " << note;
             EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - (5 - shot[0].duration), 1e-6) << note;
             EXPECT_TRUE(mentions(note, {"off the end of talk"})) << note;
         }},
        {"make the video end sooner", nothing,
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_LT(pictureEnd(after), pictureEnd(before) - 1) << note;
             EXPECT_GT(pictureEnd(after), pictureEnd(before) / 2) << "a step, not most of it: " << note;
             const std::vector<Clip> opening = of(after, talk, ClipKind::video);
             ASSERT_EQ(opening.size(), 1u) << note;
             EXPECT_EQ(opening[0], of(before, talk, ClipKind::video).front()) << "off its end, not its start: " << note;
             noCant(note);
         }},
        {"the city should finish 1 second earlier", nothing,
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> shot = of(after, city, ClipKind::video);
             ASSERT_EQ(shot.size(), 1u) << note;
             EXPECT_NEAR(shot[0].duration, 3, 1e-6) << note;
             EXPECT_EQ(shot[0].sourceStart, 0) << note;
             EXPECT_NEAR(pictureEnd(after), 15, 1e-6) << note;
         }},
        // The edit said to end after a shot loses what comes after it; said to start at one,
        // which of two things is meant is asked back.
        {"end the video after the city", nothing,
         [&](const Project& before, const Project& after, const std::string& note) {
             EXPECT_TRUE(of(after, asset(model, "photo.png").id).empty()) << note;
             EXPECT_EQ(pictures(after).size() + 1, pictures(before).size()) << "only the photo goes: " << note;
             EXPECT_NEAR(pictureEnd(after), 13, 1e-6) << "it ends where the city does: " << note;
         }},
        {"start the video at the beach", nothing,
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << note;
             EXPECT_TRUE(mentions(note, {"move the beach to the start"})) << note;
             EXPECT_TRUE(mentions(note, {"delete everything before the beach"})) << note;
             EXPECT_FALSE(mentions(note, {"local can't"})) << note;
         }},
        // "The text", "the words", with a title there and no captions, are that title.
        {"make the text last 4 seconds", titled,
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> texts = titlesOf(after);
             ASSERT_EQ(texts.size(), 1u) << note;
             EXPECT_NEAR(texts[0].duration, 4, 1e-6) << note;
             EXPECT_NEAR(pictureEnd(after), 16, 1e-6) << "the edit's length as it was: " << note;
             noCant(note);
         }},
        {"make the words stay up for 2 seconds", titled,
         [&](const Project& before, const Project& after, const std::string& note) {
             const std::vector<Clip> texts = titlesOf(after);
             ASSERT_EQ(texts.size(), 1u) << note;
             EXPECT_NEAR(texts[0].duration, 2, 1e-6) << note;
             EXPECT_EQ(pictures(after), pictures(before)) << "no shot cut for it: " << note;
         }},
        {"move the text to the top", titled,
         [&](const Project&, const Project& after, const std::string& note) {
             const std::vector<Clip> texts = titlesOf(after);
             ASSERT_EQ(texts.size(), 1u) << note;
             EXPECT_LT(texts[0].text.y, 0.3) << note;
             noCant(note);
         }},
        // Shots asked longer beside a calmer pace: the pace would cut the long photo down, so
        // nothing is cut, and the note says how long is missing.
        {"I want longer shots and a calmer pace", longPhoto, shotsAskedLonger},
        {"a calmer pace with longer clips please", longPhoto, shotsAskedLonger},
        // Longer asked with no amount is named back in words that read.
        {"I'd like longer clips", nothing, longerNamedBack("make the shots longer")},
        {"I'd like the video longer", nothing, longerNamedBack("make the video longer")},
        // Praise and "'d" in a wish frame it: only the change wished for is made.
        {"it would be great if the beach was a bit cooler", nothing, onlyGraded(beach, [](const Clip& c) {
             return kelvinOf(c) < 6500;
         })},
        {"it'd be better with the city in black and white", nothing, onlyGraded(city, [](const Clip& c) {
             return lookOf(c) == "Mono";
         })},
        {"I'd love the city in black and white", nothing, onlyGraded(city, [](const Clip& c) {
             return lookOf(c) == "Mono";
         })},
        // A change said with the shot told by its neighbour is that shot's own.
        {"make the beach warmer and the one after it cooler", nothing,
         [&](const Project&, const Project& after, const std::string& note) {
             for (const Clip& c : pictures(after))
                 EXPECT_EQ(kelvinOf(c) > 6500 ? 1 : kelvinOf(c) < 6500 ? -1 : 0,
                           c.assetID == beach ? 1 : c.assetID == city ? -1 : 0)
                     << "the beach warmer, the city after it cooler: " << note;
         }},
        // The shot told by its neighbour goes next to the other shot named; named as itself, it stays.
        {"move the shot after the beach before the talk", nothing, inOrder({city, talk, beach, photo})},
        {"swap the first and the last clip", nothing, inOrder({photo, beach, city, talk})},
        {"swap the first clip and the last clip", nothing, inOrder({photo, beach, city, talk})},
        {"move the shot after the beach before the city", nothing,
         [](const Project& before, const Project& after, const std::string& note) {
             EXPECT_EQ(after.clips, before.clips) << note;
             EXPECT_TRUE(mentions(note, {"the shot said to move"})) << note;
             EXPECT_FALSE(mentions(note, {"isn't in the edit"})) << note;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        model.mutate([&](Project& p) {
            layTalkBeachCityPhoto(model, p);
            p.audioTracks.mutateEach([](Track& t) { t.muted = false; });
            row.setUp(p);
        });
        askAndUndo(model, row.request, row.check);
        if (HasFatalFailure()) return;
    }
}

// A stretch typed with its unit once ("from 3 to 7 s", "between 3 and 7 seconds") is taken
// out or changed as that stretch, never read as a length for the whole edit; stills said one
// for all ("every photo", "each still") are the edit's stills, whatever their files are called.
TEST_F(LocalEverydayAsksEndToEnd, AStretchWithOneUnitAndEveryPhotoAreWhatWasTyped) {
    const QStringList files = madeMedia();
    for (const QString& f : files) ASSERT_FALSE(f.isEmpty());
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, files);
    const Uuid photo = asset(model, "photo.png").id, sunset = asset(model, "sunset.png").id;
    // talk 0–5, beach 5–9, city 9–13, photo 13–16, sunset 16–19.
    model.mutate([&](Project& p) {
        layTalkBeachCityPhoto(model, p);
        placeShot(p, asset(model, "sunset.png"), 16, 3);
    });
    const auto stillsOnly = [&](const Project&, const Project& after, const std::string& note) {
        for (const Clip& c : pictures(after)) {
            const bool still = c.assetID == photo || c.assetID == sunset;
            EXPECT_EQ(lookOf(c).has_value(), still) << "only the stills change: " << note;
        }
    };
    const auto stretchOut = [&](const Project& before, const Project& after, const std::string& note) {
        EXPECT_NEAR(pictureEnd(after), pictureEnd(before) - 4, 1.0 / 30 + 1e-6) << "four seconds out: " << note;
        EXPECT_EQ(pictures(after).size(), pictures(before).size()) << "the talk and the beach cut, none gone: " << note;
        double talkEnd = 0;
        for (const Clip& c : pictures(after))
            if (c.start < 1e-6) talkEnd = c.end();
        EXPECT_NEAR(talkEnd, 3, 1.0 / 30 + 1e-6) << "the first three seconds stay: " << note;
        for (const Clip& c : pictures(after)) EXPECT_EQ(c.speed, 1) << note;
    };
    using Check = std::function<void(const Project& before, const Project& after, const std::string& note)>;
    const std::vector<std::pair<const char*, Check>> rows{
        {"remove everything from 3 to 7 s", stretchOut},
        {"delete the bit between 3 and 7 seconds", stretchOut},
        {"make every photo black and white", stillsOnly},
        {"can you make each still black and white", stillsOnly},
    };
    for (const auto& [request, check] : rows) {
        SCOPED_TRACE(request);
        askAndUndo(model, request, check);
    }
}

}  // namespace
}  // namespace qf::test
