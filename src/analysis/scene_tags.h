#pragma once

// The scene keywords of one media file, and the rules by which a typed search
// word finds them. The library search, the agent tools and the local planner
// all search through here, so "cars", "car" and "automobile" find the same clip.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/json_coding.h"

namespace qf {

struct SceneTags {
    struct Tag {
        std::string name;        // compared as a whole, case-sensitively
        double confidence = 0;   // 0…1, two decimals
        std::vector<double> times;  // seconds where seen, in the order added

        void encode(json::ObjectWriter& w) const;
        static Tag decode(const json::ObjectReader& r);
        friend bool operator==(const Tag&, const Tag&) = default;
    };

    // Classifier tags first (highest confidence first), merged keywords after.
    std::vector<Tag> tags;

    // One observation: a time and the keywords seen there.
    using Observation = std::pair<double, std::vector<std::string>>;
    // Merges keywords: a known name gains the time (once); a new one is
    // appended with confidence 0.6. Never re-sorts.
    void add(const std::vector<Observation>& observations);
    // The names of the n most confident tags (stable among equals).
    std::vector<std::string> top(int n) const;
    // True when some tag matches the word; `typing` lets a prefix match too,
    // for the word still being typed.
    bool shows(const std::string& word, bool typing = false) const;
    // Every tag that matches the word, in stored order (never by prefix).
    std::vector<Tag> matching(const std::string& word) const;
    // Both words have at least 5 characters and the same stem.
    static bool sameStem(const std::string& a, const std::string& b);
    // The stem used by sameStem; exposed for tests.
    static std::string stem(const std::string& word);
    // Extra search words per whole tag name.
    static const std::map<std::string, std::vector<std::string>>& aliases();

    // The cache file's JSON: {"tags":[{"name","confidence","times"}…]}, compact.
    // fromJsonText gives none for a document that does not read as a whole.
    std::string toJsonText() const;
    static std::optional<SceneTags> fromJsonText(const std::string& text);

    void encode(json::ObjectWriter& w) const;
    static SceneTags decode(const json::ObjectReader& r);
    friend bool operator==(const SceneTags&, const SceneTags&) = default;
};

// Rounds to two decimals, halves away from zero (confidences and times).
double roundTo2(double v);

}  // namespace qf
