// The transcript record's searches and its cache-file form.

#include <gtest/gtest.h>

#include "model/transcript.h"

namespace qf {
namespace {

using Strings = std::vector<std::string>;

// One word a second, each 0.8 s long, from the texts given.
Transcript spoken(const Strings& texts) {
    Transcript t{.words = {}, .language = "en_US"};
    // Word i runs from i to i + 0.8, which leaves a pause of 0.2 s before the next. The ends 3.8
    // and 2.8 expected further down are those of the fourth and third words.
    for (std::size_t i = 0; i < texts.size(); ++i)
        t.words.push_back({static_cast<double>(i), static_cast<double>(i) + 0.8, texts[i]});
    return t;
}

TEST(TranscriptTokens, SplitLowerCaseAndKeepApostrophes) {
    // The straight apostrophe stays inside a token, while the typographic U+2019 splits one. Text
    // made only of punctuation gives no tokens, a case the searches must handle.
    const std::vector<std::pair<std::string, Strings>> cases = {
        {"Don't stop!", {"don't", "stop"}},
        {"rock\u2019n\u2019roll", {"rock", "n", "roll"}},
        {"well-known", {"well", "known"}},
        {"4K", {"4k"}},
        {"?! \u2014 ...", {}},
        {"", {}},
        {"CAF\u00C9 Cafe\u0301", {"caf\u00e9", "caf\u00e9"}},  // composed and decomposed agree
        {"\u00DCber  ma\u00DFe", {"\u00fcber", "ma\u00dfe"}},
        {"\u041F\u0420\u0418\u0412\u0415\u0422 world", {"\u043f\u0440\u0438\u0432\u0435\u0442", "world"}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(Transcript::tokens(text), want) << text;
}

// Composition is applied where a composed letter exists, so a with U+0301 becomes one code point,
// while q with U+0303 stays as two within the same token.
TEST(TranscriptTokens, MarksStayWithTheLetterTheyBelongTo) {
    // A letter with marks that have no composed form is still one letter:
    // the word is not cut at its vowel signs or accents.
    const std::vector<std::pair<std::string, Strings>> cases = {
        // Hindi, vowel signs and a virama
        {"\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e",
         {"\u0928\u092e\u0938\u094d\u0924\u0947", "\u0926\u0941\u0928\u093f\u092f\u093e"}},
        // Thai, vowel and tone marks
        {"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22\u0e01\u0e47", {"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22\u0e01\u0e47"}},
        // accents that have no composed letter
        {"Q\u0303uick ta\u0331ke", {"q\u0303uick", "ta\u0331ke"}},
        // a mark on nothing is not a letter
        {"\u0301alone", {"alone"}},
        {"don't, ca\u0301fe", {"don't", "c\u00e1fe"}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(Transcript::tokens(text), want) << text;
}

TEST(TranscriptText, JoinsWordsWithOneSpace) {
    // The text keeps capitals and punctuation as spoken; lower-casing belongs to tokens().
    EXPECT_EQ(spoken({"Hello", "world."}).text(), "Hello world.");
    EXPECT_EQ(Transcript{}.text(), "");
}

TEST(TranscriptSentences, EndAtPunctuationOrAPauseOfTheGap) {
    using S = Transcript::Sentence;
    struct Case {
        const char* name;
        std::vector<Transcript::Word> words;
        double gap;
        std::vector<S> want;
    };
    // From 1 to 1.5 the pause is 0.5 s: a gap of 0.5 splits there, one of 0.6 joins. The
    // punctuation cases use a gap of 5, so no pause in them can cause a split.
    const std::vector<Case> cases = {
        {"empty", {}, 0.5, {}},
        {"a pause equal to the gap separates", {{0, 1, "so"}, {1.5, 2, "then"}}, 0.5, {{0, 1, "so"}, {1.5, 2, "then"}}},
        {"a shorter pause joins", {{0, 1, "so"}, {1.5, 2, "then"}}, 0.6, {{0, 2, "so then"}}},
        {"a question closes without a pause", {{0, 1, "why?"}, {1, 2, "because"}}, 5, {{0, 1, "why?"}, {1, 2, "because"}}},
        {"a full stop inside quotes does not close",
         {{0, 1, "\"done.\""}, {1, 2, "she"}, {2, 3, "said!"}, {3, 4, "Yes"}},
         5,
         {{0, 3, "\"done.\" she said!"}, {3, 4, "Yes"}}},
    };
    for (const auto& c : cases) {
        const Transcript t{.words = c.words, .language = "en_US"};
        EXPECT_EQ(t.sentences(c.gap), c.want) << c.name;
    }
}

TEST(TranscriptSpeech, SpansJoinCloseWordsAndNeverShrink) {
    using S = Transcript::Span;
    // The third word starts before the second, so starts are not in order. With a gap of 0.5, "b"
    // opens a new span, since its pause equals the gap. "c" then joins that span, which keeps its
    // start of 1.5 and its end of 2, and "d" follows 1 s later as a span of its own.
    const Transcript t{.words = {{0, 1, "a"}, {1.5, 2, "b"}, {0.5, 1.2, "c"}, {3, 4, "d"}}, .language = ""};
    EXPECT_EQ(t.speech(0.5), (std::vector<S>{{0, 1}, {1.5, 2}, {3, 4}}));
    // The overlapping "c" extends the span but its earlier end never pulls it back.
    EXPECT_EQ(t.speech(0.6), (std::vector<S>{{0, 2}, {3, 4}}));
    EXPECT_EQ(t.speech(2), (std::vector<S>{{0, 4}}));
    EXPECT_TRUE(Transcript{}.speech(1).empty());
}

TEST(TranscriptOccurrences, EveryOverlappingMatchWithItsContext) {
    const auto ten = spoken({"w0", "w1", "Quick", "brown", "w4", "w5", "w6", "w7", "w8", "w9"});
    const auto found = ten.occurrences("QUICK brown");
    ASSERT_EQ(found.size(), 1u);
    // The match covers words 2 and 3, so it runs from 2 to 3.8. Its context stops five words after
    // the match, and unlike a snippet it does not mark that w9 is left out.
    EXPECT_EQ(found[0], (Transcript::Occurrence{2, 3.8, "w0 w1 Quick brown w4 w5 w6 w7 w8"}));

    // Two matches in three words share the middle one, so the search must move on by one word
    // after a hit, not by the length of the phrase. Case and punctuation do not matter.
    const auto noes = spoken({"no,", "No", "no."});
    const auto twice = noes.occurrences("no no");
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0].start, 0);
    EXPECT_EQ(twice[1].start, 1);
    EXPECT_EQ(twice[1].end, 2.8);

    // Phrases without tokens, longer than the transcript or in the wrong order find nothing.
    const std::vector<std::string> none = {"", "?!", "-", "no no no no", "brown quick"};
    for (const auto& phrase : none) EXPECT_TRUE(noes.occurrences(phrase).empty() && ten.occurrences(phrase).empty()) << phrase;
    // Only a word's first token is its key.
    EXPECT_TRUE(spoken({"a", "well-known", "fact"}).occurrences("well known").empty());
    // "well-known" is keyed by "well" alone, so the next word to match is "fact".
    EXPECT_EQ(spoken({"a", "well-known", "fact"}).occurrences("well fact").size(), 1u);
}

// The query's tokens must follow one another in the text. This differs from occurrences(), which
// compares one key per word: "well known" is found here but not there.
TEST(TranscriptSays, WholeTextTokensWithAPrefixOnlyOnTheLastWhileTyping) {
    const auto hello = spoken({"Hello", "World"});
    struct Case {
        std::string query;
        bool typing;
        bool want;
    };
    // While typing, "wor" matches the start of "world", but "orld" does not, and "hel" fails
    // because it is not the last token.
    const std::vector<Case> cases = {
        {"hello world", false, true}, {"HELLO", false, true},      {"hello wor", true, true},
        {"hello wor", false, false},  {"hel world", true, false},  {"world hello", true, false},
        {"?!", true, false},          {"", false, false},          {"hello world again", true, false},
        {"wor", true, true},          {"orld", true, false},
    };
    for (const auto& c : cases) EXPECT_EQ(hello.says(c.query, c.typing), c.want) << c.query << " typing " << c.typing;
    // The whole text is tokenised, so the pieces of one word count.
    EXPECT_TRUE(spoken({"a", "well-known", "fact"}).says("well known", false));
    EXPECT_FALSE(Transcript{}.says("anything", true));
}

TEST(TranscriptSnippet, ShowsThreeBeforeFourAfterAndMarksWhatIsLeftOut) {
    const auto words = spoken({"w0", "w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"});
    using S = Transcript::Snippet;
    struct Case {
        std::string query;
        bool typing;
        std::optional<S> want;
    };
    // The ellipsis appears only where words are really left out. For "w3" the three words before
    // reach the beginning, so none is shown there, while w8 and w9 are cut after it. A bare "w"
    // while typing matches every word, and the first match wins.
    const std::vector<Case> cases = {
        {"w3", false, S{"w0 w1 w2", "w3", "w4 w5 w6 w7\u2026"}},
        {"w4", false, S{"\u2026w1 w2 w3", "w4", "w5 w6 w7 w8\u2026"}},
        {"w4 w5", false, S{"\u2026w1 w2 w3", "w4 w5", "w6 w7 w8 w9"}},  // ends four words before the end
        {"w0", false, S{"", "w0", "w1 w2 w3 w4\u2026"}},
        {"w8 w", true, S{"\u2026w5 w6 w7", "w8 w9", ""}},
        {"w8 w", false, std::nullopt},
        {"w", true, S{"", "w0", "w1 w2 w3 w4\u2026"}},
        {"?!", true, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(words.snippet(c.query, c.typing), c.want) << c.query;
    // A query with more tokens than the transcript has words gives no snippet.
    EXPECT_FALSE(spoken({"one"}).snippet("one two", false));
    EXPECT_FALSE(Transcript{}.snippet("one", true));
}

TEST(TranscriptCoding, RoundTripsAndRefusesIncompleteDocuments) {
    // These times have no short exact decimal form and the text contains quotes, so equality after
    // decoding tests number precision and escaping together.
    Transcript t{.words = {{0.1, 0.30000000000000004, "caf\u00e9 \"x\""}, {1.0 / 3, 2, "two"}}, .language = "en_US"};
    const std::string bytes = t.encoded();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. It fixes the key order and the absence of spaces in the written form.
    EXPECT_EQ(bytes.rfind("{\"words\":[{\"start\":0.1,\"end\":0.30000000000000004,\"text\":", 0), 0u) << bytes;
    EXPECT_EQ(Transcript::decoded(bytes), t);
    // Reading is more lenient than writing: keys may come in another order, and unknown ones are
    // ignored.
    EXPECT_EQ(Transcript::decoded(R"({"language":"","extra":1,"words":[]})"), (Transcript{{}, ""}));

    const std::vector<std::string> bad = {
        R"({"words":[]})",
        R"({"words":[{"start":"0","end":1,"text":"a"}],"language":"en"})",
        R"({"words":[{"start":0,"text":"a"}],"language":"en"})",
        R"({"words":{},"language":"en"})",
        "not json",
        "",
    };
    // Broken syntax must surface as the same CodingError as a missing or mistyped field, so a
    // caller has one exception type to catch.
    for (const auto& b : bad) EXPECT_THROW(Transcript::decoded(b), json::CodingError) << b;
}

}  // namespace
}  // namespace qf
