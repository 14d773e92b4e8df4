// Caption layout: mapping words onto clips, fixes, sentences, phrase breaks
// and block timing.

#include <gtest/gtest.h>

#include "model/caption_targets.h"
#include "model/project.h"
#include "render/composition/caption_layout.h"

namespace qf {
namespace {

using Words = std::vector<Transcript::Word>;
using BWords = std::vector<CaptionBlock::Word>;

class CaptionLayoutTest : public ::testing::Test {
protected:
    CaptionLayoutTest() {
        asset.path = "/media/talk.wav";
        asset.kind = MediaKind::audio;
    }
    Clip clip(double start, double duration, double sourceStart = 0, double speed = 1) {
        return Clip{.trackID = project.audioTracks[0].id, .kind = ClipKind::audio, .assetID = asset.id, .start = start,
                    .duration = duration, .sourceStart = sourceStart, .speed = speed, .captioned = true};
    }
    std::vector<CaptionBlock> layout(const Clip& c, const Words& words, const std::vector<CaptionFix>& fixes = {}) {
        return CaptionLayout::blocks(c, asset, words, fixes);
    }
    static std::vector<std::string> texts(const std::vector<CaptionBlock>& blocks) {
        std::vector<std::string> out;
        for (const auto& b : blocks) out.push_back(b.text());
        return out;
    }

    Project project;
    MediaAsset asset;
};

// A caption word standing for the transcript word at `source`.
CaptionBlock::Word word(const std::string& text, double start, double end, double source) {
    return {.start = start, .end = end, .text = text, .source = source, .covers = {source}};
}

std::vector<std::size_t> sizes(const std::vector<BWords>& phrases) {
    std::vector<std::size_t> out;
    for (const auto& p : phrases) out.push_back(p.size());
    return out;
}

TEST_F(CaptionLayoutTest, WordsMapThroughTrimAndSpeedAndBelongWhereTheirMiddleIs) {
    const Words words = {{0.5, 1.0, "one."}, {1.8, 2.4, "two."}};
    const auto first = layout(clip(0, 2, 0), words);
    const auto second = layout(clip(2, 2, 2), words);
    EXPECT_EQ(texts(first), (std::vector<std::string>{"one."}));
    ASSERT_EQ(texts(second), (std::vector<std::string>{"two."}));
    EXPECT_DOUBLE_EQ(second[0].words[0].start, 2.0);  // cut to the clip's start
    EXPECT_DOUBLE_EQ(second[0].words[0].end, 2.4);
    EXPECT_DOUBLE_EQ(second[0].words[0].source, 1.8);

    // Twice as fast: 4 s of source after the clip's source start is 2 s in.
    const auto fast = layout(clip(10, 5, 3, 2), {{7.0, 7.5, "fast"}});
    ASSERT_EQ(fast.size(), 1u);
    EXPECT_DOUBLE_EQ(fast[0].words[0].start, 12.0);
    EXPECT_DOUBLE_EQ(fast[0].words[0].end, 12.25);
}

TEST_F(CaptionLayoutTest, FixesReplaceRemoveAndFoldWords) {
    const Words words = {{1.0, 1.2, "a"}, {1.3, 1.5, "b"}, {1.6, 1.8, "c"}, {2.0, 2.2, "d"}};
    const Clip c = clip(0, 10);
    using F = CaptionFix;

    // A merged first word has nothing to fold into; a run after a kept word
    // widens that word.
    auto folded = layout(c, words, {F{1.0, "", true}, F{1.3004, "B", {}}, F{1.6, "", true}, F{2.0, "", true}});
    ASSERT_EQ(folded.size(), 1u);
    ASSERT_EQ(folded[0].words.size(), 1u);
    EXPECT_EQ(folded[0].words[0].text, "B");
    EXPECT_DOUBLE_EQ(folded[0].words[0].end, 2.2);
    EXPECT_EQ(folded[0].words[0].covers, (std::vector<double>{1.3, 1.6, 2.0}));
    EXPECT_EQ(folded[0].covered(), (std::vector<double>{1.3, 1.6, 2.0}));

    // Right after a dropped word a merged one is dropped too.
    auto dropped = layout(c, words, {F{1.3, " \t", {}}, F{1.6, "", true}});
    EXPECT_EQ(texts(dropped), (std::vector<std::string>{"a", "d"}));

    // Empty fixes on every covered word remove the block.
    EXPECT_TRUE(layout(c, words, {F{1.0, "", {}}, F{1.3, "", {}}, F{1.6, "", {}}, F{2.0, "", {}}}).empty());
    // A fix 0.6 ms away belongs to another word.
    EXPECT_EQ(texts(layout(c, words, {F{1.0006, "", {}}})), (std::vector<std::string>{"a b c d"}));
}

TEST_F(CaptionLayoutTest, AFixOfSeveralWordsSharesTheTimeByLength) {
    const auto blocks = layout(clip(0, 10), {{1.0, 2.0, "x"}}, {CaptionFix{1.0, "a bc", {}}});
    ASSERT_EQ(blocks.size(), 1u);
    const auto& w = blocks[0].words;
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(w[0].end - w[0].start, 0.4, 1e-12);
    EXPECT_NEAR(w[1].start, 1.4, 1e-12);
    EXPECT_NEAR(w[1].end, 2.0, 1e-12);
    EXPECT_EQ(w[0].source, 1.0);
    EXPECT_EQ(w[1].source, 1.0);
    EXPECT_EQ(blocks[0].id(), blocks[0].clipID.toString() + "@1000");
}

TEST_F(CaptionLayoutTest, SentencesBreakAtAHalfSecondPauseOrFinalPunctuation) {
    const Clip c = clip(0, 20);
    EXPECT_EQ(texts(layout(c, {{1.0, 1.25, "so"}, {1.75, 1.9, "then"}})), (std::vector<std::string>{"so", "then"}));
    EXPECT_EQ(texts(layout(c, {{1.0, 1.25, "so"}, {1.74, 1.9, "then"}})), (std::vector<std::string>{"so then"}));
    EXPECT_EQ(texts(layout(c, {{1.0, 1.2, "so!"}, {1.3, 1.5, "then"}})), (std::vector<std::string>{"so!", "then"}));
}

TEST_F(CaptionLayoutTest, PhrasesAimAtCharactersAndSeconds) {
    // Ten words, 60 characters in 2 s: three phrases. The first break ties
    // between words 2 and 3 (both 3 characters from 20): the earlier wins.
    BWords sixty;
    for (int i = 0; i < 10; ++i) sixty.push_back(word(i == 9 ? "ffffff" : "fffff", i * 0.2, i * 0.2 + 0.2, i));
    EXPECT_EQ(sizes(CaptionLayout::phrases(sixty)), (std::vector<std::size_t>{3, 4, 3}));

    // Ten characters over 10 s in four words: one word a phrase.
    BWords slow = {word("ab", 0, 1, 0), word("cd", 3, 4, 1), word("ef", 6, 7, 2), word("g", 9, 10, 3)};
    EXPECT_EQ(sizes(CaptionLayout::phrases(slow)), (std::vector<std::size_t>{1, 1, 1, 1}));

    EXPECT_TRUE(CaptionLayout::phrases({}).empty());
    EXPECT_EQ(sizes(CaptionLayout::phrases({word("short", 0, 2.5, 0)})), (std::vector<std::size_t>{1}));
}

TEST_F(CaptionLayoutTest, ACommaPullsTheBreakAndPiecesOfOneWordStayTogether) {
    // Break after the comma (cost 4 − 6) beats the nearer break (cost 1).
    BWords comma = {word("aaaaaaaaa,", 0, 0.3, 0), word("bbbb", 0.3, 0.6, 1), word("cccccccccccc", 0.6, 0.9, 2)};
    EXPECT_EQ(sizes(CaptionLayout::phrases(comma)), (std::vector<std::size_t>{1, 2}));
    comma[0].text = "aaaaaaaaaa";
    EXPECT_EQ(sizes(CaptionLayout::phrases(comma)), (std::vector<std::size_t>{2, 1}));

    // The nearest break would split one caption word's pieces.
    BWords pieces = {word("aaaaaaaaaaaa", 0, 0.3, 5), word("bbbbbbbbbbbb", 0.3, 0.6, 5), word("cc", 0.6, 0.9, 6)};
    EXPECT_EQ(sizes(CaptionLayout::phrases(pieces)), (std::vector<std::size_t>{2, 1}));
    pieces.pop_back();
    pieces[1].text = "bbbbbbbbbbbbbbbbbbbbbbbb";  // two phrases wanted, no break allowed
    EXPECT_EQ(sizes(CaptionLayout::phrases(pieces)), (std::vector<std::size_t>{2}));
}

TEST_F(CaptionLayoutTest, BlocksShowLongEnoughWithoutRunningIntoTheNext) {
    struct Case {
        const char* name;
        double nextWord;  // source start of the next phrase, or < 0 for none
        double clipLength;
        double wantEnd;
    };
    const std::vector<Case> cases = {
        {"at least 0.6 s", 3.0, 10, 1.6},
        {"up to the next phrase", 1.3, 10, 1.3},
        {"up to the clip's end", -1, 1.4, 1.4},
        {"0.25 s after a long word", -1, 10, 2.25},
    };
    for (const auto& c : cases) {
        Words words = {{1.0, std::string(c.name).starts_with("0.25") ? 2.0 : 1.2, "hi."}};
        if (c.nextWord >= 0) words.push_back({c.nextWord, c.nextWord + 0.2, "next"});
        const auto blocks = layout(clip(0, c.clipLength), words);
        ASSERT_FALSE(blocks.empty()) << c.name;
        EXPECT_DOUBLE_EQ(blocks[0].start, 1.0) << c.name;
        EXPECT_DOUBLE_EQ(blocks[0].end, c.wantEnd) << c.name;
    }
}

TEST_F(CaptionLayoutTest, TheProjectLayoutSortsClipsAndCutsOverlaps) {
    const Words words = {{1.0, 1.2, "first."}, {5.0, 5.2, "second."}};
    Clip a = clip(0, 3, 0);
    Clip b = clip(0.6, 2, 5);  // its word lands at 0.6 on the timeline
    b.trackID = project.audioTracks[1].id;
    Clip unmarked = clip(4, 2, 0);
    unmarked.captioned.reset();
    project.assets = std::vector<MediaAsset>{asset};
    project.clips = std::vector<Clip>{a, b, unmarked};
    project.captions = CaptionTrack{};
    project.captionFixes = json::UuidMap<std::vector<CaptionFix>>{{asset.id, {CaptionFix{5.0, "Second!", {}}}}};

    int asked = 0;
    auto lookup = [&](const MediaAsset& m) -> std::optional<Transcript> {
        ++asked;
        if (m.id != asset.id) return std::nullopt;
        return Transcript{words, "en_US"};
    };
    auto blocks = CaptionLayout::blocks(project, lookup);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].clipID, b.id);
    EXPECT_EQ(blocks[0].text(), "Second!");
    EXPECT_DOUBLE_EQ(blocks[0].start, 0.6);
    EXPECT_DOUBLE_EQ(blocks[0].end, 1.0);  // cut at the next block's start
    EXPECT_EQ(blocks[1].clipID, a.id);
    EXPECT_DOUBLE_EQ(blocks[1].end, 1.6);
    EXPECT_NE(blocks[0].id(), blocks[1].id());

    // A later block starting sooner than 0.05 s after an earlier one.
    project.clips.at(1).start = 0.99;
    project.clips.at(1).sourceStart = 5.01;  // word midpoint 5.1 stays inside
    blocks = CaptionLayout::blocks(project, lookup);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].clipID, b.id);
    EXPECT_DOUBLE_EQ(blocks[0].start, 0.99);
    EXPECT_DOUBLE_EQ(blocks[0].end, 1.04);

    // No captions track, no transcript, or an asset gone: no blocks.
    Project none = project;
    none.captions.reset();
    EXPECT_TRUE(CaptionLayout::blocks(none, lookup).empty());
    EXPECT_TRUE(CaptionLayout::blocks(project, [](const MediaAsset&) { return std::optional<Transcript>(); }).empty());
    none = project;
    none.assets = std::vector<MediaAsset>{};
    EXPECT_TRUE(CaptionLayout::blocks(none, lookup).empty());
}

TEST(CaptionBlockId, TruncatesTheFirstWordsFileTimeToMilliseconds) {
    CaptionBlock b;
    EXPECT_EQ(b.id(), b.clipID.toString() + "@0");
    b.words = {{.start = 0, .end = 1, .text = "x", .source = 12.3456, .covers = {12.3456}}};
    EXPECT_EQ(b.id(), b.clipID.toString() + "@12345");
}

}  // namespace
}  // namespace qf
