// The music route on a song already under the edit, for a part of it: a level asked
// over a stretch changes the song there only (split where the stretch starts and ends,
// playing on as one), a level asked while someone talks changes how far it ducks under
// the voices, and a fade out asked of it lengthens the fade at its end. Nothing else of
// the song, nor any other clip, changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "local_fixtures.h"
#include "magic/local/local_music.h"
#include "magic/local/music_bed.h"

namespace qf {
namespace {

using local_test::Edit;

// Beach 0–6 and a talk 6–16 with their sound on A1, a 40-second song under all of it on
// A2, ducking under A1 when `talks`.
struct WithSong {
    Edit e;
    MediaAsset song;
    explicit WithSong(bool talks = true) {
        const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
        const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
        song = e.media("tune.wav", MediaKind::audio, 40);
        e.shot(beach, 0, 6, std::nullopt, 0, e.a1);
        e.shot(talk, 6, 10, std::nullopt, 0, e.a1);
        MusicBed::Ask a;
        a.song = MusicBed::from(song);
        a.start = 0;
        a.end = 16;
        if (talks) a.spoken = {{talk.id, {{1, 9}}}};
        for (const MagicEdit& m : MusicBed::lay(e.p, a).edits()) m.apply(e.p, 1);
    }
    std::vector<Clip> plays(const Project& p) const {
        auto out = MusicBed::songs(p);
        std::sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        return out;
    }
};

Ask musicAsk(MusicAsk::Op op, AskAmount amount = {}) {
    Ask a;
    a.what = Ask::What::music;
    a.target.kind = AskTarget::Kind::music;
    a.amount = amount;
    MusicAsk m;
    m.op = op;
    a.music = m;
    return a;
}

// Every clip but the songs as it was.
void othersAsTheyWere(const Project& before, const Project& after) {
    for (const Clip& c : before.clips) {
        if (c.kind == ClipKind::audio && !c.linkID) continue;
        const auto now = after.clip(c.id);
        ASSERT_TRUE(now);
        EXPECT_EQ(*now, c);
    }
}

TEST(LocalMusicParts, ALevelOverAStretchChangesTheSongThereOnly) {
    struct Row {
        double from, to, dB;
        std::vector<std::pair<double, double>> plays;  // (length, gain) in time order
    };
    const std::vector<Row> rows{
        {5, 9, -6, {{5, -2}, {4, -8}, {7, -2}}},
        {12, 16, -6, {{12, -2}, {4, -8}}},   // the end of it
        {0, 3, 4, {{3, 2}, {13, -2}}},       // the start, louder
        {12, 30, -6, {{12, -2}, {4, -8}}},   // past the end: as far as it plays
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + "-" + std::to_string(row.to));
        WithSong w;
        Ask a = musicAsk(MusicAsk::Op::level, AskAmount::relative(row.dB));
        a.target.span = std::pair(row.from, row.to);
        const auto o = LocalMusic::plan(a, w.e.p);
        const Project after = local_test::applied(o);
        const auto plays = w.plays(after);
        ASSERT_EQ(plays.size(), row.plays.size()) << o.said;
        double at = 0;
        for (std::size_t i = 0; i < plays.size(); ++i) {
            EXPECT_NEAR(plays[i].start, at, 1e-6);
            EXPECT_NEAR(plays[i].sourceStart, at, 1e-6) << "the song plays on as one";
            EXPECT_NEAR(plays[i].duration, row.plays[i].first, 1e-6);
            EXPECT_NEAR(plays[i].gainDB, row.plays[i].second, 1e-9);
            at = plays[i].end();
        }
        othersAsTheyWere(w.e.p, after);
        EXPECT_NE(o.said.find("elsewhere it is as it was"), std::string::npos) << o.said;
    }
    // Where no song plays, nothing changes, and the note says so.
    WithSong w;
    Ask a = musicAsk(MusicAsk::Op::level, AskAmount::relative(-6));
    a.target.span = std::pair(20.0, 25.0);
    const auto o = LocalMusic::plan(a, w.e.p);
    EXPECT_FALSE(o.plan);
    EXPECT_EQ(o.said, "No music plays from 20.0s to 25.0s, so the music was left as it was.");
}

TEST(LocalMusicParts, ALevelWhileSomeoneTalksChangesHowFarTheSongDucks) {
    WithSong w;
    Ask a = musicAsk(MusicAsk::Op::level, AskAmount::relative(-6));
    a.value = "talking";
    const auto o = LocalMusic::plan(a, w.e.p);
    const Project after = local_test::applied(o);
    const Uuid songTrack = w.plays(after).front().trackID;
    EXPECT_NEAR(after.track(songTrack)->duckDB, MusicBed::kUnmeasuredDuck - 6, 1e-9) << o.said;
    EXPECT_EQ(after.track(songTrack)->duckUnder, w.e.a1);
    for (const Clip& c : w.plays(after)) EXPECT_DOUBLE_EQ(c.gainDB, MusicBed::kNormalGain) << "its own level stays";
    othersAsTheyWere(w.e.p, after);
    EXPECT_NE(o.said.find("6 dB further down under the voices while someone talks"), std::string::npos) << o.said;

    // Nobody heard talking: it ducks under nothing, so nothing changes, and the note says why.
    WithSong quiet(false);
    const auto none = LocalMusic::plan(a, quiet.e.p);
    EXPECT_FALSE(none.plan);
    EXPECT_NE(none.said.find("hasn't heard a voice"), std::string::npos) << none.said;
}

// A song the user laid, which ducks under no one: "quieter while they talk" lowers it where the
// words are heard, and "while the talk is talking" (the talking told by its shot) where they
// are heard in that shot; never a note that no voice is heard when one is.
TEST(LocalMusicParts, ALevelWhileSomeoneTalksLowersASongThatDucksUnderNoOneWhereTheyTalk) {
    struct Row {
        std::optional<std::pair<double, double>> span;
        std::vector<std::pair<double, double>> plays;  // (length, gain) in time order
    };
    const std::vector<Row> rows{
        {std::nullopt, {{7, -4}, {8, -10}, {1, -4}}},  // the words, 1–9 into the talk, heard 7–15
        {std::pair(6.0, 16.0), {{7, -4}, {8, -10}, {1, -4}}},  // the talk's shot: its words
        {std::pair(0.0, 16.0), {{7, -4}, {8, -10}, {1, -4}}},  // every shot "people" names
    };
    for (const Row& row : rows) {
        Edit e;
        const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
        const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
        const auto song = e.media("tune.wav", MediaKind::audio, 40);
        e.shot(beach, 0, 6, std::nullopt, 0, e.a1);
        e.shot(talk, 6, 10, std::nullopt, 0, e.a1);
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = 0, .duration = 16,
                    .gainDB = -4});
        Ask a = musicAsk(MusicAsk::Op::level, AskAmount::relative(-6));
        a.value = "talking";
        a.target.span = row.span;
        const auto o = LocalMusic::plan(a, e.p, {{talk.id, {{1, 9}}}});
        ASSERT_TRUE(o.plan) << o.said;
        const Project after = local_test::applied(o);
        auto plays = MusicBed::songs(after);
        std::sort(plays.begin(), plays.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
        ASSERT_EQ(plays.size(), row.plays.size()) << o.said;
        double at = 0;
        for (std::size_t i = 0; i < plays.size(); ++i) {
            EXPECT_NEAR(plays[i].start, at, 1e-6) << o.said;
            EXPECT_NEAR(plays[i].duration, row.plays[i].first, 1e-6) << o.said;
            EXPECT_NEAR(plays[i].gainDB, row.plays[i].second, 1e-9) << o.said;
            at = plays[i].end();
        }
        othersAsTheyWere(e.p, after);
        EXPECT_EQ(o.said.find("hasn't heard"), std::string::npos) << o.said;
        EXPECT_NE(o.said.find("elsewhere it is as it was"), std::string::npos) << o.said;
    }
}

// Someone who talks in several sentences with short pauses: "while they talk" lowers the song
// under each sentence, and "while the talk is talking" (the talker told by their shot) under
// all of that one's talking, from their first word to their last, pauses included; another
// shot's talking keeps the song as it was.
TEST(LocalMusicParts, ALevelWhileANamedShotTalksCoversAllOfItsTalkingPausesIncluded) {
    struct Row {
        std::optional<std::pair<double, double>> span;
        std::vector<std::pair<double, double>> plays;  // (length, gain) in time order
        const char* whose;
    };
    const std::vector<Row> rows{
        // Anyone talking: each sentence of the talk (7–9, 10–12, 13.5–15) and the chat's (17–19).
        {std::nullopt, {{7, -4}, {2, -10}, {1, -4}, {2, -10}, {1.5, -4}, {1.5, -10}, {2, -4}, {2, -10}, {3, -4}},
         "while someone talks;"},
        // The talk's shot: its first word to its last, 7–15; the chat as it was.
        {std::pair(6.0, 16.0), {{7, -4}, {8, -10}, {7, -4}}, "while talk.mov talks (7.0s to 15.0s);"},
        // The chat's shot: 17–19 only.
        {std::pair(16.0, 22.0), {{17, -4}, {2, -10}, {3, -4}}, "while chat.mov talks (17.0s to 19.0s);"},
    };
    for (const Row& row : rows) {
        Edit e;
        const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
        const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
        const auto chat = e.media("chat.mov", MediaKind::video, 20, true);
        const auto song = e.media("tune.wav", MediaKind::audio, 40);
        e.shot(beach, 0, 6, std::nullopt, 0, e.a1);
        e.shot(talk, 6, 10, std::nullopt, 0, e.a1);
        e.shot(chat, 16, 6, std::nullopt, 0, e.a1);
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = 0, .duration = 22,
                    .gainDB = -4});
        Ask a = musicAsk(MusicAsk::Op::level, AskAmount::relative(-6));
        a.value = "talking";
        a.target.span = row.span;
        const auto o = LocalMusic::plan(a, e.p, {{talk.id, {{1, 3}, {4, 6}, {7.5, 9}}}, {chat.id, {{1, 3}}}});
        ASSERT_TRUE(o.plan) << o.said;
        const Project after = local_test::applied(o);
        auto plays = MusicBed::songs(after);
        std::sort(plays.begin(), plays.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
        ASSERT_EQ(plays.size(), row.plays.size()) << o.said;
        double at = 0;
        for (std::size_t i = 0; i < plays.size(); ++i) {
            EXPECT_NEAR(plays[i].start, at, 1e-6) << o.said;
            EXPECT_NEAR(plays[i].duration, row.plays[i].first, 1e-6) << o.said;
            EXPECT_NEAR(plays[i].gainDB, row.plays[i].second, 1e-9) << o.said;
            at = plays[i].end();
        }
        othersAsTheyWere(e.p, after);
        EXPECT_NE(o.said.find(row.whose), std::string::npos) << o.said;
    }
}

// Down while people talk, where the voices are heard under no song (they talk before it comes
// in, or in a shot named that has none under it): nothing changes, and the note says no voice
// is heard under the music, over the stretch asked of.
TEST(LocalMusicParts, ALevelWhileSomeoneTalksWithNoVoiceUnderTheSongChangesNothing) {
    struct Row {
        std::optional<std::pair<double, double>> span;
        const char* said;
    };
    const std::vector<Row> rows{
        {std::nullopt, "hasn't heard a voice under it, so"},
        {std::pair(0.0, 22.0), "hasn't heard a voice under it from 0.0s to 22.0s"},
        {std::pair(6.0, 16.0), "hasn't heard a voice under it from 6.0s to 16.0s"},
    };
    for (const Row& row : rows) {
        Edit e;
        const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
        const auto ridge = e.media("ridge.mov", MediaKind::video, 20, true);
        const auto podium = e.media("podium.mov", MediaKind::video, 20, true);
        const auto song = e.media("riff.wav", MediaKind::audio, 40);
        e.shot(talk, 0, 6, std::nullopt, 0, e.a1);
        e.shot(ridge, 6, 10, std::nullopt, 0, e.a1);
        e.shot(podium, 16, 6, std::nullopt, 0, e.a1);
        // The song only under the ridge; the talk and the podium talk with no song under them.
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = 6, .duration = 10});
        Ask a = musicAsk(MusicAsk::Op::level, AskAmount::relative(-6));
        a.value = "talking";
        a.target.span = row.span;
        const auto o = LocalMusic::plan(a, e.p, {{talk.id, {{1, 5}}}, {podium.id, {{0.5, 5}}}});
        EXPECT_FALSE(o.plan) << o.said;
        EXPECT_NE(o.said.find(row.said), std::string::npos) << o.said;
        EXPECT_NE(o.said.find("left as it was"), std::string::npos) << o.said;
    }
}

TEST(LocalMusicParts, AFadeOutAskedOfTheSongThereLengthensItsFade) {
    struct Row {
        AskAmount amount;
        double fade;
    };
    for (const Row& row : {Row{{}, 3}, Row{AskAmount::absolute(5), 5}}) {
        WithSong w;
        Ask a = musicAsk(MusicAsk::Op::add, row.amount);
        a.music->fadeOut = true;
        const auto o = LocalMusic::plan(a, w.e.p);
        const Project after = local_test::applied(o);
        const auto plays = w.plays(after);
        ASSERT_EQ(plays.size(), 1u) << "no second song laid: " << o.said;
        EXPECT_NEAR(plays.front().fadeOut, row.fade, 1e-9) << o.said;
        othersAsTheyWere(w.e.p, after);
        // Asked again, it fades so already.
        const auto again = LocalMusic::plan(a, after);
        EXPECT_FALSE(again.plan) << again.said;
        EXPECT_NE(again.said.find("already fades out"), std::string::npos) << again.said;
    }
    // The song there named for its fade: the same.
    {
        WithSong w;
        Ask a = musicAsk(MusicAsk::Op::add);
        a.music->fadeOut = true;
        a.music->song = w.song.id;
        const auto o = LocalMusic::plan(a, w.e.p);
        const auto plays = w.plays(local_test::applied(o));
        ASSERT_EQ(plays.size(), 1u) << o.said;
        EXPECT_NEAR(plays.front().fadeOut, 3, 1e-9) << o.said;
        EXPECT_NEAR(plays.front().start, 0, 1e-9) << "not moved: " << o.said;
    }
    // Without a fade asked, a song asked for over one there is still "already has music".
    WithSong w;
    EXPECT_EQ(LocalMusic::plan(musicAsk(MusicAsk::Op::add), w.e.p).said, "The edit already has music (tune.wav).");
}

// A song shorter than the edit, asked to loop or not: looped it plays to the end, its last
// play cut there; played once it ends at its own end, and the note says where.
TEST(LocalMusicParts, ASongAskedToLoopOrNotPlaysSo) {
    struct Row {
        std::optional<bool> loop;
        std::vector<double> plays;
        const char* said;  // in the note, or "" for nothing about it
    };
    // 37 seconds of picture: a fourth play would be a second's scrap of its opening.
    const std::vector<Row> rows{
        {std::nullopt, {12, 12, 12}, "ending at the song's own end 1.0s before the end"},
        {true, {12, 12, 12, 1}, ""},
        {false, {12}, "played once: it ends at 12.0s, 25.0s before the picture does"},
    };
    for (const Row& row : rows) {
        Edit e;
        const auto beach = e.media("beach.mov", MediaKind::video, 60, true);
        e.shot(beach, 0, 37, std::nullopt, 0, e.a1);
        e.media("short.wav", MediaKind::audio, 12);
        Ask a = musicAsk(MusicAsk::Op::add);
        a.music->loop = row.loop;
        const auto o = LocalMusic::plan(a, e.p);
        auto plays = MusicBed::songs(local_test::applied(o));
        std::sort(plays.begin(), plays.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
        std::vector<double> lengths;
        for (const Clip& c : plays) lengths.push_back(std::round(c.duration * 10) / 10);
        EXPECT_EQ(lengths, row.plays) << o.said;
        if (*row.said) {
            EXPECT_NE(o.said.find(row.said), std::string::npos) << o.said;
        }
    }
}

// A song already under part of the edit, and a song asked for: where no song plays it goes
// there, beside the first, which stays; over the first it is a swap, as before. The song
// there asked for the whole edit, or for another place, moves there.
TEST(LocalMusicParts, ASongAskedWhereNoneplaysGoesBesideAndTheOneThereMovesWhereAsked) {
    struct Row {
        const char* what;
        bool other;                                      // the song asked is the other one, not the one there
        std::optional<std::pair<double, double>> where;  // the place asked
        std::vector<std::tuple<std::string, double, double>> after;  // the songs after, by start
    };
    const std::vector<Row> rows{
        {"another song where none plays", true, std::pair(0.0, 6.0),
         {{"other.wav", 0, 6}, {"tune.wav", 10, 16}}},
        // In its place there only: the one there keeps what it plays past the stretch.
        {"another song over the one there", true, std::pair(8.0, 14.0), {{"other.wav", 8, 14}, {"tune.wav", 14, 16}}},
        {"the one there for the whole edit", false, std::nullopt, {{"tune.wav", 0, 16}}},
        {"the one there from the start", false, std::pair(0.0, 6.0), {{"tune.wav", 0, 6}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Edit e;
        const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
        const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
        const auto tune = e.media("tune.wav", MediaKind::audio, 40);
        const auto other = e.media("other.wav", MediaKind::audio, 30);
        e.shot(beach, 0, 6, std::nullopt, 0, e.a1);
        e.shot(talk, 6, 10, std::nullopt, 0, e.a1);
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = 10, .duration = 6,
                    .gainDB = -2});
        Ask a = musicAsk(MusicAsk::Op::add);
        a.music->song = row.other ? other.id : tune.id;
        a.target.span = row.where;
        const auto o = LocalMusic::plan(a, e.p);
        auto plays = MusicBed::songs(local_test::applied(o));
        std::sort(plays.begin(), plays.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
        std::vector<std::tuple<std::string, double, double>> got;
        for (const Clip& c : plays)
            got.emplace_back(e.p.asset(c.assetID)->name, std::round(c.start * 10) / 10, std::round(c.end() * 10) / 10);
        EXPECT_EQ(got, row.after) << o.said;
    }
    // Asked for where it already plays: nothing changes.
    Edit e;
    const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
    const auto tune = e.media("tune.wav", MediaKind::audio, 40);
    e.shot(beach, 0, 16, std::nullopt, 0, e.a1);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = 0, .duration = 16});
    Ask a = musicAsk(MusicAsk::Op::add);
    a.music->song = tune.id;
    const auto o = LocalMusic::plan(a, e.p);
    EXPECT_FALSE(o.plan);
    EXPECT_EQ(o.said, "tune.wav is already under the edit.");
}

// A song named under some shots where the song there plays on past them takes its place
// under those shots only: the song there is cut out of that stretch and nowhere else, playing
// on around it from the same moment of itself as before, fading where the new one takes over;
// the new one lies on its track at its level, the shots' own sound as it was. Swapped under
// some shots is the same. A scrap of the song there that would be left beside the new one, or
// a swap where no song plays, is asked back and changes nothing.
TEST(LocalMusicParts, ASongUnderSomeShotsOfALongerSongTakesItsPlaceThereOnly) {
    struct Row {
        const char* what;
        MusicAsk::Op op;
        std::pair<double, double> where;
        std::vector<std::tuple<std::string, double, double, double>> after;  // name, start, end, source
    };
    const std::vector<Row> rows{
        {"under the last shots", MusicAsk::Op::add, {10, 16}, {{"tune.wav", 0, 10, 0}, {"other.wav", 10, 16, 0}}},
        {"under the first shot", MusicAsk::Op::add, {0, 6}, {{"other.wav", 0, 6, 0}, {"tune.wav", 6, 16, 6}}},
        {"under shots in the middle", MusicAsk::Op::add, {4, 10},
         {{"tune.wav", 0, 4, 0}, {"other.wav", 4, 10, 0}, {"tune.wav", 10, 16, 10}}},
        {"swapped under the last shots", MusicAsk::Op::swap, {10, 16},
         {{"tune.wav", 0, 10, 0}, {"other.wav", 10, 16, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Edit e;
        const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
        const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
        const auto tune = e.media("tune.wav", MediaKind::audio, 40);
        const auto other = e.media("other.wav", MediaKind::audio, 30);
        e.shot(beach, 0, 4, std::nullopt, 0, e.a1);
        e.shot(talk, 4, 6, std::nullopt, 0, e.a1);
        e.shot(beach, 10, 6, std::nullopt, 4, e.a1);
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = 0, .duration = 16,
                    .fadeOut = 2, .gainDB = -5});
        Ask a = musicAsk(row.op);
        a.music->song = other.id;
        a.target.span = row.where;
        const auto o = LocalMusic::plan(a, e.p);
        const Project after = local_test::applied(o);
        auto plays = MusicBed::songs(after);
        std::sort(plays.begin(), plays.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
        std::vector<std::tuple<std::string, double, double, double>> got;
        for (const Clip& c : plays) {
            got.emplace_back(e.p.asset(c.assetID)->name, std::round(c.start * 10) / 10, std::round(c.end() * 10) / 10,
                             std::round(c.sourceStart * 10) / 10);
            EXPECT_EQ(c.trackID, e.a2) << "on the track of the song there";
            EXPECT_NEAR(c.gainDB, -5, 1e-6) << "at the level of the song there";
            if (c.assetID == tune.id && std::abs(c.end() - row.where.first) < 0.05) {
                EXPECT_GT(c.fadeOut, 0.5) << "it fades where the new one comes in";
            }
            if (c.assetID == tune.id && std::abs(c.start - row.where.second) < 0.05) {
                EXPECT_GT(c.fadeIn, 0.5) << "it fades back in after it";
            }
        }
        EXPECT_EQ(got, row.after) << o.said;
        othersAsTheyWere(e.p, after);
        EXPECT_NE(o.said.find("in place of tune.wav there only"), std::string::npos) << o.said;
        EXPECT_NE(o.said.find("tune.wav now plays from"), std::string::npos) << "says what became of it: " << o.said;
    }
    struct Asked {
        const char* what;
        MusicAsk::Op op;
        double songFrom;
        std::pair<double, double> where;
        const char* said;
    };
    for (const Asked& row : std::vector<Asked>{
             {"a second of the song there left before it", MusicAsk::Op::add, 0, {1, 16}, "only 1.0s of it would be left"},
             {"a second left after it", MusicAsk::Op::swap, 0, {0, 15}, "only 1.0s of it would be left"},
             {"a swap where no song plays", MusicAsk::Op::swap, 10, {0, 6}, "No song plays from 0.0s to 6.0s"}}) {
        SCOPED_TRACE(row.what);
        Edit e;
        const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
        const auto tune = e.media("tune.wav", MediaKind::audio, 40);
        const auto other = e.media("other.wav", MediaKind::audio, 30);
        e.shot(beach, 0, 16, std::nullopt, 0, e.a1);
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = row.songFrom,
                    .duration = 16 - row.songFrom});
        Ask a = musicAsk(row.op);
        a.music->song = other.id;
        a.target.span = row.where;
        const auto o = LocalMusic::plan(a, e.p);
        EXPECT_FALSE(o.plan) << o.said;
        EXPECT_NE(o.said.find(row.said), std::string::npos) << o.said;
        EXPECT_NE(o.said.find("nothing was changed"), std::string::npos) << o.said;
    }
}

// A song laid beside the one there, swapped for it, or the one there moved, leaves the mix
// of every other shot as it was: only the shots the song laid now plays under whole go down,
// the song there keeps its track's ducking, and a swap or a move keeps the song's level and
// the shots' levels under it (lowered or not, as they were). The note names no shot it did
// not touch.
TEST(LocalMusicParts, ASongLaidBesideSwappedOrMovedLeavesTheOtherShotsAsTheyWere) {
    struct Row {
        const char* what;
        MusicAsk::Op op;
        bool other;                                      // the song asked is the other one
        std::optional<std::pair<double, double>> where;  // the place asked
        double oldGain, gullsGain;                       // the song there, and the shot under it, before
        std::tuple<std::string, double, double, double> laid;  // the asked song after: name, start, end, gain
        double gullsAfter, fieldAfter;
        bool otherTrack;  // laid on a track of its own
    };
    const std::vector<Row> rows{
        {"beside", MusicAsk::Op::add, true, std::pair(11.0, 26.0), 0, 0, {"other.wav", 11, 26, -2}, 0, -16, true},
        {"swapped, the user's mix", MusicAsk::Op::swap, true, std::nullopt, 0, 0, {"other.wav", 6, 11, 0}, 0, 0, false},
        {"swapped, a bed laid before", MusicAsk::Op::swap, true, std::nullopt, -2, -16, {"other.wav", 6, 11, -2}, -16, 0,
         false},
        {"moved, the user's mix", MusicAsk::Op::add, false, std::pair(21.0, 26.0), -5, 0, {"tune.wav", 21, 26, -5}, 0, 0,
         false},
        {"moved, a bed laid before", MusicAsk::Op::add, false, std::pair(21.0, 26.0), -2, -16, {"tune.wav", 21, 26, -2},
         0, -16, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Edit e;
        const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
        const auto gulls = e.media("gulls.mov", MediaKind::video, 20, true);
        const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
        const auto field = e.media("field.mov", MediaKind::video, 20, true);
        const auto tune = e.media("tune.wav", MediaKind::audio, 40);
        e.media("other.wav", MediaKind::audio, 30);
        e.shot(beach, 0, 6, std::nullopt, 0, e.a1);
        e.shot(gulls, 6, 5, std::nullopt, 0, e.a1);
        e.shot(talk, 11, 10, std::nullopt, 0, e.a1);
        e.shot(field, 21, 5, std::nullopt, 0, e.a1);
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = 6, .duration = 5,
                    .gainDB = row.oldGain});
        e.p.clips.mutateWhere([&](const Clip& c) { return c.kind == ClipKind::audio && c.assetID == gulls.id; },
                              [&](Clip& c) { c.gainDB = row.gullsGain; });
        Ask a = musicAsk(row.op);
        a.music->song = row.other ? e.p.assets.back().id : tune.id;
        a.target.span = row.where;
        const MusicBed::Spoken spoken{{talk.id, {{1, 9}}}};
        const auto o = LocalMusic::plan(a, e.p, spoken);
        const Project after = local_test::applied(o);
        const auto soundOf = [&](const MediaAsset& item) {
            for (const Clip& c : after.clips)
                if (c.kind == ClipKind::audio && c.assetID == item.id) return c;
            ADD_FAILURE() << item.name << " has no sound";
            return Clip{};
        };
        std::optional<Clip> asked;
        for (const Clip& c : MusicBed::songs(after))
            if (e.p.asset(c.assetID)->name == std::get<0>(row.laid)) asked = c;
        ASSERT_TRUE(asked) << o.said;
        EXPECT_EQ(std::make_tuple(e.p.asset(asked->assetID)->name, std::round(asked->start * 10) / 10,
                                  std::round(asked->end() * 10) / 10, asked->gainDB),
                  row.laid)
            << o.said;
        EXPECT_NEAR(soundOf(gulls).gainDB, row.gullsAfter, 1e-9) << o.said;
        EXPECT_NEAR(soundOf(field).gainDB, row.fieldAfter, 1e-9) << o.said;
        EXPECT_NEAR(soundOf(beach).gainDB, 0, 1e-9) << o.said;
        EXPECT_NEAR(soundOf(talk).gainDB, 0, 1e-9) << o.said;
        EXPECT_EQ(asked->trackID != e.a2, row.otherTrack) << o.said;
        // The song there, beside the one laid, plays on its track as it did, ducking under
        // nothing; the one laid ducks under the voices on its own.
        if (row.otherTrack) {
            EXPECT_FALSE(after.audioTracks[1].duckUnder) << o.said;
            const Track* own = nullptr;
            for (const Track& t : after.audioTracks)
                if (t.id == asked->trackID) own = &t;
            ASSERT_TRUE(own);
            EXPECT_TRUE(own->duckUnder) << o.said;
            EXPECT_EQ(o.said.find("gulls"), std::string::npos) << o.said;
        }
    }
}

// A fade asked of the song there fades its end, its start, or both, for the seconds asked
// (three when none are), and nothing else of the edit changes.
TEST(LocalMusicParts, AFadeAskedOfTheSongThereFadesItsEndOrStart) {
    struct Row {
        bool in, out;
        AskAmount amount;
        double fadeIn, fadeOut;
    };
    const std::vector<Row> rows{
        {false, true, {}, 0.3, 3},
        {true, false, AskAmount::absolute(4), 4, 2},
        {true, true, AskAmount::absolute(1.5), 1.5, 2},
    };
    for (const Row& row : rows) {
        WithSong w;
        Ask a = musicAsk(MusicAsk::Op::fade, row.amount);
        a.music->fadeIn = row.in;
        a.music->fadeOut = row.out;
        const auto o = LocalMusic::plan(a, w.e.p);
        const Project after = local_test::applied(o);
        const auto plays = w.plays(after);
        ASSERT_EQ(plays.size(), 1u) << o.said;
        EXPECT_NEAR(plays.front().fadeIn, row.fadeIn, 1e-9) << o.said;
        EXPECT_NEAR(plays.front().fadeOut, std::max(row.fadeOut, w.plays(w.e.p).front().fadeOut), 1e-9) << o.said;
        EXPECT_NEAR(plays.front().start, 0, 1e-9) << o.said;
        EXPECT_EQ(after.audioTracks, w.e.p.audioTracks) << "the ducking as it was";
        othersAsTheyWere(w.e.p, after);
    }
    Edit bare;
    const auto beach = bare.media("beach.mov", MediaKind::video, 20, true);
    bare.shot(beach, 0, 6, std::nullopt, 0, bare.a1);
    const auto none = LocalMusic::plan(musicAsk(MusicAsk::Op::fade), bare.p);
    EXPECT_FALSE(none.plan);
    EXPECT_NE(none.said.find("no music"), std::string::npos) << none.said;
}

// The opening asked cut with several songs under the edit and none named: which is asked,
// every song named in one list, and nothing changes.
TEST(LocalMusicParts, AnOpeningCutWithSeveralSongsAndNoneNamedAsksWhich) {
    WithSong w(false);
    for (const char* name : {"harp.wav", "drums.wav"}) {
        const auto other = w.e.media(name, MediaKind::audio, 40);
        w.e.clip(Clip{.trackID = w.e.a2, .kind = ClipKind::audio, .assetID = other.id,
                      .start = std::string_view(name) == "harp.wav" ? 16.0 : 20.0, .duration = 4});
    }
    const auto o = LocalMusic::plan(musicAsk(MusicAsk::Op::head, AskAmount::absolute(2)), w.e.p);
    EXPECT_FALSE(o.plan) << o.said;
    EXPECT_NE(o.said.find("Which song's opening should be cut: tune.wav, harp.wav or drums.wav?"), std::string::npos)
        << o.said;
}

}  // namespace
}  // namespace qf
