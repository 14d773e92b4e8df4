// The song a description chooses: every word of it counts (how lively, which key,
// what plays it), a name that says it settles it, and where nothing stands apart the
// songs it could be are asked back. First on measures given by hand, then on songs
// written note by note and played by fluidsynth, measured as the program measures them.

#include <gtest/gtest.h>

#include <map>

#include "analysis/song_feel.h"
#include "local_fixtures.h"
#include "magic/local/local_music.h"
#include "magic/local/music_bed.h"
#include "magic/local/song_by_feel.h"
#include "support/feel_songs.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using local_test::Edit;

struct Song {
    const char* name;
    double liveliness;  // as measured
    int mode;           // 1 major, -1 minor, 0 neither clearly
};

// A measure whose liveliness is the one given, all of it from the song's level and
// onsets, in the mode given.
SongFeel feltAs(double liveliness, int mode) {
    SongFeel f;
    f.onsetRate = 0.5;
    f.brightness = 400;
    f.loudness = -40 + 28 * std::min(liveliness, 0.3) / 0.3;
    f.onsetDepth = std::clamp((liveliness - 0.3) / 0.25, 0.0, 1.0);
    if (liveliness > 0.55) f.brightness = 400 * std::pow(2.0, 3 * (liveliness - 0.55) / 0.2);
    f.majorOverMinor = mode * 0.2;
    return f;
}

// The song chosen, "ask: a, b" for the songs asked back, or "none".
std::string chosen(const std::vector<Song>& songs, const std::string& words, bool measured = true) {
    Edit e;
    std::map<Uuid, SongFeel> felt;
    std::map<Uuid, std::string> names;
    for (const Song& s : songs) {
        const MediaAsset a = e.media(s.name, MediaKind::audio, 40);
        felt[a.id] = feltAs(s.liveliness, s.mode);
        names[a.id] = s.name;
    }
    const SongByFeel::FeelOf feel = [&](const MediaAsset& a) -> std::optional<SongFeel> { return felt.at(a.id); };
    const auto f = SongByFeel::choose(words, e.p, measured ? feel : SongByFeel::FeelOf{});
    if (!f) return "none";
    if (f->chosen) return names[*f->chosen] + " (" + f->why + ")";
    std::string out = "ask " + f->feltWord + ":";
    for (const Uuid& id : f->among) out += " " + names[id];
    return out;
}

TEST(SongByFeel, EveryWordOfTheDescriptionCounts) {
    // Two calm songs, one in each key; two lively ones, likewise.
    const std::vector<Song> four{{"old-clock.wav", 0.25, 1},
                                 {"rain-window.wav", 0.2, -1},
                                 {"big-parade.wav", 0.75, 1},
                                 {"night-run.wav", 0.65, -1}};
    const std::vector<std::pair<const char*, const char*>> rows{
        // Calm and minor: the slow sad one, not the slow happy one.
        {"slow sad", "rain-window.wav (the only calm song in a minor key in your Media)"},
        {"sad slow", "rain-window.wav (the only calm song in a minor key in your Media)"},
        // Calm and major: the calm one that is not sad.
        {"soft and sunny", "old-clock.wav (the calmest song in a major key in your Media)"},
        {"gentle happy", "old-clock.wav (the calmest song in a major key in your Media)"},
        // Lively and major, lively and minor.
        {"upbeat happy", "big-parade.wav (the liveliest song in a major key in your Media)"},
        {"fast dark", "night-run.wav (the liveliest song in a minor key in your Media)"},
        {"dramatic", "night-run.wav (the liveliest song in a minor key in your Media)"},
        // One word alone as before.
        {"happy", "big-parade.wav (the liveliest song in a major key in your Media)"},
        {"calm", "old-clock.wav (the calmest song in your Media)"},
        {"energetic", "big-parade.wav (the liveliest song in your Media)"},
        // Calm and lively at once, or a key both ways: nothing tells which of those that fit.
        {"soft upbeat", "ask soft and upbeat: old-clock.wav rain-window.wav big-parade.wav night-run.wav"},
        {"spooky", "ask spooky: rain-window.wav night-run.wav"},
        // No word a song is chosen by.
        {"loud", "none"},
    };
    for (const auto& [words, song] : rows) EXPECT_EQ(chosen(four, words), song) << words;
}

// What plays a song, or its kind, only a name can say: the name saying the most of the
// description is the song, and among several that say it the measure chooses.
TEST(SongByFeel, WhatPlaysItIsToldByTheSongsName) {
    const std::vector<Song> songs{{"soft-piano.wav", 0.3, 1},
                                  {"piano-march.wav", 0.7, 1},
                                  {"calm-lake.wav", 0.2, 1},
                                  {"cool-jazz.wav", 0.5, 0}};
    const std::vector<std::pair<const char*, const char*>> rows{
        {"calm piano", "soft-piano.wav (its name says so)"},
        {"upbeat piano", "piano-march.wav (the liveliest song of those whose names say piano)"},
        // Two names say calm ("soft" does too): the one saying the word itself.
        {"calm", "calm-lake.wav (its name says so)"},
        {"jazz", "cool-jazz.wav (its name says so)"},
        {"jazzy upbeat", "cool-jazz.wav (its name says jazzy)"},
        {"piano", "ask like piano: soft-piano.wav piano-march.wav"},
        // Nothing in any name says it, and no measure can: every song is asked back.
        {"guitar", "ask guitar: soft-piano.wav piano-march.wav calm-lake.wav cool-jazz.wav"},
        {"rock", "ask rock: soft-piano.wav piano-march.wav calm-lake.wav cool-jazz.wav"},
        {"calm guitar", "ask guitar: soft-piano.wav piano-march.wav calm-lake.wav cool-jazz.wav"},
    };
    for (const auto& [words, song] : rows) EXPECT_EQ(chosen(songs, words), song) << words;
    // Unmeasured, a name still says it.
    EXPECT_EQ(chosen(songs, "calm piano", false), "soft-piano.wav (its name says so)");
    EXPECT_EQ(chosen(songs, "sad", false), "none");
}

// What a song is called says what it is: a comparative asks what its plain word does
// ("jazzier" jazzy), and a word no list holds that a song's name carries ("folky" of
// folk-fiddle, "tropical") chooses that song, measured or not. A kind no name carries
// chooses nothing: every song is asked back.
TEST(SongByFeel, TheWordsOfASongsNameSayWhatItIs) {
    const std::vector<Song> songs{{"xylophone-tune.wav", 0.6, 1},
                                  {"church-organ.wav", 0.3, 1},
                                  {"jazzy-sax.wav", 0.5, 0},
                                  {"folk-fiddle.wav", 0.6, 1},
                                  {"tropical-steel-drums.wav", 0.7, 1}};
    const std::vector<std::pair<const char*, const char*>> rows{
        {"jazzier", "jazzy-sax.wav (its name says so)"},
        {"jazziest", "jazzy-sax.wav (its name says so)"},
        {"folky", "folk-fiddle.wav (its name says so)"},
        {"tropical", "tropical-steel-drums.wav (its name says so)"},
        {"more organ", "church-organ.wav (its name says so)"},
        {"funkier", "ask funky: xylophone-tune.wav church-organ.wav jazzy-sax.wav folk-fiddle.wav tropical-steel-drums.wav"},
        {"spacey", "ask spacey: xylophone-tune.wav church-organ.wav jazzy-sax.wav folk-fiddle.wav tropical-steel-drums.wav"},
    };
    for (const auto& [words, song] : rows) {
        EXPECT_EQ(chosen(songs, words), song) << words;
        EXPECT_EQ(chosen(songs, words, false), song) << words << ", unmeasured";
    }
}

// A word of the request that a song's name holds as it is said names that song before any
// guess by what plays it or how it feels: "a dramatic tango" is the tango, not the dramatic
// accordion one, and "the lullaby" the lullaby, not the calm piano. A word only pointing at
// what plays two songs asks back between them.
TEST(SongByFeel, AWordOfOneSongsNameWinsOverGuesses) {
    const std::vector<Song> songs{{"midnight-tango.wav", 0.6, -1},
                                  {"dramatic-accordion-waltz.wav", 0.6, -1},
                                  {"harp-lullaby.wav", 0.2, 1},
                                  {"soft-calm-piano.wav", 0.3, 1}};
    const std::vector<std::pair<const char*, const char*>> rows{
        {"tango", "midnight-tango.wav (its name says so)"},
        {"a dramatic tango", "midnight-tango.wav (its name says tango)"},
        {"accordion", "dramatic-accordion-waltz.wav (its name says so)"},
        {"lullaby", "harp-lullaby.wav (its name says so)"},
        {"a gentle lullaby", "harp-lullaby.wav (its name says so)"},
        {"calm piano", "soft-calm-piano.wav (its name says so)"},
        {"musette", "ask like musette: midnight-tango.wav dramatic-accordion-waltz.wav"},
    };
    for (const auto& [words, song] : rows) {
        EXPECT_EQ(chosen(songs, words), song) << words;
        EXPECT_EQ(chosen(songs, words, false), song) << words << ", unmeasured";
    }
}

// A kind of music a name says feels as it is by what it is, measured alike or not: a beat made
// to move to is lively, a nocturne calm. A feel no kind says is left to the measure.
TEST(SongByFeel, AKindOfMusicANameSaysFeelsAsThatKindDoes) {
    const std::vector<Song> songs{{"hiphop-beat.wav", 0.5, 0}, {"kalimba-melody.wav", 0.5, 0}, {"nocturne-strings.wav", 0.5, 0}};
    const std::vector<std::pair<const char*, const char*>> rows{
        {"upbeat", "hiphop-beat.wav (its name says so)"},
        {"something energetic", "hiphop-beat.wav (its name says so)"},
        {"calm", "nocturne-strings.wav (its name says so)"},
        {"gentle and relaxing", "nocturne-strings.wav (its name says so)"},
    };
    for (const auto& [words, song] : rows) {
        EXPECT_EQ(chosen(songs, words), song) << words;
        EXPECT_EQ(chosen(songs, words, false), song) << words << ", unmeasured";
    }
    EXPECT_EQ(chosen(songs, "sad"), "ask sad: hiphop-beat.wav kalimba-melody.wav nocturne-strings.wav");
}

// A word for how music sounds points at what plays it or the dance it is, and a song's
// name that says that chooses it: "oompah" the tuba polka, "twangy" the banjo, "plinky" the
// pizzicato, "skirling" the bagpipes. A word that points at nothing a name says asks back.
TEST(SongByFeel, AWordForHowItSoundsPointsAtWhatPlaysIt) {
    const std::vector<Song> songs{{"tuba-polka.wav", 0.7, 1},
                                  {"pizzicato-strings.wav", 0.5, 1},
                                  {"bagpipe-march.wav", 0.6, 1},
                                  {"banjo-breakdown.wav", 0.8, 1},
                                  {"music-box.wav", 0.2, 1}};
    const std::vector<std::pair<const char*, const char*>> rows{
        {"oompah", "tuba-polka.wav (its name says so)"},
        {"oompah-ish", "tuba-polka.wav (its name says so)"},
        {"bavarian beer hall", "tuba-polka.wav (its name says so)"},
        {"brassy", "tuba-polka.wav (its name says so)"},
        {"twangy", "banjo-breakdown.wav (its name says so)"},
        {"a bit of twang", "banjo-breakdown.wav (its name says so)"},
        {"skirling", "bagpipe-march.wav (its name says so)"},
        {"scottish", "bagpipe-march.wav (its name says so)"},
        {"plinkier", "ask like plinky: pizzicato-strings.wav music-box.wav"},
        {"guitar", "ask guitar: tuba-polka.wav pizzicato-strings.wav bagpipe-march.wav banjo-breakdown.wav music-box.wav"},
        {"funky", "ask funky: tuba-polka.wav pizzicato-strings.wav bagpipe-march.wav banjo-breakdown.wav music-box.wav"},
        {"jazzy", "ask jazzy: tuba-polka.wav pizzicato-strings.wav bagpipe-march.wav banjo-breakdown.wav music-box.wav"},
    };
    for (const auto& [words, song] : rows) {
        EXPECT_EQ(chosen(songs, words, false), song) << words;
    }
}

// Each family of words for a kind of music reaches the one song whose name says what plays
// it, beside two songs that say nothing of it; with that song gone no other is guessed, and
// every song is asked back, measured or not.
TEST(SongByFeel, AKindOfMusicFindsTheOneSongThatFitsOrAsksWhenNoneDoes) {
    const std::vector<std::pair<const char*, const char*>> rows{
        {"jazzy", "vibraphone-groove.wav"},   {"jazz", "sax-lounge-ballad.wav"},
        {"lounge", "vibraphone-groove.wav"},  {"smooth", "double-bass-walk.wav"},
        {"swinging", "vibraphone-groove.wav"}, {"loungey", "late-piano.wav"},
        {"japanese", "koto-garden.wav"},      {"violin", "string-quartet.wav"},
        {"celtic", "tin-whistle-jig.wav"},    {"latin", "tango-night.wav"},
        {"churchy", "organ-hymn.wav"},        {"country", "banjo-hoedown.wav"},
        {"scottish", "bagpipe-march.wav"},    {"drums", "taiko-ensemble.wav"},
        {"brass", "trumpet-fanfare.wav"},     {"classical", "harpsichord-minuet.wav"},
    };
    for (const auto& [words, fits] : rows) {
        const std::vector<Song> with{{"morning-walk.wav", 0.3, 1}, {fits, 0.5, 1}, {"big-stomp.wav", 0.8, 1}};
        for (const bool measured : {true, false}) {
            EXPECT_EQ(chosen(with, words, measured), std::string(fits) + " (its name says so)") << words;
            const std::string calm = chosen(with, std::string("calm ") + words, measured);
            EXPECT_TRUE(calm.starts_with(fits)) << words << ": " << calm;
        }
        const std::vector<Song> without{{"morning-walk.wav", 0.3, 1}, {"big-stomp.wav", 0.8, 1}};
        const std::string asked = "ask " + SongByFeel::plain(words) + ": morning-walk.wav big-stomp.wav";
        EXPECT_EQ(chosen(without, words), asked) << words;
        EXPECT_EQ(chosen(without, words, false), asked) << words << ", unmeasured";
        EXPECT_EQ(chosen(without, std::string("upbeat ") + words), asked) << words << " with a feel";
        EXPECT_EQ(chosen({{"morning-walk.wav", 0.3, 1}}, words), "ask " + SongByFeel::plain(words) + ": morning-walk.wav")
            << words << ": the only song is no more that kind";
    }
    // A feel alone is measured, never asked back for want of a name.
    EXPECT_EQ(chosen({{"morning-walk.wav", 0.3, 1}, {"big-stomp.wav", 0.8, 1}}, "upbeat"),
              "big-stomp.wav (the liveliest song in your Media)");
}

// Songs written as what they are and measured: the slow sad one is the cello lament, the
// soft sunny one the quiet piano, the upbeat happy one the band, the dramatic one the
// chase, whatever their tempos; what their names say plays no part (they say nothing).
TEST(SongByFeel, MeasuredSongsAreChosenForWhatTheyWereWrittenAs) {
    test::TempDir dir;
    Edit e;
    const std::vector<std::pair<const char*, test::FeelSong>> written{
        {"first.wav", test::FeelSong::softPiano},  {"second.wav", test::FeelSong::loudBand},
        {"third.wav", test::FeelSong::chaseCue},   {"fourth.wav", test::FeelSong::rainCello},
        {"fifth.wav", test::FeelSong::quickWaltz},
    };
    std::map<Uuid, std::string> names;
    for (const auto& [name, kind] : written) {
        const QString path = test::feelSong(dir.path() + "/" + name, kind, 20);
        QF_NEED_MADE(!path.isEmpty(), test::canPlaySongs(), "fluidsynth or a General MIDI soundfont");
        MediaAsset a = planning_test::asset(name, MediaKind::audio, 20);
        a.path = path.toStdString();
        e.p.assets.push_back(a);
        names[a.id] = name;
    }
    const SongByFeel::FeelOf feel = [](const MediaAsset& a) { return SongFeel::of(QString::fromStdString(a.path)); };
    const std::vector<std::pair<const char*, const char*>> rows{
        {"slow sad", "fourth.wav"},
        {"soft and sunny", "first.wav"},
        {"upbeat happy", "second.wav"},
        {"dramatic", "third.wav"},
        {"calm", "first.wav"},
    };
    for (const auto& [words, song] : rows) {
        const auto f = SongByFeel::choose(words, e.p, feel);
        ASSERT_TRUE(f) << words;
        ASSERT_TRUE(f->chosen) << words << ": asked back among " << f->among.size();
        EXPECT_EQ(names[*f->chosen], song) << words << ": " << f->why;
    }
}

// The route lays the song whose name says the kind asked ("some jazz"), not the longest;
// without such a name, the longest as before.
TEST(SongByFeel, TheRouteLaysTheSongWhoseNameSaysTheKindAsked) {
    const auto laidFor = [](const std::string& style) {
        Edit e;
        const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
        e.shot(beach, 0, 10, std::nullopt, 0, e.a1);
        e.media("cool-jazz.wav", MediaKind::audio, 20);
        e.media("rock-anthem.wav", MediaKind::audio, 40);
        Ask a;
        a.what = Ask::What::music;
        a.target.kind = AskTarget::Kind::music;
        MusicAsk m;
        m.style = style;
        a.music = m;
        const auto o = LocalMusic::plan(a, e.p);
        const auto songs = MusicBed::songs(local_test::applied(o));
        return songs.empty() ? std::string("none") : e.p.asset(songs.front().assetID)->name;
    };
    EXPECT_EQ(laidFor("jazz"), "cool-jazz.wav");
    EXPECT_EQ(laidFor("rock"), "rock-anthem.wav");
    EXPECT_EQ(laidFor("funk"), "rock-anthem.wav") << "no name says it: the longest";
    EXPECT_EQ(laidFor(""), "rock-anthem.wav");
}

}  // namespace
}  // namespace qf
