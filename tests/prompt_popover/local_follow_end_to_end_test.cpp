// Requests through the one entry of the Local run on an edit of real media
// (ffmpeg and espeak-ng) with a song laid under its second half and a title
// over one shot: whatever the request trims, removes, moves, retimes or cuts
// to a length, the song and the title stay with the shots they were laid
// over, end with the picture, and one undo takes it all back.

#include <cmath>

#include <gtest/gtest.h>

#include "magic/local/music_bed.h"
#include "magic/local/road/local_magic.h"
#include "edit_reading.h"
#include "made_media.h"
#include "window_popover_fixture.h"

namespace qf::test {
namespace {

class LocalFollowEndToEnd : public WindowPopoverFixture {
protected:
    LocalFollowEndToEnd() { LocalMagic::setRoutesForTesting(std::nullopt); }

};

std::optional<Clip> shotOf(const Project& p, const Uuid& asset) {
    for (const Clip& c : p.clips)
        if (c.assetID == asset && c.kind != ClipKind::audio && c.trackID == p.videoTracks[0].id) return c;
    return std::nullopt;
}

double pictureEnd(const Project& p) {
    double end = 0;
    for (const Clip& c : p.clips)
        if ((c.kind == ClipKind::video || c.kind == ClipKind::image) && c.trackID == p.videoTracks[0].id)
            end = std::max(end, c.end());
    return end;
}

TEST_F(LocalFollowEndToEnd, TheSongAndTheTitleStayWithTheirShots) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid city = asset(model, "city.mp4").id, song = asset(model, "song.wav").id;
    // talk 0–5, beach 5–9, city 9–13, photo 13–16; the song from the city to the end, the
    // title over the city's last two seconds.
    model.mutate([&](Project& p) {
        layTalkBeachCityPhoto(model, p);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 9,
                               .duration = 7});
        Clip title{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 11, .duration = 2};
        title.text.string = "Harbour";
        p.clips.push_back(title);
    });

    struct Row {
        const char* request;
        Uuid under;  // the shot the song and the title were laid over
        std::optional<double> songStart = std::nullopt;  // where a song kept whole now starts
    };
    for (const Row& row : std::vector<Row>{
             {"take the beach out", city},
             {"make the beach 2 seconds shorter", city},
             {"trim the first second off the talk", city},
             {"play the beach twice as fast", city},
             // The city, now last, leaves no room for the whole song from its start: the
             // song keeps its length where it was.
             {"put the photo at the start", city, 9},
             {"cut it to 10 seconds", city},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const double songFromShot = 9 - shotOf(before, row.under)->start;
        const double titleFromShot = 11 - shotOf(before, row.under)->start;
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        ASSERT_FALSE(after == before) << note;
        const auto shot = shotOf(after, row.under);
        ASSERT_TRUE(shot) << note;
        const auto plays = MusicBed::songs(after);
        ASSERT_EQ(plays.size(), 1u) << "the song stays in the edit: " << note;
        const double end = pictureEnd(after);
        if (row.songStart) {
            EXPECT_NEAR(plays[0].start, *row.songStart, 0.05) << note;
            EXPECT_NEAR(plays[0].duration, 7, 0.05) << "a move never shortens it: " << note;
        } else if (shot->start + songFromShot < end - 0.5) {
            EXPECT_NEAR(plays[0].start, shot->start + songFromShot, 0.05) << "the song starts under its shot: " << note;
            EXPECT_NEAR(plays[0].sourceStart, 0, 1e-6) << "from its own start: " << note;
        }
        EXPECT_LE(plays[0].end(), end + 0.05) << "and never plays on over black: " << note;
        std::optional<Clip> title;
        for (const Clip& c : after.clips)
            if (c.kind == ClipKind::text) title = c;
        ASSERT_TRUE(title) << note;
        if (std::abs(shot->duration - shotOf(before, row.under)->duration) < 0.05) {
            EXPECT_NEAR(title->start, shot->start + titleFromShot, 0.05) << "the title stays over its shot: " << note;
        }
        // Cut shorter, its shot still holds it: it never runs on past the shot's end.
        EXPECT_GE(title->start, shot->start - 0.05) << note;
        EXPECT_LE(title->end(), shot->end() + 0.05) << "the title ends with its shot at the latest: " << note;
        EXPECT_LE(title->end(), end + 0.05) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A title over the whole city, and one over the last second of the beach: slowed, made longer
// or moved by a later request, the city keeps its title over the whole of it, and the beach's
// stays over the same part of it.
TEST_F(LocalFollowEndToEnd, ATitleOverAShotStaysOverItWhenTheShotIsSlowedLengthenedOrMoved) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid city = asset(model, "city.mp4").id, beach = asset(model, "beach.mp4").id;
    // talk 0–5, beach 5–9, city 9–13, photo 13–16.
    model.mutate([&](Project& p) {
        layTalkBeachCityPhoto(model, p);
        Clip whole{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 9, .duration = 4};
        whole.text.string = "Harbour";
        p.clips.push_back(whole);
        Clip part{.trackID = p.videoTracks[1].id, .kind = ClipKind::text, .start = 8, .duration = 1};
        part.text.string = "Waves";
        p.clips.push_back(part);
    });
    const auto titled = [](const Project& p, const char* words) {
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::text && c.text.string == words) return c;
        return Clip{};
    };
    for (const char* request : {"slow the city down", "make the city 2 seconds longer", "move the city to the start",
                                "play the beach at half speed", "put the city before the beach"}) {
        SCOPED_TRACE(request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, request);
        const Project after = model.project();
        ASSERT_FALSE(after == before) << note;
        const auto shot = shotOf(after, city);
        ASSERT_TRUE(shot) << note;
        const Clip harbour = titled(after, "Harbour");
        EXPECT_NEAR(harbour.start, shot->start, 0.05) << "over the whole city: " << note;
        EXPECT_NEAR(harbour.end(), shot->end(), 0.05) << note;
        // The beach's last second, in the beach's own time.
        const auto sea = shotOf(after, beach);
        ASSERT_TRUE(sea) << note;
        const Clip waves = titled(after, "Waves");
        const double share = sea->duration / 4;
        EXPECT_NEAR(waves.end(), sea->end(), 0.05) << "ending with the beach: " << note;
        EXPECT_NEAR(waves.duration, share, 0.05) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// The whole ten-second song under the beach, the photo and the city, between the sunset and
// the talk: the song keeps to those three shots whatever is done to them, never playing on over
// the talk for a trim or a retime; shots moved never shorten it: it plays its whole length from
// the first of its shots left together, and the note names what it is now under, once.
TEST_F(LocalFollowEndToEnd, ASongUnderPartOfTheEditKeepsToItsShots) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid song = asset(model, "song.wav").id, talk = asset(model, "talk.mp4").id;
    const Uuid beach = asset(model, "beach.mp4").id, photo = asset(model, "photo.png").id,
               city = asset(model, "city.mp4").id;
    // sunset 0–3, beach 3–7, photo 7–10, city 10–13, talk 13–18; the song 3–13.
    model.mutate([&](Project& p) {
        p.clips = std::vector<Clip>{};
        placeShot(p, asset(model, "sunset.png"), 0, 3);
        placeShot(p, asset(model, "beach.mp4"), 3, 4);
        placeShot(p, asset(model, "photo.png"), 7, 3);
        placeShot(p, asset(model, "city.mp4"), 10, 3);
        placeShot(p, asset(model, "talk.mp4"), 13, 5);
        p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song, .start = 3,
                               .duration = 10});
    });

    struct Row {
        const char* request;
        std::vector<Uuid> under;  // the shots the song now plays under, first to last
        bool cut;                 // its tail now cut short with a fade
        bool moved = false;       // shots moved away: it keeps its whole length from the first
    };
    for (const Row& row : std::vector<Row>{
             {"play the beach twice as fast", {beach, photo, city}, true},
             {"swap the beach and the photo", {photo, beach, city}, false},
             {"move the photo to the end", {beach, city}, false, true},
             {"brighten the beach, slow it down a bit and move it to the end", {photo, city}, false, true},
             {"put the talk right after the beach", {beach}, false, true},
             {"make the photo 2 seconds longer", {beach, photo, city}, false},
         }) {
        SCOPED_TRACE(row.request);
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        ASSERT_FALSE(after == before) << note;
        const auto plays = MusicBed::songs(after);
        ASSERT_EQ(plays.size(), 1u) << note;
        const Clip& tune = plays[0];
        const auto first = shotOf(after, row.under.front()), last = shotOf(after, row.under.back());
        ASSERT_TRUE(first && last) << note;
        EXPECT_NEAR(tune.start, first->start, 0.05) << "it starts with the first of its shots: " << note;
        EXPECT_NEAR(tune.sourceStart, 0, 1e-6) << note;
        const auto talking = shotOf(after, talk);
        ASSERT_TRUE(talking) << note;
        const double overTalk = std::min(tune.end(), talking->end()) - std::max(tune.start, talking->start);
        if (row.moved) {
            EXPECT_NEAR(tune.duration, 10, 0.05) << "a move never shortens it: " << note;
            EXPECT_NEAR(tune.fadeOut, 0, 1e-9) << note;
            EXPECT_TRUE(mentions(note, {"song keeps its whole 10.0s", "song still plays under"})) << note;
            const QString said = QString::fromStdString(note);
            EXPECT_EQ(said.count("plays under") + said.count("keeps its whole"), 1) << "one account of it: " << note;
            if (overTalk > 0.05) {
                EXPECT_NE(note.find("talk", note.find("under")), std::string::npos)
                    << "it names the talk it now plays over: " << note;
            }
        } else {
            if (row.cut) {
                EXPECT_NEAR(tune.end(), last->end(), 0.05) << "it ends with the last of them: " << note;
                EXPECT_GT(tune.fadeOut, 0.4) << "with a short fade: " << note;
                EXPECT_TRUE(mentions(note, {"song now plays under", "song still plays under"})) << note;
            } else {
                EXPECT_LE(tune.end(), last->end() + 0.05) << note;
                EXPECT_NEAR(tune.duration, 10, 0.05) << "the whole song still plays: " << note;
            }
            EXPECT_LE(overTalk, 0.05) << "never over the talk: " << note;
        }
        EXPECT_FALSE(mentions(note, {"moved with the shot"}) && mentions(note, {"still plays from its own start"}))
            << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

// A song laid under the opening photo and the beach (or under the beach alone), the talk and
// the city after them: a request that moves the beach away never shortens the song: it plays
// its whole length from where it starts (now over the talk, which the note names); what a trim
// of its shots took off stays off; only a song laid under the beach alone goes with it. The
// note tells where the song ends once.
TEST_F(LocalFollowEndToEnd, MovingOneShotOutOfASongsStretchKeepsTheSongWhole) {
    Workspace& ws = makeWorkspace();
    showWindow(ws);
    EditorModel& model = ws.active();
    importAndOpen(model, madeMedia());
    const Uuid song = asset(model, "song.wav").id, beach = asset(model, "beach.mp4").id,
               photo = asset(model, "photo.png").id, talk = asset(model, "talk.mp4").id,
               city = asset(model, "city.mp4").id;
    struct Row {
        const char* request;
        double songStart, songLength;  // where the song was laid
        Uuid from;                     // the shot it now starts with
        double length;                 // how long it now plays
        bool faded;                    // its tail cut by a trim, fading out
        double beachLength;            // what the request made of the beach
    };
    for (const Row& row : std::vector<Row>{
             {"make the beach 3 seconds long, mute its wind noise, and move it after the city", 0, 9, photo, 9,
              false, 3},
             {"put the beach after the talk", 0, 9, photo, 9, false, 5},
             {"move the photo to the end", 0, 9, beach, 9, false, 5},
             {"put the beach after the talk", 4, 5, beach, 5, false, 5},
             {"shorten the beach to 3 seconds and move it to the end", 4, 5, beach, 3, true, 3},
         }) {
        SCOPED_TRACE(row.request);
        // photo 0–4, beach 4–9, talk 9–15, city 15–19; the song on the music track.
        model.mutate([&](Project& p) {
            p.clips = std::vector<Clip>{};
            placeShot(p, asset(model, "photo.png"), 0, 4);
            placeShot(p, asset(model, "beach.mp4"), 4, 5);
            placeShot(p, asset(model, "talk.mp4"), 9, 6);
            placeShot(p, asset(model, "city.mp4"), 15, 4);
            p.clips.push_back(Clip{.trackID = p.audioTracks[1].id, .kind = ClipKind::audio, .assetID = song,
                                   .start = row.songStart, .duration = row.songLength});
        });
        const Project before = model.project();
        const std::size_t steps = model.history().undoStack().size();
        const std::string note = ask(model, row.request);
        const Project after = model.project();
        ASSERT_FALSE(after == before) << note;
        const auto moved = shotOf(after, beach);
        ASSERT_TRUE(moved) << note;
        EXPECT_NEAR(moved->duration, row.beachLength, 0.05) << note;
        const auto plays = MusicBed::songs(after);
        ASSERT_EQ(plays.size(), 1u) << note;
        const Clip& tune = plays[0];
        const auto first = shotOf(after, row.from);
        ASSERT_TRUE(first) << note;
        EXPECT_NEAR(tune.start, first->start, 0.05) << "it starts with its shot: " << note;
        EXPECT_NEAR(tune.sourceStart, 0, 1e-6) << note;
        EXPECT_NEAR(tune.gainDB, 0, 1e-9) << "its level is its own: " << note;
        EXPECT_NEAR(tune.duration, row.length, 0.05) << "a move never shortens it: " << note;
        if (row.faded) {
            EXPECT_GT(tune.fadeOut, 0.4) << "cut by the trim, with a short fade: " << note;
        } else {
            EXPECT_NEAR(tune.fadeOut, 0, 1e-9) << note;
        }
        const auto talking = shotOf(after, talk), town = shotOf(after, city);
        ASSERT_TRUE(talking && town) << note;
        EXPECT_NEAR(talking->duration, 6, 1e-6) << note;
        EXPECT_NEAR(town->duration, 4, 1e-6) << note;
        if (std::min(tune.end(), talking->end()) - std::max(tune.start, talking->start) > 0.05) {
            EXPECT_NE(note.find("talk", note.find("now under")), std::string::npos)
                << "the note says it now plays over the talk: " << note;
        }
        // One account of where the song now ends.
        const QString said = QString::fromStdString(note);
        EXPECT_LE(said.count("ending at") + said.count("playing on to"), 1) << note;
        EXPECT_LE(said.count("plays under"), 1) << note;
        expectOneUndoRestores(model, steps, before, note);
    }
}

}  // namespace
}  // namespace qf::test
