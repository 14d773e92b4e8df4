#pragma once

// What was said in one media file: its words with their times in the file, and
// the searches the library, the agent tools and the planners run over them.
// Every search is a plain forward scan; nothing is indexed or cached.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/json_coding.h"

namespace qf {

struct Transcript {
    struct Word {
        double start = 0;  // seconds into the media file
        double end = 0;
        std::string text;  // trimmed; may carry punctuation
        friend bool operator==(const Word&, const Word&) = default;
        void encode(json::ObjectWriter& w) const;
        static Word decode(const json::ObjectReader& r);
    };
    struct Sentence {
        double start = 0;
        double end = 0;
        std::string text;
        friend bool operator==(const Sentence&, const Sentence&) = default;
    };
    struct Span {
        double start = 0;
        double end = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    struct Occurrence {
        double start = 0;
        double end = 0;
        std::string context;
        friend bool operator==(const Occurrence&, const Occurrence&) = default;
    };
    struct Snippet {
        std::string before;
        std::string match;
        std::string after;
        friend bool operator==(const Snippet&, const Snippet&) = default;
    };

    std::vector<Word> words;  // by start, as recognised
    std::string language;     // the locale the words were heard in; empty without sound

    friend bool operator==(const Transcript&, const Transcript&) = default;

    // Every word's text, one space between them.
    std::string text() const;

    // Lower-cased pieces of `text` between characters that are neither letters,
    // numbers nor the ASCII apostrophe, in canonical composed form. Never empty.
    static std::vector<std::string> tokens(const std::string& text);

    // Runs of words that neither follow a word ending in ".", "?" or "!" nor a
    // pause of `gap` seconds or more.
    std::vector<Sentence> sentences(double gap) const;
    // Stretches of talking: words closer than `gap` seconds join one span.
    std::vector<Span> speech(double gap) const;
    // Every place the phrase is said, overlapping ones included, with up to
    // four words before and five after it as context. Only the first token of
    // each word takes part.
    std::vector<Occurrence> occurrences(const std::string& phrase) const;
    // Whether the words hold the query; while `typing`, its last token need
    // only begin a word.
    bool says(const std::string& query, bool typing) const;
    // The first place the query is said, with up to three words before and
    // four after it; "…" marks words left out.
    std::optional<Snippet> snippet(const std::string& query, bool typing) const;

    // The cache file form: compact JSON, keys in the order "words",
    // "language"; each word "start", "end", "text".
    std::string encoded() const;
    // Throws json::CodingError on anything but a whole, well-typed record.
    static Transcript decoded(const std::string& bytes);

    void encode(json::ObjectWriter& w) const;
    static Transcript decode(const json::ObjectReader& r);
};

}  // namespace qf
