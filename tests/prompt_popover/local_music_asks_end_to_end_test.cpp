// Music requests through the one entry of the Local run, on an edit of real
// media (ffmpeg and espeak-ng) with a song the user laid under its first half
// at their own level, and two more songs in the library. Each request does
// what it says to the song it names and nothing else: a song added under the
// last shots leaves the shots under the first song as they were; a swap plays
// the new song where the old one played, at its level, the shots' sound as it
// was; a fade asked of the music fades that song; a song asked to start at a
// shot is the same song, moved there, and one asked to stop at a shot ends
// there; a song asked under the end lies there beside the first, the first
// said to belong at the end moves there, and another under the whole video
// lies under all of it, the first giving way; a song asked for by what its
// name says is that one. One undo takes each back.

#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "edit_reading.h"
#include "made_media.h"
#include "magic/local/music_bed.h"
#include "magic/local/road/local_magic.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalMusicAsksEndToEnd : public WindowPopoverFixture {
protected:
    LocalMusicAsksEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

    // The window opened on a workspace of its own with `files` imported.
    EditorModel& openWith(const QStringList& files) {
        Workspace& ws = makeWorkspace();
        showWindow(ws);
        EditorModel& model = ws.active();
        importAndOpen(model, files);
        return model;
    }

    // beach 0–5, city 5–10, photo 10–14, sunset 14–18, and the ten-second song.wav on A2 from
    // `from` for `length` seconds at −4 dB. Returns the song's library item.
    Uuid fourShotsOverTheSong(EditorModel& model, double from, double length) {
        const Uuid song = asset(model, "song.wav").id;
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            placeShot(p, asset(model, "beach.mp4"), 0, 5);
            placeShot(p, asset(model, "city.mp4"), 5, 5);
            placeShot(p, asset(model, "photo.png"), 10, 4);
            placeShot(p, asset(model, "sunset.png"), 14, 4);
            p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song,
                                   .start = from, .duration = length, .gainDB = -4});
        });
        return song;
    }

    // Every picture clip of `start` is in `after` as it was, and one undo brings back `start`.
    void expectPicturesKeptAndOneUndo(EditorModel& model, const Project& start, const Project& after,
                                      const std::string& note, const char* what) {
        for (const Clip& c : start.clips)
            if (c.kind != ClipKind::audio) {
                ASSERT_TRUE(after.clip(c.id)) << note;
                EXPECT_EQ(*after.clip(c.id), c) << what << ": " << note;
            }
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, start.clips) << "one undo takes it back";
    }
};

// A song made by ffmpeg from one sound expression, `seconds` long.
QString madeSong(const char* name, const char* expression, int seconds) {
    return MediaFixtures::shared().make(name, {"-f", "lavfi", "-i",
                                               QStringLiteral("aevalsrc=exprs='%1':s=44100:d=%2")
                                                   .arg(QLatin1String(expression))
                                                   .arg(seconds)});
}

// The shot's own sound: the audio clip of the file on the first audio track.
std::optional<Clip> soundOf(const Project& p, const Uuid& item) {
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::audio && c.linkID && c.assetID == item) return c;
    return std::nullopt;
}

std::vector<Clip> playsOf(const Project& p, const Uuid& item) {
    std::vector<Clip> out;
    for (const Clip& c : MusicBed::songs(p))
        if (c.assetID == item) out.push_back(c);
    std::sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

TEST_F(LocalMusicAsksEndToEnd, EachMusicRequestChangesOnlyTheSongItAsksOf) {
    // Two songs of twelve seconds: bells rung on every second, and a swung horn line.
    const QString bells = madeSong("evening-bells.wav", "0.5*sin(2*PI*880*t)*exp(-4*mod(t\\,1))", 12);
    const QString horns = madeSong("jazzy-horns.wav", "0.4*sin(2*PI*(220+110*floor(mod(t*3\\,4)))*t)", 12);
    ASSERT_FALSE(bells.isEmpty() || horns.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{bells, horns});
    const MediaAsset& talk = asset(model, "talk.mp4");
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    const Uuid song = asset(model, "song.wav").id, bell = asset(model, "evening-bells.wav").id,
               horn = asset(model, "jazzy-horns.wav").id;
    ASSERT_TRUE(heard(model, talk)) << "the talk's words are known before the music changes";
    // talk 0–5, beach 5–9, city 9–13, photo 13–16; song.wav under the talk and the beach
    // (0–9) at the user's −4 dB, every shot's own sound at its own level.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, talk, 0, 5);
        placeShot(p, asset(model, "beach.mp4"), 5, 4);
        placeShot(p, asset(model, "city.mp4"), 9, 4);
        placeShot(p, asset(model, "photo.png"), 13, 3);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 0,
                               .duration = 9, .gainDB = -4});
    });
    const Project start = model.project();

    struct Row {
        const char* request;
        // What the project holds after, checked beside "nothing else changed".
        std::function<void(const Project&, const std::string&)> holds;
        // The clips that may change: the songs, and these shots' own sound.
        std::vector<Uuid> mayChange;
    };
    const auto beachAndTalkAsTheyWere = [&](const Project& p, const std::string& note) {
        EXPECT_NEAR(soundOf(p, beach)->gainDB, 0, 1e-6) << "the beach under song.wav keeps its level: " << note;
        EXPECT_NEAR(soundOf(p, talk.id)->gainDB, 0, 1e-6) << note;
    };
    // Another song in song.wav's place: where it played, at its level, on its track.
    const auto swappedFor = [&](const Uuid& item) {
        return [&, item](const Project& p, const std::string& note) {
            EXPECT_TRUE(playsOf(p, song).empty()) << note;
            const auto laid = playsOf(p, item);
            ASSERT_FALSE(laid.empty()) << note;
            EXPECT_NEAR(laid.front().start, 0, 0.05) << "where song.wav played: " << note;
            EXPECT_NEAR(laid.back().end(), 9, 0.05) << note;
            EXPECT_NEAR(laid.front().gainDB, -4, 1e-6) << "at the level song.wav had: " << note;
            EXPECT_EQ(laid.front().trackID, start.audioTracks[1].id) << note;
            beachAndTalkAsTheyWere(p, note);
        };
    };
    const std::vector<Row> rows{
        {"add the evening bells under the last two shots",
         [&](const Project& p, const std::string& note) {
             const auto laid = playsOf(p, bell);
             ASSERT_FALSE(laid.empty()) << note;
             EXPECT_NEAR(laid.front().start, 9, 0.05) << note;
             EXPECT_LE(laid.back().end(), 16 + 0.05) << note;
             EXPECT_NE(laid.front().trackID, start.audioTracks[1].id) << "a track of its own: " << note;
             beachAndTalkAsTheyWere(p, note);
             EXPECT_EQ(note.find("beach"), std::string::npos) << "the note names no shot it left: " << note;
             ASSERT_EQ(playsOf(p, song).size(), 1u) << note;
             EXPECT_EQ(playsOf(p, song).front(), playsOf(start, song).front()) << "song.wav as it was: " << note;
             EXPECT_EQ(p.audioTracks[1], start.audioTracks[1]) << "its track ducks as it did: " << note;
         },
         {city}},
        {"swap the song for the evening bells", swappedFor(bell), {}},
        // The song taken out and another put in its place, said in two clauses, is the same swap:
        // never the new one laid under the whole edit with the shots' own sound turned down.
        {"take out the song and put the evening bells in its place", swappedFor(bell), {}},
        {"get rid of the music, play the jazzy horns where it was", swappedFor(horn), {}},
        {"remove the song and use the evening bells instead", swappedFor(bell), {}},
        {"fade the music out at the end",
         [&](const Project& p, const std::string& note) {
             const auto plays = playsOf(p, song);
             ASSERT_EQ(plays.size(), 1u) << note;
             EXPECT_NEAR(plays.front().fadeOut, 3, 1e-6) << note;
             EXPECT_NEAR(plays.front().start, 0, 1e-6) << note;
             EXPECT_NEAR(plays.front().duration, 9, 1e-6) << note;
             EXPECT_EQ(p.audioTracks, start.audioTracks) << "no ducking added: " << note;
         },
         {}},
        {"the music just cuts off abruptly",
         [&](const Project& p, const std::string& note) {
             const auto plays = playsOf(p, song);
             ASSERT_EQ(plays.size(), 1u) << note;
             EXPECT_GT(plays.front().fadeOut, 1) << note;
             EXPECT_EQ(p.audioTracks, start.audioTracks) << note;
         },
         {}},
        {"start the music when the city comes on instead",
         [&](const Project& p, const std::string& note) {
             EXPECT_TRUE(playsOf(p, bell).empty() && playsOf(p, horn).empty()) << "the same song: " << note;
             const auto plays = playsOf(p, song);
             ASSERT_FALSE(plays.empty()) << note;
             EXPECT_NEAR(plays.front().start, 9, 0.05) << note;
             EXPECT_NEAR(plays.front().sourceStart, 0, 1e-6) << "from its own start: " << note;
             EXPECT_LE(plays.back().end(), 16 + 0.05) << "ending with the picture: " << note;
             EXPECT_NEAR(plays.front().gainDB, -4, 1e-6) << "at its level: " << note;
             beachAndTalkAsTheyWere(p, note);
             EXPECT_NEAR(soundOf(p, city)->gainDB, 0, 1e-6) << "no shot lowered where none was: " << note;
         },
         {}},
        {"stop the music when the beach comes on",
         [&](const Project& p, const std::string& note) {
             const auto plays = playsOf(p, song);
             ASSERT_EQ(plays.size(), 1u) << "still in the edit: " << note;
             EXPECT_NEAR(plays.front().start, 0, 1e-6) << note;
             EXPECT_NEAR(plays.front().end(), 5, 0.05) << "ending where the beach comes on: " << note;
             EXPECT_GT(plays.front().fadeOut, 0.3) << "fading out there: " << note;
             EXPECT_NEAR(plays.front().gainDB, -4, 1e-6) << note;
             beachAndTalkAsTheyWere(p, note);
         },
         {}},
        {"the music should stop at 0:07",
         [&](const Project& p, const std::string& note) {
             const auto plays = playsOf(p, song);
             ASSERT_EQ(plays.size(), 1u) << "still in the edit: " << note;
             EXPECT_NEAR(plays.front().start, 0, 1e-6) << note;
             EXPECT_NEAR(plays.front().end(), 7, 0.05) << "ending at 7 seconds of the edit: " << note;
             EXPECT_GT(plays.front().fadeOut, 0.3) << "fading out there: " << note;
             EXPECT_NEAR(plays.front().gainDB, -4, 1e-6) << note;
             EXPECT_NE(note.find("7.0s"), std::string::npos) << note;
             beachAndTalkAsTheyWere(p, note);
         },
         {}},
        // A song asked under the end of the edit lies there, beside the one under its start.
        {"put the evening bells under the end of the video",
         [&](const Project& p, const std::string& note) {
             const auto laid = playsOf(p, bell);
             ASSERT_FALSE(laid.empty()) << note;
             EXPECT_GE(laid.front().start, 9 - 0.05) << "after song.wav, under the end: " << note;
             EXPECT_NEAR(laid.back().end(), 16, 0.05) << note;
             ASSERT_EQ(playsOf(p, song).size(), 1u) << note;
             EXPECT_EQ(playsOf(p, song).front(), playsOf(start, song).front()) << "song.wav as it was: " << note;
             EXPECT_EQ(note.find("Swapped"), std::string::npos) << note;
             beachAndTalkAsTheyWere(p, note);
         },
         {city}},
        // Shots asked that song.wav plays under only some of: the new song takes the room it leaves.
        {"put the evening bells under the last three shots",
         [&](const Project& p, const std::string& note) {
             const auto laid = playsOf(p, bell);
             ASSERT_FALSE(laid.empty()) << note;
             EXPECT_NEAR(laid.front().start, 9, 0.05) << "where song.wav stops: " << note;
             EXPECT_NEAR(laid.back().end(), 16, 0.05) << note;
             ASSERT_EQ(playsOf(p, song).size(), 1u) << note;
             EXPECT_EQ(playsOf(p, song).front(), playsOf(start, song).front()) << "song.wav as it was: " << note;
             EXPECT_NE(note.find("where no other song plays"), std::string::npos) << note;
             beachAndTalkAsTheyWere(p, note);
         },
         {city}},
        // The song there, said to belong at the other end, is moved there whole.
        {"the music should be under the ending, not the start",
         [&](const Project& p, const std::string& note) {
             EXPECT_TRUE(playsOf(p, bell).empty() && playsOf(p, horn).empty()) << "the same song: " << note;
             const auto plays = playsOf(p, song);
             ASSERT_FALSE(plays.empty()) << note;
             EXPECT_GE(plays.front().start, 9 - 0.05) << "off the start: " << note;
             EXPECT_NEAR(plays.back().end(), 16, 0.05) << "under the ending: " << note;
             EXPECT_NEAR(plays.front().gainDB, -4, 1e-6) << "at its level: " << note;
             EXPECT_EQ(note.find("can't"), std::string::npos) << note;
             beachAndTalkAsTheyWere(p, note);
         },
         {city}},
        // Another song under the whole video lies under all of it; the one under part gives way.
        {"Put the jazzy horns under the whole video.",
         [&](const Project& p, const std::string& note) {
             EXPECT_TRUE(playsOf(p, song).empty()) << "song.wav gave way: " << note;
             const auto laid = playsOf(p, horn);
             ASSERT_FALSE(laid.empty()) << note;
             EXPECT_NEAR(laid.front().start, 0, 0.05) << note;
             EXPECT_GE(laid.back().end(), 12 - 0.05) << "on past where song.wav stopped: " << note;
             EXPECT_NE(note.find("in place of song,"), std::string::npos) << "the note says so: " << note;
             EXPECT_NEAR(soundOf(p, talk.id)->gainDB, 0, 1e-6) << "the voice keeps its level: " << note;
         },
         {beach, city}},
        // The song's end moved by an amount: the same song from where it began, at its level.
        {"end the music 2 seconds earlier",
         [&](const Project& p, const std::string& note) {
             const auto plays = playsOf(p, song);
             ASSERT_FALSE(plays.empty()) << note;
             EXPECT_NEAR(plays.front().start, 0, 1e-6) << note;
             EXPECT_NEAR(plays.back().end(), 7, 0.05) << note;
             EXPECT_NEAR(plays.front().gainDB, -4, 1e-6) << note;
             EXPECT_TRUE(playsOf(p, bell).empty() && playsOf(p, horn).empty()) << "no other song: " << note;
         },
         {}},
        // A song asked for at the end lies under the end, never under the whole edit, and the
        // song there stays as it was.
        {"add some calm song at the end",
         [&](const Project& p, const std::string& note) {
             std::vector<Clip> laid = playsOf(p, bell);
             for (const Clip& c : playsOf(p, horn)) laid.push_back(c);
             ASSERT_FALSE(laid.empty()) << note;
             for (const Clip& c : laid) {
                 EXPECT_GE(c.start, 9 - 0.05) << "under the end only: " << note;
                 EXPECT_LE(c.end(), 16 + 0.05) << note;
             }
             ASSERT_EQ(playsOf(p, song).size(), 1u) << note;
             EXPECT_EQ(playsOf(p, song).front(), playsOf(start, song).front()) << "song.wav as it was: " << note;
             beachAndTalkAsTheyWere(p, note);
         },
         {city}},
        // The song said to cover the voice goes down where she talks; her voice keeps its level.
        {"the music is drowning out the lady in the talk, bring it down",
         [&](const Project& p, const std::string& note) {
             const auto plays = playsOf(p, song);
             ASSERT_FALSE(plays.empty()) << note;
             for (const Clip& c : plays) {
                 if (c.start < 5 - 0.05) {
                     EXPECT_LE(c.gainDB, -4 - 3) << "lower under the talk: " << note;
                 }
                 if (c.end() > 5 + 0.05) {
                     EXPECT_NEAR(c.gainDB, -4, 1e-6) << "as it was under the beach: " << note;
                 }
             }
             EXPECT_NEAR(plays.front().start, 0, 1e-6) << note;
             EXPECT_NEAR(plays.back().end(), 9, 0.05) << note;
             EXPECT_TRUE(playsOf(p, bell).empty() && playsOf(p, horn).empty()) << "no other song: " << note;
         },
         {}},
        {"swap the song for something jazzier",
         [&](const Project& p, const std::string& note) {
             const auto laid = playsOf(p, horn);
             ASSERT_FALSE(laid.empty()) << "the song whose name says it: " << note;
             EXPECT_NE(note.find("jazzy-horns"), std::string::npos) << note;
             beachAndTalkAsTheyWere(p, note);
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        ASSERT_FALSE(after == start) << note;
        row.holds(after, note);
        // Every picture, and every shot's own sound not named as one that may change, as it was.
        for (const Clip& c : start.clips) {
            if (c.kind == ClipKind::audio && !c.linkID) continue;
            if (c.kind == ClipKind::audio && c.assetID &&
                std::find(row.mayChange.begin(), row.mayChange.end(), *c.assetID) != row.mayChange.end())
                continue;
            const auto now = after.clip(c.id);
            ASSERT_TRUE(now) << note;
            EXPECT_EQ(*now, c) << note;
        }
        EXPECT_EQ(model.history().undoStack().size(), steps + 1) << "one undo step: " << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, start.clips) << "one undo takes it back";
        EXPECT_EQ(model.project().audioTracks, start.audioTracks) << "one undo takes it back";
    }
}

// The music asked to stop at the end of the edit stays in it: a song playing on past the last
// shot ends with it, fading out there; one ending there already fades out at its end; one
// that stops sooner is left as it is, and the note says where it stops.
TEST_F(LocalMusicAsksEndToEnd, TheMusicStoppedAtTheEndEndsWithTheEdit) {
    EditorModel& model = openWith(madeMedia());
    const Uuid song = asset(model, "song.wav").id;
    struct Row {
        double songLength;  // from the start of the edit, which ends at 9 seconds
        double endsAt;      // where the song ends after
        bool changes;
        const char* said;   // in the note
    };
    const std::vector<Row> rows{
        {10, 9, true, "9.0s"},
        {9, 9, true, "Faded the music"},
        {6, 6, false, "already stops at 6.0s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.songLength);
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            placeShot(p, asset(model, "beach.mp4"), 0, 4);
            placeShot(p, asset(model, "city.mp4"), 4, 5);
            p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song,
                                   .start = 0, .duration = row.songLength, .gainDB = -4});
        });
        const Project start = model.project();
        const std::string note = ask(model, "stop the music at the end");
        const Project after = model.project();
        const auto plays = playsOf(after, song);
        ASSERT_EQ(plays.size(), 1u) << "the song stays in the edit: " << note;
        EXPECT_NEAR(plays.front().start, 0, 1e-6) << note;
        EXPECT_NEAR(plays.back().end(), row.endsAt, 0.05) << note;
        EXPECT_NEAR(plays.front().gainDB, -4, 1e-6) << note;
        if (row.changes) {
            EXPECT_GE(plays.back().fadeOut, 1 - 1e-6) << "fading out where it ends: " << note;
        }
        EXPECT_EQ(after == start, !row.changes) << note;
        EXPECT_NE(note.find(row.said), std::string::npos) << note;
        for (const Clip& c : start.clips) {
            if (c.kind == ClipKind::audio && !c.linkID) continue;
            ASSERT_TRUE(after.clip(c.id)) << note;
            EXPECT_EQ(*after.clip(c.id), c) << "every shot as it was: " << note;
        }
    }
}

// A fade of the music asked beside other changes is named with them, and the note never says
// the rest stayed as it was: each change asked is there after the run.
TEST_F(LocalMusicAsksEndToEnd, AFadeBesideOtherChangesIsNamedWithThem) {
    EditorModel& model = openWith(madeMedia());
    const Uuid song = asset(model, "song.wav").id;
    struct Row {
        const char* request;
        const char* other;  // what the note says of the other change
    };
    const std::vector<Row> rows{
        {"make it black and white and fade the music out at the end", "Mono"},
        {"fade out the music and add a title saying Bye", "\u201cBye\u201d"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            placeShot(p, asset(model, "beach.mp4"), 0, 4);
            placeShot(p, asset(model, "city.mp4"), 4, 5);
            p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song,
                                   .start = 0, .duration = 9});
        });
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_NE(note.find("Faded the music"), std::string::npos) << note;
        EXPECT_NE(note.find(row.other), std::string::npos) << note;
        EXPECT_EQ(note.find("nothing else"), std::string::npos) << note;
        const auto plays = playsOf(after, song);
        ASSERT_FALSE(plays.empty()) << note;
        EXPECT_GE(plays.back().fadeOut, 1 - 1e-6) << note;
        bool other = false;
        for (const Clip& c : after.clips)
            other = other || (c.kind == ClipKind::text && c.text.string == "Bye") || (c.grade && c.grade->look);
        EXPECT_TRUE(other) << "the other change is made: " << note;
    }
}

// Shots a song lowered come back to their own level once no song plays under them: the song
// taken out, ended sooner, moved off them, or swapped for one that stops before them. Shots
// a song still plays under stay down, a shot the user set a level on keeps it, and the note
// names the shots that came back up.
TEST_F(LocalMusicAsksEndToEnd, ShotsASongLoweredComeBackWhenItNoLongerPlaysUnderThem) {
    const QString drone = madeSong("long-drone.wav", "0.3*sin(2*PI*110*t)+0.2*sin(2*PI*165*t)", 16);
    const QString chime = madeSong("short-chime.wav", "0.4*sin(2*PI*1320*t)*exp(-3*mod(t\\,2))", 8);
    ASSERT_FALSE(drone.isEmpty() || chime.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{drone, chime});
    const Uuid droneID = asset(model, "long-drone.wav").id, chimeID = asset(model, "short-chime.wav").id;
    // beach 0–5, city 5–10, beach again 10–14; the drone under all of it with the shots'
    // sound down at the bed's level, but the second beach, which the user set to −7 dB.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "beach.mp4"), 0, 5);
        placeShot(p, asset(model, "city.mp4"), 5, 5);
        placeShot(p, asset(model, "beach.mp4"), 10, 4);
        p.clips.mutateWhere([](const Clip& c) { return c.kind == ClipKind::audio; },
                            [](Clip& c) { c.gainDB = c.start > 9 ? -7 : MusicBed::kBesideDuck; });
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = droneID,
                               .start = 0, .duration = 14, .fadeOut = 1, .gainDB = -2});
    });
    const Project start = model.project();
    const auto levels = [](const Project& p) {
        std::vector<double> out;
        std::vector<Clip> sound;
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::audio && c.linkID) sound.push_back(c);
        std::sort(sound.begin(), sound.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        for (const Clip& c : sound) out.push_back(std::round(c.gainDB * 10) / 10);
        return out;
    };
    struct Row {
        const char* request;
        std::vector<double> levels;  // beach, city, the second beach after
        const char* back;            // what the note says came back up
        Uuid song;                   // the song under the edit after, none when gone
        double from, to;             // where it plays after
    };
    const std::vector<Row> rows{
        {"take the music out", {0, 0, -7}, "own sound back up", {}, 0, 0},
        {"the music should stop at 0:05", {-16, 0, -7}, "The own sound of city is back", droneID, 0, 5},
        {"start the music when the city comes on instead", {0, -16, -7}, "The own sound of beach is back", droneID, 5,
         14},
        {"swap the drone for the short chime and only play it once", {-16, 0, -7}, "The own sound of city is back",
         chimeID, 0, 8},
        // Still under the song: every level as it was.
        {"turn the music down a bit", {-16, -16, -7}, "", droneID, 0, 14},
        // The song too loud over a shot, then "it": the song there; the shot's own sound stays.
        {"the music is too loud over the city, turn it down a bit", {-16, -16, -7}, "", droneID, 0, 14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_EQ(levels(after), row.levels) << note;
        if (*row.back) {
            EXPECT_NE(note.find(row.back), std::string::npos) << note;
        } else {
            EXPECT_EQ(note.find("back at its own level"), std::string::npos) << note;
        }
        const auto plays = MusicBed::songs(after);
        if (row.song.isNil()) {
            EXPECT_TRUE(plays.empty()) << note;
        } else {
            ASSERT_FALSE(plays.empty()) << note;
            double from = 1e9, to = 0;
            for (const Clip& c : plays) {
                EXPECT_EQ(c.assetID, row.song) << note;
                from = std::min(from, c.start);
                to = std::max(to, c.end());
            }
            EXPECT_NEAR(from, row.from, 0.05) << note;
            EXPECT_NEAR(to, row.to, 0.05) << note;
        }
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}

// The music taken out under some shots goes from there only: the song plays on either side
// of them from the same moments of it, fading out and back in at the cut, those shots' own
// sound comes back up, and the rest stays as it was. Asked to stop where a shot starts, it
// ends there. The note says where the music went and where it still plays.
TEST_F(LocalMusicAsksEndToEnd, TheMusicTakenOutUnderSomeShotsGoesFromThereOnly) {
    const QString drone = madeSong("long-drone.wav", "0.3*sin(2*PI*110*t)+0.2*sin(2*PI*165*t)", 16);
    ASSERT_FALSE(drone.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{drone});
    const Uuid droneID = asset(model, "long-drone.wav").id;
    // beach 0–5, city 5–10, beach again 10–14; the drone under all of it, the shots' own
    // sound down at the bed's level but the second beach's, which the user set to −7 dB.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "beach.mp4"), 0, 5);
        placeShot(p, asset(model, "city.mp4"), 5, 5);
        placeShot(p, asset(model, "beach.mp4"), 10, 4);
        p.clips.mutateWhere([](const Clip& c) { return c.kind == ClipKind::audio; },
                            [](Clip& c) { c.gainDB = c.start > 9 ? -7 : MusicBed::kBesideDuck; });
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = droneID,
                               .start = 0, .duration = 14, .fadeOut = 1, .gainDB = -2});
    });
    const Project start = model.project();
    const auto levels = [](const Project& p) {
        std::vector<double> out;
        std::vector<Clip> sound;
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::audio && c.linkID) sound.push_back(c);
        std::sort(sound.begin(), sound.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        for (const Clip& c : sound) out.push_back(std::round(c.gainDB * 10) / 10);
        return out;
    };
    using Stretch = std::pair<double, double>;
    struct Row {
        const char* request;
        std::vector<double> levels;  // beach, city, the second beach after
        std::vector<Stretch> plays;  // where the drone plays after
        const char* said;            // in the note
    };
    const std::vector<Row> rows{
        {"no music on the first shot please", {0, -16, -7}, {{5, 14}}, "out from 0.0s to 5.0s"},
        {"turn the music off during the city, I want to hear the street", {-16, 0, -7}, {{0, 5}, {10, 14}},
         "out from 5.0s to 10.0s"},
        {"take the music off the last shot", {-16, -16, -7}, {{0, 10}}, "out from 10.0s to 14.0s"},
        {"I don't want any music under the city", {-16, 0, -7}, {{0, 5}, {10, 14}}, "out from 5.0s to 10.0s"},
        {"no music from the city onwards", {-16, 0, -7}, {{0, 5}}, "out from 5.0s to 14.0s"},
        {"the music should stop when the city starts", {-16, 0, -7}, {{0, 5}}, "5.0s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_EQ(levels(after), row.levels) << note;
        std::vector<Clip> plays = MusicBed::songs(after);
        std::sort(plays.begin(), plays.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        std::vector<Stretch> where;
        for (const Clip& c : plays) {
            EXPECT_EQ(c.assetID, droneID) << note;
            EXPECT_NEAR(c.gainDB, -2, 1e-6) << "at the level it had: " << note;
            // Each piece plays the moments of the song it played there before.
            EXPECT_NEAR(c.sourceStart, c.start, 0.05) << note;
            if (!where.empty() && std::abs(where.back().second - c.start) < 0.05) where.back().second = c.end();
            else where.emplace_back(c.start, c.end());
        }
        ASSERT_EQ(where.size(), row.plays.size()) << note;
        for (std::size_t i = 0; i < where.size(); ++i) {
            EXPECT_NEAR(where[i].first, row.plays[i].first, 0.05) << note;
            EXPECT_NEAR(where[i].second, row.plays[i].second, 0.05) << note;
        }
        // Where it was cut it fades out, and in where it comes back.
        for (const Clip& c : plays) {
            if (c.end() < 14 - 0.05) {
                EXPECT_GE(c.fadeOut, 0.5) << note;
            }
            if (c.start > 0.05) {
                EXPECT_GE(c.fadeIn, 0.5) << note;
            }
        }
        EXPECT_NE(note.find(row.said), std::string::npos) << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}

// The music said too loud or too quiet under some shots changes the song there only, however
// the shots are said ("under the beach and the city is too loud, bring it down"): never a
// shot's own sound, never another song laid.
TEST_F(LocalMusicAsksEndToEnd, TheMusicSaidTooLoudUnderSomeShotsChangesTheSongThereOnly) {
    const QString drone = madeSong("long-drone.wav", "0.3*sin(2*PI*110*t)+0.2*sin(2*PI*165*t)", 16);
    ASSERT_FALSE(drone.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{drone});
    const Uuid droneID = asset(model, "long-drone.wav").id;
    // talk 0–5, beach 5–9, city 9–13; the drone under all of it at −2 dB.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = placeShot(p, asset(model, "talk.mp4"), 0, 5);
        at = placeShot(p, asset(model, "beach.mp4"), at, 4);
        placeShot(p, asset(model, "city.mp4"), at, 4);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = droneID,
                               .start = 0, .duration = 13, .fadeOut = 1, .gainDB = -2});
    });
    const Project start = model.project();
    const auto levelAt = [&](const Project& p, double t) {
        for (const Clip& c : MusicBed::songs(p))
            if (c.start <= t && t < c.end()) return c.gainDB;
        return -99.0;
    };
    struct Row {
        const char* request;
        double talk, beach, city;  // the drone's level under each after
    };
    const std::vector<Row> rows{
        {"the music under the beach and the city is too loud, bring it down", -2, -8, -8},
        {"the music under the beach and city shots is too loud", -2, -8, -8},
        {"the song during the city is too quiet", -2, -2, 4},
        {"lower the music a bit during the beach", -2, -5, -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_NEAR(levelAt(after, 2), row.talk, 1e-6) << note;
        EXPECT_NEAR(levelAt(after, 7), row.beach, 1e-6) << note;
        EXPECT_NEAR(levelAt(after, 11), row.city, 1e-6) << note;
        for (const Clip& c : MusicBed::songs(after)) EXPECT_EQ(c.assetID, droneID) << "no other song: " << note;
        for (const Clip& c : start.clips)
            if (c.kind == ClipKind::audio && c.linkID) {
                ASSERT_TRUE(after.clip(c.id)) << note;
                EXPECT_NEAR(after.clip(c.id)->gainDB, c.gainDB, 1e-6) << "the shots' own sound: " << note;
            }
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}

// A song asked for by how it sounds is the one whose name says what plays it, laid under
// the shot asked only: "oompah" the tuba polka, "plinky" the pizzicato, "folky" the fiddle
// reel, "japanese" the koto.
TEST_F(LocalMusicAsksEndToEnd, ASongAskedForByHowItSoundsIsTheOneNamedForWhatPlaysIt) {
    const QString tuba = madeSong("tuba-polka.wav", "0.5*sin(2*PI*(58+29*mod(floor(t*4)\\,2))*t)", 12);
    const QString pizz = madeSong("pizzicato-strings.wav", "0.4*sin(2*PI*660*t)*exp(-12*mod(t\\,0.5))", 12);
    const QString fiddle = madeSong("fiddle-reel.wav", "0.4*sin(2*PI*(587+98*mod(floor(t*8)\\,3))*t)", 12);
    const QString koto = madeSong("koto-garden.wav", "0.4*sin(2*PI*392*t)*exp(-5*mod(t\\,0.75))", 12);
    const QString beat = madeSong("hiphop-beat.wav", "0.6*sin(2*PI*55*t)*exp(-20*mod(t\\,0.35))", 12);
    ASSERT_FALSE(tuba.isEmpty() || pizz.isEmpty() || fiddle.isEmpty() || koto.isEmpty() || beat.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{tuba, pizz, fiddle, koto, beat});
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "beach.mp4"), 0, 5);
        placeShot(p, asset(model, "city.mp4"), 5, 5);
    });
    const Project start = model.project();
    struct Row {
        const char* request;
        const char* song;
        double from, to;
    };
    const std::vector<Row> rows{
        {"add something oompah-ish under the city", "tuba-polka.wav", 5, 10},
        {"put some plinky music under the beach", "pizzicato-strings.wav", 0, 5},
        // A kind of music, or where it comes from, is what plays it; the shots said after
        // "under" or "during" are where it goes, never shots to add.
        {"add something lively and folky under the beach and the city", "fiddle-reel.wav", 0, 10},
        {"play something japanese during the city", "koto-garden.wav", 5, 10},
        // A kind of music a name says feels as that kind does: a beat is upbeat.
        {"put something upbeat under the beach and the city", "hiphop-beat.wav", 0, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto plays = MusicBed::songs(after);
        ASSERT_FALSE(plays.empty()) << note;
        for (const Clip& c : plays) EXPECT_EQ(c.assetID, asset(model, row.song).id) << note;
        EXPECT_NEAR(plays.front().start, row.from, 0.05) << note;
        EXPECT_LE(plays.back().end(), row.to + 0.05) << note;
        const std::string name(row.song, std::string_view(row.song).find('.'));
        EXPECT_NE(note.find(name), std::string::npos) << "the note names it: " << note;
        EXPECT_EQ(note.find("can't"), std::string::npos) << note;
        const auto pictures = [](const Project& p) {
            return std::count_if(p.clips.begin(), p.clips.end(), [](const Clip& c) { return c.kind != ClipKind::audio; });
        };
        EXPECT_EQ(pictures(after), pictures(start))
            << "no shot added: " << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}

// A song described by how it should feel, its words parted by commas or "and" ("gentle,
// sleepy music", "slower and more solemn, like an organ"), is a song: the one whose name
// says it, laid where asked or in place of the one playing, never a pace that slows the
// shots. What plays it, said, chooses before a feel; the song going is never the one chosen.
TEST_F(LocalMusicAsksEndToEnd, ASongDescribedInSeveralWordsIsLaidAndNoShotChanges) {
    const QString lullaby = madeSong("music-box-lullaby.wav", "0.2*sin(2*PI*1320*t)*exp(-3*mod(t\\,1.5))", 14);
    const QString organ = madeSong("organ-hymn.wav", "0.2*sin(2*PI*262*t)+0.15*sin(2*PI*330*t)", 14);
    const QString banjo = madeSong("banjo-hoedown.wav", "0.5*sin(2*PI*440*t)*exp(-20*mod(t\\,0.125))", 14);
    ASSERT_FALSE(lullaby.isEmpty() || organ.isEmpty() || banjo.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{lullaby, organ, banjo});
    // beach 0–5, city 5–10, photo 10–13; the banjo under the beach.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "beach.mp4"), 0, 5);
        placeShot(p, asset(model, "city.mp4"), 5, 5);
        placeShot(p, asset(model, "photo.png"), 10, 3);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio,
                               .assetID = asset(model, "banjo-hoedown.wav").id, .start = 0, .duration = 5});
    });
    const Project start = model.project();
    struct Row {
        const char* request;
        const char* song;
        double from, to;
        bool banjoStays;
    };
    const std::vector<Row> rows{
        {"add some gentle, sleepy music under the city", "music-box-lullaby.wav", 5, 10, true},
        {"put a soft, soothing song under the photo", "music-box-lullaby.wav", 10, 13, true},
        {"change the music to something slower and more solemn, like an organ", "organ-hymn.wav", 0, 5, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        std::vector<Clip> laid;
        for (const Clip& c : MusicBed::songs(after))
            if (c.assetID == asset(model, row.song).id) laid.push_back(c);
        ASSERT_FALSE(laid.empty()) << note;
        EXPECT_NEAR(laid.front().start, row.from, 0.05) << note;
        EXPECT_LE(laid.back().end(), row.to + 0.05) << note;
        const auto plays = MusicBed::songs(after);
        const bool banjoPlays = std::any_of(plays.begin(), plays.end(), [&](const Clip& c) {
            return c.assetID == asset(model, "banjo-hoedown.wav").id;
        });
        EXPECT_EQ(banjoPlays, row.banjoStays) << note;
        const std::string name(row.song, std::string_view(row.song).find('.'));
        EXPECT_NE(note.find(name), std::string::npos) << "the note names it: " << note;
        EXPECT_EQ(note.find("can't"), std::string::npos) << note;
        // A word of its feel chose the song; none of level was said, so it plays at its usual level.
        EXPECT_GT(laid.front().gainDB, MusicBed::kQuietGain + 1) << "not laid quiet: " << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was, at its speed");
    }
}

// The song moved by an amount plays that much sooner or later, the same song at its level and
// its length, held inside the edit; the pictures as they were, and the note says where it
// now plays.
TEST_F(LocalMusicAsksEndToEnd, ASongMovedByAnAmountPlaysThereAtItsLevel) {
    EditorModel& model = openWith(madeMedia());
    const Uuid song = asset(model, "song.wav").id;
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "beach.mp4"), 0, 5);
        placeShot(p, asset(model, "city.mp4"), 5, 5);
        placeShot(p, asset(model, "photo.png"), 10, 3);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 3,
                               .duration = 6, .gainDB = -4});
    });
    const Project start = model.project();
    struct Row {
        const char* request;
        double from, to, gainDB;
    };
    const std::vector<Row> rows{
        {"start the music 2 seconds earlier", 1, 7, -4},
        {"push the song back 3 s", 6, 12, -4},
        {"bring the music in 5 seconds sooner", 0, 6, -4},
        {"turn the music down a touch and start it one second earlier", 2, 8, -7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto plays = playsOf(after, song);
        ASSERT_FALSE(plays.empty()) << note;
        EXPECT_NEAR(plays.front().start, row.from, 0.05) << note;
        EXPECT_NEAR(plays.back().end(), row.to, 0.05) << note;
        EXPECT_NEAR(plays.front().gainDB, row.gainDB, 1e-6) << "at its level: " << note;
        EXPECT_NE(note.find(QString::number(row.from, 'f', 1).toStdString() + "s"), std::string::npos)
            << "the note says where: " << note;
        EXPECT_EQ(note.find("can't"), std::string::npos) << note;
        const auto pictures = [](const Project& p) {
            return std::count_if(p.clips.begin(), p.clips.end(), [](const Clip& c) { return c.kind != ClipKind::audio; });
        };
        EXPECT_EQ(pictures(after), pictures(start))
            << "no shot added: " << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}

// A song that stops at its own end before the edit does, asked to play on (to the end, twice,
// longer) or said to end too early, plays again from its own start up to there, at its level;
// a complaint of its end beside its level asked does both. Asked for where it already plays,
// nothing changes and the note says so.
TEST_F(LocalMusicAsksEndToEnd, ASongThatEndsBeforeTheEditPlaysOnWhenAsked) {
    EditorModel& model = openWith(madeMedia());
    // The ten-second song.wav plays 0–10.
    const Uuid song = fourShotsOverTheSong(model, 0, 10);
    const Project start = model.project();
    struct Row {
        const char* request;
        double to;
        bool quieter = false;
    };
    const std::vector<Row> rows{
        {"let the music play till the end", 18},
        {"keep the song going to the end", 18},
        {"play the music twice", 18},
        {"let the music run 3 seconds longer", 13},
        {"the music ends too early", 18},
        {"the song is too short", 18},
        {"the song stops before the video does", 18},
        {"the music runs out before the end", 18},
        {"the music stops too soon, and turn it down a little", 18, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto plays = playsOf(after, song);
        ASSERT_EQ(plays.size(), 2u) << note;
        EXPECT_NEAR(plays.front().start, 0, 0.05) << note;
        EXPECT_NEAR(plays.front().end(), 10, 0.05) << "its first play whole: " << note;
        EXPECT_NEAR(plays.back().sourceStart, 0, 1e-6) << "again from its own start: " << note;
        EXPECT_NEAR(plays.back().end(), row.to, 0.05) << note;
        for (const Clip& play : plays) {
            if (row.quieter) {
                EXPECT_LT(play.gainDB, -4.5) << "turned down too: " << note;
            } else {
                EXPECT_NEAR(play.gainDB, -4, 1e-6) << "at its level: " << note;
            }
        }
        EXPECT_NE(note.find(QString::number(row.to, 'f', 1).toStdString() + "s"), std::string::npos)
            << "the note says to where: " << note;
        for (const char* wrong : {"already", "can't", "Faded"}) EXPECT_EQ(note.find(wrong), std::string::npos) << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
    // "…, use a longer one": a longer song wished for beside it is no longer edit; it is named
    // back in the words said, and the song still plays on.
    for (const char* request : {"the song is too short, use a longer one", "this music is too short, find a longer track",
                                "the song ends too soon, use another one that's longer"}) {
        SCOPED_TRACE(request);
        const std::string note = ask(model, request);
        const Project after = model.project();
        const auto plays = playsOf(after, song);
        ASSERT_EQ(plays.size(), 2u) << note;
        EXPECT_NEAR(plays.back().end(), 18, 0.05) << note;
        EXPECT_EQ(note.find("without knowing"), std::string::npos) << note;
        EXPECT_EQ(note.find("make it"), std::string::npos) << note;
        EXPECT_NE(note.find("longer"), std::string::npos) << "what was not done is named back: " << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
    for (const char* request : {"play the music once", "the music ends too abruptly"}) {
        SCOPED_TRACE(request);
        const std::string note = ask(model, request);
        const auto plays = playsOf(model.project(), song);
        ASSERT_FALSE(plays.empty()) << note;
        EXPECT_NEAR(plays.back().end(), 10, 0.05) << "it still ends at its own end: " << note;
        if (model.project().clips != start.clips) {
            model.history().undo();
            processEvents();
        }
    }
}

// A song asked to start at a shot moves whole: it keeps the length it played for, its end
// moving with its start, cut only where the edit ends (and the note says so). A shot said to
// be where it no longer starts ("instead of the beach", "not the beach") is no end of where it
// plays. Said to run to the end or under shots named, it plays there instead.
TEST_F(LocalMusicAsksEndToEnd, ASongAskedToStartAtAShotMovesWholeKeepingItsLength) {
    EditorModel& model = openWith(madeMedia());
    // The ten-second song.wav plays 0–5.
    const Uuid song = fourShotsOverTheSong(model, 0, 5);
    const Project start = model.project();
    struct Row {
        const char* request;
        double from;
        // Where it ends, or, with `toAtLeast`, the least it reaches.
        double to;
        bool toAtLeast = false;
        const char* said = nullptr;
    };
    const std::vector<Row> rows{
        {"make the song start at the city instead of the beach", 5, 10},
        {"have the music come in at the photo", 10, 15},
        {"the song should begin on the photo, not the beach", 10, 15},
        {"can the music start when the city begins?", 5, 10},
        {"move the song so it starts at the city", 5, 10},
        {"start the music at the sunset", 14, 18, false, "edit ends there"},
        // Said of the song in the clause before, "it" is the song; a shot said after a comma
        // is where it starts; a complaint of when it starts is the reason, not something else.
        {"the song starts too early, make it start when the city starts", 5, 10},
        {"the music comes in too soon, have it begin at the photo", 10, 15},
        {"turn the song down a little, and start it later, at the city", 5, 10},
        {"bring the music in later, when the photo starts", 10, 15},
        // Where it is to play, said whole: there, not its old length.
        {"play the song from the city to the end", 5, 14.9, true},
        {"start the song at the city and let it play till the end", 5, 14.9, true},
        {"put the song under the city and the photo", 5, 14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto plays = playsOf(after, song);
        ASSERT_FALSE(plays.empty()) << note;
        EXPECT_NEAR(plays.front().start, row.from, 0.05) << note;
        EXPECT_NEAR(plays.front().sourceStart, 0, 1e-6) << "from its own start: " << note;
        if (row.toAtLeast) {
            EXPECT_GE(plays.back().end(), row.to) << note;
        } else {
            EXPECT_NEAR(plays.back().end(), row.to, 0.05) << note;
        }
        if (std::string(row.request).find("down") == std::string::npos) {
            EXPECT_NEAR(plays.front().gainDB, -4, 1e-6) << "at its level: " << note;
        } else {
            EXPECT_LT(plays.front().gainDB, -4.5) << "turned down too: " << note;
        }
        if (row.said) {
            EXPECT_NE(note.find(row.said), std::string::npos) << note;
        }
        EXPECT_EQ(note.find("can't"), std::string::npos) << note;
        EXPECT_EQ(after.audioTracks, start.audioTracks) << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}

// The song's own opening said to be too long is cut from the song: it comes in where it did
// and for as long, from further into the song, by the seconds said or a few said in the note.
// The edit's opening, or a song said of the opening, is no such thing: the song plays from
// where it did.
TEST_F(LocalMusicAsksEndToEnd, ASongsOwnOpeningSaidTooLongIsCutFromTheSong) {
    EditorModel& model = openWith(madeMedia());
    // The ten-second song.wav plays 2–8.
    const Uuid song = fourShotsOverTheSong(model, 2, 6);
    const Project start = model.project();
    struct Row {
        const char* request;
        double source, length;
        const char* said = nullptr;
    };
    const std::vector<Row> rows{
        // Not said how much: a third of what it plays, at most a few seconds.
        {"skip the song's intro", 2, 6, "Say how many seconds"},
        {"cut the slow start of the music", 2, 6},
        {"the song has too many bars at the start", 2, 6},
        {"the music takes too long to get going", 2, 6},
        {"the intro of the song drags on", 2, 6},
        {"start the tune a bit further in", 2, 6},
        {"cut the first 3 seconds of the song", 3, 6},
        // Past what the file has left: it ends at its own end, and the note says so.
        {"lose the first 6 seconds of the music", 6, 4, "where the song itself ends"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto plays = playsOf(after, song);
        ASSERT_EQ(plays.size(), 1u) << note;
        EXPECT_NEAR(plays.front().start, 2, 1e-6) << "it comes in where it did: " << note;
        EXPECT_NEAR(plays.front().sourceStart, row.source, 0.05) << note;
        EXPECT_NEAR(plays.front().duration, row.length, 0.05) << note;
        EXPECT_NEAR(plays.front().gainDB, -4, 1e-6) << note;
        if (row.said) {
            EXPECT_NE(note.find(row.said), std::string::npos) << note;
        }
        EXPECT_EQ(after.audioTracks, start.audioTracks) << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
    // The edit's opening, or a song laid or moved by it: the song still plays from its own start.
    for (const char* request : {"cut the intro", "fade the song in at the start", "start the song at the city",
                                "the song's intro is lovely"}) {
        SCOPED_TRACE(request);
        const std::string note = ask(model, request);
        for (const Clip& c : playsOf(model.project(), song))
            EXPECT_NEAR(c.sourceStart, 0, 1e-6) << note;
        if (model.project().clips != start.clips) model.history().undo();
        processEvents();
        ASSERT_EQ(model.project().clips, start.clips);
    }
}

// The music said beside a cut as what it is for ("so it matches the music") asks nothing of
// the song: the cut is done, the song plays as it did, no shot's sound changes, and the note
// names the fitting back. The music asked to drown out a shot goes up where that shot plays
// and nowhere else; nothing is cut to the beat for it.
TEST_F(LocalMusicAsksEndToEnd, TheMusicSaidAsAReasonOrToCoverAShotChangesOnlyWhatIsAsked) {
    EditorModel& model = openWith(madeMedia());
    const Uuid song = asset(model, "song.wav").id;
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    const Uuid photo = asset(model, "photo.png").id;
    // beach 0–5, city 5–10, photo 10–13, the song under all of it at the user's own level.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "beach.mp4"), 0, 5);
        placeShot(p, asset(model, "city.mp4"), 5, 5);
        placeShot(p, asset(model, "photo.png"), 10, 3);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 0,
                               .duration = 13, .gainDB = -4});
    });
    const Project start = model.project();
    const auto shotSounds = [](const Project& p) {
        std::vector<std::pair<Uuid, double>> out;
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::audio && c.linkID) out.emplace_back(*c.assetID, c.gainDB);
        return out;
    };
    struct Row {
        const char* request;
        const char* named;  // the words the note names back
        std::vector<Uuid> order;
        double cityLength;
    };
    const std::vector<Row> rows{
        {"trim the city by 2 seconds so it matches the music", "so it matches the music", {beach, city, photo}, 3},
        {"move the photo before the city so the music fits", "so the music fits", {beach, photo, city}, 5},
        {"shorten the city by a second, so that it lines up with the song better",
         "so that it lines up with the song better", {beach, city, photo}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        std::vector<Clip> shots = pictures(after);
        std::sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        std::vector<Uuid> order;
        for (const Clip& c : shots) order.push_back(*c.assetID);
        EXPECT_EQ(order, row.order) << note;
        ASSERT_EQ(of(after, city, ClipKind::video).size(), 1u) << note;
        EXPECT_NEAR(of(after, city, ClipKind::video).front().duration, row.cityLength, 0.05) << note;
        const auto plays = MusicBed::songs(after);
        ASSERT_FALSE(plays.empty()) << note;
        for (const Clip& c : plays) {
            EXPECT_EQ(c.assetID, song) << "no song laid: " << note;
            EXPECT_NEAR(c.gainDB, -4, 1e-6) << "the song at its level: " << note;
        }
        EXPECT_EQ(shotSounds(after), shotSounds(start)) << "no shot's sound changed: " << note;
        EXPECT_NE(note.find(row.named), std::string::npos) << "the fitting named back: " << note;
        EXPECT_FALSE(mentions(note, {"beat"})) << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, start.clips) << "one undo takes it back";
    }

    const std::string note = ask(model, "drown out the beach with the music");
    const Project after = model.project();
    EXPECT_EQ(pictures(after), pictures(start)) << "no cut moved: " << note;
    EXPECT_EQ(shotSounds(after), shotSounds(start)) << "the beach's own sound as it was: " << note;
    const auto plays = MusicBed::songs(after);
    for (const Clip& c : plays) {
        EXPECT_EQ(c.assetID, song) << note;
        if (c.start >= 5 - 0.05) {
            EXPECT_NEAR(c.gainDB, -4, 1e-6) << "as it was after the beach: " << note;
        }
    }
    EXPECT_TRUE(std::any_of(plays.begin(), plays.end(), [](const Clip& c) { return c.end() <= 5.05 && c.gainDB > -3; }))
        << "louder over the beach: " << note;
}

// A song named with "under" a shot and another said with "and" lies under both, no shot is
// added for the second, and "fade it in" fades that song in; the song already laid keeps its
// own fades.
// A fade in said after a song chosen by its feel in the same request is that song's: it fades
// in at its start, the song already there keeps its own, and no picture fades from black. A
// fade from black said there is the picture's.
TEST_F(LocalMusicAsksEndToEnd, AFadeInAfterASongChosenByFeelIsThatSongsAlone) {
    const QString sax = madeSong("sax-lounge-jazz.wav", "0.3*sin(2*PI*(330+55*floor(mod(t*2\\,3)))*t)", 14);
    ASSERT_FALSE(sax.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{sax});
    const Uuid song = asset(model, "song.wav").id, jazz = asset(model, "sax-lounge-jazz.wav").id;
    // beach 0–5, city 5–10, photo 10–16; the song under the beach.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "beach.mp4"), 0, 5);
        placeShot(p, asset(model, "city.mp4"), 5, 5);
        placeShot(p, asset(model, "photo.png"), 10, 6);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 0,
                               .duration = 5, .gainDB = -4});
    });
    const Project start = model.project();
    struct Row {
        const char* request;
        double from, fadeIn;
    };
    const std::vector<Row> rows{
        {"put something jazzy under the city and fade it in", 5, 2},
        {"add some jazz under the photo, then fade it in over 3 seconds", 10, 3},
        {"lay something jazzy under the photo and let it fade in slowly", 10, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto laid = playsOf(after, jazz);
        ASSERT_FALSE(laid.empty()) << note;
        EXPECT_NEAR(laid.front().start, row.from, 0.05) << note;
        EXPECT_NEAR(laid.front().fadeIn, row.fadeIn, 0.05) << "it fades in: " << note;
        const auto first = playsOf(after, song);
        ASSERT_EQ(first.size(), 1u) << note;
        EXPECT_EQ(first.front(), playsOf(start, song).front()) << "the song already there as it was: " << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "no picture fades");
    }
    {
        const std::string note = ask(model, "put something jazzy under the city and fade in from black");
        const Project after = model.project();
        const auto laid = playsOf(after, jazz);
        ASSERT_FALSE(laid.empty()) << note;
        EXPECT_LT(laid.front().fadeIn, 1) << "the song laid keeps its own short fade: " << note;
        double pictureFade = 0;
        for (const Clip& c : after.clips)
            if (c.kind != ClipKind::audio && c.start < 0.05) pictureFade = std::max(pictureFade, c.fadeIn);
        EXPECT_GT(pictureFade, 0.1) << "the picture fades in from black: " << note;
    }
}

TEST_F(LocalMusicAsksEndToEnd, ASongPutUnderTwoShotsLiesUnderBothAndItsFadeIsItsOwn) {
    MediaFixtures& m = MediaFixtures::shared();
    const QString bells = m.make("bells.wav", {"-f", "lavfi", "-i",
                                               "aevalsrc=exprs='0.3*sin(2*PI*880*t)*exp(-4*mod(t\\,0.5))':s=44100:d=14"});
    ASSERT_FALSE(bells.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{bells});
    const Uuid song = asset(model, "song.wav").id, chimes = asset(model, "bells.wav").id;
    // beach 0–5, city 5–10, photo 10–13; the song under the beach.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "beach.mp4"), 0, 5);
        placeShot(p, asset(model, "city.mp4"), 5, 5);
        placeShot(p, asset(model, "photo.png"), 10, 3);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 0,
                               .duration = 5, .gainDB = -4});
    });
    const Project start = model.project();
    for (const char* request : {"add @bells under the city and the photo at the end, and fade it in",
                                "put @bells under the city and the photo, and fade it in slowly"}) {
        SCOPED_TRACE(request);
        const std::string note = ask(model, request);
        const Project after = model.project();
        EXPECT_EQ(pictures(after).size(), pictures(start).size()) << "no shot added: " << note;
        const auto laid = playsOf(after, chimes);
        ASSERT_FALSE(laid.empty()) << note;
        EXPECT_NEAR(laid.front().start, 5, 0.05) << "from the city: " << note;
        EXPECT_GT(laid.back().end(), 10.5) << "under the photo too: " << note;
        EXPECT_LE(laid.back().end(), 13.05) << note;
        EXPECT_GE(laid.front().fadeIn, 1) << "it fades in: " << note;
        const auto first = playsOf(after, song);
        ASSERT_EQ(first.size(), 1u) << note;
        EXPECT_EQ(first.front(), playsOf(start, song).front()) << "the song already there as it was: " << note;
        EXPECT_EQ(note.find("can't"), std::string::npos) << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}

// "Turn the music down while people talk" lowers the song only where a voice is heard under
// it: with the song only under the shot between two talks, where nobody talks, nothing changes
// and the note says no voice is heard under it; laid under all three, it goes down under the
// talking and stays as it was under the shot between.
TEST_F(LocalMusicAsksEndToEnd, TheMusicDownWhilePeopleTalkChangesOnlyWhereAVoiceIsUnderIt) {
    EditorModel& model = openWith(madeMedia());
    const MediaAsset& talk = asset(model, "talk.mp4");
    const Uuid song = asset(model, "song.wav").id;
    ASSERT_TRUE(heard(model, talk)) << "the talk's words are known before the music changes";
    const auto edit = [&](double songFrom, double songTo) {
        // talk 0–5, beach 5–10, the talk again 10–15; the song where asked.
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            placeShot(p, talk, 0, 5);
            placeShot(p, asset(model, "beach.mp4"), 5, 5);
            placeShot(p, talk, 10, 5);
            p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song,
                                   .start = songFrom, .duration = songTo - songFrom});
        });
        return model.project();
    };
    const std::vector<const char*> requests{"turn the music down while people talk",
                                            "lower the music whenever someone speaks",
                                            "duck the song under the speaking parts",
                                            "the music should go quieter when people are talking"};
    {
        const Project start = edit(5, 10);
        for (const char* request : requests) {
            SCOPED_TRACE(request);
            const std::string note = ask(model, request);
            EXPECT_EQ(model.project().clips, start.clips) << "nobody talks under the song: " << note;
            EXPECT_EQ(model.project().audioTracks, start.audioTracks) << note;
            EXPECT_NE(note.find("hasn't heard a voice under it"), std::string::npos) << note;
            if (model.project().clips != start.clips) model.history().undo();
        }
    }
    {
        const Project start = edit(0, 15);
        for (const char* request : requests) {
            SCOPED_TRACE(request);
            const std::string note = ask(model, request);
            const Project after = model.project();
            const auto plays = playsOf(after, song);
            ASSERT_FALSE(plays.empty()) << note;
            bool lowered = false;
            for (const Clip& c : plays) {
                if (c.gainDB < -0.5 || after.track(c.trackID)->duckDB != start.track(c.trackID)->duckDB) lowered = true;
                if (c.start <= 7.5 && c.end() >= 7.5) {
                    EXPECT_NEAR(c.gainDB, 0, 0.05) << "under the beach, where nobody talks, as it was: " << note;
                }
            }
            EXPECT_TRUE(lowered) << note;
            expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
        }
    }
}

// The music lowered while one person talks, told by their shot, goes down under all of that
// person's talking, from their first word to their last with the short pauses between their
// sentences, and nowhere else: not under the other shot where someone talks. The note says
// whose talking it is.
TEST_F(LocalMusicAsksEndToEnd, TheMusicDownWhileOnePersonTalksCoversAllTheirTalking) {
    const QString said = MediaFixtures::shared().folder() + "/grandad-said.wav";
    if (!QFileInfo::exists(said)) {
        QProcess espeak;
        espeak.start("espeak-ng", {"-m", "-s", "160", "-w", said,
                                   "<speak>first you loop the line twice. <break time=\"700ms\"/> then pull it "
                                   "through. <break time=\"800ms\"/> hold it tight. <break time=\"700ms\"/> "
                                   "and that is the knot my father taught me.</speak>"});
        ASSERT_TRUE(espeak.waitForFinished(60000));
    }
    const QString grandad = MediaFixtures::shared().make(
        "grandad-ties-a-knot.mp4", QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=10",
                                               "-i", said, "-af", "apad"} +
                                       MediaFixtures::h264Video() + MediaFixtures::aacSound());
    const QString drone = madeSong("long-drone.wav", "0.3*sin(2*PI*110*t)+0.2*sin(2*PI*165*t)", 20);
    const QString tango = madeSong("midnight-tango.wav", "0.3*sin(2*PI*196*t)*exp(-4*mod(t\\,0.5))", 24);
    ASSERT_FALSE(grandad.isEmpty() || drone.isEmpty() || tango.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{grandad, drone, tango});
    const MediaAsset& talk = asset(model, "talk.mp4");
    const MediaAsset& knot = asset(model, "grandad-ties-a-knot.mp4");
    const Uuid droneID = asset(model, "long-drone.wav").id;
    ASSERT_TRUE(heard(model, talk));
    const auto words = heard(model, knot);
    ASSERT_TRUE(words && words->words.size() > 8) << "grandad's words are known";
    const double first = 5 + words->words.front().start, last = 5 + words->words.back().end;
    ASSERT_GT(last - first, 5) << "he talks through several sentences";
    // talk 0–5, grandad 5–15, beach 15–19; the drone under all of it.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        double at = placeShot(p, talk, 0, 5);
        at = placeShot(p, knot, at, 10);
        placeShot(p, asset(model, "beach.mp4"), at, 4);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = droneID,
                               .start = 0, .duration = 19});
    });
    const Project start = model.project();
    const auto levelAt = [&](const Project& p, double t) {
        for (const Clip& c : MusicBed::songs(p))
            if (c.start <= t && t < c.end()) return c.gainDB;
        return -99.0;
    };
    for (const char* request :
         {"the music is too loud while grandad is talking", "turn the music down when grandad talks",
          "can you lower the song while grandad speaks?", "music quieter under grandad pls",
          "lower the music whenever grandpa is talking", "duck the song under grandads voice",
          "keep the music low whenever grandad talks", "drop the music under grandad's voice"}) {
        SCOPED_TRACE(request);
        const std::string note = ask(model, request);
        const Project after = model.project();
        for (double t = first + 0.05; t < last - 0.05; t += 0.1)
            EXPECT_LT(levelAt(after, t), -0.5) << "under grandad at " << t << ": " << note;
        for (const double t : {1.0, 2.5, 4.0, 16.0, 18.0})
            EXPECT_NEAR(levelAt(after, t), 0, 1e-6) << "as it was at " << t << ": " << note;
        EXPECT_NE(note.find("while grandad-ties-a-knot"), std::string::npos) << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
    // Asked beside a swap, the song that comes in is the one lowered under him; a fade asked
    // with it is done and said.
    {
        const std::string note = ask(model, "duck the music under grandad and swap it for the tango");
        const Project after = model.project();
        for (const Clip& c : MusicBed::songs(after)) EXPECT_EQ(c.assetID, asset(model, "midnight-tango.wav").id) << note;
        for (double t = first + 0.05; t < last - 0.05; t += 0.1)
            EXPECT_LT(levelAt(after, t), -0.5) << "under grandad at " << t << ": " << note;
        for (const double t : {1.0, 4.0, 16.0}) EXPECT_NEAR(levelAt(after, t), 0, 1e-6) << t << ": " << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
    {
        const std::string note = ask(model, "swap to the tango and fade it out at the end");
        const std::vector<Clip> songs = MusicBed::songs(model.project());
        ASSERT_FALSE(songs.empty()) << note;
        EXPECT_GT(songs.back().fadeOut, 0) << note;
        EXPECT_NE(note.find("fading out at the end"), std::string::npos) << note;
        expectPicturesKeptAndOneUndo(model, start, model.project(), note, "every picture as it was");
    }
    // Someone no shot is named for: whose talking is asked back, the talking shots named,
    // and the music goes down under no one.
    for (const char* request : {"turn the music down while mum is talking", "duck the music when Sarah speaks"}) {
        SCOPED_TRACE(request);
        const std::string note = ask(model, request);
        EXPECT_EQ(model.project().clips, start.clips) << note;
        for (const char* name : {"Which one is", "@talk", "@grandad-ties-a-knot"})
            EXPECT_NE(note.find(name), std::string::npos) << note;
    }
}

// A kind of music no song in the library is called for ("japanese", "with violins", "some
// bagpipes") lays nothing and changes no level: every song there is named back to choose
// from. A kind one song's name says (the vibes for jazz or a lounge, the pan flute for a
// flute) lays that one, beside the song already there, never a copy of it.
TEST_F(LocalMusicAsksEndToEnd, AKindOfMusicNoSongIsCalledForIsAskedBackAndChangesNothing) {
    const QString flute = madeSong("pan-flute-melody.wav", "0.3*sin(2*PI*(523+88*floor(mod(t*2\\,3)))*t)", 14);
    const QString vibes = madeSong("vibraphone-groove.wav", "0.4*sin(2*PI*440*t)*exp(-6*mod(t\\,0.5))", 14);
    ASSERT_FALSE(flute.isEmpty() || vibes.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{flute, vibes});
    const Uuid song = asset(model, "song.wav").id;
    // beach 0–5, city 5–10, photo 10–16; the song under the beach.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "beach.mp4"), 0, 5);
        placeShot(p, asset(model, "city.mp4"), 5, 5);
        placeShot(p, asset(model, "photo.png"), 10, 6);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 0,
                               .duration = 5});
    });
    const Project start = model.project();
    for (const char* request : {"add some japanese music", "add violin music", "put some bagpipe music under the city",
                                "add some calm reggae music", "swap the music for something with a banjo",
                                "lay some oriental music under the city", "some bagpipes under the city please"}) {
        SCOPED_TRACE(request);
        const std::string note = ask(model, request);
        EXPECT_EQ(model.project().clips, start.clips) << "nothing laid, no level changed: " << note;
        for (const char* name : {"@pan-flute-melody", "@vibraphone-groove"})
            EXPECT_NE(note.find(name), std::string::npos) << "the songs there are named back: " << note;
        EXPECT_NE(note.find("only by its name"), std::string::npos) << note;
        if (model.project().clips != start.clips) model.history().undo();
    }
    struct Row {
        const char* request;
        const char* song;
    };
    const std::vector<Row> rows{
        {"put some jazz under the city", "vibraphone-groove.wav"},
        {"add some vibraphone under the city", "vibraphone-groove.wav"},
        {"add a lounge song under the city", "vibraphone-groove.wav"},
        {"add something smooth and jazzy under the city", "vibraphone-groove.wav"},
        {"add some flute music under the city", "pan-flute-melody.wav"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto laid = playsOf(after, asset(model, row.song).id);
        ASSERT_FALSE(laid.empty()) << note;
        EXPECT_NEAR(laid.front().start, 5, 0.05) << note;
        EXPECT_EQ(playsOf(after, song), playsOf(start, song)) << "the song there as it was: " << note;
        for (const Clip& c : start.clips)
            if (c.kind == ClipKind::audio && c.linkID && c.start < 5 - 1e-6) {
                EXPECT_EQ(*after.clip(c.id), c) << "the shot under the first song keeps its sound: " << note;
            }
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}


// A song asked for by what it is like ("something upbeat and electronic", "a fun track") under
// shots said together lies under them all; what follows the song with no verb of its own is
// more of where it plays, so a place no shot is, or shots apart, change nothing and are said
// back, and no shot is added for it nor moved behind another.
TEST_F(LocalMusicAsksEndToEnd, ASongSaidByWhatItIsLikeUnderShotsNeverAddsOrMovesAShot) {
    const QString techno = madeSong("synth-techno.wav", "0.4*sin(2*PI*110*t)*exp(-8*mod(t\\,0.25))", 20);
    const QString harp = madeSong("calm-harp.wav", "0.2*sin(2*PI*392*t)*exp(-1.5*mod(t\\,2))", 20);
    ASSERT_FALSE(techno.isEmpty() || harp.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{techno, harp});
    const Uuid song = asset(model, "song.wav").id, synth = asset(model, "synth-techno.wav").id;
    // talk 0–5, beach 5–10, city 10–15, photo 15–18; song.wav under the talk.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "talk.mp4"), 0, 5);
        placeShot(p, asset(model, "beach.mp4"), 5, 5);
        placeShot(p, asset(model, "city.mp4"), 10, 5);
        placeShot(p, asset(model, "photo.png"), 15, 3);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 0,
                               .duration = 5});
    });
    const Project start = model.project();
    struct Row {
        const char* request;
        double from, to;
    };
    for (const Row& row : std::vector<Row>{{"add something upbeat and electronic under the city and the photo", 10, 18},
                                           {"add a fun track under the beach and the city", 5, 15},
                                           {"put something electronic behind the beach", 5, 10}}) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto laid = playsOf(after, synth);
        ASSERT_FALSE(laid.empty()) << note;
        EXPECT_NEAR(laid.front().start, row.from, 0.05) << note;
        EXPECT_NEAR(laid.back().end(), row.to, 0.05) << "under every shot said: " << note;
        EXPECT_EQ(playsOf(after, song), playsOf(start, song)) << "song.wav as it was: " << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was, none added");
    }
    struct Unread {
        const char* request;
        const char* words;
    };
    for (const Unread& row : std::vector<Unread>{
             {"add something upbeat and electronic under the city and the girl at the end", "the girl"},
             {"put something calm behind the beach and the photo", "side by side"},
             {"play a fun track during the talk and the kids on the swing", "the kids"}}) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        EXPECT_EQ(model.project().clips, start.clips) << "no song laid, no shot added or moved: " << note;
        EXPECT_EQ(model.project().audioTracks, start.audioTracks) << note;
        EXPECT_NE(note.find(row.words), std::string::npos) << "what could not be done is said: " << note;
        if (model.project().clips != start.clips || model.project().audioTracks != start.audioTracks)
            model.history().undo();
    }
}


// A shot's noise taken off with a song put there instead: that shot's own sound muted and the
// song laid under it alone; and a shot muted with music put under it lays the song there only,
// every other shot's sound as it was.
TEST_F(LocalMusicAsksEndToEnd, ASongPutInsteadOfAShotsNoiseLiesThereAndTheShotIsMuted) {
    const QString march = madeSong("comic-march.wav", "0.3*sin(2*PI*330*t)*exp(-6*mod(t\\,0.5))", 20);
    ASSERT_FALSE(march.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{march});
    const Uuid song = asset(model, "song.wav").id, comic = asset(model, "comic-march.wav").id;
    const Uuid beach = asset(model, "beach.mp4").id, city = asset(model, "city.mp4").id;
    // talk 0–5, beach 5–10, city 10–15, photo 15–18; song.wav under the talk and the beach.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "talk.mp4"), 0, 5);
        placeShot(p, asset(model, "beach.mp4"), 5, 5);
        placeShot(p, asset(model, "city.mp4"), 10, 5);
        placeShot(p, asset(model, "photo.png"), 15, 3);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 0,
                               .duration = 10});
    });
    const Project start = model.project();
    struct Row {
        const char* request;
        Uuid muted, laid;
        double from, to;
    };
    for (const Row& row : std::vector<Row>{
             {"take the traffic noise off the city and put the comic march under that bit instead", city, comic, 10, 15},
             {"mute the city and put music under it", city, comic, 10, 15}}) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        EXPECT_LE(soundOf(after, row.muted)->gainDB, -59) << "the shot's own sound off: " << note;
        std::vector<Clip> laid;
        for (const Clip& c : playsOf(after, row.laid))
            if (c.start >= 10 - 0.05) laid.push_back(c);
        ASSERT_FALSE(laid.empty()) << note;
        EXPECT_NEAR(laid.front().start, row.from, 0.05) << note;
        EXPECT_NEAR(laid.back().end(), row.to, 0.05) << note;
        EXPECT_NEAR(soundOf(after, beach)->gainDB, 0, 1e-6) << "the beach under song.wav as the user had it: " << note;
        for (const Clip& c : playsOf(start, song)) EXPECT_EQ(*after.clip(c.id), c) << "song.wav as it was: " << note;
        EXPECT_EQ(note.find("can't"), std::string::npos) << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}

}  // namespace
}  // namespace qf::test

namespace qf::test {
namespace {

// "Add music" on an edit that already has a song under some of it names no other song and
// no place: nothing is laid, swapped, ducked or lowered, and the note names the song there
// and where it plays. A song named, or a place said, still lays one beside it.
TEST_F(LocalMusicAsksEndToEnd, MusicAskedWithASongThereNamingNoneChangesNothing) {
    const QString bells = madeSong("evening-bells.wav", "0.5*sin(2*PI*880*t)*exp(-4*mod(t\\,1))", 12);
    ASSERT_FALSE(bells.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{bells});
    const MediaAsset& talk = asset(model, "talk.mp4");
    const Uuid song = asset(model, "song.wav").id, bell = asset(model, "evening-bells.wav").id;
    ASSERT_TRUE(heard(model, talk)) << "the talk's words are known, so a song laid would duck under them";
    // talk 0–5, beach 5–10, city 10–15; song.wav under the city only.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, talk, 0, 5);
        placeShot(p, asset(model, "beach.mp4"), 5, 5);
        placeShot(p, asset(model, "city.mp4"), 10, 5);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 10,
                               .duration = 5});
    });
    const Project start = model.project();
    for (const char* request : {"add music", "put some music on it", "add some background music", "can you add a song",
                                "throw some music on it please", "add some music to the video"}) {
        SCOPED_TRACE(request);
        const std::string note = ask(model, request);
        EXPECT_EQ(model.project().clips, start.clips) << "nothing laid or lowered: " << note;
        EXPECT_EQ(model.project().audioTracks, start.audioTracks) << "no track set to duck: " << note;
        EXPECT_NE(note.find("already has music (song from 10.0s to 15.0s)"), std::string::npos) << note;
        if (model.project().clips != start.clips || model.project().audioTracks != start.audioTracks)
            model.history().undo();
    }
    // With other asks beside it, those are done and the song there is still said.
    {
        const std::string note = ask(model, "add some music and make the city warmer");
        const Project after = model.project();
        EXPECT_EQ(MusicBed::songs(after), MusicBed::songs(start)) << note;
        EXPECT_NE(note.find("already has music"), std::string::npos) << note;
        EXPECT_NE(after.clips, start.clips) << "the city is warmer: " << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, start.clips);
    }
    // A song named, or a place said, is laid where asked; song.wav plays on as it was.
    for (const char* request : {"add the evening bells under the talk and the beach", "add some music under the first two shots"}) {
        SCOPED_TRACE(request);
        const std::string note = ask(model, request);
        const Project after = model.project();
        const Clip there = playsOf(start, song).front();
        std::vector<Clip> laid;
        for (const Clip& c : MusicBed::songs(after))
            if (c.id != there.id) laid.push_back(c);
        ASSERT_TRUE(after.clip(there.id)) << note;
        EXPECT_EQ(*after.clip(there.id), there) << "song.wav as it was: " << note;
        ASSERT_FALSE(laid.empty()) << note;
        for (const Clip& c : laid) {
            EXPECT_GE(c.start, -0.05) << note;
            EXPECT_LE(c.end(), 10.05) << "under the first two shots only: " << note;
        }
        if (std::string(request).find("bells") != std::string::npos) { EXPECT_EQ(laid.front().assetID, bell) << note; }
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}


// A song asked under shots side by side plays under all of them, and "through" or "to"
// between two shots is from the first to the last. A shot among them that no name reads
// ("the blue boat", "the foggy bit") lays the song nowhere: not under the others alone, and
// never in place of the song there; the note says which words were not read.
TEST_F(LocalMusicAsksEndToEnd, ASongUnderShotsSaidTogetherLiesUnderAllOrNowhere) {
    const QString bells = madeSong("church-bells.wav", "0.5*sin(2*PI*660*t)*exp(-3*mod(t\\,1))", 20);
    ASSERT_FALSE(bells.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{bells});
    const Uuid song = asset(model, "song.wav").id, bell = asset(model, "church-bells.wav").id;
    // talk 0–5, beach 5–10, city 10–15, photo 15–18; song.wav under the photo.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "talk.mp4"), 0, 5);
        placeShot(p, asset(model, "beach.mp4"), 5, 5);
        placeShot(p, asset(model, "city.mp4"), 10, 5);
        placeShot(p, asset(model, "photo.png"), 15, 3);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 15,
                               .duration = 3});
    });
    const Project start = model.project();
    struct Row {
        const char* request;
        double from, to;
    };
    for (const Row& row : std::vector<Row>{{"add the church bells under the talk and the beach", 0, 10},
                                           {"put the church bells under the talk through the city", 0, 15},
                                           {"lay the church bells under the beach to the city", 5, 15}}) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto laid = playsOf(after, bell);
        ASSERT_FALSE(laid.empty()) << note;
        EXPECT_NEAR(laid.front().start, row.from, 0.05) << note;
        EXPECT_NEAR(laid.back().end(), row.to, 0.05) << "under every shot said: " << note;
        EXPECT_EQ(playsOf(after, song), playsOf(start, song)) << "song.wav as it was: " << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
    struct Unread {
        const char* request;
        const char* words;
    };
    for (const Unread& row : std::vector<Unread>{
             {"add the church bells under the beach and the blue boat at the start", "the blue boat"},
             {"put some music under the talk and the foggy bit", "the foggy bit"},
             {"add the church bells under the dark harbour", "the dark harbour"},
             {"add some music under the city and the red kite", "the red kite"}}) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        EXPECT_EQ(model.project().clips, start.clips) << "nothing laid, swapped or lowered: " << note;
        EXPECT_EQ(model.project().audioTracks, start.audioTracks) << note;
        EXPECT_NE(note.find(row.words), std::string::npos) << "the words not read are said: " << note;
        if (model.project().clips != start.clips || model.project().audioTracks != start.audioTracks)
            model.history().undo();
    }
}

// A song named under some shots where the song laid plays on past them takes its place under
// those shots only: the song laid keeps every moment it plays outside them, from the same
// point of itself, and the note says where it plays now. A shot said with a word of how it
// is between the place and its name is still that shot, and no shot is put in for it.
TEST_F(LocalMusicAsksEndToEnd, ASongUnderSomeShotsOfALongerSongChangesItThereOnly) {
    const QString bells = madeSong("church-bells.wav", "0.5*sin(2*PI*660*t)*exp(-3*mod(t\\,1))", 20);
    const QString harp = madeSong("harp-melody.wav", "0.4*sin(2*PI*440*t)*exp(-2*mod(t\\,0.5))", 20);
    ASSERT_FALSE(bells.isEmpty());
    ASSERT_FALSE(harp.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{bells, harp});
    const Uuid bell = asset(model, "church-bells.wav").id, melody = asset(model, "harp-melody.wav").id;
    // talk 0–5, beach 5–10, city 10–15, photo 15–18; the bells under beach, city and photo.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "talk.mp4"), 0, 5);
        placeShot(p, asset(model, "beach.mp4"), 5, 5);
        placeShot(p, asset(model, "city.mp4"), 10, 5);
        placeShot(p, asset(model, "photo.png"), 15, 3);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = bell, .start = 5,
                               .duration = 13, .gainDB = -4});
    });
    const Project start = model.project();
    struct Row {
        const char* request;
        double from, to;                                    // where the harp lies
        std::vector<std::pair<double, double>> bellsAfter;  // where the bells play after
    };
    for (const Row& row : std::vector<Row>{
             {"add the harp melody under the last two shots", 10, 18, {{5, 10}}},
             {"put the harp melody under the busy city part", 10, 15, {{5, 10}, {15, 18}}},
             {"swap the church bells for the harp melody under the beach", 5, 10, {{10, 18}}}}) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto laid = playsOf(after, melody);
        ASSERT_FALSE(laid.empty()) << note;
        EXPECT_NEAR(laid.front().start, row.from, 0.05) << note;
        EXPECT_NEAR(laid.back().end(), row.to, 0.05) << "under the shots said and no further: " << note;
        const auto rung = playsOf(after, bell);
        ASSERT_EQ(rung.size(), row.bellsAfter.size()) << note;
        for (std::size_t i = 0; i < rung.size(); ++i) {
            EXPECT_NEAR(rung[i].start, row.bellsAfter[i].first, 0.05) << note;
            EXPECT_NEAR(rung[i].end(), row.bellsAfter[i].second, 0.05) << note;
            EXPECT_NEAR(rung[i].sourceStart, rung[i].start - 5, 0.05) << "the same moment of the bells as before";
            EXPECT_NEAR(rung[i].gainDB, -4, 0.05) << "at their level";
        }
        EXPECT_NE(note.find("church-bells now plays from"), std::string::npos) << note;
        for (const Clip& c : start.clips)
            if (c.linkID) {
                ASSERT_TRUE(after.clip(c.id)) << note;
                EXPECT_NEAR(after.clip(c.id)->gainDB, c.gainDB, 1e-6) << "each shot's own sound as it was: " << note;
            }
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}


// A break asked in the music is the music out there only: at a cut for a beat or the seconds
// said, under a shot for its length; the song plays on after from where it had got to, no song
// laid and no picture touched. A break said as it is changes nothing.
TEST_F(LocalMusicAsksEndToEnd, ABreakInTheMusicIsTheMusicOutThereOnly) {
    const QString drone = madeSong("break-drone.wav", "0.3*sin(2*PI*110*t)+0.2*sin(2*PI*165*t)", 16);
    ASSERT_FALSE(drone.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{drone});
    const Uuid droneID = asset(model, "break-drone.wav").id;
    // beach 0–5, city 5–10, beach again 10–14, the drone under all of it.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "beach.mp4"), 0, 5);
        placeShot(p, asset(model, "city.mp4"), 5, 5);
        placeShot(p, asset(model, "beach.mp4"), 10, 4);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = droneID,
                               .start = 0, .duration = 14, .fadeOut = 1, .gainDB = -2});
    });
    const Project start = model.project();
    using Stretch = std::pair<double, double>;
    struct Row {
        const char* request;
        std::vector<Stretch> plays;  // where the drone plays after; none: the edit as it was
        const char* said;            // in the note
    };
    const std::vector<Row> rows{
        {"add a break in the song after the first shot", {{0, 5}, {6, 14}}, "out from 5.0s to 6.0s"},
        {"put a 2 second pause in the music before the last shot", {{0, 8}, {10, 14}}, "out from 8.0s to 10.0s"},
        {"can the music take a breather during the city", {{0, 5}, {10, 14}}, "out from 5.0s to 10.0s"},
        // A break said as it is where the music has none: named back, nothing changed.
        {"there's a break in the song after the city", {}, "plays on without a break"},
        {"add a break in the music", {}, "where should the music break"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        EXPECT_NE(note.find(row.said), std::string::npos) << note;
        if (row.plays.empty()) {
            EXPECT_EQ(model.project().clips, start.clips) << note;
            continue;
        }
        const Project after = model.project();
        std::vector<Clip> plays = MusicBed::songs(after);
        std::sort(plays.begin(), plays.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        ASSERT_EQ(plays.size(), row.plays.size()) << note;
        for (std::size_t i = 0; i < plays.size(); ++i) {
            EXPECT_EQ(plays[i].assetID, droneID) << note;
            EXPECT_NEAR(plays[i].start, row.plays[i].first, 0.05) << note;
            EXPECT_NEAR(plays[i].end(), row.plays[i].second, 0.05) << note;
            // After the break it plays on from the moment of the song it had got to.
            EXPECT_NEAR(plays[i].sourceStart, plays[i].start, 0.05) << note;
        }
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}

// A break the music has, asked closed ("remove the gap in the music after the city", "fill the
// silence in the song"), is closed by the song before it playing on across it from where it had
// got to (or the song after it coming in earlier from further back in it), the place said
// telling which break, every one when asked of all: the plays of one song's moments that now
// meet join with no fade. Never the music taken out, a song laid or moved past the break, a
// shot or its own sound touched. Two breaks and no place, or no sound left to play across it,
// is asked back and changes nothing.
TEST_F(LocalMusicAsksEndToEnd, ABreakTheMusicHasIsClosedByTheSongPlayingOnAcrossIt) {
    const QString drone = madeSong("low-drone.wav", "0.3*sin(2*PI*110*t)+0.2*sin(2*PI*165*t)", 16);
    const QString tail = madeSong("tail-drone.wav", "0.3*sin(2*PI*220*t)", 9);
    ASSERT_FALSE(drone.isEmpty() || tail.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{drone, tail});
    const Uuid droneID = asset(model, "low-drone.wav").id, tailID = asset(model, "tail-drone.wav").id;
    // beach 0–5, city 5–10, beach again 10–14; the drone stops at 4 and comes back at 5, from
    // the moment it would have got to, stops at 9 and comes back at 10, each play fading.
    const auto lay = [&](bool shortOfSound) {
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            placeShot(p, asset(model, "beach.mp4"), 0, 5);
            placeShot(p, asset(model, "city.mp4"), 5, 5);
            placeShot(p, asset(model, "beach.mp4"), 10, 4);
            p.clips.mutateWhere([](const Clip& k) { return k.kind == ClipKind::audio; }, [](Clip& k) { k.gainDB = -3; });
            const auto play = [&](const Uuid& item, double at, double length, double from) {
                p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = item,
                                       .start = at, .duration = length, .sourceStart = from, .fadeIn = 0.5,
                                       .fadeOut = 0.5, .gainDB = -4});
            };
            if (shortOfSound) {
                // The tail drone's last 4 seconds, then the drone from its start: neither has
                // sound to play across the break from 4 to 6.
                play(tailID, 0, 4, 5);
                play(droneID, 6, 8, 0);
            } else {
                play(droneID, 0, 4, 0);
                play(droneID, 5, 4, 5);
                play(droneID, 10, 4, 10);
            }
        });
    };
    using Stretch = std::pair<double, double>;
    struct Row {
        const char* request;
        bool shortOfSound;
        std::vector<Stretch> plays;  // where the songs play after; none: the edit as it was
        const char* said;            // in the note
    };
    const std::vector<Row> rows{
        {"remove the gap in the music after the city", false, {{0, 4}, {5, 10}, {10, 14}}, "no longer stops from 9.0s"},
        {"close up that silence in the track before the city", false, {{0, 5}, {5, 9}, {10, 14}},
         "no longer stops from 4.0s"},
        {"the track has a hole under the first shot, fill it in", false, {{0, 5}, {5, 9}, {10, 14}},
         "no longer stops from 4.0s"},
        {"get rid of the gaps in the music", false, {{0, 5}, {5, 10}, {10, 14}}, "no longer stops from 9.0s"},
        // Two breaks, and nothing says which: asked back.
        {"the music cuts out for a bit in the middle, can you fix that", false, {}, "stops 2 times"},
        {"fill the silence in the music", false, {}, "Which break"},
        // No sound left either side of the break: said so.
        {"fill the silence in the music", true, {}, "neither the song before it nor the one after"},
        // A break put in is the music out there, never a break closed.
        {"add a break in the song after the city", false, {{0, 4}, {5, 9}, {11, 14}}, "out from 10.0s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        lay(row.shortOfSound);
        const Project start = model.project();
        const std::string note = ask(model, row.request);
        EXPECT_NE(note.find(row.said), std::string::npos) << note;
        if (row.plays.empty()) {
            EXPECT_EQ(model.project().clips, start.clips) << note;
            continue;
        }
        const Project after = model.project();
        std::vector<Clip> plays = MusicBed::songs(after);
        std::sort(plays.begin(), plays.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        ASSERT_EQ(plays.size(), row.plays.size()) << note;
        for (std::size_t i = 0; i < plays.size(); ++i) {
            EXPECT_EQ(plays[i].assetID, droneID) << note;
            EXPECT_NEAR(plays[i].start, row.plays[i].first, 0.05) << note;
            EXPECT_NEAR(plays[i].end(), row.plays[i].second, 0.05) << note;
            // Each play holds the song's moments for where it lies: it played on from where it had got to.
            EXPECT_NEAR(plays[i].sourceStart, plays[i].start, 0.05) << note;
            EXPECT_NEAR(plays[i].gainDB, -4, 0.05) << "at its level: " << note;
        }
        // A break closed joins the song's moments with no fade at the join; the other fades stay.
        for (std::size_t i = 0; i + 1 < plays.size(); ++i)
            if (std::abs(plays[i].end() - plays[i + 1].start) < 0.05 && row.plays.size() == 3) {
                EXPECT_NEAR(plays[i].fadeOut, 0, 1e-6) << note;
                EXPECT_NEAR(plays[i + 1].fadeIn, 0, 1e-6) << note;
            }
        EXPECT_NEAR(plays.front().fadeIn, 0.5, 1e-6) << note;
        EXPECT_NEAR(plays.back().fadeOut, 0.5, 1e-6) << note;
        for (const Clip& c : start.clips)
            if (c.linkID) {
                ASSERT_TRUE(after.clip(c.id)) << note;
                EXPECT_EQ(*after.clip(c.id), c) << "each shot's own sound as it was: " << note;
            }
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}
}  // namespace
}  // namespace qf::test

namespace qf::test {
namespace {

// A song taken out and another put in its place, with a second song laid under the end of the
// edit: the new one plays where the one taken out played, at its level and with its fades, and
// the song under the end and every shot's own sound stay as the user had them. Said in one clause
// or two, the same.
TEST_F(LocalMusicAsksEndToEnd, ASongPutInThePlaceOfOneTakenOutPlaysThereOnly) {
    const QString bells = madeSong("evening-bells.wav", "0.5*sin(2*PI*880*t)*exp(-4*mod(t\\,1))", 12);
    const QString horns = madeSong("jazzy-horns.wav", "0.4*sin(2*PI*(220+110*floor(mod(t*3\\,4)))*t)", 12);
    ASSERT_FALSE(bells.isEmpty() || horns.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{bells, horns});
    const Uuid song = asset(model, "song.wav").id, bell = asset(model, "evening-bells.wav").id,
               horn = asset(model, "jazzy-horns.wav").id;
    // talk 0–5, beach 5–9, city 9–13, photo 13–16; song.wav under the talk and the beach at
    // −4 dB fading in over 1 s and out over 2 s, the horns under the photo at −8 dB.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "talk.mp4"), 0, 5);
        placeShot(p, asset(model, "beach.mp4"), 5, 4);
        placeShot(p, asset(model, "city.mp4"), 9, 4);
        placeShot(p, asset(model, "photo.png"), 13, 3);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 0,
                               .duration = 9, .fadeIn = 1, .fadeOut = 2, .gainDB = -4});
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = horn, .start = 13,
                               .duration = 3, .gainDB = -8});
    });
    const Project start = model.project();
    for (const char* request : {"take out the song and put the evening bells in its place",
                                "the song has to go, play the evening bells where it was",
                                "replace the song with the evening bells",
                                "use the evening bells instead of the song"}) {
        SCOPED_TRACE(request);
        const std::string note = ask(model, request);
        const Project after = model.project();
        EXPECT_TRUE(playsOf(after, song).empty()) << note;
        const auto laid = playsOf(after, bell);
        ASSERT_FALSE(laid.empty()) << note;
        EXPECT_NEAR(laid.front().start, 0, 0.05) << "where song.wav played: " << note;
        EXPECT_NEAR(laid.back().end(), 9, 0.05) << note;
        for (const Clip& c : laid) EXPECT_NEAR(c.gainDB, -4, 1e-6) << "at song.wav's level: " << note;
        EXPECT_NEAR(laid.front().fadeIn, 1, 0.05) << "fading in as song.wav did: " << note;
        EXPECT_NEAR(laid.back().fadeOut, 2, 0.05) << "fading out as song.wav did: " << note;
        EXPECT_EQ(playsOf(after, horn), playsOf(start, horn)) << "the horns under the photo as they were: " << note;
        // Every shot, and every shot's own sound, as it was.
        for (const Clip& c : start.clips) {
            if (c.kind == ClipKind::audio && !c.linkID) continue;
            ASSERT_TRUE(after.clip(c.id)) << note;
            EXPECT_EQ(*after.clip(c.id), c) << note;
        }
        EXPECT_NE(note.find("Swapped song for evening-bells"), std::string::npos) << note;
        EXPECT_NE(note.find("jazzy-horns plays on as before"), std::string::npos) << "the note says the rest: " << note;
        model.history().undo();
        processEvents();
        EXPECT_EQ(model.project().clips, start.clips) << "one undo takes it back";
    }
}

// Of two songs under the edit, the one said by what plays it ("the bagpipes", "the piano
// song"), or pointed back at after it was complained of ("i hate the bagpipes, get rid of
// them"), is the one taken out; the other plays on where it did. A song of the library that
// plays nowhere in the edit is named back and nothing changes; the music said with no song
// named is every song.
TEST_F(LocalMusicAsksEndToEnd, ASongNamedByWhatPlaysItIsTakenOutAloneOfTwo) {
    const QString piano = madeSong("piano-ballad.wav", "0.3*sin(2*PI*262*t)*exp(-3*mod(t\\,1))", 12);
    const QString pipes = madeSong("bagpipes-march.wav", "0.2*sin(2*PI*466*t)+0.1*sin(2*PI*233*t)", 12);
    const QString organ = madeSong("church-organ.wav", "0.2*sin(2*PI*131*t)+0.2*sin(2*PI*196*t)", 12);
    ASSERT_FALSE(piano.isEmpty() || pipes.isEmpty() || organ.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{piano, pipes, organ});
    const Uuid pianoID = asset(model, "piano-ballad.wav").id, pipesID = asset(model, "bagpipes-march.wav").id;
    // beach 0–5, city 5–10; the piano under the beach, the bagpipes under the city.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "beach.mp4"), 0, 5);
        placeShot(p, asset(model, "city.mp4"), 5, 5);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = pianoID,
                               .start = 0, .duration = 5});
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = pipesID,
                               .start = 5, .duration = 5});
    });
    const Project start = model.project();
    struct Row {
        const char* request;
        bool pianoStays, pipesStay;
        const char* said;  // in the note
    };
    const std::vector<Row> rows{
        {"lose the bagpipes", true, false, "bagpipes-march"},
        {"i hate the bagpipes, get rid of them", true, false, "piano-ballad plays on"},
        {"the bagpipes are annoying, take them out", true, false, "piano-ballad plays on"},
        {"the piano song is awful, remove it", false, true, "bagpipes-march plays on"},
        {"can you lose the piano music", false, true, "bagpipes-march plays on"},
        {"the piano has to go", false, true, "bagpipes-march plays on"},
        {"ditch the bagpipe track", true, false, "piano-ballad plays on"},
        {"no bagpipes", true, false, "piano-ballad plays on"},
        {"i dont like the piano, take it out", false, true, "bagpipes-march plays on"},
        {"no more piano please", false, true, "bagpipes-march plays on"},
        {"get rid of the organ music", true, true, "church-organ isn't in the edit"},
        {"take the music out", false, false, "usic"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const auto plays = [&](const Uuid& id) {
            const auto was = playsOf(start, id), now = playsOf(after, id);
            if (now.empty()) return false;
            EXPECT_EQ(now, was) << "a song kept plays as it did: " << note;
            return true;
        };
        EXPECT_EQ(plays(pianoID), row.pianoStays) << note;
        EXPECT_EQ(plays(pipesID), row.pipesStay) << note;
        EXPECT_NE(note.find(row.said), std::string::npos) << note;
        EXPECT_EQ(note.find("can't"), std::string::npos) << note;
        if (row.pianoStays && row.pipesStay) {
            EXPECT_EQ(after.clips, start.clips) << note;
            continue;
        }
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
    }
}

// A feel said of the song under the edit ("make the music calmer", "the music is too busy",
// "music more lively pls") swaps it for the library's song of that feel, playing where it
// did; said as too much of a feel, the other way. No shot changes, and its level asked
// ("quieter") stays a level of the same song.
TEST_F(LocalMusicAsksEndToEnd, AFeelSaidOfTheSongThereSwapsItForASongOfThatFeel) {
    const QString calm = madeSong("calm-flute.wav", "0.2*sin(2*PI*392*t)", 12);
    const QString lively = madeSong("lively-drums.wav", "0.8*sin(2*PI*60*t)*exp(-30*mod(t\\,0.25))", 12);
    ASSERT_FALSE(calm.isEmpty() || lively.isEmpty());
    EditorModel& model = openWith(madeMedia() + QStringList{calm, lively});
    const Uuid calmID = asset(model, "calm-flute.wav").id, livelyID = asset(model, "lively-drums.wav").id;
    struct Row {
        const char* request;
        bool calmThere;    // the song under the edit before
        bool calmAfter;    // the song under the edit after
        bool levelChange;  // the same song, at another level
    };
    const std::vector<Row> rows{
        {"make the music calmer", false, true, false},
        {"the music is too busy", false, true, false},
        {"can the music be less hectic", false, true, false},
        {"i want more relaxing music", false, true, false},
        {"the song is way too intense, make it more relaxed", false, true, false},
        {"swap to something calmer", false, true, false},
        {"make the music more energetic", true, false, false},
        {"music more lively pls", true, false, false},
        {"the music is too sleepy", true, false, false},
        {"something calmer and more like a sunday morning for the music", false, true, false},
        {"less party more chill", false, true, false},
        {"something with drums instead", true, false, false},
        {"the drums one please", true, false, false},
        {"make the music quieter", false, false, true},
        // Complained of, too much or too little going on in it.
        {"the music is a bit much", false, true, false},
        {"the music is boring", true, false, false},
        {"the music is a bit dull, swap it", true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        const Uuid there = row.calmThere ? calmID : livelyID;
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            placeShot(p, asset(model, "beach.mp4"), 0, 5);
            placeShot(p, asset(model, "city.mp4"), 5, 5);
            p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = there,
                                   .start = 0, .duration = 10, .gainDB = -3});
        });
        const Project start = model.project();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        const std::vector<Clip> songs = MusicBed::songs(after);
        ASSERT_EQ(songs.size(), 1u) << note;
        EXPECT_EQ(songs.front().assetID, row.calmAfter ? calmID : livelyID) << note;
        EXPECT_NEAR(songs.front().start, 0, 0.05) << note;
        EXPECT_NEAR(songs.front().end(), 10, 0.05) << note;
        if (row.levelChange) EXPECT_LT(songs.front().gainDB, -3.5) << note;
        else EXPECT_NEAR(songs.front().gainDB, -3, 0.05) << "at the level the song there had: " << note;
        EXPECT_EQ(note.find("can't"), std::string::npos) << note;
        expectPicturesKeptAndOneUndo(model, start, after, note, "every picture as it was");
        for (const Clip& c : after.clips)
            if (c.kind == ClipKind::audio && c.linkID) {
                EXPECT_EQ(*start.clip(c.id), c) << "the shots' own sound as it was: " << note;
            }
    }
    // Said of the song as it is, with no word asking a change, the feel swaps nothing; the
    // note says what Local can do to the music.
    for (const char* request : {"the music is romantic", "this music is so cheerful", "the music feels calm",
                                "the music is jazz"}) {
        SCOPED_TRACE(request);
        const Project start = model.project();
        const std::string note = ask(model, request);
        EXPECT_EQ(model.project().clips, start.clips) << note;
        EXPECT_NE(note.find("how the music is"), std::string::npos) << note;
        EXPECT_NE(note.find("swap the song"), std::string::npos) << note;
    }
}

}  // namespace
}  // namespace qf::test
