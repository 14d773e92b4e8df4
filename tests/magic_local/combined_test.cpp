// The asks of one request run in a fixed order on one working copy, into one plan.

#include <array>
#include <gtest/gtest.h>

#include "local_fixtures.h"
#include "magic/local/local_combined.h"
#include "magic/local/music_bed.h"

namespace qf {
namespace {

using namespace local_test;

TEST(LocalCombinedTest, AsksRunInTheirOwnOrderWhateverTheOrderOfTheWords) {
    Edit e;
    const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
    e.media("Heli.mov", MediaKind::video, 20);
    e.shot(talk, 0, 8, std::nullopt, 0, e.a1);
    struct Case {
        const char* request;
        std::vector<Ask::What> order;
    } cases[] = {
        {"add one more clip to end and add captions and a title at the end",
         {Ask::What::add, Ask::What::title, Ask::What::captions}},
        {"add captions and a title and one more clip at the end",
         {Ask::What::add, Ask::What::title, Ask::What::captions}},
        {"add captions", {Ask::What::captions}},
        {"add a title", {Ask::What::title}},
        {"add a title and zoom in", {Ask::What::zoom, Ask::What::title}},
    };
    for (const auto& c : cases) {
        std::vector<Ask::What> order;
        for (const auto& group : LocalCombined::groups(asksOf(c.request, e.p).asks)) order.push_back(group.front().what);
        EXPECT_EQ(order, c.order) << c.request;
    }
}

TEST(LocalCombinedTest, LaterAsksSeeTheEarlierOnesAndThePlanStartsFromTheBase) {
    Edit e;
    const auto talk = e.media("talk.mov", MediaKind::video, 20, true);
    e.media("Heli.mov", MediaKind::video, 20);
    e.shot(talk, 0, 8, std::nullopt, 0, e.a1);
    const auto o = handled("add one more clip to end and add captions and a title at the end", e.p);
    ASSERT_TRUE(o.plan);
    EXPECT_EQ(o.plan->base, e.p);
    EXPECT_EQ(o.said,
              "Added Heli.mov at the end, 5.0 seconds. Added a title, \u201cTitle\u201d, over the last 3 seconds. "
              "Added a caption track, but no speech was heard in that clip.");
    const Project p = applied(o);
    EXPECT_NEAR(p.duration(), 13, 1e-9);
    const auto titles = onTrack(p, e.v2);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_NEAR(titles[0].start, 10, 1e-9);  // over the end of the edit with the added clip
    EXPECT_TRUE(p.captions);

    // An ask that can't be done still says why, in its place.
    Edit bare;
    bare.shot(bare.media("only.mov", MediaKind::video, 20), 0, 8);
    const auto refused = handled("add another clip and remove the captions", bare.p);
    EXPECT_FALSE(refused.plan);
    EXPECT_EQ(refused.said,
              "Every clip in your library is already in the edit. Import more, or name the one to use with @. "
              "There are no captions to remove.");
}

// Two talking shots and a helicopter's, end to end, their sound on A1.
struct TwoTalkAndAHelicopter {
    Edit e;
    std::array<MediaAsset, 3> assets{e.media("talk.mov", MediaKind::video, 20, true),
                                     e.media("chat.mov", MediaKind::video, 20, true),
                                     e.media("Heli.mov", MediaKind::video, 20, true)};
    TwoTalkAndAHelicopter() {
        e.shot(assets[0], 0, 8, std::nullopt, 0, e.a1);
        e.shot(assets[1], 8, 14, std::nullopt, 0, e.a1);
        e.shot(assets[2], 14, 20, std::nullopt, 0, e.a1);
    }
};

TEST(LocalCombinedTest, AComplaintAndTheVerbThatAnswersItChangeTheSoundOnce) {
    TwoTalkAndAHelicopter shots;
    Edit& e = shots.e;
    const auto& [talk, chat, heli] = shots.assets;
    // Words were heard in the talk and the chat, not in the helicopter.
    const std::set<Uuid> talking{talk.id, chat.id};
    LocalCombined::Context context;
    context.spoken = {{talk.id, {{1, 3}}}, {chat.id, {{0.5, 2}}}};
    struct Case {
        const char* request;
        double talkingDB, otherDB;
    } cases[] = {
        {"the people talking are too quiet, turn them up", 6, 0},
        {"the talking is too quiet, make it louder", 6, 0},
        {"the talking is too loud, turn it down", -6, 0},
        {"turn up the voices", 6, 0},
        {"the heli is too loud, turn it down", 0, -6},
    };
    for (const auto& c : cases) {
        const Asks asks = AskReader::read(c.request, {e.p, {}, nullptr, talking});
        LocalCombined::Run run(e.p);
        const auto none = [](const auto&) { return std::optional<Transcript>(); };
        for (const auto& group : LocalCombined::groups(asks.asks)) run.step(group, context, none, none);
        const auto o = run.outcome();
        ASSERT_TRUE(o.plan) << c.request << ": " << AskReader::describe(asks, e.p);
        const Project p = applied(o);
        for (const Clip& clip : p.clips) {
            if (clip.kind != ClipKind::audio) continue;
            const bool talks = clip.assetID == talk.id || clip.assetID == chat.id;
            EXPECT_NEAR(clip.gainDB, talks ? c.talkingDB : c.otherDB, 1e-9)
                << c.request << ": " << AskReader::describe(asks, e.p) << " / " << o.said;
        }
    }
}

// One person said of the talking shots when two talk: which one is not known, so neither
// changes and both are named back; with one talking shot it is that one.
TEST(LocalCombinedTest, OnePersonAmongSeveralTalkingShotsIsAskedBackNotDoneToAll) {
    TwoTalkAndAHelicopter shots;
    Edit& e = shots.e;
    const auto& [talk, chat, heli] = shots.assets;
    for (const char* request : {"the woman talking is too quiet, turn her up", "the guy's voice is too loud",
                                "make him quieter", "the lady speaking sounds too soft, bring her up",
                                "put captions on the man talking", "the fella's voice is way too loud",
                                "make the girl louder", "she is too quiet"}) {
        const Asks both = AskReader::read(request, {e.p, {}, nullptr, {talk.id, chat.id}});
        EXPECT_TRUE(both.asks.empty()) << request << ": " << AskReader::describe(both, e.p);
        ASSERT_EQ(both.unread.size(), 1u) << request << ": " << AskReader::describe(both, e.p);
        EXPECT_EQ(both.unread.front(), "Which one: @talk or @chat?") << request;

        const Asks one = AskReader::read(request, {e.p, {}, nullptr, {chat.id}});
        ASSERT_FALSE(one.asks.empty()) << request << ": " << AskReader::describe(one, e.p);
        for (const Ask& a : one.asks) {
            const bool ofChat = (a.target.kind == AskTarget::Kind::edit && a.value == "voices") ||
                                a.target.files == std::vector<Uuid>{chat.id};
            EXPECT_TRUE(ofChat) << request << ": " << AskReader::describe(one, e.p);
        }
    }
    // The talking shot the request names besides the person is the person's, changed once.
    for (const char* request : {"the woman in the chat clip is too quiet, turn her up",
                                "turn up the dude talking in the chat"}) {
        const Asks asks = AskReader::read(request, {e.p, {}, nullptr, {talk.id, chat.id}});
        ASSERT_EQ(asks.asks.size(), 1u) << request << ": " << AskReader::describe(asks, e.p);
        EXPECT_EQ(asks.asks.front().target.files, std::vector<Uuid>{chat.id}) << request;
        EXPECT_EQ(asks.asks.front().amount.value, 6) << request;
        EXPECT_TRUE(asks.unread.empty()) << request << ": " << AskReader::describe(asks, e.p);
    }
}

// A speed and a length asked of one clip: the length is of the clip as the speed leaves it,
// so it never plays past the end of its file.
TEST(LocalCombinedTest, ASpeedAndALengthOfOneClipNeverRunPastItsFile) {
    Edit e;
    const auto hike = e.media("hike.mov", MediaKind::video, 5, true);
    const auto chat = e.media("chat.mov", MediaKind::video, 20, true);
    e.shot(hike, 0, 5, std::nullopt, 0, e.a1);
    e.shot(chat, 5, 10, std::nullopt, 0, e.a1);
    for (const char* request : {"speed up @hike 2x and make it a bit shorter", "make @hike twice as fast and shorter"}) {
        const Asks asks = AskReader::read(request, {e.p, {}});
        LocalCombined::Run run(e.p);
        const auto none = [](const auto&) { return std::optional<Transcript>(); };
        for (const auto& group : LocalCombined::groups(asks.asks)) run.step(group, LocalCombined::Context{}, none, none);
        const auto o = run.outcome();
        ASSERT_TRUE(o.plan) << request << ": " << AskReader::describe(asks, e.p);
        const Project p = applied(o);
        for (const Clip& c : p.clips)
            if (c.assetID == hike.id) {
                EXPECT_NEAR(c.speed, 2, 1e-9) << request;
                EXPECT_LE(c.sourceStart + c.duration * c.speed, 5 + 1e-6) << request << ": " << o.said;
                EXPECT_LT(c.duration, 2.5) << "shorter than the speed alone leaves it: " << request;
            }
    }
}

// A song laid under the whole edit, and a request that cuts the picture without a word
// about the music: the song keeps its own start, plays on unbroken, ends with the picture
// (or at its own end before it) and fades out there, and the note says so.
TEST(LocalCombinedTest, ACutOfThePictureLeavesTheSongUnderItPlayingFromItsStart) {
    const std::vector<const char*> requests{
        "cut the first 5 seconds", "cut 3 seconds from the start", "trim the end so it's 10 seconds",
        "remove the first 4 seconds", "delete the beach clip", "cut the start so it's 12 seconds long",
    };
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        Edit e;
        const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
        const auto city = e.media("city.mov", MediaKind::video, 20, true);
        const auto song = e.media("tune.wav", MediaKind::audio, 40);
        e.shot(beach, 0, 6, std::nullopt, 0, e.a1);
        e.shot(city, 6, 10, std::nullopt, 0, e.a1);
        const MusicBed::Laid laid = MusicBed::lay(e.p, [&] {
            MusicBed::Ask a;
            a.song = MusicBed::from(song);
            a.start = 0;
            a.end = 16;
            return a;
        }());
        for (const MagicEdit& m : laid.edits()) m.apply(e.p, 1);
        const auto before = MusicBed::songs(e.p);
        ASSERT_EQ(before.size(), 1u);
        const auto o = handled(request, e.p);
        const Project after = applied(o);
        double first = 1e9, last = 0;
        for (const Clip& c : after.clips)
            if (c.kind == ClipKind::video) {
                first = std::min(first, c.start);
                last = std::max(last, c.end());
            }
        ASSERT_LT(last - first, 16 - 1) << "the picture was cut: " << o.said;
        const auto plays = MusicBed::songs(after);
        ASSERT_EQ(plays.size(), 1u) << o.said;
        EXPECT_NEAR(plays[0].start, first, 1e-6) << o.said;
        EXPECT_NEAR(plays[0].sourceStart, before[0].sourceStart, 1e-9) << "the song keeps its start: " << o.said;
        EXPECT_NEAR(plays[0].end(), last, 1e-6) << "and ends with the picture: " << o.said;
        EXPECT_GT(plays[0].fadeOut, 0.5) << "fading out there";
        EXPECT_DOUBLE_EQ(plays[0].gainDB, before[0].gainDB);
        EXPECT_NE(o.said.find("tune.wav still plays from its own start"), std::string::npos) << o.said;
    }
    // A change asked of the song itself is the song's: played twice as fast, it is not laid again.
    Edit e;
    const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
    const auto song = e.media("tune.wav", MediaKind::audio, 40);
    e.shot(beach, 0, 16, std::nullopt, 0, e.a1);
    const Clip tune = e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = 0,
                                  .duration = 16, .sourceStart = 0});
    Ask faster;
    faster.what = Ask::What::speed;
    faster.target.kind = AskTarget::Kind::clips;
    faster.target.clips = {tune.id};
    faster.amount = AskAmount::absolute(2);
    LocalCombined::Run run(e.p);
    run.step({faster}, {}, [](const MediaAsset&) { return std::optional<Transcript>(); },
             [](const Uuid&) { return std::optional<Transcript>(); });
    const auto o = run.outcome();
    EXPECT_EQ(o.said.find("still plays from its own start"), std::string::npos) << o.said;
    const auto plays = MusicBed::songs(applied(o));
    ASSERT_EQ(plays.size(), 1u) << o.said;
    EXPECT_NEAR(plays[0].speed, 2, 1e-9) << "as the speed asked made it: " << o.said;
}

// A song under the end of the edit, and a shot before it taken out or shortened: the
// picture now ends sooner, and the song never plays on past it over black.
TEST(LocalCombinedTest, ASongThatEndedWithThePictureStillDoesAfterAShotBeforeItGoes) {
    for (const char* request : {"delete the storage clip", "trim the first second off the kids clip",
                                "make the kids clip 2 seconds"}) {
        SCOPED_TRACE(request);
        Edit e;
        const auto kids = e.media("kids.mov", MediaKind::video, 20, true);
        const auto storage = e.media("storage.mov", MediaKind::video, 20, true);
        const auto race = e.media("race.mov", MediaKind::video, 20, true);
        const auto song = e.media("ukulele.wav", MediaKind::audio, 40);
        e.shot(kids, 0, 6, std::nullopt, 0, e.a1);
        e.shot(storage, 6, 4, std::nullopt, 0, e.a1);
        e.shot(race, 10, 10, std::nullopt, 0, e.a1);
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = 12, .duration = 8,
                    .fadeOut = 1.5, .gainDB = -2});
        const auto o = handled(request, e.p);
        const Project after = applied(o);
        double last = 0;
        for (const Clip& c : after.clips)
            if (c.kind == ClipKind::video) last = std::max(last, c.end());
        ASSERT_LT(last, 20 - 0.5) << o.said;
        const auto plays = MusicBed::songs(after);
        ASSERT_EQ(plays.size(), 1u) << o.said;
        EXPECT_NEAR(plays[0].end(), last, 1e-6) << o.said;
        EXPECT_NEAR(plays[0].sourceStart, 0, 1e-9) << "from its own start";
        EXPECT_GT(plays[0].fadeOut, 0.5) << "fading out there";
    }
}

// A shot slowed down or made longer: the edit ends later, and the song that ended with the
// picture plays on to its new end as far as the song goes; where it runs out first, the note
// says the picture now plays on without it.
TEST(LocalCombinedTest, ASongThatEndedWithThePictureGoesOnWithItWhenTheEditRunsLonger) {
    struct Row {
        const char* request;
        double songLength;
        double songEnds;
        const char* said;
    };
    for (const Row& row : std::vector<Row>{
             {"slow down the beach", 40, 22, "The edit now lasts 22.0s (it was 16.0s); tune.wav plays on to its new end, at 22.0s."},
             {"play the beach at half speed", 19, 19,
              "The edit now lasts 22.0s (it was 16.0s); tune.wav ends at 19.0s, where its sound runs out, so the last "
              "3.0s play without it."},
             {"make the beach twice as long", 16, 16,
              "the edit now lasts 22.0 seconds (it was 16.0). Tune.wav ends at 16.0s, where its sound runs out, so "
              "the last 6.0s play without it."},
             // Shorter: the song ends with the picture, as ever.
             {"speed up the city 2x", 40, 11, "tune.wav still plays from its own start"},
         }) {
        SCOPED_TRACE(row.request);
        Edit e;
        const auto beach = e.media("beach.mov", MediaKind::video, 20, true);
        const auto city = e.media("city.mov", MediaKind::video, 20, true);
        const auto song = e.media("tune.wav", MediaKind::audio, row.songLength);
        e.shot(beach, 0, 6, std::nullopt, 0, e.a1);
        e.shot(city, 6, 10, std::nullopt, 0, e.a1);
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = 0, .duration = 16,
                    .fadeOut = 1});
        const auto o = handled(row.request, e.p);
        const Project after = applied(o);
        const auto plays = MusicBed::songs(after);
        ASSERT_EQ(plays.size(), 1u) << o.said;
        EXPECT_NEAR(plays[0].start, 0, 1e-9) << o.said;
        EXPECT_NEAR(plays[0].sourceStart, 0, 1e-9) << o.said;
        EXPECT_NEAR(plays[0].end(), row.songEnds, 1e-6) << o.said;
        EXPECT_NE(o.said.find(row.said), std::string::npos) << o.said;
    }
}

// A shot cut shorter or taken out and another song put under it or swapped in: where the song
// already there plays is told once, as the last step left it, never first as the cut left it
// and then otherwise; under the whole edit or from a later shot on.
TEST(LocalCombinedTest, ASongMovedByTwoStepsIsToldWhereItPlaysOnce) {
    struct Case {
        const char* request;
        double songStart;
    };
    const std::vector<Case> cases{
        {"cut the race shot shorter and put the hymn under it", 6},
        {"make the race clip 6 seconds and put the hymn under it", 6},
        {"trim the race shot to 5 seconds, and use the hymn under the race", 6},
        {"make the storage shot shorter and put the hymn under it", 0},
        {"trim the race to 5 seconds and put the hymn under it", 0},
        {"cut the storage shot and use the hymn instead", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Edit e;
        const auto kids = e.media("kids.mov", MediaKind::video, 20, true);
        const auto storage = e.media("storage.mov", MediaKind::video, 20, true);
        const auto race = e.media("race.mov", MediaKind::video, 20, true);
        const auto song = e.media("ukulele.wav", MediaKind::audio, 40);
        e.media("hymn.wav", MediaKind::audio, 40);
        e.shot(kids, 0, 6, std::nullopt, 0, e.a1);
        e.shot(storage, 6, 4, std::nullopt, 0, e.a1);
        e.shot(race, 10, 10, std::nullopt, 0, e.a1);
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = c.songStart,
                    .duration = 20 - c.songStart, .fadeOut = 1.5});
        const auto o = handled(c.request, e.p);
        const Project after = applied(o);
        double end = 0;
        for (const Clip& k : after.clips)
            if (k.assetID == song.id) end = std::max(end, k.end());
        std::vector<std::string> told;
        std::string rest = o.said;
        for (std::size_t at; (at = rest.find(". ")) != std::string::npos || !rest.empty();) {
            const std::string sentence = rest.substr(0, at);
            rest = at == std::string::npos ? "" : rest.substr(at + 2);
            std::string lower = sentence;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
            if (lower.find("ukulele.wav") != std::string::npos) told.push_back(sentence);
        }
        ASSERT_EQ(told.size(), 1u) << o.said;
        if (end == 0) continue;  // swapped out: told as such
        char at[16];
        std::snprintf(at, sizeof at, "%.1fs", end);
        EXPECT_NE(told[0].find(at), std::string::npos) << "where it now ends: " << o.said;
    }
}

}  // namespace
}  // namespace qf
