// Adding clips and titles to an edit on the timeline.

#include <gtest/gtest.h>

#include "local_fixtures.h"
#include "magic/local/local_add.h"
#include "magic/local/local_title.h"

namespace qf {
namespace {

using namespace local_test;
using K = MagicEdit::Kind;

// Asking for more clips is claimed as an add, but captions and titles have their own handling, and
// "make a new cut" asks for a fresh edit even though it mentions another clip.
TEST(LocalAddTest, ReadsOnlyRequestsForMoreFootage) {
    Edit e;
    const auto a = e.media("a.mov", MediaKind::video, 10);
    // Stays without a shot, for the refusal at the end of the test.
    Edit empty;
    e.shot(a, 0, 4);
    struct Case {
        const char* request;
        bool claimed;
    } cases[] = {
        {"add one more clip to end of video", true},
        {"put two more shots at the start", true},
        {"add one more clip after @selected", true},
        {"add captions", false},
        {"add a title at the end", false},
        {"make a new cut with another clip", false},
    };
    for (const auto& c : cases) EXPECT_EQ(asksOf(c.request, e.p).first(Ask::What::add) != nullptr, c.claimed) << c.request;
    // With no edit the ask is still read, and the add route says why it can't.
    EXPECT_EQ(handled("add one more clip to end of video", empty.p).said, "There's no edit on the timeline to add to.");
}

TEST(LocalAddTest, CountsTheClipsAsked) {
    // No number means one clip, and 40 is held to 20. In "add a clip at 3" the number belongs to
    // the place, so the count stays 1.
    struct Case {
        const char* request;
        int count;
    } cases[] = {
        {"add one more clip", 1}, {"add two more shots", 2}, {"add 3 clips at the end", 3},
        {"add another clip", 1},  {"add 40 clips", 20},      {"add clips", 1},
        {"add a clip at 3", 1},   {"add a couple of shots", 1},  // "a" comes first
    };
    Edit e;
    e.shot(e.media("a.mov", MediaKind::video, 10), 0, 4);
    for (const auto& c : cases) EXPECT_EQ(askOf(c.request, Ask::What::add, e.p).count, c.count) << c.request;
}

TEST(LocalAddTest, FindsThePlaceFromOrdinalsAndWords) {
    Edit e;
    const auto a = e.media("a.mov", MediaKind::video, 10);
    // The two shots cover 0 to 3 and 3 to 7, so the edit ends at 7. All the times in the table
    // follow from these.
    e.shot(a, 0, 3);
    e.shot(a, 3, 4);
    // "to the first clip" means in front of it. There is no third clip here, so "to the third
    // clip" falls back to the end, as does a request that names no place.
    struct Case {
        const char* request;
        double time;
        const char* phrase;
    } cases[] = {
        {"add a clip after the 2nd clip", 7, "after clip 2"},
        {"add a clip after the first clip", 3, "after clip 1"},
        {"add a clip to the first clip", 0, "at the start"},
        {"add a clip to the third clip", 7, "at the end"},
        {"add a clip before clip 2", 3, "before clip 2"},
        {"add a clip at 0:01.5", 1.5, "at 0:01.5"},
        {"add a clip at the beginning", 0, "at the start"},
        {"add a clip", 7, "at the end"},
    };
    for (const auto& c : cases) {
        // A request without a place is passed on as a default AskPlace, so spot also has to cope
        // with one that was never filled in.
        const auto s = LocalAdd::spot(askOf(c.request, Ask::What::add, e.p).place.value_or(AskPlace{}), {}, e.p);
        EXPECT_NEAR(s.time, c.time, 1e-9) << c.request;
        EXPECT_EQ(s.phrase, c.phrase) << c.request;
    }
}

TEST(LocalAddTest, AddsUnusedMediaAtTheEndAndSaysWhat) {
    Edit e;
    const auto used = e.media("used.mov", MediaKind::video, 10);
    e.media("beach.mov", MediaKind::video, 10);
    e.media("dog.jpg", MediaKind::image, 0);
    e.media("song.wav", MediaKind::audio, 60);
    e.p.fps = 24;  // 3.75 s is a whole number of frames
    e.shot(used, 0, 3.75);
    e.shot(used, 3.75, 3.75);
    const auto o = handled("add two more clips at the end", e.p);
    // Each new clip takes the 3.75 seconds of the shots already there, the still image included,
    // which makes 7.5 in all. The song isn't picked, nor is used.mov, which is already in the
    // edit.
    EXPECT_EQ(o.said, "Added beach.mov, dog.jpg at the end, 7.5 seconds.");
    const Project p = applied(o);
    const auto v1 = onTrack(p, e.v1);
    ASSERT_EQ(v1.size(), 4u);
    // The existing shots end at 2 x 3.75 = 7.5, and the second new clip follows at 7.5 + 3.75 =
    // 11.25.
    EXPECT_NEAR(v1[2].start, 7.5, 1e-9);
    EXPECT_NEAR(v1[3].start, 11.25, 1e-9);
    EXPECT_NEAR(v1[2].sourceStart, (10 - 3.75) / 2, 1e-9);  // the middle of the file
    EXPECT_EQ(v1[3].kind, ClipKind::image);
}

TEST(LocalAddTest, NamesFourOrMoreByCountAndRefusesWhatItCannotAdd) {
    Edit e;
    const auto used = e.media("used.mov", MediaKind::video, 10);
    for (int i = 0; i < 5; ++i) e.media("m" + std::to_string(i) + ".mov", MediaKind::video, 10);
    e.shot(used, 0, 4);
    // Five clips of 4 seconds, the length of the one shot on the timeline, make 20.0.
    EXPECT_EQ(handled("add five more clips", e.p).said,
              "Added 5 clips at the end, 20.0 seconds.");

    Edit full;
    const auto only = full.media("only.mov", MediaKind::video, 10);
    full.shot(only, 0, 4);
    const auto o = handled("add another clip", full.p);
    // A refusal carries only words and no plan, so there is nothing to apply.
    EXPECT_FALSE(o.plan);
    EXPECT_EQ(o.said, "Every clip in your library is already in the edit. Import more, or name the one to use with @.");
    EXPECT_EQ(handled("add a clip", Edit().p).said, "There's no edit on the timeline to add to.");
}

TEST(LocalAddTest, CutsAndPushesWhatCrossesTheInsertTimeAndLinksSound) {
    Edit e;
    const auto a = e.media("a.mov", MediaKind::video, 20, true);
    // Only 3 seconds long, so it goes in whole instead of at the 4 seconds of its neighbours.
    e.media("new.mov", MediaKind::video, 3, true);
    const auto first = e.shot(a, 0, 4, std::nullopt, 0, e.a1);
    e.shot(a, 4, 4, std::nullopt, 4, e.a1);
    const auto o = handled("add a clip at 0:02", e.p);
    // The order matters: the shot under 0:02 is cut first, then what lies to the right moves to
    // make room, and only then is the new clip placed in the gap.
    EXPECT_EQ(kinds(o), (std::vector<K>{K::blade, K::move, K::place}));
    EXPECT_EQ(o.said, "Added new.mov at 0:02, 3.0 seconds.");
    const Project p = applied(o);
    const auto v1 = onTrack(p, e.v1), a1 = onTrack(p, e.a1);
    // Inserting 3 seconds at 2 splits the first shot into 0 to 2 and 2 to 4. The right piece moves
    // to 5 and the second shot from 4 to 7, with the new clip at 2 between them.
    ASSERT_EQ(v1.size(), 4u);
    EXPECT_EQ(v1[0].id, first.id);
    EXPECT_NEAR(v1[0].duration, 2, 1e-9);
    EXPECT_NEAR(v1[1].start, 2, 1e-9);
    EXPECT_NEAR(v1[2].start, 5, 1e-9);  // the right-hand piece, pushed
    EXPECT_NEAR(v1[3].start, 7, 1e-9);
    ASSERT_EQ(a1.size(), 4u);  // the sound made room too, so the new sound sits on A1
    EXPECT_EQ(a1[1].linkID, v1[1].linkID);
    // Needed beside the line above, because two empty links would also compare equal.
    EXPECT_TRUE(v1[1].linkID.has_value());
}

TEST(LocalAddTest, SoundWithoutAnAudioTrackGetsANewOne) {
    Edit e;
    const auto a = e.media("a.mov", MediaKind::video, 10);
    e.media("talk.mov", MediaKind::video, 10, true);
    e.shot(a, 0, 4);
    e.p.audioTracks = std::vector<Track>{};  // no audio track at all
    const auto o = handled("add another clip", e.p);
    // The change adds the audio track and has to come before the place, or the sound would have no
    // track to go to.
    EXPECT_EQ(kinds(o), (std::vector<K>{K::change, K::place}));
    const Project p = applied(o);
    ASSERT_EQ(p.audioTracks.size(), 1u);
    const auto sound = onTrack(p, p.audioTracks[0].id);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].kind, ClipKind::audio);
}

TEST(LocalTitleTest, PlacesTheTitleAtTheAskedSpot) {
    Edit e;
    const auto a = e.media("a.mov", MediaKind::video, 30);
    e.shot(a, 0, 10);
    {
        // V2 is free, so no track is added.
        const auto o = handled("add a title", e.p);
        EXPECT_EQ(o.said, "Added a title, \u201cTitle\u201d, at the start.");
        EXPECT_EQ(kinds(o), (std::vector<K>{K::place, K::type, K::fadeIn, K::fadeOut}));
        const auto v2 = onTrack(applied(o), e.v2);
        ASSERT_EQ(v2.size(), 1u);
        EXPECT_NEAR(v2[0].start, 0, 1e-9);
        // 2.5 seconds is a quarter of the 10-second edit. The 20-second edit further down gets 3
        // seconds and not 5.
        EXPECT_NEAR(v2[0].duration, 2.5, 1e-9);
        EXPECT_EQ(v2[0].text.string, "Title");
        EXPECT_EQ(v2[0].text.size, 130);
    }
    Edit one;
    // With V2 gone, only the track holding the shot is left, so the plan starts with a change that
    // adds one above it.
    one.p.removeTrack(one.v2);
    const auto b = one.media("b.mov", MediaKind::video, 30);
    one.shot(b, 0, 10);
    {
        const auto o = handled("add a title", one.p);
        EXPECT_EQ(kinds(o), (std::vector<K>{K::change, K::place, K::type, K::fadeIn, K::fadeOut}));
        const Project p = applied(o);
        ASSERT_EQ(p.videoTracks.size(), 2u);
        EXPECT_EQ(onTrack(p, p.videoTracks[1].id).size(), 1u);
    }
    Edit twenty;
    const auto c = twenty.media("c.mov", MediaKind::video, 30);
    twenty.shot(c, 0, 20);
    const auto end = handled("add a title at the end", twenty.p);
    EXPECT_EQ(end.said, "Added a title, \u201cTitle\u201d, over the last 3 seconds.");
    const auto v2 = onTrack(applied(end), twenty.v2);
    ASSERT_EQ(v2.size(), 1u);
    // A title of 3 seconds at the end of a 20-second edit starts at 20 - 3 = 17, so it lies over
    // the last shot and doesn't lengthen the edit.
    EXPECT_NEAR(v2[0].start, 17, 1e-9);
    EXPECT_NEAR(v2[0].duration, 3, 1e-9);
}

TEST(LocalTitleTest, ATitleAskedToBeGoodWithNoWordsAsksForThemAndAddsNone) {
    Edit e;
    e.shot(e.media("a.mov", MediaKind::video, 30), 0, 10);
    // Praise such as "nice" or "proper" without any words for the title means the placeholder
    // won't do. The request then goes to unread with a hint, and no title is asked for.
    for (const char* request : {"add a nice title", "give it a proper title", "title the video properly",
                                "put a good title at the end", "add a catchy title and make it black and white"}) {
        const Asks asks = asksOf(request, e.p);
        EXPECT_FALSE(asks.first(Ask::What::title)) << request;
        // Asserted because front() on an empty list is undefined.
        ASSERT_FALSE(asks.unread.empty()) << request;
        EXPECT_NE(asks.unread.front().find("say the title's words"), std::string::npos) << asks.unread.front();
    }
    // Its words said, however the title is praised, it is laid.
    EXPECT_EQ(askOf("add a nice title saying Harbour Days", Ask::What::title, e.p).value, "Harbour Days");
    // With no praise, the placeholder the user types over.
    EXPECT_TRUE(asksOf("add a title", e.p).first(Ask::What::title));
}

TEST(LocalTitleTest, SpotsAndTheFrameRateOfZero) {
    Edit e;
    // The time has a value only where the request gives one; the other kinds leave it at 0. "for 5
    // seconds" is a length and not a place, so that title goes to the start.
    struct Case {
        const char* request;
        AskPlace::Kind spot;
        double time;
    } cases[] = {
        {"add a title for 5 seconds", AskPlace::Kind::start, 0},
        {"add a title at 0:04", AskPlace::Kind::time, 4},
        {"put a title here", AskPlace::Kind::playhead, 0},
        {"put a title there", AskPlace::Kind::start, 0},  // "here" inside "there" is no place
        {"add an end title", AskPlace::Kind::end, 0},
    };
    for (const auto& c : cases) {
        const auto place = askOf(c.request, Ask::What::title, e.p).place;
        // Asserted, since the next lines reach through the optional.
        ASSERT_TRUE(place) << c.request;
        EXPECT_EQ(place->kind, c.spot) << c.request;
        EXPECT_DOUBLE_EQ(place->time, c.time) << c.request;
    }

    const auto a = e.media("a.mov", MediaKind::video, 30);
    // 0.013 would be moved by rounding to whole frames at an ordinary rate, so finding it
    // unchanged below shows that no rounding took place.
    e.shot(a, 0.013, 7);
    e.p.fps = 0;  // no frame grid: times stay as planned, never NaN
    const auto v2 = onTrack(applied(handled("add a title", e.p)), e.v2);
    ASSERT_EQ(v2.size(), 1u);
    EXPECT_NEAR(v2[0].start, 0.013, 1e-9);
    // A quarter of the 7-second shot, again left unrounded.
    EXPECT_NEAR(v2[0].duration, 1.75, 1e-9);
    // With no edit, a title goes with the new cut the show makes.
    EXPECT_TRUE(AsksRecipe::forShow(askOf("add a title", Ask::What::title, Edit().p), false));
    // A new cut takes its title with it.
    EXPECT_TRUE(asksOf("make a montage with a title", e.p).first(Ask::What::newCut));
}

}  // namespace
}  // namespace qf
