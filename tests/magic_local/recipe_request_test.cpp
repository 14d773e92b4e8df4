/*
 * Checks how LocalBrain turns a typed request and a model's RecipeOut into a LocalRecipe, with no
 * real language model behind it. ScriptedModel hands back a fixed answer, askScripted sends such
 * an answer through the whole of LocalBrain::recipe, and the Checked tests call
 * LocalBrain::checked directly on recipes built by hand. The rule they share is that a setting
 * lives only if words of the request support it. Other tests pin the failures raised when the
 * model can't run or throws, the exact size of the instructions, and how named or shown media end
 * up in the recipe.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "magic/local/local_brain.h"

namespace qf {
namespace {

// Stands in for a language model: gives a fixed answer and remembers what it
// was asked.
class ScriptedModel : public RecipeModel {
public:
    explicit ScriptedModel(RecipeOut answer) : answer_(std::move(answer)) {}
    // Empty means the model can run; a test sets it to make the model report that reason instead.
    std::optional<Reason> reason;
    bool throws = false;
    // Mutable because fill is const in the interface, yet has to note what it was called with.
    mutable int calls = 0;
    mutable std::string instructions;
    mutable std::string request;

    std::optional<Reason> unavailability() const override { return reason; }
    // Notes the call before it may throw, so the count and both texts are set even when the answer
    // is an error.
    RecipeOut fill(const std::string& i, const std::string& r) const override {
        ++calls;
        instructions = i;
        request = r;
        if (throws) throw std::runtime_error("The session ended.");
        return answer_;
    }

private:
    RecipeOut answer_;
};

// Leaves the id to MediaAsset's own default. MediaActionAndShownItems tells its items apart by id,
// so those defaults have to differ from one item to the next.
MediaAsset item(std::string name, MediaKind kind = MediaKind::video) {
    return MediaAsset{.name = std::move(name), .kind = kind, .duration = 5};
}

// With no tags for any item, a file can be matched by its name but not by what it shows.
const LocalBrain::Shows noTags = [](const Uuid&) -> std::optional<SceneTags> { return std::nullopt; };

// The answer still passes the check against the request's words, so a field comes back only if the
// request grounds it. The model lives only inside this call; a test that needs the call count or
// the instructions must build its own.
LocalRecipe askScripted(const RecipeOut& answer, const std::string& request, const std::vector<MediaAsset>& media = {},
                        const LocalBrain::Shows& shows = noTags) {
    ScriptedModel model(answer);
    return LocalBrain::recipe(request, media, {}, false, false, shows, model);
}

// Compared letter by letter, so new wording in LocalBrain has to be repeated here.
const std::string unavailableSentence = "Describing what you want needs a computer with an on-device language model.";

TEST(RecipeRequestTest, AnUnavailableModelFailsBeforeAsking) {
    ScriptedModel model(RecipeOut{});
    model.reason = RecipeModel::Reason::other;
    try {
        LocalBrain::recipe("make it 30s", {}, {}, false, false, noTags, model);
        // FAIL leaves the test at once, so the call count below is looked at only after a failure
        // was really thrown.
        FAIL() << "no failure";
    } catch (const LocalBrain::Failure& failure) {
        EXPECT_EQ(failure.message, unavailableSentence);
    }
    EXPECT_EQ(model.calls, 0);
}

TEST(RecipeRequestTest, EachUnavailabilityHasItsOwnSentence) {
    ScriptedModel model(RecipeOut{});
    EXPECT_EQ(LocalBrain::unavailableReason(model), std::nullopt);
    // A set drops repeats, so four entries at the end prove that no two reasons share a sentence.
    std::set<std::string> sentences;
    for (auto reason : {RecipeModel::Reason::systemTooOld, RecipeModel::Reason::notEnabled,
                        RecipeModel::Reason::notReady, RecipeModel::Reason::other}) {
        model.reason = reason;
        const auto sentence = LocalBrain::unavailableReason(model);
        ASSERT_TRUE(sentence);
        EXPECT_EQ(sentence->back(), '.');
        sentences.insert(*sentence);
    }
    EXPECT_EQ(sentences.size(), 4u);
}

TEST(RecipeRequestTest, ModelErrorBecomesFailure) {
    ScriptedModel model(RecipeOut{});
    model.throws = true;
    try {
        LocalBrain::recipe("make it calm", {}, {}, false, false, noTags, model);
        FAIL() << "no failure";
    } catch (const LocalBrain::Failure& failure) {
        // The exception's own text, set in ScriptedModel::fill, follows a fixed lead and supplies
        // the closing full stop.
        EXPECT_EQ(failure.message, "The on-device language model couldn't read that: The session ended.");
    }
}

TEST(RecipeRequestTest, CheckedKeepsOnlyWhatTheWordsSupport) {
    LocalRecipe r;
    r.seconds = 20;
    r.pace = LocalRecipe::Pace::calm;
    r.look.emplace("Warm film");
    r.music = LocalRecipe::Music::off;
    r.frame = LocalRecipe::Frame::square;
    r.cannotDo = "find new music, sound effects";
    // Pieces of cannotDo are judged one by one: "sound effects" stands in the request and stays,
    // "find new music" doesn't and goes.
    const auto out = LocalBrain::checked(r, "add sound effects and make it 20 seconds");
    EXPECT_EQ(out.seconds, 20);
    EXPECT_EQ(out.pace, LocalRecipe::Pace::unchanged);
    EXPECT_EQ(out.music, LocalRecipe::Music::unchanged);
    EXPECT_EQ(out.frame, LocalRecipe::Frame::unchanged);
    EXPECT_EQ(out.look, std::nullopt);
    EXPECT_EQ(out.cannotDo, "sound effects");
}

// Only the presence of a length is compared, not its number: the recipe holds 30 in each row, and
// "two minutes" still keeps a length. "long" needs a figure beside it, and the final s of "ones"
// or "gets" is no unit.
TEST(RecipeRequestTest, CheckedLength) {
    struct Case {
        std::string request;
        bool kept;
    };
    const std::vector<Case> cases{
        {"what's 5+5?", false}, {"make it 30s", true},   {"1:30 long cut", true},
        {"length of 45", true}, {"make it long", false}, {"2 minutes please", true},
        {"a 30-second cut", true}, {"half a minute", true}, {"two minutes", true},
        {"a couple of minutes", true}, {"make it 16:10", false}, {"go 4:3", false},
        {"as warm as it gets", false}, {"ones and tens", false},
    };
    for (const auto& c : cases) {
        LocalRecipe r;
        r.seconds = 30;
        EXPECT_EQ(LocalBrain::checked(r, c.request).seconds.has_value(), c.kept) << c.request;
    }
}

// Naming music isn't enough to turn it off: "no song" grounds off, "change the song" doesn't.
TEST(RecipeRequestTest, CheckedMusic) {
    struct Case {
        LocalRecipe::Music music;
        std::string request;
        LocalRecipe::Music result;
    };
    const std::vector<Case> cases{
        {LocalRecipe::Music::off, "no song please", LocalRecipe::Music::off},
        {LocalRecipe::Music::off, "change the song", LocalRecipe::Music::unchanged},
        {LocalRecipe::Music::add, "add a tune", LocalRecipe::Music::add},
        {LocalRecipe::Music::add, "make it pop", LocalRecipe::Music::unchanged},
    };
    for (const auto& c : cases) {
        LocalRecipe r;
        r.music = c.music;
        EXPECT_EQ(LocalBrain::checked(r, c.request).music, c.result) << c.request;
    }
}

// What a model makes up, no word of the request grounds: the check drops
// it however the reader has come to read more words.
TEST(RecipeRequestTest, CheckedStillDropsWhatNoWordGrounds) {
    // Each setting is filled in, so whatever comes back was let through by the request alone. The
    // same recipe goes into call after call, which relies on checked leaving its argument as it
    // was.
    LocalRecipe invented;
    invented.seconds = 900;
    invented.pace = LocalRecipe::Pace::calm;
    invented.look.emplace("Pastel");
    invented.music = LocalRecipe::Music::off;
    invented.frame = LocalRecipe::Frame::vertical;
    invented.cannotDo = "add fireworks";
    // A frame ratio is no length; it grounds the frame it asks for.
    EXPECT_FALSE(LocalBrain::checked(invented, "make it 16:10").seconds);
    EXPECT_EQ(LocalBrain::checked(invented, "make it 16:10").frame, LocalRecipe::Frame::vertical);
    // Look and music are left out of this loop because some of these requests do ground them:
    // "night" a look, "music off" the music.
    for (const std::string request : {"add a title", "hazlo más cálido",
                                      "the beach at night", "turn the music off", "I'd rather have it warmer"}) {
        const LocalRecipe out = LocalBrain::checked(invented, request);
        EXPECT_FALSE(out.seconds) << request;
        EXPECT_EQ(out.pace, LocalRecipe::Pace::unchanged) << request;
        EXPECT_EQ(out.frame, LocalRecipe::Frame::unchanged) << request;
        // "add a title" shares the word "add" with "add fireworks", and that alone doesn't ground
        // the piece.
        EXPECT_EQ(out.cannotDo, "") << request;
    }
    // Looks and music are kept where a word of theirs stands, and only there.
    EXPECT_FALSE(LocalBrain::checked(invented, "make it 16:10").look);
    EXPECT_TRUE(LocalBrain::checked(invented, "the beach at night").look);
    EXPECT_TRUE(LocalBrain::checked(invented, "I'd rather have it warmer").look);
    EXPECT_EQ(LocalBrain::checked(invented, "add a title").music, LocalRecipe::Music::unchanged);
    EXPECT_EQ(LocalBrain::checked(invented, "turn the music off").music, LocalRecipe::Music::off);
    EXPECT_EQ(LocalBrain::checked(invented, "take the song out").music, LocalRecipe::Music::off);
    // A piece said whole in the request is grounded, short words and all.
    LocalRecipe sfx;
    sfx.cannotDo = "add sfx";
    EXPECT_EQ(LocalBrain::checked(sfx, "please add sfx").cannotDo, "add sfx");
    EXPECT_EQ(LocalBrain::checked(sfx, "please add a title").cannotDo, "");
}

TEST(RecipeRequestTest, CheckedCannotDoPieces) {
    LocalRecipe r;
    // "and" parts two pieces just as a comma does, and the kept pieces are joined again with ", ".
    r.cannotDo = "add a title and sound effects";
    EXPECT_EQ(LocalBrain::checked(r, "add a title and sound effects").cannotDo, "add a title, sound effects");

    // A piece that the kept look already covers goes.
    LocalRecipe looked;
    looked.look = "Film print";
    // The blank piece between the commas and the spaces around the last one go as well, which
    // leaves "explosions" alone.
    looked.cannotDo = "a look like film, ,  explosions ";
    EXPECT_EQ(LocalBrain::checked(looked, "give it a film look with explosions").cannotDo, "explosions");
    EXPECT_EQ(LocalBrain::checked(looked, "give it a film look with explosions").look, "Film print");
}

TEST(RecipeRequestTest, AnswerReadsIntoRecipe) {
    // A length of 0 stands for no length, while 900 comes through whole.
    EXPECT_EQ(askScripted(RecipeOut{.seconds = 0}, "make it 0 seconds").seconds, std::nullopt);
    EXPECT_EQ(askScripted(RecipeOut{.seconds = 900}, "make it 900 seconds").seconds, 900);
    EXPECT_EQ(askScripted(RecipeOut{.look = "unchanged"}, "a warm look").look, std::nullopt);
    // "none" is a real value that asks for the look to be taken off, unlike "unchanged", which
    // leaves the field empty.
    EXPECT_EQ(askScripted(RecipeOut{.look = "none"}, "take the look off").look, "none");

    // Off-guide texts read as unchanged; a stray look survives only with a look word.
    const auto odd = askScripted(RecipeOut{.pace = "Fast", .look = "Sepia", .frame = "tall"}, "fast vintage cut");
    EXPECT_EQ(odd.pace, LocalRecipe::Pace::unchanged);
    EXPECT_EQ(odd.frame, LocalRecipe::Frame::unchanged);
    EXPECT_EQ(odd.look, "Sepia");

    const auto full = askScripted(
        RecipeOut{.seconds = 15, .pace = "fast", .music = "add", .frame = "vertical", .cannotDo = "  a title \n"},
        "a fast 15 second vertical cut with music and a title");
    EXPECT_EQ(full.seconds, 15);
    EXPECT_EQ(full.pace, LocalRecipe::Pace::fast);
    EXPECT_EQ(full.music, LocalRecipe::Music::add);
    EXPECT_EQ(full.frame, LocalRecipe::Frame::vertical);
    EXPECT_EQ(full.cannotDo, "a title");
}

TEST(RecipeRequestTest, InstructionsAroundTheLibraryNames) {
    ScriptedModel model(RecipeOut{});
    LocalBrain::recipe("hello", {item("a.mov"), item("b c.mp4")}, {}, false, false, noTags, model);
    EXPECT_EQ(model.request, "hello");
    // A fixed head of 661 bytes, the names joined by ", " (14 bytes here) and a fixed tail of 139
    // make 814. Any rewording of the instructions moves these numbers.
    EXPECT_EQ(model.instructions.size(), 661u + std::string("a.mov, b c.mp4").size() + 139u);
    EXPECT_EQ(model.instructions.substr(661, 14), "a.mov, b c.mp4");
    EXPECT_TRUE(model.instructions.starts_with("You turn a person's request"));

    const std::string empty = LocalBrain::instructions({});
    EXPECT_EQ(empty.size(), 661u + 139u);
    EXPECT_NE(empty.find("Their media files are: . If they name files"), std::string::npos);
}

TEST(RecipeRequestTest, MediaActionAndShownItems) {
    const auto beach = item("IMG_7001.MOV"), dogs = item("dogs.mov"), photo = item("dog.jpg", MediaKind::image),
               other = item("city.mov");
    const std::vector<MediaAsset> media{beach, dogs, photo, other};
    // The beach item has no tags, so only its name can find it. The times 3 and 1 of dogs.mov are
    // out of order here and come back sorted in moments.
    const LocalBrain::Shows shows = [&](const Uuid& id) -> std::optional<SceneTags> {
        if (id == dogs.id) return SceneTags{{{"dog", 0.9, {3, 1}}}};
        if (id == photo.id) return SceneTags{{{"dog", 0.9, {0}}}};
        if (id == other.id) return SceneTags{{{"car", 0.9, {2}}}};
        return std::nullopt;
    };
    const auto removed = askScripted(RecipeOut{.mediaAction = "remove"}, "take out 7001", media, shows);
    EXPECT_EQ(removed.takeOut, std::set<Uuid>{beach.id});
    EXPECT_EQ(removed.mediaNames, std::vector<std::string>{"IMG_7001.MOV"});

    // Items named come before items only shown; shown ties stay in library order.
    const auto r = askScripted(RecipeOut{}, "only the little dog", media, shows);
    EXPECT_EQ(r.keepOnly, (std::set<Uuid>{dogs.id, photo.id}));
    EXPECT_EQ(r.mediaNames, (std::vector<std::string>{"dog.jpg", "dogs.mov"}));
    EXPECT_EQ(r.shown, (std::vector<Uuid>{dogs.id, photo.id}));
    EXPECT_EQ(r.asked, "little dog");
    ASSERT_EQ(r.moments.size(), 1u);
    EXPECT_EQ(r.moments.at(dogs.id), (std::vector<double>{1, 3}));
    // Fields the router fills stay at their empty values.
    EXPECT_FALSE(r.wholeLibrary);
    EXPECT_EQ(r.title, std::nullopt);

    // No tag or name matches "horse", so asked stays empty as well.
    const auto nothing = askScripted(RecipeOut{}, "make a horse video", media, shows);
    EXPECT_TRUE(nothing.shown.empty());
    EXPECT_EQ(nothing.asked, "");
    EXPECT_TRUE(nothing.moments.empty());
}

}  // namespace
}  // namespace qf
