// The music bed on hand-made edits: where the song goes and how often it
// plays, how the song's track ducks so the talking stays on top, the other
// shots' sound going down under the song where it is (no clip moves), and
// that taking the music out brings every level back.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "magic/local/local_pointed.h"
#include "magic/local/music_bed.h"
#include "planning_fixtures.h"

namespace qf {
namespace {

using namespace planning_test;

struct Edit {
    Project project;
    MediaAsset talk = asset("Interview", MediaKind::video, 20, true);
    MediaAsset street = asset("Street", MediaKind::video, 20, true);
    MediaAsset song = asset("Song", MediaKind::audio, 30);
    MediaAsset chime = asset("Chime", MediaKind::audio, 2);
    Uuid a1;
    std::vector<Uuid> talkSound, streetSound;

    // V1: street 0–4, interview 4–10, street 10–14, each with its sound on A1.
    Edit() {
        project.fps = 30;
        project.assets = std::vector<MediaAsset>{talk, street, song, chime};
        a1 = project.audioTracks[0].id;
        shot(street, 0, 4, 0, streetSound);
        shot(talk, 4, 6, 2, talkSound);
        shot(street, 10, 4, 8, streetSound);
    }
    void shot(const MediaAsset& a, double at, double length, double source, std::vector<Uuid>& sounds) {
        const Uuid link = Uuid::random();
        project.clips.push_back(Clip{.trackID = project.videoTracks[0].id, .kind = ClipKind::video, .assetID = a.id,
                                     .start = at, .duration = length, .sourceStart = source, .linkID = link});
        Clip sound{.trackID = a1, .kind = ClipKind::audio, .assetID = a.id, .start = at, .duration = length,
                   .sourceStart = source, .linkID = link};
        sounds.push_back(sound.id);
        project.clips.push_back(sound);
    }
    MusicBed::Ask ask(double start = 0, double end = 14) const {
        MusicBed::Ask a;
        a.song = MusicBed::Song{song, 0, std::nullopt};
        a.start = start;
        a.end = end;
        a.spoken = {{talk.id, {{2.5, 4.0}, {4.6, 7.5}}}};
        return a;
    }
};

Project applied(Project p, const std::vector<MagicEdit>& edits) {
    for (const MagicEdit& e : edits) e.apply(p, 1);
    return p;
}
const Clip& clip(const Project& p, const Uuid& id) {
    return *std::find_if(p.clips.begin(), p.clips.end(), [&](const Clip& c) { return c.id == id; });
}
const Track& track(const Project& p, const Uuid& id) {
    return *std::find_if(p.audioTracks.begin(), p.audioTracks.end(), [&](const Track& t) { return t.id == id; });
}

TEST(MusicBed, TheSongDucksUnderTheVoicesAndTheOtherShotsGoDownWhereTheyAre) {
    Edit e;
    const MusicBed::Laid laid = MusicBed::lay(e.project, e.ask());
    const Project after = applied(e.project, laid.edits());
    ASSERT_EQ(laid.pieces.size(), 1u);
    const Clip& piece = clip(after, laid.pieces[0].id);
    EXPECT_NE(piece.trackID, e.a1) << "the song gets a track of its own";
    EXPECT_DOUBLE_EQ(piece.start, 0);
    EXPECT_DOUBLE_EQ(piece.duration, 14);
    EXPECT_DOUBLE_EQ(piece.gainDB, MusicBed::kNormalGain);
    EXPECT_DOUBLE_EQ(piece.fadeIn, 0.3);
    EXPECT_NEAR(piece.fadeOut, 2, 1e-9);

    const Track& songTrack = track(after, piece.trackID);
    EXPECT_EQ(songTrack.duckUnder, e.a1) << "the song ducks under the talking";
    EXPECT_DOUBLE_EQ(songTrack.duckDB, MusicBed::kUnmeasuredDuck);
    EXPECT_EQ(laid.talking, 1);
    EXPECT_EQ(laid.beside, 2);
    EXPECT_EQ(laid.part, "music added, the voices kept above it");
    for (const Uuid& id : e.talkSound) {
        EXPECT_EQ(clip(after, id).trackID, e.a1);
        EXPECT_DOUBLE_EQ(clip(after, id).gainDB, 0) << "the talking keeps its own level";
    }
    for (const Uuid& id : e.streetSound) {
        EXPECT_EQ(clip(after, id).trackID, e.a1) << "the street's sound stays on its track";
        EXPECT_DOUBLE_EQ(clip(after, id).gainDB, MusicBed::kBesideDuck) << "the street goes down under the song";
    }
    EXPECT_EQ(laid.lowered, std::vector<Uuid>{e.street.id});
    EXPECT_FALSE(track(after, e.a1).duckUnder) << "the voices never duck";
}

TEST(MusicBed, AShotGoesDownOnlyWhereTheSongPlaysUnderAllOfIt) {
    // Street 0–4, interview 4–10, street 10–14; the song laid from `from` to `to`.
    struct Case {
        double from, to;
        bool firstDown, lastDown;
    } cases[] = {
        {0, 14, true, true},
        {0, 13.7, true, true},    // a breath of the last street without music
        {0, 13, true, false},     // a second of it: it keeps its level
        {0, 10.5, true, false},   // the song just reaches into it
        {0.4, 14, true, true},
        {1.5, 14, false, true},
        {4, 10, false, false},    // under the talking only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        Edit e;
        const MusicBed::Laid laid = MusicBed::lay(e.project, e.ask(c.from, c.to));
        const Project after = applied(e.project, laid.edits());
        EXPECT_DOUBLE_EQ(clip(after, e.streetSound[0]).gainDB, c.firstDown ? MusicBed::kBesideDuck : 0);
        EXPECT_DOUBLE_EQ(clip(after, e.streetSound[1]).gainDB, c.lastDown ? MusicBed::kBesideDuck : 0);
        EXPECT_EQ(laid.lowered.empty(), !c.firstDown && !c.lastDown) << "the note names the street only when it went down";
        for (const Uuid& id : e.talkSound) EXPECT_DOUBLE_EQ(clip(after, id).gainDB, 0);
    }
}

// The song laid again where it does not play yet lowers the shots there only: the shots under
// it where the user laid it before keep the levels they have, on its track or another.
TEST(MusicBed, TheSameSongLaidAgainLowersOnlyTheShotsUnderTheNewPlay) {
    for (const bool sameTrack : {true, false}) {
        SCOPED_TRACE(sameTrack ? "laid on the track of the first play" : "laid on a track of its own");
        Edit e;
        const Uuid a2 = e.project.audioTracks[1].id;
        // The song under the first street at the user's level, the street at its own.
        e.project.clips.push_back(
            Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = e.song.id, .start = 0, .duration = 4});
        MusicBed::Ask ask = e.ask(10, 14);
        if (sameTrack) ask.track = a2;
        const MusicBed::Laid laid = MusicBed::lay(e.project, ask);
        const Project after = applied(e.project, laid.edits());
        EXPECT_DOUBLE_EQ(clip(after, e.streetSound[0]).gainDB, 0) << "the street under the first play as it was";
        EXPECT_DOUBLE_EQ(clip(after, e.streetSound[1]).gainDB, MusicBed::kBesideDuck);
        EXPECT_EQ(laid.lowered, std::vector<Uuid>{e.street.id});
        for (const Uuid& id : e.talkSound) EXPECT_DOUBLE_EQ(clip(after, id).gainDB, 0);
    }
}

TEST(MusicBed, TheSongNeverGoesOnTheShotsOwnSoundTrackEvenInAGapThere) {
    // A photo at 14–18 leaves A1 free under it; the song for the photo goes elsewhere.
    Edit e;
    const MediaAsset photo = asset("Photo", MediaKind::image, 4);
    e.project.assets.push_back(photo);
    e.project.clips.push_back(Clip{.trackID = e.project.videoTracks[0].id, .kind = ClipKind::image,
                                   .assetID = photo.id, .start = 14, .duration = 4});
    const MusicBed::Laid laid = MusicBed::lay(e.project, e.ask(14, 18));
    ASSERT_EQ(laid.pieces.size(), 1u);
    EXPECT_NE(laid.track, e.a1) << "not in the gap between the shots' sound";
    EXPECT_EQ(laid.track, e.project.audioTracks[1].id) << "the empty track A2";
    const Project after = applied(e.project, laid.edits());
    EXPECT_FALSE(track(after, laid.track).duckUnder == laid.track);
}

TEST(MusicBed, HowFarTheSongGoesDownDependsOnWhatIsHeard) {
    struct Case {
        const char* name;
        MusicBed::Level level;
        std::map<std::string, double> loudness;
        double gain;
        double duck;
    } cases[] = {
        {"unmeasured", MusicBed::Level::normal, {}, -2, -20},
        {"a quiet song", MusicBed::Level::quiet, {}, -12, -20},
        // The voice at −20 LUFS, the song at −12 + −2: the song under the voice at −30.
        {"measured", MusicBed::Level::normal, {{"talk", -20}, {"song", -12}}, -2, -16},
        {"a loud song under a soft voice", MusicBed::Level::normal, {{"talk", -38}, {"song", -6}}, -2, -40},
        {"a loud voice over a soft song", MusicBed::Level::normal, {{"talk", -12}, {"song", -30}}, -2, -10},
        {"only the song measured", MusicBed::Level::normal, {{"song", -12}}, -2, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit e;
        MusicBed::Ask ask = e.ask();
        ask.level = c.level;
        for (const auto& [who, lufs] : c.loudness) ask.loudness[who == "talk" ? e.talk.id : e.song.id] = lufs;
        const MusicBed::Laid laid = MusicBed::lay(e.project, ask);
        const Project after = applied(e.project, laid.edits());
        ASSERT_EQ(laid.pieces.size(), 1u);
        EXPECT_DOUBLE_EQ(clip(after, laid.pieces[0].id).gainDB, c.gain);
        ASSERT_TRUE(laid.duckDB);
        EXPECT_NEAR(*laid.duckDB, c.duck, 1e-9);
        EXPECT_NEAR(track(after, laid.track).duckDB, c.duck, 1e-9);
    }
}

// With nobody talking every shot the song covers goes down by its own level. No track is
// set to duck under the song: that setting would hold for a shot put on the track later,
// and for a song laid later on the song's track, neither of which the request was about.
TEST(MusicBed, WithNobodyTalkingEveryShotGoesDownByItsOwnLevelAndNoTrackDucks) {
    Edit e;
    MusicBed::Ask ask = e.ask();
    ask.spoken.clear();
    const MusicBed::Laid laid = MusicBed::lay(e.project, ask);
    Project after = applied(e.project, laid.edits());
    EXPECT_EQ(laid.part, "music added");
    for (const Track& t : after.audioTracks) EXPECT_FALSE(t.duckUnder) << "no track ducks";
    for (const Clip& c : e.project.clips) {
        if (c.kind != ClipKind::audio) continue;
        EXPECT_EQ(clip(after, c.id).trackID, e.a1) << "nothing moves";
        EXPECT_DOUBLE_EQ(clip(after, c.id).gainDB, MusicBed::kBesideDuck) << "down by its own level";
    }
    EXPECT_EQ(laid.lowered, (std::vector<Uuid>{e.street.id, e.talk.id}));

    // A shot put on A1 after the song, past its end, and a second song laid on the song's
    // track later: the shot keeps its level, and under the second song only what it covers goes down.
    const Uuid link = Uuid::random();
    const Clip later{.trackID = e.a1, .kind = ClipKind::audio, .assetID = e.street.id, .start = 14, .duration = 4,
                     .sourceStart = 12, .linkID = link};
    after.clips.push_back(Clip{.trackID = after.videoTracks[0].id, .kind = ClipKind::video, .assetID = e.street.id,
                               .start = 14, .duration = 4, .sourceStart = 12, .linkID = link});
    after.clips.push_back(later);
    EXPECT_DOUBLE_EQ(clip(after, later.id).gainDB, 0);
    MusicBed::Ask second = ask;
    second.start = 14;
    second.end = 18;
    second.track = laid.track;
    const Project twice = applied(after, MusicBed::lay(after, second).edits());
    EXPECT_DOUBLE_EQ(clip(twice, later.id).gainDB, MusicBed::kBesideDuck);
    for (const Clip& c : e.project.clips)
        if (c.kind == ClipKind::audio) {
            EXPECT_DOUBLE_EQ(clip(twice, c.id).gainDB, MusicBed::kBesideDuck) << "once, not twice";
        }
}

// A track the user set to duck under the music already goes down there: its clips are not
// lowered again.
TEST(MusicBed, AShotOnATrackDuckingUnderTheMusicIsNotLoweredTwice) {
    Edit e;
    MusicBed::Ask ask = e.ask();
    ask.spoken.clear();
    ask.track = e.project.audioTracks[1].id;
    e.project.audioTracks.mutateWhere([&](const Track& t) { return t.id == e.a1; },
                                      [&](Track& t) { t.duckUnder = e.project.audioTracks[1].id; });
    const MusicBed::Laid laid = MusicBed::lay(e.project, ask);
    const Project after = applied(e.project, laid.edits());
    EXPECT_EQ(track(after, e.a1).duckUnder, laid.track);
    for (const Uuid& id : e.streetSound) EXPECT_DOUBLE_EQ(clip(after, id).gainDB, 0);
    EXPECT_TRUE(laid.lowered.empty());
}

TEST(MusicBed, ASongShorterThanTheEditPlaysAgainInWholeBars) {
    Edit e;
    e.song.duration = 9;
    e.project.assets = std::vector<MediaAsset>{e.talk, e.street, e.song, e.chime};
    MusicAnalysis beats = steadySong(9, 120, 18, 1);
    const MusicBed::Song song = MusicBed::from(e.song, &beats);
    EXPECT_DOUBLE_EQ(song.source, 0.5) << "the first downbeat";
    ASSERT_TRUE(song.loop);
    EXPECT_DOUBLE_EQ(*song.loop, 8) << "four bars of four beats at 120 bpm";
    MusicBed::Ask ask = e.ask();
    ask.song = song;
    const MusicBed::Laid laid = MusicBed::lay(e.project, ask);
    ASSERT_EQ(laid.pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(laid.pieces[0].duration, 8);
    EXPECT_DOUBLE_EQ(laid.pieces[1].start, 8);
    EXPECT_DOUBLE_EQ(laid.pieces[1].duration, 6);
    for (const Clip& p : laid.pieces) EXPECT_DOUBLE_EQ(p.sourceStart, 0.5);
    EXPECT_EQ(laid.part, "music added (the song is shorter than the edit, so it plays 2 times), the voices kept above it");
    // Without beats the song plays from its start, to its end each time.
    const MusicBed::Song plain = MusicBed::from(e.song);
    EXPECT_DOUBLE_EQ(plain.source, 0);
    EXPECT_FALSE(plain.loop);
}

// A song is never played again for a scrap of its opening: one a little shorter than the
// span ends at its own end, and a loop's last play lasts a couple of seconds at least, or
// the play before it runs on to the song's end instead.
TEST(MusicBed, ASongPlayedAgainNeverEndsOnAScrapOfItsOpening) {
    struct Row {
        const char* what;
        double song;                // seconds of sound file
        bool bars;                  // beats known: plays from 0.5 s in, looping 8 s of whole bars
        double span;                // laid under 0 … span
        std::vector<double> plays;  // the pieces' lengths
    };
    const std::vector<Row> rows{
        {"a third of a second short: once, to its end", 13.7, false, 14, {13.7}},
        {"three seconds short: once, to its end", 11, false, 14, {11}},
        {"long enough for a second play", 9, true, 14, {8, 6}},
        {"a second play would be a scrap: the first runs to the song's end", 9, true, 16.6, {8, 8.5}},
        {"whole plays, then a scrap: the last runs to its end", 10, false, 21, {10, 10}},
        {"whole plays, then enough for one more", 10, false, 23, {10, 10, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Edit e;
        e.song.duration = row.song;
        e.project.assets = std::vector<MediaAsset>{e.talk, e.street, e.song, e.chime};
        MusicBed::Ask ask = e.ask(0, row.span);
        ask.endsAtItsEnd = true;
        const MusicAnalysis beats = steadySong(row.song, 120, int(row.song * 2), 1);
        ask.song = MusicBed::from(e.song, row.bars ? &beats : nullptr);
        const MusicBed::Laid laid = MusicBed::lay(e.project, ask);
        ASSERT_EQ(laid.pieces.size(), row.plays.size());
        double at = 0;
        for (std::size_t i = 0; i < laid.pieces.size(); ++i) {
            const Clip& p = laid.pieces[i];
            EXPECT_NEAR(p.start, at, 1e-9);
            EXPECT_NEAR(p.duration, row.plays[i], 1e-6) << "play " << i;
            EXPECT_GE(p.duration, MusicBed::kShortestPlay);
            EXPECT_LE(p.sourceStart + p.duration, row.song + 1e-6) << "within the song";
            at = p.end();
        }
        const Project after = applied(e.project, laid.edits());
        const Clip& last = clip(after, laid.pieces.back().id);
        EXPECT_GT(last.fadeOut, 0) << "the song fades at its end";
        if (at < row.span - 1e-6) {
            EXPECT_NEAR(last.sourceStart + last.duration, row.song, 1.0 / 30) << "ends at its own end";
            EXPECT_NE(laid.part.find("before the end"), std::string::npos) << laid.part;
        }
    }
}

TEST(MusicBed, NoMusicLeavesEveryClipAsLoudAsBeforeTheSong) {
    Edit e;
    // The user had the street down a little and the interview up: neither is lowered by the song.
    e.project.clips.mutateWhere([&](const Clip& c) { return c.id == e.streetSound[0]; }, [](Clip& c) { c.gainDB = -3; });
    e.project.clips.mutateWhere([&](const Clip& c) { return c.id == e.talkSound[0]; }, [](Clip& c) { c.gainDB = 2; });
    const Project withSong = applied(e.project, MusicBed::lay(e.project, e.ask()).edits());
    ASSERT_EQ(MusicBed::songs(withSong).size(), 1u);
    EXPECT_DOUBLE_EQ(clip(withSong, e.streetSound[0]).gainDB, -3);
    EXPECT_DOUBLE_EQ(clip(withSong, e.streetSound[1]).gainDB, MusicBed::kBesideDuck);
    const MusicBed::Lifted lifted = MusicBed::lift(withSong);
    EXPECT_EQ(lifted.removed, 1);
    EXPECT_EQ(lifted.restored, 1);
    const Project after = applied(withSong, lifted.edits);
    EXPECT_TRUE(MusicBed::songs(after).empty());
    for (const Track& t : after.audioTracks) EXPECT_FALSE(t.duckUnder) << "nothing ducks under a song that is gone";
    for (const Clip& c : e.project.clips) EXPECT_DOUBLE_EQ(clip(after, c.id).gainDB, c.gainDB);

    // An edit from before, whose bed lowered every shot's own sound to −16 dB,
    // gets its shots' sound back up.
    Edit old;
    old.project.clips.mutateWhere([](const Clip& c) { return c.kind == ClipKind::audio; }, [](Clip& c) { c.gainDB = -16; });
    old.project.clips.push_back(Clip{.trackID = old.a1, .kind = ClipKind::audio, .assetID = old.song.id, .start = 14,
                                     .duration = 10});
    // A short sound effect is no song and stays.
    old.project.clips.push_back(Clip{.trackID = old.a1, .kind = ClipKind::audio, .assetID = old.chime.id, .start = 24,
                                     .duration = 2});
    const MusicBed::Lifted older = MusicBed::lift(old.project);
    EXPECT_EQ(older.removed, 1);
    EXPECT_EQ(older.restored, 3);
    const Project restored = applied(old.project, older.edits);
    for (const Uuid& id : old.talkSound) EXPECT_DOUBLE_EQ(clip(restored, id).gainDB, 0);
    EXPECT_EQ(restored.clips.size(), old.project.clips.size() - 1);
}

// Taking one song out brings up the shots it played over, and only those: a shot the other
// song still plays over stays down under it.
TEST(MusicBed, TakingOneOfTwoSongsOutKeepsTheShotsUnderTheOtherDown) {
    Edit e;
    const MediaAsset other = asset("Other", MediaKind::audio, 40);
    e.project.assets.push_back(other);
    MusicBed::Ask first = e.ask(0, 4);
    first.spoken.clear();
    Project withSongs = applied(e.project, MusicBed::lay(e.project, first).edits());
    MusicBed::Ask second = e.ask(10, 14);
    second.song = MusicBed::from(other);
    second.spoken.clear();
    withSongs = applied(withSongs, MusicBed::lay(withSongs, second).edits());
    ASSERT_DOUBLE_EQ(clip(withSongs, e.streetSound[0]).gainDB, MusicBed::kBesideDuck);
    ASSERT_DOUBLE_EQ(clip(withSongs, e.streetSound[1]).gainDB, MusicBed::kBesideDuck);
    const MusicBed::Lifted lifted = MusicBed::lift(withSongs, e.song.id);
    EXPECT_EQ(lifted.removed, 1);
    EXPECT_EQ(lifted.restored, 1);
    const Project after = applied(withSongs, lifted.edits);
    EXPECT_DOUBLE_EQ(clip(after, e.streetSound[0]).gainDB, 0) << "the song over it is gone";
    EXPECT_DOUBLE_EQ(clip(after, e.streetSound[1]).gainDB, MusicBed::kBesideDuck) << "the other still plays over it";
}

TEST(MusicBed, LockedTracksAreLeftAsTheyAre) {
    Edit e;
    e.project.audioTracks.mutateWhere([&](const Track& t) { return t.id == e.a1; }, [](Track& t) { t.locked = true; });
    const MusicBed::Laid laid = MusicBed::lay(e.project, e.ask());
    const Project after = applied(e.project, laid.edits());
    for (const Uuid& id : e.streetSound) {
        EXPECT_EQ(clip(after, id).trackID, e.a1) << "nothing leaves a locked track";
        EXPECT_DOUBLE_EQ(clip(after, id).gainDB, 0) << "nor changes on it";
    }
    EXPECT_EQ(track(after, laid.track).duckUnder, e.a1) << "the song still ducks under the voices";
    EXPECT_FALSE(track(after, e.a1).duckUnder);
    // A song on a locked track is not taken out.
    Project lockedSong = after;
    lockedSong.audioTracks.mutateWhere([&](const Track& t) { return t.id == laid.track; }, [](Track& t) { t.locked = true; });
    EXPECT_EQ(MusicBed::lift(lockedSong).removed, 0);
}

TEST(MusicBed, TurningTheSongUpDucksItFurtherUnderTheVoices) {
    Edit e;
    const Project withSong = applied(e.project, MusicBed::lay(e.project, e.ask()).edits());
    ASSERT_EQ(MusicBed::songs(withSong).size(), 1u);
    const Uuid songTrack = MusicBed::songs(withSong)[0].trackID;
    const Project louder = applied(withSong, MusicBed::level(withSong, 6));
    ASSERT_EQ(MusicBed::songs(louder).size(), 1u);
    EXPECT_DOUBLE_EQ(MusicBed::songs(louder)[0].gainDB, 4);
    EXPECT_DOUBLE_EQ(track(louder, songTrack).duckDB, -26);
    const Project softer = applied(withSong, MusicBed::level(withSong, -70));
    ASSERT_EQ(MusicBed::songs(softer).size(), 1u);
    EXPECT_DOUBLE_EQ(MusicBed::songs(softer)[0].gainDB, -60);
    EXPECT_DOUBLE_EQ(track(softer, songTrack).duckDB, -20);
}

TEST(MusicBed, ASwapPutsTheOtherSongWhereTheFirstPlayed) {
    Edit e;
    const MediaAsset other = asset("Other", MediaKind::audio, 40);
    e.project.assets.push_back(other);
    const Project withSong = applied(e.project, MusicBed::lay(e.project, e.ask(2, 12)).edits());
    MusicBed::Ask ask = e.ask();
    ask.song = MusicBed::from(other);
    const MusicBed::Laid swapped = MusicBed::swap(withSong, ask);
    const Project after = applied(withSong, swapped.edits());
    const auto songs = MusicBed::songs(after);
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].assetID, other.id);
    EXPECT_DOUBLE_EQ(songs[0].start, 2);
    EXPECT_DOUBLE_EQ(songs[0].end(), 12);
    EXPECT_EQ(track(after, songs[0].trackID).duckUnder, e.a1);
}

TEST(MusicBed, TheSongForARequest) {
    Edit e;
    const MediaAsset longer = asset("Longer", MediaKind::audio, 50);
    e.project.assets.push_back(longer);
    const auto picked = [&](const std::optional<Uuid>& wanted) -> std::optional<Uuid> {
        const auto song = MusicBed::pick(e.project, wanted);
        return song ? std::optional<Uuid>(song->id) : std::nullopt;
    };
    EXPECT_EQ(picked(std::nullopt), longer.id) << "the longest";
    EXPECT_EQ(picked(e.song.id), e.song.id) << "the one asked for";
    EXPECT_EQ(picked(e.chime.id), e.chime.id) << "asked for, however short";
    EXPECT_EQ(picked(e.talk.id), longer.id) << "a movie is no song";
    Project none;
    EXPECT_FALSE(MusicBed::pick(none));
}

// A cut of the picture the request made without a word about the music: the song under
// the edit keeps its own start, plays on unbroken over the cut, and is shortened at its tail
// to where the picture now ends, fading out there. A cut that only moves the song, or splits
// it where it plays on, leaves it as it is.
TEST(MusicBed, ACutOfThePictureLeavesTheSongPlayingFromItsStart) {
    using Steps = LocalPointed::Steps;
    struct Row {
        const char* what;
        double song;   // seconds of sound file; with `bars` its beats are known (a loop of 8 s from 0.5 s)
        bool bars;
        std::function<void(Project&)> cut;
        std::vector<double> plays;  // the song's plays after, from 0; empty: left as the cut left it
    };
    const std::vector<Row> rows{
        {"the first 5 seconds cut", 30, false, [](Project& p) { Steps::startHere(p, 5); }, {9}},
        {"the end cut off at 9 s", 30, false, [](Project& p) { Steps::endHere(p, 9); }, {9}},
        {"2 seconds taken out of the middle", 30, false, [](Project& p) { Steps::removeRange(p, 5, 7); }, {12}},
        {"a looped song, its first 3 seconds cut", 9, true, [](Project& p) { Steps::startHere(p, 3); }, {8, 3}},
        // Cut 5 s, a second play of 1 s would be a scrap of its opening: the first plays to its end.
        {"a looped song, its first 5 seconds cut", 9, true, [](Project& p) { Steps::startHere(p, 5); }, {8.5}},
        // The song's track is not closed up when a shot goes: it ends with the picture still.
        {"the first street shot taken out", 30, false,
         [](Project& p) {
             std::set<Uuid> first;
             for (const Clip& c : p.clips)
                 if (c.linkID && c.start < 1e-9 && c.kind != ClipKind::audio) first.insert(c.id);
             Steps::removeClips(p, p.linked(first));
         },
         {10}},
        {"split where it plays on", 30, false,
         [](Project& p) {
             std::set<Uuid> all;
             for (const Clip& c : p.clips) all.insert(c.id);
             Steps::playheadSplit(p, all, 6);
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Edit e;
        e.song.duration = row.song;
        e.project.assets = std::vector<MediaAsset>{e.talk, e.street, e.song, e.chime};
        MusicBed::Ask ask = e.ask();
        const MusicAnalysis beats = steadySong(row.song, 120, int(row.song * 2), 1);
        ask.song = MusicBed::from(e.song, row.bars ? &beats : nullptr);
        const Project laid = applied(e.project, MusicBed::lay(e.project, ask).edits());
        const auto before = MusicBed::songs(laid);
        ASSERT_FALSE(before.empty());
        Project cut = laid;
        row.cut(cut);
        const MusicBed::Kept kept = MusicBed::keepWhole(laid, cut);
        if (row.plays.empty()) {
            EXPECT_TRUE(kept.edits.empty());
            EXPECT_TRUE(kept.songs.empty());
            continue;
        }
        ASSERT_EQ(kept.songs, std::vector<Uuid>{e.song.id});
        const Project after = applied(cut, kept.edits);
        std::vector<Clip> plays = MusicBed::songs(after);
        std::sort(plays.begin(), plays.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        ASSERT_EQ(plays.size(), row.plays.size());
        double at = 0;
        for (std::size_t i = 0; i < plays.size(); ++i) {
            EXPECT_NEAR(plays[i].start, at, 1e-9) << "play " << i;
            EXPECT_NEAR(plays[i].duration, row.plays[i], 1e-6) << "play " << i;
            EXPECT_DOUBLE_EQ(plays[i].sourceStart, before.front().sourceStart) << "each play from the song's start";
            EXPECT_DOUBLE_EQ(plays[i].gainDB, before.front().gainDB);
            at = plays[i].end();
        }
        ASSERT_EQ(kept.ends.size(), 1u);
        EXPECT_NEAR(kept.ends[0], at, 1e-9);
        EXPECT_DOUBLE_EQ(plays.front().fadeIn, before.front().fadeIn);
        EXPECT_NEAR(plays.back().fadeOut,
                    std::min(std::max(before.back().fadeOut, MusicBed::kCutFade), plays.back().duration / 3), 1e-9)
            << "the fade out comes with the end";
        double pictureEnd = 0;
        for (const Clip& c : after.clips)
            if (c.kind == ClipKind::video) pictureEnd = std::max(pictureEnd, c.end());
        EXPECT_LE(at, pictureEnd + 1e-9) << "never past the picture";
        EXPECT_EQ(track(after, plays.front().trackID).duckUnder, e.a1) << "still under the voices";
        // Done twice, nothing more changes.
        EXPECT_TRUE(MusicBed::keepWhole(after, after).edits.empty());
    }
}

// Stretches of talking come from words, voices and questions bound to their
// answers, in any order: joined, each second is measured or kept clear once.
TEST(MusicBed, StretchesAreJoinedInTimeOrder) {
    using S = MusicBed::Stretches;
    struct Case {
        const char* name;
        S given, joined;
    } cases[] = {
        {"none", {}, {}},
        {"apart, out of order", {{5, 6}, {1, 2}}, {{1, 2}, {5, 6}}},
        {"overlapping, the later given first", {{2, 4}, {1, 3}}, {{1, 4}}},
        {"touching", {{1, 2}, {2, 3}}, {{1, 3}}},
        {"one inside another", {{1, 5}, {2, 3}, {4, 4.5}}, {{1, 5}}},
        {"a chain reaching back", {{6, 8}, {1, 2}, {3, 6.5}, {1.5, 3}}, {{1, 8}}},
        {"empty and backwards ones left out", {{2, 2}, {4, 3}, {5, 6}}, {{5, 6}}},
    };
    for (const Case& c : cases) EXPECT_EQ(MusicBed::joined(c.given), c.joined) << c.name;
}

}  // namespace
}  // namespace qf
