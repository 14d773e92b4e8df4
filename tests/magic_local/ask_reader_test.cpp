// The one reading of a request: the asks it holds, with what they are
// about and by how much, read as whole words on an edit of two talking
// clips, traffic, a beach, a photo and two songs (one under the edit).

#include <set>

#include <gtest/gtest.h>

#include "magic/local/music_bed.h"

#include "magic/local/ask_reader.h"
#include "magic/local/asks_recipe.h"
#include "magic/local/ask_words.h"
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
    MediaAsset sunset = media("sunset.png", MediaKind::image, 0);
    MediaAsset groove = media("short-groove-100bpm.wav", MediaKind::audio, 30);
    MediaAsset summer = media("summer-song.wav", MediaKind::audio, 60);
    Clip talkShot, beachShot, cityShot, trafficShot, photoShot;

    Library() {
        talkShot = shot(talk, 0, 5, std::nullopt, 0, a1);
        beachShot = shot(beach, 5, 4, std::nullopt, 0, a1);
        cityShot = shot(city, 9, 4, std::nullopt, 0, a1);
        trafficShot = shot(traffic, 13, 4, std::nullopt, 0, a1);
        photoShot = shot(photo, 17, 3);
        clip(Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = summer.id, .start = 0, .duration = 20});
    }

    Asks read(const std::string& request, MagicPointers pointers = {}) const {
        return AskReader::read(request, {p, pointers});
    }
    std::string described(const std::string& request, MagicPointers pointers = {}) const {
        return AskReader::describe(read(request, pointers), p);
    }
};

// Music said to stay as it is, in any of the ways a request joins it to what else it asks
// ("but", "and", a comma, "without"), holds for the rest of the request: the recipe keeps
// the songs where they play. Music said to go, or to change, is not kept.
TEST(AskReader, MusicSaidToStayAsItIsHoldsHoweverItIsJoined) {
    const Library lib;
    struct Row {
        const char* request;
        bool kept;
    };
    const std::vector<Row> rows{
        {"make it 12 seconds but keep the song as it is", true},
        {"make it 12 seconds without changing the music", true},
        {"make it 12 seconds but don't change the music", true},
        {"Make it 12 seconds, and don't touch the music!", true},
        {"shorten it to 12 seconds, leave the music alone", true},
        {"could you please trim it to 12 seconds but leave the soundtrack as is", true},
        {"keep the music and make it 12 seconds", true},
        {"make it 12 seconds", false},
        {"make it 12 seconds and take the music out", false},
        {"make it 12 seconds and keep the music low", false},
        {"make it 12 seconds but make the music quieter", false},
    };
    for (const Row& row : rows) {
        const Asks asks = lib.read(row.request);
        EXPECT_EQ(asks.musicKept, row.kept) << row.request << " => " << AskReader::describe(asks, lib.p);
        EXPECT_EQ(AsksRecipe::recipe(asks, lib.p).musicKept, row.kept) << row.request;
        EXPECT_TRUE(asks.first(Ask::What::length)) << "the length is still asked: " << row.request;
    }
}

TEST(AskReader, EachRequestIsReadIntoTheAsksItsWordsMake) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        // Looks and levels on what the request names, each on its own target.
        {"make @city warmer and the music lower", "warmth +20 on city.mp4; music level -6 on the music"},
        {"make @city black and white", "look Mono on city.mp4"},
        {"make everything black and white except @city", "look Mono except city.mp4"},
        // A look by a name none of the looks here answers is named back as asked.
        {"make it sepia", " | unread: make it sepia"},
        {"give it a vhs look", " | unread: give it a vhs look"},
        {"make @city look like a cartoon", " | unread: make @city look like a cartoon"},
        // Beside an ask that is read but is no look, a look no look here answers is still named back;
        // a look read from the same words stands in for it only where it covers it.
        {"make it warmer and sepia", "warmth +20 | unread: sepia"},
        {"make the music quieter and the video sepia", "music level -6 on the music | unread: video sepia"},
        {"make it black and white and sepia", "look Mono | unread: sepia"},
        {"speed it up and add an infrared look", "pace fast | unread: add an infrared look"},
        {"make it warmer and give it a vintage sepia look", "warmth +20; look Faded"},
        // A stretch at one end of a shot said as what stays cuts the shot to it at its other end;
        // no other shot goes. Cut or changed, the stretch is what goes or changes.
        {"keep only the first 3 seconds of the beach", "length end -1 on beach.mp4"},
        {"only keep the last 2 seconds of the city", "length start -2 on city.mp4"},
        {"i only want the first 2 seconds of the talk", "length end -3 on talk.mp4"},
        {"trim the beach to its first 3 seconds", "length end -1 on beach.mp4"},
        {"cut the city down to its last second", "length start -3 on city.mp4"},
        {"cut only the first second of the city", "length start -1 on city.mp4"},
        {"slow down just the first 2 seconds of @city", "speed =0.5 on the range"},
        {"keep only the beach", "keep on beach.mp4"},
        // The middle of one shot kept, with no amount from either end, is named back, never
        // read as that file kept alone.
        {"just the middle of the city", " | unread: just the middle of the city (Local cuts a shot from its start or its end: say how many seconds to cut from each)"},
        {"keep just the middle of the talk", " | unread: keep just the middle of the talk (Local cuts a shot from its start or its end: say how many seconds to cut from each)"},
        {"Could you only keep the middle part of @beach please",
         " | unread: keep the middle part of @beach please (Local cuts a shot from its start or its end: say how many seconds to cut from each)"},
        // "Cool" as the verb of the picture is cooler colours, however it is wrapped; beside a
        // look no look here makes, the cooling is still done and the look named back.
        {"cool the colours", "warmth -20"},
        {"Cool down the picture.", "warmth -20"},
        {"could you please cool everything down a bit", "warmth -10 a bit"},
        {"cool the colours and give it a vhs look", "warmth -20 | unread: give it a vhs look"},
        {"cool the colors, then make it black and white", "warmth -20; look Mono"},
        // An everyday verb that puts a shot somewhere moves the shot of the edit it names or
        // tells by its place; a file not in the edit is added there.
        {"stick the second clip at the end", "order end on beach.mp4"},
        {"chuck the beach at the end", "order end on beach.mp4"},
        {"Pop @city first please.", "order start on city.mp4"},
        {"could you plonk the photo before the beach?", "order before on photo.png beach.mp4"},
        {"stick the sunset at the end", "add count 1 at the end on sunset.png"},
        {"pop the colours", "saturation +25"},
        // Captions asked of a voiceover show what it says; no voiceover is made.
        {"add captions to the narration", "captions"},
        {"subtitle the voiceover please", "captions"},
        // The music said to stay as it is is kept beside the other asks, never taken out;
        // music not wanted still goes.
        {"make it 20 seconds long without changing the music", "length =20"},
        {"shorten it to 15 seconds without altering the soundtrack", "length at most =15"},
        {"make it black and white without changing the music", "look Mono"},
        {"make it 20 seconds but don't change the music", "length =20"},
        {"make it 20 seconds without music", "music remove on the music; length =20"},
        {"turn up the warmth and keep the music", "warmth +20"},
        {"make the music a bit quieter", "music level -3 a bit on the music"},
        {"turn the song up by 4 dB", "music level +4 on the music"},
        // Speeds on named clips, in plain words or by @-mention.
        {"make @street-traffic slower", "speed =0.5 on street-traffic.mp4"},
        {"speed up @city", "speed =2 on city.mp4"},
        {"speed up @street-traffic 2x", "speed =2 on street-traffic.mp4"},
        {"play the beach shot slower", "speed =0.5 on beach.mp4"},
        {"slow motion on @beach", "speed =0.5 on beach.mp4"},
        {"make @city warmer and a bit slower", "warmth +20 on city.mp4; speed =0.75 a bit on city.mp4"},
        // Titles with their own words, however they are written.
        {"opening title: Day One", "title Day One at the start"},
        {"title: Welcome", "title Welcome at the start"},
        {"add the text \"Spring 2027\" at the end", "title Spring 2027 at the end"},
        {"add a lower third saying Hello over the music",
         "title lower third Hello at the start"},
        {"put a title called Our Trip at the end", "title Our Trip at the end"},
        {"add captions and a title at the end", "captions; title at the end"},
        // A second title's words and place said after the first's, with or without a title word.
        {"add a title saying Hello at the start and Bye at the end", "title Hello at the start; title Bye at the end"},
        {"add a title saying Day 1 at the start and The End at the end",
         "title Day 1 at the start; title The End at the end"},
        {"put a title Welcome at the start and another saying Goodbye at the end",
         "title Welcome at the start; title Goodbye at the end"},
        {"add a title saying Hello at the start and music at the end",
         "title Hello at the start; music add on the music from 13 to 20"},
        // Lengths, absolute and relative to the edit.
        {"make it 5 seconds longer", "length +5"},
        {"make it 3 seconds shorter", "length -3"},
        {"cut 10 seconds", "length -10"},
        {"double the length", "length x2"},
        {"make it half as long", "length x0.5"},
        {"make it a minute", "length =60"},
        {"make it a quarter of an hour", "length =900"},
        {"make it 30 seconds long", "length =30"},
        // A length said with a cutting verb, or as a ceiling, is the most it may last.
        {"cut it down to half a minute", "length at most =30"},
        {"trim it to 45 seconds", "length at most =45"},
        {"please shorten it to a minute", "length at most =60"},
        {"chop it down to 25 seconds", "length at most =25"},
        {"get it down to 15 seconds", "length at most =15"},
        {"make it no longer than 40 seconds", "length at most =40"},
        // Music: a named song, another song, none, a quiet bed.
        {"use the short groove song", "music add short-groove-100bpm.wav on the music"},
        {"add @short-groove-100bpm", "music add short-groove-100bpm.wav on the music"},
        {"swap the song", "music swap on the music"},
        {"use the other song instead", "music swap on the music"},
        {"no music", "music remove on the music"},
        {"add soft background music", "music add on the music"},
        // A song asked for by its word alone, or by its feel with a verb that lays it.
        {"music please", "music add on the music"},
        {"some background music", "music add on the music"},
        {"put on something energetic", "music add on the music"},
        // The mood after the song's word is the song's, never a pace of the edit.
        {"add music that's upbeat", "music add on the music"},
        {"add an upbeat track", "music add on the music"},
        // A colour said as it is changes the other way.
        {"it looks washed out", "saturation +25"},
        {"the colours on @city are too strong", "saturation -25 on city.mp4"},
        // Everything else a request reads.
        {"make the sound levels even", "levels"},
        {"can you put subtitles on it", "captions"},
        // A sound file named beside captions is what they show, no song laid.
        {"caption @short-groove-100bpm", "captions"},
        {"add subtitles to the summer song", "captions"},
        {"remove the captions", "captions off"},
        {"make it more upbeat", "pace fast"},
        {"make it widescreen like a movie", "look Teal and orange; frame horizontal"},
        {"punchy high contrast", "contrast +15"},
        // Black bars complained of or asked gone are a picture filling the frame, never bars added.
        {"the beach has black bars on the sides, make it fill the frame", "zoom fill on beach.mp4"},
        {"get rid of the black bars on @city", "zoom fill on city.mp4"},
        {"add black bars", " | unread: add black bars"},
        // The bars are the whole shot's, whoever is in it, and a fill asked after them is one change.
        {"the man in the beach clip has black bars on the sides, can it fill the screen?", "zoom fill on beach.mp4"},
        {"the dog on the beach has black strips at the top and bottom", "zoom fill on beach.mp4"},
        {"crop the city shot to fill", "zoom fill on city.mp4"},
        {"no bars on the beach please", "zoom fill on beach.mp4"},
        {"blow @city up to fill the frame", "zoom fill on city.mp4"},
        // Sizing a shot "so it fills" is for filling the frame, which is what is asked.
        {"blow the beach clip up so it fills", "zoom fill on beach.mp4"},
        {"scale the city up so it fills the screen", "zoom fill on city.mp4"},
        {"make the city bigger so that it fills the frame", "zoom fill on city.mp4"},
        {"blow up the beach so there are no black bars", "zoom fill on beach.mp4"},
        {"enlarge the city so it covers the whole frame", "zoom fill on city.mp4"},
        // Bars of a song are its beats, never the frame's edges.
        {"cut the music after 4 bars", " | unread: cut the music after 4 bars"},
        // Contrast, said any way, is the grade's contrast on what is named, never a look.
        {"more contrast on the beach shot pls", "contrast +15 on beach.mp4"},
        {"give the city a little more contrast", "contrast +8 a bit on city.mp4"},
        {"there's too much contrast on @city", "contrast -15 on city.mp4"},
        {"can you make it punchier", "contrast +15"},
        {"lower the contrast", "contrast -15"},
        // A length with no amount is the edit shorter by a step, never a better edit of the whole.
        {"make it shorter", "length x0.75"},
        {"tighten it up please", "length x0.75"},
        {"could you trim the video down a little", "length x0.85 a bit"},
        {"it's way too long", "length x0.75"},
        {"make it tighter and warmer", "length x0.75; warmth +20"},
        {"shorten it and put some music on", "length x0.75; music add on the music"},
        {"cut out the pauses", "pauses"},
        {"zoom in slowly on @city", "zoom in slowly on city.mp4"},
        {"zoom in on the photo a bit", "zoom in a bit on photo.png"},
        {"zoom slightly into the beach shot", "zoom in a bit on beach.mp4"},
        {"swap @beach and @city", "order swap on beach.mp4 city.mp4"},
        {"remove @photo", "remove on photo.png"},
        {"add sound effects", "sound effects"},
        {"make it black and white, 20 seconds long, and add a title saying Hi",
         "look Mono; length =20; title Hi at the start"},
        // Shots by their place in the edit, and stretches of it.
        {"lose the last clip", "remove on photo.png"},
        {"drop the first shot", "remove on talk.mp4"},
        {"make the first 10 seconds black and white", "look Mono on the range"},
        {"keep just the first 8 seconds", "keep on the range"},
        // An exception said after the ask it excepts from.
        {"make it black and white but keep the city in color", "look Mono except city.mp4"},
        // A file not in the edit, put in where the words say.
        {"use the sunset photo as the last shot", "add count 1 at the end on sunset.png"},
        {"speed the whole thing up", "pace fast"},
        {"I want it shorter, like 12 seconds", "length =12"},
        {"add the word Hello at the start", "title Hello at the start"},
        // The title there moved, never a new one without words (the route says when there is none).
        {"put the title in the middle", "title change height 0.5 on the titles"},
        // What nothing reads, beside what is read, is named back; a shot shortened by no amount
        // is shortened by a quarter.
        {"make it warmer and shorten the talk clip", "warmth +20; length x0.75 on talk.mp4"},
        // A clip's sound said to be other than louder or quieter: its level is all it has, so
        // the words are named back, never read as a look of the picture.
        {"make the city sound warmer", " | unread: make the city sound warmer"},
        {"make @beach sound brighter", " | unread: make @beach sound brighter"},
        {"make the sound of the beach warmer", " | unread: make the sound of the beach warmer"},
        {"make the talk audio crisper and the city black and white",
         "look Mono on city.mp4 | unread: make the talk audio crisper"},
        {"make the city warmer", "warmth +20 on city.mp4"},
        // A verb split from its particle by what it acts on.
        {"turn the city clip up", "gain +6 on city.mp4"},
        {"bring the beach down a little", "gain -3 a bit on beach.mp4"},
        // A clip's sound taken out keeps its picture.
        {"remove the audio from the traffic clip", "gain =-60 on street-traffic.mp4"},
        {"take the sound off the beach", "gain =-60 on beach.mp4"},
        // Seconds off one end of the edit are that stretch taken out.
        {"trim 3 seconds from the start", "remove on the range"},
        {"chop two seconds off the end", "remove on the range"},
        // Several shots by their place, and one asked of by its place.
        {"remove the first two shots", "remove on talk.mp4 beach.mp4"},
        {"swap the first two", "order swap on talk.mp4 beach.mp4"},
        {"switch the last two around", "order swap on street-traffic.mp4 photo.png"},
        {"trim the first two", " | unread: trim the first two"},
        {"make the last 2 clips black and white", "look Mono on street-traffic.mp4 photo.png"},
        {"make the opening shot warmer", "warmth +20 on talk.mp4"},
        {"make the city the opening shot", "order start on city.mp4 talk.mp4"},
        // The shot moved told by its place: those words say what moves, never where to.
        {"put the last shot first", "order start on photo.png"},
        {"put the first shot last", "order end on talk.mp4"},
        {"move the opening clip to the end", "order end on talk.mp4"},
        {"move the last clip to the start", "order start on photo.png"},
        // Names listed before what is asked of them all.
        {"make the beach and the city twice as fast", "speed =2 on beach.mp4 city.mp4"},
        {"double the speed of the city", "speed =2 on city.mp4"},
        {"I don't want the photo", "remove on photo.png"},
        {"I want the traffic shot gone", "remove on street-traffic.mp4"},
        {"make it shorter by half", "length x0.5"},
        // A title's words, however they are led in, and where they end.
        {"add the title Our Holiday", "title Our Holiday at the start"},
        {"add an intro title called Trip to the lake", "title Trip to the lake at the start"},
        {"add a title saying Hi to the start", "title Hi at the start"},
        {"add the text hello world", "title hello world at the start"},
        {"add some text to the video", "title at the start"},
        // Colours made to pop are stronger colours, not a better edit; something Local
        // has no look for is named back.
        {"make the colours pop", "saturation +25"},
        {"fix the colours", " | unread: \u201cfix the colours\u201d: Local has no colour correction that finds what is "
                            "wrong by itself. Should the colours be warmer, cooler, more colourful or less colourful?"},
        {"make it a bit longer", "length x1.15 a bit"},
        {"make it look older", "look Faded"},
        // A new cut of the files named, and what is asked of it.
        {"make a montage of the city and the traffic in black and white",
         "new cut on city.mp4 street-traffic.mp4; look Mono"},
        {"make a short video from the beach and the city, vertical", "new cut made on beach.mp4 city.mp4; frame vertical"},
        {"make a 20 second video of the beach", "new cut made on beach.mp4; length =20"},
        {"make a 30 second video", "new cut made; length =30"},  // "second" after a number is no 2nd shot
        // A teaser, a trailer or a short version of the edit there: half its length, unless said.
        {"make a short teaser", "new cut made; length x0.5"},
        {"make a trailer", "new cut made; length x0.5"},
        {"cut a teaser from this", "new cut made; length x0.5"},
        {"make a short version", "new cut made; length x0.5"},
        {"make a 10 second teaser", "new cut made; length =10"},
        {"swap the first and last shots", "order swap on talk.mp4 photo.png"},
        {"make the sound of the beach softer", "gain -6 on beach.mp4"},
        // A list of names ends where a place for the next ask begins.
        {"move the beach after the city and the photo to the start",
         "order after on beach.mp4 city.mp4; order start on photo.png"},
        // An amount of time asked for is a length of the edit, never a count of shots.
        {"add 4 more seconds to it", "length +4"},
        {"give it two extra minutes", "length +120"},
        {"put 6 more seconds on the end", "length +6"},
        // A shot put in slow motion is that shot's speed, not another copy of it.
        {"put the city in slow motion", "speed =0.5 on city.mp4"},
        {"set @street-traffic in slow-mo", "speed =0.5 on street-traffic.mp4"},
        // A named song laid under the picture is the music, and nothing else.
        {"put the short groove song behind the video", "music add short-groove-100bpm.wav on the music"},
        {"lay the groove track under the pictures", "music add short-groove-100bpm.wav on the music"},
        // A split verb of speed around the shot it names is that shot's speed.
        {"speed the beach clip up a bit", "speed =1.25 a bit on beach.mp4"},
        {"slow the traffic shot down", "speed =0.5 on street-traffic.mp4"},
        {"slow @city down a little", "speed =0.75 a bit on city.mp4"},
        {"speed the talking clip up a little", "speed =1.25 a bit on talk.mp4"},
        {"speed the talk shot up slightly", "speed =1.25 a bit on talk.mp4"},
        // A share of speed said with its way is that much more or less; alone it is the speed.
        {"make @city 25% faster", "speed =1.25 on city.mp4"},
        {"play the beach shot 20% slower", "speed =0.8 on beach.mp4"},
        {"speed @city up by 30%", "speed =1.3 on city.mp4"},
        {"slow @city down 40%", "speed =0.6 on city.mp4"},
        {"slow @city down to 40%", "speed =0.4 on city.mp4"},
        {"play @city at 50% speed", "speed =0.5 on city.mp4"},
        // A count of shots, and a time that says where or how long one lasts, stay an add.
        {"add two more shots", "add count 2 at the end"},
        {"add the sunset at 10 seconds", "add count 1 at 0:10 on sunset.png"},
        {"put the sunset photo at the end for 3 seconds", "add =3 count 1 at the end on sunset.png"},
        // Taking a sound that is no file of the project out of a clip is no ask to take
        // the clip out: the words are named back and nothing is changed.
        {"remove the background noise from the talk", " | unread: remove the background noise from the talk"},
        {"take out the hiss from @beach", " | unread: take out the hiss from @beach"},
        {"get rid of the wind noise from the traffic clip",
         " | unread: get rid of the wind noise from the traffic clip"},
        {"remove the echo from the talking clip and make the city warmer",
         "warmth +20 on city.mp4 | unread: remove the echo from the talking clip"},
        {"please remove the hum from the city", " | unread: remove the hum from the city"},
        {"remove the sound from the beach", "gain =-60 on beach.mp4"},
        // One thing of a shot taken out and another of that same shot kept (two words of one name,
        // or a sound kept while the shot goes): the shot and its sound stay, the request is named
        // back whole as typed.
        {"remove the traffic but keep the sound of the street",
         " | unread: remove the traffic but keep the sound of the street"},
        {"mute the traffic, not the street", " | unread: mute the traffic, not the street"},
        {"get rid of the traffic, the street noise can stay",
         " | unread: get rid of the traffic, the street noise can stay"},
        {"lose the traffic while keeping the street", " | unread: lose the traffic while keeping the street"},
        {"I don't want to hear the traffic, just the street",
         " | unread: I don't want to hear the traffic, just the street"},
        {"take the beach out but keep the sound", " | unread: take the beach out but keep the sound"},
        {"turn the traffic down but don't touch the street",
         " | unread: turn the traffic down but don't touch the street"},
        // Another shot kept, a length with the sound kept, a shot left out whole: read as ever.
        {"remove the traffic but keep the city", "remove on street-traffic.mp4"},
        {"mute the traffic", "gain =-60 on street-traffic.mp4"},
        {"leave out the traffic and the city", "remove on street-traffic.mp4 city.mp4"},
        {"cut the beach to 3 seconds but keep the sound", "length at most =3 on beach.mp4"},
        {"remove the city clip", "remove on city.mp4"},
        {"get rid of the beach from the edit", "remove on beach.mp4"},
        // A file named with its extension names that file, as an @-mention does.
        {"play short-groove-100bpm.wav over everything", "music add short-groove-100bpm.wav on the music"},
        {"put summer-song.wav under the video", "music add summer-song.wav on the music"},
        {"make beach.mp4 black and white", "look Mono on beach.mp4"},
        {"remove street-traffic.mp4", "remove on street-traffic.mp4"},
        // The length of a named clip, or of every shot, is that clip's, never the edit's or a removal.
        {"make the city clip 3 seconds long", "length =3 on city.mp4"},
        {"let the photo run for 6 seconds", "length =6 on photo.png"},
        {"make the traffic shot twice as long", "length x2 on street-traffic.mp4"},
        {"give the beach 2 more seconds", "length +2 on beach.mp4"},
        {"shave a second off the start of the beach", "length start -1 on beach.mp4"},
        {"trim the last 2 seconds of @city", "length end -2 on city.mp4"},
        {"shorten each shot to 2 seconds",
         "length at most =2 on talk.mp4 beach.mp4 city.mp4 street-traffic.mp4 photo.png"},
        {"the photo should stay on screen longer, about 4 seconds", "length =4 on photo.png"},
        {"the beach goes on too long. halve it", "length x0.5 on beach.mp4"},
        {"make the city 2 seconds and the whole edit 25 seconds", "length =2 on city.mp4; length =25"},
        {"the city clip is hissy, could you tidy up the sound", " | unread: tidy up the sound"},
        {"the city clip is noisy, can you clean the sound up", "gain -6 on city.mp4 | unread: clean the sound up"},
        // The order of every shot turned around, and a shot placed by a verb that is not the first word.
        {"flip the order of the shots", "order reverse"},
        {"put everything in reverse order", "order reverse"},
        {"@photo should go before the beach", "order before on photo.png beach.mp4"},
        // A shot by its number.
        {"remove shot 2", "remove on beach.mp4"},
        {"make clip number 4 black and white", "look Mono on street-traffic.mp4"},
        // What is written follows the verb; over a named clip it starts with that clip.
        {"write Welcome Home over the city clip", "title Welcome Home at 0:09"},
        {"put the text \"Day 2\" while the beach is showing", "title Day 2 at 0:05"},
        // The words spoken, shown as text, are captions.
        {"put the dialogue on screen as text", "captions"},
        {"can you show what they say at the bottom", "captions"},
        // Something added that is no clip or file is no clip added.
        {"add a unicorn over the beach", " | unread: add a unicorn over the beach"},
        {"add a wipe between the shots", " | unread: add a wipe between the shots"},
        // Music said as it is asks for the other way; "track" asked for is a song.
        {"the song's way too loud", "music level -10 on the music"},
        {"the music is a bit quiet", "music level +3 a bit on the music"},
        {"the music's loud, turn it down", "music level -6 on the music"},
        {"try another track", "music swap on the music"},
        // The voices are whichever clips talk, known when the plan is made.
        {"make the talking louder", "gain voices +6"},
        {"turn the voices down a little", "gain voices -3 a bit"},
        // A song named under some of the clips lies under those, and the clips said after them.
        {"lay the groove track under the city and the next clip",
         "music add short-groove-100bpm.wav on the music from 9 to 17"},
        {"put summer-song.wav behind the beach", "music add summer-song.wav on the music from 5 to 9"},
        {"a little of the groove track during the traffic shot only", "music add short-groove-100bpm.wav on the music from 13 to 17"},
        // Two shots with another between them: neither one song across all three nor one under
        // each is told, so asked back; side by side, or "from" one "to" the other, a stretch.
        {"put the groove track under the beach and the traffic",
         " | unread: put the groove track under the beach and the traffic (those shots aren't side by side: city plays "
         "between them. Say whether it plays under each one, or all the way from the first to the last)"},
        {"lay summer-song.wav under the talk and the photo",
         " | unread: lay summer-song.wav under the talk and the photo (those shots aren't side by side: beach, city and "
         "street-traffic play between them. Say whether it plays under each one, or all the way from the first to the "
         "last)"},
        {"put the groove track under the beach and the city", "music add short-groove-100bpm.wav on the music from 5 to 13"},
        // A word or two of how the shot is may stand between the place and its name; a song said
        // right before where it goes is music only, never a shot added, whatever that place reads.
        {"add the groove track under the sunny beach part", "music add short-groove-100bpm.wav on the music from 5 to 9"},
        {"lay summer-song.wav behind the busy noisy city shot", "music add summer-song.wav on the music from 9 to 13"},
        {"put some music over the dark city bit and the traffic", "music add on the music from 9 to 17"},
        {"add the groove track under the foggy part", " | unread: add the groove track under the foggy part"},
        {"put the groove song behind the misty harbour", " | unread: put the groove song behind the misty harbour (no "
                                                          "shot is called \u201cthe misty harbour\u201d: name it as it is "
                                                          "in your Media)"},
        // "It" starting at a shot, after a clause of the song, is the song; the complaint of when
        // it starts is why. After a clause of a shot, "it" is no song.
        {"the summer song starts too early, make it start when the city starts",
         "music add summer-song.wav whole on the music from 9 to 20"},
        {"turn the music down a bit, and start it later, at the traffic",
         "music level -3 a bit on the music; music add summer-song.wav whole on the music from 13 to 20"},
        {"the summer song comes in too soon, have it begin at the city",
         "music add summer-song.wav whole on the music from 9 to 20"},
        {"the photo is too dark, make it start at the city", "exposure +0.5 on photo.png | unread: make it start at the city"},
        // A shot said before the song, or with the song under "it", is still a shot put in.
        {"add the beach at the end with music under it", "add count 1 at the end on beach.mp4"},
        {"add the photo at the start and the groove track under the city",
         "add count 1 at the start on photo.png; music add short-groove-100bpm.wav on the music from 9 to 13"},
        {"play the groove track from the beach to the traffic",
         "music add short-groove-100bpm.wav on the music from 5 to 17"},
        // A kind of song names no ask of its own; a fade at the end is what a song laid does.
        // A kind no song's name says is asked back, never guessed.
        {"throw some rock music on it",
         " | unread: No song in your Media is called anything like rock, and Local tells what plays a song only by its name: should it be @short-groove-100bpm or @summer-song?"},
        {"put the groove song on and fade it out at the end", "music add short-groove-100bpm.wav on the music"},
        // Captions in another language are a translation, named back.
        {"add french captions", " | unread: add french captions"},
        // "It" before a named place is the clip named before.
        {"make @beach shorter by a second and put it after the city",
         "length -1 on beach.mp4; order after on beach.mp4 city.mp4"},
        // "That" is what the clause before named and nothing read.
        {"there's a buzz in the audio, can you fix it", " | unread: there's a buzz in the audio; fix it"},
        // Bars or borders drawn over the frame are named back beside what else is asked.
        {"make it black and white with a letterbox", "look Mono | unread: add a letterbox"},
        {"cinematic, with bars top and bottom", "look Teal and orange | unread: add bars top and bottom"},
        // A stretch of one clip is what its speed or look is asked of.
        {"slow down the last 2 seconds of @city", "speed =0.5 on the range"},
        {"make the first second of the beach black and white", "look Mono on the range"},
        // Of every shot, an end's seconds are each shot's.
        {"shave a second off the end of every shot",
         "length end -1 on talk.mp4 beach.mp4 city.mp4 street-traffic.mp4 photo.png"},
        {"the photo should be the same length as the others", "length =4 on photo.png"},
        {"put the word Hi in the top left", "title Hi at the start | unread: put the title in the top left (it is centred)"},
        {"add a title saying Welcome in the top corner",
         "title Welcome at the start | unread: put the title in the top corner (it is centred)"},
        {"speed everything up a little", "speed =1.25 a bit"},
        {"split the city in half", "split middle on city.mp4"},
        {"stick the photo in between", ""},
        // The sound of every clip, by the words for all of it.
        {"I don't need the clips' own sound anymore, only music", "gain every =-60; music add on the music"},
        {"make everything a bit quieter", "gain every -3 a bit"},
        {"everything is far too loud, bring the volume down", "gain every -10"},
        // What is said of a clip taken out is why it goes.
        {"lose the beach, it is too loud", "remove on beach.mp4"},
        {"make the beach quieter, it is too loud", "gain -6 on beach.mp4"},
        // A pace said as it is, beside the pace asked for, is its reason.
        {"it drags a bit, make it quicker", "pace fast"},
        // "Only" with a change says which shots change; only "keep" keeps some and drops the rest.
        {"make only the beach shot black and white", "look Mono on beach.mp4"},
        {"make only the city quieter", "gain -6 on city.mp4"},
        {"slow down only the traffic clip", "speed =0.5 on street-traffic.mp4"},
        {"keep only the city", "keep on city.mp4"},
        // Said after a change of the whole edit, "only" with a shot narrows that change to it.
        {"make it warmer but only the city", "warmth +20 on city.mp4"},
        {"make it black and white, just the photo", "look Mono on photo.png"},
        {"speed it up but only the traffic", "speed =2 on street-traffic.mp4"},
        {"make it 10 seconds shorter, but only the city", "length -10 | unread: only the city"},
        // Said of a song, "only" with a shot, or a shot or time it starts from, is where the
        // song plays: from that shot (or just past it) to the end, or to the time said.
        {"put the summer song only on the beach", "music add summer-song.wav on the music from 5 to 9"},
        {"use the groove song for the music but only from the city onwards",
         "music add short-groove-100bpm.wav on the music from 9 to 20"},
        {"use the groove song but only after the beach", "music add short-groove-100bpm.wav on the music from 9 to 20"},
        {"add the groove song starting from the city", "music add short-groove-100bpm.wav on the music from 9 to 20"},
        {"put some music on but only from the photo onward", "music add on the music from 17 to 20"},
        {"add the summer song starting from 6 seconds", "music add summer-song.wav whole on the music from 6 to 20"},
        {"use the groove song but only from 12 seconds", "music add short-groove-100bpm.wav on the music from 12 to 20"},
        {"put the groove song on from 4 to 10 seconds", "music add short-groove-100bpm.wav on the music from 4 to 10"},
        {"add the groove song from 2 seconds to 8 seconds", "music add short-groove-100bpm.wav on the music from 2 to 8"},
        {"add music to the first 8 seconds", "music add on the music from 0 to 8"},
        // Light asked by a share is that much more or less light, in stops.
        {"brighten the city by 20%", "exposure +0.26 on city.mp4"},
        {"make the beach 50% darker", "exposure -1 on beach.mp4"},
        // A taking-away verb with an amount in decibels lowers the sound by it; the clip stays.
        {"drop the city sound by 8 db", "gain -8 on city.mp4"},
        {"drop the beach by 5db", "gain -5 on beach.mp4"},
        {"lower the beach by 4 db", "gain -4 on beach.mp4"},
        {"drop the beach", "remove on beach.mp4"},
        // A song laid at a share of its volume is laid lowered by that share in dB.
        {"add the summer song at half volume", "music add summer-song.wav on the music; music level -6 on the music"},
        {"put the groove song on at half the volume",
         "music add short-groove-100bpm.wav on the music; music level -6 on the music"},
        {"add some music at 25 percent volume", "music add on the music; music level -12 on the music"},
        {"add the groove song at 40% volume", "music add short-groove-100bpm.wav on the music; music level -8 on the music"},
        // A small word between "a" and "bit" keeps the step small, for speed, light and sound.
        {"make the city a tiny bit faster", "speed =1.25 a bit on city.mp4"},
        {"make the city a tiny bit slower", "speed =0.75 a bit on city.mp4"},
        {"make the beach a wee bit darker", "exposure -0.25 a bit on beach.mp4"},
        {"turn the city up a tiny bit", "gain +3 a bit on city.mp4"},
        // A frame ratio Local doesn't make is named back, never met by the nearest shape.
        {"make it 4:3", " | unread: make it 4:3 (Local makes 16:9, 9:16 or 1:1 frames)"},
        {"crop it to 4:5 for the feed", " | unread: crop it to 4:5 for the feed (Local makes 16:9, 9:16 or 1:1 frames)"},
        {"make it 16:9", "frame horizontal"},
        {"make it 1:1", "frame square"},
        // Where a title stands, said as a lower third, is named back; "only" before where it
        // shows is no word of the title.
        {"add a lower third that says Good Morning", "title lower third Good Morning at the start"},
        {"put a title saying hey there only on the city", "title hey there at 0:09"},
        // "Keep it" and how it stays, after a song is laid, is said of the song: no clip is kept.
        {"add the groove song, keep it soft", "music add short-groove-100bpm.wav quiet on the music"},
        {"put the summer song on and keep it low so the talk is clear", "music add summer-song.wav quiet on the music"},
        // A sound said to be on or in a clip, taken out, is no clip taken out.
        {"get rid of the hum on the city shot", " | unread: get rid of the hum on the city shot"},
        {"cut the wind on the beach shot", " | unread: cut the wind on the beach shot"},
        {"remove the traffic noise on the city", " | unread: remove the traffic noise on the city"},
        // "But" after "all" or "everything" leaves the clips named out of it.
        {"mute all but the talk shot", "gain =-60 except talk.mp4"},
        {"silence everything but the talk", "gain =-60 except talk.mp4"},
        {"remove all but the beach", "keep on beach.mp4"},
        // What "it" is, nothing read: nothing is added in its place.
        {"generate a shot of a dragon and put it after the city",
         " | unread: generate a shot of a dragon; put it after the city"},
        {"make a clip of a rocket, then put it before the beach",
         " | unread: make a clip of a rocket; put it before the beach"},
        // A cut that reads no amount is named back, never a better edit of the whole.
        {"trim it", " | unread: trim it without knowing how much"},
        {"trim the clips", " | unread: trim the clips without knowing how much"},
        {"trim it to 3 secs", "length at most =3"},
        {"make it 40 secs", "length =40"},
        {"trim all the shots to around 2 secs",
         "length at most =2 on talk.mp4 beach.mp4 city.mp4 street-traffic.mp4 photo.png"},
        // A video sent somewhere once made is no frame asked of it.
        {"share it on instagram", " | unread: share it on instagram"},
        {"post it to instagram and make it warmer", "warmth +20 | unread: post it to instagram"},
        // What is fetched from outside the library is named back, never a better edit.
        {"find a nicer song on soundcloud and put it in", " | unread: find a nicer song on soundcloud; put it in"},
        {"download a clip of a beach from the internet", " | unread: download a clip of a beach from the internet"},
        {"get some music online and make the video warmer", "warmth +20 | unread: get some music online"},
        {"make it vertical for tiktok", "frame vertical"},
        // "The rest" is every clip but those the clause before named.
        {"make the talk shot louder and the rest quieter", "gain +6 on talk.mp4; gain -6 except talk.mp4"},
        {"make the city warmer and the others black and white", "warmth +20 on city.mp4; look Mono except city.mp4"},
        // How loud, said on its own after a song laid, is said of the song.
        {"add some music, not too loud", "music add quiet on the music"},
        {"put a song on, quietly", "music add quiet on the music"},
        // Brighter or darker is the pictures' exposure; brighter colours are no more light.
        {"make the beach brighter", "exposure +0.5 on beach.mp4"},
        {"brighten the photo a bit", "exposure +0.25 a bit on photo.png"},
        {"the city is too dark", "exposure +0.5 on city.mp4"},
        {"make everything a lot darker", "exposure -1"},
        {"make the colours brighter", " | unread: make the colours brighter"},
        // The sound of "it", with nothing named, is every clip's own sound.
        {"make it louder", "gain every +6"},
        {"turn the volume down a bit", "gain every -3 a bit"},
        // A split verb of speed with a small step is that step, not the pace.
        {"slow the whole thing down a bit", "speed =0.75 a bit"},
        {"slow everything down a little", "speed =0.75 a bit"},
        // A title's words end where the next ask's verb begins.
        {"add a title saying Summer 2026 and make it square", "title Summer 2026 at the start; frame square"},
        // Any verb an ask opens on ends them after a joining word; a capital keeps it theirs.
        {"add a title saying Trip then tighten the pauses", "title Trip at the start; pauses"},
        {"add a title saying welcome and caption what they say", "title welcome at the start; captions"},
        {"put a heading that says Hello then brighten the city", "title Hello at the start; exposure +0.5 on city.mp4"},
        {"add a title saying Open and Close", "title Open and Close at the start"},
        // Shots named by where they stand: the middle one, the intro and the outro.
        {"remove the middle clip", "remove on city.mp4"},
        {"make the outro 2 seconds", "length =2 on photo.png"},
        {"put the photo between the beach and the city", "order after on photo.png beach.mp4 city.mp4"},
        // Shots named before the words of a place are the ones moved, those after it where they go.
        {"move the beach and the city after the photo", "order after count 2 on beach.mp4 city.mp4 photo.png"},
        {"put the photo after the beach and the city", "order after count 1 on photo.png beach.mp4 city.mp4"},
        {"the talk and the photo should go before the city",
         "order before count 2 on talk.mp4 photo.png city.mp4"},
        {"reverse the clips", "order reverse"},
        // "Last" as the verb of a length, and a stretch at an end trimmed off.
        {"make the city shot last 3 seconds", "length =3 on city.mp4"},
        {"make it last 30 seconds", "length =30"},
        {"trim the last 3 seconds", "remove on the range"},
        {"delete everything after 15 seconds", "remove on the range"},
        {"cut whatever comes before 3 seconds", "remove on the range"},
        // A caption with its own words, at a time, is a title there.
        {"put a caption at 0:03 saying hi", "title caption hi at 0:03"},
        // A level said in percent is that much of the sound's strength, in dB.
        {"make the city 30% louder", "gain +2.3 on city.mp4"},
        {"turn the traffic down by 50 percent", "gain -6 on street-traffic.mp4"},
        {"make the music 20% quieter", "music level -1.9 on the music"},
        // Dissolves at the cuts, and fades from and to black at the edit's ends.
        {"put a dissolve between the beach and the city", "transition between on beach.mp4 city.mp4"},
        {"add crossfades between all the clips", "transition"},
        {"put a 1 second crossfade between the shots", "transition =1"},
        {"add a wipe between the shots", " | unread: add a wipe between the shots"},
        // Through black at the cuts, however it is said; through another colour is not done.
        {"add a dip to black between the shots", "transition through black"},
        {"fade to black between every shot", "transition through black"},
        {"fade through black at each cut", "transition through black"},
        {"put a 2 second dip to black between the beach and the city",
         "transition through black between =2 on beach.mp4 city.mp4"},
        {"dip to white between the shots", " | unread: dip to white between the shots"},
        {"fade out to black at the end", "fade out"},
        {"fade in from black and fade out at the end", "fade in; fade out"},
        {"add music and fade it out at the end", "music add on the music"},
        // Where and when a title's words show are not its words.
        {"write Grand Opening on the screen", "title Grand Opening at the start"},
        {"put the words Hello There on screen while the beach plays", "title Hello There at 0:05"},
        // "Only" said of where a song plays is the song's stretch, in the clause that lays it
        // or the one after; no shot is kept or dropped for it.
        {"add music only during the city clip", "music add on the music from 9 to 13"},
        {"play some music only under the traffic shot", "music add on the music from 13 to 17"},
        {"i want the groove track but only during the beach part",
         "music add short-groove-100bpm.wav on the music from 5 to 9"},
        {"put the groove song on, but just while the beach is on",
         "music add short-groove-100bpm.wav on the music from 5 to 9"},
        {"add a song and put a title over the beach", "music add on the music; title at 0:05"},
        // A clip's own sound, named by the clip before the word for it, taken out: its
        // sound is muted and its picture stays.
        {"get rid of the city sounds", "gain =-60 on city.mp4"},
        {"delete the talk clip's audio", "gain =-60 on talk.mp4"},
        {"drop the city sound and make the beach warmer", "gain =-60 on city.mp4; warmth +20 on beach.mp4"},
        // A name typed a letter or two off is the one file that close, said so; close to two
        // files, or to none, it names nothing and the ask is named back, never done to every clip.
        {"make the baech shot warmer", "warmth +20 on beach.mp4 | read: \"baech\" as beach.mp4"},
        {"make the citty quieter", "gain -6 on city.mp4 | read: \"citty\" as city.mp4"},
        // ("sumset" is as close to sunset as to summer-song; named back, the word as mended.)
        {"make the sumset shot black and white", " | unread: make the sunset shot black and white"},
        {"make the xylofone clip black and white", " | unread: make the xylofone clip black and white"},
        // A clip told by what it shows, which no name holds: the ask, a stretch of it
        // included, is named back rather than done to the whole edit.
        // Shots told by their place, their number or how good they are are no unknown clip.
        {"make the first few shots black and white", "look Mono on talk.mp4 beach.mp4 city.mp4"},
        {"slow mo on the last 2 seconds of the surfing bit",
         " | unread: slow mo on the last 2 seconds of the surfing bit"},
        {"make the first second of the driving part black and white",
         " | unread: make the first second of the driving part black and white"},
        // A frame held for some seconds is no length of its clip: the first or last frame
        // of the clip named is held that long; a frame held anywhere else is named back.
        {"freeze the final frame of the city for 3 seconds", "freeze last =3 on city.mp4"},
        {"hold on the first frame of the talk for a second", "freeze first =1 on talk.mp4"},
        {"end on a freeze frame", "freeze last"},
        {"freeze the frame halfway through the beach", " | unread: freeze the frame halfway through the beach"},
        {"freeze it when the car passes", " | unread: freeze it when the car passes"},
        // A clip played backwards is reversed; the shots' order reversed is their order;
        // a song played backwards is named back and no song laid for it.
        {"run the traffic shot backwards", "reverse on street-traffic.mp4"},
        {"can you put @beach in reverse", "reverse on beach.mp4"},
        {"reverse the order of the clips", "order reverse"},
        {"play the music backwards", " | unread: play the music backwards"},
        // How strong the colours are, on what is named.
        {"make the beach more vibrant", "saturation +25 on beach.mp4"},
        {"make @city slightly less colourful", "saturation -12 a bit on city.mp4"},
        {"make everything way more saturated", "saturation +50"},
        {"make the traffic less saturated", "saturation -25 on street-traffic.mp4"},
        // The shots with no sound of their own are those whose files hold none, whatever is
        // asked of them; the silent bits of speech are its pauses.
        {"get rid of the shots without audio", "remove on photo.png"},
        {"delete the silent clips", "remove on photo.png"},
        {"take out the ones that don't have any sound", "remove on photo.png"},
        {"make the silent clips black and white", "look Mono on photo.png"},
        {"cut the silent bits", "pauses"},
        // A comma or a full stop inside a title's words is theirs; the words end where the
        // request goes on past it with another ask.
        {"add a caption saying Mike, Anna and Joe", "title caption Mike, Anna and Joe at the start"},
        {"add the title Dr. Who at the end", "title Dr. Who at the end"},
        {"title card saying Fin.", "title Fin at the start"},
        {"add a title saying Hi, and make it square", "title Hi at the start; frame square"},
        {"add a title saying Welcome. Make it black and white", "title Welcome at the start; look Mono"},
        // A level said alone, nothing named, is the whole edit's sound; said after a clip, that clip's.
        {"louder", "gain every +6"},
        {"quieter please, everything", "gain every -6"},
        {"the beach, louder", "gain +6 on beach.mp4"},
        // A number in a title's words is theirs; only a time ends them.
        {"add a title saying Open 7 to 11", "title Open 7 to 11 at the start"},
        {"put a title saying Gates open at 6 at the end", "title Gates open at 6 at the end"},
        {"add a caption that says Lunch from 12 to 2", "title caption Lunch from 12 to 2 at the start"},
        {"add a title saying Kickoff for 4 seconds", "title Kickoff for 4s at the start"},
        {"add a title saying Kickoff at 0:03", "title Kickoff at 0:03"},
        // "Softer" said of what has sound, with no word for the picture, is quieter; of a
        // still, or beside the picture's words, it is a look.
        {"could you make the city a touch softer", "gain -3 a bit on city.mp4"},
        {"make it all softer", "gain every -6"},
        {"a bit softer please", "gain every -3 a bit"},
        {"give the beach a softer look", "look Pastel on beach.mp4"},
        {"make the photo softer", "look Pastel on photo.png"},
        {"softer colours on the traffic", "look Pastel on street-traffic.mp4"},
        // A song joined to another thing the same verb adds or takes out is read with that verb.
        {"put captions and a song on it", "captions; music add on the music"},
        {"add a title saying Bye and some quiet music", "title Bye at the start; music add quiet on the music"},
        {"mute the beach and the music", "gain =-60 on beach.mp4; music remove on the music"},
        {"slow down the city and the song", "speed =0.5 on city.mp4 | unread: slow the song"},
        // Seconds into the edit said with a title are where it shows, never the edit's length.
        {"put a title saying Doors open 9 to 5 in 3 seconds", "title Doors open 9 to 5 at 0:03"},
        // The verb the song took in a clause that names a clip as well is the clip's too.
        {"silence the song and the beach", "music remove on the music; gain =-60 on beach.mp4"},
        {"soften the audio of the city", "gain -6 on city.mp4"},
        // Colours boosted or turned up are the picture's, never a level.
        {"turn up the colours on the beach", "saturation +25 on beach.mp4"},
        {"boost the colors on everything", "saturation +25"},
        // A song's own length Local doesn't change: named back, the edit's length left alone.
        {"make the song 10 seconds longer", " | unread: make the song 10 seconds longer (the song already plays to the end of the edit)"},
        // A freeze with no word for which frame is a clip's last.
        {"finish on a freeze frame of the beach", "freeze last on beach.mp4"},
        // A song's speed, or a stretch no shot names: named back, never its level, a pace of
        // the edit or a song under everything. The song there asked to start at a time starts there.
        {"slow the song down a bit", " | unread: slow the song down a bit"},
        {"speed the music up", " | unread: speed the music up"},
        {"have the music kick in at 10 seconds", "music add summer-song.wav whole on the music from 10 to 20"},
        {"make the music start later", " | unread: make the music start later"},
        // The ending of the edit is its last third at most, ending on a cut.
        {"use music just for the ending", "music add on the music from 13 to 20"},
        {"add a song under the first two shots", "music add on the music from 0 to 9"},
        // Colour strength said of the colours themselves, or all of it taken out.
        {"make the colours on the city more vivid", "saturation +25 on city.mp4"},
        {"take the colour out of the beach", "saturation -100 on beach.mp4"},
        // A clip said louder than the music: the music goes down beneath it.
        {"make the city louder than the song", "music level -6 on the music"},
        // A decade's look is no length in seconds.
        {"make it feel like an 80s camcorder tape", "look Faded"},
        // How a title is written, with no words to write, is named back, no title added.
        {"make the title text bold", " | unread: make the title text bold"},
        // A clip shortened by no amount is shortened by a step of its length, a small one said small.
        {"trim the beach down a little", "length x0.9 a bit on beach.mp4"},
        {"make the city longer", "length x1.25 on city.mp4"},
        // A clip's sound kept keeps every clip; said silent, the clip is muted.
        {"keep the city audio but mute the rest", "gain =-60 except city.mp4"},
        {"make the traffic silent", "gain =-60 on street-traffic.mp4"},
        // A speed said as a fixed phrase or a factor alone is the clip's speed, no pace of the edit.
        {"slow the beach to half speed", "speed =0.5 on beach.mp4"},
        {"make the city 3x", "speed =3 on city.mp4"},
        // A shot, or a stretch of one, told by what happens or is seen in it: named back,
        // never done to the whole clip or the whole edit.
        {"delete the bits where the city gets dark", " | unread: delete the bits where the city gets dark"},
        {"take out the traffic where the bus goes by", " | unread: take out the traffic where the bus goes by"},
        {"cut the moments when the camera shakes", " | unread: cut the moments when the camera shakes"},
        {"make the part with the seagulls slow motion", " | unread: make the part with the seagulls slow motion"},
        {"give the shot of the mountains a warm look", " | unread: give the shot of the mountains a warm look"},
        {"speed up the clouds", " | unread: speed up the clouds"},
        {"slow down the whole thing", "pace calm"},
        {"take out the talk when she stops speaking", " | unread: take out the talk when she stops speaking"},
        {"make the city darker when the bus passes", " | unread: make the city darker when the bus passes"},
        {"make the beach black and white when you can", "look Mono on beach.mp4"},
        // A place or a speech said that way is no such description.
        {"put a title saying Hi when the city clip is on", "title Hi at 0:09"},
        {"make the clip of the beach brighter", "exposure +0.5 on beach.mp4"},
        // Shorter or longer said first and how much after is one length, nothing named back.
        {"make the city longer, maybe 5 seconds", "length =5 on city.mp4"},
        {"@beach make it a bit shorter, like 2 seconds", "length =2 on beach.mp4"},
        // "Little" alone before a comparative is a small step too.
        {"make the traffic little slower", "speed =0.75 a bit on street-traffic.mp4"},
        {"turn the beach little down", "gain -3 a bit on beach.mp4"},
        // A thing in the picture replaced by another is named back, its words no look.
        {"replace the clouds in the city with a sunset", " | unread: replace the clouds in the city with a sunset"},
        {"swap the bus in the traffic for a tram", " | unread: swap the bus in the traffic for a tram"},
        // The one still of the edit, named by its kind.
        {"delete the still", "remove on photo.png"},
        // A shot judged as a whole is taken out; judged by its look, it is not.
        {"the still is no good", "remove on photo.png"},
        {"@beach is bad", "remove on beach.mp4"},
        {"make the pic black and white", "look Mono on photo.png"},
        // A colour said of a thing in the picture is named back, no look put on every shot;
        // said of the picture or the edit it is a look.
        {"make the sea bluer", " | unread: make the sea bluer"},
        {"make the river more blue", " | unread: make the river more blue"},
        {"make the whole thing cooler", "warmth -20"},
        {"make the colours warmer", "warmth +20"},
        // "Very" before a place only leans on it.
        {"move the city to the very start", "order start on city.mp4"},
        // The mood of a song asked for instead is the song's, never a pace of the edit.
        // The song going is none of those coming: of two, the other one.
        {"swap the song for something happier", "music swap short-groove-100bpm.wav on the music"},
        // A mark on the picture Local can't draw is named back whole.
        {"put my logo in the top right", " | unread: put my logo in the top right"},
        // A mending verb said of what the request said before mends that; no better edit of the
        // whole is read from it, and a thing no name holds is never the clip named before.
        {"the beach is too loud and the seagulls are too quiet, sort that out",
         "gain -6 on beach.mp4 | unread: the seagulls are too quiet"},
        {"the city is far too quiet, can you fix it", "gain +10 on city.mp4"},
        {"the talk clip is too quiet and the beach too loud, fix that", "gain +6 on talk.mp4; gain -6 on beach.mp4"},
        {"the engine noise is way too loud, please fix", " | unread: the engine noise is way too loud"},
        {"the horn is too loud, deal with it", " | unread: the horn is too loud; deal with it"},
        {"the drums are too quiet", " | unread: the drums are too quiet"},
        {"turn the crackle down a little", " | unread: turn the crackle down a little"},
        {"the city is too dark and the lamps too bright", "exposure +0.5 on city.mp4 | unread: the lamps too bright (Local changes the look of a whole shot, not of one part of its picture)"},
        {"make the ocean glow warmer", " | unread: make the ocean glow warmer (Local changes the look of a whole shot, not of one part of its picture)"},
        // A better edit asked of a part of it is named back; of the whole, in general words, it is one.
        {"clean up the audio", " | unread: clean up the audio"},
        {"fix the sound please", " | unread: fix the sound please"},
        {"polish it", "improve"},
        {"fix it", "improve"},
        // A manner said after the song's clause, or inside it, is the song's.
        {"make the beach black and white and lay the groove song under it, softly",
         "look Mono on beach.mp4; music add short-groove-100bpm.wav quiet on the music from 5 to 9"},
        {"put the summer song under the city clip, nice and low",
         "music add summer-song.wav quiet on the music from 9 to 13"},
        {"warm up the photo and gently put the groove song under it",
         "warmth +20 on photo.png; music add short-groove-100bpm.wav quiet on the music from 17 to 20"},
        // A shot told by having no sound is that shot, whatever word names it.
        {"make the video with no sound black and white", "look Mono on photo.png"},
        {"make the photo shorter", "length x0.75 on photo.png"},
        // A shot's length said as it is asks the other way; tightened, it is shorter.
        {"the beach drags, tighten it up", "length x0.75 on beach.mp4"},
        {"the photo is too short", "length x1.25 on photo.png"},
        // What a sound is heard against is not made louder with it.
        {"the talk is hard to hear over the traffic", "gain +6 on talk.mp4"},
        {"make the city the last clip", "order end on city.mp4 photo.png"},
        // A speed said as it is asks the other way.
        {"the city is too slow", "speed =1.25 a bit on city.mp4"},
        {"the talk plays too fast", "speed =0.75 a bit on talk.mp4"},
        // Shots left out by their place or kind are left out; something left out that nothing
        // names is named back, never changed with the rest.
        {"make everything black and white except the first shot", "look Mono except talk.mp4"},
        {"make it all warmer apart from the bride", " | unread: make it all warmer apart from the bride"},
        // A shot kept with no word that it alone stays takes nothing else out.
        {"keep the city and lose the rest", "keep on city.mp4"},
        {"make it black and white but keep the city", "look Mono except city.mp4"},
        // A shot of the edit put somewhere is moved, never copied; asked again, it is added again.
        {"put the city in the middle", "order after on city.mp4"},
        {"add the city again at the end", "add count 1 at the end on city.mp4"},
        // Seconds of black or silence are a pause put in, and seconds of something Local doesn't
        // make are no length; a level halved is 6 dB, never a length; the middle of an even count
        // of shots is no shot.
        {"add 3 seconds of black at the end", "gap =3 at the end"},
        {"put five seconds of silence after the city", "gap =5 after city.mp4"},
        {"add 3 seconds of fog at the end", " | unread: add 3 seconds of fog at the end"},
        {"cut the volume of the beach by half", "gain -6 on beach.mp4"},
        {"drop the volume on the city", "gain -6 on city.mp4"},
        // A share of the edit from one of its ends is that stretch of it.
        {"make the first half black and white", "look Mono on the range"},
        {"speed up the second half", "speed =2 on the range"},
        {"lay the groove song on the last two clips, softly",
         "music add short-groove-100bpm.wav quiet on the music from 13 to 20"},
        // A bound on the level asked keeps its step small; a clause after a length goes on with it.
        {"make the city louder, but not too loud", "gain +3 a bit on city.mp4"},
        {"make the photo 2 seconds and the beach 3 seconds", "length =2 on photo.png; length =3 on beach.mp4"},
        // A shot told by its place beside one told by its name: both are the ask's, and the place
        // words say which shot, never where it goes.
        {"take out the city and the last clip", "remove on city.mp4 photo.png"},
        {"make the second shot and the city darker", "exposure -0.5 on city.mp4 beach.mp4"},
        {"make the first clip and the last clip brighter", "exposure +0.5 on talk.mp4 photo.png"},
        // A shot told by its neighbour and said to be some way is that shot, never the neighbour.
        {"the one after the city is too bright", "exposure -0.5 on street-traffic.mp4"},
        {"the shot before the city is way too long", "length x0.75 on beach.mp4"},
        // Seconds added to a shot are its length; the adding is nothing more to name back.
        {"add 2 seconds to the city", "length +2 on city.mp4"},
        // A shot one would rather not have goes.
        {"we'd rather not have the photo", "remove on photo.png"},
        {"i would prefer not to see the city", "remove on city.mp4"},
        // A shot told by a neighbour that isn't there, or by "that one" with nothing said before
        // it, is asked back, no shot changing.
        {"make the clip before that one darker", " | unread: Nothing said before \u201cthat one\u201d names a shot: which shot is it?"},
        {"make everything after the dogs darker", " | unread: No shot's name says \u201cthe dogs\u201d: which shot is it?"},
        {"make the talk warmer and the shot before it brighter",
         "warmth +20 on talk.mp4 | unread: Nothing comes before talk: it is the first shot. Which shot is meant?"},
        // Captions left off a shot are on the others; how they look is named back, none added.
        {"add captions to everything except the beach",
         "captions on talk.mp4 city.mp4 street-traffic.mp4 photo.png"},
        {"make the subtitles bigger", " | unread: make the subtitles bigger"},
        // Words to take out of a shot, quoted, are no title and take no shot out.
        {"remove the word \"basically\" from the talk", " | unread: remove the word \"basically\" from the talk"},
        {"erase the text \"draft\" from the beach clip", " | unread: erase the text \"draft\" from the beach clip"},
        {"cut the line \"see you there\" out of the talk", " | unread: cut the line \"see you there\" out of the talk"},
        // A mention typed with its file's extension is that file, the dot no sentence's end.
        {"put @photo.png at the start", "order start on photo.png"},
        // A song asked for by its kind, or by a word of its name said as an amount of it.
        {"put some funk under it",
         " | unread: No song in your Media is called anything like funk, and Local tells what plays a song only by its name: should it be @short-groove-100bpm or @summer-song?"},
        {"add some groove behind the video", "music add short-groove-100bpm.wav on the music"},
        {"i want something upbeat for the music", "music swap short-groove-100bpm.wav on the music"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A longer song asked for is the longest library song that outlasts the one under the edit,
// swapped in for it; with none longer, that is named back, and no length of the edit is asked.
TEST(AskReader, ALongerSongIsTheLongestSongThatOutlastsTheOneLaid) {
    Edit e;
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 8, true);
    const MediaAsset tune = e.media("tune.wav", MediaKind::audio, 12);
    e.media("waltz.wav", MediaKind::audio, 30);
    e.media("march.wav", MediaKind::audio, 48);
    e.shot(beach, 0, 8, std::nullopt, 0, e.a1);
    e.shot(beach, 8, 8, std::nullopt, 0, e.a1);
    const Clip laid = e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = 0, .duration = 12});
    const auto described = [&](const Project& p, const char* request) {
        return AskReader::describe(AskReader::read(request, {p, {}}), p);
    };
    // It plays from where the song there starts on to the edit's end, however the request says
    // the song runs out.
    for (const char* request : {"the song is too short, pick a longer song", "pick a longer song",
                                "swap the music for a longer track", "can you use a longer song instead",
                                "the music runs out, use a longer track", "use a longer one",
                                "Could you use a longer tune?", "the track stops too early, swap it for a longer one"})
        EXPECT_EQ(described(e.p, request), "music swap march.wav on the music from 0 to 16") << request;
    Project longest = e.p;
    longest.clips.mutateWhere([&](const Clip& c) { return c.id == laid.id; },
                              [&](Clip& c) { c.assetID = longest.assets.back().id; });
    EXPECT_EQ(described(longest, "pick a longer song"),
              " | unread: find a song in the library longer than the one playing");
}

// With no song under the edit, a song laid on a shot plays under it, and one started at a shot
// or a time plays from there to the end; past the last shot there is nothing to play under, so
// it is named back. With a song under the edit, where it starts is a move, named back.
// A teaser of a long edit is as long as a teaser runs, not half the edit.
TEST(AskReader, ATeaserOfALongEditIsTeaserLength) {
    Library lib;
    const MediaAsset trip = lib.media("trip.mp4", MediaKind::video, 300, true);
    lib.shot(trip, 20, 160, std::nullopt, 0, lib.a1);
    for (const char* request : {"make a short teaser", "make a trailer", "make a short version of this"})
        EXPECT_EQ(lib.described(request), "new cut made; length =30") << request;
    EXPECT_EQ(lib.described("make a 60 second trailer"), "new cut made; length =60");
}

TEST(AskReader, ASongIsLaidWhereTheRequestPutsItAmongTheShots) {
    Edit e;
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 6, true);
    const MediaAsset city = e.media("city.mp4", MediaKind::video, 6, true);
    const MediaAsset photo = e.media("photo.png", MediaKind::image, 0);
    e.media("short-groove-100bpm.wav", MediaKind::audio, 30);
    e.media("summer-song.wav", MediaKind::audio, 60);
    e.shot(beach, 0, 5, std::nullopt, 0, e.a1);
    e.shot(city, 5, 4, std::nullopt, 0, e.a1);
    e.shot(photo, 9, 3);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"put the groove song on the city", "music add short-groove-100bpm.wav on the music from 5 to 9"},
        {"add music to the beach clip", "music add on the music from 0 to 5"},
        {"start the music at the photo", "music add on the music from 9 to 12"},
        {"let some music kick in at 3 seconds", "music add on the music from 3 to 12"},
        {"begin the groove song from the city", "music add short-groove-100bpm.wav on the music from 5 to 12"},
        {"add the groove song after the photo", " | unread: add the groove song after the photo (the edit ends there)"},
        {"play some music after the last shot", " | unread: play some music after the last shot (the edit ends there)"},
        {"add the groove song after the beach", "music add short-groove-100bpm.wav on the music from 5 to 12"},
        // Everywhere but shots at one end is the rest of the edit; around a shot in the middle
        // the song is named back whole, never laid under the shot it was to stay off.
        {"put the groove song everywhere except the photo", "music add short-groove-100bpm.wav on the music from 0 to 9"},
        {"add the groove song but not under the beach", "music add short-groove-100bpm.wav on the music from 5 to 12"},
        {"add the groove song but not under the city",
         " | unread: add the groove song not under the city (the rest of the edit is no one stretch)"},
        {"end with the groove song", " | unread: end with the groove song"},
        // One song lies under the edit: a second is named back.
        {"use the groove song and the summer song",
         "music add short-groove-100bpm.wav on the music | unread: lay summer-song.wav too (one song lies under the edit at "
         "a time)"},
        {"play the groove song from the start and the summer song from the city",
         "music add short-groove-100bpm.wav on the music | unread: the summer song from the city (one song lies under the "
         "edit at a time)"},
        // After a song, a fade said of the picture is the picture's.
        {"add the groove song and fade the video out at the end", "music add short-groove-100bpm.wav on the music; fade out"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
    const Library withSong;
    // The song under the edit, asked to start at a shot, is that song moved there.
    EXPECT_EQ(withSong.described("start the music at the photo"), "music add summer-song.wav whole on the music from 17 to 20");
}

// With a song under the first shot, a song laid under the end or the start of the edit lies
// under that stretch, at most a third of the edit, meeting it at a cut; the song there said to
// belong at the other end is moved there; another song under the whole edit lies under all of
// it. A shot named, "at the end" (a moment) and a fade keep their own readings.
TEST(AskReader, ASongUnderAnEndOfTheEditLiesUnderThatStretch) {
    Edit e;
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 6, true);
    const MediaAsset city = e.media("city.mp4", MediaKind::video, 6, true);
    const MediaAsset photo = e.media("photo.png", MediaKind::image, 0);
    const MediaAsset groove = e.media("short-groove-100bpm.wav", MediaKind::audio, 30);
    e.media("summer-song.wav", MediaKind::audio, 60);
    e.shot(beach, 0, 5, std::nullopt, 0, e.a1);
    e.shot(city, 5, 4, std::nullopt, 0, e.a1);
    e.shot(photo, 9, 3);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = groove.id, .start = 0, .duration = 5});
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"put the summer song under the end of the video", "music add summer-song.wav on the music from 9 to 12"},
        {"play the summer song over the last part", "music add summer-song.wav on the music from 9 to 12"},
        {"use the summer song for the closing bit of it", "music add summer-song.wav on the music from 9 to 12"},
        {"I'd like the summer song during the very end", "music add summer-song.wav on the music from 9 to 12"},
        {"play the summer song over the first part", "music add summer-song.wav on the music from 0 to 5"},
        {"the summer song under the opening please", "music add summer-song.wav on the music from 0 to 5"},
        {"the groove song should be under the ending, not the start",
         "music add short-groove-100bpm.wav on the music from 9 to 12"},
        {"the groove belongs under the end instead of the beginning",
         "music add short-groove-100bpm.wav on the music from 9 to 12"},
        {"move the groove song to under the last part rather than the opening",
         "music add short-groove-100bpm.wav on the music from 9 to 12"},
        {"put the summer song under the whole video", "music add summer-song.wav on the music from 0 to 12"},
        {"play the summer song from start to finish", "music add summer-song.wav on the music from 0 to 12"},
        // Not a stretch at an end of the edit.
        {"put the summer song under the city", "music add summer-song.wav on the music from 5 to 9"},
        {"fade the music out at the end", "music fade out on the music"},
        {"lower the music for the whole video", "music level -6 on the music"},
        {"start the groove song at the very beginning instead", "music add short-groove-100bpm.wav on the music from 0 to 12"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// A name of several words said loosely ("grandpa joes speech", "teh harbour", "the first
// dances clip") names its file; praise said of someone ("my best friend") asks no better
// edit; a song laid "at the start" plays there for its own length; "lower it when someone
// talks" is what laying a song does already; words that stand for several clips are named
// back once.
TEST(AskReader, NamesSaidLooselyAndWhatASongDoesAnywayReadAsMeant) {
    Edit e;
    const MediaAsset dance = e.media("first-dance.mp4", MediaKind::video, 6, true);
    const MediaAsset speech = e.media("grandpa-joe-speech.mp4", MediaKind::video, 6, true);
    const MediaAsset party = e.media("new-year-party.mp4", MediaKind::video, 6, true);
    const MediaAsset harbour = e.media("old-harbour.mp4", MediaKind::video, 6, true);
    e.media("slow-waltz.wav", MediaKind::audio, 12);
    e.shot(dance, 0, 5, std::nullopt, 0, e.a1);
    e.shot(speech, 5, 5, std::nullopt, 0, e.a1);
    e.shot(party, 10, 5, std::nullopt, 0, e.a1);
    e.shot(harbour, 15, 5, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"turn grandpa joes speech up", "gain +6 on grandpa-joe-speech.mp4"},
        {"make the new year's party a bit darker", "exposure -0.25 a bit on new-year-party.mp4"},
        {"make the first dances clip brighter", "exposure +0.5 on first-dance.mp4"},
        {"warm up teh harbour pls", "warmth +20 on old-harbour.mp4"},
        {"turn the old harbour's sound down", "gain -6 on old-harbour.mp4"},
        {"make the best video you can", "improve"},
        {"turn my best friend's voice up", "gain voices +6"},
        {"play the slow waltz right at the start", "music add slow-waltz.wav on the music from 0 to 12"},
        {"add the slow waltz at the beginning", "music add slow-waltz.wav on the music from 0 to 12"},
        {"play the slow waltz from the start", "music add slow-waltz.wav on the music"},
        {"add the slow waltz and lower it when someone speaks", "music add slow-waltz.wav on the music"},
        {"put the slow waltz on, turn it down while they talk", "music add slow-waltz.wav on the music"},
        {"put the words Well done over the last clip", "title Well done at 0:15"},
        {"blur the people talking", " | unread: blur the people talking"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}, nullptr, {speech.id, party.id}}), e.p), r.asks)
            << r.request;
}

// "There", "on it", "under that one", "for that part": a place that points back is the shot
// the clause before named, so a song (or a title) goes there alone. With no shot named before,
// "there" can't be told and is named back, never laid under the whole edit; "it" after a
// change of the whole edit is the edit.
TEST(AskReader, APlaceThatPointsBackIsTheShotTheClauseBeforeNamed) {
    Edit e;
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 6, true);
    const MediaAsset city = e.media("city.mp4", MediaKind::video, 6, true);
    const MediaAsset photo = e.media("photo.png", MediaKind::image, 0);
    e.media("short-groove-100bpm.wav", MediaKind::audio, 30);
    e.shot(beach, 0, 5, std::nullopt, 0, e.a1);
    e.shot(city, 5, 4, std::nullopt, 0, e.a1);
    e.shot(photo, 9, 3);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"mute the beach and put the groove song under it",
         "gain =-60 on beach.mp4; music add short-groove-100bpm.wav on the music from 0 to 5"},
        {"brighten the city clip and lay the groove song there",
         "exposure +0.5 on city.mp4; music add short-groove-100bpm.wav on the music from 5 to 9"},
        {"brighten the photo and play some music over that one",
         "exposure +0.5 on photo.png; music add on the music from 9 to 12"},
        {"turn the city down and add some music for that part",
         "gain -6 on city.mp4; music add on the music from 5 to 9"},
        {"take the sound off the beach and give it the groove song instead",
         "gain =-60 on beach.mp4; music swap short-groove-100bpm.wav on the music from 0 to 5"},
        {"darken the city and put a title saying Downtown on there",
         "exposure -0.5 on city.mp4; title Downtown at 0:05"},
        {"darken the city and put a title saying Hi there on it", "exposure -0.5 on city.mp4; title Hi there at 0:05"},
        // Nothing named before: "there" is nowhere Local can tell.
        {"add the groove song there",
         " | unread: add the groove song there (no shot was named before to say where there is)"},
        {"put some music in there", " | unread: put some music in there (no shot was named before to say where in there is)"},
        // "It" of the whole edit is the edit.
        {"make it brighter and put the groove song under it",
         "exposure +0.5; music add short-groove-100bpm.wav on the music"},
        // A song asked with no place word stays under the whole edit.
        {"make the beach warmer and add the groove song",
         "warmth +20 on beach.mp4; music add short-groove-100bpm.wav on the music"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// "The middle shot" of an odd count of shots is the one in the middle; of an even count there
// is none, and what is asked of it is named back, never done to the whole edit.
// A stretch of the edit wanted alone ("I just want the first 8 seconds", however the "just" is
// put) is kept; "just" beside a change keeps nothing; half a unit is half of it, never half
// the edit (which here lasts 20 s).
TEST(AskReader, AStretchWantedAloneIsKeptAndHalfAMinuteIsThirtySeconds) {
    const Library lib;
    struct Row {
        const char* request;
        Ask::What what;
        std::pair<double, double> span;
    };
    for (const Row& row : std::vector<Row>{
             {"I just want the first 8 seconds", Ask::What::keep, {0, 8}},
             {"just the first 12 seconds", Ask::What::keep, {0, 12}},
             {"just give me the last 5 seconds", Ask::What::keep, {15, 20}},
             {"only keep the first 6 seconds", Ask::What::keep, {0, 6}},
             {"just make the first 8 seconds black and white", Ask::What::look, {0, 8}},
             {"make the first half minute black and white", Ask::What::look, {0, 20}},
             {"make the first half black and white", Ask::What::look, {0, 10}},
             {"just trim the first 5 seconds", Ask::What::remove, {0, 5}},
             // Said to be all that is wanted, before or after the stretch.
             {"the first 12 seconds is all I want", Ask::What::keep, {0, 12}},
             {"all I need is the first half minute", Ask::What::keep, {0, 20}},
             {"honestly the first 8 seconds are all we need", Ask::What::keep, {0, 8}},
             {"the last 5 seconds is all I really want", Ask::What::keep, {15, 20}},
         }) {
        SCOPED_TRACE(row.request);
        const Asks asks = lib.read(row.request);
        ASSERT_EQ(asks.asks.size(), 1u) << AskReader::describe(asks, lib.p);
        EXPECT_EQ(asks.asks[0].what, row.what) << AskReader::describe(asks, lib.p);
        ASSERT_TRUE(asks.asks[0].target.span) << AskReader::describe(asks, lib.p);
        EXPECT_NEAR(asks.asks[0].target.span->first, row.span.first, 1e-9);
        EXPECT_NEAR(asks.asks[0].target.span->second, row.span.second, 1e-9);
    }
    EXPECT_EQ(lib.described("I just want the beach brighter"), "exposure +0.5 on beach.mp4");
    EXPECT_EQ(lib.described("only keep the city"), "keep on city.mp4");
    // All that is wanted, said of no stretch of the edit, keeps nothing.
    EXPECT_EQ(lib.described("all I want is the beach brighter"), "exposure +0.5 on beach.mp4");
}

// A shot told by what it shows or what happens in it, in other words than its name's: a word of
// the name said with an ending before a word for a stretch ("the cheering bits"), and someone
// asking, when what they ask tells no one apart, the one talker whose file is named for a question.
TEST(AskReader, AShotToldByWhatHappensInItIsTheOneWhoseNameSaysSo) {
    local_test::Edit e;
    const MediaAsset intro = e.media("beekeeper-intro.mp4", MediaKind::video, 8, true);
    const MediaAsset question = e.media("visitor-question.mp4", MediaKind::video, 5, true);
    const MediaAsset kid = e.media("kid-bee-suit.mp4", MediaKind::video, 5, true);
    const MediaAsset cheer = e.media("spectator-cheer.mp4", MediaKind::video, 5, true);
    const MediaAsset drip = e.media("honey-drip.mp4", MediaKind::video, 4, true);
    double at = 0;
    for (const MediaAsset* a : {&intro, &question, &kid, &cheer, &drip}) {
        e.shot(*a, at, 4);
        at += 4;
    }
    const AskReader::Context unheard{e.p, {}, nullptr, {intro.id, question.id, kid.id}};
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& row : std::vector<Row>{
             {"I can hardly hear the woman asking if bees sting, make her louder", "gain +10 on visitor-question.mp4"},
             {"cut the guy who asks about the smoke", "remove on visitor-question.mp4"},
             {"remove the cheering bits", "remove on spectator-cheer.mp4"},
             {"slow down the cheering moments", "speed =0.5 on spectator-cheer.mp4"},
             {"make the dripping section brighter", "exposure +0.5 on honey-drip.mp4"},
             // Talking, not asking: nothing in a name tells the talkers apart.
             {"mute the woman talking about bees", " | unread: Which one: @beekeeper-intro, @visitor-question or @kid-bee-suit?"},
         }) {
        EXPECT_EQ(AskReader::describe(AskReader::read(row.request, unheard), e.p), row.asks) << row.request;
    }
    // What is heard tells first: the kid who asks it is the one asking, whatever the names say.
    AskReader::Context heard = unheard;
    heard.heard = {{kid.id, "Do bees sting? I was a bit scared of them."}, {question.id, "How much honey do you get?"}};
    EXPECT_EQ(AskReader::describe(AskReader::read("make the girl asking if bees sting louder", heard), e.p),
              "gain +6 on kid-bee-suit.mp4");
}

// One word of a shot's name said last, after a word or two saying what it is ("the dinosaur
// roar" for trex-roar), names that shot when no other name holds those words; a word of
// another shot's name before it, a place in the edit, or a second file of that word, names none.
TEST(AskReader, ANameWordSaidAfterWhatItIsNamesItsShot) {
    local_test::Edit e;
    const MediaAsset guide = e.media("guide-intro.mp4", MediaKind::video, 6, true);
    const MediaAsset roar = e.media("trex-roar.mp4", MediaKind::video, 5, true);
    const MediaAsset kid = e.media("kid-question.mp4", MediaKind::video, 5, true);
    const MediaAsset amber = e.media("amber-closeup.mp4", MediaKind::video, 4, true);
    const MediaAsset shop = e.media("gift-shop.mp4", MediaKind::video, 4, true);
    double at = 0;
    for (const MediaAsset* a : {&guide, &roar, &kid, &amber, &shop}) {
        e.shot(*a, at, 4);
        at += 4;
    }
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& row : std::vector<Row>{
             {"turn down the dinosaur roar, it's deafening", "gain -10 on trex-roar.mp4"},
             {"mute the loud scary roar", "gain =-60 on trex-roar.mp4"},
             {"take out that dinosaur roar", "remove on trex-roar.mp4"},
             {"make the golden amber brighter", "exposure +0.5 on amber-closeup.mp4"},
             // Not a word saying what it is: a word of another name, a place, a kind.
             {"turn down the gift roar", ""},
             {"turn down the first roar", ""},
         }) {
        const std::string got = AskReader::describe(AskReader::read(row.request, {e.p, {}}), e.p);
        if (*row.asks) EXPECT_EQ(got, row.asks) << row.request;
        else EXPECT_EQ(got.find("trex-roar"), std::string::npos) << row.request << ": " << got;
    }
    // Two files of that word: which one is never guessed.
    const MediaAsset lion = e.media("lion-roar.mp4", MediaKind::video, 4, true);
    e.shot(lion, at, 4);
    const std::string two = AskReader::describe(AskReader::read("turn down the dinosaur roar", {e.p, {}}), e.p);
    EXPECT_EQ(two.find("on trex-roar"), std::string::npos) << two;
    EXPECT_EQ(two.find("on lion-roar"), std::string::npos) << two;
}

TEST(AskReader, TheMiddleShotIsTheOneInTheMiddleOrNamedBack) {
    Edit e;
    const MediaAsset a = e.media("a.mp4", MediaKind::video, 6, true);
    const MediaAsset b = e.media("b.mp4", MediaKind::video, 6, true);
    const MediaAsset c = e.media("c.mp4", MediaKind::video, 6, true);
    const MediaAsset d = e.media("d.mp4", MediaKind::video, 6, true);
    e.shot(a, 0, 4);
    e.shot(b, 4, 4);
    e.shot(c, 8, 4);
    EXPECT_EQ(AskReader::describe(AskReader::read("slow down the middle shot", {e.p, {}}), e.p), "speed =0.5 on b.mp4");
    e.shot(d, 12, 4);
    EXPECT_EQ(AskReader::describe(AskReader::read("slow down the middle shot", {e.p, {}}), e.p),
              " | unread: slow down the middle shot (no one shot is in the middle)");
    EXPECT_EQ(AskReader::describe(AskReader::read("make the middle clip black and white", {e.p, {}}), e.p),
              " | unread: make the middle clip black and white (no one shot is in the middle)");
}

// A name made of two words run together ("skatepark") is named by its first part before a
// kind noun, and by its last part, the thing it is a kind of ("the park clip"); a part too
// short, or the first part with no kind noun, names no shot, and the request is named back.
TEST(AskReader, AShotIsNamedByTheFirstPartOfANameMadeOfTwo) {
    Edit e;
    const MediaAsset skate = e.media("skatepark.mp4", MediaKind::video, 6, true);
    const MediaAsset falls = e.media("waterfall.mp4", MediaKind::video, 6, true);
    const MediaAsset sun = e.media("sunflower.png", MediaKind::image, 0);
    e.shot(skate, 0, 4);
    e.shot(falls, 4, 4);
    e.shot(sun, 8, 3);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"slow the skate clip down to half speed", "speed =0.5 on skatepark.mp4"},
        {"make the water shot black and white", "look Mono on waterfall.mp4"},
        {"make the sunflower photo warmer", "warmth +20 on sunflower.png"},
        {"make the park clip black and white", "look Mono on skatepark.mp4"},
        {"make the sun shot warmer", " | unread: make the sun shot warmer"},
        {"make the water warmer", " | unread: make the water warmer"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// "The one with no sound" says there is one: with two silent shots it is named back with
// both, while "the ones" and "the clips" with no sound are every one of them.
// A photo has no sound by nature: "the clip with no sound" is the one movie without it;
// "the one with no sound" could be either, and is named back.
TEST(AskReader, TheOneShotWithNoSoundIsTheMovieWithoutItOrNamedBack) {
    Edit e;
    const MediaAsset band = e.media("band.mp4", MediaKind::video, 6, true);
    const MediaAsset stills = e.media("stills.png", MediaKind::image, 0);
    const MediaAsset drone = e.media("drone.mp4", MediaKind::video, 6, false);
    e.shot(band, 0, 4);
    e.shot(stills, 4, 3);
    e.shot(drone, 7, 4);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make the one with no sound half as long",
         " | unread: make the one with no sound half as long (2 shots have no sound: stills and drone)"},
        {"make the video with no sound twice as long", "length x2 on drone.mp4"},
        {"make the clip without audio black and white", "look Mono on drone.mp4"},
        {"the silent clip is too dark", "exposure +0.5 on drone.mp4"},
        {"make the ones with no sound black and white", "look Mono on stills.png drone.mp4"},
        {"delete the silent clips", "remove on stills.png drone.mp4"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// A library that names its files without their extensions: the file's name typed
// whole, extension and all, names that file and no other.
TEST(AskReader, AFileNameTypedWithItsExtensionNamesThatFile) {
    local_test::Edit e;
    const auto named = [&](const char* name, const char* file, MediaKind kind, double length) {
        MediaAsset a = planning_test::asset(name, kind, length, kind == MediaKind::video);
        a.path = std::string("/media/") + file;
        e.p.assets.push_back(a);
        return a;
    };
    const MediaAsset beach = named("beach", "beach.mp4", MediaKind::video, 6);
    named("city", "city.mp4", MediaKind::video, 6);
    named("song", "song.wav", MediaKind::audio, 60);
    named("short-groove-100bpm", "short-groove-100bpm.wav", MediaKind::audio, 30);
    e.shot(beach, 0, 4, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"play song.wav over everything", "music add song on the music"},
        {"put Song.wav under the video", "music add song on the music"},
        {"use short-groove-100bpm.wav as the music", "music add short-groove-100bpm on the music"},
        {"make beach.mp4 black and white", "look Mono on beach"},
        {"make city.mp4 warmer", "warmth +20 on city"},
        // A name without its extension, its words typed apart, names it too.
        {"use short groove 100bpm as the music", "music add short-groove-100bpm on the music"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

TEST(AskReader, AWordInsideAnotherWordIsNeverRead) {
    const Library lib;
    // Each trap holds a listed word inside a longer one, or a listed word in
    // a phrase that means something else.
    struct Trap {
        const char* request;
        Ask::What absent;
    };
    const std::vector<Trap> traps{
        {"make the music slower", Ask::What::music},           // "lower" in "slower"
        {"make the music slower", Ask::What::pace},            // nor the edit's pace
        {"make the flowers pop to the music", Ask::What::music},  // "lower" in "flowers"
        {"can you put subtitles on it", Ask::What::title},     // "title" in "subtitles"
        {"add subtitles", Ask::What::title},
        {"make it more upbeat", Ask::What::music},             // "beat" in "upbeat"
        {"make it more upbeat", Ask::What::improve},
        {"make every shot black and white, almost like film noir", Ask::What::newCut},  // "most" in "almost"
        {"make every shot black and white for social media", Ask::What::newCut},      // "media" alone
        {"add a lower third saying Hello over the music", Ask::What::music},  // a place, not music
        {"make the shots warmer", Ask::What::pace},  // "warm" is no pace
        {"duplicate the city clip", Ask::What::improve},  // no repeats to take out
        {"drop the first shot", Ask::What::order},    // "first shot" is no move without a verb of moving
        {"make the first shot black and white", Ask::What::order},  // the shot named by its place stays there
        {"remove the audio from the traffic clip", Ask::What::remove},  // the picture stays
        {"bring the city shot up to the front", Ask::What::gain},  // "up" moves it, no louder
        {"slow it down by half", Ask::What::length},  // half the speed, not half the length
        {"add some text to the video", Ask::What::add},  // no shot to add
        {"make the colours pop", Ask::What::improve},
        {"make a short video", Ask::What::music},  // "short" alone names no "short groove" song
        {"make the sound of the beach softer", Ask::What::look},  // soft is its level here
        {"the beach looks bad, fix it", Ask::What::remove},       // an opinion takes nothing out
        {"the photo is lovely, keep it", Ask::What::keep},        // kept in, not kept alone
        {"make it warmer but keep the talk", Ask::What::keep},
    };
    for (const Trap& t : traps) EXPECT_FALSE(lib.read(t.request).first(t.absent)) << t.request;
    // The slower music is named back rather than dropped.
    const Asks slower = lib.read("make the music slower");
    ASSERT_EQ(slower.unread.size(), 1u);
    EXPECT_EQ(slower.unread.front(), "make the music slower");
}

// A clip described by what is heard in it is named as its name would name
// it, whatever the verb; with nothing heard, the words are named back.
TEST(AskReader, AClipDescribedByTheTalkingInItNamesTheClipsWordsWereHeardIn) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"remove the guy talking", "remove on talk.mp4"},
        {"get rid of the person who is talking", "remove on talk.mp4"},
        {"make the talking guy black and white", "look Mono on talk.mp4"},
        {"mute everything except the woman speaking", "gain =-60 except talk.mp4"},
        {"speed up the interview shot", "speed =2 on talk.mp4"},
        {"move the clip where he talks to the end", "order end on talk.mp4"},
    };
    const std::set<Uuid> heard{lib.talk.id};
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {lib.p, {}, nullptr, heard}), lib.p), r.asks)
            << r.request;
    // Words heard in two clips of the edit: the description names both.
    const std::set<Uuid> two{lib.talk.id, lib.city.id};
    EXPECT_EQ(AskReader::describe(AskReader::read("remove the people talking", {lib.p, {}, nullptr, two}), lib.p),
              "remove on talk.mp4 city.mp4");
    // Said as it is typed, with its g dropped, and as when something shows.
    EXPECT_EQ(AskReader::describe(AskReader::read("turn up the guy talkin a bit", {lib.p, {}, nullptr, heard}), lib.p),
              "gain +3 a bit on talk.mp4");
    EXPECT_EQ(AskReader::describe(AskReader::read("write Hi on screen while she's talking", {lib.p, {}, nullptr, heard}),
                                  lib.p),
              "title Hi at the start");
    // Nobody heard yet: nothing is guessed.
    EXPECT_TRUE(lib.read("remove the guy talking").first(Ask::What::remove) == nullptr);
    // The voices themselves, louder, stay the voices of whichever clips talk.
    EXPECT_EQ(AskReader::describe(AskReader::read("make the talking louder", {lib.p, {}, nullptr, heard}), lib.p),
              "gain voices +6");
}

// Two clips talk: what someone is said to talk about tells which, by the words heard in
// each; words neither says leave the description naming both, as it does without them.
TEST(AskReader, ATalkerToldByWhatTheyTalkAboutIsTheOneWhoSaysIt) {
    const Library lib;
    AskReader::Context context{lib.p, {}, nullptr, {lib.talk.id, lib.city.id}};
    context.heard = {{lib.talk.id, "I bought this car in nineteen fifty seven and restored it myself. Lovely."},
                     {lib.city.id, "The lifts open at nine, and the snow up top is lovely."}};
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"remove the woman talking about her car", "remove on talk.mp4"},
        {"make the guy who talks about the lifts louder", "gain +6 on city.mp4"},
        {"turn up the man talking about the lift a bit", "gain +3 a bit on city.mp4"},
        {"turn down the guy who talks about opening the lifts", "gain -6 on city.mp4"},
        {"make the woman talking about what she restores black and white", "look Mono on talk.mp4"},
        {"make the person speaking about restoring cars black and white", "look Mono on talk.mp4"},
        {"move the woman talking about the snow to the end", "order end on city.mp4"},
        // Asking or explaining about something is talking about it; a talker told so is one
        // item of a swap.
        {"swap the beach and the lady asking about her car", "order swap on beach.mp4 talk.mp4"},
        {"swap the man who asks about the lifts and the beach", "order swap on city.mp4 beach.mp4"},
        {"put the one talking about the snow first", "order start on city.mp4"},
        {"mute the guy explaining about the lifts", "gain =-60 on city.mp4"},
        // What someone asks is what they talk about.
        {"I can hardly hear the woman asking if the lifts open early, make her louder", "gain +10 on city.mp4"},
        {"mute the man who asks whether the car was restored", "gain =-60 on talk.mp4"},
        // What the topic holds is never read as an ask of its own ("dark", "music").
        {"remove the guy talking about the dark cars", "remove on talk.mp4"},
        // Said by nobody: both talkers, as "the people talking" names them.
        {"remove the people talking about the weather", "remove on talk.mp4 city.mp4"},
        // Both say it: both, never one picked.
        {"remove the people talking about lovely things", "remove on talk.mp4 city.mp4"},
        // One person said of the two who say it: which one is asked back.
        {"remove the woman talking about lovely things", " | unread: Which one: @talk or @city?"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, context), lib.p), r.asks) << r.request;
    // Nothing heard in either: the topic tells nothing, nothing is guessed.
    AskReader::Context unheard{lib.p, {}, nullptr, {lib.talk.id, lib.city.id}};
    EXPECT_EQ(AskReader::describe(AskReader::read("remove the woman talking about her car", unheard), lib.p),
              " | unread: Which one: @talk or @city?");
}

// A title or name strap for one person, when two clips talk: on the one whose words hold what
// they are said to talk about; with nothing that tells which, asked back and nothing placed.
// The words to write say nothing of whom they are for; "the people talking" are both.
TEST(AskReader, ATitleForOneOfSeveralTalkersGoesOnTheirShotOrIsAskedBack) {
    const Library lib;
    AskReader::Context context{lib.p, {}, nullptr, {lib.talk.id, lib.city.id}};
    context.heard = {{lib.talk.id, "I bought this car in nineteen fifty seven and restored it myself. Lovely."},
                     {lib.city.id, "The lifts open at nine, and the snow up top is lovely."}};
    const AskReader::Context unheard{lib.p, {}, nullptr, {lib.talk.id, lib.city.id}};
    const std::string which = " | unread: Which one: @talk or @city?";
    struct Row {
        const char* request;
        bool topicsHeard;
        std::string asks;
    };
    const std::vector<Row> rows{
        {"put a lower third on the guy who talks about the lifts: Sam Reed", true, "title lower third Sam Reed at 0:09"},
        {"lower third on the woman talking about her car: \"Margaret Hale - 1957 roadster\"", false, which},
        {"lower third on the woman talking about lovely things: Margaret", true, which},
        {"put a lower third on the guy talking saying Tom Hale", false, which},
        {"name the woman talking on screen: Ana", false, which},
        {"put a name strap on the man speaking: \"They call me Tom\"", false, which},
        {"put a title over the people talking: Interviews", false, "title Interviews at the start"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, r.topicsHeard ? context : unheard), lib.p), r.asks)
            << r.request;
    // Placed over both talkers, the title goes over each.
    const Asks both = AskReader::read("put a title over the people talking: Interviews", unheard);
    ASSERT_EQ(both.asks.size(), 1u);
    ASSERT_TRUE(both.asks.front().place);
    EXPECT_EQ(both.asks.front().place->clips.size(), 2u);
}

// A shot cut where someone starts or stops talking: the side the moment
// says, on the shot named (else the edit's first or last), whoever talks;
// the moment beside a change that is no trim reads no trim.
TEST(AskReader, AShotCutWhereTheTalkingStartsOrStopsIsASpeechEdge) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"cut the beach so it ends right when the kid stops talking", "speech edge end on beach.mp4"},
        {"make the talk clip end when the man is done talking", "speech edge end on talk.mp4"},
        {"start the city where she starts talking", "speech edge start on city.mp4"},
        {"trim the end after he finishes speaking", "speech edge end"},
        {"cut the beginning of the talk until she begins to speak", "speech edge start on talk.mp4"},
        {"the city should start at her first words", "speech edge start on city.mp4"},
        {"end the video right after his last word", "speech edge end"},
        {"cut the beach off when the talking stops", "speech edge end on beach.mp4"},
        {"trim the talk clip so it starts when grandpa starts speaking and make it black and white",
         "speech edge start on talk.mp4; look Mono on talk.mp4"},
        // A change made while someone talks is no trim.
        {"turn the music down when she starts talking", "music level -6 on the music"},
        {"make the city black and white when he stops talking", ""},
    };
    for (const Row& r : rows) {
        const std::string read = lib.described(r.request);
        if (std::string_view(r.asks).empty())
            EXPECT_EQ(read.find("speech edge"), std::string::npos) << r.request << ": " << read;
        else
            EXPECT_EQ(read, r.asks) << r.request;
    }
}

// Words someone is to say that the footage doesn't hold: named back whole,
// never written as a title nor read as the voice's level.
TEST(AskReader, WordsSomeoneIsMadeToSayAreNamedBackWhole) {
    const Library lib;
    for (const char* request : {"make him say \"subscribe to my channel\" at the end in his voice",
                                "make tom say \"see you on monday\" instead", "have my sister sing \"happy birthday\"",
                                "add \"thanks for coming\" in anna's voice", "get the dog to say \"woof\" at the end",
                                "have her say happy birthday at the start", "get the guy to read out the address",
                                "add a voiceover saying welcome to the lake", "let the presenter announce the winner",
                                "make it say thanks in my voice",
                                // Who speaks told by where they are, before or after a kind of shot.
                                "make the girl on the beach say see you soon at the end",
                                "have the man in the city clip sing a song",
                                "get the woman by the street traffic to shout hello"}) {
        const Asks asks = lib.read(request);
        EXPECT_TRUE(asks.asks.empty()) << request << ": " << AskReader::describe(asks, lib.p);
        ASSERT_EQ(asks.unread.size(), 1u) << request;
        EXPECT_EQ(asks.unread.front(), request);
    }
    // Text to show, and the voice there is made louder, are still read.
    EXPECT_EQ(lib.described("add a title saying Hello at the end"), "title Hello at the end");
    EXPECT_EQ(lib.described("make the title say \"open late\""), "title open late at the start");
    EXPECT_EQ(lib.described("make it say \"the end\" at the end"), "title the end at the end");
    EXPECT_EQ(lib.described("make him speak louder"), "gain voices +6");
    EXPECT_EQ(lib.described("make the city clip say \"Downtown\""), "title Downtown at 0:09");
    EXPECT_EQ(lib.described("make the title say Open Late"), "title Open Late at the start");
}

// Words to show asked with no title word are a title's words where nothing else can be meant:
// written with a capital or ending with "!" after a verb that puts something on the picture,
// with where they go said after them, or said as what the video says. A shot, a song or a file
// named so, words in lower case, and a moment told by what is said are no title.
TEST(AskReader, WordsToShowAskedWithNoTitleWordAreATitle) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"put Congratulations Jo! over the city", "title Congratulations Jo! at 0:09"},
        {"add Welcome to the lake over the first shot", "title Welcome to the lake at the start"},
        {"stick Race Day 2026 at the beginning please", "title Race Day 2026 at the start"},
        {"pls put HAPPY 40TH DAD at the end", "title HAPPY 40TH DAD at the end"},
        {"put Well Done Everyone over the last shot", "title Well Done Everyone at 0:17"},
        {"put happy birthday! on the beach", "title happy birthday! at 0:05"},
        {"can it say 'Day 3' at the top", "title top Day 3 at the start"},
        {"have it say See You Next Year at the end", "title See You Next Year at the end"},
        {"can the end say thanks for watching", "title thanks for watching at the end"},
        {"put Congratulations Jo! over the city and make the beach warmer",
         "title Congratulations Jo! at 0:09; warmth +20 on beach.mp4"},
        // Counter-rows.
        {"put the beach over the city", " | unread: put the beach over the city"},
        {"put music over it", "music add on the music"},
        {"put Beach at the end", "order end on beach.mp4"},
        {"add Summer Song at the end", "music add summer-song.wav on the music from 0 to 20"},
        // Words in small letters put over a place may be words to show: asked back, with how to say so.
        {"put congratulations over the city",
         " | unread: Should \u201ccongratulations\u201d be shown as words on the picture, as in: put "
         "\u201ccongratulations\u201d over the city (with the words in quotes)?"},
        // Two words or more in small letters that nothing else reads and no name holds: words to show.
        {"put happy retirement on the last shot", "title happy retirement at 0:17"},
        // A wish or a greeting is words to show, never a wish for a better edit.
        {"put good luck sam at the end", "title good luck sam at the end"},
        {"add great job everyone at the start", "title great job everyone at the start"},
        {"make it look good", "improve"},
        {"add see you next year at the end", "title see you next year at the end"},
        {"put thanks for watching on the end", "title thanks for watching at the end"},
        {"add 3 seconds of fog at the end", " | unread: add 3 seconds of fog at the end"},
        {"cut the bit where it says Hello", " | unread: cut the bit where it says hello"},
        {"make it say thanks in my voice", " | unread: make it say thanks in my voice"},
        {"put Sunset after the city", "add count 1 after city.mp4 on sunset.png"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A caption, a subtitle or text with words the user gives is those words shown as a title,
// low on the picture for a caption, a subtitle, a lower third or "at the bottom"; captions of
// what is said are asked without words of their own, or as what is said.
TEST(AskReader, WordsGivenForACaptionAreATitleLowOnThePicture) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"add a subtitle that says \"See you soon\" over the beach", "title caption See you soon at 0:05"},
        {"put a caption reading Downtown on the city clip", "title caption Downtown at 0:09"},
        {"add subtitles saying Happy holidays at the end", "title caption Happy holidays at the end"},
        {"caption the photo with 'Our street'", "title caption Our street at 0:17"},
        {"add text saying Welcome at the bottom", "title lower third Welcome at the start"},
        {"add text that says Welcome", "title Welcome at the start"},
        // Captions of what is said.
        {"add subtitles saying what they say", "captions"},
        {"put subtitles on the talk", "captions on talk.mp4"},
        {"add captions", "captions"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// What something does to how the picture looks, said with what does it in front ("the street
// lights make everything look so cold"), says how it looks now: the mending of that, never an
// ask to make it look so, and what does it names no shot ("street" of street-traffic).
TEST(AskReader, WhatMakesThePictureLookSoIsHowItLooksNow) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make it look warmer, the street lights make everything look so cold", "warmth +20"},
        {"the street lights make everything look so cold", "warmth +20"},
        {"brighten it please, the clouds made everything look too dark", "exposure +0.5"},
        {"make the beach brighter, the haze makes it look dark", "exposure +0.5 on beach.mp4"},
        {"warm it up because the street lights are making everyone look cold", "warmth +20"},
        // Asks, as typed: "make" with nobody in front, or after one thing.
        {"make everything look warmer", "warmth +20"},
        {"make the city look darker", "exposure -0.5 on city.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// "That says" before a title's words joins them to what is said of the title, and names no
// file whose name holds "says": the place said stays where the title goes.
TEST(AskReader, ThatSaysBeforeTheWordsNamesNoFileWithSaysInItsName) {
    Edit e;
    const MediaAsset street = e.media("street-outside-at-dawn.mp4", MediaKind::video, 6, false);
    const MediaAsset customer = e.media("customer-says-thank-you.mp4", MediaKind::video, 8, true);
    const MediaAsset window = e.media("shop-window-shows-bread.mp4", MediaKind::video, 5, false);
    e.shot(street, 0, 6, std::nullopt, 0, e.a1);
    e.shot(customer, 6, 8, std::nullopt, 0, e.a1);
    e.shot(window, 14, 5, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"add a title at the start that says \"Fresh Every Morning\"", "title Fresh Every Morning at the start"},
        {"put text at the beginning that says open daily", "title open daily at the start"},
        {"add a caption at the end that reads see you tomorrow", "title caption see you tomorrow at the end"},
        {"put a title that reads Opening Soon over the window", "title Opening Soon at 0:14"},
        // The shot named by its own words is still the place.
        {"add a title over the customer that says \"Regular since 1999\"", "title Regular since 1999 at 0:06"},
        {"make the customer says thank you clip brighter", "exposure +0.5 on customer-says-thank-you.mp4"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// Someone named on the picture, by a verb of naming or whose name it is, with the name after a
// colon, after "as" or in quotes: a name strap low over their shot. A title or the video named
// keeps its lettering; with no shot to tell who it is, it is named back.
TEST(AskReader, SomeoneNamedOnThePictureIsANameStrapOverTheirShot) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"name the talk on screen: Sam Lee", "title lower third Sam Lee at the start"},
        {"please label the beach: Ana Ruiz, lifeguard", "title lower third Ana Ruiz / lifeguard at 0:05"},
        {"put his name under him in the city clip: Sam Lee", "title lower third Sam Lee at 0:09"},
        {"his name in the city clip: Sam Lee", "title lower third Sam Lee at 0:09"},
        {"the lifeguard's name on the beach: Ana Ruiz", "title lower third Ana Ruiz at 0:05"},
        {"caption the beach as Ana Ruiz", "title lower third Ana Ruiz at 0:05"},
        {"introduce the city as Main Street", "title lower third Main Street at 0:09"},
        {"lower third on the city shot: \"Main Street - downtown\"", "title lower third Main Street - downtown at 0:09"},
        {"a lower third on the photo with his name: \"Sam Lee, host\"", "title lower third Sam Lee / host at 0:17"},
        // The name said right after the words that say it is a name.
        {"put the name Sam Lee under the guy in the city clip", "title lower third Sam Lee at 0:09"},
        {"show her name, Ana Ruiz, on the beach", "title lower third Ana Ruiz at 0:05"},
        {"add the name Sam Lee to the city shot when he talks", "title lower third Sam Lee at 0:09"},
        {"put the lifeguard's name Ana Ruiz on the beach", "title lower third Ana Ruiz at 0:05"},
        // The words a title or the video is given, or a caption's own.
        {"name it \"Our Street\"", "title Our Street at the start"},
        {"add a title: \"Summer 2026\"", "title Summer 2026 at the start"},
        {"caption the photo with 'Our street'", "title caption Our street at 0:17"},
        {"put a title with her name at the start: Ana Ruiz", "title Ana Ruiz at the start"},
        // Who it is can't be told: nothing is put on some shot.
        {"put her name under her: Margaret", " | unread: put her name under her: Margaret (Local couldn't tell whose shot it is)"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A shot split in two: where the words say into it (a time inside the shot where it lies in
// the edit is that moment), else at its middle. "The clip" among several, or a time past the
// shot's end, is named back; "cut it in half" is a length of the edit.
TEST(AskReader, AShotSplitInTwoIsCutWhereTheWordsSay) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"split the beach clip 2 seconds in", "split =2 on beach.mp4"},
        {"cut the city in half", "split middle on city.mp4"},
        {"chop the fourth clip into two", "split middle on street-traffic.mp4"},
        {"split the talk at 3 seconds", "split =3 on talk.mp4"},
        {"split the city at 10 seconds", "split =1 on city.mp4"},
        {"divide the beach down the middle", "split middle on beach.mp4"},
        {"split the beach 9 seconds in", " | unread: split the beach 9 seconds in (beach.mp4 is only 4.0 seconds long)"},
        {"split the clip in the middle", " | unread: split the clip in the middle (Local can't tell which shot)"},
        {"cut it in half", "length x0.5"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// "At the end", "at the start" place a shot only with a verb that places it. With a verb that
// has the shot do a thing ("make the beach flash at the end"), that thing is what is asked, and
// what nothing reads is named back; no shot moves.
TEST(AskReader, APlaceWordIsAMoveOnlyWithAVerbThatPlaces) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make the beach flash at the end", ""},
        {"have the city clip spin around at the start", ""},
        {"let the street traffic honk at the end", ""},
        {"make the city clip brighter at the start", "exposure +0.5 on city.mp4"},
        // Placing verbs, and a shot made to be the one there, still move it.
        {"put the beach clip at the end", "order end on beach.mp4"},
        {"have the city come last", "order end on city.mp4"},
        {"make the photo go at the start", "order start on photo.png"},
        {"make the beach the last shot", "order end on beach.mp4 photo.png"},
        {"start with the street traffic", "order start on street-traffic.mp4"},
        // What is seen first or last is the shot at that end; what is said first or last is no move.
        {"the photo should be the last thing people see", "order end on photo.png"},
        {"i want the city to be the first thing people see", "order start on city.mp4"},
        {"the beach should be the first image anyone sees", "order start on beach.mp4"},
        {"make the city the last thing on screen", "order end on city.mp4"},
        {"cut the beach after the last thing she says", "speech edge end on beach.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A song asked for by its kind or mood is a song to lay, that kind kept to
// say which song was chosen for it; its mood is never a pace of the edit.
TEST(AskReader, ASongAskedForByItsKindOrMoodKeepsThoseWordsForTheSong) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
        const char* style;
    };
    const std::vector<Row> rows{
        // A kind no song's name says ("pop", "rock", "funk", "drums" here) is asked back.
        {"add the pop song", " | unread: No song in your Media is called anything like pop, and Local tells what plays a song only by its name: should it be @short-groove-100bpm or @summer-song?", nullptr},
        {"throw some upbeat rock music on it", " | unread: No song in your Media is called anything like rock, and Local tells what plays a song only by its name: should it be @short-groove-100bpm or @summer-song?", nullptr},
        {"put something chill under it", "music add on the music", "chill"},
        {"play something energetic behind the video", "music add on the music", "energetic"},
        {"swap the music for something more upbeat", "music swap short-groove-100bpm.wav on the music", "upbeat"},
        {"put some funk under it", " | unread: No song in your Media is called anything like funk, and Local tells what plays a song only by its name: should it be @short-groove-100bpm or @summer-song?", nullptr},
        {"throw some drums on it", " | unread: No song in your Media is called anything like drums, and Local tells what plays a song only by its name: should it be @short-groove-100bpm or @summer-song?", nullptr},
        // A file named is the song; no kind to say.
        {"add the groove song", "music add short-groove-100bpm.wav on the music", ""},
        // A thing of a mood laid under a shot plays under that shot.
        {"put something energetic under the beach", "music add on the music from 5 to 9", "energetic"},
        {"add something sad for the city", "music add on the music from 9 to 13", "sad"},
    };
    for (const Row& r : rows) {
        const Asks asks = lib.read(r.request);
        EXPECT_EQ(AskReader::describe(asks, lib.p), r.asks) << r.request;
        const Ask* music = asks.first(Ask::What::music);
        if (!r.style) {
            EXPECT_FALSE(music) << r.request;
            continue;
        }
        ASSERT_TRUE(music && music->music) << r.request;
        EXPECT_EQ(music->music->style, r.style) << r.request;
    }
    // A fade out asked of the song laid is kept, for the note to say it fades.
    const Asks faded = lib.read("add music and fade it out at the end");
    ASSERT_TRUE(faded.first(Ask::What::music) && faded.first(Ask::What::music)->music);
    EXPECT_TRUE(faded.first(Ask::What::music)->music->fadeOut);
    // "Something" with no mood, or a mood of the edit itself, is no song.
    EXPECT_FALSE(lib.read("put something under the beach").first(Ask::What::music));
    EXPECT_EQ(lib.described("make it more upbeat"), "pace fast");
}

// A song asked for by how it should feel is the one measured so on its sound, whatever its
// name and its counted tempo: a chase is no calm song, a lullaby no energetic one, and a
// feel that moves (tense, intense, action) is the lively one in a minor key. A name that
// says the feel in the words asked ("soft-lullaby" for calm) counts without a measure.
TEST(AskReader, ASongByFeelIsTheOneThatSoundsSoWhateverItsNameAndTempo) {
    struct Song {
        const char* name;
        double liveliness;  // as measured: loudness, onsets and brightness
        bool minor;
    };
    const auto chosen = [](const std::vector<Song>& songs, const char* request) {
        Edit e;
        std::map<Uuid, SongFeel> felt;
        std::map<Uuid, std::string> names;
        for (const Song& s : songs) {
            const MediaAsset a = e.media(s.name, MediaKind::audio, 40);
            // A feel whose liveliness is the one given: all of it from the song's level.
            SongFeel f;
            f.loudness = -40 + 28 * s.liveliness / 0.3;
            f.onsetRate = 0.5;
            f.brightness = 400;
            f.majorOverMinor = s.minor ? -0.2 : 0.2;
            if (s.liveliness > 0.3) {
                f.loudness = -12;
                f.onsetDepth = std::min(1.0, (s.liveliness - 0.3) / 0.25);
            }
            if (s.liveliness > 0.55) f.brightness = 400 * std::pow(2.0, 3 * (s.liveliness - 0.55) / 0.2);
            felt[a.id] = f;
            names[a.id] = s.name;
        }
        const auto feel = [&](const MediaAsset& a) -> std::optional<SongFeel> { return felt.at(a.id); };
        const Asks asks = AskReader::read(request, {e.p, {}, nullptr, {}, feel});
        const Ask* music = asks.first(Ask::What::music);
        if (!asks.unread.empty() && asks.unread.front().starts_with("Which one")) return asks.unread.front();
        return music && music->music && music->music->song ? names[*music->music->song] : std::string("none");
    };
    const std::vector<Song> three{{"rooftop-chase.wav", 0.6, true}, {"sunday-stroll.wav", 0.3, false},
                                  {"big-parade.wav", 0.7, false}};
    EXPECT_EQ(chosen(three, "put on something relaxing"), "sunday-stroll.wav");
    EXPECT_EQ(chosen(three, "add something tense"), "rooftop-chase.wav");
    EXPECT_EQ(chosen(three, "I want action music"), "rooftop-chase.wav");
    EXPECT_EQ(chosen(three, "add a happy song"), "big-parade.wav");
    EXPECT_EQ(chosen({{"night-lullaby.wav", 0.2, false}, {"sunday-stroll.wav", 0.5, false}, {"old-clock.wav", 0.35, false}},
                     "add something energetic"),
              "sunday-stroll.wav");
    // Two alike: asked back, none chosen on a guess.
    EXPECT_EQ(chosen({{"old-clock.wav", 0.4, false}, {"sunday-stroll.wav", 0.42, false}}, "add something energetic"),
              "Which one sounds energetic: @old-clock or @sunday-stroll?");
    EXPECT_EQ(chosen({{"old-clock.wav", 0.4, false}, {"sunday-stroll.wav", 0.6, false}}, "add some sad music"),
              "Which one sounds sad: @old-clock or @sunday-stroll?");
    // A minor key alone is not enough: a loud chase is no sad song, a slow lament no tense one.
    EXPECT_EQ(chosen({{"rooftop-chase.wav", 0.55, true}, {"sunday-stroll.wav", 0.4, false}}, "add some sad music"),
              "Which one sounds sad: @rooftop-chase or @sunday-stroll?");
    EXPECT_EQ(chosen({{"old-clock.wav", 0.3, true}, {"big-parade.wav", 0.7, false}}, "add something tense"),
              "Which one sounds tense: @old-clock or @big-parade?");
    EXPECT_EQ(chosen({{"old-clock.wav", 0.3, true}, {"big-parade.wav", 0.7, false}}, "add some sad music"), "old-clock.wav");
    // Named for the feel in the asked words, unmeasured.
    Library lib;
    lib.media("soft-lullaby.wav", MediaKind::audio, 40);
    EXPECT_EQ(lib.described("put some calm music under the beach"),
              "music add soft-lullaby.wav on the music from 5 to 9");
}

// A song described in several words is the one every word of it fits, and none of its
// words is read as anything else: "slow" no pace, "sunny" no look, "soft" no level.
TEST(AskReader, EveryWordDescribingASongChoosesItAndNoneAsksAnythingElse) {
    Edit e;
    const auto shot = e.media("beach.mp4", MediaKind::video, 20, true);
    e.shot(shot, 0, 10, std::nullopt, 0, e.a1);
    struct Song {
        const char* name;
        double liveliness;
        int mode;
    };
    std::map<Uuid, SongFeel> felt;
    for (const Song& s : std::vector<Song>{{"first.wav", 0.25, 1},
                                           {"second.wav", 0.2, -1},
                                           {"third.wav", 0.75, 1},
                                           {"fourth.wav", 0.65, -1},
                                           {"keys-piano.wav", 0.4, 0}}) {
        const MediaAsset a = e.media(s.name, MediaKind::audio, 40);
        SongFeel f;
        f.onsetRate = 0.5;
        f.brightness = 400;
        f.loudness = -40 + 28 * std::min(s.liveliness, 0.3) / 0.3;
        f.onsetDepth = std::clamp((s.liveliness - 0.3) / 0.25, 0.0, 1.0);
        if (s.liveliness > 0.55) f.brightness = 400 * std::pow(2.0, 3 * (s.liveliness - 0.55) / 0.2);
        f.majorOverMinor = s.mode * 0.2;
        felt[a.id] = f;
    }
    const auto feel = [&](const MediaAsset& a) -> std::optional<SongFeel> { return felt.at(a.id); };
    const std::vector<std::pair<const char*, const char*>> rows{
        {"add some slow sad music", "second.wav"},
        {"put something soft and sunny under it", "first.wav"},
        {"add an upbeat happy tune", "third.wav"},
        {"add some dramatic music", "fourth.wav"},
        {"add some calm piano", "keys-piano.wav"},
    };
    for (const auto& [request, song] : rows) {
        const Asks asks = AskReader::read(request, {e.p, {}, nullptr, {}, feel});
        ASSERT_EQ(asks.asks.size(), 1u) << request << ": " << AskReader::describe(asks, e.p);
        EXPECT_TRUE(asks.unread.empty()) << request << ": " << AskReader::describe(asks, e.p);
        const Ask& a = asks.asks.front();
        ASSERT_TRUE(a.music && a.music->song) << request << ": " << AskReader::describe(asks, e.p);
        EXPECT_EQ(e.p.asset(*a.music->song)->name, song) << request << ": " << a.music->why;
    }
}

// Words describing the song asked for are the song's however they are joined: commas
// ("gentle, sleepy music", "a slow, sad song") or "and" ("something calm and sleepy",
// "slower and more solemn"), and what plays it said after them ("like an organ"). None of
// them is a pace or a look of the edit. A comma or "and" outside a song's words still parts
// two asks.
TEST(AskReader, WordsDescribingASongAreTheSongsHoweverTheyAreJoined) {
    local_test::Edit e;
    const auto beach = e.media("beach.mp4", MediaKind::video, 10, true);
    const auto city = e.media("city.mp4", MediaKind::video, 10, true);
    e.media("music-box-lullaby.wav", MediaKind::audio, 30);
    e.media("organ-hymn.wav", MediaKind::audio, 30);
    const auto banjo = e.media("banjo-hoedown.wav", MediaKind::audio, 30);
    e.shot(beach, 0, 5, std::nullopt, 0, e.a1);
    e.shot(city, 5, 5, std::nullopt, 0, e.a1);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = banjo.id, .start = 0, .duration = 5});
    const std::vector<std::pair<const char*, const char*>> rows{
        {"add some gentle, sleepy music under the city", "music add music-box-lullaby.wav on the music from 5 to 10"},
        {"add a slow, sad song", "music add music-box-lullaby.wav on the music"},
        {"add some sleepy music", "music add music-box-lullaby.wav on the music"},
        {"put on something calm and sleepy under the city", "music add music-box-lullaby.wav on the music from 5 to 10"},
        {"some drowsy, dreamy tune for the city please", "music add music-box-lullaby.wav on the music from 5 to 10"},
        {"change the music to something slower and more solemn, like an organ", "music swap organ-hymn.wav on the music"},
        {"swap the song for something with an organ", "music swap organ-hymn.wav on the music"},
        // Said first, or with what plays it among them, the words are the song's still: no
        // look or pace of the picture.
        // No song here is called for a piano or for jazz: asked back, the words all the song's.
        {"soft, dreamy, piano music under the city",
         " | unread: No song in your Media is called anything like piano, and Local tells what plays a song only by its name: should it be @music-box-lullaby, @organ-hymn or @banjo-hoedown?"},
        {"add some upbeat and jazzy music under the city",
         " | unread: No song in your Media is called anything like jazzy, and Local tells what plays a song only by its name: should it be @music-box-lullaby, @organ-hymn or @banjo-hoedown?"},
        // A comma or "and" between two asks stays a break.
        {"make it dreamy and add some music", "look Pastel; music add on the music"},
        {"make it calm, music down a bit", "pace calm; music level -3 a bit on the music"},
        {"slow it down and add some music", "pace calm; music add on the music"},
        {"add some music, make the city warmer", "music add on the music; warmth +20 on city.mp4"},
    };
    for (const auto& [request, asks] : rows)
        EXPECT_EQ(AskReader::describe(local_test::asksOf(request, e.p), e.p), asks) << request;
}

// The song playing moved by an amount said ("start the music 2 seconds earlier", "push the
// song back 3 s"): the same song, its length kept, from where it played by that much, held
// inside the edit. Its end or its fade said so is no move.
TEST(AskReader, ASongMovedByAnAmountPlaysThatMuchSoonerOrLater) {
    local_test::Edit e;
    const auto beach = e.media("beach.mp4", MediaKind::video, 10, true);
    const auto city = e.media("city.mp4", MediaKind::video, 10, true);
    const auto horns = e.media("fanfare.wav", MediaKind::audio, 8);
    e.shot(beach, 0, 5, std::nullopt, 0, e.a1);
    e.shot(city, 5, 9, std::nullopt, 0, e.a1);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = horns.id, .start = 4, .duration = 8});
    const std::vector<std::pair<const char*, const char*>> rows{
        {"start the music 2 seconds earlier", "music add fanfare.wav on the music from 2 to 10"},
        {"bring the song in a second sooner", "music add fanfare.wav on the music from 3 to 11"},
        {"have the music kick in a couple of seconds earlier", "music add fanfare.wav on the music from 2 to 10"},
        {"push the music back 3 s", "music add fanfare.wav on the music from 7 to 14"},
        {"move the song 1 second later", "music add fanfare.wav on the music from 5 to 13"},
        {"start the music 10 seconds earlier", "music add fanfare.wav on the music from 0 to 8"},
        {"turn the music down a touch and start it one second earlier",
         "music level -3 a bit on the music; music add fanfare.wav on the music from 3 to 11"},
        // Its end, its length or its fade: no move.
        {"fade the music out 2 seconds earlier", "music fade out =2 on the music"},
        // Its end moved by an amount, its start kept: "end it sooner", "shorter", "longer".
        {"make the music 2 seconds longer", "music add fanfare.wav on the music from 4 to 14"},
        {"end the song a second earlier", "music add fanfare.wav on the music from 4 to 11"},
        {"make the music 3 s shorter", "music add fanfare.wav on the music from 4 to 9"},
        {"let the song run a couple of seconds longer", "music add fanfare.wav on the music from 4 to 14"},
        {"let the music play till the end", "music add fanfare.wav on the music from 4 to 14"},
        {"keep the song going right to the end", "music add fanfare.wav on the music from 4 to 14"},
        // Counter-rows: the edit's length or a shot's, said with the same words.
        {"make the whole thing 2 seconds shorter", "length -2"},
        {"make the city 2 seconds shorter", "length -2 on city.mp4"},
    };
    for (const auto& [request, asks] : rows)
        EXPECT_EQ(AskReader::describe(local_test::asksOf(request, e.p), e.p), asks) << request;
    // Seconds from a shot are a place by it, never a move from where the song plays.
    for (const auto& [request, moved] : std::vector<std::pair<const char*, const char*>>{
             {"start the music 2 seconds before the city", "from 2 to 10"},
             {"start the song 1 second after the beach", "from 5 to 13"}})
        EXPECT_EQ(AskReader::describe(local_test::asksOf(request, e.p), e.p).find(moved), std::string::npos) << request;
}

// A swap for a song by its feel, no song named: the song playing is the one going, never one
// of those offered in its place.
TEST(AskReader, ASwapByFeelNeverOffersTheSongBeingReplaced) {
    local_test::Edit e;
    const auto shot = e.media("cliff.mp4", MediaKind::video, 10, true);
    e.shot(shot, 0, 10, std::nullopt, 0, e.a1);
    std::map<Uuid, SongFeel> felt;
    const auto song = [&](const char* name, double liveliness) {
        const MediaAsset a = e.media(name, MediaKind::audio, 40);
        SongFeel f;
        f.onsetRate = 0.5;
        f.brightness = 400;
        f.majorOverMinor = 0.2;
        f.loudness = -40 + 28 * std::min(liveliness, 0.3) / 0.3;
        f.onsetDepth = std::clamp((liveliness - 0.3) / 0.25, 0.0, 1.0);
        if (liveliness > 0.55) f.brightness = 400 * std::pow(2.0, 3 * (liveliness - 0.55) / 0.2);
        felt[a.id] = f;
        return a;
    };
    song("old-hymn.wav", 0.3);
    const auto jig = song("tin-whistle-jig.wav", 0.32);
    song("steel-drum-calypso.wav", 0.75);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = jig.id, .start = 0, .duration = 10});
    const auto feel = [&](const MediaAsset& a) -> std::optional<SongFeel> { return felt.at(a.id); };
    for (const char* request : {"change the music to something slower", "swap the song for something calmer"}) {
        const Asks asks = AskReader::read(request, {e.p, {}, nullptr, {}, feel});
        EXPECT_EQ(AskReader::describe(asks, e.p), "music swap old-hymn.wav on the music") << request;
    }
}

// What the song under the edit is to be like, however it is said (a feel, an occasion, what
// plays it, the kind, in pieces or with no verb), is a swap for the library's song of that
// kind, never a pace, a speed or a level; a feel said of the edit alone, a song's loudness, a
// song laid with a verb of its own and the music said as it is are none.
TEST(AskReader, WhatTheSongIsToBeLikeSwapsItForTheOneThatIs) {
    Edit e;
    const MediaAsset talk = e.media("marshal-briefing.mp4", MediaKind::video, 10, true);
    const MediaAsset climb = e.media("the-climb.mp4", MediaKind::video, 10, true);
    e.shot(talk, 0, 10, std::nullopt, 0, e.a1);
    e.shot(climb, 10, 10, std::nullopt, 0, e.a1);
    const MediaAsset rock = e.media("garage-rock-anthem.wav", MediaKind::audio, 30);
    for (const char* name : {"pipe-organ-chorale.wav", "soft-piano-ballad.wav", "marimba-sunshine.wav",
                             "accordion-musette.wav", "late-night-jazz-trio.wav", "irish-fiddle-jig.wav",
                             "highland-bagpipes.wav", "tribal-drum-groove.wav"})
        e.media(name, MediaKind::audio, 30);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = rock.id, .start = 0, .duration = 20});
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"something calmer and more church-like for the music", "music swap pipe-organ-chorale.wav on the music"},
        {"make the music more like a wedding", "music swap pipe-organ-chorale.wav on the music"},
        {"i want music that feels like a sunday morning", "music swap soft-piano-ballad.wav on the music"},
        {"less party more chill", "music swap soft-piano-ballad.wav on the music"},
        {"music that sounds like a beach holiday", "music swap marimba-sunshine.wav on the music"},
        {"could the song be a bit more churchy", "music swap pipe-organ-chorale.wav on the music"},
        {"swap to something with accordion", "music swap accordion-musette.wav on the music"},
        {"the jazz one please", "music swap late-night-jazz-trio.wav on the music"},
        {"use the one with the fiddle", "music add irish-fiddle-jig.wav on the music"},
        {"something with drums instead", "music swap tribal-drum-groove.wav on the music"},
        {"can we have bagpipes instead", "music swap highland-bagpipes.wav on the music"},
        {"i'd prefer piano music", "music swap soft-piano-ballad.wav on the music"},
        {"black and white, and something jazzier for the music",
         "look Mono; music swap late-night-jazz-trio.wav on the music"},
        // None of the class.
        {"make it calmer", "pace calm"},
        {"make the music quieter", "music level -6 on the music"},
        {"add some jazz under the climb", "music add late-night-jazz-trio.wav on the music from 10 to 20"},
        {"make it feel like a sunday morning", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// A song not wanted, told by its name, by what plays it or pointed back at after it was
// complained of, is taken out alone, once; told by what plays two songs laid, which is asked
// back; a complaint alone, the music as a whole and a shot are none of it.
TEST(AskReader, ASongNotWantedIsTakenOutAloneHoweverItIsTold) {
    Edit e;
    const MediaAsset talk = e.media("marshal-briefing.mp4", MediaKind::video, 10, true);
    const MediaAsset climb = e.media("the-climb.mp4", MediaKind::video, 10, true);
    e.shot(talk, 0, 10, std::nullopt, 0, e.a1);
    e.shot(climb, 10, 10, std::nullopt, 0, e.a1);
    const MediaAsset piano = e.media("soft-piano-ballad.wav", MediaKind::audio, 30);
    const MediaAsset pipes = e.media("highland-bagpipes.wav", MediaKind::audio, 30);
    e.media("tribal-drum-groove.wav", MediaKind::audio, 30);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = piano.id, .start = 0, .duration = 10});
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = pipes.id, .start = 10, .duration = 10});
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"no bagpipes", "music remove highland-bagpipes.wav on the music"},
        {"no more piano please and make it black and white", "music remove soft-piano-ballad.wav on the music; look Mono"},
        {"i dont like the piano, take it out", "music remove soft-piano-ballad.wav on the music"},
        {"i hate the piano, take it out", "music remove soft-piano-ballad.wav on the music"},
        {"i dont like the piano, remove it", "music remove soft-piano-ballad.wav on the music"},
        {"we dont need the bagpipes anymore", "music remove highland-bagpipes.wav on the music"},
        // Not laid: taken out of nothing, which the music's route names back.
        {"lose the drums", "music remove tribal-drum-groove.wav on the music"},
        // None of it.
        {"no music please", "music remove on the music"},
        {"the bagpipes are annoying", ""},
        {"take out the climb", "remove on the-climb.mp4"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;

    // Two songs laid that a piano plays: which one is asked back, nothing taken out.
    const MediaAsset more = e.media("piano-waltz.wav", MediaKind::audio, 30);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = more.id, .start = 20, .duration = 5});
    for (const char* request : {"no piano", "i dont like the piano, take it out"}) {
        const Asks asks = AskReader::read(request, {e.p, {}});
        EXPECT_TRUE(asks.asks.empty()) << request << ": " << AskReader::describe(asks, e.p);
        ASSERT_EQ(asks.unread.size(), 1u) << request;
        EXPECT_NE(asks.unread.front().find("@soft-piano-ballad or @piano-waltz"), std::string::npos)
            << asks.unread.front();
    }
}

// Two levels asked in one request are both read, the second's verb left out or not, beside
// other asks; a sound said up or down alone, with nothing before it, is no level of anything.
TEST(AskReader, TwoLevelsAskedTogetherAreBothRead) {
    Edit e;
    const MediaAsset talk = e.media("marshal-briefing.mp4", MediaKind::video, 10, true);
    const MediaAsset crowd = e.media("crowd-cheering.mp4", MediaKind::video, 10, true);
    e.shot(talk, 0, 10, std::nullopt, 0, e.a1);
    e.shot(crowd, 10, 10, std::nullopt, 0, e.a1);
    const MediaAsset song = e.media("garage-rock-anthem.wav", MediaKind::audio, 30);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = song.id, .start = 0, .duration = 20});
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"turn the music down and the talking up", "music level -6 on the music; gain voices +6"},
        {"can you bring the music down and the voices up", "music level -6 on the music; gain voices +6"},
        {"music down a bit please and voices up", "music level -3 a bit on the music; gain voices +6"},
        {"music up a bit and the crowd down", "music level +3 a bit on the music; gain -6 on crowd-cheering.mp4"},
        {"black and white, music down and the voices up", "look Mono; music level -6 on the music; gain voices +6"},
        {"voices louder, music softer", "gain voices +6; music level -6 on the music"},
        {"the talking up", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// The song laid asked to play twice plays two of its lengths from where it starts, held inside
// the edit; asked to run to the last shot or last the whole video, on to the edit's end. A song
// added "too" or "after the first" plays after the one laid, never in its place.
TEST(AskReader, TheSongLaidPlaysAgainOrOnAndOneAddedBesideItPlaysAfterIt) {
    Edit e;
    const char* shots[] = {"marshal-briefing.mp4", "start-line.mp4", "the-climb.mp4", "podium.mp4"};
    for (int i = 0; i < 4; ++i) e.shot(e.media(shots[i], MediaKind::video, 10, true), i * 10, 10, std::nullopt, 0, e.a1);
    const MediaAsset rock = e.media("garage-rock-anthem.wav", MediaKind::audio, 12);
    e.media("marimba-sunshine.wav", MediaKind::audio, 30);
    e.media("accordion-musette.wav", MediaKind::audio, 30);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = rock.id, .start = 0, .duration = 12});
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"play the song twice", "music add garage-rock-anthem.wav on the music from 0 to 24"},
        {"play the music three times", "music add garage-rock-anthem.wav on the music from 0 to 36"},
        {"let the song run to the last shot", "music add garage-rock-anthem.wav on the music from 0 to 40"},
        {"the music should last the whole video", "music add garage-rock-anthem.wav on the music from 0 to 40"},
        {"keep the music going until the end", "music add garage-rock-anthem.wav on the music from 0 to 40"},
        {"add the marimba song too", "music add marimba-sunshine.wav on the music from 12 to 40"},
        {"put a second song after the first", "music add marimba-sunshine.wav on the music from 12 to 40"},
        {"add another song after this one, the accordion", "music add accordion-musette.wav on the music from 12 to 40"},
        {"can you add the accordion one as well", "music add accordion-musette.wav on the music from 12 to 40"},
        // Named with no word of adding it beside: the route swaps it in.
        {"add the marimba song", "music add marimba-sunshine.wav on the music"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
    const Asks twice = AskReader::read("play the song twice", {e.p, {}});
    ASSERT_TRUE(twice.first(Ask::What::music));
    EXPECT_EQ(twice.first(Ask::What::music)->music->loop, std::optional<bool>(true));
}

// Music that doesn't exist yet is named back whole, what it should be like with it; never
// read as a song of the library laid or as the edit's pace. A video made with a song, or a
// song added, is no such thing.
TEST(AskReader, MusicToBeMadeIsNamedBackWhole) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"compose a little tune for the ending", " | unread: compose a little tune for the ending"},
        {"write us an original soundtrack, something like the groove song but slower",
         " | unread: write us an original soundtrack; something like the groove song; slower"},
        {"generate some background music", " | unread: generate some background music"},
        {"make me a brand new song for the beach", " | unread: make me a brand new song for the beach"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
    for (const char* request : {"add music", "make a new cut with music", "write Hello over the beach"})
        EXPECT_EQ(lib.described(request).find("unread"), std::string::npos) << request << ": " << lib.described(request);
}

// Two files share a word of their names: the kind said after it tells which, when it fits
// one ("the garden photo" is the still, "the garden noise" the movie with sound); a kind
// that fits both names neither, and nothing falls to the whole edit.
TEST(AskReader, AWordTwoFilesShareNamesTheOneOfTheKindSaid) {
    Library lib;
    const MediaAsset party = lib.media("garden-party.mp4", MediaKind::video, 8, true);
    const MediaAsset map = lib.media("garden-map.jpg", MediaKind::image, 0);
    lib.shot(party, 20, 4, std::nullopt, 0, lib.a1);
    lib.shot(map, 24, 3);
    const std::vector<std::pair<const char*, const char*>> rows{
        {"make the garden photo only 2 secs", "length =2 on garden-map.jpg"},
        {"the garden noise is too loud", "gain -6 on garden-party.mp4"},
        {"make the garden video black and white", "look Mono on garden-party.mp4"},
        {"the garden picture should be warmer", "warmth +20 on garden-map.jpg"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
    const Asks both = lib.read("make the garden clip 2 seconds");
    for (const Ask& a : both.asks) EXPECT_NE(a.target.kind, AskTarget::Kind::edit) << lib.described("make the garden clip 2 seconds");
}

// What is said of a shot carries to the clause after it that names nothing: a shot named and
// said to be some way is the one the next clause mends; a shot told by what is in it, named
// back, takes the next clause with it, so nothing it asks falls to the whole edit.
TEST(AskReader, WhatIsSaidOfAShotCarriesToTheNextClause) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"the city clip looks flat, add some contrast", "contrast +15 on city.mp4"},
        {"the beach is way too blue, make it warmer", "warmth +20 on beach.mp4"},
        {"the beach is lovely, make everything black and white", "look Mono"},
        {"the bit with the seagulls is too long, trim a second off the end",
         " | unread: the bit with the seagulls is too long; trim a second off the end"},
        {"the part with the dog is boring, speed it up", " | unread: the part with the dog is boring; speed it up"},
        // "It" is the one shot named before; "the whole frame" and "the whole shot" are no whole edit.
        {"@city is vertical, make it fill the whole frame instead of having black bars", "zoom fill on city.mp4"},
        {"the beach is too small, zoom in on it", "zoom in on beach.mp4"},
        {"the city clip is too long, cut it to 3 seconds", "length at most =3 on city.mp4"},
        {"the beach looks washed out, make the whole shot warmer", "warmth +20 on beach.mp4"},
        {"the beach is nice, make the whole edit warmer", "warmth +20"},
        {"the beach is lovely, make the whole thing black and white", "look Mono"},
        // The bars spoken of are what "them" takes away, never the shot; a shot's own "it" still is.
        {"the city has black bars, get rid of them", "zoom fill on city.mp4"},
        {"@city has black bars, remove them please", "zoom fill on city.mp4"},
        {"the city is too long, get rid of it", "remove on city.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

#define R_PART " (Local changes the look of a whole shot, not of one part of its picture)"
// A thing inside a shot made to do something, or changed, is the thing's, which Local
// can't see: named back whole, never done to the shot (moved, retimed or graded). What the
// edit itself holds in a shot (its pauses, colours, sound, someone heard) is the shot's.
TEST(AskReader, AThingInsideAShotIsNamedBackNotDoneToTheShot) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"make the seagull in the beach fly away at the end", " | unread: make the seagull in the beach fly away at the end"},
        {"turn the sky in the city orange", " | unread: turn the sky in the city orange (Local changes the look of a whole shot, not of one part of its picture)"},
        {"have the bus in the street traffic stop at the start", " | unread: have the bus in the street traffic stop at the start"},
        {"cut the pauses in the talk", "pauses on talk.mp4"},
        {"make the colours in the beach warmer", "warmth +20 on beach.mp4"},
        {"mute the hissing in the city", "gain =-60 on city.mp4"},
        // Someone or something taken out of a shot, wherever it is in it, is no shot taken out.
        {"remove the jogger running across the beach clip", " | unread: remove the jogger running across the beach clip"},
        {"get rid of the man standing at the back of the city shot",
         " | unread: get rid of the man standing at the back of the city shot"},
        {"erase the bin from the street traffic", " | unread: erase the bin from the street traffic"},
        {"take the car out of the city clip", " | unread: take the car out of the city clip"},
        {"remove the beach clip", "remove on beach.mp4"},
        {"take the sound out of the city clip", "gain =-60 on city.mp4"},
        // A thing said with a word of a picture's name, taken out of a shot or a part of the
        // picture, is what the picture shows; the shot itself, or taken from the edit, goes.
        {"remove the city from the last shot", " | unread: remove the city from the last shot"},
        {"erase the beach from the city shot", " | unread: erase the beach from the city shot"},
        {"take the talk out of the beach clip", " | unread: take the talk out of the beach clip"},
        {"get rid of the sunset from the background", " | unread: get rid of the sunset from the background"},
        {"delete the street traffic off the photo", " | unread: delete the street traffic off the photo"},
        {"remove the city from the edit", "remove on city.mp4"},
        {"take the beach out of the video", "remove on beach.mp4"},
        {"cut the city shot from the last part", "remove on city.mp4"},
        {"remove the beach from the start", "remove on beach.mp4"},
        {"take the last shot out", "remove on photo.png"},
        {"remove the city and the beach", "remove on city.mp4 beach.mp4"},
        // The shot said first, as where the thing is; "just" or "only" there says which part,
        // and keeps no shot. A thing to stay as it is, beside what was named back, asks nothing.
        {"in the city make just the sky orange like a sunset, leave the water alone",
         " | unread: make just the sky orange like a sunset" R_PART},
        {"on the beach clip make only the sea bluer", " | unread: make only the sea bluer" R_PART},
        {"for the city shot darken the lamps a little", " | unread: darken the lamps a little" R_PART},
        {"in the beach clip make the boats fly away", " | unread: make the boats fly away"},
        // What the shot itself holds, said after it, is still the shot's.
        {"in the city clip make it brighter", "exposure +0.5 on city.mp4"},
        {"in the beach make the colours warmer", "warmth +20 on beach.mp4"},
        {"in the talk cut the pauses", "pauses on talk.mp4"},
        {"use only the beach and the city", "keep on beach.mp4 city.mp4"},
        {"keep only the talk", "keep on talk.mp4"},
        {"only brighten the beach a little", "exposure +0.25 a bit on beach.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A word mistyped by one letter reads as the word of the rules it was meant
// to be; a word of the language, a short word and a title's own text stay
// as typed.
TEST(AskReader, AnEverydayWordMistypedByOneLetterReadsAsTheWordMeant) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> same{
        {"trim evry clip to 2 secs each", "trim every clip to 2 secs each"},
        {"make evrything black and white", "make everything black and white"},
        {"make the musci quieter", "make the music quieter"},
        {"make it 5 secods longer", "make it 5 seconds longer"},
        {"put captoins on it", "put captions on it"},
        {"make the beach shot slwoer", "make the beach shot slower"},
        // As near to two words of the rules, the one they write beside the next word is meant.
        {"make the beach blak and white", "make the beach black and white"},
        {"make evrything blak & white", "make everything black and white"},
    };
    for (const auto& [typo, meant] : same) {
        EXPECT_FALSE(lib.described(meant).empty()) << meant;
        EXPECT_EQ(lib.described(typo), lib.described(meant)) << typo;
    }
    struct Word {
        const char* typed;
        const char* read;
    };
    for (const Word& w : std::vector<Word>{{"evry", "every"}, {"lenght", "length"}, {"quiter", "quieter"},
                                           // Words of the language, and short words, are what was meant.
                                           {"slot", "slot"}, {"cloud", "cloud"}, {"heat", "heat"}, {"worm", "worm"},
                                           {"teh", "teh"}, {"vid", "vid"},
                                           // Alone, as near to black as to blank: as typed.
                                           {"blak", "blak"}})
        EXPECT_EQ(ask_words::mended(w.typed), w.read) << w.typed;
    EXPECT_EQ(lib.described("add a title saying \"Evrything Changes\" at the end"),
              "title Evrything Changes at the end");
}

TEST(AskReader, WhatARequestPointsAtIsTheTargetOfItsAsks) {
    const Library lib;
    MagicPointers selection;
    selection.playhead = 6;
    selection.selected = {lib.beachShot.id, lib.cityShot.id};
    const Asks selected = lib.read("speed up the selected clips and make them warmer", selection);
    ASSERT_EQ(selected.asks.size(), 2u);
    for (const Ask& a : selected.asks) {
        EXPECT_EQ(a.target.kind, AskTarget::Kind::selection);
        EXPECT_EQ(a.target.clips, selection.selected);
    }
    // A typed span is a range.
    const Asks span = lib.read("remove from 0:02 to 0:04");
    ASSERT_EQ(span.asks.size(), 1u);
    EXPECT_EQ(span.asks[0].what, Ask::What::remove);
    ASSERT_TRUE(span.asks[0].target.span);
    EXPECT_DOUBLE_EQ(span.asks[0].target.span->first, 2);
    EXPECT_DOUBLE_EQ(span.asks[0].target.span->second, 4);
    // The playhead.
    EXPECT_EQ(lib.described("end it at the playhead", selection), "end here at the playhead");
    // Adding clips: how many, which, and where.
    const Asks added = lib.read("add two more shots after the 2nd clip");
    ASSERT_EQ(added.asks.size(), 1u);
    EXPECT_EQ(added.asks[0].count, 2);
    ASSERT_TRUE(added.asks[0].place);
    EXPECT_EQ(added.asks[0].place->kind, AskPlace::Kind::after);
    EXPECT_EQ(added.asks[0].place->clips, std::vector<Uuid>{lib.beachShot.id});
    EXPECT_EQ(added.asks[0].place->phrase, "after clip 2");
    const Asks named = lib.read("add @photo before @city");
    ASSERT_EQ(named.asks.size(), 1u);
    EXPECT_EQ(named.asks[0].target.files, std::vector<Uuid>{lib.photo.id});
    EXPECT_EQ(named.asks[0].place->kind, AskPlace::Kind::before);
}

TEST(AskReader, WhatNothingReadsIsNamedBackInTheRequestsWords) {
    const Library lib;
    const Asks flare = lib.read("make it warmer and add a lens flare");
    EXPECT_EQ(AskReader::describe(flare, lib.p), "warmth +20 | unread: add a lens flare");
    const Asks question = lib.read("what's the length?");
    EXPECT_TRUE(question.question);
    EXPECT_TRUE(question.asks.empty());
}

// A look said not to be given leaves a warmth or a cooling asked beside it to be made: only
// a look named by its name is what was said not to be done.
TEST(AskReader, ALookNotWantedLeavesAWarmthBesideItMade) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"don't make it black and white, make it warmer", "warmth +20"},
        {"make it warmer but don't make it black and white", "warmth +20"},
        {"don't make it black and white, make it cooler", "warmth -20"},
        {"no black and white please, just warmer", "warmth +20"},
        {"don't make it warmer, make it black and white", "look Mono"},
        {"don't make it black and white, give it a warm film look",
         " | unread: \u201cgive it a warm film look\u201d (the request also says \u201cdon't make it black and white\u201d)"},
        {"don't make it warmer, make it cooler",
         " | unread: \u201cmake it cooler\u201d (the request also says \u201cdon't make it warmer\u201d)"},
    };
    for (const Row& row : rows) EXPECT_EQ(lib.described(row.request), row.asks) << row.request;
}

// A fade said bare right after a change of the song under the edit is the song's, as "fade it
// out" there is; said with a place or to black it is the picture's, and after a change of
// anything else it is the edit's own.
TEST(AskReader, ABareFadeAfterTheSongIsChangedIsTheSongs) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make the music quieter and fade out", "music level -6 on the music; music fade out on the music"},
        {"turn the music up and fade out slowly", "music level +6 on the music; music fade out =5 on the music"},
        {"lower the music and fade in and out", "music level -6 on the music; music fade in and out on the music"},
        {"make the music quieter, then fade in over 2 seconds",
         "music level -6 on the music; music fade in =2 on the music"},
        {"make the music quieter and fade it out", "music level -6 on the music; music fade out on the music"},
        {"make the music quieter and fade to black", "music level -6 on the music; fade out"},
        {"make the music quieter, then fade out at the end", "music level -6 on the music; fade out"},
        {"mute the beach and fade out", "gain =-60 on beach.mp4; fade out"},
    };
    for (const Row& row : rows) EXPECT_EQ(lib.described(row.request), row.asks) << row.request;
}

// A length said in words with a half ("twelve and a half seconds") is one length, whatever
// its number word; the edit's length is whole seconds, a shot's keeps its half.
TEST(AskReader, ANumberWordAndAHalfIsOneLength) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"cut it down to twelve and a half seconds", "length at most =13"},
        {"make it eleven and a half seconds", "length =12"},
        {"make it twenty and a half seconds", "length =21"},
        {"make it nineteen and a half seconds long", "length =20"},
        {"make it twenty five and a half seconds", "length =26"},
        {"make it two and a half seconds", "length =3"},
        {"make it 12 and a half seconds", "length =13"},
        {"make the beach two and a half seconds long", "length =2.5 on beach.mp4"},
        {"make the city fifteen and a half seconds long", "length =15.5 on city.mp4"},
        {"make it one and a half minutes", "length =90"},
    };
    for (const Row& row : rows) EXPECT_EQ(lib.described(row.request), row.asks) << row.request;
}

// What is named back says the request's own verbs and the whole of what was asked, never
// the verb it was read with nor a place cut off ("at the").
TEST(AskReader, WhatIsNamedBackKeepsTheVerbAndPlaceTyped) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"chuck some confetti at the start", " | unread: chuck some confetti at the start"},
        {"pop a sparkle effect after the beach", " | unread: pop a sparkle effect after the beach"},
        {"plonk the dog at the end", " | unread: plonk the dog at the end"},
        {"stick a lens flare at the end", " | unread: stick a lens flare at the end"},
        {"add a lens flare at the end", " | unread: add a lens flare at the end"},
        {"put a lens flare at the start", " | unread: put a lens flare at the start"},
        {"Pop @city first please and chuck a lens flare on it",
         "order start on city.mp4 | unread: chuck a lens flare on it"},
        {"stick a logo in the corner and move the beach to the start",
         "order start on beach.mp4 | unread: stick a logo in the corner"},
        {"make it 20 seconds with a border around it", "length =20 | unread: add a border around it"},
        // The putting verbs still move and add what they name.
        {"stick the beach at the end", "order end on beach.mp4"},
        {"stick the sunset at the end", "add count 1 at the end on sunset.png"},
    };
    for (const Row& row : rows) EXPECT_EQ(lib.described(row.request), row.asks) << row.request;
}

// A look no look here makes, named back, leaves "it" the edit it was asked of: a change said
// of "it" after it (its colours, light, length, pace, frame or fade) is made, in whichever
// order the two are said. "It" after a thing drawn over the picture is that thing, and what
// is asked of it is named back; so is a change of "it" that reads as nothing.
TEST(AskReader, AChangeOfItAfterALookNamedBackIsMade) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"give it a vhs look and make it warmer", "warmth +20 | unread: give it a vhs look"},
        {"make it warmer and give it a vhs look", "warmth +20 | unread: give it a vhs look"},
        {"give it a vhs look then make it warmer", "warmth +20 | unread: give it a vhs look"},
        {"give it a sepia look and make it brighter", "exposure +0.5 | unread: give it a sepia look"},
        {"make it sepia and make it a bit cooler", "warmth -10 a bit | unread: make it sepia"},
        {"give it a cartoon look and make it black and white", "look Mono | unread: give it a cartoon look"},
        {"give it an infrared look and give it more contrast", "contrast +15 | unread: give it an infrared look"},
        {"make it sepia and cut it to 10 seconds", "length at most =10 | unread: make it sepia"},
        {"give it a vhs look and make it square", "frame square | unread: give it a vhs look"},
        {"make it sepia and fade it out", "fade out | unread: make it sepia"},
        {"give it a vhs look and speed it up", "pace fast | unread: give it a vhs look"},
        {"add a lens flare and make it brighter", " | unread: add a lens flare; make it brighter"},
        {"add a vignette and make it shorter", " | unread: add a vignette; make it shorter"},
        {"give it a vhs look and make it stronger", " | unread: give it a vhs look; make it stronger"},
    };
    for (const Row& row : rows) EXPECT_EQ(lib.described(row.request), row.asks) << row.request;
}

// A change asked as "would you mind removing…", "how about cutting…", "try taking out…" is
// that change, as "remove…", "cut…", "take out…" are.
TEST(AskReader, AChangeAskedInItsIngFormIsThatChange) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"would you mind removing the photo please?", "remove on photo.png"},
        {"would you mind deleting the photo", "remove on photo.png"},
        {"can you try removing the photo", "remove on photo.png"},
        {"try taking out the city", "remove on city.mp4"},
        {"would you mind reversing the city?", "reverse on city.mp4"},
        {"do you mind slowing down the beach", "speed =0.5 on beach.mp4"},
        {"would you mind putting the photo at the start", "order start on photo.png"},
        {"would you mind trimming it to 10 seconds", "length at most =10"},
        {"would you mind freezing the last frame of the city", "freeze last on city.mp4"},
        {"how about adding a title \"Hi\"", "title Hi at the start"},
        {"what about making the music quieter", "music level -6 on the music"},
        // No -ing verb: nothing more is read.
        {"how about the music?", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(lib.described(row.request), row.asks) << row.request;
}

// A length said by comparison, as it is ("the beach is longer than 4 s"), says how long a
// thing is now: alone it is asked back, beside an ask it is the reason and the clause after
// points back at what it named. With a wish or a cutting verb it is a most, never seconds
// added. A speed said as it is ("the city feels slow") asks for the other way.
TEST(AskReader, ALengthComparedOrASpeedSaidAsItIsIsNoChangeThatWay) {
    const Library lib;
    const std::string asked = " says how long it is now, not how long it should be: how long should it be";
    struct Row {
        const char* request;
        std::string asks;
    };
    for (const Row& r : std::vector<Row>{
             {"the beach shot is longer than 4 s",
              " | unread: \u201cthe beach shot is longer than 4 s\u201d" + asked + " (for example \u201cmake it 4 s long\u201d)?"},
             {"the city clip is shorter than 3 seconds",
              " | unread: \u201cthe city clip is shorter than 3 seconds\u201d" + asked +
                  " (for example \u201cmake it 3 seconds long\u201d)?"},
             {"it's over a minute",
              " | unread: \u201cit's over a minute\u201d" + asked + " (for example \u201cmake it a minute long\u201d)?"},
             {"the talk runs under 10 seconds",
              " | unread: \u201cthe talk runs under 10 seconds\u201d" + asked +
                  " (for example \u201cmake it 10 seconds long\u201d)?"},
             {"it's over 20 seconds, make it 15 seconds", "length =15"},
             {"the city clip is longer than 3 seconds, trim it to 2 seconds", "length at most =2 on city.mp4"},
             {"the beach shouldn't be longer than 4 seconds", "length at most =4 on beach.mp4"},
             {"the beach should be shorter than 3 seconds", "length at most =3 on beach.mp4"},
             {"make the city shorter than 3 seconds", "length at most =3 on city.mp4"},
             {"make the beach longer than 4 seconds", " | unread: make the beach longer than 4 seconds"},
             {"it should be shorter than 10 seconds", "length at most =9.5"},
             {"the beach shot is 4 seconds long", "length =4 on beach.mp4"},
             {"make the beach 2 seconds longer", "length +2 on beach.mp4"},
             // How fast a shot goes, said as it is: the other way, by the small step (a
             // complaint says which way, not how far), the plain step when it is "way too".
             {"the city shot feels slow", "speed =1.25 a bit on city.mp4"},
             {"the beach is slow", "speed =1.25 a bit on beach.mp4"},
             {"the city seems a bit slow", "speed =1.25 a bit on city.mp4"},
             {"the beach is way too slow", "speed =2 on beach.mp4"},
             {"the city feels a bit fast", "speed =0.75 a bit on city.mp4"},
             {"the city feels too fast", "speed =0.75 a bit on city.mp4"},
             // "It" in a complaint of pace or length, after a clause that only said how one shot
             // looks or sounds, is the shot or the whole edit: asked which, nothing done for it.
             {"the beach is too bright, also it feels slow",
              "exposure -0.5 on beach.mp4 | unread: Is it beach that feels slow, or the whole edit?"},
             {"the city looks too dark and it drags",
              "exposure +0.5 on city.mp4 | unread: Is it city that drags, or the whole edit?"},
             {"the talk is too quiet, plus it's way too long",
              "gain +6 on talk.mp4 | unread: Is it talk that's way too long, or the whole edit?"},
             {"the photo is too dark. it feels slow",
              "exposure +0.5 on photo.png | unread: Is it photo that feels slow, or the whole edit?"},
             // …but not where "it" can only be the shot, or the whole edit is named.
             {"the beach is too bright, speed it up", "exposure -0.5 on beach.mp4; speed =2 on beach.mp4"},
             {"the beach is too slow, it drags", "speed =1.25 a bit on beach.mp4"},
             {"the beach is too bright and slow", "exposure -0.5 on beach.mp4; speed =1.25 a bit on beach.mp4"},
             {"the beach is too bright, also the whole thing feels slow",
              "exposure -0.5 on beach.mp4; length x0.9 a bit"},
             {"the beach is too bright and it's slow, speed it up a little",
              "exposure -0.5 on beach.mp4; speed =1.25 a bit on beach.mp4"},
             {"the city should be slower", "speed =0.5 on city.mp4"},
             {"make the beach slow", "speed =0.5 on beach.mp4"},
             {"it feels slow", "length x0.9 a bit"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A shot said to be louder, darker, longer or slower than the rest is said to be too much so:
// it goes the other way, by as much as the words say, and the shots it is set against are left
// as they are. Asked for ("make the city louder than the rest") it goes that way; set against a
// measure ("longer than 30 seconds") it is a length said as it is.
TEST(AskReader, AShotSaidToStandApartFromTheRestGoesTheOtherWay) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"the city is louder than the rest", "gain -6 on city.mp4"},
             {"the city sounds way louder than everything else", "gain -10 on city.mp4"},
             {"the talk's much quieter than the other clips", "gain +10 on talk.mp4"},
             {"the beach is louder than the talk", "gain -6 on beach.mp4"},
             {"the city is brighter than the others", "exposure -0.5 on city.mp4"},
             {"the photo looks darker than the other shots", "exposure +0.5 on photo.png"},
             {"the beach looks warmer than the city", "warmth -20 on beach.mp4"},
             {"the city is longer than the others", "length x0.75 on city.mp4"},
             {"the talk is a bit longer than the rest", "length x0.9 a bit on talk.mp4"},
             {"the photo is shorter than the other clips", "length x1.25 on photo.png"},
             {"the beach is faster than the other shots", "speed =0.75 a bit on beach.mp4"},
             {"make the city louder than the rest", "gain +6 on city.mp4"},
             {"the city should be brighter than the others", "exposure +0.5 on city.mp4"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
    EXPECT_NE(lib.described("the city clip is longer than 30 seconds").find("says how long it is now"),
              std::string::npos);
}

// "Make it pop", "make it better" mend what the request said was wrong before them; said
// beside asks that only do what they say, they mend nothing and are never dropped unsaid: a
// better edit of the whole when said first, a shot's colours when "it" is a shot, else named back.
TEST(AskReader, AMendingWordBesideAsksThatSaidNothingWrongIsReadOrNamedBack) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"make it pop more and add music", "improve; music add on the music"},
             {"make it better, and put a song on", "improve; music add on the music"},
             {"add music and make it pop", "music add on the music | unread: make it pop"},
             {"add a title saying Hi and make it look better",
              "title Hi at the start | unread: make it look better"},
             {"brighten the beach and make it pop", "exposure +0.5 on beach.mp4; saturation +25 on beach.mp4"},
             // Said after what is wrong, it mends that, and asks nothing more.
             {"the beach is too dark, make it pop", "exposure +0.5 on beach.mp4"},
             {"the talk is too loud, fix that", "gain -6 on talk.mp4"},
             {"make it pop", "improve"},
             // A kind of song stays the song's kind; "pop" as a look is no kind of song.
             {"make the beach pop and add some music", "saturation +25 on beach.mp4; music add on the music"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// "Only" or "just" before what a look is asked of says what the change is of, never that the
// rest goes; with the rest of the shot to stay as it is, the look is of one thing inside the
// picture, named back whole with nothing kept or graded. Keeping or using only a shot stays a keep.
TEST(AskReader, OnlyWithALookOfAThingInAShotKeepsNoShot) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"make only the sky in the beach blue, leave the rest of the shot alone",
              " | unread: make only the sky in the beach blue (Local changes the look of a whole shot, not of one "
              "part of its picture)"},
             {"make just the city warmer but keep the rest of the picture as it is",
              " | unread: make just the city warmer"},
             {"make only the beach blue", ""},
             {"keep only the beach", "keep on beach.mp4"},
             {"only use the city shot", "keep on city.mp4"},
             {"make only the beach black and white", "look Mono on beach.mp4"},
             {"make the city warmer, leave the rest of the clips as they are", "warmth +20 on city.mp4"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// The others said to stay as they are, beside a change of one shot, only say the change is of
// that shot: no shot goes, none is kept alone and nothing of the others is set, however it is
// said and wherever it stands. What names a shot kept, or the shots left out of a keep, still
// keeps or takes out.
TEST(AskReader, TheOthersSaidToStayAsTheyAreAskNothingOfThemAndTakeNothingOut) {
    const Library lib;
    const std::vector<std::pair<std::string, std::string>> rows{
        {"give the beach a cooler, bluish tint but keep the rest as is", "warmth -20 on beach.mp4"},
        {"slow down the city but keep the others at normal speed", "speed =0.5 on city.mp4"},
        {"speed up the beach, the other clips stay at their normal speed", "speed =2 on beach.mp4"},
        {"make the beach brighter but leave everything else alone", "exposure +0.5 on beach.mp4"},
        {"brighten the city, nothing else should change", "exposure +0.5 on city.mp4"},
        {"make the city black and white and keep every other shot unchanged", "look Mono on city.mp4"},
        {"make the photo warmer, don't touch the others", "warmth +20 on photo.png"},
        {"make the photo warmer without changing anything else", "warmth +20 on photo.png"},
        {"make the beach twice as long and keep the other shots as they are", "length x2 on beach.mp4"},
        {"shorten the talk by 2 seconds but keep the rest at their length", "length -2 on talk.mp4"},
        {"keep the rest as is but make the beach cooler", "warmth -20 on beach.mp4"},
        {"leave all the other clips alone and just warm up the city", "warmth +20 on city.mp4"},
        {"make the talk black and white but keep the rest of the video in colour", "look Mono on talk.mp4"},
        // A shot taken out with the rest kept goes alone; shots kept, or left out of a keep, are so.
        {"remove the beach but keep the rest as is", "remove on beach.mp4"},
        {"keep everything except the beach", "remove on beach.mp4"},
        {"keep everything but the photo", "remove on photo.png"},
        {"keep only the city and nothing else", "keep on city.mp4"},
        {"make the city warmer and remove the rest", "warmth +20 on city.mp4; keep on city.mp4"},
        // The rest of one shot is a part of its picture, which no grade of the shot gives alone.
        {"make the city black and white and keep the rest of the clip as is",
         " | unread: make the city black and white"},
        // A shot said to stay as it is while the edit changes is never the shot changed or taken out.
        {"make it shorter without cutting the talk", "length x0.75 | unread: without cutting the talk"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A stretch said by a shot's edge is the shots on that side of it, or between two, never the
// shots named, unless said with them ("the city and everything after it", "from the city on",
// "up to and including the beach"); "the shot after" is the one next shot; the edit ending after
// a shot is the shots after it. Nothing there, two shots the wrong way round, a moment inside a
// shot, a shot no name holds, or the edit starting at a shot, are asked back.
// A shot said next to another to be moved, titled or cut by seconds is read as before.
TEST(AskReader, AStretchSaidByAShotsEdgeIsTheShotsThereNeverTheShotNamed) {
    const Library lib;
    const std::vector<std::pair<std::string, std::string>> rows{
        {"delete everything after the city", "remove on street-traffic.mp4 photo.png"},
        {"remove everything before the beach", "remove on talk.mp4"},
        {"get rid of all the shots that come after the traffic", "remove on photo.png"},
        {"cut from the beach straight to the photo", "remove on city.mp4 street-traffic.mp4"},
        {"skip from the talk to the city", "remove on beach.mp4"},
        {"jump straight from the city to the photo", "remove on street-traffic.mp4"},
        {"get rid of everything between the beach and the traffic", "remove on city.mp4"},
        {"delete the shot after the beach", "remove on city.mp4"},
        {"remove the next clip after the talk", "remove on beach.mp4"},
        {"lose the two clips before the photo", "remove on city.mp4 street-traffic.mp4"},
        {"remove the city and everything after it", "remove on city.mp4; remove on street-traffic.mp4 photo.png"},
        {"delete everything from the city on", "remove on city.mp4 street-traffic.mp4 photo.png"},
        {"cut everything from the beach to the city", "remove on beach.mp4 city.mp4"},
        {"drop everything up to and including the beach", "remove on talk.mp4 beach.mp4"},
        {"make everything after the city black and white", "look Mono on street-traffic.mp4 photo.png"},
        {"make the city warmer and everything after it", "warmth +20 on city.mp4; warmth +20 on street-traffic.mp4 photo.png"},
        // The edit said to end after a shot loses the shots after it.
        {"end the video after the city", "remove on street-traffic.mp4 photo.png"},
        {"the edit should finish after the traffic", "remove on photo.png"},
        {"please make it stop after the beach", "remove on city.mp4 street-traffic.mp4 photo.png"},
        // Said to start at a shot, it could be that shot moved first or the shots before it gone.
        {"start the video at the beach",
         " | unread: Should the video start with beach moved to the front (\u201cmove the beach to the start\u201d) or "
         "without the shots before beach (\u201cdelete everything before the beach\u201d)?"},
        {"start the video with the beach", "order start on beach.mp4"},
        // Asked back, nothing taken out.
        {"delete everything after the photo",
         " | unread: Nothing comes after photo: it is the last shot. Which shots should go?"},
        {"cut from the photo to the beach", " | unread: beach comes before photo: which shots should go?"},
        {"remove everything between the beach and the city",
         " | unread: Nothing plays between beach and city: they already follow each other. Which shots should go?"},
        {"delete everything after the dog",
         " | unread: Which shot is \u201cthe dog\u201d? No shot's name says so, so nothing was taken out."},
        {"cut everything after the talk says hello",
         " | unread: \u201cafter the talk says hello\u201d is a moment inside talk, which Local can't find by what "
         "happens there: which shots should go, or where (in seconds) should it be cut?"},
        // Moved to an end of the edit, the shot said by its neighbour is the one that moves.
        {"move the clip after the beach to the end", "order end on city.mp4"},
        {"put the shot before the city last", "order end on beach.mp4"},
        {"move the next clip after the talk to the start", "order start on beach.mp4"},
        // The shot named, or a place next to it, as before.
        {"cut the city", "remove on city.mp4"},
        {"put the photo after the beach", "order after on photo.png beach.mp4"},
        {"add a title saying Hi after the city", "title Hi after city.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A shot repeated, replayed or played once more at a place is a copy put in there, and how it
// is to play or look, said with it, is the copy's alone; repeated with no place said, where is
// asked back. A shot put somewhere in slow motion with no word of a second time is slowed.
TEST(AskReader, AShotRepeatedSomewhereIsACopyThereAndWhatIsSaidWithItIsTheCopys) {
    const Library lib;
    const std::vector<std::pair<std::string, std::string>> rows{
        {"repeat the city at the end in slow motion",
         "add count 1 at the end on city.mp4; speed =0.5 on the new city.mp4"},
        {"replay the beach at the end, slowed down", "add count 1 at the end on beach.mp4; speed =0.5 on the new beach.mp4"},
        {"play the city once more at the start in black and white",
         "add count 1 at the start on city.mp4; look Mono on the new city.mp4"},
        {"repeat the beach after the traffic at half speed",
         "add count 1 after street-traffic.mp4 on beach.mp4; speed =0.5 on the new beach.mp4"},
        {"repeat the city at the end and make both black and white",
         "add count 1 at the end on city.mp4; look Mono on city.mp4"},
        {"replay the city in slow motion",
         " | unread: Where should city show again: at the start, at the end, or after one of the shots?"},
        {"repeat the beach", " | unread: Where should beach show again: at the start, at the end, or after one of the shots?"},
        {"put the beach in slow motion", "speed =0.5 on beach.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// Colours said to be wrong with no word of which way, or asked to be corrected, are asked
// back which way; what no shot, song or setting does (translating, dubbing, a voice-over,
// putting it online) is named back in the request's words, and an ask joined on is still read.
TEST(AskReader, ColoursSaidWrongAreAskedWhichWayAndWhatNoEditDoesIsNamedBack) {
    const Library lib;
    const std::string which = "\u201d: Local has no colour correction that finds what is wrong by itself. Should the "
                              "colours be warmer, cooler, more colourful or less colourful?";
    struct Row {
        const char* request;
        std::string asks;
    };
    for (const Row& r : std::vector<Row>{
             {"the colours look off", " | unread: \u201cthe colours look off" + which},
             {"the colors are weird", " | unread: \u201cthe colors are weird" + which},
             {"the colour seems wrong on the city", " | unread: \u201cthe colour seems wrong on the city" + which},
             {"the white balance is off", " | unread: \u201cthe white balance is off" + which},
             {"correct the colour on the beach", " | unread: \u201ccorrect the colour on the beach" + which},
             {"colour correct it", " | unread: \u201ccolour correct it" + which},
             // Which way said, or the look taken off: done.
             {"the colours look dull", "saturation +25"},
             {"the colours look too blue", "warmth +20"},
             {"make the colours warmer", "warmth +20"},
             {"take the look off", "look none"},
             {"translate the talk's words into a spanish voice-over",
              " | unread: translate the talk's words into a spanish voice over"},
             {"dub the beach in french", " | unread: dub the beach in french"},
             {"narrate the opening", " | unread: narrate the opening"},
             {"share it on instagram", " | unread: share it on instagram"},
             {"upload it to youtube and make it warmer", "warmth +20 | unread: upload it to youtube"},
             // What the video is for, said as a thing ("for an instagram post"), asks nothing undone.
             {"make it square for an instagram post", "frame square"},
             {"make it vertical for a tiktok post", "frame vertical"},
             {"make it square and post it on instagram", "frame square | unread: post it on instagram"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
    // Said with a verb that asks, it is never a remark on how the video is.
    EXPECT_FALSE(lib.read("translate the talk's explanation into a spanish voice-over").said);
}

// The light or colours of a shot said as they are, with a word of how much ("so gloomy",
// "kind of dim", "so bright it hurts", "garish"), ask for the other way on that shot, a glare
// that hurts by the large step. Said with liking, or with no word of how much ("the beach is
// bright"), nothing changes.
TEST(AskReader, TheLightOfAShotSaidAsItIsAsksForTheOtherWay) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"the city is so gloomy", "exposure +0.5 on city.mp4"},
             {"the beach looks kind of dim", "exposure +0.5 on beach.mp4"},
             {"the photo is murky", "exposure +0.5 on photo.png"},
             {"the city is way too gloomy", "exposure +1 on city.mp4"},
             {"the beach is so bright it hurts", "exposure -1 on beach.mp4"},
             {"the photo is super bright", "exposure -1 on photo.png"},
             {"the photo is so bright it hurts my eyes, and the city is a bit dim",
              "exposure -1 on photo.png; exposure +0.25 a bit on city.mp4"},
             {"the city looks garish", "saturation -25 on city.mp4"},
             // Liked, or said with no word of how much: nothing to change.
             {"the beach is bright", ""},
             {"i love how gloomy the city is", ""},
             {"the beach is nice and bright", ""},
             {"the photo isn't dim at all", ""},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A picture property named after "bring down", "turn up", "punch up", "boost" is that
// property of the shot, never its sound and never the edit's pace; a complaint beside it is
// its reason. A second picture change after "and" with no shot of its own is the same shot's.
TEST(AskReader, APicturePropertyTurnedUpOrDownIsThatPropertyOnly) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"the beach shot looks washed out. could you bring the brightness down on it?", "exposure -0.5 on beach.mp4"},
             {"bring the brightness down on the beach", "exposure -0.5 on beach.mp4"},
             {"turn the exposure up on the city", "exposure +0.5 on city.mp4"},
             {"take the colours down a bit on the city", "saturation -12 a bit on city.mp4"},
             {"turn down the saturation on the beach", "saturation -25 on beach.mp4"},
             {"turn the contrast up on the photo", "contrast +15 on photo.png"},
             {"the city is too bright, turn it down", "exposure -0.5 on city.mp4"},
             {"punch up the contrast on the city", "contrast +15 on city.mp4"},
             {"pump up the colours on the beach", "saturation +25 on beach.mp4"},
             {"crank up the saturation on the photo", "saturation +25 on photo.png"},
             {"boost the brightness of the city", "exposure +0.5 on city.mp4"},
             {"bump up the contrast a bit on the beach", "contrast +8 a bit on beach.mp4"},
             {"make the city warmer and turn up the saturation a little", "warmth +20 on city.mp4; saturation +12 a bit on city.mp4"},
             {"make the beach brighter and add more contrast", "exposure +0.5 on beach.mp4; contrast +15 on beach.mp4"},
             // Sound said: the sound.
             {"turn the beach down", "gain -6 on beach.mp4"},
             {"turn the volume down on the beach", "gain -6 on beach.mp4"},
             {"punch up the pace", "pace fast"},
             {"make the city warmer and turn the music down", "warmth +20 on city.mp4; music level -6 on the music"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// Why a shot goes or changes speed, said beside it as a complaint ("it drags", "way too long",
// "it goes on and on"), is the reason for that ask, never a second change of the same shot.
// A change asked in words of its own still is one, and a complaint said alone still asks.
TEST(AskReader, AComplaintBesideARemovalOrASpeedIsItsReason) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"take out the beach, it drags", "remove on beach.mp4"},
             {"lose the city, way too long anyway", "remove on city.mp4"},
             {"drop the photo, it goes on and on", "remove on photo.png"},
             {"get rid of the traffic clip, far too long", "remove on street-traffic.mp4"},
             {"cut the beach, it drags, and make the city warmer", "remove on beach.mp4; warmth +20 on city.mp4"},
             {"slow down the beach, it goes by too fast", "speed =0.5 on beach.mp4"},
             {"speed up the city, it takes ages", "speed =2 on city.mp4"},
             // Asked in words of its own: a change to make.
             {"take out the beach, and the city should be shorter", "remove on beach.mp4; length x0.75 on city.mp4"},
             {"remove the photo, make the beach shorter", "remove on photo.png; length x0.75 on beach.mp4"},
             // A shot said to be some way after a removal is a shot of its own, never one more taken out.
             {"remove the photo and the city is too dark", "remove on photo.png; exposure +0.5 on city.mp4"},
             {"take out the photo. the beach drags", "remove on photo.png; length x0.75 on beach.mp4"},
             {"remove the photo, and the beach too", "remove on photo.png beach.mp4"},
             {"make the beach and the city twice as fast", "speed =2 on beach.mp4 city.mp4"},
             // Said alone, a complaint asks for the change it names.
             {"the beach drags", "length x0.75 on beach.mp4"},
             {"the city is way too long", "length x0.75 on city.mp4"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A shot found wanting ("I don't like the photo", "I hate the city clip", "the beach is no
// good") is taken out when nothing else is asked of it; beside a change asked of it, that
// change is what is wanted and the shot stays. Something of a shot found wanting (its sound,
// its colours, how it looks) never takes the shot out. A remark named back before a change of
// the shot it speaks of is answered by the change.
TEST(AskReader, AShotFoundWantingIsTakenOutOnlyWhenNothingElseIsAskedOfIt) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"I don't like the photo", "remove on photo.png"},
             {"the beach is no good", "remove on beach.mp4"},
             {"I don't like the photo, make it brighter", "exposure +0.5 on photo.png"},
             {"I hate the beach, make it slower", "speed =0.5 on beach.mp4"},
             {"the beach is no good, make it black and white", "look Mono on beach.mp4"},
             {"the city is bad, make it shorter", "length x0.75 on city.mp4"},
             // Said again with a verb that takes it out: one removal, nothing named back.
             {"I don't like the photo, take it out", "remove on photo.png"},
             {"I hate the city clip. get rid of it", "remove on city.mp4"},
             {"i hate the beach, cut it", "remove on beach.mp4"},
             // After a removal said with its verb, "it" is the edit left.
             {"take out the city and make it warmer", "remove on city.mp4; warmth +20"},
             // Something of the shot: not the shot.
             {"I don't like the beach noise, turn it down", "gain -6 on beach.mp4"},
             {"I don't like the look of the photo", ""},
             {"i dont like how the city looks", ""},
             {"I don't like the end of the beach", ""},
             {"i don't like the first 2 seconds of the beach", ""},
             // Said after the change, it is as much its reason.
             {"make the photo brighter, i dont like it", "exposure +0.5 on photo.png"},
             {"remove the city, i dont like the beach", "remove on city.mp4; remove on beach.mp4"},
             {"i don't like the colours of the city",
              " | unread: \u201ci don't like the colours of the city\u201d: Local has no colour correction that finds "
              "what is wrong by itself. Should the colours be warmer, cooler, more colourful or less colourful?"},
             {"I don't like the colours of the city, make them warmer", "warmth +20 on city.mp4"},
             {"i don't like the title", " | unread: i don't like the title"},
             {"i dont like the photo but keep it", ""},
             {"i don't like that the beach is so dark", "exposure +0.5 on beach.mp4"},
             // The song under the edit, the same.
             {"i dont like the music", "music remove on the music"},
             {"i dont like the music, make it quieter", "music level -6 on the music"},
             {"i hate the song, swap it", "music swap on the music"},
             // A remark Local doesn't read, then a change of that shot.
             {"the city is boring", " | unread: the city is boring"},
             {"the city clip is boring, make it shorter", "length x0.75 on city.mp4"},
             {"the beach is boring, speed it up", "speed =2 on beach.mp4"},
             {"the city clip is boring, take it out", "remove on city.mp4"},
             // Not said of a shot of the edit: "it" is still the thing no shot holds.
             {"film a sunrise and put it after the city", " | unread: film a sunrise; put it after the city"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A shot's own sound switched off is muted, the picture kept, whichever way round the shot
// and its sound are said; the music switched off is the song's, taken out.
TEST(AskReader, AShotsSoundSwitchedOffIsMutedHoweverItIsSaid) {
    const Library lib;
    for (const auto& [request, asks] : std::vector<std::pair<const char*, const char*>>{
             {"turn off the city audio", "gain =-60 on city.mp4"},
             {"turn off the sound of the city", "gain =-60 on city.mp4"},
             {"turn the city audio off", "gain =-60 on city.mp4"},
             {"switch off the beach sound", "gain =-60 on beach.mp4"},
             {"turn off the beach's sound", "gain =-60 on beach.mp4"},
             {"kill the audio on the city", "gain =-60 on city.mp4"},
             {"turn off the music", "music remove on the music"},
         })
        EXPECT_EQ(lib.described(request), asks) << request;
}

// Shots left out after a change of shots named are left out already: nothing more is asked,
// and nothing is named back.
TEST(AskReader, ShotsLeftOutThatNoneOfTheNamedAreAskNothingMore) {
    const Library lib;
    for (const auto& [request, asks] : std::vector<std::pair<const char*, const char*>>{
             {"add a black and white look to the beach and the city but not the talk", "look Mono on beach.mp4 city.mp4"},
             {"make the beach and the city warmer, not the talk", "warmth +20 on beach.mp4 city.mp4"},
             {"make everything warmer but not the talk", "warmth +20 except talk.mp4"},
         })
        EXPECT_EQ(lib.described(request), asks) << request;
}

// A clip named loosely ("the snow walk" for snowy-hike, "the photo of the hut"), a complaint
// beside the speed it asks for, a mood whose word a song's name holds, and how loud a song
// just laid is to be, said after it.
TEST(AskReader, LooseNamesComplaintsMoodsAndLevelsSaidAfterReadAsTheyMean) {
    Edit e;
    const MediaAsset snowy = e.media("snowy-hike.mp4", MediaKind::video, 5, true);
    const MediaAsset hut = e.media("mountain-hut.jpg", MediaKind::image, 0);
    const MediaAsset chess = e.media("chess-club.mp4", MediaKind::video, 7, true);
    e.media("rainy-sunday.wav", MediaKind::audio, 29);
    e.media("haunted-house.wav", MediaKind::audio, 26);
    e.shot(snowy, 0, 5, std::nullopt, 0, e.a1);
    e.shot(hut, 5, 3);
    e.shot(chess, 8, 7, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"the snow walk drags, speed it up", "speed =2 on snowy-hike.mp4"},
        {"speed up the snowy hike, it drags", "speed =2 on snowy-hike.mp4"},
        {"get rid of the photo of the hut", "remove on mountain-hut.jpg"},
        // The one photo told by what it shows, in words no name holds; asked for when brought in.
        {"slowly zoom in on the cabin photo", "zoom in slowly on mountain-hut.jpg"},
        {"remove the photo of the old cabin", "remove on mountain-hut.jpg"},
        {"add the cabin photo at the end", " | unread: add the cabin photo at the end"},
        {"put some spooky music under it", "music add haunted-house.wav on the music"},
        {"something sad for the music please", "music add on the music"},
        {"add the rainy song, fairly quiet so we can still hear the voices",
         "music add rainy-sunday.wav quiet on the music"},
        {"make the man talking about chess louder", "gain +6 on chess-club.mp4"},
        // "Tone it down" mends what was said before it: no ask of its own, nothing named back.
        {"the snow clip is way too bright, tone it down", "exposure -1 on snowy-hike.mp4"},
        // A name said bare as what a complaint is about names its file; "the hike bit" is a part, no amount.
        {"mountain is too dark", "exposure +0.5 on mountain-hut.jpg"},
        {"mountain's way too bright", "exposure -1 on mountain-hut.jpg"},
        {"chess club sounds too quiet", "gain +6 on chess-club.mp4"},
        {"chess too loud", "gain -6 on chess-club.mp4"},
        {"hike looks too dark, can you fix it", "exposure +0.5 on snowy-hike.mp4"},
        {"the hike bit is too loud", "gain -6 on snowy-hike.mp4"},
        // A bare word no name holds is a thing of its own: named back, never every shot.
        {"sky is too dark", " | unread: sky is too dark (Local changes the look of a whole shot, not of one part of its picture)"},
        {"waves sound too quiet", " | unread: waves sound too quiet"},
        {"everything is too dark", "exposure +0.5"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}, nullptr, {snowy.id, chess.id}}), e.p), r.asks)
            << r.request;
}

// A word of degree moves the amount the same way whatever it moves: "way", "far", "much", "a
// lot", "really" a large step; "slightly", "a touch", "a bit" a small one; neither the usual
// step. "The way", "the very end" and "too much contrast" say no degree.
TEST(AskReader, ADegreeWordMovesTheAmountTheSameWayEverywhere) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"the beach is way too dark", "exposure +1 on beach.mp4"},
        {"make the beach much brighter", "exposure +1 on beach.mp4"},
        {"the beach is far too bright", "exposure -1 on beach.mp4"},
        {"make the beach a touch brighter", "exposure +0.25 a bit on beach.mp4"},
        {"make the beach brighter", "exposure +0.5 on beach.mp4"},
        {"the city is far too loud", "gain -10 on city.mp4"},
        {"make the city much quieter", "gain -10 on city.mp4"},
        {"make the city slightly louder", "gain +3 a bit on city.mp4"},
        {"the music is far too loud", "music level -10 on the music"},
        {"make the music a touch quieter", "music level -3 a bit on the music"},
        {"give the city far more contrast", "contrast +30 on city.mp4"},
        {"give the city slightly more contrast", "contrast +8 a bit on city.mp4"},
        {"there's too much contrast on @city", "contrast -15 on city.mp4"},
        {"make the beach far more colourful", "saturation +50 on beach.mp4"},
        {"make the city much faster", "speed =3 on city.mp4"},
        {"make the city far slower", "speed =0.333333 on city.mp4"},
        {"make the city slightly faster", "speed =1.25 a bit on city.mp4"},
        {"move the city to the very end", "order end on city.mp4"},
        {"the city is too loud, turn it down", "gain -6 on city.mp4"},
        {"the city is far too loud, turn it down", "gain -10 on city.mp4"},
        {"the city is far too loud, turn it down a bit", "gain -3 a bit on city.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// How someone in a shot looks is no look of the picture: it is named back and nothing
// changes. An age said of the picture ("make it look older") is a look still, and a name of
// the library that is a person's role is that person, not the shot, unless what they are to
// look like is a kind of picture ("like an old film").
TEST(AskReader, HowSomeoneInAShotLooksIsNamedBackNeverAGrade) {
    Edit e;
    const MediaAsset trainee = e.media("trainee-intro.mp4", MediaKind::video, 6, true);
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 6, true);
    e.shot(trainee, 0, 4, std::nullopt, 0, e.a1);
    e.shot(beach, 4, 4, std::nullopt, 0, e.a1);
    const std::string why = " (Local changes how the picture looks, not how someone in it looks)";
    struct Row {
        std::string request;
        std::string asks;
    };
    const std::vector<Row> rows{
        {"make the trainee look older", " | unread: make the trainee look older" + why},
        {"make him look happier", " | unread: make him look happier" + why},
        {"can you make her look less tired", " | unread: make her look less tired" + why},
        {"make the guy look a bit younger", " | unread: make the guy look a bit younger" + why},
        {"make the bride look thinner", " | unread: make the bride look thinner" + why},
        {"she looks too pale", " | unread: she looks too pale" + why},
        {"make him look older and the beach warmer",
         "warmth +20 on beach.mp4 | unread: make him look older" + why},
        // A part of someone, made to look some way or made some way, is that person.
        {"make his face look less shiny", " | unread: make his face look less shiny" + why},
        {"make her skin smoother", " | unread: make her skin smoother" + why},
        // The picture's age, and a shot named as a shot, are the picture's look.
        {"make it look older", "look Faded"},
        {"make it look vintage", "look Faded"},
        {"make it look like old film", "look Film print"},
        {"make the beach look older", "look Faded on beach.mp4"},
        {"make the trainee clip look older", "look Faded on trainee-intro.mp4"},
        {"make the trainee black and white", "look Mono on trainee-intro.mp4"},
        // A likeness to a kind of picture is the shot's look, whoever is named.
        {"make the trainee look like an old film from the seventies", "look Film print on trainee-intro.mp4"},
        {"make the trainee look like an old polaroid", "look Faded on trainee-intro.mp4"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// A word of one file's name names its clip, a short one too ("the kid clip", "the kid's clip");
// a word two files' names share is asked back with both, nothing changed.
TEST(AskReader, AWordOfOneNameNamesItsClipAndAWordOfTwoIsAskedBack) {
    Edit e;
    const MediaAsset kid = e.media("kid-question.mp4", MediaKind::video, 6, true);
    const MediaAsset surveyor = e.media("surveyor-vertical.mp4", MediaKind::video, 6, true);
    const MediaAsset park = e.media("dog-park.mp4", MediaKind::video, 6, true);
    const MediaAsset walk = e.media("dog-walk.mp4", MediaKind::video, 6, true);
    e.shot(kid, 0, 4, std::nullopt, 0, e.a1);
    e.shot(surveyor, 4, 4, std::nullopt, 0, e.a1);
    e.shot(park, 8, 4, std::nullopt, 0, e.a1);
    e.shot(walk, 12, 4, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make the kid clip black and white", "look Mono on kid-question.mp4"},
        {"make the kid's clip black and white", "look Mono on kid-question.mp4"},
        {"slow down the kid", "speed =0.5 on kid-question.mp4"},
        {"the kid is too quiet", "gain +6 on kid-question.mp4"},
        {"make the surveyor warmer", "warmth +20 on surveyor-vertical.mp4"},
        {"make the park clip black and white", "look Mono on dog-park.mp4"},
        {"make the dog park clip black and white", "look Mono on dog-park.mp4"},
        {"make the dog clip black and white", " | unread: Which one is the dog clip: @dog-park or @dog-walk?"},
        {"the dog is too dark", " | unread: Which one is the dog: @dog-park or @dog-walk?"},
        // What the look is compared with is no shot asked about.
        {"make it warmer, like the dog days of summer", "warmth +20"},
        {"make it look warmer like the dog in the sun", "warmth +20"},
        {"brighter, as bright as the dog on a sunny day", "exposure +0.5"},
        {"make the second shot black and white", "look Mono on surveyor-vertical.mp4"},
        {"remove the last clip", "remove on dog-walk.mp4"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// What a clause says of how things are explains the ask beside it and asks nothing of its own:
// "just" after it says what a thing is, and a look said as it is gives way to the look asked
// (alone, a cold or warm picture asks for the other way). A common word of a request that is a
// word of a file's name ("all the talking") is the thing itself; words written in a picture are
// named back, the shot kept; a short name word said alone names its file.
TEST(AskReader, WhatAClauseSaysOfHowThingsAreExplainsTheAskBesideIt) {
    Edit e;
    const MediaAsset coach = e.media("coach-intro.mp4", MediaKind::video, 8, true);
    const MediaAsset storage = e.media("storage-room.mp4", MediaKind::video, 6, true);
    const MediaAsset kids = e.media("kids-talking.mp4", MediaKind::video, 8, true);
    const MediaAsset oven = e.media("oven.mp4", MediaKind::video, 6, true);
    const MediaAsset van = e.media("delivery-van.mp4", MediaKind::video, 6, true);
    e.shot(coach, 0, 6, std::nullopt, 0, e.a1);
    e.shot(storage, 6, 4, std::nullopt, 0, e.a1);
    e.shot(kids, 10, 6, std::nullopt, 0, e.a1);
    e.shot(oven, 16, 4, std::nullopt, 0, e.a1);
    e.shot(van, 20, 4, std::nullopt, 0, e.a1);
    const std::string written = " (Local can't take out what is written or shown in the picture)";
    struct Row {
        std::string request;
        std::string asks;
    };
    const std::vector<Row> rows{
        {"mute the storage room, it's just hum", "gain =-60 on storage-room.mp4"},
        {"keep just the storage room", "keep on storage-room.mp4"},
        {"Could you make the coach's intro look a bit warmer? It feels cold.", "warmth +10 a bit on coach-intro.mp4"},
        {"make the oven warmer, it looks cold", "warmth +20 on oven.mp4"},
        {"the oven looks too cold", "warmth +20 on oven.mp4"},
        {"add captions for all the talking", "captions"},
        {"make the kids talking clip black and white", "look Mono on kids-talking.mp4"},
        {"remove the word OVEN that's written on the oven shot",
         " | unread: remove the word OVEN that's written on the oven shot" + written},
        {"take out the writing on the oven clip", " | unread: take out the writing on the oven clip"},
        {"remove the oven", "remove on oven.mp4"},
        {"put the van before the oven", "order before on delivery-van.mp4 oven.mp4"},
        {"speed up the van 2x", "speed =2 on delivery-van.mp4"},
        {"mute the van", "gain =-60 on delivery-van.mp4"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// The song already under part of the edit, asked to fade, to play elsewhere or to give way to
// another song named, is that song: faded at its end, moved or stretched there, or swapped for
// the one named; its level is changed over the stretch or while someone talks, as said.
TEST(AskReader, TheSongAlreadyThereIsTheOneAskedOf) {
    Edit e;
    const MediaAsset talk = e.media("talk.mp4", MediaKind::video, 8, true);
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 8, true);
    const MediaAsset city = e.media("city.mp4", MediaKind::video, 8, true);
    const MediaAsset waltz = e.media("accordion-waltz.wav", MediaKind::audio, 40);
    e.media("marimba-groove.wav", MediaKind::audio, 40);
    e.shot(talk, 0, 8, std::nullopt, 0, e.a1);
    e.shot(beach, 8, 8, std::nullopt, 0, e.a1);
    e.shot(city, 16, 8, std::nullopt, 0, e.a1);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = waltz.id, .start = 8, .duration = 16});
    const auto read = [&](const char* request) { return AskReader::read(request, {e.p, {}}); };
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"start the waltz at the very beginning instead", "music add accordion-waltz.wav on the music from 0 to 24"},
        {"use the waltz for the whole video instead of just the end", "music add accordion-waltz.wav on the music"},
        {"swap the accordion music for the marimba one", "music swap marimba-groove.wav on the music"},
        {"swap the song", "music swap on the music"},
        {"turn the music down during the beach shot", "music level -6 on the music from 8 to 16"},
        {"lower the music while they talk", "music level talking -6 on the music"},
        {"keep the music under the voices", "music level talking -6 on the music"},
        // One person told by their shot: the time that shot's person talks.
        {"the music is too loud while the talk is talking", "music level talking -6 on the music from 0 to 8"},
        {"turn the music down when the talk speaks", "music level talking -6 on the music from 0 to 8"},
        {"can you lower the song whenever the talk is speaking?", "music level talking -6 on the music from 0 to 8"},
        {"music quieter as the talk tells his story", "music level talking -6 on the music from 0 to 8"},
        {"turn the music down while talk speaks", "music level talking -6 on the music from 0 to 8"},
        // A feel complained of asks another song (here the only other one); said of the song as
        // it is, nothing.
        {"the music is too romantic", "music swap marimba-groove.wav on the music"},
        {"the song is a bit much", "music swap marimba-groove.wav on the music"},
        {"the music is kinda boring", "music swap marimba-groove.wav on the music"},
        {"the music is dull, swap it", "music swap marimba-groove.wav on the music"},
        {"the music is romantic", ""},
        {"this song is so cheerful", ""},
        {"the music's really calm", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(read(r.request), e.p), r.asks) << r.request;
    for (const char* request : {"fade the music out gently", "fade the song out over the last 5 seconds"}) {
        const Asks asks = read(request);
        ASSERT_EQ(asks.asks.size(), 1u) << request << ": " << AskReader::describe(asks, e.p);
        const Ask& a = asks.asks.front();
        ASSERT_TRUE(a.music) << request;
        EXPECT_EQ(a.music->op, MusicAsk::Op::fade) << request;
        EXPECT_TRUE(a.music->fadeOut) << request;
        EXPECT_TRUE(asks.unread.empty()) << request;
    }
    EXPECT_EQ(read("fade the song out over the last 5 seconds").asks.front().amount, AskAmount::absolute(5));
}

// The music lowered under one person, however it is put, is lowered while that person talks:
// their shot named by who they are ("grandad", "the baker", a word for family of the one in
// the name, their voice), never the whole of it, and never a shot told by what it shows. One
// person no name says, or one of several who talk, is asked back with the talking shots; the
// music goes down under everyone only when everyone is said.
TEST(AskReader, TheMusicLoweredUnderOnePersonIsLoweredWhileTheyTalk) {
    Edit e;
    const MediaAsset grandad = e.media("grandad-ties-a-knot.mp4", MediaKind::video, 12, true);
    const MediaAsset boat = e.media("boat-on-the-water.mp4", MediaKind::video, 10, true);
    const MediaAsset she = e.media("she-caught-one.mp4", MediaKind::video, 8, true);
    const MediaAsset baker = e.media("baker-shapes-the-loaves.mp4", MediaKind::video, 12, true);
    const MediaAsset banjo = e.media("banjo-tune.wav", MediaKind::audio, 60);
    e.media("midnight-tango.wav", MediaKind::audio, 60);
    e.shot(grandad, 0, 10, std::nullopt, 0, e.a1);
    e.shot(boat, 10, 5, std::nullopt, 0, e.a1);
    e.shot(she, 15, 7, std::nullopt, 0, e.a1);
    e.shot(baker, 22, 8, std::nullopt, 0, e.a1);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = banjo.id, .start = 0, .duration = 30});
    AskReader::Context heard{e.p, {}, nullptr, {grandad.id, she.id, baker.id}};
    heard.heard = {{grandad.id, "This is how you tie a bowline. Loop it round and back down the hole."},
                   {she.id, "I caught one! Get the net!"},
                   {baker.id, "First you knead the dough, then you let it rest."}};
    const auto which = [](const std::string& who) {
        return " | unread: Which one is " + who + ": @grandad-ties-a-knot, @she-caught-one or @baker-shapes-the-loaves?";
    };
    struct Row {
        const char* request;
        std::string asks;
    };
    const std::vector<Row> rows{
        {"can you lower the song whenever grandad speaks?", "music level talking -6 on the music from 0 to 10"},
        {"music quieter under grandad pls", "music level talking -6 on the music from 0 to 10"},
        {"duck the music when the baker talks", "music level talking -6 on the music from 22 to 30"},
        {"music down under the baker please", "music level talking -6 on the music from 22 to 30"},
        {"lower the music whenever grandpa is talking", "music level talking -6 on the music from 0 to 10"},
        {"make the music softer when my granddad is speaking", "music level talking -6 on the music from 0 to 10"},
        {"duck the song under grandads voice", "music level talking -6 on the music from 0 to 10"},
        {"drop the music under the bakers voice", "music level talking -6 on the music from 22 to 30"},
        {"keep the music low whenever grandad talks", "music level talking -6 on the music from 0 to 10"},
        {"can the music dip while grandad explains the knot", "music level talking -6 on the music from 0 to 10"},
        {"turn the music down while mum is talking", which("mum")},
        {"duck the music when Sarah speaks", which("Sarah")},
        {"turn the music down while the kid is talking", which("the kid")},
        {"the song is too loud when the girl speaks", which("the girl")},
        // Everyone talking, and shots told by what they show, stay as they are read.
        {"make the music quieter while they talk", "music level talking -6 on the music"},
        {"lower the music under the boat", "music level -6 on the music from 10 to 15"},
        {"duck the music under the boat shot", "music level -6 on the music from 10 to 15"},
        {"drop the music under the boat", "music remove on the music from 10 to 15"},
        // A shot no name holds is asked back, never the whole song turned down.
        {"duck the music under the puppy shot",
         " | unread: Nothing in the edit is called \u201cpuppy\u201d: which shot is the puppy?"},
        {"turn the music down during the tractor clip", " | unread: turn the music down during the tractor clip"},
        // Beside another ask: each is read, "it" after the music said to look brighter or warmer
        // is the picture, and a song swapped in comes in before the level asked of the music.
        {"lower the music under grandad and make it brighter",
         "music level talking -6 on the music from 0 to 10; exposure +0.5"},
        {"turn the music down and make it warmer", "music level -6 on the music; warmth +20"},
        {"duck the music under the baker and swap it for the tango",
         "music swap midnight-tango.wav on the music; music level talking -6 on the music from 22 to 30"},
        {"make the music brighter", "music swap midnight-tango.wav on the music"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(AskReader::read(r.request, heard), e.p), r.asks) << r.request;
}

// A fade said of the song under the edit is that song's, at its end or its start, for as long
// as is said; a song said to stop too suddenly fades out; "instead" beside a fade is instead
// of stopping, no other song. A song asked to begin at a shot or a time is the one there, moved
// to start there. What is said of the picture, or of the music's level, stays so.
TEST(AskReader, AFadeOrAStartSaidOfTheSongThereIsThatSongs) {
    Edit e;
    const MediaAsset talk = e.media("talk.mp4", MediaKind::video, 8, true);
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 8, true);
    const MediaAsset city = e.media("city.mp4", MediaKind::video, 8, true);
    const MediaAsset tune = e.media("tin-whistle.wav", MediaKind::audio, 40);
    e.media("brass-band.wav", MediaKind::audio, 40);
    e.shot(talk, 0, 8, std::nullopt, 0, e.a1);
    e.shot(beach, 8, 8, std::nullopt, 0, e.a1);
    e.shot(city, 16, 8, std::nullopt, 0, e.a1);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = 8, .duration = 16});
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"fade the music out at the end", "music fade out on the music"},
        {"the song stops dead, fade it out gently instead", "music fade out on the music"},
        {"can you let the tune fade away slowly", "music fade out =5 on the music"},
        {"fade out the song over 4 seconds", "music fade out =4 on the music"},
        {"fade the music out over the last shot", "music fade out =8 on the music"},
        {"the music cuts off really abruptly", "music fade out on the music"},
        {"fade the music in", "music fade in on the music"},
        {"make the song fade in and out", "music fade in and out on the music"},
        {"quickly fade in the music at the start", "music fade in =1.5 on the music"},
        // A fade where the song neither starts nor ends is named back, nothing changed.
        {"fade the music out when the beach starts",
         " | unread: fade the music out when the beach starts (Local fades a song only at its own start or end)"},
        // The picture's fade, and the music's level, are not a fade of the song.
        {"fade the video out at the end", "fade out"},
        {"fade the music down while they talk", "music level talking -6 on the music"},
        // Where the song begins.
        {"start the music when the city comes on instead", "music add tin-whistle.wav whole on the music from 16 to 24"},
        {"have the song begin with the talk", "music add tin-whistle.wav whole on the music from 0 to 24"},
        {"bring the music in once the city shows up", "music add tin-whistle.wav whole on the music from 16 to 24"},
        {"start the tune at 4 seconds", "music add tin-whistle.wav whole on the music from 4 to 24"},
        {"make the tune start at the city instead of the talk", "music add tin-whistle.wav whole on the music from 16 to 24"},
        {"the song should begin at the city, not the talk", "music add tin-whistle.wav whole on the music from 16 to 24"},
        // The song's own opening, too long: cut from the song, never the edit's opening.
        {"skip the song's intro", "music head on the music"},
        {"cut the slow start of the music", "music head on the music"},
        {"the song has too many bars at the start", "music head on the music"},
        {"the music takes too long to get going", "music head on the music"},
        {"the intro of the tune drags", "music head on the music"},
        {"start the song a few seconds further in", "music head =3 on the music"},
        {"trim the first 3 seconds of the song", "music head =3 on the music"},
        {"cut the first 2 bars of the music", " | unread: cut the first 2 bars of the music"},
        {"cut the intro", "remove on talk.mp4"},
        {"put the song under the intro", "music add on the music"},
        {"the song's intro is lovely", ""},
        {"cut to the beats of the song", "improve beat"},
        // Where the song ends: at a shot, after one, at a time; never the song taken out.
        {"stop the music when the city comes on", "music add tin-whistle.wav on the music from 8 to 16"},
        {"end the song after the beach", "music add tin-whistle.wav on the music from 8 to 16"},
        {"cut the music off at 20 seconds", "music add tin-whistle.wav on the music from 8 to 20"},
        {"stop the music before the talk",
         " | unread: stop the music before the talk (the music plays from 8.0s to 24.0s)"},
        {"stop the music", "music remove on the music"},
        {"the music cuts off at 20 seconds", "music add tin-whistle.wav on the music from 8 to 20"},
        {"the music should stop at 0:20", "music add tin-whistle.wav on the music from 8 to 20"},
        {"can the song end at 18s", "music add tin-whistle.wav on the music from 8 to 18"},
        {"stop the music at the end of the beach", "music add tin-whistle.wav on the music from 8 to 16"},
        // Stopped at the end of the edit, where it ends already: it fades out there.
        {"stop the music at the end", "music fade out on the music"},
        {"the music should end at the very end of the video", "music fade out on the music"},
        {"make the song stop when the video ends", "music fade out on the music"},
        // Another song asked for is still a swap, and its level is its level.
        {"swap the music for the brass band instead", "music swap brass-band.wav on the music"},
        // A song asked for by what its name says is that song.
        {"swap the tin whistle for something brassier", "music swap brass-band.wav on the music"},
        {"change the music to something a bit more bandy", "music swap brass-band.wav on the music"},
        {"start the music quieter", "music level -6 on the music"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// The music asked to stop at the end of the edit is never taken out: a song playing on past
// the last shot ends there, one ending there fades out, one that stops sooner is named back.
// "Stop the music" alone still takes it out.
TEST(AskReader, TheMusicStoppedAtTheEndEndsWhereTheEditEnds) {
    struct Row {
        double songFrom, songLength;
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {0, 30, "stop the music at the end", "music add tin-whistle.wav on the music from 0 to 16"},
        {0, 30, "the song should finish when the video ends", "music add tin-whistle.wav on the music from 0 to 16"},
        {0, 30, "cut the music off at the very end", "music add tin-whistle.wav on the music from 0 to 16"},
        {4, 12, "stop the music at the end", "music fade out on the music"},
        {0, 10, "stop the music at the end",
         " | unread: stop the music at the end (the music already stops at 10.0s, before the edit ends at 16.0s)"},
        {0, 30, "stop the music", "music remove on the music"},
        {0, 30, "stop the music at 12 seconds", "music add tin-whistle.wav on the music from 0 to 12"},
        {0, 30, "end the music when the video ends", "music add tin-whistle.wav on the music from 0 to 16"},
        {0, 30, "the song should end with the last shot", "music add tin-whistle.wav on the music from 0 to 16"},
        {0, 30, "the music keeps going after the video ends", "music add tin-whistle.wav on the music from 0 to 16"},
        {0, 30, "can the music finish at the 12 second mark", "music add tin-whistle.wav on the music from 0 to 12"},
        {0, 30, "music should end by 0:12", "music add tin-whistle.wav on the music from 0 to 12"},
        {0, 30, "make the music stop after 12 seconds", "music add tin-whistle.wav on the music from 0 to 12"},
        {0, 30, "cut the song at 12s", "music add tin-whistle.wav on the music from 0 to 12"},
        {0, 30, "stop the music when the city ends", "music add tin-whistle.wav on the music from 0 to 16"},
        {0, 30, "stop the music when the beach ends", "music add tin-whistle.wav on the music from 0 to 8"},
        {0, 30, "stop the music once the beach clip is over", "music add tin-whistle.wav on the music from 0 to 8"},
        {0, 30, "stop the music when the city starts", "music add tin-whistle.wav on the music from 0 to 8"},
        // Where it stops already: said so, nothing changed.
        {0, 8, "the music should stop when the city starts",
         " | unread: the music should stop when the city starts (the music already stops there, at 8.0s)"},
        // Said not to stop, or to come in: no end.
        {0, 30, "don't stop the music at 12 seconds", ""},
        {4, 12, "the music keeps going after the video ends", "music fade out on the music"},
        {4, 12, "fade the music out at the end", "music fade out on the music"},
    };
    for (const Row& row : rows) {
        Edit e;
        const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 8, true);
        const MediaAsset city = e.media("city.mp4", MediaKind::video, 8, true);
        const MediaAsset tune = e.media("tin-whistle.wav", MediaKind::audio, 40);
        e.shot(beach, 0, 8, std::nullopt, 0, e.a1);
        e.shot(city, 8, 8, std::nullopt, 0, e.a1);
        e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = row.songFrom,
                    .duration = row.songLength});
        EXPECT_EQ(AskReader::describe(AskReader::read(row.request, {e.p, {}}), e.p), row.asks)
            << row.request << " with the song at " << row.songFrom;
    }
}

// The music taken out under some shots is taken out there only: the stretch those shots play
// goes with the ask, so the rest of the song stays. "From the beach" is that shot alone, "from
// the beach on" to the end; with no shot said it is the whole song, as before.
TEST(AskReader, TheMusicTakenOutUnderSomeShotsIsTakenOutThereOnly) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"no music on the first shot please", "music remove on the music from 0 to 5"},
        {"turn the music off during the beach", "music remove on the music from 5 to 9"},
        {"take the music out under the city", "music remove on the music from 9 to 13"},
        {"kill the music for the photo", "music remove on the music from 17 to 20"},
        {"I don't want any music over the beach", "music remove on the music from 5 to 9"},
        {"mute the music during the last two shots", "music remove on the music from 13 to 20"},
        {"remove the music from the beach", "music remove on the music from 5 to 9"},
        {"take the music off the city shot", "music remove on the music from 9 to 13"},
        {"keep the music off the talk", "music remove on the music from 0 to 5"},
        {"get rid of the music under the beach and the city", "music remove on the music from 5 to 13"},
        {"no music from the city onwards", "music remove on the music from 9 to 20"},
        {"take the music out from the city on", "music remove on the music from 9 to 20"},
        {"no music for the first 5 seconds", "music remove on the music from 0 to 5"},
        // No shot said: the whole song, as before; a shot said beside it is another ask.
        {"no music at all", "music remove on the music"},
        {"take the music out", "music remove on the music"},
        {"mute the beach and the music", "gain =-60 on beach.mp4; music remove on the music"},
        {"turn the music down during the beach", "music level -6 on the music from 5 to 9"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A black screen said with no words is a black card at a cut, its seconds the card's and never
// a length of the edit; said nowhere, where it goes is asked back. A card with words stays one.
TEST(AskReader, ABlackScreenForSomeSecondsIsBlackPutInAtACutNeverTheEditsLength) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"add a black screen for 2 seconds at the end", "gap =2 at the end"},
        {"put 3 seconds of black at the start", "gap =3 at the start"},
        {"end on a black frame for 2 seconds", "gap =2 at the end"},
        {"finish with a black card for 3 seconds", "gap =3 at the end"},
        {"add a 2 second black card at the end", "gap =2 at the end"},
        {"I want a 2 second black screen at the very end", "gap =2 at the end"},
        {"add a blank screen after the beach", "gap =1 after beach.mp4"},
        {"put a black screen before the city for 1 second", "gap =1 before city.mp4"},
        {"open with a black screen", "gap at the start"},
        // Said nowhere: where it goes is asked back.
        {"add a black screen for 2 seconds", " | unread: add a black screen for 2 seconds (where should the pause go?)"},
        {"start on a black card", "gap at the start"},
        {"put a black card in the middle",
         " | unread: put a black card in the middle (say where the black screen goes: at the start, at the end, or "
         "after which shot)"},
        // Words for it, a fade, the edit's own length, one there taken out: no black put in.
        {"add a black screen saying \"Goodbye\" at the end", "title card Goodbye at the end"},
        {"fade to black at the end", "fade out"},
        {"make it 20 seconds long", "length =20"},
        {"remove the black screen", " | unread: remove the black screen"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// The music said too loud or too quiet under some shots is the song's level there, the shots
// said together however the clauses fall ("the music under the beach and the city is too loud");
// a shot said too loud on its own is that shot's sound, and a song laid there is laid.
TEST(AskReader, TheMusicSaidTooLoudUnderShotsIsTheSongsLevelThere) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"the music under the beach and the city is too loud, bring it down", "music level -6 on the music from 5 to 13"},
        {"the music under the beach and city shots is too loud", "music level -6 on the music from 5 to 13"},
        {"the music under the beach and the city is too quiet, turn it up a bit",
         "music level +3 a bit on the music from 5 to 13"},
        {"the song is too loud over the beach and the city", "music level -6 on the music from 5 to 13"},
        {"turn the song down under the city", "music level -6 on the music from 9 to 13"},
        {"the music during the city is too quiet", "music level +6 on the music from 9 to 13"},
        {"the music over the beach is a bit loud, turn it down a touch", "music level -3 a bit on the music from 5 to 9"},
        // A shot said too loud with a clause of its own is that shot; a song put there is laid.
        {"the music under the beach is fine and the city is too loud", "gain -6 on city.mp4"},
        {"put the music under the beach and the city is too loud",
         "music add on the music from 5 to 9; gain -6 on city.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// Whether a song plays again is the song's: said beside a song laid it is that one's, said
// alone it is the song there's, lying again from where it starts. "Once" as a when is not.
TEST(AskReader, ASongSaidToLoopOrPlayOncePlaysSo) {
    Edit e;
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 8, true);
    const MediaAsset city = e.media("city.mp4", MediaKind::video, 8, true);
    const MediaAsset tune = e.media("tin-whistle.wav", MediaKind::audio, 10);
    e.media("brass-band.wav", MediaKind::audio, 9);
    e.shot(beach, 0, 8, std::nullopt, 0, e.a1);
    e.shot(city, 8, 8, std::nullopt, 0, e.a1);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = 2, .duration = 10});
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = tune.id, .start = 12, .duration = 4});
    struct Row {
        const char* request;
        std::optional<bool> loop;  // of the music ask read
        const char* song;          // the song it lays
    };
    const std::vector<Row> rows{
        {"swap the music for the brass band and only play it once", false, "brass-band.wav"},
        {"swap the music for the brass band, loop it", true, "brass-band.wav"},
        {"put the brass band on a loop instead of the tin whistle", true, "brass-band.wav"},
        {"don't loop the music", false, "tin-whistle.wav"},
        {"play the song just once", false, "tin-whistle.wav"},
        {"stop looping the tune", false, "tin-whistle.wav"},
        {"keep the music on repeat till the end", true, "tin-whistle.wav"},
        // "Once" saying when: no loop asked.
        {"bring the brass band in once the city shows up", std::nullopt, "brass-band.wav"},
    };
    for (const Row& row : rows) {
        const Asks asks = AskReader::read(row.request, {e.p, {}});
        const Ask* m = asks.first(Ask::What::music);
        ASSERT_TRUE(m && m->music) << row.request << ": " << AskReader::describe(asks, e.p);
        EXPECT_EQ(m->music->loop, row.loop) << row.request << ": " << AskReader::describe(asks, e.p);
        ASSERT_TRUE(m->music->song) << row.request;
        EXPECT_EQ(e.p.asset(*m->music->song)->name, row.song) << row.request;
        EXPECT_TRUE(asks.unread.empty()) << row.request << ": " << AskReader::describe(asks, e.p);
    }
    // Taking the music out stays so.
    EXPECT_EQ(AskReader::describe(AskReader::read("stop the music", {e.p, {}}), e.p), "music remove on the music");
}

// A song asked for by how it sounds ("something oompah-ish", "some twangy music", "a bit of
// skirl") is the one whose name says what plays it; the same words of the picture ask no song.
TEST(AskReader, ASongAskedForByHowItSoundsIsTheOneWhoseNameSaysWhatPlaysIt) {
    Edit e;
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 8, true);
    const MediaAsset city = e.media("city.mp4", MediaKind::video, 8, true);
    e.media("tuba-polka.wav", MediaKind::audio, 40);
    e.media("banjo-breakdown.wav", MediaKind::audio, 40);
    e.media("bagpipe-march.wav", MediaKind::audio, 40);
    e.shot(beach, 0, 8, std::nullopt, 0, e.a1);
    e.shot(city, 8, 8, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"add something oompah-ish under the city", "music add tuba-polka.wav on the music from 8 to 16"},
        {"put some twangy music under the beach", "music add banjo-breakdown.wav on the music from 0 to 8"},
        {"I want something a bit skirly behind it", "music add bagpipe-march.wav on the music"},
        {"give it an oompah soundtrack", "music add tuba-polka.wav on the music"},
        {"some bavarian music please", "music add tuba-polka.wav on the music"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// A request's own words named back keep the "'s" of a name as it was typed.
TEST(AskReader, ANamesApostropheIsKeptInTheWordsNamedBack) {
    Edit e;
    const MediaAsset trainee = e.media("trainee-intro.mp4", MediaKind::video, 6, true);
    e.shot(trainee, 0, 4, std::nullopt, 0, e.a1);
    const Asks deeper = AskReader::read("make the trainee's voice sound deeper", {e.p, {}});
    ASSERT_EQ(deeper.unread.size(), 1u);
    EXPECT_EQ(deeper.unread.front(), "make the trainee's voice sound deeper");
    EXPECT_EQ(AskReader::describe(AskReader::read("the trainee's audio is too loud", {e.p, {}}), e.p),
              "gain -6 on trainee-intro.mp4");
}

// How a thing is now, or why something is asked ("it's way too dark", "I can hardly hear
// her", "so people can watch it with the sound off", "because it's too loud"), explains the
// ask beside it: the same change said both ways is one change with one amount (a number or
// a small step the ask says wins over how far off it was said to be), a state of the same
// shot beside another change of its picture asks nothing more, and a reason asks nothing.
// Said alone, a state is still mended; beside a change of another thing, it is its own ask.
TEST(AskReader, AStateOrAReasonBesideAnAskExplainsIt) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"the city is way too dark, brighten it up", "exposure +1 on city.mp4"},
        {"brighten the city up, it's way too dark", "exposure +1 on city.mp4"},
        {"the beach is really loud. Make it 6 dB quieter.", "gain -6 on beach.mp4"},
        {"the beach is way too loud, turn it down by 4 dB", "gain -4 on beach.mp4"},
        {"I can hardly hear the beach, turn it up a bit", "gain +3 a bit on beach.mp4"},
        {"the city looks a bit washed out. Could you add some contrast to it?", "contrast +15 on city.mp4"},
        {"the city looks a bit washed out", "saturation +25 on city.mp4"},
        {"the beach looks washed out, make it pop", "saturation +25 on beach.mp4"},
        {"brighten the beach so we can actually see the boats", "exposure +0.5 on beach.mp4"},
        {"turn the beach down because it's too loud for the kids", "gain -6 on beach.mp4"},
        {"the beach is way too loud because it drowns out the talk, turn it down by 8 dB", "gain -8 on beach.mp4"},
        {"make the photo brighter since it's the last shot", "exposure +0.5 on photo.png"},
        {"I have a clip of the beach that's too long, make it 2 seconds shorter", "length -2 on beach.mp4"},
        {"Can you add subtitles for everything they say so people can watch it with the sound off?", "captions"},
        {"We have a few people talking in this. Can you add subtitles for everything they say?", "captions"},
        {"add captions of what they say", "captions"},
        // Counter-rows: what is only said, alone or of another thing, is still asked.
        {"the city is too dark", "exposure +0.5 on city.mp4"},
        {"the city is too dark, make the beach warmer", "exposure +0.5 on city.mp4; warmth +20 on beach.mp4"},
        {"we have to cut it to 20 seconds", "length =20"},
        {"trim the beach so it's 3 seconds long", "length at most =3 on beach.mp4"},
        {"make it so the whole thing is black and white", "look Mono"},
        // Where a shot is to be, said as what a move is for, is the move; what a person is
        // to see there is still a reason.
        {"move the photo so it comes right after the talk", "order after on photo.png talk.mp4"},
        {"put the city earlier so that it's the first shot", "order start on city.mp4 talk.mp4"},
        {"move the beach so it plays before the city", "order before on beach.mp4 city.mp4"},
        {"turn the beach down so it's not so loud at the end", "gain -6 on beach.mp4"},
        {"brighten the city so it looks better at the start", "exposure +0.5 on city.mp4"},
        // Where a shot is put, said again as the shot it comes before or after, is that move,
        // nothing left undone.
        {"move the photo to the very beginning, before the talk", "order start on photo.png"},
        {"put the photo at the end, after the traffic", "order end on photo.png"},
        {"move @city to the start, ahead of the talk", "order start on city.mp4"},
        // How a shot is or feels beside a change asked of it is why: no pace or better edit of
        // the whole, and nothing named back.
        {"make the beach twice as long, it's such a nice calm moment", "length x2 on beach.mp4"},
        {"slow down the beach, it's a calm moment", "speed =0.5 on beach.mp4"},
        {"make the photo 4 seconds, it's the best shot", "length =4 on photo.png"},
        {"cut the talk, it's boring", "remove on talk.mp4"},
        // What is thought of it, said after the ask with no word or mark to join them.
        {"cut the bit with the city its boring", "remove on city.mp4"},
        {"remove the photo it looks bad", "remove on photo.png"},
        {"delete the beach clip its too long and boring", "remove on beach.mp4"},
        {"lose the sunset it's pointless", "remove on sunset.png"},
        {"speed up the city its so slow", "speed =2 on city.mp4"},
        {"get rid of the city shot it is a bit dull", "remove on city.mp4"},
        {"brighten the beach it's too dark", "exposure +0.5 on beach.mp4"},
        {"trim the city its too long", "length x0.75 on city.mp4"},
        // Counter-rows: "its" after "like" or "where" is no reason.
        {"make it look like its old film", "look Film print"},
        {"brighten the bit of the city where its dark", " | unread: brighten the bit of the city where its dark"},
        {"make the beach louder it sounds too quiet and make the city warmer",
         "gain +6 on beach.mp4; warmth +20 on city.mp4"},
        {"cut the first second off the city, there's a pause before it gets going", "length start -1 on city.mp4"},
        {"make the whole video a bit cooler and bluer, it's a winter film after all", "warmth -10 a bit"},
        {"make it warmer, it's a summer video", "warmth +20"},
        {"make the beach twice as long, that's my favourite part", "length x2 on beach.mp4"},
        {"make the photo 4 seconds, it's the bit everyone remembers", "length =4 on photo.png"},
        {"make the beach longer as it looks so peaceful", "length x1.25 on beach.mp4"},
        {"make the city warmer as it's such a cold scene", "warmth +20 on city.mp4"},
        // "As" that says how or when stays what is asked.
        {"keep the beach as it is and make the city warmer", "warmth +20 on city.mp4"},
        // Silence in a shot, said as a thing, is no mute; said as a verb it is.
        {"trim the first 2 seconds of the talk, there is a long silence at the start", "length start -2 on talk.mp4"},
        {"silence the beach", "gain =-60 on beach.mp4"},
        {"trim the talk by a second and silence the beach", "length -1 on talk.mp4; gain =-60 on beach.mp4"},
        // Counter-rows: an ask beside a move is still named back when it can't be done; the
        // whole edit's pace, said of the whole or asked, is still the whole edit's.
        {"move the city to the start, then blur the faces", "order start on city.mp4 | unread: blur the faces"},
        {"move the city to the start and add a lens flare", "order start on city.mp4 | unread: add a lens flare"},
        {"make the beach twice as long, and make the whole thing calmer", "length x2 on beach.mp4; pace calm"},
        {"make the city warmer, the beach is too dark", "warmth +20 on city.mp4; exposure +0.5 on beach.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A fade out asked at the end of where a song is laid in the same request is that song's
// own fade out, said in the note; asked anywhere else it is named back.
TEST(AskReader, AFadeOutWhereTheSongLaidEndsIsItsOwnFade) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
        bool fadeOut;
    };
    const std::vector<Row> rows{
        {"put the summer song under the city and fade it out at the end of the city",
         "music add summer-song.wav on the music from 9 to 13", true},
        {"put the summer song under the city, keep it low, and fade it out at the end of the city",
         "music add summer-song.wav quiet on the music from 9 to 13", true},
        {"lay the summer song under the beach and the city and let it fade out at the end",
         "music add summer-song.wav on the music from 5 to 13", true},
        // Not where it ends: no fade Local makes.
        {"put the summer song under the city and fade it out at the end of the photo",
         "music add summer-song.wav on the music from 9 to 13 | unread: fade it out at the end of the photo", false},
    };
    for (const Row& row : rows) {
        const Asks asks = lib.read(row.request);
        EXPECT_EQ(AskReader::describe(asks, lib.p), row.asks) << row.request;
        const auto laid = std::find_if(asks.asks.begin(), asks.asks.end(), [](const Ask& a) { return a.music.has_value(); });
        ASSERT_NE(laid, asks.asks.end()) << row.request;
        EXPECT_EQ(laid->music->fadeOut, row.fadeOut) << row.request;
    }
}

// A shot told by how loud it sounds is the one that clearly does, measured on its sound: the
// quiet one well below every other shot with sound, the loudest standing apart from the next.
// Where several could be meant they are asked back; the quiet bits are no shot.
TEST(AskReader, AShotToldByHowLoudItIsIsTheOneThatClearlyIs) {
    Library lib;
    const std::map<Uuid, double> lufs{{lib.talk.id, -20}, {lib.beach.id, -23}, {lib.city.id, -40}, {lib.traffic.id, -21}};
    AskReader::Context measured{lib.p};
    measured.loudness = [&](const MediaAsset& a) -> std::optional<double> {
        const auto it = lufs.find(a.id);
        return it == lufs.end() ? std::nullopt : std::optional(it->second);
    };
    const std::vector<std::pair<const char*, const char*>> rows{
        {"make the quiet one louder", "gain +6 on city.mp4"},
        {"the quietest clip needs to be louder", "gain +6 on city.mp4"},
        {"the quiet shots should be louder", "gain +6 on city.mp4"},
        {"make the loud one quieter", " | unread: Which one is the loud one: @talk, @street-traffic or @beach?"},
        {"cut the quiet bits", " | unread: cut the quiet bits"},
    };
    for (const auto& [request, asks] : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(request, measured), lib.p), asks) << request;
    // Unmeasured, which shot is meant is not known: named back, nothing done.
    EXPECT_EQ(lib.described("make the quiet one louder"),
              " | unread: make the quiet one louder (Local couldn't measure which shot that is)");
}

// The words people use for a picture's colours are its saturation wherever they stand in the
// clause, up or down, the degree word giving the step; a complaint said strongly is the large
// step of its change; titles made to pop are no colour of a shot.
TEST(AskReader, ColourWordsAndStrongComplaintsAreTheirChangeByTheStepTheyGive) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        // Stronger colours, however they are said, the shot's name between or not.
        {"make the colours in the beach clip pop more", "saturation +25 on beach.mp4"},
        {"make the colours in the beach clip pop a lot more", "saturation +50 on beach.mp4"},
        {"could the colours on the city pop a little", "saturation +12 a bit on city.mp4"},
        {"can you make the beach colours richer", "saturation +25 on beach.mp4"},
        {"make the city shot pop", "saturation +25 on city.mp4"},
        {"give the beach a pop of colour", "saturation +25 on beach.mp4"},
        // Colours said to be dull are made stronger; said too strong, weaker.
        {"the colours in the city are a bit flat", "saturation +25 on city.mp4"},
        {"the colours on the beach look really dull", "saturation +50 on beach.mp4"},
        {"make the colours less flat on the city", "saturation +25 on city.mp4"},
        {"the colours in the beach are way too strong", "saturation -50 on beach.mp4"},
        {"the colours of the photo are too much", "saturation -25 on photo.png"},
        // Weaker colours, asked for.
        {"tone the colours down on the city", "saturation -25 on city.mp4"},
        {"tone down the colours in the beach a bit", "saturation -12 a bit on beach.mp4"},
        {"mute the colours on the city", "saturation -25 on city.mp4"},
        {"make the colours in the beach more natural", "saturation -25 on beach.mp4"},
        // Counter-rows: titles made to pop are how titles look, "pop in" puts one in, a shot muted
        // is its sound, and the whole edit made to pop is still a better edit.
        {"make the titles pop", " | unread: make the titles pop"},
        {"pop in a title at the start saying Hello", "title Hello at the start"},
        // A title hard to see is how it looks: no title is added and no picture is brightened.
        {"I can't see the title on the city", " | unread: i can't see the title on the city"},
        {"the text is hard to read", " | unread: text is hard to read"},
        {"mute the city", "gain =-60 on city.mp4"},
        {"make it pop", "improve"},
        // A complaint said strongly is the large step; "hard to hear" and "too dark" the usual one.
        {"I can barely see anything in the beach shot", "exposure +1 on beach.mp4"},
        {"the city is pitch black", "exposure +1 on city.mp4"},
        {"brighten the city please, I can barely see anything in there", "exposure +1 on city.mp4"},
        {"I can barely see anything in the city, brighten it a touch", "exposure +0.25 a bit on city.mp4"},
        {"the beach is too dark", "exposure +0.5 on beach.mp4"},
        {"the city is super dark", "exposure +1 on city.mp4"},
        {"the beach looks a bit dark", "exposure +0.25 a bit on beach.mp4"},
        {"I can hardly hear the talk", "gain +10 on talk.mp4"},
        {"the talk is hard to hear", "gain +6 on talk.mp4"},
        {"the city is deafening", "gain -10 on city.mp4"},
        {"turn the city down, it's deafening", "gain -10 on city.mp4"},
        // Said loud first, what can't be heard is drowned by it: the loud thing goes down.
        {"the city is so loud I can't hear myself think", "gain -10 on city.mp4"},
        {"I can barely hear the talk, turn him up a bit", "gain +3 a bit on talk.mp4"},
        // A pace said as it is in a word of complaint asks for the other way, by the small step;
        // asked for, it is the pace.
        {"it's a bit slow", "length x0.9 a bit"},
        {"the whole video feels kind of slow", "length x0.9 a bit"},
        {"make it slower", "pace calm"},
        {"make it faster", "pace fast"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// Looks for several shots with the verb said once ("give the beach a warmer look and the city
// a cooler look") are a look for each shot, whichever way round the look and the shot are said;
// a little of a hue ("a touch of blue") is the small step that way. What another shot is said to
// be ("the city looks good already", "the city is fine") and a complaint said after are no look
// given; a look no name reads is named back with its shot, never dropped.
TEST(AskReader, ALookForEachShotWithTheVerbSaidOnceIsEachShotsLook) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"give the beach a warmer look and the city a cooler look", "warmth +20 on beach.mp4; warmth -20 on city.mp4"},
        {"give the beach shot a cooler look, the photo a black and white look and the city a warmer look",
         "warmth -20 on beach.mp4; look Mono on photo.png; warmth +20 on city.mp4"},
        {"make the beach look warmer and the city look cooler", "warmth +20 on beach.mp4; warmth -20 on city.mp4"},
        {"add a warm look to the beach and a cool look to the city", "warmth +20 on beach.mp4; warmth -20 on city.mp4"},
        {"give the beach a vintage look and the city a faded look", "look Faded on beach.mp4; look Faded on city.mp4"},
        {"turn the beach black and white and the city sepia", "look Mono on beach.mp4 | unread: turn the city sepia"},
        {"give the city a touch of blue", "warmth -10 a bit on city.mp4"},
        {"give the beach a touch of warmth and the city a hint of blue",
         "warmth +10 a bit on beach.mp4; warmth -10 a bit on city.mp4"},
        {"the city has a touch of blue", "warmth +10 a bit on city.mp4"},
        // A look, a level and a length in one request, each on its own shot.
        {"give the beach a warmer look, the city a cooler look and the talk more volume",
         "warmth +20 on beach.mp4; warmth -20 on city.mp4; gain +6 on talk.mp4"},
        {"make the beach warmer and the city 3 seconds long", "warmth +20 on beach.mp4; length =3 on city.mp4"},
        // Counter-rows: how another shot is, said after, gives it nothing.
        {"give the beach a warmer look, the city looks good already", "warmth +20 on beach.mp4"},
        {"make the beach black and white, the city is fine as it is", "look Mono on beach.mp4"},
        {"make the beach warmer, the city too dark", "warmth +20 on beach.mp4; exposure +0.5 on city.mp4"},
        {"give the beach a warm look and the city too", "warmth +20 on beach.mp4 city.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A clause that only asks for what was just asked to be done ("…, fix that", "…, sort it out
// please") restates it: nothing more is asked and nothing is named back. A mending verb with a
// thing of its own ("fix the sound too") is still named back, and alone it is no restating.
TEST(AskReader, ATailThatOnlyAsksForTheAskBeforeToBeDoneIsNotNamedBack) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"the beach has black bars on the sides, fix that", "zoom fill on beach.mp4"},
        {"the city is too dark, sort it out please", "exposure +0.5 on city.mp4"},
        {"make the beach warmer, can you do that for me", "warmth +20 on beach.mp4"},
        {"the city is too dark, fix the sound too", "exposure +0.5 on city.mp4 | unread: fix the sound too"},
        {"the city is too dark, and fix the beach", "exposure +0.5 on city.mp4 | unread: fix the beach"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// All a stretch of the edit is asked to look like ("the last few seconds darker and moodier",
// "0:02 to 0:08 darker and black and white") stays on that one stretch: its light, colours and
// contrast go with the look or warmth it takes, never to whole shots beside a look on a piece.
// Said alone, the light of the last seconds is of the shots there.
TEST(AskReader, AllAStretchIsAskedToLookLikeStaysOnThatStretch) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make the last few seconds darker and moodier", "exposure -0.5 on the range; look Bleach bypass on the range"},
        {"make 0:02 to 0:08 darker and black and white", "exposure -0.5 on the range; look Mono on the range"},
        {"make the first 6 seconds warmer and more colourful", "warmth +20 on the range; saturation +25 on the range"},
        {"make the last 5 seconds black and white and give them more contrast",
         "look Mono on the range; contrast +15 on the range"},
        {"the last few seconds are too dark", "exposure +0.5 on photo.png"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
    // Every ask is of the same stretch.
    for (const char* request : {"make the last few seconds darker and moodier", "make 0:02 to 0:08 darker and black and white"}) {
        const Asks asks = lib.read(request);
        ASSERT_EQ(asks.asks.size(), 2u) << request;
        EXPECT_EQ(asks.asks[0].target, asks.asks[1].target) << request;
        ASSERT_TRUE(asks.asks[0].target.span) << request;
    }
}

// A request that only praises or describes asks nothing, and is known as such; a complaint
// or a wish still asks. Shots named with "only" and no verb are asked back, never kept alone.
TEST(AskReader, PraiseAsksNothingAndShotsNamedWithOnlyAreAskedBack) {
    const Library lib;
    for (const char* request : {"the beach is such a calm moment", "I love the photo", "the talk is great",
                                "what a lovely shot of the city", "the beach is my favourite part", "it's peaceful",
                                "the colours in the city are lovely"}) {
        const Asks asks = lib.read(request);
        EXPECT_TRUE(asks.empty() && asks.unread.empty()) << request << ": " << AskReader::describe(asks, lib.p);
        EXPECT_TRUE(asks.said) << request;
    }
    for (const char* request : {"the beach drags", "the talk is too long", "the city is too dark", "it's boring",
                                "I love the photo, make it longer", "like 12 seconds"}) {
        const Asks asks = lib.read(request);
        EXPECT_FALSE(asks.said) << request;
        EXPECT_FALSE(asks.empty()) << request;
    }
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"only the city", " | unread: What should happen to city: keep only it and take the other shots out, or change "
                          "something in it?"},
        {"just the beach and the city please",
         " | unread: What should happen to beach and city: keep only them and take the other shots out, or change "
         "something in them?"},
        // Asked with a verb, it is kept alone; "only" beside a change says which shot.
        {"keep only the city", "keep on city.mp4"},
        {"use only the beach", "keep on beach.mp4"},
        {"only brighten the beach a little", "exposure +0.25 a bit on beach.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}


// How the edit or a shot is to stay ("keep it cool and calm"), said with a keeping verb and
// feel words, asks no change; a feel said alone with no verb or comparison is asked back,
// never a pace; a feel asked with a verb, or compared, still changes the pace or the colours.
TEST(AskReader, AFeelToKeepAsksNothingAndAFeelAloneIsAskedBack) {
    const Library lib;
    for (const char* request : {"keep it cool and calm", "leave it moody", "let it stay mellow",
                                "keep the vibe relaxed and warm", "please keep things nice and upbeat",
                                "keep @beach bright", "stay upbeat", "just keep it light and breezy",
                                "keep everything simple and natural"}) {
        const Asks asks = lib.read(request);
        EXPECT_TRUE(asks.empty() && asks.unread.empty()) << request << ": " << AskReader::describe(asks, lib.p);
        EXPECT_TRUE(asks.said) << request;
    }
    for (const char* request : {"calm", "chill vibes", "upbeat and fun", "something relaxed please",
                                "cool and calm"}) {
        const Asks asks = lib.read(request);
        EXPECT_TRUE(asks.empty()) << request << ": " << AskReader::describe(asks, lib.p);
        ASSERT_EQ(asks.unread.size(), 1u) << request << ": " << AskReader::describe(asks, lib.p);
        EXPECT_TRUE(asks.unread[0].ends_with("?")) << asks.unread[0];
        EXPECT_NE(asks.unread[0].find("pace"), std::string::npos) << asks.unread[0];
        EXPECT_EQ(asks.unread[0].find("please"), std::string::npos) << asks.unread[0];
    }
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make it calmer", "pace calm"},
        {"more relaxed", "pace calm"},
        {"make it feel calm", "pace calm"},
        {"keep it under 10 seconds", "length at most =9.5"},
        {"keep only the city", "keep on city.mp4"},
        // The feel to keep is no ask; the change beside it is still made.
        {"keep it cool and calm but make @city warmer", "warmth +20 on city.mp4"},
        {"make @city warmer and keep it calm", "warmth +20 on city.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}


// A shot asked to be toned down is made darker for a glare and its colours weaker for colours,
// said beside it, the strong complaint a large step; with nothing said of how, it is asked
// back. A look asked of a thing no shot is called is asked which shot, unless it is a part of
// a picture, which no look changes alone.
TEST(AskReader, AShotToneDownFollowsTheComplaintAndAThingNoShotIsCalledIsAskedBack) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"tone down @beach, its so bright it hurts", "exposure -1 on beach.mp4"},
        {"knock back the city, the colours are garish", "saturation -25 on city.mp4"},
        {"dial back @city a bit, it's blinding", "exposure -1 on city.mp4"},
        {"tone down the glare on the beach", "exposure -0.5 on beach.mp4"},
        {"tone down the beach", " | unread: How should beach be toned down: darker, or its colours less strong?"},
        {"tone down the music", "music level -6 on the music"},
        {"the ultraviolet room is way too dark, can you brighten it up",
         " | unread: Nothing in the edit is called \u201cthe ultraviolet room\u201d: which shot is it?"},
        {"the lobby looks too bright",
         " | unread: Nothing in the edit is called \u201cthe lobby\u201d: which shot is it?"},
        {"the sky is too dark",
         " | unread: the sky is too dark (Local changes the look of a whole shot, not of one part of its picture)"},
        {"the mountain's way too bright",
         " | unread: the mountain's way too bright (Local changes the look of a whole shot, not of one part of its picture)"},
        {"the lobby's way too bright", " | unread: Nothing in the edit is called \u201cthe lobby\u201d: which shot is it?"},
        {"the lobby's colours are a bit washed out", " | unread: Nothing in the edit is called \u201cthe lobby\u201d: which shot is it?"},
        {"the garage's too dark", " | unread: Nothing in the edit is called \u201cthe garage\u201d: which shot is it?"},
        {"the kitchen's much too cold", " | unread: Nothing in the edit is called \u201cthe kitchen\u201d: which shot is it?"},
        {"the kitchen looks too warm", " | unread: Nothing in the edit is called \u201cthe kitchen\u201d: which shot is it?"},
        {"make the kitchen warmer", " | unread: Nothing in the edit is called \u201cthe kitchen\u201d: which shot is it?"},
        {"the kitchen's too saturated", " | unread: Nothing in the edit is called \u201cthe kitchen\u201d: which shot is it?"},
        {"the kitchen needs more contrast", " | unread: Nothing in the edit is called \u201cthe kitchen\u201d: which shot is it?"},
        {"it's too dark in the garage", " | unread: Nothing in the edit is called \u201cthe garage\u201d: which shot is it?"},
        {"the garage is too dark, brighten it", " | unread: Nothing in the edit is called \u201cthe garage\u201d: which shot is it?"},
        // A shot said with its "'s" is the shot; a complaint of the whole is the whole's.
        {"the beach's way too bright", "exposure -1 on beach.mp4"},
        {"the city's too dark", "exposure +0.5 on city.mp4"},
        {"it's too dark", "exposure +0.5"},
        {"the video's too dark", "exposure +0.5"},
        {"that's too bright", "exposure -0.5"},
        // The look, the picture, the colours: words for how the whole edit looks, never a shot's name.
        {"the look is too warm", "warmth -20"},
        {"the look is kinda flat", "contrast +15"},
        {"the whole look is a bit dark", "exposure +0.25 a bit"},
        {"the footage looks too warm", "warmth -20"},
        {"the overall look is too dark", "exposure +0.5"},
        {"the look is too cold, and the music is too loud", "warmth +20; music level -6 on the music"},
        {"the look of the beach shot is too warm", "warmth -20 on beach.mp4"},
        // More asked of a shot no name holds, joined on with nothing named of its own, is of
        // that shot too, never of the whole edit; a next ask of its own is still done.
        {"make the tractor shot darker and moodier", " | unread: make the tractor shot darker and moodier"},
        {"make the tractor shot warmer and brighter", " | unread: make the tractor shot warmer and brighter"},
        {"tractor shot warmer please", " | unread: Nothing in the edit is called \u201ctractor shot\u201d: which shot is it?"},
        {"the lobby looks too bright and a bit cold",
         " | unread: Nothing in the edit is called \u201cthe lobby\u201d: which shot is it?"},
        {"make the tractor shot warmer and the whole thing brighter", "exposure +0.5 | unread: make the tractor shot warmer"},
        {"make the tractor shot warmer and add a title saying Hello",
         "title Hello at the start | unread: make the tractor shot warmer"},
        {"make the city shot warmer and moodier", "warmth +20 on city.mp4; look Bleach bypass on city.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}


// How long, how fast or which way a thing plays, asked of a thing no shot is called, is of a
// shot by another name: asked back which, never done to every shot. Words for the whole edit,
// or a shot the library names, still take the change.
TEST(AskReader, ALengthOrSpeedOfAThingNoShotIsCalledIsAskedBackNeverTheWholeEdit) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make the clay sculptures 2 seconds long",
         " | unread: Nothing in the edit is called \u201cthe clay sculptures\u201d: which shot is it?"},
        {"trim the glazing to 2 seconds",
         " | unread: Nothing in the edit is called \u201cthe glazing\u201d: which shot is it?"},
        {"cut the sculptures down to 3 seconds",
         " | unread: Nothing in the edit is called \u201cthe sculptures\u201d: which shot is it?"},
        {"the trophies should be shorter",
         " | unread: Nothing in the edit is called \u201cthe trophies\u201d: which shot is it?"},
        {"shorten the boats by 2 seconds",
         " | unread: Nothing in the edit is called \u201cthe boats\u201d: which shot is it?"},
        {"make the fireworks twice as long",
         " | unread: Nothing in the edit is called \u201cthe fireworks\u201d: which shot is it?"},
        {"put the lanterns in slow motion",
         " | unread: Nothing in the edit is called \u201cthe lanterns\u201d: which shot is it?"},
        {"reverse the glazing", " | unread: Nothing in the edit is called \u201cthe glazing\u201d: which shot is it?"},
        // The whole edit said, a shot named, or nothing named at all: the change is made.
        {"make the whole video 12 seconds for the party", "length =12"},
        {"make it 12 seconds for the kids", "length =12"},
        {"make everything shorter", "length x0.75"},
        {"make the beach 2 seconds long", "length =2 on beach.mp4"},
        {"put the beach in slow motion", "speed =0.5 on beach.mp4"},
        {"make it 12 seconds long", "length =12"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}


// A speed said by how far it goes from the speed there is a factor of it: a share ("a third
// faster", "slow it down by a third", "by half", "20 percent slower") more or less, "twice as
// slow" half. Of the whole edit, a way said with how far ("a little faster", "a third slower")
// is the speed of its shots; said alone ("make it faster"), or of its cuts, its pace.
TEST(AskReader, ASpeedSaidByHowFarItGoesIsThatFactorOfIt) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"speed up the city clip by 50 percent", "speed =1.5 on city.mp4"},
             {"speed the beach up by a third", "speed =1.33333 on beach.mp4"},
             {"make the beach a third slower", "speed =0.666667 on beach.mp4"},
             {"make the traffic shot slower by half", "speed =0.5 on street-traffic.mp4"},
             {"make the city twice as slow", "speed =0.5 on city.mp4"},
             {"speed up the beach by a quarter and make it brighter", "speed =1.25 on beach.mp4; exposure +0.5 on beach.mp4"},
             {"slow it down by a third", "speed =0.666667"},
             {"can u slow it down a third", "speed =0.666667"},
             {"make it a third faster", "speed =1.33333"},
             {"speed it up by half", "speed =1.5"},
             {"make it slower by a quarter", "speed =0.75"},
             {"make it 10 percent faster", "speed =1.1"},
             {"speed the whole thing up by 20 per cent", "speed =1.2"},
             {"make the video half again as fast", "speed =1.5"},
             {"make the whole video twice as slow", "speed =0.5"},
             {"could you make everything a little faster please", "speed =1.25 a bit"},
             {"make the whole thing a tad quicker", "speed =1.25 a bit"},
             {"make the video a little bit slower please", "speed =0.75 a bit"},
             // No share of the speed: the pace, a stretch, a length.
             {"make it faster", "pace fast"},
             {"make the cuts a bit faster", "pace fast"},
             {"slow down the first half", "speed =0.5 on the range"},
             {"make it half as long", "length x0.5"},
             {"make the beach half as long", "length x0.5 on beach.mp4"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A length changed by a share of itself is that share taken off or added, of the whole edit or
// of the shot named, however the share is written; a share of a stretch or of something else is
// no length.
TEST(AskReader, ALengthSaidByAShareOfItIsThatFactorOfIt) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"make it a third shorter", "length x0.666667"},
             {"make it a quarter shorter", "length x0.75"},
             {"make it 20 % shorter", "length x0.8"},
             {"make it 20% shorter please", "length x0.8"},
             {"make it 10 percent longer", "length x1.1"},
             {"cut a third of it", "length x0.666667"},
             {"cut it by a quarter", "length x0.75"},
             {"shorten the video by 25 per cent", "length x0.75"},
             {"can u trim like a fifth off it", "length x0.8"},
             {"take a third off the whole thing", "length x0.666667"},
             {"make the edit two thirds as long", "length x0.666667"},
             {"make it three quarters of its length", "length x0.75"},
             {"make it a third as long again", "length x1.33333"},
             {"make it half as long again", "length x1.5"},
             {"make the beach a third shorter", "length x0.666667 on beach.mp4"},
             {"cut a quarter off the city clip", "length x0.75 on city.mp4"},
             {"make the traffic shot 50% longer", "length x1.5 on street-traffic.mp4"},
             // No share of the length: a speed, a look, a stretch, a place.
             {"make it a third faster", "speed =1.33333"},
             {"make it 20% brighter", "exposure +0.26"},
             {"make the first half black and white", "look Mono on the range"},
             {"make it shorter", "length x0.75"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A cut asked with what is said kept whole ("without cutting anyone off", "keep what he
// says") is that cut keeping every sentence; the words that say so ask nothing else. Said
// with no cut, or of how the talking is to sound, they are read as ever.
TEST(AskReader, ACutThatKeepsWhatIsSaidKeepsEverySentence) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"make it shorter without cutting anyone off", "length x0.75 keeping the talk"},
             {"shorten it but keep what he says", "length x0.75 keeping the talk"},
             {"tighten it up, dont cut the talking", "length x0.75 keeping the talk"},
             {"can you trim it down a bit but don't cut off the speakers mid sentence", "length x0.85 a bit keeping the talk"},
             {"make it shorter but keep all the speech", "length x0.75 keeping the talk"},
             {"cut it down to 12 seconds without cutting off anyone", "length at most =12 keeping the talk"},
             {"please make it a bit shorter, keep every word", "length x0.85 a bit keeping the talk"},
             {"make it shorter so nobody gets cut off", "length x0.75 keeping the talk"},
             {"make it a third shorter without chopping anyone mid-sentence", "length x0.666667 keeping the talk"},
             {"shorten the talk without cutting her off", "length x0.75 keeping the talk on talk.mp4"},
             // Someone let finish, every sentence whole, a cut that ends in a pause.
             {"shorten the talk but let her finish", "length x0.75 keeping the talk on talk.mp4"},
             {"make it shorter but let everyone finish their sentences", "length x0.75 keeping the talk"},
             {"trim the talk a bit, make sure she gets to finish what shes saying",
              "length x0.9 a bit keeping the talk on talk.mp4"},
             {"cut the talk down so she can finish her sentence", "length x0.75 keeping the talk on talk.mp4"},
             {"tighten it up, keep every sentence whole", "length x0.75 keeping the talk"},
             {"make it 12 seconds but dont chop anyone off", "length =12 keeping the talk"},
             {"trim the talk so it ends at a pause", "length x0.75 keeping the talk on talk.mp4"},
             {"shorten it, cut only between sentences", "length x0.75 keeping the talk"},
             {"make it shorter but never mid word", "length x0.75 keeping the talk"},
             {"shorten the talk but keep everything she says", "length x0.75 keeping the talk on talk.mp4"},
             // Not a cut that keeps the talking.
             {"make it shorter and keep the talking loud", "length x0.75 | unread: keep the talking loud"},
             {"make it a bit longer without cutting anyone off", "length x1.15 a bit"},
             {"make it shorter", "length x0.75"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
    // Said alone it asks for no cut: nothing is cut for it.
    for (const char* alone : {"dont cut the talking", "keep what they say"})
        EXPECT_EQ(lib.read(alone).of(Ask::What::length).size(), 0u) << alone;
    // What only says what not to do, or that someone is to finish, is never named back as an ask.
    for (const char* alone : {"dont cut him off mid sentence", "let her finish", "please don't cut anyone off"}) {
        const Asks asks = lib.read(alone);
        EXPECT_TRUE(asks.asks.empty() && asks.unread.empty()) << alone << ": " << AskReader::describe(asks, lib.p);
    }
}

// What a request says not to do is no ask of its own: the other asks leave out the shots it
// names ("but don't brighten the photo", "not the beach bit", "don't touch the city clip"), an
// ask that is the very thing ruled out is named back and not done, and what it rules out of no
// other ask ("don't add any titles") changes nothing. A part of the edit said by where it lies
// is where the music is taken out.
TEST(AskReader, WhatIsSaidNotToBeDoneIsLeftOutOfTheOtherAsks) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"make it brighter but dont brighten the photo", "exposure +0.5 except photo.png"},
             {"make everything warmer but don't warm up the beach", "warmth +20 except beach.mp4"},
             {"make it shorter, dont trim the city", "length x0.75 except city.mp4"},
             {"shorten it but dont touch the beach clip", "length x0.75 except beach.mp4"},
             {"make it shorter but not the beach bit", "length x0.75 except beach.mp4"},
             {"shorten everything except the city clip", "length x0.75 except city.mp4"},
             {"make it a bit shorter but not the beach or the city", "length x0.85 a bit except beach.mp4 city.mp4"},
             {"speed up the beach and the city but dont speed up the city", "speed =2 on beach.mp4"},
             {"dont add any titles, just make it 12 seconds", "length =12"},
             {"don't make the beach warmer", ""},
             {"make the city black and white, dont make it too dark", "look Mono on city.mp4"},
             // Ruled out of the whole edit and asked of it too: named back, nothing done.
             {"speed the beach up but never speed anything up",
              " | unread: \u201cspeed the beach up\u201d (the request also says \u201cnever speed anything up\u201d)"},
             // Kept as it is, or where a title goes, read as before.
             {"dont change the colours, just make it shorter", "length x0.75"},
             // Music taken out of a part of the edit said by where it lies.
             {"no music on the intro", "music remove on the music from 0 to 5"},
             {"take the music off the end", "music remove on the music from 17 to 20"},
             {"no music", "music remove on the music"},
             // A shape said of a shot tells which shot, never the frame.
             {"get rid of the vertical beach clip", "remove on beach.mp4"},
             {"make the upright city shot black and white", "look Mono on city.mp4"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A remark alone on how the whole edit plays says which way, not how far: the small step
// ("way too long" the plain one); said of the beginning, the end or the middle it is those shots
// the small step shorter, of a share of the edit's time it asks which shots; of a shot, of the
// music or beside a length asked, it is read as before.
TEST(AskReader, ARemarkAloneOnThePaceIsTheSmallStepOfWhatItIsSaidOf) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"it feels slow", "length x0.9 a bit"},
        {"it drags a bit", "length x0.9 a bit"},
        {"feels too long", "length x0.9 a bit"},
        {"kinda boring", "length x0.9 a bit"},
        {"it goes on forever", "length x0.9 a bit"},
        {"it is way too long", "length x0.75"},
        {"the middle is boring", "length x0.9 a bit on beach.mp4 city.mp4 street-traffic.mp4"},
        {"the start drags", "length x0.9 a bit on talk.mp4"},
        {"the second half drags", " | unread: Which shots of the second half should be shorter (or should the whole edit be a bit shorter)?"},
        {"make it shorter", "length x0.75"},
        {"it drags a bit, make it 12 seconds", "length =12"},
        {"the beach drags", "length x0.75 on beach.mp4"},
        {"honestly the whole thing is a bit boring", "length x0.9 a bit"},
        {"it's kind of slow in the middle", "length x0.9 a bit on beach.mp4 city.mp4 street-traffic.mp4"},
        // Said with a fix, the fix is what the part named gets, every shot of it.
        {"the middle bit is too slow, speed it up", "speed =2 on beach.mp4 city.mp4 street-traffic.mp4"},
        {"the middle drags so speed it up a bit", "speed =1.25 a bit on beach.mp4 city.mp4 street-traffic.mp4"},
        {"the start drags, tighten it", "length x0.75 on talk.mp4"},
        {"the ending is too long, trim it", "length x0.75 on photo.png"},
        {"the end is too long, cut it down a little", "length x0.9 a bit on photo.png"},
        {"the middle is boring, make them shorter", "length x0.75 on beach.mp4 city.mp4 street-traffic.mp4"},
        {"the ending is too long", "length x0.9 a bit on photo.png"},
        // A slow thing asked for is that thing, never a remark on the pace.
        {"a slow-motion moment", "ramp moment =0.5"},
        {"a slow zoom on the city", "zoom in slowly on city.mp4"},
        {"a slow fade at the end", "fade out =3"},
        {"slow motion please", "speed =0.5"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}


// A length said with the end it is cut at comes off that end; with both ends said it is
// shared between them (seconds said "off each end" come off each); with no end said it is the
// whole edit's length as before. The edit here is 20 seconds.
TEST(AskReader, ALengthCutAtOneEndOfTheEditSaysWhichEnd) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"trim the end so the video is 12 seconds", "length at most =12 from the end"},
        {"cut the end so it's 15 seconds", "length at most =15 from the end"},
        {"cut the video down to 15 seconds by trimming the end", "length at most =15 from the end"},
        {"shorten it by 3 seconds from the start", "length -3 from the start"},
        {"trim the start by 2 seconds", "length -2 from the start"},
        {"cut the beginning so it's 16 seconds", "length at most =16 from the start"},
        // The shot at one end named, with the length of the whole: the place, not the shot's length.
        {"trim the intro so the whole thing is 18 seconds", "length at most =18 from the start"},
        // A stretch at one end is still taken out as a range.
        {"take 5 seconds off the end", "remove on the range"},
        {"lose the last few seconds", "remove on the range"},
        // Both ends said, however: the cut shared between them.
        {"trim the start and the end so it's 15 seconds", "length at most =15 from both ends"},
        {"cut the beginning and end so the video is 14 seconds", "length at most =14 from both ends"},
        {"cut a bit off both ends", "length x0.85 a bit from both ends"},
        {"top and tail it", "length x0.75 from both ends"},
        {"trim a second off each end", "length -2 from both ends"},
        // Both ends said with no cut are two places, no length.
        {"add a title at the start and the end", "title at the start"},
        // No end said: the length of the whole, spread as it always was.
        {"cut it down to 15 seconds", "length at most =15"},
        {"make it 15 seconds", "length =15"},
        // A shot's own length stays that shot's, the length it is to be.
        {"trim the photo so it's 2 seconds", "length at most =2 on photo.png"},
        {"cut the beach so it is 3 seconds", "length at most =3 on beach.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// The photo, the still or the snapshot is the one still of the edit, alone or as one item of a
// list beside shots named by name; "the picture" and "the image" are the still only in such a
// list, since alone they are as often the whole picture. With two stills it names neither.
TEST(AskReader, TheOneStillIsNamedByItsKindAloneOrInAList) {
    Edit e;
    const MediaAsset harbour = e.media("harbour.mp4", MediaKind::video, 6, true);
    const MediaAsset gulls = e.media("gulls.mp4", MediaKind::video, 6, true);
    const MediaAsset medal = e.media("medal.png", MediaKind::image, 0);
    e.shot(harbour, 0, 4);
    e.shot(gulls, 4, 4);
    e.shot(medal, 8, 3);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"take out the gulls and the photo, they're boring", "remove on gulls.mp4 medal.png"},
        {"remove the harbour, the gulls and the still", "remove on harbour.mp4 gulls.mp4 medal.png"},
        {"cut the harbour and the picture", "remove on harbour.mp4 medal.png"},
        {"take the photo clip out", "remove on medal.png"},
        {"take the gulls and the photo out", "remove on gulls.mp4 medal.png"},
        {"hold the still longer", "length x1.25 on medal.png"},
        {"get rid of the gulls and the image", "remove on gulls.mp4 medal.png"},
        {"delete the snapshot", "remove on medal.png"},
        {"make the gulls and the photo black and white", "look Mono on gulls.mp4 medal.png"},
        {"the picture is too dark", "exposure +0.5"},
        {"make the image brighter", "exposure +0.5"},
        {"make the photo of the harbour warmer", "warmth +20 on harbour.mp4"},
        {"remove the medal and the photo", "remove on medal.png"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;

    // A second still: "the photo" no longer says which, and the gulls alone are no answer.
    const MediaAsset map = e.media("map.png", MediaKind::image, 0);
    e.shot(map, 11, 3);
    const std::string two = AskReader::describe(AskReader::read("take out the gulls and the photo", {e.p, {}}), e.p);
    EXPECT_EQ(two.find("medal.png"), std::string::npos) << two;
    EXPECT_EQ(two.find("map.png"), std::string::npos) << two;
    EXPECT_NE(two.find("Which one is the photo: @medal or @map?"), std::string::npos) << two;
}


// How long the edit's fade lasts is the stretch it is said over ("over the last 5 seconds"), the
// seconds said, or its pace: slow several seconds, quick half of one. With a song laid in the
// same request, a fade at an end with no "it" is the edit's; "fade it out" is the song's.
TEST(AskReader, AFadeLastsTheStretchOrThePaceItIsSaidWith) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"fade out over the last 5 seconds", "fade out =5"},
             {"fade to black over the last three seconds", "fade out =3"},
             {"fade in over the first 2 seconds", "fade in =2"},
             {"add a slow fade out at the end", "fade out =3"},
             {"can you fade it out gently at the end please", "fade out =3"},
             {"give it a long fade out", "fade out =3"},
             {"add a quick fade in", "fade in =0.5"},
             {"add a 2 second fade out", "fade out =2"},
             {"fade in from black and out to black", "fade both"},
             {"make it warmer and fade out at the end", "warmth +20; fade out"},
             {"make the beach brighter, add music and fade out at the end",
              "exposure +0.5 on beach.mp4; music add on the music; fade out"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A shot given the length of another ("the same length as the city shot", "as long as the
// intro") takes the length that shot has; the shot measured keeps its own.
TEST(AskReader, AShotGivenTheLengthOfAnotherTakesThatLength) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"make the beach shot the same length as the talk shot", "length =5 on beach.mp4"},
             {"make the photo as long as the intro", "length =5 on photo.png"},
             {"can the city be as long as the talk please", "length =5 on city.mp4"},
             {"make @beach the same duration as @photo", "length =3 on beach.mp4"},
             {"the photo should be the same length as the others", "length =4 on photo.png"},
         })
        EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A fade said of the edit's last shot ("fade the last shot to black", "the ending", "the
// outro") is the edit's fade out, and of its first shot the fade in; said of any other shot,
// or the wrong way round, it is no fade of the edit. The edit here ends on the photo.
TEST(AskReader, AFadeOfTheLastOrFirstShotIsTheEditsFade) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"fade the last shot to black", "fade out"},
        {"fade out the final clip", "fade out"},
        {"make the last shot fade to black", "fade out"},
        {"fade the ending to black", "fade out"},
        {"fade the outro to black", "fade out"},
        {"fade the photo to black", "fade out"},
        {"fade in the first shot from black", "fade in"},
        {"fade the first clip in", "fade in"},
        {"fade from black at the start", "fade in"},
        {"add an end title \"Thanks for coming\" and fade the last shot to black",
         "title Thanks for coming at the end; fade out"},
        // Any other shot, or an end shot faded at its other end, fades at its own end or start.
        {"fade the beach out", "fade out on beach.mp4"},
        {"fade the talk to black", "fade out on talk.mp4"},
        {"fade the first shot out", "fade out on talk.mp4"},
        {"fade the last shot in", "fade in on photo.png"},
        {"fade in on the city", "fade in on city.mp4"},
        {"fade out the traffic shot", "fade out on street-traffic.mp4"},
        {"fade the beach in and out", "fade both on beach.mp4"},
        {"fade out the city in 2 seconds", "fade out =2 on city.mp4"},
        {"fade the beach and the city out", "fade out on beach.mp4 city.mp4"},
        // Counter-rows: a fade between two shots is a dissolve; of the music, the song's.
        {"fade between the beach and the city", "transition between on beach.mp4 city.mp4"},
        {"fade the music out", "music fade out on the music"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A swap of three or more shots is read as said (the route asks which two); an order turned
// around of the shots named is of those shots alone, of none named of every shot.
TEST(AskReader, AnOrderTurnedAroundIsOfTheShotsNamed) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"reverse the order of the beach, the city and the traffic", "order reverse on beach.mp4 city.mp4 street-traffic.mp4"},
        {"put the beach and the city in the opposite order", "order reverse on beach.mp4 city.mp4"},
        {"flip the order of @city and @beach", "order reverse on city.mp4 beach.mp4"},
        {"swap the beach, the city and the traffic", "order swap on beach.mp4 city.mp4 street-traffic.mp4"},
        // Counter-rows: no shot named is every shot; two named to swap is the swap.
        {"reverse the order of the shots", "order reverse"},
        {"swap the beach and the city", "order swap on beach.mp4 city.mp4"},
        {"reverse the beach", "reverse on beach.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// An item of a list of shots that names nothing in the edit is asked back by its words, wherever
// it stands in the list; the items found are still asked of.
TEST(AskReader, AListItemThatNamesNoShotIsAskedBackAndTheRestDone) {
    const Library lib;
    const auto back = [](const char* word) {
        return std::string(" | unread: Nothing in the edit is called \u201c") + word + "\u201d: which shot is the " + word + "?";
    };
    struct Row {
        const char* request;
        std::string asks;
    };
    const std::vector<Row> rows{
        {"take out the beach, the city and the giraffe", "remove on beach.mp4 city.mp4" + back("giraffe")},
        {"remove the giraffe, the beach and the city", "remove on beach.mp4 city.mp4" + back("giraffe")},
        {"speed up the city and the lion please", "speed =2 on city.mp4" + back("lion")},
        {"mute the beach and the tractor", "gain =-60 on beach.mp4" + back("tractor")},
        // Counter-rows: every item found, or words that say where or how, ask nothing back.
        {"remove the beach and the city", "remove on beach.mp4 city.mp4"},
        {"take out the beach from the timeline", "remove on beach.mp4"},
        {"speed up the city in the middle", "speed =2 on city.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// The edit kept up to a time, however the time or the wish is said: a clock time after
// "everything after", minutes with or without a number, a stretch the user "only wants".
TEST(AskReader, TheEditKeptUpToATimeHoweverItIsSaid) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"cut everything after 0:12", "remove on the range"},
        {"delete everything past 0:15", "remove on the range"},
        {"I only want the first 10 seconds", "keep on the range"},
        {"only the first minute", "keep on the range"},
        // Counter-rows: shots wanted some way are changed, never kept alone.
        {"I only want the beach brighter", "exposure +0.5 on beach.mp4"},
        {"I just want the music quieter", "music level -6 on the music"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
    const auto span = [&](const char* request) { return lib.read(request).asks.at(0).target.span; };
    EXPECT_EQ(span("cut everything after 0:12"), std::pair(12.0, 20.0));
    EXPECT_EQ(span("I only want the first 10 seconds"), std::pair(0.0, 10.0));
}

// An end of a named shot said as what to cut is trimmed off that shot: by the amount said, or
// by the step a shot made shorter takes (a quarter, a tenth for "a little"); never the shot
// taken out, and never an end of anything else.
TEST(AskReader, AnEndOfAShotCutIsATrimOfThatEnd) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"cut off the end of the beach", "length end x0.75 on beach.mp4"},
        {"trim the start of the city clip", "length start x0.75 on city.mp4"},
        {"chop the last bit of the traffic", "length end x0.75 on street-traffic.mp4"},
        {"snip the beginning of @city", "length start x0.75 on city.mp4"},
        {"can you cut the ending of the beach shot", "length end x0.75 on beach.mp4"},
        {"lose the first part of the talk", "length start x0.75 on talk.mp4"},
        {"trim the city's end", "length end x0.75 on city.mp4"},
        {"trim the beach at the start", "length start x0.75 on beach.mp4"},
        {"shave a little off the end of the beach", "length end x0.9 a bit on beach.mp4"},
        // With an amount, the amount.
        {"cut 2 seconds off the end of the beach", "length end -2 on beach.mp4"},
        {"trim the first second of the city", "length start -1 on city.mp4"},
        // Counter-rows: the shot itself cut, an end of the edit, an end of something else said.
        {"cut the beach", "remove on beach.mp4"},
        {"remove the photo at the end", "remove on photo.png"},
        {"cut the beach at the end of her sentence", "remove on beach.mp4"},
        {"move the beach to the end", "order end on beach.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
    // An end of the edit with no amount is named back, nothing cut.
    const Asks edge = lib.read("cut off the end of the video");
    EXPECT_TRUE(edge.asks.empty());
    EXPECT_FALSE(edge.unread.empty());
}

// Seconds said at each end of one shot are a trim of that end: an end moved by its verb
// ("end it half a second earlier", "start the city a second later"), an end said as a noun
// with a verb that cuts or "by", both ends at once, and the other end said in the clause after
// a trim of one, each made; "it" and a clause naming no shot after one that named one are that
// shot. An end moved the other way, or a length to reach, is no trim.
TEST(AskReader, SecondsAtEachEndOfAShotTrimThatEnd) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"start the beach a second later and end it half a second earlier",
         "length start -1 on beach.mp4; length end -0.5 on beach.mp4"},
        {"end the city half a second sooner", "length end -0.5 on city.mp4"},
        {"the city should end a second earlier", "length end -1 on city.mp4"},
        {"finish the beach a second early", "length end -1 on beach.mp4"},
        {"stop the traffic 2 seconds sooner", "length end -2 on street-traffic.mp4"},
        {"i want to end the city a second earlier", "length end -1 on city.mp4"},
        {"the beach should begin 2 seconds in and end a second early",
         "length start -2 on beach.mp4; length end -1 on beach.mp4"},
        {"trim the start of the city by one second and the end by one second",
         "length start -1 on city.mp4; length end -1 on city.mp4"},
        {"trim the end of the beach by half a second", "length end -0.5 on beach.mp4"},
        {"trim a second off both ends of the city", "length start -1 on city.mp4; length end -1 on city.mp4"},
        {"take half a second off each end of the beach", "length start -0.5 on beach.mp4; length end -0.5 on beach.mp4"},
        {"trim both ends of the traffic by a second",
         "length start -1 on street-traffic.mp4; length end -1 on street-traffic.mp4"},
        {"start the city 2 seconds into it", "length start -2 on city.mp4"},
        // Counter-rows: one end said, another shot's length, an end of the edit, a length to reach.
        {"cut 2 seconds off the end of the beach", "length end -2 on beach.mp4"},
        {"trim the city to 3 seconds at the end", "length at most =3 on city.mp4"},
        {"trim the end so the video is 15 seconds", "length at most =15 from the end"},
        {"end the music 2 seconds earlier", "music add summer-song.wav on the music from 0 to 18"},
        // No seconds said: the song loses the trim's step off its end, as a shot does.
        {"make the music end sooner", "music add summer-song.wav on the music from 0 to 15"},
        {"stop the song a bit earlier", "music add summer-song.wav on the music from 0 to 18"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
    // An end moved the other way lengthens nothing and cuts nothing.
    for (const char* request : {"end the city a second later", "start the city a second earlier", "end the video 2 seconds later"})
        EXPECT_TRUE(lib.read(request).asks.empty()) << request;
}

// A shot asked to be on screen only briefly, for a moment or in a flash is a second and a half
// long at most; said as it is, or of a pause, a speed or a zoom, it is none, and "a split
// second" never splits the shot.
TEST(AskReader, AShotAskedOnScreenBrieflyIsAShortStay) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"the photo only needs to be on screen briefly", "length at most =1.5 on photo.png"},
        {"just flash the city up for a moment", "length at most =1.5 on city.mp4"},
        {"the photo should only be up briefly", "length at most =1.5 on photo.png"},
        {"the photo is on screen briefly", ""},
        {"slow the beach down briefly", "speed =0.5 on beach.mp4"},
        {"zoom in on the city briefly", "zoom in on city.mp4"},
        {"show the beach for a split second", ""},
        {"split the beach in half", "split middle on beach.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// An end of the edit given a length of its own ("cut the ending to 4 seconds", "make the
// ending 2 seconds", "trim the opening down to 2 seconds") is the length of the shot at that
// end, never the edit cut to that length from its end. Said of the edit too, the edit's. When
// that shot already lasts no longer than the length cut to, which was meant is asked back.
TEST(AskReader, AnEndOfTheEditGivenALengthIsTheShotAtThatEnd) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make the ending 2 seconds", "length =2 on photo.png"},
        {"trim the opening down to 2 seconds", "length at most =2 on talk.mp4"},
        {"cut the beginning to 3 seconds", "length at most =3 on talk.mp4"},
        {"shorten the last part to 2 seconds", "length at most =2 on photo.png"},
        {"trim the end so it's 15 seconds", "length at most =15 from the end"},
        {"cut it to 15 seconds", "length at most =15"},
        {"cut 2 seconds off the end", "remove on the range"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
    // The photo at the end lasts 3 seconds: cut down to 4 is asked back, nothing cut.
    for (const char* request : {"cut the ending to 4 seconds", "trim the ending down to 3 seconds"}) {
        const Asks a = lib.read(request);
        EXPECT_TRUE(a.asks.empty()) << request;
        ASSERT_EQ(a.unread.size(), 1u) << request;
        EXPECT_NE(a.unread.front().find("photo"), std::string::npos) << a.unread.front();
    }
}



// Shots named after "under", "behind", "during" or "over" beside a song asked for are where
// the song goes, never shots to add or move; a word for a kind of music or where it comes
// from ("folky", "celtic", "elegant", "japanese", "latin", "caribbean", "marching", "sacred")
// is the song whose name says what plays it. A song asked back waits with the words after it,
// and nothing else changes.
TEST(AskReader, ShotsASongIsSaidToGoUnderAreWhereItPlaysAndItsKindChoosesIt) {
    local_test::Edit e;
    const auto harbour = e.media("harbour.mp4", MediaKind::video, 20, true);
    const auto gulls = e.media("gulls.mp4", MediaKind::video, 20, true);
    const auto market = e.media("fish-market.mp4", MediaKind::video, 20, true);
    std::map<Uuid, SongFeel> felt;
    for (const char* name : {"tin-whistle-jig.wav", "harpsichord-minuet.wav", "koto-garden.wav", "tango-night.wav",
                             "steel-drum-calypso.wav", "brass-march.wav", "organ-voluntary.wav"}) {
        const MediaAsset a = e.media(name, MediaKind::audio, 40);
        SongFeel f;  // every song as lively as the next: only a name can tell them apart
        f.onsetRate = 0.5;
        f.brightness = 1600;
        f.loudness = -12;
        f.onsetDepth = 1;
        felt[a.id] = f;
    }
    e.shot(harbour, 0, 5, std::nullopt, 0, e.a1);
    e.shot(gulls, 5, 4, std::nullopt, 0, e.a1);
    e.shot(market, 9, 6, std::nullopt, 0, e.a1);
    const auto feel = [&](const MediaAsset& a) -> std::optional<SongFeel> { return felt.at(a.id); };
    const auto described = [&](const char* request) {
        return AskReader::describe(AskReader::read(request, {e.p, {}, nullptr, {}, feel}), e.p);
    };
    const std::vector<std::pair<const char*, const char*>> rows{
        {"add something lively and folky under the harbour and the gulls",
         "music add tin-whistle-jig.wav on the music from 0 to 9"},
        {"put some celtic music behind the gulls and the fish market",
         "music add tin-whistle-jig.wav on the music from 5 to 15"},
        {"could we have something elegant and classical during the fish market",
         "music add harpsichord-minuet.wav on the music from 9 to 15"},
        {"play something japanese over the gulls", "music add koto-garden.wav on the music from 5 to 9"},
        {"a latin tune under the harbour please", "music add tango-night.wav on the music from 0 to 5"},
        {"add some caribbean music under the fish market", "music add steel-drum-calypso.wav on the music from 9 to 15"},
        {"put some marching music under the harbour", "music add brass-march.wav on the music from 0 to 5"},
        {"something sacred under the gulls", "music add organ-voluntary.wav on the music from 5 to 9"},
        // Asked back: the place said after it waits with it; no shot is added.
        {"add something lively and zesty under the harbour and the gulls",
         " | unread: Which one sounds lively: @tin-whistle-jig, @harpsichord-minuet, @koto-garden, @tango-night, "
         "@steel-drum-calypso, @brass-march or @organ-voluntary?"},
        // Shots put behind or after shots, or added again, with no song said.
        {"put the gulls behind the harbour", "order after on gulls.mp4 harbour.mp4"},
        {"add the harbour again after the gulls", "add count 1 after gulls.mp4 on harbour.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(described(request), asks) << request;
    // A shot moved so the music fits is still a move.
    EXPECT_NE(described("move the gulls after the fish market so the music fits").find("order after"), std::string::npos);
}

// The music said to cover a voice ("drowning out", "buries", "swamps", "can't hear her over
// the music", "gets lost under the music") is too loud there: the song goes down where that
// shot plays, or while people talk when no shot is named; the voice's own sound is never the
// one changed, and "it" after the complaint is the song.
TEST(AskReader, MusicSaidToCoverAVoiceGoesDownThereAndTheVoiceKeepsItsLevel) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"the music is drowning out the talk, bring it down", "music level -6 on the music from 0 to 5"},
        {"the song buries the city, turn it down a bit", "music level -3 a bit on the music from 9 to 13"},
        {"I can't hear anything over the music on the beach", "music level -10 on the music from 5 to 9"},
        {"the voice gets lost under the music during the city", "music level -6 on the music from 9 to 13"},
        {"the music swamps everyone talking", "music level talking -6 on the music"},
        {"the song overpowers the voices, can you fix that", "music level talking -6 on the music"},
        {"the music drowns out the voices", "music level talking -6 on the music"},
        // Counter-rows: the shot's own sound asked of, or nothing covered.
        {"I can't hear the talk", "gain +10 on talk.mp4"},
        {"the music doesn't drown anyone out, it's fine", ""},
        {"the music is too loud over the beach, turn the beach down too",
         "music level -6 on the music from 5 to 9; gain -6 on beach.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// The music said beside a cut as what the cut is for ("so the music fits", "so it matches
// the song") is no ask of its own: the cut is done and the fitting named back; no song is
// laid, levelled or cut to for it. A moment of the song ("when the music ends") still says
// where to cut, and a cut said to be timed to the music is still one.
TEST(AskReader, TheMusicSaidAsWhatACutIsForIsNoAskOfItsOwn) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"move the beach after the city so the music fits", "order after on beach.mp4 city.mp4 | unread: so the music fits"},
        {"trim the city by 2 seconds so it matches the music",
         "length -2 on city.mp4 | unread: so it matches the music"},
        {"put the photo first so that it lines up with the beat",
         "order start on photo.png | unread: so that it lines up with the beat"},
        {"speed up the traffic a bit so it goes with the song better",
         "speed =1.25 a bit on street-traffic.mp4 | unread: so it goes with the song better"},
        {"swap the beach and the city, so the song works", "order swap on beach.mp4 city.mp4 | unread: so the song works"},
        {"shorten the city by a second, so that it lines up with the song better",
         "length -1 on city.mp4 | unread: so that it lines up with the song better"},
        {"make the beach shorter, so it fits the music", "length x0.75 on beach.mp4 | unread: so it fits the music"},
        // Counter-rows: a reason of no music, a cut timed to the music, the music's own level.
        {"cut it to the beat", "improve beat"},
        {"sync the cuts with the music", "improve beat"},
        {"turn the music down so the voices are clear", "music level -6 on the music"},
        {"make the city brighter so we can see the people", "exposure +0.5 on city.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// The music asked to cover a sound ("drown out the beach with the music", "let the song bury
// the traffic") is wanted louder where that shot plays; said of how the music is ("the music
// drowns out the beach") it goes down there. Neither is a cut to the beat.
TEST(AskReader, TheMusicAskedToCoverASoundGoesUpThereAndSaidToCoverOneGoesDown) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"drown out the beach with the music", "music level +6 on the music from 5 to 9"},
        {"please drown the traffic out with the song", "music level +6 on the music from 13 to 17"},
        {"let the music drown out the city", "music level +6 on the music from 9 to 13"},
        {"can you bury the traffic under the music a bit", "music level +3 a bit on the music from 13 to 17"},
        // Counter-rows: said of how it is, the music goes down.
        {"the music drowns out the beach", "music level -6 on the music from 5 to 9"},
        {"the city gets buried under the music", "music level -6 on the music from 9 to 13"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A song named and put under a shot and more shots said with "and" (where they are said at
// most) lies under all of them, no shot added; "fade it in" said after it is that song's fade.
TEST(AskReader, ASongPutUnderShotsSaidWithAndLiesUnderThemAndItsFadeIsItsOwn) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        // The traffic between the city and the photo: asked back, the fade with it.
        {"add @short-groove-100bpm under the city and the photo at the end, and fade it in",
         " | unread: add @short-groove-100bpm under the city and the photo at the end (those shots aren't side by side: "
         "street-traffic plays between them. Say whether it plays under each one, or all the way from the first to the "
         "last); fade it in"},
        {"add @short-groove-100bpm under the city and the traffic, and fade it in",
         "music add short-groove-100bpm.wav fading in on the music from 9 to 17"},
        // A song chosen by its feel, faded in: that song's fade, no picture's from black.
        {"put something mellow under the photo and fade it in", "music add fading in on the music from 17 to 20"},
        {"put something mellow under the photo and fade in from black", "music add on the music from 17 to 20; fade in"},
        {"put @short-groove-100bpm under the beach and the city", "music add short-groove-100bpm.wav on the music from 5 to 13"},
        {"lay @short-groove-100bpm behind the talk, and the beach at the start",
         "music add short-groove-100bpm.wav on the music from 0 to 9"},
        {"add @short-groove-100bpm under the beach and the city too, and fade it out",
         "music add short-groove-100bpm.wav on the music from 5 to 13"},
        // Counter-rows: a verb of its own after the song is its own ask; a fade said of the
        // music with no song laid is every song's.
        {"add @short-groove-100bpm under the beach, then move the city to the end",
         "music add short-groove-100bpm.wav on the music from 5 to 9; order end on city.mp4"},
        {"fade the music in", "music fade in on the music"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A song asked under shots lies under every one said, from the first to the last when
// "through" or "to" joins them; a shot among them that no name reads lays the song nowhere,
// never under the others alone or under the whole edit, and says which words were not read.
TEST(AskReader, ASongPlacedUnderShotsLiesUnderAllOfThemOrNowhere) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"add @short-groove-100bpm under the beach and the city", "music add short-groove-100bpm.wav on the music from 5 to 13"},
        {"put some music under the talk through the city", "music add on the music from 0 to 13"},
        {"play @short-groove-100bpm under the beach to the traffic", "music add short-groove-100bpm.wav on the music from 5 to 17"},
        {"add music under the city until the photo", "music add on the music from 9 to 20"},
        {"add @short-groove-100bpm under the beach quietly", "music add short-groove-100bpm.wav quiet on the music from 5 to 9"},
        {"add @short-groove-100bpm under the last two clips", "music add short-groove-100bpm.wav on the music from 13 to 20"},
        {"add @short-groove-100bpm under the whole video", "music add short-groove-100bpm.wav on the music"},
        {"add @short-groove-100bpm under the beach and fade it in",
         "music add short-groove-100bpm.wav fading in on the music from 5 to 9"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
    // A shot no name reads, alone or beside others: nothing laid, its words said back.
    const std::vector<std::pair<const char*, const char*>> unread{
        {"add some music under the beach and the blue boat at the start", "the blue boat"},
        {"add @short-groove-100bpm under the red kite", "the red kite"},
        {"put a song behind the drone bit and the photo", "the drone bit"},
        {"lay some music underneath the city and the dark alley", "the dark alley"},
        {"add @short-groove-100bpm during the foggy part", "the foggy part"},
    };
    for (const auto& [request, words] : unread) {
        const Asks asks = lib.read(request);
        EXPECT_TRUE(asks.asks.empty()) << request << ": " << lib.described(request);
        std::string said;
        for (const std::string& u : asks.unread) said += u + "; ";
        EXPECT_NE(said.find(words), std::string::npos) << request << ": " << said;
    }
}

// An instrument said is found in the song played by its family: a violin in a string
// quartet, a trombone in a brass band, a clarinet among the woodwind, drums in the taiko.
TEST(AskReader, AnInstrumentSaidFindsTheSongOfItsFamily) {
    local_test::Edit e;
    const auto hall = e.media("school-hall.mp4", MediaKind::video, 20, true);
    e.media("string-quartet.wav", MediaKind::audio, 40);
    e.media("brass-band.wav", MediaKind::audio, 40);
    e.media("woodwind-air.wav", MediaKind::audio, 40);
    e.media("taiko-ensemble.wav", MediaKind::audio, 40);
    e.shot(hall, 0, 10, std::nullopt, 0, e.a1);
    const std::vector<std::pair<const char*, const char*>> rows{
        {"put the violin music under it", "music add string-quartet.wav on the music"},
        {"add some cello music", "music add string-quartet.wav on the music"},
        {"some orchestral music please", "music add string-quartet.wav on the music"},
        {"play some trombone music under it", "music add brass-band.wav on the music"},
        {"add trumpet music", "music add brass-band.wav on the music"},
        {"add clarinet music", "music add woodwind-air.wav on the music"},
        {"put on some flute music", "music add woodwind-air.wav on the music"},
        {"add some drums", "music add taiko-ensemble.wav on the music"},
    };
    for (const auto& [request, asks] : rows)
        EXPECT_EQ(AskReader::describe(local_test::asksOf(request, e.p), e.p), asks) << request;
}

// How loud a song plays is said by a word of level ("quiet", "low", "in the background",
// "softly"); a word of its feel ("gentle", "soft", "calm", "mellow", "chill") chooses the
// song, which plays at its usual level.
TEST(AskReader, ASongsFeelWordChoosesItAndOnlyALevelWordLaysItQuiet) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"add some gentle music", "music add on the music"},
        {"put on something mellow", "music add on the music"},
        {"add calm music", "music add on the music"},
        {"add some soft, dreamy tune", "music add on the music"},
        {"something chill and relaxing under it", "music add on the music"},
        // A word of level, with or without a feel word.
        {"add some quiet music", "music add quiet on the music"},
        {"add gentle music in the background", "music add quiet on the music"},
        {"put some calm music on, playing softly", "music add quiet on the music"},
        {"add some mellow music at a low volume", "music add quiet on the music"},
        {"add some soft music, not too loud", "music add quiet on the music"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// An amount typed as a number is what is done, over a softener said beside it; a softener
// typed with a letter slipped is still the small step; a share of a hundred or less said of a
// zoom is how much closer, never the full zoom.
TEST(AskReader, AnAmountSaidWinsOverASoftenerAndASlippedSoftenerStillSoftens) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"the music's a bit loud, take it down 6 dB", "music level -6 on the music"},
        {"the talk's a bit loud, take it down 6 dB", "gain -6 on talk.mp4"},
        {"the music is a bit loud", "music level -3 a bit on the music"},
        {"the talk is too loud, turn it down a bit", "gain -3 a bit on talk.mp4"},
        {"zoom in on the city by about 20%", "zoom in =1.2 on city.mp4"},
        {"zoom in on the beach by 10 percent", "zoom in =1.1 on beach.mp4"},
        {"zoom in on the city by 20 per cent", "zoom in =1.2 on city.mp4"},
        {"zoom in on the city 150%", "zoom in =1.5 on city.mp4"},
        {"zoom in on the city to 50%", "zoom in on city.mp4"},
        {"zoom in on the beach a little", "zoom in a bit on beach.mp4"},
        {"speed up the city a litle", "speed =1.25 a bit on city.mp4"},
        {"slow the beach down just a litle", "speed =0.75 a bit on beach.mp4"},
        {"make the beach a litle warmer", "warmth +10 a bit on beach.mp4"},
        {"make the beach slighlty brighter", "exposure +0.25 a bit on beach.mp4"},
        {"add a title saying little", "title little at the start"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

}  // namespace

// Three people talk: a voice told by whose it is, with or without the "'s" typed, is that
// talker's sound alone; the voices, everyone or a plural said of no name stay every talker.
TEST(AskReader, AVoiceToldByWhoseItIsIsThatTalkersSoundOnly) {
    local_test::Edit e;
    const MediaAsset keeper = e.media("keeper-lamp.mp4", MediaKind::video, 8, true);
    const MediaAsset judge = e.media("judge-scores.mp4", MediaKind::video, 8, true);
    const MediaAsset visitor = e.media("visitor-stairs.mp4", MediaKind::video, 8, true);
    const MediaAsset press = e.media("press-room.mp4", MediaKind::video, 8, true);
    e.shot(keeper, 0, 5, std::nullopt, 0, e.a1);
    e.shot(judge, 5, 5, std::nullopt, 0, e.a1);
    e.shot(visitor, 10, 5, std::nullopt, 0, e.a1);
    e.shot(press, 15, 5, std::nullopt, 0, e.a1);
    const AskReader::Context context{e.p, {}, nullptr, {keeper.id, judge.id, visitor.id}};
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"the keepers voice is hard to hear, can u raise it", "gain +6 on keeper-lamp.mp4"},
        {"the keeper's voice is too quiet", "gain +6 on keeper-lamp.mp4"},
        {"the lighthouse keepers voice is too quiet", "gain +6 on keeper-lamp.mp4"},
        {"raise the judges mic a bit", "gain +3 a bit on judge-scores.mp4"},
        {"can you increase the visitors voice", "gain +6 on visitor-stairs.mp4"},
        {"turn the judge's mic down", "gain -6 on judge-scores.mp4"},
        // Counter-rows: every voice, and words ending in s that are no one's name.
        {"the voices are hard to hear", "gain voices +6"},
        {"make everyone's voice louder", "gain voices +6"},
        {"raise the voices a bit", "gain voices +3 a bit"},
        {"the press sound is too loud", "gain -6 on press-room.mp4"},
        {"the bass sound is too loud", " | unread: the bass sound is too loud"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(AskReader::read(r.request, context), e.p), r.asks) << r.request;
}

// The music said to be off over a shot, then asked to change by "it": the song's level in
// that stretch, by the step asked; the shot's own sound is never what "it" is.
TEST(AskReader, AMusicComplaintOverAShotThenItIsTheSongThere) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"the music is too loud over the beach, turn it down a bit", "music level -3 a bit on the music from 5 to 9"},
        {"the song is way too loud during the city, can you lower it", "music level -10 on the music from 9 to 13"},
        {"the music is too quiet under the beach, turn it up", "music level +6 on the music from 5 to 9"},
        // Counter-rows: the shot's own sound named, or the music over the whole edit.
        {"the music is too loud over the beach, turn the beach down too", "music level -6 on the music from 5 to 9; gain -6 on beach.mp4"},
        {"the music is too loud over the beach, brighten the city", "music level -6 on the music from 5 to 9; exposure +0.5 on city.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A change of the picture joined to an ask of one shot, naming no shot of its own, is of that
// shot; the whole edit said, every shot said, or a shot taken out first, and it is the edit's.
TEST(AskReader, AGradeJoinedToAnAskOfOneShotIsOfThatShot) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"speed up the city a bit and make the colours pop more", "speed =1.25 a bit on city.mp4; saturation +25 on city.mp4"},
        {"trim the beach to 3 seconds and add some contrast", "length at most =3 on beach.mp4; contrast +15 on beach.mp4"},
        {"turn the city down and give the colours more punch", "gain -6 on city.mp4; contrast +15 on city.mp4"},
        {"slow the beach down then add a little more contrast", "speed =0.5 on beach.mp4; contrast +8 a bit on beach.mp4"},
        // Counter-rows: the whole edit or every shot said, a shot taken out or moved first.
        {"speed up the city and make everything black and white", "speed =2 on city.mp4; look Mono"},
        {"speed up the city and add contrast to every shot", "speed =2 on city.mp4; contrast +15"},
        {"take out the city and make the colours pop more", "remove on city.mp4; saturation +25"},
        {"speed up the city, and the whole video needs more contrast", "speed =2 on city.mp4; contrast +15"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A shot's name typed with one slip, where the slip makes another word of the language (a
// surname, a tree), is that shot when the slip is a letter left out, doubled or two swapped
// and no other name is as near; a letter wrong makes a word of its own, and names nothing.
TEST(AskReader, ANameTypedOneLetterShortIsItsShotEvenWhereThatSpellsAWord) {
    local_test::Edit e;
    const MediaAsset rosette = e.media("rosette.mp4", MediaKind::video, 6, true);
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 6, true);
    e.shot(rosette, 0, 4);
    e.shot(beach, 4, 4);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"black and white on the rosete close up pls", "look Mono on rosette.mp4 | read: \"rosete\" as rosette.mp4"},
        {"make the rosete black and white", "look Mono on rosette.mp4 | read: \"rosete\" as rosette.mp4"},
        {"black and white on the rosette", "look Mono on rosette.mp4"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
    // Counter-row: one letter wrong is another word, never the beach.
    const std::string beech = AskReader::describe(AskReader::read("make the beech black and white", {e.p, {}}), e.p);
    EXPECT_EQ(beech.find("beach.mp4"), std::string::npos) << beech;
}

// What happens to a shot now, said after the ask ("gets cut off"), is why it is asked.
TEST(AskReader, AShotSaidToGetCutOffBesideAnAskIsItsReason) {
    const Library lib;
    EXPECT_EQ(lib.described("make the city a bit longer, her question gets cut off"), "length x1.1 a bit on city.mp4");
    EXPECT_EQ(lib.described("make the beach longer, the end is getting cut off"), "length x1.25 on beach.mp4");
    // Counter-row: asked as a cut, it is one.
    EXPECT_EQ(lib.described("cut off the last second of the city"), "length end -1 on city.mp4");
}

// Colours asked warmer or cooler, however it is said, are one warmth on what was named (the
// whole edit when nothing is), the step from the words; a look named by its name stays that
// look, and "cool" said as praise or a feel is no colour at all.
TEST(AskReader, WarmerOrCoolerColoursAreOneWarmthByTheStepSaid) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make it a bit bluer", "warmth -10 a bit"},
        {"a touch cooler on the beach", "warmth -10 a bit on beach.mp4"},
        {"warmer please", "warmth +20"},
        {"make the city more golden", "warmth +20 on city.mp4"},
        {"the beach could be more orange", "warmth +20 on beach.mp4"},
        {"less yellow on the talk", "warmth -20 on talk.mp4"},
        {"the photo is too yellow", "warmth -20 on photo.png"},
        {"the city is too blue", "warmth +20 on city.mp4"},
        {"the city is way too blue", "warmth +40 on city.mp4"},
        {"it looks cold", "warmth +20"},
        {"it feels a bit cold", "warmth +10 a bit"},
        {"not so warm on the beach", "warmth -20 on beach.mp4"},
        {"make the beach much warmer", "warmth +40 on beach.mp4"},
        {"make it way cooler", "warmth -40"},
        {"give the photo a warm glow", "warmth +20 on photo.png"},
        // Words describing one look, a comma between them, are one warmth on what it is given to.
        {"I want a warmer, golden evening look on the beach", "warmth +20 on beach.mp4"},
        {"give the city a soft, warm glow", "warmth +20 on city.mp4"},
        // Said as it is beside the ask of the same shots, it is why: one warmth, by the ask's step.
        {"the beach is way too blue, make it warmer", "warmth +20 on beach.mp4"},
        {"the city is too blue, make it a bit warmer", "warmth +10 a bit on city.mp4"},
        // A cast the picture has is mended the other way; one asked for is given.
        {"it has a blue tint", "warmth +20"},
        {"the city has a yellow cast", "warmth -20 on city.mp4"},
        {"there's a blue cast on the beach", "warmth +20 on beach.mp4"},
        {"give the beach a blue tint", "warmth -20 on beach.mp4"},
        {"the blue car is nice", ""},
        // A look named by its name is that look.
        {"put the Cool night look on the city", "look Cool night on city.mp4"},
        {"give it a warm film look", "look Warm film"},
        {"make it golden hour", "look Golden hour"},
        {"make it look like night", "look Cool night"},
        // "Cool" as praise or a feel: no colour.
        {"that's cool", ""},
        {"add a cool title saying Hi", "title Hi at the start"},
        {"cool, now add music", "music add on the music"},
        {"make it look cool", ""},
        // Warm of the sound or of a title is no colour of the picture.
        {"make the city sound warmer", " | unread: make the city sound warmer"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A warmth said beside a look ("a warm vintage look", "cold and faded", "moody but a bit
// warmer") is both: the look the other words name, and the white balance moved that way by
// the step said; one word never stands for both, and neither is dropped. A look named by its
// name, a warmth said the other way round, or warm words with nothing else of a look stay
// one thing.
TEST(AskReader, AWarmthSaidBesideALookIsThatLookAndTheWarmthBoth) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"give the whole film a warm vintage look", "look Faded; warmth +20"},
        {"give it a vintage warm look", "look Faded; warmth +20"},
        {"give everything a cold faded film look", "look Faded; warmth -20"},
        {"make the city warm and moody", "warmth +20 on city.mp4; look Bleach bypass on city.mp4"},
        {"make it cinematic and a bit warmer", "look Teal and orange; warmth +10 a bit"},
        {"give the beach a cool tones faded look", "look Faded on beach.mp4; warmth -20 on beach.mp4"},
        {"give everything a moody blue look", "look Bleach bypass; warmth -20"},
        {"make it look like an old film, warm tones", "look Film print; warmth +20"},
        {"make the beach black and white and warmer", "look Mono on beach.mp4; warmth +20 on beach.mp4"},
        // One thing only.
        {"give it a warm film look", "look Warm film"},
        {"make it vintage but not too warm", "look Faded"},
        {"give it a warm, soft look", "warmth +20"},
        {"make it golden and warm", "warmth +20"},
        {"make it look vintage", "look Faded"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// One wish said twice over in one request, in two phrasings, for the same shots the same way
// ("make the city pop more, more saturated colours in the city clip") is one step, the larger;
// said of other shots, the other way, or with "again", it is a step of its own.
TEST(AskReader, OneWishSaidTwiceInOneRequestIsOneStep) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make the city pop more, more saturated colours in the city clip", "saturation +25 on city.mp4"},
        {"make the beach more colourful, boost the colours on the beach", "saturation +25 on beach.mp4"},
        {"make the beach much more colourful, more saturation on the beach", "saturation +50 on beach.mp4"},
        {"more contrast on the city, make the city punchier", "contrast +15 on city.mp4"},
        // Steps of their own.
        {"make the beach brighter and the city brighter", "exposure +0.5 on beach.mp4; exposure +0.5 on city.mp4"},
        {"make it more colourful and the beach less colourful", "saturation +25; saturation -25 on beach.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A level said with a small step anywhere in the request ("too loud, turn it down a bit") is
// the small step, for a clip and a song alike; an amount given is that amount.
TEST(AskReader, ASmallStepSaidIsTheSmallLevelStepForClipsAndSongsAlike) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"music too loud, turn it down a bit", "music level -3 a bit on the music"},
        {"the music is too loud, bring it down slightly", "music level -3 a bit on the music"},
        {"the music is a bit loud, turn it down", "music level -3 a bit on the music"},
        {"music too loud, turn it down 4 dB", "music level -4 on the music"},
        {"the music is too loud, turn it down", "music level -6 on the music"},
        {"turn the music up slightly", "music level +3 a bit on the music"},
        {"make the talk a little quieter", "gain -3 a bit on talk.mp4"},
        {"make the beach slightly louder", "gain +3 a bit on beach.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A shot said to lack colour or contrast gets more of it, by the words' step; a dull look asked
// for gets less. Never a mute, never a look.
TEST(AskReader, ALackOfColourOrContrastSaidAsksForMoreAndADullLookAskedForLess) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"it's kind of grey", "saturation +25"},
        {"the beach is a bit grey", "saturation +25 on beach.mp4"},
        {"the city looks lifeless", "saturation +25 on city.mp4"},
        {"the beach looks washed out", "saturation +25 on beach.mp4"},
        {"the city looks really dull", "saturation +50 on city.mp4"},
        {"it looks flat", "contrast +15"},
        {"the photo is kinda muddy", "contrast +15 on photo.png"},
        {"the city is so flat", "contrast +15 on city.mp4"},
        {"make it look dull", "saturation -25"},
        {"make the city look muted", "saturation -25 on city.mp4"},
        {"make the beach look a bit grey", "saturation -12 a bit on beach.mp4"},
        {"make it look flat", "contrast -15"},
        // Counter-rows: a mute asked is a mute; flat said of the sound or the pace is no contrast.
        {"mute the city", "gain =-60 on city.mp4"},
        {"the audio sounds flat", " | unread: audio sounds flat"},
        {"the pacing feels flat", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}


// Shots taken out "and the rest", "and everything else" would be every shot: which others are
// meant is asked back and nothing is read to go; the rest said to stay, or named as a reason,
// takes out only the shot named. Closing the gap beside a removal is the removal's own doing.
TEST(AskReader, ShotsTakenOutWithAllTheOthersAreAskedBackAndTheGapIsTheRemovals) {
    const Library lib;
    const auto back = [](const char* named, const char* rest) {
        return std::string(" | unread: Taking out ") + named + " and \u201c" + rest +
               "\u201d too would leave no shot at all: which others should go?";
    };
    struct Row {
        const char* request;
        std::string asks;
    };
    const std::vector<Row> rows{
        {"take out the beach and the rest", back("beach", "the rest")},
        {"delete the city, and everything else", back("city", "everything else")},
        {"remove the beach and all the others", back("beach", "all the others")},
        {"get rid of the beach and the city and the rest", back("beach, city", "the rest")},
        {"cut the beach and the rest of the city",
         " | unread: How much of city is \u201cthe rest of the city\u201d: the last few seconds, or from where?"},
        // Counter-rows: the rest kept, or the reason for the removal, or what keeping takes out.
        {"take out the beach and leave the rest", "remove on beach.mp4"},
        {"remove the beach but keep the rest as it is", "remove on beach.mp4"},
        {"cut the beach, the rest can stay", "remove on beach.mp4"},
        {"take out the beach because it doesn't match the rest", "remove on beach.mp4"},
        {"keep the beach and get rid of the rest", "keep on beach.mp4"},
        // Closing the gap beside a removal asks nothing more.
        {"take out the beach and close the gap", "remove on beach.mp4"},
        {"delete the city, no gaps please", "remove on city.mp4"},
        {"remove the beach and then close it up", "remove on beach.mp4"},
        {"cut the city and move everything up", "remove on city.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
    // With nothing taken out, closing a gap is no removal of anything.
    EXPECT_TRUE(lib.read("close the gap").asks.empty());
    EXPECT_EQ(lib.described("make the beach brighter and close the gap"),
              "exposure +0.5 on beach.mp4 | unread: close the gap");
}


// A shot the edit is to start or end with, however the opening or the ending is said, is moved
// there; a song, a fade or a title the edit starts or ends with moves no shot.
TEST(AskReader, AShotTheEditStartsOrEndsWithIsMovedThere) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"start the video with the city instead", "order start on city.mp4"},
        {"begin on the city", "order start on city.mp4"},
        {"kick off with the city", "order start on city.mp4"},
        {"open it with the city please", "order start on city.mp4"},
        {"start off with the city", "order start on city.mp4"},
        {"finish the video with the beach", "order end on beach.mp4"},
        {"end it on the beach", "order end on beach.mp4"},
        {"wrap up with the beach", "order end on beach.mp4"},
        {"close the video on the beach", "order end on beach.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
    // Counter-rows: what starts or ends there is no shot.
    for (const char* request : {"start the music with the city", "end the video with a fade to black",
                                "end it with a title saying Bye"})
        EXPECT_EQ(lib.read(request).of(Ask::What::order).size(), 0u) << request << ": " << lib.described(request);
}


// A word two names share, said with a word of one of them by its stem ("the honey dripping":
// drip, "the dog walking": walk), is that one; with nothing else that tells them apart it is
// asked back.
TEST(AskReader, AWordTwoNamesShareIsTheOneTheWordsBesideItName) {
    Edit e;
    const MediaAsset drip = e.media("honey-drip.mp4", MediaKind::video, 6, true);
    const MediaAsset jar = e.media("honey-jar.mp4", MediaKind::video, 6, true);
    const MediaAsset park = e.media("dog-park.mp4", MediaKind::video, 6, true);
    const MediaAsset walk = e.media("dog-walk.mp4", MediaKind::video, 6, true);
    const MediaAsset wave = e.media("kid-wave.mp4", MediaKind::video, 6, true);
    e.shot(drip, 0, 4, std::nullopt, 0, e.a1);
    e.shot(jar, 4, 4, std::nullopt, 0, e.a1);
    e.shot(park, 8, 4, std::nullopt, 0, e.a1);
    e.shot(walk, 12, 4, std::nullopt, 0, e.a1);
    e.shot(wave, 16, 4, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"slow the honey dripping down to half speed", "speed =0.5 on honey-drip.mp4"},
        {"make the dog walking black and white", "look Mono on dog-walk.mp4"},
        {"speed up the kid waving", "speed =2 on kid-wave.mp4"},
        // Counter-rows: nothing beside the shared word tells which, so it is asked back.
        {"slow the honey down to half speed", " | unread: Which one is the honey: @honey-drip or @honey-jar?"},
        {"make the dog clip black and white", " | unread: Which one is the dog clip: @dog-park or @dog-walk?"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

}  // namespace qf
namespace qf {
namespace {

#define EVERY_SHOT "on talk.mp4 beach.mp4 city.mp4 street-traffic.mp4 photo.png"
// A most said of each shot as a rule cuts every shot longer than that to it and lengthens none;
// the edit's own length is read only where the edit is what is said.
TEST(AskReader, ALimitSaidOfEachShotIsEveryShotsMostNeverTheEditsLength) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"no shot longer than 4 seconds please", "length at most =4 " EVERY_SHOT},
        {"none of the clips should be longer than 3 seconds", "length at most =3 " EVERY_SHOT},
        {"keep every clip under 5 seconds", "length at most =5 " EVERY_SHOT},
        {"each shot at most 3 s", "length at most =3 " EVERY_SHOT},
        {"no clip over 6 seconds", "length at most =6 " EVERY_SHOT},
        {"cap the shots at 4 s", "length at most =4 " EVERY_SHOT},
        {"limit each clip to 4 seconds", "length at most =4 " EVERY_SHOT},
        {"trim any shot longer than 5 seconds", "length at most =5 " EVERY_SHOT},
        {"make sure no scene runs over 4 secs", "length at most =4 " EVERY_SHOT},
        // The edit's length, or every shot made one length.
        {"make the video 4 seconds", "length =4"},
        {"keep it under 30 seconds", "length at most =29.5"},
        {"make each shot 3 seconds", "length =3 " EVERY_SHOT},
        // "No" of anything but the shots' length is no limit.
        {"no music please", "music remove on the music"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A shot of the edit said to be seen again is put there a second time, its first play kept;
// a verb of moving, or no word of again, moves it; "too" of how much is no copy.
TEST(AskReader, AShotShownAgainIsASecondPlayOfItNeverAMove) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"show the photo again at the end", "add count 1 at the end on photo.png"},
        {"end on the beach too", "add count 1 at the end on beach.mp4"},
        {"repeat the city at the start", "add count 1 at the start on city.mp4"},
        {"put the beach in once more at the end", "add count 1 at the end on beach.mp4"},
        {"put the photo at the end too", "add count 1 at the end on photo.png"},
        {"open with the photo again", "add count 1 at the start on photo.png"},
        {"bring the photo back at the end", "add count 1 at the end on photo.png"},
        // Where it goes, said after a comma, is still the copy's place.
        {"add the beach again, at the end", "add count 1 at the end on beach.mp4"},
        {"show the city once more, right after the beach", "add count 1 after beach.mp4 on city.mp4"},
        // Right after, or before, with no other shot said: next to itself.
        {"show the beach again right after", "add count 1 after beach.mp4 on beach.mp4"},
        {"repeat the city straight after itself", "add count 1 after city.mp4 on city.mp4"},
        {"play the photo again right after it", "add count 1 after photo.png on photo.png"},
        {"show the talk once more just before it", "add count 1 before talk.mp4 on talk.mp4"},
        // Played some times in a row: its copies right after it.
        {"make the beach play twice", "add count 1 right after beach.mp4 on beach.mp4"},
        {"play the city three times", "add count 2 right after city.mp4 on city.mp4 city.mp4"},
        {"play the beach 3 times", "add count 2 right after beach.mp4 on beach.mp4 beach.mp4"},
        {"show the photo twice in a row", "add count 1 right after photo.png on photo.png"},
        {"play the beach 3 times faster", "speed =3 on beach.mp4"},
        {"put the photo in again, before the city", "add count 1 before city.mp4 on photo.png"},
        {"play the beach one more time, at the very start", "add count 1 at the start on beach.mp4"},
        {"add the beach again, and make the city warmer",
         "warmth +20 on city.mp4 | unread: Where should beach show again: at the start, at the end, or after one of the "
         "shots?"},
        // Where it goes, said of it in the next ask, answers where the copy goes.
        {"add the beach again and put it at the end", "add count 1 at the end on beach.mp4"},
        {"show the city once more and put it after the photo", "add count 1 after photo.png on city.mp4"},
        {"add another copy of the photo, put it first", "add count 1 at the start on photo.png"},
        // Moves.
        {"show the photo at the end", "order end on photo.png"},
        {"move the beach to the end", "order end on beach.mp4"},
        {"move the photo to the end again", "order end on photo.png"},
        // Another ask of the shot, said as well.
        {"make the beach warmer too", "warmth +20 on beach.mp4"},
        {"brighten the photo and the city too", "exposure +0.5 on photo.png city.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// After a clause saying how one shot plays, the seconds the next clause cuts at an end, said
// in words or numbers, are that shot's, and a trim the complaint made by its usual step gives
// way to the amount said; said of nothing before, they are the edit's.
TEST(AskReader, SecondsCutAtAnEndAfterAShotIsSaidOfAreThatShots) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"the city starts too early, cut off the first second", "length start -1 on city.mp4"},
        {"the city starts too early. cut off the first second", "length start -1 on city.mp4"},
        {"the city starts too early, cut a second off the start", "length start -1 on city.mp4"},
        {"the beach clip ends too late, trim the last 2 seconds", "length end -2 on beach.mp4"},
        {"the beach drags, cut half a second off the start", "length start -0.5 on beach.mp4"},
        {"the photo stays too long, trim the last 2 seconds of it", "length end -2 on photo.png"},
        {"the city looks flat, cut off the first second", "contrast +15 on city.mp4; length start -1 on city.mp4"},
        // Nothing named before, or the whole edit said: the edit's seconds.
        {"cut off the first second", "remove on the range"},
        {"the city starts too early, cut the first second of the video", "remove on the range"},
        // A complaint with no amount after it keeps its usual step.
        {"the beach is too long", "length x0.75 on beach.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A length said with a shot put in, or put in again, is how long that shot plays; a time said
// as where it goes, or "a second time", is none. A shot asked to show again with nowhere said
// for it is asked back, never made shorter or longer where it is.
TEST(AskReader, ALengthSaidWithAShotPutInIsHowLongItPlays) {
    const Library lib;
    const std::vector<std::pair<std::string, std::string>> rows{
        {"use the photo again at the very end for 3 seconds", "add =3 count 1 at the end on photo.png"},
        {"add the sunset at the start for 2 s", "add =2 count 1 at the start on sunset.png"},
        {"put the beach in again after the city for 2 seconds", "add =2 count 1 after city.mp4 on beach.mp4"},
        {"show the city again at the end for a second", "add =1 count 1 at the end on city.mp4"},
        {"stick the sunset in at the end for four seconds", "add =4 count 1 at the end on sunset.png"},
        {"show the photo a second time at the end", "add count 1 at the end on photo.png"},
        {"add the sunset at the end", "add count 1 at the end on sunset.png"},
        // Seen again with nowhere said: asked back, the shot there left as it is.
        {"show the city again for a second",
         " | unread: Where should city show again: at the start, at the end, or after one of the shots?"},
        {"play the beach once more for 2 seconds",
         " | unread: Where should beach show again: at the start, at the end, or after one of the shots?"},
        // A length asked of a shot there, with no word of seeing it again, is its length.
        {"make the city 2 seconds", "length =2 on city.mp4"},
        {"show the city for 2 seconds", "length =2 on city.mp4"},
        // "Twice as fast" is a speed, no second showing.
        {"play the beach twice as fast", "speed =2 on beach.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A name's word said split in two ("pre-dawn", "pre dawn" for predawn), or two of its words
// said as one ("kickoff" for kick-off), names its shot as the name's own spelling does; a word
// two names share, or a joined word two names hold, is still asked back.
TEST(AskReader, ANameSaidJoinedOrSplitTheOtherWayNamesItsShot) {
    Edit e;
    const MediaAsset dawn = e.media("predawn-field.mp4", MediaKind::video, 6, true);
    const MediaAsset sunny = e.media("sunny-launch-field.mp4", MediaKind::video, 6, true);
    const MediaAsset kick = e.media("kick-off.mp4", MediaKind::video, 6, true);
    const MediaAsset vest = e.media("lifejacket-check.mp4", MediaKind::video, 6, true);
    const MediaAsset pier = e.media("sun-set-pier.png", MediaKind::image, 0);
    e.shot(dawn, 0, 4);
    e.shot(sunny, 4, 4);
    e.shot(kick, 8, 4);
    e.shot(vest, 12, 4);
    e.shot(pier, 16, 3);
    const std::vector<std::pair<std::string, std::string>> rows{
        {"the pre-dawn field shot is way too dark, brighten it up", "exposure +1 on predawn-field.mp4"},
        {"make the pre dawn shot warmer", "warmth +20 on predawn-field.mp4"},
        {"make the Pre-Dawn clip black and white", "look Mono on predawn-field.mp4"},
        {"slow the kickoff clip down to half speed", "speed =0.5 on kick-off.mp4"},
        {"make the kick off shot black and white", "look Mono on kick-off.mp4"},
        {"make the life jacket shot warmer", "warmth +20 on lifejacket-check.mp4"},
        {"make the life-jacket check shot warmer", "warmth +20 on lifejacket-check.mp4"},
        {"make the sunset photo warmer", "warmth +20 on sun-set-pier.png"},
        // A word both fields hold is still asked back, and words that join into no name name nothing.
        {"make the field shot warmer",
         " | unread: Which one is the field shot: @predawn-field or @sunny-launch-field?"},
        {"make the pre shot warmer", " | unread: make the pre shot warmer"},
    };
    for (const auto& [request, asks] : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(request, {e.p, {}}), e.p), asks) << request;

    // Two names that hold the joined word: which one is asked back, neither is changed.
    Edit two;
    const MediaAsset a = two.media("predawn-field.mp4", MediaKind::video, 6, true);
    const MediaAsset b = two.media("predawn-ridge.mp4", MediaKind::video, 6, true);
    two.shot(a, 0, 4);
    two.shot(b, 4, 4);
    const Asks asked = AskReader::read("make the pre-dawn shot warmer", {two.p, {}});
    EXPECT_TRUE(asked.asks.empty()) << AskReader::describe(asked, two.p);
    EXPECT_FALSE(asked.unread.empty());
}

// A shot said to come right after or before another, to go first or last, however the
// request puts it, is that move; the other shots keep their order.
TEST(AskReader, AShotSaidToComeNextToAnotherIsMovedThere) {
    Edit e;
    const MediaAsset poster = e.media("festival-poster.png", MediaKind::image, 0);
    const MediaAsset dawn = e.media("predawn-field.mp4", MediaKind::video, 6, true);
    const MediaAsset roar = e.media("burner-roar.mp4", MediaKind::video, 6, true);
    const MediaAsset ropes = e.media("basket-ropes.mp4", MediaKind::video, 6, true);
    const MediaAsset girl = e.media("girl-pointing.mp4", MediaKind::video, 6, true);
    e.shot(poster, 0, 4);
    e.shot(dawn, 4, 5);
    e.shot(roar, 9, 4);
    e.shot(ropes, 13, 4);
    e.shot(girl, 17, 5);
    const std::vector<std::pair<std::string, std::string>> rows{
        {"Move the girl pointing at the sky so she comes right after the poster.", "order after on girl-pointing.mp4 festival-poster.png"},
        {"move the girl pointing so it's right after the poster", "order after on girl-pointing.mp4 festival-poster.png"},
        {"move the girl pointing so she comes right after the poster", "order after on girl-pointing.mp4 festival-poster.png"},
        {"move the girl pointing at the sky so it comes right after the poster", "order after on girl-pointing.mp4 festival-poster.png"},
        {"move the girl pointing at the sky right after the poster", "order after on girl-pointing.mp4 festival-poster.png"},
        {"move the ropes so they come right before the roar", "order before on basket-ropes.mp4 burner-roar.mp4"},
        {"have the girl pointing come after the poster", "order after on girl-pointing.mp4 festival-poster.png"},
        {"the girl pointing should come after the poster", "order after on girl-pointing.mp4 festival-poster.png"},
        {"I want the girl pointing after the poster", "order after on girl-pointing.mp4 festival-poster.png"},
        {"I'd like the ropes before the roar", "order before on basket-ropes.mp4 burner-roar.mp4"},
        {"the poster goes last", "order end on festival-poster.png"},
        {"the ropes go first", "order start on basket-ropes.mp4"},
        {"the girl pointing should be the first shot", "order start on girl-pointing.mp4 festival-poster.png"},
        {"put the roar right after the girl pointing", "order after on burner-roar.mp4 girl-pointing.mp4"},
        // Taken, then put somewhere: the shot taken is the one moved.
        {"take the poster and put it at the end", "order end on festival-poster.png"},
        {"take the roar and move it to the start", "order start on burner-roar.mp4"},
        {"grab the ropes, then put it right after the poster", "order after on basket-ropes.mp4 festival-poster.png"},
        {"pick up the girl pointing and put it before the roar", "order before on girl-pointing.mp4 burner-roar.mp4"},
        {"take the poster out and put the roar first", "remove on festival-poster.png; order start on burner-roar.mp4"},
        // Someone in a shot doing a thing, a shot liked, or a wish with more in it moves nothing.
        {"slow the girl pointing down so she can see the balloons at the end", "speed =0.5 on girl-pointing.mp4"},
        {"I like the girl pointing after the poster", ""},
        {"I want the poster brighter", "exposure +0.5 on festival-poster.png"},
        {"I want some music after the poster", "music add on the music from 4 to 22"},
    };
    for (const auto& [request, asks] : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(request, {e.p, {}}), e.p), asks) << request;
}

}  // namespace
}  // namespace qf
namespace qf {
namespace {

// A title's words without quotes keep their marks ("!", "?", ",", "'") and end where the next
// ask begins; the question mark ending a request put as a question is the request's, and a
// fade or a stay said of "it" after a new title is that title's.
TEST(AskReader, ATitlesWordsKeepTheirMarksAndEndWhereTheNextAskBegins) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"Slow @city down a bit, and put a title on it saying Look up!",
         "speed =0.75 a bit on city.mp4; title Look up! at 0:09"},
        {"add a title saying Hi, there! and make it red", "title styled colour red Hi, there! at the start"},
        {"add a title saying Are you ready? at the end", "title Are you ready? at the end"},
        {"add a title that says Wow!! over the beach", "title Wow!! at 0:05"},
        {"add a title saying Let's go! Then make the beach warmer",
         "title Let's go! at the start; warmth +20 on beach.mp4"},
        {"can you add a title saying Welcome?", "title Welcome at the start"},
        // The mark still ends the sentence before another ask, and not before where the title goes.
        {"add a title saying Hi! make the beach warmer", "title Hi! at the start; warmth +20 on beach.mp4"},
        {"put a title saying Wow! over the city and make it red", "title styled colour red Wow! at 0:09"},
        {"add a title saying Ready? over the city", "title Ready? at 0:09"},
        // A name between the title and its words, typed with a dash or as a mention.
        {"put a title on the street-traffic saying Rush hour", "title Rush hour at 0:13"},
        {"put a title on @city saying Hi and have it stay on for 5 seconds", "title styled length =5 Hi at 0:09"},
        {"put a title saying Hi and let it fade out slowly", "title Hi at the start"},
        // Counter-rows: a joining word inside the words, and a fade of the picture said as such.
        {"add a title saying Rock and roll at the end", "title Rock and roll at the end"},
        {"add a title saying Hi and fade the video out", "title Hi at the start; fade out"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A named shot trimmed, shortened or tightened with no amount is that shot shorter by the step
// "too long" gives it (a quarter, a tenth for a small one); "cut" alone still takes it out,
// and a part of it said is that part's.
TEST(AskReader, AShotTrimmedWithNoAmountIsShorterByTheStep) {
    const Library lib;
    const std::vector<std::pair<std::string, std::string>> rows{
        {"trim the city", "length x0.75 on city.mp4"},
        {"trim the city, it drags", "length x0.75 on city.mp4"},
        {"shorten the beach a bit", "length x0.9 a bit on beach.mp4"},
        {"tighten up the city", "length x0.75 on city.mp4"},
        {"cut the city down", "length x0.75 on city.mp4"},
        {"trim down the beach please", "length x0.75 on beach.mp4"},
        {"the city bit is too long", "length x0.75 on city.mp4"},
        {"trim the beach and the city", "length x0.75 on beach.mp4 city.mp4"},
        {"cut the city", "remove on city.mp4"},
        {"trim the pauses in the talk", "pauses on talk.mp4"},
        {"trim the start of the city", "length start x0.75 on city.mp4"},
        {"trim the city to 2 seconds", "length at most =2 on city.mp4"},
        {"trim the city and make it warmer", "length x0.75 on city.mp4; warmth +20 on city.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A length said of a shot or a title being put in, in the clause itself ("a 4 second shot of
// the sunset", "3 seconds of the sunset", "a 4-second caption") or on its own right after it
// ("…, 2 seconds long", "…, make it 2 seconds", "…, it should be 2 seconds"), is how long
// that one plays: never a length of the shot it goes next to, of the shot already there, nor
// of the edit. "It" after a shot put in or moved is that shot; a clause that names another
// shot or the edit, says more or less, or says both is read as itself.
TEST(AskReader, ALengthSaidOfAShotOrTitlePutInIsThatOnesOnly) {
    const Library lib;
    const std::vector<std::pair<std::string, std::string>> rows{
        {"put the beach in again after the city, 2 seconds long", "add =2 count 1 after city.mp4 on beach.mp4"},
        {"add a 4 second shot of the sunset at the end", "add =4 count 1 at the end on sunset.png"},
        {"add a 3-second clip of the photo after the beach", "add =3 count 1 after beach.mp4 on photo.png"},
        {"add 3 seconds of the sunset at the end", "add =3 count 1 at the end on sunset.png"},
        {"insert a 2s sunset shot before the city", "add =2 count 1 before city.mp4 on sunset.png"},
        {"put the sunset in after the city and make it 2 seconds long", "add =2 count 1 after city.mp4 on sunset.png"},
        {"add the sunset after the city, it should be 2 seconds long", "add =2 count 1 after city.mp4 on sunset.png"},
        {"use the beach again at the end, just 2 seconds of it", "add =2 count 1 at the end on beach.mp4"},
        {"stick the photo in again before the city, 2 secs", "add =2 count 1 before city.mp4 on photo.png"},
        {"put the sunset at the start, 5 seconds", "add =5 count 1 at the start on sunset.png"},
        {"add the sunset at the end, 4 seconds, and make the city warmer",
         "add =4 count 1 at the end on sunset.png; warmth +20 on city.mp4"},
        {"add two shots of the sunset at the end, 2 seconds each", "add =2 count 2 at the end on sunset.png"},
        {"add a second shot of the beach at the end", "add count 1 at the end on beach.mp4"},
        // "It" after a shot put in or moved next to another is that shot.
        {"put the sunset after the city, and make it warmer",
         "add count 1 after city.mp4 on sunset.png; warmth +20 on sunset.png"},
        {"put the beach after the city, 2 seconds long", "order after on beach.mp4 city.mp4; length =2 on beach.mp4"},
        // Titles: the seconds said of one are how long its words stay.
        {"add a 4 second title saying Hi at the end", "title Hi for 4s at the end"},
        {"add a 4-second caption saying Hi over the beach", "title caption Hi for 4s at 0:05"},
        {"add a title saying Hi at the end, 4 seconds long", "title Hi for 4s at the end"},
        // Read as themselves: another shot, the edit, more or less, more of a shot there.
        {"add the sunset at the end, the city should be 2 seconds",
         "add count 1 at the end on sunset.png; length =2 on city.mp4"},
        {"put the beach after the city and make the city 2 seconds long",
         "order after on beach.mp4 city.mp4; length =2 on city.mp4"},
        {"add the sunset at the end and make the whole thing 30 seconds", "add count 1 at the end on sunset.png; length =30"},
        {"add the sunset at the end, then cut 2 seconds", "add count 1 at the end on sunset.png; length -2"},
        {"add a title saying Hi at the end, make the city 2 seconds", "title Hi at the end; length =2 on city.mp4"},
        {"add 3 more seconds of the beach", "length +3 on beach.mp4 | unread: add"},
        {"add 4 more seconds at the end", "length +4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A named shot said to start later, or some seconds in, starts further into itself: its head
// is cut by the seconds said (by the trim's step when none are), never moved to the start of
// the edit; starting the edit with a shot is that move, and the music's start is the music's.
// One said to end sooner loses its tail the same way.
TEST(AskReader, AShotToStartLaterLosesItsHeadAndStaysWhereItIs) {
    const Library lib;
    const std::vector<std::pair<std::string, std::string>> rows{
        {"start the city one second later", "length start -1 on city.mp4"},
        {"start the city clip a second later, she takes a breath at the beginning", "length start -1 on city.mp4"},
        {"begin the beach 2 s in", "length start -2 on beach.mp4"},
        {"make the city start a second later", "length start -1 on city.mp4"},
        {"the city should start 1 second later", "length start -1 on city.mp4"},
        {"have the city start a bit later", "length start x0.9 a bit on city.mp4"},
        {"the city should start later", "length start x0.75 on city.mp4"},
        {"start with the city", "order start on city.mp4"},
        {"start the video with the city", "order start on city.mp4"},
        {"put the city at the start", "order start on city.mp4"},
        {"start the music later", " | unread: start the music later"},
        // An end said to come sooner loses the shot's tail the same way.
        {"make the talk clip end sooner", "length end x0.75 on talk.mp4"},
        {"make the beach end a bit earlier", "length end x0.9 a bit on beach.mp4"},
        {"the city should finish 1 second earlier", "length end -1 on city.mp4"},
        {"have the talk clip stop earlier", "length end x0.75 on talk.mp4"},
        {"end the beach shot 2 seconds sooner", "length end -2 on beach.mp4"},
        // The edit said to end sooner loses its own end the same way.
        {"make the video end sooner", "length x0.75 from the end"},
        {"end the video 2 seconds earlier", "length -2 from the end"},
        {"make the whole thing finish a bit earlier", "length x0.9 a bit from the end"},
        // An end later is no cut.
        {"make the talk clip end later", ""},
        {"make the video end later", ""},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A song asked for by what it is like ("something upbeat and electronic", "a fun track",
// "something calm") and laid under shots lies under them; the pieces after it that only say
// more places ("and the photo", "and the kid at the end") are more of where it plays, never a
// shot added, and shots said after the song are never moved. A place no shot is, or shots
// apart, are asked back. Shots put behind shots, and shots added, are still moved and added.
TEST(AskReader, ASongSaidByWhatItIsLikeGoesUnderThePlacesSaidAfterIt) {
    Edit e;
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 6, true);
    const MediaAsset city = e.media("city.mp4", MediaKind::video, 6, true);
    const MediaAsset photo = e.media("photo.png", MediaKind::image, 0);
    e.media("synth-techno.wav", MediaKind::audio, 30);
    e.media("calm-harp.wav", MediaKind::audio, 30);
    e.shot(beach, 0, 5, std::nullopt, 0, e.a1);
    e.shot(city, 5, 4, std::nullopt, 0, e.a1);
    e.shot(photo, 9, 3);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"add something upbeat and electronic under the city and the photo",
         "music add synth-techno.wav on the music from 5 to 12"},
        {"put something electronic behind the beach", "music add synth-techno.wav on the music from 0 to 5"},
        {"add a fun track under the city", "music add synth-techno.wav on the music from 5 to 9"},
        {"add a track behind the beach", "music add on the music from 0 to 5"},
        {"play something calm during the beach and the city", "music add calm-harp.wav on the music from 0 to 9"},
        // A place no shot is named back whole, with the song; no shot is added for it.
        {"add something upbeat under the city and the kid at the end",
         " | unread: add something upbeat under the city and the kid at the end (no shot is called “the kid”: name it as it is in your Media)"},
        {"put some calm music under the photo and the girl on the swing",
         " | unread: put some calm music under the photo and the girl on the swing (no shot is called “the girl”: name it as it is in your Media)"},
        // Shots apart are asked back, never moved next to each other.
        {"put something calm behind the beach and the photo",
         " | unread: put something calm behind the beach and the photo (those shots aren't side by side: city plays "
         "between them. Say whether it plays under each one, or all the way from the first to the last)"},
        {"put something jazzy behind the beach and the photo",
         " | unread: put something jazzy behind the beach and the photo (those shots aren't side by side: city plays "
         "between them. Say whether it plays under each one, or all the way from the first to the last)"},
        // Not a song: shots put behind shots move, shots said after "add" are added.
        {"put the beach behind the city", "order after on beach.mp4 city.mp4"},
        {"add the city and the photo at the end", "add count 1 at the end on city.mp4 photo.png"},
        {"put the photo on a new track", " | unread: put the photo on a new track"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// A shot of the edit put in again is a copy: "it" after it, "the new one", "the copy" and
// "the second one" are that copy alone, never the shot already there nor the edit's second
// shot. "Both", "them" or the shot named again keep every clip of it; a file put in that the
// edit doesn't hold yet is only the one put in anyway.
TEST(AskReader, WhatIsSaidOfAShotPutInAgainIsOfTheCopyPutIn) {
    const Library lib;
    const std::vector<std::pair<std::string, std::string>> rows{
        {"add the beach again at the end and make it black and white",
         "add count 1 at the end on beach.mp4; look Mono on the new beach.mp4"},
        {"put the city in again after the photo and slow it down",
         "add count 1 after photo.png on city.mp4; speed =0.5 on the new city.mp4"},
        {"add the beach again at the end and make the new one black and white",
         "add count 1 at the end on beach.mp4; look Mono on the new beach.mp4"},
        {"add another copy of the beach at the start, make the copy warmer",
         "add count 1 at the start on beach.mp4; warmth +20 on the new beach.mp4"},
        {"add the beach at the end again and make the second one black and white",
         "add count 1 at the end on beach.mp4; look Mono on the new beach.mp4"},
        {"show the city again at the end, half speed", "add count 1 at the end on city.mp4; speed =0.5 on the new city.mp4"},
        {"use the beach once more at the start and zoom in on it",
         "add count 1 at the start on beach.mp4; zoom in on the new beach.mp4"},
        {"add the beach again at the end and reverse it", "add count 1 at the end on beach.mp4; reverse on the new beach.mp4"},
        // Every clip of it, as said; a file new to the edit; a length of the copy is the add's.
        {"add the beach again at the end and make both black and white",
         "add count 1 at the end on beach.mp4; look Mono on beach.mp4"},
        {"add the beach again at the end and make them black and white",
         "add count 1 at the end on beach.mp4; look Mono on beach.mp4"},
        {"add the beach again at the end and make the beach black and white",
         "add count 1 at the end on beach.mp4; look Mono on beach.mp4"},
        {"add the sunset at the end and make it black and white",
         "add count 1 at the end on sunset.png; look Mono on sunset.png"},
        {"add the beach again at the end. make it 2 seconds", "add =2 count 1 at the end on beach.mp4"},
        // No shot put in: "the second one" is the edit's second shot.
        {"make the second one black and white", "look Mono on beach.mp4"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A pause, a gap, a break or seconds of black or silence put in after or before a shot, between
// two that meet or at an end of the edit is black put in there, the shots after it later; never
// a shot made longer. Seconds said right after it are its length. With no place, or a shot it
// can't tell, it asks back; a pause said as it is, taken out, or of the music is no pause put in.
TEST(AskReader, APausePutInAtACutIsBlackThereNeverALongerShot) {
    const Library lib;
    const std::vector<std::pair<std::string, std::string>> rows{
        {"add a 2 second pause after the city", "gap =2 after city.mp4"},
        {"put a 1 second gap before the photo", "gap =1 before photo.png"},
        {"leave a beat of silence before the end", "gap =1 before the last shot, photo.png"},
        {"add a short pause between the beach and the city", "gap =1 between beach.mp4 and city.mp4"},
        {"insert a 3 second break after the talk", "gap =3 after talk.mp4"},
        {"put a 2 second black screen before the city", "gap =2 before city.mp4"},
        {"add a long pause before the photo", "gap =2 before photo.png"},
        {"i want a moment of silence after the talk", "gap =1 after talk.mp4"},
        {"put a dramatic pause before the last shot", "gap =1 before photo.png"},
        {"add a pause after the second clip", "gap =1 after beach.mp4"},
        {"add a pause after the city, 3 seconds", "gap =3 after city.mp4"},
        {"add some space between the beach and the city", "gap =1 between beach.mp4 and city.mp4"},
        {"give it a little breathing room after the talk", "gap =1 after talk.mp4"},
        {"add a 2 second pause after the city and make the beach warmer",
         "gap =2 after city.mp4; warmth +20 on beach.mp4"},
        // Where it goes is asked back when not said or not told.
        {"add a pause", " | unread: add a pause (where should the pause go?)"},
        {"add a pause between the talk and the city",
         " | unread: add a pause between the talk and the city (talk.mp4 and city.mp4 don't meet at a cut)"},
        // No pause put in.
        {"there's a gap before the photo", ""},
        {"cut the pause after the city", "pauses on city.mp4"},
        {"hold the city for 2 seconds longer", "length +2 on city.mp4"},
        {"cut to the beat", "improve beat"},
        {"add a black screen saying \"Later\" after the beach", "title card Later after beach.mp4"},
        // Something that is no shot, put between two shots, moves neither.
        {"put some sparkles between the talk and the beach", " | unread: put some sparkles between the talk and the beach"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// A noise taken off a shot where the request lays a song instead is the shot's own sound
// muted and the song laid under it ("that bit" being the shot just named); "instead" said
// where no song plays lays the song rather than swapping none. Said alone, or where a song
// plays, the noise is named back and the song swapped as before.
TEST(AskReader, ASongLaidInsteadOfAShotsNoiseMutesThatShotAndLiesUnderIt) {
    Edit e;
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 6, true);
    const MediaAsset city = e.media("city.mp4", MediaKind::video, 6, true);
    const MediaAsset photo = e.media("photo.png", MediaKind::image, 0);
    e.media("comic-march.wav", MediaKind::audio, 30);
    const MediaAsset waltz = e.media("slow-waltz.wav", MediaKind::audio, 30);
    e.shot(beach, 0, 5, std::nullopt, 0, e.a1);
    e.shot(city, 5, 4, std::nullopt, 0, e.a1);
    e.shot(photo, 9, 3);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = waltz.id, .start = 9, .duration = 3});
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"take the traffic noise off the city and put the comic march under that bit instead",
         "gain =-60 on city.mp4; music add comic-march.wav on the music from 5 to 9"},
        {"get rid of the noise on the beach, play the comic march there instead",
         "gain =-60 on beach.mp4; music add comic-march.wav on the music from 0 to 5"},
        {"remove the wind sound from the beach and put something upbeat under it instead",
         "gain =-60 on beach.mp4; music add comic-march.wav on the music from 0 to 5"},
        {"put the comic march under the city instead", "music add comic-march.wav on the music from 5 to 9"},
        // A song there is swapped; a noise said alone is named back, the shot's sound kept.
        {"put the comic march under the photo instead", "music swap comic-march.wav on the music from 9 to 12"},
        {"take the traffic noise off the city", " | unread: take the traffic noise off the city"},
        {"take the traffic noise off the city and put the comic march under the photo instead",
         "music swap comic-march.wav on the music from 9 to 12 | unread: take the traffic noise off the city"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}


// A break, pause or gap said in the music is the music out there only: under a shot for that
// shot's length, at a cut for the seconds said or a beat. Never a song laid, a shot moved or a
// pause of black; with no place it asks where. Said of the picture, or taken away, it is none.
TEST(AskReader, ABreakInTheMusicIsTheMusicOutThereOnly) {
    const Library lib;
    const std::vector<std::pair<std::string, std::string>> rows{
        {"add a break in the song after the city", "music remove on the music from 13 to 14"},
        {"put a 2 second pause in the music before the photo", "music remove on the music from 15 to 17"},
        {"I'd like a short gap in the music between the beach and the city",
         "music remove on the music from 9 to 10"},
        {"pause the music after the beach for a moment", "music remove on the music from 9 to 10"},
        {"a break in the track during the talk", "music remove on the music from 0 to 5"},
        {"give the music a rest over the city", "music remove on the music from 9 to 13"},
        {"add a long pause in the song after the talk", "music remove on the music from 5 to 7"},
        // Where it goes is asked back.
        {"add a break in the song", " | unread: add a break in the song (where should the music break?)"},
        {"put a pause in the music after the talk and the city",
         " | unread: put a pause in the music after the talk and the city (after which shot?)"},
        // Not a break put in the music.
        {"add a 2 second pause after the city", "gap =2 after city.mp4"},
        {"add a pause in his speech after the city", ""},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}


// A break the music has, taken away, complained of or said as it is, is closed: the music close
// ask, told where by the place said (a cut after or before a shot, or the shot it plays under),
// every break when said in the plural. Never the music taken out, a song laid or the whole edit
// improved. Said without the noun, the music stopping and coming back is the same; the music
// ending, a break put in and a gap of the picture are not.
TEST(AskReader, ABreakTheMusicHasIsClosed) {
    Library lib;
    const std::vector<std::pair<std::string, std::string>> rows{
        {"remove the gap in the music after the city", "music close on the music from 13 to 13"},
        {"there's a break in the song after the city", "music close on the music from 13 to 13"},
        {"close up that silence in the track before the photo", "music close on the music from 17 to 17"},
        {"the music has a hole during the beach, fill it in", "music close on the music from 5 to 9"},
        {"fill the silence in the music", "music close on the music"},
        {"I don't want a gap in the song", "music close on the music"},
        {"make the music play without a break", "music close on the music"},
        {"the music cuts out for a bit in the middle, fix it", "music close on the music"},
        {"the song drops out and then comes back, can you sort that out", "music close on the music"},
        {"keep the music going without stopping", "music close on the music"},
        {"get rid of the gaps in the music", "music close all on the music"},
        {"take all the breaks out of the song", "music close all on the music"},
        // Not a break the music has.
        {"add a break in the song after the city", "music remove on the music from 13 to 14"},
        {"the music stops too early, make it go to the end", ""},
        {"remove the gap after the city", ""},
    };
    for (const auto& [request, asks] : rows) {
        const std::string d = lib.described(request);
        if (asks.empty())
            EXPECT_EQ(d.find("music close"), std::string::npos) << request << " -> " << d;
        else
            EXPECT_EQ(d, asks) << request;
    }
    // The clause after it that only asks for it mended is the same close.
    EXPECT_EQ(lib.described("there's a gap in the music, close it"), "music close on the music");
    EXPECT_EQ(lib.described("the song keeps stopping for a bit in the middle. can you fix that please"),
              "music close on the music");
    // A stop said at a place is a break where the music stops and comes back there, or where
    // it is asked to play on.
    EXPECT_EQ(lib.described("the song cuts out after the city, keep it going"), "music close on the music from 13 to 13");
    EXPECT_EQ(lib.described("the song drops out after the city").find("music close"), std::string::npos);
    lib.p.clips.mutateWhere([](const Clip& k) { return k.kind == ClipKind::audio && !k.linkID; },
                            [](Clip& k) { k.duration = 13; });
    lib.clip(Clip{.trackID = lib.a2, .kind = ClipKind::audio, .assetID = lib.summer.id, .start = 15, .duration = 5});
    EXPECT_EQ(lib.described("the song drops out after the city"), "music close on the music from 13 to 13");
}


// A shot told by words that describe it ("the girl asking to sit in the engine", "the boy on
// the ladder") is that shot alone: another shot whose name holds a word inside the description
// is not pulled in when the phrase as a whole fits the first one better. "It" after it is the
// same shot; a remark on how it plays beside an amount is the amount alone.
TEST(AskReader, AShotToldByItsDescriptionIsThatShotAlone) {
    Edit e;
    const MediaAsset sign = e.media("station-sign.png", MediaKind::image, 0);
    const MediaAsset siren = e.media("siren-and-engine.mp4", MediaKind::video, 8, true);
    const MediaAsset girl = e.media("girl-asks-to-sit.mp4", MediaKind::video, 10, true);
    const MediaAsset ladder = e.media("ladder-climb.mp4", MediaKind::video, 8, true);
    const MediaAsset helmets = e.media("helmets-and-boots.mp4", MediaKind::video, 8, true);
    e.shot(sign, 0, 4);
    e.shot(siren, 4, 5, std::nullopt, 0, e.a1);
    e.shot(girl, 9, 6, std::nullopt, 0, e.a1);
    e.shot(ladder, 15, 6, std::nullopt, 0, e.a1);
    e.shot(helmets, 21, 4, std::nullopt, 0, e.a1);
    const std::vector<std::pair<std::string, std::string>> rows{
        {"the girl asking to sit in the engine drags, take 2 seconds off the end of it",
         "length end -2 on girl-asks-to-sit.mp4"},
        {"make the girl asking to sit in the engine brighter",
         "exposure +0.5 on girl-asks-to-sit.mp4"},
        {"the girl sitting in the engine is too quiet", "gain +6 on girl-asks-to-sit.mp4"},
        {"move the climb up the ladder before the helmets", "order before on ladder-climb.mp4 helmets-and-boots.mp4"},
        // Each said on its own, or joined by a word that places or adds, is a shot of its own.
        {"make the engine brighter", "exposure +0.5 on siren-and-engine.mp4"},
        {"put the girl after the engine", "order after on girl-asks-to-sit.mp4 siren-and-engine.mp4"},
        {"make the girl and the engine brighter", "exposure +0.5 on girl-asks-to-sit.mp4 siren-and-engine.mp4"},
        // A remark on how it plays beside an amount: the amount alone; alone, a small step.
        {"the girl asking to sit drags, take 2 seconds off the end of it",
         "length end -2 on girl-asks-to-sit.mp4"},
        {"the ladder climb drags a bit", "length x0.9 a bit on ladder-climb.mp4"},
    };
    for (const auto& [request, asks] : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(request, {e.p, {}}), e.p), asks) << request;
}
}  // namespace
}  // namespace qf

namespace qf {
namespace {

// A song taken out and another laid "in its place", "where it was", "there" or "instead", with
// no other place said, is one swap: the new song where the old one played. Beside another song
// laid elsewhere, only the stretch the one going played; said in one clause ("replace …
// with …") the same. A place said for the new song, or the same song put back, is no swap.
TEST(AskReader, ASongLaidInThePlaceOfOneTakenOutIsASwapThere) {
    Edit e;
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 6, true);
    const MediaAsset city = e.media("city.mp4", MediaKind::video, 6, true);
    const MediaAsset photo = e.media("photo.png", MediaKind::image, 0);
    const MediaAsset flamenco = e.media("flamenco-guitar.wav", MediaKind::audio, 30);
    e.media("comic-march.wav", MediaKind::audio, 30);
    const MediaAsset waltz = e.media("slow-waltz.wav", MediaKind::audio, 30);
    e.shot(beach, 0, 5, std::nullopt, 0, e.a1);
    e.shot(city, 5, 4, std::nullopt, 0, e.a1);
    e.shot(photo, 9, 3);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = flamenco.id, .start = 0, .duration = 5});
    Edit alone = e;
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = waltz.id, .start = 9, .duration = 3});
    struct Row {
        const char* request;
        const char* beside;  // with the waltz under the photo too
        const char* only;    // the flamenco the one song laid
    };
    const std::vector<Row> rows{
        {"take out the flamenco and put the comic march in its place",
         "music swap comic-march.wav on the music from 0 to 5", "music swap comic-march.wav on the music"},
        {"remove the flamenco guitar, put the comic march where it was",
         "music swap comic-march.wav on the music from 0 to 5", "music swap comic-march.wav on the music"},
        {"get rid of the flamenco and use the comic march there instead",
         "music swap comic-march.wav on the music from 0 to 5", "music swap comic-march.wav on the music"},
        {"lose the flamenco and play the comic march instead",
         "music swap comic-march.wav on the music from 0 to 5", "music swap comic-march.wav on the music"},
        {"drop the flamenco, have the comic march take its place",
         "music swap comic-march.wav on the music from 0 to 5", "music swap comic-march.wav on the music"},
        {"replace the flamenco with the comic march", "music swap comic-march.wav on the music from 0 to 5",
         "music swap comic-march.wav on the music"},
        {"swap the flamenco for the comic march", "music swap comic-march.wav on the music from 0 to 5",
         "music swap comic-march.wav on the music"},
        {"take the flamenco out and replace it with the comic march",
         "music swap comic-march.wav on the music from 0 to 5", "music swap comic-march.wav on the music"},
        {"the flamenco has to go, put the comic march where it was",
         "music swap comic-march.wav on the music from 0 to 5", "music swap comic-march.wav on the music"},
        {"put the comic march where the flamenco was", "music swap comic-march.wav on the music from 0 to 5",
         "music swap comic-march.wav on the music"},
        {"put the comic march in place of the flamenco", "music swap comic-march.wav on the music from 0 to 5",
         "music swap comic-march.wav on the music"},
        {"use the comic march instead of the flamenco", "music swap comic-march.wav on the music from 0 to 5",
         "music swap comic-march.wav on the music"},
        // Taken out under a shot: the new song there.
        {"remove the music from the beach and put the comic march in its place",
         "music swap comic-march.wav on the music from 0 to 5", "music swap comic-march.wav on the music from 0 to 5"},
        // A place said for the new song: the old one out, the new one there.
        {"take out the flamenco and put the comic march under the city",
         "music remove flamenco-guitar.wav on the music; music add comic-march.wav on the music from 5 to 9",
         "music remove flamenco-guitar.wav on the music; music add comic-march.wav on the music from 5 to 9"},
        {"take out the flamenco and add the comic march",
         "music remove flamenco-guitar.wav on the music; music add comic-march.wav on the music",
         "music remove flamenco-guitar.wav on the music; music add comic-march.wav on the music"},
        // Only the song out, or moved.
        {"take out the flamenco", "music remove flamenco-guitar.wav on the music",
         "music remove flamenco-guitar.wav on the music"},
        {"the flamenco can go", "music remove flamenco-guitar.wav on the music",
         "music remove flamenco-guitar.wav on the music"},
        {"the flamenco should go under the ending", "music add flamenco-guitar.wav on the music from 9 to 12",
         "music add flamenco-guitar.wav on the music from 9 to 12"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.beside) << r.request;
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {alone.p, {}}), alone.p), r.only) << r.request;
    }
}

// A shot told by its shape ("the vertical clip of the girl", "this portrait video") is which shot
// is meant; filling the frame, fitting its width or losing its bars is that shot's own size, and the
// project's frame changes only when the edit itself is asked to be that shape.
TEST(AskReader, AShotToldByItsShapeFillsTheFrameAndTheFrameStays) {
    Edit e;
    e.p.width = 1920;
    e.p.height = 1080;
    const auto sized = [&](const char* name, int w, int h) {
        MediaAsset a = planning_test::asset(name, MediaKind::video, 6, true);
        a.width = w;
        a.height = h;
        e.p.assets.push_back(a);
        return a;
    };
    const MediaAsset girl = sized("girl-riding-away.mp4", 1080, 1920);
    const MediaAsset bench = sized("workbench.mp4", 1920, 1080);
    const MediaAsset lane = sized("test-lane.mp4", 1920, 1080);
    e.shot(bench, 0, 4, std::nullopt, 0, e.a1);
    e.shot(lane, 4, 4, std::nullopt, 0, e.a1);
    e.shot(girl, 8, 4, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"the vertical clip of the girl has black bars, make it fill the frame", "zoom fill on girl-riding-away.mp4"},
        {"crop the vertical video of the girl to fill", "zoom fill on girl-riding-away.mp4"},
        {"this portrait shot of the girl should fill the screen", "zoom fill on girl-riding-away.mp4"},
        {"make the only vertical clip fill the frame", "zoom fill on girl-riding-away.mp4"},
        {"the girl clip has black bars on the sides", "zoom fill on girl-riding-away.mp4"},
        {"get rid of the bars on the girl shot", "zoom fill on girl-riding-away.mp4"},
        {"zoom the girl clip to fit the width", "zoom fill on girl-riding-away.mp4"},
        {"scale the girl up so it covers the whole screen", "zoom fill on girl-riding-away.mp4"},
        // The edit's own shape, said of the edit, is still the frame.
        {"make the video vertical", "frame vertical"},
        {"make this a vertical video", "frame vertical"},
        {"turn it into a portrait video for my phone", "frame vertical"},
        {"the workbench is fine, make the edit vertical", "frame vertical"},
        // A shape between "the" and the shot it describes tells which shot, whatever the ask.
        {"get rid of the upright clip", "remove on girl-riding-away.mp4"},
        {"move that vertical video to the start", "order start on girl-riding-away.mp4"},
        {"the portrait one is too dark", "exposure +0.5 on girl-riding-away.mp4"},
        {"get rid of the upright girl clip", "remove on girl-riding-away.mp4"},
        {"remove the workbench and make it vertical", "remove on workbench.mp4; frame vertical"},
        {"make it a vertical video", "frame vertical"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// A part the request's asks carry out is never named back beside them as something Local
// can't do: a name said as "the thunder and applause" is one shot's, and a mending said of the
// bars after them is the fill; what truly can't be done is still named back.
TEST(AskReader, APartCarriedOutIsNotNamedBackAsUndone) {
    Edit e;
    const MediaAsset thunder = e.media("thunder-applause.mp4", MediaKind::video, 6, true);
    const MediaAsset notes = e.media("director-notes.mp4", MediaKind::video, 8, true);
    MediaAsset girl = planning_test::asset("girl-riding-away.mp4", MediaKind::video, 6, true);
    girl.width = 1080;
    girl.height = 1920;
    e.p.assets.push_back(girl);
    e.p.width = 1920;
    e.p.height = 1080;
    e.shot(notes, 0, 4, std::nullopt, 0, e.a1);
    e.shot(thunder, 4, 4, std::nullopt, 0, e.a1);
    e.shot(girl, 8, 4, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"speed the thunder and applause up to double speed", "speed =2 on thunder-applause.mp4"},
        {"slow the thunder and applause down", "speed =0.5 on thunder-applause.mp4"},
        {"the girl clip has black bars, fix it", "zoom fill on girl-riding-away.mp4"},
        {"the girl clip has black bars, can you sort that out", "zoom fill on girl-riding-away.mp4"},
        {"the girl shot shows black bars. please deal with it", "zoom fill on girl-riding-away.mp4"},
        // A mending after an ask only asks for it to be done; a part Local has no edit for is named back.
        {"make the girl clip warmer, and fix it", "warmth +20 on girl-riding-away.mp4"},
        {"speed the thunder and applause up to double speed and add a lens flare to the thunder",
         "speed =2 on thunder-applause.mp4 | unread: add a lens flare"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// An edit whose names hold everyday words ("box", "smoker", "comb"), with three talking shots
// and a song under it, and two songs and a shot only in the library.
struct Apiary : Edit {
    MediaAsset keeper = media("beekeeper-explains-hive.mp4", MediaKind::video, 12, true);
    MediaAsset smoker = media("smoker-puffing-smoke.mp4", MediaKind::video, 8, true);
    MediaAsset comb = media("frames-of-comb.mp4", MediaKind::video, 8, true);
    MediaAsset girl = media("girl-asks-about-honey.mp4", MediaKind::video, 6, true);
    MediaAsset tasting = media("honey-tasting-table.mp4", MediaKind::video, 10, true);
    MediaAsset jars = media("jars-photo.png", MediaKind::image, 0);
    MediaAsset flowers = media("field-of-wildflowers.mp4", MediaKind::video, 10, true);
    MediaAsset banjo = media("banjo-breakdown.wav", MediaKind::audio, 60);
    MediaAsset waltz = media("celesta-music-box-waltz.wav", MediaKind::audio, 60);
    Apiary() {
        shot(keeper, 0, 9.5, std::nullopt, 0, a1);
        shot(smoker, 9.5, 5, std::nullopt, 0, a1);
        shot(comb, 14.5, 6, std::nullopt, 0, a1);
        shot(girl, 20.5, 4.5, std::nullopt, 0, a1);
        shot(tasting, 25, 8, std::nullopt, 0, a1);
        shot(jars, 33, 4);
        clip(Clip{.trackID = a2, .kind = ClipKind::audio, .assetID = banjo.id, .start = 0, .duration = 37});
    }
    std::string described(const std::string& request, bool heard = true) const {
        AskReader::Context context{p, {}};
        if (heard) context.talking = {keeper.id, girl.id, tasting.id};
        return AskReader::describe(AskReader::read(request, context), p);
    }
    // The three talking shots with the words heard in them.
    AskReader::Context heardContext() const {
        AskReader::Context context{p, {}, nullptr, {keeper.id, girl.id, tasting.id}};
        context.heard = {
            {keeper.id, "Welcome to the apiary. This wooden box is the hive, and inside are ten frames of comb. The "
                        "queen lives in the bottom box."},
            {girl.id, "How do the bees make honey? Does it hurt when they sting you?"},
            {tasting.id, "Try this one first. It is clover honey from June. The dark one is from the heather."}};
        return context;
    }
};

// A stretch of a shot told by what is said in it is never the whole shot taken out, and what
// someone is said to say names no file ("box" is no music-box song): it is asked back. A shot
// named plainly is still taken out.
TEST(AskReader, AMomentToldByWhatIsSaidIsAskedBackNeverAShotOrSongTakenOut) {
    const Apiary e;
    for (const char* request : {"cut out where the beekeeper says the queen lives in the bottom box",
                                "delete where she talks about the smoker",
                                "remove the bit when he mentions the comb frames",
                                "take out the part where the girl asks about the honey jars",
                                "cut the line about the queen"}) {
        const std::string asks = e.described(request);
        EXPECT_EQ(asks.find("remove on"), std::string::npos) << request << ": " << asks;
        EXPECT_EQ(asks.find("music remove"), std::string::npos) << request << ": " << asks;
        EXPECT_NE(asks.find("unread:"), std::string::npos) << request << ": " << asks;
    }
    EXPECT_EQ(e.described("remove the smoker shot"), "remove on smoker-puffing-smoke.mp4");
    EXPECT_EQ(e.described("take out the music box waltz"), "music remove celesta-music-box-waltz.wav on the music");
}

// A level of the talking ("the voices the same volume", or the sound evened "so the talking is
// all the same") is of the shots in which words were heard; the sound of the whole edit stays
// every clip's. Until what is said is heard, it is asked back.
TEST(AskReader, LevelsOfTheTalkingAreOfTheShotsHeardTalking) {
    const Apiary e;
    const std::string talkers =
        "levels on beekeeper-explains-hive.mp4 girl-asks-about-honey.mp4 honey-tasting-table.mp4";
    for (const char* request : {"make the voices the same volume", "even out the sound so the talking is all the same volume",
                                "level the audio so the voices match", "can the interviews be the same loudness",
                                "make all the talking the same level"})
        EXPECT_EQ(e.described(request), talkers) << request;
    EXPECT_EQ(e.described("even out the sound"), "levels");
    EXPECT_EQ(e.described("balance the audio levels"), "levels");
    EXPECT_EQ(e.described("turn the music down so we can hear the talking"), "music level -6 on the music");
    const std::string unheard = e.described("make the voices the same volume", false);
    EXPECT_EQ(unheard.find("levels"), std::string::npos) << unheard;
}

// "Quieter music", "louder music" with a song laid: the song made quieter or louder, in a list
// of other asks too; "a quieter song" or "some quieter music" asks for another song.
TEST(AskReader, QuieterMusicIsTheLaidSongTurnedDown) {
    const Apiary e;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"quieter music", "music level -6 on the music"},
             {"quieter music please", "music level -6 on the music"},
             {"i want quieter music", "music level -6 on the music"},
             {"cooler colours, quieter music and an end title \"See you next summer\"",
              "warmth -20; music level -6 on the music; title See you next summer at the end"},
             {"louder music and a title saying Hi", "music level +6 on the music; title Hi at the start"},
         })
        EXPECT_EQ(e.described(r.request), r.asks) << r.request;
    for (const char* request : {"a quieter song", "some quieter music"})
        EXPECT_EQ(e.described(request).find("music level"), std::string::npos) << request;
}

// A look wished for with no verb ("a warmer look", "vintage look please") is given; a look
// liked or complained of is no such wish.
TEST(AskReader, ALookSaidWithoutAVerbIsGiven) {
    const Apiary e;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"a warmer look", "warmth +20"},
             {"warmer look please", "warmth +20"},
             {"a vintage look", "look Faded"},
             {"a black and white look", "look Mono"},
             {"warmer look and turn the music down", "warmth +20; music level -6 on the music"},
             {"a moodier feel for the smoker shot", "look Bleach bypass on smoker-puffing-smoke.mp4"},
         })
        EXPECT_EQ(e.described(r.request), r.asks) << r.request;
    for (const char* request : {"nice look", "same look as before"}) EXPECT_EQ(e.described(request), "") << request;
}

// A shot added "between" two shots of the edit goes right after the first of them; neither of
// the two is added.
TEST(AskReader, AShotAddedBetweenTwoGoesAfterTheFirstOfThem) {
    const Apiary e;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"add the wildflowers clip between the smoker and the comb frames",
              "add count 1 between smoker-puffing-smoke.mp4 and frames-of-comb.mp4 on field-of-wildflowers.mp4"},
             {"put the wildflowers between the smoker and the comb",
              "add count 1 between smoker-puffing-smoke.mp4 and frames-of-comb.mp4 on field-of-wildflowers.mp4"},
             {"insert the wildflower field between the girl and the tasting table",
              "add count 1 between girl-asks-about-honey.mp4 and honey-tasting-table.mp4 on field-of-wildflowers.mp4"},
             {"add the wildflowers after the smoker", "add count 1 after smoker-puffing-smoke.mp4 on field-of-wildflowers.mp4"},
             // Two words of one name ("field", "wildflowers") are one file put in once.
             {"add the field video of the wildflowers between the smoker and the comb",
              "add count 1 between smoker-puffing-smoke.mp4 and frames-of-comb.mp4 on field-of-wildflowers.mp4"},
             // A word made of two ("wildflowers") said by its last part, beside another word of
             // the name and in another order, names it.
             {"add the flower field shot after the smoker",
              "add count 1 after smoker-puffing-smoke.mp4 on field-of-wildflowers.mp4"},
             {"put the flowers field after the girl", "add count 1 after girl-asks-about-honey.mp4 on field-of-wildflowers.mp4"},
             // Said by that last part alone, or after the other words of the name ("field of").
             {"add the flowers after the smoker", "add count 1 after smoker-puffing-smoke.mp4 on field-of-wildflowers.mp4"},
             {"add the field of flowers after the girl",
              "add count 1 after girl-asks-about-honey.mp4 on field-of-wildflowers.mp4"},
             {"put the flowers shot in after the smoker",
              "add count 1 after smoker-puffing-smoke.mp4 on field-of-wildflowers.mp4"},
             // The middle of the edit is the cut nearest it; the middle of a shot is inside that shot.
             {"add the wildflowers in the middle", "add count 1 in the middle, after frames-of-comb.mp4 on field-of-wildflowers.mp4"},
             {"put the flower field halfway through",
              "add count 1 in the middle, after frames-of-comb.mp4 on field-of-wildflowers.mp4"},
             {"stick the wildflowers in the middle of the video",
              "add count 1 in the middle, after frames-of-comb.mp4 on field-of-wildflowers.mp4"},
             {"add the wildflowers in the middle of the comb frames",
              "add count 1 in the middle of frames-of-comb.mp4 on field-of-wildflowers.mp4"},
         })
        EXPECT_EQ(e.described(r.request), r.asks) << r.request;
}

// A whole clip told by words said in it ("the clip where somebody tells the riders to keep
// left") is the one clip whose heard words hold them; words two hold as much are asked back
// which, words no one was heard saying are named back, and nothing is done. A stretch told so
// and cut ("cut out where…", "cut the bit where…") is cut out of that clip, never the clip
// taken out.
TEST(AskReader, AClipToldByWhatIsSaidInItIsTheOneThatSaysIt) {
    const Apiary e;
    const AskReader::Context context = e.heardContext();
    const auto read = [&](const char* request) { return AskReader::describe(AskReader::read(request, context), e.p); };
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"brighten the part where he talks about the clover honey", "exposure +0.5 on honey-tasting-table.mp4"},
             {"remove the clip where he talks about the clover honey", "remove on honey-tasting-table.mp4"},
             {"make the clip where they mention the heather warmer", "warmth +20 on honey-tasting-table.mp4"},
             {"cut the clip where somebody asks if it hurts when they sting", "remove on girl-asks-about-honey.mp4"},
             {"cut the clip where she says does it hurt", "remove on girl-asks-about-honey.mp4"},
             {"move the one where he says the queen lives in the bottom box to the end",
              "order end on beekeeper-explains-hive.mp4"},
             {"make the shot where the beekeeper explains the hive brighter", "exposure +0.5 on beekeeper-explains-hive.mp4"},
             // Who it is, said with what they talk about.
             {"make the old man talking about the hive louder", "gain +6 on beekeeper-explains-hive.mp4"},
             {"brighten the young girl asking about honey", "exposure +0.5 on girl-asks-about-honey.mp4"},
             // Words several say as much, or no one says: asked back, nothing done.
             {"remove the clip where someone mentions the honey",
              " | unread: Which one is the clip where someone mentions the honey: @girl-asks-about-honey or "
              "@honey-tasting-table?"},
             {"delete the clip where somebody says hello there",
              " | unread: Local didn't hear those words in any shot: which shot is the clip where somebody says hello "
              "there?"},
             // A stretch inside a clip, cut, is cut out of that clip alone, never the clip taken out.
             {"cut the bit where she says does it hurt", "saying hurt on girl-asks-about-honey.mp4"},
         })
        EXPECT_EQ(read(r.request), r.asks) << r.request;
    const std::string stretch = read("cut out where she says does it hurt");
    EXPECT_EQ(stretch.find("remove on"), std::string::npos) << stretch;
}

// A stretch inside a talking shot told by what is said in it, to be cut ("remove the part where
// she talks about…", "lose the sentence about…", "take out where he mentions…"), is cut out of
// the one shot whose heard words fit the telling words said, loosely (another ending, a letter
// off, one word of several missing), who says it telling which shots to look in. Several shots
// fitting as well, none fitting, or a shot named where no one talks: asked back, nothing done.
TEST(AskReader, AStretchToldByWhatIsSaidIsCutFromTheShotThatSaysIt) {
    const Apiary e;
    const AskReader::Context context = e.heardContext();
    const auto read = [&](const char* request) { return AskReader::describe(AskReader::read(request, context), e.p); };
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"remove the part where he talks about the clover honey", "saying clover honey on honey-tasting-table.mp4"},
             {"lose the sentence about the heather", "saying heather on honey-tasting-table.mp4"},
             {"take out where the beekeeper mentions the queen", "saying queen on beekeeper-explains-hive.mp4"},
             {"cut out the bit where she says does it hurt please", "saying hurt on girl-asks-about-honey.mp4"},
             {"can you get rid of the moment when she asks if the bees sting",
              "saying bees sting on girl-asks-about-honey.mp4"},
             {"delete the line where the keeper says the queen lives in the bottom box",
              "saying queen lives bottom box on beekeeper-explains-hive.mp4"},
             // Heard another way: an ending, a letter off, one word of several not heard.
             {"snip the bit where he mentions the frame of comb", "saying frame comb on beekeeper-explains-hive.mp4"},
             {"cut the part where he talks about the heathr", "saying heathr on honey-tasting-table.mp4"},
             {"cut the part where he says the queen lives in the top box",
              "saying queen lives top box on beekeeper-explains-hive.mp4"},
             // Beside another ask, which is read as ever.
             {"remove the bit where he talks about the heather and make it warmer",
              "warmth +20; saying heather on honey-tasting-table.mp4"},
             // Who says it tells which shot, where the words alone would fit two.
             {"cut the part where the girl mentions the honey", "saying honey on girl-asks-about-honey.mp4"},
             // Words two shots say as much, words no one says, a shot where no one talks.
             {"cut the part where someone mentions the honey",
              " | unread: Which shot is the part where someone mentions the honey in: @girl-asks-about-honey or "
              "@honey-tasting-table?"},
             {"remove the bit where she talks about the weather",
              " | unread: Local didn't hear the bit where she talks about the weather in any shot: which shot is it "
              "in, and where (in seconds)?"},
             {"remove the bit where she talks about the weather and make it warmer",
              " | unread: Local didn't hear the bit where she talks about the weather in any shot: which shot is it "
              "in, and where (in seconds)?"},
             {"cut the part of the smoker where he says hello",
              " | unread: No one is heard talking in @smoker-puffing-smoke, so Local can't find the part of the smoker "
              "where he says hello there: which shot is it in?"},
         })
        EXPECT_EQ(read(r.request), r.asks) << r.request;
    // Not what is said: the music, a whole clip told by what is said in it.
    for (const char* request : {"cut the part where the music gets loud", "remove the bit where the smoke gets thick",
                                "remove the clip where she says does it hurt"}) {
        const std::string asks = read(request);
        EXPECT_EQ(asks.find("saying"), std::string::npos) << request << ": " << asks;
    }
    EXPECT_EQ(read("remove the clip where she says does it hurt"), "remove on girl-asks-about-honey.mp4");
    // Before what is said in the shots is heard: asked back.
    const std::string early = e.described("cut the bit where she says does it hurt");
    EXPECT_EQ(early.find("saying"), std::string::npos) << early;
    EXPECT_NE(early.find("unread:"), std::string::npos) << early;
}

// A library shot told by what is said in it ("add the bit where someone calls places at the
// very beginning", "put the part where the judge says the winner at the end") is the one whose
// heard words hold them, put in where the request says; a shot of the edit told so is moved.
TEST(AskReader, ALibraryShotToldByWhatIsSaidInItIsPutInWhereSaid) {
    Apiary e;
    const MediaAsset ranger = e.media("ranger-at-the-gate.mp4", MediaKind::video, 8, true);
    AskReader::Context context{e.p, {}, nullptr, {e.keeper.id, e.girl.id, e.tasting.id, ranger.id}};
    context.heard = {
        {e.keeper.id, "Welcome to the apiary. This wooden box is the hive. The queen lives in the bottom box."},
        {e.girl.id, "How do the bees make honey? Does it hurt when they sting you?"},
        {e.tasting.id, "Try this one first. It is clover honey from June."},
        {ranger.id, "Places everyone. Stay on the path and never feed the bears."}};
    const auto read = [&](const char* request) { return AskReader::describe(AskReader::read(request, context), e.p); };
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"could you add the bit where someone calls places at the very beginning",
              "add count 1 at the start on ranger-at-the-gate.mp4"},
             {"put the part where somebody says never feed the bears at the end",
              "add count 1 at the end on ranger-at-the-gate.mp4"},
             {"add the clip where they tell everyone to stay on the path after the smoker",
              "add count 1 after smoker-puffing-smoke.mp4 on ranger-at-the-gate.mp4"},
             {"start with the clip where she shouts does it hurt", "order start on girl-asks-about-honey.mp4"},
         })
        EXPECT_EQ(read(r.request), r.asks) << r.request;
    // The word for the bit names no shot, though a name holds it ("part" of actor-plays-her-part).
    Apiary stage;
    const MediaAsset actor = stage.media("actor-plays-her-part.mp4", MediaKind::video, 8, true);
    const MediaAsset manager = stage.media("stage-manager-on-the-mic.mp4", MediaKind::video, 8, true);
    stage.shot(actor, 37, 8, std::nullopt, 0, stage.a1);
    AskReader::Context backstage{stage.p, {}, nullptr, {actor.id, manager.id}};
    backstage.heard = {{actor.id, "I love this dress, the costume took weeks."}, {manager.id, "Places please, everyone."}};
    EXPECT_EQ(AskReader::describe(
                  AskReader::read("put the part where the stage manager calls places at the end", backstage), stage.p),
              "add count 1 at the end on stage-manager-on-the-mic.mp4");
    const std::string none = read("add the bit where someone talks about dragons at the end");
    EXPECT_EQ(none.find("add count"), std::string::npos) << none;
}

// A picture the edit doesn't hold, said to open or close it ("finish on the wildflowers",
// "open with…"), is put in at that end; one the edit holds is moved there.
TEST(AskReader, AShotOnlyInTheLibrarySaidToOpenOrCloseIsPutInThere) {
    const Apiary e;
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"take out the smoker and finish on the wildflowers",
              "remove on smoker-puffing-smoke.mp4; add count 1 at the end on field-of-wildflowers.mp4"},
             {"open with the wildflowers", "add count 1 at the start on field-of-wildflowers.mp4"},
             {"finish with the field of wildflowers please", "add count 1 at the end on field-of-wildflowers.mp4"},
             {"end on the smoker", "order end on smoker-puffing-smoke.mp4"},
         })
        EXPECT_EQ(e.described(r.request), r.asks) << r.request;
}

// A name that starts with "the" ("the-climb-up-mill-hill") is named by its first words said
// apart ("the climb"), whatever is asked of it; two words from inside a name are not.
TEST(AskReader, ANameStartingWithTheIsNamedByItsFirstWords) {
    Edit e;
    const MediaAsset climb = e.media("the-climb-up-mill-hill.mp4", MediaKind::video, 10, true);
    const MediaAsset start = e.media("start-line.mp4", MediaKind::video, 8, true);
    const MediaAsset swing = e.media("girl-on-the-swing.mp4", MediaKind::video, 8, true);
    e.shot(start, 0, 6, std::nullopt, 0, e.a1);
    e.shot(climb, 6, 8, std::nullopt, 0, e.a1);
    e.shot(swing, 14, 5, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"make the climb darker", "exposure -0.5 on the-climb-up-mill-hill.mp4 | read: \"the climb\" as the-climb-up-mill-hill.mp4"},
             {"play the climb in slow motion",
              "speed =0.5 on the-climb-up-mill-hill.mp4 | read: \"the climb\" as the-climb-up-mill-hill.mp4"},
             {"the climb is too dark", "exposure +0.5 on the-climb-up-mill-hill.mp4"},
         })
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
    const std::string onThe = AskReader::describe(AskReader::read("make the dog on the beach warmer", {e.p, {}}), e.p);
    EXPECT_EQ(onThe.find("girl-on-the-swing"), std::string::npos) << onThe;
}

// The little words inside names ("catch-of-the-day", "boat-on-the-water") are the request's
// own where it says them: "get rid of the boat" names the boat, never a word "of the" of
// another name; a shot said with the kind of picture it is and "of" before its words ("the
// photo of the whole family") is the file those words name.
TEST(AskReader, LittleWordsOfANameAreTheRequestsOwnBeforeWhatItPointsAt) {
    Edit e;
    const MediaAsset dock = e.media("dock-at-dawn.mp4", MediaKind::video, 8, true);
    const MediaAsset boat = e.media("boat-on-the-water.mp4", MediaKind::video, 8, true);
    const MediaAsset catchPhoto = e.media("catch-of-the-day.png", MediaKind::image, 0);
    const MediaAsset fire = e.media("campfire-marshmallows.mp4", MediaKind::video, 8, true);
    e.media("whole-family-on-the-dock.png", MediaKind::image, 0);
    e.shot(dock, 0, 6, std::nullopt, 0, e.a1);
    e.shot(boat, 6, 7, std::nullopt, 0, e.a1);
    e.shot(catchPhoto, 13, 4);
    e.shot(fire, 17, 9, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    for (const Row& r : std::vector<Row>{
             {"get rid of the photo of the catch", "remove on catch-of-the-day.png"},
             {"get rid of the catch", "remove on catch-of-the-day.png"},
             {"take out the picture of the catch", "remove on catch-of-the-day.png"},
             {"please get rid of the boat", "remove on boat-on-the-water.mp4"},
             {"remove the shot of the boat", "remove on boat-on-the-water.mp4"},
             {"get rid of the campfire", "remove on campfire-marshmallows.mp4"},
             {"add the photo of the whole family at the end", "add count 1 at the end on whole-family-on-the-dock.png"},
             {"put the picture of the family after the campfire",
              "add count 1 after campfire-marshmallows.mp4 on whole-family-on-the-dock.png"},
             // The dock in the edit, never the library's family on the dock.
             {"get rid of the dock", "remove on dock-at-dawn.mp4"},
         })
        EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// What Local can't do is named back in the words typed: two shots named apart inside it
// ("the beach and the city") read back with the "and" between them, never a word of the
// reader's own.
TEST(AskReader, AnUndoneAskNamingTwoShotsIsWrittenBackAsTyped) {
    const Library lib;
    for (const char* request : {"put some sparkles between the talk and the beach",
                                "remove the logo from the beach and the city"}) {
        const Asks read = lib.read(request);
        ASSERT_FALSE(read.unread.empty()) << request;
        for (const std::string& said : read.unread) {
            EXPECT_EQ(said.find("qf"), std::string::npos) << request << ": " << said;
            EXPECT_NE(said.find(" and "), std::string::npos) << request << ": " << said;
        }
    }
}

// How people name and join things in a hurry: a family word or a capitalised name said bare is
// the person's shot; the edit's shot is meant over a library file sharing its word unless the
// request brings files in; chat short forms are the words they stand for; the other way of a
// fade said without its verb is a fade too; "right after" is after.
TEST(AskReader, NamesAndJoinsSaidInAHurryReadAsMeant) {
    Edit e;
    const MediaAsset grandma = e.media("grandma-bakes-bread.mp4", MediaKind::video, 10, true);
    const MediaAsset pier = e.media("pier-at-dusk.mp4", MediaKind::video, 10, true);
    const MediaAsset ana = e.media("ana-reads-the-poem.mp4", MediaKind::video, 10, true);
    const MediaAsset oven = e.media("oven-close-up.png", MediaKind::image, 0);
    e.media("kids-running-on-the-pier.png", MediaKind::image, 0);
    e.media("fiddle-reel.wav", MediaKind::audio, 60);
    e.shot(grandma, 0, 6, std::nullopt, 0, e.a1);
    e.shot(pier, 6, 5, std::nullopt, 0, e.a1);
    e.shot(ana, 11, 6, std::nullopt, 0, e.a1);
    e.shot(oven, 17, 3);
    const AskReader::Context context{e.p, {}, nullptr, {grandma.id, ana.id}};
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make grandma louder so you can hear her", "gain +6 on grandma-bakes-bread.mp4"},
        {"caption what grandma says", "captions on grandma-bakes-bread.mp4"},
        {"make Ana brighter", "exposure +0.5 on ana-reads-the-poem.mp4"},
        {"Ana is too quiet", "gain +6 on ana-reads-the-poem.mp4"},
        // A word of the language said bare, in small letters, names nothing.
        {"make bread brighter", "exposure +0.5"},
        // The edit's shot over the library's.
        {"take out the pier shot", "remove on pier-at-dusk.mp4"},
        {"make the pier warmer", "warmth +20 on pier-at-dusk.mp4"},
        {"add the pier photo at the end", "add count 1 at the end on kids-running-on-the-pier.png"},
        // What the edit has of its own is no shot to ask about.
        {"make the pacing snappier", "pace fast"},
        // Short forms.
        {"mak the colours pop more nd turn up the music", "saturation +25; music level +6 on the music"},
        {"make it warmer thx", "warmth +20"},
        // A fade's other way, its verb left out.
        {"fade in from black at the start and out to black at the end", "fade in; fade out"},
        {"fade out at the end, and in at the start", "fade out; fade in"},
        {"fade in at the start and in the middle make it brighter",
         "fade in; exposure +0.5 on pier-at-dusk.mp4 ana-reads-the-poem.mp4"},
        // "Right after", "just before".
        {"add the pier photo right after the oven close up", "add count 1 after oven-close-up.png on kids-running-on-the-pier.png"},
        {"put the oven photo just before Ana", "order before on oven-close-up.png ana-reads-the-poem.mp4"},
        // A change asked again by its own verb after the complaint that asked it.
        {"grandma is hard to hear, can you raise it", "gain +6 on grandma-bakes-bread.mp4"},
        {"the pier is too dark, could you brighten it please", "exposure +0.5 on pier-at-dusk.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(AskReader::read(r.request, context), e.p), r.asks) << r.request;
}

// Something of a feel wished for right after the music was spoken of is a song for the one
// under the edit ("the song is boring, I want something more lively"), never the edit's pace;
// the complaint before it is no ask of its own. Said alone, or of the picture, it is not music.
TEST(AskReader, SomethingWishedForRightAfterTheMusicIsASong) {
    Edit e;
    const MediaAsset pier = e.media("pier-at-dusk.mp4", MediaKind::video, 10, true);
    const MediaAsset reel = e.media("fiddle-reel.wav", MediaKind::audio, 60);
    e.media("slow-harp-lullaby.wav", MediaKind::audio, 60);
    e.media("bouncy-polka-party.wav", MediaKind::audio, 60);
    e.shot(pier, 0, 10, std::nullopt, 0, e.a1);
    e.clip(Clip{.trackID = e.a2, .kind = ClipKind::audio, .assetID = reel.id, .start = 0, .duration = 10});
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"the music feels too sad, can we have something more upbeat", "music swap bouncy-polka-party.wav on the music"},
        {"the song is boring, i want something more lively", "music swap bouncy-polka-party.wav on the music"},
        {"i dont like this music, something calmer please", "music swap slow-harp-lullaby.wav on the music"},
        // Not after the music, or of the picture.
        {"can we have something more upbeat", "pace fast"},
        {"the music is fine, make the pier something brighter", "exposure +0.5 on pier-at-dusk.mp4"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// A title taken away, however the verb is split round it, is named back where the edit holds
// one (Local takes no title out), never a new title put in; where it holds none, it is titles
// asked off, which the route answers by saying there is none.
TEST(AskReader, ATitleTakenAwayIsNamedBackNeverAdded) {
    Library titled;
    Clip hello{.trackID = titled.v2, .kind = ClipKind::text, .start = 0, .duration = 3};
    hello.text.string = "Hello";
    titled.clip(hello);
    const Library none;
    for (const char* request : {"remove the title", "take out the title", "take the title out", "take the titles off",
                                "get the title off the screen", "leave the title out", "pull the title away"}) {
        EXPECT_EQ(titled.described(request), std::string(" | unread: ") + request) << request;
        EXPECT_EQ(none.described(request), "title off on the titles") << request;
    }
    // Disliked, no title is asked off.
    EXPECT_EQ(none.described("i don't like the title"), " | unread: i don't like the title");
}

// One setting asked two opposite ways of the same shots can't be both: the last said is made
// and the one before it named back in its words, whatever the setting (the frame's shape, the
// pace, the light, the contrast, the speed), as warmer and cooler are. The note of two looks
// keeps its own commas, as one piece. Said of different shots, both stay.
TEST(AskReader, OneSettingAskedTwoOppositeWaysIsTheLastSaidAndTheOtherNamedBack) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make it square and vertical", "frame vertical | unread: make the frame square and vertical at once (make it square)"},
        {"make it vertical, then square", "frame square | unread: make the frame vertical and square at once (make it vertical)"},
        {"make it brighter and darker",
         "exposure -0.5 | unread: make the same shots brighter and darker at once (make it brighter)"},
        {"make the beach brighter and then darker",
         "exposure -0.5 on beach.mp4 | unread: make the same shots brighter and darker at once (make the beach brighter)"},
        {"more contrast and less contrast",
         "contrast -15 | unread: make the same shots more contrasty and less contrasty at once (more contrast)"},
        {"make it calmer and snappier", "pace fast | unread: make the edit calmer and faster at once (make it calmer)"},
        {"speed up the beach and slow the beach down",
         "speed =0.5 on beach.mp4 | unread: make the same shots faster and slower at once (speed up the beach)"},
        {"make the beach twice as fast and half speed",
         "speed =0.5 on beach.mp4 | unread: make the same shots faster and slower at once (make the beach twice as fast)"},
        {"make it warmer and cooler", "warmth -20 | unread: make the same shots warmer and cooler at once (make it warmer)"},
        {"make it black and white and give it a warm film look",
         "look Warm film | unread: give the same shots more than one look at once (only Warm film went on; \u201cmake it "
         "black and white\u201d was left out)"},
        // Of different shots, or one way said twice: no clash.
        {"make it brighter and the beach darker", "exposure +0.5; exposure -0.5 on beach.mp4"},
        {"make the start faster and the end slower", "speed =2 on talk.mp4; speed =0.5 on photo.png"},
        {"make it vertical", "frame vertical"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// A fade said of the music by name is the music's whether or not a song lies under the edit,
// so with none the music's route answers that there is no music to fade, as it does for a
// level; a fade of the picture stays the picture's, and one carried from it ("fade in the video
// and the music") goes the same way for both. Anything else of the music Local can't do, with
// no song there, is named back saying there is none.
TEST(AskReader, AFadeOfTheMusicIsTheMusicsWithOrWithoutASong) {
    Edit e;
    const MediaAsset talk = e.media("talk.mp4", MediaKind::video, 8, true);
    const MediaAsset beach = e.media("beach.mp4", MediaKind::video, 8, true);
    e.media("tin-whistle.wav", MediaKind::audio, 40);
    e.shot(talk, 0, 8, std::nullopt, 0, e.a1);
    e.shot(beach, 8, 8, std::nullopt, 0, e.a1);
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"fade in the music", "music fade in on the music"},
        {"fade the soundtrack out slowly", "music fade out =5 on the music"},
        {"can you fade the music in and out", "music fade in and out on the music"},
        {"make the music louder and fade it out", "music level +6 on the music; music fade out on the music"},
        {"fade in the video and the music", "fade in; music fade in on the music"},
        {"fade out the video and the music", "fade out; music fade out on the music"},
        {"fade in from black", "fade in"},
        {"fade out at the end", "fade out"},
        // What else can't be done of music there is none of says there is none.
        {"move the music to the start", " | unread: move the music to the start (there's no music on the timeline)"},
        {"please shorten the soundtrack", " | unread: please shorten the soundtrack (there's no music on the timeline)"},
        {"loop the music", " | unread: loop the music (there's no music on the timeline)"},
    };
    for (const Row& r : rows) EXPECT_EQ(AskReader::describe(AskReader::read(r.request, {e.p, {}}), e.p), r.asks) << r.request;
}

// A shot by its number, said in digits or in words, one or several ("clip two", "clips 2 and
// 4", "clip 1 and clip 3"), is that shot of the edit's order; a number that measures ("one
// second longer") or an article ("a clip") names none.
TEST(AskReader, AShotNumberedInWordsOrInAListIsThatShot) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"make clip two black and white", "look Mono on beach.mp4"},
        {"make clip 2 black and white", "look Mono on beach.mp4"},
        {"speed up shot three", "speed =2 on city.mp4"},
        {"delete clips 2 and 4", "remove on beach.mp4 street-traffic.mp4"},
        {"remove clips two and three", "remove on beach.mp4 city.mp4"},
        {"make clip 1 and clip 3 brighter", "exposure +0.5 on talk.mp4 city.mp4"},
        {"make shots one and three black and white", "look Mono on talk.mp4 city.mp4"},
        {"put a dissolve between clip one and clip two", "transition between on talk.mp4 beach.mp4"},
        {"add a clip after clip two", "add count 1 after clip 2"},
        {"make clip one two seconds longer", "length +2 on talk.mp4"},
        {"make the clip one second longer", "length +1"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

// Transitions asked to go are never put in: named back, saying the edit has none when it has
// none; asked for, they go in as before.
TEST(AskReader, TransitionsAskedToGoAreNeverPutIn) {
    Library bare;
    Library dissolved;
    dissolved.p.clips.mutateWhere([&](const Clip& k) { return k.id == dissolved.beachShot.id; },
                                  [](Clip& k) { k.transitionIn = Transition{TransitionKind::dissolve, 0.5}; });
    for (const char* request : {"remove the transitions", "take the crossfades out", "get rid of all the dissolves please",
                                "could you delete the dissolves"}) {
        EXPECT_EQ(bare.described(request), std::string(" | unread: ") + request + " (the edit has no transitions)")
            << request;
        EXPECT_EQ(dissolved.described(request),
                  std::string(" | unread: ") + request + " (Local puts dissolves in, but takes none out)")
            << request;
    }
    EXPECT_EQ(bare.described("add a dissolve between the clips"), "transition");
    EXPECT_EQ(bare.described("put a dissolve between the beach and the city"), "transition between on beach.mp4 city.mp4");
}

// A setting said not to go one way and asked another ("don't make it vertical, make it
// square") is a correction: the way asked is made. Asked the very way ruled out, it is still
// named back, and said not to go a way alone, nothing is asked. (Looks and warmth ruled out
// keep their own rule: every look is then ruled out.)
TEST(AskReader, ASettingRuledOutOneWayAndAskedAnotherIsTheWayAsked) {
    const Library lib;
    struct Row {
        const char* request;
        const char* asks;
    };
    const std::vector<Row> rows{
        {"dont make it vertical, make it square", "frame square"},
        {"don't make it darker, make it brighter", "exposure +0.5"},
        {"don't make it less contrasty, give it more contrast", "contrast +15"},
        {"please don't make it faster, make it calmer", "pace calm"},
        {"don't make it black and white, make it warmer", "warmth +20"},
        {"don't make it vertical", ""},
        {"make it brighter but don't make it too bright", "exposure +0.5"},
        {"don't make it vertical, just make it vertical",
         " | unread: \u201cjust make it vertical\u201d (the request also says \u201cdon't make it vertical\u201d)"},
    };
    for (const Row& r : rows) EXPECT_EQ(lib.described(r.request), r.asks) << r.request;
}

}  // namespace

}  // namespace qf


namespace qf {
namespace {

// Everyday words of where and how far: a time of the edit said with "at" tells the shot a split
// is in; a length said as a bound ("under", "less than", "shorter than") is kept below, never
// met exactly; a place said first and alone goes with the change said after it; a word of
// strength said alone goes on with the colours asked just before, so two ways asked are both
// heard; a verb and its shots with the wish after a comma are one ask; a mute is taken back; the
// joining word typed a letter off joins as "and" does; a fade given to the music is its fade.
TEST(AskReader, TimesBoundsPlacesAndJoinedAsksAreReadAsSaid) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"split the clip at 3 seconds", "split =3 on talk.mp4"},
        {"split it at 10 seconds", "split =1 on city.mp4"},
        {"cut the shot in two at 7 seconds", "split =2 on beach.mp4"},
        {"split the clip at 30 seconds", " | unread: split the clip at 30 seconds (Local can't tell which shot)"},
        // "The clip at 10 seconds" is the shot playing then, whatever is asked of it.
        {"delete the clip at 10 seconds", "remove on city.mp4"},
        {"remove the shot at 7 seconds", "remove on beach.mp4"},
        {"make the clip at 2 seconds brighter", "exposure +0.5 on talk.mp4"},
        {"make the clip at 10 seconds 2 seconds long", "length =2 on city.mp4"},
        {"make it under ten seconds", "length at most =9.5"},
        {"i want it less than 12 seconds", "length at most =11.5"},
        {"make it shorter than 8 seconds", "length at most =7.6"},
        {"keep it under a minute", "length at most =59.5"},
        {"make it 10 seconds", "length =10"},
        {"make it no longer than 20 seconds", "length at most =20"},
        // A bound said "shorter than" with the length in words is the bound, no step shorter.
        {"keep it shorter than a minute", "length at most =59.5"},
        {"it should be shorter than a minute", "length at most =59.5"},
        {"keep the video shorter than two minutes", "length at most =119.5"},
        // "Last" after the title is the verb of how long it stays, not the end of the edit.
        {"make the title last 5 seconds", "title change length =5 on the titles"},
        {"have the title last 3 seconds", "title change length =3 on the titles"},
        {"near the end, slow it down", "speed =0.5 on photo.png"},
        {"at the start, speed it up", "speed =2 on talk.mp4"},
        {"at the end, add a title saying \"Bye\"", "title Bye at the end"},
        {"in the middle, make it brighter", "exposure +0.5 on beach.mp4 city.mp4 street-traffic.mp4"},
        {"make the colours stronger and weaker",
         "saturation -25 | unread: make the same shots more colourful and less colourful at once (make the colours "
         "stronger)"},
        {"make the colours richer, then paler",
         "saturation -25 | unread: make the same shots more colourful and less colourful at once (make the colours "
         "richer)"},
        {"make the beach clip, and then the city clip, brighter", "exposure +0.5 on beach.mp4 city.mp4"},
        {"make the beach, and also the city, darker", "exposure -0.5 on beach.mp4 city.mp4"},
        {"unmute the talk clip", "gain =0 on talk.mp4"},
        {"please unmute the beach", "gain =0 on beach.mp4"},
        // Of many clips, only the mute comes off.
        {"unmute everything", "gain off every =0"},
        {"unmute all the clips", "gain off every =0"},
        {"unmute the voices", "gain off voices =0"},
        {"make it grey", "look Mono"},
        {"turn everything gray please", "look Mono"},
        {"make it warmer adn brighter", "warmth +20; exposure +0.5"},
        {"remove the photo adn make it warmer", "remove on photo.png; warmth +20"},
        {"add a fade out to the music", "music fade out on the music"},
        // A fade given to a song the edit doesn't hold lays no song for it.
        {"add a fade in to the short groove",
         " | unread: add a fade in to the short groove (short-groove-100bpm.wav isn't on the timeline: add it first, "
         "then fade it)"},
        {"add the short groove and fade it in", "music add short-groove-100bpm.wav fading in on the music"},
        // A verb that changes a title is of the one there, with or without quotes round its words.
        {"change the title to \"Hi\"", "title change words Hi on the titles"},
        {"rename the title to \"Trip\"", "title change words Trip on the titles"},
        {"rename the title to Road Trip", "title change words Road Trip on the titles"},
        {"make the title say \"Open Late\"", "title Open Late at the start"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
    // With no song under the edit, a fade given to a song of the library by its name is still a
    // fade of the music, which the music's route answers there is none of; no song is laid.
    Library bare;
    for (std::size_t i = bare.p.clips.size(); i-- > 0;)
        if (bare.p.clips[i].assetID == bare.summer.id) bare.p.clips.erase(i);
    for (const char* request : {"put a fade in on the summer song", "give the summer song a fade in",
                                "add a fade in to the short groove"})
        EXPECT_EQ(bare.described(request), "music fade in on the music") << request;
    EXPECT_EQ(bare.described("add a slow fade out to the summer song"), "music fade out =5 on the music");
    EXPECT_EQ(bare.described("add the summer song and fade it in"), "music add summer-song.wav fading in on the music");
    // A typo of the joining word reads as the word itself.
    for (const char* request : {"take the photo out adn make it brighter", "add music snd make it 12 seconds",
                                "make the city darker anf the beach warmer"}) {
        std::string spelled = request;
        for (const char* typo : {" adn ", " snd ", " anf "})
            if (const auto at = spelled.find(typo); at != std::string::npos) spelled.replace(at, 5, " and ");
        EXPECT_EQ(lib.described(request), lib.described(spelled)) << request;
    }
}

// A stretch of the edit said with its unit once, after its second number ("from 3 to 7
// seconds", "between 1 and 2 minutes"), is the same stretch as with both units said, never a
// length asked for the edit; a span backwards or with no unit stays what it was.
TEST(AskReader, AStretchWithItsUnitSaidOnceIsThatStretch) {
    Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"remove everything from 3 to 7 s", "remove on the range"},
        {"remove from 3 to 7 seconds", "remove on the range"},
        {"delete everything between 3 and 7 seconds", "remove on the range"},
        {"cut out the bit from 3 to 7 s", "remove on the range"},
        {"take out the part from three to seven seconds", "remove on the range"},
        {"make the part from 3 to 7 seconds black and white", "look Mono on the range"},
        {"remove from 3 seconds to 7 seconds", "remove on the range"},
        {"make it go from 30 to 20 seconds", "length =20"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
    for (const char* request : {"remove from 3 to 7 seconds", "delete everything between 3 and 7 seconds",
                                "remove from 0:03 to 0:07"}) {
        const Asks asks = lib.read(request);
        ASSERT_EQ(asks.asks.size(), 1u) << request;
        const auto& span = asks.asks[0].target.span;
        ASSERT_TRUE(span) << request;
        EXPECT_NEAR(span->first, 3, 1e-9) << request;
        EXPECT_NEAR(span->second, 7, 1e-9) << request;
    }
}

// Stills said one for all ("every photo", "each still") are the edit's stills, as "the photos"
// are, whatever the files are called; the moving shots stay out of it.
TEST(AskReader, EveryPhotoIsEachStillOfTheEdit) {
    local_test::Edit e;
    const MediaAsset walk = e.media("walk.mp4", MediaKind::video, 8, true);
    const MediaAsset dog = e.media("dog.png", MediaKind::image, 0);
    const MediaAsset hills = e.media("hills.jpg", MediaKind::image, 0);
    e.shot(walk, 0, 5, std::nullopt, 0, e.a1);
    e.shot(dog, 5, 3);
    e.shot(hills, 8, 3);
    const auto described = [&](const char* request) {
        return AskReader::describe(AskReader::read(request, {e.p, {}}), e.p);
    };
    const std::vector<std::pair<const char*, const char*>> rows{
        {"make the photos black and white", "look Mono on dog.png hills.jpg"},
        {"make every photo black and white", "look Mono on dog.png hills.jpg"},
        {"remove every photo", "remove on dog.png hills.jpg"},
        {"make each still a bit longer", "length x1.1 a bit on dog.png hills.jpg"},
        {"every single photo brighter please", "exposure +0.5 on dog.png hills.jpg"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(described(request), asks) << request;
}

// A wish says how a shot is to be, however it is put ("I wish it was", "it would be nice if
// it was", "if only it were"); only a shot said to look some way with no wish is mended the
// other way.
TEST(AskReader, AWishIsForWhatItSaysNeverItsOpposite) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"I wish the city was warmer", "warmth +20 on city.mp4"},
        {"it would be nice if the city was warmer", "warmth +20 on city.mp4"},
        {"if only the city was warmer", "warmth +20 on city.mp4"},
        {"I wish the city were warmer", "warmth +20 on city.mp4"},
        {"I'd rather the beach was cooler", "warmth -20 on beach.mp4"},
        {"I wish the beach was a bit cooler", "warmth -10 a bit on beach.mp4"},
        {"the city should be warmer", "warmth +20 on city.mp4"},
        {"the city was too blue", "warmth +20 on city.mp4"},
        // Praise or "I'd" framing the wish asks for no better edit of the whole, nor a colour.
        {"it would be great if the beach was a bit cooler", "warmth -10 a bit on beach.mp4"},
        {"it would be cool if the city was warmer", "warmth +20 on city.mp4"},
        {"it'd be better with the city in black and white", "look Mono on city.mp4"},
        {"I'd love the city in black and white", "look Mono on city.mp4"},
        // Any "'d" is "would": the wish is read whoever says it.
        {"they'd like the beach darker", "exposure -0.5 on beach.mp4"},
        {"she'd prefer the city in black and white", "look Mono on city.mp4"},
        // What "would" look some way is the picture it says, never someone in it or a thing
        // called "that would".
        {"it'd look nicer if the city was warmer", "warmth +20 on city.mp4"},
        {"that would look great in black and white", "look Mono"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

// Shots asked longer by no amount are named back, never read as the calm pace, which only
// ever cuts an edit's long shots down; a calmer pace said beside them is no answer either.
TEST(AskReader, LongerShotsAreNeverTheCalmPace) {
    const Library lib;
    const std::vector<std::pair<const char*, const char*>> rows{
        {"longer shots please", " | unread: make the shots longer without knowing how long"},
        {"make it calmer", "pace calm"},
        // Beside shots asked longer, a calmer pace would only cut the longest shot of the edit
        // down: it is left out and the note says why, in one clause or two.
        {"slower pace with longer shots",
         " | unread: make the shots longer without knowing how long (a calmer pace would only cut the longest shots "
         "down, so the pace was left as it is)"},
        {"I want longer clips and a calmer pace",
         " | unread: make the shots longer without knowing how long (a calmer pace would only cut the longest shots "
         "down, so the pace was left as it is)"},
        {"I'd like longer clips", " | unread: make the shots longer without knowing how long"},
        // A longer video wished for is this edit longer, never some other thing wanted longer.
        {"we'd love a longer edit", " | unread: make the edit longer without knowing how long"},
    };
    for (const auto& [request, asks] : rows) EXPECT_EQ(lib.described(request), asks) << request;
}

}  // namespace
}  // namespace qf
