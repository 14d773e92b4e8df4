/*
 * Pins down how a set of scene tags answers a search word, takes in new keywords, ranks its names
 * and survives a trip through JSON. The sets are built in memory, without pictures or files, and
 * are largely run against tables of inputs and expected answers. A search word is prepared first,
 * then compared with a tag's name, its aliases and its stem. Adding and ranking work on the
 * confidences and times that the same tags carry.
 */
#include <gtest/gtest.h>

#include "analysis/scene_tags.h"

namespace qf {
namespace {

// Confidence and time are the same for each tag, since the searches here are judged by names
// alone.
SceneTags tagged(std::initializer_list<const char*> names) {
    SceneTags t;
    for (const char* n : names) t.tags.push_back({n, 0.9, {0}});
    return t;
}

struct SearchCase {
    const char* tag;
    const char* word;
    // True while the word is still being entered, which lets it match as the beginning of a name
    // or alias.
    bool typing;
    bool found;
};

// Rows that differ in one respect mark the two sides of a rule: "danc" finds dancing while typing
// and not otherwise, and "bus" does not find "bu" because three letters are too few to drop an "s"
// from.
TEST(SceneTagsSearch, WordRules) {
    const SearchCase cases[] = {
        {"dog", "Dogs", false, true},            // lower-cased, plural dropped
        {"glass", "glass", false, true},          // "ss" is no plural
        {"glas", "glass", false, false},
        {"bus", "bus", false, true},              // too short to lose its "s"
        {"bu", "bus", false, false},
        {"dog", "a", false, false},               // too short after preparing
        {"dog", "", true, false},
        {"automobile", "cars", false, true},      // alias "car"
        {"portal", "doors", false, true},
        {"water body", "lakes", false, true},
        {"water body", "water", false, true},     // a word of the name
        {"sunset sunrise", "golden hour", false, true},
        {"dog", "pup", true, true},               // prefix of the alias "puppy" while typing
        {"dog", "pup", false, false},
        {"surfing", "surfer", false, true},       // same stem "surf"
        {"painting", "painter", false, false},    // "paint" against "pain"
        {"hiking", "hiked", false, false},
        {"dancing", "danc", false, false},        // 4-letter words never match by stem
        {"dancing", "danc", true, true},
        {"Dog", "dog", false, false},             // candidates are not lower-cased
        {"dancing", "dancers", false, true},
        {"horses", "horse", false, true},         // the candidate's plural is dropped too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " / " + c.word);
        EXPECT_EQ(tagged({c.tag}).shows(c.word, c.typing), c.found);
    }
}

TEST(SceneTagsSearch, StemsAndSameStem) {
    // The four forms of dance meet at "danc". Painting and painter end apart, at "paint" and
    // "pain", and so do not find each other. Hiking stays whole, where cutting "ing" would leave
    // just three letters.
    const std::pair<const char*, const char*> stems[] = {
        {"dancing", "danc"}, {"dancer", "danc"}, {"dancers", "danc"}, {"dance", "danc"},  //
        {"surfing", "surf"}, {"surfer", "surf"}, {"painting", "paint"}, {"painter", "pain"},
        {"boxes", "boxe"},   {"hiking", "hiking"},
    };
    for (const auto& [word, stem] : stems) EXPECT_EQ(SceneTags::stem(word), stem) << word;
    EXPECT_TRUE(SceneTags::sameStem("dancer", "dance"));
    EXPECT_FALSE(SceneTags::sameStem("danc", "dance"));  // under five characters
}

// Vehicle and automobile both answer to "car" and come back in the order of the set. "pup" finds
// nothing although puppy is there, because matching has no typing mode.
TEST(SceneTagsSearch, MatchingKeepsOrderAndNeverUsesPrefixes) {
    SceneTags t = tagged({"vehicle", "dog", "automobile", "puppy"});
    auto found = t.matching("car");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "vehicle");
    EXPECT_EQ(found[1].name, "automobile");
    EXPECT_TRUE(t.matching("pup").empty());
    EXPECT_TRUE(t.matching("x").empty());
}

TEST(SceneTagsSearch, AliasTableIsWhole) {
    // The size and the order of words inside an entry are compared exactly, so an edit to the
    // table may have to be repeated here. A missing key makes at() throw, which fails the test.
    const auto& a = SceneTags::aliases();
    EXPECT_EQ(a.size(), 125u);
    EXPECT_EQ(a.at("people"), (std::vector<std::string>{"person", "man", "woman", "guy", "girl", "friends", "crowd"}));
    EXPECT_EQ(a.at("helicopter"), std::vector<std::string>{"vehicle"});
}

TEST(SceneTagsMerge, AddAndTop) {
    SceneTags t;
    // Boat named twice in one frame counts once, and the second frame adds its time to the same
    // tag. A new word enters at 0.6.
    t.add({{1.5, {"boat", "boat"}}, {4.0, {"boat"}}});
    ASSERT_EQ(t.tags.size(), 1u);
    EXPECT_EQ(t.tags[0], (SceneTags::Tag{"boat", 0.6, {1.5, 4.0}}));
    // Adding a time that is already held must change nothing, so the same words can be merged
    // again without growing the set.
    SceneTags before = t;
    t.add({{1.5, {"boat"}}});
    EXPECT_EQ(t, before);

    // A known name keeps its confidence; new ones follow in order.
    SceneTags c;
    c.tags = {{"sky", 0.9, {0}}, {"beach", 0.6, {0}}, {"sand", 0.9, {0}}};
    c.add({{0, {"sky", "red car"}}});
    EXPECT_EQ(c.tags[0], (SceneTags::Tag{"sky", 0.9, {0}}));
    EXPECT_EQ(c.tags[3], (SceneTags::Tag{"red car", 0.6, {0}}));
    // Sky and sand tie at 0.9 and keep their order, passing over beach at 0.6, which stands
    // between them. Asking for more names than there are gives all four.
    EXPECT_EQ(c.top(2), (std::vector<std::string>{"sky", "sand"}));
    EXPECT_EQ(c.top(9).size(), 4u);
}

TEST(SceneTagsCoding, ReadsWholeOrNothing) {
    SceneTags t;
    t.tags = {{"sky", 0.87, {0.5, 2.25}}};
    const std::string text = t.toJsonText();
    EXPECT_EQ(text.find(' '), std::string::npos);  // compact
    EXPECT_EQ(SceneTags::fromJsonText(text), t);

    // Unknown keys are ignored, but one bad tag rejects the whole text: in the second row sky is
    // complete and is still not returned, because sea lacks its times.
    const struct {
        const char* text;
        bool reads;
    } cases[] = {
        {R"({"tags":[{"name":"sky","confidence":0.5,"times":[1],"extra":true}],"more":1})", true},
        {R"({"tags":[{"name":"sky","confidence":0.5,"times":[1]},{"name":"sea","confidence":0.5}]})", false},
        {R"({"tags":[{"name":"sky","confidence":"high","times":[1]}]})", false},
        {R"({"tags":{}})", false},
        {R"({})", false},
        {"not json", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SceneTags::fromJsonText(c.text).has_value(), c.reads) << c.text;
}

}  // namespace
}  // namespace qf
