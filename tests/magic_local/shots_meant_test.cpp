// Which shots a request means, read on an edit of talk 0–5, beach 5–9, city 9–13, street-traffic
// 13–17 and photo.png 17–20, with a song under it: said by where they lie in the edit (a look of
// the beginning is of the first shot, of the end the last, of seconds at an end the shots in them;
// the middle is asked back), or told apart by what the editor knows of each (talking or not, photo
// or video, sound or none). Never every shot, and never a part of something else.

#include <set>

#include <gtest/gtest.h>
#include "magic/local/ask_reader.h"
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
             // The middle, or a part asked to play faster, is asked back.
             {"make the middle more colourful", " | unread: Which shots of the middle do you mean?"},
             {"speed up the ending", " | unread: Should photo play faster or slower, or be cut shorter or longer?"},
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

}  // namespace
}  // namespace qf
