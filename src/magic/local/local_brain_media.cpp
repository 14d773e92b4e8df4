// The media a request names by file name, and the items whose scene keywords
// best show what it asks to see.

#include <algorithm>
#include <array>
#include <string_view>

#include "magic/local/local_brain.h"
#include "magic/local/request_text.h"
#include "model/project.h"

namespace qf {

using namespace request_text;
using namespace std::string_view_literals;

namespace {

constexpr std::array keepOnlyPhrases{"only"sv,  "just "sv,  "nothing else"sv, "nothing but"sv, "except"sv,
                                     "solely"sv, "keep "sv, "use the "sv,     "using the "sv};
constexpr std::array removalPhrases{"remove"sv, "take out"sv, "without"sv, "delete"sv, "drop"sv,
                                    "get rid"sv, "cut out"sv, "no more"sv, "lose "sv};
constexpr std::array alsoPhrases{"also"sv, " too"sv,  "include"sv,  "as well"sv, "most"sv,
                                 "all "sv, "every"sv, "the rest"sv, "other"sv};
constexpr std::array clearRestPhrases{"nothing else"sv, "everything else"sv, "anything else"sv, "on the timeline"sv,
                                      "on timeline"sv};
constexpr std::array peopleKeywords{"people"sv, "person"sv, "adult"sv};
constexpr std::array adjectives{"little"sv, "small"sv, "big"sv,   "young"sv, "old"sv,   "baby"sv, "red"sv,
                                "blue"sv,   "white"sv, "black"sv, "happy"sv, "funny"sv, "cute"sv};

bool isNameWordChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '-'; }
bool isPhraseWordChar(QChar c) { return c.isLetter() || c == '-' || c == '\''; }

bool isPeople(const std::string& name) {
    return std::find(peopleKeywords.begin(), peopleKeywords.end(), name) != peopleKeywords.end();
}

// All tags of one item that match any of the words, in stored order, once.
std::vector<SceneTags::Tag> matchingAny(const SceneTags& tags, const std::vector<std::string>& words) {
    std::vector<SceneTags::Tag> out;
    for (const auto& word : words)
        for (auto& tag : tags.matching(word))
            if (std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(std::move(tag));
    return out;
}

bool plainName(const MediaAsset& item) {
    const QString base = baseName(QString::fromStdString(item.name));
    return std::all_of(base.begin(), base.end(), [](QChar c) {
        return c.isLetter() || c == '\t' || c.category() == QChar::Separator_Space;
    });
}

}  // namespace

std::vector<MediaAsset> LocalBrain::named(const std::string& request, const std::vector<MediaAsset>& media) {
    const QString lower = QString::fromStdString(request).toLower();
    const auto words = runs(lower, isNameWordChar);
    std::vector<MediaAsset> out;
    for (const auto& item : media) {
        const QString base = baseName(QString::fromStdString(item.name).toLower());
        bool found = false;
        if (base.size() >= 3) {
            const auto re = pattern(QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(base) +
                                    QStringLiteral("(?![\\p{L}\\p{N}])"));
            found = re.match(lower).hasMatch();
        }
        // A camera name is found by its number alone ("drop 2041").
        for (const auto& digits : runs(base, [](QChar c) { return c.isDigit(); })) {
            if (found) break;
            found = digits.size() >= 3 && std::find(words.begin(), words.end(), digits) != words.end();
        }
        if (found) out.push_back(item);
    }
    return out;
}

std::vector<MediaAsset> LocalBrain::showing(const std::vector<std::string>& words,
                                            const std::vector<MediaAsset>& media, const Shows& shows) {
    std::vector<double> scores;
    for (const auto& item : media) {
        double score = 0;
        if (const auto tags = shows(item.id)) {
            for (const auto& word : words) {
                const auto hits = tags->matching(word);
                if (hits.empty()) continue;
                // People show up nearly everywhere, so a people hit counts but
                // its confidence adds nothing.
                double best = 0;
                for (const auto& hit : hits)
                    if (!isPeople(hit.name)) best = std::max(best, hit.confidence);
                score += 1 + 0.5 * best;
            }
        }
        scores.push_back(score);
    }
    const double best = scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end());
    std::vector<MediaAsset> out;
    if (best <= 0) return out;
    for (std::size_t i = 0; i < media.size(); ++i)
        if (scores[i] == best) out.push_back(media[i]);
    return out;
}

std::string LocalBrain::askedPhrase(const std::string& request, const std::vector<std::string>& matched) {
    const auto tokens = runs(QString::fromStdString(request).toLower(), isPhraseWordChar);
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (std::find(matched.begin(), matched.end(), tokens[i].toStdString()) != matched.end())
            positions.push_back(i);
    if (positions.empty()) return "";
    std::size_t first = positions.front();
    const std::size_t last = positions.back();
    if (first >= 1 && std::find(adjectives.begin(), adjectives.end(), tokens[first - 1].toStdString()) !=
                          adjectives.end())
        --first;
    QStringList picked;
    for (std::size_t i = first; i <= last; ++i) picked << tokens[i];
    return picked.join(' ').toStdString();
}

std::map<Uuid, std::vector<double>> LocalBrain::moments(const std::vector<std::string>& words,
                                                        const std::vector<MediaAsset>& media, const Shows& shows) {
    std::map<Uuid, std::vector<double>> out;
    for (const auto& item : media) {
        if (item.kind != MediaKind::video) continue;
        const auto tags = shows(item.id);
        if (!tags) continue;
        std::vector<double> times;
        for (const auto& tag : matchingAny(*tags, words)) times.insert(times.end(), tag.times.begin(), tag.times.end());
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        if (!times.empty()) out[item.id] = std::move(times);
    }
    return out;
}

void LocalBrain::applyMedia(LocalRecipe& recipe, const std::vector<MediaAsset>& named, const std::string& action,
                            const std::string& request, const std::set<Uuid>& pointed, bool hasEdit, bool folder) {
    if (named.empty()) return;
    const std::string lower = lowered(request);
    const bool onlyWord = containsAny(lower, keepOnlyPhrases);
    const bool removeWord = containsAny(lower, removalPhrases);
    const bool allPointed = !pointed.empty() && std::all_of(named.begin(), named.end(), [&](const MediaAsset& item) {
        return pointed.contains(item.id);
    });
    // A name made only of words ("Beach.mov") is too easily said by chance to
    // act on without a phrase that asks for it.
    if (std::all_of(named.begin(), named.end(), plainName) && !allPointed && !onlyWord && !removeWord) return;
    const bool alsoWord = containsAny(lower, alsoPhrases);

    std::string a;
    if (allPointed)
        a = hasEdit ? "unchanged" : (alsoWord || action == "remove") ? "unchanged" : "only";
    else
        a = hasEdit ? "unchanged" : (action == "remove" && !removeWord) ? "only" : action;
    if (folder && !removeWord)
        a = "only";
    else if (onlyWord && !removeWord)
        a = "only";
    else if (removeWord && !onlyWord)
        a = "remove";

    std::vector<MediaAsset> items;
    for (const auto& item : named)
        if (!(folder && !pointed.empty()) || pointed.contains(item.id)) items.push_back(item);
    std::set<Uuid> ids;
    for (const auto& item : items) ids.insert(item.id);
    if (a == "only")
        recipe.keepOnly = ids;
    else if (a == "remove")
        recipe.takeOut = ids;
    else
        return;
    recipe.mediaNames.clear();
    for (const auto& item : items) recipe.mediaNames.push_back(item.name);
    recipe.clearRest = a == "only" && containsAny(lower, clearRestPhrases);
    const std::string cannot = lowered(recipe.cannotDo);
    for (const auto& item : named)
        if (contains(cannot, lowered(item.name))) {
            recipe.cannotDo.clear();
            break;
        }
}

std::vector<MediaAsset> LocalBrain::soundEffects(const Project& project) {
    std::vector<MediaAsset> out;
    for (const auto& item : project.assets)
        if (item.kind == MediaKind::audio && item.duration > 0.05 && item.duration < 10) out.push_back(item);
    return out;
}

}  // namespace qf
