/*
 * Decides which tags a search word finds, and also merges, ranks and serialises them. A search
 * word is lower-cased and made singular once by prepared(); tagMatches() then tries it on each
 * space-separated word of a tag's name and on the aliases filed under the whole name, and
 * candidateMatches() settles each pair. shows() and matching() share this path, so they agree on a
 * word unless shows() is told it is still being typed. Names and aliases are compared as stored,
 * so only lower-case ones can be found. The one state shared between calls is the constant alias
 * table, and nothing here locks the tag list.
 */
#include "analysis/scene_tags.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QString>

#include "model/media_tree.h"
#include "platform/core/cache_reading.h"

namespace qf {

namespace {

// The size test has to come first: the sizes are unsigned, so for a shorter s the subtraction
// would wrap to a huge offset.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "dogs" → "dog"; "glass" and "bus" stay as they are.
std::string singular(const std::string& w) {
    // The length is counted in characters but the cut is one byte, which agrees because the "s"
    // removed is a single byte. With the minimum of four, at least three characters remain.
    if (characterCount(w) >= 4 && endsWith(w, "s") && !endsWith(w, "ss")) return w.substr(0, w.size() - 1);
    return w;
}

// The search word as every rule compares it; none when too short to match.
std::optional<std::string> prepared(const std::string& word) {
    // Lower-casing comes before singular(), which knows only a small "s": "DOGS" becomes "dogs"
    // and then "dog", where the other order would leave "dogs".
    std::string q = singular(QString::fromStdString(word).toLower().toStdString());
    // An empty word ends here too. Let through while typing, it would be a prefix of every word
    // and so find every tag.
    if (characterCount(q) < 2) return std::nullopt;
    return q;
}

// Compares one word of a tag, or one alias, with a query from prepared(). The query is already
// singular, so only w is reduced here; the plain comparison stays first for words that singular()
// would change on one side only.
bool candidateMatches(const std::string& w, const std::string& q, bool prefix) {
    if (w == q) return true;
    if (singular(w) == q) return true;
    // compare() shortens the range to what w has, so a w shorter than q is merely unequal. With
    // prefix set, "sunr" finds "sunrise"; without it, the word has to be complete.
    if (prefix && w.compare(0, q.size(), q) == 0 && w.size() >= q.size()) return true;
    return SceneTags::sameStem(w, q);
}

// The name is split at spaces but an alias is not, so a query of several words can only match an
// alias such as "golden hour", never a name. For "sunset sunrise" the pieces are the characters
// from 0 to 6 and from 7 to 14.
bool tagMatches(const SceneTags::Tag& tag, const std::string& q, bool prefix) {
    std::size_t start = 0;
    const std::string& name = tag.name;
    // Running up to and including the size lets the last word end at name.size(); start then
    // becomes size + 1 and the loop stops. An empty name makes one pass with nothing to compare.
    while (start <= name.size()) {
        std::size_t end = name.find(' ', start);
        if (end == std::string::npos) end = name.size();
        if (end > start && candidateMatches(name.substr(start, end - start), q, prefix)) return true;
        start = end + 1;
    }
    // The lookup takes the whole name and goes no further: "police car" has "vehicle" from its own
    // entry, not through "car". It also works one way: "puppy" finds the tag "dog", but "dog" does
    // not find a tag "puppy".
    const auto& table = SceneTags::aliases();
    if (auto it = table.find(name); it != table.end())
        for (const auto& w : it->second)
            if (candidateMatches(w, q, prefix)) return true;
    return false;
}

}  // namespace

// The rounding is done on the product: 0.125 gives 12.5, then 13, then 0.13. A decimal that binary
// cannot hold may fall just under the half, as 1.005 does, giving 1.0.
double roundTo2(double v) { return std::round(v * 100.0) / 100.0; }

void SceneTags::Tag::encode(json::ObjectWriter& w) const {
    w.put("name", name).put("confidence", confidence).put("times", times);
}

// The braces fill the fields by position, so their order must follow the declaration in Tag, and
// the keys must stay those that encode() writes.
SceneTags::Tag SceneTags::Tag::decode(const json::ObjectReader& r) {
    return {r.required<std::string>("name"), r.required<double>("confidence"), r.required<std::vector<double>>("times")};
}

void SceneTags::encode(json::ObjectWriter& w) const { w.put("tags", tags); }

SceneTags SceneTags::decode(const json::ObjectReader& r) { return {r.required<std::vector<Tag>>("tags")}; }

std::string SceneTags::toJsonText() const { return json::toJson(*this).dump(); }

// Text that does not parse and a document whose fields do not convert both come back as none, so a
// caller has a single failure to handle and no standard exception to expect.
std::optional<SceneTags> SceneTags::fromJsonText(const std::string& text) {
    try {
        const auto parsed = parseCacheJson(text);
        if (!parsed) return std::nullopt;
        return json::fromJson<SceneTags>(*parsed);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Observations may come in any order, and times are kept as they arrive, unsorted. Adding {2.0,
// {"dog", "dog"}} and then {5.0, {"dog"}} to an empty list leaves one tag "dog" with confidence
// 0.6 and times {2, 5}.
void SceneTags::add(const std::vector<Observation>& observations) {
    for (const auto& [time, keywords] : observations) {
        std::set<std::string> seen;
        for (const auto& keyword : keywords) {
            // The set starts afresh for each observation, so a keyword repeated within one is
            // skipped without another walk through the tags.
            if (!seen.insert(keyword).second) continue;
            auto it = std::find_if(tags.begin(), tags.end(), [&](const Tag& t) { return t.name == keyword; });
            if (it == tags.end()) {
                tags.push_back({keyword, 0.6, {time}});
            } else if (std::find(it->times.begin(), it->times.end(), time) == it->times.end()) {
                // Only the time is added; a tag already there keeps its own confidence. Times are
                // compared exactly, so two that differ in the last digit both stay.
                it->times.push_back(time);
            }
        }
    }
}

// Sorts pointers instead of the tags, which leaves the stored order alone and copies no time
// lists.
std::vector<std::string> SceneTags::top(int n) const {
    std::vector<const Tag*> order;
    for (const auto& t : tags) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](const Tag* a, const Tag* b) { return a->confidence > b->confidence; });
    std::vector<std::string> names;
    // The index is made signed for the comparison. Were n turned unsigned instead, a negative n
    // would become huge and return every name; as it is, zero or less gives none, and an n beyond
    // the size gives them all.
    for (std::size_t i = 0; i < order.size() && static_cast<long long>(i) < n; ++i) names.push_back(order[i]->name);
    return names;
}

bool SceneTags::shows(const std::string& word, bool typing) const {
    auto q = prepared(word);
    if (!q) return false;
    return std::any_of(tags.begin(), tags.end(), [&](const Tag& t) { return tagMatches(t, *q, typing); });
}

// The tags are copied out, so the result stays valid when add() later grows the list. A word too
// short for prepared() gives an empty list.
std::vector<SceneTags::Tag> SceneTags::matching(const std::string& word) const {
    std::vector<Tag> out;
    auto q = prepared(word);
    if (!q) return out;
    for (const auto& t : tags)
        if (tagMatches(t, *q, false)) out.push_back(t);
    return out;
}

// Takes off at most one ending and then a final "e", leaving at least four characters whenever it
// cuts. "dancing" loses "ing", "dancer" loses "er" and "dance" loses its "e", so all three come to
// "danc". The result is meant for comparing and need not be a word.
std::string SceneTags::stem(const std::string& word) {
    std::string s = word;
    const std::size_t length = characterCount(s);
    // Longer endings stand before the shorter ones they contain: "dancers" loses "ers" and becomes
    // "danc", while "s" tried first would stop at "dancer".
    for (const char* ending : {"ing", "ter", "ers", "er", "ed", "es", "s"}) {
        const std::string e(ending);
        // The first ending that fits a long enough word goes; a word too
        // short for one ending may still lose a shorter one ("boxes").
        if (endsWith(s, e) && length > e.size() + 3) {
            s.resize(s.size() - e.size());
            break;
        }
    }
    if (endsWith(s, "e") && characterCount(s) >= 5) s.pop_back();
    return s;
}

// The length test looks at the words before stemming. It keeps "park" from finding "parking",
// whose stem is also "park"; shorter words have to match by one of the other rules.
bool SceneTags::sameStem(const std::string& a, const std::string& b) {
    return characterCount(a) >= 5 && characterCount(b) >= 5 && stem(a) == stem(b);
}

// Each key must be a tag's whole name exactly as stored. A key given twice would not join its
// lists, since the map keeps one entry per key. Short forms need their own place here, as "camp"
// under "camping", because sameStem() refuses words under five characters; plurals do not, as
// candidateMatches() reduces them.
const std::map<std::string, std::vector<std::string>>& SceneTags::aliases() {
    // Built once, on first use; a function-level static is safe against
    // concurrent first use and the table never changes afterwards.
    static const std::map<std::string, std::vector<std::string>> table{
        {"portal", {"door", "doorway", "entrance", "gate"}},
        {"conveyance", {"vehicle", "transport"}},
        {"people", {"person", "man", "woman", "guy", "girl", "friends", "crowd"}},
        {"adult", {"person", "man", "woman", "guy", "girl"}},
        {"child", {"kid", "kids", "boy", "girl", "baby"}},
        {"structure", {"building", "architecture"}},
        {"housing", {"house", "home", "building"}},
        {"building", {"house"}},
        {"sky", {"clouds"}},
        {"water body", {"water", "lake", "sea", "ocean"}},
        {"swimming pool", {"pool", "swim"}},
        {"automobile", {"car", "vehicle"}},
        {"vehicle", {"car"}},
        {"aircraft", {"plane", "airplane", "helicopter", "vehicle"}},
        {"rotorcraft", {"helicopter", "vehicle"}},
        {"foliage", {"plants", "leaves", "trees"}},
        {"plant", {"plants", "greenery"}},
        {"food", {"meal", "eating", "dinner", "lunch", "breakfast"}},
        {"drink", {"drinks", "cocktail", "bar"}},
        {"nightclub", {"club", "party"}},
        {"concert", {"gig", "show", "music", "festival"}},
        {"selfie", {"vlog", "talking"}},
        {"sunset sunrise", {"sunset", "sunrise", "golden hour"}},
        {"snow", {"winter"}},
        {"beach", {"sand", "ocean", "sea"}},
        {"dog", {"puppy"}},
        {"cat", {"kitten"}},
        {"rollercoaster", {"ride", "roller", "coaster", "theme park", "amusement"}},
        {"carousel", {"ride", "merry"}},
        {"ferris wheel", {"ride"}},
        {"amusement park", {"ride", "theme", "fair", "funfair", "carnival", "amusement"}},
        {"fairground", {"ride", "fair", "funfair", "carnival"}},
        {"go kart", {"ride", "karting", "racing", "vehicle"}},
        {"trampoline", {"jumping", "bounce"}},
        {"celebration", {"party", "birthday", "celebrate", "festival"}},
        {"cake", {"birthday", "dessert"}},
        {"fireworks", {"celebration", "festival"}},
        {"wedding", {"marriage", "ceremony"}},
        {"bride", {"wedding"}},
        {"graduation", {"ceremony"}},
        {"crowd", {"audience", "festival"}},
        {"dancing", {"dance", "dancer", "party"}},
        {"breakdancing", {"dance", "dancing"}},
        {"ballet dancer", {"dance", "dancing"}},
        {"karaoke", {"singing", "sing"}},
        {"microphone", {"singing", "speech", "podcast"}},
        {"musical instrument", {"music", "band"}},
        {"guitar", {"music", "band"}},
        {"piano", {"music"}},
        {"drum", {"music", "band"}},
        {"sport", {"sports", "game", "match"}},
        {"soccer", {"football", "sports", "game"}},
        {"football", {"sports", "game"}},
        {"basketball", {"sports", "game"}},
        {"tennis", {"sports"}},
        {"golf", {"sports"}},
        {"stadium", {"arena", "game", "match"}},
        {"skateboarding", {"skate", "skating", "skateboard"}},
        {"cycling", {"bike", "biking", "bicycle", "riding"}},
        {"bicycle", {"bike", "vehicle"}},
        {"motorcycle", {"motorbike", "bike", "riding", "vehicle"}},
        {"hiking", {"hike", "trail", "walk"}},
        {"mountain", {"hills"}},
        {"forest", {"woods", "trees"}},
        {"park", {"outdoors"}},
        {"cityscape", {"city", "skyline", "downtown", "urban"}},
        {"skyscraper", {"city", "tower", "downtown"}},
        {"street", {"city", "road"}},
        {"night sky", {"stars"}},
        {"waterfall", {"falls"}},
        {"ocean", {"sea", "water"}},
        {"lake", {"water"}},
        {"river", {"water", "stream"}},
        {"surfing", {"surf", "waves"}},
        {"diving", {"scuba", "underwater"}},
        {"snorkeling", {"snorkel", "underwater"}},
        {"swimming", {"swim"}},
        {"skiing", {"ski", "winter"}},
        {"snowboarding", {"snowboard", "snow", "winter"}},
        {"jetski", {"jet", "water", "vehicle"}},
        {"boat", {"boating", "sailing", "vehicle"}},
        {"sailboat", {"sailing", "boat", "vehicle"}},
        {"yacht", {"boat", "sailing", "vehicle"}},
        {"cruise ship", {"cruise", "boat", "vehicle"}},
        {"kayak", {"kayaking", "paddling", "vehicle"}},
        {"canoe", {"paddling", "boat", "vehicle"}},
        {"camping", {"camp", "tent", "outdoors"}},
        {"tent", {"camping"}},
        {"fire", {"campfire", "bonfire"}},
        {"airplane", {"plane", "flight", "flying", "vehicle"}},
        {"airport", {"flight", "travel"}},
        {"train", {"railway", "travel", "vehicle"}},
        {"restaurant", {"dinner", "eating", "dining"}},
        {"coffee", {"cafe"}},
        {"cocktail", {"drinks", "bar"}},
        {"wine", {"drinks"}},
        {"beer", {"drinks", "bar"}},
        {"museum", {"gallery", "art"}},
        {"painting", {"art"}},
        {"monument", {"landmark", "sightseeing"}},
        {"statue", {"landmark", "sculpture"}},
        {"castle", {"landmark"}},
        {"ruins", {"landmark", "history"}},
        {"zoo", {"animals"}},
        {"aquarium", {"fish", "animals"}},
        {"horse", {"riding"}},
        {"baby", {"newborn", "infant"}},
        {"teen", {"teenager"}},
        {"yoga", {"workout", "exercise", "stretching"}},
        {"screenshot", {"screen", "recording"}},
        {"laptop", {"computer", "screen"}},
        {"playground", {"kids"}},
        {"garden", {"flowers", "plants"}},
        {"car", {"vehicle"}},
        {"laughter", {"laughing", "laugh", "funny"}},
        {"smiles", {"smiling", "smile", "happy"}},
        {"smile", {"smiling", "happy"}},
        {"excitement", {"excited", "happy"}},
        {"fun", {"happy", "funny"}},
        {"bus", {"vehicle"}},
        {"truck", {"vehicle"}},
        {"semi truck", {"vehicle"}},
        {"police car", {"vehicle"}},
        {"formula one car", {"vehicle"}},
        {"helicopter", {"vehicle"}},
    };
    return table;
}

}  // namespace qf
