// Which shots a request means, read on an edit of talk 0–5, beach 5–9, city 9–13, street-traffic
// 13–17 and photo.png 17–20, with a song under it: said by where they lie in the edit (a look of
// the beginning is of the first shot, of the end the last, of seconds at an end the shots in them,
// of the middle the shots between the first and the last), or told apart by what the editor knows of each (talking or not, photo
// or video, sound or none). Never every shot, and never a part of something else.

#include <set>

#include <gtest/gtest.h>
#include "magic/local/ask_reader.h"
#include "magic/local/request_text.h"
#include "magic_local/local_fixtures.h"
namespace qf {
namespace {
using local_test::Edit;
struct Library : Edit {
    MediaAsset talk = media("talk.mp4", MediaKind::video, 8, true);
    MediaAsset beach = media("beach.mp4", MediaKind::video, 6, true);
    MediaAsset city = media("city.mp4", MediaKind::video, 6, true);
    MediaAsset traffic = media("street-traffic.mp4", MediaKind::video, 12, true);
    MediaAsset photo = media("photo.png", MediaKind::image, 0);
    MediaAsset summer = media("summer-song.wav", MediaKind::audio, 60);
    Library() {
        shot(talk, 0, 5, std::nullopt, 0, a1);
        shot(beach, 5, 4, std::nullopt, 0, a1);
        shot(city, 9, 4, std::nullopt, 0, a1);
        shot(traffic, 13, 4, std::nullopt, 0, a1);
        shot(photo, 17, 3);
        clip(Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = summer.id, .start = 0, .duration = 20});
    }
    std::string described(const std::string& request, std::set<Uuid> talking = {}, std::set<Uuid> unheard = {}) const {
        AskReader::Context context{p, {}};
        context.talking = std::move(talking);
        context.unheard = std::move(unheard);
        return AskReader::describe(AskReader::read(request, context), p);
    }
};
TEST(ShotsMeant, ALookSaidOfAPartOfTheEditIsOfTheShotsThere) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& row : std::vector<Row>{
             // The beginning is the first shot, however it is said.
             {"make the beginning punchier", "contrast +15 on talk.mp4"},
             {"give the opening more contrast", "contrast +15 on talk.mp4"},
             {"the colours at the start are dull", "saturation +25 on talk.mp4"},
             {"make the start of the video warmer", "warmth +20 on talk.mp4"},
             {"the first part is too dark", "exposure +0.5 on talk.mp4"},
             // The end is the last shot.
             {"make the ending brighter", "exposure +0.5 on photo.png"},
             {"make the very end darker", "exposure -0.5 on photo.png"},
             {"the whole ending is too dark", "exposure +0.5 on photo.png"},
             {"make the last bit warmer", "warmth +20 on photo.png"},
             {"give the end more colour", "saturation +25 on photo.png"},
             {"make it black and white at the end", "look Mono on photo.png"},
             // Both ends, one look; each end its own.
             {"brighten the start and the end", "exposure +0.5 on talk.mp4 photo.png"},
             {"the beginning and end look too dark", "exposure +0.5 on talk.mp4 photo.png"},
             {"make the beginning brighter and the end darker",
              "exposure +0.5 on talk.mp4; exposure -0.5 on photo.png"},
             // Every shot but that end.
             {"brighten everything except the ending", "exposure +0.5 except photo.png"},
             // Seconds at an end: the shots that play in them.
             {"the last few seconds are too dark", "exposure +0.5 on photo.png"},
             {"the last 5 seconds are too dark", "exposure +0.5 on street-traffic.mp4 photo.png"},
             {"the first 7 seconds need more contrast", "contrast +15 on talk.mp4 beach.mp4"},
             // The middle is every shot between the first and the last.
             {"make the middle more colourful", "saturation +25 on beach.mp4 city.mp4 street-traffic.mp4"},
             {"make the middle shots brighter", "exposure +0.5 on beach.mp4 city.mp4 street-traffic.mp4"},
             // The whole edit said, or said from end to end: every shot.
             {"make the whole thing punchier", "contrast +15"},
             {"make it brighter from start to finish", "exposure +0.5"},
             {"make it all brighter until the end", "exposure +0.5"},
             {"brighten the video from the beginning to the end", "exposure +0.5"},
             // The start or end of something else is no part of the edit.
             {"make the end of the music louder", "music level +6 on the music"},
             {"make the intro title bigger", "title change (first) size x1.4 on the titles"},
             {"move the beach to the end", "order end on beach.mp4"},
             {"put the photo at the start", "order start on photo.png"},
             {"fade out at the end", "fade out"},
         }) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(lib.described(row.request), row.asks);
    }
}

// How fast or how long a part of the edit said by where it lies plays is of its shots alone: the
// middle is the shots between the first and the last, the beginning the first, the end the last.
// Faster or slower is their speed, tighter or snappier their length, a remark on how it drags the
// small step shorter. An edit of two shots has no middle: which shot is asked back.
TEST(ShotsMeant, HowFastOrLongAPartOfTheEditPlaysIsOfItsShotsAlone) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& row : std::vector<Row>{
             {"make the middle faster", "speed =2 on beach.mp4 city.mp4 street-traffic.mp4"},
             {"speed up the middle part", "speed =2 on beach.mp4 city.mp4 street-traffic.mp4"},
             {"can you make the middle shots quicker", "speed =2 on beach.mp4 city.mp4 street-traffic.mp4"},
             {"make the middle of the video a bit faster pls", "speed =1.25 a bit on beach.mp4 city.mp4 street-traffic.mp4"},
             {"slow down the middle section", "speed =0.5 on beach.mp4 city.mp4 street-traffic.mp4"},
             {"speed up the middle and make the intro warmer",
              "speed =2 on beach.mp4 city.mp4 street-traffic.mp4; warmth +20 on talk.mp4"},
             {"make the beginning faster", "speed =2 on talk.mp4"},
             {"speed up the ending", "speed =2 on photo.png"},
             {"make the opening slower please", "speed =0.5 on talk.mp4"},
             // Cut tighter is shorter, never sped up, and nothing else of the edit is improved for it.
             {"tighten up the middle", "length x0.75 on beach.mp4 city.mp4 street-traffic.mp4"},
             {"make the middle a bit snappier", "length x0.9 a bit on beach.mp4 city.mp4 street-traffic.mp4"},
             {"tighten up the ending", "length x0.75 on photo.png"},
             {"make the middle shorter", "length x0.75 on beach.mp4 city.mp4 street-traffic.mp4"},
             // Said as it is, the small step tighter.
             {"the middle drags", "length x0.9 a bit on beach.mp4 city.mp4 street-traffic.mp4"},
             {"the middle section feels long", "length x0.9 a bit on beach.mp4 city.mp4 street-traffic.mp4"},
             {"the middle part is boring", "length x0.9 a bit on beach.mp4 city.mp4 street-traffic.mp4"},
             {"the start drags a bit", "length x0.9 a bit on talk.mp4"},
             // The middle as a place is no shots: where something goes or stands.
             {"put the title in the middle", "title change height 0.5 on the titles"},
             {"add a title saying Hello in the middle", "title Hello in the middle"},
             {"speed up the city in the middle", "speed =2 on city.mp4"},
             // The whole edit said is the whole edit.
             {"tighten up the whole video", "pace fast; improve"},
         }) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(lib.described(row.request), row.asks);
    }
    Edit two;
    const MediaAsset a = two.media("a.mp4", MediaKind::video, 6), b = two.media("b.mp4", MediaKind::video, 6);
    two.shot(a, 0, 5);
    two.shot(b, 5, 5);
    for (const char* request : {"make the middle faster", "the middle drags", "make the middle black and white"}) {
        const Asks asks = AskReader::read(request, {two.p, {}});
        EXPECT_TRUE(asks.asks.empty()) << request << ": " << AskReader::describe(asks, two.p);
        ASSERT_EQ(asks.unread.size(), 1u) << request;
        EXPECT_NE(asks.unread.front().find("none lies between its first and last"), std::string::npos)
            << asks.unread.front();
    }
}

// Shots told apart by what the editor knows of each (whether anyone talks in them, from the
// words heard; photo or video; sound or none) are those shots alone, whatever is asked of them;
// every shot said plainly is every shot. While some shot's words are not read yet, or when no
// shot is so, it is asked back and nothing is done.
TEST(ShotsMeant, ShotsToldApartByWhatIsKnownOfThemAreThoseShotsAlone) {
    const Library lib;
    const std::set<Uuid> talking{lib.talk.id};
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& row : std::vector<Row>{
             // Without talking: every shot but the one heard talking.
             {"shorten all the shots without talking to 2 seconds",
              "length at most =2 on beach.mp4 city.mp4 street-traffic.mp4 photo.png"},
             {"make the clips where nobody talks shorter",
              "length x0.75 on beach.mp4 city.mp4 street-traffic.mp4 photo.png"},
             {"brighten the shots with no one speaking", "exposure +0.5 on beach.mp4 city.mp4 street-traffic.mp4 photo.png"},
             {"make the wordless ones black and white", "look Mono on beach.mp4 city.mp4 street-traffic.mp4 photo.png"},
             // One said of several is asked back.
             {"make the clip without talking brighter",
              " | unread: Which one is the clip without talking: @beach, @city, @street-traffic or @photo?"},
             {"take out every clip that doesn't have any dialogue",
              "remove on beach.mp4 city.mp4 street-traffic.mp4 photo.png"},
             // With talking: the one heard talking.
             {"make the shots with talking warmer", "warmth +20 on talk.mp4"},
             {"mute the clips where someone speaks", "gain =-60 on talk.mp4"},
             {"make all the shots with people talking louder", "gain +6 on talk.mp4"},
             // Photos, videos, sound.
             {"make the photos 2 seconds each", "length =2 on photo.png"},
             {"make the still images black and white", "look Mono on photo.png"},
             {"make the video clips brighter", "exposure +0.5 on talk.mp4 beach.mp4 city.mp4 street-traffic.mp4"},
             // Every shot said plainly is every shot.
             {"shorten every shot to 2 seconds",
              "length at most =2 on talk.mp4 beach.mp4 city.mp4 street-traffic.mp4 photo.png"},
             {"make all the shots 3 seconds long",
              "length =3 on talk.mp4 beach.mp4 city.mp4 street-traffic.mp4 photo.png"},
             {"brighten all the shots", "exposure +0.5"},
         }) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(lib.described(row.request, talking), row.asks);
    }
    // The beach's words not read yet: whether it talks is not known, so nothing is done.
    const std::string waiting = lib.described("shorten all the shots without talking to 2 seconds", talking, {lib.beach.id});
    EXPECT_TRUE(waiting.starts_with(" | unread: Which shots are all the shots without talking?")) << waiting;
    // No shot is one: said so, nothing done.
    EXPECT_EQ(lib.described("make the shots with talking warmer"),
              " | unread: No shot of the edit is one of the shots with talking.");
}

// An edit whose names share words (two harbour shots) and that holds three stills, one of them
// named a photo: beach-waves 0–5, harbour-boats 5–10, dog-leap 10–14, city-night 14–19,
// harbour-dusk 19–24, family-photo.jpg 24–27, logo.png 27–30, banner.png 30–33.
struct Harbour : Edit {
    MediaAsset beach = media("beach-waves.mp4", MediaKind::video, 8, true);
    MediaAsset boats = media("harbour-boats.mp4", MediaKind::video, 8, true);
    MediaAsset dog = media("dog-leap.mp4", MediaKind::video, 8, true);
    MediaAsset city = media("city-night.mp4", MediaKind::video, 8, true);
    MediaAsset dusk = media("harbour-dusk.mp4", MediaKind::video, 8, true);
    MediaAsset photo = media("family-photo.jpg", MediaKind::image, 0);
    MediaAsset logo = media("logo.png", MediaKind::image, 0);
    MediaAsset banner = media("banner.png", MediaKind::image, 0);
    Harbour() {
        shot(beach, 0, 5, std::nullopt, 0, a1);
        shot(boats, 5, 5, std::nullopt, 0, a1);
        shot(dog, 10, 4, std::nullopt, 0, a1);
        shot(city, 14, 5, std::nullopt, 0, a1);
        shot(dusk, 19, 5, std::nullopt, 0, a1);
        shot(photo, 24, 3);
        shot(logo, 27, 3);
        shot(banner, 30, 3);
    }
    // The names of the picture clips in the order they play after the request.
    std::string orderAfter(const std::string& request) const {
        const auto o = local_test::handled(request, p);
        if (!o.plan) return "unchanged: " + o.said;
        std::string out;
        for (const Clip& k : local_test::onTrack(local_test::applied(o), v1))
            out += (out.empty() ? "" : " ") + request_text::baseName(QString::fromStdString(p.asset(*k.assetID)->name)).toStdString();
        return out;
    }
};

TEST(ShotsMeant, ShotsAskedSideBySidePlayOneAfterTheOther) {
    const Harbour e;
    struct Row {
        const char* request;
        const char* order;  // the shots as they play after it
    };
    for (const Row& row : std::vector<Row>{
             // Next to another shot: right before it when it plays before it now, else right after.
             {"put the beach next to the city", "harbour-boats dog-leap beach-waves city-night harbour-dusk family-photo logo banner"},
             {"can the banner go beside the dog", "beach-waves harbour-boats dog-leap banner city-night harbour-dusk family-photo logo"},
             {"put the dog next to the logo please", "beach-waves harbour-boats city-night harbour-dusk family-photo dog-leap logo banner"},
             // Shots to be together: the first of them stays, the others come right after it.
             {"the two harbour shots should be next to each other",
              "beach-waves harbour-boats harbour-dusk dog-leap city-night family-photo logo banner"},
             {"keep the beach and the city together", "beach-waves city-night harbour-boats dog-leap harbour-dusk family-photo logo banner"},
             {"can you put the logo and the beach side by side",
              "beach-waves logo harbour-boats dog-leap city-night harbour-dusk family-photo banner"},
             // The photo is the one still whose name says photo.
             {"move the photo right after the dog", "beach-waves harbour-boats dog-leap family-photo city-night harbour-dusk logo banner"},
             // Where they go said beside "together": there.
             {"move the dog and the city to the start together",
              "dog-leap city-night beach-waves harbour-boats harbour-dusk family-photo logo banner"},
         }) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(e.orderAfter(row.request), row.order);
    }
    // Together said of how shots cut, not where they play, moves nothing.
    EXPECT_EQ(e.orderAfter("make the beach and the city flow together").rfind("unchanged", 0), 0u);
}

TEST(ShotsMeant, AKindOrAWordSeveralNamesShareNamesTheOnesItTells) {
    const Harbour e;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& row : std::vector<Row>{
             // Of several stills, the photo is the one named photo; a still said alone of
             // several is asked back, never every shot changed.
             {"brighten the photo", "exposure +0.5 on family-photo.jpg"},
             {"make the still brighter", " | unread: Which one is the still: @family-photo, @logo or @banner?"},
             {"make the pic black and white", " | unread: Which one is the pic: @family-photo, @logo or @banner?"},
             // The plural of a word two names share is both; so many said, so many there.
             {"make the harbour shots warmer", "warmth +20 on harbour-boats.mp4 harbour-dusk.mp4"},
             {"make both harbour clips darker", "exposure -0.5 on harbour-boats.mp4 harbour-dusk.mp4"},
             {"the two harbour shots are too dark", "exposure +0.5 on harbour-boats.mp4 harbour-dusk.mp4"},
             {"make the three harbour shots warmer", " | unread: Which one is harbour shots: @harbour-boats or @harbour-dusk?"},
             // One of them said stays asked back.
             {"make the harbour shot warmer", " | unread: Which one is the harbour shot: @harbour-boats or @harbour-dusk?"},
         }) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(AskReader::describe(AskReader::read(row.request, {e.p, {}}), e.p), row.asks);
    }
}

TEST(ShotsMeant, ShotsLeftOutOfAChangeAreEveryOtherShots) {
    const Harbour e;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& row : std::vector<Row>{
             // Left out before the change is said, or with no verb at all.
             {"make everything except the beach warmer", "warmth +20 except beach-waves.mp4"},
             {"make everything except the dog black and white", "look Mono except dog-leap.mp4"},
             {"all but the city should be warmer", "warmth +20 except city-night.mp4"},
             {"every shot except the last one warmer", "warmth +20 except banner.png"},
             {"everything apart from the first shot should be cooler", "warmth -20 except beach-waves.mp4"},
             {"make all the shots brighter apart from the photo", "exposure +0.5 except family-photo.jpg"},
             // Left out in a piece of its own after the change.
             {"make everything warmer but not the beach", "warmth +20 except beach-waves.mp4"},
             {"make it all black and white, except the banner and the logo", "look Mono except banner.png logo.png"},
             {"brighten every shot, apart from the last one", "exposure +0.5 except banner.png"},
             {"turn the volume up but not the dog", "gain +6 except dog-leap.mp4"},
             // Not said of shots: no shot left out.
             {"make it warmer, not cooler", "warmth +20"},
             {"make it black and white, not sepia", "look Mono"},
             {"make everything warmer but not the music", "warmth +20 | unread: not the music"},
         }) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(AskReader::describe(AskReader::read(row.request, {e.p, {}}), e.p), row.asks);
    }
}

// Shots told by who is in them or by what happens in them, in words their names don't use.
TEST(ShotsMeant, AShotToldByWhoOrWhatHappensInOtherWordsIsTheOneWhoseNameSaysSo) {
    Edit e;
    const MediaAsset kids = e.media("kids-party.mp4", MediaKind::video, 8, true);
    const MediaAsset girl = e.media("girl-on-the-swing.mp4", MediaKind::video, 8, true);
    const MediaAsset dog = e.media("dog-leap.mp4", MediaKind::video, 8, true);
    const MediaAsset kite = e.media("kite-rising.mp4", MediaKind::video, 8, true);
    const MediaAsset boats = e.media("boats-arrival.mp4", MediaKind::video, 8, true);
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 8, true);
    double at = 0;
    for (const MediaAsset* a : {&kids, &girl, &dog, &kite, &boats, &beach}) {
        e.shot(*a, at, 4, std::nullopt, 0, e.a1);
        at += 4;
    }
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& row : std::vector<Row>{
             // Who someone is, in other words.
             {"make the children brighter please", "exposure +0.5 on kids-party.mp4"},
             {"turn the youngsters up a bit", "gain +3 a bit on kids-party.mp4"},
             {"the puppy shot should be black and white", "look Mono on dog-leap.mp4"},
             {"make the little lady louder", " | unread: make the little lady louder"},
             // Someone said where they are, where is said in another name's own words: that one.
             {"brighten up the kid on the swing", "exposure +0.5 on girl-on-the-swing.mp4"},
             {"make the dog on the beach warmer", "warmth +20 on dog-leap.mp4 beach.mp4"},
             // What happens, said in the name's words or words of one meaning: that shot whole.
             {"the part where the boats arrive needs to be brighter", "exposure +0.5 on boats-arrival.mp4"},
             {"speed up the bit where the kite goes up", "speed =2 on kite-rising.mp4"},
             {"make the part where the kite flies up black and white", "look Mono on kite-rising.mp4"},
             {"slow down the bit where the dog jumps", "speed =0.5 on dog-leap.mp4"},
             // What happens that no name says is a stretch Local can't see: named back.
             {"brighten the bit where the dog barks", " | unread: brighten the bit where the dog barks"},
             {"make the bit where the boats leave warmer", " | unread: make the bit where the boats leave warmer"},
             // A word for a stretch is no name's word said short: "the part" names no party.
             {"cut the boring part", " | unread: cut the boring part"},
             {"the party is too dark", "exposure +0.5 on kids-party.mp4"},
         }) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(AskReader::describe(AskReader::read(row.request, {e.p, {}}), e.p), row.asks);
    }
}

// A person named loosely: by their name's person word with its "'s" ("the baker's shot", "the
// director's notes"), or by a plain kin of it ("the kid" of the girl's shot, "grandad" and "the
// old man" of each other). Kin two shots hold as well is asked back.
TEST(ShotsMeant, APersonNamedLooselyIsTheShotWhoseNameHoldsThemOrKin) {
    Edit e;
    const MediaAsset girl = e.media("girl-finds-a-crab.mp4", MediaKind::video, 11, true);
    const MediaAsset harbour = e.media("harbour-at-dusk.mp4", MediaKind::video, 6, true);
    const MediaAsset baker = e.media("baker-shapes-the-loaves.mp4", MediaKind::video, 12, true);
    const MediaAsset notes = e.media("director-giving-notes.mp4", MediaKind::video, 12, true);
    const MediaAsset fence = e.media("old-man-mends-the-fence.mp4", MediaKind::video, 12, true);
    Edit two;
    const MediaAsset knot = two.media("grandad-ties-a-knot.mp4", MediaKind::video, 12, true);
    double at = 0;
    for (const MediaAsset* a : {&girl, &harbour, &baker, &notes, &fence}) {
        e.shot(*a, at, 4, std::nullopt, 0, e.a1);
        at += 4;
    }
    const MediaAsset boy = two.media("boy-on-a-bike.mp4", MediaKind::video, 8, true);
    two.p.assets.push_back(girl);
    two.p.assets.push_back(harbour);
    at = 0;
    for (const MediaAsset* a : {&girl, &harbour, &knot, &boy}) {
        two.shot(*a, at, 4, std::nullopt, 0, two.a1);
        at += 4;
    }
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& row : std::vector<Row>{
             {"make the kid black and white", "look Mono on girl-finds-a-crab.mp4"},
             {"the child is too quiet, turn her up", "gain +6 on girl-finds-a-crab.mp4"},
             {"move the little girl to the end", "order end on girl-finds-a-crab.mp4"},
             {"the baker's shot is too dark", "exposure +0.5 on baker-shapes-the-loaves.mp4"},
             {"make the director's notes louder", "gain +6 on director-giving-notes.mp4"},
             {"make the old man warmer", "warmth +20 on old-man-mends-the-fence.mp4"},
             {"put the old man at the start", "order start on old-man-mends-the-fence.mp4"},
             {"make grandad louder", "gain +6 on old-man-mends-the-fence.mp4"},
             {"move the girl to the middle", "order after on girl-finds-a-crab.mp4"},
         }) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(AskReader::describe(AskReader::read(row.request, {e.p, {}}), e.p), row.asks);
    }
    for (const Row& row : std::vector<Row>{
             {"brighten the old man", "exposure +0.5 on grandad-ties-a-knot.mp4"},
             {"cut grandad's knot bit shorter", "length x0.75 on grandad-ties-a-knot.mp4"},
             {"make the girl louder", "gain +6 on girl-finds-a-crab.mp4"},
             // Two shots of young people: which is asked back.
             {"make the kid louder", " | unread: Which one is the kid: @boy-on-a-bike or @girl-finds-a-crab?"},
         }) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(AskReader::describe(AskReader::read(row.request, {two.p, {}}), two.p), row.asks);
    }
}

TEST(ShotsMeant, AShotPutAtAPlaceByItsNumberOrAskedTwiceIsPutThereOrAskedWhere) {
    const Harbour e;
    struct Row {
        const char* request;
        const char* order;  // the shots as they play after it
    };
    for (const Row& row : std::vector<Row>{
             // Second, third: after the shot one before that place, once the moves before it are made.
             {"make the dog the first shot and the logo second",
              "dog-leap logo beach-waves harbour-boats city-night harbour-dusk family-photo banner"},
             {"put the city first and the banner second",
              "city-night banner beach-waves harbour-boats dog-leap harbour-dusk family-photo logo"},
             {"put the photo third", "beach-waves harbour-boats family-photo dog-leap city-night harbour-dusk logo banner"},
             {"move the banner so it is the second shot",
              "beach-waves banner harbour-boats dog-leap city-night harbour-dusk family-photo logo"},
         }) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(e.orderAfter(row.request), row.order);
    }
    // A shot asked to play twice with nowhere said is asked where, never dropped.
    for (const char* request : {"use the dog shot twice", "two copies of the city", "show the banner twice please"}) {
        SCOPED_TRACE(request);
        const std::string asks = AskReader::describe(AskReader::read(request, {e.p, {}}), e.p);
        EXPECT_TRUE(asks.starts_with(" | unread: Where should ")) << asks;
        EXPECT_NE(asks.find("show again"), std::string::npos) << asks;
    }
    // Said where, it is put there; "second" said of a title or a time moves no shot.
    EXPECT_EQ(AskReader::describe(AskReader::read("show the logo twice at the end", {e.p, {}}), e.p).rfind("add", 0), 0u);
    EXPECT_EQ(AskReader::describe(AskReader::read("play the dog twice as fast", {e.p, {}}), e.p), "speed =2 on dog-leap.mp4");
    EXPECT_EQ(AskReader::describe(AskReader::read("make the dog one second", {e.p, {}}), e.p).find("order"), std::string::npos);
}

}  // namespace
}  // namespace qf
