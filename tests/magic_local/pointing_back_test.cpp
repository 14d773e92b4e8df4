// The later asks of one request point at what the earlier ones left: a place
// named by a shot is where that shot is after them, "it" after a clause that
// named two clips is the one that clause moved (or the last it named), and a
// length in seconds asked of a clip that a complaint named is that length.

#include <gtest/gtest.h>

#include <cmath>

#include "local_fixtures.h"

namespace qf {
namespace {

using namespace local_test;

// Talk 0–5, beach 5–9, city 9–13, traffic 13–17, the photo 17–20, each with
// its sound on A1 but the photo.
struct Shots {
    Edit e;
    MediaAsset talk, beach, city, traffic, photo;
    Shots() {
        talk = e.media("talk.mov", MediaKind::video, 30, true);
        beach = e.media("beach.mov", MediaKind::video, 30, true);
        city = e.media("city.mov", MediaKind::video, 30, true);
        traffic = e.media("traffic.mov", MediaKind::video, 30, true);
        photo = e.media("photo.png", MediaKind::image, 0);
        e.shot(talk, 0, 5, std::nullopt, 0, e.a1);
        e.shot(beach, 5, 4, std::nullopt, 0, e.a1);
        e.shot(city, 9, 4, std::nullopt, 0, e.a1);
        e.shot(traffic, 13, 4, std::nullopt, 0, e.a1);
        e.shot(photo, 17, 3);
    }
};

std::optional<Clip> shotOf(const Project& p, const MediaAsset& a) {
    for (const Clip& c : p.clips)
        if (c.assetID == a.id && c.kind != ClipKind::audio) return c;
    return std::nullopt;
}

TEST(PointingBackTest, ATitleOverAShotGoesWhereTheEarlierAsksPutThatShot) {
    struct Case {
        const char* request;
        const char* shot;  // the shot the title is over
    };
    const std::vector<Case> cases{
        {"make the beach 2 seconds shorter and put a title saying \"Hello\" over the photo", "photo.png"},
        {"delete the city clip and add a title that says Hello over the traffic", "traffic.mov"},
        {"move the photo to the start and put a title saying \"Hello\" over the city", "city.mov"},
        {"trim the first second off the talk and add the title \"Hello\" when the beach is on", "beach.mov"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.request);
        Shots s;
        const auto o = handled(k.request, s.e.p);
        const Project after = applied(o);
        std::optional<Clip> title, shot;
        for (const Clip& c : after.clips) {
            if (c.kind == ClipKind::text) title = c;
            if (const auto a = after.asset(c.assetID); a && a->name == k.shot && c.kind != ClipKind::audio) shot = c;
        }
        ASSERT_TRUE(title && shot) << o.said;
        EXPECT_NEAR(title->start, shot->start, 1e-6) << o.said;
        EXPECT_LE(title->end(), shot->end() + 1e-6) << "over that shot only: " << o.said;
    }
}

TEST(PointingBackTest, ItAfterTwoNamedClipsIsTheOneMovedOrTheLastNamed) {
    struct Case {
        const char* request;
        std::vector<const char*> shorter;  // the shots that lose 2 seconds
        bool askedBack;                    // which one is meant is asked, and nothing is shortened
    };
    const std::vector<Case> cases{
        {"put @city right after @traffic and make it 2 seconds shorter", {"city.mov"}, false},
        {"move @beach before @talk and make it 2 seconds shorter", {"beach.mov"}, false},
        {"make @beach and @city brighter and cut it by 2 seconds", {"city.mov"}, false},
        {"put @city right after @traffic and make them 2 seconds shorter", {"city.mov", "traffic.mov"}, false},
        {"put @city right after @traffic and make both 2 seconds shorter", {"city.mov", "traffic.mov"}, false},
        {"swap @beach and @city and make it 2 seconds shorter", {}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.request);
        Shots s;
        const Asks asks = asksOf(k.request, s.e.p);
        const auto o = handled(k.request, s.e.p);
        const Project after = applied(o);
        for (const MediaAsset* a : {&s.talk, &s.beach, &s.city, &s.traffic}) {
            const bool asked = std::find_if(k.shorter.begin(), k.shorter.end(), [&](const char* n) {
                                   return a->name == n;
                               }) != k.shorter.end();
            const auto was = shotOf(s.e.p, *a);
            const auto now = shotOf(after, *a);
            ASSERT_TRUE(was && now);
            EXPECT_NEAR(now->duration, was->duration - (asked ? 2 : 0), 1e-6)
                << a->name << ": " << AskReader::describe(asks, s.e.p) << " / " << o.said;
        }
        EXPECT_EQ(!asks.unread.empty(), k.askedBack) << AskReader::describe(asks, s.e.p);
    }
}

// After shots are taken out, "it", "everything" and "the rest" are the edit they leave: the
// shots go and the change lands on every shot left. "Them" still points at the shots named.
TEST(PointingBackTest, ItAfterShotsTakenOutIsTheEditLeft) {
    struct Case {
        const char* request;
        std::vector<const char*> gone;
    };
    const std::vector<Case> cases{
        {"take out the city and make it warmer", {"city.mov"}},
        {"cut the beach and the city and make it brighter", {"beach.mov", "city.mov"}},
        {"delete the traffic, then make everything brighter", {"traffic.mov"}},
        {"remove the city clip and make the rest warmer", {"city.mov"}},
        {"get rid of the beach and brighten it", {"beach.mov"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.request);
        Shots s;
        const auto o = handled(k.request, s.e.p);
        const Project after = applied(o);
        for (const MediaAsset* a : {&s.talk, &s.beach, &s.city, &s.traffic, &s.photo}) {
            const bool gone = std::find_if(k.gone.begin(), k.gone.end(), [&](const char* n) { return a->name == n; }) !=
                              k.gone.end();
            const auto now = shotOf(after, *a);
            EXPECT_EQ(now.has_value(), !gone) << a->name << ": " << o.said;
            if (now) {
                EXPECT_TRUE(now->grade.has_value()) << a->name << " left unchanged: " << o.said;
            }
        }
    }
    // "Them" after shots taken out is the shots named: they stay, changed, as the note says.
    Shots s;
    const auto o = handled("remove the beach and the city and make them warmer", s.e.p);
    const Project after = applied(o);
    ASSERT_TRUE(shotOf(after, s.beach) && shotOf(after, s.city)) << o.said;
    EXPECT_FALSE(shotOf(after, s.talk)->grade.has_value()) << o.said;
}

TEST(PointingBackTest, ALengthInSecondsBesideAComplaintIsThatLengthToTheFrame) {
    for (const char* request : {"the talk goes on too long, cut his clip to 3 seconds",
                                "the talk drags, make her clip 3 seconds long",
                                "the talk clip is way too long, trim it to 3 seconds"}) {
        SCOPED_TRACE(request);
        Shots s;
        const Asks asks = asksOf(request, s.e.p);
        const auto o = handled(request, s.e.p);
        const Project after = applied(o);
        EXPECT_NEAR(shotOf(after, s.talk)->duration, 3, 1e-6) << AskReader::describe(asks, s.e.p) << " / " << o.said;
        EXPECT_NEAR(shotOf(after, s.beach)->duration, 4, 1e-6);
        EXPECT_TRUE(asks.unread.empty()) << AskReader::describe(asks, s.e.p);
        EXPECT_EQ(o.said.find("can't"), std::string::npos) << o.said;
    }
}

TEST(PointingBackTest, ALengthThatCutsIntoASentenceSaysSo) {
    // Two sentences heard in the talk: 0.5–2.6 and 3.2–4.8 seconds into its file.
    Shots s;
    Transcript heard;
    heard.words = {{0.5, 1.0, "Hello"}, {1.1, 2.6, "everyone."}, {3.2, 3.9, "Welcome"}, {4.0, 4.8, "here."}};
    const auto speech = [&](const Uuid& asset) {
        return asset == s.talk.id ? std::optional(heard) : std::optional<Transcript>();
    };
    struct Case {
        const char* request;
        bool inside;
    };
    for (const Case& k : {Case{"cut the talk to 4 seconds", true}, Case{"cut the talk to 3 seconds", false},
                          Case{"make the beach 2 seconds shorter", false}}) {
        SCOPED_TRACE(k.request);
        const auto o = handled(k.request, s.e.p, {}, {}, speech);
        EXPECT_EQ(o.said.find("in the middle of a sentence") != std::string::npos, k.inside) << o.said;
        if (k.inside) {
            EXPECT_NEAR(shotOf(applied(o), s.talk)->duration, 4, 1e-6) << "the length asked, all the same";
        }
    }
}

}  // namespace
}  // namespace qf
