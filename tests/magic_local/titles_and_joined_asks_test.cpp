// Titles asked with how their words stand (two lines of a lower third, big or small letters,
// at the top), dissolves between two named shots, several asks of one request carried out
// together, and a fade to black with the song under it, on a small club edit: eight shots
// with their own sound, and a song under the last two.

#include <gtest/gtest.h>

#include <algorithm>

#include "local_fixtures.h"
#include "magic/local/music_bed.h"

namespace qf::local_test {
namespace {

struct Club : Edit {
    std::vector<Clip> shots;  // the pictures on V1, in order
    Clip song;
    Club(double songStart = 36, double songLength = 10) {
        double at = 0;
        const auto add = [&](const char* name, double len, bool image = false) {
            const MediaAsset m = media(name, image ? MediaKind::image : MediaKind::video, 20, !image);
            shots.push_back(shot(m, at, len, std::nullopt, 0, image ? std::nullopt : std::optional(a1)));
            at += len;
        };
        add("coach-intro.mp4", 7.5);
        add("storage-room.mp4", 4);
        add("circuit-closeup.mp4", 4);
        add("kids-talking.mp4", 7.5);
        add("robot-buzz.mp4", 5);
        add("bright-gym.mp4", 8);
        add("robot-race-phone.mp4", 6);
        add("trophy.png", 4, true);
        const MediaAsset tune = media("ukulele-strum.wav", MediaKind::audio, 60, true);
        song = clip(Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = tune.id, .start = songStart,
                         .duration = songLength});
    }
    const Clip& shotOf(const std::string& name) const {
        for (const Clip& c : shots)
            if (p.asset(c.assetID)->name == name) return c;
        throw std::runtime_error("no shot " + name);
    }
};

std::vector<Clip> titlesOf(const Project& p) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::text) out.push_back(c);
    return out;
}

// How the words of a title are read: a second line said under the first is that title's
// second line; the size and place of its letters go with it; "it" or "the title" in bigger
// letters, with no words to write, stays named back.
TEST(TitleLettering, WordsAndHowTheyStandAreReadIntoOneTitle) {
    const Club e;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        // A lower third of two lines, however the second is said to go under the first.
        {"put a lower third on the coach with \"Coach Dana Mills\" and under it \"Team mentor\"",
         "title lower third Coach Dana Mills / Team mentor at the start"},
        {"lower third on the coach: Dana Mills, head coach", "title lower third Dana Mills / head coach at the start"},
        {"add a lower third \"Dana Mills\", \"Head coach\" underneath",
         "title lower third Dana Mills / Head coach at the start"},
        {"put a lower third on the coach saying Dana Mills with Head coach underneath",
         "title lower third Dana Mills / Head coach at the start"},
        // The words that say which line is which are not written.
        {"add a lower third for the coach: name Dana Mills, title Head coach",
         "title lower third Dana Mills / Head coach at the start"},
        {"put a lower third on the coach with name Dana Mills, title Head coach",
         "title lower third Dana Mills / Head coach at the start"},
        {"add a title saying \"Spring Show\" and below it \"Riverside club\"",
         "title Spring Show / Riverside club at the start"},
        // A comma of an ordinary title is its own.
        {"add a title saying Hello, world", "title Hello, world at the start"},
        // Words lettered big or small, quoted or not, over the shot named.
        {"put GO TEAM! in big letters over the race", "title GO TEAM! x1.5 at 0:36"},
        {"put \"GO TEAM!\" in really big letters over the race", "title GO TEAM! x1.8 at 0:36"},
        {"write Finish in small text at the top of the race", "title top Finish x0.55 at 0:36"},
        {"add small text at the top saying Spring 2026", "title top Spring 2026 x0.55 at the start"},
        {"put Hello in large text in the middle", "title Hello x1.5 at the start"},
        {"add a title saying Hello in the middle", "title Hello in the middle"},
        // How a title already there is lettered, with no words to write: "it" is named back, the
        // title is changed (the route says when there is none).
        {"put it in big letters", " | unread: put it in big letters"},
        {"put the title in bigger letters", "title change size x1.4 on the titles"},
        // Corners and sides are not set: named back.
        {"add a title saying Hi in the top left", "title Hi at the start | unread: put the title in the top left (it is centred)"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(asksOf(r.request, e.p), e.p), r.asks) << r.request;
}

// The title made: one clip, its words on two lines for a strap of two, set low; big letters
// bigger than a title's usual 130 points and small ones smaller; at the top, high on the
// picture; over the shot named, from its start; and the note says how it stands.
TEST(TitleLettering, OneTitleClipStandsAndIsSizedAsAsked) {
    const Club e;
    struct Row {
        const char* request;
        const char* string;
        double start;
        double size;  // points
        double lowest, highest;  // where the block's middle stands, a fraction of the height
        const char* said;
    };
    const std::vector<Row> rows{
        {"put a lower third on the coach with \"Coach Dana Mills\" and under it \"Team mentor\"",
         "Coach Dana Mills\nTeam mentor", 0, 64, 0.75, 0.86, "lower third of two lines"},
        {"put GO TEAM! in big letters over the race", "GO TEAM!", 36, 195, 0.5, 0.5, "in big letters"},
        {"write Finish in small text at the top of the race", "Finish", 36, 72, 0.05, 0.2, "at the top"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.request);
        const LocalPointed::Outcome o = handled(r.request, e.p);
        const Project after = applied(o);
        const std::vector<Clip> written = titlesOf(after);
        ASSERT_EQ(written.size(), 1u) << o.said;
        EXPECT_EQ(written.front().text.string, r.string);
        EXPECT_NEAR(written.front().start, r.start, 0.05);
        EXPECT_NEAR(written.front().text.size, r.size, 0.5);
        EXPECT_GE(written.front().text.y, r.lowest);
        EXPECT_LE(written.front().text.y, r.highest);
        EXPECT_NE(o.said.find(r.said), std::string::npos) << o.said;
        // Nothing but the title is added or changed.
        for (const Clip& c : e.p.clips) EXPECT_EQ(*after.clip(c.id), c);
    }
}

// Several asks in one request each do what they say alone, each on the shot it names, and a
// dissolve between two shots goes on the one cut where they meet.
TEST(JoinedAsks, ALookASpeedAndADissolveEachGoOnlyWhereAsked) {
    const Club e;
    const std::string request =
        "give the bright gym a cooler blue look, speed the buzzing robot up a little, and put a 1 second crossfade "
        "between the bright gym and the race";
    const Asks asks = asksOf(request, e.p);
    EXPECT_TRUE(asks.unread.empty()) << AskReader::describe(asks, e.p);
    const LocalPointed::Outcome o = handled(request, e.p);
    const Project after = applied(o);
    const Clip gym = e.shotOf("bright-gym.mp4"), robot = e.shotOf("robot-buzz.mp4"),
               race = e.shotOf("robot-race-phone.mp4");
    for (const Clip& before : e.shots) {
        const Clip now = *after.clip(before.id);
        SCOPED_TRACE(after.asset(before.assetID)->name);
        // The gym's colours cooler, by its white balance alone; no look anywhere.
        EXPECT_EQ(now.grade && now.grade->kelvin && *now.grade->kelvin < 6500, before.id == gym.id) << o.said;
        EXPECT_FALSE(now.grade && now.grade->look) << o.said;
        // The robot faster, so shorter; the rest keep their speed.
        if (before.id == robot.id) {
            EXPECT_GT(now.speed, 1.0) << o.said;
        } else {
            EXPECT_EQ(now.speed, 1.0) << o.said;
        }
        // One dissolve, into the race from the gym.
        EXPECT_EQ(now.transitionIn.has_value(), before.id == race.id) << o.said;
    }
    EXPECT_NE(o.said.find("one cut"), std::string::npos) << o.said;
}

// A place said once after two wishes or more ("warmer and a little slower on the gym") is where
// each is asked, however the second wish is said; a wish said with a shot of its own, or with
// "everything" or "the whole video", keeps its own place.
TEST(JoinedAsks, APlaceSaidOnceAfterSeveralWishesIsEachWishsPlace) {
    const Club e;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"warmer and a little slower on @bright-gym",
         "warmth +20 on bright-gym.mp4; speed =0.75 a bit on bright-gym.mp4"},
        {"brighter and warmer on the storage room", "exposure +0.5 on storage-room.mp4; warmth +20 on storage-room.mp4"},
        {"slower and in black and white for the robot buzz bit",
         "speed =0.5 on robot-buzz.mp4; look Mono on robot-buzz.mp4"},
        {"louder and a bit longer, the kids talking clip",
         "gain +6 on kids-talking.mp4; length x1.1 a bit on kids-talking.mp4"},
        {"make it warmer and slower on the circuit closeup",
         "warmth +20 on circuit-closeup.mp4; speed =0.5 on circuit-closeup.mp4"},
        {"darker and shorter on the robot buzz", "exposure -0.5 on robot-buzz.mp4; length x0.75 on robot-buzz.mp4"},
        {"brighter, warmer and a bit faster on the bright gym",
         "exposure +0.5 on bright-gym.mp4; warmth +20 on bright-gym.mp4; speed =1.25 a bit on bright-gym.mp4"},
        {"more contrast and a little darker on the trophy", "contrast +15 on trophy.png; exposure -0.25 a bit on trophy.png"},
        // Counter-rows: a wish that names its own place, or every shot, keeps it.
        {"warmer and brighter on everything", "warmth +20; exposure +0.5"},
        {"make the storage room slower and the whole video warmer", "speed =0.5 on storage-room.mp4; warmth +20"},
        {"brighter on the trophy and warmer", "exposure +0.5 on trophy.png; warmth +20 on trophy.png"},
        {"make everything warmer and slower on the robot buzz", "warmth +20; speed =0.5 on robot-buzz.mp4"},
        {"warmer overall, and slower on the robot buzz", "warmth +20; speed =0.5 on robot-buzz.mp4"},
        {"warmer, and slow down the robot buzz", "warmth +20; speed =0.5 on robot-buzz.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(asksOf(r.request, e.p), e.p), r.asks) << r.request;
}

// A dissolve between two shots of which only one is told puts none and says so; between
// two shots that meet, one; at every cut when no shot is named. A dip to black goes where a
// dissolve would, a second long unless said, and the edit's own ends don't fade.
TEST(JoinedAsks, ADissolveBetweenShotsGoesOnTheirCutOrIsNamedBack) {
    const Club e;
    struct Row {
        const char* request;
        long dissolves;
        const char* said;
        TransitionKind kind = TransitionKind::dissolve;
        double seconds = 0.5;
    };
    const std::vector<Row> rows{
        {"put a crossfade between the storage room and the circuit closeup", 1, "one cut"},
        {"put a crossfade between the race and the bicycle", 0, "only one of the two shots"},
        {"add crossfades between all the clips", 7, "7 cuts"},
        // One shot named without "between": a dissolve on each side of it.
        {"put a dissolve on the race", 2, "2 cuts"},
        {"fade to black between every shot", 7, "Put a 1-second dip to black on 7 cuts.", TransitionKind::dipToBlack, 1},
        {"put a dip to black between the storage room and the circuit closeup", 1, "dip to black on one cut",
         TransitionKind::dipToBlack, 1},
        {"add a half second dip to black between the clips", 7, "0.5-second dip to black", TransitionKind::dipToBlack, 0.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.request);
        const LocalPointed::Outcome o = handled(r.request, e.p);
        EXPECT_NE(o.said.find(r.said), std::string::npos) << o.said;
        if (r.dissolves == 0) {
            EXPECT_FALSE(o.plan.has_value()) << o.said;
            continue;
        }
        const Project after = applied(o);
        long made = 0;
        for (const Clip& c : after.clips) {
            EXPECT_EQ(c.fadeIn + c.fadeOut, 0) << "no fade of the edit's own";
            if (!c.transitionIn) continue;
            ++made;
            EXPECT_EQ(c.transitionIn->kind, r.kind);
            EXPECT_NEAR(c.transitionIn->duration, r.seconds, 1e-9);
        }
        EXPECT_EQ(made, r.dissolves);
    }
}

// A fade to black at the end takes the song under the last shot down with the picture, over
// the same second, ending with the last frame; one that plays on past it ends there. A fade
// from black brings a song that starts with the picture up with it. A song that is over before
// the end, or starts after the start, is left as it was; the note says which song faded.
TEST(FadeToBlack, TheSongUnderTheEndFadesWithThePicture) {
    struct Row {
        const char* request;
        double songStart, songLength;
        double fadeIn, fadeOut, end;  // the song's afterwards
        bool said;                    // the note names the song
    };
    const std::vector<Row> rows{
        {"add a fade out to black at the end", 36, 10, 0, 1, 46, true},
        {"fade to black at the end over 2 seconds", 36, 10, 0, 2, 46, true},
        {"add a fade in from black at the start and a fade out to black at the end", 0, 46, 1, 1, 46, true},
        // Playing on past the last frame: it ends with the picture, fading.
        {"add a fade out to black at the end", 36, 14, 0, 1, 46, true},
        // Over before the end, or coming in after the start: left as it was.
        {"add a fade out to black at the end", 20, 10, 0, 0, 30, false},
        {"add a fade in from black at the start", 36, 10, 0, 0, 46, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.request + (" song at " + std::to_string(r.songStart)));
        const Club e(r.songStart, r.songLength);
        const LocalPointed::Outcome o = handled(r.request, e.p);
        const Project after = applied(o);
        const Clip song = *after.clip(e.song.id);
        EXPECT_NEAR(song.fadeIn, r.fadeIn, 1e-6) << o.said;
        EXPECT_NEAR(song.fadeOut, r.fadeOut, 1e-6) << o.said;
        EXPECT_NEAR(song.end(), r.end, 1e-3) << o.said;
        EXPECT_NEAR(song.start, r.songStart, 1e-6) << o.said;
        EXPECT_EQ(o.said.find("ukulele-strum") != std::string::npos, r.said) << o.said;
        // The last shot and its own sound fade as before.
        const Clip last = *after.clip(e.shots.back().id);
        if (std::string(r.request).find("out") != std::string::npos) {
            EXPECT_GT(last.fadeOut, 0) << o.said;
        }
    }
}

// How a new title is to look, said with it, is how it looks, never its words: its letters'
// colour and size go to its style wherever they are said, and a colour of something else is
// no colour of the title's.
TEST(TitleLettering, ColourAndSizeSaidWithATitleAreItsStyleNeverItsWords) {
    const Club e;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"add a big bold title saying Welcome Home", "title Welcome Home x1.5 at the start"},
        {"a yellow title 'Finals' in the middle", "title styled colour yellow Finals in the middle"},
        {"can you add a title at the top in red that reads Harbour Days",
         "title top styled colour red Harbour Days at the start"},
        {"add a blue title in the center: Open Market", "title styled colour blue Open Market at the start"},
        {"add a title in bold white letters, Harbour Days", "title styled colour white Harbour Days at the start"},
        {"please add a nice big yellow title with the words Market Day at the top",
         "title top styled colour yellow Market Day x1.5 at the start"},
        {"put Finish in big red letters over the race", "title styled colour red Finish x1.5 at 0:36"},
        {"add a title saying Hi in light blue", "title styled colour light blue Hi at the start"},
        {"add a title with green text saying Go", "title styled colour green Go at the start"},
        {"put a small white caption at the bottom that says Day 2",
         "title caption styled colour white Day 2 x0.55 at the start"},
        // A colour of something else, or the title's own words.
        {"add a black title card saying The End", "title card The End at the start"},
        {"add a title saying Red Rocks", "title Red Rocks at the start"},
        {"add a title saying Hi and make it black and white", "title Hi at the start; look Mono"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(asksOf(r.request, e.p), e.p), r.asks) << r.request;
}

// A title's words end where the request goes on to what not to do, and a title word typed a
// letter off still leads to its words.
TEST(TitleLettering, WordsEndBeforeWhatNotToDoAndFollowATitleWordTypedOff) {
    const Club e;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"titel saying See you soon at the end", "title See you soon at the end"},
        {"ad a titel that says Go Team", "title Go Team at the start"},
        {"put a title Fresh Fish and don't cover the trophy", "title Fresh Fish at the start"},
        {"add a title saying Hi away from the coach", "title Hi at 0:07.5"},
        // Words of the title's own that only look like it.
        {"add a title saying Don't Stop", "title Don't Stop at the start"},
        {"add a title saying Hi and make the coach brighter", "title Hi at the start; exposure +0.5 on coach-intro.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(asksOf(r.request, e.p), e.p), r.asks) << r.request;
}

// A title asked to keep clear of a shot goes over the first shot that is none of those named,
// said in its own clause or the next; where it already is clear it stays. Something no shot's
// name holds ("the faces") Local can't find in the picture, which is said; a title's letters
// always fit the frame, so asking that asks nothing more.
TEST(TitleLettering, ATitleKeepsClearOfTheShotsSaid) {
    const Club e;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"don't put the title over the coach: Big Day", "title Big Day at 0:07.5"},
        {"a title that doesn't cover the coach saying Welcome", "title Welcome at 0:07.5"},
        {"add a title saying Hello, keep the coach visible", "title Hello at 0:07.5"},
        {"add a title Open Today and make sure it doesn't cover the coach", "title Open Today at 0:07.5"},
        {"add a title saying Hi over the race but not over the trophy", "title Hi at 0:36"},
        {"add a title saying Hi and keep the faces readable",
         "title Hi at the start | unread: keep the faces readable (Local can't see where that is in the picture, so "
         "the title stands where it was put)"},
        {"add a title saying Hi and make sure the text isn't cut off", "title Hi at the start"},
        // Staying on, or fitting something else, is asked of the title as before.
        {"add a title saying Hi and keep it on screen for 5 seconds", "title styled length =5 Hi at the start"},
        {"add a title saying Hi and make it fit the music", "title Hi at the start | unread: make it fit the music"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(asksOf(r.request, e.p), e.p), r.asks) << r.request;
    // Carried out: the title clear of the coach goes over the storage room, from its start, in
    // the yellow asked, and nothing else changes.
    const LocalPointed::Outcome o = handled("add a yellow title saying Hello, keep the coach visible", e.p);
    const Project after = applied(o);
    const std::vector<Clip> written = titlesOf(after);
    ASSERT_EQ(written.size(), 1u) << o.said;
    EXPECT_EQ(written.front().text.string, "Hello");
    EXPECT_NEAR(written.front().start, e.shotOf("storage-room.mp4").start, 0.05);
    EXPECT_GT(written.front().text.color.g, 0.8);
    EXPECT_LT(written.front().text.color.b, 0.3);
    EXPECT_NE(o.said.find("in yellow"), std::string::npos) << o.said;
    for (const Clip& c : e.p.clips) EXPECT_EQ(*after.clip(c.id), c);
}

// A part of the edit asked to stay as it is asks nothing when nothing else of the request
// changes it, and is never named as something Local can't do; when another ask changes it, the
// two can't both be, so the part to stay is named back and the change is made.
TEST(JoinedAsks, APartOfTheEditToStayAsItIsAsksNothingUnlessChanged) {
    const Club e;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make it black and white but keep the frame as it is", "look Mono"},
        {"make it warmer, the music is fine as it is", "warmth +20"},
        {"keep the length the same and make it cooler", "warmth -20"},
        {"leave the length alone but make it brighter", "exposure +0.5"},
        {"don't touch the colours and make it 20 seconds", "length =20"},
        {"keep it the same length and add a title saying Hi", "title Hi at the start"},
        {"make it warmer, the titles stay as they are", "warmth +20"},
        {"make it vertical but keep the frame as it is",
         "frame vertical | unread: keep the frame as it is (the request also changes it)"},
        {"make it faster but keep the length the same",
         "pace fast | unread: keep the length the same (the request also changes it)"},
        {"swap the song and leave the music alone",
         "music swap on the music | unread: leave the music alone (the request also changes it)"},
        // Not a part staying as it is.
        {"leave the music out", "music remove on the music"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(asksOf(r.request, e.p), e.p), r.asks) << r.request;
}

}  // namespace
}  // namespace qf::local_test
