// The media a request names by file name, and the items whose scene keywords
// best show what it asks to see.

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <string_view>
#include <unordered_map>

#include "magic/local/local_brain.h"
#include "magic/local/request_text.h"
#include "model/media_tree.h"
#include "model/project.h"

namespace qf {

using namespace request_text;
using namespace std::string_view_literals;

namespace {

// applyMedia tests this list and the removal list against the lower-cased request. They cancel
// each other: when phrases of both lists occur, neither decides and the choice made from the
// pointed items, the edit and the action stands.
constexpr std::array keepOnlyPhrases{"only"sv,  "just "sv,  "nothing else"sv, "nothing but"sv, "except"sv,
                                     "solely"sv, "keep "sv, "use the "sv,     "using the "sv};
constexpr std::array removalPhrases{"remove"sv, "take out"sv, "without"sv, "delete"sv, "drop"sv,
                                    "get rid"sv, "cut out"sv, "no more"sv, "lose "sv};
constexpr std::array alsoPhrases{"also"sv, " too"sv,  "include"sv,  "as well"sv, "most"sv,
                                 "all "sv, "every"sv, "the rest"sv, "other"sv};
// These count only when the result is to keep the named items; on a removal clearRest is false
// whatever the request says.
constexpr std::array clearRestPhrases{"nothing else"sv, "everything else"sv, "anything else"sv, "on the timeline"sv,
                                      "on timeline"sv};
// isPeople compares the whole tag name with these, so a longer tag that merely contains "person"
// still counts with its confidence in showing.
constexpr std::array peopleKeywords{"people"sv, "person"sv, "adult"sv};
constexpr std::array adjectives{"little"sv, "small"sv, "big"sv,   "young"sv, "old"sv,   "baby"sv, "red"sv,
                                "blue"sv,   "white"sv, "black"sv, "happy"sv, "funny"sv, "cute"sv};

// Underscore and hyphen belong to the word, so "img_2041" is one word and its digits are not taken
// for a number said on its own.
bool isNameWordChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '-'; }
// Digits are left out, so a number splits the phrase, while "t-shirt" and "dog's" each stay one
// token.
bool isPhraseWordChar(QChar c) { return c.isLetter() || c == '-' || c == '\''; }

bool isPeople(const std::string& name) {
    return std::find(peopleKeywords.begin(), peopleKeywords.end(), name) != peopleKeywords.end();
}

// The search rules of SceneTags::matching, taken apart so that a tag's words
// can be looked up: "dogs" → "dog"; "glass" and "bus" stay as they are.
std::string singular(const std::string& w) {
    // The result need not be a real word: "lens" becomes "len". It still matches because the
    // constructor files tag words under this same shortened form.
    const bool plural = w.size() >= 1 && w.back() == 's' && !(w.size() >= 2 && w[w.size() - 2] == 's');
    if (characterCount(w) >= 4 && plural) return w.substr(0, w.size() - 1);
    return w;
}

// Only the asked word is lower-cased here. Tag words go into byWord_ as they stand, so that table
// relies on tags being in lower case already.
std::optional<std::string> searchWord(const std::string& word) {
    std::string q = singular(QString::fromStdString(word).toLower().toStdString());
    // Shortening leaves at least three characters, so this turns away just empty and one-character
    // words.
    if (characterCount(q) < 2) return std::nullopt;
    return q;
}

// The constructor files a name under this run and named() cuts the same run from the request, so
// both must end a word alike: "img_2041" is filed under "img".
QString firstRun(const QString& text) {
    qsizetype end = 0;
    while (end < text.size() && text[end].isLetterOrNumber()) ++end;
    return text.left(end);
}

// One digit, hyphen or underscore makes a name distinctive: "Beach day" is plain, "IMG_2041" is
// not.
bool plainName(const MediaAsset& item) {
    const QString base = baseName(QString::fromStdString(item.name));
    return std::all_of(base.begin(), base.end(), [](QChar c) {
        return c.isLetter() || c == '\t' || c.category() == QChar::Separator_Space;
    });
}

}  // namespace

// An item's position in media_ is its key in every table, and names_, bases_ and tags_ gain one
// entry per item so that they stay parallel to it. instructions_ is built from the member, not
// from the parameter that has been moved away, so media_ must be declared before it in the class.
// An empty Shows is allowed and leaves every item without tags.
LibraryIndex::LibraryIndex(std::vector<MediaAsset> media, const Shows& shows)
    : media_(std::move(media)), instructions_(LocalBrain::instructions(media_)) {
    tags_.reserve(media_.size());
    bases_.reserve(media_.size());
    names_.reserve(media_.size());
    for (std::size_t i = 0; i < media_.size(); ++i) {
        const MediaAsset& item = media_[i];
        names_.push_back(item.name);
        // emplace does not overwrite, so when two items share an id the first one is found.
        byId_.emplace(item.id, i);
        const QString base = baseName(QString::fromStdString(item.name).toLower());
        bases_.push_back(base);
        // Shorter names are stored but enter no name table, so a request cannot name them.
        if (base.size() >= 3) {
            // named() walks the request from word starts, which are letters or digits. A base such
            // as "_dsc" never begins there and is put aside for a search of its own.
            if (base[0].isLetterOrNumber()) {
                auto& lengths = byFirstWord_[firstRun(base)];
                // Each length is kept once: "beach day" and "beach run" both have nine characters,
                // so named() cuts the request once for the two of them.
                if (std::find(lengths.begin(), lengths.end(), base.size()) == lengths.end())
                    lengths.push_back(base.size());
                // Several items can share a base, such as a video and a sound file with the same
                // name; a request for it finds them all.
                byBase_[base].push_back(i);
            } else {
                oddNames_.push_back(i);
            }
        }
        for (const auto& digits : runs(base, [](QChar c) { return c.isDigit(); })) {
            // "img_2041_07" is filed under "2041" but not under "07", which would be said too
            // often for other reasons.
            if (digits.size() < 3) continue;
            auto& owners = byNumber_[digits];
            // Items come in rising order, so looking at the last owner is enough to keep a name
            // that repeats its number from being listed twice.
            if (owners.empty() || owners.back() != i) owners.push_back(i);
        }
        // The entry is added even when there are no tags, before the loop moves on; otherwise
        // later items would read the tags of another.
        tags_.push_back(shows ? shows(item.id) : std::nullopt);
        if (!tags_.back()) continue;
        const auto& list = tags_.back()->tags;
        for (std::size_t t = 0; t < list.size(); ++t) {
            const Hit hit{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(t)};
            // A word is filed under itself, its singular and, from five characters on, its stem.
            // hits() looks up the singular, so a tag "dogs" is found only because it is also under
            // "dog".
            auto addCandidate = [&](const std::string& w) {
                if (w.empty()) return;
                byWord_[w].push_back(hit);
                if (const std::string one = singular(w); one != w) byWord_[one].push_back(hit);
                if (characterCount(w) >= 5) byStem_[SceneTags::stem(w)].push_back(hit);
            };
            const std::string& name = list[t].name;
            std::size_t from = 0;
            // The last piece ends at the size of the name, which moves from past it and ends the
            // loop. For "red car" the pieces start at 0 and 4, then from is 8. Doubled blanks give
            // empty pieces, which addCandidate drops.
            while (from <= name.size()) {
                std::size_t to = name.find(' ', from);
                if (to == std::string::npos) to = name.size();
                addCandidate(name.substr(from, to - from));
                from = to + 1;
            }
            // Aliases are looked up by the whole tag name, and each alias is filed whole rather
            // than split at blanks.
            if (const auto alias = SceneTags::aliases().find(name); alias != SceneTags::aliases().end())
                for (const auto& w : alias->second) addCandidate(w);
        }
    }
    // One tag can reach a key by several ways, for instance as a word and as an alias. hits()
    // merges two lists and showing() walks hits item by item, so both need this order without
    // repeats.
    for (auto* table : {&byWord_, &byStem_})
        for (auto& [key, list] : *table) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
}

std::optional<std::size_t> LibraryIndex::find(const Uuid& id) const {
    const auto it = byId_.find(id);
    if (it == byId_.end()) return std::nullopt;
    return it->second;
}

// Joins the tags filed under the word with those filed under its stem. An unknown or too short
// word gives an empty list.
std::vector<LibraryIndex::Hit> LibraryIndex::hits(const std::string& word) const {
    std::vector<Hit> out;
    const auto q = searchWord(word);
    if (!q) return out;
    static const std::vector<Hit> none;
    const auto exact = byWord_.find(*q);
    const std::vector<Hit>& a = exact == byWord_.end() ? none : exact->second;
    const std::vector<Hit>* b = &none;
    // The same limit as when filing, but counted after the plural is cut: "boats" becomes "boat",
    // four characters, and is looked up exactly only.
    if (characterCount(*q) >= 5)
        if (const auto it = byStem_.find(SceneTags::stem(*q)); it != byStem_.end()) b = &it->second;
    // Both lists are sorted and without repeats.
    out.reserve(a.size() + b->size());
    std::set_union(a.begin(), a.end(), b->begin(), b->end(), std::back_inserter(out));
    return out;
}

std::vector<std::size_t> LibraryIndex::matching(std::size_t item, const std::string& word) const {
    std::vector<std::size_t> out;
    for (const Hit& h : hits(word))
        if (h.item == item) out.push_back(h.tag);
    return out;
}

// Works in three passes: names that start with a letter or digit, the odd names, and numbers said
// alone. The set makes an item found by several passes appear once, and returns positions in
// library order.
std::vector<std::size_t> LibraryIndex::named(const std::string& request) const {
    const QString lower = QString::fromStdString(request).toLower();
    const QStringView text(lower);
    std::set<std::size_t> found;
    // Keeps the name "beach" from being found in "beachside".
    auto endsWell = [&lower](qsizetype end) { return end >= lower.size() || !lower[end].isLetterOrNumber(); };
    auto runEnd = [&lower](qsizetype from, auto keep) {
        while (from < lower.size() && keep(lower[from])) ++from;
        return from;
    };
    for (qsizetype at = 0; at < lower.size(); ++at) {
        if (!lower[at].isLetterOrNumber() || (at > 0 && lower[at - 1].isLetterOrNumber())) continue;
        const qsizetype wordEnd = runEnd(at, [](QChar c) { return c.isLetterOrNumber(); });
        const auto lengths = byFirstWord_.find(text.mid(at, wordEnd - at));
        if (lengths == byFirstWord_.end()) continue;
        // One look-up per length of the names starting with this word.
        for (const qsizetype length : lengths->second) {
            // In "use beach day" the word starts at 4 and a length of 9 ends at 13, exactly the
            // end of the text, so it is tried; a longer name is skipped before anything is cut.
            if (at + length > lower.size() || !endsWell(at + length)) continue;
            if (const auto owners = byBase_.find(text.mid(at, length)); owners != byBase_.end())
                found.insert(owners->second.begin(), owners->second.end());
        }
    }
    for (const std::size_t i : oddNames_) {
        const QString& base = bases_[i];
        // An occurrence inside a longer word is passed over and the search goes on one character
        // later. Bases here have at least three characters, so the search text is never empty.
        for (qsizetype at = lower.indexOf(base); at >= 0; at = lower.indexOf(base, at + 1))
            if ((at == 0 || !lower[at - 1].isLetterOrNumber()) && endsWell(at + base.size())) {
                found.insert(i);
                break;
            }
    }
    // A camera name is found by its number alone ("drop 2041"): a word of
    // name characters that is all digits.
    if (!byNumber_.empty())
        for (qsizetype at = 0; at < lower.size();) {
            if (!isNameWordChar(lower[at])) {
                ++at;
                continue;
            }
            // The character at this position belongs to a name, so the word has at least one
            // character and the loop always moves on.
            const qsizetype end = runEnd(at, isNameWordChar);
            const QStringView word = text.mid(at, end - at);
            if (std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }))
                if (const auto owners = byNumber_.find(word); owners != byNumber_.end())
                    found.insert(owners->second.begin(), owners->second.end());
            at = end;
        }
    return {found.begin(), found.end()};
}

// Returns the items with the highest score, all of them on a tie, in library order.
std::vector<std::size_t> LibraryIndex::showing(const std::vector<std::string>& words) const {
    // Each distinct word is looked up once and counts as often as it is said.
    std::unordered_map<std::string_view, std::size_t> said;
    // The views point into words, which outlives them. Going through them in the order said, not
    // in that of the hash map, gives each sum a fixed order of additions.
    std::vector<std::string_view> order;
    for (const auto& word : words)
        if (++said[word] == 1) order.push_back(word);
    std::vector<double> scores(media_.size(), 0.0);
    for (const std::string_view word : order) {
        const double times = static_cast<double>(said[word]);
        const std::vector<Hit> found = hits(std::string(word));
        // Only the inner loop moves k, over all hits of one item. Two tags hit by the same word
        // therefore count as one hit with the better confidence.
        for (std::size_t k = 0; k < found.size();) {
            const std::uint32_t item = found[k].item;
            // People show up nearly everywhere, so a people hit counts but
            // its confidence adds nothing.
            double best = 0;
            for (; k < found.size() && found[k].item == item; ++k) {
                const auto& tag = tags_[item]->tags[found[k].tag];
                if (!isPeople(tag.name)) best = std::max(best, tag.confidence);
            }
            // With "dog" said twice at confidence 0.8 and "beach" once at 0.4, an item scores 2 ×
            // 1.4 + 1 × 1.2 = 4.0.
            scores[item] += times * (1 + 0.5 * best);
        }
    }
    double best = 0;
    for (const double score : scores) best = std::max(best, score);
    std::vector<std::size_t> out;
    // Without this, a request that matches nothing would return the whole library, since every
    // score equals 0.
    if (best <= 0) return out;
    for (std::size_t item = 0; item < scores.size(); ++item)
        if (scores[item] == best) out.push_back(item);
    return out;
}

std::map<Uuid, std::vector<double>> LibraryIndex::moments(const std::vector<std::string>& words,
                                                          const std::vector<std::size_t>& items) const {
    // Tags are gathered in a set, so one reached by two words gives its times once.
    std::map<std::size_t, std::set<std::size_t>> matched;
    const std::set<std::string> distinct(words.begin(), words.end());
    for (const auto& word : distinct)
        for (const Hit& h : hits(word)) matched[h.item].insert(h.tag);
    std::map<Uuid, std::vector<double>> out;
    for (const std::size_t item : items) {
        if (media_[item].kind != MediaKind::video || !tags_[item]) continue;
        const auto it = matched.find(item);
        if (it == matched.end()) continue;
        std::vector<double> times;
        for (const std::size_t t : it->second) {
            const auto& seen = tags_[item]->tags[t].times;
            times.insert(times.end(), seen.begin(), seen.end());
        }
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        // A video whose matching tags carry no times is left out, not listed with an empty entry.
        if (!times.empty()) out[media_[item].id] = std::move(times);
    }
    return out;
}

namespace {

std::vector<MediaAsset> itemsOf(const LibraryIndex& index, const std::vector<std::size_t>& items) {
    std::vector<MediaAsset> out;
    out.reserve(items.size());
    for (const std::size_t i : items) out.push_back(index.media()[i]);
    return out;
}

}  // namespace

// The index is built anew for each call, and without Shows it can answer by name only. The result
// holds copies, so it outlives the index.
std::vector<MediaAsset> LocalBrain::named(const std::string& request, const std::vector<MediaAsset>& media) {
    const LibraryIndex index(media, nullptr);
    return itemsOf(index, index.named(request));
}

std::vector<MediaAsset> LocalBrain::showing(const std::vector<std::string>& words,
                                            const std::vector<MediaAsset>& media, const Shows& shows) {
    const LibraryIndex index(media, shows);
    return itemsOf(index, index.showing(words));
}

// Takes everything from the first matched word to the last, words between included. In "show the
// little dog on the beach" with "dog" and "beach" matched, the answer is "little dog on the
// beach".
std::string LocalBrain::askedPhrase(const std::string& request, const std::vector<std::string>& matched) {
    const auto tokens = runs(QString::fromStdString(request).toLower(), isPhraseWordChar);
    const std::set<std::string> wanted(matched.begin(), matched.end());
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (wanted.contains(tokens[i].toStdString())) positions.push_back(i);
    if (positions.empty()) return "";
    std::size_t first = positions.front();
    const std::size_t last = positions.back();
    // One adjective at most is added: "cute little dog" gives "little dog".
    if (first >= 1 && std::find(adjectives.begin(), adjectives.end(), tokens[first - 1].toStdString()) !=
                          adjectives.end())
        --first;
    QStringList picked;
    for (std::size_t i = first; i <= last; ++i) picked << tokens[i];
    return picked.join(' ').toStdString();
}

std::map<Uuid, std::vector<double>> LocalBrain::moments(const std::vector<std::string>& words,
                                                        const std::vector<MediaAsset>& media, const Shows& shows) {
    const LibraryIndex index(media, shows);
    std::vector<std::size_t> all(media.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return index.moments(words, all);
}

// Settles on keeping, removing or leaving alone, and writes to the recipe only for the first two.
// Phrases in the request outweigh both the action passed in and an existing edit.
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
    // Pointing at every named item without an edit means keeping just those, unless the request
    // adds to them or the action is a removal.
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
    // Just one of the two sets is written; the other keeps what it held.
    if (a == "only")
        recipe.keepOnly = ids;
    else if (a == "remove")
        recipe.takeOut = ids;
    else
        return;
    recipe.mediaNames.clear();
    for (const auto& item : items) recipe.mediaNames.push_back(item.name);
    recipe.clearRest = a == "only" && containsAny(lower, clearRestPhrases);
    // A message that something cannot be done is dropped whole once it mentions a named item,
    // since that item was found. All named items are tried here, including those left out above.
    const std::string cannot = lowered(recipe.cannotDo);
    for (const auto& item : named)
        if (contains(cannot, lowered(item.name))) {
            recipe.cannotDo.clear();
            break;
        }
}

std::vector<MediaAsset> LocalBrain::soundEffects(const Project& project) {
    std::vector<MediaAsset> out;
    // Both limits are exclusive, so an item of exactly 10 is not offered.
    for (const auto& item : project.assets)
        if (item.kind == MediaKind::audio && item.duration > 0.05 && item.duration < 10) out.push_back(item);
    return out;
}

}  // namespace qf
