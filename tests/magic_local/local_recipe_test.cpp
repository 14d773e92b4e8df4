/*
 * Checks what a LocalRecipe says about itself: whether it plans any change, whether it only
 * touches levels, whether it is tied to particular media, and how its summary reads. Tests start
 * from a default recipe, set fields directly and query the result, so no request text is parsed
 * here. Recipes are built afresh for separate cases, and no state passes from one test to the
 * next.
 */
#include <gtest/gtest.h>

#include "magic/local/local_recipe.h"

namespace qf {
namespace {

TEST(LocalRecipeTest, EmptyRecipeIsPlainAndAsksForNothing) {
    LocalRecipe r;
    EXPECT_EQ(r, LocalRecipe::plain);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_FALSE(r.onlyLevels());
    EXPECT_FALSE(r.isFocused());
    EXPECT_EQ(r.summary(), "");
}

// These three fields count in equality but not in isEmpty(), so an empty recipe can still differ
// from plain and the two checks are not interchangeable.
TEST(LocalRecipeTest, NotesThatPlanNothingLeaveItEmpty) {
    LocalRecipe r;
    r.cannotDo = "a title";
    r.shown = {Uuid::random()};
    r.askedJudgement = true;
    EXPECT_TRUE(r.isEmpty());
    EXPECT_NE(r, LocalRecipe::plain);
}

TEST(LocalRecipeTest, EachPlanningFieldMakesItNonEmpty) {
    // The lambdas capture nothing, which lets them convert to plain function pointers. An empty
    // title still counts as planned, so isEmpty() must look at whether a title was set, not at its
    // text. A new planning field is covered only once a setter is added here.
    std::vector<void (*)(LocalRecipe&)> setters{
        [](LocalRecipe& r) { r.seconds = 10; },        [](LocalRecipe& r) { r.pace = LocalRecipe::Pace::calm; },
        [](LocalRecipe& r) { r.look = "Mono"; },        [](LocalRecipe& r) { r.music = LocalRecipe::Music::add; },
        [](LocalRecipe& r) { r.frame = LocalRecipe::Frame::square; },
        [](LocalRecipe& r) { r.keepOnly = {Uuid::random()}; }, [](LocalRecipe& r) { r.takeOut = {Uuid::random()}; },
        [](LocalRecipe& r) { r.speed = 2; },            [](LocalRecipe& r) { r.soundEffects = true; },
        [](LocalRecipe& r) { r.levelAudio = true; },    [](LocalRecipe& r) { r.title = ""; },
        [](LocalRecipe& r) { r.wholeLibrary = true; },  [](LocalRecipe& r) { r.shots = 3; }};
    for (std::size_t i = 0; i < setters.size(); ++i) {
        LocalRecipe r;
        setters[i](r);
        // The index counts from zero and is the only clue to which setter failed.
        EXPECT_FALSE(r.isEmpty()) << "setter " << i;
    }
}

TEST(LocalRecipeTest, OnlyLevelsIgnoresLookButNotSpeed) {
    LocalRecipe r;
    r.levelAudio = true;
    r.look = "Mono";
    EXPECT_TRUE(r.onlyLevels());
    r.speed = 2;
    EXPECT_FALSE(r.onlyLevels());
}

TEST(LocalRecipeTest, FocusedByNamedMediaOrOnlyAsked) {
    LocalRecipe r;
    r.onlyAsked = true;
    EXPECT_TRUE(r.isFocused());
    LocalRecipe named;
    named.takeOut = {Uuid::random()};
    EXPECT_TRUE(named.isFocused());
}

// Names in the text come from mediaNames, since the id in keepOnly is random.
TEST(LocalRecipeTest, SummaryListsNotesInOrder) {
    LocalRecipe r;
    r.seconds = 45;
    r.pace = LocalRecipe::Pace::fast;
    r.look = "none";
    r.music = LocalRecipe::Music::off;
    r.frame = LocalRecipe::Frame::vertical;
    r.speed = 0.5;
    r.shots = 6;
    r.soundEffects = true;
    r.levelAudio = true;
    r.keepOnly = {Uuid::random()};
    r.mediaNames = {"beach.mov", "kids.mov"};
    EXPECT_EQ(r.summary(),
              "45s, fast, no look, no music, vertical, speed \u00d70.5, 6+ shots, sound effects, audio levelled, "
              "only beach.mov, kids.mov");
}

TEST(LocalRecipeTest, SummaryNoteDetails) {
    struct Case {
        LocalRecipe recipe;
        std::string summary;
    };
    auto with = [](auto set) {
        LocalRecipe r;
        set(r);
        return r;
    };
    // Seconds are cut, not rounded: 29.9 gives "29s". Only lower-case "none" means no look; "None"
    // passes through as a look's name. Speed keeps six significant digits and drops trailing
    // zeros. With takeOut the word "out" follows the names, while "only" comes before them for
    // keepOnly.
    std::vector<Case> cases{
        {with([](LocalRecipe& r) { r.seconds = 29.9; }), "29s"},
        {with([](LocalRecipe& r) { r.look = "Warm film"; }), "Warm film"},
        {with([](LocalRecipe& r) { r.look = "None"; }), "None"},
        {with([](LocalRecipe& r) { r.speed = 2; }), "speed \u00d72"},
        {with([](LocalRecipe& r) { r.speed = 1.0 / 3; }), "speed \u00d70.333333"},
        {with([](LocalRecipe& r) { r.speed = 100; }), "speed \u00d7100"},
        {with([](LocalRecipe& r) { r.music = LocalRecipe::Music::add; }), "music added"},
        {with([](LocalRecipe& r) {
             r.takeOut = {Uuid::random()};
             r.mediaNames = {"a.mov", "b.mov"};
         }),
         "a.mov, b.mov out"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.recipe.summary(), c.summary);
}

// Matching is case-sensitive, and unknown text gives nullopt, not a default value.
TEST(LocalRecipeTest, EnumerationsReadOnlyTheirExactRawText) {
    EXPECT_EQ(LocalRecipe::frameFromRaw("vertical"), LocalRecipe::Frame::vertical);
    EXPECT_EQ(LocalRecipe::frameFromRaw("Vertical"), std::nullopt);
    EXPECT_EQ(LocalRecipe::frameFromRaw("Square"), std::nullopt);
    EXPECT_EQ(LocalRecipe::paceFromRaw("calm"), LocalRecipe::Pace::calm);
    EXPECT_EQ(LocalRecipe::musicFromRaw("add"), LocalRecipe::Music::add);
    EXPECT_EQ(LocalRecipe::musicFromRaw("loud"), std::nullopt);
    EXPECT_EQ(LocalRecipe::rawValue(LocalRecipe::Frame::horizontal), "horizontal");
}

}  // namespace
}  // namespace qf
