/*
 * Checks the wording rules that read a title, quoted text, a speed, a shot count or a yes-or-no
 * wish out of a request. Each rule is a LocalBrain function of the request text alone, so the
 * tests are tables of sentences and expected answers that share no state. For the rules that
 * return a value, an empty optional means the request did not ask, which is kept apart from an
 * answer that is blank.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "magic/local/local_brain.h"

namespace qf {
namespace {

// A title asked for without words gives an empty string, while no title at all gives no value.
// Wording such as "without" or "remove" also gives no value, although the word title is there.
TEST(PhraseRulesTest, TitleAsked) {
    struct Case {
        std::string request;
        std::optional<std::string> title;
    };
    const std::vector<Case> cases{
        {"make a fast cut", std::nullopt},
        {"add a title", ""},
        {"put a title saying \"Summer '26\" on it", "Summer '26"},
        {"make it without a title", std::nullopt},
        {"remove the title", std::nullopt},
        {"add a caption \"Hello there\"", "Hello there"},
        {"a \u201cCurly\u201d heading", "Curly"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalBrain::titleAsked(c.request), c.title) << c.request;
}

// Text is trimmed, blank quotes are passed over, and 120 characters is the longest that counts:
// 121 gives no value rather than a shortened text.
TEST(PhraseRulesTest, QuotedWords) {
    struct Case {
        std::string request;
        std::optional<std::string> quoted;
    };
    const std::vector<Case> cases{
        {"call it \"   \" or 'Beach Day'", "Beach Day"},  // blank quotes skipped, next pattern tried
        {"don't add it, it's fine", std::nullopt},       // apostrophes open nothing
        {"name it 'Road trip'.", "Road trip"},
        {"say \u2018Hi\u2019!", "Hi"},
        {"\"" + std::string(121, 'a') + "\"", std::nullopt},
        {"\"" + std::string(120, 'a') + "\"", std::string(120, 'a')},
        {"\"\tTabs trimmed \"", "Tabs trimmed"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalBrain::quotedWords(c.request), c.quoted) << c.request;
}

// Results are held between 0.05 and 100, so 1% becomes 0.05 and 1000x becomes 100. With slow
// motion the number is turned over: 2x means 1 / 2 = 0.5.
TEST(PhraseRulesTest, Speed) {
    struct Case {
        std::string request;
        std::optional<double> speed;
    };
    const std::vector<Case> cases{
        {"play it in real time", 1.0},
        {"make it fast", std::nullopt},
        {"speed it up 2x", 2.0},
        {"3 times faster", 3.0},
        {"50% speed", 0.5},
        {"speed 1%", 0.05},
        {"1000x faster", 100.0},
        {"slow motion please at 2x", 0.5},
        {"Twice As Fast", 2.0},
        {"make it 2x longer", std::nullopt},  // a number, but no speed word
        {"playback at 1.5x", 1.5},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalBrain::speed(c.request), c.speed) << c.request;
}

// The number must belong to the clips, so in the first row 7 is passed over for 10. One clip, 300
// shots and a number too long for an int all give no value.
TEST(PhraseRulesTest, ShotCount) {
    struct Case {
        std::string request;
        std::optional<int> shots;
    };
    const std::vector<Case> cases{
        {"create 7 second montage with at least 10 clips", 10},
        {"twelve quick cuts", 12},
        {"make it 7 seconds", std::nullopt},
        {"5+ clips", 5},
        {"one clip", std::nullopt},
        {"1 clip", std::nullopt},
        {"300 shots", std::nullopt},
        {"often twelve", std::nullopt},
        {"tenth shots", std::nullopt},  // number words are whole words only
        {"99999999999999999999 clips", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalBrain::shotCount(c.request), c.shots) << c.request;
}

TEST(PhraseRulesTest, Predicates) {
    struct Case {
        // A plain function pointer lets one table cover several rules, as they all take the
        // request and return a bool.
        bool (*test)(const std::string&);
        std::string request;
        bool expected;
    };
    // The rows that expect false sit close to the rule: "football" contains "all" inside a word,
    // and "even out" is about colours rather than sound.
    const std::vector<Case> cases{
        {LocalBrain::wantsEvery, "fit all the videos within 10s", true},
        {LocalBrain::wantsEvery, "use every clip", true},
        {LocalBrain::wantsEvery, "all of my clips", true},
        {LocalBrain::wantsEvery, "make it 10 seconds", false},
        {LocalBrain::wantsEvery, "football clips", false},
        {LocalBrain::asksJudgement, "a zoom here?", true},
        {LocalBrain::asksJudgement, "add music if it fits", true},
        {LocalBrain::asksJudgement, "add music", false},
        {LocalBrain::wantsLevels, "make the audio the same level", true},
        {LocalBrain::wantsLevels, "even out the colours", false},
        {LocalBrain::wantsLevels, "make it louder", false},
        {LocalBrain::isGeneral, "fix the colour", true},
        {LocalBrain::isGeneral, "add a title", false},
        {LocalBrain::wantsSoundEffects, "add a WHOOSH", true},
        {LocalBrain::wantsSoundEffects, "add sound", false},
        {LocalBrain::wantsLibrary, "start over", true},
        {LocalBrain::wantsLibrary, "make it shorter", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.test(c.request), c.expected) << c.request;
}

TEST(PhraseRulesTest, NotThingsHoldsTheListedWords) {
    const auto& words = LocalBrain::notThings();
    // Pins the size of the list, so adding or dropping a word means changing this number too.
    EXPECT_EQ(words.size(), 64u);
    EXPECT_TRUE(words.contains("little"));
    EXPECT_FALSE(words.contains("dog"));
}

}  // namespace
}  // namespace qf
