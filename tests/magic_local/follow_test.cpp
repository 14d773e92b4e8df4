// What lies over or under the shots on the other tracks — a song under part
// of the edit, a title, an overlay — follows the shots a request trims,
// shortens, removes, moves or retimes, through the request handlers as the
// Local run carries them out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "local_fixtures.h"
#include "magic/local/local_follow.h"
#include "magic/local/local_support.h"
#include "magic/local/music_bed.h"

namespace qf {
namespace {

using namespace local_test;

// Five shots on V1 with their sound on A1: talk 0–5, beach 5–9, city 9–13,
// traffic 13–17, the photo 17–20. A song on A2 from 13 to the end, a title
// on V2 over the city at 10–12, an overlay on V2 over the traffic at 14–16.
struct Layered {
    Edit e;
    MediaAsset talk, beach, city, traffic, photo, tune, logo;
    Clip song, title, overlay;
    Layered(double songStart = 13, double songLength = 7) {
        talk = e.media("talk.mov", MediaKind::video, 30, true);
        beach = e.media("beach.mov", MediaKind::video, 30, true);
        city = e.media("city.mov", MediaKind::video, 30, true);
        traffic = e.media("traffic.mov", MediaKind::video, 30, true);
        photo = e.media("photo.png", MediaKind::image, 0);
        tune = e.media("tune.wav", MediaKind::audio, 60);
        logo = e.media("logo.png", MediaKind::image, 0);
        e.shot(talk, 0, 5, std::nullopt, 0, e.a1);
        e.shot(beach, 5, 4, std::nullopt, 0, e.a1);
        e.shot(city, 9, 4, std::nullopt, 0, e.a1);
        e.shot(traffic, 13, 4, std::nullopt, 0, e.a1);
        e.shot(photo, 17, 3);
        song = e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = songStart,
                           .duration = songLength});
        Clip t{.trackID = e.v2, .kind = ClipKind::text, .start = 10, .duration = 2};
        t.text.string = "Harbour";
        title = e.clip(t);
        overlay = e.clip(Clip{.trackID = e.v2, .kind = ClipKind::image, .assetID = logo.id, .start = 14, .duration = 2});
    }
};

double pictureEnd(const Project& p) {
    double end = 0;
    for (const Clip& c : p.clips)
        if (c.kind == ClipKind::video || c.kind == ClipKind::image)
            if (c.trackID == p.videoTracks.front().id) end = std::max(end, c.end());
    return end;
}

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

void expectOneNoteOfTheSong(const std::string& said) {
    EXPECT_FALSE(said.find("moved with the shot") != std::string::npos &&
                 lowered(said).find("still plays from its own start") != std::string::npos)
        << "one account of where the song is: " << said;
}

std::optional<Clip> shotOf(const Project& p, const MediaAsset& a) {
    for (const Clip& c : p.clips)
        if (c.assetID == a.id && c.kind != ClipKind::audio && c.trackID == p.videoTracks.front().id) return c;
    return std::nullopt;
}

TEST(LocalFollowTest, WhatLiesOverOrUnderAShotMovesWithItAndEndsWithThePicture) {
    struct Case {
        const char* request;
        double song, songEnd;  // where the song now plays
        double title;          // where the title now starts
        double overlay;        // where the overlay now starts
        bool endsWithPicture;  // the note says something now ends with the picture
    };
    const std::vector<Case> cases{
        // A head trimmed before them: everything after moves up a second.
        {"trim the first second off the beach", 12, 19, 9, 13, false},
        // A shot shortened at its end, and one played faster.
        {"make the beach 2 seconds shorter", 11, 18, 8, 12, false},
        {"play the beach at double speed", 11, 18, 8, 12, false},
        // The title's own shot taken out: it starts where that shot was.
        {"delete the city clip", 9, 16, 9, 10, false},
        // The photo moved to the front: the song would run past the picture's end with the
        // traffic shot, so it keeps its whole length where it was.
        {"move the photo to the start", 13, 20, 13, 17, false},
        // The last shot under the song made longer: the song plays on with it; the title
        // and the overlay before it stay.
        {"make the photo 1 second longer", 13, 21, 10, 14, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.request);
        Layered l;
        const auto o = handled(k.request, l.e.p);
        const Project after = applied(o);
        ASSERT_TRUE(o.plan) << o.said;
        // The song may be laid again where it now ends: its one play, by what it plays.
        const auto plays = MusicBed::songs(after);
        ASSERT_EQ(plays.size(), 1u) << o.said;
        const std::optional<Clip> song = plays.front();
        const auto title = after.clip(l.title.id);
        const auto overlay = after.clip(l.overlay.id);
        ASSERT_TRUE(title && overlay) << o.said;
        EXPECT_NEAR(song->start, k.song, 1e-6) << o.said;
        EXPECT_NEAR(song->end(), k.songEnd, 1e-6) << o.said;
        EXPECT_NEAR(song->sourceStart, 0, 1e-9) << "the song plays from where it did";
        EXPECT_NEAR(title->start, k.title, 1e-6) << o.said;
        EXPECT_NEAR(title->duration, 2, 1e-6) << "the title keeps its length";
        EXPECT_NEAR(overlay->start, k.overlay, 1e-6) << o.said;
        EXPECT_LE(song->end(), pictureEnd(after) + 1e-6) << "nothing plays on over black";
        expectOneNoteOfTheSong(o.said);
        if (k.endsWithPicture) {
            EXPECT_GT(song->fadeOut, 0.4) << "it fades out where it now ends";
            EXPECT_NE(lowered(o.said).find("tune.wav"), std::string::npos) << o.said;
            EXPECT_NE(o.said.find("at 20.0s"), std::string::npos) << "the note says where it now ends: " << o.said;
        }
    }
}

TEST(LocalFollowTest, ATitleOrAnOverlayOverAShotPlayedFasterOrCutShorterStaysWithinIt) {
    // The title over the city's middle (10–12 of 9–13), the overlay over the traffic's (14–16 of 13–17).
    struct Case {
        const char* request;
        double title, titleEnd;      // where the title now is
        double overlay, overlayEnd;  // and the overlay
    };
    const std::vector<Case> cases{
        // Played twice as fast: over the same part of it, in its own time.
        {"play the city at double speed", 9.5, 10.5, 12, 14},
        // Cut shorter at its end or its head: within what is left of it, as long as that allows.
        {"make the city 2 seconds shorter", 9, 11, 12, 14},
        {"trim the first 2 seconds off the city", 9, 11, 12, 14},
        {"make the traffic 1 second long", 10, 12, 13, 14},
        // Made longer: it keeps its place and length.
        {"make the city 2 seconds longer", 10, 12, 16, 18},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.request);
        Layered l;
        const auto o = handled(k.request, l.e.p);
        const Project after = applied(o);
        ASSERT_TRUE(o.plan) << o.said;
        const auto title = after.clip(l.title.id);
        const auto overlay = after.clip(l.overlay.id);
        ASSERT_TRUE(title && overlay) << o.said;
        EXPECT_NEAR(title->start, k.title, 1e-6) << o.said;
        EXPECT_NEAR(title->end(), k.titleEnd, 1e-6) << o.said;
        EXPECT_NEAR(overlay->start, k.overlay, 1e-6) << o.said;
        EXPECT_NEAR(overlay->end(), k.overlayEnd, 1e-6) << o.said;
        for (const auto& [over, of] : {std::pair{*title, l.city}, std::pair{*overlay, l.traffic}}) {
            const auto shot = shotOf(after, of);
            ASSERT_TRUE(shot) << o.said;
            EXPECT_LE(over.end(), shot->end() + 1e-6) << "never past its shot's end: " << o.said;
        }
        if (k.titleEnd - k.title < 2 - 1e-6 || k.overlayEnd - k.overlay < 2 - 1e-6) {
            EXPECT_NE(o.said.find("now ends with"), std::string::npos) << o.said;
        }
    }
}

TEST(LocalFollowTest, ASongUnderTheWholeEditStaysAtItsStartAndEndsWithThePicture) {
    for (const char* request : {"delete the city clip", "make the beach 2 seconds shorter", "move the photo to the start"}) {
        SCOPED_TRACE(request);
        Layered l(0, 20);
        const auto o = handled(request, l.e.p);
        const Project after = applied(o);
        const auto plays = MusicBed::songs(after);
        ASSERT_EQ(plays.size(), 1u) << o.said;
        EXPECT_NEAR(plays[0].start, 0, 1e-6) << o.said;
        EXPECT_NEAR(plays[0].end(), pictureEnd(after), 1e-6) << o.said;
    }
}

TEST(LocalFollowTest, WhatTheStepPlacedItselfAndLockedTracksStay) {
    // A song that already ran past the picture keeps its tail; a locked track keeps all.
    Layered l(13, 10);
    Project before = l.e.p;
    Project after = before;
    after.remove({shotOf(after, l.beach)->id}, true);
    const auto followed = LocalFollow::follow(before, after, LocalFollow::Songs::followAndEnd);
    Project moved = after;
    for (const MagicEdit& m : followed.edits) m.apply(moved, 1);
    EXPECT_NEAR(moved.clip(l.song.id)->start, 9, 1e-6);
    EXPECT_NEAR(moved.clip(l.song.id)->duration, 10, 1e-6) << "it ran past the picture before, and still may";

    Layered locked;
    locked.e.lock(locked.e.v2);
    before = locked.e.p;
    after = before;
    after.remove({shotOf(after, locked.beach)->id}, true);
    Project kept = after;
    for (const MagicEdit& m : LocalFollow::follow(before, after, LocalFollow::Songs::followAndEnd).edits) m.apply(kept, 1);
    EXPECT_NEAR(kept.clip(locked.title.id)->start, 10, 1e-6);
    EXPECT_NEAR(kept.clip(locked.song.id)->start, 9, 1e-6) << "the song's track is not locked";

    // Nothing of the shots changed: nothing to follow.
    Layered same;
    EXPECT_TRUE(LocalFollow::follow(same.e.p, same.e.p, LocalFollow::Songs::followAndEnd).edits.empty());
}

// Six shots on V1: talk 0–5 and the auctioneer 18–26 with their sound on A1 (heard, so
// maybe talking), gulls 5–10 with its sound, the nets 10–14 and the sky 26–30 with none,
// the photo 14–18; a song on A2 under the gulls, the nets and the photo only, 5–18.
struct Harbour {
    Edit e;
    MediaAsset talk, gulls, nets, photo, auctioneer, sky, tune;
    Clip song;
    explicit Harbour(double songFile = 60) {
        talk = e.media("talk.mov", MediaKind::video, 30, true);
        gulls = e.media("gulls.mov", MediaKind::video, 30, true);
        nets = e.media("nets.mov", MediaKind::video, 30);
        photo = e.media("photo.png", MediaKind::image, 0);
        auctioneer = e.media("auctioneer.mov", MediaKind::video, 30, true);
        sky = e.media("sky.mov", MediaKind::video, 30);
        tune = e.media("tune.wav", MediaKind::audio, songFile);
        e.shot(talk, 0, 5, std::nullopt, 0, e.a1);
        e.shot(gulls, 5, 5, std::nullopt, 0, e.a1);
        e.shot(nets, 10, 4);
        e.shot(photo, 14, 4);
        e.shot(auctioneer, 18, 8, std::nullopt, 0, e.a1);
        e.shot(sky, 26, 4);
        song = e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = 5, .duration = 13});
    }
};

// How long the song plays over the shots of a file.
double heardOver(const Project& p, const Clip& song, const MediaAsset& a) {
    double over = 0;
    for (const Clip& c : p.clips)
        if (c.assetID == a.id && c.kind != ClipKind::audio)
            over += std::max(0.0, std::min(song.end(), c.end()) - std::max(song.start, c.start));
    return over;
}

TEST(LocalFollowTest, ASongUnderPartOfTheEditStaysUnderTheShotsItPlayedUnder) {
    struct Case {
        const char* request;
        double start, end;  // where the song now plays
        bool cut;           // its tail cut where its shots now end, fading out
        const char* said;   // a word the note says of it, or none
        double overTalk = 0;  // how long it now plays over the auctioneer, moved under it
    };
    const std::vector<Case> cases{
        // A shot under it played faster or made longer: it ends where its last shot now does.
        {"play the gulls at double speed", 5, 15.5, true, "photo.png ends"},
        {"make the nets 2 seconds longer", 5, 20, false, "now ends"},
        // Its own shots swapped among themselves: it still covers them, as it was.
        {"swap the gulls and the nets", 5, 18, false, nullptr},
        // One of them moved away past the auctioneer: shots moved never shorten it; it keeps
        // its whole length from the first of its shots left together, and says what it is
        // under now.
        {"move the nets to the end", 5, 18, false, "keeps its whole 13.0s, where it was, from 5.0s to 18.0s, now under gulls.mov, photo.png and auctioneer.mov, no longer under nets.mov", 4},
        {"move the photo to the start", 9, 22, false, "keeps its whole 13.0s, moved, from 9.0s to 22.0s, now under gulls.mov, nets.mov and auctioneer.mov, no longer under photo.png", 4},
        // Its first shot taken out: it starts with the next of its shots.
        {"delete the gulls clip", 5, 13, true, nullptr},
        // A talking shot moved in between them: it still plays its whole length where it was,
        // now over him, and says so.
        {"put the auctioneer right after the gulls", 5, 18, false, "now under gulls.mov and auctioneer.mov, no longer under nets.mov and photo.png", 8},
        // A shot with no sound moved in between them: it plays on over it, to its last shot.
        {"put the sky right after the gulls", 5, 22, false, "22.0s"},
        // Shots before or after it changed: it moves with its shots, or stays.
        {"trim the first second off the talk clip", 4, 17, false, "moved with the shots it plays under"},
        {"make the auctioneer 2 seconds shorter", 5, 18, false, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.request);
        Harbour h;
        const auto o = handled(k.request, h.e.p);
        const Project after = applied(o);
        ASSERT_TRUE(o.plan) << o.said;
        const auto plays = MusicBed::songs(after);
        ASSERT_EQ(plays.size(), 1u) << o.said;
        const Clip& song = plays.front();
        EXPECT_NEAR(song.start, k.start, 1e-6) << o.said;
        EXPECT_NEAR(song.end(), k.end, 1e-6) << o.said;
        EXPECT_NEAR(song.sourceStart, 0, 1e-9) << "it plays from where it did: " << o.said;
        EXPECT_NEAR(heardOver(after, song, h.auctioneer), k.overTalk, 1e-6) << o.said;
        EXPECT_NEAR(heardOver(after, song, h.talk), 0, 1e-6) << "nor over the talk: " << o.said;
        if (k.cut) {
            EXPECT_GT(song.fadeOut, 0.4) << "its tail fades out: " << o.said;
        } else {
            EXPECT_NEAR(song.fadeOut, 0, 1e-9) << o.said;
        }
        if (k.said) {
            EXPECT_NE(lowered(o.said).find("tune.wav"), std::string::npos) << o.said;
            EXPECT_NE(o.said.find(k.said), std::string::npos) << o.said;
        }
        expectOneNoteOfTheSong(o.said);
    }
}

TEST(LocalFollowTest, ASongThatCannotReachTheEndOfItsShotsEndsWhereItsSoundEnds) {
    // The whole of a 13-second file is under the shots; the nets made longer push the photo
    // past it.
    Harbour h(13);
    const auto o = handled("make the nets 2 seconds longer", h.e.p);
    const Project after = applied(o);
    const auto plays = MusicBed::songs(after);
    ASSERT_EQ(plays.size(), 1u) << o.said;
    EXPECT_NEAR(plays[0].start, 5, 1e-6) << o.said;
    EXPECT_NEAR(plays[0].end(), 18, 1e-6) << "as far as its sound goes: " << o.said;
    EXPECT_NE(o.said.find("where its sound ends"), std::string::npos) << o.said;
    EXPECT_NE(o.said.find("2.0s before photo.png"), std::string::npos) << o.said;
    expectOneNoteOfTheSong(o.said);

    // Made longer again once it was cut under its shots, it plays on to them again.
    Harbour cut;
    Project faster = applied(handled("play the gulls at double speed", cut.e.p));
    const auto slower = handled("make the photo 3 seconds longer", faster);
    const auto again = MusicBed::songs(applied(slower));
    ASSERT_EQ(again.size(), 1u) << slower.said;
    EXPECT_NEAR(again[0].end(), 18.5, 1e-6) << slower.said;
}

TEST(LocalFollowTest, ASongEndingInsideItsLastShotEndsAsFarIntoItAndASoundEffectKeepsItsLength) {
    // The song ends halfway into the photo (5–16), a one-second effect of a two-second file
    // plays over the gulls' last second (9–10).
    struct Case {
        const char* request;
        double songEnd;
        const char* said;  // where the note says it ends, by its last shot
    };
    for (const Case& k : std::vector<Case>{{"cut the photo in half", 16, nullptr},
                                           {"make the photo 8 seconds long", 18, "4.0s before photo.png now ends"},
                                           {"play the gulls at double speed", 13.5, "2.0s before photo.png ends"}}) {
        SCOPED_TRACE(k.request);
        Harbour h;
        h.e.p.clips.mutateWhere([&](const Clip& c) { return c.id == h.song.id; }, [](Clip& c) { c.duration = 11; });
        const MediaAsset whoosh = h.e.media("whoosh.wav", MediaKind::audio, 2);
        const Uuid a3 = Uuid::random();
        local_support::addTrackEdit(TrackKind::audio, a3, "A3").apply(h.e.p, 1);
        const Clip effect = h.e.clip(Clip{.trackID = a3, .kind = ClipKind::audio, .assetID = whoosh.id,
                                          .start = 9, .duration = 1});
        const auto o = handled(k.request, h.e.p);
        const Project after = applied(o);
        const auto plays = MusicBed::songs(after);
        ASSERT_EQ(plays.size(), 1u) << o.said;
        EXPECT_NEAR(plays[0].start, 5, 1e-6) << o.said;
        EXPECT_NEAR(plays[0].end(), k.songEnd, 1e-6) << o.said;
        const auto sound = after.clip(effect.id);
        ASSERT_TRUE(sound) << o.said;
        EXPECT_NEAR(sound->duration, 1, 1e-9) << "an effect is never cut to its shots: " << o.said;
        if (k.said) {
            EXPECT_NE(o.said.find(k.said), std::string::npos) << o.said;
        }
        expectOneNoteOfTheSong(o.said);
    }
}

TEST(LocalFollowTest, AShotMovedInBetweenASongsShotsIsPlayedOverOnlyWhenNoOneTalksInIt) {
    struct Case {
        std::vector<std::pair<double, double>> words;  // heard in the auctioneer's file
        double start, end;
    };
    // Talking, he is no shot to play on over, but the song keeps its whole length where it was.
    for (const Case& k : std::vector<Case>{{{}, 5, 26}, {{{2, 4}}, 5, 18}, {{{29, 31}}, 5, 26}}) {
        SCOPED_TRACE(k.words.size());
        Harbour h;
        LocalCombined::Context context;
        context.spoken[h.auctioneer.id] = k.words;
        LocalCombined::Run run(h.e.p);
        const Asks asks = asksOf("put the auctioneer right after the gulls", h.e.p);
        for (const auto& group : LocalCombined::groups(asks.asks))
            run.step(group, context, [](const MediaAsset&) { return std::optional<Transcript>(); },
                     [](const Uuid&) { return std::optional<Transcript>(); });
        const auto o = run.outcome();
        const auto plays = MusicBed::songs(applied(o));
        ASSERT_EQ(plays.size(), 1u) << o.said;
        EXPECT_NEAR(plays[0].start, k.start, 1e-6) << o.said;
        EXPECT_NEAR(plays[0].end(), k.end, 1e-6) << o.said;
    }
}

}  // namespace
}  // namespace qf
