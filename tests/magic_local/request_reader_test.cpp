// The request reader on everyday requests: lengths in the forms people type,
// looks, pace, music and frame in ordinary words, negations, named files,
// what Local can't do, nonsense and very long text; then what the recipe
// request makes of the reader's answers once the request's own words have
// checked them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magic/local/local_brain.h"
#include "magic/local/request_reader.h"

namespace qf {
namespace {

// Fields that a row leaves out of want keep RecipeOut's defaults, so each row also claims that
// nothing else was read. A bare {} says that the request asks for nothing the reader knows.
struct Case {
    std::string request;
    RecipeOut want;
};

// Compared as text, so that a failure shows which setting is off.
std::string describe(const RecipeOut& r) {
    // A field that isn't written into this text isn't compared, so a new field of RecipeOut has to
    // be added here before any row can test it.
    return "seconds " + std::to_string(r.seconds) + ", pace " + r.pace + ", look " + r.look + ", music " + r.music +
           ", frame " + r.frame + ", cannotDo \"" + r.cannotDo + "\", media " + r.mediaAction;
}

// Words of these names also turn up in requests that mean no file: "take the song out" turns the
// music off and leaves song.mp3 alone, and "the dog" doesn't pick Dog Park.mp4. Changing a name
// here can therefore change what rows in other tests read.
const std::vector<std::string> kLibrary{"beach.mov", "Dog Park.mp4", "song.mp3", "IMG_0042.JPG"};

// The settings as the recipe request turns a model's answer into a recipe.
LocalRecipe asRecipe(const RecipeOut& answer) {
    // Has to stay in step with the conversion inside LocalBrain::recipe, or expectAll checks
    // recipes that the program never makes. mediaAction is left behind, because a recipe holds the
    // ids of its files instead and those need a library.
    LocalRecipe r;
    // An answer below 1 means that no length was asked for. The 0 read from "0.2 seconds" thus
    // leaves the field empty rather than asking for an edit of no length.
    if (answer.seconds >= 1) r.seconds = answer.seconds;
    // A text that names no known value counts as unchanged instead of failing.
    r.pace = LocalRecipe::paceFromRaw(answer.pace).value_or(LocalRecipe::Pace::unchanged);
    r.music = LocalRecipe::musicFromRaw(answer.music).value_or(LocalRecipe::Music::unchanged);
    r.frame = LocalRecipe::frameFromRaw(answer.frame).value_or(LocalRecipe::Frame::unchanged);
    // "none" passes through here as a value of its own, since it asks for the look to be removed.
    if (answer.look != "unchanged") r.look = answer.look;
    r.cannotDo = answer.cannotDo;
    return r;
}

std::string describe(const LocalRecipe& r) {
    // The media fields aren't printed, because asRecipe never fills them.
    return "seconds " + (r.seconds ? std::to_string(static_cast<int>(*r.seconds)) : std::string("none")) +
           ", pace " + std::string(LocalRecipe::rawValue(r.pace)) + ", look " + r.look.value_or("none") +
           ", music " + std::string(LocalRecipe::rawValue(r.music)) + ", frame " +
           std::string(LocalRecipe::rawValue(r.frame)) + ", cannotDo \"" + r.cannotDo + "\"";
}

// Each row is read, and what was read must come through the check of the
// request's own words whole: every setting the reader takes from the words
// is grounded in them.
void expectAll(const std::vector<Case>& cases) {
    // EXPECT doesn't stop the loop, so one run reports each row that is off, and the request
    // printed with it tells which.
    for (const auto& c : cases) {
        const RecipeOut read = RequestReader::read(c.request, kLibrary);
        EXPECT_EQ(describe(read), describe(c.want)) << "request: " << c.request;
        const LocalRecipe recipe = asRecipe(read);
        // The recipe is compared with itself after the check, not with want, so a failure here
        // points to LocalBrain::checked and not to the reader. A word newly taught to the reader
        // must also be grounded in checked, or its row fails at this point.
        EXPECT_EQ(describe(LocalBrain::checked(recipe, c.request)), describe(recipe))
            << "checked dropped a setting read from: " << c.request;
    }
}

// Minutes and seconds add up: "1:30" is 60 + 30 = 90, "2m30s" is 120 + 30 = 150, and in "1 min 30"
// the bare number after the minutes counts as seconds. A limit such as "under a minute" or "at
// least 20 seconds" is taken as the length itself. Of two lengths in "from 3 minutes to 40
// seconds", the one after "to" is wanted.
TEST(RequestReaderTest, LengthsInTheFormsPeopleType) {
    // The range ends at 900: an hour is 3600 seconds and 20 minutes are 1200, and both come out as
    // 900. At the low end 0.2 becomes 0, which is the same as asking for no length.
    expectAll({
        {"make it 30 seconds", {.seconds = 30}},
        {"30s please", {.seconds = 30}},
        {"a 30-second cut", {.seconds = 30}},
        {"1:30", {.seconds = 90}},
        {"90 sec", {.seconds = 90}},
        {"make it a minute", {.seconds = 60}},
        {"half a minute", {.seconds = 30}},
        {"two minutes long", {.seconds = 120}},
        {"a minute and a half", {.seconds = 90}},
        {"one and a half minutes", {.seconds = 90}},
        {"1 min 30", {.seconds = 90}},
        {"2m30s", {.seconds = 150}},
        {"1 minute and 30 seconds", {.seconds = 90}},
        {"twenty-five seconds", {.seconds = 25}},
        {"1.5 minutes", {.seconds = 90}},
        {"length of 45", {.seconds = 45}},
        {"keep it under a minute", {.seconds = 60}},
        {"no longer than 45 seconds", {.seconds = 45}},
        {"at least 20 seconds", {.seconds = 20}},
        {"cut it down from 3 minutes to 40 seconds", {.seconds = 40}},
        {"a minute", {.seconds = 60}},
        {"two minutes", {.seconds = 120}},
        {"cut it to a minute", {.seconds = 60}},
        {"make it a 45-second video", {.seconds = 45}},
        {"a couple of minutes", {.seconds = 120}},
        {"cut it to 1:05", {.seconds = 65}},
        {"quarter of a minute", {.seconds = 15}},
        // Beyond the guide: clamped.
        {"make it an hour", {.seconds = 900}},
        {"20 minutes", {.seconds = 900}},
        {"0.2 seconds", {.seconds = 0}},
    });
}

// A number with a unit isn't enough to set the length. "at 10 seconds" is a place in the edit,
// "the first 5 seconds" a part of it, and "3 seconds each" belongs to the clips. Where such a time
// is part of an ask that Local can't carry out, like the fade, the whole ask goes to cannotDo and
// seconds stays unset.
TEST(RequestReaderTest, TimesThatAreNoLengthOfTheWhole) {
    // A ratio is read as width to height: 9:16 and 4:5 are narrower than high and so vertical, 1:1
    // is square, 4:3 and 2.39:1 are horizontal. This has to be kept apart from clock times, since
    // "1:30" and "1:05" do give lengths. In the same way "the 90s" is a decade that brings the
    // Faded look, while "30s please" is a length.
    expectAll({
        {"zoom in at 10 seconds", {.cannotDo = "zoom in at 10 seconds"}},
        {"the first 5 seconds are boring", {}},
        {"add a 2 second fade", {.cannotDo = "add a 2 second fade"}},
        {"every clip 3 seconds each", {}},
        {"what's 5+5?", {}},
        {"9:16", {.frame = "vertical"}},
        // Frame ratios are shapes, never lengths.
        {"make it 16:10", {.frame = "horizontal"}},
        {"16:9", {.frame = "horizontal"}},
        {"4:3 please", {.frame = "horizontal"}},
        {"21:9 like a movie", {.look = "Teal and orange", .frame = "horizontal"}},
        {"4:5 for instagram", {.frame = "vertical"}},
        {"crop it to 1:1", {.frame = "square"}},
        {"2.39:1", {.frame = "horizontal"}},
        {"not 9:16", {}},
        {"make it look like the 90s", {.look = "Faded"}},
        {"not 60 seconds", {}},
        // A signed number is a level or an offset, and "a few" no length to aim at.
        {"make it 30 seconds (-2 seconds is fine)", {.seconds = 30}},
        {"music at -20 db for 30 seconds", {.seconds = 30}},
        {"make it a few seconds", {}},
    });
}

// The same word may or may not be a look, depending on what it is said of. "golden sunset look"
// sets one and "the sunset clips" doesn't; "look like night" does and "last night" doesn't.
// "dramatic" counts when said of the edit, but in "a dramatic zoom on the photo" it belongs to the
// zoom, so the ask lands in cannotDo and no look is set.
TEST(RequestReaderTest, LooksInOrdinaryWords) {
    // Taking a look away gives "none", which differs from leaving it alone. "undo the black and
    // white" is therefore "none", while "don't undo the black and white" asks for nothing. When a
    // removal and a new look stand together, as in "get rid of the vintage look, make it warm",
    // the new look wins over "none".
    expectAll({
        {"make it warmer", {.look = "Warm film"}},
        {"warm", {.look = "Warm film"}},
        {"give it that golden sunset look", {.look = "Golden hour"}},
        {"golden hour please", {.look = "Golden hour"}},
        {"black and white", {.look = "Mono"}},
        {"make it B&W", {.look = "Mono"}},
        {"monochrome", {.look = "Mono"}},
        {"cooler", {.look = "Cool night"}},
        {"make it colder", {.look = "Cool night"}},
        {"moodier", {.look = "Bleach bypass"}},
        {"make it look like an old movie", {.look = "Film print"}},
        {"make it look like summer", {.look = "Warm film"}},
        {"more colourful", {.cannotDo = "more colourful"}},
        {"make it look like night", {.look = "Cool night"}},
        {"vintage", {.look = "Faded"}},
        {"washed out colours", {.look = "Faded"}},
        {"cinematic", {.look = "Teal and orange"}},
        {"blockbuster look", {.look = "Teal and orange"}},
        {"soft pastel colours", {.look = "Pastel"}},
        {"gritty", {.look = "Bleach bypass"}},
        {"desaturated", {.look = "Bleach bypass"}},
        {"give it a film look", {.look = "Film print"}},
        {"analog feel", {.look = "Film print"}},
        {"Give every shot the Film print look.", {.look = "Film print"}},
        {"teal and orange", {.look = "Teal and orange"}},
        // A feel of the whole edit is the look that gives it.
        {"make it more dramatic", {.look = "Bleach bypass"}},
        {"could you make this feel a bit more dramatic?", {.look = "Bleach bypass"}},
        {"more brooding and ominous", {.look = "Bleach bypass"}},
        {"can it be spookier", {.look = "Cool night"}},
        {"make it feel eerie", {.look = "Cool night"}},
        {"make it more epic", {.look = "Teal and orange"}},
        {"something ethereal and whimsical", {.look = "Pastel"}},
        {"a dramatic zoom on the photo", {.cannotDo = "dramatic zoom on the photo"}},
        {"spooky music", {}},
        {"no look", {.look = "none"}},
        {"remove the grade", {.look = "none"}},
        {"take the looks off", {.look = "none"}},
        {"back to the original colours", {.look = "none"}},
        {"undo the black and white", {.look = "none"}},
        {"no more black and white", {.look = "none"}},
        {"turn the black and white back to colour", {.look = "none"}},
        {"get rid of the vintage look, make it warm", {.look = "Warm film"}},
        {"don't undo the black and white", {}},
        // The look named last is the one asked for.
        {"change it from warm to black and white", {.look = "Mono"}},
        // Fades, films and nights that are no look.
        {"fade out at the end", {}},
        {"a film of my trip", {}},
        {"clips from last night", {}},
        {"the sunset clips", {}},
    });
}

// A complaint asks for its opposite: "it feels too slow" gives fast. "slow motion" is an effect
// and no pace, so it is told back in cannotDo. "cut" also has two meanings: "cut the music" turns
// it off, whereas cutting to the beat of the music leaves the music setting as it is.
TEST(RequestReaderTest, PaceMusicAndFrame) {
    // The fuller phrase decides over the single name: "youtube" alone is horizontal but "youtube
    // shorts" vertical, and "instagram reel" is vertical but "instagram post" square. "reel" by
    // itself sets nothing, as "make a highlight reel" shows.
    expectAll({
        {"tighten it", {.pace = "fast"}},
        {"snappier", {.pace = "fast"}},
        {"make it more exciting", {.pace = "fast"}},
        {"take the song out", {.music = "off"}},
        {"Make it shorter and faster.", {.pace = "fast"}},
        {"snappy", {.pace = "fast"}},
        {"punchy and quick", {.pace = "fast"}},
        {"slow it down, relaxed", {.pace = "calm"}},
        {"calm and gentle", {.pace = "calm"}},
        {"it feels too slow", {.pace = "fast"}},
        {"slow motion", {.cannotDo = "slow motion"}},
        {"add music", {.music = "add"}},
        {"put a song under it", {.music = "add"}},
        {"with some background music", {.music = "add"}},
        {"no music", {.music = "off"}},
        {"mute the song", {.music = "off"}},
        {"cut the music", {.music = "off"}},
        {"without music", {.music = "off"}},
        {"I don't want any music", {.music = "off"}},
        {"Cut it to the beat of the music.", {}},
        {"for my phone", {.frame = "vertical"}},
        {"TikTok", {.frame = "vertical"}},
        {"instagram reel", {.frame = "vertical"}},
        {"youtube shorts", {.frame = "vertical"}},
        {"portrait", {.frame = "vertical"}},
        {"for YouTube", {.frame = "horizontal"}},
        {"landscape", {.frame = "horizontal"}},
        {"widescreen 16:9", {.frame = "horizontal"}},
        {"instagram post", {.frame = "square"}},
        {"square", {.frame = "square"}},
        {"make a highlight reel", {}},
        {"use the landscape shots", {}},
        // A shape said of a shot tells which shot; said of the edit it is the frame.
        {"the vertical clip of the girl has black bars", {}},
        {"this portrait video is too dark", {}},
        {"my horizontal shots look odd", {}},
        {"the only vertical one", {}},
        {"make a vertical video", {.frame = "vertical"}},
        {"make the video vertical", {.frame = "vertical"}},
        {"turn it into a horizontal video", {.frame = "horizontal"}},
    });
}

// A negated word sets nothing, and it doesn't set the opposite either: "not vertical" isn't
// horizontal, and "not too fast" isn't calm. The negation reaches only its own words, so "warm but
// not too warm" keeps the first warm. "don't remove the music" reads as neither off nor add.
TEST(RequestReaderTest, NegationsLeaveWhatTheyNegate) {
    expectAll({
        {"not too fast", {}},
        {"don't change the colours", {}},
        {"don't add music", {}},
        {"don't make it black and white", {}},
        {"not vertical", {}},
        {"make it fast, not slow", {.pace = "fast"}},
        {"warm but not too warm", {.look = "Warm film"}},
        {"cool instead of warm", {.look = "Cool night"}},
        {"keep the music", {}},
        {"don't remove the music", {}},
        {"I'd rather it wasn't black and white", {}},
    });
}

// The one wanted wins over the one named to leave: "from X to Y", "instead
// of", "rather than", "not X but Y", "replace X with Y"; "rather" alone
// negates nothing.
TEST(RequestReaderTest, TheWantedOneWins) {
    // Position alone can't settle these rows. The wanted setting comes first in "warm rather than
    // cold" and last in "instead of fast make it calm", so the linking words have to decide. In
    // "from fast to calm" the part between "from" and "to" counts for nothing, which leaves calm.
    // With no second setting to turn down, as in "make it fast instead", the one named stands.
    expectAll({
        {"change it from black and white to warm", {.look = "Warm film"}},
        {"go from black and white to colour, warm", {.look = "Warm film"}},
        {"make it warm, rather than cold", {.look = "Warm film"}},
        {"warm rather than cold", {.look = "Warm film"}},
        {"I'd rather have it warmer", {.look = "Warm film"}},
        {"I would rather it was black and white", {.look = "Mono"}},
        {"use black and white instead of warm", {.look = "Mono"}},
        {"instead of black and white, make it warm", {.look = "Warm film"}},
        {"not black and white but warm", {.look = "Warm film"}},
        {"replace the black and white look with a warm one", {.look = "Warm film"}},
        {"swap the vertical frame for landscape", {.frame = "horizontal"}},
        {"switch it from vertical to square", {.frame = "square"}},
        {"change the pace from fast to calm", {.pace = "calm"}},
        {"I prefer calm over fast", {.pace = "calm"}},
        {"make it fast instead", {.pace = "fast"}},
        {"instead of fast make it calm", {.pace = "calm"}},
        {"rather than vertical, do square", {.frame = "square"}},
        // A "from" with nothing wanted after it keeps its words.
        {"clips from the night", {}},
        {"warm, from the beach to the park", {.look = "Warm film"}},
    });
}

// Settings of different kinds are read from one sentence in any order, and what Local can't do is
// told back beside them. Only the ask itself is told: "Could you please" and a leading "please"
// are dropped, and after "with" the article goes too, so "with a logo in the corner" becomes "logo
// in the corner". An ask with a verb keeps it, as in "add a lens flare".
TEST(RequestReaderTest, CombinedRequests) {
    // "make it longer without knowing how long" isn't a quote from the request, yet it too has to
    // get through LocalBrain::checked. It appears only when no figure is given: "make it longer,
    // 45 seconds" is a plain length. "mute" turns music off only when music is named; "mute it"
    // and "turn the music down" are changes of loudness, which go to cannotDo.
    expectAll({
        {"Make a 20 second vertical video, fast.", {.seconds = 20, .pace = "fast", .frame = "vertical"}},
        {"Make a fast 30 second highlight cut to the beat.", {.seconds = 30, .pace = "fast"}},
        {"Make a calm 60 second cut.", {.seconds = 60, .pace = "calm"}},
        {"30 second black and white tiktok with music",
         {.seconds = 30, .look = "Mono", .music = "add", .frame = "vertical"}},
        {"make it a minute, warmer, no music and square",
         {.seconds = 60, .look = "Warm film", .music = "off", .frame = "square"}},
        {"relaxed golden hour edit for youtube, 2 minutes",
         {.seconds = 120, .pace = "calm", .look = "Golden hour", .frame = "horizontal"}},
        {"add sound effects and make it 20 seconds", {.seconds = 20, .cannotDo = "add sound effects"}},
        {"remove the background noise from the dog", {.cannotDo = "remove the background noise from the dog"}},
        {"make it cinematic and add a lens flare", {.look = "Teal and orange", .cannotDo = "add a lens flare"}},
        {"Could you please stabilize the shaky shots?", {.cannotDo = "stabilize the shaky shots"}},
        {"please blur the faces", {.cannotDo = "blur the faces"}},
        // An ask after what was read, in the same breath.
        // A kept length doesn't cover an ask whose words merely hold "s ".
        {"30s, warm, and a lens flare", {.seconds = 30, .look = "Warm film", .cannotDo = "lens flare"}},
        {"make it 11 seconds with a green screen", {.seconds = 11, .cannotDo = "green screen"}},
        {"30 second tiktok with text on screen", {.seconds = 30, .frame = "vertical", .cannotDo = "text on screen"}},
        {"make it warmer with a logo in the corner", {.look = "Warm film", .cannotDo = "logo in the corner"}},
        {"20 seconds with the sound", {.seconds = 20}},
        // Asks Local has no edit for are named back, never read as nothing.
        {"mute it", {.cannotDo = "mute it"}},
        {"mute the music", {.music = "off"}},
        {"less music", {.cannotDo = "less music"}},
        {"turn the music down", {.cannotDo = "turn the music down"}},
        {"make it louder", {.cannotDo = "make it louder"}},
        {"make it warmer and louder", {.look = "Warm film", .cannotDo = "louder"}},
        {"add loud music", {.music = "add"}},
        {"no sound effects", {}},
        {"even out the volume", {}},
        {"make it longer", {.cannotDo = "make it longer without knowing how long"}},
        {"make it longer and warmer", {.look = "Warm film", .cannotDo = "make it longer without knowing how long"}},
        {"make it longer, 45 seconds", {.seconds = 45}},
        {"no longer than 30 seconds", {.seconds = 30}},
        {"longer shots", {.pace = "calm"}},
        // "Fun" asks for a better edit only of the edit as a whole.
        {"add a fun intro", {.cannotDo = "add a fun intro"}},
    });
}

// The reader gives only the action; LocalBrain::recipe works out which files it applies to. It
// takes both a named file and a word such as "only" or "take out": "make beach.mov black and
// white" names a file but sets just the look. A name may come in other letter case and without its
// ending, as "dog park" does for Dog Park.mp4.
TEST(RequestReaderTest, NamedFilesTakeAMediaAction) {
    expectAll({
        {"use only beach.mov", {.mediaAction = "only"}},
        {"just the dog park clip", {.mediaAction = "only"}},
        {"take out IMG_0042.JPG", {.mediaAction = "remove"}},
        {"remove beach.mov and make it warmer", {.look = "Warm film", .mediaAction = "remove"}},
        {"make beach.mov black and white", {.look = "Mono"}},
        // A name is one word whatever its marks: no clause ends inside it.
        {"use only beach.mov. Make it fast", {.pace = "fast", .mediaAction = "only"}},
    });
}

TEST(RequestReaderTest, NonsenseEmptyAndForeignTextAskForNothing) {
    std::string longText;
    while (longText.size() < 2000) longText += "lorem ipsum dolor sit amet, consectetur adipiscing elit ";
    // The ask stands behind more than 2000 bytes of filler, so a reader that looked only at the
    // start of a long request would miss it.
    std::string longAsk = longText + " and make it 30 seconds, warm";
    // Words that the reader doesn't know leave cannotDo empty too, so foreign or senseless text
    // isn't told back as something Local can't do. The rows also put characters of several bytes
    // and a single word of 3000 letters through both the reader and the check.
    expectAll({
        {"", {}},
        {"   ", {}},
        {"asdf qwerty zxcv", {}},
        {"!!!???...", {}},
        {"hazlo más cálido", {}},
        {"mach es schneller bitte", {}},
        {"音楽を追加", {}},
        {"🎬🎬🎬", {}},
        {longText, {}},
        {longAsk, {.seconds = 30, .look = "Warm film"}},
        {std::string(3000, 'a'), {}},
        {"make it feel like a dream", {}},
    });
}

// A library name holding ", " is one name: its words alone name no file.
TEST(RequestReaderTest, NamesWithCommasStayWhole) {
    const std::vector<std::string> names{"Beach, day 2.mov", "city.mov"};
    EXPECT_EQ(describe(RequestReader::read("use only Beach, day 2.mov", names)),
              describe(RecipeOut{.mediaAction = "only"}));
    // "only" and "beach" both stand here, but "beach" is just a part of "Beach, day 2.mov".
    // Splitting that name at its comma would make "Beach" look like a file and set a media action.
    EXPECT_EQ(describe(RequestReader::read("only the beach shots, warm", names)),
              describe(RecipeOut{.look = "Warm film"}));
    // "Day 2" alone is no file: something Local can't take out.
    EXPECT_EQ(describe(RequestReader::read("take out day 2", names)), describe(RecipeOut{.cannotDo = "take out day 2"}));

    // Each item gets an id of its own, so that keepOnly below can show which file was picked.
    const std::vector<MediaAsset> media{{.id = Uuid::random(), .name = "Beach, day 2.mov", .kind = MediaKind::video},
                                        {.id = Uuid::random(), .name = "city.mov", .kind = MediaKind::video}};
    const LocalBrain::Shows noTags = [](const Uuid&) -> std::optional<SceneTags> { return std::nullopt; };
    // No model is passed, so recipe falls back on its default one. The same naming rule has to
    // hold there: a lone "beach" neither keeps nor takes out a file, and the look is still read.
    const LocalRecipe beach = LocalBrain::recipe("make the beach warmer", media, {}, false, false, noTags);
    EXPECT_TRUE(beach.keepOnly.empty() && beach.takeOut.empty());
    EXPECT_EQ(beach.look, "Warm film");
    const LocalRecipe named = LocalBrain::recipe("use only Beach, day 2.mov", media, {}, false, false, noTags);
    EXPECT_EQ(named.keepOnly, std::set<Uuid>{media[0].id});
    EXPECT_EQ(named.mediaNames, std::vector<std::string>{"Beach, day 2.mov"});
}

TEST(RequestReaderTest, GeneralAsksAreTold) {
    // General asks name no setting, only that the edit should get better. They are told apart by a
    // call of their own and not through RecipeOut.
    for (const char* request :
         {"make it pop", "polish it", "make it better", "tighten it up", "clean it up", "more fun", "make it fun"})
        EXPECT_TRUE(RequestReader::asksImprovement(request)) << request;
    // A request that names a setting or a thing to add isn't general, and a negated "improve"
    // doesn't count.
    for (const char* request : {"make it warmer", "don't improve anything", "add a title", "hazlo más cálido", ""})
        EXPECT_FALSE(RequestReader::asksImprovement(request)) << request;
}

TEST(RequestReaderTest, ReadsTheLibraryNamesFromTheInstructions) {
    const std::vector<MediaAsset> media{{.name = "beach.mov"}, {.name = "Dog, Park.mp4"}, {.name = "song.mp3"}};
    // Names in the instructions are parted by ", ", so "Dog, Park.mp4" reads back as two and three
    // files give four names. Where whole names matter, they are handed to RequestReader::read as a
    // list, as in NamesWithCommasStayWhole.
    EXPECT_EQ(RequestReader::mediaNames(LocalBrain::instructions(media)),
              (std::vector<std::string>{"beach.mov", "Dog", "Park.mp4", "song.mp3"}));
    // An empty library has to give no names at all, not one blank name.
    EXPECT_TRUE(RequestReader::mediaNames(LocalBrain::instructions({})).empty());
    EXPECT_TRUE(RequestReader::mediaNames("anything else").empty());
}

// Through the whole recipe request: the reader's answer as the request's
// own words check it, with the media rules after it.
TEST(RequestReaderTest, TheProgramModelAnswersAndItsAnswerIsChecked) {
    // Asks about the default model, which the calls below use too. Were it unavailable, they would
    // throw a Failure instead of returning a recipe.
    EXPECT_EQ(LocalBrain::unavailableReason(), std::nullopt);
    const std::vector<MediaAsset> media{{.id = Uuid::random(), .name = "beach.mov", .kind = MediaKind::video},
                                        {.id = Uuid::random(), .name = "dog.mov", .kind = MediaKind::video}};
    const LocalBrain::Shows noTags = [](const Uuid&) -> std::optional<SceneTags> { return std::nullopt; };
    auto recipe = [&](const std::string& request, bool hasEdit = true) {
        return LocalBrain::recipe(request, media, {}, hasEdit, false, noTags);
    };

    // Whole recipes are compared, so a field that the request didn't ask for fails the test just
    // as a missing one does.
    LocalRecipe want;
    want.seconds = 30;
    want.pace = LocalRecipe::Pace::fast;
    want.look = "Mono";
    want.music = LocalRecipe::Music::add;
    want.frame = LocalRecipe::Frame::vertical;
    // Each setting has its own words here: "fast" the pace, "30 second" the length, "black and
    // white" the look, "tiktok" the vertical frame and "with music" the music.
    EXPECT_EQ(recipe("a fast 30 second black and white tiktok with music"), want);

    // Cleared before each new case, or settings expected of the last request would be expected of
    // this one too.
    want = {};
    want.seconds = 20;
    want.cannotDo = "add sound effects";
    EXPECT_EQ(recipe("add sound effects and make it 20 seconds"), want);

    // Read from words the check's own lists lack, and kept.
    want = {};
    want.pace = LocalRecipe::Pace::fast;
    EXPECT_EQ(recipe("tighten it"), want);
    want = {};
    want.look = "Bleach bypass";
    EXPECT_EQ(recipe("gritty"), want);
    want = {};
    want.seconds = 60;
    EXPECT_EQ(recipe("cut it to a minute"), want);
    want = {};
    want.frame = LocalRecipe::Frame::horizontal;
    EXPECT_EQ(recipe("make it 16:10"), want);

    want = {};
    want.look = "Warm film";
    want.music = LocalRecipe::Music::off;
    want.frame = LocalRecipe::Frame::square;
    EXPECT_EQ(recipe("warmer, no music, square"), want);

    want = {};
    want.look = "none";
    want.keepOnly = {media[0].id};
    want.mediaNames = {"beach.mov"};
    // The one case run without an edit in place; the look "none" is kept there as well. The file
    // named after "only" gives both its id in keepOnly and its name in mediaNames.
    EXPECT_EQ(recipe("use only beach.mov and remove the grade", false), want);

    want = {};
    want.takeOut = {media[1].id};
    want.mediaNames = {"dog.mov"};
    want.pace = LocalRecipe::Pace::calm;
    // The action ends at the comma, so the calm pace is read as a setting of the whole edit.
    EXPECT_EQ(recipe("take out dog.mov, make it calm"), want);

    // A request with nothing to read gives an untouched recipe, not a failure, and an empty one
    // does the same.
    EXPECT_EQ(recipe("asdf qwerty"), LocalRecipe{});
    EXPECT_EQ(recipe(""), LocalRecipe{});
}

}  // namespace
}  // namespace qf
