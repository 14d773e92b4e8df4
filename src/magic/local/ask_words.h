#pragma once

// The words of a request as the ask reader sees them: the request cut into
// clauses, each clause cut into lower-case words, with the things the
// request names (@-mentions, library files named in plain words, a title's
// own text) each standing as one token word. Phrases are matched word by
// word, so a phrase is always a run of whole words; a word that one ask has
// read is not read again. Internal to the ask reader.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace qf::ask_words {

using Words = std::vector<std::string>;

// What a token word stands for.
struct Token {
    enum class Kind { mention, file, text };
    Kind kind = Kind::mention;
    std::size_t index = 0;
};

// A short word made of letters only, so no rule reads it as a number.
QString tokenWord(Token::Kind kind, std::size_t index);
std::optional<Token> token(std::string_view word);

// The words of a lower-cased text: letters and digits (digits part from
// letters: "30s" is "30" "s", "2x" is "2" "x"), "b&w", "1:30" and "1.5"
// whole, "%" a word of its own, apostrophes kept inside words, but "'d" read as
// "would" ("i'd" is "i" "would").
Words wordsOf(const QString& lower);

// A mistyped everyday word mended: a word of four letters or more that is
// neither one the reader's rules are written with nor a word of the
// language becomes the one word of the rules a single letter away
// ("evry" every, "evrything" everything, "blakc" black). Of several, a
// letter left out wins over two swapped, over one wrong, over one too many;
// still several, or none, and the word stays as typed. Token words (names,
// a title's text) are never touched. Without the language's word list
// nothing is mended, since a word can't then be told from a typo.
std::string mended(std::string_view word);
// The same, where two words of the rules are as near: the one the rules write beside
// the word before or after it (black, before "and white") is meant.
std::string mended(std::string_view word, std::string_view before, std::string_view after);
// Whether a lower-cased word is one the reader's rules are written with or a
// word of the language. Without the language's word list every word is known,
// since none can then be told from a typo.
bool knownWord(std::string_view word);
// Whether a lower-cased word is one the reader's rules are written with.
bool ruleWord(std::string_view word);
// How many letters `typed` is off `word` (one left out, one too many, one
// wrong, two swapped: each one), when it is at most `most`.
// How `typed` comes from `word` by one letter: 0 one left out, 1 two
// swapped, 2 one wrong, 3 one too many; none when it takes more.
std::optional<int> oneLetterFrom(std::string_view word, std::string_view typed);
std::optional<int> lettersOff(std::string_view word, std::string_view typed, int most);
// Every word of the text mended, the rest of it as it was.
QString mendedWords(const QString& text);

// The request cut at sentence ends, commas, semicolons and joining words
// ("and", "then", "but", "also", "plus" before a verb). "Black and white",
// "teal and orange", "rock and roll" and "a minute and a half" stay whole.
std::vector<QString> clauses(const QString& text);

// A number in digits ("20", "1.5", "-20") or words ("two", "twenty five",
// "a couple of", "half a", "a quarter of an", "few"), and "plus a half"
// after it, with the index after it.
struct Number {
    double value = 0;
    std::size_t end = 0;
};
std::optional<Number> numberAt(const Words& w, std::size_t i);
// Digits with at most one decimal point and an optional leading minus.
std::optional<double> decimal(std::string_view w);

// One clause: its text and words, and which words an ask has read.
struct Clause {
    QString text;
    Words w;
    std::vector<bool> used;

    explicit Clause(QString text);
    bool usedAt(std::size_t i) const { return i < used.size() && used[i]; }
    void use(std::size_t from, std::size_t to);
    // The words in [from, to) as typed in this clause, tokens included.
    std::string words(std::size_t from, std::size_t to) const;
    // The words no ask has read, joined with blanks.
    std::string left() const;
};

// Where a phrase was found: the words [begin, end).
struct Hit {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A phrase is words separated by blanks. A word ending in "*" matches every
// word it begins; "#" matches a number; a last word that ends in a letter
// also matches its plural ("clip" matches "clips"). Only words no ask has
// read are matched unless `anyWord` is set.
std::optional<Hit> at(const Clause& c, std::size_t i, std::string_view phrase, bool anyWord = false);
// The first place (the longest phrase there) where any of the phrases stands, from word `from` on.
std::optional<Hit> find(const Clause& c, std::initializer_list<std::string_view> phrases, std::size_t from = 0,
                        bool anyWord = false);
bool has(const Clause& c, std::initializer_list<std::string_view> phrases, bool anyWord = false);
bool oneOf(std::string_view w, std::initializer_list<std::string_view> list);

// Whether a word turning the meaning around ("not", "no", "don't",
// "without"…) stands within `reach` words before word i; "not only" and
// bounds ("no more than") are none.
bool negated(const Words& w, std::size_t i, std::size_t reach = 4);

}  // namespace qf::ask_words
