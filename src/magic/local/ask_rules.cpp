// The rules of one clause, tried in a fixed order: titles (whose own words
// no later rule reads), captions, pauses in speech, zooms, speed ramps, shot
// order, adding clips or a shot of something, the playhead, music, levels,
// the sound of named clips, taking out or keeping, speed, sound effects,
// relative lengths, a new cut; then the request reader on the words left
// for looks, pace, frame and lengths. Each rule takes the words it reads.

#include "magic/local/song_by_feel.h"
#include "magic/local/ask_rules.h"
#include "magic/local/local_refusal.h"
#include "magic/local/local_title.h"
#include "magic/local/request_text.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include <QRegularExpression>

#include "magic/core/magic_times.h"
#include "magic/local/local_support.h"
#include "magic/local/local_brain.h"
#include "magic/local/music_bed.h"
#include "magic/local/local_refusal.h"
#include "magic/local/request_reader.h"
#include "model/fill_scale.h"
#include "model/project.h"
#include "model/transcript.h"

namespace qf::ask_rules {

using namespace ask_words;

// Whether a word says what one of a name's words says, in other words: who someone is ("children"
// of kids, "lady" of woman, "grandad" of grandpa), an animal ("puppy" of dog), or what happens
// ("jumping" of leap, "rising" of climb). Never the word itself, which names it anyway.
bool sameMeaning(const QStringList& nameWords, const QString& w) {
    static const std::vector<QStringList> groups{
        {"kid", "kids", "child", "children", "youngster", "youngsters", "kiddo", "kiddos", "toddler", "toddlers"},
        {"man", "men", "guy", "guys", "bloke", "blokes", "gent", "gentleman", "fella", "dude"},
        {"woman", "women", "lady", "ladies"},
        {"boy", "boys", "lad", "lads"},
        {"girl", "girls", "lass", "lassie"},
        {"grandpa", "grandad", "granddad", "grandfather", "gramps", "grampa", "granpa"},
        {"grandma", "granny", "grandmother", "nana", "nan", "gran", "granma"},
        {"mum", "mom", "mother", "mummy", "mommy", "mama", "mam"},
        {"dad", "father", "daddy", "papa", "pa"},
        {"baby", "babies", "infant", "newborn", "bub"},
        {"dog", "dogs", "puppy", "puppies", "pup", "pups", "doggy", "doggo", "hound"},
        {"cat", "cats", "kitten", "kittens", "kitty"},
        {"leap", "leaps", "leaping", "jump", "jumps", "jumping", "jumped"},
        {"rising", "rise", "rises", "ascent", "ascending", "climb", "climbing", "climbs"},
        {"arrival", "arrivals", "arriving", "arrive", "arrives", "arrived"},
        {"departure", "departing", "depart", "departs"},
        {"sunset", "sundown"},
        {"sunrise", "sunup", "dawn", "daybreak"},
        {"interview", "interviews", "interviewed", "q&a"},
    };
    for (const QStringList& g : groups) {
        if (!g.contains(w)) continue;
        for (const QString& n : nameWords)
            if (n != w && g.contains(n)) return true;
    }
    return false;
}

bool kinWord(std::string_view w) {
    return oneOf(w, {"grandad", "granddad", "grandpa", "gramps", "grampa", "granpa", "grandma", "granny", "nana",
                     "nanna", "nan", "gran", "granma", "grandmother", "grandfather", "mum", "mom", "mummy", "mommy",
                     "mama", "mam", "dad", "daddy", "papa", "mother", "father"});
}

bool plainKin(const QStringList& nameWords, const QString& w) {
    // Kin said more plainly than the name says them: "the kid" of girl-finds-a-crab or
    // daughter-on-the-swing, "the girl" of the kid's shot or the daughter's, "the boy" of the son's.
    static const QStringList young{"kid", "kids", "child", "children", "youngster", "youngsters", "kiddo", "kiddos",
                                   "toddler", "toddlers"};
    static const QStringList girls{"girl", "girls", "lass", "lassie", "daughter", "daughters", "granddaughter"};
    static const QStringList boys{"boy", "boys", "lad", "lads", "son", "sons", "grandson"};
    const auto names = [&](const QStringList& kin) {
        return std::any_of(nameWords.begin(), nameWords.end(), [&](const QString& n) { return n != w && kin.contains(n); });
    };
    // "Grandad" of old-man-mends-the-fence, "grandma" of old-lady-knitting.
    static const QStringList grandads{"grandpa", "grandad", "granddad", "grandfather", "gramps", "grampa", "granpa"};
    static const QStringList grandmas{"grandma", "granny", "grandmother", "nana", "nan", "gran", "granma"};
    if (grandads.contains(w) || grandmas.contains(w))
        return nameWords.contains(QStringLiteral("old")) &&
               names(grandads.contains(w) ? QStringList{"man", "guy", "gent", "gentleman", "fella", "chap", "bloke"}
                                          : QStringList{"lady", "woman"});
    if (young.contains(w)) return names(girls) || names(boys);
    if (girls.contains(w)) return names(young) || names(girls);
    if (boys.contains(w)) return names(young) || names(boys);
    return false;
}


std::string Reading::typed(const Clause& c, std::size_t from, std::size_t to) const {
    std::string out;
    const auto typedAs = [&](const std::string& w) {
        const auto found = originals.find(w);
        return found == originals.end() ? w : found->second;
    };
    for (std::size_t k = from; k < std::min(to, c.w.size()); ++k) {
        // Words that stand for several clips ("people talk") are written back once.
        if (c.w[k] == "qfandqf" && k > from && k + 1 < c.w.size() && token(c.w[k - 1]) && token(c.w[k + 1]) &&
            typedAs(c.w[k - 1]) == typedAs(c.w[k + 1])) {
            ++k;
            continue;
        }
        std::string w = c.w[k];
        // "The trainee's voice": a name's "'s" stands apart from the name's token word, and
        // is written back onto the name as it was typed.
        if (w == "s" && k > from && token(c.w[k - 1]) && token(c.w[k - 1])->kind != Token::Kind::text) {
            out += "'s";
            continue;
        }
        if (const auto found = originals.find(w); found != originals.end()) w = found->second;
        if (w == "qfandqf") w = "and";
        // "top&bottom", "in&out" were "top and bottom", "in and out" as typed; "b&w" stays.
        if (const auto amp = w.find('&'); amp != std::string::npos && amp >= 2 && w.size() - amp > 3)
            w.replace(amp, 1, " and ");
        out += (out.empty() ? "" : " ") + w;
    }
    return out;
}

namespace {

// Whether a typed word is `word` with one letter slipped: one left out, one too many, one
// wrong or two swapped ("litle", "littel", "slighlty"). Only for words long enough that no
// other word lies that close.
bool slipOf(std::string_view typed, std::string_view word) {
    if (word.size() < 6 || typed == word) return false;
    const std::size_t n = typed.size(), m = word.size();
    if (n + 1 < m || m + 1 < n) return false;
    std::size_t i = 0;
    while (i < n && i < m && typed[i] == word[i]) ++i;
    const std::string_view a = typed.substr(std::min(i, n)), b = word.substr(std::min(i, m));
    if (n == m) {
        if (a.size() >= 2 && a[0] == b[1] && a[1] == b[0] && a.substr(2) == b.substr(2)) return true;
        return a.substr(1) == b.substr(1);
    }
    return n < m ? a == b.substr(1) : a.substr(1) == b;
}

// "A bit", "slightly", "a tiny bit": a small step of whatever the clause changes.
// `bareBit` also takes "bit" alone, as a level is often said ("turn it up bit").
std::optional<Hit> smallStep(const Clause& c, bool bareBit = false) {
    // Typed run together or with a letter slipped: "abit", "alittle", "a lil", "slighty".
    if (auto h = find(c, {"a bit", "a little", "slightly", "a touch", "a tad", "tiny bit", "wee bit", "teeny bit",
                          "a hair", "a smidge", "a notch", "little bit", "somewhat", "little", "abit", "alittle",
                          "a lil", "lil bit", "slighty", "slighly", "sligthly", "atad", "a tiny bit"}))
        return h;
    // "A litle", "just a littel", "slighlty": the same words with a letter slipped, which the
    // language's word list may hold as names and so never mends.
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (!c.usedAt(i) && !token(c.w[i]) && (slipOf(c.w[i], "little") || slipOf(c.w[i], "slightly")))
            return Hit{i > 0 && c.w[i - 1] == "a" && !c.usedAt(i - 1) ? i - 1 : i, i + 1};
    if (!bareBit) return std::nullopt;
    // "The festival bit", "that bit": a part of the edit, no amount.
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (c.w[i] != "bit" || c.usedAt(i)) continue;
        if (i == 0 || (!token(c.w[i - 1]) &&
                       !oneOf(c.w[i - 1], {"the", "that", "this", "which", "first", "last", "middle", "next", "other"})))
            return Hit{i, i + 1};
    }
    return std::nullopt;
}

// "Way too dark", "much brighter", "far too loud", "a lot quieter", "really slow": a large
// step of whatever the clause changes, the same for light, contrast, colour, level and speed.
// "Way", "far", "much" and "very" say how much only before a comparative or "too" ("the
// way", "so far", "too much contrast" and "the very end" say none).
std::optional<Hit> bigStep(const Clause& c) {
    if (auto h = find(c, {"a lot", "lots", "loads", "heaps", "tons", "a great deal", "a whole lot", "really",
                          "super", "massively", "hugely", "significantly", "considerably", "dramatically",
                          "drastically", "extremely", "seriously", "majorly", "substantially", "heavily",
                          "incredibly", "insanely", "ridiculously", "crazy"}))
        return h;
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
        if (c.usedAt(i) || !oneOf(c.w[i], {"way", "far", "much", "very", "so", "even"})) continue;
        if (i > 0 && oneOf(c.w[i - 1], {"the", "a", "no", "this", "that", "which", "any", "some", "in", "too", "how",
                                        "as", "not", "by", "thus"}))
            continue;
        const std::string& next = c.w[i + 1];
        // "So" and "even" lean on "much" or "too" only: "so much louder", "even more".
        if (oneOf(c.w[i], {"so", "even"}) && !oneOf(next, {"much", "way", "far"})) continue;
        std::size_t k = i + 1;
        while (k < c.w.size() && oneOf(c.w[k], {"much", "way", "far"})) ++k;
        if (k >= c.w.size()) continue;
        const std::string& how = c.w[k];
        const bool comparative = oneOf(how, {"too", "more", "less", "over", "under"}) ||
                                 (how.size() > 4 && how.ends_with("er") &&
                                  !oneOf(how, {"after", "other", "under", "over", "never", "ever", "either", "rather",
                                               "whether", "together", "number", "water", "corner", "border", "center",
                                               "centre", "later", "sooner", "never"}));
        const bool plain = c.w[i] == "very" &&
                           oneOf(how, {"dark", "bright", "loud", "quiet", "slow", "fast", "quick", "warm", "cold", "cool",
                                       "dull", "flat", "washed", "saturated", "contrasty", "long", "short", "soft",
                                       "dim", "faint", "noisy", "grey", "gray"});
        if (comparative || plain) return Hit{i, k};
    }
    return std::nullopt;
}

// "I can barely see anything", "pitch black", "I can hardly hear him", "deafening": how far off
// a thing is, said in the words of the complaint itself, which asks for the large step as
// "way too dark" does. "Hard to hear" and "too dark" say no more than the usual step.
std::optional<Hit> strongComplaint(const Clause& c) {
    return find(c, {"barely see", "hardly see", "can't see anything", "cant see anything", "cannot see anything",
                    "can't see a thing", "cant see a thing", "can't see much", "pitch black", "pitch dark", "blinding",
                    "blown out", "barely hear", "hardly hear", "can't hear anything", "cant hear anything",
                    "can't hear a thing", "cannot hear", "can't hear", "cant hear", "inaudible", "deafening",
                    "ear splitting", "ear-splitting", "earsplitting", "blaring", "painfully loud", "unbearably loud",
                    "unbearable"},
                0, true);
}

// ---- small helpers --------------------------------------------------------------------------

using local_support::isPicture;

const std::initializer_list<std::string_view> kPolite{
    "please", "pls",   "can",  "could", "would", "will", "you",  "i",     "i'd",  "we",   "want",  "wanna",
    "to",     "like",  "love", "let's", "lets",  "just", "maybe", "kindly", "now", "ok",   "okay",  "hey",
    "hi",     "so",    "also", "me",    "us",    "need", "should", "try",  "and",  "then", "lastly", "finally",
    "first",  "next",  "oh",   "actually", "really", "quickly", "go", "ahead", "help", "must", "im", "i'm",
    "gonna", "going", "id", "we'd", "you're", "mind"};

const std::initializer_list<std::string_view> kVerbs{
    "make",    "add",     "put",     "turn",    "give",     "set",      "use",     "remove",  "delete",
    "take",    "cut",     "trim",    "drop",    "get",      "keep",     "swap",    "switch",  "change",
    "replace", "move",    "play",    "speed",   "slow",     "zoom",     "split",   "end",     "start",
    "mute",    "lower",   "raise",   "bring",   "include",  "insert",   "append",  "stick",   "throw",
    "apply",   "lose",    "ditch",   "kill",    "reorder",  "shorten",  "lengthen", "extend", "tighten",
    "fade",    "have",    "let",     "show",    "write",
    "do",      "stretch", "double",  "halve",   "crop",     "flip",     "rotate",  "boost",   "reduce",
    "increase", "decrease", "normalise", "normalize", "balance", "shuffle",
    "open",    "close",   "finish",  "begin",   "edit",     "recut",    "create",  "build",   "convert",
    "brighten", "darken", "push",
    "pull",    "place",   "leave",   "skip",    "exclude",  "lay",      "score",   "transcribe", "fix",
    "polish",  "improve", "clean",   "tidy",    "chop",     "shave",    "render",  "export",  "blur",
    "sharpen", "stabilise", "stabilize", "frame", "reframe", "resize",  "lighten", "quieten", "repeat",  "replay",
    "rename",  "retitle"};

bool isVerb(std::string_view w) { return oneOf(w, kVerbs); }

// What someone thinks of a shot, said after "its" or "it is": "boring", "too long", "a bit
// much", "not needed".
const std::initializer_list<std::string_view> kThoughtOfIt{
    "boring", "dull", "pointless", "useless", "rubbish", "bad", "awful", "terrible", "ugly", "meh", "crap", "naff",
    "lame", "weird", "odd", "annoying", "distracting", "unnecessary", "not", "too", "so", "really", "very", "kinda",
    "kind", "sort", "a", "just", "quite", "pretty", "way", "totally", "super", "the", "no", "nothing", "only",
    "all", "rather", "bit", "dragging", "draggy", "slow", "repetitive", "blurry", "blurred", "shaky", "wobbly",
    "dark", "noisy", "loud", "irrelevant", "off", "wrong", "filler", "redundant", "overkill", "cringe", "cringey",
    "cheesy", "messy", "long", "short", "poor", "horrible", "dreadful", "unwatchable"};

// Kinds of song: "the pop song", "some rock music".
const std::initializer_list<std::string_view> kSongKinds{
    "pop", "rock", "jazz", "jazzy", "classical", "country", "dance", "electronic", "indie", "acoustic", "lofi",
    "techno", "house", "piano", "folk", "punk", "metal", "rap", "hop", "funk", "funky", "disco", "ambient",
    "orchestral", "cinematic"};
// Moods of song: "some chill music", "something upbeat".
const std::initializer_list<std::string_view> kSongMoods{
    "chill", "chilled", "calm", "relaxing", "relaxed", "mellow", "upbeat", "energetic", "happy", "sad", "epic",
    "dramatic", "romantic", "fun", "uplifting", "emotional", "gentle", "soft", "peaceful", "cheerful", "dreamy",
    "moody", "dark", "summery", "fast", "slow", "lively", "groovy", "catchy", "quiet", "light", "cool", "spooky",
    "scary", "creepy", "eerie", "tense", "suspenseful", "sinister", "mysterious", "ominous", "melancholy", "heroic",
    "tender", "joyful", "soothing", "intense", "action", "exciting", "thrilling", "suspense", "urgent", "nervous",
    "festive", "triumphant", "melancholic", "lonely", "somber", "sombre", "haunting", "playful", "relaxed"};

// A length said with a cutting verb ("cut it down to 30 seconds", "trim it to
// a minute") or as a ceiling ("no longer than a minute") is the most the edit
// may last: an edit already shorter stays as it is, never padded out to it.
bool cutsDown(const Clause& c) {
    for (const std::string& w : c.w) {
        if (oneOf(w, kPolite)) continue;
        if (oneOf(w, {"cut", "trim", "shorten", "tighten", "reduce", "chop", "shave", "condense", "pare"})) return true;
        break;
    }
    return has(c, {"down to", "at most", "no longer than", "no more than", "not longer than", "max", "maximum"});
}

// The clause's own verb: its first word after the politeness.
std::string ownVerb(const Clause& c) {
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (oneOf(c.w[i], kPolite)) continue;
        return isVerb(c.w[i]) ? c.w[i] : std::string();
    }
    return {};
}

Ask make(Ask::What what, const Clause& c, const Reading& r) {
    Ask a;
    a.what = what;
    a.words = r.typed(c);
    return a;
}

// "There", "in there", "on it", "under that one", "for that part": a place said by pointing
// back at what the clause before named. Never "is there", "there's" or "there is", which
// point at nothing. `definite`: only the words that can't mean the whole edit, as "it" can.
std::optional<Hit> placeBack(const Clause& c, bool definite = false) {
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        const std::string_view next = i + 1 < c.w.size() ? std::string_view(c.w[i + 1]) : "";
        const std::string_view before = i > 0 ? std::string_view(c.w[i - 1]) : "";
        if (w == "there") {
            if (oneOf(before, {"is", "are", "was", "were", "be", "get", "go", "from"}) ||
                oneOf(next, {"is", "are", "was", "were", "isn't", "aren't", "wasn't", "will", "should", "must"}))
                continue;
            const bool with = oneOf(before, {"in", "on", "over", "under", "up", "down", "right", "just"});
            return Hit{with ? i - 1 : i, i + 1};
        }
        // "Give it the fado song": what the clause before named is given the thing.
        if (!definite && w == "give" && oneOf(next, {"it", "them"}) && i + 2 < c.w.size()) return Hit{i, i + 2};
        if (!oneOf(w, {"under", "over", "on", "onto", "behind", "beneath", "underneath", "during", "across", "for",
                       "to", "with", "throughout", "in"}))
            continue;
        std::size_t k = i + 1;
        if (k < c.w.size() && oneOf(c.w[k], {"that", "this", "those", "these"})) {
            const std::string_view noun = k + 1 < c.w.size() ? std::string_view(c.w[k + 1]) : "";
            if (oneOf(noun, {"one", "ones", "part", "parts", "bit", "bits", "clip", "clips", "shot", "shots", "scene",
                             "scenes", "section", "moment", "stretch"}))
                return Hit{i, k + 2};
            // "On that", ending the clause: that is what was named before.
            if (noun.empty() && oneOf(c.w[k], {"that", "those"})) return Hit{i, k + 1};
            continue;
        }
        if (!definite && k < c.w.size() && oneOf(c.w[k], {"it", "them"}) && w != "in" && w != "with" &&
            !(w == "for" && k + 1 < c.w.size()))
            return Hit{i, k + 1};
    }
    return std::nullopt;
}

// The first word of a kind of token in [from, to).
std::optional<std::size_t> tokenIn(const Clause& c, Token::Kind kind, std::size_t from = 0,
                                   std::size_t to = std::string::npos) {
    for (std::size_t i = from; i < std::min(to, c.w.size()); ++i)
        if (const auto t = token(c.w[i]); t && t->kind == kind) return i;
    return std::nullopt;
}

void useWord(Clause& c, std::initializer_list<std::string_view> words, std::size_t from = 0) {
    for (std::size_t i = from; i < c.w.size(); ++i)
        if (!c.usedAt(i) && oneOf(c.w[i], words)) c.use(i, i + 1);
}

void useHit(Clause& c, const std::optional<Hit>& h) {
    if (h) c.use(h->begin, h->end);
}

// Uses every phrase of the list wherever it stands.
void useAll(Clause& c, std::initializer_list<std::string_view> phrases) {
    for (std::size_t from = 0;;) {
        const auto h = find(c, phrases, from);
        if (!h) return;
        c.use(h->begin, h->end);
        from = h->end;
    }
}

// The articles and little words around what a rule read.
void useLittle(Clause& c) {
    static const std::initializer_list<std::string_view> little{"the", "a", "an", "some", "my", "it", "this",
                                                                 "that", "to", "on", "in", "of", "for", "with",
                                                                 "please", "its", "these", "those", "them"};
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (!c.usedAt(i) && oneOf(c.w[i], little)) {
            const bool before = i + 1 < c.w.size() && c.usedAt(i + 1);
            const bool after = i > 0 && c.usedAt(i - 1);
            if (before || after) c.use(i, i + 1);
        }
}

void usePolite(Clause& c) {
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (!oneOf(c.w[i], kPolite)) break;
        c.use(i, i + 1);
    }
}

std::string clipNameFor(const Clip& c, const Project& p) { return p.name(c); }

// A clause named back from the verb no ask read on ("clean up the sound",
// not "the city is noisy, can you clean up the sound"); whole without one.
std::string fromVerb(const Clause& c, const Reading& r) {
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (!c.usedAt(i) && isVerb(c.w[i])) return r.typed(c, i);
    return r.typed(c);
}


// ---- what a clause names --------------------------------------------------------------------

void addUnique(std::vector<Uuid>& list, const Uuid& id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

// A shot's place said as a word: "first" 1, "opening" 1, "third" 3.
std::optional<int> ordinal(std::string_view w) {
    static const std::map<std::string, int, std::less<>> table{
        {"first", 1}, {"opening", 1}, {"second", 2}, {"third", 3}, {"fourth", 4}, {"fifth", 5},
        {"sixth", 6}, {"seventh", 7}, {"eighth", 8}, {"ninth", 9}, {"tenth", 10}};
    if (const auto it = table.find(w); it != table.end()) return it->second;
    return std::nullopt;
}

// The seconds a time unit stands for: "s", "secs" 1, "min", "minutes" 60.
std::optional<double> unitSeconds(std::string_view w) {
    if (oneOf(w, {"s", "sec", "secs", "second", "seconds"})) return 1.0;
    if (oneOf(w, {"m", "min", "mins", "minute", "minutes"})) return 60.0;
    return std::nullopt;
}
// A word of a time unit: "s", "seconds", "min".
bool unitWord(std::string_view w) { return unitSeconds(w).has_value(); }

// A shot's number said after "clip" or "shot", in digits or in words ("clip 2", "shot two"):
// a whole number, never an article ("a clip a day") or a measure ("clip two seconds off").
std::optional<Number> shotNumberAt(const Words& w, std::size_t k) {
    if (k >= w.size() || oneOf(w[k], {"a", "an", "few", "couple", "half", "quarter"})) return std::nullopt;
    const auto n = numberAt(w, k);
    if (!n || n->value < 1 || std::floor(n->value) != n->value) return std::nullopt;
    if (n->end < w.size() && (unitSeconds(w[n->end]) || oneOf(w[n->end], {"x", "%", "times", "frames", "frame"})))
        return std::nullopt;
    return n;
}
// A word for seconds: "s", "sec", "seconds".
bool secondsWord(std::string_view w) { return unitSeconds(w) == 1.0; }

// "From 3 to 7 seconds", "between 1 and 2 minutes": two numbers of a stretch with its unit said
// once, after the second, as the same stretch with both units said is.
std::optional<std::pair<double, double>> spanOfOneUnit(const Clause& c) {
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
        if (!oneOf(c.w[i], {"from", "between"})) continue;
        const auto a = numberAt(c.w, i + 1);
        if (!a || a->end + 1 >= c.w.size() ||
            !oneOf(c.w[a->end], {"to", "and", "qfandqf", "till", "until", "through"}))
            continue;
        const auto b = numberAt(c.w, a->end + 1);
        if (!b || b->end >= c.w.size()) continue;
        const auto unit = unitSeconds(c.w[b->end]);
        if (!unit || !(a->value < b->value)) continue;
        return std::pair(a->value * *unit, b->value * *unit);
    }
    return std::nullopt;
}

// Words from `from` on that say where a shot is to be: a thing, not a person, then a verb of
// being or coming somewhere, then a place in the edit ("it comes right after the fisherman",
// "the photo is first", "it's the last shot", "they play before the beekeeper"). "We can see
// the boats at the end" places nothing.
bool placesAShot(const std::vector<std::string>& w, std::size_t from) {
    if (from >= w.size() || oneOf(w[from], {"people", "we", "i", "you", "everyone", "everybody", "viewers", "folks",
                                            "anyone", "anybody", "nobody", "someone", "i'm", "you're", "we're"}))
        return false;
    // "So she comes right after the poster": the one the shot shows, said to come or go
    // somewhere in the edit right away, is the shot placed; "so she can see the boats at the
    // end", "so he is happy at the end" say what someone does or is.
    if (oneOf(w[from], {"he", "she", "he's", "she's"})) {
        std::size_t j = from + 1;
        if (oneOf(w[from], {"he", "she"})) {
            if (j < w.size() && oneOf(w[j], {"then", "now"})) ++j;
            if (j >= w.size() || !oneOf(w[j], {"comes", "come", "goes", "go", "appears", "plays", "follows", "precedes",
                                               "lands", "pops"}))
                return false;
            ++j;
        }
        for (std::size_t k = j; k < w.size() && k < j + 3; ++k) {
            if (oneOf(w[k], {"after", "before", "first", "last", "between", "end", "start", "beginning", "front"}))
                return true;
            if (!oneOf(w[k], {"right", "just", "straight", "directly", "up", "in", "on", "at", "to", "the", "very"}))
                return false;
        }
        return false;
    }
    bool verb = false;
    for (std::size_t j = from; j < w.size() && j < from + 8; ++j) {
        if (verb && oneOf(w[j], {"after", "before", "between", "first", "last", "start", "beginning", "end", "opening",
                                 "next", "front", "ending", "closing", "second", "third"}))
            return true;
        if (oneOf(w[j], {"comes", "come", "goes", "go", "sits", "sit", "is", "are", "it's", "they're", "that's",
                         "plays", "play", "ends", "lands", "land", "shows", "appears", "starts", "opens", "follows",
                         "precedes", "becomes", "falls"}))
            verb = true;
    }
    return false;
}

// "Last" as the verb of a length ("make it last 6 seconds", "the beach
// should last 3 seconds", "make the title last 5 seconds"), not the end of something ("the
// last 6 seconds").
bool lastAsVerb(const std::vector<std::string>& w, std::size_t i) {
    if (w[i] != "last" && w[i] != "lasts") return false;
    if (i == 0) return false;
    const std::string& before = w[i - 1];
    return token(before).has_value() ||
           oneOf(before, {"it", "this", "that", "them", "they", "should", "to", "will", "would", "can", "must",
                          "video", "edit", "clip", "shot", "photo", "picture", "one", "everything", "thing", "film",
                          "footage", "scene", "image", "still", "intro", "outro", "title", "titles", "text",
                          "caption", "captions", "heading", "words", "card", "logo", "credits", "overlay"});
}

// The words for each clip of the edit: "every shot", "all the clips".
const std::initializer_list<std::string_view> kEachClip{
    "every clip", "every shot", "each clip", "each shot", "all the clips", "all the shots", "all clips", "all shots",
    "every scene", "each scene", "all of the clips", "all of the shots", "every video", "each video",
    "every single clip", "every single shot", "each of the clips", "each of the shots"};

// "The intro", "the outro" said of a shot: the first or the last one, unless
// a title or a song is what the word is about ("the intro title").
bool endShotWord(const Clause& c, std::size_t i) {
    if (i == 0 || !oneOf(c.w[i], {"intro", "outro"}) || c.w[i - 1] != "the") return false;
    return i + 1 >= c.w.size() || !oneOf(c.w[i + 1], {"title", "titles", "text", "card", "music", "song", "clip", "shot",
                                                      "scene", "video", "bit", "part"});
}

Objects objectsOf(const Clause& c, const Reading& r) {
    Objects o;
    const Project& p = r.context.project;
    std::vector<std::string> said;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (!t || t->kind == Token::Kind::text) continue;
        if (t->kind == Token::Kind::file) {
            const Uuid id = r.files[t->index];
            const auto a = p.asset(id);
            addUnique(a && a->kind == MediaKind::audio ? o.songs : o.pictures, id);
            o.named.push_back(id);
            said.push_back(r.fileWords[t->index]);
            continue;
        }
        const MagicMention& m = r.mentions[t->index].mention;
        said.push_back(r.typed(c, i, i + 1));
        switch (m.kind) {
            case MagicMention::Kind::media: {
                const auto a = p.asset(m.id);
                addUnique(a && a->kind == MediaKind::audio ? o.songs : o.pictures, m.id);
                o.named.push_back(m.id);
                break;
            }
            case MagicMention::Kind::clip: {
                addUnique(o.clips, m.id);
                o.named.push_back(m.id);
                break;
            }
            case MagicMention::Kind::selected: o.selection = true; break;
            case MagicMention::Kind::range: o.range = true; break;
            case MagicMention::Kind::playhead: o.playhead = true; break;
            case MagicMention::Kind::marker:
                if (p.markers)
                    for (const Marker& mk : *p.markers)
                        if (mk.id == m.id) o.marker = mk.time;
                break;
            case MagicMention::Kind::folder: {
                const auto labels = MagicMention::folderLabels(p);
                for (const auto& l : labels) {
                    if (l.path != m.path) continue;
                    for (const Uuid& id : l.filesFor(QString::fromStdString(r.typed(c)), m.only)) {
                        const auto a = p.asset(id);
                        addUnique(a && a->kind == MediaKind::audio ? o.songs : o.pictures, id);
                        o.named.push_back(id);
                    }
                }
                break;
            }
        }
    }
    if (!r.context.pointers.selected.empty() &&
        has(c, {"selected", "selection", "this clip", "this shot", "these clips", "these shots", "that clip",
                "that shot", "those clips", "those shots"}, true))
        o.selection = true;
    // "The last clip", "the 2nd shot", "clip 3": shots of the main track by place.
    {
        std::vector<Clip> shots;
        for (const Clip& k : p.clips)
            if (isPicture(k) && !p.videoTracks.empty() && k.trackID == p.videoTracks.front().id) shots.push_back(k);
        std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        for (std::size_t i = 0; i + 1 < c.w.size() && !shots.empty(); ++i) {
            const std::string& noun = c.w[i + 1];
            if (!oneOf(noun, {"clip", "shot", "one", "scene", "video", "photo"})) continue;
            std::optional<int> n;
            // "A 20 second video": "second" after a number is a unit.
            const bool unit = c.w[i] == "second" && i > 0 &&
                              (decimal(c.w[i - 1]) || numberAt(c.w, i - 1) || oneOf(c.w[i - 1], {"a", "one", "half"}));
            if (const auto place = ordinal(c.w[i]); place && !unit) n = place;
            if (c.w[i] == "last" || c.w[i] == "final" || c.w[i] == "closing") n = int(shots.size());
            // "The middle clip" of an odd number of shots.
            if (c.w[i] == "middle" && shots.size() % 2 == 1 && shots.size() >= 3) n = int(shots.size() / 2 + 1);
            if (c.w[i] == "second" && i + 2 < c.w.size() && c.w[i + 1] == "to" && c.w[i + 2] == "last")
                n = int(shots.size()) - 1;
            if (i > 0 && oneOf(c.w[i], {"st", "nd", "rd", "th"}))
                if (const auto d = decimal(c.w[i - 1])) n = int(*d);
            // A place for new clips ("after the 2nd clip") is no target.
            const bool place = (i > 1 && oneOf(c.w[i - 2], {"after", "before", "behind"})) ||
                               (i > 0 && oneOf(c.w[i - 1], {"after", "before", "behind"}));
            if (!n || *n < 1 || *n > int(shots.size()) || place) continue;
            const Clip& k = shots[std::size_t(*n - 1)];
            addUnique(o.clips, k.id);
            o.named.push_back(k.id);
            said.push_back(c.w[i] + " " + noun);
        }
        // "Delete the clip at 10 seconds", "make the shot at 0:07 brighter": the shot playing at
        // that time of the edit. A time at a cut, or past the end, names none.
        for (std::size_t i = 1; i + 2 < c.w.size() && !shots.empty(); ++i) {
            if (c.w[i - 1] != "the" || !oneOf(c.w[i], {"clip", "shot", "scene", "one"}) || c.w[i + 1] != "at") continue;
            std::optional<double> at;
            std::size_t end = i + 3;
            if (const auto n = numberAt(c.w, i + 2); n && n->end < c.w.size())
                if (const auto unit = unitSeconds(c.w[n->end])) {
                    at = n->value * *unit;
                    end = n->end + 1;
                }
            if (!at || (end < c.w.size() && oneOf(c.w[end], {"in", "into", "long", "longer", "shorter"}))) continue;
            for (const Clip& k : shots)
                if (k.start + 1e-6 < *at && *at < k.end() - 1e-6) {
                    addUnique(o.clips, k.id);
                    o.named.push_back(k.id);
                    said.push_back(c.words(i - 1, end));
                }
        }
        // "The middle shots", "the middle clips": every shot between the first and the last.
        for (std::size_t i = 0; i + 1 < c.w.size() && shots.size() >= 3; ++i) {
            if (c.w[i] != "middle" || !oneOf(c.w[i + 1], {"clips", "shots", "scenes", "ones", "videos"})) continue;
            if ((i > 1 && oneOf(c.w[i - 2], {"after", "before", "behind", "between"})) ||
                (i > 0 && oneOf(c.w[i - 1], {"after", "before", "behind", "between"})))
                continue;
            for (std::size_t k = 1; k + 1 < shots.size(); ++k) {
                addUnique(o.clips, shots[k].id);
                o.named.push_back(shots[k].id);
            }
            said.push_back("middle " + c.w[i + 1]);
        }
        // "Remove the photo", "hold the still longer": the one still of the edit, named by its
        // kind; with several stills, or a file named beside it ("the photo of the dog"), it
        // names nothing more.
        if (o.pictures.empty() && o.clips.empty()) {
            std::vector<Clip> stills;
            for (const Clip& k : shots)
                if (k.kind == ClipKind::image) stills.push_back(k);
            for (std::size_t i = 1; i < c.w.size() && stills.size() == 1; ++i) {
                if (!oneOf(c.w[i], {"photo", "photograph", "pic", "still", "snapshot"}) || c.usedAt(i)) continue;
                if (!oneOf(c.w[i - 1], {"the", "that", "this", "my"})) continue;
                // "The photo of the dog", "the still frame": more words say which.
                if (i + 1 < c.w.size() && oneOf(c.w[i + 1], {"of", "frame", "frames", "clip", "clips", "shot"})) continue;
                addUnique(o.pictures, *stills.front().assetID);
                o.named.push_back(*stills.front().assetID);
                said.push_back("the " + c.w[i]);
                break;
            }
        }
        // "Make the intro shorter", "cut the outro": the first or the last shot,
        // unless a title or a song is what the word is about.
        for (std::size_t i = 1; i < c.w.size() && !shots.empty(); ++i) {
            if (!endShotWord(c, i)) continue;
            const Clip& k = c.w[i] == "intro" ? shots.front() : shots.back();
            addUnique(o.clips, k.id);
            o.named.push_back(k.id);
            said.push_back("the " + c.w[i]);
        }
        // "Clip 3", "shot number 2": a shot by its number, unless a number of
        // seconds follows ("clip 3 seconds off") or it is a place for new clips.
        // The number may be said in words ("clip two", "shot three"), and after a plural
        // several may be ("clips 2 and 3", "shots one, two and four").
        const auto shotNumber = [&](std::size_t k) -> std::optional<Number> {
            const auto n = shotNumberAt(c.w, k);
            if (!n || n->value > double(shots.size())) return std::nullopt;
            if (n->end < c.w.size() && unitWord(c.w[n->end])) return std::nullopt;
            return n;
        };
        for (std::size_t i = 0; i + 1 < c.w.size() && !shots.empty(); ++i) {
            const bool several = oneOf(c.w[i], {"clips", "shots", "scenes"});
            if (!several && !oneOf(c.w[i], {"clip", "shot", "scene"})) continue;
            std::size_t k = i + 1;
            if (oneOf(c.w[k], {"number", "numbers", "no", "#"}) && k + 1 < c.w.size()) ++k;
            std::vector<std::size_t> numbers;
            std::size_t end = k;
            for (auto n = shotNumber(k); n; ) {
                numbers.push_back(std::size_t(n->value));
                end = n->end;
                if (!several || end >= c.w.size() || !oneOf(c.w[end], {"and", "qfandqf", "plus", "&", "or"})) break;
                n = shotNumber(end + 1);
            }
            if (numbers.empty() || (several && numbers.size() < 2)) continue;
            if ((i > 0 && oneOf(c.w[i - 1], {"after", "before", "behind"})) ||
                (i > 1 && oneOf(c.w[i - 2], {"after", "before", "behind"})))
                continue;
            for (const std::size_t number : numbers) {
                const Clip& k2 = shots[number - 1];
                addUnique(o.clips, k2.id);
                o.named.push_back(k2.id);
            }
            said.push_back(c.words(i, end));
        }
        // "The first and last shots", "the second and the third clip": each shot of the pair.
        const auto place = [&](const std::string& w) -> std::optional<int> {
            if (const auto n = ordinal(w)) return n;
            if (oneOf(w, {"last", "final", "closing"})) return int(shots.size());
            return std::nullopt;
        };
        for (std::size_t i = 0; i + 3 < c.w.size() && !shots.empty(); ++i) {
            const auto one = place(c.w[i]);
            if (!one || c.w[i + 1] != "qfandqf") continue;
            std::size_t j = i + 2;
            if (c.w[j] == "the") ++j;
            if (j + 1 >= c.w.size()) continue;
            const auto two = place(c.w[j]);
            if (!two || !oneOf(c.w[j + 1], {"clip", "clips", "shot", "shots", "scene", "scenes", "videos"})) continue;
            for (const int n : {*one, *two})
                if (n >= 1 && n <= int(shots.size())) {
                    addUnique(o.clips, shots[std::size_t(n - 1)].id);
                    o.named.push_back(shots[std::size_t(n - 1)].id);
                }
            said.push_back(c.words(i, j + 2));
        }
        // "The first two shots", "the last 3 clips": that many from that end.
        for (std::size_t i = 0; i + 1 < c.w.size() && !shots.empty(); ++i) {
            if (!oneOf(c.w[i], {"first", "last", "final", "opening"})) continue;
            const auto n = numberAt(c.w, i + 1);
            if (!n || n->value < 1 || std::floor(n->value) != n->value) continue;
            // "Swap the first two", "switch the last two around": with a verb that orders shots,
            // the number alone counts shots.
            const bool ordering =
                n->end >= c.w.size() || oneOf(c.w[n->end], {"around", "round", "over", "please", "ones"});
            if ((n->end >= c.w.size() || !oneOf(c.w[n->end], {"clips", "shots", "scenes", "videos", "photos"})) &&
                !(ordering && i > 0 && c.w[i - 1] == "the" &&
                  oneOf(verbOf(c), {"swap", "switch", "exchange"})))
                continue;
            const std::size_t many = std::min(shots.size(), std::size_t(n->value));
            for (std::size_t j = 0; j < many; ++j) {
                const Clip& k = c.w[i] == "first" || c.w[i] == "opening" ? shots[j] : shots[shots.size() - many + j];
                addUnique(o.clips, k.id);
                o.named.push_back(k.id);
            }
            said.push_back(c.words(i, std::min(n->end + 1, c.w.size())));
        }
    }
    const QString text = QString::fromStdString(r.typed(c));
    if (const auto span = MagicTimes::span(text, p.fps)) o.span = std::pair(span->start, span->end);
    else if (const auto shared = spanOfOneUnit(c)) o.span = shared;
    // "The first 2 seconds of the beach", "the last second of @city": a stretch of the one clip named.
    if (o.pictures.size() + o.clips.size() == 1)
        for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
            if (!oneOf(c.w[i], {"first", "last", "opening", "final"})) continue;
            double n = 1;
            std::size_t u = i + 1;
            if (const auto num = numberAt(c.w, i + 1)) {
                n = num->value;
                u = num->end;
            }
            // "The beach, down to its first 4 seconds": "its" points at the shot named.
            const bool ofShot = u + 1 < c.w.size() && oneOf(c.w[u + 1], {"of", "in", "on"});
            const bool its = i > 0 && oneOf(c.w[i - 1], {"its", "it's"});
            if (u >= c.w.size() || !unitWord(c.w[u]) || !(ofShot || its)) continue;
            std::optional<Clip> shot;
            for (const Clip& k : p.clips)
                if (isPicture(k) && (o.clips.empty() ? k.assetID == o.pictures.front() : k.id == o.clips.front())) {
                    shot = k;
                    break;
                }
            if (!shot) break;
            const double seconds = std::min(n * (oneOf(c.w[u], {"m", "min", "mins", "minute", "minutes"}) ? 60 : 1),
                                            shot->duration);
            o.clipSpan = oneOf(c.w[i], {"first", "opening"}) ? std::pair(shot->start, shot->start + seconds)
                                                            : std::pair(shot->end() - seconds, shot->end());
            o.clipSpanWords = Hit{i, ofShot ? u + 2 : u + 1};
            break;
        }
    // "The first 8 seconds", "the last 5 seconds": a span of the edit, unless
    // it is of a clip named ("the first second of @talk").
    const bool clipNamed = !o.pictures.empty() || !o.clips.empty() || has(c, kEachClip, true) || r.endsOfShotBefore;
    // "The opening minute", "the first 2 minutes": minutes as well, one with no number said.
    for (std::size_t i = 0; i + 1 < c.w.size() && !o.span && !clipNamed; ++i) {
        if (!oneOf(c.w[i], {"first", "last", "final", "opening"}) || lastAsVerb(c.w, i)) continue;
        const auto n = numberAt(c.w, i + 1);
        // "The first half minute": half of the unit, never half of the edit.
        const bool half = !n && i + 2 < c.w.size() && c.w[i + 1] == "half" && unitWord(c.w[i + 2]);
        const std::size_t u = n ? n->end : half ? i + 2 : i + 1;
        // "The first second" with no number is one second, unless a shot's noun follows ("the
        // first second clip" is an order of shots).
        const bool oneSecond = !n && !half && u < c.w.size() && oneOf(c.w[u], {"second", "sec"}) &&
                               !(u + 1 < c.w.size() && oneOf(c.w[u + 1], {"clip", "clips", "shot", "shots", "scene",
                                                                          "video", "photo", "one", "half", "part"}));
        if (u >= c.w.size() || !unitWord(c.w[u]) || (!n && !half && !oneSecond && !oneOf(c.w[u], {"minute", "min"})))
            continue;
        const double seconds = (n ? n->value : half ? 0.5 : 1) * *unitSeconds(c.w[u]);
        double end = 0;
        for (const Clip& k : p.clips) end = std::max(end, k.end());
        o.span = c.w[i] == "first" || c.w[i] == "opening" ? std::pair(0.0, std::min(seconds, end))
                                                           : std::pair(std::max(0.0, end - seconds), end);
    }
    // "The first half", "the second half", "the last third": that share of the edit, from its
    // start or to its end, unless it is of a clip named.
    for (std::size_t i = 1; i + 1 < c.w.size() && !o.span && !clipNamed; ++i) {
        if (c.w[i - 1] != "the" || !oneOf(c.w[i], {"first", "second", "last", "final", "opening", "back", "front", "latter",
                                                   "former"}))
            continue;
        const std::string& share = c.w[i + 1];
        const double part = share == "half" ? 0.5 : share == "third" ? 1.0 / 3 : share == "quarter" ? 0.25 : 0;
        if (part == 0) continue;
        // "The second half" is the last half; "the second third" is no end of the edit.
        const bool fromStart = oneOf(c.w[i], {"first", "opening", "front", "former"});
        if (c.w[i] == "second" && share != "half") continue;
        double end = 0;
        for (const Clip& k : p.clips) end = std::max(end, k.end());
        if (end <= 0) break;
        o.span = fromStart ? std::pair(0.0, end * part) : std::pair(end * (1 - part), end);
    }
    // "Delete everything after 15 seconds", "cut whatever comes before 5 seconds": from
    // that time to the end, or from the start to it.
    for (std::size_t i = 1; i + 1 < c.w.size() && !o.span && !clipNamed; ++i) {
        if (!oneOf(c.w[i], {"after", "before", "past"})) continue;
        std::size_t lead = i;
        while (lead > 0 && oneOf(c.w[lead - 1], {"comes", "is", "that", "which", "anything", "whatever"})) --lead;
        bool said = false;
        for (std::size_t k = lead > 0 ? lead - 1 : 0; k < i; ++k)
            said = said || oneOf(c.w[k], {"everything", "anything", "whatever", "all", "rest", "stuff", "bit", "part"});
        if (!said) continue;
        // "After 0:30", "past 1:05": a clock time, minutes and seconds.
        std::optional<double> clock;
        if (const std::string& w = c.w[i + 1]; w.find(':') != std::string::npos) {
            const auto colon = w.find(':');
            const auto m = decimal(w.substr(0, colon)), sec = decimal(w.substr(colon + 1));
            if (m && sec && *m >= 0 && *sec >= 0 && *sec < 60) clock = *m * 60 + *sec;
        }
        const auto n = numberAt(c.w, i + 1);
        if (!clock && (!n || n->end >= c.w.size())) continue;
        const auto unit = clock ? std::optional(1.0) : unitSeconds(c.w[n->end]);
        if (!unit) continue;
        double end = 0;
        for (const Clip& k : p.clips) end = std::max(end, k.end());
        const double at = std::min((clock ? *clock : n->value) * *unit, end);
        if (c.w[i] == "before" ? at > 0 : at < end) o.span = c.w[i] == "before" ? std::pair(0.0, at) : std::pair(at, end);
    }
    // "Trim 2 seconds off the end", "cut 3 seconds from the start": that
    // stretch of the edit, taken out.
    for (std::size_t i = 0; i < c.w.size() && !o.span && !clipNamed; ++i) {
        const auto n = numberAt(c.w, i);
        if (!n || n->end + 2 >= c.w.size() || !secondsWord(c.w[n->end])) continue;
        std::size_t k = n->end + 1;
        if (!oneOf(c.w[k], {"off", "from"})) continue;
        if (++k < c.w.size() && oneOf(c.w[k], {"the", "its"})) ++k;
        if (k >= c.w.size() || !oneOf(c.w[k], {"end", "start", "beginning", "front"})) continue;
        if (!has(c, {"cut", "trim", "shave", "chop", "lose", "remove", "take", "drop", "knock", "delete"}, true))
            continue;
        double end = 0;
        for (const Clip& clip : p.clips) end = std::max(end, clip.end());
        o.span = c.w[k] == "end" ? std::pair(std::max(0.0, end - n->value), end) : std::pair(0.0, std::min(n->value, end));
        o.edge = Hit{i, k + 1};
    }
    if (o.span || has(c, {"in/out", "in&out points", "in&out range", "marked range", "the range", "marked section",
                          "marked part", "in point", "out point"}, true))
        o.range = true;
    if (has(c, {"playhead", "right here", "at this point", "play head"}, true)) o.playhead = true;
    if (has(c, {"music", "song", "soundtrack*", "tune", "backing track", "background track", "music track",
                "music's", "song's", "tune's"}, true) ||
        !o.songs.empty())
        o.music = true;
    if (const auto h = find(c, {"except", "apart from", "other than", "but not", "besides", "everything but",
                                "all but", "save for", "but leave", "but keep", "everything except", "excluding",
                                "not including"}, 0, true)) {
        const auto first = std::find_if(c.w.begin() + qsizetype(h->end), c.w.end(),
                                        [](const std::string& w) { return token(w).has_value(); });
        // "Except the first shot", "but not the photo": shots named by their place or kind,
        // with no name before the words that leave them out, are what is left out.
        const bool nameBefore = std::any_of(c.w.begin(), c.w.begin() + qsizetype(h->begin), [](const std::string& w) {
            return token(w) && token(w)->kind != Token::Kind::text;
        });
        o.except = first != c.w.end() || ((!o.pictures.empty() || !o.clips.empty()) && !nameBefore);
    }
    for (const auto& s : said) o.words += (o.words.empty() ? "" : ", ") + s;
    return o;
}

AskTarget pictureTarget(const Objects& o, const Reading& r) {
    AskTarget t;
    t.words = o.words;
    t.except = o.except;
    if (!o.pictures.empty() || !o.clips.empty()) {
        t.added = o.added && !o.pictures.empty() && !o.except;
        t.kind = o.pictures.empty() ? AskTarget::Kind::clips : AskTarget::Kind::files;
        t.files = o.pictures;
        t.clips = o.clips;
        t.named = o.named;
    } else if (o.selection) {
        t.kind = AskTarget::Kind::selection;
        t.clips = r.context.pointers.selected;
        t.words = "the selected clips";
    } else if (o.range) {
        t.kind = AskTarget::Kind::range;
        t.span = o.span;
    } else if (o.playhead) {
        t.kind = AskTarget::Kind::playhead;
    }
    return t;
}

// The stretch of a clip named ("the first 2 seconds of the beach"), or what the clause names.
AskTarget spanTarget(const Objects& o, const Reading& r) {
    if (!o.clipSpan) return pictureTarget(o, r);
    AskTarget t;
    t.kind = AskTarget::Kind::range;
    t.span = o.clipSpan;
    t.words = o.words;
    return t;
}

AskTarget musicTarget(const Objects& o) {
    AskTarget t;
    t.kind = AskTarget::Kind::music;
    t.files = o.songs;
    t.words = o.words.empty() ? "the music" : o.words;
    return t;
}

// ---- titles ---------------------------------------------------------------------------------

std::vector<Clip> orderedClips(const Project& p);

const std::initializer_list<std::string_view> kTitleNouns{
    "title",        "title card", "lower third", "heading",     "end card",   "end screen",  "end title",
    "opening title", "intro title", "closing title", "title screen", "intro card", "opening card", "banner",
    "headline",     "text overlay", "caption card", "name tag",  "name strap", "name label", "label",
    "chyron",       "name super",  "name caption", "nameplate"};
// The title nouns that say a name strap: low on the picture, over the one it names.
const std::initializer_list<std::string_view> kStrapNouns{"name tag", "name strap", "name label", "label", "chyron",
                                                          "name super", "name caption", "nameplate"};

// The picture clips of the edit that the token word at i stands for: a file named in words or
// by @-mention, or a clip by @-mention.
std::vector<Uuid> shotsAt(const Clause& c, std::size_t i, const Reading& r) {
    std::vector<Uuid> out;
    const auto t = i < c.w.size() ? token(c.w[i]) : std::nullopt;
    if (!t || t->kind == Token::Kind::text) return out;
    const Project& p = r.context.project;
    std::optional<Uuid> file;
    if (t->kind == Token::Kind::file) file = r.files[t->index];
    else if (const MagicMention& m = r.mentions[t->index].mention; m.kind == MagicMention::Kind::media) file = m.id;
    else if (m.kind == MagicMention::Kind::clip) {
        if (const auto k = p.clip(m.id); k && isPicture(*k)) out.push_back(k->id);
        return out;
    }
    if (file)
        for (const Clip& k : orderedClips(p))
            if (k.assetID == *file) out.push_back(k.id);
    return out;
}

// "At the end of the race", "in the middle of @interview", "halfway through the beach shot",
// "at the start of the last clip": that place inside the shot named, as far into it as
// `within` says, wherever the asks before it put that shot. None when the words say no place
// inside a shot ("at the end of the video" is the edit's end).
std::optional<AskPlace> placeInShot(Clause& c, const Reading& r, const Objects& o) {
    struct Part {
        std::initializer_list<std::string_view> words;
        double within;
        const char* said;
    };
    static const std::array<Part, 3> parts{{
        {{"at the end of", "the end of", "end of", "towards the end of", "toward the end of", "near the end of",
          "at the tail end of", "by the end of", "just before the end of", "as the end of"},
         1,
         "at the end of"},
        {{"in the middle of", "the middle of", "middle of", "halfway through", "half way through", "midway through",
          "partway through", "part way through", "halfway into", "in the centre of", "in the center of"},
         0.5,
         "in the middle of"},
        {{"at the start of", "the start of", "start of", "at the beginning of", "the beginning of", "beginning of",
          "right at the start of", "as the start of"},
         0,
         "at the start of"},
    }};
    const Project& p = r.context.project;
    for (const Part& part : parts)
        for (std::size_t from = 0; from < c.w.size();) {
            const auto h = find(c, part.words, from);
            if (!h) break;
            from = h->end;
            std::size_t k = h->end;
            while (k < c.w.size() && oneOf(c.w[k], {"the", "this", "that", "my", "our", "his", "her"})) ++k;
            if (k >= c.w.size()) continue;
            std::vector<Uuid> shots = shotsAt(c, k, r);
            std::size_t to = k + 1;
            // "The end of the last clip", "the middle of the 2nd shot": a shot told by its place.
            if (shots.empty() && !oneOf(c.w[k], {"video", "edit", "film", "movie", "it", "everything", "whole",
                                                   "clip", "clips", "timeline", "sequence", "project", "reel"})) {
                std::vector<Uuid> told = o.clips;
                for (const Clip& s : orderedClips(p))
                    if (s.assetID && std::find(o.pictures.begin(), o.pictures.end(), *s.assetID) != o.pictures.end())
                        told.push_back(s.id);
                if (told.size() == 1) shots = told;
            }
            if (shots.empty()) continue;
            c.use(h->begin, to);
            if (to < c.w.size() && oneOf(c.w[to], {"clip", "shot", "scene", "one", "video", "photo", "picture", "footage"}))
                c.use(to, to + 1);
            const auto k0 = p.clip(shots.front());
            const std::string name = k0 ? p.name(*k0) : std::string("the shot");
            AskPlace at{AskPlace::Kind::time, k0 ? k0->start : 0, shots, std::string(part.said) + " " + name};
            at.within = part.within;
            return at;
        }
    return std::nullopt;
}

AskPlace titlePlace(Clause& c, const Reading& r, const Objects& o) {
    const Project& p = r.context.project;
    if (auto inside = placeInShot(c, r, o)) return *inside;
    const QString text = QString::fromStdString(r.typed(c));
    if (!MagicTimes::span(text, p.fps))
        for (const auto& t : MagicTimes::times(text, p.fps))
            if (!t.unitOnly) {
                AskPlace at{AskPlace::Kind::time, t.seconds, {}, "at " + MagicMention::clock(t.seconds).toStdString()};
                // The time's own words.
                for (std::size_t i = 0; i < c.w.size(); ++i)
                    if (c.w[i].find(':') != std::string::npos) c.use(i, i + 1);
                useWord(c, {"at", "from"});
                return at;
            }
    // "Over the last clip", "on the final shot": over that shot, from its start.
    if (const auto h = find(c, {"over the last", "on the last", "during the last", "over the final", "on the final",
                                "during the final", "across the last", "across the final", "at the last",
                                "at the final"});
        h && h->end < c.w.size() && oneOf(c.w[h->end], {"clip", "shot", "scene", "video", "photo", "picture", "one"})) {
        const std::vector<Clip> shots = orderedClips(p);
        if (!shots.empty()) {
            c.use(h->begin, h->end + 1);
            const double at = shots.back().start;
            return {AskPlace::Kind::time, at, {}, "at " + MagicMention::clock(at).toStdString()};
        }
    }
    // "An end title after the certificate": a shot said after "after" is where it goes, once
    // that shot is over (after the last one, on a card of its own), whatever the title's noun says.
    bool afterShot = false;
    for (std::size_t i = 0; i + 1 < c.w.size() && !afterShot; ++i) {
        if (!oneOf(c.w[i], {"after", "following"}) || c.usedAt(i)) continue;
        std::size_t k = i + 1;
        while (k < c.w.size() && oneOf(c.w[k], {"the", "this", "that", "my", "our"})) ++k;
        afterShot = k < c.w.size() && token(c.w[k]) && token(c.w[k])->kind != Token::Kind::text;
    }
    // The title's own noun may say where it goes ("an end title"), so read words already read.
    if (const auto h = afterShot ? std::nullopt
                                 : find(c, {"at the end", "the end", "at end", "in the end", "to the end", "end of",
                                            "ending", "end screen", "end card", "end title", "outro", "closing",
                                            "at the close", "last shot", "at the finish", "final shot", "finale", "end",
                                            "last", "closing title", "final title", "final card", "final screen",
                                            "final caption", "final words", "final text", "finish", "finishing",
                                            "close with", "close on", "closing with", "wrap up", "wrap it up",
                                            "wrapping up", "sign off with"},
                                        0, true)) {
        c.use(h->begin, h->end);
        useWord(c, {"of", "the", "video", "edit", "it"}, h->end);
        return {AskPlace::Kind::end, 0, {}, "at the end"};
    }
    if (const auto h = find(c, {"in the middle", "halfway", "half way", "midway", "the middle"})) {
        c.use(h->begin, h->end);
        double first = 0, last = 0;
        bool any = false;
        for (const Clip& k : p.clips)
            if (isPicture(k)) {
                first = any ? std::min(first, k.start) : k.start;
                last = std::max(last, k.end());
                any = true;
            }
        const double middle = (first + last) / 2;
        return {AskPlace::Kind::time, middle, {}, "in the middle"};
    }
    if (const auto h = find(c, {"playhead", "here", "right now", "this point", "play head"})) {
        c.use(h->begin, h->end);
        useWord(c, {"at", "the"});
        return {AskPlace::Kind::playhead, 0, {}, "at the playhead"};
    }
    // "In 2 seconds", "after 3 seconds", "2 seconds in": that far into the edit, no
    // length of it.
    if (const auto h = find(c, {"in # second*", "in # sec*", "after # second*", "after # sec*", "# second* in",
                                "# sec* in", "at # second*", "at # sec*", "at # s", "at the # second mark",
                                "at the # sec mark", "at the # second point"})) {
        for (std::size_t i = h->begin; i < h->end; ++i)
            if (const auto n = numberAt(c.w, i)) {
                c.use(h->begin, h->end);
                return {AskPlace::Kind::time, n->value, {}, "at " + MagicMention::clock(n->value).toStdString()};
            }
    }
    useAll(c, {"at the start", "at the beginning", "the start", "the beginning", "start", "beginning", "opening",
               "intro", "first", "open with"});
    return AskPlace{AskPlace::Kind::start, 0, {}, "at the start"};
}

// "Show what is said as text", "put the dialogue on screen": the words
// spoken, written on the picture, are captions. Both halves are needed, so
// "add some text" stays a title and "cut the talking" a cut.
std::optional<Hit> spokenAsText(const Clause& c) {
    const auto spoken = find(c, {"what is said", "what's said", "what gets said", "what is being said",
                                 "what's being said", "what they say", "what they're saying", "what he says",
                                 "what he's saying", "what she says", "what she's saying", "what i say",
                                 "what i'm saying", "what we say", "what people say", "what is spoken",
                                 "what's spoken", "the spoken words", "spoken words", "the words spoken",
                                 "the words they say", "the speech", "the talking", "the dialogue", "the dialog",
                                 "the voice*", "the narration", "the conversation"},
                             0, true);
    if (!spoken) return std::nullopt;
    if (!has(c, {"as text", "in text", "into text", "on screen", "on the screen", "onscreen", "written", "in writing",
                 "as words", "typed out", "as writing", "text", "at the bottom", "along the bottom", "to read"},
             true))
        return std::nullopt;
    return spoken;
}

// Words on a card of their own, put in at a cut. Between two shots ("between the photo and the
// market put a card saying…"), or after or before one said with a card ("a title card after the
// beach", "a black screen before the last shot"); a black card with no shot named goes in at the
// edit's start or end, as the title's place says. Between two shots that don't meet, or none
// told, the card is named back.
struct CardPlace {
    std::optional<AskPlace> place;  // none: where the title's own place words say
    std::string unread;             // not empty: named back, no card
};

std::optional<CardPlace> cardPlace(Clause& c, const Reading& r, const Objects& o) {
    const Project& p = r.context.project;
    const auto black = find(c, {"black card", "black screen", "black frame", "black slate", "black background",
                                "blank card", "blank screen", "on black", "on a black background", "card on black",
                                "intertitle*", "inter title*", "black title card", "of black", "blank frame",
                                "black gap", "black bit", "black shot", "black clip"},
                            0, true);
    const auto cardWord = find(c, {"card", "title card", "slate", "intertitle*", "title screen"}, 0, true);
    const auto between = find(c, {"in between", "between"});
    const auto side = find(c, {"right after", "just after", "straight after", "after", "following", "right before",
                               "just before", "before", "ahead of"});
    if (!between && !(side && (cardWord || black)) && !black) return std::nullopt;
    // The shots named, in the order said, each as the first clip of it on the main track.
    const std::vector<Clip> shots = orderedClips(p);
    const auto indexOf = [&](const Uuid& id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < shots.size(); ++i)
            if (shots[i].id == id || shots[i].assetID == id) return i;
        return std::nullopt;
    };
    struct Told {
        std::size_t shot;   // in `shots`
        std::size_t word;   // the token word that named it
    };
    std::vector<Told> told;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const std::vector<Uuid> at = shotsAt(c, i, r);
        if (at.empty()) continue;
        const auto k = indexOf(at.front());
        if (k && std::none_of(told.begin(), told.end(), [&](const Told& t) { return t.shot == *k; })) told.push_back({*k, i});
    }
    // A shot told by its place ("the last shot") is in the objects, with no token word.
    if (told.empty())
        for (const Uuid& id : o.clips)
            if (const auto k = indexOf(id)) told.push_back({*k, c.w.size()});
    const auto nameAt = [&](std::size_t k) { return p.name(shots[k]); };
    const auto useNames = [&]() {
        for (const Told& t : told)
            if (t.word < c.w.size()) {
                c.use(t.word, t.word + 1);
                if (t.word + 1 < c.w.size() &&
                    oneOf(c.w[t.word + 1], {"clip", "shot", "scene", "one", "video", "photo", "picture", "footage"}))
                    c.use(t.word + 1, t.word + 2);
            }
        useHit(c, black);
        useHit(c, cardWord);
    };
    const auto after = [&](std::size_t k, std::string phrase) {
        return AskPlace{AskPlace::Kind::after, 0, {shots[k].id}, std::move(phrase)};
    };
    if (between) {
        c.use(between->begin, between->end);
        if (told.size() >= 2) {
            const std::size_t one = std::min(told[0].shot, told[1].shot), two = std::max(told[0].shot, told[1].shot);
            useNames();
            useWord(c, {"and", "qfandqf", "the"}, between->end);
            if (two != one + 1)
                return CardPlace{std::nullopt, "put the card between " + nameAt(told[0].shot) + " and " +
                                                   nameAt(told[1].shot) + " (they don't meet at a cut)"};
            return CardPlace{after(one, "between " + nameAt(one) + " and " + nameAt(two)), ""};
        }
        // One of the two told: the other is the shot beside it on the side the words put it,
        // "between the photo and …" the one after the photo, "between … and the photo" the one
        // before it; the note says which shot that was taken for.
        std::optional<std::size_t> joint;
        for (std::size_t i = between->end; i < c.w.size() && !joint; ++i)
            if (oneOf(c.w[i], {"and", "qfandqf"})) joint = i;
        if (told.size() == 1 && joint && told[0].word < c.w.size()) {
            const bool first = told[0].word < *joint;
            // The other shot's words: from the joint (or "between") to the verb or the named shot.
            std::size_t from = first ? *joint + 1 : between->end, to = from;
            while (to < c.w.size() && !c.usedAt(to) && !token(c.w[to]) && !isVerb(c.w[to]) &&
                   !oneOf(c.w[to], {"a", "an", "and", "qfandqf", "with", "saying", "that", "which"}))
                ++to;
            if (!first) to = std::min(to, *joint);
            const std::string other = r.typed(c, from, to);
            c.use(from, to);
            c.use(*joint, *joint + 1);
            useNames();
            const std::size_t k = told[0].shot;
            if (first && k + 1 < shots.size())
                return CardPlace{after(k, "between " + nameAt(k) + " and " + nameAt(k + 1) + " (“" + other +
                                               "” taken as the shot after " + nameAt(k) + ")"),
                                 ""};
            if (!first && k > 0)
                return CardPlace{after(k - 1, "between " + nameAt(k - 1) + " and " + nameAt(k) + " (“" + other +
                                                  "” taken as the shot before " + nameAt(k) + ")"),
                                 ""};
            return CardPlace{std::nullopt, "put the card between " + nameAt(k) + " and " +
                                               (other.empty() ? std::string("another shot") : other) + " (" + nameAt(k) +
                                               (first ? " is the last shot)" : " is the first shot)")};
        }
        useNames();
        return CardPlace{std::nullopt, "put the card " + r.typed(c, between->begin, between->end) +
                                           " two shots (Local couldn't tell which)"};
    }
    if (side && (cardWord || black) && !told.empty()) {
        c.use(side->begin, side->end);
        useNames();
        const std::size_t k = told.front().shot;
        const bool before = oneOf(c.w[side->end - 1], {"before", "of"});
        if (before) return CardPlace{AskPlace{AskPlace::Kind::before, 0, {shots[k].id}, "before " + nameAt(k)}, ""};
        return CardPlace{after(k, "after " + nameAt(k)), ""};
    }
    if (!black) return std::nullopt;
    // Black, at no shot: at the start or the end of the edit, as the words say.
    useHit(c, black);
    useHit(c, cardWord);
    return CardPlace{};
}

// "Pop in a title", "pop it on", "pop a song under": "pop" said as the verb that puts something in.
bool popPuts(const Clause& c, std::size_t i) {
    // "Make the titles pop on the garage": made to pop, it is how they look.
    for (std::size_t k = 0; k < i; ++k)
        if (oneOf(c.w[k], {"make", "let", "get", "makes", "making"})) return false;
    return i + 1 < c.w.size() &&
           oneOf(c.w[i + 1], {"in", "on", "into", "onto", "up", "a", "an", "the", "some", "it", "them", "this", "that",
                              "over", "under", "at"});
}

// "Make the titles pop", "the text needs to stand out more", "more readable": how a title is
// to look, said with a word of strength; none where "pop" puts a title in ("pop in a title").
bool titleStandsOut(const Clause& c) {
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (oneOf(c.w[i], {"pop", "pops", "popping"}) && !popPuts(c, i)) return true;
    // "I can't see the title", "the text is hard to read": a title there is hard to see.
    return has(c, {"stand out", "stands out", "more visible", "readable", "easier to read", "legible", "punchier",
                   "can't see", "cant see", "cannot see", "hard to see", "barely see", "hardly see", "can't read",
                   "cant read", "cannot read", "hard to read", "barely read", "hardly read",
                   "more vivid", "more vibrant", "more colourful", "more colorful", "brighter", "louder"},
               true);
}

// A title already in the edit asked to change, read from the clause: its colour, its size,
// where it stands, how long it stays or its words. `noun` is the title word; the clause
// points at a title there is ("the title", "my titles", "the end title"). None when the clause
// says no part of it this reads, so it is named back as before.
// With no title word (`noun` none), the clause goes on with the title the clause before
// changed ("make the title bigger and red", "…, and move it to the bottom"): read only when
// every word of it is a part of the change.
std::optional<Ask::Retitle> retitled(Clause& c, Reading& r, const std::optional<Hit>& noun,
                                     const std::optional<std::size_t>& text, const std::string& verb) {
    Ask::Retitle t;
    std::vector<Hit> read;
    const auto take = [&](const std::optional<Hit>& h) {
        if (h) read.push_back(*h);
    };
    // Which title: said by its place, by all of them, or by the words it shows before the title word.
    std::vector<Hit> which;
    if (noun) {
        const std::string& first = c.w[noun->begin];
        if (oneOf(first, {"opening", "intro"}) ||
            has(c, {"first title", "first one", "title at the start", "title at the beginning", "opening title",
                    "starting title"}, true))
            t.which = "first";
        else if (oneOf(first, {"end", "closing"}) ||
                 has(c, {"last title", "final title", "end title", "closing title", "title at the end", "last one"}, true))
            t.which = "last";
        else if (c.w[noun->end - 1].ends_with("s") && !c.w[noun->end - 1].ends_with("ss") &&
                 c.w[noun->end - 1] != "words")  // the words of one title
            t.which = "all";
        if (t.which.empty() && text && *text < noun->begin) {
            t.which = r.texts[token(c.w[*text])->index];
            which.push_back(Hit{*text, *text + 1});
        }
        // "The goodbye title", "the main title": the words between the article and the title
        // word tell it when a title there shows them.
        std::size_t from = noun->begin;
        while (from > 0 && !oneOf(c.w[from - 1], {"the", "my", "this", "that", "our"}) && noun->begin - from < 3 &&
               !token(c.w[from - 1]) && !isVerb(c.w[from - 1]))
            --from;
        if (t.which.empty() && from < noun->begin && from > 0 && oneOf(c.w[from - 1], {"the", "my", "this", "that", "our"})) {
            std::string words;
            for (std::size_t k = from; k < noun->begin; ++k) words += (words.empty() ? "" : " ") + c.w[k];
            for (const Clip& k : r.context.project.clips)
                if (k.kind == ClipKind::text && QString::fromStdString(k.text.string).toLower().contains(QString::fromStdString(words)))
                    t.which = words;
            which.push_back(Hit{from, noun->begin});
        }
    }
    // Its letters' colour: "more orange", "red", "in light blue", "colour it gold".
    for (std::size_t i = 0; i < c.w.size() && t.colour.empty(); ++i) {
        if (c.usedAt(i) || !LocalTitle::colourNamed(c.w[i])) continue;
        // "A white background", "on the red car": a colour of something else.
        if (i + 1 < c.w.size() && oneOf(c.w[i + 1], {"background", "box", "bar", "car", "shirt", "jacket", "sky",
                                                      "outline", "shadow", "border"}))
            continue;
        std::size_t from = i;
        std::string name = c.w[i];
        if (i > 0 && oneOf(c.w[i - 1], {"light", "dark", "pale", "deep", "bright", "navy", "sky", "baby", "lime"})) {
            name = c.w[i - 1] + " " + name;
            --from;
        }
        if (from > 0 && oneOf(c.w[from - 1], {"more", "in", "into", "to", "a", "bit", "little"})) --from;
        if (from > 0 && oneOf(c.w[from - 1], {"more", "bit", "little", "a"})) --from;
        t.colour = name;
        take(Hit{from, i + 1});
    }
    // Its size: "bigger", "a bit smaller", "much larger", "twice as big", "too small".
    const bool too = has(c, {"too", "so", "way too", "far too"}, true);
    for (std::size_t i = 0; i < c.w.size() && t.size == 0; ++i) {
        if (c.usedAt(i)) continue;
        const std::string& w = c.w[i];
        double grow = 0;
        if (oneOf(w, {"bigger", "larger", "enlarge", "enlarged", "grow", "biggest"})) grow = 1.4;
        else if (oneOf(w, {"smaller", "shrink", "shrunk", "tinier", "smallest"})) grow = 0.7;
        else if (oneOf(w, {"huge", "massive", "enormous", "giant"})) grow = 1.8;
        else if (oneOf(w, {"tiny"})) grow = 0.5;
        else if (too && oneOf(w, {"big", "large"})) grow = 0.7;
        else if (too && oneOf(w, {"small", "little"}) && !(i + 1 < c.w.size() && c.w[i + 1] == "bit")) grow = 1.4;
        else if (oneOf(w, {"size"}) && i > 0 && oneOf(c.w[i - 1], {"double", "increase", "up", "bump", "raise"})) grow = oneOf(c.w[i - 1], {"double"}) ? 2 : 1.4;
        else if (oneOf(w, {"size"}) && i > 0 && oneOf(c.w[i - 1], {"half", "halve", "reduce", "decrease", "lower"})) grow = oneOf(c.w[i - 1], {"half", "halve"}) ? 0.5 : 0.7;
        else if (w == "twice" && i + 2 < c.w.size() && c.w[i + 1] == "as" && oneOf(c.w[i + 2], {"big", "large"})) grow = 2;
        else if (w == "half" && i + 2 < c.w.size() && c.w[i + 1] == "as" && oneOf(c.w[i + 2], {"big", "large"})) grow = 0.5;
        if (grow == 0) continue;
        std::size_t from = i;
        // "Way too big": how much is said before "too".
        if (too && from > 1 && oneOf(c.w[from - 1], {"too", "so"})) --from;
        if (from > 0 && oneOf(c.w[from - 1], {"much", "lot", "way", "far", "really", "very", "super", "loads"})) {
            grow = grow > 1 ? grow + 0.4 : grow * 0.7;
            --from;
            if (from > 0 && c.w[from - 1] == "a") --from;
        } else if (from > 0 && oneOf(c.w[from - 1], {"bit", "little", "slightly", "touch", "tad"})) {
            grow = grow > 1 ? 1 + (grow - 1) / 2 : 1 - (1 - grow) / 2;
            --from;
            if (from > 0 && c.w[from - 1] == "a") --from;
        }
        t.size = grow;
        std::size_t to = i + 1;
        if (w == "twice" || w == "half") to = i + 3;
        take(Hit{from, to});
    }
    // Where it stands: at the bottom, the top or the middle of the picture, or higher or lower.
    if (const auto h = find(c, {"to the bottom", "at the bottom", "on the bottom", "along the bottom", "bottom of the screen",
                                "bottom of the picture", "bottom of the frame", "down the bottom"})) {
        t.height = 0.84;
        take(h);
    } else if (const auto h = find(c, {"to the top", "at the top", "on the top", "along the top", "top of the screen",
                                       "top of the picture", "top of the frame", "up the top"})) {
        t.height = 0.14;
        take(h);
    } else if (const auto h = find(c, {"to the middle", "in the middle", "to the centre", "to the center", "in the centre",
                                       "in the center", "centred", "centered", "middle of the screen",
                                       "centre of the screen", "center of the screen"})) {
        t.height = 0.5;
        take(h);
    } else if (const auto h = find(c, {"higher", "higher up", "further up", "up a bit", "up a little"})) {
        t.raise = 0.15;
        take(h);
    } else if (const auto h = find(c, {"lower down", "further down", "down a bit", "down a little"})) {
        t.raise = -0.15;
        take(h);
    } else {
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            if (c.usedAt(i)) continue;
            const bool moving = oneOf(verb, {"move", "shift", "nudge", "bump", "push", "raise", "drop"});
            if (c.w[i] == "lower" && !(i + 1 < c.w.size() && c.w[i + 1] == "third")) t.raise = -0.15;
            else if (moving && c.w[i] == "up") t.raise = 0.15;
            else if (moving && c.w[i] == "down") t.raise = -0.15;
            else continue;
            take(Hit{i, i + 1});
            break;
        }
    }
    if (t.raise != 0 && has(c, {"a bit", "a little", "slightly", "a touch", "a tad"}, true)) t.raise /= 2;
    // How long it stays: "last longer", "stay on for 5 seconds", "2 seconds longer", "it goes too fast".
    for (std::size_t i = 0; i < c.w.size() && !t.length.given(); ++i) {
        if (c.usedAt(i)) continue;
        const auto n = numberAt(c.w, i);
        if (n && n->end < c.w.size() && unitSeconds(c.w[n->end]) && n->value > 0) {
            const double seconds = n->value * *unitSeconds(c.w[n->end]);
            const std::size_t after = n->end + 1;
            std::size_t from = i;
            if (from > 0 && oneOf(c.w[from - 1], {"for", "about", "around", "last", "lasts", "stay", "to"})) --from;
            if (after < c.w.size() && oneOf(c.w[after], {"longer", "more"})) {
                t.length = AskAmount::relative(seconds);
                take(Hit{from, after + 1});
            } else if (after < c.w.size() && oneOf(c.w[after], {"shorter", "less"})) {
                t.length = AskAmount::relative(-seconds);
                take(Hit{from, after + 1});
            } else {
                t.length = AskAmount::absolute(seconds);
                take(Hit{from, after < c.w.size() && oneOf(c.w[after], {"long", "on", "on screen"}) ? after + 1 : after});
            }
        }
    }
    if (!t.length.given()) {
        if (const auto h = find(c, {"longer", "stay longer", "last longer", "stay on longer", "stay up longer",
                                    "linger", "too short", "too quick", "too quickly", "too fast", "too soon",
                                    "so quick", "so quickly", "so fast", "too brief", "so short"})) {
            t.length = AskAmount::relative(has(c, {"much longer", "a lot longer", "way longer", "far longer"}, true) ? 4
                                           : has(c, {"a bit", "a little", "slightly", "a touch", "a tad"}, true) ? 1
                                                                                                               : 2);
            take(h);
        } else if (const auto h = find(c, {"shorter", "too long", "so long", "stays too long", "stay too long",
                                           "go away sooner", "disappear sooner", "less time"})) {
            t.length = AskAmount::relative(has(c, {"a bit", "a little", "slightly", "a touch", "a tad"}, true) ? -0.5
                                                                                                             : -1);
            take(h);
        }
    }
    // When it plays: "move the title to the end", "put the title at the start", "make the title
    // come at the end", "put the title over the city". Said with a verb of putting or coming;
    // "the title at the end" alone says which title.
    const bool placing = oneOf(verb, {"move", "put", "shift", "place", "stick", "drag", "bring", "slide", "set",
                                      "relocate"}) ||
                         has(c, {"come", "comes", "appear", "appears", "show up", "shows up", "so it's", "so it is",
                                 "so that it's", "so that it is", "move", "moved", "shift", "shifted", "put",
                                 "placed"}, true);
    if (placing && noun && !t.height && t.raise == 0) {
        const auto wholeEdit = [&](std::size_t k) {
            // "…of the video", "…of the edit": the edit's own end or start.
            if (k + 1 < c.w.size() && c.w[k] == "of" && oneOf(c.w[k + 1], {"it", "everything"})) return k + 2;
            if (k + 2 < c.w.size() && c.w[k] == "of" && oneOf(c.w[k + 1], {"the", "my", "this"}) &&
                oneOf(c.w[k + 2], {"video", "edit", "film", "movie", "timeline", "thing", "clip", "whole"}))
                return k + 3;
            return k;
        };
        static const std::initializer_list<std::string_view> kToEnd{"to the very end", "to the end", "to the ending",
                                                                    "to the close", "to the finish", "to the outro"};
        static const std::initializer_list<std::string_view> kToStart{"to the very start", "to the very beginning",
                                                                      "to the start", "to the beginning", "to the front",
                                                                      "to the opening", "to the intro"};
        static const std::initializer_list<std::string_view> kAtEnd{"at the very end", "at the end", "at the ending",
                                                                    "at the close", "at the finish", "in the end"};
        static const std::initializer_list<std::string_view> kAtStart{"at the very start", "at the very beginning",
                                                                      "at the start", "at the beginning", "at the front",
                                                                      "at the opening"};
        std::optional<Hit> h;
        bool end = false;
        if ((h = find(c, kToEnd))) end = true;
        else if (!(h = find(c, kToStart))) {
            if ((h = find(c, kAtEnd))) end = true;
            else h = find(c, kAtStart);
            // "Put the title at the end": said right after the title, the place is where it goes,
            // never which title it is.
            if (h && h->begin == noun->end && (t.which == "last" || t.which == "first")) t.which.clear();
        }
        if (h) {
            t.when = end ? AskPlace{AskPlace::Kind::end, 0, {}, "at the end"}
                         : AskPlace{AskPlace::Kind::start, 0, {}, "at the start"};
            take(Hit{h->begin, wholeEdit(h->end)});
        } else {
            // "Put the title over the city", "move the title onto the beach": over that shot, from its start.
            for (std::size_t i = noun->end; i + 1 < c.w.size() && !t.when; ++i) {
                if (!oneOf(c.w[i], {"over", "on", "onto", "during", "across"})) continue;
                std::size_t k = i + 1;
                while (k < c.w.size() && oneOf(c.w[k], {"the", "a", "my", "this", "that"})) ++k;
                const auto tk = k < c.w.size() ? token(c.w[k]) : std::nullopt;
                if (!tk || tk->kind == Token::Kind::text) break;
                const Uuid id = tk->kind == Token::Kind::file ? r.files[tk->index] : r.mentions[tk->index].mention.id;
                std::optional<Clip> first;
                for (const Clip& k2 : r.context.project.clips)
                    if (isPicture(k2) && (k2.assetID == id || k2.id == id) && (!first || k2.start < first->start)) first = k2;
                if (!first) break;
                const auto a = r.context.project.asset(first->assetID);
                t.when = AskPlace{AskPlace::Kind::time, first->start, {first->id},
                                  "over " + (a ? a->name : std::string("the shot"))};
                std::size_t to = k + 1;
                if (to < c.w.size() && oneOf(c.w[to], {"clip", "shot", "one", "video", "photo"})) ++to;
                take(Hit{i, to});
            }
        }
    }
    // Its words: "change the title to say Fin", "make the title read Our Trip", "rename the title Summer".
    const bool changing = oneOf(verb, {"change", "rename", "retitle", "edit", "update", "fix", "switch", "replace",
                                       "alter", "make", "have", "let", "reword", "correct"}) ||
                          has(c, {"should say", "should read", "ought to say", "needs to say", "to say", "to read",
                                  "say instead", "read instead"}, true);
    if (text && (!noun || *text > noun->begin) && changing && !c.usedAt(*text)) {
        t.words = r.texts[token(c.w[*text])->index];
        take(Hit{*text, *text + 1});
    } else if (noun && !text && oneOf(verb, {"change", "rename", "retitle", "edit", "update", "switch", "alter", "reword"}) &&
               t.colour.empty() && t.size == 0 && !t.height && t.raise == 0 && !t.length.given() && !t.when) {
        // "Change the title to Summer Fair", "rename the title Day Two": the words after it, as typed.
        std::size_t k = noun->end;
        if (k < c.w.size() && oneOf(c.w[k], {"to", "into", "as"})) ++k;
        if (k < c.w.size() && !c.usedAt(k) && !token(c.w[k])) {
            const QString word = QRegularExpression::escape(QString::fromStdString(c.w[noun->end - 1]));
            const QRegularExpression after(QStringLiteral("\\b") + word +
                                               QStringLiteral("\\b\\s*(?:(?:to|into|as)\\s+)?(.+?)[\\s.!]*$"),
                                           QRegularExpression::CaseInsensitiveOption);
            const auto m = after.match(c.text);
            const QString words = m.hasMatch() ? m.captured(1).trimmed() : QString();
            if (!words.isEmpty() && !words.contains(u'@')) {
                t.words = words.toStdString();
                take(Hit{k, c.w.size()});
            }
        }
    }
    if (t.colour.empty() && t.size == 0 && !t.height && t.raise == 0 && !t.length.given() && !t.words && !t.when)
        return std::nullopt;
    static const std::initializer_list<std::string_view> kFiller{
        "make", "change", "rename", "retitle", "edit", "update", "fix", "switch", "alter", "turn", "colour",
        "color", "recolour", "recolor", "move", "shift", "nudge", "bump", "push", "raise", "drop", "put",
        "set", "keep", "let", "have", "should", "be", "is", "it", "its", "text", "words", "letters", "font",
        "writing", "size", "to", "so", "too", "way", "much", "very", "really", "a", "bit", "little", "lot",
        "slightly", "more", "on", "screen", "stay", "last", "up", "down", "of", "the", "all", "both",
        "say", "read", "instead", "can", "you", "please", "could", "would", "i", "want", "like", "need", "needs",
        "looks", "look", "goes", "go", "by", "disappears", "disappear", "away", "on-screen",
        "one", "colours", "colors", "in", "with", "and", "also", "too", "them", "as", "well", "make", "then",
        "qfandqf", "that", "this", "maybe", "just", "now", "thanks", "pls", "plz", "ok", "okay"};
    if (!noun) {
        // Alone, every word is the change's or a word around it.
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            const bool part = std::any_of(read.begin(), read.end(), [&](const Hit& h) { return i >= h.begin && i < h.end; });
            if (!part && !c.usedAt(i) && !oneOf(c.w[i], kFiller)) return std::nullopt;
        }
    }
    for (const Hit& h : read) c.use(h.begin, h.end);
    for (const Hit& h : which) c.use(h.begin, h.end);
    if (noun) {
        c.use(noun->begin, noun->end);
        if (noun->begin > 0 && oneOf(c.w[noun->begin - 1], {"the", "my", "this", "that", "our", "both", "all", "every",
                                                            "those", "these", "first", "last", "final"}))
            c.use(noun->begin - 1, noun->begin);
    }
    useWord(c, {"make", "change", "rename", "retitle", "edit", "update", "fix", "switch", "alter", "turn", "colour",
                "color", "recolour", "recolor", "move", "shift", "nudge", "bump", "push", "raise", "drop", "put",
                "set", "keep", "let", "have", "should", "be", "is", "it", "its", "text", "words", "letters", "font",
                "writing", "size", "to", "so", "too", "way", "much", "very", "really", "a", "bit", "little", "lot",
                "slightly", "more", "on", "screen", "stay", "last", "up", "down", "of", "the", "all", "both", "of",
                "say", "read", "instead", "can", "you", "please", "could", "would", "i", "want", "like", "need", "needs",
                "looks", "look", "goes", "go", "by", "disappears", "disappear", "away", "on-screen", "bigger", "larger",
                "one", "title", "titles", "colours", "colors", "in", "with", "and"});
    return t;
}

// Where a new title goes, read from the clause: on a black card at a cut, at a place said, or
// over the shots the clause names, from where they start. None, or what of a card can't be
// made, to be named back.
std::optional<std::string> placeTitle(Clause& c, const Reading& r, const Objects& o, Ask& a) {
    if (const auto card = cardPlace(c, r, o)) {
        if (!card->unread.empty()) return card->unread;
        a.card = true;
        if (card->place) a.place = card->place;
    }
    if (!a.place) a.place = titlePlace(c, r, o);
    // A card said black with no cut named goes in at the end of the edit, or at its start.
    if (a.card && a.place->kind != AskPlace::Kind::start && a.place->kind != AskPlace::Kind::end &&
        a.place->kind != AskPlace::Kind::after && a.place->kind != AskPlace::Kind::before)
        a.card = false;
    // "Titles on the map, the duck and the end": the end said among shots is the last shot,
    // one more of those the title goes over.
    std::vector<Uuid> lastToo;
    bool endListed = false;
    for (std::size_t i = 0; i + 1 < c.w.size() && !endListed; ++i) {
        if (c.w[i] != "and") continue;
        std::size_t k = i + 1;
        while (k < c.w.size() && oneOf(c.w[k], {"at", "the", "very"})) ++k;
        endListed = k < c.w.size() && oneOf(c.w[k], {"end", "ending", "outro"});
    }
    if (endListed && a.place->kind == AskPlace::Kind::end && !a.card && a.place->clips.empty() &&
        (!o.clips.empty() || !o.pictures.empty())) {
        std::optional<Clip> last;
        for (const Clip& k : r.context.project.clips)
            if (isPicture(k) && (!last || k.end() > last->end())) last = k;
        if (last) {
            lastToo.push_back(last->id);
            a.place = AskPlace{AskPlace::Kind::start, 0, {}, "at the start"};
        }
    }
    // "On the selected clip", "on the first shot", "when the city clip is
    // on": over that clip's start.
    if (a.place->kind == AskPlace::Kind::start) {
        std::vector<Uuid> on = o.clips;
        on.insert(on.end(), lastToo.begin(), lastToo.end());
        if (on.empty() && o.selection) on = r.context.pointers.selected;
        const Project& project = r.context.project;
        for (const Clip& k : project.clips)
            if (isPicture(k) && k.assetID && std::find(o.pictures.begin(), o.pictures.end(), *k.assetID) != o.pictures.end())
                on.push_back(k.id);
        std::optional<double> start;
        std::vector<Uuid> shots;
        for (const Uuid& id : on)
            if (const auto k = project.clip(id); k && isPicture(*k)) {
                start = start ? std::min(*start, k->start) : k->start;
                shots.push_back(k->id);
            }
        // "A title after the beach", "right after the city clip": the words come once that shot
        // is over, where the next one starts, never over the shot named.
        bool following = false;
        for (std::size_t i = 0; i + 1 < c.w.size() && start && !following; ++i) {
            if (!oneOf(c.w[i], {"after", "following"}) || c.usedAt(i)) continue;
            std::size_t k = i + 1;
            while (k < c.w.size() && oneOf(c.w[k], {"the", "this", "that", "my", "our"})) ++k;
            if (k < c.w.size() && token(c.w[k]) && token(c.w[k])->kind != Token::Kind::text) {
                following = true;
                c.use(i, i + 1);
                if (i > 0 && oneOf(c.w[i - 1], {"right", "just", "straight", "directly", "immediately"})) c.use(i - 1, i);
            }
        }
        // The shots go with the place: it is where they start once the asks before it have run.
        if (following) {
            std::string names;
            for (const Uuid& id : shots)
                if (const auto k = project.clip(id); k && names.find(project.name(*k)) == std::string::npos)
                    names += (names.empty() ? "" : " and ") + project.name(*k);
            a.place = AskPlace{AskPlace::Kind::after, 0, shots, "after " + names};
        } else if (start && *start > 1e-6)
            a.place = AskPlace{AskPlace::Kind::time, *start, shots, "at " + MagicMention::clock(*start).toStdString()};
        else if (start)
            a.place->clips = shots;
        if (start) {
            for (std::size_t i = 0; i < c.w.size(); ++i)
                if (const auto t = token(c.w[i]); t && t->kind != Token::Kind::text) c.use(i, i + 1);
            useAll(c, {"when", "while", "during", "is on", "is on screen", "shows", "is showing", "plays",
                       "is playing", "comes on", "comes up", "appears", "over", "on", "in"});
            // A name strap put "under him", "below her": low over the shot they are in.
            if (a.lettering == Ask::Lettering::lowerThird)
                useAll(c, {"under him", "under her", "under them", "below him", "below her", "below them",
                           "beneath him", "beneath her", "beneath them", "under his face", "under her face"});
            useWord(c, {"clip", "shot", "video", "photo", "part", "scene", "one"});
        }
    }
    return std::nullopt;
}

// Whether the clause a title was read from said where it goes: anywhere but the start, over a
// shot, or the start in words.
bool titlePlaceSaid(const Clause& c, const Ask& a) {
    return !a.place || a.place->kind != AskPlace::Kind::start || !a.place->clips.empty() || a.card ||
           has(c, {"start", "beginning", "opening", "intro", "first", "open", "front", "begin", "begins"}, true);
}

// "The sunny field", "the cheering clip": a shot said by words no shot's name holds, from the
// article at word k, with nothing after it but what it is ("shot", "clip") or words already read.
// The words that say it, from the article on; none when the words say a place of the edit or the
// picture, or a name.
std::optional<Hit> shotNoNameHolds(const Clause& c, std::size_t k) {
    if (k >= c.w.size() || c.usedAt(k) || !oneOf(c.w[k], {"the", "this", "that", "my", "our"})) return std::nullopt;
    const std::size_t from = k + 1;
    std::size_t to = from;
    while (to < c.w.size() && !c.usedAt(to) && !token(c.w[to]) &&
           std::all_of(c.w[to].begin(), c.w[to].end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }) &&
           !oneOf(c.w[to], {"top", "bottom", "start", "beginning", "end", "ending", "middle", "centre", "center",
                            "corner", "left", "right", "side", "sides", "screen", "picture", "frame", "front",
                            "back", "same", "playhead", "moment", "time", "video", "edit", "film", "movie",
                            "whole", "clip", "clips", "shot", "shots", "one", "style", "font", "colour", "color",
                            "letters", "size", "way", "usual", "music", "song", "intro", "outro", "opening",
                            "close", "finish", "credits", "it", "them", "please", "thanks", "too", "also",
                            "and", "qfandqf", "or", "then", "so", "again", "first", "last", "final", "next",
                            "second", "third", "other", "rest", "title", "text", "words", "caption", "that",
                            "which", "saying", "says", "with", "for", "in", "on", "at", "of"}))
        ++to;
    std::size_t after = to;
    while (after < c.w.size() &&
           (c.usedAt(after) || oneOf(c.w[after], {"clip", "shot", "one", "scene", "part", "bit", "please", "thanks"})))
        ++after;
    if (to == from || to - from > 3 || after != c.w.size()) return std::nullopt;
    return Hit{k, to};
}

// The question asked back of such a shot.
std::string whichShotIsIt(const Clause& c, const Reading& r, const Hit& said) {
    return "Nothing in the edit is called \u201c" + r.typed(c, said.begin + 1, said.end) + "\u201d: which shot is " +
           r.typed(c, said.begin, said.end) + "?";
}

// A clause that only says how big letters are, with no title named: "in big letters", "make it
// large", "nice and big", "really small text". The factor of the usual size; none when the clause
// says anything else.
std::optional<double> lettersSized(const Clause& c) {
    std::optional<double> size;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        std::optional<double> said;
        if (oneOf(w, {"huge", "giant", "massive", "enormous"})) said = 1.8;
        else if (oneOf(w, {"big", "bigger", "large", "larger"})) said = 1.5;
        else if (oneOf(w, {"small", "smaller"})) said = 0.55;
        else if (w == "tiny") said = 0.4;
        if (said) {
            if (size) return std::nullopt;
            if (i > 0 && oneOf(c.w[i - 1], {"really", "very", "super", "extra"}))
                *said = *said > 1 ? *said + 0.3 : *said * 0.8;
            size = said;
            continue;
        }
        if (c.usedAt(i) ||
            !oneOf(w, {"in", "with", "make", "it", "them", "its", "the", "letters", "lettering", "text", "type",
                       "writing", "font", "print", "capitals", "caps", "words", "and", "qfandqf", "nice", "please",
                       "really", "very", "super", "extra", "bold", "white", "block", "capital", "thick", "a", "so",
                       "that", "is", "be", "should", "have", "put", "write", "set", "use", "using", "quite", "pretty",
                       "thanks", "also"}))
            return std::nullopt;
    }
    return size;
}

// "Add a title saying Go, at the sunny field", "put 'Welcome', over the first shot", "title:
// Finish, at the last shot": a place said alone, in the clause right after a new title whose
// own clause said none, is where that title goes. The clause adds and moves no shot.
bool placeOfTitleJustPut(Clause& c, Reading& r, const Objects& o, std::size_t asksAtStart) {
    if (!r.titleUnplaced || *r.titleUnplaced + 1 != asksAtStart || asksAtStart != r.out.asks.size()) return false;
    // "…, and put it at the end", "move it after the beach": the verb and the title it points back
    // at go before the place.
    std::size_t lead = 0;
    if (!ownVerb(c).empty()) {
        if (!oneOf(ownVerb(c), {"put", "place", "move", "stick", "set", "show", "have", "pop"})) return false;
        const auto verbAt = find(c, {"put", "place", "move", "stick", "set", "show", "have", "pop"}, 0, true);
        if (!verbAt) return false;
        std::size_t k = verbAt->end;
        if (const auto it = find(c, {"it", "that", "this", "the title", "the text", "the words", "the card"}, k, true);
            it && it->begin == k)
            k = it->end;
        else
            return false;
        lead = k;
    }
    Ask& title = r.out.asks[*r.titleUnplaced];
    if (title.what != Ask::What::title || title.remove || title.retitle) return false;
    std::size_t first = lead;
    while (first < c.w.size() && (c.usedAt(first) || oneOf(c.w[first], {"and", "qfandqf", "then", "right", "just",
                                                                          "somewhere", "maybe", "please"})))
        ++first;
    if (first >= c.w.size() ||
        !oneOf(c.w[first], {"at", "over", "on", "onto", "during", "across", "in", "after", "before", "when", "while",
                            "towards", "toward", "near", "halfway", "midway", "following", "to", "under",
                            "underneath", "below", "beneath"}))
        return false;
    Clause probe = c;
    probe.use(0, lead);
    Ask placed = title;
    placed.place.reset();
    if (placeTitle(probe, r, o, placed)) return false;
    if (!titlePlaceSaid(probe, placed)) {
        // "…, at the sunny field" with no shot called so: which shot is asked back, and the title
        // waits on the answer rather than going anywhere on a guess.
        const auto unknown = shotNoNameHolds(c, first + 1);
        if (!unknown) return false;
        r.out.unread.push_back(whichShotIsIt(c, r, *unknown));
        r.out.unread.push_back(title.words + " (no title was put in until its shot is named)");
        r.out.asks.erase(r.out.asks.begin() + qsizetype(*r.titleUnplaced));
        r.titleUnplaced.reset();
        r.previousUnread = true;
        r.previousAskedWhich = true;
        c.use(0, c.w.size());
        return true;
    }
    useLittle(probe);
    // A word or two said after a shot's name go with the name ("the market field" for market-stall).
    for (std::size_t i = 0; i < probe.w.size(); ++i)
        if (const auto t = token(probe.w[i]); t && t->kind != Token::Kind::text)
            for (std::size_t k = i + 1; k < probe.w.size() && k < i + 3 && !probe.usedAt(k) &&
                                        std::all_of(probe.w[k].begin(), probe.w[k].end(),
                                                    [](char ch) { return ch >= 'a' && ch <= 'z'; }) &&
                                        !oneOf(probe.w[k], {"and", "or", "then", "but"});
                 ++k)
                probe.use(k, k + 1);
    for (std::size_t i = 0; i < probe.w.size(); ++i)
        if (!probe.usedAt(i) &&
            !oneOf(probe.w[i], {"at", "the", "and", "qfandqf", "then", "right", "just", "please", "there", "of",
                                "too", "also", "so", "somewhere", "maybe", "very", "beginning", "start", "end",
                                "video", "edit", "film", "movie", "whole", "thing", "clip", "shot", "one", "thanks"}))
            return false;
    title.place = placed.place;
    title.card = placed.card;
    title.words += ", " + r.typed(c);
    r.titleUnplaced.reset();
    r.previous = o;
    c.use(0, c.w.size());
    return true;
}

// The longest of the phrases standing at word i, its end; none where none does.
template <typename Phrases>
std::optional<std::size_t> phrasesAt(const Clause& c, std::size_t i, const Phrases& phrases) {
    std::optional<std::size_t> end;
    if (i >= c.w.size()) return end;
    for (std::string_view p : phrases)
        if (const auto h = at(c, i, p, true); h && (!end || h->end > *end)) end = h->end;
    return end;
}

std::optional<std::size_t> phraseAt(const Clause& c, std::size_t i, std::initializer_list<std::string_view> phrases) {
    return phrasesAt(c, i, phrases);
}

// "Don't cover the faces", "keep the sign readable", "not over the market", "away from the
// boats", "make sure it doesn't block the sign": the words of a clause that ask a title to keep
// clear of what they name. None when it asks no such thing.
std::optional<Hit> keepsClear(const Clause& c) {
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (const auto end = phraseAt(c, i, {"cover", "covers", "covering", "block", "blocks", "blocking", "hide",
                                              "hides", "hiding", "obscure", "obscures", "obscuring", "overlap",
                                              "overlaps", "overlapping", "go over", "goes over", "going over",
                                              "sit over", "sits over", "be over", "get in the way of"});
            end && negated(c.w, i, 5)) {
            std::size_t from = i;
            while (from > 0 && !oneOf(c.w[from - 1], {"and", "but", "qfandqf"}) && i - from < 6) --from;
            return Hit{from, *end};
        }
        // "Don't put it over the faces", "not on the sign", "anywhere but over the boats".
        if (oneOf(c.w[i], {"over", "on", "across", "onto"}) && i > 0 &&
            (negated(c.w, i, 5) || oneOf(c.w[i - 1], {"but"}))) {
            std::size_t from = i;
            while (from > 0 && !oneOf(c.w[from - 1], {"and", "qfandqf"}) && i - from < 6) --from;
            return Hit{from, i + 1};
        }
        if (const auto end = phraseAt(c, i, {"away from", "clear of", "off of", "keep off", "stay off", "steer clear of"}))
            return Hit{i, *end};
        // "Keep the sign readable", "leave the faces visible", "so you can still read the sign".
        if (oneOf(c.w[i], {"readable", "legible", "visible", "uncovered", "unblocked", "unobstructed"}) &&
            std::any_of(c.w.begin(), c.w.begin() + std::ptrdiff_t(i),
                        [](const std::string& w) { return oneOf(w, {"keep", "leave", "make", "sure", "stays", "stay"}); }))
            return Hit{i, i + 1};
        if (const auto end = phraseAt(c, i, {"so you can see", "so you can still see", "so you can read",
                                              "so you can still read", "so people can see", "so people can read",
                                              "so we can see", "so we can still see", "so we can read"}))
            return Hit{i, *end};
    }
    return std::nullopt;
}

// The new title asked to keep clear of the shots of `files` (or the clips `clips`) put over the
// first shot that is none of them, when where it was put would lie over one; with every shot
// one of them, where it goes is asked back. Whether it was put clear is said by its place.
std::optional<std::string> putClearOf(Ask& a, const std::vector<Uuid>& files, const std::vector<Uuid>& clips,
                                      const Project& p) {
    const auto avoided = [&](const Clip& k) {
        return std::find(clips.begin(), clips.end(), k.id) != clips.end() ||
               (k.assetID && std::find(files.begin(), files.end(), *k.assetID) != files.end());
    };
    const std::vector<Clip> shots = orderedClips(p);
    if (shots.empty()) return std::nullopt;
    const double length = a.lasting > 0 ? a.lasting : 3;
    double from = shots.front().start, pictureEnd = 0;
    for (const Clip& k : shots) pictureEnd = std::max(pictureEnd, k.end());
    std::vector<Uuid> on = a.place ? a.place->clips : std::vector<Uuid>{};
    if (a.place) switch (a.place->kind) {
            case AskPlace::Kind::time: from = a.place->time; break;
            case AskPlace::Kind::end: from = std::max(0.0, pictureEnd - length); break;
            case AskPlace::Kind::playhead: return std::nullopt;
            default: break;
        }
    bool over = false;
    if (!on.empty()) {
        for (const Uuid& id : on)
            if (const auto k = p.clip(id); k && avoided(*k)) over = true;
    } else {
        for (const Clip& k : shots)
            if (avoided(k) && k.start < from + length - 1e-6 && k.end() > from + 1e-6) over = true;
    }
    if (!over) return std::nullopt;
    for (const Clip& k : shots) {
        if (avoided(k)) continue;
        a.place = k.start > 1e-6 ? AskPlace{AskPlace::Kind::time, k.start, {k.id},
                                            "at " + MagicMention::clock(k.start).toStdString()}
                                 : AskPlace{AskPlace::Kind::start, 0, {k.id}, "at the start"};
        return std::nullopt;
    }
    return std::string(" (every shot is one the title is to keep clear of, so no title was put in)");
}

bool titles(Clause& c, Reading& r, const Objects& o, const std::string& verb) {
    if (spokenAsText(c)) return false;
    // "No title", "without a title": a new cut without one; nothing to do.
    if (const auto no = find(c, {"no title", "without a title", "without title", "no text", "without text",
                                 "without any text", "no titles"})) {
        c.use(no->begin, no->end);
        return false;
    }
    const auto text = tokenIn(c, Token::Kind::text);
    auto noun = find(c, kTitleNouns);
    const std::initializer_list<std::string_view> kWriting{"add", "put", "write", "type", "show", "display", "include",
                                                           "insert", "stick", "place", "throw", "call", "name", "have",
                                                           "give", "make", "open", "start", "end", "finish", "close",
                                                           "overlay"};
    // "Name the judge: Tom", "label the owner as Bob", "introduce the chef as Ana": a clause
    // that opens with a verb of naming someone, the name to write given.
    std::size_t opening = 0;
    while (opening < c.w.size() && oneOf(c.w[opening], kPolite)) ++opening;
    const bool namer = opening < c.w.size() &&
                       oneOf(c.w[opening], {"name", "label", "tag", "caption", "credit", "identify", "introduce"});
    // "Between the photo and the market put a card saying…": a clause that opens with where
    // its words go has its verb after them.
    bool whose = has(c, {"his name", "her name", "their name", "their names", "the name of", "names of"}, true);
    for (std::size_t i = 0; i + 1 < c.w.size() && !whose; ++i)
        whose = c.w[i].ends_with("'s") && oneOf(c.w[i + 1], {"name", "names"});
    // "Put the name Tom Baker under him": the words said to be a name are someone's.
    for (std::size_t i = 0; i + 2 < c.w.size() && !whose; ++i)
        if (const auto t = token(c.w[i + 2]); t && t->kind == Token::Kind::text)
            whose = oneOf(c.w[i], {"the", "a"}) && oneOf(c.w[i + 1], {"name", "names"});
    // "Can it say Day 3 at the top", "have the end say See You": words the video is to say.
    std::optional<Hit> saidBy;
    if (text && *text > 1 && oneOf(c.w[*text - 1], {"say", "says", "read", "reads"})) {
        std::size_t k = *text - 1;
        while (k > 0 && oneOf(c.w[k - 1], {"should", "to", "can", "could", "will", "would", "must", "has", "needs"})) --k;
        if (k > 0 && oneOf(c.w[k - 1], {"it", "this", "video", "screen", "picture", "film", "movie", "edit", "ending",
                                        "end", "start", "intro", "opening", "card", "frame"}))
            saidBy = Hit{k - 1, *text};
    }
    const bool writing = oneOf(verb, kWriting) || ((namer || whose) && text) || saidBy ||
                         (!c.w.empty() && !isVerb(c.w.front()) &&
                          std::any_of(c.w.begin(), c.w.end(), [&](const std::string& w) {
                              return oneOf(w, {"add", "put", "write", "insert", "stick", "place", "type"});
                          }));
    // Text words stand for a title only with a title's words ("add text",
    // "text saying", "words on screen"), or quoted words to write.
    std::optional<Hit> textNoun;
    if (!noun) textNoun = find(c, {"text", "words", "caption", "subtitle", "writing", "call it", "name it"});
    // "Add some text to the video": a title whose words are still to be written.
    const bool blankText = !noun && !text && textNoun && oneOf(c.w[textNoun->begin], {"text", "writing"}) &&
                           oneOf(verb, {"add", "put", "write", "type", "insert", "stick", "include", "overlay"});
    // "Add a black screen for 2 seconds at the end", "2 seconds of black at the start", "end on
    // a blank frame": a black card with no words, put in at a cut; its seconds are the card's,
    // never a length of the edit. One the edit is said to hold ("the black screen") is no new one.
    std::optional<Hit> blackOnly;
    if (!noun && !text)
        if (const auto h = find(c, {"black screen", "black frame", "black card", "black slate", "blank screen",
                                    "blank frame", "blank card", "black title card", "of black", "black gap",
                                    "black bit", "black shot", "black clip"}, 0, true);
            h && !(h->begin > 0 && oneOf(c.w[h->begin - 1], {"the", "that", "this", "those", "these", "my"})) &&
            // Words said for it to show, unread as words: no blank card.
            !has(c, {"saying", "says", "that says", "reading", "reads", "with the words", "with the text", "text",
                     "words", "writing", "written"}, true) &&
            !has(c, {"remove", "delete", "get rid", "take out", "cut out", "lose", "drop", "ditch", "shorter",
                     "longer", "lengthen", "shorten", "fade"}, true) &&
            !negated(c.w, h->begin))
            blackOnly = h;
    // "Make the text last 4 seconds", "move the words to the top", "make the writing red": the
    // words on the picture, said with an article, are the title the edit holds when it holds
    // one and no captions it could mean as well; changed as that title would be.
    // Words to write, or a verb that puts words in, make a new title instead.
    if (!noun && !text && textNoun && textNoun->begin > 0 &&
        oneOf(c.w[textNoun->begin], {"text", "words", "writing", "lettering", "wording"}) &&
        oneOf(c.w[textNoun->begin - 1], {"the", "my", "this", "that", "our"}) &&
        !has(c, {"add", "include", "insert", "write", "type", "with the words", "with the text"}, true) &&
        !has(c, {"remove", "delete", "take out", "take off", "get rid of", "drop", "lose", "kill", "erase", "cut",
                 "hide", "blur", "mute"}, true) &&
        std::any_of(r.context.project.clips.begin(), r.context.project.clips.end(),
                    [](const Clip& k) { return k.kind == ClipKind::text; }) &&
        std::none_of(r.context.project.clips.begin(), r.context.project.clips.end(),
                     [](const Clip& k) { return k.captioned.value_or(false); }))
        if (auto change = retitled(c, r, textNoun, text, verb)) {
            Ask a = make(Ask::What::title, c, r);
            a.target.kind = AskTarget::Kind::titles;
            a.target.words = r.typed(c, textNoun->begin, textNoun->end);
            a.retitle = std::move(*change);
            r.out.asks.push_back(std::move(a));
            return true;
        }
    if (!noun && !(text && (textNoun || writing)) && !blankText && !blackOnly) return false;

    // Taking titles off, or changing a title's looks, Local can't do; nor mending one disliked
    // ("I don't like the title"), which asks for no new one.
    auto off = find(c, {"remove", "delete", "take out", "take off", "get rid of", "drop", "lose", "kill", "erase",
                        "cut", "bleep", "mute", "scrub", "wipe", "don't like", "dont like", "do not like",
                        "hate", "dislike"});
    // "Take the title out", "get the text off the screen": the verb's "out" or "off" after the
    // title there, which it takes away ("get a title out there" puts one in).
    if (!off && noun && noun->begin > 0 &&
        oneOf(c.w[noun->begin - 1], {"the", "that", "this", "those", "these", "my", "our", "all"}))
        for (std::size_t k = noun->end; k < std::min(c.w.size(), noun->end + 2) && !off; ++k)
            if (oneOf(c.w[k], {"out", "off", "away"}))
                for (std::size_t v = 0; v < noun->begin && !off; ++v)
                    if (oneOf(c.w[v], {"take", "get", "pull", "leave", "knock", "strip", "rip"})) off = Hit{v, v + 1};
    // "Erase the words "oak table" from the talk": words to take out, spoken or written, are
    // no title to add; nothing here takes words out of a shot, so they are named back.
    if (text && off && !noun && off->begin < *text && !negated(c.w, off->begin) &&
        !(off->begin > 0 && oneOf(c.w[off->begin - 1], {"a", "the", "each", "every", "quick", "hard", "jump"}))) {
        r.out.unread.push_back(fromVerb(c, r));
        c.use(0, c.w.size());
        return true;
    }
    const Project& project = r.context.project;
    const bool titled = std::any_of(project.clips.begin(), project.clips.end(),
                                    [](const Clip& k) { return k.kind == ClipKind::text; });
    if (noun && off && off->begin < noun->begin && !text) {
        // "Remove the title" with none in the edit: the route says there is none to take out,
        // rather than that Local can't.
        if (!titled && !negated(c.w, off->begin) &&
            !has(c, {"don't like", "dont like", "do not like", "hate", "dislike"}, true)) {
            Ask a = make(Ask::What::title, c, r);
            a.target.kind = AskTarget::Kind::titles;
            a.target.words = r.typed(c, noun->begin, noun->end);
            a.remove = true;
            c.use(0, c.w.size());
            r.out.asks.push_back(std::move(a));
            return true;
        }
        r.out.unread.push_back(r.typed(c));
        c.use(0, c.w.size());
        return true;
    }
    const bool definite = noun && noun->begin > 0 && oneOf(c.w[noun->begin - 1], {"the", "my", "this", "that"});
    // A title there is, asked to look, stand, last or read otherwise: that title changed, never a
    // new one. Said of a title the edit doesn't hold, the route says there's none.
    const bool pointsAtOne =
        noun && (definite ||
                 (noun->begin > 0 && oneOf(c.w[noun->begin - 1], {"our", "both", "all", "every", "those", "these",
                                                                   "first", "last", "final", "opening", "closing"})) ||
                 (text && *text + 1 == noun->begin && *text > 0 && oneOf(c.w[*text - 1], {"the", "my", "this", "that"})) ||
                 // "The goodbye title", "the main title": a word or two between.
                 [&] {
                     for (std::size_t k = noun->begin; k > 0 && noun->begin - k < 3; --k) {
                         if (oneOf(c.w[k - 1], {"the", "my", "this", "that", "our"})) return k < noun->begin;
                         if (token(c.w[k - 1]) || isVerb(c.w[k - 1])) return false;
                     }
                     return false;
                 }());
    // Words to write said with a verb that puts them there ("put the title "Stall" over the
    // stall") make a new title, and so do words for a title when the edit holds none ("make the
    // title say Open Late").
    // A verb that changes what is there ("change the title to Hi", "rename the title Fin") is of a
    // title the edit holds, as a size or a colour asked of the title is: with none, the route says so.
    const bool changesOne = oneOf(verb, {"change", "rename", "retitle", "edit", "update", "fix", "switch", "replace",
                                         "alter", "reword", "correct"});
    const bool newWords = noun && text && *text > noun->begin &&
                          ((!titled && !changesOne) ||
                           oneOf(verb, {"put", "write", "place", "stick", "show", "display", "type", "overlay",
                                        "give", "throw", "pop"}));
    if (pointsAtOne && !newWords && !oneOf(verb, {"add", "include", "insert"}))
        if (auto change = retitled(c, r, *noun, text, verb)) {
            Ask a = make(Ask::What::title, c, r);
            a.target.kind = AskTarget::Kind::titles;
            a.target.words = r.typed(c, noun->begin, noun->end);
            a.retitle = std::move(*change);
            r.out.asks.push_back(std::move(a));
            return true;
        }
    if (noun && !text &&
        ((titled && definite && !oneOf(verb, {"add", "include", "insert"})) ||
         (!writing && has(c, {"bigger", "smaller", "font", "move", "colour", "color", "change", "edit", "larger",
                              "bold"})) ||
         // "Put the title in bigger letters": how a title is written, with no words to write.
         has(c, {"bigger", "smaller", "larger", "font", "bold", "letters", "font size", "text size", "italic*"}) ||
         // "Make the titles pop", "the text should stand out more": how a title looks, which no
         // colour of the picture answers.
         titleStandsOut(c))) {
        r.out.unread.push_back(r.typed(c));
        c.use(0, c.w.size());
        return true;
    }
    // "Give it a proper title", "add a nice title", "title the video properly": words worth
    // having are asked for, which Local doesn't make up; said with none, no title is laid.
    if (noun && !text && !blankText &&
        has(c, {"proper", "properly", "nice", "good", "real", "catchy", "cool", "fitting", "better", "creative",
                "fancy", "great", "decent", "snappy", "clever", "suitable", "appropriate", "meaningful"},
            true)) {
        r.out.unread.push_back(r.typed(c) + " (say the title's words, for example: add a title saying \u201cYour "
                                            "words\u201d; Local doesn't make them up)");
        c.use(0, c.w.size());
        r.previousUnread = true;
        return true;
    }
    // "Pop in a title", "pop a card on": "pop" is the verb that puts it there, no better edit.
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
        if (oneOf(c.w[i], {"pop", "popping"}) && !c.usedAt(i) && popPuts(c, i)) c.use(i, i + 1);
    Ask a = make(Ask::What::title, c, r);
    if (text) {
        a.value = r.texts[token(c.w[*text])->index];
        c.use(*text, *text + 1);
    }
    useHit(c, noun);
    useHit(c, textNoun);
    if (saidBy) {
        // What says them is the video, or the place it says them ("have the end say…").
        const bool place = oneOf(c.w[saidBy->begin], {"ending", "end", "start", "intro", "opening"});
        if (place && !a.place)
            a.place = oneOf(c.w[saidBy->begin], {"ending", "end"}) ? AskPlace{AskPlace::Kind::end, 0, {}, "at the end"}
                                                                   : AskPlace{AskPlace::Kind::start, 0, {}, "at the start"};
        c.use(saidBy->begin, saidBy->end);
        useWord(c, {"can", "could", "will", "would", "have", "make", "let", "get", "want", "you", "i", "please"});
    }
    // How long the words stay, said: "for 5 seconds", "for about 2 secs", "for a few seconds".
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
        if (c.w[i] != "for" || c.usedAt(i)) continue;
        std::size_t k = i + 1;
        if (oneOf(c.w[k], {"about", "around", "roughly", "just", "only"})) ++k;
        // "For the first 4 seconds": that long, from the start.
        const bool opening = k + 1 < c.w.size() && c.w[k] == "the" && c.w[k + 1] == "first";
        if (opening) k += 2;
        const auto n = numberAt(c.w, k);
        if (!n || n->end >= c.w.size() || !unitSeconds(c.w[n->end]) || n->value <= 0) continue;
        a.lasting = n->value * *unitSeconds(c.w[n->end]);
        c.use(i, n->end + 1);
        if (opening) a.place = AskPlace{AskPlace::Kind::start, 0, {}, "at the start"};
        break;
    }
    // "A 4 second title", "a 3-second caption saying Hi", "3 seconds of black": the seconds said
    // of the title are how long its words stay, never a length of the edit.
    if (const auto said = noun ? noun : textNoun ? textNoun : blackOnly; a.lasting == 0 && said)
        for (std::size_t i = 0; i < said->begin; ++i) {
            const auto n = numberAt(c.w, i);
            if (!n || c.usedAt(i) || n->end >= said->begin || !unitSeconds(c.w[n->end]) || n->value <= 0) continue;
            std::size_t k = n->end + 1;
            if (k < said->begin && c.w[k] == "long") ++k;
            if (k < said->begin && blackOnly && oneOf(c.w[k], {"of", "long"})) ++k;
            if (k != said->begin && !(blackOnly && c.w[said->begin] == "of" && k == said->begin + 1)) continue;
            a.lasting = n->value * *unitSeconds(c.w[n->end]);
            c.use(i, k);
            break;
        }
    useAll(c, {"saying", "says", "that says", "which says", "that reads", "reads", "reading", "called", "named",
               "with the words", "with the text", "over the music", "over the video", "over the picture",
               "over the footage", "over it", "over everything", "on top", "on screen", "on the screen", "on it",
               "to it", "for # second*", "for # sec*", "for a few second*", "card", "text", "up"});
    useWord(c, {"add", "put", "write", "type", "show", "display", "include", "insert", "stick", "place", "throw",
                "call", "name", "have", "give", "overlay", "titled", "entitled", "with", "as", "big", "small",
                "short", "nice", "simple"});
    // A caption or a subtitle with words of the user's own is those words written low on the
    // picture, where captions stand; a lower third, or a title said to go at the bottom, stands
    // there too. Anywhere else on the picture is not something Local sets: said, it is named back.
    if (textNoun && oneOf(c.w[textNoun->begin], {"caption", "captions", "subtitle", "subtitles"}))
        a.lettering = Ask::Lettering::caption;
    else if (has(c, {"lower third", "lower thirds", "lower-third", "lower-thirds"}, true) ||
             (noun && at(c, noun->begin, "name tag", true)) || has(c, kStrapNouns, true))
        a.lettering = Ask::Lettering::lowerThird;
    // Someone named on the picture ("name the judge on screen: Tom", "put her name under her",
    // "caption the owner as Bob Hale", "introduce the chef as Ana"): a name strap, low over
    // their shot. A video or a title named ("name it Summer") is the title's words.
    bool someone = false;
    if (a.lettering != Ask::Lettering::lowerThird && text) {
        const bool whole = has(c, {"name it", "call it", "name the video", "name the edit", "name this", "title"}, true);
        const bool named = namer && (c.w[opening] != "caption" || has(c, {"as"}, true));
        someone = !whole && (named || whose);
        if (someone) a.lettering = Ask::Lettering::lowerThird;
    }
    // Whose name it is says whom the strap is over; the words are no more to read.
    if (whose)
        for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
            if (oneOf(c.w[i + 1], {"name", "names"}) &&
                (oneOf(c.w[i], {"his", "her", "their", "the"}) || c.w[i].ends_with("'s"))) {
                const std::size_t from = i > 0 && oneOf(c.w[i - 1], {"with", "and"}) ? i - 1 : i;
                c.use(from, i + 2);
                if (i + 2 < c.w.size() && c.w[i + 2] == "of") c.use(i + 2, i + 3);
            }
    if (const auto bottom = find(c, {"at the bottom", "along the bottom", "on the bottom", "bottom of the screen",
                                     "bottom of the picture", "bottom of the frame", "at the bottom of the screen"})) {
        if (a.lettering == Ask::Lettering::title) a.lettering = Ask::Lettering::lowerThird;
        c.use(bottom->begin, bottom->end);
        useWord(c, {"of", "the", "screen", "picture", "frame"}, bottom->end);
    }
    if (const auto corner = find(c, {"in the top corner", "in the bottom corner", "in the top left corner",
                                     "in the top right corner", "in the bottom left corner", "in the bottom right corner",
                                     "in the corner", "in a corner", "top corner", "bottom corner", "corner", "top left",
                                     "top right", "bottom left", "bottom right", "on the side", "on the left",
                                     "on the right"})) {
        const std::string where = r.typed(c, corner->begin, corner->end);
        const bool placed = where.rfind("in ", 0) == 0 || where.rfind("on ", 0) == 0;
        r.out.unread.push_back("put the title " + (placed ? where : "in the " + where) + " (it is centred)");
        c.use(corner->begin, corner->end);
    } else if (const auto top = find(c, {"at the top", "along the top", "across the top", "top of the screen",
                                         "top of the picture", "top of the frame", "at the top of the screen"})) {
        a.lettering = Ask::Lettering::top;
        c.use(top->begin, top->end);
        useWord(c, {"of", "the", "screen", "picture", "frame"}, top->end);
    }
    const std::initializer_list<std::string_view> kLetterNouns{
        "letters", "lettering", "text", "type",    "writing", "font",     "print",    "capitals", "caps",
        "title",   "words",     "caption", "heading", "banner", "headline", "subtitle", "label"};
    // The letters' colour, said with the new title: "a yellow title", "in red", "in bold white
    // letters", "with blue text". A colour of something else ("a black title card", "over the red
    // car") is none of the letters'. Bold they are already.
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (c.usedAt(i) || token(c.w[i]) || !LocalTitle::colourNamed(c.w[i])) continue;
        std::size_t k = i + 1;
        while (k < c.w.size() && oneOf(c.w[k], {"bold", "big", "bigger", "large", "larger", "small", "smaller", "tiny",
                                                "huge", "thick", "block", "capital", "coloured", "colored"}))
            ++k;
        std::size_t from = i;
        std::string name = c.w[i];
        if (i > 0 && oneOf(c.w[i - 1], {"light", "dark", "pale", "deep", "bright", "navy", "sky", "baby", "lime"})) {
            name = c.w[i - 1] + " " + name;
            --from;
        }
        while (from > 0 && oneOf(c.w[from - 1], {"bold", "big", "large", "small", "tiny", "huge", "thick"})) --from;
        const bool saidIn = from > 0 && oneOf(c.w[from - 1], {"in", "coloured", "colored", "colour", "color"});
        const bool letters = k < c.w.size() && oneOf(c.w[k], kLetterNouns) && !at(c, k, "title card", true);
        const bool alone = k >= c.w.size() || token(c.w[k]) ||
                           oneOf(c.w[k], {"at", "on", "over", "saying", "that", "which", "and", "for", "to", "with",
                                          "please", "across", "under", "in", "reading", "says", "near", "right"});
        if (!letters && !(saidIn && alone)) continue;
        Ask::Retitle& t = a.styled ? *a.styled : a.styled.emplace();
        t.colour = name;
        c.use(saidIn ? from - 1 : from, letters && !c.usedAt(k) ? k + 1 : k);
        if (letters && k > 0 && oneOf(c.w[k], {"letters", "lettering", "font", "type", "writing", "print"}) &&
            k + 1 < c.w.size() && oneOf(c.w[k + 1], {"please"}))
            c.use(k + 1, k + 2);
        break;
    }
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (oneOf(c.w[i], {"bold"}) && !negated(c.w, i, 2)) c.use(i, i + 1);
    // How big the letters are asked: "in big letters", "large text", "small writing". The
    // size goes with the words, whatever they are written as.
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
        const auto grown = [&](std::string_view w) -> std::optional<double> {
            if (oneOf(w, {"huge", "giant", "massive", "enormous"})) return 1.8;
            if (oneOf(w, {"big", "bigger", "large", "larger"})) return 1.5;
            if (oneOf(w, {"small", "smaller", "little"})) return 0.55;
            if (oneOf(w, {"tiny"})) return 0.4;
            return std::nullopt;
        };
        const auto size = grown(c.w[i]);
        if (!size) continue;
        std::size_t noun = i + 1;
        // "A big bold title", "big yellow letters": how else the letters look may stand between.
        while (noun < c.w.size() && (oneOf(c.w[noun], {"bold", "white", "block", "capital", "thick"}) ||
                                     (!token(c.w[noun]) && LocalTitle::colourNamed(c.w[noun]))))
            ++noun;
        if (noun >= c.w.size() || !oneOf(c.w[noun], kLetterNouns)) continue;
        double factor = *size;
        std::size_t from = i;
        if (from > 0 && oneOf(c.w[from - 1], {"really", "very", "super", "extra"})) {
            factor = factor > 1 ? factor + 0.3 : factor * 0.8;
            --from;
        }
        if (from > 0 && oneOf(c.w[from - 1], {"in", "with", "a", "some"})) --from;
        if (from > 0 && oneOf(c.w[from - 1], {"in", "with"})) --from;
        a.amount = AskAmount::factor(factor);
        c.use(from, noun + 1);
        break;
    }
    // The middle of the picture, where a title stands anyway: "in the centre", "in the middle
    // of the screen", and "in the middle" said with how its letters look.
    if (const auto centre = find(c, {"in the centre", "in the center", "centred", "centered", "in the middle of the screen",
                                     "in the middle of the frame", "in the middle of the picture", "middle of the screen",
                                     "center of the screen", "centre of the screen"})) {
        c.use(centre->begin, centre->end);
    } else if (a.amount.given()) {
        if (const auto middle = find(c, {"in the middle"}); middle && (middle->end >= c.w.size() || c.w[middle->end] != "of"))
            c.use(middle->begin, middle->end);
    }
    // "Don't put it over the faces", "a title that doesn't cover the sign": the shots named there
    // are those the title keeps clear of, never where it goes.
    Objects placedBy = o;
    std::vector<Uuid> clearOfFiles, clearOfClips;
    if (const auto clear = keepsClear(c); clear && o.picture()) {
        clearOfFiles = o.pictures;
        clearOfClips = o.clips;
        placedBy.pictures.clear();
        placedBy.clips.clear();
        placedBy.named.clear();
        c.use(clear->begin, clear->end);
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (const auto t = token(c.w[i]); t && t->kind != Token::Kind::text) c.use(i, i + 1);
    }
    if (auto cannot = placeTitle(c, r, placedBy, a)) {
        r.out.unread.push_back(std::move(*cannot));
        c.use(0, c.w.size());
        return true;
    }
    if (!clearOfFiles.empty() || !clearOfClips.empty())
        if (auto none = putClearOf(a, clearOfFiles, clearOfClips, project)) {
            r.out.unread.push_back(r.typed(c) + *none);
            c.use(0, c.w.size());
            return true;
        }
    // A black card with no words is black put in at a cut: at an end of the edit, or beside a
    // shot said. Said nowhere, or somewhere no cut is, where it goes is asked back and nothing
    // changes.
    if (blackOnly) {
        // "Finish with a black card", "close on a black frame": the edit's end.
        if (a.place->kind == AskPlace::Kind::start && a.place->clips.empty() &&
            has(c, {"finish*", "close", "closing", "end", "ending", "ends", "last"}, true) &&
            !has(c, {"start*", "begin*", "open*", "intro", "first", "front"}, true))
            a.place = AskPlace{AskPlace::Kind::end, 0, {}, "at the end"};
        const bool atCut = a.card && (a.place->kind == AskPlace::Kind::end || a.place->kind == AskPlace::Kind::after ||
                                      a.place->kind == AskPlace::Kind::before ||
                                      (a.place->kind == AskPlace::Kind::start &&
                                       has(c, {"start*", "begin*", "open*", "intro", "first", "front"}, true)));
        if (!atCut) {
            r.out.unread.push_back(r.typed(c) + " (say where the black screen goes: at the start, at the end, or "
                                                "after which shot)");
            c.use(0, c.w.size());
            r.previousUnread = true;
            return true;
        }
        // The same stretch of black a pause is, put in at that cut.
        Ask gap = make(Ask::What::gap, c, r);
        if (a.lasting > 0) gap.amount = AskAmount::absolute(std::min(a.lasting, 30.0));
        gap.place = a.place;
        c.use(0, c.w.size());
        r.out.asks.push_back(std::move(gap));
        return true;
    }
    // "Put a title over the cheering that says Well done", "a title saying Later right after the
    // bees": a shot said where the title goes that no shot's name holds is asked back, and the
    // title waits on the answer, never laid at the start on a guess.
    if (a.place->kind == AskPlace::Kind::start && a.place->clips.empty() && !a.card && !titlePlaceSaid(c, a))
        for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
            if (c.usedAt(i) || !oneOf(c.w[i], {"over", "on", "onto", "during", "after", "before", "following", "across",
                                               "under", "at", "when"}))
                continue;
            const auto unknown = shotNoNameHolds(c, i + 1);
            if (!unknown) continue;
            r.out.unread.push_back(whichShotIsIt(c, r, *unknown));
            r.out.unread.push_back(r.typed(c) + " (no title was put in until its shot is named)");
            c.use(0, c.w.size());
            r.previousUnread = true;
            r.previousAskedWhich = true;
            return true;
        }
    // Someone's name with no shot to tell who they are ("put her name under her: Ann"): put
    // over no shot on a guess, it is named back.
    if (someone && a.place->kind == AskPlace::Kind::start && a.place->clips.empty() &&
        !has(c, {"start", "beginning", "opening", "first"}, true)) {
        std::string said = r.typed(c);
        for (std::size_t k = said.find(" :"); k != std::string::npos; k = said.find(" :", k)) said.erase(k, 1);
        r.out.unread.push_back(said + " (Local couldn't tell whose shot it is)");
        c.use(0, c.w.size());
        r.previousUnread = true;
        return true;
    }
    useLittle(c);
    // "Dana Mills with Head coach underneath": the words said to go under the others are the
    // title's second line.
    {
        static const QRegularExpression under(
            QStringLiteral("^(.+?)\\s+(?:with|and|then)\\s+(.+?)\\s+(?:underneath|beneath|below|under it|under that|"
                           "below it|under the name|below the name|on a second line|on the next line)$"),
            QRegularExpression::CaseInsensitiveOption);
        if (const auto m = under.match(QString::fromStdString(a.value)); m.hasMatch())
            a.value = m.captured(1).toStdString() + "\n" + m.captured(2).toStdString();
    }
    // A lower third's words in two parts, "Dana Mills, head coach", "Ann Lee – skipper",
    // "Tom Baker (head keeper)": the name, and under it what they are, as the strap's two
    // lines. Only one such break, and two short parts, say a name and a role. Words typed in
    // quotes are set apart only by a comma: a dash or a bracket there is written.
    const bool quoted = text && r.quotedTexts.contains(token(c.w[*text])->index);
    if (a.lettering == Ask::Lettering::lowerThird && a.value.find('\n') == std::string::npos) {
        static const QRegularExpression parts(
            QStringLiteral("^([^,\u2013\u2014|/()]{1,40}?)\\s*(?:,|\\s[-\u2013\u2014|/])\\s+([^,\u2013\u2014|/()]{1,40})$|"
                           "^([^,\u2013\u2014|/()]{1,40}?)\\s+\\(([^,\u2013\u2014|/()]{1,40})\\)$"));
        static const QRegularExpression comma(QStringLiteral("^([^,]{1,40}?)\\s*,\\s+([^,]{1,40})$"));
        const QString value = QString::fromStdString(a.value).trimmed();
        if (const auto m = (quoted ? comma : parts).match(value); m.hasMatch()) {
            const bool round = m.capturedStart(3) >= 0;
            const QString name = m.captured(round ? 3 : 1).trimmed(), role = m.captured(round ? 4 : 2).trimmed();
            const QString spaced = QStringLiteral(" - ");
            if (!name.isEmpty() && !role.isEmpty() && !name.contains(spaced) && !role.contains(spaced))
                a.value = (name + u'\n' + role).toStdString();
        }
        // "Name Dana Mills, title Head coach": the words that say which line is which are
        // not written.
        static const QRegularExpression label(
            QStringLiteral("(^|\\n)(?:name|title|role|job title|job|position)\\s*:?\\s+"),
            QRegularExpression::CaseInsensitiveOption);
        QString lines = QString::fromStdString(a.value);
        lines.replace(label, QStringLiteral("\\1"));
        if (!lines.trimmed().isEmpty()) a.value = lines.toStdString();
    }
    // Words said to go under the title just asked ("and under it Team mentor", "with Head
    // coach underneath"): its second line, not a title of their own.
    if (!a.value.empty() && !r.out.asks.empty() && r.out.asks.back().what == Ask::What::title &&
        !r.out.asks.back().remove && !r.out.asks.back().value.empty() &&
        r.out.asks.back().value.find('\n') == std::string::npos &&
        has(c, {"under it", "under that", "under this", "under the name", "under them", "underneath", "beneath",
                "below it", "below that", "below the name", "beneath it", "on a second line", "second line",
                "on the line below", "on the next line", "a line below"},
            true)) {
        Ask& first = r.out.asks.back();
        first.value += "\n" + a.value;
        first.words += " " + a.words;
        c.use(0, c.w.size());
        return true;
    }
    r.titleUnplaced.reset();
    if (!titlePlaceSaid(c, a)) r.titleUnplaced = r.out.asks.size();
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- speech made up --------------------------------------------------------------------------

// "Make him say 'subscribe' in his voice", "have her read the intro out",
// "add a voiceover": words someone is to say that the footage doesn't
// hold. Local has no voice to say them with, so the clause is named back
// whole rather than read as a title of the words or a level of the voice.
std::optional<double> secondsSaid(Clause& c);

// "Skip the song's intro", "cut the slow start of the music", "the song has too many bars at
// the start", "the music takes too long to get going", "start the song further in": the song's
// own opening is too long, so it plays from further into the song, coming in where it did.
// Said of the edit's opening ("cut the intro", "put the song under the start") it is no such
// thing: the opening has to be the song's, by "of the song" or "the song's".
bool songOpening(Clause& c, Reading& r, const Objects& o) {
    const auto songAt = [&](std::size_t i) -> std::optional<Uuid> {
        if (i >= c.w.size()) return std::nullopt;
        if (const auto t = token(c.w[i]); t && t->kind != Token::Kind::text) {
            const Uuid id = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
            if (const auto a = r.context.project.asset(id); a && a->kind == MediaKind::audio) return id;
            return std::nullopt;
        }
        return std::nullopt;
    };
    const auto songWord = [&](std::size_t i) {
        return i < c.w.size() && (oneOf(c.w[i], {"music", "song", "tune", "soundtrack", "track", "riff"}) ||
                                  songAt(i).has_value());
    };
    const auto songsWord = [&](std::size_t i) {
        return i < c.w.size() && oneOf(c.w[i], {"music's", "song's", "tune's", "soundtrack's", "track's", "its"});
    };
    const auto openingWord = [&](std::size_t i) {
        return i < c.w.size() && oneOf(c.w[i], {"intro", "introduction", "start", "beginning", "opening", "lead-in",
                                               "build-up", "buildup", "first"});
    };
    if (has(c, {"fade*", "crossfade*", "louder", "quieter", "volume", "loud", "quiet"}, true)) return false;
    std::optional<Uuid> named;
    bool said = false;
    // "The song's intro", "its slow start", "the music's first 3 seconds".
    for (std::size_t i = 0; i + 1 < c.w.size() && !said; ++i) {
        // A song named by its file's name, with its "'s": "the waltz's intro".
        const bool ownName = songAt(i) && c.w[i + 1] == "s";
        if (!songsWord(i) && !ownName) continue;
        std::size_t k = ownName ? i + 2 : i + 1;
        if (ownName) named = songAt(i);
        while (k < c.w.size() && oneOf(c.w[k], {"slow", "long", "boring", "quiet", "dull", "whole", "lengthy", "drawn-out",
                                                "sleepy"}))
            ++k;
        if (openingWord(k) && (c.w[i] != "its" || o.music || o.songs.size() == 1)) said = true;
    }
    // "The intro of the song", "the slow start of the music", "the first 3 seconds of the tune",
    // "the song intro".
    for (std::size_t i = 0; i < c.w.size() && !said; ++i) {
        if (!openingWord(i) && !(secondsWord(c.w[i]) && i > 1 && oneOf(c.w[i - 2], {"first", "opening"}))) continue;
        std::size_t k = i + 1;
        if (k + 1 < c.w.size() && oneOf(c.w[k], {"of", "in", "on"})) {
            ++k;
            if (k < c.w.size() && oneOf(c.w[k], {"the", "this", "that", "my", "our"})) ++k;
            if (songWord(k)) {
                said = true;
                named = songAt(k);
            }
        }
        if (!said && i > 0 && oneOf(c.w[i], {"intro", "introduction", "opening", "lead-in", "build-up", "buildup"}) &&
            songWord(i - 1) && !(i > 1 && oneOf(c.w[i - 2], {"under", "over", "during", "behind", "for", "in", "at"}))) {
            said = true;
            named = songAt(i - 1);
        }
    }
    // "The music takes too long to get going", "the song takes ages to build", "the song has too
    // many bars at the start", "start the song further in".
    bool complaintOfSong = false;
    if (!said) {
        std::optional<std::size_t> subject;
        for (std::size_t i = 0; i < c.w.size() && !subject; ++i)
            if (songWord(i) || songsWord(i)) subject = i;
        if (subject) {
            const bool slowToGo = has(c, {"takes", "take", "taking", "took"}, true) &&
                                  has(c, {"get going", "get started", "get into it", "get to the good", "build up",
                                          "to build", "warm up", "pick up", "get to the point", "get to the beat",
                                          "get moving"}, true);
            const bool tooMuch = has(c, {"too many bars", "too many beats", "so many bars", "too much intro",
                                         "too long an intro", "long intro", "slow intro", "long opening", "slow opening",
                                         "slow start", "long lead-in", "too much build"}, true);
            const bool furtherIn = has(c, {"further in", "later in", "further into", "farther in", "partway in",
                                           "part way in", "seconds in"}, true) &&
                                   has(c, {"start*", "begin*", "play*", "come in", "comes in", "kick in"}, true);
            complaintOfSong = slowToGo || tooMuch || furtherIn;
            if (complaintOfSong) named = songAt(*subject);
        }
    }
    if (!said && !complaintOfSong) return false;
    // An opening said of the song is what is cut only with a word that cuts it or finds it too long.
    if (said && !has(c, {"cut", "skip", "trim", "lose", "drop", "remove", "shorten", "chop", "snip", "get rid of",
                         "take out", "take off", "jump", "skip past", "cut out", "too long", "drags", "dragging",
                         "drag", "boring", "slow", "too slow", "long", "lengthy", "too much", "too many", "goes on",
                         "forever", "ages", "shorter", "less"}, true))
        return false;
    if (!named && o.songs.size() == 1) named = o.songs.front();
    for (std::size_t i = 0; i < c.w.size() && !named; ++i) named = songAt(i);
    // A number of bars is the song's own measure, which Local doesn't count: named back.
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
        if (const auto n = numberAt(c.w, i); n && n->end < c.w.size() && oneOf(c.w[n->end], {"bar", "bars", "beat", "beats"})) {
            r.out.unread.push_back(r.typed(c) + " (Local cuts a song's opening by seconds, not bars: say how many seconds)");
            c.use(0, c.w.size());
            r.previousUnread = true;
            return true;
        }
    Ask a = make(Ask::What::music, c, r);
    a.target = musicTarget(o);
    MusicAsk m;
    m.op = MusicAsk::Op::head;
    if (named) {
        m.song = *named;
        m.songWords = o.words;
    }
    a.music = m;
    if (const auto seconds = secondsSaid(c)) a.amount = AskAmount::absolute(*seconds);
    c.use(0, c.w.size());
    r.out.asks.push_back(std::move(a));
    return true;
}

// "Put something jazzy under the marshal and fade it in", "add the waltz under the map, fade
// it in gently": a fade in said right after a song laid in the request, of nothing else, is
// that song's own fade in, never the picture's from black nor every song's.
bool fadesInTheSongLaid(Clause& c, Reading& r, const Objects& o) {
    // "It" there is the song just laid, not the shots it lies under; a shot named is the shot's.
    if (!o.songs.empty() || o.range || o.playhead || o.selection) return false;
    for (const std::string& w : c.w)
        if (const auto t = token(w); t && t->kind != Token::Kind::text) return false;
    bool fade = false, in = false, out = false;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        if (oneOf(w, {"fade", "fades", "fading", "faded"})) fade = true;
        else if (w == "in") in = in || fade;
        else if (oneOf(w, {"out", "away"})) out = out || fade;
        else if (w == "in&out") in = out = fade;
        else if (numberAt(c.w, i) || secondsWord(w)) continue;
        else if (!oneOf(w, {"it", "and", "qfandqf", "then", "also", "please", "pls", "gently", "slowly", "softly",
                            "nicely", "gradually", "smoothly", "over", "a", "bit", "little", "too", "the", "song",
                            "music", "tune", "let", "make", "have", "can", "you", "just", "and", "of", "couple",
                            "few", "quick", "quickly", "slow", "nice", "gentle", "soft", "so"}))
            return false;
    }
    if (!fade || !in) return false;
    Ask* laid = nullptr;
    for (std::size_t i = r.out.asks.size(); i-- > 0;)
        if (r.out.asks[i].music) {
            if (r.out.asks[i].music->op == MusicAsk::Op::add || r.out.asks[i].music->op == MusicAsk::Op::swap)
                laid = &r.out.asks[i];
            break;
        }
    if (!laid) return false;
    MusicAsk& m = *laid->music;
    m.fadeIn = true;
    if (out) m.fadeOut = true;
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
        if (const auto n = numberAt(c.w, i); n && n->end < c.w.size() && secondsWord(c.w[n->end])) m.fadeSeconds = n->value;
    if (m.fadeSeconds <= 0 && has(c, {"slowly", "slow", "gradually", "gently", "gentle", "softly", "nice"}, true))
        m.fadeSeconds = 4;
    if (m.fadeSeconds <= 0 && has(c, {"quick", "quickly"}, true)) m.fadeSeconds = 1;
    c.use(0, c.w.size());
    return true;
}

// "Compose a new song for the bedtime story", "write me a song like the waltz but faster",
// "generate some music": music that doesn't exist yet, which Local can't make. Named back
// whole, never read as a song of the library laid or the edit's pace.
bool madeMusic(Clause& c, Reading& r) {
    static const std::initializer_list<std::string_view> songs{
        "song", "songs", "music", "tune", "tunes", "track", "tracks", "melody", "jingle", "soundtrack", "score",
        "beat", "beats", "theme", "anthem", "lullaby", "ballad", "piece"};
    bool made = false;
    for (std::size_t i = 0; i < c.w.size() && !made; ++i) {
        const bool composing = oneOf(c.w[i], {"compose", "composes", "composing", "write", "writes", "writing",
                                              "generate", "generates", "generating", "produce", "score"});
        const bool making = oneOf(c.w[i], {"make", "makes", "making", "create", "creates", "creating", "come",
                                           "invent", "build", "record"});
        if (!composing && !making) continue;
        // The song within a few words of the verb: "write me a new song", "compose something like a march".
        bool fresh = false;
        for (std::size_t k = i + 1; k < std::min(c.w.size(), i + 6) && !made; ++k) {
            // "Make a new cut with music": what is made is a video, the music one of the library.
            if (token(c.w[k]) || oneOf(c.w[k], {"video", "videos", "cut", "edit", "version", "montage", "reel",
                                                "movie", "film", "slideshow", "clip", "clips", "shot", "title",
                                                "intro", "outro", "with", "using", "from", "to"}))
                break;
            if (oneOf(c.w[k], {"new", "original", "own", "custom", "brand"})) fresh = true;
            if (oneOf(c.w[k], songs)) made = composing || fresh;
        }
    }
    if (!made) return false;
    r.out.unread.push_back(fromVerb(c, r));
    c.use(0, c.w.size());
    r.previousUnread = true;
    r.previousMadeMusic = true;
    return true;
}

// Words for someone in a shot.
const std::initializer_list<std::string_view> kPeople{
    "man", "woman", "kid", "kids", "child", "guy", "girl", "boy", "lady", "he", "him", "she", "her", "they",
    "them", "people", "someone", "everyone", "dad", "mum", "mom", "grandma", "grandpa", "guide", "host",
    "presenter", "speaker", "narrator", "teacher", "baby", "person", "customer", "driver", "singer"};

bool madeSpeech(Clause& c, Reading& r) {
    static const std::initializer_list<std::string_view> speaking{
        "say", "says", "saying", "said", "speak", "speaks", "speaking", "sing", "sings", "singing", "narrate*",
        "shout", "shouts", "whisper", "whispers", "read", "reads", "announce", "announces", "pronounce", "tell",
        "tells", "yell", "yells"};
    // What a title is said to say ("make the title say Hi", "make it say Hi at the end"):
    // words shown, never spoken.
    static const std::initializer_list<std::string_view> shown{
        "it", "this", "that", "title", "titles", "text", "caption", "captions", "subtitle", "subtitles", "words",
        "screen", "card", "banner", "sign", "heading", "intro", "outro", "ending", "end", "start", "opening",
        "video", "clip", "shot", "lower", "third", "thumbnail", "cover", "sure"};
    bool made = false;
    for (std::size_t i = 0; i + 1 < c.w.size() && !made; ++i) {
        if (!oneOf(c.w[i], {"make", "makes", "have", "let", "get", "gets"})) continue;
        // "Make him say", "have the guy say", "get her to say", "make sam say", "have my dad
        // sing": whoever it is, named by a word or three, is made to say what the footage
        // doesn't hold.
        // "Make the kid on the balcony say", "have the man in the ferry clip sing": who it is
        // may be told by where they are. What is made to say is a title when the word right
        // before the verb is one of a thing shown ("make the title say", "make the clip say").
        // Someone named ("the man in the ferry clip") is who speaks, whatever is said after.
        bool person = false;
        for (std::size_t k = i + 1; k < std::min(c.w.size(), i + 8) && !made; ++k) {
            const auto t = token(c.w[k]);
            if ((k == i + 1 && oneOf(c.w[k], shown)) || (t && t->kind == Token::Kind::text)) break;
            person = person || oneOf(c.w[k], kPeople);
            if (oneOf(c.w[k], shown) && !person) continue;
            std::size_t v = k + 1;
            if (v < c.w.size() && c.w[v] == "to") ++v;
            made = v < c.w.size() && std::any_of(speaking.begin(), speaking.end(), [&](std::string_view s) {
                       return at(c, v, s, true).has_value();
                   });
        }
    }
    // "Make him speak up", "have her sound louder": the voice there is, its level.
    if (made && has(c, {"louder", "quieter", "softer", "clearer", "up", "down", "slower", "faster", "lower", "higher",
                        "volume"}, true))
        made = false;
    // "In sam's voice", "using the presenter's voice": a voice to say words in.
    for (std::size_t i = 0; i + 1 < c.w.size() && !made; ++i)
        if (oneOf(c.w[i], {"in", "using", "with"}))
            for (std::size_t k = i + 1; k < std::min(c.w.size(), i + 4) && !made; ++k)
                made = oneOf(c.w[k], {"voice", "voices"}) && k > i + 1 && c.w[k - 1].ends_with("'s");
    made = made || has(c, {"in his voice", "in her voice", "in their voice", "in my voice", "in your voice",
                           "in his own voice", "in her own voice", "in the same voice", "with his voice",
                           "with her voice", "clone his voice", "clone her voice", "clone my voice", "clone the voice",
                           "cloned voice", "voice clone", "voice cloning", "text to speech", "text-to-speech",
                           "computer voice", "robot voice", "ai voice", "synthetic voice", "generated voice"},
                       true);
    // "Add captions to the narration": the voiceover there is what the captions show.
    if (!made && has(c, {"voiceover", "voice over", "voice-over", "narration", "narrator"}, true) &&
        has(c, {"add", "put", "make", "create", "generate", "record", "give", "do", "write"}, true) &&
        !has(c, {"caption*", "subtitle*", "transcri*"}, true))
        made = true;
    if (!made) return false;
    r.out.unread.push_back(fromVerb(c, r));
    c.use(0, c.w.size());
    return true;
}

// ---- how someone in a shot looks ------------------------------------------------------------

// "Make the trainee look older", "make him look less tired", "she looks too thin, fix it": how
// a person in the picture appears, which no grade changes. Named back whole, never read as a
// look of the picture ("make it look older" is one: the picture's age, said of the picture).
// Words that only a person can be ("younger", "happier", "tired") need no more; the age of
// something ("older", "old") is a person's only when someone is who looks so: a word for a
// person or a person's role, or a name of the library that is a person's role
// ("the trainee", "the surveyor") with no word for a shot after it.
const std::initializer_list<std::string_view> kPersonOnly{
    "younger", "young", "youthful", "happier", "happy", "sadder", "sad", "tired", "tireder", "sleepy", "sleepier",
    "awake", "rested", "exhausted", "thinner", "thin", "slimmer", "slim", "fatter", "fat", "skinnier", "taller",
    "tall", "prettier", "pretty", "handsome", "handsomer", "beautiful", "uglier", "ugly", "healthier", "healthy",
    "sick", "ill", "fitter", "muscular", "confident", "nervous", "angry", "angrier", "friendlier", "friendly",
    "serious", "bored", "excited", "surprised", "scared", "calm", "relaxed", "attractive", "stressed", "smiling",
    "grumpy", "cheerful", "cheerier", "tanned", "pale", "paler", "bald", "balder", "shorter", "older-looking",
    "professional", "smarter", "cooler", "nicer", "kinder", "stronger", "sexier", "cuter", "cute", "fresher",
    "energetic", "alive", "awkward", "sweaty", "wrinkly", "spotty", "mature", "alert", "shiny", "oily", "greasy",
    "puffy", "flushed", "wrinkled", "bony", "sleepless", "gaunt", "haggard", "worried", "sleepy-looking"};
// Parts of someone: what is said of them is said of the person ("make her skin look smoother").
const std::initializer_list<std::string_view> kBodyParts{
    "face", "faces", "skin", "eyes", "eye", "hair", "teeth", "smile", "cheeks", "wrinkles", "body", "arms", "legs",
    "nose", "lips", "makeup", "beard", "forehead", "chin", "complexion", "figure", "posture", "waist", "belly"};
const std::initializer_list<std::string_view> kAges{"older", "old", "aged", "elderly", "ancient"};

// Whether a word is a person's role, the way names of a library call who is in a shot:
// "trainee", "surveyor", "cyclist", "presenter".
bool roleWord(std::string_view w) {
    static const std::initializer_list<std::string_view> roles{
        "trainee", "employee", "interviewee", "intern", "student", "pupil", "surveyor", "instructor", "doctor",
        "actor", "actress", "director", "operator", "visitor", "tutor", "mentor", "author", "editor", "sailor",
        "cyclist", "artist", "tourist", "dentist", "scientist", "chef", "nurse", "worker", "builder", "farmer",
        "player", "runner", "dancer", "teacher", "trainer", "coach", "manager", "officer", "boss", "bride", "groom",
        "guest", "friend", "mother", "father", "brother", "sister", "son", "daughter", "uncle", "aunt", "granny",
        "grandad", "grandfather", "grandmother", "wife", "husband", "boyfriend", "girlfriend", "partner", "baker",
        "interviewer", "reporter", "journalist", "vlogger", "singer", "drummer", "guitarist", "climber", "skater",
        "surfer", "swimmer", "hiker", "rider", "walker", "kid", "child", "baby", "toddler", "teen", "teenager"};
    return oneOf(w, roles) || oneOf(w, kPeople);
}

// "Remove the word OVEN that's written on the oven shot", "blur the logo on the van", "get rid
// of the sign in the back room": something written or shown inside a picture, which Local can't
// take out. Named back whole, never the shot taken out.
bool writtenInPicture(Clause& c, Reading& r) {
    const auto verb = find(c, {"remove", "delete", "erase", "take out", "take off", "get rid of", "hide", "blur",
                               "cover up", "cover", "clean up", "edit out", "cut out", "lose"}, 0, true);
    if (!verb) return false;
    const auto thing = find(c, {"word*", "text", "writing", "letter*", "lettering", "sign", "signs", "logo*",
                                "label*", "watermark*", "graffiti", "caption burned*", "burned in*", "number plate*",
                                "license plate*", "licence plate*", "brand*", "sticker*", "name tag*"},
                            verb->end, true);
    if (!thing || thing->begin > verb->end + 3) return false;
    // Quoted words to take out may be said as well as shown: named back by the rule for them.
    if (std::any_of(c.w.begin() + qsizetype(thing->end), c.w.end(),
                    [](const std::string& w) { return token(w) && token(w)->kind == Token::Kind::text; }))
        return false;
    // The words the captions or a title hold are Local's own to take off.
    if (has(c, {"caption", "captions", "subtitle*", "title", "titles", "the words on screen"}, true)) return false;
    const bool inPicture =
        has(c, {"written", "printed", "painted", "shown", "showing", "visible", "in the picture", "in the shot",
                "in the background", "on the wall", "on the shot", "on the clip", "in the clip", "on the video"},
            true) ||
        std::any_of(c.w.begin() + qsizetype(thing->end), c.w.end(),
                    [](const std::string& w) { return token(w) && token(w)->kind != Token::Kind::text; });
    if (!inPicture) return false;
    r.out.unread.push_back(fromVerb(c, r) + " (Local can't take out what is written or shown in the picture)");
    c.use(0, c.w.size());
    r.previousUnread = true;
    return true;
}

bool personLook(Clause& c, Reading& r) {
    static const std::initializer_list<std::string_view> lookVerbs{"look", "looks", "looking", "seem", "seems",
                                                                   "appear", "appears"};
    static const std::initializer_list<std::string_view> degree{
        "a", "bit", "little", "lot", "more", "less", "much", "way", "slightly", "too", "so", "very", "really", "less",
        "abit", "tad", "touch", "somewhat", "even", "kind", "of", "kinda", "sort", "younger", "like", "years", "year",
        "#", "not", "as", "rather", "quite", "super", "extra"};
    // Words that say the picture is what looks so: "make it look older", "the footage looks old".
    static const std::initializer_list<std::string_view> picture{
        "it", "this", "that", "everything", "all", "video", "videos", "edit", "footage", "film", "movie", "clip",
        "clips", "shot", "shots", "photo", "photos", "picture", "pictures", "image", "images", "scene", "scenes",
        "colours", "colors", "colour", "color", "look", "grade", "thing", "whole", "them", "these", "those",
        "intro", "outro", "ending", "start", "beginning", "rest", "others"};
    // "Make her skin smoother", "get his face less shiny": a part of someone made some way.
    for (std::size_t b = 1; b + 1 < c.w.size(); ++b) {
        if (!oneOf(c.w[b], kBodyParts) || !oneOf(c.w[b - 1], {"his", "her", "their", "my", "your", "s"})) continue;
        if (!has(c, {"make", "makes", "get", "give"}, true)) break;
        std::size_t k = b + 1;
        while (k < c.w.size() && oneOf(c.w[k], degree) && !oneOf(c.w[k], kPersonOnly)) ++k;
        if (k >= c.w.size()) break;
        const std::string& how = c.w[k];
        if (!oneOf(how, kPersonOnly) && !(how.size() > 4 && how.ends_with("er") && !oneOf(how, {"other", "after"})))
            break;
        r.out.unread.push_back(fromVerb(c, r) + " (Local changes how the picture looks, not how someone in it looks)");
        c.use(0, c.w.size());
        r.previousUnread = true;
        return true;
    }
    for (std::size_t l = 1; l + 1 < c.w.size(); ++l) {
        if (!oneOf(c.w[l], lookVerbs)) continue;
        // The words after the verb, past how much: the first that says how someone looks.
        std::size_t k = l + 1;
        while (k < c.w.size() && (oneOf(c.w[k], degree) || decimal(c.w[k]) || numberAt(c.w, k)) &&
               !oneOf(c.w[k], kAges) && !oneOf(c.w[k], kPersonOnly))
            ++k;
        if (k >= c.w.size()) continue;
        // "Make the baker look like an old film", "grandma looks like a polaroid": a likeness to
        // a kind of picture is how the shot looks, whoever is named.
        bool likePicture = false;
        for (std::size_t x = l + 1; x < std::min(c.w.size(), l + 7) && !likePicture; ++x)
            likePicture = x > l + 1 && oneOf(c.w[l + 1], {"like", "as"}) &&
                          oneOf(c.w[x], {"film", "films", "movie", "movies", "photo", "photograph", "polaroid",
                                         "postcard", "painting", "cartoon", "comic", "footage", "tape", "vhs",
                                         "video", "tv", "television", "newsreel", "western", "noir", "picture"}) &&
                          // "Like a movie star": someone of the pictures, as a person looks.
                          !(x + 1 < c.w.size() && oneOf(c.w[x + 1], {"star", "stars", "actor", "actress", "character",
                                                                     "hero", "heroine", "villain", "icon", "legend",
                                                                     "model", "director", "extra"}));
        if (likePicture) continue;
        // Who looks so: the word right before the verb.
        const std::string& who = c.w[l - 1];
        // "Make his face look less shiny", "her skin look smoother": any way a part of someone looks.
        if (oneOf(who, kBodyParts) && !oneOf(c.w[k], {"like", "as"})) {
            r.out.unread.push_back(fromVerb(c, r) + " (Local changes how the picture looks, not how someone in it looks)");
            c.use(0, c.w.size());
            r.previousUnread = true;
            return true;
        }
        const bool age = oneOf(c.w[k], kAges);
        if (!age && !oneOf(c.w[k], kPersonOnly)) continue;
        const auto t = token(who);
        bool person = oneOf(who, kPeople) || oneOf(who, {"me", "us", "you", "i", "we", "everyone", "everybody"});
        if (!person && t && t->kind == Token::Kind::file) {
            // A name of the library said as a person's role: "the trainee", never "the trainee clip"
            // nor "the coach's intro".
            const std::string said = r.typed(c, l - 1, l);
            const Clause named(QString::fromStdString(said).toLower());
            person = !named.w.empty() && roleWord(named.w.back());
        }
        if (!person && !t && !oneOf(who, picture)) {
            // "Make the trainee look older": a role word.
            person = roleWord(who);
            // "Make the bride look happier", "make sam look younger": only someone looks so.
            person = person || !age;
        }
        if (oneOf(who, picture) && !person) continue;
        if (!person) continue;
        r.out.unread.push_back(fromVerb(c, r) + " (Local changes how the picture looks, not how someone in it looks)");
        c.use(0, c.w.size());
        r.previousUnread = true;
        return true;
    }
    return false;
}

// ---- captions -------------------------------------------------------------------------------

bool captions(Clause& c, Reading& r, const Objects& o) {
    auto noun = find(c, {"caption*", "subtitle*", "closed caption*", "cc", "transcri*", "words on screen",
                         "words on the screen"});
    if (!noun) noun = spokenAsText(c);
    if (!noun) return false;
    // Captions are of the language spoken; in another one they are a translation, named back.
    if (has(c, {"spanish", "french", "german", "italian", "portuguese", "chinese", "japanese", "korean", "arabic",
                "russian", "dutch", "hindi", "polish", "turkish", "swedish", "greek", "translat*"}, true)) {
        r.out.unread.push_back(fromVerb(c, r));
        c.use(0, c.w.size());
        return true;
    }
    // How captions look or where they stand ("make the captions bigger") Local doesn't set:
    // named back, never read as captions to add.
    if (has(c, {"bigger", "smaller", "larger", "font", "size", "colour", "color", "bold", "italic*", "higher", "move",
                "position", "style", "thicker", "thinner"}, true)) {
        r.out.unread.push_back(fromVerb(c, r));
        c.use(0, c.w.size());
        return true;
    }
    Ask a = make(Ask::What::captions, c, r);
    const auto off = find(c, {"remove", "delete", "take off", "take away", "get rid of", "no", "without", "turn off",
                              "hide", "drop", "lose", "kill", "don't want", "dont want"});
    const auto offAfter = at(c, noun->end, "off");
    a.remove = (off && off->begin < noun->begin && !negated(c.w, off->begin)) || offAfter.has_value();
    if (o.selection || !o.clips.empty() || !o.pictures.empty()) a.target = pictureTarget(o, r);
    // "Captions on everything except the kitchen": the shots other than those named.
    if (a.target.except && a.target.kind == AskTarget::Kind::files) {
        std::vector<Uuid> others;
        for (const Clip& k : r.context.project.clips)
            if (isPicture(k) && k.assetID && std::find(o.pictures.begin(), o.pictures.end(), *k.assetID) == o.pictures.end() &&
                std::find(o.clips.begin(), o.clips.end(), k.id) == o.clips.end())
                addUnique(others, *k.assetID);
        a.target.files = others;
        a.target.named = others;
        a.target.clips.clear();
        a.target.except = false;
        a.target.words = "everything but " + o.words;
    }
    c.use(noun->begin, noun->end);
    // "Subtitles for everything they say", "captions of all that's said": what the captions
    // hold is what is said, which they are.
    if (noun->end + 1 < c.w.size() && oneOf(c.w[noun->end], {"for", "of", "to", "with"}))
        for (std::size_t k = noun->end + 1; k < std::min(c.w.size(), noun->end + 8) && !c.usedAt(k) && !token(c.w[k]); ++k)
            if (oneOf(c.w[k], {"say", "says", "said", "saying", "speak", "speaks", "spoken", "talk", "talks", "talking",
                               "speaking", "narrate", "narrates", "sing", "sings"})) {
                c.use(noun->end, k + 1);
                break;
            }
    useHit(c, off);
    useHit(c, offAfter);
    useAll(c, {"turn on", "switch on", "put on", "as they talk", "as they speak", "of what's said",
               "of what they say", "for what's said", "for the talking", "for the speech", "as text", "in text",
               "into text", "on screen", "on the screen", "onscreen", "written", "in writing", "as words",
               "typed out", "as writing", "at the bottom", "along the bottom", "text", "write", "display"});
    useWord(c, {"add", "put", "show", "generate", "make", "include", "give", "create", "do", "auto", "automatic",
                "burn", "burned", "burnt", "in", "english"});
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- pauses in speech -----------------------------------------------------------------------

bool pauses(Clause& c, Reading& r, const Objects& o) {
    auto h = find(c, {"pauses", "dead air", "dead space", "silences", "silent bits", "silent parts", "silent gaps",
                      "silent moments", "um", "ums", "umm", "umms", "uh", "uhs", "uhm", "erm", "filler*",
                      "jump cut*", "jumpcut*", "tighten the talk*", "tighten the speech", "tighten what",
                      "gaps in the talk*", "gaps in the speech", "gaps between the words", "awkward silence*",
                      "long pause*", "the gaps when", "breaks in the speech", "stammer*", "hesitation*"});
    if (!h) {
        // "Cut the pause", "remove the silence": the singular with a verb that takes it out.
        const auto one = find(c, {"pause", "silence", "gap", "gaps"});
        if (!one || !has(c, {"cut", "remove", "trim", "take out", "get rid of", "lose", "drop", "delete", "kill",
                             "tighten", "shorten", "skip"}) ||
            !has(c, {"talk*", "speech", "speak*", "said", "saying", "voice", "dialogue", "pause", "silence",
                     "interview"}, true))
            return false;
        h = one;
    }
    Ask a = make(Ask::What::pauses, c, r);
    if (o.selection || !o.clips.empty() || !o.pictures.empty()) a.target = pictureTarget(o, r);
    c.use(h->begin, h->end);
    useAll(c, {"cut out", "take out", "get rid of", "in the talk*", "in the speech", "when they talk", "in between",
               "between the words", "between sentences", "long", "all the", "awkward", "words"});
    useWord(c, {"cut", "remove", "trim", "lose", "drop", "delete", "kill", "tighten", "shorten", "skip", "and"});
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- a clip cut where its talking starts or stops --------------------------------------------

// "Cut the school play so it ends when the kid stops talking", "start the
// interview where she starts talking", "trim the end after he finishes
// speaking": the named shot (else the edit's first or last) loses its head
// before its first words or its tail after its last. The moment is said as
// someone starting or stopping to talk ("stops talking", "is done speaking",
// "begins to speak", "her first words", "the talking ends"); an edit verb
// beside it says the shot is cut there, so "turn the music down when he
// starts talking" is no trim.
bool speechEdge(Clause& c, Reading& r, const Objects& o) {
    static const std::initializer_list<std::string_view> talk{"talk", "talks", "talking", "speak", "speaks",
                                                              "speaking", "chatting", "saying", "speech", "talkin",
                                                              "speakin", "yapping", "rambling", "narrating"};
    static const std::initializer_list<std::string_view> stopping{
        "stop", "stops", "stopped", "finish", "finishes", "finished", "done", "end", "ends", "ended", "quit",
        "quits", "over", "wraps", "wrapped", "through"};
    static const std::initializer_list<std::string_view> starting{"start", "starts", "started", "begin", "begins",
                                                                  "began", "kicks", "gets"};
    std::optional<Hit> moment;
    std::string side;
    for (std::size_t i = 0; i < c.w.size() && !moment; ++i) {
        const bool stop = oneOf(c.w[i], stopping), start = oneOf(c.w[i], starting);
        // The verb and the talking: "stops talking", "starts to speak", "is done talking",
        // "finished his speech", "kicks off talking".
        if (stop || start) {
            std::size_t k = i + 1;
            while (k < c.w.size() && k <= i + 2 && oneOf(c.w[k], {"to", "with", "her", "his", "their", "the", "off",
                                                                   "going", "up", "is", "was"}))
                ++k;
            if (k < c.w.size() && oneOf(c.w[k], talk)) {
                moment = Hit{i, k + 1};
                side = stop ? "end" : "start";
                break;
            }
        }
        // The talking and the verb: "the talking stops", "the speech ends", "after the talking is over".
        if (oneOf(c.w[i], talk)) {
            std::size_t k = i + 1;
            while (k < c.w.size() && k <= i + 2 && oneOf(c.w[k], {"is", "was", "has", "gets"})) ++k;
            if (k < c.w.size() && (oneOf(c.w[k], stopping) || oneOf(c.w[k], starting))) {
                moment = Hit{i, k + 1};
                side = oneOf(c.w[k], stopping) ? "end" : "start";
            }
        }
        // "Her first words", "after his last word", "the last thing she says".
        if (oneOf(c.w[i], {"first", "last", "final"}) && i + 1 < c.w.size() &&
            (oneOf(c.w[i + 1], {"word", "words", "sentence", "line"}) ||
             (c.w[i + 1] == "thing" && i + 3 < c.w.size() && oneOf(c.w[i + 3], {"says", "said", "say"})))) {
            const std::size_t end = c.w[i + 1] == "thing" ? i + 4 : i + 2;
            moment = Hit{i, end};
            side = c.w[i] == "first" ? "start" : "end";
        }
    }
    if (!moment) return false;
    // The shot is cut at that moment: an edit verb outside the words of the moment.
    static const std::initializer_list<std::string_view> cutting{
        "cut", "trim", "chop", "shorten", "snip", "crop", "end", "ends", "ending", "start", "starts", "begin",
        "begins", "open", "opens", "stop", "stops", "finish", "finishes", "lose", "remove", "delete", "drop",
        "kill", "tighten"};
    bool edits = false;
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if ((i < moment->begin || i >= moment->end) && oneOf(c.w[i], cutting)) edits = true;
    if (!edits || has(c, {"music", "song", "volume", "title", "titles", "caption*", "subtitle*", "zoom*", "fade*",
                          "louder", "quieter", "black and white", "slow*", "speed", "faster"}, true))
        return false;
    // "Cut the start until she starts talking": the side named wins over the moment's own.
    if (has(c, {"the start", "the beginning", "the front", "the intro", "the head", "before"}, true) && side == "end" &&
        !has(c, {"after", "the end", "the tail"}, true))
        side = "start";
    if (has(c, {"the end", "the tail", "the ending", "after"}, true) && side == "start" &&
        !has(c, {"before", "the start", "the beginning"}, true))
        side = "end";
    Ask a = make(Ask::What::speechEdge, c, r);
    a.value = side;
    if (o.picture()) a.target = pictureTarget(o, r);
    c.use(moment->begin, moment->end);
    // Whoever talks, said in a word or two before the moment ("the kid", "she", "my dad").
    std::size_t who = moment->begin;
    while (who > 0 && who + 3 > moment->begin && !c.usedAt(who - 1) &&
           !oneOf(c.w[who - 1], {"when", "where", "once", "after", "before", "until", "till", "as", "right", "so",
                                 "it", "just", "exactly", "soon"}))
        --who;
    c.use(who, moment->begin);
    useAll(c, {"as soon as", "right when", "right after", "right before", "just when", "just after", "just before",
               "the moment", "the second", "the point", "so that"});
    useWord(c, cutting);
    useWord(c, {"so", "it", "when", "where", "once", "after", "before", "until", "till", "right", "just", "exactly",
                "the", "start", "end", "beginning", "front", "tail", "ending", "head", "off", "at", "bit", "part",
                "clip", "shot", "video", "is", "has", "she", "he", "they", "her", "his", "their", "s", "then",
                "there", "up", "make", "have", "clip"});
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- zooms ----------------------------------------------------------------------------------

// The zoom factor a text names: "2x", "1.5 x", "3×", "150%"; above 1, at most 10. A share of
// a hundred or less is how much closer: "by 20%", "about 10 percent", "15 per cent" in is 1.2,
// 1.1, 1.15; "to 50%" names no zoom in.
std::optional<double> zoomScale(const std::string& text) {
    const QString q = QString::fromStdString(text);
    static const QRegularExpression times(QStringLiteral("(\\d+(\\.\\d+)?)\\s*[x×]"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (const auto m = times.match(q); m.hasMatch()) {
        bool ok = false;
        const double v = m.captured(1).toDouble(&ok);
        if (ok && v > 1 && v <= 10) return v;
    }
    static const QRegularExpression percent(
        QStringLiteral("(?:\\b(to|at)\\s+(?:(?:about|around|roughly|some|maybe|approximately|approx)\\s+)?)?"
                       "(\\d+(?:\\.\\d+)?)\\s*(?:%|percent\\b|per\\s*cent\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = percent.match(q); m.hasMatch()) {
        bool ok = false;
        const double p = m.captured(2).toDouble(&ok);
        if (ok && p > 100 && p <= 1000) return p / 100;
        if (ok && p > 0 && p <= 100 && m.captured(1).isEmpty()) return 1 + p / 100;
    }
    return std::nullopt;
}

// "Make it fill the frame", "get rid of the black bars", "the market clip has black bars on
// the sides": the picture scaled up until it covers the frame, held still. A complaint
// about the bars asks for them gone as surely as the words for it.
struct FillWords {
    std::optional<Hit> fill, bars;
    bool asked = false;
    bool any() const { return fill || asked; }
};

// "I don't want black bars", "I do not like the bars": wanting or liking them turned around.
bool barsNotWanted(const Clause& c, const Hit& bars) {
    for (std::size_t i = 0; i < bars.begin; ++i)
        if (oneOf(c.w[i], {"want", "like", "need"}) && negated(c.w, i, 3)) return true;
    return false;
}

FillWords fillWords(const Clause& c) {
    FillWords f;
    f.fill = find(c, {"fill the frame", "fill the screen", "fills the frame", "fills the screen",
                      "fill the whole frame", "fill the whole screen", "fill up the frame", "fill up the screen",
                      "fill the picture", "fill out the frame", "fit to fill", "scale to fill", "crop to fill",
                      "full screen", "fullscreen", "fill the space", "fill the frame up", "fill the screen up",
                      "fill the width", "fill the whole width", "fill the entire frame", "fill the entire screen",
                      "filling the frame", "filling the screen", "fill frame", "fill screen", "fit the width",
                      "fit the whole width", "fit the full width", "fill the full width", "fits the width",
                      "fit the whole frame", "fit the whole screen", "fit the entire frame", "fit the entire screen",
                      "cover the frame", "cover the screen", "cover the whole frame", "cover the whole screen",
                      "edge to edge"});
    // "Crop it to fill", "zoom the kid in to fill", "blow it up to fill": a verb of sizing the
    // picture, then "to fill" or "so it fills".
    if (!f.fill && has(c, {"crop*", "zoom*", "scale*", "blow", "blown", "enlarge*", "resize*", "size", "bigger",
                           "stretch*", "expand*"}, true))
        f.fill = find(c, {"to fill", "so it fills", "so that it fills", "until it fills", "till it fills",
                          "so it fill", "so they fill", "so that they fill", "until they fill", "so it covers",
                          "so it's filling", "so its filling", "so that it covers"},
                      0, true);
    f.bars = find(c, {"black bars", "the bars", "bars on the side*", "side bars", "letterbox*", "pillarbox*",
                      "black edges", "black borders", "black sides", "black strips", "black stripes", "black space",
                      "black areas", "black gaps", "black bits", "black parts", "no bars", "without bars",
                      "without the bars", "any bars", "those bars", "these bars"});
    // "Bars" of a song are its beats, never the frame's edges.
    if (f.bars && has(c, {"music", "song", "songs", "tune", "track", "beat", "beats", "loop*", "bpm"}, true))
        f.bars.reset();
    f.asked = f.bars && (has(c, {"has", "have", "there are", "there's", "got", "shows", "showing", "remove",
                                 "get rid of", "lose", "no", "without", "take out", "crop out", "cut out", "kill",
                                 "ditch", "annoying", "fix", "any", "those", "these", "hate", "dislike"},
                             true) ||
                         barsNotWanted(c, *f.bars));
    return f;
}

// Words that say every shot short of the frame's edges is meant. "Any" is one of them only said
// of the shots ("any shot with bars", "any of the clips"), never of the bars themselves ("without
// any black bars" asks no more than "without black bars"); "them" and "they" only with the fill
// itself said of them ("make them fill the frame") or as what has the bars ("they have black
// bars"), as beside the bars alone ("there are black bars, get rid of them") they are the bars.
bool everyShortShotSaid(const Clause& c, bool fillSaid) {
    if (has(c, {"all", "every", "each", "anywhere", "everywhere", "throughout", "both", "whole video", "whole thing",
                "whole edit", "the video", "the edit", "the film", "everything", "shots", "clips", "videos", "photos",
                "pictures"},
            true))
        return true;
    if (fillSaid && has(c, {"them", "they"}, true)) return true;
    // "They have black bars", "they show bars": what has the bars is the shots.
    if (has(c, {"they have", "they've", "theyve", "they show", "they all", "they both", "they've got", "they got"}, true))
        return true;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (c.w[i] != "any") continue;
        // The first thing named after "any" is what it stands for.
        for (std::size_t k = i + 1; k < c.w.size() && k <= i + 4; ++k) {
            if (at(c, k, "bar", true) || at(c, k, "black", true) || at(c, k, "letterbox*", true) ||
                at(c, k, "pillarbox*", true) || at(c, k, "border", true) || at(c, k, "edge", true) ||
                at(c, k, "strip", true) || at(c, k, "stripe", true) || at(c, k, "gap", true))
                break;
            if (oneOf(c.w[k], {"them", "those", "these", "one", "ones"}) || at(c, k, "shot", true) ||
                at(c, k, "clip", true) || at(c, k, "video", true) || at(c, k, "photo", true) ||
                at(c, k, "picture", true) || at(c, k, "image", true) || at(c, k, "scene", true) ||
                at(c, k, "footage", true) || at(c, k, "take", true))
                return true;
        }
    }
    return false;
}

// "The whole" said of the edit ("make the whole darker"), never of one picture's own edges or
// one shot: "fill the whole frame", "the whole screen", "the whole shot".
bool saysTheWholeEdit(const Clause& c) {
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
        if (c.w[i] == "the" && c.w[i + 1] == "whole" &&
            (i + 2 >= c.w.size() ||
             !oneOf(c.w[i + 2], {"frame", "screen", "picture", "image", "width", "height", "canvas", "display", "view",
                                 "shot", "clip", "scene", "photo", "still", "take"})))
            return true;
    return false;
}

// The question back when several shots could be the one to fill the frame.
constexpr std::string_view kWhichFills = "Which shot should fill the frame: ";

bool fills(Clause& c, Reading& r, const Objects& o) {
    const FillWords words = fillWords(c);
    const auto& fill = words.fill;
    const auto& bars = words.bars;
    const bool asked = words.asked;
    if (!fill && !asked) return false;
    if (has(c, {"add", "put", "want", "give"}, true) && !fill && !has(c, {"remove", "get rid of", "no", "without"}, true) &&
        !(bars && barsNotWanted(c, *bars)))
        return false;
    Ask a = make(Ask::What::zoom, c, r);
    a.value = "fill";
    a.target = pictureTarget(o, r);
    // "Make it fill the frame", "no black bars" naming no shot: with one shot short of the
    // frame's edges it is that one; with several of them every one only when the words say
    // so ("all", "every shot", "the whole video"), else which is asked back and nothing done.
    // A new frame shape asked beside it changes which shots fall short, so all are meant.
    // "@boy should fill the frame, no black bars at the sides": the bars or the frame said again
    // after a shot was asked to fill it are that same ask of that same shot.
    const auto named = std::find_if(r.out.asks.begin(), r.out.asks.end(), [](const Ask& b) {
        return b.what == Ask::What::zoom && b.value == "fill" && !b.remove && b.target.kind != AskTarget::Kind::edit;
    });
    if (a.target.kind == AskTarget::Kind::edit && named != r.out.asks.end() && !everyShortShotSaid(c, fill.has_value()))
        a.target = named->target;
    if (a.target.kind == AskTarget::Kind::edit && !everyShortShotSaid(c, fill.has_value()) &&
        std::none_of(r.out.asks.begin(), r.out.asks.end(), [](const Ask& b) { return b.what == Ask::What::frame; })) {
        const Project& p = r.context.project;
        std::vector<const Clip*> shots;
        for (const Clip& k : p.clips)
            if (k.kind == ClipKind::video || k.kind == ClipKind::image) shots.push_back(&k);
        std::stable_sort(shots.begin(), shots.end(), [](const Clip* x, const Clip* y) { return x->start < y->start; });
        std::vector<Uuid> short_;
        std::vector<std::string> names;
        for (const Clip* k : shots) {
            const auto m = p.asset(k->assetID);
            if (!m) continue;
            const double scale = fillScale(m->width, m->height, p.width, p.height);
            const ClipTransform now = k->transform.value_or(ClipTransform{});
            if (scale < 1.001 || (now.scale >= scale - 1e-6 && !now.zoom)) continue;
            if (std::find(short_.begin(), short_.end(), m->id) != short_.end()) continue;
            short_.push_back(m->id);
            names.push_back(request_text::baseName(QString::fromStdString(m->name)).toStdString());
        }
        if (short_.size() == 1) {
            a.target.kind = AskTarget::Kind::files;
            a.target.files = short_;
            a.target.named = short_;
            a.target.words = names.front();
        } else if (short_.size() > 1) {
            // "a, b or both?", "a, b, c or all of them?": one list, its last choice every one.
            std::string list;
            for (const std::string& n : names) list += n + ", ";
            list.resize(list.size() - 2);
            r.barsSaid = true;
            // Asked once, however many clauses of the request speak of the bars.
            const std::string question = std::string(kWhichFills) + list +
                                         (names.size() == 2 ? " or both?" : " or all of them?");
            if (std::find(r.out.unread.begin(), r.out.unread.end(), question) == r.out.unread.end())
                r.out.unread.push_back(question);
            c.use(0, c.w.size());
            r.previousUnread = true;
            return true;
        }
    }
    // "It has black bars, can it fill the screen?": the bars complained of and the fill asked
    // for are one change of the same shots.
    const bool again = std::any_of(r.out.asks.begin(), r.out.asks.end(), [&](const Ask& b) {
        return b.what == Ask::What::zoom && b.value == "fill" && !b.remove && b.target.kind == a.target.kind &&
               b.target.files == a.target.files && b.target.clips == a.target.clips;
    });
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) c.use(i, i + 1);
    useHit(c, fill);
    if (bars) {
        // The bars and where they are: "on the sides", "at the top and bottom".
        std::size_t to = bars->end;
        while (to < c.w.size() && oneOf(c.w[to], {"on", "at", "the", "both", "side", "sides", "left", "right", "top",
                                                   "bottom", "and", "of", "frame", "screen", "picture", "video"}))
            ++to;
        c.use(bars->begin, to);
    }
    useAll(c, {"get rid of", "take out", "crop out", "cut out", "don't want", "dont want", "there are", "there's"});
    useWord(c, {"make", "it", "them", "this", "that", "the", "has", "have", "got", "shows", "showing", "remove", "lose",
                "no", "without", "kill", "ditch", "annoying", "fix", "so", "to", "up", "and", "please", "can", "you",
                "clip", "shot", "video", "one", "footage", "is", "are", "with", "some", "black", "crop", "scale",
                "zoom", "in"});
    // "No black bars please, make the boy clip fill the frame": which shot was asked back only
    // for want of the one the request goes on to name.
    if (a.target.kind != AskTarget::Kind::edit)
        std::erase_if(r.out.unread, [](const std::string& u) { return u.starts_with(kWhichFills); });
    if (!again) r.out.asks.push_back(std::move(a));
    r.barsSaid = true;
    return true;
}

// "…, get rid of them", "remove those please", "fix it", "can you sort that out": after the black
// bars were spoken of, a removal or a mending of nothing but a pronoun takes the bars away, which
// the fill read before does.
bool barsGone(const Clause& c) {
    bool removal = false, pointer = false;
    for (const std::string& w : c.w) {
        if (oneOf(w, {"remove", "rid", "lose", "delete", "kill", "ditch", "drop", "crop", "cut", "take", "hide", "fix",
                      "sort", "mend", "correct", "solve", "deal"}))
            removal = true;
        else if (oneOf(w, {"them", "those", "these", "it", "they", "that", "this"}))
            pointer = true;
        else if (!oneOf(w, {"get", "of", "away", "out", "off", "please", "pls", "can", "could", "would", "you", "and",
                            "also", "then", "just", "so", "the", "bars", "black", "both", "all", "with", "up"}))
            return false;
    }
    return removal && pointer;
}

bool zooms(Clause& c, Reading& r, const Objects& o) {
    const auto h = find(c, {"zoom*", "push in", "punch in", "ken burns", "punch&in"});
    if (!h) return false;
    Ask a = make(Ask::What::zoom, c, r);
    const auto off = find(c, {"remove", "take off", "turn off", "no zoom*", "without zoom*", "stop zoom*",
                              "get rid of", "undo the zoom", "delete", "zoom off", "zooms off", "lose"});
    a.remove = off && !negated(c.w, off->begin);
    const auto inOut = find(c, {"in&out", "in then out", "in and back out", "back out", "in/out", "in then back out",
                                "and back"});
    const auto out = find(c, {"zoom out", "zooms out", "zooming out", "zoom&out", "pull out", "pull back", "out"},
                          h->begin, true);
    a.value = inOut ? "inOut" : (out && !at(c, out->begin, "in&out", true)) ? "out" : "in";
    const auto steady = find(c, {"linear", "steady", "steadily", "even pace", "constant", "constantly", "evenly"});
    a.steady = steady.has_value();
    // How quickly it moves: "a slow zoom", "zoom in gradually", "like a documentary", a Ken
    // Burns move; "punch in", "a quick zoom". Said of how it is now ("the zoom is too fast"),
    // it asks the other way. "Slow motion" is the shot's speed, not the zoom's.
    std::optional<Hit> slowly, quickly;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        const bool slowWord = oneOf(w, {"slow", "slowly", "slower", "gentle", "gently", "gradual", "gradually",
                                        "subtle", "subtly", "creeping", "creep", "leisurely", "unhurried",
                                        "documentary", "burns"});
        const bool quickWord = oneOf(w, {"quick", "quickly", "quicker", "fast", "faster", "snap", "snappy", "sudden",
                                         "suddenly", "rapid", "rapidly", "crash", "punch", "punchy", "whip"});
        if (!slowWord && !quickWord) continue;
        if (i + 1 < c.w.size() && oneOf(c.w[i + 1], {"motion", "mo", "mo's", "forward", "forwarded"})) continue;
        const bool too = i > 0 && oneOf(c.w[i - 1], {"too", "so"});
        const bool slowAsked = slowWord != too;
        std::size_t from = too ? i - 1 : i;
        if (w == "documentary" && from >= 2 && c.w[from - 1] == "a" && oneOf(c.w[from - 2], {"like", "in"})) from -= 2;
        if (w == "documentary" && from >= 1 && oneOf(c.w[from - 1], {"like", "in"})) from -= 1;
        (slowAsked ? slowly : quickly) = Hit{from, i + 1};
        break;
    }
    if (slowly) a.tempo = Ask::Tempo::slow;
    if (quickly) a.tempo = Ask::Tempo::quick;
    if (const auto scale = zoomScale(r.typed(c))) a.amount = AskAmount::absolute(*scale);
    // "Zoom in on the photo a bit": a gentle zoom, not the full one.
    const auto small = a.amount.given() ? std::nullopt : smallStep(c);
    a.amount.slight = small.has_value();
    if (o.picture() && !o.playhead) a.target = pictureTarget(o, r);
    // "A zoom on every shot": each picture clip of the edit.
    auto every = find(c, kEachClip, 0, true);
    if (!every) every = find(c, {"every photo", "all the photos"}, 0, true);
    if (every && !o.picture()) {
        a.target.kind = AskTarget::Kind::clips;
        for (const Clip& k : r.context.project.clips)
            if (isPicture(k)) a.target.clips.push_back(k.id);
        c.use(every->begin, every->end);
    }
    c.use(h->begin, h->end);
    useHit(c, off);
    useHit(c, inOut);
    useHit(c, out);
    useHit(c, steady);
    useHit(c, slowly);
    useHit(c, quickly);
    useHit(c, small);
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if ((decimal(c.w[i]) && i + 1 < c.w.size() && oneOf(c.w[i + 1], {"x", "%", "times"})) ||
            ((c.w[i] == "x" || c.w[i] == "%") && i > 0 && decimal(c.w[i - 1])))
            c.use(i, i + 1);
    // Where in the shot it moves: "in the last 2 seconds of the city", "during the final
    // second", "at the end of the race", "towards the end", "at the start of it": that part
    // of the shot, not the whole of it. Said of no shot, the edit's last or first one.
    if (!a.remove) {
        std::optional<double> within;
        std::string phrase;
        for (std::size_t i = 0; i + 1 < c.w.size() && !within; ++i) {
            if (!oneOf(c.w[i], {"last", "final", "closing", "first", "opening"})) continue;
            const bool opening = oneOf(c.w[i], {"first", "opening"});
            std::size_t end = i + 1;
            double part = 0;
            if (const auto n = numberAt(c.w, i + 1); n && n->end < c.w.size() && unitSeconds(c.w[n->end]) && n->value > 0) {
                part = n->value * *unitSeconds(c.w[n->end]);
                end = n->end + 1;
            } else if (unitSeconds(c.w[i + 1]) && c.w[i + 1].starts_with("sec")) {
                part = 1;
                end = i + 2;
            } else if (c.w[i + 1] == "few" && i + 2 < c.w.size() && unitSeconds(c.w[i + 2])) {
                part = 2;
                end = i + 3;
            } else if (c.w[i + 1] == "moment" || c.w[i + 1] == "moments") {
                part = 1;
                end = i + 2;
            }
            if (part <= 0) continue;
            within = opening ? 0.0 : 1.0;
            a.lasting = part;
            phrase = (opening ? "in the first " : "in the last ") + local_support::format("%g", part) + "s";
            std::size_t from = i;
            while (from > 0 && oneOf(c.w[from - 1], {"the", "in", "during", "for", "over", "across", "within", "its"})) --from;
            c.use(from, end);
            useWord(c, {"of"}, end);
        }
        if (!within) {
            struct Part {
                std::initializer_list<std::string_view> words;
                double within;
                const char* said;
            };
            static const std::array<Part, 3> parts{{
                {{"towards the end", "toward the end", "near the end", "at the end", "by the end", "at the tail end",
                  "the end", "end of", "ending"},
                 1,
                 "at the end"},
                {{"at the start", "at the beginning", "at the very start", "at the very beginning", "the start of",
                  "the beginning of", "start of", "beginning of"},
                 0,
                 "at the start"},
                {{"in the middle", "halfway through", "half way through", "midway through", "middle of"}, 0.5,
                 "in the middle"},
            }};
            for (const Part& part : parts)
                if (const auto h = find(c, part.words, 0, true); h && !within) {
                    within = part.within;
                    phrase = part.said;
                    c.use(h->begin, h->end);
                    useWord(c, {"of"}, h->end);
                }
        }
        // "Punch in for a second in the middle": how long the move there lasts.
        for (std::size_t i = 0; within && a.lasting <= 0 && i + 1 < c.w.size(); ++i) {
            if (c.w[i] != "for" || c.usedAt(i)) continue;
            double part = 0;
            std::size_t end = i + 1;
            const auto n = numberAt(c.w, i + 1);
            if (n && n->end < c.w.size() && unitSeconds(c.w[n->end]) && n->value > 0) {
                part = n->value * *unitSeconds(c.w[n->end]);
                end = n->end + 1;
            } else if (c.w[i + 1] == "a" && i + 2 < c.w.size() &&
                       (c.w[i + 2].starts_with("sec") || oneOf(c.w[i + 2], {"moment", "beat"}))) {
                part = 1;
                end = i + 3;
            } else if (c.w[i + 1] == "a" && i + 3 < c.w.size() && c.w[i + 2] == "few" && unitSeconds(c.w[i + 3])) {
                part = 2;
                end = i + 4;
            }
            if (part <= 0) continue;
            a.lasting = part;
            // In for that long, then out again.
            if (a.value == "in") a.value = "inOut";
            c.use(i, end);
        }
        if (within) {
            a.place = AskPlace{AskPlace::Kind::time, 0, {}, phrase};
            a.place->within = within;
            // Of no shot named: the edit's last shot for its end, its first for its start.
            if (a.target.kind == AskTarget::Kind::edit && (*within == 1 || *within == 0)) {
                std::optional<Clip> end;
                for (const Clip& k : r.context.project.clips)
                    if (isPicture(k) && (!end || (*within == 1 ? k.end() > end->end() : k.start < end->start))) end = k;
                if (end) {
                    a.target.kind = AskTarget::Kind::clips;
                    a.target.clips = {end->id};
                }
                useAll(c, {"of the video", "of the edit", "of it", "of the film", "of everything"});
            }
        }
    }
    useWord(c, {"in", "slowly", "slow", "gently", "quickly", "quick", "fast", "smoothly", "smooth", "gradually",
                "add", "put", "do", "give", "apply", "animation", "animated", "effect", "move", "bit", "little",
                "more", "tight", "tighter", "closer", "close", "at", "pace"});
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- speed ramps ----------------------------------------------------------------------------

bool ramps(Clause& c, Reading& r, const Objects& o) {
    const auto h = find(c, {"ramp*", "speed ramp*", "slow mo moment", "slowmo moment", "slow motion moment",
                            "slo mo moment", "slow mo moments", "slow motion moments"});
    if (!h) return false;
    Ask a = make(Ask::What::ramp, c, r);
    const auto cuts = find(c, {"cut*", "transition*", "between", "into each", "into the next", "whip"}, 0, true);
    a.value = cuts ? "cuts" : "moment";
    const std::string text = r.typed(c);
    if (const auto speed = LocalBrain::speed(text))
        a.amount = AskAmount::absolute(*speed);
    else if (a.value == "moment" && has(c, {"fast", "speed up"}, true))
        a.amount = AskAmount::absolute(3);
    if (o.picture() && !o.playhead) a.target = pictureTarget(o, r);
    c.use(0, c.w.size());
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- shot order -----------------------------------------------------------------------------

// A shot on the timeline: a clip of the project, or a library item that a
// picture clip uses.
bool inEdit(const Uuid& id, const Project& p) {
    if (p.clip(id)) return true;
    return std::any_of(p.clips.begin(), p.clips.end(), [&](const Clip& c) { return isPicture(c) && c.assetID == id; });
}

std::vector<Clip> orderedClips(const Project& p);

// "Show the sign again at the end", "end on the sign too", "put the beach in once more at the
// start": a shot of the edit said to be seen a second time is put there as well, its first
// play kept where it is. With a verb of moving ("move the beach to the end again") it moves.
// Where a shot seen again is to be: an end of the edit, or next to a shot.
bool againPlaceSaid(const Clause& c, const std::string& verb) {
    return has(c, {"end", "ending", "start", "beginning", "front", "after", "before", "last", "first", "open", "close",
                   "finish", "outro", "intro", "middle", "halfway", "midway", "between"}, true) ||
           oneOf(verb, {"end", "open", "close", "finish", "start", "begin"});
}

// Whether the clause asks to see a shot of the edit a second time, wherever it says (or
// doesn't say) it goes.
bool againSaid(const Clause& c, const Objects& o, const Project& p, const std::string& verb) {
    if (o.pictures.empty() || !std::all_of(o.pictures.begin(), o.pictures.end(), [&](const Uuid& id) { return inEdit(id, p); }))
        return false;
    // A verb that shows, places or ends on a shot, or none ("the sign again at the end"); any
    // other verb ("make the beach warmer too") asks its own thing of the shot, which is no copy.
    if (!verb.empty() && !oneOf(verb, {"show", "see", "repeat", "reprise", "put", "use", "play", "have", "end",
                                       "open", "close", "finish", "start", "begin", "bring", "include", "add",
                                       "let", "stick", "insert", "reuse", "replay", "duplicate"}))
        return false;
    // "Too" as "as well" closes the clause ("end on the sign too"); before a word of how
    // ("starts too early") it is a degree.
    std::size_t last = c.w.size();
    while (last > 0 && oneOf(c.w[last - 1], {"please", "pls", "thanks", "now"})) --last;
    const bool tooAtEnd = last > 0 && c.w[last - 1] == "too";
    // "Bring the sign back at the end".
    if (oneOf(verb, {"bring"}) && has(c, {"back"}, true)) return true;
    return tooAtEnd || has(c, {"again", "as well", "once more", "one more time", "a second time", "another time",
                               "repeat", "repeated", "repeats", "reprise", "replay", "replayed", "replays", "twice", "bring back", "brought back", "come back",
                               "comes back", "two copies", "2 copies", "another copy", "a copy", "a second copy",
                               "duplicate", "duplicated", "two times", "2 times"}, true);
}

// "Make the beach play twice", "play the city three times", "show the photo twice in a row": how
// many times in a row one shot of the edit is to play, said with a word of playing or of one
// after another and no place; none otherwise. "Twice as fast" and "three times longer" are an
// amount; "use the dog twice" and "show the banner twice" say no row, so where is asked.
std::optional<int> playsInARow(const Clause& c, const Objects& o, const Project& p) {
    if (o.pictures.size() != 1 || !o.songs.empty() || o.music || !o.clips.empty() || !inEdit(o.pictures.front(), p))
        return std::nullopt;
    std::optional<int> plays;
    for (std::size_t i = 0; i < c.w.size() && !plays; ++i) {
        std::size_t after = i + 1;
        if (c.w[i] == "twice") {
            plays = 2;
        } else if (const auto n = numberAt(c.w, i); n && n->end < c.w.size() && c.w[n->end] == "times" &&
                                                    n->value == std::floor(n->value)) {
            plays = static_cast<int>(n->value);
            after = n->end + 1;
        } else {
            continue;
        }
        if (after < c.w.size() && oneOf(c.w[after], {"as", "the", "its", "speed", "faster", "slower", "longer",
                                                     "shorter", "louder", "quieter", "brighter", "darker", "bigger",
                                                     "smaller", "more", "less", "over", "that", "zoom", "zoomed"}))
            plays.reset();
    }
    if (!plays || *plays < 2 || *plays > 10) return std::nullopt;
    const bool row = has(c, {"in a row", "back to back", "back-to-back", "one after another", "one after the other",
                             "consecutively", "in succession"}, true);
    const bool playing = has(c, {"play", "plays", "played", "playing", "repeat", "repeats", "repeated", "loop",
                                 "loops", "looped", "replay", "replays", "run", "runs"}, true);
    if (!row && !playing) return std::nullopt;
    return plays;
}

bool shownAgain(const Clause& c, const Objects& o, const Project& p, const std::string& verb) {
    return againSaid(c, o, p, verb) && againPlaceSaid(c, verb);
}

// Whether the seconds said at words [i, unit] describe the shot put in: "a 4 second shot",
// "a 2 s sunset clip", "a 3-second one", "3 seconds of the sunset". "3 more seconds of the
// beach" and "3 seconds to the beach" are more of a shot there; "a 2 second pause" no shot.
// With `r`, "3 seconds of the beach" where the beach plays already is more of it unless it is
// said to be seen again ("3 seconds of the beach again at the end").
bool lengthOfShotPutIn(const Clause& c, std::size_t i, std::size_t unit, const Reading* r = nullptr) {
    if (unit >= c.w.size() || !unitSeconds(c.w[unit])) return false;
    std::size_t k = unit + 1;
    if (k < c.w.size() && c.w[k] == "long") ++k;
    if (k >= c.w.size()) return false;
    // "Of the sunset", "of it", "of that photo": the shot said after "of".
    if (c.w[k] == "of" && k + 1 < c.w.size()) {
        std::size_t j = k + 1;
        while (j < c.w.size() && oneOf(c.w[j], {"the", "a", "an", "my", "this", "that", "our", "your"})) ++j;
        const auto t = j < c.w.size() ? token(c.w[j]) : std::nullopt;
        if (!t || t->kind == Token::Kind::text) return false;
        if (r && t->kind == Token::Kind::file && t->index < r->files.size() &&
            inEdit(r->files[t->index], r->context.project) &&
            !has(c, {"again", "once more", "another", "copy", "a second time", "repeat*"}, true))
            return false;
        return true;
    }
    // "A 4 second shot", "a 2 s sunset shot": the seconds stand as a word of the shot, after "a".
    if (i == 0 || !oneOf(c.w[i - 1], {"a", "an", "one", "another", "extra", "short", "quick"})) return false;
    for (std::size_t j = k; j < c.w.size() && j <= k + 2; ++j) {
        if (oneOf(c.w[j], {"clip", "clips", "shot", "shots", "video", "photo", "picture", "image", "footage", "still",
                           "scene", "take", "one", "copy"}))
            return true;
        if (!(token(c.w[j]) && token(c.w[j])->kind != Token::Kind::text)) return false;
    }
    return false;
}

// "Add a second shot of the beach", "a second copy": "second" as the one after the first.
bool secondOfTwo(const Clause& c, std::size_t i, std::size_t unit) {
    return unit == i + 1 && unit + 1 < c.w.size() && oneOf(c.w[i], {"a", "the"}) && c.w[unit] == "second" &&
           oneOf(c.w[unit + 1], {"clip", "shot", "video", "photo", "picture", "image", "still", "scene", "take", "copy",
                                 "one", "version", "showing"});
}

// How long a shot put in is to play: "for 3 seconds", "2 seconds long", "a 4 second shot",
// "for a second". A time said as a place ("at 5 seconds", "2 seconds after the pilot", "the
// last 3 seconds") or "a second time" is no length.
std::optional<double> shotLengthSaid(Clause& c) {
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const auto n = numberAt(c.w, i);
        if (!n || n->end >= c.w.size() || c.usedAt(i)) continue;
        const auto unit = unitSeconds(c.w[n->end]);
        if (!unit || n->value <= 0 || secondOfTwo(c, i, n->end)) continue;
        if (i > 0 && oneOf(c.w[i - 1], {"at", "from", "after", "before", "until", "till", "first", "last", "every",
                                        "by", "to", "in", "within"}))
            continue;
        if (n->end + 1 < c.w.size() && oneOf(c.w[n->end + 1], {"time", "times", "in", "into", "after", "before",
                                                                 "later", "earlier", "from", "more", "extra", "of"}) &&
            !lengthOfShotPutIn(c, i, n->end))
            continue;
        c.use(i, n->end + 1);
        return n->value * *unit;
    }
    return std::nullopt;
}

bool songMood(std::string_view w);
bool songSound(std::string_view w, const Project& p);

// A song asked for by what it is like, said before word `upTo`: "something calm", "anything
// upbeat and electronic", "some jazz", "a fun tune", "a bit of piano". The shots said after
// it are where the song plays, never shots to add or move.
bool songDescribedBefore(const Clause& c, std::size_t upTo, const Project& p) {
    upTo = std::min(upTo, c.w.size());
    const auto describes = [&](std::size_t k) {
        return k < upTo && !token(c.w[k]) && (songMood(c.w[k]) || songSound(c.w[k], p) || oneOf(c.w[k], kSongKinds));
    };
    for (std::size_t i = 0; i < upTo; ++i) {
        if (oneOf(c.w[i], {"music", "song", "songs", "tune", "tunes", "soundtrack", "melody", "track"}) &&
            (c.w[i] != "track" || (i > 0 && (describes(i - 1) || oneOf(c.w[i - 1], {"music", "backing", "background"})))))
            return true;
        if (!oneOf(c.w[i], {"something", "anything", "some", "a", "an"})) continue;
        std::size_t k = i + 1;
        while (k < upTo && oneOf(c.w[k], {"a", "bit", "little", "of", "more", "really", "very", "nice", "kind",
                                          "kinda", "sort"}))
            ++k;
        if (describes(k) && (oneOf(c.w[i], {"something", "anything"}) || oneOf(c.w[k], kSongKinds) ||
                             SongByFeel::isSound(c.w[k])))
            return true;
    }
    return false;
}

// The shots of the edit a clause tells, as places in `shots` (the edit's shots in order), in the
// order said: by name, else by the objects read ("the last shot"), else by a place said ("after
// the second clip").
std::vector<std::size_t> shotsToldAt(const Clause& c, const Reading& r, const Objects& o, const std::vector<Clip>& shots) {
    const auto indexOf = [&](const Uuid& id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < shots.size(); ++i)
            if (shots[i].id == id || shots[i].assetID == id) return i;
        return std::nullopt;
    };
    std::vector<std::size_t> told;
    for (std::size_t i = 0; i < c.w.size(); ++i)
        for (const Uuid& id : shotsAt(c, i, r))
            if (const auto k = indexOf(id); k && std::find(told.begin(), told.end(), *k) == told.end()) {
                told.push_back(*k);
                break;
            }
    // A shot told by its place ("the last shot") is in the objects, with no token word.
    if (told.empty())
        for (const std::vector<Uuid>* ids : {&o.clips, &o.pictures})
            for (const Uuid& id : *ids)
                if (const auto k = indexOf(id); k && std::find(told.begin(), told.end(), *k) == told.end())
                    told.push_back(*k);
    // "Before the last shot", "after the second clip": a shot by its place, said as where it goes.
    if (told.empty())
        for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
            if (!oneOf(c.w[i + 1], {"clip", "shot", "one", "scene", "video", "photo"})) continue;
            std::optional<int> n = ordinal(c.w[i]);
            if (oneOf(c.w[i], {"last", "final", "closing"})) n = int(shots.size());
            if (n && *n >= 1 && *n <= int(shots.size())) {
                told.push_back(std::size_t(*n - 1));
                break;
            }
        }
    return told;
}

// "Add a 2 second pause after the city", "leave a beat of silence before the end", "put a short
// gap between the beach and the city", "3 seconds of black after the talk", "a breather after the
// photo": a stretch of black put in at a cut, the shots after it playing that much later; never a
// shot made longer, nor a pause cut out of what is said. Said with words on it ("a black screen
// saying Later"), it is a title card, which the titles read; said of the music or the talking
// ("a break in the song", "a pause in his speech") it is none. With no place, where it goes is
// asked back.
bool gapPutIn(Clause& c, Reading& r, const Objects& o) {
    std::optional<Hit> noun;
    for (std::size_t i = 0; i < c.w.size() && !noun; ++i) {
        const std::string& w = c.w[i];
        if (c.usedAt(i) || token(w)) continue;
        // The noun of a stretch put in ("a pause", "a short gap", "some silence"), never a verb ("pause the
        // music", "make the city pause").
        const bool said = i > 0 && oneOf(c.w[i - 1], {"a", "an", "some", "short", "little", "brief", "quick", "long",
                                                       "longer", "tiny", "small", "second", "seconds", "s", "sec",
                                                       "secs", "of", "silent", "dramatic", "black", "1", "2", "3"});
        if (oneOf(w, {"pause", "gap", "breather"}) && !said) continue;
        // "Some space between the beach and the city", "a little breathing room after the talk":
        // room at a cut said by where it goes.
        if (oneOf(w, {"space", "room"})) {
            if ((said || (i > 0 && c.w[i - 1] == "breathing")) && has(c, {"between", "after", "before"}, true))
                noun = Hit{i, i + 1};
            continue;
        }
        if (oneOf(w, {"pause", "gap", "breather", "silence", "blackness", "black", "blank"})) {
            // "Black" and "blank" alone only as a stretch of them: "2 seconds of black", "a black screen".
            if (oneOf(w, {"black", "blank"})) {
                const bool ofIt = i > 0 && c.w[i - 1] == "of";
                const bool screen = i + 1 < c.w.size() && oneOf(c.w[i + 1], {"screen", "frame", "frames", "gap", "pause"});
                if (!ofIt && !screen) continue;
                noun = Hit{i, screen ? i + 2 : i + 1};
                continue;
            }
            noun = Hit{i, i + 1};
        } else if (oneOf(w, {"break", "beat", "moment"}) && i > 0 && oneOf(c.w[i - 1], {"a", "short", "little", "brief", "quick", "second", "seconds", "s", "sec"}) &&
                   (w != "moment" || (i + 2 < c.w.size() && c.w[i + 1] == "of" &&
                                      oneOf(c.w[i + 2], {"silence", "black", "quiet", "nothing"})))) {
            // "A beat", "a short break", "a moment of silence"; never "to the beat" nor "a break in the song".
            noun = Hit{i, i + 1};
        }
    }
    if (!noun) return false;
    if (has(c, {"title", "text", "saying", "says", "caption*", "words", "card", "written", "reads"}, true) ||
        std::any_of(c.w.begin(), c.w.end(), [](const std::string& w) {
            const auto t = token(w);
            return t && t->kind == Token::Kind::text;
        }))
        return false;
    // Of the music (named, or the one song read from "the song") or what is said, or taken away
    // rather than put in.
    if (o.music || !o.songs.empty()) return false;
    if (has(c, {"music", "song", "track", "tune", "speech", "speaking", "voice", "pauses", "gaps", "cut", "remove", "close", "delete", "shorten", "trim", "get rid", "lose", "no",
                "without", "less", "fewer", "tighten", "fade", "fades", "fading", "dissolve", "transition"},
            true))
        return false;
    // A verb that puts it there, or the stretch said with an amount ("a 2 second pause after…").
    // "There's a gap before the photo" says how it is, and puts nothing in.
    if (has(c, {"there's", "theres", "there is", "there are", "there was", "is there", "it's", "is", "was", "seems",
                "looks", "feels"},
            true))
        return false;
    const bool puts = has(c, {"add", "put", "insert", "leave", "give", "stick", "place", "include", "want", "need",
                              "have", "make", "drop", "pop", "throw", "slip", "can we get", "could we get", "let"},
                          true) ||
                      oneOf(c.w.front(), {"a", "an", "some"}) || numberAt(c.w, 0).has_value();
    if (!puts) return false;
    // How long: seconds said anywhere in the clause ("a 2 second pause", "3 seconds of black", "a
    // pause of 2 seconds", ", like a second"); a beat or a breather is a second, a long one two.
    std::optional<double> seconds;
    for (std::size_t i = 0; i < c.w.size() && !seconds; ++i) {
        if (c.usedAt(i)) continue;
        if (const auto n = numberAt(c.w, i); n && n->end < c.w.size() && unitSeconds(c.w[n->end])) {
            if (i > 0 && oneOf(c.w[i - 1], {"first", "last", "opening", "final"})) continue;
            seconds = n->value * *unitSeconds(c.w[n->end]);
        } else if (oneOf(c.w[i], {"second", "sec"}) && i > 0 && oneOf(c.w[i - 1], {"a", "one"}) &&
                   !(i + 1 < c.w.size() && oneOf(c.w[i + 1], {"pause", "gap", "break", "time", "one", "copy"}))) {
            seconds = 1;
        }
    }
    if (!seconds) seconds = has(c, {"long pause", "long gap", "long break", "longer pause", "longer gap"}, true) ? 2.0 : 1.0;
    if (*seconds <= 0 || *seconds > 30) return false;
    // Where: after or before a shot, between two that meet, or an end of the edit.
    const Project& p = r.context.project;
    const std::vector<Clip> shots = orderedClips(p);
    if (shots.empty()) return false;
    const std::vector<std::size_t> told = shotsToldAt(c, r, o, shots);
    const auto name = [&](std::size_t k) { return p.name(shots[k]); };
    Ask a = make(Ask::What::gap, c, r);
    a.amount = AskAmount::absolute(*seconds);
    const auto between = find(c, {"between", "in between"}, 0, true);
    const auto after = find(c, {"after", "following", "behind"}, 0, true);
    const auto before = find(c, {"before", "ahead of", "prior to"}, 0, true);
    const bool atEnd = has(c, {"at the end", "at the very end", "at the finish", "end of the video", "end of the edit",
                               "end of it", "after the end", "after everything"}, true);
    const bool atStart = has(c, {"at the start", "at the beginning", "at the very start", "start of the video",
                                 "before everything", "before it starts"}, true);
    const bool beforeEnd = before && has(c, {"the end", "the ending", "the finish", "the very end", "it ends", "the last bit"}, true);
    std::string unread;
    if (between) {
        if (told.size() >= 2) {
            const std::size_t one = std::min(told[0], told[1]), two = std::max(told[0], told[1]);
            if (two != one + 1)
                unread = fromVerb(c, r) + " (" + name(told[0]) + " and " + name(told[1]) + " don't meet at a cut)";
            else
                a.place = AskPlace{AskPlace::Kind::after, 0, {shots[one].id}, "between " + name(one) + " and " + name(two)};
        } else {
            unread = fromVerb(c, r) + " (which two shots is it between?)";
        }
    } else if (!told.empty() && (after || before) && !(told.size() > 1)) {
        const std::size_t k = told.front();
        const bool isBefore = before && (!after || before->begin < after->begin);
        a.place = isBefore ? AskPlace{AskPlace::Kind::before, 0, {shots[k].id}, "before " + name(k)}
                           : AskPlace{AskPlace::Kind::after, 0, {shots[k].id}, "after " + name(k)};
    } else if (told.size() > 1) {
        unread = fromVerb(c, r) + " (after which shot?)";
    } else if ((after || before) && !beforeEnd && !atEnd && !atStart) {
        unread = fromVerb(c, r) + " (Local couldn't tell which shot it goes " + (after ? "after" : "before") + ")";
    } else if (beforeEnd && !atEnd) {
        // "Before the end": before the last shot, where the edit's ending begins.
        a.place = AskPlace{AskPlace::Kind::before, 0, {shots.back().id}, "before the last shot, " + name(shots.size() - 1)};
    } else if (atEnd) {
        a.place = AskPlace{AskPlace::Kind::end, 0, {}, "at the end"};
    } else if (atStart) {
        a.place = AskPlace{AskPlace::Kind::start, 0, {}, "at the start"};
    } else {
        unread = fromVerb(c, r) + " (where should the pause go?)";
    }
    c.use(0, c.w.size());
    if (!unread.empty()) {
        r.out.unread.push_back(unread);
        r.previousUnread = true;
        return true;
    }
    r.out.asks.push_back(std::move(a));
    return true;
}

// "Add a break in the song after the city", "a 2 second pause in the music before the photo",
// "pause the music after the beach for a moment", "a gap in the track during the talk": the
// music stops there and plays on after, from where the song had got to; never a song laid or
// moved, nor a shot touched. Under a shot ("during", "over", "under", "for" it) the break is
// that shot's length; at a cut ("after", "before", "between") it is the seconds said, else a
// beat. With no place, where is asked back.
//
// A break taken away, complained of or said as it is ("remove the gap in the music after the
// city", "there's a silence in the song", "the music cuts out for a bit in the middle, fix it",
// "make the music play without a break") is closed: the song plays on across it (the music
// handler's close), the place said telling which break; never the music taken out, a song laid
// or a shot touched.
// A music ask of the song the clause names first, when it names one.
MusicAsk musicOf(MusicAsk::Op op, const Objects& o) {
    MusicAsk m;
    m.op = op;
    if (!o.songs.empty()) {
        m.song = o.songs.front();
        m.songWords = o.words;
    }
    return m;
}

bool musicBreak(Clause& c, Reading& r, const Objects& o, bool closingOnly = false) {
    const auto isMusicWord = [](const std::string& w) {
        return oneOf(w, {"music", "song", "track", "tune", "soundtrack", "songs", "tunes"});
    };
    const auto musicWordNear = [&](std::size_t i) {
        for (std::size_t j = i + 1; j < c.w.size() && j <= i + 4; ++j)
            if (isMusicWord(c.w[j])) return true;
        return i > 0 && isMusicWord(c.w[i - 1]);
    };
    // "There's a gap in the music, close it": the clause after it that only asks for it mended is
    // that close, read once.
    if (!r.out.asks.empty() && r.out.asks.back().what == Ask::What::music && r.out.asks.back().music &&
        r.out.asks.back().music->op == MusicAsk::Op::close && c.w.size() <= 7) {
        bool only = true, mend = false;
        for (std::size_t i = 0; i < c.w.size() && only; ++i) {
            if (c.usedAt(i)) continue;
            mend = mend || oneOf(c.w[i], {"close", "fix", "mend", "fill", "sort", "remove", "smooth", "bridge", "join",
                                          "keep", "continue", "lose", "delete"});
            only = oneOf(c.w[i], {"close", "fix", "mend", "fill", "sort", "remove", "smooth", "bridge", "join", "keep",
                                  "continue", "lose", "delete", "get", "rid", "of", "it", "that", "this", "them",
                                  "those", "up", "in", "out", "over", "going", "please", "pls", "can", "could",
                                  "would", "you", "just", "and", "so", "the", "gap", "break", "silence", "hole",
                                  "gaps", "breaks", "one", "too"});
        }
        if (only && mend) {
            c.use(0, c.w.size());
            return true;
        }
    }
    std::optional<std::size_t> noun;
    for (std::size_t i = 0; i < c.w.size() && !noun; ++i) {
        const std::string& w = c.w[i];
        if (c.usedAt(i) || token(w)) continue;
        const bool said = i > 0 && oneOf(c.w[i - 1], {"a", "an", "some", "short", "little", "brief", "quick", "long",
                                                       "longer", "tiny", "small", "second", "seconds", "s", "sec",
                                                       "secs", "of", "dramatic", "1", "2", "3"});
        // "The gap in the music", "that silence in the song", "the music gap", "any breaks in the
        // track": a break the music has, told by the music word next to it.
        const bool there = i > 0 &&
                           oneOf(c.w[i - 1], {"the", "this", "that", "these", "those", "any", "all", "weird", "odd",
                                              "awkward", "annoying", "big", "sudden", "music", "song", "track"}) &&
                           musicWordNear(i);
        // The noun ("a break in the song") or the verb said of the music ("pause the music").
        const bool verb = oneOf(w, {"pause", "break", "interrupt"}) && i + 1 < c.w.size() &&
                          (oneOf(c.w[i + 1], {"the", "my", "our"}) && i + 2 < c.w.size() &&
                           isMusicWord(c.w[i + 2]));
        if ((oneOf(w, {"break", "pause", "gap", "rest", "breather", "silence", "dropout", "drop-out", "hole"}) &&
             (said || there)) ||
            (oneOf(w, {"breaks", "pauses", "gaps", "silences", "dropouts", "holes"}) && there) || verb)
            noun = i;
    }
    const bool musicSaid =
        o.music || !o.songs.empty() || has(c, {"music", "song", "track", "tune", "soundtrack", "tunes"}, true);
    // Said without the noun: the music stopping and coming back ("the music cuts out for a bit
    // in the middle", "the song drops out after the kites and comes back"), or asked to play on
    // unbroken ("keep the music going without stopping", "make the song continuous").
    bool stopping = false;
    if (!noun && musicSaid) {
        const bool stops = has(c, {"stops", "stop", "stopping", "cuts out", "cut out", "drops out", "drop out",
                                   "goes silent", "goes quiet", "dies", "disappears", "vanishes", "cuts off"},
                               true);
        const bool comesBack = has(c, {"for a bit", "for a moment", "for a second", "for a few seconds", "for a while",
                                       "in the middle", "comes back", "come back", "starts again", "start again",
                                       "comes in again", "picks up again", "then again", "halfway", "half way"},
                                   true);
        const bool unbroken = has(c, {"continuous", "continuously", "nonstop", "non-stop", "seamless", "seamlessly",
                                      "without stopping", "unbroken", "uninterrupted", "without interruption"},
                                  true);
        // "The song cuts out after the kites, keep it going": a stop said at a place is a break
        // there only where the music does stop and come back; else it is where the song ends.
        const bool atPlace = stops && has(c, {"after", "before", "between", "during"}, true) &&
                             (!MusicBed::breaks(r.context.project).empty() ||
                              has(c, {"keep it going", "keep going", "keep it playing", "keep playing", "carry on",
                                      "play on", "continue"},
                                  true));
        stopping = (stops && comesBack) || unbroken || atPlace;
        if (!stopping) return false;
    }
    if (!noun && !stopping) return false;
    if (!musicSaid) return false;
    // A break in what is said is the talking's; one on a title is the title's.
    if (has(c, {"speech", "speaking", "voice", "talk", "talking", "title", "text", "saying"}, true)) return false;
    const Project& p = r.context.project;
    const std::vector<Clip> shots = orderedClips(p);
    // A break taken away, complained of or said as it is: closed, where the place said tells.
    if (stopping ||
        has(c, {"remove", "delete", "close", "get rid", "lose", "without", "no", "fewer", "less", "fill", "there's",
                "theres", "there is", "is there", "there are", "has", "it's", "is", "keeps", "weird", "odd", "fix",
                "mend", "join", "bridge", "close up", "fill in", "keep", "carry on", "continue", "don't want",
                "do not want", "dont want", "hate", "annoying", "awkward", "shouldn't", "should not", "unwanted",
                "out of the music", "out of the song", "out of the track", "there's", "there was", "get rid of",
                "sort out", "smooth", "take out", "cut out"},
            true)) {
        Ask a = make(Ask::What::music, c, r);
        a.target = musicTarget(o);
        const std::vector<std::size_t> told = shots.empty() ? std::vector<std::size_t>{} : shotsToldAt(c, r, o, shots);
        if (!told.empty()) {
            const Clip& k = shots[told.front()];
            if (find(c, {"before", "ahead of"}, 0, true) && !find(c, {"after", "following"}, 0, true))
                a.target.span = std::pair(k.start, k.start);
            else if (find(c, {"after", "following", "between"}, 0, true))
                a.target.span = std::pair(k.end(), k.end());
            else
                a.target.span = std::pair(k.start, k.end());
        }
        if (noun && oneOf(c.w[*noun], {"breaks", "pauses", "gaps", "silences", "dropouts", "holes"})) a.value = "all";
        if (has(c, {"every", "all the gaps", "all the breaks", "all of them"}, true)) a.value = "all";
        a.music = musicOf(MusicAsk::Op::close, o);
        c.use(0, c.w.size());
        r.out.asks.push_back(std::move(a));
        r.previousMusic = true;
        return true;
    }
    if (closingOnly || shots.empty()) return false;
    std::optional<double> seconds;
    for (std::size_t i = 0; i < c.w.size() && !seconds; ++i)
        if (const auto n = numberAt(c.w, i); n && n->end < c.w.size() && unitSeconds(c.w[n->end]))
            seconds = n->value * *unitSeconds(c.w[n->end]);
    if (!seconds) seconds = has(c, {"long", "longer"}, true) ? 2.0 : 1.0;
    const std::vector<std::size_t> told = shotsToldAt(c, r, o, shots);
    const auto under = find(c, {"during", "over", "under", "for", "throughout", "across", "while", "on"}, 0, true);
    const auto after = find(c, {"after", "following"}, 0, true);
    const auto before = find(c, {"before", "ahead of"}, 0, true);
    const auto between = find(c, {"between", "in between"}, 0, true);
    std::optional<std::pair<double, double>> span;
    std::vector<Uuid> clips;
    std::string unread;
    const auto ask = fromVerb(c, r);
    if (told.empty()) {
        unread = ask + " (where should the music break?)";
    } else if (between) {
        const std::size_t one = told.front(), two = told.size() > 1 ? told[1] : told.front();
        if (told.size() < 2 || std::max(one, two) != std::min(one, two) + 1)
            unread = ask + " (which two shots that meet is it between?)";
        else
            span = std::pair(shots[std::min(one, two)].end(), shots[std::min(one, two)].end() + *seconds);
    } else if (told.size() > 1 && (after || before)) {
        unread = ask + " (after which shot?)";
    } else if (after || before) {
        const Clip& k = shots[told.front()];
        const bool isBefore = before && (!after || before->begin < after->begin);
        span = isBefore ? std::pair(std::max(0.0, k.start - *seconds), k.start) : std::pair(k.end(), k.end() + *seconds);
    } else if (under) {
        for (const std::size_t k : told) {
            span = span ? std::pair(std::min(span->first, shots[k].start), std::max(span->second, shots[k].end()))
                        : std::pair(shots[k].start, shots[k].end());
            clips.push_back(shots[k].id);
        }
    } else {
        unread = ask + " (where should the music break?)";
    }
    c.use(0, c.w.size());
    if (!unread.empty()) {
        r.out.unread.push_back(unread);
        r.previousUnread = true;
        return true;
    }
    Ask a = make(Ask::What::music, c, r);
    a.target = musicTarget(o);
    a.target.span = span;
    a.target.clips = clips;
    a.music = musicOf(MusicAsk::Op::remove, o);
    r.out.asks.push_back(std::move(a));
    r.previousMusic = true;
    return true;
}

bool order(Clause& c, Reading& r, const Objects& o, const std::string& verb) {
    // "Reverse the order of the clips", "put the shots in reverse order": every shot, the other way round.
    if (o.named.empty() && o.songs.empty() && !o.music)
        if (const auto h = find(c, {"reverse order", "reversed order", "opposite order", "backwards order",
                                    "order reversed", "order backwards", "reverse the order", "flip the order",
                                    "invert the order", "turn the order around", "swap the order", "reverse the sequence",
                                    "flip the sequence", "invert the sequence", "sequence reversed",
                                    "reverse the clips", "reverse the shots", "reverse all the clips",
                                    "reverse all the shots", "reverse the scenes", "reverse the clip order",
                                    "reverse the shot order", "clips in reverse", "shots in reverse"})) {
            Ask a = make(Ask::What::order, c, r);
            a.value = "reverse";
            c.use(h->begin, h->end);
            useAll(c, {"of the clips", "of the shots", "of the scenes", "of everything", "of them", "of it",
                       "the clips", "the shots", "the scenes", "clips", "shots", "everything", "all"});
            useWord(c, {"put", "play", "make", "have", "set", "in", "into", "the", "so", "they", "are", "go", "run"});
            useLittle(c);
            r.out.asks.push_back(std::move(a));
            return true;
        }
    if (o.named.empty() || !o.songs.empty()) return false;
    // "Put some celtic music behind the towpath and the duck": a song said to go behind or
    // after shots is where the song plays, never a move of the shots.
    // "Put something calm behind the chalk bag and the cave room": so is a song said by what
    // it is like.
    {
        std::size_t shot = 0;
        while (shot < c.w.size() && !(token(c.w[shot]) && token(c.w[shot])->kind != Token::Kind::text)) ++shot;
        if (songDescribedBefore(c, shot, r.context.project)) return false;
    }
    // "Reverse the order of the duck, the towpath and the rope knot", "put the beach and the
    // city in the opposite order": those shots the other way round, the rest where they are.
    if (o.named.size() >= 2 && !o.music)
        if (const auto h = find(c, {"reverse order", "reversed order", "opposite order", "backwards order",
                                    "reverse the order", "flip the order", "invert the order", "turn the order around",
                                    "reverse the sequence", "flip the sequence", "invert the sequence"})) {
            Ask a = make(Ask::What::order, c, r);
            a.value = "reverse";
            a.target = pictureTarget(o, r);
            a.target.named = o.named;
            c.use(h->begin, h->end);
            for (std::size_t i = 0; i < c.w.size(); ++i)
                if (token(c.w[i])) c.use(i, i + 1);
            useWord(c, {"put", "play", "make", "have", "set", "in", "into", "the", "of", "and", "so", "they", "are",
                        "go", "run", "clips", "shots", "clip", "shot"});
            useLittle(c);
            r.out.asks.push_back(std::move(a));
            return true;
        }
    const Project& p = r.context.project;
    if (oneOf(verb, {"add", "insert", "include", "append", "stick", "throw", "bring"})) return false;
    if (shownAgain(c, o, p, verb)) return false;
    // Moving is what a verb of placing or swapping asks, wherever it stands
    // ("@city should come after the talk"); a file not in the edit is added
    // there instead ("use the sunset as the last shot").
    // "I want the girl after the poster", "I'd like the ropes first": a shot wished somewhere,
    // said with nothing but the shots and the place, is where it is to be.
    // "I like the girl after the poster" says it is liked, no wish: "like" wishes after "would".
    const bool wishWord = has(c, {"want", "wanted", "need", "prefer", "i'd like", "id like", "we'd like",
                                  "would like", "would prefer", "i'd prefer", "wanna"}, true);
    const bool wished = verb.empty() && wishWord && [&] {
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            if (token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) continue;
            if (!oneOf(c.w[i], {"i", "i'd", "id", "we", "we'd", "want", "wanted", "would", "like", "need", "prefer",
                                "to", "have", "see", "the", "a", "right", "just", "directly", "straight", "shot",
                                "clip", "shots", "clips", "please", "after", "before", "first", "last", "in", "front",
                                "of", "at", "end", "start", "beginning", "very", "and", "qfandqf", "come", "go",
                                "be", "moved", "placed", "put", "it", "instead", "really", "do", "now", "actually"}))
                return false;
        }
        return true;
    }();
    const bool placing = wished ||
                         has(c, {"come", "comes", "go", "goes", "sit", "sits", "appear", "appears", "be", "play",
                                 "plays", "show", "shows", "kick off with", "lead with", "lead off with",
                                 "wrap up with", "wrap it up with", "round off with"}, true);
    // "The two harbour shots should be next to each other", "keep the beach and the city
    // together": the shots named play one after the other, from where the first of them is.
    // Said with no verb of placing ("make the beach and the city flow together") it moves nothing.
    std::optional<Hit> together;
    if (o.named.size() >= 2 && (placing || oneOf(verb, {"move", "put", "place", "have", "keep", "group", "set"})) &&
        !has(c, {"flow", "blend", "cut", "fade", "dissolve", "transition", "mix", "merge", "join", "combine"}, true))
        together = find(c, {"next to each other", "next to one another", "beside each other", "beside one another",
                            "side by side", "back to back", "one after the other", "one after another", "together",
                            "in a row", "adjacent", "after each other", "after one another"});
    if (!together && !placing &&
        !oneOf(verb, {"move", "put", "place", "swap", "switch", "reorder", "have", "make", "shift", "exchange", "trade",
                      "flip", "open", "start", "end", "close", "finish", "begin", "use", "let", "set"}))
        return false;
    if (!inEdit(o.named.front(), p) && oneOf(verb, {"put", "place", "use", "have", "set", "let"})) return false;
    std::optional<std::string> kind;
    std::optional<Hit> hit;
    // "Move the kite and the dog to the end together": where they go is said, and together says only
    // that both go there.
    if (together) {
        static const std::initializer_list<std::string_view> placed{
            "to the end", "at the end", "to the start", "at the start", "to the beginning", "at the beginning",
            "to the front", "first", "last", "before", "after", "between"};
        auto other = find(c, placed);
        if (other && other->begin >= together->begin && other->begin < together->end)
            other = find(c, placed, together->end);
        if (other) together.reset();
    }
    if (o.named.size() >= 2) {
        if (together)
            kind = "together", hit = together;
        else if ((hit = find(c, {"swap", "switch", "trade places", "flip", "exchange", "switch around", "swap around"})))
            kind = "swap";
        else if ((hit = find(c, {"in front of", "infront of", "before", "ahead of", "earlier than", "precede*"})))
            kind = "before";
        else if ((hit = find(c, {"after", "behind", "following", "later than", "follow*"})))
            kind = "after";
        // "Put the photo between the beach and the city": right after the first of the two.
        else if ((hit = find(c, {"between", "in between", "in the middle of"})))
            kind = "between";
        // "Put the beach next to the city", "the sunset should sit beside the lake": right before
        // the other shot when it plays before it now, else right after it.
        else if ((hit = find(c, {"next to", "beside", "alongside", "adjacent to", "side by side with", "right by",
                                 "up against", "up next to"})))
            kind = "next";
    }
    if (!kind) {
        static const std::initializer_list<std::string_view> toStart{"to the start", "to the beginning", "to the front", "at the start", "at the beginning",
                            "open on", "open with", "start with", "start on", "begin with", "first shot", "go first",
                            "come first", "opening shot", "open the video with", "first clip", "opening clip",
                            "first scene", "opening scene", "begin on", "start off with", "start off on",
                            "kick off with", "lead with", "lead off with", "start the video with",
                            "start the video on", "start the edit with", "start the edit on", "start the film with",
                            "start it with", "start it on", "begin the video with", "begin the video on",
                            "begin it with", "open it with", "open it on", "open the edit with", "open the video on",
                            "open the film with"};
        static const std::initializer_list<std::string_view> toEnd{"to the end", "at the end", "end on", "end with", "close on", "close with",
                                 "last shot", "go last", "come last", "closing shot", "finish with", "finish on",
                                 "last clip", "final shot", "final clip", "closing clip", "last scene", "final scene",
                                 "closing scene", "end the video with", "end the video on", "end the edit with",
                                 "end the edit on", "end the film with", "end it with", "end it on",
                                 "finish the video with", "finish the video on", "finish it with", "finish it on",
                                 "finish off with", "finish off on", "close the video with", "close the video on",
                                 "close it with", "close it on", "wrap up with", "wrap it up with", "round off with"};
        if ((hit = find(c, toStart)))
            kind = "start";
        else if ((hit = find(c, toEnd)))
            kind = "end";
        // "Put the last shot first", "move the opening clip to the end": words that name the one
        // shot moved by its place, said after the verb, are what moves, not where it goes.
        if (kind && hit && hit->end - hit->begin == 2 && hit->begin > 0 && o.named.size() == 1 &&
            oneOf(c.w[hit->begin - 1], {"the", "this", "that", "my", "our"}) &&
            oneOf(c.w[hit->begin + 1], {"shot", "clip", "scene"})) {
            const std::vector<Clip> shots = orderedClips(p);
            const bool front = oneOf(c.w[hit->begin], {"first", "opening"});
            const std::size_t verbAt =
                static_cast<std::size_t>(std::find(c.w.begin(), c.w.end(), verb) - c.w.begin());
            if (!shots.empty() && (front ? shots.front() : shots.back()).id == o.named.front() &&
                verbAt < hit->begin && hit->begin <= verbAt + 2) {
                const std::size_t after = hit->end;
                const bool wasStart = *kind == "start";
                kind.reset();
                hit = find(c, wasStart ? toEnd : toStart, after);
                if (hit) kind = wasStart ? "end" : "start";
            }
        }
    }
    // "The banner should be the last thing people see", "I want the teen to be the first thing
    // you see", "the first image anyone sees": what is seen first or last is the shot at that end.
    for (std::size_t i = 0; i + 2 < c.w.size() && !kind; ++i) {
        if (!oneOf(c.w[i], {"first", "last", "final", "very"}) ||
            !oneOf(c.w[i + 1], {"thing", "things", "image", "picture", "sight", "view", "frame", "frames"}))
            continue;
        for (std::size_t k = i + 2; k < std::min(c.w.size(), i + 5); ++k)
            if (oneOf(c.w[k], {"see", "sees", "seen", "saw", "watch", "watches", "view", "views", "notice", "notices",
                               "shown", "show", "shows", "screen"})) {
                kind = c.w[i] == "first" ? "start" : "end";
                hit = Hit{i, k + 1};
                break;
            }
    }
    // "Take out the start line and finish on the trophy photo", "open with the drone shot": a
    // picture of the library the edit doesn't hold, said to open or close it, is put in there.
    if (kind && (*kind == "start" || *kind == "end") && hit && !o.pictures.empty() &&
        std::none_of(o.pictures.begin(), o.pictures.end(), [&](const Uuid& id) { return inEdit(id, p); }) &&
        std::all_of(o.pictures.begin(), o.pictures.end(), [&](const Uuid& id) {
            const auto a = p.asset(id);
            return a && a->kind != MediaKind::audio;
        }) &&
        std::any_of(p.clips.begin(), p.clips.end(), isPicture)) {
        Ask a = make(Ask::What::add, c, r);
        a.count = 1;
        a.place = *kind == "start" ? AskPlace{AskPlace::Kind::start, 0, {}, "at the start"}
                                   : AskPlace{AskPlace::Kind::end, 0, {}, "at the end"};
        a.target.kind = AskTarget::Kind::files;
        a.target.files = o.pictures;
        a.target.words = o.words;
        c.use(0, c.w.size());
        r.out.asks.push_back(std::move(a));
        return true;
    }
    // "Make the opening shot warmer": the words that name the shot by its
    // place ask no move.
    if (kind && hit && o.named.size() == 1 && hit->end - hit->begin == 2 &&
        oneOf(c.w[hit->begin + 1], {"shot", "clip"})) {
        const std::vector<Clip> shots = orderedClips(p);
        const bool atStart = *kind == "start";
        if (!shots.empty() && (atStart ? shots.front() : shots.back()).id == o.named.front()) return false;
    }
    if (!kind && (placing || oneOf(verb, {"put", "move", "place", "have", "make"}))) {
        // "Put @city first", "move @photo last", "the poster goes last", "I want the ropes first".
        std::size_t last = c.w.size();
        while (last > 0 && oneOf(c.w[last - 1], {"please", "instead", "now"})) --last;
        if (last > 0 && oneOf(c.w[last - 1], {"first", "last"})) {
            kind = c.w[last - 1] == "first" ? "start" : "end";
            hit = Hit{last - 1, last};
        }
        // "…and the logo second", "put the beach third", "make the city the second shot": right
        // after the shot that comes one before that place once the moves asked before it are made.
        std::optional<int> nth;
        std::size_t at = last;
        if (last > 0 && oneOf(c.w[last - 1], {"second", "third", "fourth", "fifth", "2nd", "3rd", "4th", "5th"}))
            at = last - 1;
        else if (last > 1 && oneOf(c.w[last - 1], {"shot", "clip", "one", "scene"}) &&
                 oneOf(c.w[last - 2], {"second", "third", "fourth", "fifth", "2nd", "3rd", "4th", "5th"}))
            at = last - 2;
        // "Shorter by a second", "for a split second", "one second": a time, no place.
        if (at < last && at > 0 &&
            (oneOf(c.w[at - 1], {"a", "an", "one", "split", "per", "half", "by", "for", "another", "each", "every",
                                 "of", "in", "within", "after", "before"}) ||
             decimal(c.w[at - 1])))
            at = last;
        if (at < last) {
            static const std::map<std::string, int> places{{"second", 2}, {"third", 3}, {"fourth", 4}, {"fifth", 5},
                                                           {"2nd", 2},    {"3rd", 3},   {"4th", 4},    {"5th", 5}};
            nth = places.at(c.w[at]);
        }
        // "Move the girl to the middle", "put the beach halfway through": right after the shot
        // whose end, the others played in their order, lies nearest the middle of them.
        const auto middle = find(c, {"to the middle", "in the middle", "into the middle", "the middle", "halfway",
                                     "half way", "midway", "mid way", "halfway through"});
        if (!nth && middle && o.named.size() == 1 &&
            (middle->end >= c.w.size() || c.w[middle->end] != "of" ||
             (middle->end + 1 < c.w.size() &&
              oneOf(c.w[middle->end + 1], {"it", "everything", "video", "edit", "film", "movie", "whole", "the"}) &&
              (c.w[middle->end + 1] != "the" ||
               (middle->end + 2 < c.w.size() && oneOf(c.w[middle->end + 2], {"video", "edit", "film", "movie", "whole", "timeline"})))))) {
            std::vector<std::pair<Uuid, double>> others;
            for (const Clip& k : orderedClips(p)) {
                const Uuid id = k.assetID.value_or(k.id);
                if (id == o.named.front()) continue;
                if (!others.empty() && others.back().first == id) others.back().second += k.duration;
                else others.emplace_back(id, k.duration);
            }
            double total = 0;
            for (const auto& [id, length] : others) total += length;
            std::optional<std::size_t> best;
            double end = 0, nearest = 0;
            for (std::size_t i = 0; i + 1 < others.size(); ++i) {
                end += others[i].second;
                if (!best || std::abs(end - total / 2) < nearest) {
                    best = i;
                    nearest = std::abs(end - total / 2);
                }
            }
            if (best && inEdit(o.named.front(), p)) {
                Ask a = make(Ask::What::order, c, r);
                a.value = "after";
                a.target = pictureTarget(o, r);
                a.target.named = {o.named.front(), others[*best].first};
                c.use(middle->begin, middle->end);
                if (middle->end + 1 < c.w.size() && c.w[middle->end] == "of") c.use(middle->end, c.w.size());
                for (std::size_t i = 0; i < c.w.size(); ++i)
                    if (token(c.w[i])) c.use(i, i + 1);
                useWord(c, {"move", "put", "place", "have", "make", "the", "and", "be", "go", "come", "should",
                            "in", "to", "into", "place", "position", "spot", "somewhere", "around"});
                useLittle(c);
                r.out.asks.push_back(std::move(a));
                return true;
            }
        }
        if (nth && o.named.size() >= 1) {
            std::vector<Uuid> shots;
            for (const Clip& k : orderedClips(p))
                if (std::find(shots.begin(), shots.end(), k.assetID.value_or(k.id)) == shots.end())
                    shots.push_back(k.assetID.value_or(k.id));
            // The moves to an end asked before this one in the request.
            for (const Ask& before : r.out.asks) {
                if (before.what != Ask::What::order || (before.value != "start" && before.value != "end")) continue;
                for (const Uuid& id : before.target.named) {
                    const auto it = std::find(shots.begin(), shots.end(), id);
                    if (it == shots.end()) continue;
                    shots.erase(it);
                    if (before.value == "start") shots.insert(shots.begin(), id);
                    else shots.push_back(id);
                }
            }
            const Uuid moved = o.named.front();
            std::erase(shots, moved);
            if (*nth - 2 < int(shots.size())) {
                Ask a = make(Ask::What::order, c, r);
                a.value = "after";
                a.target = pictureTarget(o, r);
                a.target.named = {moved, shots[std::size_t(*nth - 2)]};
                c.use(at, last);
                for (std::size_t i = 0; i < c.w.size(); ++i)
                    if (token(c.w[i])) c.use(i, i + 1);
                useWord(c, {"move", "put", "place", "have", "make", "the", "and", "be", "go", "come", "should",
                            "in", "place", "position", "spot"});
                useLittle(c);
                r.out.asks.push_back(std::move(a));
                return true;
            }
        }
    }
    if (!kind) return false;
    // "Put some sparkles between the talk and the photo": what goes between two shots is no shot
    // of the edit, so none is moved.
    if (*kind == "between" && hit) {
        bool shotBefore = false;
        for (std::size_t k = 0; k < hit->begin && !shotBefore; ++k)
            if (const auto t = token(c.w[k])) shotBefore = t->kind != Token::Kind::text;
        if (!shotBefore) return false;
    }
    // "Have the song begin with the talk", "the music should start on the city": what begins or
    // ends there is the song, no shot moved.
    if (hit && (*kind == "start" || *kind == "end"))
        for (std::size_t k = hit->begin > 4 ? hit->begin - 4 : 0; k < hit->begin; ++k)
            if (oneOf(c.w[k], {"music", "song", "songs", "tune", "soundtrack", "track", "music's", "song's"})) return false;
    // "Make the kid wave at the end", "have the guide thank everyone at the start": with a verb
    // that has something do a thing, the place says where that thing happens, which is what
    // is asked; it is a move only when what is had is to come, go or be there ("make the
    // museum guide go first", "have the tram come last", "make the photo the last shot").
    if (oneOf(verb, {"make", "have", "let", "get"}) && !placing && hit && oneOf(c.w[hit->begin], {"at", "to", "in"}))
        return false;
    Ask a = make(Ask::What::order, c, r);
    a.value = *kind == "between" ? "after" : *kind;
    a.target = pictureTarget(o, r);
    a.target.named = o.named;
    // Where each shot named first plays now, for shots put side by side.
    const auto startOf = [&](const Uuid& id) -> std::optional<double> {
        std::optional<double> at;
        for (const Clip& k : orderedClips(p))
            if ((k.id == id || k.assetID == id) && (!at || k.start < *at)) at = k.start;
        return at;
    };
    if (*kind == "together") {
        // The first of them where it is; the others right after it, in the order they play.
        std::vector<Uuid> shots;
        for (const Uuid& id : o.named)
            if (startOf(id) && std::find(shots.begin(), shots.end(), id) == shots.end()) shots.push_back(id);
        if (shots.size() < 2) return false;
        std::stable_sort(shots.begin(), shots.end(), [&](const Uuid& x, const Uuid& y) { return *startOf(x) < *startOf(y); });
        a.value = "after";
        a.target.named.assign(shots.begin() + 1, shots.end());
        a.target.named.push_back(shots.front());
        a.count = shots.size() > 2 ? int(shots.size() - 1) : 0;
        hit.reset();
        useAll(c, {"next to each other", "next to one another", "beside each other", "beside one another",
                   "side by side", "back to back", "one after the other", "one after another", "together", "in a row",
                   "adjacent", "both", "two", "all"});
    }
    if (hit) {
        // The shots named before the words of the place are the ones moved, those after them
        // where they go: "move the ridge and the forest after the podium" moves two shots,
        // "put the photo between the beach and the city" goes after the first of the two.
        // Shots the place's own words name ("make the city the opening shot") stay where they are.
        const auto namedIn = [&](std::size_t from, std::size_t to) {
            Clause part = c;
            part.w.assign(c.w.begin() + std::ptrdiff_t(from), c.w.begin() + std::ptrdiff_t(to));
            part.used.assign(part.w.size(), false);
            return objectsOf(part, r).named;
        };
        const auto among = [](const std::vector<Uuid>& list, const Uuid& id) {
            return std::find(list.begin(), list.end(), id) != list.end();
        };
        if (*kind == "start" || *kind == "end") {
            const std::vector<Uuid> place = namedIn(hit->begin, hit->end);
            std::vector<Uuid> moved;
            for (const Uuid& id : o.named)
                if (!among(place, id) && !among(moved, id)) moved.push_back(id);
            if (!moved.empty()) a.target.named = moved;
        } else if (*kind != "swap") {
            const std::vector<Uuid> head = namedIn(0, hit->begin);
            std::vector<Uuid> tail = namedIn(hit->end, c.w.size());
            if (*kind == "between" && tail.size() > 1) tail.resize(1);
            std::vector<Uuid> moved;
            for (const Uuid& id : o.named)
                if (among(head, id) && !among(tail, id) && !among(moved, id)) moved.push_back(id);
            if (!moved.empty() && !tail.empty()) {
                a.target.named = moved;
                a.target.named.insert(a.target.named.end(), tail.begin(), tail.end());
                if (moved.size() > 1 || tail.size() > 1) a.count = int(moved.size());
            } else if (*kind == "between") {
                a.target.named.resize(2);
            }
            if (*kind == "next" && !a.target.named.empty()) {
                const auto moved = startOf(a.target.named.front()), beside = startOf(a.target.named.back());
                a.value = moved && beside && *moved < *beside ? "before" : "after";
            }
        }
    }
    useHit(c, hit);
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (token(c.w[i])) c.use(i, i + 1);
    useWord(c, {"swap", "switch", "move", "put", "place", "have", "make", "reorder", "and", "with", "shot", "shots",
                "clip", "clips", "around", "places", "the", "order", "of", "should", "come", "comes", "go", "goes",
                "sit", "sits", "appear", "appears", "be", "right", "just", "straight", "directly", "one"});
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- adding clips ---------------------------------------------------------------------------

const std::initializer_list<std::string_view> kAddVerbs{"add",  "put",  "append", "insert", "stick", "throw in",
                                                         "include", "bring in", "drop in", "throw", "tack on"};
const std::initializer_list<std::string_view> kClipNouns{"clip", "shot", "video", "photo", "picture", "image",
                                                          "footage", "still", "scene", "take"};

std::vector<Clip> orderedClips(const Project& p) {
    std::vector<Clip> first, all;
    for (const auto& c : p.clips) {
        if (!isPicture(c)) continue;
        all.push_back(c);
        if (!p.videoTracks.empty() && c.trackID == p.videoTracks.front().id) first.push_back(c);
    }
    auto& out = first.empty() ? all : first;
    std::stable_sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

int clipCount(const Clause& c) {
    static const std::map<std::string, int, std::less<>> numbers{
        {"one", 1},  {"a", 1},     {"an", 1},   {"another", 1}, {"two", 2},   {"couple", 2}, {"three", 3}, {"few", 3},
        {"four", 4}, {"five", 5},  {"six", 6},  {"seven", 7},   {"eight", 8}, {"nine", 9},   {"ten", 10}};
    static const std::set<std::string, std::less<>> nouns{"clip",  "clips",  "shot",   "shots", "video",
                                                           "videos", "photo", "photos", "more"};
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        bool qualifies = false;
        for (std::size_t j = i + 1; j < c.w.size() && j <= i + 3; ++j) qualifies = qualifies || nouns.contains(c.w[j]);
        if (!qualifies) continue;
        // "A 2 s sunset shot": seconds are how long it plays, not how many.
        if (i + 1 < c.w.size() && unitSeconds(c.w[i + 1])) continue;
        if (const auto d = decimal(c.w[i]); d && *d == std::floor(*d)) return std::clamp(static_cast<int>(*d), 1, 20);
        if (const auto it = numbers.find(c.w[i]); it != numbers.end()) return it->second;
    }
    return 1;
}

// Where the new clips go, as the request names the place.
AskPlace addPlace(Clause& c, const Reading& r, const Objects& o, std::vector<Uuid>& footage) {
    const Project& p = r.context.project;
    const bool before = has(c, {"before", "in front of", "ahead of", "just before"}, true);
    auto around = [&](std::vector<Uuid> clips, const std::string& name) {
        return AskPlace{before ? AskPlace::Kind::before : AskPlace::Kind::after, 0, std::move(clips),
                        (before ? "before " : "after ") + name};
    };
    const auto placeWordBefore = [&](std::size_t i) {
        for (std::size_t k = i > 3 ? i - 3 : 0; k < i; ++k)
            if (oneOf(c.w[k], {"after", "before", "front", "ahead", "following", "behind", "middle", "halfway",
                               "midway"}))
                return true;
        return false;
    };
    // "In the middle of the comb", "halfway through the beach": inside that shot, at its middle.
    const auto insideWordBefore = [&](std::size_t i) {
        for (std::size_t k = i > 4 ? i - 4 : 0; k < i; ++k)
            if (oneOf(c.w[k], {"middle", "halfway", "midway"})) return true;
        return false;
    };
    const auto inside = [&](const Uuid& id, const std::string& name) -> std::optional<AskPlace> {
        for (const Clip& k : orderedClips(p))
            if (k.assetID == id)
                return AskPlace{AskPlace::Kind::time, k.start + k.duration / 2, {}, "in the middle of " + name};
        return std::nullopt;
    };
    std::optional<AskPlace> place;
    // "Between the crowd and the interview": two shots of the edit said after "between" are
    // where it goes, right after the first of them in the edit, and neither is put in.
    std::vector<std::size_t> betweenWords;
    for (std::size_t b = 0; b < c.w.size() && !place; ++b) {
        if (c.w[b] != "between") continue;
        std::vector<std::pair<std::size_t, Uuid>> sides;
        for (std::size_t i = b + 1; i < c.w.size() && sides.size() < 2; ++i) {
            const auto t = token(c.w[i]);
            std::optional<Uuid> id;
            if (t && t->kind == Token::Kind::file) id = r.files[t->index];
            else if (t && t->kind == Token::Kind::mention && r.mentions[t->index].mention.kind == MagicMention::Kind::media)
                id = r.mentions[t->index].mention.id;
            if (id) {
                const auto a = p.asset(*id);
                if (!a || a->kind == MediaKind::audio || !inEdit(*id, p)) break;
                sides.emplace_back(i, *id);
                continue;
            }
            if (!oneOf(c.w[i], {"the", "a", "an", "qfandqf", "and", "this", "that", "clip", "clips", "shot", "shots",
                                "video", "photo", "one", "of"}))
                break;
        }
        if (sides.size() != 2 || sides[0].second == sides[1].second) continue;
        const auto firstUse = [&](const Uuid& id) {
            std::optional<Clip> out;
            for (const Clip& k : p.clips)
                if (isPicture(k) && k.assetID == id && (!out || k.start < out->start)) out = k;
            return out;
        };
        const auto one = firstUse(sides[0].second), other = firstUse(sides[1].second);
        if (!one || !other) continue;
        const Clip& earlier = one->start <= other->start ? *one : *other;
        const Clip& later = one->start <= other->start ? *other : *one;
        // The last use of the earlier shot that still comes before the later one.
        Clip after = earlier;
        for (const Clip& k : p.clips)
            if (isPicture(k) && k.assetID == earlier.assetID && k.start > after.start && k.start < later.start) after = k;
        const auto nameOf = [&](const Uuid& id) {
            const auto a = p.asset(id);
            return a ? a->name : std::string();
        };
        place = AskPlace{AskPlace::Kind::after, 0, {after.id},
                         "between " + nameOf(sides[0].second) + " and " + nameOf(sides[1].second)};
        betweenWords = {b, sides[0].first, sides[1].first};
    }
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (std::find(betweenWords.begin(), betweenWords.end(), i) != betweenWords.end()) continue;
        const auto t = token(c.w[i]);
        if (!t || t->kind == Token::Kind::text) continue;
        if (t->kind == Token::Kind::file) {
            const Uuid id = r.files[t->index];
            const auto a = p.asset(id);
            if (!a || a->kind == MediaKind::audio) continue;
            if (!placeWordBefore(i)) {
                // "The phone video of the sprint": two words of one name are one file.
                addUnique(footage, id);
                continue;
            }
            if (place) continue;
            if (insideWordBefore(i)) {
                place = inside(id, a->name);
                if (place) continue;
            }
            std::vector<Clip> uses;
            for (const Clip& k : p.clips)
                if (isPicture(k) && k.assetID == id) uses.push_back(k);
            std::stable_sort(uses.begin(), uses.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
            if (!uses.empty()) place = around({before ? uses.front().id : uses.back().id}, a->name);
            continue;
        }
        const MagicMention& m = r.mentions[t->index].mention;
        switch (m.kind) {
            case MagicMention::Kind::media: {
                const auto a = p.asset(m.id);
                if (!a || a->kind == MediaKind::audio) break;
                if (!placeWordBefore(i)) {
                    addUnique(footage, m.id);
                    break;
                }
                if (place) break;
                if (insideWordBefore(i)) {
                    place = inside(m.id, a->name);
                    if (place) break;
                }
                std::vector<Clip> uses;
                for (const Clip& k : p.clips)
                    if (isPicture(k) && k.assetID == m.id) uses.push_back(k);
                std::stable_sort(uses.begin(), uses.end(),
                                 [](const Clip& x, const Clip& y) { return x.start < y.start; });
                if (!uses.empty()) place = around({before ? uses.front().id : uses.back().id}, a->name);
                break;
            }
            case MagicMention::Kind::folder:
                for (const Uuid& id : o.pictures)
                    if (std::find(footage.begin(), footage.end(), id) == footage.end()) footage.push_back(id);
                break;
            case MagicMention::Kind::clip:
                if (!place)
                    if (const auto k = p.clip(m.id)) place = around({k->id}, clipNameFor(*k, p));
                break;
            case MagicMention::Kind::marker:
                if (!place && o.marker) place = AskPlace{AskPlace::Kind::time, *o.marker, {}, "at the marker"};
                break;
            case MagicMention::Kind::playhead:
                if (!place) place = AskPlace{AskPlace::Kind::playhead, 0, {}, "at the playhead"};
                break;
            case MagicMention::Kind::selected:
                if (!place) {
                    long pictures = 0;
                    for (const Uuid& id : r.context.pointers.selected)
                        if (const auto k = p.clip(id); k && k->kind != ClipKind::audio) ++pictures;
                    place = around(r.context.pointers.selected,
                                   pictures < 2 ? "the selected clip" : "the selected clips");
                }
                break;
            case MagicMention::Kind::range:
                if (!place && r.context.pointers.range)
                    place = before ? AskPlace{AskPlace::Kind::time, r.context.pointers.range->start, {},
                                              "before the marked range"}
                                   : AskPlace{AskPlace::Kind::time, r.context.pointers.range->end, {},
                                              "after the marked range"};
                break;
        }
    }
    if (place) return *place;
    if (has(c, {"selected"}, true) && !r.context.pointers.selected.empty())
        return around(r.context.pointers.selected, "the selected clip");
    const auto ordered = orderedClips(p);
    const int count = static_cast<int>(ordered.size());
    const bool side = has(c, {"after", "before", "in front of"}, true);
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
        if (!c.w[i + 1].starts_with("clip") && !c.w[i + 1].starts_with("shot")) continue;
        std::optional<int> n = ordinal(c.w[i]);
        if (!n && c.w[i] == "last") n = count;
        // "2nd", "21st": the digits and their ending are two words here.
        if (!n && i > 0 && oneOf(c.w[i], {"st", "nd", "rd", "th"}))
            if (const auto d = decimal(c.w[i - 1])) n = static_cast<int>(*d);
        if (!n || *n < 1 || *n > count) continue;
        c.use(i, i + 2);
        if (side) return around({ordered[std::size_t(*n - 1)].id}, c.w[i] == "last" ? "the last clip" : "clip " + std::to_string(*n));
        return *n == 1 ? AskPlace{AskPlace::Kind::start, 0, {}, "at the start"}
                       : AskPlace{AskPlace::Kind::end, 0, {}, "at the end"};
    }
    if (side)
        for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
            if (oneOf(c.w[i], {"clip", "shot"}))
                if (const auto d = shotNumberAt(c.w, i + 1); d && d->value <= count) {
                    c.use(i, d->end);
                    return around({ordered[std::size_t(d->value - 1)].id}, "clip " + std::to_string(int(d->value)));
                }
    // "Show the beach again right after", "repeat the city straight after itself", "play it again
    // just before": a side said of no other shot is the side of the shot put in again, its copy
    // playing right next to it.
    if (!footage.empty() && std::all_of(footage.begin(), footage.end(), [&](const Uuid& id) { return inEdit(id, p); }))
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            if (!oneOf(c.w[i], {"after", "before", "afterwards", "afterward"})) continue;
            if (i + 1 < c.w.size() &&
                !oneOf(c.w[i + 1], {"it", "itself", "that", "this", "them", "themselves", "one", "and", "qfandqf",
                                    "then", "please", "pls", "too", "again", "once", "that's", "it's"}))
                continue;
            const bool ahead = c.w[i] == "before";
            std::vector<Clip> uses;
            for (const Clip& k : p.clips)
                if (isPicture(k) && k.assetID == (ahead ? footage.front() : footage.back())) uses.push_back(k);
            if (uses.empty()) break;
            std::stable_sort(uses.begin(), uses.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
            const auto a = p.asset(ahead ? footage.front() : footage.back());
            c.use(i, i + 1);
            if (i > 0 && oneOf(c.w[i - 1], {"right", "straight", "just", "immediately", "directly"})) c.use(i - 1, i);
            if (i + 1 < c.w.size() && oneOf(c.w[i + 1], {"it", "itself", "that", "this", "them", "themselves"}))
                c.use(i + 1, i + 2);
            return AskPlace{ahead ? AskPlace::Kind::before : AskPlace::Kind::after, 0,
                            {ahead ? uses.front().id : uses.back().id},
                            (ahead ? "before " : "after ") + (a ? a->name : std::string("it"))};
        }
    // "Add the beach in the middle", "put the photo halfway through": at the cut nearest the
    // middle of the edit, never inside a shot; "in the middle of the beach" is inside that one.
    if (const auto h = find(c, {"in the middle", "the middle", "halfway", "half way", "midway", "mid way"});
        h && count >= 2 &&
        (h->end + 1 >= c.w.size() || c.w[h->end] != "of" ||
         oneOf(c.w[h->end + 1], {"it", "everything", "video", "edit", "film", "movie", "whole"}) ||
         (c.w[h->end + 1] == "the" && h->end + 2 < c.w.size() &&
          oneOf(c.w[h->end + 2], {"video", "edit", "film", "movie", "whole", "thing", "timeline"})))) {
        c.use(h->begin, h->end);
        const double middle = (ordered.front().start + ordered.back().end()) / 2;
        std::size_t best = 0;
        for (std::size_t i = 1; i + 1 < ordered.size(); ++i)
            if (std::abs(ordered[i].end() - middle) < std::abs(ordered[best].end() - middle)) best = i;
        return {AskPlace::Kind::after, 0, {ordered[best].id}, "in the middle, after " + clipNameFor(ordered[best], p)};
    }
    if (has(c, {"playhead", "here", "play head"}, true)) return {AskPlace::Kind::playhead, 0, {}, "at the playhead"};
    const QString text = QString::fromStdString(r.typed(c));
    for (const auto& t : MagicTimes::times(text, p.fps)) {
        const bool atWord = text.left(t.range.location).toLower().endsWith(QStringLiteral("at "));
        if (t.unitOnly && !atWord) continue;
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (c.w[i].find(':') != std::string::npos || decimal(c.w[i])) c.use(i, i + 1);
        return {AskPlace::Kind::time, t.seconds, {}, "at " + MagicMention::clock(t.seconds).toStdString()};
    }
    if (has(c, {"beginning", "begin", "start", "front", "opening", "open with", "first"}, true))
        return {AskPlace::Kind::start, 0, {}, "at the start"};
    return {AskPlace::Kind::end, 0, {}, "at the end"};
}

// "4 more seconds", "two extra minutes": an amount of time, the edit's length,
// unless it says where ("at 5 seconds") or how long one shot lasts ("for 3 seconds").
bool timeAmount(const Clause& c, const Reading& r) {
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const auto n = numberAt(c.w, i);
        if (!n) continue;
        std::size_t u = n->end;
        if (u < c.w.size() && oneOf(c.w[u], {"more", "extra", "additional"})) ++u;
        if (u >= c.w.size() || !unitSeconds(c.w[u])) continue;
        if (i > 0 && oneOf(c.w[i - 1], {"at", "from", "after", "before", "until", "till", "for", "first", "last"}))
            continue;
        // "A second time" counts, it is no time.
        if (u + 1 < c.w.size() && oneOf(c.w[u + 1], {"time", "times"})) continue;
        if (secondOfTwo(c, i, u)) continue;
        // "Add a 4 second shot of the sunset": how long the shot put in plays.
        if (u == n->end && lengthOfShotPutIn(c, i, u, &r)) continue;
        return true;
    }
    return false;
}

// Where a song goes when a clip is named after "under", "over", "during" or
// "behind" it: from the first clip named to the end of the last, and the
// clips said after it ("and two more clips", "and the next 2", "to the end").
// `ofSong`: the clause is known to be about a song laid just before ("... but
// only during the beach") even though it names none itself.
// Whether a song lies under the edit: a sound file's clip of its own, no clip's linked sound.
bool songUnderEdit(const Project& p) {
    return std::any_of(p.clips.begin(), p.clips.end(), [&](const Clip& k) {
        if (k.kind != ClipKind::audio || k.linkID || !k.assetID) return false;
        const auto a = p.asset(*k.assetID);
        return a && a->kind == MediaKind::audio;
    });
}

// The songs under the edit play under less of it than all of it.
bool songsFallShort(const Project& p) {
    double first = std::numeric_limits<double>::infinity(), last = 0, from = first, to = 0;
    for (const Clip& k : orderedClips(p)) {
        first = std::min(first, k.start);
        last = std::max(last, k.end());
    }
    for (const Clip& k : MusicBed::songs(p)) {
        from = std::min(from, k.start);
        to = std::max(to, k.end());
    }
    return from > first + 0.5 || to < last - 0.5;
}

// "..., not the start", "rather than the beginning": a clause of its own saying the other end
// of the edit is not where the song just laid goes. It asks nothing more.
bool notTheOtherEnd(Clause& c, const Reading& r) {
    if (r.out.asks.empty() || !r.out.asks.back().music || !r.out.asks.back().target.span) return false;
    const auto [from, to] = *r.out.asks.back().target.span;
    double first = std::numeric_limits<double>::infinity(), last = 0;
    for (const Clip& k : orderedClips(r.context.project)) {
        first = std::min(first, k.start);
        last = std::max(last, k.end());
    }
    std::size_t k = 0;
    while (k < c.w.size() && oneOf(c.w[k], {"but", "and", "so"})) ++k;
    if (k < c.w.size() && oneOf(c.w[k], {"not", "never"}))
        ++k;
    else if (k + 1 < c.w.size() && ((c.w[k] == "rather" && c.w[k + 1] == "than") ||
                                    (c.w[k] == "instead" && c.w[k + 1] == "of")))
        k += 2;
    else
        return false;
    if (k < c.w.size() && oneOf(c.w[k], {"at", "under", "over", "during", "for", "in", "on"})) ++k;
    // "..., not the ridge": a shot the song just laid or moved does not play under.
    {
        std::size_t m = k;
        if (m < c.w.size() && c.w[m] == "the") ++m;
        if (m < c.w.size())
            if (const auto t = token(c.w[m]); t && t->kind != Token::Kind::text) {
                const Uuid id = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
                bool any = false, outside = true;
                for (const Clip& s : orderedClips(r.context.project))
                    if (s.id == id || (s.assetID && *s.assetID == id)) {
                        any = true;
                        outside = outside && (s.end() <= from + 0.05 || s.start >= to - 0.05);
                    }
                ++m;
                while (m < c.w.size() && oneOf(c.w[m], {"please", "pls", "anymore", "one", "shot", "clip"})) ++m;
                if (!any || !outside || m != c.w.size()) return false;
                c.use(0, c.w.size());
                return true;
            }
    }
    if (k >= c.w.size() || c.w[k] != "the") return false;
    ++k;
    if (k < c.w.size() && c.w[k] == "very") ++k;
    if (k >= c.w.size()) return false;
    const bool start = oneOf(c.w[k], {"start", "beginning", "opening", "intro"});
    if (!start && !oneOf(c.w[k], {"end", "ending", "close", "finish", "outro"})) return false;
    // The song just laid lies away from the end said not to be it.
    if (start ? from <= first + 1e-6 : to >= last - 1e-6) return false;
    ++k;
    if (k < c.w.size() && c.w[k] == "of") {
        ++k;
        if (k < c.w.size() && oneOf(c.w[k], {"the", "my", "this"})) ++k;
        if (k >= c.w.size() || !oneOf(c.w[k], {"video", "edit", "film", "movie", "it"})) return false;
        ++k;
    }
    while (k < c.w.size() && oneOf(c.w[k], {"please", "pls", "thanks", "anymore"})) ++k;
    if (k != c.w.size()) return false;
    c.use(0, c.w.size());
    return true;
}

// Words that say where a song begins: "start the music", "have the song kick in", "bring the music in".
bool songStartWords(const Clause& c) {
    return has(c, {"start*", "begin*", "kick in", "kicks in", "come in", "comes in", "bring in", "brings in",
                   "bring it in", "bring the music in", "bring the song in", "bring the tune in"}, true);
}

// "Under the end of the video", "for the last part", "over the opening", "in the intro": a
// stretch at the edit's start (true) or its end (false) said as where a song goes (a song
// played "at the start" or "at the end" is a moment, read on its own), the words used, and
// the other end said not to be it ("..., not the start", "rather than at the beginning") used
// too. "The end of the race" is a place inside a shot, not the edit's end; "to the end" and
// "until the end" say how far a song runs, not where it lies.
std::optional<bool> songAtAnEnd(Clause& c) {
    const auto endWord = [&](std::size_t k, std::size_t* past) -> std::optional<bool> {
        if (k >= c.w.size()) return std::nullopt;
        if (oneOf(c.w[k], {"end", "ending", "close", "finish", "finale", "outro", "conclusion"})) {
            *past = k + 1;
            return false;
        }
        if (oneOf(c.w[k], {"start", "beginning", "opening", "intro", "introduction"})) {
            *past = k + 1;
            return true;
        }
        if (k + 1 < c.w.size() && oneOf(c.w[k + 1], {"part", "bit", "section", "stretch", "moments", "seconds", "minute"})) {
            *past = k + 2;
            if (oneOf(c.w[k], {"last", "final", "closing", "end"})) return false;
            if (oneOf(c.w[k], {"first", "opening", "early"})) return true;
        }
        return std::nullopt;
    };
    const auto placeAt = [&](std::size_t i, std::size_t* past) -> std::optional<bool> {
        if (!oneOf(c.w[i], {"under", "over", "during", "for", "across", "behind", "beneath", "underneath", "in",
                            "towards", "toward", "near", "throughout"}))
            return std::nullopt;
        std::size_t k = i + 1;
        if (k >= c.w.size() || c.w[k] != "the") return std::nullopt;
        ++k;
        if (k < c.w.size() && c.w[k] == "very") ++k;
        const auto side = endWord(k, past);
        // "In the end" is said of how things turned out.
        if (!side || (c.w[i] == "in" && c.w[k] == "end")) return std::nullopt;
        // "Of the video", "of it": still the edit; "of the race" names a shot.
        if (*past < c.w.size() && c.w[*past] == "of") {
            std::size_t m = *past + 1;
            if (m < c.w.size() && oneOf(c.w[m], {"the", "my", "this", "our"})) ++m;
            if (m >= c.w.size() || !oneOf(c.w[m], {"video", "edit", "film", "movie", "clip", "thing", "it", "whole"}))
                return std::nullopt;
            *past = m + 1;
            if (c.w[m] == "whole" && *past < c.w.size() && oneOf(c.w[*past], {"video", "edit", "film", "thing"}))
                ++*past;
        }
        return side;
    };
    const auto denied = [&](std::size_t i) {
        return (i > 0 && oneOf(c.w[i - 1], {"not", "than", "never"})) || (i > 1 && c.w[i - 2] == "instead" && c.w[i - 1] == "of");
    };
    std::optional<bool> said;
    for (std::size_t i = 0; i + 2 < c.w.size() && !said; ++i) {
        if (c.usedAt(i) || denied(i)) continue;
        std::size_t past = 0;
        if (const auto side = placeAt(i, &past)) {
            said = side;
            c.use(i, past);
        }
    }
    if (!said) return std::nullopt;
    // The other end, said not to be where it goes.
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
        if (!denied(i) && !(i > 0 && oneOf(c.w[i - 1], {"not", "than"}))) continue;
        std::size_t past = 0;
        std::optional<bool> side = placeAt(i, &past);
        if (!side && c.w[i] == "the") side = endWord(i + 1, &past);
        if (!side || *side == *said) continue;
        std::size_t from = i - 1;
        if (from > 0 && oneOf(c.w[from - 1], {"rather", "instead"})) --from;
        if (from > 0 && c.w[from] == "of" && c.w[from - 1] == "instead") --from;
        c.use(from, past);
    }
    return said;
}

// The word at `i` is what something is compared with: "like the stage lights", "as warm as a
// summer day", "similar to the old photos".
bool comparedWith(const Clause& c, std::size_t i) {
    std::size_t k = i;
    for (std::size_t back = 0; k > 0 && back < 4; ++back) {
        --k;
        if (oneOf(c.w[k], {"like", "resembling", "unlike"})) return true;
        if (c.w[k] == "as" && k > 0 && !oneOf(c.w[k - 1], {"such", "same", "so"})) return true;
        if (c.w[k] == "to" && k > 0 && oneOf(c.w[k - 1], {"similar", "close", "closer", "comparable"})) return true;
        if (!oneOf(c.w[k], {"the", "a", "an", "some", "those", "these", "that", "this", "my", "our", "in", "on", "at",
                            "under", "of", "old", "real", "proper", "warm", "bright", "golden", "soft"}))
            return false;
    }
    return false;
}

// A word for someone: their role or who they are to the one asking ("the baker", "grandad",
// "my mum", "the girl"), said with its "'s" or without ("grandads voice").
bool personWord(std::string w) {
    if (w.ends_with("'s")) w.resize(w.size() - 2);
    if (roleWord(w) || kinWord(w)) return true;
    return w.size() > 3 && w.ends_with('s') && !w.ends_with("ss") && personWord(w.substr(0, w.size() - 1));
}

// The shots a level of the music is asked under are told by the person in them or by their
// voice ("quieter under grandad", "duck the song under the baker's voice", "dip it under
// her"), and someone is heard talking in each: what is asked is that person's talking, not
// the whole shot. A shot told by what it shows ("under the boat shot") stays the shot.
bool talkerShotsNamed(const Clause& c, const Reading& r, const Objects& o) {
    if (o.pictures.empty() || !o.clips.empty() || r.context.talking.empty()) return false;
    for (const Uuid& id : o.pictures)
        if (!r.context.talking.contains(id)) return false;
    if (has(c, {"voice", "voices", "talking", "speaking", "speech", "words", "duck", "ducks", "ducked", "ducking"},
            true))
        return true;
    bool person = false;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (!t || t->kind != Token::Kind::file || t->index >= r.fileWords.size()) continue;
        if (std::find(o.pictures.begin(), o.pictures.end(), r.files[t->index]) == o.pictures.end()) continue;
        // "Under the kid shot": a shot said as a shot is all of it.
        if (i + 1 < c.w.size() && oneOf(c.w[i + 1], {"shot", "shots", "clip", "clips", "scene", "scenes", "video",
                                                     "footage", "bit", "part", "section"}))
            return false;
        const Clause named(QString::fromStdString(r.fileWords[t->index]).toLower());
        if (std::none_of(named.w.begin(), named.w.end(), [](const std::string& w) { return personWord(w); }))
            return false;
        person = true;
    }
    return person;
}

std::vector<Uuid> talkingShots(const Reading& r);

// One person said to talk ("while mum is talking", "when the girl speaks", "under her
// voice"): the words that say who, as typed ("mum", "the girl"), and whether they say only
// that it is someone ("the girl", "she") rather than who (a name, "mum", "the baker"). The
// words may have been read as files (`named`: the clause's token there). None where no
// one person is said: "while they talk", "when people speak", "whenever someone talks".
struct TalkerSaid {
    std::string words;
    bool anyone = false;
    std::optional<Token> named;
};
std::optional<TalkerSaid> oneTalkerSaid(const Clause& c, const Reading& r) {
    static const std::initializer_list<std::string_view> talk{
        "talk", "talks", "talking", "speak", "speaks", "speaking", "says", "chats", "chatting", "explains",
        "explaining", "tells", "telling", "voice", "narrates", "narrating", "interviewed", "answers"};
    static const std::initializer_list<std::string_view> many{
        "they", "them", "their", "people", "people's", "everyone", "everybody", "anyone", "anybody", "someone",
        "somebody", "folks", "guys", "kids", "both", "all", "each", "voices", "others", "we", "you", "i"};
    static const std::initializer_list<std::string_view> things{
        "it", "this", "that", "music", "song", "tune", "video", "edit", "shot", "clip", "one", "nobody", "no",
        "thing", "there", "what", "who", "which", "actually", "just", "not", "never", "still", "also", "then",
        "the", "a", "an", "is", "are", "was", "while", "when", "whenever", "as", "during", "under", "over"};
    static const std::initializer_list<std::string_view> anyone{"he", "she", "him", "her", "his", "he's", "she's",
                                                                "man", "woman", "guy", "lady", "girl", "boy",
                                                                "kid", "child", "person", "dude", "bloke", "lad"};
    // "The kid is talking" read whole as the shots someone talks in.
    for (const std::string& w : c.w) {
        const auto t = token(w);
        if (!t || t->kind != Token::Kind::file || t->index >= r.fileWords.size()) continue;
        const Clause said(QString::fromStdString(r.fileWords[t->index]).toLower());
        if (std::none_of(said.w.begin(), said.w.end(), [](const std::string& x) { return oneOf(x, talk); }) ||
            std::any_of(said.w.begin(), said.w.end(), [](const std::string& x) { return oneOf(x, many); }))
            continue;
        // Who, without the talking: "the kid".
        std::string who;
        bool one = false, person = false;
        for (const std::string& x : said.w) {
            if (oneOf(x, talk) || oneOf(x, {"is", "are", "was", "s"})) break;
            who += (who.empty() ? "" : " ") + x;
            one = one || oneOf(x, anyone);
            person = person || one || personWord(x);
        }
        if (person) return TalkerSaid{said.w.empty() || oneOf(said.w.front(), {"the", "my", "our", "that", "this"}) ||
                                              !oneOf(said.w.front(), anyone) || oneOf(said.w.front(), {"he", "she", "him", "her", "his"})
                                          ? who
                                          : "the " + who,
                                      one, t};
    }
    for (std::size_t v = 1; v < c.w.size(); ++v) {
        if (!oneOf(c.w[v], talk)) continue;
        std::size_t p = v - 1;
        while (p > 0 && oneOf(c.w[p], {"is", "are", "was", "s", "starts", "keeps", "be", "being", "actually",
                                       "just", "always"}))
            --p;
        if (c.w[v] == "voice" && p == v - 1 && !c.w[p].ends_with("'s") && !oneOf(c.w[p], {"his", "her"}) &&
            !token(c.w[p]))
            continue;
        std::string who = c.w[p];
        if (who.ends_with("'s")) who.resize(who.size() - 2);
        if (oneOf(who, many)) return std::nullopt;
        TalkerSaid out;
        if (const auto t = token(c.w[p])) {
            if (t->kind != Token::Kind::file || t->index >= r.fileWords.size()) return std::nullopt;
            out.named = t;
            out.words = r.fileWords[t->index];
            const Clause said(QString::fromStdString(out.words).toLower());
            out.anyone = std::any_of(said.w.begin(), said.w.end(), [](const std::string& w) {
                return oneOf(w, anyone);
            });
            return out;
        }
        if (oneOf(who, things) || who.size() < 2 ||
            !std::all_of(who.begin(), who.end(), [](char ch) { return std::isalpha((unsigned char)ch); }))
            continue;
        out.anyone = oneOf(who, anyone);
        out.words = who;
        // "When sarah talks": a name, as a name is written.
        if (!out.anyone && !personWord(who)) out.words[0] = char(std::toupper((unsigned char)out.words[0]));
        if (p > 0 && oneOf(c.w[p - 1], {"the", "my", "our", "your", "that", "this"}))
            out.words = c.w[p - 1] + " " + out.words;
        return out;
    }
    return std::nullopt;
}

// The question back when one person said to talk is none the request names: the talking
// shots, to name the one meant.
std::string whichTalker(const Reading& r, const std::string& who, const std::vector<Uuid>& among) {
    if (among.empty())
        return "Local hasn't heard " + who +
               " talking in any shot, so the music was left as it was. Which shot is it? Name it and ask again.";
    std::string names;
    for (std::size_t i = 0; i < among.size(); ++i)
        if (const auto a = r.context.project.asset(among[i]))
            names += std::string(i == 0 ? "" : i + 1 == among.size() ? " or " : ", ") + "@" +
                     request_text::baseName(QString::fromStdString(a->name)).toStdString();
    return "Which one is " + who + ": " + names + "?";
}

// A word of talking follows the word at `i` closely: "grandad talks", "she is speaking".
bool talksAfter(const Clause& c, std::size_t i) {
    for (std::size_t k = i + 1; k < c.w.size() && k <= i + 3; ++k)
        if (oneOf(c.w[k], {"talk", "talks", "talking", "speak", "speaks", "speaking", "chats", "chatting", "says",
                           "explains", "explaining", "tells", "telling"}))
            return true;
    return false;
}

// The stretch of the edit a part said by where it lies plays in ("the intro", "the end"), with the
// words that said it; none when the clause says none.
struct PartPlayed {
    std::pair<double, double> span;
    std::vector<Hit> words;
};
std::optional<PartPlayed> partPlayed(const Clause& c, const Project& p);

std::optional<std::pair<double, double>> musicSpan(const Clause& c, const Reading& r, const Objects& o,
                                                   bool ofSong = false, std::string* cannot = nullptr,
                                                   bool removal = false) {
    if ((o.songs.empty() && !o.music && !ofSong) || (o.pictures.empty() && o.clips.empty())) return std::nullopt;
    std::optional<std::size_t> first;
    // "From the photo onwards", "starting at the city", "after the beach": the song starts
    // at a shot (or just past it) and plays to the end of the edit.
    bool onward = false, past = false;
    const bool startWords = songStartWords(c);
    // The music taken out "from the beach" or "off the city" is taken out under that shot; only
    // "from the beach on", "onwards", "to the end" reach past it.
    const bool onwardSaid = has(c, {"onwards", "onward", "forward", "forwards", "to the end", "till the end",
                                    "until the end", "from then on", "from there on", "after that"},
                                true) || [&] {
        // "From the beach on": "on" after the shot, ending the clause or its part.
        for (std::size_t i = 2; i < c.w.size(); ++i)
            if (c.w[i] == "on" && (token(c.w[i - 1]) || oneOf(c.w[i - 1], {"shot", "clip", "one", "scene"})) &&
                (i + 1 == c.w.size() || oneOf(c.w[i + 1], {"please", "and", "qfandqf", "thanks", "too"})))
                return true;
        return false;
    }();
    for (std::size_t i = 1; i < c.w.size() && !first; ++i) {
        const auto t = token(c.w[i]);
        if (!t || t->kind == Token::Kind::text) continue;
        const Uuid id = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
        const auto a = r.context.project.asset(id);
        if (a && a->kind == MediaKind::audio) continue;
        std::size_t k = i - 1;
        while (k > 0 && oneOf(c.w[k], {"the", "a", "my", "this", "that"})) --k;
        // "Under the dark pre-dawn part", "behind the noisy roar clip": a word or two saying how
        // the shot is may stand between the place, with its "the", and the name.
        {
            std::size_t m = k, said = 0;
            while (said < 2 && m > 0 && !token(c.w[m]) && !numberAt(c.w, m) &&
                   !oneOf(c.w[m], {"the", "a", "my", "this", "that", "and", "or", "but", "then", "not", "no", "than",
                                   "of", "to", "it", "is", "are", "was", "so"})) {
                --m;
                ++said;
            }
            std::size_t b = m;
            while (b > 0 && oneOf(c.w[b], {"the", "a", "my", "this", "that"})) --b;
            if (said > 0 && b < m &&
                oneOf(c.w[b], {"under", "over", "behind", "beneath", "underneath", "during", "across", "below",
                               "throughout"}))
                k = b;
        }
        // "Start the music when the beekeeper comes on", "have the song begin with the photo",
        // "bring the music in once the race starts": it starts at that shot and plays on.
        if (startWords && oneOf(c.w[k], {"when", "once", "with", "on", "as", "at", "whenever"})) {
            first = i;
            onward = true;
        } else if (oneOf(c.w[k], {"under", "over", "behind", "beneath", "underneath", "during", "across", "below", "while",
                           "throughout", "for", "only", "just", "on", "onto", "to", "with", "except", "excluding",
                           "besides"}) ||
                   // "When grandad talks", "whenever the guide speaks", "as she's talking": the
                   // time that shot's person talks.
                   (oneOf(c.w[k], {"when", "whenever", "whilst", "as"}) && talksAfter(c, i)) ||
                   (removal && (oneOf(c.w[k], {"off", "in", "from"}) ||
                                (c.w[k] == "of" && k > 0 && c.w[k - 1] == "out")))) {
            first = i;
            if (removal && c.w[k] == "from" && onwardSaid) onward = true;
        } else if (oneOf(c.w[k], {"from", "since"}) || (c.w[k] == "at" && startWords)) {
            first = i;
            onward = true;
        } else if (c.w[k] == "after") {
            first = i;
            onward = past = true;
        }
    }
    // "Under the last two clips", "during the first shot": the shots named by their place.
    for (std::size_t i = 0; i + 1 < c.w.size() && !first; ++i) {
        if (!oneOf(c.w[i], {"under", "over", "behind", "beneath", "underneath", "during", "across", "below", "for", "on",
                            "onto", "to"}) &&
            !(removal && oneOf(c.w[i], {"off", "from", "in"})))
            continue;
        std::size_t k = i + 1;
        while (k < c.w.size() && oneOf(c.w[k], {"the", "a", "my", "this", "that"})) ++k;
        if (k < c.w.size() && (ordinal(c.w[k]) || oneOf(c.w[k], {"first", "last", "final", "opening", "middle"}))) {
            first = k;
            if (removal && c.w[i] == "from" && onwardSaid) onward = true;
        }
    }
    // "Under the dark part", "behind the loudest one": a shot told by how it looks or sounds,
    // whose words were read as that shot.
    for (std::size_t i = 0; i + 1 < c.w.size() && !first && !o.pictures.empty(); ++i) {
        if (!oneOf(c.w[i], {"under", "over", "behind", "beneath", "underneath", "during", "across", "below",
                            "throughout"}))
            continue;
        std::size_t k = i + 1;
        while (k < c.w.size() && oneOf(c.w[k], {"the", "a", "my", "this", "that"})) ++k;
        if (k < c.w.size() && c.usedAt(k) && !token(c.w[k])) first = k;
    }
    // "Mute the ferry and put the strings on it": the shots the clause before named.
    if (!first && o.back) first = o.back->begin;
    if (!first) return std::nullopt;
    // "Start at the forest instead of the ridge", "under the beach rather than the pier", "at
    // the dog, not the cat": a shot said to be where it is not to go marks no end of the stretch.
    std::vector<Uuid> denied;
    for (std::size_t i = 1; i < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (!t || t->kind == Token::Kind::text) continue;
        std::size_t k = i - 1;
        while (k > 0 && oneOf(c.w[k], {"the", "a", "my", "this", "that", "at", "on", "under", "over", "with", "from",
                                       "during", "in"}))
            --k;
        if (c.w[k] == "not" || (k > 0 && c.w[k] == "than" && c.w[k - 1] == "rather") ||
            (k > 0 && c.w[k] == "of" && c.w[k - 1] == "instead"))
            denied.push_back(t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id);
    }
    const auto isDenied = [&](const Clip& k) {
        return std::find(denied.begin(), denied.end(), k.id) != denied.end() ||
               (k.assetID && std::find(denied.begin(), denied.end(), *k.assetID) != denied.end());
    };
    const std::vector<Clip> shots = orderedClips(r.context.project);
    // Every shot named said not to be it ("but not under the beach"): everywhere else, below.
    if (std::none_of(shots.begin(), shots.end(), [&](const Clip& k) {
            const bool named = std::find(o.clips.begin(), o.clips.end(), k.id) != o.clips.end() ||
                               (k.assetID && std::find(o.pictures.begin(), o.pictures.end(), *k.assetID) != o.pictures.end());
            return named && !isDenied(k);
        }))
        denied.clear();
    std::optional<std::size_t> from, to;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const Clip& k = shots[i];
        const bool named = std::find(o.clips.begin(), o.clips.end(), k.id) != o.clips.end() ||
                           (k.assetID && std::find(o.pictures.begin(), o.pictures.end(), *k.assetID) != o.pictures.end());
        if (!named || isDenied(k)) continue;
        if (!from) from = i;
        to = i;
    }
    if (!from) return std::nullopt;
    // "But not under the interview", "except the kitchen": everywhere but those shots, when
    // that is one stretch of the edit from one of its ends; otherwise nothing Local can lay.
    {
        const std::size_t placeWord = *first > 0 ? *first - 1 : 0;
        bool notThere = o.except;
        for (std::size_t k = placeWord > 3 ? placeWord - 3 : 0; k <= placeWord && !notThere; ++k)
            notThere = oneOf(c.w[k], {"not", "except", "excluding", "without", "apart", "besides"});
        if (notThere) {
            if (*from == 0 && *to + 1 < shots.size()) return std::pair(shots[*to + 1].start, shots.back().end());
            if (*to + 1 == shots.size() && *from > 0) return std::pair(shots.front().start, shots[*from - 1].end());
            if (cannot) *cannot = "the rest of the edit is no one stretch";
            return std::nullopt;
        }
    }
    // "Under the pilot through the passenger", "under the beach to the city", "under the city
    // until the photo": the shots said are the two ends of where it plays ("to" right after a
    // shot said, never "and to the city").
    for (std::size_t i = *first + 1; i < c.w.size() && !onward; ++i) {
        const auto t = token(c.w[i]);
        if (!t || t->kind == Token::Kind::text) continue;
        const Uuid id = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
        if (const auto a = r.context.project.asset(id); a && a->kind == MediaKind::audio) continue;
        std::size_t k = i - 1;
        while (k > *first && oneOf(c.w[k], {"the", "a", "my", "this", "that"})) --k;
        if (k <= *first || !oneOf(c.w[k], {"through", "thru", "till", "until", "to"})) continue;
        std::size_t b = k - 1;
        while (b > *first && oneOf(c.w[b], {"the", "a", "my", "this", "that"})) --b;
        if (c.w[k] != "to" || token(c.w[b])) onward = true;
    }
    // "Under the rider and the podium" with shots between them: one song across those too
    // was not asked, nor is it told whether it plays under each; asked back.
    if (!onward) {
        std::vector<std::string> between;
        for (std::size_t i = *from + 1; i < *to; ++i) {
            const Clip& k = shots[i];
            const bool named = std::find(o.clips.begin(), o.clips.end(), k.id) != o.clips.end() ||
                               (k.assetID && std::find(o.pictures.begin(), o.pictures.end(), *k.assetID) != o.pictures.end());
            if (!named)
                if (const auto a = k.assetID ? r.context.project.asset(*k.assetID) : std::nullopt)
                    between.push_back(request_text::baseName(QString::fromStdString(a->name)).toStdString());
        }
        if (!between.empty()) {
            std::string list;
            for (std::size_t i = 0; i < between.size(); ++i)
                list += (i == 0 ? "" : i + 1 == between.size() ? " and " : ", ") + between[i];
            if (cannot)
                *cannot = "those shots aren't side by side: " + list + (between.size() == 1 ? " plays" : " play") +
                          " between them. Say whether it plays under each one, or all the way from the first to "
                          "the last";
            return std::nullopt;
        }
    }
    if (onward) {
        // "From the city to the photo" names where it stops; one shot named runs to the end.
        if (*from == *to) to = shots.size() - 1;
        if (past) {
            if (*from + 1 >= shots.size()) {
                if (cannot) *cannot = "the edit ends there";
                return std::nullopt;
            }
            ++*from;
        }
    }
    for (std::size_t i = *first; i < c.w.size(); ++i) {
        if (oneOf(c.w[i], {"rest", "end"}) && i > 0 && oneOf(c.w[i - 1], {"the"})) {
            to = shots.size() - 1;
            break;
        }
        // "The next clip", "the one after": one more.
        if ((oneOf(c.w[i], {"next", "following"}) && i + 1 < c.w.size() &&
             oneOf(c.w[i + 1], {"clip", "shot", "one", "scene", "video"})) ||
            (c.w[i] == "one" && i + 1 < c.w.size() && c.w[i + 1] == "after")) {
            to = std::min(shots.size() - 1, *to + 1);
            break;
        }
        const auto n = numberAt(c.w, i);
        if (!n || n->value < 1 || std::floor(n->value) != n->value) continue;
        const bool after = (n->end < c.w.size() && oneOf(c.w[n->end], {"more", "next", "after", "following", "other"})) ||
                           (i > 0 && oneOf(c.w[i - 1], {"next", "following"}));
        if (!after) continue;
        to = std::min(shots.size() - 1, *to + std::size_t(n->value));
        break;
    }
    return std::pair(shots[*from].start, shots[*to].end());
}

// "Under the poster and the dark field", "behind the drone bit": of the shots said where a
// song goes, the first that no name read, in the words typed; none when every one was read.
// A shot is said after the word of where (or after "and" in a list of them) with a pointing
// word or a name; the words that say no shot of their own ("the whole video", "the last two
// clips", "quietly") are no shot.
std::optional<std::string> songPlaceUnread(const Clause& c, const Reading& r) {
    const auto noShot = [](std::string_view w) {
        return oneOf(w, {"the", "a", "an", "my", "this", "that", "these", "those", "our", "your", "his", "her", "their",
                         "its", "of", "whole", "entire", "full", "video", "edit", "film", "movie", "thing", "it",
                         "them", "everything", "all", "part", "parts", "bit", "bits", "section", "sections", "shot",
                         "shots", "clip", "clips", "scene", "scenes", "footage", "picture", "pictures", "one", "ones",
                         "rest", "first", "last", "final", "opening", "middle", "start", "beginning", "end", "ending",
                         "intro", "outro", "both", "next", "following", "other", "more", "few", "couple", "top",
                         "each", "every", "too", "also", "just", "only", "right", "way", "very", "same", "music",
                         "song", "tune", "track", "quiet", "quietly", "low", "softly", "gently", "soft", "background",
                         "loud", "nice", "nicely", "please", "thanks", "instead", "now", "here", "there", "again",
                         "qfandqf"});
    };
    const auto pointing = [](std::string_view w) {
        return oneOf(w, {"the", "a", "an", "my", "this", "that", "these", "those", "our", "your"});
    };
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
        if (!oneOf(c.w[i], {"under", "underneath", "beneath", "behind", "below", "during", "over", "across"})) continue;
        // "Over and over", "start over": no place.
        if (c.w[i] == "over" && oneOf(c.w[i + 1], {"and", "again"})) continue;
        for (std::size_t k = i + 1; k < c.w.size();) {
            // A shot said is a name or a pointing word: "and fade it in" starts another ask.
            if (!token(c.w[k]) && !pointing(c.w[k])) break;
            std::size_t e = k;
            while (e < c.w.size() &&
                   !oneOf(c.w[e], {"and", "plus", "then", "at", "from", "to", "until", "till", "through", "so",
                                   "because", "with", "for", "in", "on", "but", "while", "when", "as", "where"}))
                ++e;
            bool named = false, words = false;
            for (std::size_t j = k; j < e; ++j) {
                if (const auto t = token(c.w[j]); t && t->kind != Token::Kind::text) named = true;
                else if (!c.usedAt(j) && !noShot(c.w[j]) && !numberAt(c.w, j) && !ordinal(c.w[j])) words = true;
            }
            if (words && !named) return r.typed(c, k, e);
            if (e >= c.w.size() || !oneOf(c.w[e], {"and", "plus"})) break;
            k = e + 1;
        }
    }
    return std::nullopt;
}

// "From 15 seconds to the end", "starting at 10 seconds", "from 4 to 10 seconds": a song
// laid from a time in the edit, to the time said after it or to the end. The words read
// are used.
std::optional<std::pair<double, double>> musicTimeSpan(Clause& c, const Reading& r, const Objects& o) {
    if (!o.pictures.empty() || !o.clips.empty() || o.selection || o.playhead) return std::nullopt;
    // "From 0:02 to 0:08", "the first 8 seconds": a stretch of the edit typed whole.
    if (o.span && o.span->second > o.span->first) return o.span;
    double end = 0;
    for (const Clip& k : orderedClips(r.context.project)) end = std::max(end, k.end());
    const bool startWords = songStartWords(c);
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
        if (!oneOf(c.w[i], {"from", "after", "at", "since"}) || c.usedAt(i)) continue;
        if (c.w[i] == "at" && !startWords) continue;
        const auto n = numberAt(c.w, i + 1);
        if (!n || n->end >= c.w.size()) continue;
        std::optional<double> unit = unitSeconds(c.w[n->end]);
        std::size_t last = unit ? n->end + 1 : n->end;
        double until = end;
        if (last + 1 < c.w.size() && oneOf(c.w[last], {"to", "until", "till", "through"}))
            if (const auto m = numberAt(c.w, last + 1); m && m->end < c.w.size())
                if (const auto u = unitSeconds(c.w[m->end])) {
                    if (!unit) unit = u;
                    if (m->value * *u > n->value * *unit) {
                        until = std::min(end, m->value * *u);
                        last = m->end + 1;
                    }
                }
        if (!unit) continue;
        const double at = n->value * *unit;
        if (at >= end) return std::nullopt;
        c.use(i, last);
        useAll(c, {"to the end", "until the end", "till the end", "onwards", "onward", "starting", "start"});
        return std::pair(at, until);
    }
    return std::nullopt;
}

bool newCutWords(const Clause& c) {
    return has(c, {"new cut", "new edit", "new video", "montage", "recut", "re cut", "from scratch", "start over",
                   "make a", "make an", "make me", "create", "build a"}, true);
}

bool adds(Clause& c, Reading& r, const Objects& o, const std::string& verb) {
    // "A whoosh between the shots" asks for a sound, not for a shot.
    if (has(c, {"sfx", "sound effect*", "sound fx", "whoosh*", "swoosh*", "foley"}, true)) return false;
    const auto v = find(c, kAddVerbs);
    const Project& p = r.context.project;
    // "Use the sunset as the last shot": a file not in the edit, put in.
    const bool usesNew = oneOf(verb, {"use", "have", "set", "let", "place"}) && !o.pictures.empty() &&
                         !inEdit(o.pictures.front(), p);
    // "Show the roar again for a second": a shot seen again with nowhere said for it is asked
    // back, never read as a change to the shot there.
    // "Use the drone shot twice", "two copies of the sunset": a second play of it, with nowhere
    // said, is asked back the same way.
    // "Twice as fast", "twice the length" are an amount, no second play.
    const auto twice = find(c, {"twice", "two times", "2 times"}, 0, true);
    const bool copies = has(c, {"two copies", "2 copies", "another copy", "a copy", "a second copy", "duplicate",
                                "duplicated"}, true) ||
                        (twice && (twice->end >= c.w.size() ||
                                   !oneOf(c.w[twice->end], {"as", "the", "its", "speed", "faster", "slower", "longer",
                                                            "shorter", "louder", "quieter", "brighter", "darker", "more",
                                                            "less", "over", "that"})));
    // "Make the beach play twice", "play the city three times": the shot plays that many times in a
    // row, its copies right after it.
    if (const auto plays = playsInARow(c, o, p); plays && !againPlaceSaid(c, verb) &&
                                                    !has(c, {"don't", "dont", "do not", "not", "never"}, true)) {
        const Uuid id = o.pictures.front();
        std::vector<Clip> uses;
        for (const Clip& k : p.clips)
            if (isPicture(k) && k.assetID == id) uses.push_back(k);
        std::stable_sort(uses.begin(), uses.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
        const auto asset = p.asset(id);
        Ask a = make(Ask::What::add, c, r);
        a.count = *plays - 1;
        a.target.kind = AskTarget::Kind::files;
        a.target.files.assign(std::size_t(*plays - 1), id);
        a.target.words = o.words;
        a.place = AskPlace{AskPlace::Kind::after, 0, {uses.back().id}, "right after " + (asset ? asset->name : std::string())};
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (token(c.w[i]) || numberAt(c.w, i) ||
                oneOf(c.w[i], {"the", "a", "an", "this", "that", "my", "make", "have", "let", "should", "get", "play",
                               "plays", "played", "playing", "repeat", "repeats", "repeated", "loop", "loops", "looped",
                               "replay", "replays", "run", "runs", "show", "shows", "twice", "times", "time", "in",
                               "row", "back", "to", "one", "after", "another", "other", "consecutively", "succession",
                               "clip", "shot", "video", "photo", "please", "pls", "and", "qfandqf", "over"}))
                c.use(i, i + 1);
        r.out.asks.push_back(std::move(a));
        return true;
    }
    if ((!verb.empty() || copies) && againSaid(c, o, p, verb) && !againPlaceSaid(c, verb) &&
        (copies || has(c, {"again", "once more", "one more time", "a second time", "another time", "bring back",
                           "brought back", "come back", "comes back", "repeat", "replay", "reprise"}, true))) {
        std::string names;
        for (std::size_t i = 0; i < o.pictures.size(); ++i)
            if (const auto a = p.asset(o.pictures[i]))
                names += std::string(i == 0 ? "" : i + 1 == o.pictures.size() ? " and " : ", ") +
                         request_text::baseName(QString::fromStdString(a->name)).toStdString();
        r.out.unread.push_back("Where should " + names + " show again: at the start, at the end, or after one of the shots?");
        r.previousAgain = o.pictures;
        r.previousAgainWords = o.words;
        r.previousAgainQuestion = r.out.unread.back();
        c.use(0, c.w.size());
        r.previousUnread = true;
        return true;
    }
    if (!v && !usesNew && !shownAgain(c, o, p, verb) && !oneOf(verb, {"add", "put", "append", "insert", "stick", "include"}))
        return false;
    // "Add a title on the map and the duck slower": the verb carried from a title (captions,
    // a song) put that thing in; a shot said after it with what is asked of it ("slower", "in
    // black and white") is that ask's, never a copy of the shot put in. Only a shot said with
    // where it goes ("and the beach at the end") is still one added.
    if (!v && !o.pictures.empty() && !r.out.asks.empty() && r.out.asks.back().what != Ask::What::add) {
        bool onlyWhere = true;
        for (std::size_t i = 0; i < c.w.size() && onlyWhere; ++i)
            onlyWhere = (token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) || numberAt(c.w, i) ||
                        oneOf(c.w[i], {"the", "a", "an", "my", "this", "that", "and", "qfandqf", "also", "too", "at",
                                       "to", "in", "on", "end", "start", "beginning", "front", "back", "after",
                                       "before", "middle", "clip", "clips", "shot", "shots", "photo", "video", "again",
                                       "please", "more", "another", "extra", "copy", "copies", "one", "of"});
        if (!onlyWhere) return false;
    }
    // "Add a title saying Go, at the field", "…, over the start of the video": a place said
    // alone after a title is the title's, never a shot added there.
    if (!v && !r.out.asks.empty() && r.out.asks.back().what == Ask::What::title) {
        std::size_t first = 0;
        while (first < c.w.size() && oneOf(c.w[first], {"and", "qfandqf", "then", "also", "right", "just", "please"}))
            ++first;
        if (first < c.w.size() && oneOf(c.w[first], {"at", "over", "on", "onto", "during", "across", "under",
                                                     "underneath", "below", "beneath", "when", "while", "towards",
                                                     "toward", "near", "halfway", "midway", "throughout"}))
            return false;
    }
    if (newCutWords(c)) return false;
    if (timeAmount(c, r)) return false;
    // "Put the beach in slow motion" asks for the beach's speed, not another beach; "repeat the
    // beach at the end in slow motion" puts the beach in again, and the speed is the copy's.
    if (has(c, {"slow motion", "slow mo", "slowmo", "slo mo", "half speed", "double speed", "normal speed",
                "super slow", "fast motion", "fast forward"}, true) &&
        !shownAgain(c, o, p, verb))
        return false;
    // "Put the groove song under the video": a song named, and no picture, is music only;
    // "under the beach and two more clips" says where the song goes.
    if (!o.songs.empty() && o.pictures.empty() && o.clips.empty() && !has(c, {"more", "another", "extra"}, true))
        return false;
    // "Add the sitar under the dark part", "put some music behind the foggy bit", "lay the oboe
    // over the misty pre-dawn": a song said right before where it goes is the thing put in, and
    // a shot said after that place is where it goes, never a shot added, whether or not the place
    // reads. A shot said before the song ("add the beach and the oboe under it") is still added.
    for (std::size_t i = 0; i + 2 < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (t && t->kind != Token::Kind::text) {
            const Uuid id = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
            const auto a = p.asset(id);
            if (!a || a->kind != MediaKind::audio) break;
        } else if (!oneOf(c.w[i], {"music", "song", "tune", "soundtrack", "track", "score", "tunes", "songs"})) {
            continue;
        }
        std::size_t k = i + 1;
        while (k < c.w.size() && oneOf(c.w[k], {"music", "song", "tune", "track", "quietly", "softly", "gently", "low",
                                                "only", "just", "right"}))
            ++k;
        if (k + 1 < c.w.size() &&
            oneOf(c.w[k], {"under", "underneath", "beneath", "behind", "below", "during", "throughout", "over",
                           "across"}) &&
            !oneOf(c.w[k + 1], {"it", "them", "that", "this", "there", "those", "these", "and", "again"}))
            return false;
    }
    // A song said to go under shots, or past the last one, is no shot added.
    std::string cannot;
    if (musicSpan(c, r, o, false, &cannot) || !cannot.empty()) return false;
    const bool noun = has(c, kClipNouns, true);
    const bool named = !o.pictures.empty();
    // "Put the last shot first", "stick the second clip at the end", "place the first one after
    // the city": the thing a verb of placing takes is a shot of the edit told by its place, so
    // it moves; no shot is added unless a copy is said.
    if (!named && oneOf(verb, {"put", "place", "stick", "set", "move", "shift"}) &&
        !has(c, {"another", "copy", "copies", "again", "more", "extra", "new", "duplicate*", "second time", "twice"},
             true)) {
        const auto at = std::find(c.w.begin(), c.w.end(), verb);
        const std::size_t k = static_cast<std::size_t>(at - c.w.begin()) + 1;
        if (k + 2 < c.w.size() && oneOf(c.w[k], {"the", "that", "this", "my", "our"}) &&
            (ordinal(c.w[k + 1]) || oneOf(c.w[k + 1], {"last", "final"})) &&
            (c.w[k + 2].starts_with("clip") || c.w[k + 2].starts_with("shot") || oneOf(c.w[k + 2], {"one", "video", "photo"})))
            return false;
    }
    const bool more = has(c, {"more", "another", "extra", "end", "start", "beginning", "begin", "front", "last",
                              "first", "after", "before", "between", "playhead", "selected", "here", "in", "at"},
                          true) ||
                      o.selection || o.playhead || o.marker || !o.clips.empty();
    // "Add a shot of the dog" describes the shot: a shot by what it shows.
    const auto described = find(c, {"clip of", "shot of", "clips of", "shots of", "video of", "footage of",
                                    "photo of", "picture of", "clip showing", "shot showing", "clip where",
                                    "shot where", "clip with", "shot with"}, 0, true);
    if (!named && described) return false;
    if (!(noun || more) && !named) return false;
    if (!noun && !named && !has(c, {"more", "another", "extra"}, true)) return false;
    // "Stick the city in between": a shot of the edit put between others it
    // doesn't name is moved, not copied, and where to is not said.
    // "Put the interview in the middle": a shot of the edit put somewhere with a verb of
    // placing is moved there too, never copied, wherever the words say.
    const bool placing = has(c, {"in between", "between"}, true) ||
                         (oneOf(verb, {"put", "place", "stick", "set", "move", "shift"}) && !has(c, {"add", "insert"}, true));
    if (named && placing && !shownAgain(c, o, p, verb) &&
        !has(c, {"another", "copy", "copies", "again", "more", "extra", "duplicate*", "second time", "twice"}, true) &&
        std::all_of(o.pictures.begin(), o.pictures.end(), [&](const Uuid& id) { return inEdit(id, p); }))
        return false;
    // "Add a dragon over the city", "add a crossfade between the clips": what
    // is added, the words between the verb and where it goes, is something
    // other than a clip or a file, which no clip of the library is.
    if (v) {
        static const std::initializer_list<std::string_view> places{
            "over", "on", "onto", "to", "into", "in", "at", "between", "after", "before", "under", "across", "for",
            "from", "with", "when", "during", "behind", "beside", "near", "where", "while", "as", "so", "that",
            "halfway", "midway"};
        static const std::initializer_list<std::string_view> clipWords{
            "a", "an", "the", "some", "any", "my", "this", "that", "these", "those", "one", "ones", "another", "more",
            "extra", "other", "new", "few", "couple", "of", "and", "short", "quick", "random", "nice", "good", "little",
            "different", "unused", "last", "first", "final", "b", "roll", "broll", "cutaway", "cutaways", "footage",
            "back", "again", "too", "also", "it", "them", "please", "s", "sec", "secs", "second", "seconds", "long",
            "still", "stills", "copy", "bit", "part"};
        for (std::size_t i = v->end; i < c.w.size() && !oneOf(c.w[i], places); ++i) {
            if (token(c.w[i]) || decimal(c.w[i]) || numberAt(c.w, i) || oneOf(c.w[i], clipWords) ||
                find(c, kClipNouns, i, true).value_or(Hit{c.w.size(), c.w.size()}).begin == i)
                continue;
            return false;
        }
    }
    if (!std::any_of(p.clips.begin(), p.clips.end(), isPicture)) {
        // Nothing to add to: the add route says so.
        Ask a = make(Ask::What::add, c, r);
        a.count = clipCount(c);
        a.place = AskPlace{};
        a.target.files = o.pictures;
        if (!o.pictures.empty()) a.target.kind = AskTarget::Kind::files;
        c.use(0, c.w.size());
        r.out.asks.push_back(std::move(a));
        return true;
    }
    Ask a = make(Ask::What::add, c, r);
    a.count = clipCount(c);
    // Read before the place, so "for 3 seconds" is never read as where it goes.
    if (const auto length = shotLengthSaid(c)) a.amount = AskAmount::absolute(*length);
    std::vector<Uuid> footage;
    a.place = addPlace(c, r, o, footage);
    if (!footage.empty()) {
        a.target.kind = AskTarget::Kind::files;
        a.target.files = footage;
        a.target.words = o.words;
    }
    // "Repeat the beach at the end in slow motion": the words of the shot seen again and where
    // are read; how the copy is to play or look is left for the rules after, of the copy.
    if (shownAgain(c, o, p, verb)) {
        useAll(c, {"again", "once more", "one more time", "a second time", "another time", "as well", "bring back",
                   "brought back", "come back", "comes back", "at the end", "at the start", "at the beginning",
                   "at the front", "to the end", "to the start", "at the very end", "in again"});
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (token(c.w[i]) || (v && i >= v->begin && i < v->end) || c.w[i] == verb ||
                oneOf(c.w[i], {"the", "a", "an", "this", "that", "my", "repeat", "replay", "reprise", "twice", "too",
                               "after", "before", "end", "start", "beginning", "clip", "shot", "one", "please",
                               "and", "qfandqf", "then", "also", "back", "reuse", "duplicate", "copy"}))
                c.use(i, i + 1);
    } else {
        c.use(0, c.w.size());
    }
    r.out.asks.push_back(std::move(a));
    return true;
}

// A shot of what the library shows: "add a shot of the dog".
bool shown(Clause& c, Reading& r, const Objects& o, const std::string& verb) {
    if (!r.context.library || !o.pictures.empty()) return false;
    const auto v = find(c, {"add", "include", "put", "insert", "throw in", "stick in", "append", "place"});
    if (!v && !oneOf(verb, {"add", "include", "put", "insert"})) return false;
    if (newCutWords(c)) return false;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (c.usedAt(i) || token(c.w[i])) continue;
        for (auto& t : Transcript::tokens(c.w[i]))
            if (QString::fromStdString(t).size() >= 3 && !LocalBrain::notThings().contains(t)) words.push_back(t);
    }
    if (words.empty()) return false;
    const LibraryIndex& library = *r.context.library;
    const auto items = library.showing(words);
    if (items.empty()) return false;
    Ask a = make(Ask::What::shown, c, r);
    a.target.kind = AskTarget::Kind::files;
    for (const std::size_t i : items) a.target.files.push_back(library.media()[i].id);
    std::vector<std::string> matched;
    for (const auto& w : words)
        if (!library.matching(items.front(), w).empty()) matched.push_back(w);
    a.value = LocalBrain::askedPhrase(r.typed(c), matched);
    const auto moments = library.moments(words, {items.front()});
    if (const auto m = moments.find(a.target.files.front()); m != moments.end()) a.times = m->second;
    if (o.playhead || has(c, {"right here", "at this point"}, true))
        a.place = AskPlace{AskPlace::Kind::playhead, 0, {}, "at the playhead"};
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (const auto n = decimal(c.w[i]); n && i + 1 < c.w.size() && secondsWord(c.w[i + 1]))
            a.amount = AskAmount::absolute(*n);
    c.use(0, c.w.size());
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- splitting a shot in two -------------------------------------------------------------------

// "Split the beach clip 3 seconds in", "cut the third clip in half", "split the city at 10
// seconds": the shot named cut in two where the words say into it (a time that falls inside
// the shot where it lies in the edit is that moment of it), else at its middle; the amount is
// the seconds into the shot. "The clip" with several shots, or a time past the shot's end, is
// named back rather than guessed; "cut it in half" says how long the edit is to be.
bool splits(Clause& c, Reading& r, const Objects& o) {
    if (o.playhead || has(c, {"here", "playhead", "play head", "screen"}, true)) return false;
    // "Halve it" is half the length; "halve" is no split.
    const auto verb = find(c, {"split", "divide", "cut", "chop", "slice", "break"}, 0, true);
    if (!verb) return false;
    const auto middle = find(c, {"in half", "in two", "into two", "in 2", "into 2", "in the middle", "down the middle",
                                 "at the middle", "halfway", "half way", "at the halfway point", "into halves",
                                 "in halves", "into two pieces", "into 2 pieces", "into two parts", "into 2 parts"},
                             0, true);
    if (!oneOf(c.w[verb->begin], {"split", "divide"}) && !middle) return false;
    // "For a split second" is how briefly, no cut.
    if (!middle && c.w[verb->begin] == "split" && verb->begin + 1 < c.w.size() &&
        oneOf(c.w[verb->begin + 1], {"second", "sec", "moment"}))
        return false;
    const Project& p = r.context.project;
    const std::vector<Clip> shots = orderedClips(p);
    std::optional<Clip> shot;
    for (const Clip& k : shots)
        if ((k.assetID && std::find(o.pictures.begin(), o.pictures.end(), *k.assetID) != o.pictures.end()) ||
            std::find(o.clips.begin(), o.clips.end(), k.id) != o.clips.end()) {
            shot = k;
            break;
        }
    const bool named = !o.pictures.empty() || !o.clips.empty();
    // "Split the clip at 3 seconds", "cut it in two at 0:07": with no shot named, a time of the
    // edit said with "at" tells the shot: the one playing then.
    std::optional<double> atTime;
    for (std::size_t i = 1; i < c.w.size() && !named && !atTime; ++i) {
        if (c.w[i - 1] != "at") continue;
        const auto n = numberAt(c.w, i);
        if (!n || n->end >= c.w.size()) continue;
        if (const auto unit = unitSeconds(c.w[n->end]);
            unit && !(n->end + 1 < c.w.size() && oneOf(c.w[n->end + 1], {"in", "into"})))
            atTime = n->value * *unit;
    }
    if (!named) {
        if (!atTime &&
            !has(c, {"the clip", "the shot", "this clip", "that clip", "this shot", "that shot", "the scene"}, true))
            return false;
        if (shots.size() == 1) shot = shots.front();
        if (atTime)
            for (const Clip& k : shots)
                if (k.start < *atTime && *atTime < k.end()) shot = k;
    }
    if (!shot) {
        r.out.unread.push_back(fromVerb(c, r) + " (Local can't tell which shot)");
        c.use(0, c.w.size());
        r.previousUnread = true;
        return true;
    }
    // Where: "3 seconds in", "2 seconds into it", "after 4 seconds", "at 10 seconds".
    std::optional<double> into;
    for (std::size_t i = 0; i < c.w.size() && !into; ++i) {
        const auto n = numberAt(c.w, i);
        if (!n || n->end >= c.w.size()) continue;
        const auto unit = unitSeconds(c.w[n->end]);
        if (!unit) continue;
        const double seconds = n->value * *unit;
        const bool inWord = n->end + 1 < c.w.size() && oneOf(c.w[n->end + 1], {"in", "into"});
        const bool before = i > 0 && oneOf(c.w[i - 1], {"at", "after"});
        if (!inWord && !before) continue;
        into = !inWord && c.w[i - 1] == "at" && seconds > shot->start && seconds < shot->end() ? seconds - shot->start
                                                                                                : seconds;
    }
    if (into && !(*into > 0.05 && *into < shot->duration - 0.05)) {
        char length[32];
        std::snprintf(length, sizeof length, "%.1f", shot->duration);
        r.out.unread.push_back(fromVerb(c, r) + " (" + p.name(*shot) + " is only " + length + " seconds long)");
        c.use(0, c.w.size());
        r.previousUnread = true;
        return true;
    }
    Ask a = make(Ask::What::split, c, r);
    a.target = pictureTarget(o, r);
    if (!named) {
        a.target.kind = AskTarget::Kind::clips;
        a.target.clips = {shot->id};
        a.target.named = {shot->id};
        a.target.words = p.name(*shot);
    }
    if (into) a.amount = AskAmount::absolute(*into);
    else a.value = "middle";
    c.use(0, c.w.size());
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- the playhead ---------------------------------------------------------------------------

bool playhead(Clause& c, Reading& r, const Objects& o) {
    // "Split the clip here": here is the playhead when cutting.
    const bool here = has(c, {"here"}, true) && has(c, {"split", "cut", "blade", "slice"}, true);
    if (!(o.playhead || here) || o.selection || !o.pictures.empty()) return false;
    std::optional<Ask::What> what;
    if (has(c, {"after", "end here", "end at", "end it", "ends at", "ends here", "stop at", "stop here", "finish",
                "rest of", "everything after", "end the video", "end the edit", "end the cut", "stop the video",
                "ends there"}, true))
        what = Ask::What::endHere;
    else if (has(c, {"before", "start here", "start at", "start it", "starts at", "starts here", "begin", "open at",
                     "open here", "everything before"}, true))
        what = Ask::What::startHere;
    else if (has(c, {"split", "cut", "blade", "slice"}, true))
        what = Ask::What::split;
    if (!what) return false;
    Ask a = make(*what, c, r);
    a.target.kind = AskTarget::Kind::playhead;
    c.use(0, c.w.size());
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- music ----------------------------------------------------------------------------------

// A level change in dB, from the clause's words: "by 3 dB", "a bit" (3),
// "a lot" (10), else 6.
AskAmount levelStep(Clause& c, double sign) {
    // "25% louder", "quieter by 50 percent", "down to 50%": the sound's own
    // strength that much more or less, said in dB; none left is silence.
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
        if (const auto d = decimal(c.w[i]); d && *d > 0 && oneOf(c.w[i + 1], {"%", "percent", "per"})) {
            const std::size_t end = c.w[i + 1] == "per" && i + 2 < c.w.size() && c.w[i + 2] == "cent" ? i + 3 : i + 2;
            if (c.w[i + 1] == "per" && end == i + 2) continue;
            const bool to = i > 0 && oneOf(c.w[i - 1], {"to", "at"});
            c.use(i, end);
            if (i > 0 && oneOf(c.w[i - 1], {"to", "at", "by"})) c.use(i - 1, i);
            const double ratio = to ? *d / 100 : 1 + sign * *d / 100;
            if (ratio < 0.001) return AskAmount::absolute(-60);
            const double dB = std::round(200 * std::log10(ratio)) / 10;
            return to ? AskAmount::absolute(dB) : AskAmount::relative(dB);
        }
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
        if (const auto d = decimal(c.w[i]); d && oneOf(c.w[i + 1], {"db", "decibel", "decibels"})) {
            const bool to = i > 0 && oneOf(c.w[i - 1], {"to", "at"});
            c.use(i, i + 2);
            if (i > 0 && oneOf(c.w[i - 1], {"to", "at", "by"})) c.use(i - 1, i);
            return to ? AskAmount::absolute(*d > 0 ? -*d : *d) : AskAmount::relative(sign * std::abs(*d));
        }
    // "By half", "in half": half the sound's strength, 6 dB.
    if (const auto h = find(c, {"by half", "in half", "by a half"})) {
        c.use(h->begin, h->end);
        return AskAmount::relative(6 * sign);
    }
    if (const auto h = smallStep(c, true)) {
        c.use(h->begin, h->end);
        AskAmount a = AskAmount::relative(3 * sign);
        a.slight = true;
        return a;
    }
    if (const auto h = bigStep(c)) {
        c.use(h->begin, h->end);
        return AskAmount::relative(10 * sign);
    }
    if (strongComplaint(c)) return AskAmount::relative(10 * sign);
    return AskAmount::relative(6 * sign);
}

// How loud something is said to be, as it is now: "a little loud", "kinda
// quiet", "way too loud". Loud asks for it lower, quiet for it higher.
void stateLevel(const Clause& c, std::optional<Hit>& down, std::optional<Hit>& up) {
    for (std::size_t i = 1; i < c.w.size(); ++i) {
        const bool loud = oneOf(c.w[i], {"loud", "noisy", "overpowering", "deafening", "blaring"});
        const bool quiet = oneOf(c.w[i], {"quiet", "soft", "faint", "low", "weak"});
        if ((!loud && !quiet) || c.usedAt(i)) continue;
        // "The music's loud": the word before ends in "'s", the "is" of its noun.
        const bool is = c.w[i - 1].size() > 2 && c.w[i - 1].ends_with("'s");
        if (!is && !oneOf(c.w[i - 1], {"is", "are", "too", "so", "very", "really", "pretty", "quite", "rather", "kinda",
                                       "bit", "little", "way", "super", "seems", "feels", "sounds", "of"}))
            continue;
        (loud ? down : up) = Hit{i, i + 1};
        return;
    }
}

// A word that says how a song should feel ("calm", "sunny", "dramatic"), as the song
// chooser reads it, or one of the song moods.
bool songMood(std::string_view w) { return oneOf(w, kSongMoods) || SongByFeel::feelOf(w) != SongByFeel::Feel::none; }
// A word that says what plays a song or how it sounds, as a song's name may say it: "piano",
// "twangy", "oompah", or a word of a song's name in the library ("folky" of folk-fiddle).
bool songSound(std::string_view w, const Project& p) {
    return SongByFeel::isSound(SongByFeel::plain(w)) || !SongByFeel::playedBy(w).empty() || SongByFeel::namedBy(w, p);
}

std::optional<double> secondsSaid(Clause& c);

// Words saying the music covers a voice: "drowning out", "buries", "swamps", "overpowers",
// "can't hear her over", "gets lost under". Not said with a turn against it ("it doesn't
// drown her out").
std::optional<Hit> coversAVoice(const Clause& c) {
    const auto h = find(c, {"drown*", "bury", "buries", "burying", "buried", "swamp*", "overpower*", "overwhelm*",
                            "smother*", "lost under", "lost in", "lost behind", "lost beneath", "can't hear",
                            "cant hear", "cannot hear", "can hardly hear", "can barely hear", "hardly hear",
                            "barely hear", "hard to hear", "can't make out", "cant make out", "competing with",
                            "competes with", "fighting with", "fights with", "stepping on", "steps on",
                            "talking over", "too loud for"}, 0, true);
    if (!h || (negated(c.w, h->begin) && !oneOf(c.w[h->begin], {"can't", "cant", "cannot"}))) return std::nullopt;
    return h;
}

// Whether the words of a covering ("drown out", "bury") ask the music to cover a sound
// rather than say it does: said as the clause's verb ("drown out the duck with the music",
// "please bury the engine under the song") or of the music let or made to ("let the music
// drown him out", "make the song swamp the wind").
bool coverWished(const Clause& c, const Hit& h) {
    if (!oneOf(c.w[h.begin], {"drown", "bury", "swamp", "smother", "overpower", "overwhelm"})) return false;
    std::size_t k = h.begin;
    while (k > 0 && oneOf(c.w[k - 1], {"please", "pls", "just", "and", "then", "now", "also", "can", "could", "you",
                                       "we", "i", "want", "wanna", "to", "would", "like", "let's", "lets", "try",
                                       "totally", "completely", "kind", "of", "sort", "maybe"}))
        --k;
    if (k == 0) return true;
    // "Let the music drown her out", "have the song bury the traffic".
    for (std::size_t j = k; j-- > 0;) {
        if (oneOf(c.w[j], {"let", "make", "have", "get"})) return true;
        if (!oneOf(c.w[j], {"the", "music", "song", "tune", "soundtrack", "a", "bit", "some"})) break;
    }
    return false;
}

// The stretch of the edit from the first shot the clause names to the end of the last.
std::optional<std::pair<double, double>> shotsSpan(const Reading& r, const Objects& o) {
    std::optional<double> from, to;
    for (const Clip& k : orderedClips(r.context.project)) {
        const bool named = std::find(o.clips.begin(), o.clips.end(), k.id) != o.clips.end() ||
                           (k.assetID && std::find(o.pictures.begin(), o.pictures.end(), *k.assetID) != o.pictures.end());
        if (!named) continue;
        from = std::min(from.value_or(k.start), k.start);
        to = std::max(to.value_or(k.end()), k.end());
    }
    if (!from) return std::nullopt;
    return std::pair(*from, *to);
}

// Words that only go on describing a song or saying where it plays: a feel or what plays it
// ("folky", "with a fiddle"), or a place among the shots ("under the gates", "during the duck").
bool songWordsOrPlace(const Clause& c, const Reading& r) {
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (token(c.w[i])) continue;
        if (songMood(c.w[i]) || songSound(c.w[i], r.context.project) ||
            oneOf(c.w[i], {"under", "underneath", "beneath", "below", "behind", "over", "during", "throughout",
                           "across", "music", "song", "tune"}))
            return true;
    }
    return false;
}

// "The music ends too early", "the song stops before the video does", "the song is too short",
// "the music runs out before the end": a song said to end before it should. Its start said
// too early is a move, an end said too sudden a fade, and the edit said too short for it no
// complaint of the song.
// "A longer song", "another longer track", "a longer one": a song that lasts longer asked for;
// the word "longer".
std::optional<Hit> longerSongAsked(const Clause& c) {
    for (std::size_t i = 1; i + 1 < c.w.size(); ++i)
        if (c.w[i] == "longer" && oneOf(c.w[i - 1], {"a", "an", "another", "some", "something"}) &&
            oneOf(c.w[i + 1], {"song", "songs", "one", "track", "tune", "piece", "music", "soundtrack"}))
            return Hit{i, i + 1};
    return std::nullopt;
}

bool songEndsTooEarly(const Clause& c) {
    const bool endSaid = has(c, {"ends", "end", "ending", "stops", "stop", "finishes", "finish", "runs out",
                                 "run out", "cuts out", "dies", "goes quiet", "goes silent", "is over"},
                             true);
    return ((endSaid && has(c, {"too early", "too soon", "early", "before the end", "before the video",
                                "before the edit", "before the picture", "before the last shot", "before the film"},
                            true)) ||
            has(c, {"too short", "not long enough", "isn't long enough", "is not long enough",
                    "doesn't last long enough", "does not last long enough", "doesn't last", "does not last",
                    "runs out", "run out"},
                true)) &&
           !has(c, {"start*", "begin*", "come in", "comes in", "kick* in", "fade*", "shorter", "cut", "trim",
                    "video is", "edit is", "film is"},
                true);
}

bool music(Clause& c, Reading& r, const Objects& o, const std::string& verb) {
    // "Caption the speech", "add subtitles to the voiceover": a sound file named beside captions
    // is what they show, never a song to lay under the edit.
    if (find(c, {"caption*", "subtitle*", "transcri*"}, 0, true) &&
        !has(c, {"music", "song", "songs", "soundtrack*", "tune", "tunes", "backing track", "under", "underneath",
                 "behind", "beneath"}, true))
        return false;
    // The song's own opening cut read the whole clause: its "at the start" is the song's.
    if (!r.out.asks.empty() && r.out.asks.back().music && r.out.asks.back().music->op == MusicAsk::Op::head &&
        std::all_of(c.used.begin(), c.used.end(), [](bool u) { return u; }))
        return false;
    const auto songToken = [&]() -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (const auto t = token(c.w[i]); t && t->kind != Token::Kind::text) {
                const Uuid id = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
                const auto a = r.context.project.asset(id);
                if (a && a->kind == MediaKind::audio) return i;
            }
        return std::nullopt;
    }();
    auto noun = find(c, {"music", "song", "soundtrack*", "tune", "backing track", "background track", "music track",
                         "track", "music's", "song's", "tune's"});
    // The music named in the clause before: "it".
    if (!noun && !songToken && o.music)
        if (const auto it = find(c, {"it", "them"})) noun = it;
    // "Make the music quieter and fade out", "turn the song up, then fade in slowly": a fade said
    // bare, with nothing of its own to fade and no place, right after a change of the song there,
    // is that song's, as "…and fade it out" is.
    if (!noun && !songToken && r.previousMusic && !r.out.asks.empty() && r.out.asks.back().music &&
        r.out.asks.back().music->op != MusicAsk::Op::remove && songUnderEdit(r.context.project))
        if (const auto f = find(c, {"fade", "fades", "fading"})) {
            bool bare = true;
            for (std::size_t i = 0; i < c.w.size() && bare; ++i) {
                if (const auto n = numberAt(c.w, i); n && n->end < c.w.size() && unitWord(c.w[n->end])) {
                    i = n->end;
                    continue;
                }
                bare = oneOf(c.w[i], {"and", "then", "also", "please", "pls", "fade", "fades", "fading", "in", "out",
                                      "in&out", "away", "slowly", "slow", "gently", "gradually", "quickly", "quick",
                                      "a", "bit", "little", "over", "for"});
            }
            if (bare) noun = f;
        }
    // "Use a longer one" with a song under the edit: the one is a song.
    if (!noun && !songToken && songUnderEdit(r.context.project))
        if (const auto longer = longerSongAsked(c); longer && c.w[longer->end] == "one")
            noun = Hit{longer->end, longer->end + 1};
    // "Put something chill under it", "play something upbeat behind the video":
    // a thing of a mood laid under the picture is a song.
    bool moodThing = false;
    // "Something oompah-ish", "something a bit twangy": what it sounds like is a song's too.
    const auto soundAfter = [&](std::size_t i) {
        std::size_t k = i + 1;
        while (k < c.w.size() && oneOf(c.w[k], {"more", "a", "bit", "little", "really", "very", "kind", "of", "kinda"}))
            ++k;
        return k < c.w.size() && !c.usedAt(k) && !token(c.w[k]) && songSound(c.w[k], r.context.project);
    };
    if (!noun && !songToken)
        for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
            if (oneOf(c.w[i], {"something", "anything"}) && !c.usedAt(i) &&
                (oneOf(c.w[i + 1], kSongMoods) || soundAfter(i) ||
                 (songUnderEdit(r.context.project) &&
                  has(c, {"swap", "switch", "change", "replace", "go with", "rather have"}, true) &&
                  SongByFeel::feelOf(SongByFeel::plain(c.w[i + 1])) != SongByFeel::Feel::none)) &&
                (has(c, {"under", "underneath", "beneath", "behind", "below", "during", "throughout", "over",
                         "in the background", "over it", "to it", "over the video", "over the picture", "for the music", "as the music", "for music",
                         "as music", "for the soundtrack", "as the soundtrack"}, true) ||
                 // "Put on something energetic", "I want something upbeat": laid or wanted, a
                 // thing of a song's mood is a song.
                 has(c, {"put on", "put", "add", "play", "throw", "throw on", "give", "use", "want", "need",
                         "get", "find", "pick", "choose", "try", "bring", "stick on", "chuck on", "swap", "switch",
                         "change", "replace", "go with", "rather have"}, true))) {
                noun = Hit{i, i + 1};
                moodThing = true;
                break;
            }
    // "Put some funk under it", "add some piano behind the video": a kind of music or what
    // plays it, laid under the picture, is a song of that kind.
    if (!noun && !songToken)
        for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
            if ((oneOf(c.w[i], {"some", "a bit of", "little"}) || (songMood(c.w[i]) && !c.usedAt(i))) &&
                !c.usedAt(i + 1) &&
                (oneOf(c.w[i + 1], kSongKinds) || SongByFeel::isSound(c.w[i + 1]) ||
                 oneOf(c.w[i + 1], {"drums", "drum", "beats", "guitar", "strings", "synth", "synths", "ukulele",
                                    "violin", "percussion", "bongos", "marimba"})) &&
                has(c, {"under", "underneath", "beneath", "behind", "in the background", "over it", "to it", "on it",
                        "over the video", "over the picture", "on", "add", "put", "play", "throw", "use"}, true)) {
                noun = Hit{i + 1, i + 2};
                // Laid under shots named ("some jazz under the city"), it plays under those.
                moodThing = true;
                break;
            }
    // "Track" alone is music only with a music word near it, or as the thing
    // asked for ("use a different track", "try another track"), never as a
    // place ("on a new track").
    if (noun && c.w[noun->begin] == "track" && !has(c, {"music", "song", "audio", "sound"}, true) && !songToken) {
        const std::size_t k = noun->begin;
        const auto word = [&](std::size_t back) -> std::string_view { return k >= back ? std::string_view(c.w[k - back]) : ""; };
        const auto longer = longerSongAsked(c);
        const bool asked = oneOf(word(1), {"different", "another", "other", "new", "better", "second", "fresh"}) ||
                           (longer && longer->begin + 1 == k) ||
                           oneOf(word(1), kSongMoods) || oneOf(word(1), kSongKinds) ||
                           (oneOf(word(1), {"a", "the"}) && oneOf(word(2), {"use", "play", "pick", "choose", "try",
                                                                             "swap", "change", "replace", "switch"}));
        const bool place = oneOf(word(2), {"on", "onto", "to", "into", "in"}) || oneOf(word(3), {"on", "onto", "to", "into", "in"});
        // "A fun track under the chalk bag", "add a track behind the city": a track said by
        // what it is like, or laid under shots, is a song, shots named or not.
        const bool described = oneOf(word(1), kSongMoods) || oneOf(word(1), kSongKinds) ||
                               SongByFeel::feelOf(SongByFeel::plain(word(1))) != SongByFeel::Feel::none;
        const bool laidUnder = k + 1 < c.w.size() && oneOf(c.w[k + 1], {"under", "underneath", "beneath", "behind",
                                                                         "below", "during", "throughout"});
        if (!(described || laidUnder) && (!asked || place || o.picture())) noun.reset();
        else if ((described || laidUnder) && place) noun.reset();
        else if (described || laidUnder) moodThing = true;
    }
    // Cutting to the beat is about the cuts, with or without a word for the song.
    if (const auto beat = find(c, {"to the beat", "on the beat", "with the beat", "to the rhythm", "on beat",
                                   "to the tempo", "on the beats", "to the beats"});
        beat && !noun && !songToken) {
        Ask a = make(Ask::What::improve, c, r);
        a.value = "beat";
        c.use(beat->begin, beat->end);
        useWord(c, {"cut", "cuts", "sync", "synced", "time", "timed", "edit", "match", "it"});
        r.out.asks.push_back(std::move(a));
        return true;
    }
    if (!noun && !songToken) return false;
    // The one song playing (the one named, when one is): its file and where it plays; none
    // when no song, or several, play.
    struct Playing {
        Uuid song;
        double from = 0, to = 0;
    };
    const auto playingNow = [&]() -> std::optional<Playing> {
        std::optional<Uuid> wanted;
        if (songToken) {
            const auto t = token(c.w[*songToken]);
            wanted = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
        }
        std::optional<Playing> out;
        for (const Clip& k : r.context.project.clips) {
            if (k.kind != ClipKind::audio || k.linkID || !k.assetID || (wanted && *k.assetID != *wanted)) continue;
            if (out && out->song != *k.assetID) return std::nullopt;
            if (!out) out = Playing{*k.assetID, k.start, k.end()};
            out->from = std::min(out->from, k.start);
            out->to = std::max(out->to, k.end());
        }
        return out;
    };
    const auto editEnds = [&] {
        std::pair<double, double> ends{std::numeric_limits<double>::infinity(), 0};
        for (const Clip& k : orderedClips(r.context.project)) {
            ends.first = std::min(ends.first, k.start);
            ends.second = std::max(ends.second, k.end());
        }
        return ends;
    };
    const auto songTo = [&](const Playing& now, double to) {
        Ask a = make(Ask::What::music, c, r);
        a.target = musicTarget(o);
        a.target.span = std::pair(now.from, to);
        MusicAsk m;
        m.op = MusicAsk::Op::add;
        m.song = now.song;
        // Asked to reach further than it plays now, it plays again where its own end comes first.
        if (to > now.to + 0.05) m.loop = true;
        a.music = m;
        c.use(0, c.w.size());
        r.out.asks.push_back(std::move(a));
        return true;
    };
    // "Add the marimba song too", "put a second song after the first", "add another song after
    // this one, the accordion": a song added beside the one laid, no place said, plays after it
    // to the edit's end, never in its place; the song laid playing to the edit's end leaves it
    // no room, which is named back.
    if (songUnderEdit(r.context.project) && !o.picture() &&
        has(c, {"too", "also", "as well", "another", "second", "extra", "after the first", "after this one",
                "after that one", "after it", "after the first one", "after the other"},
            true) &&
        has(c, {"add", "put", "use", "play", "lay", "include", "throw in", "bring in", "stick"}, true) &&
        !has(c, {"under", "over", "during", "behind", "beneath", "for the", "at the", "from", "before", "start",
                 "end", "ending", "beginning", "instead", "swap", "replace", "switch", "change", "again", "twice",
                 "loop*", "repeat*", "second half", "first half", "seconds"},
             true)) {
        std::optional<Uuid> adding;
        if (songToken) {
            const auto t = token(c.w[*songToken]);
            adding = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
        }
        double laidEnd = 0;
        std::vector<Uuid> laid;
        for (const Clip& k : MusicBed::songs(r.context.project)) {
            laidEnd = std::max(laidEnd, k.end());
            if (k.assetID) laid.push_back(*k.assetID);
        }
        // None named: the library's first song that plays nowhere in the edit.
        if (!adding)
            for (const MediaAsset& a : r.context.project.assets)
                if (a.kind == MediaKind::audio && a.duration >= MusicBed::kShortestSong &&
                    std::find(laid.begin(), laid.end(), a.id) == laid.end()) {
                    adding = a.id;
                    break;
                }
        if (adding && std::find(laid.begin(), laid.end(), *adding) == laid.end()) {
            const auto [first, last] = editEnds();
            if (laidEnd >= last - 3) {
                r.out.unread.push_back(r.typed(c) +
                                       " (the song there plays to the end of the edit: say which shots the other goes under)");
                c.use(0, c.w.size());
                return true;
            }
            return songTo(Playing{*adding, laidEnd, last}, last);
        }
    }
    // "End the music 2 seconds earlier", "make the song 3 s shorter", "let the music run a
    // second longer": the song playing keeps its start, and its end moves by that much, held
    // inside the edit and never before the song has played a second.
    if (!has(c, {"fade", "fades", "fading", "start", "starts", "begin", "begins", "come in", "comes in", "kick in",
                 "kicks in"},
             true)) {
        const bool ending = has(c, {"end", "ends", "stop", "stops", "finish", "finishes", "cut", "cuts"}, true);
        std::optional<double> way;
        if (has(c, {"shorter", "shorten"}, true) || (ending && has(c, {"earlier", "sooner"}, true))) way = -1.0;
        else if (has(c, {"longer", "lengthen", "extend"}, true) || (ending && has(c, {"later"}, true))) way = 1.0;
        Clause probe = c;
        const auto by = way ? secondsSaid(probe) : std::nullopt;
        if (way && by && *by > 0 && !has(c, {"before", "after", "when", "once", "at", "to"}, true))
            if (const auto now = playingNow()) {
                const auto [first, last] = editEnds();
                const double to = *way < 0 ? std::max(now->from + 1, now->to - *by) : std::min(last, now->to + *by);
                c = probe;
                if (*way > 0 && now->to >= last - 0.05) {
                    r.out.unread.push_back(r.typed(c) + " (the song already plays to the end of the edit)");
                    c.use(0, c.w.size());
                    return true;
                }
                return songTo(*now, to);
            }
        // "Make the music end sooner", "stop the song a bit earlier": with no seconds said, the
        // song loses the step a trim gives off its end, as a shot said to end sooner loses its
        // tail; held, as above, to a second of it played.
        if (way && *way < 0 && !by && ending && has(c, {"earlier", "sooner"}, true) &&
            !has(c, {"shorter", "shorten", "before", "after", "when", "once", "at", "to", "than"}, true))
            if (const auto now = playingNow(); now && now->to - now->from > 1.05) {
                const bool slight = has(c, {"a bit", "a little", "slightly", "a touch", "a tad", "bit", "little"}, true);
                const double step = (slight ? 0.1 : 0.25) * (now->to - now->from);
                return songTo(*now, std::max(now->from + 1, now->to - step));
            }
    }
    // "Play the song twice", "repeat the music two times": the song playing, from where it
    // starts, for that many plays of it, held inside the edit.
    if (const auto times = has(c, {"twice", "two times", "2 times", "2x"}, true)     ? 2
                           : has(c, {"three times", "3 times", "thrice"}, true) ? 3
                                                                                 : 0;
        times && has(c, {"play", "plays", "played", "repeat", "repeated", "loop", "looped", "run", "have", "hear"}, true) &&
        !has(c, {"fade*", "stop*", "from", "faster", "slower", "speed", "louder", "quieter", "as loud", "as long"},
             true) &&
        !o.picture())
        if (const auto now = playingNow()) {
            const auto [first, last] = editEnds();
            const auto song = r.context.project.asset(now->song);
            const double once = song ? song->duration : now->to - now->from;
            const double to = std::min(last, now->from + times * once);
            if (to <= now->to + 0.5) {
                r.out.unread.push_back(r.typed(c) + " (the edit ends before the song could play again)");
                c.use(0, c.w.size());
                return true;
            }
            songTo(*now, to);
            r.out.asks.back().music->loop = true;
            return true;
        }
    // "Let the music play till the end", "keep the song going to the end", "the music should
    // run right to the end", "let the song run to the last shot", "the music should last the
    // whole video", and the song said to end too early ("the music ends too early", "the song
    // is too short"): the song playing, from where it starts, on to the edit's end.
    const bool toLastShot = has(c, {"to the last shot", "till the last shot", "until the last shot",
                                    "to the final shot", "till the final shot", "until the final shot",
                                    "to the last clip", "until the last clip", "to the end of the last shot",
                                    "into the last shot", "through the last shot"},
                                true);
    // Said with a longer song asked for ("the music runs out, use a longer track"), the song
    // running out is why that song is wanted, and the longer song is what is done.
    const bool longerAsked = longerSongAsked(c) && songUnderEdit(r.context.project);
    if (!longerAsked && ((songEndsTooEarly(c) && !o.picture()) ||
        (has(c, {"till the end", "until the end", "to the end", "through to the end", "all the way to the end",
                "right to the end", "to the very end", "til the end", "till the finish", "to the finish",
                "the whole video", "the whole way", "the whole thing", "the whole edit", "the entire video",
                "the entire thing", "the full video", "all the way through", "right through", "to the last shot",
                "till the last shot", "until the last shot", "to the final shot", "till the final shot",
                "until the final shot", "to the last clip", "until the last clip", "to the end of the last shot",
                "into the last shot", "through the last shot"},
            true) &&
        has(c, {"play", "plays", "playing", "run", "runs", "keep", "keeps", "carry", "carries", "continue", "continues",
                "last", "lasts", "go", "goes", "going", "extend", "stretch", "let"},
            true) &&
        !has(c, {"fade*", "stop*", "cut*", "from", "loop*", "repeat*", "again", "once", "under", "over", "behind",
                 "during"},
             true) &&
        (!o.picture() || toLastShot))))
        if (const auto now = playingNow()) {
            const auto [first, last] = editEnds();
            if (now->to >= last - 0.05) {
                r.out.unread.push_back(r.typed(c) + " (the song already plays to the end of the edit)");
                c.use(0, c.w.size());
                return true;
            }
            return songTo(*now, last);
        }
    // "Start the music 2 seconds earlier", "bring the song in a second sooner", "push the music
    // back 3 s", "move it a second later": the song playing moves by that much, its length
    // kept, held inside the edit. Its end alone ("end the music a second earlier") or its
    // fade is no move.
    if (const auto direction = [&]() -> std::optional<double> {
            if (has(c, {"end", "ends", "ending", "stop", "stops", "finish", "finishes", "fade", "fades", "fading",
                        "cut", "longer", "shorter"},
                    true))
                return std::nullopt;
            const bool moving = has(c, {"start", "starts", "begin", "begins", "come in", "comes in", "bring", "move",
                                        "shift", "push", "nudge", "slide", "delay", "kick in", "kicks in"},
                                    true);
            if (!moving) return std::nullopt;
            // "2 seconds before the city" is a place by a shot, no move by an amount.
            if (has(c, {"before", "after", "into", "from"}, true)) return std::nullopt;
            if (has(c, {"earlier", "sooner"}, true)) return -1.0;
            if (has(c, {"later", "back", "delay", "delayed"}, true)) return 1.0;
            return std::nullopt;
        }()) {
        std::optional<Uuid> playing;
        bool several = false;
        if (songToken) {
            const auto t = token(c.w[*songToken]);
            playing = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
        }
        double s0 = 0, e0 = 0;
        bool any = false;
        for (const Clip& k : r.context.project.clips)
            if (k.kind == ClipKind::audio && !k.linkID && k.assetID && (!songToken || *k.assetID == *playing)) {
                if (playing && *playing != *k.assetID) several = true;
                playing = *k.assetID;
                s0 = any ? std::min(s0, k.start) : k.start;
                e0 = any ? std::max(e0, k.end()) : k.end();
                any = true;
            }
        Clause probe = c;
        const auto by = secondsSaid(probe);
        if (any && !several && by && *by > 0) {
            double first = std::numeric_limits<double>::infinity(), last = 0;
            for (const Clip& k : orderedClips(r.context.project)) {
                first = std::min(first, k.start);
                last = std::max(last, k.end());
            }
            const double shift = *direction * *by;
            const double from = std::clamp(s0 + shift, first, std::max(first, last - 0.5));
            const double to = std::min(last, from + (e0 - s0));
            c = probe;
            return songTo(Playing{*playing, from, to}, to);
        }
    }
    // "The pop song", "some rock music": a kind of song, no ask of its own ("pop" is no "make it pop").
    // "Some chill music", "something upbeat": its mood. Either is kept to say which song was chosen for it.
    std::string style;
    bool kindBefore = false;
    if (noun && noun->begin > 0 && oneOf(c.w[noun->begin - 1], kSongKinds)) {
        style = c.w[noun->begin - 1];
        c.use(noun->begin - 1, noun->begin);
        kindBefore = true;
    }
    // The kind said as the thing itself ("some funk", "some drums") is the song's kind.
    if (noun && !oneOf(c.w[noun->begin], {"backing", "background", "it", "them", "something", "anything"}) &&
        !c.w[noun->begin].starts_with("soundtrack") && !c.w[noun->begin].starts_with("music") &&
        !c.w[noun->begin].starts_with("song") && !c.w[noun->begin].starts_with("tune") &&
        !c.w[noun->begin].starts_with("track"))
        style = c.w[noun->begin];
    if (noun || songToken) {
        // The mood said before the song's word ("some upbeat pop music"), or
        // of the one asked for instead ("swap it for something more upbeat"):
        // its words are the song's, never a pace or a look of the edit.
        std::optional<std::size_t> mood;
        // Every word of the description counts: "slow sad music", "an upbeat happy tune",
        // "soft and sunny": the moods said together, and what joins them.
        std::vector<std::size_t> moods;
        const std::size_t at = noun ? noun->begin : *songToken;
        const std::size_t kind = kindBefore ? at - 1 : at;
        // "Quieter music", "louder music please" with a song under the edit: the music laid made
        // quieter or louder; "a quieter song", "some louder music" ask for another song.
        if (noun && kind > 0 && oneOf(c.w[kind - 1], {"quieter", "louder"}) && !c.usedAt(kind - 1) &&
            (kind < 2 || !oneOf(c.w[kind - 2], {"a", "an", "some", "another", "different", "other", "new", "more",
                                                 "something", "with", "for", "play", "use"})) &&
            std::any_of(r.context.project.clips.begin(), r.context.project.clips.end(),
                        [](const Clip& k) { return k.kind == ClipKind::audio && !k.linkID && k.assetID; })) {
            Ask a = make(Ask::What::music, c, r);
            a.target.kind = AskTarget::Kind::music;
            MusicAsk level;
            level.op = MusicAsk::Op::level;
            a.music = level;
            a.amount = AskAmount::relative(c.w[kind - 1] == "louder" ? 6 : -6);
            r.out.asks.push_back(std::move(a));
            c.use(kind - 1, noun->end);
            useWord(c, {"the", "please", "pls", "and", "a", "bit", "little"});
            return true;
        }
        // "Sleepy music", "some drowsy tune": any word the song chooser reads as a feel.
        if (kind > 0 && (oneOf(c.w[kind - 1], kSongMoods) ||
                         (noun && !c.usedAt(kind - 1) && !token(c.w[kind - 1]) &&
                          (songMood(c.w[kind - 1]) || songSound(c.w[kind - 1], r.context.project)))))
            mood = kind - 1;
        if (mood)
            for (std::size_t k = *mood; k-- > 0;) {
                if (c.usedAt(k)) break;
                if (songMood(c.w[k])) moods.insert(moods.begin(), k);
                else if (!(oneOf(c.w[k], {"and", "qfandqf", "but", "yet"}) && k > 0 && songMood(c.w[k - 1]))) break;
            }
        for (std::size_t i = 0; i < c.w.size() && !mood; ++i) {
            if (!oneOf(c.w[i], {"something", "anything", "one"})) continue;
            std::size_t k = i + 1;
            while (k < c.w.size() && oneOf(c.w[k], {"more", "a", "bit", "little", "really", "very", "less"})) ++k;
            // "Something with a piano", "something like an organ": what plays it.
            if (k < c.w.size() && oneOf(c.w[k], {"with", "like", "featuring"})) {
                std::size_t m = k + 1;
                while (m < c.w.size() && oneOf(c.w[m], {"a", "an", "the", "some"})) ++m;
                if (m < c.w.size() && !c.usedAt(m) && !token(c.w[m]) && songSound(c.w[m], r.context.project)) k = m;
            }
            // "Something calmer", "something a bit happier": the mood of the song asked for,
            // never a pace of the edit.
            // "Something folky" with folk-fiddle in the library: what a song's name says.
            if (k < c.w.size() && !c.usedAt(k) && !token(c.w[k]) &&
                (SongByFeel::feelOf(SongByFeel::plain(c.w[k])) != SongByFeel::Feel::none ||
                 SongByFeel::isSound(SongByFeel::plain(c.w[k])) ||
                 SongByFeel::namedBy(c.w[k], r.context.project))) {
                c.use(i + 1, k);
                mood = k;
                continue;
            }
            if (k < c.w.size() && (oneOf(c.w[k], kSongMoods) ||
                                   oneOf(c.w[k], {"calmer", "slower", "faster", "happier", "sadder", "softer", "gentler",
                                                  "livelier", "chiller", "darker", "brighter", "quieter", "mellower",
                                                  "heavier", "lighter", "punchier", "funkier", "groovier",
                                                  "jazzier", "dreamier"}))) {
                c.use(i + 1, k);
                mood = k;
            }
        }
        // "Music that's upbeat", "a song which is calm": the mood said after the song's word.
        if (!mood && noun)
            for (std::size_t k = noun->end; k + 1 < c.w.size() && k < noun->end + 3; ++k)
                if (oneOf(c.w[k], {"that's", "thats", "that", "which", "which's"}) &&
                    !c.usedAt(k + 1)) {
                    std::size_t m = k + 1;
                    while (m < c.w.size() && oneOf(c.w[m], {"is", "more", "a", "bit", "little", "really", "very", "kind",
                                                            "of", "kinda", "sounds", "feels"}))
                        ++m;
                    if (m < c.w.size() && oneOf(c.w[m], kSongMoods)) {
                        c.use(noun->end, m);
                        mood = m;
                        break;
                    }
                }
        if (mood) {
            // And those said after it: "something soft and sunny".
            std::vector<std::size_t> after;
            for (std::size_t k = *mood + 1; k < c.w.size() && !c.usedAt(k);) {
                // "Oompah-ish": the "ish" is the word's.
                if (c.w[k] == "ish") {
                    c.use(k, k + 1);
                    ++k;
                    continue;
                }
                // What plays it said among the feels ("lively and folky", "soft, dreamy, piano")
                // describes it as much as a feel does.
                const auto describing = [&](std::size_t w) {
                    return songMood(c.w[w]) || (!token(c.w[w]) && songSound(c.w[w], r.context.project));
                };
                if (describing(k)) {
                    after.push_back(k++);
                    continue;
                }
                // "Slower and more solemn", "soft but a bit brighter": the joining words are the
                // description's too.
                std::size_t m = k;
                while (m < c.w.size() && !c.usedAt(m) && m < k + 4 &&
                       oneOf(c.w[m], {"and", "qfandqf", "but", "yet", "more", "even", "a", "bit", "little", "very", "really"}))
                    ++m;
                if (m > k && m < c.w.size() && !c.usedAt(m) && describing(m)) {
                    c.use(k, m);
                    k = m;
                    continue;
                }
                // "Like an organ", "with a piano", "on the guitar": what plays it.
                if (oneOf(c.w[k], {"like", "with", "using", "featuring", "on"})) {
                    m = k + 1;
                    while (m < c.w.size() && !c.usedAt(m) && oneOf(c.w[m], {"a", "an", "the", "some", "lots", "of"})) ++m;
                    if (m < c.w.size() && !c.usedAt(m) && !token(c.w[m]) && songSound(c.w[m], r.context.project)) {
                        c.use(k, m);
                        after.push_back(m);
                        k = m + 1;
                        continue;
                    }
                }
                break;
            }
            moods.push_back(*mood);
            moods.insert(moods.end(), after.begin(), after.end());
            std::string said;
            for (std::size_t k : moods) {
                said += (said.empty() ? "" : " ") + c.w[k];
                c.use(k, k + 1);
            }
            // The words joining them belong to the description too.
            for (std::size_t k = moods.front(); k < moods.back(); ++k)
                if (oneOf(c.w[k], {"and", "qfandqf", "but", "yet"})) c.use(k, k + 1);
            style = style.empty() ? said : said + " " + style;
        }
    }
    const std::size_t where = noun ? noun->begin : *songToken;
    std::optional<Uuid> song;
    if (songToken) {
        const auto t = token(c.w[*songToken]);
        song = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
    } else if (o.songs.size() == 1) {
        // "It" or "them" said of the song the clause before named.
        song = o.songs.front();
    }
    // The question back when a song asked for by its feel could be any of several.
    std::optional<std::string> askBack;
    auto finishMusic = [&](Ask a) {
        if (askBack) {
            r.out.unread.push_back(*askBack);
            c.use(0, c.w.size());
            r.previousUnread = true;
            r.previousSongAskedBack = true;
            return true;
        }
        if (noun) c.use(noun->begin, noun->end);
        if (songToken) c.use(*songToken, *songToken + 1);
        useWord(c, {"background", "some", "the", "a", "new", "song", "music"});
        useLittle(c);
        r.out.asks.push_back(std::move(a));
        return true;
    };
    // The clips a song named goes under, and how many more: no level or other ask of their words.
    std::string cannot;
    // "Something tense for the robot race": a thing of a song's mood is the song, and the
    // shot after it where it plays, as "the music" would be.
    auto span = musicSpan(c, r, o, moodThing, &cannot);
    // The shots a song goes under, so a plan that moves them first (a speed change, a trim
    // asked before) lays it under them where they then are.
    std::vector<Uuid> spanShots;
    if (span)
        for (const Clip& k : orderedClips(r.context.project))
            if (k.start >= span->first - 1e-6 && k.end() <= span->second + 1e-6) spanShots.push_back(k.id);
    if (!span) span = musicTimeSpan(c, r, o);
    // "Play the fanfare right at the start", "a song to close on": the song plays once, from
    // the edit's start or to its end, never played again and again under the whole edit.
    std::optional<bool> fromStart;
    if (!span && !o.picture() && !has(c, {"fade*"}, true)) fromStart = songAtAnEnd(c);
    // A stretch at an end of the edit, not the moment it starts or ends.
    const bool endStretch = fromStart.has_value();
    if (fromStart) {
        useWord(c, {"right", "just"});
    } else if (!span && !o.picture()) {
        if (const auto at = find(c, {"at the start", "at the very start", "at the beginning", "at the very beginning",
                                     "at the start of the video", "at the start of it", "at the beginning of the video",
                                     "at the beginning of it", "at the opening", "to open", "to open with",
                                     "to start with", "to start it off"})) {
            fromStart = true;
            c.use(at->begin, at->end);
        } else if (!has(c, {"fade*"}, true)) {
            if (const auto end = find(c, {"at the end", "at the very end", "at the end of the video", "at the end of it",
                                          "to close", "to close on", "to end on", "to end with", "to finish on",
                                          "to finish with"})) {
                fromStart = false;
                c.use(end->begin, end->end);
            }
        }
        if (fromStart) useWord(c, {"right", "just"});
    }
    // "Turn the music down while the kid is talking", read as every talking shot: one person
    // said is one of them, asked back.
    if (!span && !cannot.empty() && o.pictures.size() > 1 && std::all_of(o.pictures.begin(), o.pictures.end(), [&](const Uuid& id) {
            return r.context.talking.contains(id);
        }))
        if (const auto who = oneTalkerSaid(c, r); who && who->named && who->anyone) {
            r.out.unread.push_back(whichTalker(r, who->words, o.pictures));
            c.use(0, c.w.size());
            r.previousUnread = true;
            return true;
        }
    // "While they talk", read as every talking shot: the talking itself, wherever it is.
    if (!span && !cannot.empty() && !o.pictures.empty() &&
        std::set<Uuid>(o.pictures.begin(), o.pictures.end()) ==
            [&] {
                const auto t = talkingShots(r);
                return std::set<Uuid>(t.begin(), t.end());
            }() &&
        !oneTalkerSaid(c, r) &&
        std::any_of(c.w.begin(), c.w.end(), [&](const std::string& w) {
            const auto t = token(w);
            if (!t || t->kind != Token::Kind::file || t->index >= r.fileWords.size()) return false;
            const Clause said(QString::fromStdString(r.fileWords[t->index]).toLower());
            return has(said, {"talk", "talks", "talking", "speak", "speaks", "speaking", "chat", "chatting"}, true);
        }))
        cannot.clear();
    if (!span && !cannot.empty()) {
        r.out.unread.push_back(r.typed(c) + " (" + cannot + ")");
        c.use(0, c.w.size());
        return true;
    }
    if (span && o.back) c.use(o.back->begin, o.back->end);
    // A song the request has just taken out whole or under some shots (the ask before), and
    // the words that lay another in its place ("in its place", "where it was", "there",
    // "instead"), no other place said: what is laid goes where that one played.
    const auto placeOfSongOut = [&]() -> std::optional<Hit> {
        if (span || fromStart || o.picture() || r.out.asks.empty()) return std::nullopt;
        const Ask& before = r.out.asks.back();
        if (!before.music || before.music->op != MusicAsk::Op::remove || before.what != Ask::What::music)
            return std::nullopt;
        // The same song put back is no other song in its place.
        if (song && before.music->song && *song == *before.music->song) return std::nullopt;
        if (const auto h = find(c, {"in its place", "in place of it", "in place of that", "in its stead",
                                    "in their place", "in place of them", "where it was", "where it played",
                                    "where it used to be", "where it used to play", "where that was",
                                    "where that one was", "where it had been", "to replace it", "replacing it",
                                    "to take its place", "take its place", "takes its place", "replace it",
                                    "swap it", "swap it out", "switch it", "switch it out", "change it"}))
            return h;
        if (const auto there = placeBack(c, true); there && c.w[there->begin] != "on" && c.w[there->begin] != "over")
            return there;
        if (const auto h = find(c, {"instead"}); h && !(h->end < c.w.size() && c.w[h->end] == "of")) return h;
        return std::nullopt;
    }();
    // "Add the accordion song there" with no shot named before: where "there" is can't be
    // told, so the song is named back, never laid under the whole edit.
    if (const auto there = placeBack(c, true); there && !span && !o.picture() && !placeOfSongOut) {
        r.out.unread.push_back(r.typed(c) + " (no shot was named before to say where " +
                               r.typed(c, there->begin, there->end) + " is)");
        c.use(0, c.w.size());
        r.previousUnread = true;
        return true;
    }
    // "Add the song after the last shot": after the last shot the edit has ended, so there is
    // nothing for a song to play under; named back rather than laid under everything.
    // "The music keeps going after the video ends" says the song there plays on too long.
    const bool playsOn = has(c, {"keeps going", "keep going", "keeps playing", "carries on", "plays on", "runs on",
                                 "goes on", "continues", "runs past", "goes past", "plays past", "runs over",
                                 "still playing", "still plays", "still going", "overruns", "runs longer", "goes longer"},
                             true);
    if (!span && !(playsOn && songUnderEdit(r.context.project)) &&
        (has(c, {"after the last", "after the final", "after the end", "after the video",
                                        "after everything", "after it ends", "once it ends", "when it ends",
                                        "after the ending"}, true))) {
        r.out.unread.push_back(r.typed(c) + " (the edit ends there)");
        c.use(0, c.w.size());
        return true;
    }
    const auto countOfMore = [&](std::size_t i) {
        const auto n = numberAt(c.w, i);
        return n && n->end < c.w.size() && oneOf(c.w[n->end], {"more", "next", "after", "following", "other"});
    };
    const auto useSpanWords = [&](std::initializer_list<std::string_view> more) {
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if ((token(c.w[i]) && (!songToken || i != *songToken)) || countOfMore(i) ||
                oneOf(c.w[i], {"under", "over", "behind", "beneath", "underneath", "during", "across", "below",
                               "more", "next", "following", "other", "clips", "clip", "shots", "shot", "and",
                               "qfandqf", "rest", "to", "end"}) ||
                oneOf(c.w[i], more))
                c.use(i, i + 1);
    };
    if (span) useSpanWords({});
    // The song named that already lies under the edit ("the waltz" of "start the waltz at the
    // very beginning instead"), and, of two named, the other one ("swap the accordion music for
    // the marimba one").
    const auto laid = [&](const Uuid& id) {
        return std::any_of(r.context.project.clips.begin(), r.context.project.clips.end(), [&](const Clip& k) {
            return k.kind == ClipKind::audio && !k.linkID && k.assetID && *k.assetID == id;
        });
    };
    bool songLaid = song && laid(*song);
    std::optional<Uuid> coming;
    for (const Uuid& id : o.songs)
        if (o.songs.size() >= 2 && !laid(id) && !coming) coming = id;
    // Whether the song plays again: "loop it", "keep it on repeat", "play it just once",
    // "don't loop the music". "Once" is the song's only at the clause's end ("play it once"),
    // never a when ("once the city shows up").
    std::optional<bool> loopSaid;
    {
        bool once = has(c, {"one time", "a single time", "just the once"}, true);
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (c.w[i] == "once" && i > 0 &&
                (i + 1 == c.w.size() || oneOf(c.w[i + 1], {"only", "through", "please", "and", "qfandqf", "then", "over"})))
                once = true;
        const bool looping = has(c, {"loop", "loops", "looped", "looping", "on a loop", "on repeat", "repeat", "repeats",
                                     "repeated", "repeating", "over and over", "again and again"},
                                 true);
        if (looping) loopSaid = !has(c, {"don't", "dont", "do not", "not", "no", "never", "without", "stop"}, true);
        else if (once) loopSaid = false;
    }
    // Swapped with no song named, the one going is the song under the edit (of one song laid):
    // never among those offered to come in its place.
    const auto songGoing = [&]() -> std::optional<Uuid> {
        std::optional<Uuid> going;
        for (const Clip& k : r.context.project.clips)
            if (k.kind == ClipKind::audio && !k.linkID && k.assetID) {
                if (going && *going != *k.assetID) return std::nullopt;
                going = *k.assetID;
            }
        return going;
    };
    // Where a song laid plays, when other songs play too: one of several going whole goes from
    // that stretch, the others staying as they were.
    const auto playedBesideOthers = [&](const Uuid& going) -> std::optional<std::pair<double, double>> {
        std::optional<std::pair<double, double>> played;
        bool others = false;
        for (const Clip& k : MusicBed::songs(r.context.project)) {
            if (r.context.project.isLocked(k.trackID)) continue;
            if (k.assetID != going) {
                others = true;
                continue;
            }
            played = played ? std::pair(std::min(played->first, k.start), std::max(played->second, k.end()))
                            : std::pair(k.start, k.end());
        }
        return others ? played : std::nullopt;
    };
    auto musicAsk = [&](MusicAsk::Op op) {
        Ask a = make(Ask::What::music, c, r);
        a.target = musicTarget(o);
        if (op == MusicAsk::Op::add || op == MusicAsk::Op::swap || op == MusicAsk::Op::level ||
            op == MusicAsk::Op::remove) {
            a.target.span = span;
            if (op != MusicAsk::Op::level) a.target.clips = spanShots;
        }
        MusicAsk m;
        m.op = op;
        if (op == MusicAsk::Op::add || op == MusicAsk::Op::swap) m.loop = loopSaid;
        if (song) {
            m.song = *song;
            m.songWords = o.words;
        }
        // Swapped for a song named, that song comes in.
        if (op == MusicAsk::Op::swap && coming) {
            m.song = *coming;
            if (const auto a2 = r.context.project.asset(*coming)) m.songWords = a2->name;
        }
        // Swapped, the song named is the one going; the mood is the one coming.
        if (!song || op == MusicAsk::Op::swap) m.style = style;
        // A song asked for by its feel is the one whose name says it or that sounds so; when
        // none stands apart, the ones it could be are asked back.
        if ((op == MusicAsk::Op::add && !song) || (op == MusicAsk::Op::swap && !coming))
            if (auto felt = SongByFeel::choose(style, r.context.project, r.context.feel,
                                               op == MusicAsk::Op::swap ? (song ? song : songGoing()) : std::nullopt)) {
                if (felt->chosen) {
                    m.song = *felt->chosen;
                    m.why = felt->why;
                } else {
                    std::string names;
                    for (std::size_t i = 0; i < felt->among.size(); ++i)
                        if (const auto s = r.context.project.asset(felt->among[i]))
                            names += std::string(i == 0 ? "" : i + 1 == felt->among.size() ? " or " : ", ") + "@" +
                                     request_text::baseName(QString::fromStdString(s->name)).toStdString();
                    askBack = felt->noneSays ? "No song in your Media is called anything like " + felt->feltWord +
                                                   ", and Local tells what plays a song only by its name: should it "
                                                   "be " + names + "?"
                                             : "Which one sounds " + felt->feltWord + ": " + names + "?";
                }
            }
        // "Under the whole video", "from start to finish": a song other than the one there lies
        // under all of the edit, the one there giving way.
        if (op == MusicAsk::Op::add && !a.target.span && !fromStart && !songLaid && (song || !style.empty()) &&
            songUnderEdit(r.context.project) && songsFallShort(r.context.project) &&
            has(c, {"whole video", "whole edit", "whole thing", "whole film", "whole movie", "whole way",
                    "entire video", "entire edit", "entire thing", "entire film", "all of it", "full video",
                    "start to finish", "beginning to end", "start to end", "all the way through", "throughout",
                    "everything", "all along", "the full length"},
                true)) {
            double first = std::numeric_limits<double>::infinity(), last = 0;
            for (const Clip& k : orderedClips(r.context.project)) {
                first = std::min(first, k.start);
                last = std::max(last, k.end());
            }
            if (last > first) {
                a.target.span = std::pair(first, last);
                useAll(c, {"the whole video", "the whole edit", "the whole thing", "the whole film", "the whole movie",
                           "the whole way", "the entire video", "the entire edit", "the entire thing", "all of it",
                           "the full video", "from start to finish", "from beginning to end", "all the way through",
                           "throughout", "everything", "all along"});
            }
        }
        if (fromStart && op == MusicAsk::Op::add && !a.target.span) {
            const auto chosen = m.song ? r.context.project.asset(*m.song) : MusicBed::pick(r.context.project);
            double first = std::numeric_limits<double>::infinity(), last = 0;
            for (const Clip& k : orderedClips(r.context.project)) {
                first = std::min(first, k.start);
                last = std::max(last, k.end());
            }
            // A song asked for by what it is like at the start or the end ("a calm song at the
            // end"), or any song under a stretch there ("under the ending"), plays at most the
            // edit's first or last third, meeting the rest at the nearest cut that keeps it no
            // longer than the song, never under the whole edit; a song named, or the one there
            // moved to an end, plays its own length.
            if (chosen && chosen->duration > 0 && last > first) {
                const double length =
                    endStretch || (!song && !songLaid) ? std::min(chosen->duration, (last - first) / 3)
                                                       : chosen->duration;
                const double reach = *fromStart ? first + length : last - length;
                double at = reach;
                for (const Clip& k : orderedClips(r.context.project)) {
                    const double cut = k.start;
                    if (cut <= first + 1e-6 || cut >= last - 1e-6) continue;
                    const bool fits = (*fromStart ? cut - first : last - cut) <= chosen->duration + 1e-6;
                    if (fits && std::abs(cut - reach) <= length / 4 &&
                        (at == reach || std::abs(cut - reach) < std::abs(at - reach)))
                        at = cut;
                }
                if (length >= chosen->duration - 1e-6) at = reach;
                a.target.span = *fromStart ? std::pair(first, std::min(last, at)) : std::pair(std::max(first, at), last);
            }
        }
        a.music = m;
        return a;
    };

    // Cutting to the music is about the cuts, not the song. The music said to drown out or
    // cover a sound ("drown out the duck with the music") is the music's level there; "with
    // the music" alone says what goes along with it, a cut only when a cut is said.
    const auto beat = find(c, {"to the music", "to the beat", "on the beat", "with the beat", "to the rhythm",
                               "in time with the music", "on beat", "to the song", "in sync with the music",
                               "with the music", "to the tempo", "beat of the music", "beat of the song"},
                           0, true);
    const bool withOnly = beat && c.w[beat->begin] == "with" &&
                          !has(c, {"cut", "cuts", "cutting", "edit", "edits", "editing", "sync", "synced", "time",
                                   "timed", "timing", "match", "matched", "pace", "paced", "transitions", "shots",
                                   "switch"}, true);
    // "Add a fade out to the music", "put a fade in on the song": a fade given to the song is the
    // song's fade, no cut to its beat.
    const bool fadeGiven = beat && c.w[beat->begin] == "to" && has(c, {"fade", "fades", "fade in", "fade out"}, true) &&
                           !has(c, {"cut", "cuts", "cutting", "edit", "edits", "editing", "sync", "synced", "time",
                                    "timed", "timing", "match", "matched", "pace", "paced", "transitions", "shots",
                                    "switch"}, true);
    if (beat && !withOnly && !fadeGiven && !coversAVoice(c)) {
        Ask a = make(Ask::What::improve, c, r);
        a.value = "beat";
        c.use(beat->begin, beat->end);
        useWord(c, {"cut", "cuts", "sync", "synced", "time", "timed", "edit", "match"});
        r.out.asks.push_back(std::move(a));
        return true;
    }
    // "Keep the music", "without changing the song": leave it as it is.
    // "Keep the music under the voices", "keep it low": how it is to be, which is its level.
    if (const auto keep = find(c, {"keep", "leave", "don't touch", "dont touch", "don't change", "dont change",
                                   "do not touch", "do not change", "without changing", "without touching",
                                   "without altering", "without messing with", "without affecting",
                                   "not changing", "not touching", "no changes to", "no change to"});
        keep && keep->begin < where && !loopSaid &&
        !has(c, {"under the voice*", "under the talk*", "below the voice*", "beneath the voice*", "behind the voice*",
                 "under the speech", "low", "lower", "down", "quiet", "quieter", "soft", "softer", "louder", "up",
                 "off", "out", "away"},
             true)) {
        c.use(keep->begin, keep->end);
        if (noun) c.use(noun->begin, noun->end);
        useAll(c, {"as it is", "as is", "the way it is", "how it is", "alone", "unchanged", "intact", "untouched"});
        useLittle(c);
        r.out.musicKept = true;
        return true;
    }
    const std::size_t from = where > 6 ? where - 6 : 0;
    auto before = [&](std::initializer_list<std::string_view> words) -> std::optional<std::size_t> {
        for (std::size_t k = where; k-- > from;)
            if (!c.usedAt(k) && oneOf(c.w[k], words)) return k;
        return std::nullopt;
    };
    const std::size_t end = noun ? noun->end : *songToken + 1;
    auto word = [&](std::size_t k) -> std::string_view { return k < c.w.size() ? std::string_view(c.w[k]) : ""; };

    // Nothing but small words before the song's word, after a joining word or at the
    // clause's start with the verb of the clause before ("add captions and music",
    // "mute the talk and the music"): the verb before is the song's too.
    std::size_t lead = where;
    while (lead > 0 && !c.usedAt(lead - 1) &&
           oneOf(c.w[lead - 1], {"some", "a", "the", "background", "nice", "little", "soft", "quiet", "gentle",
                                 "good", "bit", "of"}))
        --lead;
    const bool carried = lead == 0 || (!c.usedAt(lead - 1) && oneOf(c.w[lead - 1], {"and", "qfandqf", "plus", "also"}));
    // Taking it out.
    // "Fade it out at the end" fades the song, which a song laid does at its end anyway.
    // "Fade out the video and the music": the fade said before is the music's too.
    const bool fading = has(c, {"fade", "fades", "fading", "fade it out", "fade out"}, true) ||
                        (carried && oneOf(verb, {"fade", "fades", "fading"}));
    // "The music drowns her out" covers a voice: no song taken out.
    // "The flamenco has to go", "the song can go", "that music needs to go now": said to go,
    // and nothing after but where or when it goes, it is taken out.
    const std::optional<Hit> toGo = [&]() -> std::optional<Hit> {
        std::size_t k = end;
        if (!oneOf(word(k), {"has", "needs", "must", "should", "can", "could", "gotta", "ought"})) return std::nullopt;
        ++k;
        if (word(k) == "got") ++k;
        if (word(k) == "to") ++k;
        if (word(k) != "go") return std::nullopt;
        ++k;
        while (k < c.w.size() && oneOf(c.w[k], {"away", "now", "please", "completely", "entirely", "altogether"})) ++k;
        if (k != c.w.size()) return std::nullopt;
        return Hit{end, k};
    }();
    const bool offAfter = !fading && !coversAVoice(c) && (oneOf(word(end), {"off", "out", "muted", "removed", "gone"}) ||
                                      (oneOf(word(end + 1), {"off", "out"}) && !oneOf(word(end), {"of", "from", "for"})) ||
                                      toGo);
    // "Drop the music under the baker's voice", "drop the song while grandad talks": dropped
    // under someone talking, the music goes down there, never out.
    const bool underTalk =
        has(c, {"voice", "voices", "talk", "talks", "talking", "speak", "speaks", "speaking", "speech"}, true);
    const auto offVerb = underTalk ? before({"no", "without", "remove", "mute", "kill", "lose", "delete", "silence",
                                             "strip", "ditch", "stop", "minus", "rid", "removing", "muting"})
                                   : before({"no", "without", "remove", "mute", "drop", "kill", "lose", "delete",
                                             "silence", "strip", "ditch", "stop", "minus", "rid", "removing",
                                             "muting", "dropping"});
    const bool takeOut = has(c, {"take out", "turn off", "switch off", "cut out", "take the music out",
                                 "take away", "get rid of"});
    const bool carriedOff = carried && !offVerb && oneOf(verb, {"mute", "remove", "drop", "kill", "lose", "delete",
                                                                 "silence", "strip", "ditch"});
    // A song laid in the same request fades out at its end: nothing more to do but say so.
    if (const auto laidNow = std::find_if(r.out.asks.rbegin(), r.out.asks.rend(), [](const Ask& a) {
            return a.music && (a.music->op == MusicAsk::Op::add || a.music->op == MusicAsk::Op::swap);
        });
        fading && laidNow != r.out.asks.rend() && has(c, {"end", "out", "in", "start", "beginning"}, true)) {
        // "Add music and fade it in": the song laid fades in at its start too.
        if (has(c, {"fade in", "fades in", "fading in", "fade it in", "fade that in", "fade the music in",
                    "fade the song in", "at the start", "at the beginning", "in&out"},
                true))
            laidNow->music->fadeIn = true;
        if (has(c, {"end", "out", "in&out"}, true) || !laidNow->music->fadeIn) laidNow->music->fadeOut = true;
        c.use(0, c.w.size());
        return true;
    }
    // A fade said of the song already under the edit is that song's: "fade the music out at
    // the end", "let the song fade in slowly", "the song stops dead, fade it out gently
    // instead" (instead of stopping, no other song), and a song said to end too suddenly
    // ("the music cuts off abruptly") fades out. Out at its end, in at its start, or both,
    // for the seconds said, longer said slowly, shorter said quickly. A fade somewhere else
    // (at a shot, at a time) is no fade Local puts on a song: named back.
    // Where the music is asked to stop: at a shot, after one, at the end of one, or at a time
    // ("stop the music when the city comes on", "the music cuts off at 20 seconds", "the music
    // should stop at 0:20", "end the song at the end of the beach").
    const bool negatedStop = has(c, {"don't", "dont", "do not", "never", "not"}, true);
    const bool stopWords = has(c, {"stop", "stops", "end", "ends", "finish", "finishes", "cut off", "cut it off",
                                   "cuts off", "cut the music off", "cut the song off"}, true) &&
                           !negatedStop;
    // "Cut the song at 12s": cut where it is to end.
    const bool cutAt = !negatedStop && has(c, {"cut", "cuts"}, true) && !has(c, {"cut out", "cut in"}, true);
    std::optional<double> stopAt;
    for (std::size_t i = 1; stopWords && i < c.w.size() && !stopAt; ++i) {
        const auto t = token(c.w[i]);
        if (!t || t->kind == Token::Kind::text) continue;
        const Uuid id = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
        std::size_t b = i - 1;
        while (b > 0 && oneOf(c.w[b], {"the", "a", "my", "this", "that"})) --b;
        // "At the end of the beach", "by the end of the talk": where that shot ends.
        const bool endOf = c.w[b] == "of" && b > 0 && oneOf(c.w[b - 1], {"end", "ending"});
        // "When the city clip ends", "once the beach is over": where that shot ends too.
        std::size_t n = i + 1;
        while (n < c.w.size() && oneOf(c.w[n], {"clip", "shot", "video", "photo", "picture", "one", "footage", "bit",
                                                "part", "scene"}))
            ++n;
        const bool ends = n < c.w.size() && oneOf(c.w[b], {"when", "once", "as", "after"}) &&
                          (oneOf(c.w[n], {"ends", "finishes", "stops", "ended", "finished"}) ||
                           (n + 1 < c.w.size() && oneOf(c.w[n], {"is", "has"}) &&
                            oneOf(c.w[n + 1], {"over", "done", "finished", "ended"})));
        const bool after = c.w[b] == "after" || endOf || ends;
        if (!after && !oneOf(c.w[b], {"at", "when", "once", "before", "as", "by", "with", "on"})) continue;
        for (const Clip& s : orderedClips(r.context.project))
            if (s.id == id || s.assetID == id) {
                stopAt = after ? s.end() : s.start;
                break;
            }
    }
    if ((stopWords || cutAt) && !stopAt) {
        const QString text = QString::fromStdString(r.typed(c));
        for (const auto& t : MagicTimes::times(text, r.context.project.fps)) {
            const QString lead = text.left(t.range.location).toLower().trimmed();
            // "At 20 seconds", "by 0:20", "at the 12 second mark".
            if (lead.endsWith(QStringLiteral(" at")) || lead.endsWith(QStringLiteral(" by")) ||
                lead.endsWith(QStringLiteral(" after")) || lead.endsWith(QStringLiteral(" around")) ||
                lead.endsWith(QStringLiteral(" at the")) || lead.endsWith(QStringLiteral(" by the")) ||
                lead.endsWith(QStringLiteral(" around the"))) {
                stopAt = t.seconds;
                break;
            }
        }
    }
    // Asked to stop where the edit ends ("stop the music at the end", "the song should end when
    // the video ends"): the stop word is one besides the words for the end.
    bool stopAtEnd = false;
    if (stopWords && !stopAt)
        if (const auto h = find(c, {"at the very end", "at the end", "by the end", "when the video ends",
                                    "when the edit ends", "when the video finishes", "when it ends", "as the video ends",
                                    "as it ends", "with the video", "with the picture", "when the picture ends",
                                    "where the video ends", "where the edit ends", "when the video is over",
                                    "with the last shot", "with the last clip", "with the final shot",
                                    "with the final clip", "with the end"},
                                0, true);
            h && !(h->end < c.w.size() && c.w[h->end] == "of" && h->end + 1 < c.w.size() &&
                   !oneOf(c.w[h->end + 1], {"the", "it", "video", "edit", "film"}) ) ) {
            for (std::size_t i = 0; i < c.w.size() && !stopAtEnd; ++i)
                if ((i < h->begin || i >= h->end) &&
                    oneOf(c.w[i], {"stop", "stops", "end", "ends", "finish", "finishes"}))
                    stopAtEnd = true;
            if (has(c, {"cut off", "cut it off", "cuts off", "cut the music off", "cut the song off"}, true)) stopAtEnd = true;
        }
    // "The music keeps going after the video ends", "the song plays on past the end": it is to
    // stop where the edit ends.
    if (!stopAt && !negatedStop && playsOn &&
        has(c, {"after the video ends", "after the edit ends", "after the end", "past the end", "beyond the end",
                "after the video", "after the picture", "after the last shot", "past the video", "longer than the video",
                "after it ends", "at the end"}, true))
        stopAtEnd = true;
    const bool abrupt = !fading && !stopAt && !stopAtEnd && has(c, {"abrupt", "abruptly", "suddenly", "too sudden", "stops dead", "ends dead",
                                           "just stops", "just ends", "cuts off", "cut off", "stops so", "ends so",
                                           "stops too", "ends too"}, true) &&
                        !has(c, {"start*", "begin*", "come in", "comes in", "kick* in"}, true);
    // Said beside a song laid in the request ("add the drone and only play it once"), whether
    // it plays again is that song's.
    if (loopSaid && (!songToken || songLaid))
        if (const auto laidNow = std::find_if(r.out.asks.rbegin(), r.out.asks.rend(), [](const Ask& a) {
                return a.music && (a.music->op == MusicAsk::Op::add || a.music->op == MusicAsk::Op::swap);
            });
            laidNow != r.out.asks.rend() &&
            !has(c, {"add", "put", "lay", "use", "swap", "switch", "change", "replace", "another", "other"}, true)) {
            laidNow->music->loop = loopSaid;
            c.use(0, c.w.size());
            return true;
        }
    // "Put a fade in on the song", "add a fade out to the summer song": a fade given to a song
    // is asked of that song where it plays; one the edit doesn't hold is not laid for it.
    bool fadeGivenTo = false;
    if (fading && song && !songLaid)
        fadeGivenTo = has(c, {"add", "put", "give", "apply", "stick", "want", "need"}, true) &&
                      has(c, {"a fade", "a fade-in", "a fade-out", "some fade", "a slow fade", "a gentle fade",
                              "a soft fade", "a long fade", "a short fade", "a quick fade", "a nice fade"}, true);
    if (fadeGivenTo && !has(c, {"and fade", "then fade", "fade it", "fade that"}, true)) {
        if (songUnderEdit(r.context.project)) {
            const auto named = r.context.project.asset(*song);
            r.out.unread.push_back(r.typed(c) + " (" + (named ? named->name : std::string("that song")) +
                                   " isn't on the timeline: add it first, then fade it)");
            c.use(0, c.w.size());
            return true;
        }
        song.reset();
    }
    const bool songNamedElsewhere = song && !songLaid;
    // "Fade the music down while they talk", "fade it under the interview": its level, not a fade.
    const bool lowered = !has(c, {"out", "away", "in"}, true) &&
                         has(c, {"down", "lower", "quieter", "softer", "under", "beneath", "below", "behind", "while",
                                 "whilst", "during"}, true);
    // With no song under the edit, a fade said of the music by name is still the music's, and
    // the music's route answers that there is none to fade.
    const bool songThere = songUnderEdit(r.context.project);
    if ((fading || abrupt) && (songThere || (fading && (noun || songToken))) && !songNamedElsewhere && !offVerb &&
        !takeOut && !lowered && !has(c, {"fade to black", "fade from black", "to black", "from black"}, true)) {
        // "Fade the music out over the last shot": a stretch that ends where the song ends
        // is the length of its fade out, one that starts where it starts that of its fade in.
        std::optional<double> over;
        bool overStart = false;
        if (songThere && (span || o.picture())) {
            double first = std::numeric_limits<double>::infinity(), last = 0;
            for (const Clip& k : MusicBed::songs(r.context.project)) {
                first = std::min(first, k.start);
                last = std::max(last, k.end());
            }
            if (span && std::abs(span->second - last) < 0.05 && span->first > first) over = span->second - span->first;
            else if (span && std::abs(span->first - first) < 0.05 && span->second < last) {
                over = span->second - span->first;
                overStart = true;
            } else {
                r.out.unread.push_back(r.typed(c) + " (Local fades a song only at its own start or end)");
                c.use(0, c.w.size());
                r.previousUnread = true;
                return true;
            }
        }
        // "Fade in", "fade it in", "fade the music in": the fade's "in" comes soon after it.
        bool in = false, out = abrupt;
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            if (!(c.w[i].starts_with("fad"))) continue;
            for (std::size_t k = i + 1; k < c.w.size() && k <= i + 4; ++k) {
                if (c.w[k] == "in" && !(k + 1 < c.w.size() && oneOf(c.w[k + 1], {"the", "a", "time"}) &&
                                        !has(c, {"fade in", "fades in", "fading in"}, true)))
                    in = true;
                if (oneOf(c.w[k], {"out", "away", "off"})) out = true;
                if (c.w[k] == "in&out") in = out = true;
            }
        }
        if (has(c, {"at the start", "at the beginning", "at its start", "from the start", "at the very start",
                    "at the very beginning", "as it starts", "as it begins", "when it starts", "when it begins"},
                true))
            in = true;
        if (has(c, {"at the end", "at its end", "at the very end", "as it ends", "when it ends", "ending", "towards the end"},
                true))
            out = true;
        if (over && overStart && !out) in = true;
        // The fade carried from the picture's ("fade in the video and the music") goes its way.
        if (!has(c, {"fad*"}, true) && !r.out.asks.empty() && r.out.asks.back().what == Ask::What::fade) {
            const std::string& way = r.out.asks.back().value;
            in = way == "in" || way == "both";
            out = way == "out" || way == "both";
        }
        if (!in) out = true;
        Ask a = musicAsk(MusicAsk::Op::fade);
        a.target.span.reset();
        a.target.clips.clear();
        a.music->fadeOut = out;
        a.music->fadeIn = in;
        // "Add the bounce under the robot, and fade it in": "it" is the song just laid, whose
        // fade it is; the songs already there keep theirs.
        if (!a.music->song && has(c, {"it", "that"}, true))
            for (std::size_t i = r.out.asks.size(); i-- > 0;)
                if (const Ask& before = r.out.asks[i]; before.music) {
                    if (before.music->op == MusicAsk::Op::add && before.music->song) a.music->song = before.music->song;
                    break;
                }
        if (const auto seconds = secondsSaid(c)) a.amount = AskAmount::absolute(*seconds);
        else if (over) a.amount = AskAmount::absolute(*over);
        else if (has(c, {"slowly", "slow", "gradually", "gradual", "long", "longer", "nice and slow", "really gently",
                         "very gently", "gently and slowly"}, true))
            a.amount = AskAmount::absolute(5);
        else if (has(c, {"quickly", "quick", "fast", "short", "shorter", "briefly", "a little", "slightly"}, true))
            a.amount = AskAmount::absolute(1.5);
        c.use(0, c.w.size());
        return finishMusic(std::move(a));
    }
    // "Stop the music when the city starts", "end the song at the photo", "the music should
    // finish before the talk", "cut the music off at 20 seconds": the one song there ends at that
    // shot (at it, before it, when it comes on; after it, at its end) or at that time, fading out
    // there, never taken out. Where it already ends before that, or starts after, named back.
    if ((stopAt || stopAtEnd) && !songNamedElsewhere && (stopWords || cutAt || stopAtEnd)) {
        std::optional<double> at = stopAt;
        std::vector<Uuid> there;
        double first = std::numeric_limits<double>::infinity(), last = 0;
        for (const Clip& k : MusicBed::songs(r.context.project))
            if (k.assetID && !r.context.project.isLocked(k.trackID)) {
                if (std::find(there.begin(), there.end(), *k.assetID) == there.end()) there.push_back(*k.assetID);
                first = std::min(first, k.start);
                last = std::max(last, k.end());
            }
        // At the end of the edit: a song playing on past it ends there; one ending there already
        // fades out at its end; one ending before it already stops, so nothing changes.
        double pictureEnd = 0;
        for (const Clip& s : orderedClips(r.context.project)) pictureEnd = std::max(pictureEnd, s.end());
        if (stopAtEnd && !there.empty()) {
            if (last > pictureEnd + 0.05 && there.size() == 1) {
                at = pictureEnd;
            } else if (last >= pictureEnd - 0.05) {
                Ask a = musicAsk(MusicAsk::Op::fade);
                a.target.span.reset();
                a.target.clips.clear();
                a.music->fadeOut = true;
                if (const auto seconds = secondsSaid(c)) a.amount = AskAmount::absolute(*seconds);
                c.use(0, c.w.size());
                return finishMusic(std::move(a));
            } else {
                r.out.unread.push_back(r.typed(c) + local_support::format(
                                                        " (the music already stops at %.1fs, before the edit ends at %.1fs)",
                                                        last, pictureEnd));
                c.use(0, c.w.size());
                r.previousUnread = true;
                return true;
            }
        }
        if (at && there.size() == 1) {
            // "Stop when the instructor starts" where the music ends already.
            if (std::abs(*at - last) < 0.05) {
                r.out.unread.push_back(r.typed(c) + local_support::format(" (the music already stops there, at %.1fs)", last));
                c.use(0, c.w.size());
                r.previousUnread = true;
                return true;
            }
            if (*at <= first + 0.05 || *at >= last - 0.05) {
                r.out.unread.push_back(r.typed(c) + local_support::format(" (the music plays from %.1fs to %.1fs)", first, last));
                c.use(0, c.w.size());
                r.previousUnread = true;
                return true;
            }
            song = there.front();
            span = std::pair(first, *at);
            spanShots.clear();
            Ask a = musicAsk(MusicAsk::Op::add);
            c.use(0, c.w.size());
            return finishMusic(std::move(a));
        }
    }
    // "Don't loop the music", "play the song just once", "loop the tune to the end", "stop
    // looping it": the one song there lies again from where it starts, played again to the
    // end of the edit or only once.
    if (loopSaid && !songNamedElsewhere &&
        !has(c, {"add", "put", "lay", "swap", "switch", "change", "replace", "another", "other", "new", "different"},
             true)) {
        std::vector<Uuid> there;
        double first = std::numeric_limits<double>::infinity(), pictureEnd = 0;
        for (const Clip& k : MusicBed::songs(r.context.project))
            if (k.assetID && !r.context.project.isLocked(k.trackID)) {
                if (std::find(there.begin(), there.end(), *k.assetID) == there.end()) there.push_back(*k.assetID);
                first = std::min(first, k.start);
            }
        for (const Clip& k : orderedClips(r.context.project)) pictureEnd = std::max(pictureEnd, k.end());
        if (there.size() == 1 && first < pictureEnd) {
            song = there.front();
            span = std::pair(first, pictureEnd);
            spanShots.clear();
            Ask a = musicAsk(MusicAsk::Op::add);
            c.use(0, c.w.size());
            return finishMusic(std::move(a));
        }
    }
    // Taken out under some shots ("no music on the first shot", "turn the music off during the
    // talk", "remove the music from the beach"): out there only, the rest playing on. "From the
    // beach" is that shot alone; "from the beach on" runs to the end.
    const auto outThere = [&] {
        // "No music on the intro", "take the music off the end": under the shots of that part.
        const auto off = musicSpan(c, r, o, moodThing, nullptr, true);
        const auto part = off ? std::nullopt : partPlayed(c, r.context.project);
        if (part) {
            span = part->span;
            spanShots.clear();
            for (const Clip& k : orderedClips(r.context.project))
                if (k.start >= span->first - 1e-6 && k.end() <= span->second + 1e-6) spanShots.push_back(k.id);
            for (const Hit& h : part->words) {
                c.use(h.begin, h.end);
                if (h.begin > 0 && oneOf(c.w[h.begin - 1], {"on", "at", "off", "from", "in", "over", "during", "for",
                                                            "under"}))
                    c.use(h.begin - 1, h.begin);
            }
        } else if (off) {
            span = off;
            spanShots.clear();
            for (const Clip& k : orderedClips(r.context.project))
                if (k.start >= span->first - 1e-6 && k.end() <= span->second + 1e-6) spanShots.push_back(k.id);
            useSpanWords({"off", "from", "in", "of", "out", "onwards", "onward", "on", "forward", "forwards"});
            // The shots said by their place ("the last two shots") are where, no shots to mute.
            for (std::size_t i = 0; i < c.w.size(); ++i)
                if (ordinal(c.w[i]) || numberAt(c.w, i) ||
                    oneOf(c.w[i], {"first", "last", "final", "opening", "closing", "middle", "few", "couple", "the"}))
                    c.use(i, i + 1);
        }
        return musicAsk(MusicAsk::Op::remove);
    };
    if ((offAfter || offVerb || takeOut || carriedOff) && !(offVerb && negated(c.w, *offVerb)) &&
        !(!offVerb && negated(c.w, where))) {
        if (offVerb) c.use(*offVerb, *offVerb + 1);
        if (toGo) c.use(toGo->begin, toGo->end);
        useAll(c, {"take out", "turn off", "switch off", "cut out", "get rid of", "take away", "all"});
        useWord(c, {"off", "out", "muted", "removed", "gone", "take", "turn", "get", "rid", "of", "any"});
        return finishMusic(outThere());
    }
    // "I don't want music".
    if (const auto want = before({"want", "need", "like"}); want && negated(c.w, *want)) {
        Ask a = outThere();
        c.use(0, c.w.size());
        return finishMusic(std::move(a));
    }
    // "Start the music when the beekeeper comes on instead", "have the song begin at 20 seconds",
    // "the music should be under the ending": the one song under the edit, asked to begin at a
    // shot or a time or said to belong somewhere, is that song moved there.
    // "The strings should be under the ending", "the waltz belongs at the start": the song
    // there, said to be somewhere else, is moved there.
    const bool belongs = has(c, {"should be", "should go", "should play", "should come", "belongs", "belong",
                                 "needs to be", "need to be", "has to be", "have to be", "ought to be", "must be",
                                 "would be better", "would work better", "would sound better", "wants to be",
                                 "needs to go", "has to go", "go under", "goes under", "move", "moved", "extend",
                                 "stretch"},
                         true);
    // "Add some gentle music at the start", "a new song at the beginning": a song asked for,
    // not the one there; its "start" is where it goes.
    bool aNewSong = !style.empty();
    for (std::size_t k = noun && noun->begin > 4 ? noun->begin - 4 : 0; noun && k < noun->begin && !aNewSong; ++k)
        aNewSong = oneOf(c.w[k], {"some", "a", "an", "another", "new", "something", "more"});
    if (!song && noun && !aNewSong && (songStartWords(c) || belongs) && (span || fromStart) &&
        !has(c, {"swap", "switch", "change", "replace", "different", "another", "other", "new", "else",
                 "alternative"}, true)) {
        std::vector<Uuid> there;
        for (const Clip& k : MusicBed::songs(r.context.project))
            if (k.assetID && !r.context.project.isLocked(k.trackID) &&
                std::find(there.begin(), there.end(), *k.assetID) == there.end())
                there.push_back(*k.assetID);
        if (there.size() == 1) {
            song = there.front();
            songLaid = true;
        }
    }
    // "Take out the flamenco and put the comic march in its place", "lose the waltz and use
    // the march there instead", "drop the song, have the polka play where it was": another
    // song laid where the one just taken out played is that one swapped for it, playing where
    // it did, at its level and with its fades; every other song and every shot's own sound
    // stays as it was.
    if (placeOfSongOut && !(offVerb || takeOut || offAfter)) {
        const Ask out = r.out.asks.back();
        std::optional<Uuid> going = out.music->song;
        if (!going) going = songGoing();
        // Taken out under some shots ("the music off the beach"), whichever songs play there.
        if (!going && out.target.span)
            for (const Clip& k : MusicBed::songs(r.context.project))
                if (k.assetID && k.start < out.target.span->second - 1e-3 && out.target.span->first < k.end() - 1e-3)
                    going = *k.assetID;
        if (going) {
            // Named, the song laid comes in; said by its feel or not at all, the feel chooses
            // among those other than the one going.
            const bool named = song && *song != *going;
            if (!named) song = going;
            const auto saved = span;
            span.reset();
            Ask a = musicAsk(named ? MusicAsk::Op::add : MusicAsk::Op::swap);
            span = saved;
            a.music->op = MusicAsk::Op::swap;
            a.target.span = out.target.span;
            a.target.clips = out.target.clips;
            if (!a.target.span) a.target.span = playedBesideOthers(*going);
            r.out.asks.pop_back();
            c.use(placeOfSongOut->begin, placeOfSongOut->end);
            useWord(c, {"put", "use", "have", "play", "lay", "add", "stick", "throw", "bring", "instead", "with",
                        "then", "and", "it", "let"});
            return finishMusic(std::move(a));
        }
    }
    // Another song.
    auto swapWord = find(c, {"swap", "switch", "change", "replace", "different", "another", "other", "new",
                             "instead", "else", "alternative"});
    // "Pick a longer song", "use a longer one", "swap it for a longer track": the songs under the
    // edit swapped for the longest library song that lasts longer than the longest of them; with
    // none longer in the library, that is named back.
    std::optional<Hit> longerSong = coming ? std::nullopt : longerSongAsked(c);
    bool longerChosen = false;
    if (longerSong) {
        const Project& p = r.context.project;
        double playing = 0;
        std::set<Uuid> under;
        for (const Clip& k : MusicBed::songs(p))
            if (const auto a = k.assetID ? p.asset(*k.assetID) : std::nullopt) {
                playing = std::max(playing, a->duration);
                under.insert(a->id);
            }
        if (!under.empty()) {
            const MediaAsset* longest = nullptr;
            for (const MediaAsset& a : p.assets)
                if (a.kind == MediaKind::audio && !under.contains(a.id) && a.duration > playing + 0.5 &&
                    (!longest || a.duration > longest->duration))
                    longest = &a;
            c.use(longerSong->begin, longerSong->end);
            if (!longest) {
                useWord(c, {"pick", "choose", "use", "find", "get", "try", "put", "a", "an", "another", "some",
                            "song", "songs", "one", "track", "tune", "piece", "music", "soundtrack", "on", "in",
                            "instead", "please"});
                r.out.unread.push_back("find a song in the library longer than the one playing");
                return true;
            }
            coming = longest->id;
            songLaid = true;
            swapWord = longerSong;
            longerChosen = true;
        }
    }
    // "Put the march where the flamenco was", "lay the march in place of the flamenco": the song
    // laid said as the place of the other, which is swapped for it.
    if (!swapWord && coming)
        for (std::size_t i = 0; i + 1 < c.w.size() && !swapWord; ++i) {
            std::size_t k = i + 1;
            const bool inPlaceOf = c.w[i] == "in" && i + 3 < c.w.size() && c.w[i + 1] == "place" && c.w[i + 2] == "of";
            if (inPlaceOf) k = i + 3;
            else if (c.w[i] != "where") continue;
            if (k < c.w.size() && c.w[k] == "the") ++k;
            if (k >= c.w.size() || !token(c.w[k]) || token(c.w[k])->kind == Token::Kind::text) continue;
            const auto t = token(c.w[k]);
            const Uuid id = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
            if (!laid(id) || id == *coming) continue;
            if (inPlaceOf) {
                swapWord = Hit{i, k + 1};
            } else if (k + 1 < c.w.size() && oneOf(c.w[k + 1], {"was", "is", "played", "plays", "used", "sat", "sits"})) {
                std::size_t e = k + 2;
                while (e < c.w.size() && oneOf(c.w[e], {"to", "be", "play", "before", "playing"})) ++e;
                swapWord = Hit{i, e};
            }
        }
    // "Start the waltz at the very beginning instead", "use the ukulele for the whole video instead
    // of just the end": the song already there, asked to play elsewhere, is no other song.
    const bool elsewhere = swapWord && songLaid && o.songs.size() <= 1 && c.w[swapWord->begin] == "instead" &&
                           !has(c, {"swap", "switch", "change", "replace", "different", "another", "other", "new",
                                    "else", "alternative"}, true);
    if (elsewhere) c.use(swapWord->begin, swapWord->end);
    // "Put the comic march under that bit instead", "play the waltz over the beach instead":
    // laid where no song plays, the song is instead of the shots' own sound there (taken off
    // in the same request, or lowered under it as a song laid does), no song swapped.
    const bool insteadOnly =
        swapWord && !elsewhere && c.w[swapWord->begin] == "instead" &&
        oneOf(verb, {"put", "lay", "play", "add", "have", "use", "stick", "throw", "bring"}) &&
        !has(c, {"swap", "switch", "change", "replace", "different", "another", "other", "new", "else", "alternative"},
             true);
    if (swapWord && !elsewhere && !negated(c.w, swapWord->begin)) {
        c.use(swapWord->begin, swapWord->end);
        useWord(c, {"swap", "switch", "change", "replace", "different", "another", "other", "new", "instead", "use",
                    "with", "for", "out", "try", "put", "on", "one", "pick", "choose"});
        Ask a = musicAsk(MusicAsk::Op::swap);
        // A longer song is asked for so that it lasts: it plays from where the one there starts
        // on to the edit's end, or its own end first; it was chosen by its length, not its name.
        // Where the songs there fall short of the edit, it plays in their place from where they
        // start on to the end.
        if (longerChosen && a.music) {
            a.music->style.clear();
            if (!a.target.span && songsFallShort(r.context.project)) {
                double from = std::numeric_limits<double>::infinity(), last = 0;
                for (const Clip& k : MusicBed::songs(r.context.project)) from = std::min(from, k.start);
                for (const Clip& k : orderedClips(r.context.project)) last = std::max(last, k.end());
                if (from < last) a.target.span = std::pair(from, last);
            }
        }
        // "Replace the flamenco with the march" beside a waltz: the flamenco goes, from where it played.
        if (!a.target.span && coming) {
            std::optional<Uuid> going;
            bool one = true;
            for (const Uuid& id : o.songs)
                if (laid(id)) {
                    one = one && !going;
                    going = id;
                }
            if (going && one) a.target.span = playedBesideOthers(*going);
        }
        const auto& where = a.target.span;
        const auto songs = MusicBed::songs(r.context.project);
        if (insteadOnly && where && a.music &&
            std::none_of(songs.begin(), songs.end(), [&](const Clip& k) {
                return !r.context.project.isLocked(k.trackID) && k.start < where->second - 1e-3 &&
                       where->first < k.end() - 1e-3;
            }))
            a.music->op = MusicAsk::Op::add;
        return finishMusic(std::move(a));
    }
    // "Make the music calmer", "the song should be happier", "music more lively pls", "the music
    // is too busy", "can the music be less intense": a feel said of the song under the edit asks
    // for a song of that feel in its place (said as too much of a feel, the other way), never a
    // pace of the shots nor its level. How loud it is ("softer", "quieter") stays its level, and
    // how fast ("slower") stays named back.
    if (noun && !moodThing && !span && !fromStart && songUnderEdit(r.context.project) &&
        !has(c, {"add", "put", "lay", "play", "playing", "bring", "throw", "stick", "insert", "start", "starts",
                 "end", "ends", "stop", "stops", "fade", "fades", "keep", "leave"},
             true)) {
        using Feel = SongByFeel::Feel;
        static const std::initializer_list<std::string_view> levelOrSpeed{
            "quiet", "quieter", "soft", "softer", "loud", "louder", "slow", "slower", "fast", "faster", "quick",
            "quicker", "low", "lower", "high", "higher"};
        std::optional<std::size_t> at;
        Feel feel = Feel::none;
        bool tooMuch = false;
        // "Lower the music under grandad and make it brighter": "it" after the music, said to
        // look brighter, darker or warmer, is the picture, whose look those words ask.
        const bool pronoun = noun && oneOf(c.w[noun->begin], {"it", "them"});
        for (std::size_t i = 0; i < c.w.size() && !at; ++i) {
            if (c.usedAt(i) || token(c.w[i]) || oneOf(c.w[i], levelOrSpeed)) continue;
            if (pronoun && oneOf(c.w[i], {"bright", "brighter", "brightest", "dark", "darker", "darkest", "moody",
                                          "moodier", "warm", "warmer", "cool", "cooler", "cold", "colder", "vivid",
                                          "punchy", "punchier", "sunny", "sunnier", "gloomy", "grim"}))
                continue;
            // "Busy", "hectic", "chaotic": too much going on in it, which only a calmer song mends.
            const bool busy = oneOf(c.w[i], {"busy", "hectic", "chaotic", "frantic", "manic", "overwhelming", "much"});
            // "Boring", "dull", "flat": too little going on in it, which a livelier song mends.
            const bool dull = oneOf(c.w[i], {"boring", "dull", "bland", "lifeless", "dreary", "flat", "lacklustre",
                                             "lackluster", "uninspiring", "meh"});
            const Feel f = busy ? Feel::lively : dull ? Feel::calm : SongByFeel::feelOf(SongByFeel::plain(c.w[i]));
            if (f == Feel::none) continue;
            const auto before = [&](std::size_t back) -> std::string_view {
                return i >= back ? std::string_view(c.w[i - back]) : std::string_view();
            };
            // "So cheerful" says how it is, as "very cheerful" does; "so" is too much only beside
            // a word that makes it so ("way so much", "so very").
            tooMuch = dull || oneOf(before(1), {"too", "less", "overly"}) ||
                      (oneOf(before(1), {"bit", "little"}) && oneOf(before(2), {"too", "less"})) ||
                      (oneOf(before(1), {"way", "far", "much", "really"}) && oneOf(before(2), {"too"})) ||
                      (oneOf(before(2), {"too", "less"}) && oneOf(before(1), {"way", "far", "much", "really", "a"})) ||
                      // "A bit much", "a little much": too much, said gently.
                      (c.w[i] == "much" && oneOf(before(1), {"bit", "little", "tad", "touch"}) && before(2) == "a") ||
                      (c.w[i] == "much" && oneOf(before(1), {"so", "way", "very"}));
            // "Much" alone is no feel: "too much" is.
            if (c.w[i] == "much" && !tooMuch) continue;
            at = i;
            feel = f;
        }
        // "I want more relaxing music", "we need happier music": the feel read before the song's
        // word, wished for the song there.
        bool wished = false;
        if (!at && !style.empty() && has(c, {"want", "need", "prefer", "rather", "would like", "more"}, true) &&
            !has(c, {"something", "anything"}, true)) {
            const Clause said(QString::fromStdString(style));
            for (const std::string& w : said.w)
                if (const Feel f = SongByFeel::feelOf(SongByFeel::plain(w)); f != Feel::none && !oneOf(w, levelOrSpeed))
                    wished = true;
        }
        if (wished) {
            useWord(c, {"more", "want", "need", "prefer", "rather", "i", "we", "would", "like", "i'd", "id"});
            Ask a = musicAsk(MusicAsk::Op::swap);
            return finishMusic(std::move(a));
        }
        // "The music is romantic", "this song is so cheerful", "the music's very country": a feel
        // said of the song as it is, with no word asking it changed, is no ask to swap it.
        const auto saysHowItIs = [&](std::size_t i) {
            if (tooMuch) return false;
            if (has(c, {"make", "making", "should", "could", "can", "would", "want", "need", "needs", "needed",
                        "more", "less", "try", "change", "swap", "switch", "replace", "prefer", "rather", "like",
                        "wish", "instead", "please", "pls", "give", "get", "go", "use", "put", "be", "not", "isn't",
                        "isnt", "enough", "lacks", "missing"},
                    true))
                return false;
            std::size_t k = i;
            while (k > 0 && oneOf(c.w[k - 1], {"very", "really", "quite", "so", "pretty", "rather", "kinda", "kind",
                                               "of", "sort", "super", "lovely", "nice", "and", "bit", "a", "little",
                                               "nicely", "properly", "rather", "fairly", "totally", "beautifully"}))
                --k;
            return k > 0 && (oneOf(c.w[k - 1], {"is", "it's", "its", "sounds", "feels", "seems", "was", "are"}) ||
                             (c.w[k - 1].size() > 2 && c.w[k - 1].ends_with("'s")));
        };
        if (at && !negated(c.w, *at) && saysHowItIs(*at)) {
            c.use(0, c.w.size());
            return true;
        }
        if (at && !negated(c.w, *at)) {
            const auto wordFor = [](Feel f) -> std::string {
                switch (f) {
                    case Feel::calm: return "calmer";
                    case Feel::lively: return "livelier";
                    case Feel::happy: return "happier";
                    case Feel::sad: return "sadder";
                    case Feel::tense: return "tenser";
                    case Feel::dark: return "darker";
                    case Feel::dramatic: return "dramatic";
                    case Feel::none: break;
                }
                return "";
            };
            // Too much of a feel: the other way.
            Feel wanted = feel;
            if (tooMuch)
                wanted = feel == Feel::calm ? Feel::lively
                         : feel == Feel::sad || feel == Feel::dark ? Feel::happy
                                                                  : Feel::calm;
            const std::string said = tooMuch ? wordFor(wanted) : c.w[*at];
            c.use(*at, *at + 1);
            // "The music is too busy, make it more relaxed": the same song swapped once.
            const bool again = r.previousMusic && !r.out.asks.empty() && r.out.asks.back().music &&
                               r.out.asks.back().music->op == MusicAsk::Op::swap;
            useWord(c, {"too", "less", "so", "overly", "more", "bit", "little", "way", "far", "much", "really", "a",
                        "make", "making", "is", "it's", "its", "be", "should", "could", "can", "sounds", "sound",
                        "feels", "feel", "a", "lot", "want", "need", "i", "we", "you", "something", "pls", "please",
                        "kinda", "kind", "of", "sort", "the", "music's", "song's"});
            if (again) {
                c.use(0, c.w.size());
                return true;
            }
            const std::string saved = style;
            style = said;
            Ask a = musicAsk(MusicAsk::Op::swap);
            style = saved;
            return finishMusic(std::move(a));
        }
    }
    // Its speed or pitch, which Local doesn't change: "slow down the music" is no
    // level, and "speed up the song" no louder song.
    if (const auto pace = find(c, {"slow down", "slow it down", "slow the", "slower", "speed up", "speed it up",
                                   "speed the", "faster", "tempo", "pitch", "slow", "speed"});
        pace && !has(c, {"to the music", "to the beat", "to the song", "with the music"}, true)) {
        r.out.unread.push_back(r.typed(c));
        c.use(0, c.w.size());
        return true;
    }
    // Its level.
    auto down = find(c, {"lower", "quieter", "softer", "down", "turn down", "bring down", "reduce", "less loud",
                               "too loud", "duck", "less", "decrease", "so loud", "gentler", "lower the volume",
                               "quieten", "quiet down", "tone down", "under the voice*", "under the talk*",
                               "behind the voice*", "under the speech", "dip", "dips", "drop", "drops"},
                           0);
    // "Keep the music low whenever grandad talks", "the song should sit low under her": low
    // where someone talks is the song lowered there.
    if (!down && has(c, {"voice", "voices", "talk", "talks", "talking", "speak", "speaks", "speaking", "speech"}, true))
        if (const auto low = find(c, {"low", "quiet", "soft"}, 0);
            low && low->begin > 0 &&
            oneOf(c.w[low->begin - 1], {"keep", "keeps", "stay", "stays", "sit", "sits", "be", "go", "goes", "it",
                                        "music", "song", "tune", "them"}))
            down = low;
    auto up = find(c, {"louder", "up", "turn up", "raise", "boost", "too quiet", "too soft", "increase",
                       "pump up", "crank", "more", "higher"});
    // "Once the city shows up", "when the guide pops up": someone or something appearing.
    if (up && c.w[up->begin] == "up" && up->begin > 0 &&
        oneOf(c.w[up->begin - 1], {"shows", "show", "showing", "shown", "pops", "pop", "popping", "comes", "come",
                                   "coming"}))
        up.reset();
    // "The music's a little loud", "the song is kinda quiet": said as it is, it is to change the other way.
    if (!down && !up) stateLevel(c, down, up);
    // "The music is drowning out the lady on the towpath", "the song buries him", "I can't hear
    // her over the music", "she gets lost under the music": the song covering a voice is too
    // loud there, so it is the song that goes down, where that shot plays or while people talk;
    // the voice keeps its own level.
    bool covering = false;
    if (!down && !up)
        if (const auto h = coversAVoice(c)) {
            // "Drown out the duck with the music", "let the song bury the traffic", "can you
            // swamp the wind noise with music": the music asked to cover a sound is wanted
            // louder there; said of how it is ("the music drowns her out"), it goes down.
            if (coverWished(c, *h)) up = h;
            else down = h;
            covering = true;
        }
    if (covering && !span && o.picture()) span = shotsSpan(r, o);
    if ((down || up) && !(down && up)) {
        const auto& h = down ? down : up;
        if (negated(c.w, h->begin)) return false;
        // "Duck the music under the puppy shot" where no shot is the puppy: the stretch asked
        // is asked back, never the whole song turned down.
        for (std::size_t i = 0; i + 2 < c.w.size(); ++i) {
            if (c.usedAt(i) || !oneOf(c.w[i], {"under", "during", "over", "behind", "beneath", "below"})) continue;
            const auto unknown = shotNoNameHolds(c, i + 1);
            if (!unknown || unknown->end >= c.w.size() ||
                !oneOf(c.w[unknown->end], {"shot", "shots", "clip", "clips", "scene", "scenes"}))
                continue;
            r.out.unread.push_back(whichShotIsIt(c, r, *unknown));
            c.use(0, c.w.size());
            r.previousUnread = true;
            r.previousAskedWhich = true;
            return true;
        }
        // "Make the talk louder than the music": the music is what the talk is measured
        // against, so it is the music that goes the other way.
        const auto than = find(c, {"than", "over"}, 0, true);
        const bool against = !covering && than && h->begin < than->begin && than->begin < where;
        Ask a = musicAsk(MusicAsk::Op::level);
        // "Quieter during the talking", "lower it while they talk", "keep it under the voices":
        // the song goes down while someone speaks, and only then.
        // The talking may stand as the clips it names ("while they talk"), so the words are
        // looked at as typed.
        static const QRegularExpression whileTalking(
            QStringLiteral("\\b(?:(?:while|whilst|when|whenever|during|as)\\b.*\\b(?:talk|speak|say|chat|voice|speech|"
                           "dialog|interview)|(?:under|below|beneath|behind|over)\\s+(?:the\\s+|their\\s+|his\\s+|her\\s+)?"
                           "(?:voice|talk|speech|dialog|speak))"),
            QRegularExpression::CaseInsensitiveOption);
        // "When she starts talking" is a moment, not the time she talks.
        static const QRegularExpression moment(
            QStringLiteral("\\b(?:start|starts|started|stop|stops|stopped|begin|begins|finish|finishes|done|end|ends)"
                           "\\s+(?:to\\s+)?(?:talk|speak)"),
            QRegularExpression::CaseInsensitiveOption);
        const QString said = QString::fromStdString(r.typed(c));
        if (down && said.contains(whileTalking) && !said.contains(moment)) a.value = "talking";
        if (covering && down && !a.target.span) a.value = "talking";
        if (down && a.target.span && talkerShotsNamed(c, r, o)) a.value = "talking";
        // "While mum is talking" where no shot's name says mum, "when the girl speaks" among
        // several talking shots: whose talking is meant is asked back, the talking shots
        // named; the music goes down under no one else's talk.
        if (a.value == "talking" && !a.target.span)
            if (const auto who = oneTalkerSaid(c, r); who && who->named && who->anyone && o.pictures.size() > 1) {
                r.out.unread.push_back(whichTalker(r, who->words, o.pictures));
                c.use(0, c.w.size());
                r.previousUnread = true;
                return true;
            }
        if (a.value == "talking" && !a.target.span)
            if (const auto who = oneTalkerSaid(c, r); who && !who->named) {
                const std::vector<Uuid> talkers = talkingShots(r);
                if (who->anyone && talkers.size() == 1) {
                    Objects one;
                    one.pictures = talkers;
                    a.target.span = shotsSpan(r, one);
                } else {
                    r.out.unread.push_back(whichTalker(r, who->words, talkers));
                    c.use(0, c.w.size());
                    r.previousUnread = true;
                    return true;
                }
            }
        c.use(h->begin, h->end);
        if (than && against) c.use(than->begin, than->end);
        a.amount = levelStep(c, (down ? -1 : 1) * (against ? -1 : 1));
        useWord(c, {"turn", "bring", "make", "put", "the", "volume", "level", "of", "it", "a", "bit", "keep"});
        return finishMusic(std::move(a));
    }
    // A song played backwards Local doesn't make: named back, and no song laid for it.
    if (find(c, {"backwards", "backward", "in reverse", "reversed", "reverse"})) {
        r.out.unread.push_back(r.typed(c));
        c.use(0, c.w.size());
        return true;
    }
    // Putting a song in.
    const auto addVerb = before({"add", "adding", "put", "include", "insert", "use", "using", "lay", "stick", "throw",
                                 "bring", "play", "give", "set", "pick", "choose", "find", "need", "needs", "want",
                                 "with", "some", "score", "under", "a"});
    // "Over the music" is a song under the picture, unless a title took the
    // words as its place ("a lower third over the music").
    // "Just music": the politeness took "just", so the words are looked at whole.
    const bool addPhrase = has(c, {"just music", "only music", "music only", "just the music", "just a song"}, true) ||
                           has(c, {"for the music", "as the music", "for music", "as music", "for the soundtrack",
                                   "as the soundtrack", "background music", "set to music", "to music", "with music",
                                   "backing track",
                                   "soundtrack it", "score it", "music under it", "music underneath",
                                   "music behind it", "some tunes", "a tune", "over the music", "over music",
                                   "over a song", "over the song"});
    // A song named with where it goes ("the groove over the photo") is laid there.
    // "I want the groove song": the politeness took "want", so the words are looked at whole.
    const bool wanted = songToken && has(c, {"want", "need"}, true) &&
                        !has(c, {"don't", "dont", "do not", "no"}, true);
    // "Add captions and music", "put a title and a song on it": a song joined to another
    // thing the verb adds, which that thing's ask took the verb of.
    const bool joined = oneOf(verb, {"add", "put", "include", "insert", "use", "lay", "give", "throw", "stick",
                                     "bring"}) &&
                        carried;
    // "Music please", "some background music": a song asked for by its word alone.
    const bool bare = verb.empty() && [&] {
        for (std::size_t k = 0; k < c.w.size(); ++k) {
            if (c.usedAt(k) || (k >= where && k < end)) continue;
            if (!oneOf(c.w[k], {"some", "a", "the", "background", "nice", "little", "good", "bit", "of", "any", "new",
                                "please", "pls", "plz", "more"}))
                return false;
        }
        return true;
    }();
    const bool moved = elsewhere || (songLaid && (songStartWords(c) || belongs) &&
                                     (span || fromStart || has(c, {"whole video", "whole edit", "whole thing",
                                                                   "all the way", "everything"}, true)));
    if ((addVerb || addPhrase || joined || bare || moodThing || moved || (songToken && (span || wanted || oneOf(verb, {"add", "put", "use", "play", "lay"})))) &&
        !(addVerb && negated(c.w, *addVerb))) {
        // A song asked under a shot no name read ("under the poster and the dark field") is laid
        // nowhere: under the others only, or under the whole edit, was not asked.
        if (const auto place = songPlaceUnread(c, r)) {
            // A word of several files' names ("the field" with two fields): those are offered.
            std::string among;
            for (const auto& [word, ids] : r.shared)
                if (among.empty() && (" " + *place + " ").find(" " + word + " ") != std::string::npos)
                    for (std::size_t i = 0; i < ids.size(); ++i)
                        if (const auto a = r.context.project.asset(ids[i]))
                            among += std::string(i == 0 ? "" : i + 1 == ids.size() ? " or " : ", ") + "@" +
                                     request_text::baseName(QString::fromStdString(a->name)).toStdString();
            r.out.unread.push_back(r.typed(c) + (among.empty() ? " (no shot is called \u201c" + *place +
                                                                     "\u201d: name it as it is in your Media)"
                                                               : " (\u201c" + *place + "\u201d could be " + among +
                                                                     ": say which)"));
            c.use(0, c.w.size());
            r.previousUnread = true;
            return true;
        }
        // "Play the fanfare right at the start": the song named plays from the start of the edit
        // for its own length, never again and again to fill the edit.
        if (const auto opening = find(c, {"at the start", "at the beginning", "at the very start",
                                          "at the very beginning", "right at the start", "right at the beginning",
                                          "in the intro", "for the intro", "for the opening", "to open"},
                                      0, true);
            opening && !span && song && !has(c, {"from the start", "from the beginning"}, true))
            if (const auto a = r.context.project.asset(*song); a && a->duration > 0) {
                const std::vector<Clip> shots = orderedClips(r.context.project);
                if (!shots.empty() && shots.front().start + a->duration < shots.back().end() - 1e-6) {
                    span = std::pair(shots.front().start, shots.front().start + a->duration);
                    c.use(opening->begin, opening->end);
                    useWord(c, {"right", "very"});
                }
            }
        // "Play the music only at the end", "end with the groove song": a stretch no shot names,
        // which Local can't tell the length of, is named back rather than laid under everything;
        // at the start or at the end itself it is the song's own length.
        if (!span && !fading && !fromStart &&
            ((has(c, {"only", "just"}, true) &&
              has(c, {"at the end", "at the start", "at the beginning", "in the middle", "towards the end",
                      "near the end", "for the ending", "for the intro", "at the ending"}, true)) ||
             has(c, {"at the end", "towards the end", "near the end", "for the ending", "at the ending", "end with",
                     "end on", "finish with", "in the middle", "halfway through"}, true))) {
            r.out.unread.push_back(r.typed(c));
            c.use(0, c.w.size());
            return true;
        }
        // "Use the groove song and the summer song": one song lies under the edit; the others
        // named are named back.
        for (std::size_t i = 1; i < o.songs.size(); ++i)
            if (const auto other = r.context.project.asset(o.songs[i]))
                r.out.unread.push_back("lay " + other->name + " too (one song lies under the edit at a time)");
        Ask a = musicAsk(MusicAsk::Op::add);
        // How loud the song plays is said by a word of level ("quiet", "low", "in the background",
        // "played softly"); a word of its feel ("gentle", "soft", "calm", "mellow", "chill") says
        // which song, which then plays at its own level like any other.
        if (const auto quiet = find(c, {"quiet", "low", "subtle", "quietly", "in the background", "low volume",
                                        "not too loud", "softly", "gently", "faint", "barely audible", "very low",
                                        "turned down"},
                                    0, true)) {
            a.music->quiet = true;
            c.use(quiet->begin, quiet->end);
        }
        // "Start the music at the forest", "have the song come in at the descent": only where the
        // song there begins is said, so it moves whole; a stretch said to its end ("from the
        // forest to the end", "until the podium") is where it plays.
        if (moved && span && songStartWords(c) &&
            !has(c, {"end", "ending", "rest", "whole", "until", "till", "through", "throughout", "all the way",
                     "everything", "onwards", "onward", "stop*", "finish*", "loop*", "repeat*"},
                 true)) {
            double pictureEnd = 0;
            for (const Clip& k : orderedClips(r.context.project)) pictureEnd = std::max(pictureEnd, k.end());
            if (span->second >= pictureEnd - 0.05) a.music->keepLength = true;
        }
        for (std::size_t k = from; k < where; ++k)
            if (oneOf(c.w[k], {"add", "adding", "put", "include", "insert", "use", "using", "lay", "stick", "throw",
                               "bring", "play", "give", "set", "pick", "choose", "find", "some", "score", "a"}))
                c.use(k, k + 1);
        useAll(c, {"under it", "underneath", "behind it", "under the video", "under the picture", "to it",
                   "over it", "in the background", "background", "over the", "over"});
        return finishMusic(std::move(a));
    }
    // Its speed, pitch, fades or anything else Local doesn't do to a song,
    // said of the music itself ("make the music slower", "fade the song out").
    const std::size_t near = where > 3 ? where - 3 : 0;
    if (const auto other = find(c, {"slower", "faster", "speed*", "slow", "fast", "pitch", "tempo", "reverse*",
                                    "loop*", "remix", "echo", "bass", "fade*", "crossfade*", "shorter", "longer",
                                    "shorten", "lengthen", "length"},
                                near);
        other && other->begin <= end + 3) {
        r.out.unread.push_back(r.typed(c));
        c.use(0, c.w.size());
        return true;
    }
    // "Start the music at the dog photo", "have music kick in at 10 seconds": with no song
    // under the edit yet, a song laid from there.
    if (span && !songUnderEdit(r.context.project) &&
        has(c, {"start*", "begin*", "come in", "comes in", "kick in", "kicks in"}, true)) {
        useWord(c, {"start", "starts", "starting", "begin", "begins", "beginning", "come", "comes", "kick", "kicks",
                    "in", "at", "from", "have", "let", "make", "get"});
        return finishMusic(musicAsk(MusicAsk::Op::add));
    }
    // "Make the music start at 5 seconds", "the song should kick in after the intro": where
    // a song under the edit begins Local doesn't move; named back, not dropped.
    if (has(c, {"start*", "begin*", "come in", "comes in", "kick in", "kicks in", "end at", "ends at", "stop at",
                "stops at", "finish at"}, true) &&
        !has(c, {"at the start", "from the start", "at the beginning", "from the beginning"}, true)) {
        r.out.unread.push_back(r.typed(c));
        c.use(0, c.w.size());
        return true;
    }
    // "Speed up the city and the music": the verb of the clause before, which nothing
    // here does to a song, is named back with the song rather than dropped.
    if (carried && lead == 0 && !verb.empty() && !o.picture() && !r.out.asks.empty()) {
        r.out.unread.push_back(verb + " " + r.typed(c));
        c.use(0, c.w.size());
        return true;
    }
    return false;
}

// ---- fades and dissolves --------------------------------------------------------------------

// The seconds said in the clause ("a 2 second fade"), if any.
std::optional<double> secondsSaid(Clause& c) {
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
        if (const auto n = numberAt(c.w, i); n && n->end < c.w.size() && secondsWord(c.w[n->end])) {
            c.use(i, n->end + 1);
            return n->value;
        }
    return std::nullopt;
}

// "Add crossfades between all the clips", "a dissolve between the dog and
// the pier": dissolves at the cuts. "Fade in from black", "fade out at the
// end": the edit's own start and end. A fade said of the music is the song's.
bool fadesOrDissolves(Clause& c, Reading& r, const Objects& o) {
    // "Add the song and fade the video out": after a song, a fade said of the picture is the picture's.
    // "Add music and fade out at the end": a fade with no "it" of its own is the edit's, as a song
    // laid fades out at its end anyway; "add music and fade it out" is the song's.
    const bool ofPicture = has(c, {"the video", "the picture", "the edit", "to black", "from black", "the whole thing",
                                   "everything", "the film", "the footage", "the movie"}, true) ||
                           (!has(c, {"it", "them", "that", "this", "its"}, true) &&
                            has(c, {"at the end", "at the start", "at the beginning"}, true));
    if (o.music || (r.previousMusic && !ofPicture) || has(c, {"music", "song", "audio", "sound", "voice*"}, true))
        return false;
    auto dissolve = find(c, {"crossfade*", "cross fade*", "cross-fade*", "dissolve*", "transition*",
                             "fade between", "fades between", "fade into each other", "fade from one"},
                         0, true);
    // "A dip to black between the shots", "fade to black between each clip", "fade through black
    // at every cut": the cuts go through black, each shot fading down and the next up from it;
    // never the edit's own fade out at its end. Through another colour is named back.
    const auto dip = find(c, {"dip*"}, 0, true);
    const auto throughBlack = find(c, {"through black", "thru black", "via black", "through a black", "via a black"});
    const bool atCuts = has(c, {"between", "each cut", "every cut", "the cuts", "all cuts", "all the cuts"}, true);
    const auto fadeDown = find(c, {"fade*", "fading"}, 0, true);
    if (dip && !negated(c.w, dip->begin) && has(c, {"white", "red", "blue", "colour", "color"}, true)) {
        r.out.unread.push_back(r.typed(c));
        c.use(0, c.w.size());
        return true;
    }
    const bool black = dip || throughBlack ||
                       (fadeDown && atCuts && has(c, {"to black", "into black", "down to black"}, true));
    if (black && !dissolve) dissolve = dip ? dip : throughBlack ? throughBlack : fadeDown;
    if (dissolve) {
        // Another kind of transition is not a dissolve: named back.
        if (negated(c.w, dissolve->begin) ||
            has(c, {"wipe*", "slide*", "spin*", "glitch*", "whip*", "zoom*", "flash*", "push*", "swipe*"}, true))
            return false;
        // "Remove the transitions", "take the dissolves off", "get rid of the crossfades": asked
        // to go, never put in. Local puts dissolves in but takes none out, so it is named back.
        const auto gone = find(c, {"remove", "removing", "delete", "deleting", "get rid", "getting rid", "lose",
                                   "ditch", "strip", "clear", "kill", "undo", "take", "taking", "cut out",
                                   "turn off", "switch off"},
                               0, true);
        if (gone && gone->begin < dissolve->begin &&
            (!oneOf(c.w[gone->begin], {"take", "taking"}) || has(c, {"off", "out", "away"}, true))) {
            const bool any = std::any_of(r.context.project.clips.begin(), r.context.project.clips.end(),
                                         [](const Clip& k) { return k.transitionIn.has_value(); });
            r.out.unread.push_back(r.typed(c) + (any ? " (Local puts dissolves in, but takes none out)"
                                                     : " (the edit has no transitions)"));
            c.use(0, c.w.size());
            return true;
        }
        Ask a = make(Ask::What::transition, c, r);
        a.black = black;
        if (!o.pictures.empty() || !o.clips.empty()) a.target = pictureTarget(o, r);
        // "Between the gym and the race": the one cut where those two shots meet, not every
        // cut beside either of them.
        if (has(c, {"between"}) && !has(c, {"every", "each", "all", "shots", "clips", "scenes", "cuts", "them"}))
            a.value = "between";
        if (const auto s = secondsSaid(c)) a.amount = AskAmount::absolute(*s);
        c.use(0, c.w.size());
        r.out.asks.push_back(std::move(a));
        return true;
    }
    auto fade = find(c, {"fade*", "fading"}, 0, true);
    // "Fade in from black at the start and out to black at the end": the other way, said with
    // the fade's verb left out, right after a fade.
    if (!fade && !r.out.asks.empty() && r.out.asks.back().what == Ask::What::fade &&
        r.out.asks.back().target.kind == AskTarget::Kind::edit) {
        std::size_t k = 0;
        while (k < c.w.size() && oneOf(c.w[k], {"and", "then", "also", "qfandqf"})) ++k;
        if (k < c.w.size() && oneOf(c.w[k], {"out", "in"}) && r.out.asks.back().value != "both" &&
            r.out.asks.back().value != (c.w[k] == "in" ? "in" : "out"))
            fade = Hit{k, k + 1};
    }
    if (!fade || negated(c.w, fade->begin)) return false;
    bool in = has(c, {"in", "in&out", "from black", "up from black", "at the start", "at the beginning", "to start",
                      "to begin", "opening"}, true);
    bool out = has(c, {"out", "in&out", "to black", "at the end", "to end", "ending", "outro"}, true);
    // "Fade it out in 2 seconds": "in" before how long is no fade in.
    if (in && out) {
        bool fadeIn = false;
        for (std::size_t i = 0; i < c.w.size() && !fadeIn; ++i) {
            if (c.w[i] != "in") {
                fadeIn = oneOf(c.w[i], {"opening", "in&out"}) || (c.w[i] == "black" && i > 0 && c.w[i - 1] == "from") ||
                         (oneOf(c.w[i], {"start", "beginning", "begin"}) && i > 0 && oneOf(c.w[i - 1], {"the", "to"}));
                continue;
            }
            const auto n = numberAt(c.w, i + 1);
            fadeIn = !(n && n->end < c.w.size() && unitWord(c.w[n->end]));
        }
        in = fadeIn;
    }
    if (!in && !out) return false;
    // "Fade the last shot to black", "fade out the final clip", "fade the first shot in from
    // black": the shot named is the edit's own end or start, so it is the edit's fade there.
    // Any other shot named ("fade the beach out", "fade in on the photo", "fade the chamber to
    // black") fades at its own end or start, the shots beside it as they are.
    bool ofShots = false;
    // "Fade out over the last 5 seconds", "fade in over the first 2 seconds": a stretch at that end
    // of the edit is how long its fade lasts.
    std::optional<double> overStretch;
    if (o.span && o.pictures.empty() && o.clips.empty() && !o.selection && !o.playhead && in != out) {
        double end = 0;
        for (const Clip& k : r.context.project.clips)
            if (isPicture(k)) end = std::max(end, k.end());
        const auto [from, to] = *o.span;
        if (out && std::abs(to - end) < 0.05 && from > 0) overStretch = to - from;
        else if (in && from < 0.05 && to < end) overStretch = to - from;
        else return false;
    } else if (o.picture()) {
        if (o.range || o.playhead) return false;
        const Project& p = r.context.project;
        std::vector<Clip> shots;
        for (const Clip& k : p.clips)
            if (isPicture(k) && !p.videoTracks.empty() && k.trackID == p.videoTracks.front().id) shots.push_back(k);
        if (shots.empty()) return false;
        std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        const Clip& end = out ? shots.back() : shots.front();
        const bool onlyEnd =
            std::all_of(o.clips.begin(), o.clips.end(), [&](const Uuid& id) { return id == end.id; }) &&
            std::all_of(o.pictures.begin(), o.pictures.end(), [&](const Uuid& id) {
                return end.assetID == id && std::count_if(shots.begin(), shots.end(), [&](const Clip& k) {
                                                return k.assetID == id;
                                            }) == 1;
            });
        ofShots = !onlyEnd || o.selection || (in && out);
    }
    Ask a = make(Ask::What::fade, c, r);
    a.value = in && out ? "both" : in ? "in" : "out";
    if (ofShots) a.target = pictureTarget(o, r);
    if (overStretch) a.amount = AskAmount::absolute(*overStretch);
    else if (const auto s = secondsSaid(c)) a.amount = AskAmount::absolute(*s);
    // "A slow fade", "fade out gently", "a long fade": several seconds; "a quick fade" half of one.
    else if (has(c, {"slow", "slowly", "gradual", "gradually", "gently", "gentle", "long", "lingering", "softly"}, true))
        a.amount = AskAmount::absolute(3);
    else if (has(c, {"quick", "quickly", "fast", "short", "brief", "briefly"}, true))
        a.amount = AskAmount::absolute(0.5);
    c.use(0, c.w.size());
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- brighter or darker ----------------------------------------------------------------------

// "Brighten the photo a bit", "the beach is too dark", "make it darker": the
// pictures' exposure, by half a stop (a quarter for a bit, a whole one for a lot).
bool exposure(Clause& c, Reading& r, const Objects& o) {
    // Brighter colours are more colour, not more light.
    if (has(c, {"colour*", "color*"}, true)) return false;
    auto up = find(c, {"brighter", "brighten", "brighten up", "lighter", "lighten", "lighten up", "more light",
                             "too dark", "less dark", "more exposure", "increase the brightness", "raise the brightness",
                             "brightness up", "turn up the brightness", "boost the brightness", "raise the exposure",
                             "increase the exposure", "exposure up", "underexposed", "under exposed"});
    // "I can barely see anything in there", "it's pitch black": what can't be seen for the dark.
    // Not seeing words or a title is their size or place, never the light.
    if (!up && !has(c, {"title*", "text", "caption*", "subtitle*", "words", "writing", "logo", "name", "lower third"}, true))
        up = find(c, {"barely see", "hardly see", "can't see anything", "cant see anything", "cannot see anything",
                      "can't see a thing", "cant see a thing", "can't see much", "can't really see", "hard to see",
                      "difficult to see", "pitch black", "pitch dark", "too dim", "so dim", "too murky"});
    // "The garage is super dark", "the beach looks a bit dark": dark said as it is, with how dark.
    if (!up)
        up = find(c, {"so dark", "really dark", "super dark", "very dark", "quite dark", "pretty dark", "kind of dark",
                      "kinda dark", "a bit dark", "a little dark", "rather dark", "bit dark", "is dark", "looks dark",
                      "are dark", "seems dark", "extremely dark", "incredibly dark"});
    auto down = find(c, {"darker", "darken", "dimmer", "too bright", "less bright", "lower the brightness",
                               "reduce the brightness", "brightness down", "turn down the brightness",
                               "lower the exposure", "reduce the exposure", "exposure down", "overexposed",
                               "over exposed", "blinding", "blown out"});
    // "The forest is so gloomy", "the shed looks kind of dim", "the cellar is murky", "the podium
    // is so bright it hurts", "the stage is super bright": the light of a shot said as it is,
    // with a word of how much, is a complaint and asks for the other way. Said with liking ("I
    // love how gloomy it is", "nice and bright") it asks for nothing.
    bool glare = false;
    if (!up && !down && !o.music && ownVerb(c).empty() &&
        !has(c, {"love", "like", "nice", "lovely", "beautiful", "perfect", "great", "good", "gorgeous", "keep", "stay",
                 "stays", "fine", "moody", "atmospheric"},
             true)) {
        const auto lit = [&](std::initializer_list<std::string_view> words) -> std::optional<Hit> {
            for (std::size_t i = 0; i < c.w.size(); ++i) {
                if (c.usedAt(i) || !oneOf(c.w[i], words) || negated(c.w, i)) continue;
                std::size_t k = i;
                while (k > 0 && oneOf(c.w[k - 1], {"so", "too", "super", "really", "very", "way", "far", "extremely",
                                                  "incredibly", "painfully", "quite", "pretty", "rather", "kind",
                                                  "kinda", "of", "a", "bit", "little", "all", "bit", "overly", "just"}))
                    --k;
                const bool much = k < i;
                const bool said = k > 0 && oneOf(c.w[k - 1], {"is", "are", "looks", "look", "seems", "seem", "feels",
                                                              "s", "it's", "gets", "got", "was", "were"});
                if (much || said) return Hit{k, i + 1};
            }
            return std::nullopt;
        };
        up = lit({"dim", "gloomy", "murky", "shadowy", "dingy", "underlit", "dusky", "darkish"});
        if (!up && (down = lit({"bright", "glaring", "glary"}))) {
            // Bright said with no word of how much ("it's bright") is how it is, not a complaint.
            glare = has(c, {"hurt*", "eyes", "burn*", "squint*", "glare", "glaring", "painful*", "blinding",
                            "unwatchable", "can't look", "cant look"},
                        true);
            if (!glare && down->end - down->begin < 2 && !has(c, {"glaring", "glary"}, true)) down.reset();
        }
    }
    if (!up == !down) return false;
    const Hit h = up ? *up : *down;
    if (negated(c.w, h.begin)) return false;
    Ask a = make(Ask::What::exposure, c, r);
    double stops = 0.5;
    // "Brighten the city by 20%": that much more light (or less), which is this many stops.
    std::optional<double> share;
    for (std::size_t i = 1; i < c.w.size() && !share; ++i)
        if (oneOf(c.w[i], {"%", "percent"}))
            for (std::size_t k = 0; k < i && !share; ++k)
                if (const auto n = numberAt(c.w, k); n && n->end == i && n->value > 0 && (up || n->value < 100)) {
                    share = n->value / 100;
                    c.use(k > 0 && c.w[k - 1] == "by" ? k - 1 : k, i + 1);
                }
    if (share) {
        stops = std::round(std::abs(std::log2(up ? 1 + *share : 1 - *share)) * 100) / 100;
    } else if (const auto bit = smallStep(c)) {
        stops = 0.25;
        a.amount.slight = true;
        c.use(bit->begin, bit->end);
    } else if (const auto lot = bigStep(c)) {
        stops = 1;
        c.use(lot->begin, lot->end);
    } else if (strongComplaint(c) || glare) {
        stops = 1;
    }
    a.amount.kind = AskAmount::Kind::relative;
    a.amount.value = up ? stops : -stops;
    a.target = pictureTarget(o, r);
    c.use(h.begin, h.end);
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) c.use(i, i + 1);
    useWord(c, {"make", "get", "turn", "the", "it", "them", "is", "are", "looks", "seems", "bit", "up", "shot", "clip",
                "footage", "photo", "picture", "image", "video", "everything", "all", "a", "too", "so"});
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- colour strength, held frames, clips played backwards -----------------------------------

// How far a step of a grade setting goes: its size, a small one for "a bit", a large one
// for "a lot" (none where "a lot" is not meant); the words that said it are used.
struct StepSizes {
    double step, slight;
    std::optional<double> lot;
};
double stepSaid(Clause& c, Ask& a, StepSizes sizes) {
    if (const auto bit = smallStep(c)) {
        a.amount.slight = true;
        c.use(bit->begin, bit->end);
        return sizes.slight;
    }
    if (const auto lot = sizes.lot ? bigStep(c) : std::nullopt) {
        c.use(lot->begin, lot->end);
        return *sizes.lot;
    }
    return sizes.step;
}

// A grade setting of the pictures named moved by `by`: the ask, with the hit and the
// names it used taken.
void pictureStep(Clause& c, Reading& r, const Objects& o, Ask a, const Hit& h, double by) {
    a.amount.kind = AskAmount::Kind::relative;
    a.amount.value = by;
    a.target = pictureTarget(o, r);
    c.use(h.begin, h.end);
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) c.use(i, i + 1);
    r.out.asks.push_back(std::move(a));
}

// "Bring the brightness down on it", "punch up the contrast", "crank up the saturation a
// little", "boost the brightness of the city": a picture setting named as what a verb of
// more or less moves is that setting of what the clause names; never its sound, never the
// edit's pace. "The city is too bright, turn it down": with no setting and no sound said,
// "turn it down" goes on with the picture change asked just before and asks nothing more.
bool pictureSettingTurned(Clause& c, Reading& r, const Objects& o, std::size_t asksAtStart) {
    if (o.music || has(c, {"sound", "sounds", "audio", "volume", "voice", "voices", "music", "song", "songs",
                           "loud*", "quiet*", "noise*", "pace", "pacing", "speed", "tempo", "talking", "mic"},
                       true))
        return false;
    static const std::initializer_list<std::string_view> verbs{
        "bring", "turn", "take", "punch", "pump", "crank", "bump", "boost", "raise", "increase", "lower", "reduce",
        "decrease", "drop", "knock", "dial", "push", "pull", "ramp", "jack", "kick", "lift", "nudge", "up"};
    std::optional<std::size_t> setting;
    Ask::What what = Ask::What::exposure;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (c.usedAt(i)) continue;
        std::optional<Ask::What> here;
        if (oneOf(c.w[i], {"brightness", "exposure"})) here = Ask::What::exposure;
        else if (oneOf(c.w[i], {"saturation", "vibrance", "colours", "colors", "colour", "color"})) here = Ask::What::saturation;
        else if (c.w[i] == "contrast") here = Ask::What::contrast;
        if (!here) continue;
        if (setting && what != *here) return false;
        setting = i;
        what = *here;
    }
    std::optional<std::size_t> verb;
    for (std::size_t i = 0; i < c.w.size() && !verb; ++i)
        if (!c.usedAt(i) && oneOf(c.w[i], verbs) && !negated(c.w, i)) verb = i;
    if (!verb) return false;
    if (!setting) {
        // "…, turn it down": the change asked before, said again.
        if (asksAtStart == 0 || r.out.asks.size() != asksAtStart) return false;
        const Ask& before = r.out.asks.back();
        if (before.what != Ask::What::exposure && before.what != Ask::What::saturation &&
            before.what != Ask::What::contrast && before.what != Ask::What::warmth)
            return false;
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (!c.usedAt(i) && i != *verb &&
                !oneOf(c.w[i], {"it", "that", "this", "them", "down", "up", "a", "bit", "little", "touch", "tad",
                                "please", "can", "could", "you", "just", "maybe", "then", "so", "and", "pls", "thanks"}))
                return false;
        if (!has(c, {"down", "up"})) return false;
        c.use(0, c.w.size());
        return true;
    }
    // The way it goes: "up", "boost", "raise" or "down", "lower", "reduce", said about the verb.
    bool up = false, down = false;
    const std::size_t from = std::min(*verb, *setting), to = std::min(c.w.size(), std::max(*verb, *setting) + 5);
    for (std::size_t i = from; i < to; ++i) {
        if (c.usedAt(i)) continue;
        if (oneOf(c.w[i], {"up", "boost", "raise", "increase", "higher", "lift"})) up = true;
        if (oneOf(c.w[i], {"down", "lower", "reduce", "decrease", "drop", "lower"})) down = true;
    }
    if (up == down) return false;
    Ask a = make(what, c, r);
    const StepSizes sizes = what == Ask::What::exposure     ? StepSizes{0.5, 0.25, 1}
                            : what == Ask::What::saturation ? StepSizes{25, 12, 50}
                                                            : StepSizes{15, 8, 30};
    const double by = stepSaid(c, a, sizes);
    pictureStep(c, r, o, std::move(a), Hit{*setting, *setting + 1}, up ? by : -by);
    c.use(*verb, *verb + 1);
    useWord(c, {"up", "down", "the", "it", "them", "on", "of", "for", "in", "a", "bit", "its", "their", "boost",
                "raise", "increase", "higher", "lift", "lower", "reduce", "decrease", "drop", "shot", "clip", "photo",
                "picture", "video", "some", "more", "please"});
    useLittle(c);
    return true;
}

// How far colours said to be off are moved: the usual step, "a bit washed out" too, since
// the complaint says they are off; the large one for "really dull", "way too strong".
double complaintStep(Clause& c) {
    if (const auto lot = bigStep(c)) {
        c.use(lot->begin, lot->end);
        return 50;
    }
    return 25;
}

// "More saturated", "make the colours more vibrant", "desaturate the beach":
// how strong the picture's colours are, on what the clause names.
bool saturation(Clause& c, Reading& r, const Objects& o) {
    auto up = find(c, {"more saturated", "more saturation", "saturate", "saturated", "boost the saturation",
                             "increase the saturation", "raise the saturation", "saturation up", "more colourful",
                             "more colorful", "more vibrant", "vibrant", "richer colo*", "stronger colo*",
                             "bolder colo*", "colo* pop", "pop the colo*", "more colo*", "brighter colo*",
                             "punchier colo*", "deeper colo*", "boost the colo*", "boost colo*", "colo* boost*",
                             "turn up the colo*", "turn the colo* up", "colo* up", "vivid", "more vivid",
                             "colo* richer", "colo* stronger", "colo* bolder", "colo* deeper", "colo* more vivid",
                             "colo* more vibrant", "colo* pop more", "colourful", "colorful"});
    // "Make it look dull", "make the city look muted", "give it a grey, lifeless feel": a dull look
    // asked for is weaker colours; said as it is ("it looks dull") it asks for stronger ones.
    const std::string asking = ownVerb(c);
    const bool asksALook = !asking.empty() && !oneOf(asking, {"look", "looks", "seem", "seems", "feel", "feels", "is", "are"});
    // "Look a bit grey", "look kind of dull": the words of how much may stand between.
    std::optional<Hit> dullLook;
    for (std::size_t i = 0; asksALook && !o.music && !dullLook && i < c.w.size(); ++i) {
        if (c.usedAt(i) || !oneOf(c.w[i], {"look", "looks"})) continue;
        std::size_t k = i + 1;
        while (k < c.w.size() && k < i + 4 && oneOf(c.w[k], {"a", "bit", "little", "more", "kind", "kinda", "of", "slightly", "really", "very", "much"}))
            ++k;
        if (k < c.w.size() && !c.usedAt(k) &&
            oneOf(c.w[k], {"dull", "duller", "muted", "grey", "gray", "greyer", "grayer", "drab", "lifeless", "pale", "paler",
                           "desaturated", "washed", "dreary", "bleak"}) &&
            !negated(c.w, i))
            dullLook = Hit{i, k + 1};
    }
    if (dullLook)
        if (const auto h = dullLook) {
            Ask a = make(Ask::What::saturation, c, r);
            const double by = stepSaid(c, a, {25, 12, 50});
            pictureStep(c, r, o, std::move(a), *h, -by);
            useWord(c, {"make", "get", "it", "them", "the", "a", "bit", "more", "shot", "clip", "footage", "photo",
                        "picture", "image", "video", "everything", "all", "out", "colours", "colors"});
            useLittle(c);
            return true;
        }
    // Said as it is, a colour is to change the other way: "it looks washed out", "the colours are too strong",
    // "it's kind of grey".
    auto dull = find(c, {"looks washed out", "is washed out", "too washed out", "seems washed out", "looks dull",
                         "too dull", "too grey", "too gray", "looks lifeless"});
    if (!dull && !asksALook)
        dull = find(c, {"kind of grey", "kind of gray", "kinda grey", "kinda gray", "a bit grey", "a bit gray",
                        "bit grey", "bit gray", "so grey", "so gray", "very grey", "very gray", "pretty grey",
                        "pretty gray", "quite grey", "quite gray", "really grey", "really gray", "rather grey",
                        "rather gray", "looks grey", "looks gray", "look grey", "look gray", "is grey", "is gray",
                        "s grey", "s gray", "greyish", "grayish", "all grey", "all gray", "looks drab", "so drab",
                        "looks pale", "looks colourless", "looks dreary", "so dull", "kind of dull", "kinda dull",
                        "a bit dull", "bit dull", "so lifeless", "kind of lifeless", "a bit lifeless"});
    // "It looks a bit washed out", "the beach is kind of washed out": how it is said, with
    // how much between; "make it look washed out" asks for that look.
    if (!dull && ownVerb(c).empty() && has(c, {"looks", "look", "is", "are", "seems", "feels", "it's", "s"}, true))
        dull = find(c, {"washed out", "faded", "washed-out"});
    if (!dull && has(c, {"colo*"}, true)) dull = find(c, {"too weak", "dull", "too pale", "too faded"});
    // "The first clip looks a little dull".
    if (!dull && has(c, {"looks", "look", "is", "seems", "feels", "it's"}, true)) dull = find(c, {"dull", "lifeless", "drab"});
    if (dull && !o.music) {
        Ask a = make(Ask::What::saturation, c, r);
        const double by = complaintStep(c);
        a.amount.kind = AskAmount::Kind::relative;
        a.amount.value = by;
        a.target = pictureTarget(o, r);
        c.use(0, c.w.size());
        r.out.asks.push_back(std::move(a));
        return true;
    }
    auto strong = find(c, {"too saturated", "oversaturated", "over saturated", "too vivid", "too colourful",
                           "too colorful", "too much colo*", "too garish"});
    // "The podium looks garish", "the market is so lurid": colours said to be loud, as they are.
    if (!strong && ownVerb(c).empty() && !has(c, {"love", "like", "nice", "keep", "stay"}, true))
        if (const auto loud = find(c, {"garish", "lurid", "gaudy"}); loud && !negated(c.w, loud->begin)) strong = loud;
    if (!strong && has(c, {"colo*"}, true)) strong = find(c, {"too strong", "too much", "too bright", "too intense"});
    if (strong && !o.music) {
        Ask a = make(Ask::What::saturation, c, r);
        const double by = complaintStep(c);
        a.amount.kind = AskAmount::Kind::relative;
        a.amount.value = -by;
        a.target = pictureTarget(o, r);
        c.use(0, c.w.size());
        r.out.asks.push_back(std::move(a));
        return true;
    }
    auto down = find(c, {"less saturated", "less saturation", "desaturate*", "undersaturate*",
                               "lower the saturation", "reduce the saturation", "saturation down", "less colourful",
                               "less colorful", "less vibrant", "weaker colo*", "paler colo*", "duller colo*",
                               "less colo*", "tone down the saturation", "more muted colo*", "colo* weaker",
                               "colo* paler", "colo* duller", "colo* less vivid"});
    // "Remove the colour from the city", "take the colour out": all of it, the picture grey.
    const auto none = find(c, {"remove the colo*", "take the colo* out", "take out the colo*", "drain the colo*",
                               "strip the colo*", "no colo*", "without colo*", "get rid of the colo*",
                               "colo* out of"});
    // "Less saturated" holds "saturated": the longer phrase is the one said.
    if (up && down && down->begin <= up->begin && up->end <= down->end) up.reset();
    if (up && down && up->begin <= down->begin && down->end <= up->end) down.reset();
    if (none) {
        up.reset();
        down = none;
    }
    // "Make the colours in the kid clip pop more", "the colours of the badges are a bit flat",
    // "tone the colours down on the field": a clause that speaks of the colours asks for them
    // stronger or weaker by the words of strength it holds, wherever they stand in it. Said as
    // they are, dull colours ask for more and colours too strong for less; asked for, duller
    // ones are less.
    if (!up && !down && !none && !strong && !o.music) {
        const auto colour = find(c, {"colour", "colours", "color", "colors", "colouring", "coloring"}, 0, true);
        const auto too = find(c, {"too", "overly", "over the top", "a bit too", "way too"}, 0, true);
        static const std::initializer_list<std::string_view> strongWords{
            "strong", "intense", "bright", "vivid", "vibrant", "saturated", "garish", "loud", "harsh", "much", "bold",
            "punchy", "rich", "lurid", "neon"};
        static const std::initializer_list<std::string_view> dullWords{
            "dull", "flat", "washed", "muted", "pale", "lifeless", "drab", "grey", "gray", "faded", "dead", "bland",
            "weak", "boring", "muddy", "dreary", "meh"};
        const auto after = [&](std::size_t from, std::initializer_list<std::string_view> words) -> std::optional<Hit> {
            for (std::size_t k = from; k < c.w.size(); ++k)
                if (!c.usedAt(k) && oneOf(c.w[k], words)) return Hit{k, k + 1};
            return std::nullopt;
        };
        const std::string verb = ownVerb(c);
        const bool asIs = verb.empty() || oneOf(verb, {"look", "looks", "seem", "seems", "feel", "feels"});
        const auto less = find(c, {"less", "not as", "not so"});
        std::optional<Hit> said;
        bool fewer = false;
        if (colour && too) {
            if ((said = after(too->end, strongWords))) fewer = true;
            else said = after(too->end, dullWords);
        } else if (colour && asIs && !find(c, {"pop", "pops", "popping", "richer", "bolder", "deeper", "punchier",
                                              "stronger", "more vivid", "more vibrant", "more intense", "stand out",
                                              "more saturated", "tone down", "tone * down", "toned down",
                                              "weaker", "paler", "duller", "flatter", "more natural"})) {
            said = after(0, dullWords);
        }
        if (said) {
            // Said as they are, with how much between: the colours the other way.
            Ask a = make(Ask::What::saturation, c, r);
            const double by = complaintStep(c);
            a.amount = AskAmount::relative(fewer ? -by : by);
            a.target = pictureTarget(o, r);
            c.use(0, c.w.size());
            r.out.asks.push_back(std::move(a));
            return true;
        }
        if (colour && too) {
        } else if (colour && less) {
            if (const auto h = after(less->end, strongWords)) down = h;
            else if (const auto d = after(less->end, dullWords)) up = d;
            else if (const auto p = after(less->end, {"pop", "popping", "punchy", "colourful", "colorful"})) down = p;
        } else if (colour) {
            // "Softer colours" is the Pastel look, which the looks read.
            const auto weaker = find(c, {"tone down", "tone * down", "toned down", "turn down", "turn * down",
                                         "mute", "muted", "subtler", "subtle", "weaker",
                                         "paler", "duller", "flatter", "calmer", "gentler", "milder", "more natural",
                                         "natural", "tamer", "tame", "down"});
            const auto stronger = find(c, {"pop", "pops", "popping", "pop out", "richer", "bolder", "deeper",
                                           "punchier", "livelier", "stronger", "more vivid", "more vibrant",
                                           "more intense", "stand out", "juicier", "vivid", "vibrant",
                                           "more saturated", "up", "boost", "enhance"});
            if (weaker && !stronger) {
                down = weaker;
            } else if (stronger && !weaker) {
                up = stronger;
            }
        }
        if (up || down) useHit(c, colour);
    }
    // "Make the garage shot pop", "the kid clip needs to pop more": a shot said to pop is its
    // colours; the whole edit made to pop is a better edit, and titles that pop are no look.
    if (!up && !down && !none && !strong && !o.music && (!o.pictures.empty() || !o.clips.empty()) &&
        !has(c, {"title*", "text", "caption*", "subtitle*", "words", "lettering", "writing", "name", "lower third",
                 "logo", "music", "song", "sound", "audio"},
             true))
        if (const auto p = find(c, {"pop", "pops", "popping", "pop more", "pop out"});
            p && !(p->end < c.w.size() && oneOf(c.w[p->end], {"in", "up", "on", "over", "into", "onto", "by"})))
            up = p;
    // "Bump up the contrast and saturation": the colour word alone, with the verb before.
    if (!up && !down && !none) {
        const auto word = find(c, {"saturation", "the saturation", "vibrance", "the vibrance", "colours", "colors",
                                   "the colours", "the colors"});
        bool alone = word.has_value();
        for (std::size_t k = 0; k < c.w.size() && alone; ++k)
            alone = c.usedAt(k) || (k >= word->begin && k < word->end) || oneOf(c.w[k], {"and", "qfandqf", "too", "also", "the"});
        // Or the way the picture setting asked just before goes ("more contrast and saturation").
        const Ask* before = r.out.asks.empty() ? nullptr : &r.out.asks.back();
        const bool beside = before && (before->what == Ask::What::contrast || before->what == Ask::What::exposure ||
                                       before->what == Ask::What::saturation);
        if (alone && (oneOf(r.previousVerb, {"bump", "boost", "raise", "increase", "up", "crank", "pump", "more", "add"}) ||
                      (beside && before->amount.value > 0)))
            up = word;
        else if (alone && (oneOf(r.previousVerb, {"lower", "reduce", "decrease", "drop", "tone", "less"}) ||
                           (beside && before->amount.value < 0)))
            down = word;
    }
    // "Make the colours stronger and weaker", "the beach colours richer, then paler": a word of
    // strength said alone right after the colours were asked goes on with them, of the same
    // shots, so two ways asked are both heard (and the clash between them named back).
    std::optional<AskTarget> goesOnWith;
    if (!up && !down && !none && !o.music && o.pictures.empty() && o.clips.empty() && !r.out.asks.empty() &&
        r.out.asks.back().what == Ask::What::saturation) {
        std::optional<std::size_t> at;
        bool alone = true;
        for (std::size_t k = 0; k < c.w.size() && alone; ++k) {
            if (c.usedAt(k) || oneOf(c.w[k], {"and", "qfandqf", "then", "but", "also", "or", "them", "it", "make",
                                             "a", "bit", "little", "lot", "much", "more", "way"}))
                continue;
            if (at) alone = false;
            else at = k;
        }
        if (alone && at) {
            if (oneOf(c.w[*at], {"weaker", "paler", "duller", "flatter", "subtler", "milder", "softer", "muted"}))
                down = Hit{*at, *at + 1};
            else if (oneOf(c.w[*at], {"stronger", "richer", "bolder", "deeper", "punchier", "vivid", "vibrant"}))
                up = Hit{*at, *at + 1};
            if (up || down) goesOnWith = r.out.asks.back().target;
        }
    }
    if (!up == !down || o.music) return false;
    const Hit h = up ? *up : *down;
    if (negated(c.w, h.begin)) return false;
    if (goesOnWith) {
        Ask a = make(Ask::What::saturation, c, r);
        const double by = stepSaid(c, a, {25, 12, 50});
        pictureStep(c, r, o, std::move(a), h, up ? by : -by);
        r.out.asks.back().target = *goesOnWith;
        useWord(c, {"make", "them", "it", "a", "bit", "more"});
        useLittle(c);
        return true;
    }
    Ask a = make(Ask::What::saturation, c, r);
    const double by = none ? 100 : stepSaid(c, a, {25, 12, 50});
    pictureStep(c, r, o, std::move(a), h, up ? by : -by);
    useWord(c, {"make", "get", "turn", "the", "it", "them", "is", "are", "looks", "look", "seems", "bit", "up", "shot",
                "clip", "footage", "photo", "picture", "image", "video", "everything", "all", "a", "too", "so", "more",
                "colours", "colors", "colour", "color", "pop", "of", "in", "give", "bump", "from", "out", "on"});
    useLittle(c);
    return true;
}

// "More contrast on the bus stop", "punchier", "less contrast": the grade's contrast of
// what is named (the whole edit when nothing is), a step up or down. Never a look: a look
// such as Bleach bypass takes colour out too, which was not asked.
bool contrast(Clause& c, Reading& r, const Objects& o) {
    if (o.music || has(c, {"music", "song", "pace", "pacing", "cuts", "cutting", "editing", "rhythm", "tempo", "sound",
                           "audio", "voice", "voices"},
                       true))
        return false;
    auto up = find(c, {"more contrast", "higher contrast", "high contrast", "boost the contrast", "boost contrast",
                       "increase the contrast", "increase contrast", "raise the contrast", "contrast up",
                       "up the contrast", "crank the contrast", "add contrast", "add some contrast", "contrasty",
                       "more contrasty", "punchier", "punchy", "more punch", "more contrasted", "stronger contrast",
                       "bump the contrast", "bump up the contrast", "turn up the contrast", "turn the contrast up",
                       "contrast higher", "contrast stronger", "pump up the contrast"});
    auto down = find(c, {"less contrast", "lower contrast", "low contrast", "lower the contrast", "reduce the contrast",
                         "reduce contrast", "decrease the contrast", "decrease contrast", "contrast down",
                         "soften the contrast", "softer contrast", "turn down the contrast", "turn the contrast down",
                         "contrast lower", "tone down the contrast", "less contrasty", "too contrasty",
                         "too much contrast", "weaker contrast", "flatter"});
    // "It looks flat", "the city is kind of muddy": said as it is, a picture that lacks contrast
    // asks for more; "make it look flat" asks for less.
    const std::string verb = ownVerb(c);
    const bool asIs = verb.empty() || oneOf(verb, {"look", "looks", "seem", "seems", "is", "are"});
    if (!up && !down && asIs)
        up = find(c, {"looks flat", "look flat", "is flat", "are flat", "s flat", "kind of flat", "kinda flat",
                      "a bit flat", "bit flat", "so flat", "too flat", "pretty flat", "really flat", "very flat",
                      "quite flat", "looks muddy", "look muddy", "is muddy", "are muddy", "s muddy", "kind of muddy",
                      "kinda muddy", "a bit muddy", "bit muddy", "so muddy", "too muddy", "pretty muddy",
                      "really muddy", "very muddy", "quite muddy", "muddy looking"});
    if (!up && !down && !asIs) down = find(c, {"look flat", "look flatter"});
    if (up && down && down->begin <= up->begin && up->end <= down->end) up.reset();
    if (up && down && up->begin <= down->begin && down->end <= up->end) down.reset();
    if (!up == !down) return false;
    const Hit h = up ? *up : *down;
    if (negated(c.w, h.begin)) return false;
    Ask a = make(Ask::What::contrast, c, r);
    c.use(h.begin, h.end);
    // "Too much contrast" is a complaint, not "a lot".
    const double by = stepSaid(c, a, {15, 8, has(c, {"too much"}, true) ? std::nullopt : std::optional<double>(30)});
    pictureStep(c, r, o, std::move(a), h, up ? by : -by);
    useWord(c, {"make", "get", "give", "turn", "the", "it", "them", "is", "are", "looks", "look", "bit", "up", "shot",
                "clip", "footage", "photo", "picture", "image", "video", "everything", "all", "a", "too", "so", "more",
                "of", "in", "on", "some", "bump", "add", "contrast", "please", "pls"});
    useLittle(c);
    return true;
}

// How far a warmth step moves the white balance, in mireds: the usual step, a small one for
// "a touch" or "a bit", a large one for "much warmer", "way too blue".
double warmthStep(Clause& c, Ask& a) {
    if (const auto bit = smallStep(c)) {
        a.amount.slight = true;
        c.use(bit->begin, bit->end);
        return 10;
    }
    if (const auto lot = bigStep(c)) {
        c.use(lot->begin, lot->end);
        return 40;
    }
    return 20;
}

// "More orange", "less yellow", "the city is too blue", "not so warm": the colours of the
// pictures named said by a hue of the light, or by less of a warmth, which the white balance
// alone moves. "Warmer", "cooler" and the looks named by their names are read with the looks.
bool warmth(Clause& c, Reading& r, const Objects& o) {
    if (o.music || has(c, {"music", "song", "sound*", "audio", "voice*", "title*", "text", "caption*", "subtitle*",
                           "words", "lettering", "writing", "logo", "lower third", "font"},
                       true))
        return false;
    const auto warmer = find(c, {"more orange", "more golden", "more gold", "more amber", "more yellow", "oranger",
                                 "yellower", "less blue", "less bluish", "less cold", "less cool", "less icy",
                                 "not so blue", "not as blue", "not so cold", "not as cold", "too blue", "too bluish",
                                 "so blue", "looks blue", "too cold", "too icy"});
    const auto cooler = find(c, {"less orange", "less golden", "less gold", "less yellow", "less warm", "less amber",
                                 "not so warm", "not as warm", "not so yellow", "not so orange", "too warm", "too yellow",
                                 "too orange", "too golden", "too amber", "so yellow", "so orange", "looks yellow",
                                 "looks orange"});
    // "It has a blue tint", "there's a yellow cast on the city": a cast the picture has is a
    // complaint, mended the other way; one asked for ("give it a blue tint") is that way.
    if (!warmer && !cooler) {
        // "A touch of blue", "a hint of orange", "some gold": a little of a hue, said as a tint is.
        const auto blue = find(c, {"blue tint", "bluish tint", "blueish tint", "blue cast", "bluish cast", "blue tinge",
                                   "blue hue", "blue colour cast", "blue color cast", "touch of blue", "hint of blue",
                                   "tinge of blue", "dash of blue", "splash of blue", "bit of blue", "some blue"});
        const auto yellow = find(c, {"yellow tint", "yellowish tint", "yellow cast", "yellowish cast", "yellow tinge",
                                     "orange tint", "orange cast", "orange tinge", "yellow hue", "orange hue",
                                     "touch of orange", "hint of orange", "tinge of orange", "dash of orange",
                                     "splash of orange", "bit of orange", "some orange", "touch of gold",
                                     "hint of gold", "touch of amber", "hint of amber", "touch of yellow",
                                     "hint of yellow", "some gold"});
        if (!blue == !yellow) return false;
        const bool given = has(c, {"give", "add", "put", "apply", "want", "make", "use", "with"}, true) &&
                           !has(c, {"has", "have", "got", "there's", "theres", "there", "remove", "get rid", "fix",
                                    "take", "too"},
                                true);
        const Hit h = blue ? *blue : *yellow;
        if (negated(c.w, h.begin)) return false;
        Ask a = make(Ask::What::warmth, c, r);
        double by = warmthStep(c, a);
        if (oneOf(c.w[h.begin], {"touch", "hint", "tinge", "dash", "splash", "bit"}) && !a.amount.slight) {
            a.amount.slight = true;
            by = 10;
        }
        pictureStep(c, r, o, std::move(a), h, (blue != std::nullopt) == given ? -by : by);
        useWord(c, {"make", "give", "add", "put", "the", "it", "has", "have", "got", "a", "there", "there's", "is", "on",
                    "in", "of", "shot", "clip", "photo", "picture", "video", "footage", "remove", "get", "rid", "fix",
                    "take", "out", "away", "please", "pls", "kind", "bit", "little", "slight", "strong", "too", "s",
                    "touch", "hint", "tinge", "dash", "splash", "some"});
        useLittle(c);
        return true;
    }
    if (!warmer == !cooler) return false;
    const Hit h = warmer ? *warmer : *cooler;
    if (h.begin > 0 && oneOf(c.w[h.begin - 1], {"not", "never", "don't", "dont", "isn't", "isnt"})) return false;
    Ask a = make(Ask::What::warmth, c, r);
    c.use(h.begin, h.end);
    // "Way too blue" is the large step, as "way too dark" is.
    const double by = warmthStep(c, a);
    pictureStep(c, r, o, std::move(a), h, warmer ? by : -by);
    useWord(c, {"make", "get", "turn", "the", "it", "them", "is", "are", "looks", "look", "seems", "bit", "shot", "clip",
                "footage", "photo", "picture", "image", "video", "everything", "all", "a", "too", "so", "more", "less",
                "colours", "colors", "colour", "color", "tones", "tone", "of", "in", "on", "please", "pls", "way",
                "much", "kind", "kinda", "bit", "little", "it's", "its", "s", "feels", "seems"});
    useLittle(c);
    return true;
}

// "Play the beach backwards", "reverse the city clip", "put @talk in reverse": the
// clips named played backwards. The order of the shots is the order rule's.
bool reverse(Clause& c, Reading& r, const Objects& o) {
    if (o.music || has(c, {"music", "song", "track", "tune", "order", "sequence"}, true)) return false;
    const auto h = find(c, {"backwards", "backward", "in reverse", "reversed", "reverse", "rewind", "rewound",
                            "play in reverse", "run backwards", "runs backwards"});
    if (!h || negated(c.w, h->begin)) return false;
    Ask a = make(Ask::What::reverse, c, r);
    a.target = pictureTarget(o, r);
    c.use(h->begin, h->end);
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) c.use(i, i + 1);
    useWord(c, {"make", "play", "plays", "run", "put", "set", "have", "it", "them", "the", "clip", "shot", "footage",
                "video", "so", "that", "goes", "go", "is", "in"});
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

// "Freeze the last frame of the beach for 2 seconds", "hold on the first frame of
// @city": one frame of the clips named held that long, the clips after moving on.
// A frame held elsewhere than at a clip's first or last is named back.
bool freezeFrame(Clause& c, Reading& r, const Objects& o) {
    const bool freezing = has(c, {"freeze*", "frozen", "still frame", "freeze-frame"}, true);
    const bool holding = has(c, {"frame", "frames"}, true) && !has(c, {"frame rate", "frames per second"}, true) &&
                         has(c, {"hold", "holds", "holding", "held", "stay", "stays", "linger*", "pause", "pause on",
                                 "stop on", "stick on", "sit on", "rest on"}, true);
    if (!freezing && !holding) return false;
    const bool first = has(c, {"first frame", "opening frame", "start frame", "starting frame", "beginning",
                               "the start", "first second"}, true);
    const bool last = has(c, {"last frame", "final frame", "end frame", "ending frame", "closing frame", "the end",
                              "at the end", "end on", "ending"}, true);
    // A frame of the middle, a moment said in words or a time: named back whole.
    const bool elsewhere = has(c, {"middle", "when", "where", "moment", "at #", "at # second*", "halfway"}, true) ||
                           o.span || o.playhead || o.range;
    // "End on a freeze frame of the city", "freeze the beach": a frame held with no
    // word for which is the last, where a clip comes to rest.
    if ((first && last) || elsewhere || o.except) {
        std::size_t from = 0;
        while (from < c.w.size() && c.usedAt(from)) ++from;
        r.out.unread.push_back(r.typed(c, from));
        c.use(0, c.w.size());
        r.previousUnread = true;
        return true;
    }
    Ask a = make(Ask::What::freeze, c, r);
    a.value = first ? "first" : "last";
    a.target = pictureTarget(o, r);
    if (const auto s = secondsSaid(c)) a.amount = AskAmount::absolute(*s);
    c.use(0, c.w.size());
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- levels and named sound -------------------------------------------------------------------

std::vector<Uuid> talkingShots(const Reading& r);

bool levels(Clause& c, Reading& r, const Objects& o) {
    const auto audio = find(c, {"audio", "sound*", "volume*", "loud*", "level*", "voice*", "music", "db", "dialogue",
                                "speech", "talking"}, 0, true);
    if (!audio) return false;
    const auto even = find(c, {"even out", "even", "evenly", "same level*", "same volume", "same loudness",
                               "consistent*", "match*", "balance*", "level out", "level the", "levels the same",
                               "normali*", "equali*", "too quiet and", "even up", "similar", "uniform", "smooth out",
                               "all the same", "the same"},
                           0, true);
    if (!even) return false;
    Ask a = make(Ask::What::levels, c, r);
    a.target = pictureTarget(o, r);
    // "Make the voices the same volume", "even out the sound so the talking is all the same":
    // the sound said is the talking, so the shots in which words were heard are levelled and
    // the rest (noise, music) stay as they are. Until the shots' words are read, asked back.
    const bool talk = has(c, {"voice*", "talking", "talk", "speech", "dialogue", "dialog", "speakers", "people talking",
                              "interviews", "narration"},
                          true);
    if ((talk || r.forTheTalking) && a.target.kind == AskTarget::Kind::edit) {
        const std::vector<Uuid> talkers = talkingShots(r);
        if (talkers.empty()) {
            r.out.unread.push_back(r.context.unheard.empty()
                                       ? "Local hasn't heard anyone talking in the edit, so no voices were levelled."
                                       : "Which shots have the talking? Local hasn't read what is said in every shot "
                                         "yet; name them, or ask again in a moment.");
            c.use(0, c.w.size());
            return true;
        }
        a.target.kind = AskTarget::Kind::files;
        a.target.files = talkers;
        a.target.named = talkers;
        a.target.words = "the talking";
    }
    c.use(audio->begin, audio->end);
    c.use(even->begin, even->end);
    useWord(c, {"make", "get", "set", "bring", "the", "all", "out", "up", "so", "they're", "are", "is", "across",
                "between", "clips", "shots", "of", "and", "it", "levels", "level", "sound", "audio"});
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

}  // namespace

bool pictureWords(const Clause& c) {
    return has(c, {"look*", "colo*", "picture", "pictures", "image", "images", "tone", "tones", "grade", "grading",
                   "light", "lighting", "feel", "vibe*", "contrast", "focus", "blur*", "glow*", "dream*", "pastel*",
                   "airy", "warm*", "cool*", "bright*", "dark*", "sharp*", "filter", "style", "aesthetic"},
               true);
}

namespace {

// Whether everything the clause names is a still, which has no sound to be softer.
bool stillsOnly(const Objects& o, const Project& project) {
    if (o.pictures.empty() && o.clips.empty()) return false;
    for (const Uuid& id : o.pictures)
        if (const auto a = project.asset(id); !a || a->kind != MediaKind::image) return false;
    for (const Uuid& id : o.clips)
        if (const auto k = project.clip(id); !k || k->kind != ClipKind::image) return false;
    return true;
}

// "Hard to hear over the kitchen", "can't hear him above the traffic": what the sound is
// heard against is named after the hearing words; only what comes before them is made louder.
Objects heardAgainst(const Clause& c, const Reading& r, const Objects& o) {
    const auto hearing = find(c, {"hard to hear", "can't hear", "cant hear", "barely hear", "hardly hear",
                                  "can't really hear", "drowned out", "drowned", "lost"}, 0, true);
    if (!hearing) return o;
    std::optional<std::size_t> over;
    for (std::size_t i = hearing->end; i < c.w.size() && !over; ++i)
        if (oneOf(c.w[i], {"over", "above", "through", "under", "behind", "beneath", "because", "with", "by"})) over = i;
    if (!over) return o;
    std::vector<Uuid> against;
    for (std::size_t i = *over; i < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (!t || t->kind == Token::Kind::text) continue;
        against.push_back(t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id);
    }
    Objects kept = o;
    const auto drop = [&](std::vector<Uuid>& ids) {
        std::erase_if(ids, [&](const Uuid& id) { return std::find(against.begin(), against.end(), id) != against.end(); });
    };
    drop(kept.pictures);
    drop(kept.clips);
    drop(kept.named);
    // Nothing named before what it is heard against: the sound heard is not known.
    if (kept.pictures.empty() && kept.clips.empty()) return o;
    return kept;
}

bool gain(Clause& c, Reading& r, const Objects& said) {
    Objects o = heardAgainst(c, r, said);
    // "I can barely hear the judge, turn him up": "him" or "her" after a clause that named one
    // shot, of someone heard in it, is that shot's sound, not every voice of the edit.
    if (!o.picture() && !o.music && r.previous.pictures.size() == 1 && r.previous.clips.empty() &&
        has(c, {"him", "her", "he", "she", "he's", "she's"}, true) &&
        (r.context.talking.empty() || r.context.talking.contains(r.previous.pictures.front()))) {
        o.pictures = r.previous.pictures;
        o.named = r.previous.named;
        o.words = r.previous.words;
        useWord(c, {"him", "her", "he", "she", "he's", "she's"});
    }
    // "Louder talking", "turn the voices up": the clips in which someone talks.
    // "Make the girl louder", "she is too quiet", "the people are hard to hear": who talks is
    // their voices; one person among several talking shots is asked back when the asks are
    // settled.
    const auto voices = find(c, {"talking", "voice", "voices", "speech", "dialogue", "dialog", "narration", "speaker",
                                 "speakers", "vocals", "him", "her", "people talking", "person talking", "he", "she",
                                 "the guy", "the man", "the woman", "the lady", "the girl", "the boy", "the dude",
                                 "the presenter", "the host", "the narrator", "the kid", "the person", "the people",
                                 "the guy's", "the man's", "the woman's", "the lady's", "the girl's", "the boy's",
                                 "he's", "she's", "the speakers"},
                             0, true);
    const bool named = !o.pictures.empty() || !o.clips.empty() || o.selection;
    // "Everything's too loud", "I don't want any of the original sound": the sound of every clip.
    const auto every = find(c, {"everything", "everything's", "all the clips", "every clip", "all the sound",
                                "all the audio", "the original sound", "the original audio", "their sound",
                                "their own sound", "the clips' sound", "all clips", "each clip", "the whole thing",
                                "own sound", "own audio", "clips' sound"},
                            0, true);
    // "Everything's too loud, halve the volume": the clause after goes on with the same sound.
    const bool same = !named && !voices && !every && !r.out.asks.empty() &&
                      r.out.asks.back().what == Ask::What::gain && r.out.asks.back().value == "every";
    // "Make it louder", "turn the volume down": nothing named, no music spoken
    // of, so the sound of the whole edit, which is every clip's own sound.
    const auto whole = !named && !voices && !every && !same && !o.music && !r.previousMusic
                           ? find(c, {"it", "the video", "the edit", "the whole video", "the whole edit", "the sound",
                                      "the audio", "the volume", "the overall volume", "the overall sound"},
                                  0, true)
                           : std::nullopt;
    // "Louder please", "quieter": a level said alone, nothing named, no music spoken of,
    // is of the whole edit's sound too.
    bool bare = false;
    if (!named && !voices && !every && !same && !whole && !o.music && !r.previousMusic) {
        std::optional<std::size_t> level;
        bool alone = true;
        for (std::size_t i = 0; i < c.w.size() && alone; ++i) {
            if (c.usedAt(i)) continue;
            if (!level && oneOf(c.w[i], {"louder", "quieter", "softer"})) level = i;
            else alone = oneOf(c.w[i], {"please", "a", "bit", "little", "lot", "much", "way", "slightly", "even",
                                        "tad", "touch", "pls", "plz", "thanks", "more", "bit"});
        }
        bare = alone && level;
    }
    if (!named && !voices && !every && !same && !whole && !bare) return false;
    // "The sound of the beach softer": with its sound named, soft is a level, not a look.
    // So it is where nothing in the clause speaks of the picture and what it is said of
    // has sound of its own ("make the beach a bit softer", "softer please"); "a softer
    // look", "softer colours" and a photo made softer are the picture's.
    const bool soundNamed = has(c, {"sound", "audio", "volume"}, true);
    const bool softSound = !r.pictureSaid && !stillsOnly(o, r.context.project);
    auto down = soundNamed ? find(c, {"drop the volume", "drop the level", "cut the volume", "dip the volume",
                                            "knock the volume down", "take the volume down", "quieter", "turn down", "turn it down", "turn them down",
                                            "lower the volume", "lower the sound", "volume down", "too loud",
                                            "less loud", "softer sound", "reduce the volume", "bring down", "quieten",
                                            "softer", "soften", "lower", "down", "reduce", "decrease"})
                                 : find(c, {"quieter", "turn down", "turn it down", "turn them down",
                                            "lower the volume", "lower the sound", "volume down", "too loud",
                                            "less loud", "softer sound", "reduce the volume", "bring down",
                                            "quieten"});
    if (!down && softSound) down = find(c, {"softer", "more softly"});
    if (!down) down = find(c, {"halve the volume", "half the volume", "halve the sound", "half as loud"});
    auto up = find(c, {"louder", "turn up", "turn it up", "turn them up", "boost", "volume up", "too quiet",
                       "raise the volume", "more volume", "pump up", "can't hear", "cant hear", "barely hear",
                       "hardly hear", "hard to hear", "can't really hear"});
    // "Raise the keeper's voice", "increase her mic": a verb of more said of a sound.
    if (!up && !down && has(c, {"voice", "voices", "mic", "mics", "microphone", "sound", "audio", "talking", "speech"}, true))
        up = find(c, {"raise", "increase", "amplify", "bring up", "lift"});
    // "The engine is so loud I can't hear myself think": said loud first, what can't be heard
    // is something else, drowned by it; the thing said loud goes down.
    if (up && !down && oneOf(c.w[up->begin], {"can't", "cant", "cannot", "barely", "hardly", "hard"})) {
        std::optional<Hit> loud, quiet;
        stateLevel(c, loud, quiet);
        if (loud && loud->begin < up->begin) {
            down = loud;
            up.reset();
        }
    }
    // "Drop the city by 8 dB", "lower the beach by 4 db": an amount in decibels says a
    // level, so a verb of taking away lowers it; it neither mutes the clip nor takes it out.
    bool decibels = false;
    for (std::size_t i = 0; i < c.w.size() && !decibels; ++i) {
        const std::string& w = c.w[i];
        if (oneOf(w, {"db", "dbs", "decibel", "decibels"})) decibels = i > 0 && numberAt(c.w, i - 1).has_value();
        else if (w.size() > 2 && w.ends_with("db"))
            decibels = std::all_of(w.begin(), w.end() - 2, [](char ch) { return std::isdigit((unsigned char)ch) || ch == '.'; });
    }
    if (!down && !up && decibels)
        down = find(c, {"drop", "lower", "reduce", "decrease", "cut", "dip", "knock", "take", "bring", "pull"});
    if (!down && !up) stateLevel(c, down, up);
    // Taking the sound out of a clip keeps its picture: "remove the audio from the traffic clip".
    // "Don't want the original sound": not wanting a sound takes it out.
    const bool unwanted = has(c, {"don't want", "dont want", "do not want", "don't need", "dont need", "no need for"}, true) &&
                          has(c, {"sound", "audio"}, true);
    auto mute = unwanted ? find(c, {"sound", "audio"}, 0, true) : find(c, {"mute", "silence", "no sound", "without sound", "kill the sound", "sound off",
                               "audio off", "muted", "no audio", "without audio", "remove the sound",
                               "remove the audio", "remove its sound", "remove its audio", "remove all the sound",
               "remove all the audio", "remove all sound", "remove all audio", "take out all the sound",
               "get rid of all the sound", "get rid of all the audio", "cut all the sound", "take out the sound",
                               "take out the audio", "take the sound out", "take the audio out", "take the sound off",
                               "take the audio off", "get rid of the sound", "get rid of the audio",
                               "delete the sound", "delete the audio", "strip the sound", "strip the audio",
                               "lose the sound", "lose the audio", "cut the sound", "cut the audio",
                               "turn off the sound", "turn the sound off", "turn off the audio",
                               "turn the audio off", "drop the sound", "drop the audio", "kill the audio",
                               "switch off the sound", "switch off the audio", "switch the sound off",
                               "switch the audio off"});
    // "There's a long silence at the start", "after a bit of silence": the silence in a shot
    // said as a thing, which asks nothing of its sound; "silence the beach" mutes it.
    if (mute && c.w[mute->begin] == "silence" && mute->begin > 0 &&
        oneOf(c.w[mute->begin - 1], {"a", "an", "the", "some", "long", "longer", "awkward", "of", "dead", "total",
                                     "complete", "in", "little", "bit", "short", "brief", "there's", "is", "was", "any",
                                     "with", "into", "that", "this", "more", "less", "much", "second", "seconds",
                                     "uncomfortable", "weird", "odd", "strange", "big", "huge"}))
        mute.reset();
    // "Get rid of the beach sounds", "lose the city audio", "turn off the city audio": a clip's
    // own sound taken out, said with the clip's name before the word for its sound. The picture stays. A
    // sound said to be on or in a clip after it ("the traffic noise on the city") is
    // something in a clip, not a clip's own sound, and is left to the words named back.
    std::optional<Hit> ownSound;
    if (!mute && named)
        if (const auto out = find(c, {"remove", "delete", "get rid of", "lose", "drop", "kill", "ditch", "take out",
                                      "take away", "strip", "cut out", "cut", "erase", "scrap", "no more", "turn off",
                                      "switch off", "shut off"});
            out && !negated(c.w, out->begin))
            for (std::size_t i = out->end; i + 1 < c.w.size() && !ownSound; ++i) {
                const auto t = token(c.w[i]);
                if (!t || t->kind == Token::Kind::text) continue;
                std::size_t k = i + 1;
                while (k < c.w.size() && oneOf(c.w[k], {"clip", "clip's", "shot", "shot's", "clips", "video", "video's",
                                                         "part", "part's", "'s", "s", "own"}))
                    ++k;
                if (k >= c.w.size() || !oneOf(c.w[k], {"sound", "sounds", "audio", "noise", "noises"})) continue;
                if (k + 1 < c.w.size() && oneOf(c.w[k + 1], {"from", "on", "in", "off", "under", "behind", "out of"}))
                    break;
                ownSound = Hit{out->begin, k + 1};
                c.use(out->begin, out->end);
            }
    // "Take the crowd noise off the cheering shot (and put the march under that bit instead)",
    // "get rid of the noise on the cave room, some music there instead": a noise taken off a
    // shot named after it, where the request lays a song in its place, is the shot's own sound
    // muted. Said alone it is left to the words named back: the shot may hold a voice too.
    std::optional<Hit> noiseOff;
    if (!mute && named && r.songInstead)
        if (const auto out = find(c, {"take", "remove", "delete", "get rid of", "lose", "drop", "kill", "ditch",
                                      "strip", "cut", "erase", "scrap", "mute", "silence"});
            out && !negated(c.w, out->begin))
            for (std::size_t k = out->end; k + 1 < c.w.size(); ++k) {
                if (!oneOf(c.w[k], {"sound", "sounds", "audio", "noise", "noises"})) continue;
                std::size_t m = k + 1;
                if (!oneOf(c.w[m], {"off", "from", "on", "in", "of", "out"})) break;
                ++m;
                while (m < c.w.size() && oneOf(c.w[m], {"the", "that", "this", "of", "from", "a"})) ++m;
                if (m < c.w.size() && token(c.w[m]) && token(c.w[m])->kind != Token::Kind::text) {
                    noiseOff = Hit{out->begin, k + 2};
                    useWord(c, {"the", "crowd", "background", "wind", "traffic", "street", "people", "cheering",
                                "cheer", "clip", "shot", "clip's", "shot's"});
                }
                break;
            }
    if (noiseOff) mute = noiseOff;
    if (ownSound) mute = ownSound;
    if (decibels && down) mute.reset();
    // "Make the beach silent": a clip named without a sound of its own.
    if (!mute && named)
        if (const auto quiet = find(c, {"silent", "soundless", "totally quiet", "completely quiet"});
            quiet && !(quiet->end < c.w.size() && c.w[quiet->end].rfind("colo", 0) == 0))
            mute = quiet;
    // "Mute the music and the talk": the verb the song's ask took is the named clip's too. The
    // shots said as where the music goes ("mute the music during the last two shots") keep theirs.
    if (!mute && named && !r.out.asks.empty() && r.out.asks.back().words == r.typed(c) && r.out.asks.back().music &&
        r.out.asks.back().music->op == MusicAsk::Op::remove && !r.out.asks.back().target.span)
        mute = find(c, {"mute", "silence"}, 0, true);
    // "Turn the talk clip up", "bring @city down a bit": the verb, the clip, then its particle.
    std::optional<Hit> apartDown, apartUp;
    if (!down && !up && !mute)
        for (std::size_t i = 0; i < c.w.size() && !apartDown && !apartUp; ++i) {
            if (c.usedAt(i) || !oneOf(c.w[i], {"turn", "bring", "crank", "pump", "dial"})) continue;
            for (std::size_t k = i + 2; k < std::min(c.w.size(), i + 7); ++k) {
                // "Bring the city shot up to the front" moves it.
                const bool moving = k + 1 < c.w.size() && oneOf(c.w[k + 1], {"to", "front", "first", "top", "earlier",
                                                                             "before", "after", "later", "a"});
                if (!c.usedAt(k) && (c.w[k] == "up" || c.w[k] == "down") &&
                    !(moving && !(k + 2 < c.w.size() && (oneOf(c.w[k + 2], {"bit", "little", "touch", "tad", "lot", "tiny", "wee", "teeny", "hair", "smidge", "notch"}) ||
                                                         decimal(c.w[k + 2]))))) {
                    (c.w[k] == "up" ? apartUp : apartDown) = Hit{k, k + 1};
                    c.use(i, i + 1);
                    break;
                }
            }
        }
    // "Unmute the talk clip", "put the beach's sound back on": a shot's own sound, taken out by a
    // mute, back at its usual level. "Unmute everything", "unmute the voices": the clips muted
    // among those, the others kept at the level they have.
    std::optional<Hit> unmute;
    if (!down && !up && !apartDown && !apartUp && (named || every || whole || voices)) {
        unmute = find(c, {"unmute", "un mute", "unmuted", "un muted", "unsilence"});
        if (!unmute)
            if (const auto back = find(c, {"sound back on", "audio back on", "sound back in", "audio back in",
                                           "sound back", "audio back"});
                back && has(c, {"put", "bring", "turn", "give", "get", "want"}, true))
                unmute = back;
        if (unmute && negated(c.w, unmute->begin)) unmute.reset();
        if (unmute) mute.reset();
    }
    if (!down && !up && !mute && !apartDown && !apartUp && !unmute) return false;
    // Only a level: "mute it" would leave the whole edit silent, so it is named back.
    if (whole && !every && !same && !down && !up && !apartDown && !apartUp && !unmute) return false;
    Ask a = make(Ask::What::gain, c, r);
    a.target = pictureTarget(o, r);
    if (!named && voices) {
        // Which clips talk is known from what was heard when the plan is made.
        a.value = "voices";
        c.use(voices->begin, voices->end);
        // "The guy's voice": the person and the voice are one thing.
        useWord(c, {"voice", "voices", "talking", "speaking", "speech"});
    } else if (!named) {
        a.value = "every";
        if (every) c.use(every->begin, every->end);
        if (whole) c.use(whole->begin, whole->end);
        useWord(c, {"any", "of", "the", "original", "own", "i", "dont", "don't", "want", "need"});
    }
    if (unmute) {
        a.amount = AskAmount::absolute(0);
        // Of many clips, only a mute comes off.
        a.remove = !named;
        c.use(unmute->begin, unmute->end);
        useWord(c, {"put", "bring", "turn", "give", "get", "want", "back", "on", "in", "its", "own"});
    } else if (mute) {
        a.amount = AskAmount::absolute(-60);
        c.use(mute->begin, mute->end);
    } else {
        const bool lower = down || apartDown;
        const Hit h = down ? *down : up ? *up : lower ? *apartDown : *apartUp;
        // "Make the kitchen louder, but not too loud": a bound on the level asked just before,
        // which keeps that step small; no step the other way.
        if (h.begin > 0 && oneOf(c.w[h.begin - 1], {"not", "never", "nor"}) && !r.out.asks.empty()) {
            Ask& before = r.out.asks.back();
            if (before.what == Ask::What::gain && before.amount.kind == AskAmount::Kind::relative &&
                (before.amount.value > 0) == lower) {
                before.amount = AskAmount::relative(before.amount.value > 0 ? 3 : -3);
                before.amount.slight = true;
                c.use(0, c.w.size());
                return true;
            }
        }
        c.use(h.begin, h.end);
        a.amount = levelStep(c, lower ? -1 : 1);
    }
    useWord(c, {"make", "the", "sound", "audio", "volume", "of", "on", "it", "a", "bit", "its", "their", "from",
                "in", "noise", "noises", "level"});
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

// "Make the city sound warmer": a clip's sound said to be some way other
// than louder or quieter. Its level is all a clip's sound has to change, so
// the words are named back as not done, and the adjective is not read as a
// look of the picture.
bool soundQuality(Clause& c, Reading& r, const Objects& o) {
    if (o.pictures.empty() && o.clips.empty() && !o.selection) return false;
    const auto sound = find(c, {"sound", "sounds", "audio", "sounding"});
    if (!sound || c.usedAt(sound->begin)) return false;
    // Something said of the sound after it ("sound warmer", "audio less tinny").
    bool said = false;
    for (std::size_t i = sound->end; i < c.w.size(); ++i)
        if (!c.usedAt(i) && !oneOf(c.w[i], kPolite) && !oneOf(c.w[i], {"the", "a", "bit", "little", "more", "less"}))
            said = true;
    if (!said) return false;
    r.out.unread.push_back(fromVerb(c, r));
    c.use(0, c.w.size());
    return true;
}

// ---- the length of named clips ----------------------------------------------------------------

// "So the whole thing is 40 seconds", "so the video is a minute": the length said is the edit's.
bool wholeLengthSaid(const Clause& c) {
    return has(c, {"so the whole thing", "so the video", "so the whole video", "so the entire video", "so the edit",
                   "so the whole edit", "so the film", "so the movie", "so the total", "so everything", "so overall"},
               true);
}


// An end of a named shot said as the part to cut: "the end of the arena", "the start of it",
// "the last bit of the chamber", "the towpath's ending", "trim the duck at the start". The
// words of that end, and whether it is the shot's start. "The end of the video", "at the end
// of her sentence" are no end of a shot.
struct ShotEnd {
    Hit words;
    bool start = false;
};

std::optional<ShotEnd> shotEnd(const Clause& c) {
    const auto shotAt = [&](std::size_t k) {
        while (k < c.w.size() && oneOf(c.w[k], {"the", "that", "this", "my", "our", "your"})) ++k;
        if (k >= c.w.size()) return false;
        if (const auto t = token(c.w[k])) return t->kind != Token::Kind::text;
        // A shot named by its place ("the last shot") was read before; "it" is the one named before.
        return c.usedAt(k) || oneOf(c.w[k], {"it", "them", "that", "this", "each", "every", "all"});
    };
    const bool trimVerb = has(c, {"trim", "shave", "chop", "snip", "lop"}, true);
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (c.usedAt(i) || negated(c.w, i)) continue;
        std::optional<bool> start;
        std::size_t to = i + 1;
        if (oneOf(c.w[i], {"end", "ending", "tail", "back"})) start = false;
        else if (oneOf(c.w[i], {"start", "beginning", "front", "opening"})) start = true;
        if (oneOf(c.w[i], {"first", "last", "final", "opening"}) && i + 1 < c.w.size() &&
            oneOf(c.w[i + 1], {"bit", "part", "little", "moment", "moments", "section", "piece", "stretch", "seconds",
                               "couple"})) {
            start = oneOf(c.w[i], {"first", "opening"});
            to = i + 2;
        }
        if (!start) continue;
        // "The very end", "the tail end": the same end.
        if (to < c.w.size() && c.w[to] == "end" && c.w[i] == "tail") ++to;
        const bool ofShot = to < c.w.size() && oneOf(c.w[to], {"of", "off"}) && shotAt(to + 1);
        const bool owned = i >= 1 && (c.w[i - 1] == "its" ||
                                      (c.w[i - 1] == "s" && i >= 2 && token(c.w[i - 2]) &&
                                       token(c.w[i - 2])->kind != Token::Kind::text));
        // "Trim the duck at the start": a trimming verb, the shot, then its end.
        bool atEnd = false;
        if (trimVerb && i >= 2 && c.w[i - 1] == "the" && oneOf(c.w[i - 2], {"at", "off"}) &&
            !(to < c.w.size() && c.w[to] == "of"))
            for (std::size_t k = 0; k + 2 < i && !atEnd; ++k)
                atEnd = token(c.w[k]) && token(c.w[k])->kind != Token::Kind::text;
        if (!ofShot && !owned && !atEnd) continue;
        return ShotEnd{Hit{i, to}, *start};
    }
    return std::nullopt;
}

// A most that each shot may last, said of the shots as a rule: "no shot longer than 4
// seconds", "none of the clips over 5 s", "keep every clip under 5 seconds", "each shot at
// most 3 s", "cap the shots at 4 s", "limit the clips to 3 seconds". The words that say which
// shots: every one of them. Said of the whole edit ("keep it under 30 seconds") or of one shot
// as it is ("the beach shot is longer than 4 s") it is none.
std::optional<Hit> eachShotLimit(const Clause& c, const std::optional<Hit>& every) {
    const bool above = has(c, {"longer than", "more than", "over", "above", "past", "beyond", "exceed*", "bigger than"});
    const bool below = has(c, {"under", "below", "less than", "shorter than", "at most", "no more than",
                               "no longer than", "not longer than", "not more than", "max", "maximum", "tops",
                               "or less", "or shorter", "or under", "at the most", "up to"});
    const bool capVerb = has(c, {"cap", "limit", "restrict"});
    if (every && (above || below || capVerb)) return every;
    if (const auto none = find(c, {"no shot", "no clip", "no scene", "none of the shots", "none of the clips",
                                   "none of the scenes", "not one shot", "not one clip", "not a single shot",
                                   "not a single clip", "any shot", "any clip", "any scene"});
        none && (above || below))
        return none;
    if (capVerb)
        if (const auto shots = find(c, {"the shots", "the clips", "the scenes", "my shots", "my clips", "shots",
                                        "clips"}))
            return shots;
    return std::nullopt;
}

// Seconds said to come off each end of a shot: "end the girl half a second sooner", "the city
// should finish 2 seconds earlier", "start it a second later and end it half a second earlier",
// "trim the start by one second and the end by one second", "a second off both ends", "1 second
// off the start and 2 off the end". Each stretch of the clause between its joining words says
// one end (or both) and one amount; an end said as a verb ("end it", "finish the city") needs
// which way ("earlier", "sooner"; "later", "in" for a start), an end said as a noun ("the
// start", "both ends") a verb that cuts. Read only when it says more than one cut or a verb
// says the end; one noun and one amount are read by the trims below. A start made earlier or an
// end later, a stretch naming an end and no amount, or an amount with no end, is none.
struct EdgeCut {
    bool start = false;
    double seconds = 0;
};
std::vector<EdgeCut> edgeCuts(const Clause& c) {
    static const std::initializer_list<std::string_view> startWords{"start", "starts", "begin", "begins", "beginning",
                                                                    "front", "head", "opening"};
    static const std::initializer_list<std::string_view> endWords{"end", "ends", "ending", "tail", "finish",
                                                                  "finishes", "stop", "stops"};
    static const std::initializer_list<std::string_view> sooner{"earlier", "sooner", "early", "soon"};
    static const std::initializer_list<std::string_view> later{"later", "in", "into", "further", "late"};
    const bool cutting = has(c, {"cut", "trim", "shave", "chop", "lose", "take", "knock", "snip", "lop", "shorten",
                                 "remove", "drop", "clip"}, true);
    std::vector<EdgeCut> out;
    bool verbSaid = false, joined = false, byAmount = false;
    std::optional<double> unit;
    std::size_t from = 0;
    while (from < c.w.size()) {
        std::size_t to = from;
        while (to < c.w.size() && !oneOf(c.w[to], {"and", "qfandqf", ",", "then", "but", "plus", "also"})) ++to;
        // One stretch: its ends and its amount.
        int sides = 0;
        std::optional<bool> start;
        bool both = false, verb = false, soon = false, late = false;
        std::optional<double> seconds;
        int amounts = 0;
        for (std::size_t i = from; i < to; ++i) {
            if (i + 1 < to && oneOf(c.w[i], {"both", "each", "either"}) && oneOf(c.w[i + 1], {"ends", "end", "sides", "side"})) {
                both = true;
                ++sides;
                ++i;
                continue;
            }
            if (oneOf(c.w[i], sooner)) soon = true;
            if (oneOf(c.w[i], later)) late = true;
            if (const auto n = numberAt(c.w, i); n && (oneOf(c.w[i], {"a", "an"}) ? n->end < to && unitSeconds(c.w[n->end])
                                                                                  : true)) {
                const bool unitHere = n->end < to && unitSeconds(c.w[n->end]);
                if (unitHere || (unit && decimal(c.w[i]))) {
                    const double u = unitHere ? *unitSeconds(c.w[n->end]) : *unit;
                    if (unitHere) unit = u;
                    seconds = n->value * u;
                    ++amounts;
                    i = unitHere ? n->end : n->end - 1;
                    continue;
                }
            }
            const bool isStart = oneOf(c.w[i], startWords), isEnd = oneOf(c.w[i], endWords);
            if (!isStart && !isEnd) continue;
            // "The start", "its end", "the city's ending": an end said as a noun; otherwise its verb.
            const bool noun = i > 0 && oneOf(c.w[i - 1], {"the", "its", "s", "very"});
            if (!noun && !oneOf(c.w[i], {"start", "starts", "begin", "begins", "end", "ends", "finish", "finishes",
                                         "stop", "stops"}))
                continue;
            ++sides;
            start = isStart;
            verb = verb || !noun;
        }
        if (sides > 1 || (sides == 0) != (amounts == 0) || amounts > 1) return {};
        // "The start of the city by one second": the amount said with "by".
        for (std::size_t i = from + 1; i < to && sides == 1 && !verb; ++i)
            if (c.w[i - 1] == "by" && numberAt(c.w, i)) byAmount = true;
        if (sides == 1) {
            if (verb) {
                // Which way the end moves: a start later, an end sooner; the other way is no cut.
                if (*start ? (!late || soon) : (!soon || late)) return {};
                verbSaid = true;
            } else if (!cutting && !has(c, {"by"}, true)) {
                return {};
            }
            if (*seconds <= 0) return {};
            if (both) {
                out.push_back({true, *seconds});
                out.push_back({false, *seconds});
                joined = true;
            } else {
                out.push_back({*start, *seconds});
            }
        }
        from = to + 1;
    }
    if (out.size() < 2 && !verbSaid && !joined && !byAmount) return {};
    // "To 3 seconds at the end", "2 seconds longer at the start": a length to reach, no cut.
    if (has(c, {"longer", "shorter", "long", "more", "extra"}, true)) return {};
    for (std::size_t i = 1; i < c.w.size(); ++i)
        if (oneOf(c.w[i - 1], {"to", "into", "down"}) && numberAt(c.w, i) && !oneOf(c.w[i], {"a", "an"})) return {};
    // One end said twice is no two cuts of it.
    if (out.size() == 2 && out[0].start == out[1].start) return {};
    if (out.size() > 2) return {};
    return out;
}

// A part of a length said as a share of it at word i: "a third", "two thirds", "a quarter",
// "20 %", "15 percent", "1/3". "Half" alone is read by the callers only where it can be
// nothing else ("by half", "cut half of it").
struct LengthShare {
    double share = 0;
    Hit words;
};
std::optional<LengthShare> lengthShareAt(const Clause& c, std::size_t i) {
    if (i >= c.w.size() || c.usedAt(i)) return std::nullopt;
    static const std::vector<std::pair<std::string_view, double>> parts{
        {"a half", 0.5},         {"one half", 0.5},        {"a third", 1.0 / 3},   {"one third", 1.0 / 3},
        {"two thirds", 2.0 / 3}, {"a quarter", 0.25},      {"one quarter", 0.25},  {"three quarters", 0.75},
        {"a fourth", 0.25},      {"one fourth", 0.25},     {"a fifth", 0.2},       {"one fifth", 0.2},
        {"two fifths", 0.4},     {"three fifths", 0.6},    {"four fifths", 0.8},   {"a tenth", 0.1},
        {"one tenth", 0.1},      {"half", 0.5},            {"third", 1.0 / 3},     {"quarter", 0.25}};
    for (const auto& [words, share] : parts)
        if (const auto h = at(c, i, words)) return LengthShare{share, *h};
    if (const auto d = decimal(c.w[i]); d && *d > 0 && i + 1 < c.w.size()) {
        std::size_t end = 0;
        if (oneOf(c.w[i + 1], {"%", "percent", "pc"})) end = i + 2;
        else if (c.w[i + 1] == "per" && i + 2 < c.w.size() && c.w[i + 2] == "cent") end = i + 3;
        if (end) return LengthShare{*d / 100, Hit{i, end}};
    }
    static const QRegularExpression fraction(QStringLiteral("^(\\d{1,2})/(\\d{1,2})$"));
    if (const auto m = fraction.match(QString::fromStdString(c.w[i])); m.hasMatch()) {
        const double top = m.captured(1).toDouble(), bottom = m.captured(2).toDouble();
        if (bottom > 0 && top > 0 && top < bottom) return LengthShare{top / bottom, Hit{i, i + 1}};
    }
    return std::nullopt;
}

// A length changed by a share of itself, as the factor it is multiplied by: "a third
// shorter" 2/3, "20 % longer" 1.2, "shorter by a quarter" and "cut it by 25 %" 0.75, "cut a
// third of it" and "take a fifth off" what is left, "two thirds as long" and "80 % of its
// length" the share itself, "a third as long again" 4/3. The words read; none when no share
// of the length is said ("the first half", "half speed", "a quarter of the way in").
struct SharedLength {
    double factor = 1;
    Hit words;
};
std::optional<SharedLength> sharedLength(const Clause& c) {
    auto word = [&](std::size_t k) -> std::string_view { return k < c.w.size() ? std::string_view(c.w[k]) : ""; };
    const bool shortening = has(c, {"shorter", "shorten*", "cut", "cutting", "trim*", "reduce*", "decrease*", "chop*",
                                    "shave*", "lose", "tighten*", "condense*", "take", "knock", "remove", "drop", "snip"},
                                true);
    const bool lengthening =
        has(c, {"longer", "lengthen*", "extend*", "stretch*", "increase*", "add", "pad", "expand*"}, true);
    const auto otherWay = [&](std::size_t from) {
        // "20 % brighter", "a quarter faster": a share of something else.
        return oneOf(word(from), {"faster", "slower", "quicker", "louder", "quieter", "brighter", "darker", "bigger",
                                  "smaller", "warmer", "cooler", "of", "speed", "volume", "zoom", "more", "way",
                                  "through", "in", "into", "mark", "point"});
    };
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const auto s = lengthShareAt(c, i);
        if (!s) continue;
        const std::size_t e = s->words.end;
        const bool half = word(i) == "half" || word(i) == "third" || word(i) == "quarter";
        const std::string_view before = i > 0 ? word(i - 1) : "";
        // "A third shorter", "20 % longer"; "half" there is no share ("half longer").
        if (!half && oneOf(word(e), {"shorter", "longer"})) {
            const double f = word(e) == "shorter" ? 1 - s->share : 1 + s->share;
            if (f > 0) return SharedLength{f, Hit{i, e + 1}};
        }
        // "Two thirds as long", "a third as long again".
        if (word(e) == "as" && word(e + 1) == "long") {
            if (word(e + 2) == "again") return SharedLength{1 + s->share, Hit{i, e + 3}};
            if (!half || word(i) == "half") return SharedLength{s->share, Hit{i, e + 2}};
        }
        // "80 % of its length", "three quarters the length", "two thirds of the time".
        for (const std::string_view of : {"of the length", "of its length", "the length", "its length",
                                          "of the duration", "the duration", "of the time", "of the runtime",
                                          "of the running time", "of what it is", "of the current length"})
            if (const auto h = at(c, e, of); h && !half) return SharedLength{s->share, Hit{i, h->end}};
        // "Shorter by a third", "cut it by 20 %", "longer by a quarter".
        if (before == "by" && shortening != lengthening) {
            const double f = shortening ? 1 - s->share : 1 + s->share;
            if (f > 0) return SharedLength{f, Hit{i - 1, e}};
        }
        // "Cut it down to two thirds", "shorten it to 80 %".
        if (before == "to" && shortening && !lengthening && !otherWay(e) && !half)
            return SharedLength{s->share, Hit{i - 1, e}};
        // "Cut a third of it", "take a quarter off", "trim off a fifth", "lose 20 % of the video",
        // "add a third": the verb a few words before, the share then taken or added.
        if (otherWay(e) && word(e) != "of") continue;
        if (word(e) == "of" && !oneOf(word(e + 1), {"it", "this", "that", "the", "its", "everything"})) continue;
        // "Of the first half": a share of a stretch of the edit, no share of the length.
        if (word(e) == "of" && oneOf(word(e + 2), {"first", "last", "start", "end", "middle", "opening", "ending"}))
            continue;
        for (std::size_t k = i; k-- > (i >= 4 ? i - 4 : 0);) {
            const std::string_view v = word(k);
            if (oneOf(v, {"off", "out", "down", "about", "around", "roughly", "maybe", "like", "only", "just",
                          "another", "it", "the", "video", "edit", "up", "approx", "approximately"}))
                continue;
            const bool cutting = oneOf(v, {"cut", "trim", "shave", "chop", "lose", "take", "knock", "remove", "drop",
                                           "snip", "lop", "shorten", "reduce"});
            const bool adding = oneOf(v, {"add", "extend", "lengthen", "stretch", "pad"});
            if (!cutting && !adding) break;
            std::size_t end = e;
            if (word(end) == "of" || word(end) == "off" || word(end) == "to" || word(end) == "onto") ++end;
            const double f = cutting ? 1 - s->share : 1 + s->share;
            if (f <= 0 || (half && word(i) != "half")) break;
            return SharedLength{f, Hit{k, end}};
        }
    }
    return std::nullopt;
}

// "Cut the first second off @talk", "make the beach half as long", "keep the
// photo up for 5 seconds", "trim every clip down to 3 seconds": the length of
// the clips named (or of every shot), not of the edit. `value` "start" takes
// the seconds off the clip's start, "at most" only ever shortens.
// "Keep only the first 4 seconds of the beach", "trim the city down to its last 2 seconds", "I
// just want the opening second of the talk": a stretch at one end of the one shot named, said
// as what stays. The shot is cut to it at its other end; no other shot goes. A stretch changed
// ("slow down just the first 2 seconds of the city") or cut ("cut only the first second") is not.
bool keptStretch(const Clause& c, const Objects& o) {
    if (!o.clipSpan || !o.clipSpanWords || o.pictures.size() + o.clips.size() != 1) return false;
    std::size_t k = o.clipSpanWords->begin;
    while (k > 0 && oneOf(c.w[k - 1], {"the", "its", "their", "his", "her", "it's", "down", "up"})) --k;
    if (k == 0) return false;
    const std::string& before = c.w[k - 1];
    const bool cutting = has(c, {"cut", "trim", "shave", "chop", "shorten", "snip", "crop"}, true);
    if (before == "to") return cutting;
    if (!oneOf(before, {"only", "just", "keep", "keeping", "want", "use", "using", "leave", "need"})) return false;
    if (cutting && !has(c, {"keep", "keeping", "leave", "leaving"}, true)) return false;
    if (!has(c, {"keep", "keeping", "only", "just", "solely"}, true)) return false;
    return !has(c, {"slow*", "speed*", "fast*", "turn", "make", "colour*", "color*", "paint", "tint", "brighten*",
                    "darken*", "lighten*", "warm*", "cool*", "zoom*", "mute", "fade*", "apply", "add", "put", "title",
                    "text", "caption*", "black", "blur*", "freeze", "reverse", "loud*", "quiet*", "music", "song"},
                true);
}

bool clipLength(Clause& c, Reading& r, const Objects& given) {
    // "The beach should begin 2 seconds in and end a second early": an end moved by its verb,
    // naming no shot, after a clause that named one shot, is that shot's end.
    Objects o = given;
    if (!o.picture() && !o.music && !o.except && r.previous.pictures.size() + r.previous.clips.size() == 1 &&
        !r.previous.except && !r.previous.range &&
        !edgeCuts(c).empty() &&
        (oneOf(ownVerb(c), {"end", "finish", "stop", "start", "begin", "and"}) ||
         // "Trim the start of the city by a second and the end by one second": the other end, said
         // after a trim of one end of it, is the same shot's.
         (oneOf(ownVerb(c), {"the", "its"}) && !r.out.asks.empty() && r.out.asks.back().what == Ask::What::length &&
          oneOf(r.out.asks.back().value, {"start", "end"})))) {
        o.pictures = r.previous.pictures;
        o.clips = r.previous.clips;
        o.named = r.previous.named;
        o.words = r.previous.words;
    }
    const bool named = !o.pictures.empty() || !o.clips.empty() || o.selection;
    std::optional<Hit> every = find(c, kEachClip, 0, true);
    // A most for each shot, said of the shots as a rule: every shot longer is cut to it.
    const auto limit = named ? std::optional<Hit>() : eachShotLimit(c, every);
    if (limit) every = limit;
    if ((!named && !every) || o.range || o.playhead || o.except) return false;
    if (keptStretch(c, o)) {
        std::optional<Clip> shot;
        for (const Clip& k : r.context.project.clips)
            if (isPicture(k) && (o.clips.empty() ? k.assetID == o.pictures.front() : k.id == o.clips.front())) {
                shot = k;
                break;
            }
        if (shot) {
            const bool head = oneOf(c.w[o.clipSpanWords->begin], {"first", "opening"});
            const double cut = shot->duration - (o.clipSpan->second - o.clipSpan->first);
            Ask a = make(Ask::What::length, c, r);
            a.amount = AskAmount::relative(-cut);
            a.value = head ? "end" : "start";
            a.target = pictureTarget(o, r);
            c.use(0, c.w.size());
            if (cut > 1e-6) r.out.asks.push_back(std::move(a));
            return true;
        }
    }
    // "Make a 20 second video of the beach": the length of a new cut made of it;
    // "split the beach in half" cuts it in two, keeping its length.
    if (newCutWords(c) || has(c, {"split", "divide", "in two"}, true)) return false;
    // "Drop the volume of the beach by half": how loud, not how long.
    if (has(c, {"volume", "loudness", "level", "levels", "db", "decibels"})) return false;
    // "Trim the intro so the whole thing is 40 seconds": the length is the edit's; the shot
    // named is where it is cut.
    if (wholeLengthSaid(c)) return false;
    auto word = [&](std::size_t k) -> std::string_view { return k < c.w.size() ? std::string_view(c.w[k]) : ""; };
    AskTarget target = pictureTarget(o, r);
    if (!named) {
        target = AskTarget{};
        target.kind = AskTarget::Kind::clips;
        for (const Clip& k : orderedClips(r.context.project)) target.clips.push_back(k.id);
        target.words = "every shot";
    }
    const bool cutting = has(c, {"cut", "trim", "shave", "chop", "lose", "remove", "take", "drop", "knock", "delete",
                                 "shorten", "snip", "clip", "get rid of"}, true);
    auto push = [&](AskAmount amount, std::string value, std::size_t from, std::size_t to) {
        Ask a = make(Ask::What::length, c, r);
        a.amount = amount;
        a.value = std::move(value);
        a.target = target;
        c.use(from, to);
        if (every) c.use(every->begin, every->end);
        if (limit)
            useWord(c, {"no", "none", "any", "not", "single", "than", "over", "under", "above", "below", "past",
                        "beyond", "more", "less", "at", "most", "max", "maximum", "tops", "or", "up", "cap", "limit",
                        "restrict", "exceed", "exceeds", "go", "goes", "run", "runs", "bigger", "my", "please"});
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) c.use(i, i + 1);
        useAll(c, {"get rid of"});
        useWord(c, {"make", "cut", "trim", "shave", "chop", "lose", "remove", "take", "drop", "knock", "delete",
                    "shorten", "snip", "lengthen", "extend", "stretch", "keep", "hold", "show", "leave", "let", "play",
                    "stay", "up", "on", "screen", "down", "it", "them", "the", "clip", "clips", "shot", "shots",
                    "video", "photo", "picture", "part", "bit", "of", "off", "from", "to", "by", "about", "around",
                    "roughly", "like", "just", "only", "long", "longer", "shorter", "needs", "should", "be", "is",
                    "so", "its", "it's", "for", "last", "lasts", "a", "an", "each", "every", "all", "seconds"});
        useLittle(c);
        r.out.asks.push_back(std::move(a));
        return true;
    };
    // Seconds off each end, or an end moved by a verb: one trim of each end said.
    if (const auto cuts = edgeCuts(c); !cuts.empty()) {
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (const auto n = numberAt(c.w, i); n && (n->end < c.w.size() && unitSeconds(word(n->end))))
                c.use(i, n->end + 1);
            else if (decimal(c.w[i]))
                c.use(i, i + 1);
        useWord(c, {"end", "ends", "ending", "start", "starts", "beginning", "begin", "begins", "front", "head", "tail",
                    "finish", "finishes", "stop", "stops", "earlier", "sooner", "early", "soon", "later", "late", "in",
                    "into", "further", "both", "each", "either", "sides", "side", "and", "qfandqf", "by", "should",
                    "s", "very", "off", "from", "at", "then", "also", "plus", "can", "you", "could", "i", "want",
                    "would", "like", "have", "get", "needs", "need", "has", "to"});
        for (const EdgeCut& e : cuts) push(AskAmount::relative(-e.seconds), e.start ? "start" : "end", 0, 0);
        return true;
    }
    // "The sign only needs to be on screen briefly", "just flash the photo up for a moment", "show
    // the city for a split second": a short stay with no seconds said is a second and a half,
    // only ever shorter; the note names the length it now has. Said of a pause, a speed, a zoom,
    // a fade or the sound, "briefly" is how long that lasts, no length of the shot.
    if (named && !every)
        if (const auto h = find(c, {"briefly", "a moment", "a brief moment", "a quick flash", "a split second",
                                    "a quick glimpse", "a glimpse", "momentarily", "a blink", "in a flash"},
                                0, true);
            h && has(c, {"on screen", "onscreen", "show", "shown", "stay", "stays", "be", "up", "flash", "appear",
                         "appears", "needs", "only", "keep", "hold", "last", "lasts", "seen", "visible", "there"},
                     true) &&
            // Asked, not said as it is ("the photo is on screen briefly" may be why it is too short).
            has(c, {"needs", "need", "should", "only", "just", "flash", "show", "keep", "make", "want", "let", "have",
                    "hold", "leave"}, true) &&
            !has(c, {"pause", "pauses", "slow", "slower", "speed", "fast", "faster", "zoom", "fade", "fades", "music",
                     "song", "black", "freeze", "stop", "louder", "quieter", "mute", "sound", "volume", "title",
                     "text", "caption", "dark", "bright", "colour", "color", "look", "before", "after"},
                 true)) {
            bool number = false;
            for (std::size_t i = 0; i < c.w.size(); ++i) {
                const auto n = numberAt(c.w, i);
                number = number || decimal(c.w[i]) || (n && n->end < c.w.size() && unitWord(c.w[n->end]));
            }
            if (!number) {
                useWord(c, {"on", "screen", "onscreen", "show", "shown", "stay", "stays", "be", "up", "flash", "appear",
                            "appears", "needs", "need", "only", "keep", "hold", "last", "lasts", "seen", "visible",
                            "there", "to", "for", "just", "really"});
                return push(AskAmount::absolute(1.5), "at most", h->begin, h->end);
            }
        }
    // The seconds at one end of the clip: "the first second", "the last 2 seconds", "3 seconds off the end".
    for (std::size_t i = 0; i < c.w.size() && cutting; ++i) {
        if (oneOf(c.w[i], {"first", "last", "opening", "final"})) {
            double n = 1;
            std::size_t u = i + 1;
            if (const auto num = numberAt(c.w, i + 1)) {
                n = num->value;
                u = num->end;
            }
            const auto unit = unitSeconds(word(u));
            if (!unit || c.usedAt(u)) continue;
            return push(AskAmount::relative(-n * *unit), oneOf(c.w[i], {"first", "opening"}) ? "start" : "end", i, u + 1);
        }
        const auto num = numberAt(c.w, i);
        if (!num) continue;
        const auto unit = unitSeconds(word(num->end));
        if (!unit) continue;
        std::size_t k = num->end + 1;
        if (!oneOf(word(k), {"off", "from", "of"})) continue;
        ++k;
        if (oneOf(word(k), {"the", "its"})) ++k;
        if (oneOf(word(k), {"start", "beginning", "front", "head"}))
            return push(AskAmount::relative(-num->value * *unit), "start", i, k + 1);
        if (oneOf(word(k), {"end", "tail", "back"})) return push(AskAmount::relative(-num->value * *unit), "end", i, k + 1);
    }
    // Relative: "2 seconds longer", "by 3 seconds shorter", "cut 2 seconds", "add 3 more seconds".
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const auto n = numberAt(c.w, i);
        if (!n || c.usedAt(i)) continue;
        const std::size_t unitAt = oneOf(word(n->end), {"more", "extra", "additional"}) ? n->end + 1 : n->end;
        const auto unit = unitSeconds(word(unitAt));
        if (!unit || oneOf(word(unitAt + 1), {"time", "times"})) continue;
        const double seconds = n->value * *unit;
        const std::size_t after = unitAt + 1;
        // "Shouldn't be longer than 4 seconds", "keep it shorter than 3 s": a bound, never an
        // amount added or taken; "longer than 4 seconds" sets no length to reach.
        if (!limit && i > 1 && word(i - 1) == "than" && oneOf(word(i - 2), {"longer", "shorter", "less", "more"})) {
            if (oneOf(word(i - 2), {"shorter", "less"}) == negated(c.w, i - 2)) continue;
            return push(AskAmount::absolute(seconds), "at most", i - 2, after);
        }
        if (!limit && (unitAt != n->end || oneOf(word(after), {"longer", "more", "extra"})))
            return push(AskAmount::relative(seconds), "", i, after + 1);
        if (!limit && oneOf(word(after), {"shorter", "less"}))
            return push(AskAmount::relative(-seconds), "", i, after + 1);
        // "To about 2 secs": a hedge between "to" and the number leaves it a length to reach.
        std::size_t lead = i;
        while (lead > 1 && oneOf(word(lead - 1), {"about", "around", "roughly", "approx", "approximately", "maybe",
                                                  "just", "like", "only", "say"}))
            --lead;
        // "Trim the photo so it's 2 seconds": what it is to be is the length to reach, never the cut.
        const bool to = lead > 0 && oneOf(word(lead - 1), {"to", "at", "down", "into", "is", "it's", "its", "be"});
        if (!to && !limit && has(c, {"longer", "extend*", "lengthen*", "stretch*", "add", "give"}, true))
            return push(AskAmount::relative(seconds), "", i, after);
        if (!to && !limit && has(c, {"shorter", "cut", "trim", "shave", "chop", "lose", "take", "knock", "shorten"}, true))
            return push(AskAmount::relative(-seconds), "", i, after);
        // Absolute: "to 3 seconds", "5 seconds long", "for 5 seconds", "like 5 sec"; a time
        // that says where ("at 5 seconds", "the first 5 seconds") is none.
        if (!limit &&
            i > 0 && oneOf(word(i - 1), {"at", "after", "before", "from", "until", "till", "first", "last", "opening",
                                         "final", "every", "within"}) &&
            !lastAsVerb(c.w, i - 1))
            continue;
        // "Make the photo 2 seconds and the garden 6": the clause after goes on with the length.
        const bool goesOn = ownVerb(c).empty() && !r.out.asks.empty() && r.out.asks.back().what == Ask::What::length &&
                            r.out.asks.back().target.kind != AskTarget::Kind::edit;
        const bool lengthWords = goesOn || limit ||
            (i > 0 && oneOf(word(i - 1), {"for", "to", "like", "about", "around", "roughly", "just", "only", "be",
                                          "into", "approx", "approximately", "maybe"})) ||
            oneOf(word(after), {"long", "each", "apiece", "max", "tops"}) ||
            has(c, {"make", "trim", "cut", "shorten", "keep", "hold", "stay", "show", "leave", "set", "extend",
                    "stretch", "lengthen", "last", "lasts", "longer", "shorter"}, true);
        if (!lengthWords) continue;
        return push(AskAmount::absolute(seconds),
                    limit || cutsDown(c) || has(c, {"down to", "at most", "max"}, true) ? "at most" : "", i, after);
    }
    // "Cut off the end of the arena", "trim the start of the duck clip", "chop the last bit of
    // the chamber", "shave a little off the towpath's end": an end of a named shot cut, with
    // no amount, is that end trimmed by the step a shot made shorter gets (a quarter of it, a
    // tenth for a small one), never the whole shot taken out.
    // "Clip" here is the shot's noun ("the city clip"), no verb of cutting.
    if ((named || every) && has(c, {"cut", "trim", "shave", "chop", "lose", "take", "knock", "shorten", "snip", "lop"}, true))
        if (const auto end = shotEnd(c)) {
            bool number = false;
            for (std::size_t i = 0; i < c.w.size(); ++i) {
                const auto n = numberAt(c.w, i);
                number = number || decimal(c.w[i]) || (n && n->end < c.w.size() && unitWord(c.w[n->end]));
            }
            if (!number) {
                const bool small = smallStep(c).has_value();
                AskAmount amount = AskAmount::factor(small ? 0.9 : 0.75);
                amount.slight = small;
                useHit(c, smallStep(c));
                useWord(c, {"off", "away", "of", "its", "at", "from", "the"});
                return push(amount, end->start ? "start" : "end", end->words.begin, end->words.end);
            }
        }
    // "Trim the ropes", "shorten the roar a bit", "cut the podium down", "tighten up the forest":
    // a named shot cut shorter with nothing said of where or how much is that shot shorter by
    // the step "too long" gives it (a tenth for a small one, as a trimmed end). "Cut the podium" alone takes it out; other words ("trim the
    // pauses in the talk", "trim the ropes at the start") say where, and are read elsewhere.
    if (named && !every) {
        const auto verbAt = find(c, {"trim", "trimmed", "shorten", "shortened", "tighten", "tightened", "cut", "chop",
                                     "condense"}, 0, true);
        bool number = false, other = false, down = false, shot = false;
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            const auto n = numberAt(c.w, i);
            number = number || decimal(c.w[i]) || (n && n->end < c.w.size() && unitWord(c.w[n->end]));
            // "The ending is too long, trim it": "it" is the shots of that part.
            if ((token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) ||
                (o.part && oneOf(c.w[i], {"it", "them", "that", "this", "those"}))) {
                shot = true;
                continue;
            }
            // Every other word counts, read or not: "trim the pauses in the talk" asks the pauses.
            if (verbAt && i == verbAt->begin) continue;
            if (oneOf(c.w[i], {"up", "down"})) down = true;
            else if (!oneOf(c.w[i], {"the", "this", "that", "clip", "shot", "one", "bit", "part", "a", "little", "tad",
                                     "touch", "slightly", "please", "pls", "and", "qfandqf", "some", "more", "too",
                                     "now", "just", "can", "you", "could", "i", "want", "to", "should", "be", "needs",
                                     "it", "of", "also", "then", "get", "gets"}))
                other = true;
        }
        const bool cutsShorter = verbAt && (!oneOf(c.w[verbAt->begin], {"cut", "chop"}) || down);
        if (cutsShorter && shot && !number && !other) {
            const bool small = smallStep(c).has_value();
            AskAmount amount = AskAmount::factor(small ? 0.9 : 0.75);
            amount.slight = small;
            useHit(c, smallStep(c));
            return push(amount, "", verbAt->begin, verbAt->end);
        }
    }
    // "Make the beach shot the same length as the city shot", "as long as the intro": the length
    // the shot named after it has, given to the shots named before it.
    if (const auto h = find(c, {"the same length as", "same length as", "the same duration as", "same duration as",
                                "as long as", "as short as"})) {
        const auto part = [&](std::size_t from, std::size_t to) {
            return from >= to ? Objects{} : objectsOf(Clause(QString::fromStdString(c.words(from, to))), r);
        };
        const Objects measure = part(h->end, c.w.size());
        const Objects mine = part(0, h->begin);
        std::vector<double> lengths;
        for (const Clip& k : orderedClips(r.context.project))
            if (std::find(measure.clips.begin(), measure.clips.end(), k.id) != measure.clips.end() ||
                (k.assetID && std::find(measure.pictures.begin(), measure.pictures.end(), *k.assetID) !=
                                  measure.pictures.end()))
                lengths.push_back(k.duration);
        if (!lengths.empty() && mine.picture() && !mine.range && !mine.playhead) {
            target = pictureTarget(mine, r);
            // Of several clips of it, the one most of them have.
            std::sort(lengths.begin(), lengths.end());
            return push(AskAmount::absolute(lengths[lengths.size() / 2]), "", h->begin, c.w.size());
        }
    }
    // "As long as the others": the length most of the other shots have.
    if (const auto h = find(c, {"as long as the others", "as long as the other clips", "as long as the other shots",
                                "as long as the rest", "the same length as the others", "same length as the others",
                                "the same length as the rest", "same length as the rest"})) {
        std::vector<double> others;
        for (const Clip& k : orderedClips(r.context.project))
            if (std::find(target.clips.begin(), target.clips.end(), k.id) == target.clips.end() &&
                !(k.assetID && std::find(target.files.begin(), target.files.end(), *k.assetID) != target.files.end()))
                others.push_back(k.duration);
        if (!others.empty()) {
            std::sort(others.begin(), others.end());
            return push(AskAmount::absolute(others[others.size() / 2]), "", h->begin, h->end);
        }
    }
    // "Make the beach a third shorter", "cut 20 % off the city": a share of its length.
    if (const auto shared = sharedLength(c)) {
        useWord(c, {"off", "of", "out"});
        return push(AskAmount::factor(shared->factor), "", shared->words.begin, shared->words.end);
    }
    // "Slower by half", "speed it up by half": a share of its speed, read as the speed.
    const bool ofSpeed = has(c, {"slow", "slower", "slowed", "faster", "quicker", "speed", "sped"}, true);
    if (const auto h = find(c, {"half as long", "half the length", "half its length", "half the duration", "in half",
                                "by half", "halve it", "halve the length", "halve its length"});
        h && !(ofSpeed && at(c, h->begin, "by half")))
        return push(AskAmount::factor(0.5), "", h->begin, h->end);
    if (const auto h = find(c, {"twice as long", "double the length", "double its length", "double the duration",
                                "double it", "twice the length"}))
        return push(AskAmount::factor(2), "", h->begin, h->end);
    // "Make the sunset shorter", "trim the beach down a little": a named shot shorter or
    // longer by no amount said is a quarter of its length shorter or longer (a small step,
    // a tenth); the note says the length it now has.
    if (named) {
        bool number = false;
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            const auto n = numberAt(c.w, i);
            number = number || decimal(c.w[i]) || (n && n->end < c.w.size() && unitWord(c.w[n->end]));
        }
        // Said as it is ("the skatepark drags", "the photo is too short"), it is to change the other way.
        const auto shorter = find(c, {"shorter", "shorten", "shortened", "trim down", "less long", "tighten",
                                      "tighter", "tighten up", "drags", "dragging", "drag", "drags on", "too long",
                                      "goes on too long", "goes on forever", "overstays", "feels long", "way too long"});
        const auto longer = find(c, {"longer", "lengthen", "lengthened", "extend", "extended", "too short",
                                     "too brief", "flashes by", "goes by too fast", "is over too fast"});
        std::optional<Hit> trimDown;
        if (!shorter && !longer)
            if (const auto trim = find(c, {"trim", "cut"}))
                for (std::size_t k = trim->end; k < std::min(c.w.size(), trim->end + 5); ++k)
                    if (c.w[k] == "down" && !c.usedAt(k)) trimDown = Hit{trim->begin, k + 1};
        const auto h = shorter ? shorter : longer ? longer : trimDown;
        if (h && !number && !(shorter && longer)) {
            const bool small = smallStep(c).has_value();
            const double step = small ? 0.1 : 0.25;
            AskAmount amount = AskAmount::factor(longer ? 1 + step : 1 - step);
            amount.slight = small;
            useHit(c, smallStep(c));
            return push(amount, "", h->begin, h->end);
        }
    }
    return false;
}

// ---- taking out and keeping -----------------------------------------------------------------

// "Keep it quiet", "keep them warm": "keep", what it is said of, and how that is to stay.
// The index of "keep", if the clause says that.
std::optional<std::size_t> keepItAs(const Clause& c) {
    for (std::size_t i = 0; i + 2 < c.w.size(); ++i)
        if (!c.usedAt(i) && c.w[i] == "keep" && oneOf(c.w[i + 1], {"it", "them", "this", "that", "things"}) &&
            !token(c.w[i + 2]) && !oneOf(c.w[i + 2], {"and", "but", "too", "as", "instead", "please"}))
            return i;
    return std::nullopt;
}

// The words of a shot found wanting by themselves, with no verb that takes it out: "I don't
// like the photo", "I hate the city clip", "the beach is no good".
bool complaintWord(std::string_view w) {
    return oneOf(w, {"don't", "dont", "do", "hate", "bad", "no", "not", "dislike"});
}

// Whether a complaint of a shot is of something of the shot, rather than of the shot being in
// the edit: its sound, its colours, how it looks, a part of it ("I don't like the beach noise",
// "I hate how the city looks", "I don't like the end of the photo"). Taking the shot out is no
// answer to that.
bool complaintOfItsThings(const Clause& c, const Hit& complaint) {
    static const std::initializer_list<std::string_view> things{
        "sound", "sounds", "noise", "noises", "audio", "voice", "voices", "volume", "colour", "colours", "color",
        "colors", "look", "looks", "lighting", "light", "grade", "grading", "framing", "crop", "speed", "pace",
        "pacing", "tone", "tones", "brightness", "contrast", "exposure", "quality", "focus", "title", "titles",
        "text", "font", "transition", "transitions", "zoom", "angle", "how", "way"};
    static const std::initializer_list<std::string_view> parts{
        "end", "ending", "start", "beginning", "opening", "middle", "part", "bit", "rest", "second", "seconds"};
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (token(c.w[i])) continue;
        if (oneOf(c.w[i], things)) return true;
        if (oneOf(c.w[i], parts) && i + 1 < c.w.size() && c.w[i + 1] == "of") return true;
    }
    // "I don't like that the beach is so dark", "I hate it when the city goes blue": what the
    // shot is or does, said after the dislike.
    if (!oneOf(c.w[complaint.begin], {"don't", "dont", "do", "hate", "dislike"})) return false;
    bool named = false;
    for (std::size_t i = complaint.end; i < c.w.size(); ++i) {
        named = named || token(c.w[i]).has_value();
        if (named && oneOf(c.w[i], {"is", "are", "was", "were", "looks", "sounds", "seems", "feels", "gets", "goes",
                                    "turns", "becomes"}))
            return true;
    }
    return false;
}

// A removal read from a shot found wanting alone ("I don't like the photo", "the beach is no
// good"), with no verb that takes it out: what the request asks of the shot next may be the
// mending it wants instead.
bool onlyComplains(const Ask& a) {
    const bool songOut = a.what == Ask::What::music && a.music && a.music->op == MusicAsk::Op::remove;
    const Clause said(QString::fromStdString(a.words));
    // The song said to end too early plays on, unless the request says what to do with it.
    if (a.what == Ask::What::music && a.music && a.music->op == MusicAsk::Op::add && songEndsTooEarly(said))
        return true;
    if (a.what != Ask::What::remove && !songOut) return false;
    return has(said, {"don't like", "dont like", "do not like", "hate", "no good", "not good", "bad"}, true) &&
           !has(said, {"remove", "delete", "take out", "take it out", "take them out", "take", "get rid of", "cut",
                       "drop", "lose", "ditch", "kill", "skip", "leave out", "exclude", "scrap", "trash", "erase",
                       "throw out", "bin", "without"},
                true);
}

// Whether `a` is asked of shots, some of them among `shots` (library items or clips).
bool askedOfAny(const Ask& a, const std::vector<Uuid>& shots) {
    if (a.target.except || (a.target.kind != AskTarget::Kind::files && a.target.kind != AskTarget::Kind::clips))
        return false;
    return std::any_of(shots.begin(), shots.end(), [&](const Uuid& id) {
        return std::find(a.target.files.begin(), a.target.files.end(), id) != a.target.files.end() ||
               std::find(a.target.clips.begin(), a.target.clips.end(), id) != a.target.clips.end();
    });
}

// Whether an ask of this kind changes how the picture looks: a look, the light, the colours'
// strength, the contrast or their warmth.
bool changesThePicture(Ask::What w) {
    using W = Ask::What;
    return w == W::look || w == W::exposure || w == W::saturation || w == W::contrast || w == W::warmth;
}

// The library items and clips `o` names, pictures first.
std::vector<Uuid> shotsNamed(const Objects& o) {
    std::vector<Uuid> shots = o.pictures;
    shots.insert(shots.end(), o.clips.begin(), o.clips.end());
    return shots;
}

// Whether `a` and `b` are both asked of the music, of one song where both name theirs.
bool ofTheSameMusic(const Ask& a, const Ask& b) {
    if (!a.music || !b.music || a.target.kind != AskTarget::Kind::music || b.target.kind != AskTarget::Kind::music)
        return false;
    if (a.target.files.empty() || b.target.files.empty()) return true;
    return std::any_of(a.target.files.begin(), a.target.files.end(), [&](const Uuid& id) {
        return std::find(b.target.files.begin(), b.target.files.end(), id) != b.target.files.end();
    });
}

// Whether the words from `from` on take a thing named by a word of a picture's name out of a
// shot or out of a part of the picture ("the girl from the last shot", "the ropes out of the
// basket shot", "the pilot out of the background"), rather than a shot out of the edit ("the
// girl clip from the edit", "the poster from the start", "@girl from the last shot").
bool inPicture(const Clause& c, const Reading& r, std::size_t from) {
    std::optional<std::size_t> source;
    for (std::size_t i = from; i < c.w.size() && !source; ++i) {
        if (oneOf(c.w[i], {"from", "off"}))
            source = i + 1;
        else if (c.w[i] == "out" && i + 1 < c.w.size() && c.w[i + 1] == "of")
            source = i + 2;
    }
    if (!source) return false;
    // What is taken: a picture named in plain words, with no word saying it is the shot itself.
    bool name = false;
    for (std::size_t i = from; i + 1 < *source; ++i) {
        const auto t = token(c.w[i]);
        if (t && t->kind == Token::Kind::file) {
            const auto a = r.context.project.asset(r.files[t->index]);
            if (!a || a->kind == MediaKind::audio) return false;
            name = true;
        } else if (t || decimal(c.w[i]) || numberAt(c.w, i) ||
                   oneOf(c.w[i], {"clip", "clips", "shot", "shots", "footage", "video", "videos", "scene", "scenes",
                                  "take", "takes", "photo", "photos", "picture", "pictures", "image", "images", "part",
                                  "parts", "bit", "bits", "section", "all", "everything", "it", "them", "sound",
                                  "audio", "music", "song", "title", "titles", "caption", "captions", "first", "last"}))
            return false;
    }
    if (!name) return false;
    // Where from: a shot or a part of the picture; never the edit, nor a stretch of it.
    bool shot = false;
    for (std::size_t i = *source; i < c.w.size(); ++i) {
        if (oneOf(c.w[i], {"edit", "timeline", "sequence", "video", "film", "movie", "project", "cut", "reel",
                           "montage", "start", "beginning", "end", "ending", "middle", "intro", "outro", "half",
                           "seconds", "minute", "minutes", "music", "song", "sound", "audio", "list", "lineup"}))
            return false;
        const auto t = token(c.w[i]);
        if ((t && t->kind != Token::Kind::text) ||
            oneOf(c.w[i], {"shot", "shots", "clip", "clips", "photo", "photos", "picture", "image", "frame",
                           "background", "foreground", "scene", "footage", "corner", "sky", "poster"}))
            shot = true;
    }
    return shot;
}

// "…but keep the rest as is", "leave everything else alone", "the others stay at normal speed",
// "don't touch anything else", "nothing else should change": the shots the request does not
// name are to stay as they are. Said beside a change, it only says the change is of what was
// named; it takes no shot out, keeps none alone and sets nothing of the others. Only a clause
// made of such words and no name of its own is one ("keep the beach as is" names a shot, and
// "keep the rest at 3 seconds" says how long).
bool othersStayAsTheyAre(const Clause& c) {
    // Phrases match plurals too: "the other clip" is "the other clips" as well.
    static const std::initializer_list<std::string_view> others{
        "the rest", "all the rest", "the rest of it", "the rest of them", "the rest of the clip",
        "the rest of the shot", "the rest of the video", "the rest of the edit", "the rest of the film",
        "the rest of the footage", "the rest of the timeline", "the rest of the project", "the rest of the scene",
        "all the rest of the clip", "all the rest of the shot", "the others", "all the others", "the other clip",
        "the other shot", "the other one", "the other scene", "the other part", "all the other clip",
        "all the other shot", "all the other one", "every other clip", "every other shot", "every other one",
        "all other clip", "all other shot", "everything else", "anything else", "all else", "nothing else",
        "the remaining clip", "the remaining shot", "the remaining one"};
    // "The rest of the shot": the rest of one picture, which says a part of it is meant.
    for (std::size_t i = 0; i + 3 < c.w.size(); ++i)
        if (c.w[i] == "rest" && c.w[i + 1] == "of" && oneOf(c.w[i + 2], {"the", "that", "this", "its"}) &&
            oneOf(c.w[i + 3], {"shot", "clip", "picture", "frame", "image", "photo", "scene"}))
            return false;
    std::size_t from = 0;
    while (from < c.w.size() && c.usedAt(from)) ++from;
    const auto rest = find(c, others, from, true);
    if (!rest) return false;
    static const std::initializer_list<std::string_view> stay{
        "keep", "keeping", "leave", "leaving", "stay", "stays", "staying", "remain", "remains", "alone", "unchanged",
        "untouched", "intact", "same", "as is", "as they are", "as it is", "how they are", "how it is",
        "the way they are", "the way it is", "where they are", "at normal speed", "at their normal speed",
        "at regular speed", "at the normal speed", "at their usual speed", "at full speed", "in colour", "in color",
        "in their colour", "in their colours", "normal", "original", "as they were", "as it was"};
    // "Don't touch the others", "without changing anything else", "nothing else should change".
    static const std::initializer_list<std::string_view> change{
        "touch", "touching", "change", "changing", "changed", "changes", "alter", "altering", "altered", "affect",
        "affecting", "affected", "modify", "modifying", "modified", "edit", "editing", "edited", "adjust",
        "adjusting", "adjusted", "mess with", "messing with", "do anything to", "do anything with", "mess",
        "messing", "tweak", "tweaking"};
    bool stays = false, changed = false;
    for (std::size_t i = 0; i < c.w.size();) {
        if (i >= rest->begin && i < rest->end) {
            i = rest->end;
            continue;
        }
        if (c.usedAt(i)) {
            ++i;
            continue;
        }
        if (token(c.w[i])) return false;
        if (const auto h = find(c, stay, i, true); h && h->begin == i) {
            stays = true;
            i = h->end;
            continue;
        }
        if (const auto h = find(c, change, i, true); h && h->begin == i) {
            changed = true;
            i = h->end;
            continue;
        }
        if (!oneOf(c.w[i], {"but", "and", "qfandqf", "so", "just", "please", "the", "as", "is", "are", "it", "they",
                            "them", "should", "can", "must", "will", "would", "need", "needs", "to", "be", "please",
                            "exactly", "now", "currently", "at", "of", "their", "its", "don't", "dont", "do", "not",
                            "never", "without", "no", "else", "everything", "all", "that", "this", "way", "really",
                            "otherwise", "though", "thanks", "thank", "you", "let", "lets", "let's", "i", "want",
                            "like", "else's"}))
            return false;
        ++i;
    }
    const bool nothing = c.w[rest->begin] == "nothing";
    const bool turned = changed && std::any_of(c.w.begin() + std::ptrdiff_t(from), c.w.end(), [](const std::string& w) {
                            return oneOf(w, {"don't", "dont", "not", "never", "without", "no"});
                        });
    // "Keep the others at normal speed", "the rest stays as it is", "don't touch the others", "nothing else
    // should change", "nothing else": a change said only turned around ("change the rest" is one asked).
    if (changed) return turned || nothing;
    return stays || nothing;
}

// Where a clause tells a moment by what is said in it ("where he says…", "when she talks
// about…", "the line about the queen"): the word it starts at.
std::optional<std::size_t> spokenMoment(const Clause& c) {
    static const std::initializer_list<std::string_view> speaking{
        "says", "said", "say", "saying", "talks", "talk", "talking", "mentions", "mentioned", "explains",
        "explaining", "tells", "telling", "asks", "asking", "speaks", "speaking", "describes", "describing"};
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (oneOf(c.w[i], {"where", "when", "while"})) {
            for (std::size_t k = i + 1; k < std::min(c.w.size(), i + 6); ++k)
                if (oneOf(c.w[k], speaking)) return i;
        }
        // "The line about the queen", "the sentence where…", "the bit about honey".
        if (oneOf(c.w[i], {"line", "sentence", "sentences", "quote", "bit", "part"}) && i + 1 < c.w.size() &&
            c.w[i + 1] == "about")
            return i;
    }
    return std::nullopt;
}

bool removeOrKeep(Clause& c, Reading& r, const Objects& o, const std::string& verb) {
    // "...but keep the city in colour": the look before leaves the city out.
    if (!o.pictures.empty() || !o.clips.empty())
        if (const auto keep = find(c, {"keep", "leave"}))
            if (const auto asIs = find(c, {"in colo*", "as is", "as it is", "as they are", "unchanged", "the same",
                                           "normal", "untouched", "original", "alone", "out of it"},
                                       keep->end)) {
                const auto look = std::find_if(r.out.asks.rbegin(), r.out.asks.rend(), [](const Ask& a) {
                    return (a.what == Ask::What::look || a.what == Ask::What::speed) &&
                           a.target.kind == AskTarget::Kind::edit;
                });
                if (look != r.out.asks.rend()) {
                    look->target = pictureTarget(o, r);
                    look->target.except = true;
                    c.use(0, c.w.size());
                    return true;
                }
            }
    // "Turn the sound down but keep the picture": a change of the sound keeps the picture as it is.
    if (!o.picture() && r.out.first(Ask::What::gain))
        if (const auto h = find(c, {"keep the picture", "keep the video", "keep the image", "keep the footage",
                                    "keep the visuals", "leave the picture", "leave the video"})) {
            c.use(0, c.w.size());
            return true;
        }
    // "Keep only the range and remove the rest": the rest is what keeping takes out.
    if (!o.picture() && r.out.first(Ask::What::keep))
        if (const auto rest = find(c, {"remove the rest", "delete the rest", "cut the rest", "lose the rest",
                                       "drop the rest", "take out the rest", "remove everything else",
                                       "delete everything else", "cut everything else", "get rid of the rest",
                                       "get rid of everything else"})) {
            c.use(rest->begin, rest->end);
            return true;
        }
    if (!o.picture() || o.playhead) return false;
    // "Music over the photo only", "add music only during the beach": where a song goes,
    // not what the edit keeps.
    if (musicSpan(c, r, o)) return false;
    auto out = find(c, {"remove", "delete", "take out", "take it out", "take them out", "get rid of", "cut out",
                              "cut it", "cut them", "drop", "lose", "ditch", "kill", "skip", "leave out", "exclude",
                              "don't like", "dont like", "hate", "no good", "not good", "bad", "without",
                              "no more", "minus", "don't use", "dont use", "take away", "throw out", "scrap",
                              "cut", "trash", "erase", "gone"});
    // "The beach looks bad, fix it": how a shot looks or sounds is said so it is mended; only
    // the shot itself said to be bad or no good is taken out.
    if (out && oneOf(c.w[out->begin], {"bad", "no", "not"}) && out->begin > 0 &&
        oneOf(c.w[out->begin - 1], {"looks", "look", "sounds", "sound", "seems", "feels", "looking", "sounding"}))
        out.reset();
    // "I don't like the beach noise", "the city's sound is bad", "I don't like the first 2
    // seconds of the beach": something of the shot, or a part of it, found wanting, which
    // taking the whole shot out doesn't mend.
    if (out && complaintWord(c.w[out->begin]) && complaintOfItsThings(c, *out)) out.reset();
    // "Trim the last 3 seconds", "chop off the first 2": a stretch trimmed is taken out.
    if (!out && o.range && o.span) out = find(c, {"trim", "trim off", "chop", "chop off", "shave off", "snip", "snip off"});
    // "Remove the background noise from the talk": what is taken out of the clip is no
    // clip or file of the project, but a sound in it that nothing here can take out. The
    // clip stays, and the words are named back.
    if (out && !negated(c.w, out->begin))
        if (const auto from = find(c, {"from", "out of", "on", "in", "off", "under", "behind"}, out->end);
            from && from->begin > out->end) {
            static const std::initializer_list<std::string_view> little{
                "the", "a", "an", "some", "any", "all", "my", "its", "this", "that", "these", "those", "of"};
            static const std::initializer_list<std::string_view> theClip{
                "it", "them", "everything", "clip", "clips", "shot", "shots", "footage", "part", "parts", "bit",
                "bits", "rest", "video", "picture", "pictures", "photo", "photos", "image", "images", "scene",
                "scenes", "take", "takes", "one", "ones", "second", "seconds", "sec", "secs", "minute", "minutes",
                "start", "end", "beginning", "middle", "first", "last", "half", "selection", "selected", "range", "section",
                "stretch", "piece", "pieces", "frame", "frames", "moment", "moments", "stuff"};
            bool thing = false, clipped = false;
            // "The traffic noise on the city": a name before a word for a sound is what that
            // sound is like, not a clip.
            static const std::initializer_list<std::string_view> aSound{
                "noise", "noises", "sound", "sounds", "hum", "hiss", "buzz", "rumble", "roar", "din"};
            for (std::size_t i = out->end; i < from->begin; ++i) {
                if (token(c.w[i]) && i + 1 < from->begin && oneOf(c.w[i + 1], aSound)) {
                    thing = true;
                    ++i;
                } else if (token(c.w[i]) && token(c.w[i])->kind == Token::Kind::text) {
                    // Quoted words taken out of a clip are in it, not the clip.
                    thing = true;
                } else if (c.usedAt(i) || token(c.w[i]) || decimal(c.w[i]) || numberAt(c.w, i) || oneOf(c.w[i], theClip))
                    clipped = true;
                else if (!oneOf(c.w[i], little))
                    thing = true;
            }
            if (thing && !clipped) {
                r.out.unread.push_back(r.typed(c));
                c.use(0, c.w.size());
                return true;
            }
        }
    // "Take the city out", "cut the photo out": the verb, what it takes, then its particle.
    std::optional<Hit> apart;
    if (!out)
        for (std::size_t i = 0; i < c.w.size() && !apart; ++i) {
            if (c.usedAt(i) || !oneOf(c.w[i], {"take", "cut", "get", "pull", "chop", "throw", "leave"})) continue;
            bool named = false;
            for (std::size_t k = i + 1; k < std::min(c.w.size(), i + 7); ++k) {
                // "Take the last shot out": a shot told by its place is named too.
                named = named || (token(c.w[k]) && token(c.w[k])->kind != Token::Kind::text) ||
                        (!o.clips.empty() && oneOf(c.w[k], {"clip", "clips", "shot", "shots", "one", "scene"}));
                if (named && !c.usedAt(k) && c.w[k] == "out") {
                    apart = Hit{i, i + 1};
                    c.use(k, k + 1);
                    break;
                }
            }
        }
    if (apart) out = apart;
    // "Remove the girl from the last shot", "erase the ropes from the basket shot", "take the
    // pilot out of the background": a thing named by a word of a file's name and taken out of a
    // shot, or out of a part of the picture, is something the picture shows, not the shot. No
    // shot goes: the words are named back whole.
    if (out && !negated(c.w, out->begin) && inPicture(c, r, out->end)) {
        r.out.unread.push_back(r.typed(c));
        c.use(0, c.w.size());
        r.previousUnread = true;
        return true;
    }
    auto keep = find(c, {"only", "just", "keep only", "keep just", "nothing but", "nothing else", "solely",
                         "exclusively", "keep", "use only", "only use"});
    // "Keep it quiet", "keep them in colour": how a thing is to stay, which keeps no clip over another.
    if (keep && keepItAs(c) == keep->begin) keep.reset();
    // "I just want the first 12 seconds", "just the first half minute": a "just" the politeness
    // took still keeps a stretch of the edit that stands right after it.
    if (!keep && o.span)
        if (const auto just = find(c, {"just", "only"}, 0, true)) keep = just;
    // "The first 20 seconds is all I want", "all I need is the first half minute": a stretch of
    // the edit said to be all that is wanted is kept alone.
    if (!keep && o.span)
        if (const auto all = find(c, {"all i want", "all i need", "all we want", "all we need", "all i wanna keep",
                                      "all i want to keep", "all i need to keep", "all i'd like", "all i would like",
                                      "all i really want", "all i really need", "all that i want", "all that i need",
                                      "everything i want", "everything i need"},
                                  0, true)) {
            keep = all;
            c.use(all->begin, all->end);
        }
    // "Make just the sky orange", "only brighten a little": a bare "just" or "only" keeps
    // shots only when the shots stand right after it ("just @beach and @city", "only the
    // first 10 seconds"); before any other word, or beside a verb that changes what it names,
    // it says which or how much, and keeps nothing.
    if (keep && keep->end - keep->begin == 1 && oneOf(c.w[keep->begin], {"only", "just"})) {
        std::size_t k = keep->end;
        // "I only want the first minute", "just need the opening 20 seconds": a stretch of the
        // edit wanted alone is kept; shots wanted so ("only want the beach brighter") are not.
        if (o.span && k < c.w.size() && oneOf(c.w[k], {"want", "need", "wanna"})) ++k;
        if (o.span && k + 1 < c.w.size() && c.w[k] == "give" && c.w[k + 1] == "me") k += 2;
        if (k < c.w.size() && c.w[k] == "keep") ++k;
        while (k < c.w.size() && oneOf(c.w[k], {"the", "this", "that", "these", "those", "my", "our", "a", "an"})) ++k;
        const bool shots = k < c.w.size() &&
                           ((token(c.w[k]) && token(c.w[k])->kind != Token::Kind::text) || c.usedAt(k) ||
                            decimal(c.w[k]) || numberAt(c.w, k) || ordinal(c.w[k]) ||
                            oneOf(c.w[k], {"last", "final", "selected", "selection", "range", "part", "bit", "clip",
                                           "clips", "shot", "shots", "one", "ones", "in", "between", "from"}));
        const bool changing = std::any_of(c.w.begin(), c.w.end(), [](const std::string& w) {
            return oneOf(w, {"turn", "colour", "color", "paint", "tint", "brighten", "darken", "lighten", "warm",
                             "cool", "slow", "speed", "zoom", "mute", "fade", "apply"});
        });
        if (!shots || changing) keep.reset();
    }
    // "It's just hum", "that's only noise": "just" after a word that says how a thing is
    // says what it is, which keeps nothing.
    if (keep && oneOf(c.w[keep->begin], {"only", "just"}) && keep->begin > 0 &&
        (oneOf(c.w[keep->begin - 1], {"is", "it's", "its", "that's", "thats", "are", "was", "were", "they're", "theyre",
                                      "there's", "theres", "sounds", "looks", "seems", "feels", "s"}) ||
         c.w[keep->begin - 1].ends_with("'s")))
        keep.reset();
    // "Keep the talk sound", "keep the city's audio": the clip's sound is to stay as it is,
    // which keeps no clip over another.
    if (keep && c.w[keep->begin] == "keep")
        for (std::size_t i = keep->end; i < std::min(c.w.size(), keep->end + 3); ++i) {
            if (!token(c.w[i]) || token(c.w[i])->kind == Token::Kind::text) continue;
            std::size_t k = i + 1;
            while (k < c.w.size() && oneOf(c.w[k], {"clip", "clip's", "shot", "shot's", "video", "video's", "'s", "own"}))
                ++k;
            if (k < c.w.size() && oneOf(c.w[k], {"sound", "sounds", "audio", "voice", "voices", "noise"})) {
                c.use(keep->begin, k + 1);
                keep.reset();
                return true;
            }
        }
    // "I don't want the photo": politeness took "want", so the words are looked at whole.
    const auto unwantedAsk = !out ? find(c, {"don't want", "dont want", "do not want", "don't need", "dont need",
                                             "do not need"}, 0, true)
                                  : std::nullopt;
    const bool strictOut = has(c, {"remove", "delete", "take out", "get rid of", "cut out"});
    std::optional<Ask::What> what;
    if (keep && !strictOut && (!out || keep->begin < out->begin || c.w[keep->begin] != "keep"))
        what = Ask::What::keep;
    else if (out && !(negated(c.w, out->begin) && !oneOf(c.w[out->begin], {"without", "no"})))
        what = Ask::What::remove;
    else if (oneOf(verb, {"use", "using"}) && !o.pictures.empty() && !r.context.project.clips.size())
        what = Ask::What::keep;
    // "Trim 3 seconds off the start": the stretch at that end goes.
    if (!what && unwantedAsk && !keep) {
        what = Ask::What::remove;
        c.use(unwantedAsk->begin, unwantedAsk->end);
    }
    if (!what && o.edge) {
        what = Ask::What::remove;
        useWord(c, {"trim", "shave", "chop", "knock", "take"});
    }
    if (!what) return false;
    // "Cut out where the beekeeper says the queen lives in the bottom box", "delete the bit when
    // she talks about the smoker": a stretch of a shot told by what is said in it. Local doesn't
    // cut a shot by its words, and the whole shot is not what was meant: it is asked back.
    if (*what == Ask::What::remove && !o.range && !o.span && !o.edge)
        if (const auto moment = spokenMoment(c)) {
            r.out.unread.push_back("\u201c" + r.typed(c, *moment) +
                                   "\u201d is a moment inside a shot, told by what is said there, which Local can't "
                                   "find: which shots should go, or where (in seconds) should it be cut?");
            c.use(0, c.w.size());
            return true;
        }
    // "Take out the duck and the rest", "delete the map and everything else": the shots named
    // and all the others would be every shot, which leaves no edit. Which others are meant is
    // asked back and nothing goes; "…and keep the rest", "the rest can stay" take out only
    // what was named.
    if (*what == Ask::What::remove && !o.except && o.picture() && !o.range && !o.span &&
        !r.out.first(Ask::What::keep))
        if (const auto rest = find(c, {"the rest", "all the rest", "everything else", "all the others",
                                       "the others", "all the other clip", "all the other shot",
                                       "every other clip", "every other shot", "anything else", "all else"},
                                   out ? out->end : 0, true)) {
            const bool stays =
                (rest->begin > 0 && oneOf(c.w[rest->begin - 1], {"keep", "keeping", "leave", "leaving", "spare",
                                                                 "than", "from", "as", "like", "with", "match",
                                                                 "matches", "to", "of", "among", "between"})) ||
                (rest->begin > 1 && oneOf(c.w[rest->begin - 2], {"keep", "keeping", "leave", "leaving"})) ||
                (rest->end < c.w.size() &&
                 oneOf(c.w[rest->end], {"stay", "stays", "can", "could", "should", "is", "are", "as", "alone",
                                        "untouched", "where", "intact", "unchanged", "fine", "ok", "okay",
                                        "remain", "remains", "after", "before"}));
            // "The rest of the towpath": a part of a shot, which part not said.
            std::size_t of = rest->end;
            if (of < c.w.size() && c.w[of] == "of") {
                ++of;
                while (of < c.w.size() && oneOf(c.w[of], {"the", "that", "this", "my", "its"})) ++of;
            }
            const bool part = of > rest->end && of < c.w.size() && token(c.w[of]) &&
                              token(c.w[of])->kind != Token::Kind::text;
            if (!stays) {
                std::string named = o.words.empty() ? r.typed(c, out ? out->end : 0, rest->begin) : o.words;
                while (!named.empty() && (named.back() == ' ' || named.back() == ',')) named.pop_back();
                r.out.unread.push_back(
                    part ? "How much of " + r.typed(c, of, of + 1) + " is \u201c" + r.typed(c, rest->begin, of + 1) +
                               "\u201d: the last few seconds, or from where?"
                         : "Taking out " + named + " and \u201c" + r.typed(c, rest->begin, rest->end) +
                               "\u201d too would leave no shot at all: which others should go?");
                c.use(0, c.w.size());
                r.previousUnread = true;
                return true;
            }
        }
    // "Make it shorter but keep the interview", "the garden is nice, keep it": a shot kept,
    // with no word that it alone stays, is to stay in the edit, which takes no other out.
    if (*what == Ask::What::keep && keep && keep->end - keep->begin == 1 && c.w[keep->begin] == "keep" && !o.range &&
        !o.except && !o.selection &&
        !has(c, {"only", "just", "alone", "solely", "nothing else", "nothing but", "the rest", "everything else",
                 "the others", "no other*"}, true)) {
        // After a change of the whole edit ("make it black and white but keep the city"), the
        // shot kept is kept as it is: the change leaves it out.
        using W = Ask::What;
        const auto change = std::find_if(r.out.asks.rbegin(), r.out.asks.rend(), [](const Ask& a) {
            return std::set<W>{W::look, W::speed, W::exposure, W::saturation, W::warmth, W::gain, W::reverse, W::zoom}
                       .contains(a.what) &&
                   a.target.kind == AskTarget::Kind::edit && a.value != "voices";
        });
        if (change != r.out.asks.rend()) {
            const std::string value = change->value;
            change->target = pictureTarget(o, r);
            change->target.except = true;
            if (value == "every") change->value.clear();
        }
        // "I don't like the photo but keep it": found wanting, it still stays.
        const std::vector<Uuid> kept = shotsNamed(o);
        r.staying.insert(r.staying.end(), kept.begin(), kept.end());
        c.use(0, c.w.size());
        r.previous = o;
        return true;
    }
    // "Shorten the talk but keep the rest at their length": the rest kept, said after the shots
    // the clause before named, keeps those others as they are; it never takes the shots named
    // out. Only "keep everything but the beach", naming what is left out, is a removal of it.
    if (*what == Ask::What::keep && o.except &&
        std::none_of(c.w.begin(), c.w.end(), [](const std::string& w) { return token(w).has_value(); })) {
        c.use(0, c.w.size());
        return true;
    }
    if (o.except) what = *what == Ask::What::keep ? Ask::What::remove : Ask::What::keep;
    // "Keep @city" on a range or the files: keep it; "only @city" with a look is a look on it.
    if (*what == Ask::What::keep && keep && c.w[keep->begin] != "keep" && o.range == false) {
        if (has(c, {"black", "white", "warm*", "look", "colour", "color", "speed", "slow", "fast", "mono", "grade"}, true))
            return false;
        // "Make only the bowl blue", "turn just the sky pink": "only" says what the change is
        // of, never that the rest goes.
        if (oneOf(verb, {"make", "turn", "paint", "colour", "color", "tint", "recolour", "recolor", "change", "dye"}))
            return false;
        // Any other look the words left name: "only" says which shots wear it.
        if (const RecipeOut rest = RequestReader::read(c.left()); rest.look != "unchanged") return false;
    }
    Ask a = make(*what, c, r);
    a.target = pictureTarget(o, r);
    a.target.except = false;
    if (o.except && a.target.kind != AskTarget::Kind::files) return false;
    useHit(c, *what == Ask::What::keep ? keep : out);
    useHit(c, out);
    useHit(c, keep);
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (token(c.w[i])) c.use(i, i + 1);
    useAll(c, {"everything but", "everything except", "except", "all but", "apart from", "other than", "besides",
               "and close the gap", "close the gap", "the rest", "everything else", "from the edit",
               "from the video", "from the timeline", "of the edit", "of the video"});
    useWord(c, {"use", "using", "and", "clip", "clips", "shot", "shots", "footage", "part", "bit", "take", "the"});
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- the shots beside a shot ------------------------------------------------------------------

// "Delete everything after the crowd", "remove all the shots before the instructor", "cut
// everything between the bag and the cave", "cut from the bag straight to the crowd", "skip from
// the intro to the cheering", "delete the shot after the instructor", "the two clips before the
// photo", "the beach and everything after it", "everything from the city on": a stretch said by
// the edge of a shot is the shots on that side of it, or between two, never the shots named
// (unless said with them: "the beach and everything after it", "from the city on"). Taken out,
// they are the ones that go, and the note names them; with another change asked of them ("make
// everything after the city black and white") the change is theirs. Nothing there is said and
// changes nothing; a shot the words name none of is asked back.
struct Beside {
    std::vector<Uuid> clips;  // the picture clips meant, in timeline order
    std::string words;        // how the note names them: "the shots after crowd-cheer"
    std::optional<std::string> question;  // asked back instead, nothing changing
    bool endsEdit = false;  // said as where the edit ends or starts: those shots go
};

namespace {

// The picture clips of the edit in timeline order, and the places in it of the shots `o` names.
std::vector<std::size_t> placesOf(const Objects& o, const std::vector<Clip>& shots) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const bool named =
            std::find(o.clips.begin(), o.clips.end(), shots[i].id) != o.clips.end() ||
            (shots[i].assetID && std::find(o.pictures.begin(), o.pictures.end(), *shots[i].assetID) != o.pictures.end());
        if (named) out.push_back(i);
    }
    return out;
}

// The objects the words [from, to) of a clause name, read as a clause of their own.
Objects objectsIn(const Clause& c, const Reading& r, std::size_t from, std::size_t to) {
    if (from >= to) return {};
    return objectsOf(Clause(QString::fromStdString(c.words(from, to))), r);
}

std::string shotNames(const std::vector<Clip>& shots, const std::vector<std::size_t>& at, const Project& p) {
    std::vector<std::string> names;
    for (std::size_t i : at) {
        const std::string n = request_text::baseName(QString::fromStdString(p.name(shots[i]))).toStdString();
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
}

}  // namespace

// Words [from, to) that say an edge of the whole edit with one of `verbs` and nothing else:
// "end the video", "the edit should finish", "make it stop", "have the video begin".
bool edgeOfEdit(const Clause& c, std::size_t from, std::size_t to, std::initializer_list<std::string_view> verbs) {
    bool verb = false, edit = false;
    for (std::size_t b = from; b < to; ++b) {
        if (oneOf(c.w[b], verbs)) verb = true;
        else if (oneOf(c.w[b], {"video", "edit", "film", "movie", "it", "everything"})) edit = true;
        else if (!oneOf(c.w[b], {"the", "whole", "make", "have", "let", "should", "can", "could", "you", "please",
                                 "pls", "just", "i", "want", "to", "my", "this", "entire"}))
            return false;
    }
    return verb && edit;
}

// The verbs that put a shot somewhere, and the words of a place said by another shot.
const std::initializer_list<std::string_view> kPlacingVerbs{"move", "put", "place", "shift", "drag", "bring",
                                                             "swap", "switch"};
const std::initializer_list<std::string_view> kPlaceBesideShot{"before", "after", "in front of", "behind",
                                                                "ahead of", "between", "in between", "next to",
                                                                "beside", "following", "right before",
                                                                "right after", "just before", "just after"};

bool placeBesideShotAt(const Clause& c, std::size_t i) {
    return std::any_of(kPlaceBesideShot.begin(), kPlaceBesideShot.end(),
                       [&](std::string_view p) { return at(c, i, p).has_value(); });
}

std::optional<Beside> besideAShot(const Clause& c, const Reading& r, std::size_t& usedFrom) {
    const Project& p = r.context.project;
    const std::vector<Clip> shots = orderedClips(p);
    if (shots.empty()) return std::nullopt;
    // "Everything after 0:12", "before the playhead", "the selected clips": a time or a place
    // pointed at, read as that stretch.
    if (const Objects whole = objectsOf(c, r);
        whole.span || whole.range || whole.playhead || whole.selection || whole.marker || whole.clipSpan)
        return std::nullopt;
    // How many shots the words say: every one on that side, or a count ("the shot after", "the
    // next two clips before").
    struct Quantity {
        Hit hit;
        std::optional<int> count;  // none: every one there
    };
    std::optional<Quantity> q;
    static const std::initializer_list<std::string_view> every{
        "everything", "all", "anything", "whatever", "the rest", "all the rest", "all of it", "the whole rest",
        "every shot", "every clip", "every scene", "each shot", "each clip", "all the shots", "all the clips",
        "all the scenes", "all shots", "all clips", "the shots", "the clips", "the scenes", "any shots", "any clips",
        "the stuff", "all the stuff", "the footage", "all the footage", "the bits", "all the bits", "the parts",
        "all the parts", "all the other shots", "all the other clips", "the other shots", "the other clips"};
    static const std::initializer_list<std::string_view> one{
        "the shot", "the clip", "the scene", "the one", "the next shot", "the next clip", "the next one",
        "the next scene", "the previous shot", "the previous clip", "the previous one", "that shot", "that clip",
        "the bit", "the part", "the photo", "the picture", "the video", "the image"};
    // The words of where, each with its side: after, before, or between two shots.
    enum class Side { after, before, between };
    static const std::initializer_list<std::pair<std::string_view, Side>> sides{
        {"after", Side::after},         {"following", Side::after},   {"past", Side::after},
        {"beyond", Side::after},        {"later than", Side::after},  {"before", Side::before},
        {"preceding", Side::before},    {"prior to", Side::before},   {"up to", Side::before},
        {"up until", Side::before},     {"until", Side::before},      {"till", Side::before},
        {"leading up to", Side::before}, {"ahead of", Side::before},  {"between", Side::between},
        {"in between", Side::between}};
    std::optional<Hit> sideHit;
    Side side = Side::after;
    bool endsEdit = false;
    // "Start the video at the beach", "make the edit begin from the city": the shot could be
    // moved to the front or the shots before it taken out; asked back, nothing changing.
    for (std::size_t i = 1; i + 1 < c.w.size() && !r.previousMusic && !has(c, {"it"}, true); ++i) {
        if (!oneOf(c.w[i], {"at", "from", "on"}) || c.usedAt(i) ||
            !edgeOfEdit(c, 0, i, {"start", "starts", "begin", "begins", "open", "opens"}))
            continue;
        const Objects o = objectsIn(c, r, i + 1, c.w.size());
        const std::vector<std::size_t> at = placesOf(o, shots);
        if (o.span || o.range || o.playhead || !o.songs.empty() || at.empty()) break;
        const std::string name = shotNames(shots, at, p);
        Beside asked;
        asked.endsEdit = true;
        asked.question = "Should the video start with " + name + " moved to the front (\u201cmove the " + name +
                         " to the start\u201d) or without the shots before " + name +
                         " (\u201cdelete everything before the " + name + "\u201d)?";
        return asked;
    }
    for (std::size_t i = 0; i < c.w.size() && !sideHit; ++i) {
        if (c.usedAt(i)) continue;
        for (const auto& [words, s] : sides)
            if (const auto h = at(c, i, words); h && (!sideHit || h->end > sideHit->end)) {
                sideHit = h;
                side = s;
            }
        if (!sideHit) continue;
        // What stands before it, past the words that only join ("that comes", "which are", "right").
        std::size_t k = sideHit->begin;
        while (k > 0 && oneOf(c.w[k - 1], {"that", "which", "comes", "come", "coming", "are", "is", "that's", "thats",
                                           "plays", "play", "playing", "right", "just", "straight", "directly",
                                           "immediately", "shown", "go", "goes", "else"}))
            --k;
        // "End the video after the city", "the edit should finish after the beach": where the
        // edit is to end, said after a shot, is every shot after it taken out ("the video" there
        // being the edit, never one shot).
        if (!q && side == Side::after && edgeOfEdit(c, 0, k, {"end", "ends", "finish", "finishes", "stop", "stops"})) {
            q = Quantity{Hit{0, k}, std::nullopt};
            endsEdit = true;
        }
        // "The two shots after", "the next 2 clips before", "the 3 clips".
        for (std::size_t b = 0; b < k && !q; ++b) {
            if (const auto h = at(c, b, "the next #"); h && h->end + 1 == k) q = Quantity{{b, k}, int(numberAt(c.w, b + 2)->value)};
            else if (const auto n = numberAt(c.w, b + 1);
                     n && b + 1 < k && c.w[b] == "the" && n->end + 1 == k &&
                     oneOf(c.w[n->end], {"shot", "shots", "clip", "clips", "scene", "scenes", "ones"}))
                q = Quantity{{b, k}, int(n->value)};
            else if (const auto n = numberAt(c.w, b + 2);
                     n && c.w[b] == "the" && oneOf(c.w[b + 1], {"next", "previous", "last"}) && n->end + 1 == k &&
                     oneOf(c.w[n->end], {"shot", "shots", "clip", "clips", "scene", "scenes", "ones"}))
                q = Quantity{{b, k}, int(n->value)};
        }
        for (std::size_t b = 0; b < k && !q; ++b) {
            if (const auto h = find(c, every, b, true); h && h->begin == b && h->end == k) q = Quantity{*h, std::nullopt};
            else if (const auto h1 = find(c, one, b, true); h1 && h1->begin == b && h1->end == k) q = Quantity{*h1, 1};
        }
        if (!q && side != Side::between) sideHit.reset();
    }
    // "Delete everything from the city on", "remove all of it from the city to the end", "cut
    // everything from the bag to the cave": the shots named go too, and those after them up to
    // the end, or up to the second shot named.
    std::optional<Hit> onward, through;
    if (!sideHit)
        for (std::size_t b = 0; b + 1 < c.w.size() && !onward && !through; ++b) {
            const auto h = find(c, every, b, true);
            if (!h || h->begin != b || h->end >= c.w.size() || c.w[h->end] != "from") continue;
            for (std::size_t j = h->end + 2; j < c.w.size(); ++j) {
                if (oneOf(c.w[j], {"on", "onwards", "onward"}) ||
                    (at(c, j, "to the end", true) || at(c, j, "until the end", true) || at(c, j, "till the end", true))) {
                    onward = Hit{h->end, j};
                    q = Quantity{*h, std::nullopt};
                    break;
                }
                if (c.w[j] == "to" || c.w[j] == "through" || c.w[j] == "until" || c.w[j] == "till") {
                    through = Hit{h->end, j};
                    q = Quantity{*h, std::nullopt};
                    break;
                }
            }
        }
    // "Cut from the bag straight to the crowd", "skip from the intro to the cheering", "jump
    // straight from X to Y": the shots between them go, both staying.
    std::optional<Hit> from, to;
    if (!sideHit)
        for (std::size_t i = 0; i + 1 < c.w.size() && !from; ++i) {
            if (c.w[i] != "from" || c.usedAt(i)) continue;
            std::size_t v = i;
            while (v > 0 && oneOf(c.w[v - 1], {"straight", "directly", "right", "just"})) --v;
            if (v == 0 || !oneOf(c.w[v - 1], {"cut", "skip", "jump", "go", "goes", "get", "move on", "transition"}))
                continue;
            for (std::size_t j = i + 2; j < c.w.size(); ++j)
                if (c.w[j] == "to" && !c.usedAt(j)) {
                    from = Hit{i, i + 1};
                    to = Hit{j, j + 1};
                    break;
                }
        }
    if (!sideHit && !from && !onward && !through) return std::nullopt;
    // What else the clause is about: a song or a title beside a shot is no shot.
    if (has(c, {"music", "song", "songs", "soundtrack", "tune", "title", "titles", "text", "caption", "captions",
                "transition", "transitions", "fade", "gap", "gaps", "pause", "pauses", "silence", "black"}, true))
        return std::nullopt;
    Beside out;
    out.endsEdit = endsEdit;
    std::vector<std::size_t> first, second;
    std::string firstWords, secondWords;
    bool withThem = false;
    const auto named = [&](const Objects& o, std::vector<std::size_t>& at, std::string& words) {
        if (!o.songs.empty() || o.span || o.range || o.playhead || o.selection) return false;
        at = placesOf(o, shots);
        words = shotNames(shots, at, p);
        return !at.empty();
    };
    const auto unnamed = [&](std::size_t b, std::size_t e) {
        std::string said = r.typed(c, b, e);
        while (!said.empty() && (said.back() == ' ' || said.back() == ',')) said.pop_back();
        out.question = "Which shot is \u201c" + said + "\u201d? No shot's name says so, so nothing was taken out.";
        return out;
    };
    if (onward || through) {
        if (!named(objectsIn(c, r, onward ? onward->begin + 1 : through->begin + 1, onward ? onward->end : through->end),
                   first, firstWords))
            return std::nullopt;
        withThem = true;
        side = Side::after;
        usedFrom = q->hit.begin;
        if (through) {
            std::size_t e = through->end + 1;
            if (!named(objectsIn(c, r, e, c.w.size()), second, secondWords)) return std::nullopt;
            const std::size_t lo = *std::min_element(first.begin(), first.end());
            const std::size_t hi2 = *std::max_element(second.begin(), second.end());
            if (hi2 < lo) {
                out.question = secondWords + " comes before " + firstWords + ": which shots should go?";
                return out;
            }
            for (std::size_t i = lo; i <= hi2; ++i) out.clips.push_back(shots[i].id);
            out.words = "the shots from " + firstWords + " to " + secondWords;
            return out;
        }
    } else if (from) {
        if (!named(objectsIn(c, r, from->end, to->begin), first, firstWords)) return std::nullopt;
        if (!named(objectsIn(c, r, to->end, c.w.size()), second, secondWords)) return std::nullopt;
        side = Side::between;
        usedFrom = from->begin;
    } else if (side == Side::between) {
        const Objects o = objectsIn(c, r, sideHit->end, c.w.size());
        if (o.named.size() < 2) return std::nullopt;
        Objects a, b;
        a.pictures = {o.named[0]};
        b.pictures = {o.named[1]};
        for (const Uuid& id : o.clips) {
            if (a.pictures.front() == id) a.clips = {id};
            if (b.pictures.front() == id) b.clips = {id};
        }
        if (!named(a, first, firstWords) || !named(b, second, secondWords)) return std::nullopt;
        usedFrom = q ? q->hit.begin : sideHit->begin;
    } else {
        std::size_t e = sideHit->end;
        // "…and everything after it": the shots named before, and those on that side of them.
        if (e < c.w.size() && oneOf(c.w[e], {"it", "that", "them", "this", "those", "these"})) {
            const Objects before = objectsIn(c, r, 0, q->hit.begin);
            // "Remove the city, and everything after it": the clause before named the shots, and
            // did to them what it asked.
            if (before.named.empty() && q->hit.begin == 0 && r.previous.picture()) {
                if (!named(r.previous, first, firstWords)) return std::nullopt;
            } else {
                if (!named(before, first, firstWords)) return std::nullopt;
                withThem = true;
            }
            usedFrom = 0;
        } else {
            // "Up to and including the city": the shot named goes too.
            if (const auto h = at(c, e, "including", true); h) {
                withThem = true;
                e = h->end;
            }
            // "Move the shot after the beach before the forest": the neighbour's name ends where
            // the place the shot goes to begins, never one run of names with it.
            std::size_t end = c.w.size();
            if (has(c, kPlacingVerbs, true))
                for (std::size_t j = e + 1; j < c.w.size() && end == c.w.size(); ++j)
                    if (placeBesideShotAt(c, j)) end = j;
            const Objects o = objectsIn(c, r, e, end);
            if (o.span || o.range || o.playhead) return std::nullopt;
            if (!named(o, first, firstWords)) {
                // "End the video right after his last word": no shot's edge, read elsewhere.
                if (endsEdit) return std::nullopt;
                // "Delete everything after the dogs" with no dog in any shot's name.
                if (o.named.empty() && !o.music && e < c.w.size() && !numberAt(c.w, e) && !decimal(c.w[e]))
                    return unnamed(e, c.w.size());
                return std::nullopt;
            }
            usedFrom = q->hit.begin;
        }
        // "After the kid says hello", "before she starts talking": a moment inside the shot, which
        // Local can't find by what happens there; it asks which shots are meant.
        for (std::size_t i = e; i < c.w.size(); ++i)
            if (oneOf(c.w[i], {"says", "said", "talks", "speaks", "starts", "stops", "finishes", "ends", "begins",
                               "laughs", "waves", "jumps", "falls", "is", "gets", "reaches", "goes", "does"})) {
                out.question = "\u201c" + r.typed(c, sideHit->begin) + "\u201d is a moment inside " + firstWords +
                               ", which Local can't find by what happens there: which shots should go, or where "
                               "(in seconds) should it be cut?";
                return out;
            }
    }
    std::vector<std::size_t> meant;
    const std::size_t lo = *std::min_element(first.begin(), first.end()),
                      hi = *std::max_element(first.begin(), first.end());
    if (side == Side::between) {
        const std::size_t lo2 = *std::min_element(second.begin(), second.end()),
                          hi2 = *std::max_element(second.begin(), second.end());
        // "Cut from the crowd to the bag" with the crowd after the bag: which way is not clear.
        if (from && lo2 < hi) {
            out.question = secondWords + " comes before " + firstWords + ": which shots should go?";
            return out;
        }
        const std::size_t a = std::min(hi, hi2), b = std::max(lo, lo2);
        for (std::size_t i = a + 1; i < b; ++i) meant.push_back(i);
        if (meant.empty()) {
            out.question = "Nothing plays between " + firstWords + " and " + secondWords +
                           ": they already follow each other. Which shots should go?";
            return out;
        }
        out.words = "the shots between " + firstWords + " and " + secondWords;
    } else {
        const int count = q && q->count ? std::max(1, *q->count) : int(shots.size());
        if (side == Side::after) {
            if (withThem)
                for (std::size_t i = lo; i <= hi; ++i) meant.push_back(i);
            for (std::size_t i = hi + 1; i < shots.size() && int(meant.size()) - (withThem ? int(hi - lo + 1) : 0) < count; ++i)
                meant.push_back(i);
        } else {
            for (std::size_t i = lo; i-- > 0 && int(meant.size()) < count;) meant.insert(meant.begin(), i);
            if (withThem)
                for (std::size_t i = lo; i <= hi; ++i) meant.push_back(i);
        }
        const bool none = withThem ? meant.size() == hi - lo + 1 : meant.empty();
        if (none) {
            out.question = std::string("Nothing comes ") + (side == Side::after ? "after " : "before ") + firstWords +
                           (side == Side::after ? ": it is the last shot" : ": it is the first shot") +
                           ". Which shots should go?";
            return out;
        }
        out.words = std::string(withThem ? firstWords + " and the shots " : "the shots ") +
                    (side == Side::after ? "after " : "before ") + (withThem ? "it" : firstWords);
    }
    for (std::size_t i : meant) out.clips.push_back(shots[i].id);
    return out;
}

// ---- speed ----------------------------------------------------------------------------------

// The words of a percent at word i, after its number: "%", "percent", "per cent"; 0 when none.
std::size_t percentAt(const Clause& c, std::size_t i) {
    if (i >= c.w.size()) return 0;
    if (oneOf(c.w[i], {"%", "percent", "pc"})) return 1;
    return c.w[i] == "per" && i + 1 < c.w.size() && c.w[i + 1] == "cent" ? 2 : 0;
}

// A share of the speed said as a part of it, with the way it goes: "by a third", "a quarter
// faster", "by half", "half again as fast". The share and its words; none when the clause says
// no part, or says it of a stretch ("the first half") rather than of the speed.
struct SpeedShare {
    double share = 0;
    Hit words;
};
std::optional<SpeedShare> speedShare(const Clause& c, std::optional<std::size_t> afterVerb = std::nullopt) {
    struct Part {
        std::string_view words;
        double share;
    };
    static const std::vector<Part> parts{
        {"a half", 0.5},      {"one half", 0.5},    {"half", 0.5},        {"a third", 1.0 / 3},
        {"one third", 1.0 / 3}, {"a quarter", 0.25}, {"one quarter", 0.25}, {"a fourth", 0.25},
        {"a fifth", 0.2},     {"one fifth", 0.2},   {"a tenth", 0.1},     {"one tenth", 0.1},
        {"two thirds", 2.0 / 3}, {"three quarters", 0.75}};
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (c.usedAt(i)) continue;
        for (const Part& p : parts) {
            const auto h = at(c, i, p.words);
            if (!h) continue;
            const bool by = i > 0 && c.w[i - 1] == "by";
            const std::string_view next = h->end < c.w.size() ? std::string_view(c.w[h->end]) : "";
            // "Half again as fast": half as much again.
            if (p.words == "half" && next == "again") return SpeedShare{0.5, Hit{i, h->end + 1}};
            const bool way = oneOf(next, {"faster", "quicker", "slower", "speedier", "more", "less"});
            // "Half" alone is a share only after "by": "half speed" and "the first half" are not.
            // "Slow it down a third": a share said right after the verb of speed is its share too.
            const bool afterIt = afterVerb && i == *afterVerb && p.words != "half";
            if (!by && !afterIt && (!way || p.words == "half")) continue;
            return SpeedShare{p.share, Hit{by ? i - 1 : i, h->end}};
        }
    }
    return std::nullopt;
}

bool speed(Clause& c, Reading& r, const Objects& o, const std::string& verb) {
    if (o.music && o.pictures.empty() && o.clips.empty() && !o.selection && !o.range) return false;
    std::optional<double> value;
    std::optional<Hit> hit;
    bool slight = false;
    // Said as a complaint of how it goes ("too slow", "feels slow"), not asked as a change.
    bool complaint = false;
    // How far was said as a part of the speed ("by a third").
    bool shared = false;
    struct Fixed {
        std::string_view phrase;
        double speed;
    };
    static const std::vector<Fixed> fixed{
        {"slow motion", 0.5}, {"slow mo", 0.5},       {"slowmo", 0.5},       {"slo mo", 0.5},
        {"double speed", 2},  {"twice as fast", 2},   {"half speed", 0.5},   {"half as fast", 0.5},
        {"normal speed", 1},  {"real time", 1},       {"realtime", 1},       {"regular speed", 1},
        {"original speed", 1}, {"full speed", 1},      {"super slow", 0.25},  {"super fast", 4},
        {"double the speed", 2}, {"double its speed", 2}, {"halve the speed", 0.5}, {"half the speed", 0.5},
        {"triple the speed", 3}, {"three times as fast", 3}, {"twice as slow", 0.5}, {"twice as quick", 2},
        {"half as quick", 0.5}, {"three times as slow", 1.0 / 3}, {"twice the speed", 2}};
    for (std::size_t i = 0; i < c.w.size() && !value; ++i)
        for (const Fixed& f : fixed)
            if (const auto h = at(c, i, f.phrase)) {
                value = f.speed;
                hit = h;
                break;
            }
    const bool speedWord = has(c, {"speed*", "fast*", "slow*", "sped", "playback", "play", "plays", "quick*",
                                   "timelapse", "time lapse"}, true);
    if (!value && speedWord) {
        // "50% speed", "2x", "3 times faster", "2x slower".
        for (std::size_t i = 0; i + 1 < c.w.size() && !value; ++i) {
            const auto d = decimal(c.w[i]);
            if (!d || c.usedAt(i) || *d <= 0) continue;
            if (const std::size_t pc = percentAt(c, i + 1)) {
                // "50% speed", "slow it to 40%" are the speed itself; "10% faster", "speed it up
                // by 30%" a share more, "20% slower" a share less.
                const bool to = i > 0 && oneOf(c.w[i - 1], {"to", "at"});
                const bool up = has(c, {"faster", "quicker", "up"}, true);
                const bool down = has(c, {"slower", "down"}, true);
                const double share = *d / 100;
                const double f = to || share > 1 || up == down ? share : up ? 1 + share : 1 - share;
                value = std::clamp(f, 0.05, 100.0);
                const bool way = i + 1 + pc < c.w.size() && oneOf(c.w[i + 1 + pc], {"faster", "quicker", "slower"});
                hit = Hit{i, i + 1 + pc + way};
            } else if (oneOf(c.w[i + 1], {"x", "times", "×"})) {
                const bool slower = i + 2 < c.w.size() && oneOf(c.w[i + 2], {"slower", "slow"});
                value = std::clamp(slower ? 1 / *d : *d, 0.05, 100.0);
                hit = Hit{i, i + 2 + (i + 2 < c.w.size() && oneOf(c.w[i + 2], {"slower", "faster", "speed"}))};
            }
        }
    }
    const bool pictureTargeted = !o.pictures.empty() || !o.clips.empty() || o.selection || o.range;
    // "Make the talk 1.5x": a factor alone at the end, said of a clip, is its speed.
    if (!value && pictureTargeted && c.w.size() >= 2)
        for (std::size_t i = 0; i + 1 < c.w.size() && !value; ++i) {
            const auto d = decimal(c.w[i]);
            if (!d || c.usedAt(i) || *d <= 0 || !oneOf(c.w[i + 1], {"x", "×"})) continue;
            bool last = true;
            for (std::size_t k = i + 2; k < c.w.size(); ++k) last = last && (oneOf(c.w[k], kPolite) || c.w[k] == "please");
            if (last) {
                value = std::clamp(*d, 0.05, 100.0);
                hit = Hit{i, i + 2};
            }
        }
    if (!value) {
        if (const auto h = find(c, {"speed up", "sped up", "speed it up", "speed them up", "speed things up"})) {
            value = 2;
            hit = h;
        } else if (const auto h2 = find(c, {"slow down", "slow it down", "slow them down", "slow things down",
                                            "slowed down"})) {
            value = 0.5;
            hit = h2;
        } else if (const auto v = find(c, {"speed", "slow"}); v && v->end < c.w.size()) {
            // "Speed @city up", "slow the whole thing down": the verb, what it is said of, then "up" or "down".
            const bool faster = c.w[v->begin] == "speed";
            for (std::size_t k = v->end; k < std::min(c.w.size(), v->end + 5); ++k)
                if (c.w[k] == (faster ? "up" : "down")) {
                    value = faster ? 2 : 0.5;
                    hit = Hit{v->begin, v->end};
                    c.use(k, k + 1);
                    break;
                }
        }
        if (!value && (pictureTargeted || oneOf(verb, {"play"}) || has(c, {"play", "plays", "playback"}, true))) {
            if (const auto h = find(c, {"faster", "quicker", "fast", "quick"})) {
                value = 2;
                hit = h;
            } else if (const auto h2 = find(c, {"slower", "slow", "slowly"})) {
                value = 0.5;
                hit = h2;
            }
            // "The skatepark is too slow", "the city feels slow", "it seems a bit slow": said as it
            // is, with no verb that asks and no wish, it is to go the other way.
            bool asIs = false;
            if (value && hit && ownVerb(c).empty() &&
                !has(c, {"should", "needs", "need", "must", "ought", "want", "wants", "wish", "could", "would", "i'd", "we'd", "you'd", "it'd", "that'd",
                         "can", "let's", "lets", "have", "get", "make", "keep", "more", "less", "rather"},
                     true))
                for (std::size_t k = hit->begin; k-- > 0 && k + 4 >= hit->begin;)
                    asIs = asIs || oneOf(c.w[k], {"is", "are", "was", "were", "it's", "s", "feels", "feel", "seems",
                                                  "seem", "looks", "look", "plays", "goes", "moves", "runs"});
            // "The beach is too bright and slow": the word goes on saying how the shot is.
            if (value && hit && r.saidOfShotBefore && (ownVerb(c).empty() || at(c, hit->begin, ownVerb(c), true))) {
                bool onlyHow = true;
                for (std::size_t k = 0; k < hit->begin && onlyHow; ++k)
                    onlyHow = c.usedAt(k) || oneOf(c.w[k], {"and", "also", "plus", "a", "bit", "little", "kinda",
                                                            "way", "so", "really", "quite", "very", "too", "kind",
                                                            "of", "pretty", "rather"});
                asIs = asIs || onlyHow;
            }
            if (value && hit &&
                (asIs || (hit->begin >= 1 && c.w[hit->begin - 1] == "too") ||
                 (hit->begin >= 2 && c.w[hit->begin - 2] == "too"))) {
                value = 1 / *value;
                complaint = true;
            }
        }
        if (!value && !pictureTargeted) {
            // "Make it a third faster", "a little slower", "make everything a tad quicker": a way
            // said with how far it goes is the speed of the whole edit; said alone ("make it
            // faster") it is the edit's pace, as it is of its cuts ("a bit faster cuts").
            const bool far = speedShare(c) || smallStep(c);
            const bool pacing = has(c, {"cut", "cuts", "cutting", "pace", "pacing", "paced", "editing", "edits",
                                        "rhythm", "transition*", "tempo"},
                                    true);
            if (far && !pacing) {
                if (const auto h = find(c, {"faster", "quicker", "speedier", "as fast", "as quick"})) {
                    value = 2;
                    hit = h;
                } else if (const auto h2 = find(c, {"slower"})) {
                    value = 0.5;
                    hit = h2;
                }
            }
        }
        if (value) {
            // "It feels slow", "the talk plays too fast": a complaint says which way, not how
            // far, so it is the small step; "way too slow" the plain one.
            if (complaint && !smallStep(c)) {
                if (const auto lot = bigStep(c)) {
                    c.use(lot->begin, lot->end);
                } else {
                    slight = true;
                    value = *value > 1 ? 1.25 : 0.75;
                }
            } else if (const auto bit = smallStep(c)) {
                // A small step faster is a quarter more: half again is plainly faster.
                slight = true;
                value = *value > 1 ? 1.25 : 0.75;
                c.use(bit->begin, bit->end);
            } else if (const auto lot = bigStep(c)) {
                value = *value > 1 ? 3 : 1.0 / 3;
                c.use(lot->begin, lot->end);
            }
            // A part of the speed said with it: "slow it down by a third" is two thirds of it,
            // "a quarter faster" a quarter more, "speed it up by half" half as much again.
            if (const auto part = speedShare(c, hit ? std::optional(hit->end) : std::nullopt); part && !complaint) {
                value = std::clamp(*value > 1 ? 1 + part->share : 1 - part->share, 0.05, 100.0);
                slight = false;
                shared = true;
                c.use(part->words.begin, part->words.end);
            }
            // A factor named with it: "speed up @city 2x".
            for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
                if (const auto d = decimal(c.w[i]);
                    d && *d > 0 && (oneOf(c.w[i + 1], {"x", "times"}) || percentAt(c, i + 1))) {
                    if (percentAt(c, i + 1)) {
                        // "Speed it up 20%", "slow it down by 10%": that much more or less speed.
                        // "To 50%", or a share above the whole ("speed up 150%"), is the speed itself.
                        const bool to = i > 0 && c.w[i - 1] == "to";
                        const double share = *d / 100;
                        const double f = to || share > 1 ? share : *value > 1 ? 1 + share : 1 - share;
                        value = std::clamp(f, 0.05, 100.0);
                    } else {
                        value = std::clamp(*value < 1 && *d > 1 ? 1 / *d : *d, 0.05, 100.0);
                    }
                    slight = false;
                    c.use(i, i + 1 + std::max<std::size_t>(1, percentAt(c, i + 1)));
                }
        }
    }
    if (!value) return false;
    // "Slow it down", "speed it up" without a number, said of the whole edit,
    // ask for its pace; the show keeps talking shots at their own speed.
    const bool numbered = std::any_of(c.w.begin(), c.w.end(), [](const std::string& w) { return decimal(w).has_value(); });
    // "Speed the whole thing up a little" is a small change of speed: the pace would cut a third.
    if (!pictureTargeted && !numbered && hit && !slight && !shared &&
        (at(c, hit->begin, "speed", true) || at(c, hit->begin, "sped", true) || at(c, hit->begin, "slow", true) ||
         at(c, hit->begin, "slowed", true)) &&
        !find(c, {"slow motion", "slow mo", "slowmo", "slo mo", "motion", "playback", "play"}, 0, true)) {
        // "Slow down the waves": what is slowed is a thing in a shot no name holds, not the
        // edit's pace; named back rather than every shot made calmer.
        for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
            if (c.w[i] != "the" || c.usedAt(i + 1) || token(c.w[i + 1])) continue;
            if (oneOf(c.w[i + 1], {"video", "edit", "whole", "thing", "pace", "cuts", "cut", "editing", "film",
                                   "movie", "clips", "shots", "footage", "rest", "ending", "end", "intro", "outro",
                                   "beginning", "start", "middle", "story", "sequence", "montage", "timeline",
                                   "transitions", "tempo", "action", "all", "entire", "overall", "speed", "pacing",
                                   "rhythm", "flow", "vibe", "mood", "feel", "first", "last", "second"}))
                continue;
            r.out.unread.push_back(fromVerb(c, r));
            c.use(0, c.w.size());
            return true;
        }
        Ask a = make(Ask::What::pace, c, r);
        a.value = *value > 1 ? "fast" : "calm";
        c.use(hit->begin, hit->end);
        useLittle(c);
        r.out.asks.push_back(std::move(a));
        return true;
    }
    Ask a = make(Ask::What::speed, c, r);
    a.amount = AskAmount::absolute(*value);
    a.amount.slight = slight;
    a.target = spanTarget(o, r);
    useHit(c, hit);
    // The verb of a speed said as a fixed phrase ("slow the talk to half speed") is the
    // speed's too, never a pace of the edit.
    useAll(c, {"speed", "playback", "play", "plays", "it", "them", "make", "set", "put", "in", "at", "the",
               "motion", "up", "down", "to", "more", "bit", "a", "than", "normal", "slow", "slowed", "sped", "go",
               "goes", "run", "runs"});
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (token(c.w[i])) c.use(i, i + 1);
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- sound effects --------------------------------------------------------------------------

bool soundEffects(Clause& c, Reading& r) {
    const auto h = find(c, {"sfx", "sound effect*", "sound fx", "soundfx", "fx sound*", "whoosh*", "swoosh*", "foley",
                            "sound design"});
    if (!h) return false;
    if (negated(c.w, h->begin)) {
        c.use(0, c.w.size());
        return true;
    }
    Ask a = make(Ask::What::soundEffects, c, r);
    useAll(c, {"sfx", "sound effect*", "sound fx", "soundfx", "fx sound*", "whoosh*", "swoosh*", "foley",
               "sound design"});
    useAll(c, {"on the strong moments", "on the cuts", "at the cuts", "between the shots", "on transitions",
               "where it fits", "where they fit", "some", "add", "put", "a few", "few"});
    useLittle(c);
    r.out.asks.push_back(std::move(a));
    return true;
}

// ---- lengths relative to the edit -------------------------------------------------------------

// "Trim the end so it's 40 seconds", "cut 5 seconds off the start", "lose the last few seconds":
// a length said with a verb that cuts and the end of the edit it cuts at takes the time off
// that end alone, never a little off every shot. Both ends said ("trim the start and the end",
// "a bit off both ends", "top and tail it") share the cut between the two; neither says no place.
bool cutVerb(const Clause& c) {
    return has(c, {"cut*", "trim*", "chop*", "shave*", "shaving", "lose", "losing", "take", "taking", "snip*",
                   "shorten*", "drop*", "remove*", "removing", "knock*", "get rid of", "end it", "end the video",
                   "top qfandqf tail*", "top&tail*"},
               true);
}
// The words that say both ends of the edit, if the clause says them.
std::optional<Hit> bothEnds(const Clause& c) {
    return find(c, {"both ends", "both the ends", "each end", "either end", "the ends", "both sides", "each side",
                    "either side", "top qfandqf tail*", "top&tail*", "head qfandqf tail", "start qfandqf end",
                    "the start qfandqf the end", "the start qfandqf end", "the beginning qfandqf the end",
                    "the beginning qfandqf end", "beginning qfandqf end", "the end qfandqf the start",
                    "the end qfandqf the beginning", "the front qfandqf the back", "the intro qfandqf the outro",
                    "the intro qfandqf outro", "the head qfandqf the tail", "the head qfandqf tail"},
                0, true);
}
std::optional<AskPlace> lengthEdge(Clause& c) {
    if (!cutVerb(c)) return std::nullopt;
    if (const auto both = bothEnds(c)) {
        c.use(both->begin, both->end);
        if (both->begin > 0 && oneOf(c.w[both->begin - 1], {"off", "from", "at", "of", "on"})) c.use(both->begin - 1, both->begin);
        return AskPlace{AskPlace::Kind::ends, 0, {}, "from both ends"};
    }
    const auto end = find(c, {"the end", "the ending", "the tail", "the outro", "the last", "the back end",
                              "its end", "the very end", "at the end", "end of it", "end of the video"},
                          0, true);
    const auto start = find(c, {"the start", "the beginning", "the intro", "the opening", "the front", "the first",
                                "its start", "the very start", "the very beginning", "start of it",
                                "beginning of it", "start of the video", "beginning of the video"},
                            0, true);
    if (end.has_value() == start.has_value()) return std::nullopt;
    const Hit at = end ? *end : *start;
    c.use(at.begin, at.end);
    if (at.begin > 0 && oneOf(c.w[at.begin - 1], {"off", "from", "at"})) c.use(at.begin - 1, at.begin);
    return end ? AskPlace{AskPlace::Kind::end, 0, {}, "from the end"}
               : AskPlace{AskPlace::Kind::start, 0, {}, "from the start"};
}

// An end of the edit said as the thing a length is given to: "cut the ending to 4 seconds",
// "make the intro 2 seconds", "the opening should be 3 seconds", "trim the last part down to
// 5 s". The words of that end, and whether it is the start. A place to cut from ("2 seconds
// off the end", "trim it at the end"), the end of something named ("the end of the song") or
// words naming the whole edit beside it ("trim the end so it's 40 seconds") are none.
struct EndPart {
    Hit words;
    bool start = false;
};
std::optional<EndPart> endPartGivenLength(const Clause& c) {
    if (has(c, {"it", "it's", "its", "video", "edit", "whole", "film", "movie", "everything", "total", "overall",
                "altogether", "entire", "music", "song", "title", "titles", "fade", "fades"},
            true))
        return std::nullopt;
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
        if (c.w[i] != "the" || c.usedAt(i + 1)) continue;
        std::size_t to = i + 2;
        std::optional<bool> start;
        const std::string& w = c.w[i + 1];
        if (oneOf(w, {"ending", "end", "outro", "close", "finish", "finale"})) start = false;
        else if (oneOf(w, {"intro", "start", "beginning", "opening", "introduction"})) start = true;
        else if (oneOf(w, {"first", "last", "final", "opening", "closing"}) && to < c.w.size() &&
                 oneOf(c.w[to], {"part", "bit", "section", "stretch"})) {
            start = oneOf(w, {"first", "opening"});
            ++to;
        }
        if (!start) continue;
        if (i > 0 && oneOf(c.w[i - 1], {"from", "at", "off", "of", "to", "towards", "toward", "near", "in", "by",
                                        "till", "until", "before", "after", "around"}))
            continue;
        if (to < c.w.size() && oneOf(c.w[to], {"of", "s"})) continue;
        return EndPart{Hit{i, to}, *start};
    }
    return std::nullopt;
}

bool relativeLength(Clause& c, Reading& r, const Objects& o) {
    // "Make it shorter but not the talking bits", "tighten everything except the interview": the
    // edit shorter by a share, the shots left out kept as they are, is each other shot shorter
    // by that share. Seconds or a length said of the edit are no share of each shot.
    const bool leftOut = o.except && !o.pictures.empty() && o.clips.empty() && !o.selection && !o.range &&
                         !o.playhead && o.songs.empty();
    if (o.picture() && !o.range && !leftOut) return false;
    auto word = [&](std::size_t k) -> std::string_view { return k < c.w.size() ? std::string_view(c.w[k]) : ""; };
    // "A second off each end", "2 seconds off both ends": the seconds said come off each end.
    const bool perEnd = cutVerb(c) && find(c, {"each end", "either end", "both ends", "each side", "either side",
                                               "both sides", "both the ends"}, 0, true);
    auto push = [&](AskAmount amount, std::size_t from, std::size_t to) {
        if (leftOut && amount.kind != AskAmount::Kind::factor) return false;
        Ask a = make(Ask::What::length, c, r);
        if (perEnd && amount.kind == AskAmount::Kind::relative) amount.value *= 2;
        a.amount = amount;
        c.use(from, to);
        if (leftOut) {
            a.target = pictureTarget(o, r);
            for (std::size_t i = 0; i < c.w.size(); ++i)
                if (token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) c.use(i, i + 1);
        }
        a.place = leftOut ? std::nullopt : lengthEdge(c);
        useWord(c, {"make", "it", "the", "video", "edit", "cut", "whole", "thing", "overall", "total", "by",
                    "about", "around", "roughly", "than", "now", "is", "a", "bit", "little"});
        useLittle(c);
        r.out.asks.push_back(std::move(a));
        return true;
    };
    // "5 seconds longer", "add 5 seconds", "cut 10 seconds", "3 seconds shorter".
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (c.usedAt(i)) continue;
        const auto n = numberAt(c.w, i);
        if (!n || n->end >= c.w.size()) continue;
        // "4 more seconds", "two extra minutes": the word between says it is added.
        const bool moreWord = oneOf(word(n->end), {"more", "extra", "additional"});
        const std::size_t unitAt = moreWord ? n->end + 1 : n->end;
        const auto unit = unitSeconds(word(unitAt));
        if (!unit) continue;
        const double seconds = n->value * *unit;
        const std::size_t after = unitAt + 1;
        if (oneOf(word(after), {"longer", "more", "extra"}) && !oneOf(word(after + 1), {"of", "shot", "shots"}))
            return push(AskAmount::relative(seconds), i, after + 1);
        if (oneOf(word(after), {"shorter", "less", "fewer"}) && !oneOf(word(after + 1), {"of"}))
            return push(AskAmount::relative(-seconds), i, after + 1);
        const std::size_t before = i > 0 ? i - 1 : 0;
        const std::size_t before2 = i > 1 ? i - 2 : 0;
        const bool byWord = i > 0 && word(i - 1) == "by";
        // "Give it two more minutes": the verb before what it is given to.
        const bool itWord = !byWord && i > 1 && oneOf(word(i - 1), {"it", "them"});
        const auto verbAt = byWord || itWord ? before2 : before;
        if (i > 0 && oneOf(word(verbAt), {"cut", "trim", "shave", "chop", "lose", "remove", "take", "drop", "shorten",
                                          "reduce", "knock"})) {
            if (oneOf(word(after), {"of", "from"}) && !oneOf(word(after + 1), {"it", "the", "off"})) continue;
            std::size_t to = after;
            if (oneOf(word(to), {"off", "out"})) ++to;
            return push(AskAmount::relative(-seconds), verbAt, to);
        }
        if (i > 0 && oneOf(word(verbAt), {"add", "extend", "lengthen", "stretch", "grow", "increase", "pad", "give",
                                          "put", "tack", "stick"})) {
            if (word(after) == "of" && !oneOf(word(after + 1), {"length", "time", "footage"})) continue;
            return push(AskAmount::relative(seconds), verbAt, after);
        }
        if (byWord && has(c, {"longer", "extend*", "lengthen*", "stretch*"}, true))
            return push(AskAmount::relative(seconds), i - 1, after);
        if (byWord && has(c, {"shorter", "shorten*", "trim*", "cut", "reduce"}, true))
            return push(AskAmount::relative(-seconds), i - 1, after);
    }
    // "A third shorter", "cut it by 20 %", "cut a quarter of it", "two thirds as long".
    if (const auto shared = sharedLength(c)) {
        useWord(c, {"off", "of", "out"});
        return push(AskAmount::factor(shared->factor), shared->words.begin, shared->words.end);
    }
    if (const auto h = find(c, {"twice as long", "double the length", "double the duration", "double its length",
                                "double it", "double the time", "two times longer", "2 times longer",
                                "2x longer", "2 x longer", "twice the length"}))
        return push(AskAmount::factor(2), h->begin, h->end);
    if (const auto h = find(c, {"three times as long", "triple the length", "three times longer", "3x longer",
                                "3 x longer", "triple it"}))
        return push(AskAmount::factor(3), h->begin, h->end);
    if (const auto h = find(c, {"longer by half", "half as long again", "half again as long"}))
        return push(AskAmount::factor(1.5), h->begin, h->end);
    if (const auto h = find(c, {"shorter by half", "cut it by half", "cut by half", "trim it by half", "shorten it by half",
                                "reduce it by half", "reduce the length by half", "half as long", "half the length", "half the duration", "halve it",
                                "halve the length", "cut it in half", "half its length", "halve the duration",
                                "cut in half", "in half"}))
        return push(AskAmount::factor(0.5), h->begin, h->end);
    if (const auto h = find(c, {"a bit shorter", "a little shorter", "slightly shorter", "a touch shorter",
                                "little bit shorter"})) {
        AskAmount a = AskAmount::factor(0.85);
        a.slight = true;
        return push(a, h->begin, h->end);
    }
    if (const auto h = find(c, {"a bit longer", "a little longer", "slightly longer", "a touch longer",
                                "little bit longer"})) {
        AskAmount a = AskAmount::factor(1.15);
        a.slight = true;
        return push(a, h->begin, h->end);
    }
    // "Cut a bit off both ends", "trim the start and the end": a cut at both ends with no
    // amount is the edit shorter by a step, shared between them.
    if (cutVerb(c) && bothEnds(c)) {
        const auto small = smallStep(c);
        AskAmount amount = AskAmount::factor(small ? 0.85 : 0.75);
        amount.slight = small.has_value();
        useHit(c, small);
        const auto both = bothEnds(c);
        useWord(c, {"off", "from", "at", "of", "bit", "little", "some", "a", "it", "video", "edit"});
        return push(amount, both->begin, both->begin);
    }
    // "Make it shorter", "tighten it up", "trim it down", "it's too long": a length with no amount
    // is the edit a quarter shorter (a tenth, said as a small step), which the note states as
    // the length before and after. Never a better edit of the whole: that changes its looks,
    // fades and music too, none of which was asked.
    const bool pacing = has(c, {"pace", "pacing", "cuts", "cutting", "rhythm", "tempo"}, true);
    for (std::size_t i = 0; i < c.w.size() && !pacing; ++i) {
        if (c.usedAt(i)) continue;
        std::size_t end = i + 1;
        if (oneOf(c.w[i], {"shorter", "tighter", "shortened"})) {
            // "Shorter than a minute", "shorter than 30 s": a bound on the length, read with the
            // length said after it, which an edit already shorter meets; no step shorter.
            if (word(i + 1) == "than")
                if (const auto n = numberAt(c.w, i + 2); n && unitSeconds(word(n->end))) continue;
        } else if (oneOf(c.w[i], {"shorten", "tighten", "trim", "cut", "condense"})) {
            // The verb with the edit or nothing after it: "tighten it up", "trim the video down".
            std::size_t k = i + 1;
            while (k < c.w.size() && oneOf(c.w[k], {"it", "this", "the", "video", "edit", "whole", "thing", "film",
                                                     "everything", "all", "things"}))
                ++k;
            const bool down = k < c.w.size() && oneOf(c.w[k], {"up", "down"});
            if (down) ++k;
            // "Trim" and "cut" alone say where as much as how much ("trim the clips"); with "down" they shorten.
            if (oneOf(c.w[i], {"trim", "cut"}) && !down) continue;
            // "Shorten everything except the grandad clip": what follows is the shots left out.
            if (k < c.w.size() && !leftOut &&
                !oneOf(c.w[k], {"a", "bit", "little", "please", "pls", "some", "more", "slightly", "and", "qfandqf",
                                "now", "too", "for"}))
                continue;
            end = k;
        } else if (c.w[i] == "long" && i > 0 && oneOf(c.w[i - 1], {"too", "overly"})) {
        } else {
            continue;
        }
        const bool small = smallStep(c).has_value();
        AskAmount amount = AskAmount::factor(small ? 0.85 : 0.75);
        amount.slight = small;
        useHit(c, smallStep(c));
        useWord(c, {"too", "way", "overly", "on", "up", "down", "feels", "is", "it's", "its", "kinda", "bit", "quite",
                    "very", "really", "so"});
        return push(amount, i, end);
    }
    return false;
}

// ---- a new cut ------------------------------------------------------------------------------

bool newCut(Clause& c, Reading& r, const Objects& o) {
    auto h = find(c, {"new cut", "new edit", "new video", "montage", "from scratch", "start over", "recut", "re cut",
                      "re edit", "whole library", "all my media", "all the media", "all of my media", "media folder",
                      "use all the clips", "use all my clips", "use all of the clips", "use every clip",
                      "use all the footage", "use all my footage", "use everything", "all my footage",
                      "all of my clips", "more clips", "more shots", "other clips", "other shots",
                      "the rest of the clips", "highlight reel", "first cut", "rough cut", "use each shot",
                      "use each clip", "use every shot", "use all the shots", "include every clip",
                      "include every shot", "include all the clips", "all of my clips"});
    if (!h) {
        const auto made = find(c, {"make a", "make an", "make me a", "make me an", "create a", "create an",
                                   "build a", "cut a", "edit a", "put together a", "make me"});
        if (!made || !find(c, {"video", "cut", "edit", "montage", "reel", "recap", "vlog", "movie", "film",
                               "highlight*", "short", "story", "trailer", "compilation", "slideshow", "teaser",
                               "teasers", "preview", "promo", "sizzle", "snippet"},
                           made->end, true))
            return false;
        h = made;
    }
    Ask a = make(Ask::What::newCut, c, r);
    // "Make a fast cut" asks for a cut, which on an edit is the edit made
    // over; the library's words ask for a cut from all the media.
    if (!has(c, {"new", "montage", "scratch", "start over", "library", "media", "footage", "clips", "shots",
                 "everything", "recut", "re cut", "re edit"}, true))
        a.value = "made";
    if (has(c, {"each", "every", "all"}, true)) a.value = "every";
    if (const auto shots = LocalBrain::shotCount(r.typed(c))) a.count = *shots;
    // "A video of the beach and the city": the cut is made of those files.
    if (!o.pictures.empty() && o.clips.empty() && !o.except) {
        a.target.kind = AskTarget::Kind::files;
        a.target.files = o.pictures;
        a.target.words = o.words;
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (token(c.w[i])) c.use(i, i + 1);
    }
    c.use(h->begin, h->end);
    useWord(c, {"video", "cut", "edit", "montage", "reel", "recap", "vlog", "movie", "film", "of", "from", "with",
                "using", "all", "my", "the", "clips", "footage", "media", "short", "quick", "new", "one", "clip",
                "shots", "different", "unique", "separate"});
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
        if (decimal(c.w[i]) && oneOf(c.w[i + 1], {"clips", "shots", "cuts", "scenes", "videos"})) c.use(i, i + 2);
    useLittle(c);
    // "Make a short teaser", "make a trailer", "a short version": made of the edit there, a cut
    // that is shorter than it, to half its length when no length is said, and never longer
    // than a teaser runs: half of a long film is no teaser.
    const bool shorterKind =
        a.value == "made" && std::any_of(r.context.project.clips.begin(), r.context.project.clips.end(), isPicture) &&
        a.target.kind == AskTarget::Kind::edit &&
        (has(c, {"teaser", "teasers", "trailer", "trailers", "preview", "promo", "sizzle", "snippet", "highlight",
                 "highlights"}, true) ||
         has(c, {"short version", "shorter version", "short cut", "shorter cut", "short edit", "shorter edit"}, true)) &&
        std::none_of(r.out.asks.begin(), r.out.asks.end(), [](const Ask& k) { return k.what == Ask::What::length; }) &&
        [&] {
            // A length said with it ("a 10 second teaser") is the length, read as such.
            for (std::size_t i = 0; i < c.w.size(); ++i)
                if (const auto n = numberAt(c.w, i); n && n->end < c.w.size() && unitSeconds(c.w[n->end])) return false;
            return true;
        }();
    const std::string words = a.words;
    r.out.asks.push_back(std::move(a));
    if (shorterKind) {
        Ask shorter = make(Ask::What::length, c, r);
        constexpr double kLongestTeaser = 30;
        shorter.amount = r.context.project.duration() / 2 > kLongestTeaser ? AskAmount::absolute(kLongestTeaser)
                                                                             : AskAmount::factor(0.5);
        shorter.words = words;
        useWord(c, {"teaser", "teasers", "trailer", "trailers", "preview", "promo", "sizzle", "snippet", "short",
                    "shorter", "version", "highlight", "highlights"});
        r.out.asks.push_back(std::move(shorter));
    }
    return true;
}

// ---- what nothing here makes --------------------------------------------------------------------

// "With the black bars top and bottom", "a letterbox", "a border": things
// drawn over the frame that no ask here makes, named back in their words
// even when the clause asks for something else too.
void notMade(Clause& c, Reading& r) {
    const auto h = find(c, {"black bars", "letterbox*", "letter box*", "bars top&bottom", "bars at the top",
                            "cinema bars", "cinemascope", "border*", "frame around", "vignette*", "split screen",
                            "picture in picture", "lens flare*", "watermark*", "logo"},
                        0, true);
    // Words another rule read ("get rid of the black bars" is a fill) are no thing not made.
    if (!h || c.usedAt(h->begin)) return;
    std::size_t from = h->begin;
    // The verbs that put such a thing on, named back as typed.
    static const std::initializer_list<std::string_view> putOn{"add", "put", "stick", "chuck", "pop", "plonk", "slap",
                                                               "throw", "apply", "include", "insert", "place"};
    while (from > 0 && (oneOf(c.w[from - 1], {"the", "a", "an", "some", "with", "and", "thin", "thick", "my", "our",
                                              "your", "his", "her", "their", "this", "little", "small", "big"}) ||
                        oneOf(c.w[from - 1], putOn)))
        --from;
    std::size_t to = h->end;
    while (to < c.w.size() && oneOf(c.w[to], {"top", "bottom", "top&bottom", "at", "the", "on", "around", "it", "in",
                                              "a", "corner", "left", "right", "side", "of", "screen", "frame", "video",
                                              "start", "beginning", "end", "ending"}))
        ++to;
    // Never ending on a word that leads to a place left unsaid ("a lens flare at the").
    while (to > h->end && oneOf(c.w[to - 1], {"at", "the", "on", "in", "a", "of"})) --to;
    std::size_t words = from;
    std::string verb = "add";
    for (; words < h->begin && (oneOf(c.w[words], {"with", "and"}) || oneOf(c.w[words], putOn)); ++words)
        if (c.w[words] != "with" && c.w[words] != "and") verb = r.typed(c, words, words + 1);
    r.out.unread.push_back(verb + " " + r.typed(c, words, to));
    c.use(from, to);
}

// ---- what the request reader reads on the words left ------------------------------------------

// "Fix the sound", "clean up the audio", "improve the colours": a better edit asked of one
// part of the edit, which a better edit of the whole (trims, light and fades on every shot)
// doesn't answer.
bool improvesAPart(const Clause& c) {
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (!c.usedAt(i) && oneOf(c.w[i], {"sound", "sounds", "audio", "volume", "voice", "voices", "music", "song",
                                           "colours", "colors", "colour", "color", "lighting", "light", "exposure",
                                           "title", "titles", "text", "captions", "subtitles", "transitions",
                                           "noise", "levels", "mix", "speech", "dialogue", "talking"}))
            return true;
    return false;
}

// "Put the accordion song under the garage and fade it out at the end of the garage": a song
// laid in this request fades out where it ends, so a fade out asked at its end (or at the end
// of the shot it ends with) is that fade, said in the note; never a fade Local can't make.
bool fadesTheSongLaid(Clause& c, Reading& r, const Objects& o) {
    if (!has(c, {"fade", "fades", "fading"}, true) || !has(c, {"out", "end", "away"}, true) ||
        has(c, {"in", "black", "white", "start", "beginning"}, true) || !o.songs.empty())
        return false;
    const auto laid = std::find_if(r.out.asks.rbegin(), r.out.asks.rend(), [](const Ask& a) {
        return a.music && (a.music->op == MusicAsk::Op::add || a.music->op == MusicAsk::Op::swap);
    });
    if (laid == r.out.asks.rend()) return false;
    if (o.picture()) {
        if (!laid->target.span || o.range || o.playhead || o.selection) return false;
        std::optional<double> end;
        for (const Clip& k : orderedClips(r.context.project))
            if (std::find(o.clips.begin(), o.clips.end(), k.id) != o.clips.end() ||
                (k.assetID && std::find(o.pictures.begin(), o.pictures.end(), *k.assetID) != o.pictures.end()))
                end = k.end();
        if (!end || std::abs(*end - laid->target.span->second) > 0.05) return false;
    }
    laid->music->fadeOut = true;
    c.use(0, c.w.size());
    return true;
}

// "Soft, dreamy, piano music", "some upbeat and jazzy music", "something mellow and
// folky": the words running up to the song's word, or after "something", describe the song
// laid, never a look or a pace of the picture.
void useSongDescription(Clause& c, const Reading& r) {
    const auto describing = [&](std::size_t k) {
        return !token(c.w[k]) && (songMood(c.w[k]) || songSound(c.w[k], r.context.project));
    };
    const auto joining = [&](std::size_t k) {
        return oneOf(c.w[k], {"and", "qfandqf", "but", "yet", "more", "a", "bit", "little", "very", "really", "quite",
                              "kinda", "sounding", "ish", "background", "of"});
    };
    for (std::size_t n = 0; n < c.w.size(); ++n) {
        if (oneOf(c.w[n], {"music", "song", "songs", "tune", "tunes", "track", "melody", "soundtrack", "piece"}))
            for (std::size_t k = n; k-- > 0;) {
                if (describing(k)) c.use(k, k + 1);
                else if (!joining(k) || k == 0 || !describing(k - 1)) break;
            }
        if (oneOf(c.w[n], {"something", "anything"}))
            for (std::size_t k = n + 1; k < c.w.size(); ++k) {
                if (describing(k)) c.use(k, k + 1);
                else if (!joining(k) || k + 1 >= c.w.size() || !describing(k + 1)) break;
            }
    }
}

// A clause that is a feel and nothing else: no verb, no comparison, nothing named.
bool feelAlone(const Clause& c) {
    bool feel = false;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        if (c.usedAt(i) && oneOf(w, kPolite)) continue;
        if (oneOf(w, {"calm", "chill", "chilled", "relaxed", "relaxing", "mellow", "peaceful", "serene", "gentle",
                      "soothing", "tranquil", "laid", "back", "leisurely", "upbeat", "energetic", "lively", "fun",
                      "exciting", "hype", "hyped", "dynamic", "zippy", "cool"}))
            feel = true;
        else if (!oneOf(w, {"and", "vibe", "vibes", "feel", "feeling", "mood", "something", "please", "very", "really",
                            "nice", "super", "pretty", "a", "an", "the", "overall", "energy", "atmosphere", "with",
                            "of", "kind", "sort", "style", "thanks", "yet", "but"}))
            return false;
    }
    return feel;
}

// The words that say colours warmer or cooler, as a wish for the white balance; "cool" alone is
// as often praise, so it says cooler only with what is cool ("cool tones", "a cool blue look").
const std::initializer_list<std::string_view> kWarmWords{"warm", "warmer", "warmth", "warmly", "cozy", "cosy",
                                                          "cozier", "cosier", "toasty", "amber"};
const std::initializer_list<std::string_view> kCoolWords{"cooler", "cold", "colder", "icy", "icier", "chilly",
                                                          "frosty", "blue", "bluer", "bluish", "blueish", "wintry",
                                                          "wintery"};
const std::initializer_list<std::string_view> kCoolPhrases{"cool tone*", "cool toned", "cool colo*", "cool blue*",
                                                            "cool tint*", "cool hue*", "cool palette"};

bool coolPhraseAt(const Clause& c, std::size_t i) {
    for (std::string_view p : kCoolPhrases)
        if (at(c, i, p, true)) return true;
    return false;
}

// Which way the words wish the colours warmer (+1) or cooler (−1), beside a look; none when
// they say neither, both, or say it the other way round ("not too warm").
std::optional<int> warmthBesideLook(const std::string& words) {
    const Clause said(QString::fromStdString(words));
    bool warm = false, cool = false;
    for (std::size_t i = 0; i < said.w.size(); ++i) {
        const bool w = oneOf(said.w[i], kWarmWords), k = oneOf(said.w[i], kCoolWords) || coolPhraseAt(said, i);
        if (!w && !k) continue;
        // "The cold lake", "the warm kitchen clip": a word of a shot's name or of what is in it.
        if (i + 1 < said.w.size() && (token(said.w[i + 1]) || oneOf(said.w[i + 1], {"clip", "shot", "one", "photo",
                                                                                     "scene", "part", "bit"})))
            continue;
        if (negated(said.w, i) || (i > 0 && oneOf(said.w[i - 1], {"too", "less", "so"}))) return std::nullopt;
        warm = warm || w;
        cool = cool || k;
    }
    if (warm == cool) return std::nullopt;
    return warm ? 1 : -1;
}

// The words with those of warmth taken out, to read what look the rest names. "Soft" beside a
// warmth is how its light falls ("a soft, warm glow"), no look of its own.
std::string withoutWarmthWords(const std::string& words) {
    const Clause said(QString::fromStdString(words));
    std::string out;
    for (std::size_t i = 0; i < said.w.size(); ++i) {
        if (oneOf(said.w[i], kWarmWords) || oneOf(said.w[i], kCoolWords) ||
            oneOf(said.w[i], {"soft", "softer", "gentle", "glow", "glowing"}))
            continue;
        if (coolPhraseAt(said, i)) continue;
        out += (out.empty() ? "" : " ") + said.w[i];
    }
    return out;
}

// "Get rid of the upright phone clip", "move that vertical video to the end", "the portrait
// one is too dark": a shape said between "the" (or "that", "this", "my") and the shot it
// describes, a word or two apart, tells which shot and asks for no frame. Every shape word of
// the clause must be so placed: "remove the upright clip, vertical for my story" still asks.
// "Make this a vertical video" ("a" stands between) and "make the video vertical" are frames.
bool shapeOnlyDescribesAShot(const Clause& c) {
    static const std::initializer_list<std::string_view> shapes{"vertical", "portrait", "upright", "horizontal",
                                                                "landscape", "widescreen", "square", "tall"};
    static const std::initializer_list<std::string_view> shotWords{
        "clip", "clips", "shot", "shots", "video", "videos", "footage", "one", "ones", "bit", "bits", "scene",
        "scenes", "take", "takes", "photo", "photos", "picture", "pictures", "image", "pic", "recording"};
    bool described = false;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (!oneOf(c.w[i], shapes)) continue;
        bool before = false;
        for (std::size_t back = 1; back <= 3 && back <= i && !before; ++back) {
            if (oneOf(c.w[i - back], {"the", "that", "this", "those", "these", "my", "our", "your"})) before = true;
            else if (oneOf(c.w[i - back], shotWords) || oneOf(c.w[i - back], shapes) ||
                     oneOf(c.w[i - back], {"a", "an", "into", "to", "as", "is", "it"}))
                break;
        }
        bool after = false;
        for (std::size_t on = i + 1; on <= i + 3 && on < c.w.size() && !after; ++on) {
            if (oneOf(c.w[on], shotWords)) after = true;
            else if (oneOf(c.w[on], {"and", "or", "for", "to", "in", "into", "please", "pls", "format", "frame",
                                     "version", "edit", "cut", "mode", "ratio"}))
                break;
        }
        if (!before || !after) return false;
        described = true;
    }
    return described;
}

void leftovers(Clause& c, Reading& r, const Objects& o, std::size_t asksAtStart) {
    // "Tone down the glare on the poster hall", "knock back the volcano": how it is too much,
    // said in the clause or the next ("it's so bright it hurts", "the colours are garish"),
    // takes its light down for a glare, its colours for colours, the strong complaint a large
    // step. Until that is said, asked back.
    if (r.out.asks.size() == asksAtStart && !o.music) {
        const bool toneVerb = has(c, {"tone down", "tone it down", "tone them down", "take down", "knock back",
                                      "dial back", "dial down", "pull back", "rein in", "calm down"},
                                  true);
        const bool glare = has(c, {"bright", "brightness", "glare", "glaring", "blinding", "blindingly", "blown out",
                                   "overexposed", "over exposed", "hurts my eyes", "hurts the eyes", "it hurts",
                                   "too light", "so light", "washed out by the light"},
                               true);
        const bool colours = has(c, {"colour*", "color*", "garish", "saturated", "oversaturated", "vivid", "lurid",
                                     "neon", "gaudy", "loud colo*"},
                                 true);
        if (toneVerb && o.picture()) {
            if (glare != colours) {
                Ask a = make(glare ? Ask::What::exposure : Ask::What::saturation, c, r);
                a.amount.kind = AskAmount::Kind::relative;
                const bool strong = strongComplaint(c) || bigStep(c) ||
                                    has(c, {"it hurts", "hurts my eyes", "hurts the eyes", "painfully", "way too",
                                            "far too", "so bright", "so garish"},
                                        true);
                a.amount.value = glare ? (strong ? -1 : -0.5) : (strong ? -50 : -25);
                a.target = pictureTarget(o, r);
                r.out.asks.push_back(std::move(a));
                c.use(0, c.w.size());
                return;
            }
            {
                std::string names;
                for (std::size_t i = 0; i < c.w.size(); ++i)
                    if (const auto t = token(c.w[i]); t && t->kind != Token::Kind::text)
                        names += (names.empty() ? "" : " and ") + r.typed(c, i, i + 1);
                const std::string question =
                    "How should " + names + " be toned down: darker, or its colours less strong?";
                r.out.unread.push_back(question);
                r.toneDown = std::make_pair(o, question);
                r.previous = o;
                c.use(0, c.w.size());
                return;
            }
        }
    }
    if (std::any_of(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(), [](const Ask& a) {
            return a.music && (a.music->op == MusicAsk::Op::add || a.music->op == MusicAsk::Op::swap);
        }))
        useSongDescription(c, r);
    // "Make everything except the beach warmer", "every shot except the last one warmer": the
    // words that leave shots out were read with what the clause names, and turn no look around.
    if (o.except)
        useAll(c, {"except for", "except", "apart from", "other than", "but not", "besides", "save for", "excluding",
                   "not including", "everything but", "all but"});
    // "Get rid of the upright phone clip", "the vertical one of the girls": a shape said of a shot
    // tells which shot it is, never the frame the edit is to have.
    if (o.picture())
        for (std::size_t i = 1; i + 1 < c.w.size(); ++i) {
            if (c.usedAt(i) || !oneOf(c.w[i], {"upright", "vertical", "portrait", "horizontal", "landscape", "square",
                                               "widescreen", "tall", "wide"}) ||
                !oneOf(c.w[i - 1], {"the", "that", "this", "my", "those", "these", "our"}))
                continue;
            std::size_t k = i + 1;
            while (k < c.w.size() && k <= i + 2 && !token(c.w[k]) &&
                   !oneOf(c.w[k], {"clip", "clips", "shot", "shots", "video", "videos", "one", "ones", "footage", "bit",
                                   "photo", "picture", "image", "take"}))
                ++k;
            if (k < c.w.size() && (token(c.w[k]) || oneOf(c.w[k], {"clip", "clips", "shot", "shots", "video", "videos",
                                                                  "one", "ones", "footage", "bit", "photo", "picture",
                                                                  "image", "take"})))
                c.use(i, i + 1);
        }
    const std::string left = c.left();
    if (left.empty()) return;
    // "The beach is such a calm moment", "I love the sunset shot": said as it is or liked, it
    // asks nothing; no pace, look or better edit is read from its words.
    if (r.out.asks.size() == asksAtStart && onlySays(c)) {
        c.use(0, c.w.size());
        return;
    }
    if (fadesTheSongLaid(c, r, o)) return;
    bool anyWord = false;
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (!c.usedAt(i) && !oneOf(c.w[i], {"the", "a", "an", "and", "it", "please", "to", "of", "on", "in", "for"}))
            anyWord = true;
    if (!anyWord) return;
    RecipeOut out = RequestReader::read(left);
    auto push = [&](Ask a) { r.out.asks.push_back(std::move(a)); };
    // A length or a better edit said of one clip ("make the photo shorter",
    // "play the photo for 5 seconds") is about that clip, which Local can't
    // lengthen or improve alone.
    // Files named for a new cut are what it is made of, not a clip to change.
    const bool cutOfFiles = std::any_of(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(),
                                        [](const Ask& a) { return a.what == Ask::What::newCut; });
    // "Trim the intro so the whole thing is 40 seconds": the shot at one end is where the edit's
    // length is cut, not a shot to make that long.
    const std::optional<AskPlace> edge = out.seconds >= 1 && wholeLengthSaid(c) ? lengthEdge(c) : std::nullopt;
    const bool ofClip = (!o.pictures.empty() || !o.clips.empty() || o.selection) && !cutOfFiles && !edge;
    // Words left beside an ask that was carried out ("move the city to the start, before the
    // talk"), or a clause that only says how things are beside the asks before it ("…, it's
    // such a calm moment", "…, there's a pause before he talks"), say where or why: no ask of
    // their own, so nothing is named back for them. Words that hold an ask ("…, and add a lens
    // flare") still are.
    const bool besideAsk = r.out.asks.size() > asksAtStart || (asksAtStart > 0 && ownVerb(c).empty());
    if (ofClip && (out.seconds >= 1 || RequestReader::asksImprovement(left))) {
        // What the clause asked besides is done; a shot only said to be good or calm asks nothing.
        if (out.seconds >= 1 || !besideAsk || !ownVerb(c).empty()) r.out.unread.push_back(fromVerb(c, r));
        out.seconds = 0;
        c.use(0, c.w.size());
        if (out.look == "unchanged" && out.pace == "unchanged" && out.frame == "unchanged") return;
    }
    // "Make the sky bluer", "the grass greener": a colour said of a thing in the picture,
    // which no look changes alone; named back rather than put on every shot.
    if (out.look != "unchanged" && !o.picture())
        for (std::size_t i = 0; i + 2 < c.w.size(); ++i) {
            const std::string& thing = c.w[i + 1];
            const std::string& how = c.w[i + 2];
            if (c.w[i] != "the" || c.usedAt(i + 1) || token(thing) || decimal(thing)) continue;
            const bool comparative = oneOf(how, {"more", "less"}) || (how.size() > 4 && how.ends_with("er"));
            if (!comparative) continue;
            if (oneOf(thing, {"video", "edit", "whole", "film", "movie", "clips", "shots", "footage", "rest", "others",
                              "colours", "colors", "colour", "color", "look", "picture", "pictures", "image", "images",
                              "grade", "tones", "tone", "light", "lighting", "shadows", "highlights", "contrast",
                              "thing", "everything", "mood", "vibe", "feel", "style", "ending", "end", "intro", "outro",
                              "beginning", "start", "middle", "first", "last", "second", "third", "entire", "overall"}))
                continue;
            r.out.unread.push_back(fromVerb(c, r));
            c.use(0, c.w.size());
            return;
        }
    if (out.look != "unchanged") {
        // "A warm vintage look", "cold and faded", "moody but warmer": a warmth said beside a
        // look is the white balance moved as well as that look put on; one word never stands
        // for both. The look is the one the other words name, the warmth its own ask.
        std::string look = out.look;
        const auto way = look == "none" ? std::nullopt : warmthBesideLook(left);
        bool warmthToo = false;
        if (way) {
            const Clause said(QString::fromStdString(left));
            const bool byName = has(said, {"warm film", "golden hour", "magic hour", "cool night", "day for night",
                                           "blue hour"},
                                    true);
            if (!byName && look != "Golden hour") {
                const RecipeOut other = RequestReader::read(withoutWarmthWords(left));
                if (other.look != "unchanged" && other.look != "none" && other.look != "Warm film" &&
                    other.look != "Cool night" && other.look != "Golden hour") {
                    look = other.look;
                    warmthToo = true;
                } else {
                    look = *way > 0 ? "Warm film" : "Cool night";
                }
            }
        }
        Ask a = make(Ask::What::look, c, r);
        a.value = look;
        a.target = spanTarget(o, r);
        if (warmthToo) {
            // Read as a warmth when the reading is done, by the step the words give.
            Ask warm = a;
            warm.value = *way > 0 ? "Warm film" : "Cool night";
            push(std::move(a));
            push(std::move(warm));
        } else {
            push(std::move(a));
        }
    }
    // "Calm", "chill vibes", "upbeat and fun": a feel said with no verb and nothing to compare
    // it with says how the edit is to feel but not what to change, and slowing or cutting
    // every shot is too much to guess; asked back. "Make it calmer", "more relaxed" still
    // change the pace.
    if (out.pace != "unchanged" && r.out.asks.size() == asksAtStart && feelAlone(c)) {
        std::string feel;
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (!oneOf(c.w[i], {"please", "pls", "thanks", "and", "but", "yet"}) || (i > 0 && i + 1 < c.w.size()))
                feel += (feel.empty() ? "" : " ") + r.typed(c, i, i + 1);
        r.out.unread.push_back("Should \u201C" + feel + "\u201D change the pace of the edit (" +
                               (out.pace == "calm" ? "its shots slower" : "its shots cut shorter") +
                               "), or is it the feel of a song?");
        c.use(0, c.w.size());
        return;
    }
    // "Longer shots please": the calm pace of an edit only ever cuts its longest shots down, so
    // shots asked longer, with no other word of a calmer pace, are no pace; how much longer is
    // not said, and the shots stay as they are.
    // Said beside a calmer pace ("longer shots and a calmer pace", "calmer, with longer clips"),
    // the pace is no answer either: it would only cut the longest shot down, the opposite of what
    // is asked (see the end of the reading).
    const bool longerShots =
        has(c, {"longer shots", "longer clips", "longer scenes", "longer takes", "longer cuts"}, true);
    static const std::string kShotsLongerUnread = "make the shots longer without knowing how long";
    if (out.pace == "calm" && longerShots) {
        std::string rest;
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (c.w[i] != "longer") rest += (rest.empty() ? "" : " ") + c.w[i];
        const bool calmToo = RequestReader::read(rest).pace == "calm";
        if (!calmToo) out.pace = "unchanged";
        if (!calmToo || std::any_of(r.context.project.clips.begin(), r.context.project.clips.end(), isPicture)) {
            if (!r.shotsAskedLonger) r.out.unread.push_back(kShotsLongerUnread);
            r.shotsAskedLonger = true;
            if (!calmToo) c.use(0, c.w.size());
        }
    } else if (longerShots && out.pace == "unchanged") {
        // "I'd like longer clips": the same, however the shots are called.
        QStringList pieces = QString::fromStdString(out.cannotDo).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        if (pieces.removeIf([](const QString& p) { return p.endsWith(QStringLiteral("without knowing how long")); }) > 0) {
            out.cannotDo = pieces.join(QStringLiteral(", ")).toStdString();
            if (!r.shotsAskedLonger) r.out.unread.push_back(kShotsLongerUnread);
            r.shotsAskedLonger = true;
            c.use(0, c.w.size());
        }
    }
    if (out.pace != "unchanged") {
        Ask a = make(Ask::What::pace, c, r);
        a.value = out.pace;
        push(std::move(a));
    }
    // The frames Local makes are 16:9, 9:16 and 1:1; a ratio typed that is none of these
    // ("4:3", "4:5", "21:9") is named back rather than met by the nearest shape.
    std::optional<std::string> otherRatio;
    for (const std::string& w : c.w)
        if (RequestReader::isFrameRatio(w)) {
            const auto colon = w.find(':');
            const auto a = decimal(w.substr(0, colon)), b = decimal(w.substr(colon + 1));
            if (!a || !b || *b <= 0) continue;
            const double ratio = *a / *b;
            static constexpr std::array<double, 3> madeRatios{16.0 / 9, 9.0 / 16, 1.0};
            const bool made = std::any_of(madeRatios.begin(), madeRatios.end(),
                                          [ratio](double m) { return std::abs(ratio / m - 1) < 0.01; });
            if (!made) otherRatio = w;
        }
    // "The vertical clip of the girl has black bars": a shape said of a shot tells which shot,
    // read on the whole clause, as the words around it ("clip") may have gone to another rule.
    if (out.frame != "unchanged" && !otherRatio) {
        std::string whole;
        for (const std::string& w : c.w) whole += (whole.empty() ? "" : " ") + w;
        if (RequestReader::read(whole).frame == "unchanged" || shapeOnlyDescribesAShot(c)) {
            out.frame = "unchanged";
            for (std::size_t i = 0; i < c.w.size(); ++i)
                if (oneOf(c.w[i], {"vertical", "portrait", "upright", "horizontal", "landscape", "widescreen", "square"}))
                    c.use(i, i + 1);
        }
    }
    if (out.frame != "unchanged" && otherRatio) {
        r.out.unread.push_back(fromVerb(c, r) + " (Local makes 16:9, 9:16 or 1:1 frames)");
    } else if (out.frame != "unchanged") {
        Ask a = make(Ask::What::frame, c, r);
        a.value = out.frame;
        push(std::move(a));
    }
    if (out.seconds >= 1) {
        Ask a = make(Ask::What::length, c, r);
        a.amount = AskAmount::absolute(out.seconds);
        // "So it's 18.5 seconds": the reader's whole seconds, as typed when a fraction was.
        for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
            if (const auto d = decimal(c.w[i]);
                d && std::lround(*d) == out.seconds && secondsWord(c.w[i + 1]))
                a.amount = AskAmount::absolute(*d);
        if (cutsDown(c)) a.value = "at most";
        // "Make it under ten seconds", "keep it less than a minute", "shorter than 30 s": the
        // length said is a bound the edit is to stay below, so it comes out a little under it
        // (and an edit already shorter stays as it is), never exactly that long.
        for (std::size_t i = 1; i < c.w.size(); ++i) {
            const auto n = numberAt(c.w, i);
            if (!n || n->end >= c.w.size()) continue;
            const auto unit = unitSeconds(c.w[n->end]);
            if (!unit || std::lround(n->value * *unit) != out.seconds) continue;
            const std::size_t k = i;
            const bool below = oneOf(c.w[k - 1], {"under", "below", "sub"}) ||
                               (k > 1 && c.w[k - 1] == "than" && oneOf(c.w[k - 2], {"less", "shorter"}) &&
                                !negated(c.w, k - 2));
            if (!below) continue;
            const double bound = a.amount.value;
            a.amount = AskAmount::absolute(std::max(1.0, bound - std::min(0.5, bound / 20)));
            a.value = "at most";
            break;
        }
        // "Cut the ending to 4 seconds", "make the intro 2 seconds", "trim the opening down to 3
        // seconds": an end of the edit given a length of its own is the shot at that end, never
        // the edit's tail cut by the difference. Said of the edit too ("trim the end so it's 40
        // seconds", "cut it down from the end to 30"), it is the edit's length.
        auto endPart = edge || o.picture() || o.music ? std::nullopt : endPartGivenLength(c);
        if (endPart) {
            const std::vector<Clip> shots = orderedClips(r.context.project);
            const auto shotName = [&](const Clip& k) {
                const auto asset = k.assetID ? r.context.project.asset(*k.assetID) : std::nullopt;
                return asset ? request_text::baseName(QString::fromStdString(asset->name)).toStdString()
                             : std::string("that shot");
            };
            if (shots.empty()) endPart.reset();
            else if (const Clip& k = endPart->start ? shots.front() : shots.back();
                     a.value == "at most" && k.duration <= *a.amount.applied(0) + 1e-6) {
                // Already that short: which length was meant is asked back, nothing cut.
                r.out.unread.push_back(fromVerb(c, r) + " (the " + (endPart->start ? "first" : "last") + " shot, " +
                                       shotName(k) + ", already lasts " +
                                       QString::number(k.duration, 'f', 1).toStdString() +
                                       " seconds: is it the whole edit's length?)");
                c.use(0, c.w.size());
                return;
            } else {
                a.target.kind = AskTarget::Kind::clips;
                a.target.clips = {k.id};
                a.target.named = {k.id};
                a.target.words = r.typed(c, endPart->words.begin, endPart->words.end);
                c.use(endPart->words.begin, endPart->words.end);
                push(std::move(a));
            }
        }
        if (!endPart) {
            a.place = edge ? edge : lengthEdge(c);
            push(std::move(a));
        }
    }
    if (out.music != "unchanged" && !o.music) {
        Ask a = make(Ask::What::music, c, r);
        a.target.kind = AskTarget::Kind::music;
        MusicAsk m;
        m.op = out.music == "off" ? MusicAsk::Op::remove : MusicAsk::Op::add;
        a.music = m;
        push(std::move(a));
    }
    // "Cut it down to 20 seconds" asks for the length, not a better edit.
    const bool lengthHere = out.seconds >= 1 || std::any_of(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(),
                                                             [](const Ask& a) { return a.what == Ask::What::length; });
    // "Trim it", "cut the clips": a cut with no amount read says neither how much nor where,
    // which a better edit of the whole is no answer to.
    if (!lengthHere && r.out.asks.size() == asksAtStart &&
        has(Clause(QString::fromStdString(left)), {"trim", "trimmed", "cut", "shorten", "chop", "snip", "shave"}, true)) {
        bool amount = false;
        for (std::size_t i = 0; i < c.w.size(); ++i) amount = amount || decimal(c.w[i]) || numberAt(c.w, i);
        r.out.unread.push_back(fromVerb(c, r) + (amount ? "" : " without knowing how much"));
        c.use(0, c.w.size());
        return;
    }
    if (RequestReader::asksImprovement(left) && !lengthHere && improvesAPart(c) && r.out.asks.size() == asksAtStart) {
        r.out.unread.push_back(fromVerb(c, r));
        c.use(0, c.w.size());
        return;
    }
    if (RequestReader::asksImprovement(left) && !lengthHere) push(make(Ask::What::improve, c, r));
    // A clause that asks for an edit nothing here read, kept in its words.
    if (r.out.asks.size() == asksAtStart && out == RecipeOut{} && !RequestReader::asksImprovement(left)) {
        std::string said;
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (!c.usedAt(i)) said += (said.empty() ? "" : " ") + r.typed(c, i, i + 1);
        const std::string first = said.substr(0, said.find(' '));
        if (LocalMagic::readsAsAsk(said) && !oneOf(first, {"do", "is", "are", "was", "what", "who", "how", "why",
                                                            "where", "when", "which", "it", "this", "that", "there"}))
            r.silent.push_back(said);
    }
    if (!out.cannotDo.empty()) {
        for (const QString& piece : QString::fromStdString(out.cannotDo).split(QStringLiteral(", "))) {
            // A look asked by a name no look here answers ("…and sepia") is named back beside
            // any other ask: only a look read from the same words stands in for it.
            if (besideAsk && !piece.trimmed().endsWith(u'?') && !LocalMagic::readsAsAsk(piece.toStdString()) &&
                !RequestReader::namesLookNotMade(piece.toStdString()))
                continue;
            std::string said = piece.toStdString();
            // Words that stand for several clips ("someone speaks") are written back once.
            static const QRegularExpression twice(QStringLiteral("\\b(qfk[a-z]+)\\s+(?:qfandqf|and)\\s+(qfk[a-z]+)\\b"));
            for (bool again = true; again;) {
                again = false;
                const QString text = QString::fromStdString(said);
                for (auto it = twice.globalMatch(text); it.hasNext();) {
                    const auto m = it.next();
                    const auto a = r.originals.find(m.captured(1).toStdString());
                    const auto b = r.originals.find(m.captured(2).toStdString());
                    if (a == r.originals.end() || b == r.originals.end() || a->second != b->second) continue;
                    said = (text.left(m.capturedStart()) + m.captured(1) + text.mid(m.capturedEnd())).toStdString();
                    again = true;
                    break;
                }
            }
            for (const auto& [word, original] : r.originals)
                for (auto at = said.find(word); at != std::string::npos; at = said.find(word))
                    said.replace(at, word.size(), original);
            // "The beekeeper and the smoker", two names said apart, were joined by a word of the
            // reader's own; they are written back as typed.
            for (auto at = said.find("qfandqf"); at != std::string::npos; at = said.find("qfandqf"))
                said.replace(at, 7, "and");
            if (std::find(r.out.unread.begin(), r.out.unread.end(), said) == r.out.unread.end())
                r.out.unread.push_back(said);
        }
    }
}

}  // namespace

// "The skateboarding bit", "the xylophne shot", "the qwzx": a clip pointed at by words
// that no file's name, no place in the edit and no word of the language holds.
// Whatever the clause asks of it would fall to every clip, so nothing of it is done;
// the index of the pointing word, if any.
std::optional<std::size_t> unnamedClip(const Clause& c) {
    static const std::initializer_list<std::string_view> pointing{"the", "this", "that", "my", "those", "these"};
    static const std::initializer_list<std::string_view> nouns{
        "clip", "clips", "shot", "shots", "bit", "bits", "part", "parts", "scene", "scenes", "footage",
        "section", "sections", "segment", "segments"};
    // Words that say which clip by its place or kind, not by what it shows.
    static const std::initializer_list<std::string_view> placed{
        "first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth", "tenth", "last",
        "next", "previous", "final", "opening", "closing", "middle", "other", "same", "whole", "entire", "new",
        "old", "selected", "current", "following", "starting", "ending", "end", "start", "beginning", "intro",
        "outro", "early", "earlier", "later", "little", "short", "shorter", "long", "longer", "main", "only",
        "one", "two", "three", "four", "five", "very", "photo", "video", "audio", "sound", "music", "picture",
        "image", "title", "text", "song", "still", "both", "all", "each", "every", "remaining", "rest",
        "top", "bottom", "2nd", "3rd", "1st", "4th", "5th", "nd", "rd", "st", "th", "own", "original",
        "few", "couple", "several", "many", "some", "any", "more", "extra", "additional",
        // Shots told by how good or long they are, which the edit's own measures say.
        "best", "worst", "good", "bad", "weak", "weakest", "strongest", "longest", "shortest", "darkest",
        "brightest",
        // "The silent bits" are the pauses, which the pauses read.
        "silent"};
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
        if (!oneOf(c.w[i], pointing)) continue;
        // One word no language holds, right after the pointing word.
        const std::string& w = c.w[i + 1];
        const bool letters = w.size() >= 4 && std::all_of(w.begin(), w.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
        if (letters && !c.usedAt(i + 1) && !token(w) && !knownWord(w)) return i;
        // Up to three words before a kind noun, at least one of them no place or kind.
        bool described = false;
        for (std::size_t k = i + 1; k < std::min(c.w.size(), i + 5); ++k) {
            if (oneOf(c.w[k], nouns)) {
                if (described && k > i + 1) return i;
                break;
            }
            if (c.usedAt(k) || token(c.w[k]) || decimal(c.w[k]) || numberAt(c.w, k) || oneOf(c.w[k], pointing) ||
                oneOf(c.w[k], {"of", "and", "qfandqf", "or", "in", "on", "at", "to", "a", "an"}))
                break;
            if (!oneOf(c.w[k], placed)) described = true;
        }
    }
    return std::nullopt;
}

// "The bit with the waves", "the part showing the flowers", "the shot of the sky": a shot told
// by what is in it, which no name holds and Local can't see or hear; the index of the
// pointing word. A name, the title or the music after the word are no such thing.
std::optional<std::size_t> describedShot(const Clause& c) {
    static const std::initializer_list<std::string_view> nouns{
        "clip", "clips", "shot", "shots", "bit", "bits", "part", "parts", "scene", "scenes", "footage",
        "section", "sections", "segment", "segments", "one", "ones", "moment", "moments"};
    for (std::size_t i = 0; i + 3 < c.w.size(); ++i) {
        if (!oneOf(c.w[i], {"the", "this", "that", "those", "these"}) || !oneOf(c.w[i + 1], nouns)) continue;
        if (!oneOf(c.w[i + 2], {"with", "showing", "featuring", "of"}))
            continue;
        std::size_t k = i + 3;
        while (k < c.w.size() && oneOf(c.w[k], {"the", "a", "an", "some", "all", "those", "that", "this"})) ++k;
        if (k >= c.w.size() || c.usedAt(k) || token(c.w[k]) || decimal(c.w[k]) || numberAt(c.w, k)) continue;
        if (oneOf(c.w[k], {"title", "titles", "text", "music", "song", "sound", "audio", "captions", "caption",
                           "subtitles", "no", "it", "them", "first",
                           "last", "second", "third", "fourth", "fifth", "start", "end", "beginning", "middle",
                           "edit", "video", "dissolve", "fade", "zoom", "look", "same", "most", "best", "least",
                           "lowest", "highest"}))
            continue;
        return i;
    }
    return std::nullopt;
}

void wholeShotOfHappening(Clause& c, const Reading& r) {
    // Where things go, said of what happens: "goes up" of a rise, "comes in" of an arrival.
    static const std::map<std::string, QStringList> ways{
        {"up", {"rising", "rise", "rises", "climb", "climbing", "ascent", "ascending", "up", "launch", "takeoff"}},
        {"in", {"arrival", "arrivals", "arriving", "arrive", "arrives", "incoming"}},
        {"down", {"sunset", "descent", "descending", "falling", "fall", "landing", "down"}},
        {"off", {"departure", "departing", "takeoff", "launch"}},
        {"out", {"departure", "departing"}}};
    const auto root = [](QString w) {
        for (const char* end : {"ing", "ed", "es", "s", "e", "al"})
            if (w.size() >= qsizetype(std::strlen(end)) + 3 && w.endsWith(QLatin1String(end))) {
                w.chop(qsizetype(std::strlen(end)));
                break;
            }
        return w;
    };
    for (std::size_t i = 1; i + 2 < c.w.size(); ++i) {
        if (!oneOf(c.w[i], {"where", "when", "in", "that"}) || c.usedAt(i)) continue;
        std::size_t lead = i - 1;
        if (!oneOf(c.w[lead], {"part", "bit", "moment", "section", "shot", "clip", "one", "scene", "footage"})) continue;
        if (c.w[i] != "where" && c.w[i] != "when" && !(c.w[i] == "in" && i + 1 < c.w.size() && c.w[i + 1] == "which"))
            continue;
        if (lead > 0 && oneOf(c.w[lead - 1], {"the", "that", "this"})) --lead;
        std::size_t k = c.w[i] == "in" ? i + 2 : i + 1;
        while (k < c.w.size() && oneOf(c.w[k], {"the", "a", "an", "my", "our", "that"})) ++k;
        if (k >= c.w.size()) continue;
        const auto t = token(c.w[k]);
        if (!t || t->kind != Token::Kind::file || t->index >= r.files.size()) continue;
        const auto a = r.context.project.asset(r.files[t->index]);
        if (!a) continue;
        QStringList name;
        for (const QString& w : request_text::baseName(QString::fromStdString(a->name)).toLower().split(
                 QRegularExpression(QStringLiteral("[^a-z0-9]+")), Qt::SkipEmptyParts))
            name << w;
        // The words of what happens, right after the shot's name: the name's own, words of one
        // meaning, where things go, and the verbs of going that carry them.
        std::size_t end = k + 1;
        bool told = false;
        while (end < c.w.size() && end < k + 4 && !token(c.w[end]) && !c.usedAt(end)) {
            const QString w = QString::fromStdString(c.w[end]);
            const auto way = ways.find(c.w[end]);
            const bool tells =
                name.contains(w) || sameMeaning(name, w) ||
                std::any_of(name.begin(), name.end(), [&](const QString& n) { return n.size() >= 4 && root(n) == root(w); }) ||
                (way != ways.end() && end > k + 1 &&
                 std::any_of(name.begin(), name.end(), [&](const QString& n) { return way->second.contains(n); }));
            const bool going = oneOf(c.w[end], {"goes", "go", "going", "flies", "fly", "flying", "comes", "come", "coming",
                                                "gets", "moves", "moving", "floats", "floating", "drifts", "sails",
                                                "sailing", "heads", "heading", "is", "are"});
            if (!tells && !(going && !told)) break;
            told = told || tells;
            ++end;
        }
        if (!told) continue;
        for (std::size_t x = lead; x < end; ++x)
            if (x != k) c.use(x, x + 1);
        return;
    }
}

// "Cut out the parts where the dog isn't looking", "remove the garden where the flowers are
// wilted", "slow down the bit when he jumps": a stretch of a shot told by what happens in it,
// which Local can't see. Where someone talks or nobody does, and where a clip shows or
// starts, are read by the rules for speech, pauses and places; the index of the word.
std::optional<std::size_t> contentCondition(const Clause& c) {
    static const std::initializer_list<std::string_view> stretch{
        "part", "parts", "bit", "bits", "moment", "moments", "section", "sections", "scene", "scenes", "stretch",
        "stretches", "shot", "shots", "clip", "clips", "one", "ones", "footage", "times", "place", "places"};
    for (std::size_t i = 1; i + 1 < c.w.size(); ++i) {
        if (!oneOf(c.w[i], {"where", "when", "whenever"}) || c.usedAt(i)) continue;
        const std::string& before = c.w[i - 1];
        // "Make the talk brighter when he smiles": a clip named earlier in the clause is what
        // the moment is of; "when you can", "when done" say when to do it.
        bool clipBefore = false;
        for (std::size_t k = 0; k < i; ++k)
            clipBefore = clipBefore || (token(c.w[k]) && token(c.w[k])->kind != Token::Kind::text);
        const bool whenToDo = oneOf(c.w[i + 1], {"you", "i", "we", "done", "finished", "possible", "ready", "needed",
                                                 "necessary", "required"});
        if (!oneOf(before, stretch) && !(token(before) && token(before)->kind != Token::Kind::text) &&
            !(clipBefore && !whenToDo))
            continue;
        // "Put the march where it was", "back where it used to be": the place of what was
        // named before, nothing that happens in the shot.
        if (oneOf(c.w[i + 1], {"it", "that", "they"}) && i + 2 < c.w.size() &&
            oneOf(c.w[i + 2], {"was", "were", "played", "used", "had", "sat", "went"}) &&
            std::all_of(c.w.begin() + qsizetype(i + 3), c.w.end(), [](const std::string& w) {
                return oneOf(w, {"before", "to", "be", "play", "playing", "laid", "put", "been", "earlier", "go"});
            }))
            continue;
        // "Put the march where the flamenco was": the place of a thing named, no moment in a shot.
        {
            std::size_t k = i + 1;
            if (k < c.w.size() && c.w[k] == "the") ++k;
            if (k + 1 < c.w.size() && token(c.w[k]) && token(c.w[k])->kind != Token::Kind::text &&
                oneOf(c.w[k + 1], {"was", "is", "played", "plays", "used", "sat", "sits"}))
                continue;
        }
        Clause rest{QString()};
        rest.w.assign(c.w.begin() + qsizetype(i + 1), c.w.end());
        rest.used.assign(rest.w.size(), false);
        if (has(rest, {"pause*", "silen*", "quiet", "nobody", "no one", "music", "song", "beat*", "is on",
                       "is on screen", "shows", "is showing", "comes on", "comes up", "plays", "is playing", "appears",
                       "starts", "begins", "ends", "finishes", "cuts", "changes"},
                true))
            continue;
        // Where someone talks is what captions and titles go with.
        if (has(rest, {"talk*", "speak*", "say*", "said"}, true) &&
            has(c, {"caption*", "subtitle*", "title*", "text", "music", "song"}, true) &&
            !has(rest, {"stop*", "finish*", "done"}, true))
            continue;
        return i;
    }
    return std::nullopt;
}

// "The clips with no sound", "the silent shots", "the ones that don't have audio": the
// shots told by having no sound of their own; the words that say so.
std::optional<Hit> silentShots(const Clause& c) {
    // "The silent bits" are the pauses between words, not shots.
    // "The video with no sound" is the whole edit made silent ("I want the video with no
    // sound"), unless something is asked of it after ("make the video with no sound half as
    // long") or it is taken out: then it is a shot told by having none.
    static const std::initializer_list<std::string_view> nouns{"clip", "clips", "shot", "shots", "one", "ones",
                                                               "video", "videos", "footage", "part", "scene"};
    const bool takenOut = has(c, {"remove", "delete", "drop", "lose", "cut", "get rid of", "take out", "take away",
                                  "ditch", "kill", "erase", "scrap"}, true);
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (!oneOf(c.w[i], nouns) || c.usedAt(i)) continue;
        const bool plain = oneOf(c.w[i], {"clip", "clips", "shot", "shots", "one", "ones"});
        if (i > 0 && oneOf(c.w[i - 1], {"silent", "soundless"})) return Hit{i - 1, i + 1};
        if (const auto without = find(c, {"with no", "without", "without any", "that have no", "that has no",
                                          "that don't have", "that dont have", "that do not have", "that doesn't have",
                                          "that doesnt have", "that have no own", "with no own", "which have no"},
                                      i + 1);
            without && without->begin == i + 1 && without->end < c.w.size()) {
            std::size_t end = without->end;
            if (oneOf(c.w[end], {"any", "their", "its"}) && end + 1 < c.w.size()) ++end;
            if (!oneOf(c.w[end], {"sound", "audio", "sounds"})) continue;
            ++end;
            if (at(c, end, "of their own")) end += 3;
            else if (at(c, end, "of its own")) end += 3;
            bool askedAfter = false;
            for (std::size_t k = end; k < c.w.size(); ++k)
                askedAfter = askedAfter || !oneOf(c.w[k], {"please", "pls", "thanks", "now", "too", "then", "on"});
            if (!plain && !askedAfter && !takenOut) continue;
            return Hit{i, end};
        }
    }
    return std::nullopt;
}

// "The dark clip", "the brightest one", "the vertical video": a shot told by a property
// its picture has, which is measured rather than seen. The words, the property, and
// whether more than one is meant ("the dark shots").
struct MeasuredWords {
    Hit words;
    enum class Property { dark, bright, vertical, horizontal, quiet, loud } property;
    bool most = false;    // "darkest", "brightest": the one furthest that way
    bool plural = false;
};

std::optional<MeasuredWords> measuredShot(const Clause& c) {
    using P = MeasuredWords::Property;
    static const std::initializer_list<std::string_view> singular{"clip", "shot", "one", "video", "footage", "scene",
                                                                  "part", "bit", "photo", "picture", "image", "pic",
                                                                  "take"};
    static const std::initializer_list<std::string_view> plural{"clips", "shots", "ones", "videos", "scenes", "parts",
                                                                "bits", "photos", "pictures", "images", "pics"};
    for (std::size_t i = 0; i + 2 < c.w.size(); ++i) {
        if (!oneOf(c.w[i], {"the", "that", "this", "those", "these"}) || c.usedAt(i + 1)) continue;
        std::size_t k = i + 1;
        // "The really dark one", "the super bright clip".
        while (k < c.w.size() && oneOf(c.w[k], {"really", "very", "super", "too", "quite", "kinda", "rather", "so", "only"})) ++k;
        if (k + 1 >= c.w.size() || c.usedAt(k) || c.usedAt(k + 1)) continue;
        const std::string& w = c.w[k];
        MeasuredWords m{Hit{i, k + 2}, P::dark};
        if (oneOf(w, {"dark", "darker", "dim", "gloomy", "murky", "underexposed", "shadowy"})) m.property = P::dark;
        else if (oneOf(w, {"darkest", "dimmest"})) m = {Hit{i, k + 2}, P::dark, true};
        else if (oneOf(w, {"bright", "brighter", "overexposed", "washed", "light"})) m.property = P::bright;
        else if (oneOf(w, {"brightest", "lightest"})) m = {Hit{i, k + 2}, P::bright, true};
        else if (oneOf(w, {"vertical", "portrait", "upright", "tall", "9:16"})) m.property = P::vertical;
        else if (oneOf(w, {"horizontal", "landscape", "wide", "widescreen"})) m.property = P::horizontal;
        else if (oneOf(w, {"quiet", "quieter", "faint"})) m.property = P::quiet;
        else if (oneOf(w, {"quietest", "faintest"})) m = {Hit{i, k + 2}, P::quiet, true};
        else if (oneOf(w, {"loud", "louder", "noisy", "noisier"})) m.property = P::loud;
        else if (oneOf(w, {"loudest", "noisiest"})) m = {Hit{i, k + 2}, P::loud, true};
        else continue;
        // "The quiet bits" are the pauses between words, and a soft look is the picture's: a shot
        // told by its sound is a shot, clip or one.
        if ((m.property == P::quiet || m.property == P::loud) &&
            !oneOf(c.w[k + 1], {"one", "ones", "clip", "clips", "shot", "shots", "video", "videos", "take", "takes",
                                "scene", "scenes"}))
            continue;
        if (oneOf(c.w[k + 1], plural)) m.plural = true;
        else if (!oneOf(c.w[k + 1], singular)) continue;
        // "The light one" said of a photo's weight is rare; "light" only before a picture word.
        if (w == "light" && !oneOf(c.w[k + 1], {"one", "clip", "shot", "video", "photo", "picture", "image"})) continue;
        return m;
    }
    return std::nullopt;
}

namespace {

// "Leave the water alone", "keep the sky as it is", "don't touch the boats": a clause that
// asks only that something stay the way it is.
bool staysAsItIs(const Clause& c) {
    std::size_t i = 0;
    while (i < c.w.size() && (oneOf(c.w[i], kPolite) || oneOf(c.w[i], {"but", "though", "and"}))) ++i;
    if (i >= c.w.size()) return false;
    const Clause rest = [&] {
        Clause out{QString()};
        out.w.assign(c.w.begin() + qsizetype(i), c.w.end());
        out.used.assign(out.w.size(), false);
        return out;
    }();
    if (oneOf(rest.w[0], {"leave", "keep"}))
        return has(rest, {"alone", "as it is", "as is", "as they are", "the way it is", "the way they are", "how it is",
                          "how they are", "untouched", "unchanged", "intact", "the same", "as it was", "as they were"});
    if (at(rest, 0, "don't touch") || at(rest, 0, "dont touch") || at(rest, 0, "do not touch") ||
        at(rest, 0, "don't change") || at(rest, 0, "dont change") || at(rest, 0, "do not change"))
        return true;
    return false;
}

// "Keep the frame as it is", "leave the length alone", "don't touch the colours", "the music
// is fine as it is", "keep it the same length": a clause that asks only that a part of the
// whole edit stay the way it is. The asks that would change that part; none when the clause
// says anything more.
std::optional<std::vector<Ask::What>> keptAsItIs(const Clause& c) {
    using W = Ask::What;
    struct Part {
        std::vector<std::string_view> nouns;
        std::vector<W> changedBy;
    };
    static const std::vector<Part> parts{
        {{"frame", "frame shape", "frame size", "shape", "aspect ratio", "ratio", "format", "orientation"}, {W::frame}},
        {{"length", "duration", "runtime", "run time", "running time", "timing", "overall length", "total length"},
         {W::length, W::pace}},
        {{"music", "song", "soundtrack", "tune", "background music", "backing track"}, {W::music}},
        {{"colour", "color", "colours", "colors", "look", "grade", "grading", "colour grade", "color grade",
          "colouring", "coloring"},
         {W::look, W::exposure, W::saturation, W::contrast, W::warmth}},
        {{"title", "titles", "text"}, {W::title}},
        {{"order", "shot order", "order of the shots", "order of the clips", "sequence"}, {W::order}},
        {{"speed", "playback speed"}, {W::speed, W::ramp}},
        {{"sound", "audio", "volume", "levels", "sound levels", "audio levels"}, {W::gain, W::levels}},
    };
    static const std::initializer_list<std::string_view> lead{"but", "and", "qfandqf", "also", "please", "just",
                                                              "though", "so", "then", "ok", "okay", "oh", "while"};
    static const std::initializer_list<std::string_view> pointing{"the", "its", "my", "our", "your", "this", "that",
                                                                  "their", "it's", "video's", "edit's"};
    // How it is to stay, said after what stays.
    static const std::initializer_list<std::string_view> tail{
        "as it is", "as is", "alone", "the same", "unchanged", "untouched", "intact", "how it is", "the way it is",
        "as it was", "the way it was", "where it is", "please", "too", "though", "for now", "exactly", "fine", "good",
        "ok", "okay", "perfect", "great", "right", "now", "thanks", "thank you", "as they are", "the way they are",
        "how they are", "as they were", "like it is", "like that", "like this", "already", "pls", "is", "are",
        "totally", "really", "just", "same", "as well", "untouched please", "it", "them"};
    std::size_t i = 0;
    while (i < c.w.size() && (oneOf(c.w[i], lead) || oneOf(c.w[i], kPolite))) ++i;
    if (i >= c.w.size()) return std::nullopt;
    const auto noun = [&](std::size_t k) -> std::optional<std::pair<std::size_t, const Part*>> {
        while (k < c.w.size() && oneOf(c.w[k], pointing)) ++k;
        if (k < c.w.size() && oneOf(c.w[k], {"whole", "overall", "current", "original", "existing"})) ++k;
        for (const Part& part : parts)
            if (const auto end = phrasesAt(c, k, part.nouns)) return std::make_pair(*end, &part);
        return std::nullopt;
    };
    // The rest of the clause says only how it stays; `said`: a word of staying was said.
    const auto onlyTail = [&](std::size_t k, bool said) {
        while (k < c.w.size()) {
            const auto end = phraseAt(c, k, tail);
            if (!end) return false;
            if (!oneOf(c.w[k], {"please", "too", "though", "now", "thanks", "pls", "is", "are", "really", "just",
                                "totally", "already", "it", "them"}))
                said = true;
            k = *end;
        }
        return said;
    };
    const Part* kept = nullptr;
    if (oneOf(c.w[i], {"keep", "keeping", "leave", "leaving"})) {
        std::size_t k = i + 1;
        // "Keep it the same length", "leave it at the same length".
        if (k < c.w.size() && c.w[k] == "it") {
            ++k;
            if (k < c.w.size() && c.w[k] == "at") ++k;
            if (k + 1 < c.w.size() && c.w[k] == "the" && c.w[k + 1] == "same")
                if (const auto n = noun(k + 2); n && onlyTail(n->first, true)) kept = n->second;
        } else if (const auto n = noun(k); n && onlyTail(n->first, true)) {
            kept = n->second;
        }
    } else if (const auto turned = phraseAt(c, i, {"don't", "dont", "do not", "never", "no need to", "please don't",
                                                  "without", "no changes to", "no change to", "nothing changes in"})) {
        std::size_t k = *turned;
        if (const auto verb = phraseAt(c, k, {"touch", "change", "alter", "mess with", "adjust", "modify", "touching",
                                              "changing", "altering", "messing with", "adjusting", "modifying"}))
            k = *verb;
        else if (!oneOf(c.w[i], {"no"}))
            return std::nullopt;
        if (const auto n = noun(k); n && onlyTail(n->first, true)) kept = n->second;
    } else if (const auto n = noun(i)) {
        // "The music is fine as it is", "the frame stays", "the length can stay".
        std::size_t k = n->first;
        if (const auto verb = phraseAt(c, k, {"is", "'s", "s", "stays", "stay", "can stay", "should stay", "remains",
                                              "can remain", "should remain", "looks", "is already", "are", "was"})) {
            const bool stays = oneOf(c.w[k], {"stays", "stay", "can", "should", "remains"});
            if (onlyTail(*verb, stays)) kept = n->second;
        }
    }
    if (!kept) return std::nullopt;
    return kept->changedBy;
}

// "Fix that", "sort it out", "can you do something about it": a verb of mending said of
// nothing but what the request said before it (a sound too loud, a shot too dark). What
// is mended is that, so it asks nothing of its own, least of all a better edit of the whole.
bool mendsWhatWasSaid(const Clause& c) {
    bool mending = false;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        // "…, make it pop", "make them look better": the shot said to be off made right.
        if (oneOf(w, {"fix", "fixed", "sort", "sorted", "solve", "deal", "handle", "correct", "repair", "address",
                      "care", "about", "sorting", "fixing", "tone", "pop", "better", "nicer", "right"})) {
            mending = true;
            continue;
        }
        if (oneOf(w, kPolite) || oneOf(w, {"it", "that", "this", "them", "those", "these", "out", "up", "with", "for",
                                           "me", "plz", "thanks", "thank", "the", "problem", "problems", "issue",
                                           "issues", "both", "too", "something", "do", "take", "of", "please", "pls",
                                           "can", "could", "would", "you", "that's", "thats", "all", "down", "a", "bit",
                                           "little", "slightly", "touch", "tad", "make", "look", "more", "again"}))
            continue;
        return false;
    }
    return mending;
}

// "The waves are too quiet", "turn the sizzle down": a thing the clause speaks of by a word
// of its own, which is no name in the library, no place in the edit and no word for the
// edit or its sound and picture. What the clause asks is of that thing, so it is never the
// clip the clause before named; the index of the word.
std::optional<std::size_t> ownThing(const Clause& c) {
    static const std::initializer_list<std::string_view> editWords{
        "video", "videos", "edit", "clip", "clips", "shot", "shots", "footage", "film", "movie", "whole", "entire",
        "rest", "others", "other", "end", "ending", "start", "beginning", "middle", "intro", "outro", "opening",
        "first", "second", "third", "fourth", "fifth", "last", "next", "previous", "final", "music", "song", "songs",
        "track", "tracks", "tune", "soundtrack", "sound", "sounds", "audio", "volume", "voice", "voices", "talking",
        "speech", "dialogue", "dialog", "narration", "colours", "colors", "colour", "color", "look", "picture",
        "pictures", "image", "images", "light", "lighting", "brightness", "contrast", "saturation", "exposure",
        "tone", "tones", "grade", "speed", "pace", "tempo", "length", "duration", "frame", "frames", "aspect",
        "ratio", "title", "titles", "text", "caption", "captions", "subtitles", "words", "transitions",
        "transition", "cuts", "cut", "fades", "fade", "pauses", "silences", "gaps", "order", "timeline", "project",
        "photo", "photos", "pic", "pics", "still", "stills", "selection", "selected", "playhead", "range", "bit",
        "bits", "part", "parts", "moment", "moments", "same", "best", "worst", "level", "levels", "mix", "noise",
        "noises", "one", "ones", "thing", "things", "top", "bottom", "background", "vibe", "feel", "mood", "style",
        "way", "time", "beat", "beats", "volume", "loudness", "quality", "overall", "main", "new", "original",
        "only", "world", "filter", "effect", "effects", "camera", "screen", "zoom", "trailer", "montage", "reel",
        "vlog", "slideshow", "piece", "content", "recording", "recordings", "material", "visuals", "scenery",
        "atmosphere", "everything", "lot", "whole thing", "story", "sequence", "scene", "scenes", "section",
        "sections", "segment", "segments", "warmth", "coolness", "darkness", "sharpness", "shadows",
        "highlights", "blacks", "whites", "hue", "tint", "vibrance", "grain", "glow", "cinematography", "grading",
        "colouring", "coloring", "focus", "energy", "rhythm", "flow", "timing", "clarity", "pacing", "editing",
        "edits", "cutting", "vibes", "feeling", "structure", "runtime", "colouring", "grading"};
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i) {
        if (!oneOf(c.w[i], {"the", "this", "that", "those", "these", "my", "his", "her", "our", "their"})) continue;
        // "The mountain's way too bright": the thing said with its "'s" ("is", or whose) is still the thing.
        std::string w = c.w[i + 1];
        if (w.size() > 2 && w.ends_with("'s")) w.resize(w.size() - 2);
        if (c.usedAt(i + 1) || token(w) || w.size() < 3 ||
            !std::all_of(w.begin(), w.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }) || oneOf(w, editWords))
            continue;
        // "The louder one", "the quieter bits": a comparative says which, it names nothing.
        // "The jogger running", "the driver": a word that only ends so is a thing.
        const std::string_view after = i + 2 < c.w.size() ? std::string_view(c.w[i + 2]) : "";
        if ((w.ends_with("er") || w.ends_with("est")) &&
            (after.empty() || oneOf(after, {"one", "ones", "bit", "bits", "part", "parts", "clip", "clips", "shot",
                                            "shots", "scene", "scenes", "section", "sections", "side", "half", "end",
                                            "moments", "take", "takes", "version", "of", "and", "or", "but"})))
            continue;
        return i + 1;
    }
    // "Sky is too dark", "waves sound too quiet": a bare word that a complaint opens with;
    // "tractor shot warmer please": one said right before the shot it names.
    std::size_t first = 0;
    while (first < c.w.size() && (c.usedAt(first) || oneOf(c.w[first], kPolite))) ++first;
    if (first + 1 < c.w.size()) {
        std::string w = c.w[first];
        const bool owns = w.ends_with("'s");
        if (owns) w.resize(w.size() - 2);
        const std::string_view next = c.w[first + 1];
        if ((owns || oneOf(next, {"is", "are", "was", "were", "looks", "look", "sounds", "sound", "seems", "seem",
                                  "feels", "feel", "shot", "clip", "scene", "footage"})) &&
            // "The look is too warm": an article or a word that points says which, it names nothing.
            !oneOf(w, {"the", "a", "an", "my", "our", "your", "their", "every", "any", "some", "no", "one", "each"}) &&
            !token(w) && w.size() >= 3 && std::all_of(w.begin(), w.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }) &&
            !oneOf(w, editWords) &&
            !oneOf(w, {"it", "its", "this", "that", "everything", "all", "they", "there", "which", "what", "who",
                       "she", "her", "his", "him", "you", "yours", "mine", "theirs", "ours", "nothing", "something",
                       "everyone", "anything", "here", "now", "why", "how", "these", "those", "each", "both"}) &&
            !isVerb(w))
            return first;
    }
    return std::nullopt;
}

// The words of the thing `ownThing` found at `at`: it and the words that go on naming it ("the
// ultraviolet room", "the sky"), up to what is said of it.
std::optional<Hit> thingPhrase(const Clause& c, std::size_t at) {
    std::size_t end = at;
    // "The glazing to 2 seconds", "the fireworks twice as long": an amount and what leads to it
    // say what is asked of the thing, never name it.
    while (end < c.w.size() && end < at + 4 && !c.usedAt(end) && !token(c.w[end]) && !isVerb(c.w[end]) &&
           !decimal(c.w[end]) && !numberAt(c.w, end) &&
           !oneOf(c.w[end], {"is", "are", "was", "were", "looks", "look", "seems", "seem", "feels", "feel", "sounds",
                             "sound", "s", "too", "way", "so", "really", "very", "and", "or", "but", "in", "on", "of",
                             "at", "with", "a", "an", "bit", "much", "more", "less", "should", "could", "needs",
                             "colours", "colors", "colour", "color", "lighting", "picture", "contrast", "by", "to",
                             "down", "up", "into", "for", "from", "twice", "half", "as", "than", "long", "short",
                             "off", "out", "please", "pls", "each", "all"}) &&
           !(c.w[end].size() > 4 && c.w[end].ends_with("er") &&
             !oneOf(c.w[end], {"water", "corner", "poster", "counter", "center", "centre", "border", "river", "tower",
                               "theater", "shelter", "banner", "flower", "letter", "number"})))
        ++end;
    if (end == at) return std::nullopt;
    return Hit{at, end};
}

// Whether the thing's last word is a part of what a picture shows ("the sky", "her face", "the
// water"), which no shot stands for.
bool pictureParts(const Clause& c, const Hit& thing) {
    for (std::size_t i = thing.begin; i < thing.end; ++i)
        if (oneOf(c.w[i].ends_with("'s") ? c.w[i].substr(0, c.w[i].size() - 2) : c.w[i],
                 {"sky", "skies", "water", "sea", "ocean", "waves", "wave", "lake", "river", "grass", "tree", "trees",
                  "leaves", "face", "faces", "skin", "eyes", "hair", "sun", "sunset", "clouds", "cloud", "foreground",
                  "wall", "walls", "floor", "ground", "sand", "snow", "road", "shadow", "corner", "corners", "edges",
                  "edge", "side", "sides", "left", "right", "boats", "boat", "car", "cars", "buildings", "building",
                  "people", "crowd", "person", "man", "woman", "kid", "kids", "dog", "cat", "flowers", "field",
                  "hills", "mountains", "mountain", "beach", "window", "windows", "lamp", "lamps", "sign", "logo",
                  "shirt", "dress", "jacket", "lips", "teeth", "hands", "hand", "glow", "flame", "fire", "smoke"}))
            return true;
    return false;
}

// Why a look asked of a thing in the picture ("the sky", "the water", "the boats") is not
// made: a grade or a look is the whole shot's, and giving the shot one is not what was asked.
const char* const kPartLook = " (Local changes the look of a whole shot, not of one part of its picture)";

// Whether a clause asks for a change of how something looks: its light, its colours, a look.
bool partLook(const Clause& c) {
    return pictureWords(c) ||
           has(c, {"brighten*", "darken*", "lighten*", "dim*", "saturat*", "desaturat*", "vivid*", "vibrant",
                   "colourful", "colorful", "red", "redder", "reddish", "orange*", "yellow*", "green*", "blue*", "purple*", "pink*",
                   "golden", "gold", "silver", "grey*", "gray*", "teal", "sepia", "black", "white", "mono", "monochrome",
                   "b&w", "paint*", "tint*", "hue", "shade", "sunset", "sunny", "glowing", "moody", "vintage",
                   "cold", "colder", "icy", "washed"},
               true);
}

// "Make the frog in the school play dance", "turn the sky in the beach pink": a thing
// inside a shot named after it, which Local can't see; whatever is asked is of the thing,
// never of the shot. The index of the thing's word.
std::optional<std::size_t> thingInShot(const Clause& c, const Reading& r) {
    // "Mute the dripping in the cave", "the wind in the hike is too loud": a sound in a shot
    // is the shot's own sound, whose level Local sets.
    if (has(c, {"mute*", "unmute*", "loud*", "quiet*", "volume", "silence*", "turn down", "turn up", "turn it",
                "hear", "hearing", "audible", "noise*", "sound*", "level*"},
            true))
        return std::nullopt;
    for (std::size_t from = 0; from < c.w.size();) {
        Clause rest{QString()};
        rest.w.assign(c.w.begin() + qsizetype(from), c.w.end());
        rest.used.assign(c.used.begin() + qsizetype(from), c.used.end());
        const auto thing = ownThing(rest);
        if (!thing) return std::nullopt;
        const std::size_t at = from + *thing;
        // Someone in a shot is heard there: "the woman in the chat clip is too quiet" is its sound.
        const bool person = oneOf(c.w[at], {"woman", "man", "guy", "lady", "girl", "boy", "kid", "child", "dude",
                                            "person", "people", "fella", "bloke", "speaker", "host", "presenter",
                                            "narrator", "singer", "voice", "voices", "teacher", "interviewer"});
        // "Get rid of the uncle walking through the dance floor shot", "remove the man at the
        // back of the toast": what is taken out is someone or something in the shot, never the
        // shot. Between the thing and where it is may stand what it does ("walking", "who is").
        const bool takingOut = (has(c, {"remove", "delete", "get rid of", "erase", "rid", "lose", "drop", "hide",
                                        "blur"},
                                    true) ||
                                (has(c, {"take", "cut", "edit", "crop", "get"}, true) && has(c, {"out", "off"}, true))) &&
                               !has(c, {"black bars", "bars", "borders", "letterbox*", "pillarbox*"}, true);
        std::optional<std::size_t> where;
        for (std::size_t k = at + 1; k < std::min(c.w.size(), at + 5) && !where; ++k) {
            if (token(c.w[k])) break;
            if (oneOf(c.w[k], {"in", "inside", "within"}) ||
                (takingOut && oneOf(c.w[k], {"through", "across", "on", "at", "from", "behind", "near", "by", "off",
                                             "out", "of", "into", "onto", "around"})))
                where = k;
        }
        const auto picture = [&](std::size_t k) {
            const auto t = token(c.w[k]);
            if (!t || t->kind == Token::Kind::text) return false;
            const Uuid id = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
            const auto a = r.context.project.asset(id);
            return !a || a->kind != MediaKind::audio;
        };
        if ((!person || takingOut) && where)
            for (std::size_t k = *where + 1; k < std::min(c.w.size(), *where + 5); ++k)
                if (picture(k)) return at;
        // "In the harbour shot make the sky orange", "on @beach, the water bluer": the shot
        // said first, as where the thing is.
        if (!person)
            for (std::size_t k = 0; k < at; ++k) {
                if (!picture(k)) continue;
                bool placed = false;
                for (std::size_t b = k; b-- > 0 && b + 4 >= k && !placed;) {
                    if (oneOf(c.w[b], {"in", "inside", "within", "on", "for", "from"})) placed = true;
                    else if (!oneOf(c.w[b], {"the", "this", "that", "my", "our"})) break;
                }
                if (placed) return at;
            }
        from = at + 1;
    }
    return std::nullopt;
}

}  // namespace

namespace {

// "Cut his clip to 5 seconds", "her shot": the shot of the person the clause before named.
bool ownedShot(const Clause& c) {
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
        if (oneOf(c.w[i], {"his", "her"}) &&
            oneOf(c.w[i + 1], {"clip", "shot", "video", "part", "bit", "footage", "scene", "take", "interview"}))
            return true;
    return false;
}

// How a note names one clip or library item a request named.
std::string nameOfPick(const Reading& r, const Uuid& id) {
    if (const auto a = r.context.project.asset(id)) return a->name;
    for (const auto& l : MagicMention::clipLabels(r.context.project))
        if (l.id == id) return l.name.toStdString();
    return "that clip";
}

// "The basket is too bright, also it feels slow", "the poster is too dark and it drags": a
// complaint of pace or length with "it", after a clause that only said how one shot looks or
// sounds, is as likely of the whole edit as of that shot. Asked back, which, and nothing
// changes for it. After a clause of that same shot's pace or length ("the beach is too slow,
// it drags") or with a verb that mends ("…, speed it up") "it" is that shot.
std::optional<std::string> itOrTheEdit(const Clause& c, const Reading& r, std::size_t asksAtStart, bool saidOfShot) {
    const Objects& p = r.previous;
    if (!saidOfShot || p.except || p.named.size() != 1 || asksAtStart == 0 || !ownVerb(c).empty()) return std::nullopt;
    using W = Ask::What;
    const W before = r.out.asks[asksAtStart - 1].what;
    if (before != W::look && before != W::exposure && before != W::saturation && before != W::contrast &&
        before != W::warmth && before != W::gain && before != W::levels)
        return std::nullopt;
    if (has(c, {"should", "needs", "need", "must", "ought", "want", "wants", "wish", "could", "would", "i'd", "we'd", "you'd", "it'd", "that'd", "can",
                "make", "get", "have", "let's", "lets", "please", "pls", "?"},
            true))
        return std::nullopt;
    const auto paceWords = find(c, {"slow", "slowly", "sluggish", "drags", "drag", "dragging", "drags on", "too long",
                                    "way too long", "goes on", "goes on forever", "goes on too long", "feels long",
                                    "boring", "too fast", "too quick", "rushed", "too short", "takes ages",
                                    "takes forever", "overstays"});
    if (!paceWords) return std::nullopt;
    std::optional<std::size_t> it;
    for (std::size_t i = 0; i < paceWords->begin && !it; ++i)
        if (oneOf(c.w[i], {"it", "it's", "its", "this", "that"})) it = i;
    if (!it) return std::nullopt;
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (token(c.w[i])) return std::nullopt;
    const std::string rest = (oneOf(c.w[*it], {"it's", "its"}) ? "'s " : " ") + r.typed(c, *it + 1);
    const std::string shot = request_text::baseName(QString::fromStdString(nameOfPick(r, p.named.front()))).toStdString();
    return "Is it " + shot + " that" + rest + ", or the whole edit?";
}


}  // namespace

namespace {

bool feelWordsFrom(const Clause& c, std::size_t i);

// "Keep it cool and calm", "leave it moody", "let it stay mellow", "keep the beach nice and
// warm": how the edit or a shot is to stay, said with a keeping verb and feel words alone,
// asks for no change, so no pace, look or colour is read from it. A keeping verb with
// anything else ("keep it under 30 seconds", "keep the music low", "keep only the beach")
// is read as usual.
bool keepsAFeel(const Clause& c) {
    std::size_t i = 0;
    while (i < c.w.size() && oneOf(c.w[i], kPolite) && c.w[i] != "let") ++i;
    if (i < c.w.size() && c.w[i] == "let" && i + 1 < c.w.size() && oneOf(c.w[i + 1], {"it", "things", "everything"}))
        i += 2;
    if (i >= c.w.size() || !oneOf(c.w[i], {"keep", "keeps", "stay", "stays", "leave", "remain", "remains"})) return false;
    return feelWordsFrom(c, i + 1);
}

}  // namespace

bool feelsKept(const Clause& c, bool previousKept) {
    if (keepsAFeel(c)) return true;
    if (!previousKept || !ownVerb(c).empty()) return false;
    std::size_t i = 0;
    while (i < c.w.size() && oneOf(c.w[i], kPolite)) ++i;
    return feelWordsFrom(c, i);
}

namespace {

// The words from `i` on are feel words ("cool and calm", "nice and warm"), with what they are
// said of ("it", "the vibe", a shot named) and the small words between them.
bool feelWordsFrom(const Clause& c, std::size_t i) {
    static const std::initializer_list<std::string_view> feels{
        "cool", "calm", "chill", "chilled", "relaxed", "relaxing", "mellow", "laid", "back", "easy", "gentle",
        "peaceful", "serene", "tranquil", "soothing", "dreamy", "moody", "dark", "bright", "light", "airy",
        "breezy", "warm", "cosy", "cozy", "sunny", "golden", "natural", "simple", "clean", "fresh", "raw", "real",
        "upbeat", "energetic", "lively", "fun", "happy", "cheerful", "playful", "exciting", "punchy", "snappy",
        "tight", "fast", "quick", "slow", "steady", "smooth", "cinematic", "vintage", "retro", "gritty", "colourful",
        "colorful", "vibrant", "sweet", "intimate", "honest", "minimal", "subtle", "classy", "elegant", "epic",
        "dramatic", "romantic", "emotional", "uplifting", "festive", "summery", "spooky", "tense", "mysterious",
        "authentic", "understated", "organic", "rustic", "nice", "lovely", "good", "great", "pretty", "beautiful"};
    static const std::initializer_list<std::string_view> what{
        "it", "this", "that", "things", "everything", "all", "the", "whole", "thing", "edit", "video", "film", "movie",
        "vibe", "vibes", "mood", "feel", "feeling", "look", "looks", "tone", "colours", "colors", "style", "overall",
        "atmosphere", "energy", "pace", "pacing", "shots", "clips", "footage", "rest", "of", "as", "is", "nice",
        "and", "very", "really", "pretty", "quite", "fairly", "super", "so", "kind", "kinda", "sort", "feeling",
        "looking", "throughout", "too", "also", "please", "thanks"};
    bool feel = false;
    for (; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        if (oneOf(w, feels)) {
            feel = true;
        } else if (const auto t = token(w); t && t->kind != Token::Kind::text) {
            continue;
        } else if (!oneOf(w, what)) {
            return false;
        }
    }
    return feel;
}

}  // namespace

bool onlySays(const Clause& c) {
    if (keepsAFeel(c)) return true;
    if (!ownVerb(c).empty()) return false;
    // "Translate the pilot's talk", "narrate the start": a clause that starts with a verb asks.
    if (LocalMagic::readsAsAsk(c.text.toStdString())) return false;
    // How it is, or that it is liked: "is", "looks", "what a", "I love".
    if (!has(c, {"is", "are", "was", "were", "looks", "look", "seems", "feels", "sounds", "it's", "that's", "s",
                 "love", "i like", "we like", "really like", "adore", "what a", "what an", "such a", "such an"},
             true))
        return false;
    // "Like 12 seconds": an amount is asked.
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (const auto n = numberAt(c.w, i); decimal(c.w[i]) || (n && n->end < c.w.size() && unitWord(c.w[n->end])))
            return false;
    // A complaint, a wish or a comparison asks for a change: "too dark", "it drags", "could be
    // shorter", "not bright enough", "a bit slow", "but the end is long".
    for (const std::string& w : c.w)
        if ((w.size() > 3 && w.ends_with("n't")) ||
            oneOf(w, {"dont", "cant", "wont", "isnt", "arent", "doesnt", "didnt", "wasnt", "shouldnt", "couldnt"}) ||
            oneOf(w, {"too", "enough", "not", "no", "never", "hardly", "barely", "drag", "drags", "dragging", "boring",
                      "dull", "slow", "slower", "long", "longer", "short", "shorter", "bad", "awful", "terrible",
                      "ugly", "wrong", "off", "weird", "rough", "messy", "shaky", "blurry", "noisy", "loud", "quiet",
                      "flat", "washed", "cold", "harsh", "choppy", "jarring", "abrupt", "rushed", "hectic", "meh",
                      "but", "needs", "need", "should", "could", "would", "i'd", "we'd", "you'd", "it'd", "that'd", "want", "wish", "more", "less", "bit",
                      "little", "kinda", "way", "hard", "than", "why", "annoying", "distracting", "fix", "please",
                      "pls", "dark", "darker", "brighter", "faster", "quicker", "quieter", "louder", "lame", "weak",
                      "pale", "grey", "gray", "lifeless", "muddy", "cut", "remove", "keep", "only", "just",
                      "?", "if", "instead", "rather", "lost", "missing", "hate", "dislike"}))
            return false;
    return true;
}

namespace {
bool amountSaid(const Ask& a);
}  // namespace

// "It drags", "it goes on forever", "they take too long", "too long", "way too slow anyway",
// "so boring": a complaint said as it is, with no verb that asks and no wish ("it should be
// shorter", "it needs to be quicker", "make it shorter" all ask). Beside a change asked of the
// same thing it is why that change is asked.
bool complains(const Clause& c) {
    std::size_t i = 0;
    while (i < c.w.size() && oneOf(c.w[i], {"and", "also", "plus", "honestly", "frankly", "anyway", "besides", "like"}))
        ++i;
    if (i >= c.w.size()) return false;
    for (std::size_t k = i; k < c.w.size(); ++k)
        if (isVerb(c.w[k]) ||
            oneOf(c.w[k], {"should", "shouldn't", "needs", "need", "must", "could", "would", "i'd", "we'd", "you'd", "it'd", "that'd", "can", "want", "wants",
                           "wish", "please", "pls", "has", "have", "ought", "let's", "lets", "?"}))
            return false;
    const std::string& first = c.w[i];
    const std::string_view next = i + 1 < c.w.size() ? std::string_view(c.w[i + 1]) : "";
    // "It drags", "this one goes on and on", "they took ages".
    if (oneOf(first, {"it", "this", "that", "they", "he", "she"})) {
        const std::string_view v = oneOf(next, {"one", "bit", "part", "shot", "clip"}) && i + 2 < c.w.size()
                                       ? std::string_view(c.w[i + 2])
                                       : next;
        return (v.size() > 3 && (v.ends_with("s") || v.ends_with("ed"))) ||
               oneOf(v, {"drag", "go", "take", "last", "run", "feel", "look", "seem", "went", "took", "ran", "felt",
                         "was", "were", "really", "just", "kinda", "totally", "definitely", "always"});
    }
    // "Too long", "way too slow", "so boring", "pointless", "a bit dull": a complaint with no
    // subject. A change to make ("shorter", "a bit quicker") is asked, not said.
    for (const std::string& w : c.w)
        if (w.size() > 4 && w.ends_with("er") && !oneOf(w, {"forever", "rather", "whatever", "either", "neither"}))
            return false;
    return has(c, {"too", "boring", "dull", "pointless", "tedious", "endless", "forever", "overlong", "useless",
                   "unnecessary", "meh", "ages", "lame"},
               true);
}

// "Is longer than 4 s", "'s over a minute", "runs under 10 seconds": where a clause with no
// verb that asks, no wish and no most ("should be under", "no longer than") compares a length
// with an amount, the words of the amount.
static std::optional<Hit> comparedLength(const Clause& c) {
    if (!ownVerb(c).empty()) return std::nullopt;
    if (has(c, {"should", "shouldn't", "needs", "need", "must", "ought", "want", "wants", "wish", "make", "keep",
                "cut", "trim", "get", "have", "can", "could", "would", "let's", "lets", "please", "pls", "no", "not",
                "never", "at most", "at least", "max", "maximum", "?", "but", "only", "just"},
            true))
        return std::nullopt;
    bool be = false;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        be = be || oneOf(c.w[i], {"is", "are", "was", "were", "it's", "its", "s", "runs", "lasts", "goes", "plays",
                                  "feels", "seems", "looks"});
        if (!be) continue;
        std::size_t k = i;
        if (oneOf(c.w[k], {"longer", "shorter", "more", "less"}) && k + 1 < c.w.size() && c.w[k + 1] == "than")
            k += 2;
        else if (oneOf(c.w[k], {"over", "under", "above", "below"}))
            k += 1;
        else
            continue;
        const auto n = numberAt(c.w, k);
        if (!n || n->end >= c.w.size() || !unitWord(c.w[n->end])) continue;
        // What is compared is the whole clause: nothing said after the amount.
        std::size_t end = n->end + 1;
        if (end < c.w.size() && oneOf(c.w[end], {"long", "now", "already", "right", "at", "the", "moment"})) return std::nullopt;
        if (end != c.w.size()) return std::nullopt;
        return Hit{k, end};
    }
    return std::nullopt;
}

bool hasOwnVerb(const Clause& c) { return !ownVerb(c).empty(); }
std::string verbOf(const Clause& c) { return ownVerb(c); }
bool verbWord(std::string_view w) { return isVerb(w); }

bool laysASongInstead(const Clause& c, const Reading& r) {
    if (!has(c, {"instead", "in its place", "in place of it", "in place of that", "to replace it", "replacing it"},
             true))
        return false;
    // In the place just named ("under that bit", "there", "under it"): a song laid elsewhere
    // instead of another song takes nothing off the shot named before.
    if (!placeBack(c) && !has(c, {"in its place", "in place of it", "in place of that", "to replace it",
                                  "replacing it"}, true))
        return false;
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (const auto t = token(c.w[i]); t && t->kind != Token::Kind::text) {
            const Uuid id = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
            if (const auto a = r.context.project.asset(id); a && a->kind == MediaKind::audio) return true;
        }
    return songDescribedBefore(c, c.w.size(), r.context.project);
}

// "Remove the siren but keep the engine", "mute the siren, not the engine", "I don't want to
// hear the siren, just the engine", "lose the siren while keeping the engine idling": one shot,
// told by two words of its name, said to lose one and keep the other, is two things inside it (two
// sounds of its mix, or two things its picture shows), never the shot. "Take the beach out but keep
// the sound": a sound kept while a shot told by a word of its name goes is of that shot too. Nothing
// here takes one thing out of a shot and keeps another; taking the shot out or muting it would lose
// what was to stay.
bool partsOneShot(const std::vector<Clause>& clauses, const Reading& r) {
    static const std::initializer_list<std::string_view> keepWords{
        "keep", "keeping", "keeps", "leave", "leaving", "save", "saving", "spare", "sparing", "preserve",
        "preserving", "retain", "retaining", "not", "except", "apart", "still"};
    static const std::initializer_list<std::string_view> changeWords{
        "remove", "removing", "delete", "deleting", "take", "taking", "rid", "cut", "cutting", "lose", "losing",
        "drop", "dropping", "kill", "killing", "ditch", "erase", "scrap", "mute", "muting", "silence", "lower",
        "lowering", "turn", "turning", "quiet", "quieter", "quieten", "reduce", "reducing", "hear", "without",
        "less", "softer", "fade", "duck", "filter", "clean", "eliminate", "strip", "out", "down", "away"};
    static const std::initializer_list<std::string_view> soundWords{
        "sound", "sounds", "noise", "noises", "hum", "humming", "hiss", "buzz", "rumble", "roar", "din",
        "audio", "ambience", "ambient", "idling", "idle", "whirring", "whine", "drone", "rattle"};
    static const std::initializer_list<std::string_view> little{"the", "a", "an", "my", "its", "that", "this", "of"};
    struct Said {
        Uuid id;
        std::string words;
        bool goes = false;  // said to go or go quiet, not changed otherwise
    };
    std::vector<Said> changed, kept;
    bool soundKept = false;
    for (const Clause& c : clauses) {
        // Where in the clause keeping is said: "keep …", "not …", "without losing …", "just the …".
        std::vector<bool> keeping(c.w.size() + 1, false);
        bool on = false;
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            const std::string& w = c.w[i];
            const std::string next = i + 1 < c.w.size() ? c.w[i + 1] : std::string();
            // "Not want the siren" is what goes; "don't mute the engine", "never touch the engine" keep.
            const bool wanting = oneOf(next, {"want", "wanna", "like", "need"});
            if (oneOf(w, keepWords) && !(oneOf(w, {"leave", "leaving"}) && oneOf(next, {"out", "off"})) &&
                !(w == "not" && wanting))
                on = true;
            else if (oneOf(w, {"don't", "dont", "never", "doesn't", "doesnt"}) && !wanting && !next.empty())
                on = true;
            else if (w == "without" && oneOf(next, {"losing", "removing", "cutting", "muting", "touching", "killing",
                                                    "hurting", "affecting", "changing", "lowering"}))
                on = true;
            else if (oneOf(w, {"just", "only", "but"}) && i + 1 < c.w.size()) {
                std::size_t k = i + 1;
                while (k < c.w.size() && oneOf(c.w[k], little)) ++k;
                if (k < c.w.size() && token(c.w[k]) && token(c.w[k])->kind == Token::Kind::file) on = true;
            }
            keeping[i + 1] = on;
        }
        const bool changes = std::any_of(c.w.begin(), c.w.end(), [](const std::string& w) {
            return oneOf(w, changeWords);
        }) || has(c, {"don't want", "dont want", "not want", "don't need", "dont need", "not need"}, true);
        // A shot said to go or go quiet, not cut to a length ("cut the beach to 3 seconds but keep
        // the sound" keeps the shot).
        const bool takesOut = changes && !has(c, {"shorter", "longer", "shorten", "trim", "second", "seconds", "sec",
                                                  "secs", "s", "half", "#", "speed", "slow", "faster", "slower",
                                                  "brighter", "darker", "warmer", "cooler"}, true);
        // "The engine can stay", "the engine is fine": what stays, said after it with no change
        // said between.
        const auto staysAfter = [&c](std::size_t i) {
            for (std::size_t k = i + 1; k < c.w.size(); ++k) {
                if (oneOf(c.w[k], changeWords) || token(c.w[k])) return false;
                if (oneOf(c.w[k], {"stay", "stays", "remain", "remains", "fine", "ok", "okay"})) return true;
            }
            return false;
        };
        bool staysSaid = false;
        bool otherFile = false;
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            const auto t = token(c.w[i]);
            if (!t || t->kind == Token::Kind::text) continue;
            if (t->kind != Token::Kind::file) {
                otherFile = true;
                continue;
            }
            Said s{r.files[t->index], QString::fromStdString(r.fileWords[t->index]).toLower().simplified().toStdString()};
            if (keeping[i] || staysAfter(i)) {
                kept.push_back(s);
                staysSaid = staysSaid || staysAfter(i);
            }
            else if (changes) {
                s.goes = takesOut;
                changed.push_back(s);
            }
            else
                otherFile = true;
        }
        const bool keepsASound = std::any_of(c.w.begin(), c.w.end(), [](const std::string& w) {
            return oneOf(w, soundWords);
        });
        if (keepsASound && (keeping.back() || staysSaid || (!changes && has(c, {"stay", "stays", "remain", "remains"}, true))) && !changes && !otherFile &&
            std::none_of(c.w.begin(), c.w.end(), [](const std::string& w) { return token(w).has_value(); }))
            soundKept = true;
    }
    for (const Said& k : kept)
        for (const Said& ch : changed)
            if (k.id == ch.id && k.words != ch.words) return true;
    if (!soundKept || changed.empty()) return false;
    // A shot told by a word of its name ("the beach"), not its whole name.
    return std::any_of(changed.begin(), changed.end(), [&r](const Said& ch) {
        const auto a = r.context.project.asset(ch.id);
        return ch.goes && a && a->kind != MediaKind::audio && a->kind != MediaKind::image;
    });
}

bool laysASongUnder(const Clause& c, const Project& p) {
    for (std::size_t u = 1; u < c.w.size(); ++u) {
        if (!oneOf(c.w[u], {"under", "underneath", "beneath", "behind", "below", "during", "over", "across",
                            "throughout"}))
            continue;
        return songDescribedBefore(c, u, p);
    }
    return false;
}

bool saysHowItIs(const Clause& c) {
    if (!ownVerb(c).empty()) return false;
    // "The sunset should come after the city", "the talk and the photo should go first": where
    // shots are to be, said of more than one named before.
    if (has(c, {"go", "come", "move", "sit", "play", "before", "after", "first", "last", "swap", "switch", "places"},
            true))
        return false;
    if (complains(c)) return true;
    for (std::size_t i = 1; i < c.w.size(); ++i)
        if (oneOf(c.w[i], {"is", "are", "was", "were", "isn't", "aren't", "should", "shouldn't", "needs", "must",
                           "ought", "looks", "seems", "feels", "sounds", "drags", "goes", "takes", "lasts"}))
            return true;
    return false;
}

namespace {

// "Put the beach in again after the city, 2 seconds long", "add the sunset at the end, make
// it 3 seconds", "…, just 2 seconds of it", "…, it should be 2 seconds": a length said on its
// own right after a shot put in is how long that shot plays, never a length of the shots it
// goes next to nor of the shot already there; right after a title put in ("…, 4 seconds
// long"), how long its words stay. The seconds, when the clause says no more than
// that; a clause that names a shot or the edit ("make the city 2 seconds", "make the whole
// thing 30 seconds") or says more or less ("3 more seconds") is read as itself. "It" could be
// the edit as well: a length as long as the edit is, or longer, is left to be read as itself.
std::optional<double> lengthOfShotJustPutIn(const Clause& c, const Reading& r) {
    if (r.out.asks.empty()) return std::nullopt;
    const Ask& added = r.out.asks.back();
    const bool shot = added.what == Ask::What::add && !added.amount.given() && added.place;
    const bool title = added.what == Ask::What::title && !added.remove && !added.retitle && added.lasting == 0;
    if (!shot && !title) return std::nullopt;
    // A title's own ways of being kept on ("have it stay on for 5 seconds") are read as a
    // change to it; only the bare length is taken here.
    if (title && has(c, {"make", "keep", "have", "let", "stay", "hold", "show", "run", "play", "last", "lasts", "give"},
                     true))
        return std::nullopt;
    static const std::initializer_list<std::string_view> says{
        "make", "it", "that", "this", "one", "should", "be", "is", "it's", "its", "only", "just", "about", "around",
        "roughly", "approximately", "approx", "exactly", "for", "long", "of", "keep", "last", "lasts", "play", "plays",
        "hold", "have", "let", "run", "runs", "the", "new", "shot", "clip", "photo", "copy", "please", "and", "qfandqf",
        "then", "so", "ish", "give", "show", "stay", "on", "screen", "and", "but", "max", "tops", "each", "or"};
    std::optional<double> seconds;
    bool pointed = false;
    for (std::size_t i = 0; i < c.w.size();) {
        if (c.usedAt(i)) {
            ++i;
            continue;
        }
        if (const auto n = numberAt(c.w, i); n && n->end < c.w.size() && unitSeconds(c.w[n->end]) && n->value > 0) {
            if (seconds) return std::nullopt;
            seconds = n->value * *unitSeconds(c.w[n->end]);
            i = n->end + 1;
            continue;
        }
        if (!oneOf(c.w[i], says) || negated(c.w, i)) return std::nullopt;
        pointed = pointed || oneOf(c.w[i], {"it", "it's", "its", "that", "this"});
        ++i;
    }
    if (!seconds) return std::nullopt;
    if (pointed) {
        double end = 0;
        for (const Clip& k : orderedClips(r.context.project)) end = std::max(end, k.end());
        if (*seconds >= end) return std::nullopt;
    }
    return seconds;
}

// How far an edge is moved inward by what follows its verb at `verb`: a number
// of seconds and one of `afterSeconds` ("1 second later", "2 s into it"), or one
// of `bare` alone ("later", "a bit sooner": the step a trim gives, smaller for
// "a bit"). None when no such move is said.
std::optional<AskAmount> inwardMove(Clause& c, std::size_t verb, std::initializer_list<std::string_view> afterSeconds,
                                    std::initializer_list<std::string_view> bare) {
    for (std::size_t i = verb + 1; i < c.w.size(); ++i) {
        if (const auto n = numberAt(c.w, i); n && n->end < c.w.size() && unitSeconds(c.w[n->end]) && n->value > 0) {
            const std::size_t k = n->end + 1;
            if (k < c.w.size() && oneOf(c.w[k], afterSeconds))
                return AskAmount::relative(-n->value * *unitSeconds(c.w[n->end]));
            return std::nullopt;
        }
        if (oneOf(c.w[i], bare)) {
            const bool slight = has(c, {"a bit", "a little", "slightly", "a touch", "a tad", "bit", "little"}, true);
            AskAmount amount = AskAmount::factor(slight ? 0.9 : 0.75);
            amount.slight = slight;
            return amount;
        }
    }
    return std::nullopt;
}

// The length ask of the one shot of the edit named, its `edge` ("start" or
// "end") moved in by `amount`; none unless exactly one such shot is named.
std::optional<Ask> shotEdgeMovedIn(Clause& c, const Reading& r, const AskAmount& amount, const char* edge) {
    const Objects o = objectsOf(c, r);
    if (o.pictures.size() + o.clips.size() != 1 || o.except || !o.songs.empty()) return std::nullopt;
    if (!o.pictures.empty() && !inEdit(o.pictures.front(), r.context.project)) return std::nullopt;
    Ask a = make(Ask::What::length, c, r);
    a.target = pictureTarget(o, r);
    a.value = edge;
    a.amount = amount;
    c.use(0, c.w.size());
    return a;
}

// "Start the city one second later", "begin the beach 2 s in", "have the city start a bit
// later", "the city should start 1 second later": the shot named is to start further into
// itself, which is its head cut off by the seconds said (by the step a trim gives when none
// are), never a move of it to the start of the edit. "Start with the city", "start the video
// with the city" and the music starting later say something else. The length ask made, or none.
std::optional<Ask> laterStart(Clause& c, const Reading& r) {
    // "Start it later, at the traffic" after a clause of the song: the song, starting at a shot.
    if (r.previousMusic ||
        has(c, {"music", "song", "songs", "tune", "track", "soundtrack", "with", "on", "video", "film", "edit", "movie",
                "earlier", "sooner", "it", "them", "at", "from", "when", "where", "after", "before", "until"}, true))
        return std::nullopt;
    std::optional<std::size_t> verb;
    for (std::size_t i = 0; i < c.w.size() && !verb; ++i)
        if (oneOf(c.w[i], {"start", "starts", "begin", "begins", "starting", "beginning"}) && !c.usedAt(i)) verb = i;
    if (!verb) return std::nullopt;
    // What follows the verb: "later", "a bit later", "1 second later", "2 seconds in", "2 s into it".
    const std::optional<AskAmount> amount = inwardMove(c, *verb, {"later", "in", "into", "further"}, {"later", "further"});
    return amount ? shotEdgeMovedIn(c, r, *amount, "start") : std::nullopt;
}

// "Make the talk clip end sooner", "end the city a bit earlier", "the beach should finish 1
// second earlier": the shot named is to end before it does now, which is its tail cut off by
// the seconds said (by the step a trim gives when none are), as a later start cuts its head.
// The edit said to end sooner ("make the video end sooner", "end the video 2 seconds earlier")
// loses its own end the same way, off its last shots. The music ending sooner, or an end said
// at a place ("end it at the city", "when the talk ends") say something else. The length ask
// made, or none.
std::optional<Ask> soonerEnd(Clause& c, const Reading& r) {
    if (r.previousMusic ||
        has(c, {"music", "song", "songs", "tune", "track", "soundtrack", "later", "it", "them", "at", "from", "when",
                "where", "after", "before", "until", "with", "on"}, true))
        return std::nullopt;
    const std::optional<Hit> edit = find(c, {"the video", "the film", "the edit", "the movie", "the whole thing",
                                             "my video", "the whole video"}, 0, true);
    if (!edit && has(c, {"video", "film", "edit", "movie"}, true)) return std::nullopt;
    std::optional<std::size_t> verb;
    for (std::size_t i = 0; i < c.w.size() && !verb; ++i)
        if (oneOf(c.w[i], {"end", "ends", "finish", "finishes", "stop", "stops", "ending", "finishing"}) && !c.usedAt(i))
            verb = i;
    if (!verb) return std::nullopt;
    // What follows the verb: "sooner", "a bit earlier", "1 second earlier", "2 s sooner".
    const std::optional<AskAmount> amount = inwardMove(c, *verb, {"earlier", "sooner"}, {"earlier", "sooner"});
    if (!amount) return std::nullopt;
    if (edit) {
        const Objects o = objectsOf(c, r);
        if (!o.pictures.empty() || !o.clips.empty() || o.except || !o.songs.empty()) return std::nullopt;
        Ask a = make(Ask::What::length, c, r);
        a.place = AskPlace{AskPlace::Kind::end, 0, {}, "from the end"};
        a.amount = *amount;
        c.use(0, c.w.size());
        return a;
    }
    return shotEdgeMovedIn(c, r, *amount, "end");
}

}  // namespace

namespace {

// "It feels slow", "it drags a bit", "feels too long", "kinda boring": a remark alone on how
// the whole edit plays, naming no shot or thing, with no verb that asks, no wish and nothing of
// its sound or picture. Whether it is said of a part of the edit ("the middle is boring", "the
// start drags"), which no shot stands for, is `part`; none when the clause is no such remark.
struct PaceRemark {
    std::optional<Hit> part;
};
std::optional<PaceRemark> paceRemark(const Clause& c) {
    for (const std::string& w : c.w)
        if (token(w) || decimal(w)) return std::nullopt;
    if (!ownVerb(c).empty() || ownThing(c)) return std::nullopt;
    // "The middle part", "the middle section": a part of the edit by where it lies, no thing in it.
    Clause probe = c;
    for (std::size_t i = probe.w.size(); i-- > 1;)
        if (oneOf(probe.w[i], {"part", "section", "bit", "stretch", "portion", "segment"}) &&
            oneOf(probe.w[i - 1], {"middle", "mid"})) {
            probe.w.erase(probe.w.begin() + qsizetype(i));
            if (i < probe.used.size()) probe.used.erase(probe.used.begin() + qsizetype(i));
        }
    if (has(probe, {"should", "shouldn't", "needs", "need", "must", "ought", "want", "wants", "wish", "could", "would", "i'd", "we'd", "you'd", "it'd", "that'd",
                "can", "make", "get", "have", "let's", "lets", "please", "pls", "?", "cut", "trim", "speed", "tighten",
                "shorten", "try", "how", "not", "isn't", "doesn't", "don't", "never", "no", "too short", "too fast",
                "too quick", "rushed", "quick", "fast", "music", "song", "songs", "track", "tune", "sound", "audio",
                "voice", "voices", "colour*", "color*", "look", "looks", "title*", "text", "caption*", "light*",
                "picture", "dark", "bright", "loud", "quiet", "love", "like", "great", "good", "nice", "fine",
                "perfect", "but", "if", "intro", "outro", "first", "last", "final", "clip", "clips", "shot", "shots",
                "section", "scene", "photo", "selection", "selected", "here", "there", "this bit", "that bit",
                "the bit", "part", "one"},
            true))
        return std::nullopt;
    // The pace word is what is said of the edit, so nothing but softening words follows it: "a
    // slow-motion moment" or "a slow zoom" is a thing asked for, never a remark.
    std::optional<Hit> said;
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (const auto h = find(c, {"slow", "sluggish", "drags", "drag", "dragging", "too long", "bit long",
                                    "little long", "kinda long", "kind of long", "so long", "way too long",
                                    "quite long", "rather long", "pretty long", "feels long", "goes on", "forever",
                                    "takes ages", "ages", "boring", "dull", "tedious", "overlong", "lengthy",
                                    "long winded", "long-winded"},
                                i, true);
            h && h->begin == i)
            said = h;
    if (!said) return std::nullopt;
    for (std::size_t i = said->end; i < c.w.size(); ++i)
        if (!oneOf(c.w[i], {"a", "bit", "little", "lot", "to", "me", "us", "honestly", "tbh", "imo", "overall", "now",
                            "right", "at", "the", "moment", "times", "in", "places", "somehow", "really", "though",
                            "tho", "i", "think", "feel", "guess", "lol", "still", "currently", "sometimes", "kind",
                            "of", "kinda", "sort", "sorta", "too", "very", "quite", "so", "super", "pretty", "all",
                            "together", "altogether", "overall", "as", "it", "is", "stands", "atm", "you", "know",
                            "somewhat", "rather", "and", "slow", "long", "boring", "dull", "forever", "on", "for",
                            "ages", "honest", "be", "bits", "middle", "start", "beginning", "ending", "end", "opening",
                            "part", "section", "stretch", "half", "halfway", "towards", "toward", "near", "around", "second", ".", "!", "..."}))
            return std::nullopt;
    return PaceRemark{find(c, {"the middle", "the start", "the beginning", "the ending", "the end", "the first half",
                               "the second half", "the opening", "halfway", "middle", "start", "beginning", "ending",
                               "opening"},
                           0, true)};
}


// The shots of the edit's main picture track, in the order they play.
std::vector<Clip> mainShots(const Project& p) {
    std::vector<Clip> shots;
    if (p.videoTracks.empty()) return shots;
    for (const Clip& k : p.clips)
        if (isPicture(k) && k.trackID == p.videoTracks.front().id) shots.push_back(k);
    std::stable_sort(shots.begin(), shots.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return shots;
}

// A part of the edit said by where it lies: "the beginning", "the very end", "the ending of the
// video", "the last part", "the middle bit". Never a part of something else ("the end of the
// song", "the intro title"), nor the whole stretch ("from start to finish", "until the end").
struct EditPart {
    enum class Kind { start, end, middle };
    Kind kind;
    Hit words;
};

std::vector<EditPart> editParts(const Clause& c, bool& whole) {
    std::vector<EditPart> parts;
    whole = false;
    static const std::initializer_list<std::string_view> pieces{"part", "bit", "section", "stretch", "portion",
                                                                "segment", "half", "third"};
    for (std::size_t i = 1; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        std::optional<EditPart::Kind> kind;
        std::size_t end = i + 1;
        if (oneOf(w, {"beginning", "start", "opening", "intro", "introduction"})) kind = EditPart::Kind::start;
        else if (oneOf(w, {"end", "ending", "outro", "finale", "finish"})) kind = EditPart::Kind::end;
        else if (w == "middle") kind = EditPart::Kind::middle;
        else if (i + 1 < c.w.size() && oneOf(c.w[i + 1], pieces)) {
            // "The first part", "the closing section", "the final bit".
            if (oneOf(w, {"first", "opening", "early"})) kind = EditPart::Kind::start;
            else if (oneOf(w, {"last", "final", "closing", "end", "late"})) kind = EditPart::Kind::end;
            else if (oneOf(w, {"middle", "mid", "central"})) kind = EditPart::Kind::middle;
            // "The first half" and "the last third" are a share of the edit's time, read elsewhere.
            if (oneOf(c.w[i + 1], {"half", "third"})) kind.reset();
            end = i + 2;
        }
        if (!kind) continue;
        // "The start", "the very end", "its ending".
        std::size_t lead = i;
        if (lead > 0 && oneOf(c.w[lead - 1], {"very", "whole", "entire"})) --lead;
        // "The start and end": one "the" for both.
        const bool shared = lead > 0 && c.w[lead - 1] == "qfandqf" && !parts.empty();
        if (!shared && (lead == 0 || !oneOf(c.w[lead - 1], {"the", "its"}))) continue;
        if (!shared) --lead;
        if (c.usedAt(i)) continue;
        // "From start to finish", "all the way to the end", "until the end": the whole of it.
        if (lead > 0 && oneOf(c.w[lead - 1], {"from", "to", "until", "till", "til", "through", "thru", "throughout"})) {
            whole = true;
            continue;
        }
        // "The end title", "the intro music", "the opening credits": that thing, not the edit's part.
        if (end < c.w.size() && oneOf(c.w[end], {"title", "titles", "text", "card", "credits", "music", "song", "songs",
                                                 "track", "tune", "screen", "caption", "captions", "fade", "fades",
                                                 "transition", "transitions", "shot", "shots", "clip", "clips",
                                                 "scene", "scenes", "photo", "photos", "one", "ones"}))
            continue;
        // "The end of the video" is the edit's; "the end of the song", "the start of the beach" are not.
        if (end + 1 < c.w.size() && c.w[end] == "of") {
            std::size_t k = end + 1;
            if (oneOf(c.w[k], {"it", "this"})) {
                end = k + 1;
            } else {
                if (oneOf(c.w[k], {"the", "my", "our", "this"}) && k + 1 < c.w.size()) ++k;
                if (k + 1 < c.w.size() && c.w[k] == "whole") ++k;
                if (!oneOf(c.w[k], {"video", "edit", "film", "movie", "thing", "clip", "reel", "montage", "timeline"}))
                    continue;
                end = k + 1;
            }
        }
        parts.push_back({*kind, Hit{lead, end}});
    }
    // "From the beginning to the end", "beginning to end": the whole of it, said by its two ends.
    if (has(c, {"start to finish", "start to end", "beginning to end", "start till end", "start until end",
                "throughout", "the whole video", "the whole edit", "the whole thing", "the whole film",
                "all the way through"},
            true))
        whole = true;
    return parts;
}

// The shots of a part of the edit said by where it lies: the beginning is the first shot, the
// end the last, the middle every shot between them. None for the middle of an edit of fewer
// than three shots, which has none between its ends.
std::vector<Uuid> shotsOfPart(const std::vector<Clip>& shots, EditPart::Kind kind) {
    std::vector<Uuid> ids;
    if (shots.empty()) return ids;
    if (kind == EditPart::Kind::start) ids.push_back(shots.front().id);
    else if (kind == EditPart::Kind::end) ids.push_back(shots.back().id);
    else
        for (std::size_t i = 1; i + 1 < shots.size(); ++i) ids.push_back(shots[i].id);
    return ids;
}

std::optional<PartPlayed> partPlayed(const Clause& c, const Project& p) {
    bool whole = false;
    // Read afresh: the words of the part may have been read as the place of the ask.
    Clause fresh = c;
    fresh.used.assign(fresh.w.size(), false);
    const std::vector<EditPart> parts = editParts(fresh, whole);
    const std::vector<Clip> shots = mainShots(p);
    if (parts.empty() || whole || shots.size() < 2) return std::nullopt;
    PartPlayed out{{std::numeric_limits<double>::infinity(), 0}, {}};
    for (const EditPart& part : parts) {
        if (part.kind == EditPart::Kind::middle && shots.size() < 3) return std::nullopt;
        for (const Uuid& id : shotsOfPart(shots, part.kind))
            if (const auto k = p.clip(id)) {
                out.span.first = std::min(out.span.first, k->start);
                out.span.second = std::max(out.span.second, k->end());
            }
        out.words.push_back(part.words);
    }
    if (!(out.span.first < out.span.second)) return std::nullopt;
    return out;
}

// The question asked back when the middle of the edit has no shot of its own.
std::string noMiddle(const std::vector<Clip>& shots, const std::string& said) {
    return "Which shot is " + said + "? The edit has " + (shots.size() == 1 ? "one shot" : "two shots") +
           ", so none lies between its first and last.";
}

// A look, or how fast the picture plays, asked of a part of the edit said by where it lies:
// "make the beginning punchier", "the ending is too dark", "the last few seconds are too
// bright", "make the middle faster". The beginning is the first shot, the end the last and the
// middle the shots between them; seconds at an end are the shots that play in them. The pace
// of a part is how fast its shots play. With no shot between the ends, which shots the middle
// is is asked back, and nothing changes. Never every shot.
void ofAPartOfTheEdit(Clause& c, Reading& r, const Objects& o, std::size_t asksAtStart,
                      const std::vector<EditPart>& parts) {
    const auto lookAsk = [](const Ask& a) {
        return a.what == Ask::What::look || a.what == Ask::What::exposure || a.what == Ask::What::saturation ||
               a.what == Ask::What::contrast || a.what == Ask::What::warmth || a.what == Ask::What::speed ||
               a.what == Ask::What::pace;
    };
    if (r.out.asks.size() <= asksAtStart || o.music || o.selection || o.playhead) return;
    const std::vector<Clip> shots = mainShots(r.context.project);
    if (shots.empty()) return;
    // Looks asked of a typed stretch at an end ("the last few seconds", "the first 5 seconds"): the
    // grade is of whole shots, so those the stretch lies over.
    if (o.span && o.pictures.empty() && o.clips.empty()) {
        const auto [from, to] = *o.span;
        std::vector<Uuid> in;
        for (const Clip& k : shots)
            if (std::min(k.end(), to) - std::max(k.start, from) > 0.05) in.push_back(k.id);
        if (in.empty()) return;
        for (std::size_t i = asksAtStart; i < r.out.asks.size(); ++i) {
            Ask& a = r.out.asks[i];
            if (a.target.kind != AskTarget::Kind::range || a.target.span != o.span) continue;
            // A look or a warmth the stretch itself takes; the rest of the grade goes by shots.
            if (a.what != Ask::What::exposure && a.what != Ask::What::saturation && a.what != Ask::What::contrast)
                continue;
            a.target.kind = AskTarget::Kind::clips;
            a.target.clips = in;
            a.target.named = in;
            a.target.span.reset();
            r.stretchShots.emplace_back(i, *o.span);
        }
        return;
    }
    if (o.picture() || parts.empty()) return;
    // "Make the middle shorter": a part made shorter or longer by a share of it is its shots so.
    const auto shareOfLength = [](const Ask& a) {
        return a.what == Ask::What::length && a.amount.kind == AskAmount::Kind::factor && !a.place && !a.remark;
    };
    bool any = false;
    for (std::size_t i = asksAtStart; i < r.out.asks.size(); ++i)
        any = any || ((lookAsk(r.out.asks[i]) || shareOfLength(r.out.asks[i])) &&
                      r.out.asks[i].target.kind == AskTarget::Kind::edit && !r.out.asks[i].target.except);
    if (!any) return;
    for (const EditPart& part : parts) c.use(part.words.begin, part.words.end);
    const std::string said = r.typed(c, parts.front().words.begin, parts.front().words.end);
    const bool middle = std::any_of(parts.begin(), parts.end(), [](const EditPart& p) {
        return p.kind == EditPart::Kind::middle;
    });
    if (middle && shots.size() < 3) {
        std::erase_if(r.out.asks, [&, n = std::size_t(0)](const Ask& a) mutable {
            const bool drop = n++ >= asksAtStart && lookAsk(a) && a.target.kind == AskTarget::Kind::edit;
            return drop;
        });
        r.out.unread.push_back(noMiddle(shots, said));
        r.previousUnread = true;
        return;
    }
    std::vector<Uuid> ids;
    for (const EditPart& part : parts)
        for (const Uuid& id : shotsOfPart(shots, part.kind)) addUnique(ids, id);
    // "Everything but the ending": every other shot.
    const bool except = find(c, {"except", "apart from", "other than", "but not", "besides", "everything but",
                                 "all but", "save for", "excluding", "not including"},
                             0, true)
                            .has_value();
    // "Tighten up the middle", "make the ending snappier": its shots cut shorter, by the step a
    // shot made shorter gets; the rest of the edit is not improved for it.
    const bool tighter = has(c, {"tighten*", "tighter", "snappier", "snappy", "punchier", "trim*", "shorter", "shorten*"},
                             true);
    bool tightened = false;
    for (std::size_t i = asksAtStart; i < r.out.asks.size(); ++i) {
        Ask& a = r.out.asks[i];
        if ((!lookAsk(a) && !shareOfLength(a)) || a.target.kind != AskTarget::Kind::edit) continue;
        if (a.what == Ask::What::pace && a.value == "fast" && tighter) {
            const bool slight = a.amount.slight || smallStep(c).has_value();
            a.what = Ask::What::length;
            a.amount = AskAmount::factor(slight ? 0.9 : 0.75);
            a.amount.slight = slight;
            a.value.clear();
            tightened = true;
        }
        // "Make the ending faster", "the middle should be calmer": those shots play faster or
        // slower, by the step a shot sped up or slowed down gets.
        if (a.what == Ask::What::pace && (a.value == "fast" || a.value == "calm")) {
            const bool slight = a.amount.slight;
            a.what = Ask::What::speed;
            a.amount = AskAmount::absolute(a.value == "fast" ? (slight ? 1.25 : 2) : (slight ? 0.75 : 0.5));
            a.amount.slight = slight;
            a.value.clear();
        }
        a.target.kind = AskTarget::Kind::clips;
        a.target.clips = ids;
        a.target.named = ids;
        a.target.except = except;
        a.target.words = said;
    }
    if (tightened)
        std::erase_if(r.out.asks, [&, n = std::size_t(0)](const Ask& a) mutable {
            return n++ >= asksAtStart && a.what == Ask::What::improve;
        });
}
}  // namespace

namespace {

// Times, places and occasions a song is wished to sound like ("more like a wedding", "a sunday
// morning feel", "less party"), which only say what kind of song is wished for.
bool occasionWord(std::string_view w) {
    return oneOf(w, {"wedding", "weddings", "bridal", "church", "churchy", "chapel", "cathedral", "sunday", "beach",
                     "beachy", "seaside", "holiday", "holidays", "vacation", "christmas", "xmas", "christmassy",
                     "halloween", "funeral", "memorial", "party", "partying", "birthday", "club", "disco",
                     "graduation", "picnic", "carnival", "circus", "fairground", "morning", "sunrise", "sunset",
                     "bedtime", "lullaby", "spa", "yoga", "workout", "gym", "dinner", "cafe", "lounge"});
}

// The word as a song's description reads it: "church-like" and "churchlike" church,
// "spookier" spooky.
std::string describedWord(std::string w) {
    for (std::string_view end : {"-like", "like", "-ish", "-y", "-esque", "esque"})
        if (w.size() > end.size() + 3 && w.ends_with(end)) {
            w = w.substr(0, w.size() - end.size());
            break;
        }
    return SongByFeel::plain(w);
}

// What plays a song or the kind it is ("fiddle", "oompah", "jazz"), as the song chooser reads it.
bool playedOrKind(const std::string& w) {
    return SongByFeel::isSound(w) || !SongByFeel::playedBy(w).empty() || oneOf(w, kSongKinds);
}

bool describesSongWord(const std::string& typed) {
    const std::string w = describedWord(typed);
    return occasionWord(w) || occasionWord(typed) || songMood(w) || songMood(typed) || playedOrKind(w) ||
           playedOrKind(typed);
}

}  // namespace

SongWished songWished(const Clause& c, const Project& p, const std::vector<Uuid>& files, bool musicBefore) {
    SongWished out;
    // How loud, how fast, where or how long a song plays, a song added beside it, one taken out,
    // a shot or a look: asks of their own, never a song's description.
    static const std::initializer_list<std::string_view> others{
        "quiet", "quieter", "quietly", "soft", "softer", "softly", "loud", "louder", "loudly", "volume", "level",
        "levels", "down", "up", "turn", "lower", "higher", "boost", "mute", "muted", "slow", "slower", "fast", "faster",
        "speed", "tempo", "pace", "shorter", "longer", "short", "long", "end", "ends", "ending", "start", "starts",
        "beginning", "fade", "fades", "loop", "repeat", "twice", "again", "under", "over", "behind", "beneath",
        "during", "add", "put", "lay", "too", "also", "well", "another", "second", "extra", "plus", "remove", "take",
        "out", "lose", "drop", "ditch", "delete", "no", "not", "don't", "dont", "do", "without", "hate", "never",
        "stop", "cut", "trim", "look", "colour", "color", "colours", "colors", "shot", "shots", "clip", "clips",
        "video", "edit", "title", "captions", "black", "white", "zoom", "keep", "leave", "beat", "beats", "only",
        "just", "once"};
    static const std::initializer_list<std::string_view> filler{
        "something", "anything", "some", "more", "less", "a", "an", "bit", "little", "kind", "of", "kinda", "sort",
        "sorta", "like", "with", "featuring", "the", "one", "ones", "music", "song", "songs", "tune", "tunes", "track",
        "soundtrack", "for", "please", "pls", "plz", "instead", "swap", "switch", "change", "replace", "use", "go",
        "try", "have", "can", "could", "we", "i", "id", "i'd", "would", "prefer", "rather", "want", "need", "get",
        "it", "make", "be", "should", "that", "thats", "that's", "which", "feels", "feel", "sounds", "sound",
        "sounding", "is", "really", "very", "much", "lot", "lots", "way", "so", "thing", "vibe", "vibes", "feeling",
        "mood", "type", "style", "genre", "maybe", "perhaps", "how", "about", "what", "let's", "lets", "give", "us",
        "me", "and", "qfandqf", "but", "or", "to", "in", "as", "this", "music's", "song's", "background", "backing",
        "quite", "pretty", "you", "wanna", "gimme", "ok", "okay", "actually", "than", "current", "atmosphere", "tone",
        "ish", "hey", "hi", "now", "then", "might", "may", "prefer", "preferably", "ideally",
        "would've", "id", "ya", "u", "pick", "choose", "on", "put's", "its", "it's", "more", "bit", "abit"};
    if (!songUnderEdit(p) || onlySays(c)) return out;
    bool musicSaid = false, occasion = false, musicOnly = false, cue = false, wish = false;
    // The description's words, with "less" or "not so" before it turning it round.
    std::vector<std::string> wished, unwished;
    bool less = false;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        // "The jazz one please", "I'd prefer the piano music": a song of the library named, one
        // that plays nowhere in the edit, is the one wished for.
        if (const auto t = token(w)) {
            const auto a = t->kind == Token::Kind::file && t->index < files.size() ? p.asset(files[t->index])
                                                                                  : std::nullopt;
            const bool laid = a && std::any_of(p.clips.begin(), p.clips.end(), [&](const Clip& k) {
                return k.kind == ClipKind::audio && !k.linkID && k.assetID == a->id;
            });
            if (!a || a->kind != MediaKind::audio || laid || out.named) return {};
            out.named = w;
            cue = true;
            continue;
        }
        if (oneOf(w, {"music", "song", "songs", "tune", "tunes", "soundtrack", "music's", "song's", "track"})) {
            musicSaid = true;
            // "The music is romantic", "the song sounds like a wedding": said as it is, no wish.
            if (w.ends_with("'s") || (i + 1 < c.w.size() && oneOf(c.w[i + 1], {"is", "sounds", "feels", "seems", "was",
                                                                                  "are", "has"})))
                out.statement = true;
            continue;
        }
        if (oneOf(w, {"should", "more", "less", "want", "need", "needs", "prefer", "rather", "instead", "could", "can",
                      "make", "swap", "switch", "change", "replace", "use", "try", "have", "get", "give"}))
            wish = true;
        if (oneOf(w, {"less", "fewer"})) {
            less = true;
            continue;
        }
        if (oneOf(w, {"more", "and", "qfandqf", "but", "something", "anything", "instead"})) less = false;
        if (oneOf(w, {"instead", "one", "something", "anything", "swap", "switch", "change", "replace", "prefer",
                      "rather"}))
            cue = true;
        if (oneOf(w, others)) return out;
        if (describesSongWord(w)) {
            const std::string said = describedWord(w);
            if (said != w && w.ends_with("er")) wish = true;
            occasion = occasion || occasionWord(said) || occasionWord(w);
            // A kind that is a word of the picture too ("make it pop", "cinematic") is music's
            // only said of the music.
            musicOnly = musicOnly || oneOf(said, {"party", "club", "disco", "partying"}) ||
                        ((playedOrKind(said) || playedOrKind(w)) &&
                         !oneOf(said, {"pop", "house", "cinematic", "dance", "country", "soul", "metal", "classical",
                                       "electronic", "indie", "acoustic", "light", "cool", "epic", "dramatic",
                                       "orchestral", "ambient", "folk", "march", "swing", "ballad"}));
            (less ? unwished : wished).push_back(said == "churchy" ? "church" : said);
            continue;
        }
        if (!oneOf(w, filler)) return out;
    }
    if (out.named) {
        // Named with no verb that lays it ("the jazz one please", "I'd prefer the piano music"):
        // that song. One said with a verb is read by the verb's own rules.
        out.describes = true;
        out.ofMusic = (wish || cue) && !has(c, {"use", "want", "need", "try", "get", "give", "play", "swap", "switch",
                                               "change", "replace", "go", "have", "pick", "choose"}, true);
        return out;
    }
    if (wished.empty() && unwished.empty()) return out;
    // A feel alone with no word for the song is the edit's ("make it calmer"), unless what plays
    // it or an occasion says it is music.
    out.describes = true;
    // Said of no song, a time or place ("make it feel like a sunday morning") may be the
    // picture's; what plays a song, its kind, or a party is music's.
    out.ofMusic = (musicSaid || musicOnly || (occasion && cue && c.w.size() > 1) || (musicBefore && cue)) &&
                  (wish || !out.statement);
    if (!out.ofMusic) return out;
    if (wished.empty())
        for (const std::string& w : unwished) {
            // Less of a feel: the other way.
            const auto f = SongByFeel::feelOf(w);
            const bool lively = f == SongByFeel::Feel::lively || f == SongByFeel::Feel::tense ||
                                f == SongByFeel::Feel::dramatic || oneOf(w, {"party", "club", "disco", "workout", "gym"});
            if (lively) wished.push_back("calmer");
            else if (f == SongByFeel::Feel::calm) wished.push_back("livelier");
            else if (f == SongByFeel::Feel::sad || f == SongByFeel::Feel::dark) wished.push_back("happier");
        }
    std::string style;
    for (const std::string& w : wished)
        if (style.find(w) == std::string::npos) style += (style.empty() ? "" : " ") + w;
    if (!style.empty()) out.style = style;
    return out;
}

// "No bagpipes", "no more piano please", "lose the drums", "take it out" after the piano was
// complained of: a song told by its name, by what plays it or by pointing back, with nothing
// but a word that takes it out, is taken out alone, the others playing on. Told by what plays
// it, of several songs laid that play so, which is asked back; of none laid, the library's one
// is named back as not in the edit.
// The songs a word for what plays a song tells ("piano", "bagpipes", "the jazz"): of those
// whose names say it, the ones laid when any is, else the library's; `laidOnly`: only laid ones.
std::vector<Uuid> songsToldBy(const std::string& w, const Project& p, bool laidOnly = false) {
    const std::string said = SongByFeel::plain(w);
    if (!SongByFeel::isSound(said) && SongByFeel::playedBy(said).empty()) return {};
    std::vector<Uuid> told, laid;
    for (const MediaAsset& a : p.assets)
        if (a.kind == MediaKind::audio && a.duration >= MusicBed::kShortestSong && SongByFeel::says(said, a)) {
            told.push_back(a.id);
            if (std::any_of(p.clips.begin(), p.clips.end(), [&](const Clip& k) {
                    return k.kind == ClipKind::audio && !k.linkID && k.assetID == a.id;
                }))
                laid.push_back(a.id);
        }
    return laid.empty() && !laidOnly ? told : laid;
}

bool songUnwanted(Clause& c, Reading& r, const std::vector<Uuid>& saidBefore, bool looselyBefore,
                  std::pair<std::size_t, std::size_t> unreadBefore) {
    const Project& p = r.context.project;
    if (!songUnderEdit(p)) return false;
    static const std::initializer_list<std::string_view> filler{
        "the", "a", "an", "any", "more", "please", "pls", "plz", "song", "songs", "music", "tune", "tunes", "track",
        "one", "ones", "i", "we", "really", "just", "now", "thanks", "thank", "you", "and", "qfandqf", "so", "very",
        "all", "whatsoever", "anymore", "can", "could", "would", "let's", "lets", "ok", "okay", "altogether",
        "completely", "entirely", "sound", "of", "with", "bit"};
    static const std::initializer_list<std::string_view> pointing{"it", "them", "that", "this", "those", "these"};
    bool removal = false, back = false;
    std::vector<Uuid> songs;
    std::string saidBy;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        const auto word = [&](std::size_t k) -> std::string_view { return k < c.w.size() ? c.w[k] : ""; };
        if (const auto t = token(w)) {
            const auto a = t->kind == Token::Kind::file && t->index < r.files.size() ? p.asset(r.files[t->index])
                                                                                    : std::nullopt;
            if (!a || a->kind != MediaKind::audio) return false;
            if (std::find(songs.begin(), songs.end(), a->id) == songs.end()) songs.push_back(a->id);
            continue;
        }
        if (oneOf(w, {"no", "without", "lose", "ditch", "remove", "delete", "drop", "kill", "scrap", "bin", "axe",
                      "nix", "mute"}) ||
            (w == "get" && word(i + 1) == "rid") || (w == "rid" && i > 0 && c.w[i - 1] == "get") ||
            (w == "take" && (word(i + 1) == "out" || word(i + 2) == "out" || word(i + 1) == "away" ||
                             word(i + 2) == "away")) ||
            (oneOf(w, {"out", "away"}) && i > 0 && std::find(c.w.begin(), c.w.begin() + std::ptrdiff_t(i), "take") !=
                                                       c.w.begin() + std::ptrdiff_t(i))) {
            removal = true;
            continue;
        }
        // "I don't want the piano", "we don't need the bagpipes".
        if (oneOf(w, {"don't", "dont", "do", "not"}) && (oneOf(word(i + 1), {"want", "need", "not"}) ||
                                                          oneOf(word(i + 2), {"want", "need"}))) {
            removal = true;
            continue;
        }
        if (oneOf(w, {"want", "need"}) && i > 0 && oneOf(c.w[i - 1], {"don't", "dont", "not"})) continue;
        if (w == "of" && i > 0 && c.w[i - 1] == "rid") continue;
        if (oneOf(w, pointing)) {
            back = true;
            continue;
        }
        if (oneOf(w, filler)) continue;
        // What plays it: the songs whose names say so.
        if (const auto told = songsToldBy(w, p); !told.empty()) {
            for (const Uuid& id : told)
                if (std::find(songs.begin(), songs.end(), id) == songs.end()) songs.push_back(id);
            saidBy = w;
            continue;
        }
        return false;
    }
    if (!removal) return false;
    bool fromBefore = false;
    if (songs.empty() && back && !saidBefore.empty()) {
        songs = saidBefore;
        fromBefore = true;
        if (looselyBefore && saidBefore.size() > 1) saidBy = "it";
    }
    if (songs.empty()) return false;
    // Told by what plays it, several laid: which is asked back.
    if (songs.size() > 1 && !saidBy.empty()) {
        std::string names;
        for (std::size_t i = 0; i < songs.size(); ++i)
            if (const auto a = p.asset(songs[i]))
                names += std::string(i == 0 ? "" : i + 1 == songs.size() ? " or " : ", ") + "@" +
                         request_text::baseName(QString::fromStdString(a->name)).toStdString();
        // What the clause before took out of them, or said of them, waits on the answer.
        if (fromBefore) {
            std::erase_if(r.out.asks, [&](const Ask& a) {
                return a.music && a.music->op == MusicAsk::Op::remove && a.music->song &&
                       std::find(songs.begin(), songs.end(), *a.music->song) != songs.end();
            });
            if (r.out.unread.size() > unreadBefore.first) r.out.unread.pop_back();
            else if (r.silent.size() > unreadBefore.second) r.silent.pop_back();
        }
        r.out.unread.push_back("Which song is “" + (fromBefore ? r.typed(c) : saidBy) + "”: " + names +
                               "? Local left the music as it was.");
        c.use(0, c.w.size());
        return true;
    }
    // "I hate the piano, take it out": what the clause before said of the song is why it goes.
    if (fromBefore) {
        if (r.out.unread.size() > unreadBefore.first) r.out.unread.pop_back();
        else if (r.silent.size() > unreadBefore.second) r.silent.pop_back();
    }
    const std::size_t before = r.out.asks.size();
    for (const Uuid& id : songs) {
        // Taken out already by the clause before ("I don't like the piano, remove it").
        if (std::any_of(r.out.asks.begin(), r.out.asks.end(), [&](const Ask& a) {
                return a.music && a.music->op == MusicAsk::Op::remove && a.music->song == id;
            }))
            continue;
        r.files.push_back(id);
        r.fileWords.push_back(r.typed(c));
        Clause out(QStringLiteral("remove ") + tokenWord(Token::Kind::file, r.files.size() - 1));
        music(out, r, objectsOf(out, r), "remove");
    }
    for (std::size_t k = before; k < r.out.asks.size(); ++k) r.out.asks[k].words = r.typed(c);
    c.use(0, c.w.size());
    r.previousMusic = true;
    return true;
}

namespace {

// "…but don't speed up grandad", "dont touch the director clip", "don't add any titles, just…":
// a clause that says what not to do asks nothing of its own. What it rules out is read from its
// words with the "don't" taken off: the kinds of change its verb and that reading name, on the
// shots it names (none: the whole edit). Music, loops and wishes ("don't loop it", "I don't want
// the photo") are read by their own rules.
bool readNotToDo(Clause& c, Reading& r) {
    using W = Ask::What;
    std::size_t i = 0;
    while (i < c.w.size() && (oneOf(c.w[i], {"but", "and", "qfandqf", "just", "so", "though", "also", "then", "ok",
                                             "okay", "oh", "however"}) ||
                              oneOf(c.w[i], kPolite)))
        ++i;
    const auto turned = phraseAt(c, i, {"don't", "dont", "do not", "never", "no need to", "don't you", "dont you"});
    if (!turned || *turned >= c.w.size()) return false;
    const std::size_t v = *turned;
    struct Verbs {
        std::vector<std::string_view> words;
        std::vector<W> kinds;
        bool every = false;
    };
    static const std::vector<Verbs> verbs{
        {{"touch", "change", "alter", "edit", "modify", "adjust", "mess", "fiddle", "tamper"}, {}, true},
        {{"trim", "cut", "shorten", "tighten", "chop", "shave", "snip", "crop"},
         {W::length, W::pace, W::pauses, W::speechEdge, W::remove}},
        {{"speed", "slow", "rush", "hurry", "accelerate", "quicken"}, {W::speed, W::ramp}},
        {{"brighten", "darken", "lighten", "dim"}, {W::exposure}},
        {{"warm", "cool"}, {W::warmth}},
        {{"saturate", "desaturate"}, {W::saturation}},
        {{"remove", "delete", "drop", "lose", "ditch", "take", "get", "throw"}, {W::remove}},
        {{"move", "reorder", "rearrange", "shuffle"}, {W::order}},
        {{"mute", "silence"}, {W::gain}},
        {{"zoom"}, {W::zoom}},
        {{"reverse"}, {W::reverse}},
        {{"freeze"}, {W::freeze}},
        {{"make", "turn", "give", "apply", "add", "put", "include", "insert", "stick", "use", "colour", "color",
          "grade", "filter"},
         {}},
    };
    const Verbs* verb = nullptr;
    for (const Verbs& group : verbs)
        if (std::find(group.words.begin(), group.words.end(), c.w[v]) != group.words.end()) verb = &group;
    if (!verb) return false;
    // Where a title goes ("don't put the title over the coach: Big Day") is read with the title;
    // "don't add any titles" asks for none.
    const bool adds = oneOf(c.w[v], {"add", "include", "insert", "use"});
    if (has(c, {"music", "song", "songs", "tune", "tunes", "soundtrack", "track", "beat", "beats", "loop", "audio",
                "sound", "volume"},
            true) ||
        (!adds && has(c, {"title", "titles", "text", "caption", "captions", "subtitle", "subtitles", "words",
                          "lower third", "writing"},
                      true)) ||
        std::any_of(c.w.begin(), c.w.end(), [](const std::string& w) {
            const auto t = token(w);
            return t && t->kind == Token::Kind::text;
        }))
        return false;
    for (std::size_t k = v; k < c.w.size(); ++k)
        if (const auto t = token(c.w[k]); t && t->kind != Token::Kind::text)
            if (const auto a = r.context.project.asset(t->kind == Token::Kind::file ? r.files[t->index]
                                                                                   : r.mentions[t->index].mention.id);
                a && a->kind == MediaKind::audio)
                return false;
    Reading::NotToDo no;
    no.words = r.typed(c);
    no.kinds = verb->kinds;
    const Asks said = AskReader::read(r.typed(c, v), r.context);
    if (std::any_of(said.asks.begin(), said.asks.end(), [](const Ask& a) { return a.music.has_value(); })) return false;
    no.asks = said.asks;
    for (const Ask& a : said.asks) {
        if (std::find(no.kinds.begin(), no.kinds.end(), a.what) == no.kinds.end()) no.kinds.push_back(a.what);
        if (a.target.kind == AskTarget::Kind::files && !a.target.except)
            for (const Uuid& id : a.target.files) addUnique(no.shots, id);
    }
    const Objects o = objectsOf(c, r);
    for (const Uuid& id : o.pictures) addUnique(no.shots, id);
    // "Don't speed up the talking": the shots somebody talks in.
    if (no.shots.empty() && has(c, {"talking", "talk", "speech", "dialogue", "dialog", "interview", "interviews",
                                    "speakers", "speaking", "voices"},
                                true))
        no.shots = talkingShots(r);
    // "Don't change the colours", "don't touch the length": a part of the whole edit kept as it
    // is, which is read as such.
    if (verb->every && no.shots.empty()) return false;
    if (verb->every) no.kinds.clear();
    else if (no.kinds.empty()) {
        // Nothing read of what is not to be done ("don't make it cheesy"): nothing is done for it.
        c.use(0, c.w.size());
        return true;
    }
    no.tempers = has(c, {"too", "overly", "so", "much", "overdo", "over the top"}, true);
    r.notToDo.push_back(std::move(no));
    c.use(0, c.w.size());
    return true;
}

// The way an ask moves a setting that goes one of several ways (a frame shape, a look, a pace,
// lighter or darker, faster or slower…), in words; none for an ask with no such way.
std::optional<std::string> wayOfAsk(const Ask& a) {
    using W = Ask::What;
    const bool stepped = a.amount.kind == AskAmount::Kind::relative && a.amount.value != 0;
    const bool up = a.amount.value > 0;
    switch (a.what) {
        case W::frame:
        case W::look: return a.value.empty() ? std::nullopt : std::optional(a.value);
        case W::pace:
            return a.value == "fast"   ? std::optional<std::string>("faster")
                   : a.value == "calm" ? std::optional<std::string>("calmer")
                                       : std::nullopt;
        case W::exposure: return stepped ? std::optional<std::string>(up ? "brighter" : "darker") : std::nullopt;
        case W::saturation:
            return stepped ? std::optional<std::string>(up ? "more colourful" : "less colourful") : std::nullopt;
        case W::contrast:
            return stepped ? std::optional<std::string>(up ? "more contrasty" : "less contrasty") : std::nullopt;
        case W::warmth: return stepped ? std::optional<std::string>(up ? "warmer" : "cooler") : std::nullopt;
        case W::speed:
            if (a.amount.kind == AskAmount::Kind::absolute && a.amount.value > 0 && a.amount.value != 1)
                return std::string(a.amount.value > 1 ? "faster" : "slower");
            return stepped ? std::optional<std::string>(up ? "faster" : "slower") : std::nullopt;
        default: return std::nullopt;
    }
}

// What the request said not to do, against what else it asks: a change of the whole edit
// leaves the shots out, one of those shots alone is taken off them, and one that can't leave
// them out, or that is the very thing ruled out, is named back and not done.
void keepWhatIsNotToBeDone(Reading& r) {
    using W = Ask::What;
    for (const Reading::NotToDo& no : r.notToDo) {
        if (no.tempers) continue;
        for (std::size_t i = 0; i < r.out.asks.size();) {
            Ask& a = r.out.asks[i];
            const auto rules = [&](W w) { return std::find(no.kinds.begin(), no.kinds.end(), w) != no.kinds.end(); };
            // A warmth is read as a warm or cool look until the reading is done: a look not to be
            // given ("don't make it black and white, make it warmer") rules out only a look named.
            const bool warmOrCool = a.what == W::look && (a.value == "Warm film" || a.value == "Cool night");
            const bool lookNamed = warmOrCool && has(Clause(QString::fromStdString(a.words)),
                                                     {"warm film", "cool night", "day for night", "golden hour",
                                                      "magic hour", "blue hour", "night", "nighttime"},
                                                     true);
            bool ruledOut = !a.music && (no.kinds.empty() || (rules(a.what) && (!warmOrCool || lookNamed)) ||
                                         (warmOrCool && rules(W::warmth)));
            // "Don't make it vertical, make it square", "don't make it darker, make it brighter":
            // the setting asked another way than the one ruled out is what is wanted instead. A
            // look or a warmth ruled out rules out every look and warmth, as above.
            if (const auto way = wayOfAsk(a); ruledOut && way && !no.kinds.empty() && a.what != W::look &&
                                              a.what != W::warmth) {
                bool other = false, same = false;
                for (const Ask& n : no.asks) {
                    const auto ruled = n.what == a.what ? wayOfAsk(n) : std::nullopt;
                    if (!ruled) continue;
                    (*ruled == *way ? same : other) = true;
                }
                if (other && !same) ruledOut = false;
            }
            if (!ruledOut) {
                ++i;
                continue;
            }
            bool drop = no.shots.empty();
            if (!drop) {
                AskTarget& t = a.target;
                const auto isSpared = [&](const Uuid& id) {
                    return std::find(no.shots.begin(), no.shots.end(), id) != no.shots.end();
                };
                const auto clipSpared = [&](const Uuid& id) {
                    const auto k = r.context.project.clip(id);
                    return k && k->assetID && isSpared(*k->assetID);
                };
                const bool leavesOut = a.what == W::look || a.what == W::exposure || a.what == W::saturation ||
                                       a.what == W::contrast || a.what == W::warmth || a.what == W::speed ||
                                       a.what == W::gain || a.what == W::reverse || a.what == W::zoom ||
                                       (a.what == W::length && a.amount.kind == AskAmount::Kind::factor &&
                                        !a.place && a.value.empty());
                if (t.kind == AskTarget::Kind::edit && leavesOut) {
                    t.kind = AskTarget::Kind::files;
                    t.files = no.shots;
                    t.named = no.shots;
                    t.except = true;
                } else if (t.kind == AskTarget::Kind::files && t.except) {
                    for (const Uuid& id : no.shots) addUnique(t.files, id);
                } else if (t.kind == AskTarget::Kind::files) {
                    std::erase_if(t.files, isSpared);
                    std::erase_if(t.named, isSpared);
                    drop = t.files.empty();
                } else if (t.kind == AskTarget::Kind::clips) {
                    std::erase_if(t.clips, clipSpared);
                    std::erase_if(t.named, clipSpared);
                    drop = t.clips.empty();
                } else {
                    drop = true;
                }
            }
            if (!drop) {
                ++i;
                continue;
            }
            const std::string named = "\u201c" + a.words + "\u201d (the request also says \u201c" + no.words + "\u201d)";
            if (std::find(r.out.unread.begin(), r.out.unread.end(), named) == r.out.unread.end())
                r.out.unread.push_back(named);
            r.out.asks.erase(r.out.asks.begin() + qsizetype(i));
            std::erase(r.stated, i);
            for (std::size_t& k : r.stated)
                if (k > i) --k;
        }
    }
}

}  // namespace

// Keeps the words the clause named back since `from` (unread, silent) as remarks of the shots
// it named (Reading::remarks).
void keepRemarks(Reading& r, const Objects& o, std::pair<std::size_t, std::size_t> from, bool colours) {
    const std::vector<Uuid> shots = shotsNamed(o);
    if (shots.empty() && !o.music) return;
    for (std::size_t i = from.first; i < r.out.unread.size(); ++i)
        r.remarks.push_back({r.out.unread[i], shots, r.out.asks.size(), colours});
    for (std::size_t i = from.second; i < r.silent.size(); ++i)
        r.remarks.push_back({r.silent[i], shots, r.out.asks.size(), colours});
    r.previousUnreadOfShots = true;
}

// "…but not the talk", "except the photo": a piece that only leaves shots out.
bool leavesOutAlone(const Clause& c) {
    std::size_t i = 0;
    while (i < c.w.size() && oneOf(c.w[i], {"but", "and", "qfandqf"})) ++i;
    if (i >= c.w.size() || !oneOf(c.w[i], {"not", "except", "excluding"})) return false;
    bool named = false;
    for (++i; i < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (t && t->kind != Token::Kind::text) named = true;
        else if (!oneOf(c.w[i], {"the", "a", "my", "this", "that", "shot", "shots", "clip", "clips", "one", "and",
                                 "qfandqf", "or", "nor", "please", "though", "photo", "video", "scene"}))
            return false;
    }
    return named;
}

// The clause before was named back for a look no look here makes ("give it a vhs look",
// "make it sepia"), which the picture was to have.
bool lookNamedBackBefore(const Reading& r) {
    return !r.out.unread.empty() && RequestReader::namesLookNotMade(r.out.unread.back());
}

// What the clause asks when read as if the clause before had been read: copies, so nothing of
// the clause or the reading changes.
bool readsOnItsOwn(Clause c, Reading r) {
    r.previousUnread = false;
    const std::size_t before = r.out.asks.size();
    readClause(c, r);
    return r.out.asks.size() > before;
}

// "It would be great if the beach was cooler", "it'd be awesome to have the city warmer", "it
// would look better with the beach in black and white", "make the photo shorter, that would be
// nice": a word of praise said of how things would be is the wish's frame, never a better edit of
// the whole asked for, nor a colour ("it would be cool if").
void useWishFrame(Clause& c) {
    static const std::initializer_list<std::string_view> praise{
        "great", "good", "nice", "nicer", "awesome", "amazing", "better", "best", "lovely", "cool", "fantastic",
        "wonderful", "brilliant", "perfect", "ideal", "fab", "fabulous", "super", "neat", "excellent", "helpful",
        "sweet", "epic", "grand", "fine", "ok", "okay", "fun", "happy", "glad", "grateful"};
    for (std::size_t i = 2; i < c.w.size(); ++i) {
        if (c.usedAt(i) || !oneOf(c.w[i], praise)) continue;
        std::size_t be = i - 1;
        while (be > 1 && oneOf(c.w[be], {"really", "so", "very", "super", "pretty", "quite", "even", "just", "much",
                                         "absolutely", "extra", "a", "lot"}))
            --be;
        if (!oneOf(c.w[be], {"be", "look", "seem", "feel", "work"}) ||
            !oneOf(c.w[be - 1], {"would", "will", "could", "might", "it'd", "itd", "that'd", "thatd", "it'll",
                                 "that'll", "i'd", "we'd", "you'd"}))
            continue;
        // What follows the frame is the wish itself, or nothing: "…great if", "…nice to have",
        // "…good, thanks".
        if (i + 1 < c.w.size() &&
            !oneOf(c.w[i + 1], {"if", "to", "when", "for", "that", "with", "without", "in", "as", "thanks", "thank",
                                "please"}))
            continue;
        c.use(be + 1, i + 1);
    }
}

void readClause(Clause& c, Reading& r) {
    // After a look named back ("make it sepia"), the clause and the reading as they stand here:
    // what "it" asks of the edit is read from them below.
    std::optional<Clause> clauseAtStart;
    std::optional<Reading> readingAtStart;
    if (r.previousUnread && lookNamedBackBefore(r)) {
        clauseAtStart.emplace(c);
        readingAtStart.emplace(r);
    }
    const bool unreadOfShotsBefore = std::exchange(r.previousUnreadOfShots, false);
    const std::pair<std::size_t, std::size_t> namedBackAtStart{r.out.unread.size(), r.silent.size()};
    useWishFrame(c);
    // "Black and white on the beach and the city but not the talk": shots left out that the
    // change just asked named none of are left out already; nothing more is asked. (One of
    // those it named is no longer left out by it, and is read below.)
    if (!r.out.asks.empty() && leavesOutAlone(c)) {
        const Ask& before = r.out.asks.back();
        const std::vector<Uuid> shots = shotsNamed(objectsOf(c, r));
        if ((before.target.kind == AskTarget::Kind::files || before.target.kind == AskTarget::Kind::clips) &&
            !before.target.except && !shots.empty() && !askedOfAny(before, shots)) {
            c.use(0, c.w.size());
            return;
        }
    }
    if (readNotToDo(c, r)) return;
    // "Just the middle of the city", "keep only the middle part of the talk": a stretch in the
    // middle of one shot said as what stays. Local cuts a shot at its start or its end by an
    // amount, so without how much goes from each end this is named back, never read as keeping
    // the whole file and dropping the others.
    if (const auto middle = find(c, {"middle of", "middle part of", "middle bit of", "middle section of",
                                     "centre of", "center of"});
        middle && has(c, {"keep", "keeping", "only", "just", "want", "leave"}, true) &&
        !has(c, {"put", "move", "place", "stick", "add", "insert", "title", "text", "zoom*", "slow*", "speed*",
                 "music", "song", "caption*", "frame", "crop*"},
             true)) {
        const Objects o = objectsOf(c, r);
        if (o.pictures.size() + o.clips.size() == 1 && !o.selection && !o.playhead && !o.range) {
            r.out.unread.push_back(fromVerb(c, r) +
                                   " (Local cuts a shot from its start or its end: say how many seconds to cut "
                                   "from each)");
            c.use(0, c.w.size());
            return;
        }
    }
    std::size_t asksAtStart = r.out.asks.size();
    // "Something calmer and more church-like for the music", "the jazz one please", "less party
    // more chill": what the song is to be like, said of the song under the edit, is a swap for
    // the library's song of that kind, never a pace, a speed or a level of anything.
    // Not one said to be made ("write us a soundtrack, something like the groove song"), nor
    // one laid where a song just taken out played.
    const bool afterOut = !r.out.asks.empty() && r.out.asks.back().music &&
                          r.out.asks.back().music->op == MusicAsk::Op::remove;
    // The songs this clause names, for "it" in the next one, whatever rule reads this one.
    std::vector<Uuid> songsHere;
    for (const std::string& w : c.w)
        if (const auto t = token(w); t && t->kind == Token::Kind::file && t->index < r.files.size())
            if (const auto a = r.context.project.asset(r.files[t->index]); a && a->kind == MediaKind::audio)
                songsHere.push_back(a->id);
    // Or told by what plays them, of the songs laid ("I hate the piano").
    const bool looselyBefore = std::exchange(r.songsSaidLoosely, songsHere.empty());
    if (songsHere.empty())
        for (const std::string& w : c.w)
            if (!token(w))
                for (const Uuid& id : songsToldBy(w, r.context.project, true))
                    if (std::find(songsHere.begin(), songsHere.end(), id) == songsHere.end()) songsHere.push_back(id);
    const std::vector<Uuid> songsBeforeHere = std::exchange(r.songsSaid, songsHere);
    const auto unreadBeforeHere = std::exchange(r.songsSaidUnread, std::pair(r.out.unread.size(), r.silent.size()));
    if (songUnwanted(c, r, songsBeforeHere, looselyBefore, unreadBeforeHere)) return;
    // "The music feels too sad, can we have something more upbeat": something of a feel wished for
    // right after the music was spoken of is a song too, said of nothing in the picture.
    const bool somethingAfterMusic =
        r.previousMusic && has(c, {"something", "anything", "one"}, true) &&
        !has(c, {"look", "looks", "colour*", "color*", "picture", "video", "edit", "shot", "shots", "clip", "clips",
                 "pace", "pacing", "cut", "cuts"},
             true) &&
        std::none_of(c.w.begin(), c.w.end(), [](const std::string& w) {
            const auto t = token(w);
            return t && t->kind != Token::Kind::text;
        });
    if (const SongWished wished = songWished(c, r.context.project, r.files, somethingAfterMusic);
        wished.ofMusic && (wished.style || wished.named) && !r.previousMadeMusic && (!afterOut || somethingAfterMusic)) {
        // "The song is boring, I want something more lively", "I don't like this music, something
        // calmer please": the clause before only said what is wrong with the song; this says what
        // it is to be instead, which is the one change.
        if (somethingAfterMusic) {
            if (!r.out.asks.empty() && r.out.asks.back().music &&
                (r.out.asks.back().music->op == MusicAsk::Op::swap || r.out.asks.back().music->op == MusicAsk::Op::remove))
                r.out.asks.pop_back();
            else if (r.previousUnread && !r.out.unread.empty())
                r.out.unread.pop_back();
        }
        Clause swap(wished.named ? QStringLiteral("swap the music for ") + QString::fromStdString(*wished.named)
                                 : QStringLiteral("swap the music for something ") + QString::fromStdString(*wished.style));
        const std::size_t before = r.out.asks.size(), unreadBefore = r.out.unread.size();
        music(swap, r, objectsOf(swap, r), "swap");
        // Its words, for the note, are the ones typed.
        for (std::size_t k = before; k < r.out.asks.size(); ++k) r.out.asks[k].words = r.typed(c);
        if (r.out.asks.size() > before || r.out.unread.size() > unreadBefore) {
            c.use(0, c.w.size());
            r.previousMusic = true;
            return;
        }
    }
    // After a shot put in or moved next to another, what this clause says of the shot before
    // is of the one put in or moved, unless it says them both ("make them 2 seconds shorter").
    // A shot put in again is a copy: "it" is the copy, and so are "the new one", "the copy" and
    // "the second one", which never mean the shot there nor the edit's second shot.
    const std::vector<Uuid> put = std::exchange(r.previousPut, {});
    const bool putCopies = std::exchange(r.previousPutCopies, false);
    const std::optional<Hit> theCopy =
        put.empty() || !putCopies
            ? std::nullopt
            : find(c, {"the new one", "the new clip", "the new shot", "the new copy", "the new version", "the new bit",
                       "the copy", "the duplicate", "the repeat", "the second one", "the second copy",
                       "the second clip", "the second shot", "the added one", "the added clip", "the added shot",
                       "the extra one", "the extra clip", "the extra shot", "the one you added", "the one added",
                       "the one just added", "the one you just added", "the one you put in", "that copy",
                       "this copy", "that new one", "this new one", "new one", "the copied one"},
                   0, true);
    if (!put.empty() &&
        (theCopy || !has(c, {"them", "both", "they", "they're", "each", "all", "those", "these", "two"}, true))) {
        const auto other = [&](const Uuid& id) { return std::find(put.begin(), put.end(), id) == put.end(); };
        std::erase_if(r.previous.pictures, other);
        std::erase_if(r.previous.clips, other);
        std::erase_if(r.previous.named, other);
        r.previous.added = putCopies;
    }
    const std::size_t unreadAtStart = r.out.unread.size() + r.silent.size();
    // "It feels slow", "it drags a bit", "feels too long": said first, of nothing named, a remark
    // on how the whole edit plays is the edit a little tighter, never a big cut nor a better
    // edit of the whole, which would change its looks and music too. Said of a part of it ("the
    // middle is boring"), which shots that part is are asked back, and nothing changes.
    // After other asks the remark is still of the whole edit when it names the whole edit ("the
    // beach is too bright, also the whole thing feels slow"), and asks the same small step.
    const bool wholeNamed =
        has(c, {"the whole thing", "the whole video", "the whole edit", "the whole film", "the whole movie",
                "the entire thing", "the entire video", "the video", "the edit", "the film", "the movie",
                "everything", "overall"},
            true) &&
        std::none_of(r.out.asks.begin(), r.out.asks.end(),
                     [](const Ask& a) { return a.what == Ask::What::length || a.what == Ask::What::pace; });
    if ((r.out.asks.empty() && !r.previous.picture() && !r.previousMusic) || wholeNamed)
        if (const auto remark = paceRemark(c)) {
            // Said of the beginning, the end or the middle ("the middle drags", "the ending is a bit
            // long"), it is those shots a little tighter; a share of the edit's time ("the second
            // half drags") is no shot's, and which shots is asked back.
            EditPart::Kind kind = EditPart::Kind::middle;
            bool ofShots = false;
            if (remark->part)
                for (std::size_t i = remark->part->begin; i < remark->part->end; ++i) {
                    const std::string& w = c.w[i];
                    if (w == "half") {
                        ofShots = false;
                        break;
                    }
                    if (oneOf(w, {"middle", "halfway"})) kind = EditPart::Kind::middle;
                    else if (oneOf(w, {"start", "beginning", "opening"})) kind = EditPart::Kind::start;
                    else if (oneOf(w, {"end", "ending"})) kind = EditPart::Kind::end;
                    else continue;
                    ofShots = true;
                }
            const std::vector<Clip> shots = mainShots(r.context.project);
            const std::vector<Uuid> ids = ofShots ? shotsOfPart(shots, kind) : std::vector<Uuid>{};
            std::string part = remark->part ? r.typed(c, remark->part->begin, remark->part->end) : "";
            if (remark->part && !part.starts_with("the ")) part = "the " + part;
            if (remark->part && ofShots && kind == EditPart::Kind::middle && ids.empty() && !shots.empty()) {
                r.out.unread.push_back(noMiddle(shots, part));
                r.previousUnread = true;
            } else if (remark->part && !ids.empty()) {
                Ask a = make(Ask::What::length, c, r);
                a.amount = AskAmount::factor(bigStep(c) ? 0.75 : 0.9);
                a.amount.slight = !bigStep(c);
                a.remark = true;
                a.target.kind = AskTarget::Kind::clips;
                a.target.clips = ids;
                a.target.named = ids;
                a.target.words = part;
                r.stated.push_back(r.out.asks.size());
                r.out.asks.push_back(std::move(a));
                // "The middle is too slow, speed it up": "it" in the next clause is those shots.
                Objects those;
                those.clips = ids;
                those.named = ids;
                those.words = part;
                those.part = true;
                r.previous = those;
            } else if (remark->part) {
                r.out.unread.push_back("Which shots of " + part +
                                       " should be shorter (or should the whole edit be a bit shorter)?");
                r.previousUnread = true;
            } else {
                Ask a = make(Ask::What::length, c, r);
                a.amount = AskAmount::factor(bigStep(c) ? 0.75 : 0.9);
                a.amount.slight = !bigStep(c);
                a.remark = true;
                r.stated.push_back(r.out.asks.size());
                r.out.asks.push_back(std::move(a));
            }
            c.use(0, c.w.size());
            return;
        }
    // "We have a few people talking in this", "I've got three clips of the match": what the
    // edit holds, said as it is, asks for nothing ("we have to cut it" does).
    {
        std::size_t i = 0;
        while (i < c.w.size() && oneOf(c.w[i], {"so", "ok", "okay", "hey", "hi", "well", "now", "also"})) ++i;
        if (i + 2 < c.w.size() && oneOf(c.w[i], {"we", "i", "we've", "i've", "weve", "ive"})) {
            std::size_t k = i + 1;
            if (oneOf(c.w[k], {"have", "got", "had"}) || (oneOf(c.w[i], {"we've", "i've", "weve", "ive"}) && c.w[k] == "got")) {
                if (c.w[k] == "have" && k + 1 < c.w.size() && c.w[k + 1] == "got") ++k;
                if (!oneOf(c.w[k + 1], {"to", "got"})) {
                    // "I have a clip of the lawnmower that's too long, make it shorter": what it
                    // names is what the next clause points back at.
                    if (const Objects said = objectsOf(c, r); said.picture()) r.previous = said;
                    c.use(0, c.w.size());
                    return;
                }
            }
        }
    }
    // "…so people can watch it with the sound off", "because it's too dark", "so we can see the
    // boats": why something is asked, or what it is for, is no ask of its own; its words are
    // read by nothing. A reason that says how much ("so it's 30 seconds") stays to be read.
    // "Cut the comb frames its boring", "remove the jars photo it looks bad", "delete the smoke
    // clip it's too long and boring": what is thought of a shot, said after the ask with no word
    // to join it, is why it is asked too. Only after an ask that opens the clause, and never
    // "its" said as whose ("with its frames"), nor after "like", "as" or "if".
    std::size_t opener = 0;
    while (opener < c.w.size() && oneOf(c.w[opener], kPolite)) ++opener;
    const bool opensOnVerb = opener < c.w.size() && isVerb(c.w[opener]);
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        std::size_t k = i;
        bool thought = false;
        if (oneOf(c.w[i], {"because", "cause", "'cause", "coz", "cos", "since"})) {
            ++k;
        } else if (opensOnVerb && i >= opener + 2 && i + 1 < c.w.size() && !c.usedAt(i) &&
                   !oneOf(c.w[i - 1], {"like", "as", "if", "that", "so", "with", "of", "on", "in", "at", "to", "from",
                                       "for", "and", "by", "over", "under", "into", "onto", "make", "makes", "making",
                                       "let", "where", "when", "until", "till", "while", "whether", "how"}) &&
                   !isVerb(c.w[i - 1]) &&
                   ((oneOf(c.w[i], {"its", "it's", "theyre", "they're"}) &&
                     oneOf(c.w[i + 1], kThoughtOfIt)) ||
                    (oneOf(c.w[i], {"it", "they"}) &&
                     oneOf(c.w[i + 1], {"is", "looks", "look", "feels", "feel", "seems", "seem", "sounds", "sound",
                                        "drags", "drag", "are", "was", "were"}) &&
                     (i + 2 >= c.w.size() || oneOf(c.w[i + 2], kThoughtOfIt) ||
                      !oneOf(c.w[i + 1], {"is", "are", "was", "were"}))))) {
            thought = true;
        } else if (c.w[i] == "as" && i > 0 && i + 2 < c.w.size() &&
                   oneOf(c.w[i + 1], {"it", "it's", "he", "she", "they", "we", "there's", "this", "that"}) &&
                   oneOf(c.w[i + 2], {"looks", "feels", "seems", "sounds", "drags", "is", "gets", "goes", "has",
                                      "so", "really", "kind", "kinda", "a", "the", "such", "too", "way"}) &&
                   !(c.w[i + 2] == "is" && (i + 3 >= c.w.size() || oneOf(c.w[i + 3], {"now", "already"})))) {
            // "…as it looks so peaceful", "as it's such a calm moment": why, said with "as";
            // "as it is", "as it ends" say how or when.
            ++k;
        } else if ((c.w[i] == "so" && !(i >= 2 && c.w[i - 2] == "make" && oneOf(c.w[i - 1], {"it", "them", "this", "that"}))) ||
                   (c.w[i] == "in" && i + 2 < c.w.size() && c.w[i + 1] == "order" && c.w[i + 2] == "that")) {
            k = c.w[i] == "so" ? i + 1 : i + 3;
            if (k < c.w.size() && c.w[k] == "that") ++k;
        } else {
            continue;
        }
        if (k >= c.w.size()) break;
        static const std::initializer_list<std::string_view> subjects{
            "people", "we", "i", "you", "they", "it", "he", "she", "everyone", "everybody", "viewers", "folks",
            "anyone", "anybody", "nobody", "the", "it's", "its", "we're", "they're", "you're", "i'm", "there",
            "there's", "he's", "she's", "this", "that", "our", "my", "your", "their", "his", "her", "someone"};
        if (!thought && !oneOf(c.w[k], subjects)) continue;
        // "…so it comes right after the fisherman", "so that the photo is first": where a shot
        // is to be is what is asked, not why.
        if (c.w[i] == "so" && placesAShot(c.w, k)) continue;
        // "Blow the kid clip up so it fills", "scale it so there are no black bars": a picture
        // that fills the frame is what the sizing is for, and what is asked.
        if (c.w[i] == "so" && std::any_of(c.w.begin() + std::ptrdiff_t(k), c.w.end(), [](const std::string& w) {
                return oneOf(w, {"fill", "fills", "filling", "covers", "cover", "bars", "letterbox", "letterboxed",
                                 "pillarbox", "pillarboxed"});
            }))
            continue;
        // Said alone after an ask, it is the reason for that ask; said first ("because it's
        // too dark, brighten it"), the clause still says what to do.
        if (i == 0 && asksAtStart == 0) break;
        bool amount = false;
        for (std::size_t j = k; j < c.w.size(); ++j)
            if (const auto n = numberAt(c.w, j); decimal(c.w[j]) || (n && n->end < c.w.size() && unitWord(c.w[n->end])))
                amount = true;
        // What is thought of it ("its too long and boring") says no length to cut to; a second
        // ask joined on ("…its boring and make it warmer") is read on its own.
        if (thought && !amount) {
            bool joined = false;
            for (std::size_t j = k + 1; j + 1 < c.w.size(); ++j)
                joined = joined || (oneOf(c.w[j], {"and", "then", "qfandqf", "also", "plus"}) && isVerb(c.w[j + 1]));
            if (joined) continue;
            c.w.resize(i);
            c.used.resize(i);
            break;
        }
        // "…so the music fits", "so it matches the song", "so it lines up with the beat": a cut
        // fitted to the music is no edit of its own, and no song is laid, levelled or cut to for
        // it; the ask before it is done and the fitting named back. A moment of the song ("so it
        // ends when the music ends") still says where to cut.
        if (!amount) {
            bool song = false, moment = false, edge = false, whole = false;
            for (std::size_t j = k; j < c.w.size(); ++j) {
                song = song || oneOf(c.w[j], {"music", "song", "songs", "beat", "beats", "tune", "soundtrack",
                                              "rhythm", "tempo", "melody"});
                // A song named by its file ("so it fits the song" with a song.wav in the library).
                if (const auto t = token(c.w[j]); t && t->kind != Token::Kind::text) {
                    const Uuid id = t->kind == Token::Kind::file ? r.files[t->index] : r.mentions[t->index].mention.id;
                    if (const auto a = r.context.project.asset(id); a && a->kind == MediaKind::audio) song = true;
                }
                moment = moment || oneOf(c.w[j], {"when", "until", "till", "where", "whenever", "once"});
                edge = edge || oneOf(c.w[j], {"ends", "starts", "stops", "finishes", "begins", "end", "start"});
                whole = whole || oneOf(c.w[j], {"video", "edit", "film", "picture", "movie"});
            }
            // "…so the song ends with the video": where the song ends is said.
            moment = moment || (edge && whole);
            if (song && !moment) {
                r.out.unread.push_back(r.typed(c, i));
                if (i == 0) {
                    c.use(0, c.w.size());
                    return;
                }
                c.w.resize(i);
                c.used.resize(i);
                break;
            }
        }
        // "So it ends when the kid stops talking": where or how long the cut makes it is how to
        // cut, not why.
        for (std::size_t j = k; j < c.w.size() && !amount; ++j)
            amount = oneOf(c.w[j], {"ends", "starts", "begins", "finishes", "stops", "lasts", "fits", "matches", "lines",
                                    "syncs", "loops", "when", "until", "till", "long", "longer", "shorter", "length"});
        if (amount) break;
        if (i == 0) {
            c.use(0, c.w.size());
            return;
        }
        // The reason's words are gone from the clause, so nothing it names ("because it drowns
        // out the kid") is what the clause asks of.
        c.w.resize(i);
        c.used.resize(i);
        break;
    }
    // "Make the visitor clip longer, her question gets cut off": how a shot is now, said after
    // the ask as what happens to it, is why it is asked; no cut of its own.
    if (asksAtStart > 0)
        for (std::size_t i = 1; i + 1 < c.w.size(); ++i)
            if (c.w[i] == "cut" && c.w[i + 1] == "off" &&
                oneOf(c.w[i - 1], {"gets", "got", "getting", "is", "was", "being", "been", "are", "get"})) {
                c.use(0, c.w.size());
                return;
            }
    // "The kite clip has black bars on the sides, fix that", "the beach is too dark, sort it
    // out", "…, please do that": after a clause whose ask was read, a clause that only asks for
    // that to be done restates it. No ask of its own, and nothing named back for it.
    if (asksAtStart > 0 && !r.previousUnread) {
        bool mends = false, only = true;
        // "The keeper's voice is hard to hear, can you raise it": the change the complaint asked
        // for, asked again by its own verb.
        const Ask& before = r.out.asks.back();
        const bool up = before.amount.value > 0;
        const bool sound = before.what == Ask::What::gain;
        const bool light = before.what == Ask::What::exposure;
        for (const std::string& w : c.w) {
            if (oneOf(w, {"fix", "fixed", "sort", "sorted", "do", "done", "deal", "handle", "solve", "sorting",
                          "fixing"}) ||
                (sound && up && oneOf(w, {"raise", "boost", "increase", "louder"})) ||
                (sound && !up && oneOf(w, {"lower", "reduce", "decrease", "quieter", "soften"})) ||
                (light && up && oneOf(w, {"brighten", "lighten", "brighter", "lift"})) ||
                (light && !up && oneOf(w, {"darken", "darker"})))
                mends = true;
            else if (!oneOf(w, {"it", "that", "this", "them", "those", "these", "out", "with", "up", "please", "pls",
                                "thanks", "thank", "you", "can", "could", "would", "will", "for", "me", "us", "get",
                                "have", "so", "and", "then", "too", "the", "problem", "issue", "one", "just", "kindly",
                                "if", "possible", "ok", "okay"}))
                only = false;
        }
        if (mends && only) {
            c.use(0, c.w.size());
            return;
        }
    }
    const bool askedWhich = std::exchange(r.previousAskedWhich, false);
    const bool namedNoShot = std::exchange(r.previousNamedNoShot, false);
    const std::vector<Uuid> again = std::exchange(r.previousAgain, {});
    const std::string againWords = std::exchange(r.previousAgainWords, {});
    const std::string againQuestion = std::exchange(r.previousAgainQuestion, {});
    usePolite(c);
    if (auto start = laterStart(c, r)) {
        r.previous = objectsOf(c, r);
        r.previousVerb.clear();
        r.out.asks.push_back(std::move(*start));
        return;
    }
    if (auto end = soonerEnd(c, r)) {
        r.previous = objectsOf(c, r);
        r.previousVerb.clear();
        r.out.asks.push_back(std::move(*end));
        return;
    }
    if (const auto seconds = lengthOfShotJustPutIn(c, r)) {
        if (Ask& added = r.out.asks.back(); added.what == Ask::What::title) added.lasting = *seconds;
        else added.amount = AskAmount::absolute(*seconds);
        c.use(0, c.w.size());
        return;
    }
    // "Translate the talk into Spanish", "dub it in French", "upload it to YouTube", "narrate
    // the opening": what nothing of an edit's shots, songs and settings does is named back whole
    // in the request's words, whatever else the clause names, and changes nothing.
    {
        std::size_t i = 0;
        while (i < c.w.size() && c.usedAt(i)) ++i;
        // A next ask joined on ("…, and make it warmer") is left to be read as its own.
        bool joined = false;
        for (std::size_t k = i + 1; k + 1 < c.w.size(); ++k)
            joined = joined || (oneOf(c.w[k], {"and", "then", "qfandqf"}) && isVerb(c.w[k + 1]));
        if (i < c.w.size() && !joined &&
            (oneOf(c.w[i], {"translate", "translating", "dub", "dubbing", "redub", "upload", "uploading", "publish",
                            "post", "email", "tweet", "livestream", "stream", "narrate", "lipsync", "transcribe",
                            "revoice", "reword"}) ||
             (oneOf(c.w[i], {"share", "send"}) && has(c, {"youtube", "instagram", "tiktok", "facebook", "twitter",
                                                           "online", "friends", "family", "email", "whatsapp",
                                                           "vimeo", "link"}, true)))) {
            r.out.unread.push_back(r.typed(c, i));
            c.use(0, c.w.size());
            return;
        }
    }
    // "…, leave the rest of the shot alone", "keep the rest of the picture as it is": what the
    // request changes of a look is of one thing inside a shot, which no grade of the shot gives.
    // One shot's: "the rest of the shots" are the others.
    if (const auto rest = find(c, {"rest of the shot", "rest of the picture", "rest of the frame", "rest of the image",
                                   "rest of the photo", "rest of that shot", "rest of this shot",
                                   "rest of the scene", "rest of the clip", "rest of that clip", "rest of this clip"},
                               0, true);
        rest && oneOf(c.w[rest->end - 1], {"shot", "picture", "frame", "image", "photo", "scene", "clip"}) && has(c, {"alone", "as it is", "as is", "untouched", "unchanged", "the same", "intact", "how it is",
                        "normal", "natural", "as they are", "the way it is"}, true)) {
        r.partOfPicture = true;
        c.use(0, c.w.size());
        return;
    }
    // "…but keep the rest as is", "leave everything else alone": the others stay as they are, which
    // asks nothing of them and takes none out. After shots kept ("keep the beach, nothing else"),
    // the words say which are kept, read as before.
    if (othersStayAsTheyAre(c) && !r.out.first(Ask::What::keep) &&
        !(asksAtStart == 0 && r.previousVerb == "keep")) {
        c.use(0, c.w.size());
        return;
    }
    // "Make the photo warmer without changing anything else", "…, without touching the others":
    // the same, said inside the clause of the change, whose words alone are read.
    if (const auto without = find(c, {"without"}); without && without->begin > 0) {
        Clause tail = c;
        tail.use(0, without->begin);
        if (othersStayAsTheyAre(tail)) {
            c.use(without->begin, c.w.size());
        } else if (without->end < c.w.size() &&
                   oneOf(c.w[without->end], {"cutting", "trimming", "touching", "changing", "shortening", "removing",
                                             "losing", "dropping", "affecting", "altering", "chopping", "speeding",
                                             "slowing", "editing"}) &&
                   std::any_of(c.w.begin() + std::ptrdiff_t(without->end), c.w.end(), [](const std::string& w) {
                       return token(w) && token(w)->kind != Token::Kind::text;
                   })) {
            // "Make it shorter without cutting the talk": the shot said is to stay as it is, which
            // no ask here keeps it while the rest changes. Never the shot taken out or changed: the
            // words are named back, and the clause reads on without them.
            r.out.unread.push_back(r.typed(c, without->begin));
            c.w.resize(without->begin);
            c.used.resize(without->begin);
        }
    }
    // "The colours look off", "the colour seems wrong on the city", "the white balance is off",
    // "I don't like the colours of the beach": colours said to be wrong, or disliked, with no
    // word of which way. Local has no colour correction that finds what is wrong by itself: it
    // asks which way, and nothing changes.
    std::size_t opening = 0;
    while (opening < c.w.size() && c.usedAt(opening)) ++opening;
    const bool mendsColours = (opening < c.w.size() && oneOf(c.w[opening], {"fix", "correct", "balance", "repair", "sort"})) ||
                              has(c, {"colour correct*", "color correct*"}, true);
    if ((ownVerb(c).empty() || mendsColours) &&
        has(c, {"colour*", "color*", "white balance", "grade", "grading", "tones", "tint", "hues"}, true) &&
        (mendsColours || has(c, {"off", "wrong", "weird", "strange", "odd", "funny", "not right", "bad", "ugly", "awful",
                                 "terrible", "unnatural", "fake", "messed up", "all over the place", "inconsistent",
                                 "don't like", "dont like", "do not like", "hate", "dislike", "not a fan of",
                                 "not happy with"},
                             true)) &&
        !has(c, {"warm*", "cool*", "cold*", "blue*", "orange*", "yellow*", "green*", "red*", "pink*", "purple*",
                 "dull*", "washed", "faded", "flat", "saturated", "oversaturated", "garish", "vivid", "pale*",
                 "bright*", "dark*", "dim*", "gloomy", "grey*", "gray*", "muddy", "contrast*", "take", "turn",
                 "remove"}, true)) {
        r.out.unread.push_back("\u201c" + r.typed(c) +
                               "\u201d: Local has no colour correction that finds what is wrong by itself. Should " +
                               "the colours be warmer, cooler, more colourful or less colourful?");
        // "…, make them warmer": the shot said is what the next clause colours, which answers it.
        if (const Objects said = objectsOf(c, r); said.picture() && ownVerb(c).empty()) {
            r.previous = said;
            keepRemarks(r, said, namedBackAtStart, true);
        }
        c.use(0, c.w.size());
        r.previousUnread = true;
        return;
    }
    // "Tone down the poster hall, it's so bright it hurts": how it is too much, said after it.
    if (r.toneDown && ownVerb(c).empty() &&
        std::none_of(c.w.begin(), c.w.end(), [](const std::string& w) { return token(w).has_value(); })) {
        const bool glare = has(c, {"bright", "brightness", "glare", "glaring", "blinding", "blindingly", "blown out",
                                   "overexposed", "over exposed", "hurts my eyes", "hurts the eyes", "it hurts",
                                   "too light", "so light"},
                               true);
        const bool colours = has(c, {"colour*", "color*", "garish", "saturated", "oversaturated", "vivid", "lurid",
                                     "neon", "gaudy"},
                                 true);
        if (glare != colours) {
            Ask a = make(glare ? Ask::What::exposure : Ask::What::saturation, c, r);
            a.amount.kind = AskAmount::Kind::relative;
            const bool strong = strongComplaint(c) || bigStep(c) ||
                                has(c, {"it hurts", "hurts my eyes", "hurts the eyes", "painfully", "way too", "far too",
                                        "so bright", "so garish", "really garish"},
                                    true);
            a.amount.value = glare ? (strong ? -1 : -0.5) : (strong ? -50 : -25);
            a.target = pictureTarget(r.toneDown->first, r);
            r.out.asks.push_back(std::move(a));
            std::erase(r.out.unread, r.toneDown->second);
            r.toneDown.reset();
            c.use(0, c.w.size());
            return;
        }
    }
    // "The beach shot is longer than 4 s", "it's over a minute", "the talk runs under 10 seconds":
    // a length said by comparison, as it is, says how long a thing is now and not what it is to
    // be. Beside an ask it is why that is asked; alone it is asked back and nothing changes.
    if (const auto compared = comparedLength(c)) {
        if (asksAtStart == 0) {
            r.compared.push_back("\u201c" + r.typed(c) + "\u201d says how long it is now, not how long it should " +
                                 "be: how long should it be (for example \u201cmake it " +
                                 r.typed(c, compared->begin, compared->end) + " long\u201d)?");
            r.out.unread.push_back(r.compared.back());
        }
        // "…, trim it to 2 seconds": the next clause points back at what this one named.
        if (const Objects said = objectsOf(c, r); said.picture()) {
            r.previous = said;
            r.previousSaidOfShot = true;
        }
        c.use(0, c.w.size());
        return;
    }
    // "Add a title saying Hi, keep the sign readable", "…and don't cover the faces": the title
    // just asked keeps clear of the shots said. Said of what no shot's name holds, Local can't
    // tell where that is, which is said.
    // "…, and make sure the text isn't cut off", "make sure it fits on screen": a new title's
    // letters are always made to fit inside the frame, so that asks nothing more.
    if (!r.out.asks.empty() && r.out.asks.back().what == Ask::What::title && !r.out.asks.back().retitle &&
        !r.out.asks.back().remove && has(c, {"it", "text", "title", "words", "letters", "writing"}, true) &&
        (has(c, {"isn't cut off", "is not cut off", "isnt cut off", "doesn't get cut off", "doesnt get cut off",
                 "not cut off", "never cut off", "doesn't get cut", "isn't cut", "not get cut off", "fits on screen",
                 "fit on screen", "fits the screen", "fit the screen", "fits the frame", "fit the frame", "fits in the frame",
                 "fit in the frame", "fits inside", "fit inside", "fits on the screen", "fit on the screen",
                 "inside the frame", "within the frame", "doesn't go off", "doesnt go off", "off the screen", "off screen", "off the edge", "off the edges"},
             true) &&
         has(c, {"make sure", "be sure", "ensure", "check", "keep", "so", "fits", "fit", "isn't", "doesn't", "not"}, true)) &&
        !has(c, {"bigger", "smaller", "larger", "longer", "shorter", "move", "colour", "color", "#"}, true)) {
        c.use(0, c.w.size());
        return;
    }
    if (!r.out.asks.empty() && r.out.asks.back().what == Ask::What::title && !r.out.asks.back().retitle &&
        !r.out.asks.back().remove && ownVerb(c) != "add")
        if (const auto clear = keepsClear(c)) {
            const Objects said = objectsOf(c, r);
            Ask& title = r.out.asks.back();
            if (said.picture() && !said.selection && !said.range && !said.playhead) {
                if (auto none = putClearOf(title, said.pictures, said.clips, r.context.project)) {
                    r.out.unread.push_back(title.words + *none);
                    r.out.asks.pop_back();
                }
                c.use(0, c.w.size());
                return;
            }
            if (has(c, {"it", "title", "titles", "text", "words", "writing", "face", "faces", "sign", "signs", "people",
                        "person", "subject", "logo", "everyone", "anyone", "them"},
                    true)) {
                r.out.unread.push_back(r.typed(c) + " (Local can't see where that is in the picture, so the title "
                                                    "stands where it was put)");
                c.use(0, c.w.size());
                return;
            }
        }
    // "Keep the frame as it is", "the music is fine as it is": a part of the edit to stay as it
    // is asks nothing, unless another ask of the request changes it.
    if (auto changedBy = keptAsItIs(c)) {
        r.keptAsItIs.emplace_back(std::move(*changedBy), r.typed(c));
        c.use(0, c.w.size());
        return;
    }
    // "Keep it cool and calm": the feel it is to keep, in each clause it is said in.
    if (feelsKept(c, r.previousKept)) {
        c.use(0, c.w.size());
        r.previousKept = true;
        return;
    }
    r.previousKept = false;
    // "Take out the beach and close the gap", "delete the duck, no gaps": a shot taken out
    // leaves no gap, the shots after it moving up, which the note of the removal says; the
    // words ask nothing more of it, nor do "and leave the rest (as it is)" beside it.
    if (std::any_of(r.out.asks.begin(), r.out.asks.end(), [](const Ask& a) { return a.what == Ask::What::remove; }))
        if (const auto gap = find(c, {"close the gap", "close up the gap", "close that gap", "close the gaps",
                                      "close up the gaps", "close it up", "close them up", "close up the space",
                                      "close the space", "close the hole", "fill the gap", "fill in the gap",
                                      "fill the hole", "fill the space", "no gap", "no gaps", "leave no gap",
                                      "don't leave a gap", "dont leave a gap", "don't leave any gap",
                                      "without a gap", "without leaving a gap", "without any gap", "ripple",
                                      "ripple it", "ripple the rest", "move everything up", "shift everything up",
                                      "pull everything up", "move the rest up", "shift the rest up",
                                      "pull the rest up", "slide everything over", "slide the rest over",
                                      "leave the rest", "keep the rest", "leave everything else",
                                      "keep everything else", "leave the others", "keep the others"})) {
            bool only = true;
            for (std::size_t i = 0; i < c.w.size() && only; ++i)
                only = (i >= gap->begin && i < gap->end) || c.usedAt(i) ||
                       oneOf(c.w[i], {"and", "qfandqf", "then", "also", "too", "just", "so", "afterwards", "after",
                                      "that", "it", "up", "please", "the", "any", "all", "of", "left", "there",
                                      "as", "is", "alone", "where", "untouched", "in", "place", "intact"});
            if (only) {
                c.use(0, c.w.size());
                return;
            }
        }
    const std::string own = ownVerb(c);
    const std::string verb = own.empty() ? r.previousVerb : own;
    const bool saidOfShot = std::exchange(r.previousSaidOfShot, false);
    r.saidOfShotBefore = saidOfShot;
    // "…, something like the waltz but faster": what music to be made is to be like.
    if (std::exchange(r.previousMadeMusic, false) && own.empty()) {
        r.out.unread.push_back(r.typed(c));
        c.use(0, c.w.size());
        r.previousUnread = true;
        r.previousMadeMusic = true;
        return;
    }
    // "Add something lively, and folky, under the gates": the song asked back is the one these
    // words describe or place, so they wait on the answer too, and no shot is added or moved.
    if (std::exchange(r.previousSongAskedBack, false) && own.empty() && songWordsOrPlace(c, r)) {
        c.use(0, c.w.size());
        r.previousUnread = true;
        r.previousSongAskedBack = true;
        return;
    }
    if (r.barsSaid && barsGone(c)) {
        c.use(0, c.w.size());
        return;
    }
    // "The kitchen is too loud, fix that": what is mended was read in the clauses before.
    // After asks that only do what they say ("brighten the beach and make it pop", "add music and
    // make it better") nothing was said to be wrong, so it mends nothing: read as its own.
    if (asksAtStart > 0 && mendsWhatWasSaid(c) && (!r.stated.empty() || unreadAtStart > 0)) {
        c.use(0, c.w.size());
        return;
    }
    // "Make the title bigger and red", "…, then move it to the bottom": the title the clause
    // before changed, changed more.
    if (asksAtStart > 0 && r.out.asks[asksAtStart - 1].retitle && !has(c, kTitleNouns, true))
        if (const auto more = retitled(c, r, std::nullopt, tokenIn(c, Token::Kind::text), verb)) {
            Ask::Retitle& t = *r.out.asks[asksAtStart - 1].retitle;
            if (!more->colour.empty()) t.colour = more->colour;
            if (more->size > 0) t.size = more->size;
            if (more->height) t.height = more->height;
            if (more->raise != 0) t.raise = more->raise;
            if (more->length.given()) t.length = more->length;
            if (more->words) t.words = more->words;
            if (more->when) t.when = more->when;
            r.out.asks[asksAtStart - 1].words += " " + r.typed(c);
            c.use(0, c.w.size());
            return;
        }
    // "Add a title saying Hi and make it red", "put 'The End' at the end and make it bigger": a
    // look said right after a new title is that title's own. A length said so ("and make it 2
    // seconds longer") is as often the shot's, so it is the title's only said as its staying.
    if (asksAtStart > 0 && r.out.asks[asksAtStart - 1].what == Ask::What::title &&
        !r.out.asks[asksAtStart - 1].retitle && !r.out.asks[asksAtStart - 1].remove && !has(c, kTitleNouns, true)) {
        Clause probe = c;
        const auto more = retitled(probe, r, std::nullopt, tokenIn(c, Token::Kind::text), verb);
        const bool staying = has(c, {"stay", "stays", "last", "lasts", "linger", "on screen", "up for", "hold"}, true);
        if (more && !more->words && (!more->length.given() || staying) &&
            (!more->colour.empty() || more->size > 0 || more->height || more->raise != 0 || more->length.given())) {
            Ask& title = r.out.asks[asksAtStart - 1];
            Ask::Retitle& t = title.styled ? *title.styled : title.styled.emplace();
            if (!more->colour.empty()) t.colour = more->colour;
            if (more->size > 0) t.size = more->size;
            if (more->height) t.height = more->height;
            if (more->raise != 0) t.raise = more->raise;
            if (more->length.given()) t.length = more->length;
            title.words += " " + r.typed(c);
            c = probe;
            c.use(0, c.w.size());
            return;
        }
    }
    // "Add a title saying The Hive, in big letters", "…, make it large", "…, nice and big": how
    // big the new title's letters are, said after it, is that title's, as said in its own clause.
    if (asksAtStart > 0 && r.out.asks[asksAtStart - 1].what == Ask::What::title &&
        !r.out.asks[asksAtStart - 1].retitle && !r.out.asks[asksAtStart - 1].remove &&
        !r.out.asks[asksAtStart - 1].amount.given())
        if (const auto size = lettersSized(c)) {
            Ask& title = r.out.asks[asksAtStart - 1];
            title.amount = AskAmount::factor(*size);
            title.words += ", " + r.typed(c);
            c.use(0, c.w.size());
            return;
        }
    // "Add a title saying Hi and let it fade out", "…and have it fade in": the fade is the new
    // title's, which fades in and out as it is laid; never the edit's picture.
    if (asksAtStart > 0 && r.out.asks[asksAtStart - 1].what == Ask::What::title &&
        !r.out.asks[asksAtStart - 1].retitle && !r.out.asks[asksAtStart - 1].remove && has(c, {"fade*"}, true) &&
        has(c, {"it", "them", "they", "its"}, true) &&
        !has(c, {"music", "song", "sound", "audio", "video", "edit", "film", "picture", "whole", "everything", "shot",
                 "shots", "clip", "clips"},
             true) &&
        std::none_of(c.w.begin(), c.w.end(), [](const std::string& w) {
            const auto t = token(w);
            return t && t->kind != Token::Kind::text;
        })) {
        r.out.asks[asksAtStart - 1].words += " " + r.typed(c);
        c.use(0, c.w.size());
        return;
    }
    // "Add the rainy song, fairly quiet so we can still hear the voices": how loud the song
    // just laid is to be, said after it, is the song's level and nothing of its own.
    if (own.empty() && asksAtStart > 0 && r.out.asks[asksAtStart - 1].music &&
        r.out.asks[asksAtStart - 1].music->op == MusicAsk::Op::add &&
        has(c, {"quiet", "quietly", "soft", "softly", "low", "gentle", "gently", "subtle", "faint", "in the background",
                "hear the voice*", "hear the talk*", "hear them", "hear what", "hear people", "not too loud",
                "under the voice*", "behind the voice*"},
            true)) {
        r.out.asks[asksAtStart - 1].music->quiet = true;
        c.use(0, c.w.size());
        return;
    }
    // "Put something upbeat on and lower it when people talk": a song laid goes down under
    // the voices anyway, so the clause asks what the song's laying already does.
    if (asksAtStart > 0 && r.out.asks[asksAtStart - 1].music &&
        (r.out.asks[asksAtStart - 1].music->op == MusicAsk::Op::add ||
         r.out.asks[asksAtStart - 1].music->op == MusicAsk::Op::swap) &&
        has(c, {"lower", "duck", "dip", "quieter", "softer", "down", "quieten", "reduce"}, true) &&
        (has(c, {"under the voice*", "under the talk*", "under the speech", "during the talk*", "behind the voice*"},
             true) ||
         (has(c, {"when", "whenever", "while", "whilst", "as", "if"}, true) &&
          // The talking may stand as the clips it names ("when people talk").
          QString::fromStdString(r.typed(c)).contains(
              QRegularExpression(QStringLiteral("\\b(?:talk|speak|say|chat|voice)"),
                                 QRegularExpression::CaseInsensitiveOption))))) {
        c.use(0, c.w.size());
        return;
    }
    // "The kid clip starts too early, cut off the first 2 seconds": the seconds at an end, after
    // a clause saying how one shot plays, are that shot's, never the edit's.
    r.endsOfShotBefore = saidOfShot && r.previous.picture() && !r.previous.except && !r.previous.range &&
                         !has(c, {"whole thing", "whole video", "whole edit", "the video", "the edit", "the film",
                                  "everything", "overall"}, true);
    Objects o = objectsOf(c, r);
    r.endsOfShotBefore = false;
    const std::vector<Uuid> songsBefore =
        std::exchange(r.previousSongs, o.picture() ? std::vector<Uuid>{} : o.songs);
    const auto unreadBefore = std::exchange(r.previousSongsUnread, std::pair(r.out.unread.size(), r.silent.size()));
    // "The bagpipes are annoying, take them out": it is the song named just before.
    if (!o.picture() && o.songs.empty() && !o.music && !songsBefore.empty() &&
        has(c, {"it", "them", "they", "those", "these", "that one", "this one", "that", "this"}, true) &&
        !has(c, {"music", "song", "songs", "tune", "track", "soundtrack"}, true)) {
        o.music = true;
        o.songs = songsBefore;
        o.named = songsBefore;
        // "I hate the bagpipes, get rid of them": what the clause before said of the song is
        // why it goes, nothing to name back.
        if (r.out.unread.size() > unreadBefore.first) r.out.unread.pop_back();
        else if (r.silent.size() > unreadBefore.second) r.silent.pop_back();
    }
    if (theCopy && r.previous.picture()) {
        o = r.previous;
        c.use(theCopy->begin, theCopy->end);
    }
    // A break the music has, closed, before any rule reads "silence" or "remove" in it as the
    // music or a shot's sound taken out.
    if (musicBreak(c, r, o, true)) return;
    // "Delete everything after the crowd", "cut from the bag straight to the cave": the shots on
    // that side of a shot, or between two, never the shots named.
    std::size_t besideFrom = 0;
    if (const auto beside = besideAShot(c, r, besideFrom)) {
        const bool jump = has(c, {"jump", "jumps", "skip", "skips", "go straight", "goes straight", "go directly",
                                  "cut straight", "cut directly", "cut right"}, true) ||
                          (has(c, {"cut from"}, true) && !has(c, {"everything", "all", "the shots", "the clips"}, true));
        // "Remove the city, and everything after it": the verb of the clause before.
        const bool before = ownVerb(c).empty() &&
                            oneOf(r.previousVerb, {"remove", "delete", "cut", "get", "take", "drop", "lose", "ditch",
                                                   "kill", "trash", "scrap", "erase", "chop", "bin", "trim", "axe"});
        const bool out = jump || before || beside->endsEdit || has(c, {"remove", "delete", "cut", "get rid of", "take out", "drop", "lose", "ditch",
                                         "kill", "trash", "scrap", "erase", "chop", "bin", "don't want", "dont want",
                                         "do not want", "take away", "throw out", "snip", "trim", "axe", "lop off"},
                                   true);
        const bool places = has(c, {"move", "put", "place", "bring", "swap", "add", "insert", "shift", "drag", "copy",
                                    "repeat", "duplicate"}, true);
        // "Move the clip after the beach to the end", "put the shot before the city first": the
        // one said by its neighbour, right after the verb of placing, is the shot that moves, and
        // where it goes (an end of the edit, first or last) is said after its neighbour's name.
        // The neighbour stays where it is.
        if (!beside->question && !beside->endsEdit && places && !out && beside->clips.size() == 1) {
            const std::string verb = ownVerb(c);
            const auto verbAt = std::find(c.w.begin(), c.w.end(), verb);
            std::size_t name = besideFrom;
            while (name < c.w.size() && !token(c.w[name])) ++name;
            if (!verb.empty() && verbAt != c.w.end() && std::size_t(verbAt - c.w.begin()) + 1 == besideFrom &&
                name + 1 < c.w.size()) {
                const Objects rest = objectsIn(c, r, name + 1, c.w.size());
                // "…before the forest": or said by another shot, which stays where it is.
                const bool byShot = !rest.named.empty() && placeBesideShotAt(c, name + 1);
                if ((rest.named.empty() || byShot) && !rest.music && !rest.span && !rest.range && !rest.playhead &&
                    !rest.selection && !rest.marker) {
                    o = Objects{};
                    o.clips = beside->clips;
                    o.named = beside->clips;
                    if (byShot) o.named.insert(o.named.end(), rest.named.begin(), rest.named.end());
                    o.words = beside->words;
                    c.use(besideFrom, name + 1);
                }
            }
        }
        if (beside->question && out) {
            r.out.unread.push_back(*beside->question);
            c.use(0, c.w.size());
            r.previousUnread = true;
            return;
        }
        if (!beside->question && out && !places) {
            Ask a = make(Ask::What::remove, c, r);
            a.target.kind = AskTarget::Kind::clips;
            a.target.clips = beside->clips;
            a.target.named = beside->clips;
            a.target.words = beside->words;
            r.out.asks.push_back(std::move(a));
            c.use(0, c.w.size());
            r.previous = Objects{};
            r.previous.clips = beside->clips;
            r.previous.named = beside->clips;
            r.previous.words = beside->words;
            r.previousVerb = ownVerb(c);
            return;
        }
        // "Make the city black and white and everything after it": what the clause before asked
        // of its shots is asked of these too.
        // A change of their own said with them ("…and the one after it cooler") is theirs instead.
        const bool ownChange = std::any_of(c.w.begin(), c.w.end(), [](const std::string& w) {
            return !token(w) && !oneOf(w, {"and", "qfandqf", "also", "too", "as", "well", "plus", "the", "everything",
                                           "all", "shots", "shot", "clips", "clip", "scenes", "scene", "one", "ones",
                                           "after", "before", "it", "that", "them", "this", "those", "these", "rest",
                                           "next", "previous", "following", "of", "please", "pls", "thanks", "same",
                                           "both", "other", "others", "two", "three", "between", "from", "on",
                                           "onwards", "to", "until", "up", "including", "else"});
        });
        if (!beside->question && !places && !ownChange && ownVerb(c).empty() && besideFrom == 0 && asksAtStart > 0) {
            std::vector<Ask> more;
            for (std::size_t i = asksAtStart; i-- > 0;) {
                const Ask& a = r.out.asks[i];
                if (a.target.named != r.previous.named || a.target.except ||
                    (a.target.kind != AskTarget::Kind::files && a.target.kind != AskTarget::Kind::clips))
                    break;
                Ask b = a;
                b.target = AskTarget{};
                b.target.kind = AskTarget::Kind::clips;
                b.target.clips = beside->clips;
                b.target.named = beside->clips;
                b.target.words = beside->words;
                b.words = r.typed(c);
                more.insert(more.begin(), std::move(b));
            }
            if (!more.empty()) {
                for (Ask& b : more) r.out.asks.push_back(std::move(b));
                c.use(0, c.w.size());
                return;
            }
        }
        // "Make everything after the city black and white": the change is of those shots.
        if (!beside->question && !places) {
            o = Objects{};
            o.clips = beside->clips;
            o.named = beside->clips;
            o.words = beside->words;
            for (std::size_t i = besideFrom; i < c.w.size(); ++i)
                if (token(c.w[i]) ||
                    oneOf(c.w[i], {"everything", "all", "the", "shots", "shot", "clips", "clip", "after", "before",
                                   "between", "following", "from", "to", "up", "until", "till", "and", "it", "rest",
                                   "next", "previous", "one", "past", "beyond", "preceding"}))
                    c.use(i, i + 1);
                else
                    break;
        }
    }
    // What the clause names itself, before any of it is taken from the clause before.
    const bool namesOwn = o.picture();
    // "Make just the sky orange, leave the water alone": after asks that were all named back,
    // a thing no name holds that is to stay as it is asks nothing more; it stays, as the
    // whole edit does. (Beside a change that is made, it is named back, since the change
    // may reach it.)
    if (!namesOwn && !o.music && asksAtStart == 0 && unreadAtStart > 0 && staysAsItIs(c)) {
        c.use(0, c.w.size());
        return;
    }
    // The shots with no sound of their own are those whose files hold none (a photo, a
    // silent movie); what is asked is asked of them, never of the shots that have sound.
    if (const auto silent = silentShots(c)) {
        std::vector<Uuid> files;
        for (const Clip& k : orderedClips(r.context.project))
            if (const auto a = r.context.project.asset(k.assetID); a && !a->hasAudio && k.kind != ClipKind::audio)
                addUnique(files, a->id);
        if (files.empty()) {
            r.out.unread.push_back(fromVerb(c, r) + " (every shot has sound)");
            c.use(0, c.w.size());
            r.previousUnread = true;
            return;
        }
        // "The one with no sound" says there is one; with more, which is meant is not known,
        // so the clause is named back with the shots it could be.
        const std::size_t nounAt = oneOf(c.w[silent->begin], {"silent", "soundless"}) ? silent->begin + 1 : silent->begin;
        const bool one = nounAt < c.w.size() && oneOf(c.w[nounAt], {"one", "clip", "shot", "video", "part", "scene"}) &&
                         silent->begin > 0 && oneOf(c.w[silent->begin - 1], {"the", "that", "this"});
        // A photo has no sound by nature: "the clip with no sound" among movies is the one
        // movie that has none.
        if (files.size() > 1 && one) {
            std::vector<Uuid> movies;
            for (const Uuid& id : files)
                if (const auto a = r.context.project.asset(id); a && a->kind == MediaKind::video) movies.push_back(id);
            if (movies.size() == 1 && c.w[nounAt] != "one") files = movies;
        }
        if (files.size() > 1 && one) {
            std::string names;
            for (const Uuid& id : files)
                if (const auto a = r.context.project.asset(id))
                    names += (names.empty() ? "" : " and ") + request_text::baseName(QString::fromStdString(a->name)).toStdString();
            r.out.unread.push_back(fromVerb(c, r) + " (" + std::to_string(files.size()) + " shots have no sound: " +
                                   names + ")");
            c.use(0, c.w.size());
            r.previousUnread = true;
            return;
        }
        o.pictures = files;
        o.named = files;
        o.words = r.typed(c, silent->begin, silent->end);
        c.use(silent->begin, silent->end);
    }
    // A shot told by a measured property of its picture is the one that clearly has it:
    // the darkest by a clear margin, the only vertical one. When it is not clear which, the
    // shots it could be are asked back and nothing changes; never the whole edit.
    if (const auto told = o.picture() ? std::nullopt : measuredShot(c)) {
        const std::string words = r.typed(c, told->words.begin, told->words.end);
        const auto askBack = [&](const std::string& why) {
            r.out.unread.push_back(fromVerb(c, r) + " (" + why + ")");
            c.use(0, c.w.size());
            r.previousUnread = true;
        };
        const auto question = [&](const std::vector<Uuid>& ids) {
            std::string names;
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (const auto a = r.context.project.asset(ids[i]))
                    names += std::string(i == 0 ? "" : i + 1 == ids.size() ? " or " : ", ") + "@" +
                             request_text::baseName(QString::fromStdString(a->name)).toStdString();
            r.out.unread.push_back("Which one is " + words + ": " + names + "?");
            c.use(0, c.w.size());
            r.previousUnread = true;
        };
        std::vector<const MediaAsset*> shots;
        for (const Clip& k : orderedClips(r.context.project)) {
            if (k.kind == ClipKind::audio || !k.assetID) continue;
            for (const MediaAsset& a : r.context.project.assets)
                if (a.id == *k.assetID && std::none_of(shots.begin(), shots.end(), [&](const MediaAsset* s) { return s->id == a.id; }))
                    shots.push_back(&a);
        }
        std::vector<Uuid> files;
        using P = MeasuredWords::Property;
        if (told->property == P::quiet || told->property == P::loud) {
            // How loud each shot's own sound is, measured on it; a shot without sound is none.
            const bool quiet = told->property == P::quiet;
            std::vector<std::pair<double, Uuid>> heard;
            std::size_t sounding = 0;
            for (const MediaAsset* a : shots) {
                if (a->kind != MediaKind::video || !a->hasAudio) continue;
                ++sounding;
                if (const auto l = r.context.loudness ? r.context.loudness(*a) : std::nullopt)
                    heard.emplace_back(quiet ? *l : -*l, a->id);
            }
            if (sounding < 2 || heard.size() < sounding)
                return askBack(sounding < 2 ? "fewer than two shots have sound of their own"
                                            : "Local couldn't measure which shot that is");
            std::stable_sort(heard.begin(), heard.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            // A clear margin is 6 loudness units, about twice or half as loud; the quietest or the
            // loudest needs only to stand apart from the next.
            const double kClear = told->most ? 2 : 6;
            if (told->plural) {
                for (const auto& [v, id] : heard)
                    if (heard.back().first - v >= kClear) files.push_back(id);
                if (files.empty()) return askBack(std::string("no shot is clearly ") + (quiet ? "quieter" : "louder") + " than the others");
            } else if (heard[1].first - heard[0].first >= kClear) {
                files = {heard[0].second};
            } else {
                std::vector<Uuid> close;
                for (const auto& [v, id] : heard)
                    if (v - heard[0].first < kClear) close.push_back(id);
                return question(close);
            }
        } else if (told->property == P::vertical || told->property == P::horizontal) {
            for (const MediaAsset* a : shots)
                if (a->width > 0 && a->height > 0 &&
                    (told->property == P::vertical ? a->height > a->width : a->width > a->height))
                    files.push_back(a->id);
            if (files.empty()) return askBack(std::string("no shot is ") + (told->property == P::vertical ? "vertical" : "horizontal"));
            if (files.size() > 1 && !told->plural) return question(files);
        } else {
            const bool dark = told->property == P::dark;
            std::vector<std::pair<double, Uuid>> lit;
            if (r.context.brightness)
                for (const MediaAsset* a : shots)
                    if (const auto l = r.context.brightness(*a)) lit.emplace_back(dark ? *l : 1 - *l, a->id);
            if (lit.size() < shots.size() || lit.size() < 2) return askBack("Local couldn't measure which shot that is");
            std::stable_sort(lit.begin(), lit.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            // How far a shot is that way: dark below a quarter of full brightness, bright
            // above three fifths; a clear margin is a tenth of full brightness.
            constexpr double kClear = 0.1;
            const double limit = dark ? 0.25 : 0.4;
            std::vector<Uuid> such;
            for (const auto& [v, id] : lit)
                if (v < limit) such.push_back(id);
            if (told->plural) {
                if (such.empty()) return askBack(std::string("no shot is ") + (dark ? "dark" : "bright"));
                files = such;
            } else if (lit[1].first - lit[0].first >= kClear && (told->most || lit[0].first < limit)) {
                files = {lit[0].second};
            } else if (!told->most && such.empty()) {
                return askBack(std::string("no shot is clearly ") + (dark ? "dark" : "bright"));
            } else {
                std::vector<Uuid> close;
                for (const auto& [v, id] : lit)
                    if (v - lit[0].first < kClear || (!told->most && v < limit)) close.push_back(id);
                return question(close);
            }
        }
        o.pictures = files;
        o.named = files;
        o.words = words;
        c.use(told->words.begin, told->words.end);
    }
    for (std::size_t i = 0; i < c.w.size(); ++i)
        if (endShotWord(c, i) && o.picture()) c.use(i - 1, i + 1);
    // "The sound" with no clip of its own is the sound of the clip named before.
    const bool pronoun = has(c, {"it", "them", "those", "these", "they", "both", "each", "that one", "this one",
                                 "the sound", "the audio", "its sound", "its audio", "the noise"}, true) ||
                         ownedShot(c);
    // "Keep the music but make it softer": it is the music.
    if (pronoun && r.previousMusic && !o.picture()) o.music = true;
    // "The bagpipes are annoying, take them out": it is the song named just before.
    // "The oboe starts too early, make it start when the field starts", "turn the song down and
    // have it come in at the kiln": "it" starting at a shot is the song the clause before spoke
    // of, and the shot is where it starts.
    if (r.previousMusic && o.songs.empty() && o.picture() && has(c, {"it"}, true) && songStartWords(c) &&
        !has(c, {"music", "song", "tune", "title", "text", "caption*"}, true)) {
        o.music = true;
        // "The oboe starts too early" said just before is why it is moved, which this says.
        const auto why = [](const std::string& said) {
            const Clause k(QString::fromStdString(said));
            return songStartWords(k) &&
                   has(k, {"early", "earlier", "soon", "sooner", "late", "later", "quickly", "fast", "slow"}, true);
        };
        if (r.previousUnread && !r.out.unread.empty() && why(r.out.unread.back())) r.out.unread.pop_back();
        else if (r.previousUnread && !r.silent.empty() && why(r.silent.back())) r.silent.pop_back();
    }
    // "...and the whole thing 30 seconds": a clause naming the edit is about the edit.
    const bool wholeEdit = has(c, {"whole thing", "whole video", "whole edit", "the video", "the edit", "everything",
                                   "overall", "in total", "altogether", "all of it", "the film"}, true) ||
                           saysTheWholeEdit(c);
    // "Make the talk louder and the rest quieter": the rest is every clip but
    // the ones the clause before named. After they were taken out, the rest
    // is the edit left ("take the city out and make the rest quicker").
    // A shot only found wanting ("I don't like the photo, make it brighter") is still there for
    // the clause after to mend.
    const bool takenOut = asksAtStart > 0 && r.out.asks[asksAtStart - 1].what == Ask::What::remove &&
                          !onlyComplains(r.out.asks[asksAtStart - 1]);
    if (!o.picture() && !o.music && r.previous.picture() && !r.previous.except && !takenOut &&
        (!r.previous.pictures.empty() || !r.previous.clips.empty())) {
        if (const auto rest = find(c, {"the rest", "the rest of it", "the rest of the clips", "the rest of the shots",
                                       "the others", "the other clips", "the other shots", "all the others",
                                       "everything else", "every other clip", "every other shot", "all the rest",
                                       "the remaining clips", "the remaining shots", "the other ones"},
                                   0, true)) {
            o.pictures = r.previous.pictures;
            o.clips = r.previous.clips;
            o.named = r.previous.named;
            o.except = true;
            o.words = "everything but " + r.previous.words;
            c.use(rest->begin, rest->end);
        }
    }
    // "Turn the drums down and add the accordion there", "mute the ferry and put the strings
    // on it": a place that points back is the shots the clause before named, even in a
    // clause that names a song of its own.
    const auto back = o.picture() || wholeEdit ? std::nullopt : placeBack(c);
    // "The kitchen is too loud and the waves are too quiet": a clause speaking of a thing of
    // its own that nothing names is about that thing, never the clip named before.
    const std::optional<std::size_t> thingAt = ownThing(c);
    // Its words, taken before what reads the clause marks them read.
    const std::optional<Hit> thingWords = thingAt ? thingPhrase(c, *thingAt) : std::nullopt;
    const bool ofOwnThing = !back && !o.picture() && !o.music && thingAt.has_value() && !has(c, {"it", "them"}, true);
    // "Add the smoker again and put it at the end", "use the comb twice, the second time after the
    // girl": where the shot asked to be seen again goes, said next of it, is where its copy goes,
    // and the question asked of it is answered.
    // Shots the clause names are only where it goes ("…put it after the girl").
    Clause placed = c;
    std::vector<Uuid> footage;
    Objects copy = o;
    copy.pictures = again;
    const std::optional<AskPlace> againPlace =
        !again.empty() && !o.music && !wholeEdit && has(c, {"it", "them", "that", "one", "copy", "time", "second"}, true) &&
                (own.empty() || oneOf(own, {"put", "place", "stick", "add", "have", "move", "insert", "set", "make",
                                            "show", "play", "use", "bring"})) &&
                againPlaceSaid(c, own)
            ? std::optional<AskPlace>(addPlace(placed, r, copy, footage))
            : std::nullopt;
    if (againPlace && footage.empty()) {
        c = placed;
        Ask a = make(Ask::What::add, c, r);
        a.count = 1;
        a.place = *againPlace;
        a.target.kind = AskTarget::Kind::files;
        a.target.files = again;
        a.target.words = againWords;
        std::erase(r.out.unread, againQuestion);
        c.use(0, c.w.size());
        r.out.asks.push_back(std::move(a));
        copy.named = again;
        copy.words = againWords;
        r.previous = copy;
        return;
    }
    // "Make the tractor shot darker and moodier": the clause before asked of a shot no name holds,
    // and this one, naming nothing and with no verb of its own, goes on asking of that shot, never
    // of the whole edit. The question already asked covers it; nothing is done.
    if (namedNoShot && !o.picture() && !o.music && !wholeEdit && !thingAt && !back &&
        !has(c, {"it", "them", "that", "this", "those", "these"}, true) &&
        std::none_of(c.w.begin(), c.w.end(), [](const std::string& w) { return isVerb(w); })) {
        // Named back with the clause before, unless that one was asked as a question.
        if (!askedWhich && !r.out.unread.empty()) r.out.unread.back() += " and " + r.typed(c);
        else r.previousAskedWhich = askedWhich;
        c.use(0, c.w.size());
        r.previousNamedNoShot = true;
        r.previousUnread = true;
        return;
    }
    // "Cut the climb and the crowd and make it black and white", "take out the crowd shot and
    // make it warmer": after shots were taken out, "it" is the edit they leave, never the shots
    // gone.
    // What is said of a shot as it is ("lose the beach, it is too loud") is still of the shot:
    // why it goes.
    const bool leftAfterOut = takenOut && !back && !saidOfShot && !own.empty() && !oneOf(own, {"is", "are", "was", "looks", "sounds", "seems", "feels"}) && r.previous.picture() &&
                              !has(c, {"them", "those", "these", "they", "both", "each", "their"}, true);
    if (!o.picture() && (!o.music || back) && !wholeEdit && (own.empty() || pronoun || saidOfShot || back) &&
        !ofOwnThing && !leftAfterOut) {
        const Objects& p = r.previous;
        if (back && p.picture()) o.back = back;
        if (const auto question = itOrTheEdit(c, r, asksAtStart, saidOfShot)) {
            r.out.unread.push_back(*question);
            r.itOrTheEdit.emplace_back(*question, p.named.front());
            c.use(0, c.w.size());
            return;
        }
        if (p.picture()) {
            o.pictures = p.pictures;
            o.clips = p.clips;
            o.named = p.named;
            o.selection = p.selection;
            o.range = p.range;
            o.span = p.span;
            o.except = p.except;
            o.added = p.added;
            o.part = p.part;
            o.words = p.words;
        }
        // "Put @a after @b and make it shorter": one thing pointed back at, after a clause
        // that named several, is the one that clause moved, else the last one it named; after
        // a swap it could be either, and is asked back.
        const bool one = pronoun && !p.except && !p.part && p.named.size() >= 2 &&
                         (has(c, {"it", "that one", "this one", "its sound", "its audio"}, true) || ownedShot(c)) &&
                         !has(c, {"them", "those", "these", "they", "both", "each", "all", "their"}, true);
        const Ask* took = asksAtStart > 0 ? &r.out.asks[asksAtStart - 1] : nullptr;
        const bool moved = took && took->what == Ask::What::order && !took->target.named.empty() &&
                           std::find(p.named.begin(), p.named.end(), took->target.named.front()) != p.named.end();
        if (one && took && took->what == Ask::What::order && took->value == "swap") {
            r.out.unread.push_back(r.typed(c) + " (which of " + p.words + " is \u201cit\u201d?)");
            c.use(0, c.w.size());
            return;
        }
        if (one && (moved || !took || took->what != Ask::What::order)) {
            const Uuid pick = moved ? took->target.named.front() : p.named.back();
            const auto keep = [&](std::vector<Uuid>& ids) {
                const bool in = std::find(ids.begin(), ids.end(), pick) != ids.end();
                ids.clear();
                if (in) ids.push_back(pick);
            };
            keep(o.pictures);
            keep(o.clips);
            o.named = {pick};
            o.words = nameOfPick(r, pick);
        }
    }

    if (gapPutIn(c, r, o)) return;
    if (musicBreak(c, r, o)) return;
    // "Add a pause after the city, like a second", "…, 2 seconds": seconds said alone right after a
    // pause put in are how long it lasts, never a length of the edit.
    if (asksAtStart > 0 && r.out.asks[asksAtStart - 1].what == Ask::What::gap && !o.picture() && !o.music) {
        std::optional<double> seconds;
        bool other = false;
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            if (const auto n = numberAt(c.w, i); n && n->end < c.w.size() && unitSeconds(c.w[n->end]) && !seconds) {
                seconds = n->value * *unitSeconds(c.w[n->end]);
                i = n->end;
            } else if (oneOf(c.w[i], {"second", "sec"}) && i > 0 && oneOf(c.w[i - 1], {"a", "one"}) && !seconds) {
                seconds = 1;
            } else if (!oneOf(c.w[i], {"a", "one", "like", "about", "around", "maybe", "roughly", "just", "for", "of",
                                       "or", "so", "long", "please", "ish", "max", "at", "most", "only"})) {
                other = true;
            }
        }
        if (seconds && !other && *seconds > 0 && *seconds <= 30) {
            r.out.asks[asksAtStart - 1].amount = AskAmount::absolute(*seconds);
            c.use(0, c.w.size());
            return;
        }
    }
    // "Add 2 seconds of fog at the end", "put 5 seconds of applause after the city": seconds
    // of something Local doesn't make, which no length of the edit or a shot answers; named back.
    for (std::size_t i = 0; i + 2 < c.w.size(); ++i) {
        const auto n = numberAt(c.w, i);
        if (!n || n->end + 1 >= c.w.size() || !unitWord(c.w[n->end]) || c.w[n->end + 1] != "of") continue;
        if (i > 0 && oneOf(c.w[i - 1], {"first", "last", "opening", "final", "the"})) continue;
        std::size_t k = n->end + 2;
        while (k < c.w.size() && oneOf(c.w[k], {"the", "a", "an", "some", "pure", "plain", "just"})) ++k;
        if (k >= c.w.size() || token(c.w[k]) || c.usedAt(k) ||
            oneOf(c.w[k], {"it", "video", "edit", "footage", "clip", "clips", "shot", "shots", "film", "movie", "each",
                           "every", "all", "them", "music", "song", "talking", "speech", "audio", "sound", "picture",
                           "length", "time", "extra", "more"}))
            continue;
        r.out.unread.push_back(fromVerb(c, r));
        c.use(0, c.w.size());
        r.previousUnread = true;
        return;
    }
    // "Slow down the middle clip" with an even count of shots: no shot is in the middle.
    if (!o.picture() && has(c, {"middle clip", "middle shot", "middle one", "middle scene", "middle video",
                                "middle photo"}, true)) {
        r.out.unread.push_back(fromVerb(c, r) + " (no one shot is in the middle)");
        c.use(0, c.w.size());
        r.previousUnread = true;
        return;
    }
    // "Black and white except for sam", "warmer apart from that guy": what is left out is
    // nothing the edit names, so doing the rest would change it too; named back.
    if (const auto h = find(c, {"except", "except for", "apart from", "other than", "but not", "excluding",
                                "not including", "save for"}, 0, true);
        h && !o.except && !o.music && h->end < c.w.size()) {
        std::size_t k = h->end;
        while (k < c.w.size() && oneOf(c.w[k], {"for", "the", "a", "an", "my", "his", "her", "our", "their", "that",
                                                "this", "those", "these"}))
            ++k;
        if (k < c.w.size() && !token(c.w[k]) && !c.usedAt(k) &&
            std::all_of(c.w[k].begin(), c.w[k].end(), [](char ch) { return (ch >= 'a' && ch <= 'z') || ch == '\''; }) &&
            !oneOf(c.w[k], {"it", "music", "song", "sound", "audio", "voice", "voices", "talking", "speech", "titles",
                            "title", "captions", "text", "pauses", "start", "end", "beginning", "ending", "intro",
                            "outro", "middle", "rest", "colour", "colours", "color", "colors"})) {
            r.out.unread.push_back(fromVerb(c, r));
            c.use(0, c.w.size());
            r.previousUnread = true;
            return;
        }
    }
    // Where someone starts or stops talking is heard, not seen: read before the moments
    // told by what happens in them are named back.
    const bool cutAtTalk = speechEdge(c, r, o);
    // After a shot told by what is in it was named back, a clause that names nothing of its
    // own ("the clip with the kid is too long, cut a second off the end") is about that shot
    // too: named back, never done to the whole edit.
    const bool previousDescribed = std::exchange(r.previousDescribed, false);
    if (previousDescribed && o.pictures.empty() && o.clips.empty() && !o.selection && !o.music && !wholeEdit &&
        !cutAtTalk) {
        r.out.unread.push_back(fromVerb(c, r));
        c.use(0, c.w.size());
        r.previousUnread = true;
        r.previousDescribed = true;
        return;
    }
    // A word of two files' names said as a shot's name: which one is asked back, nothing done.
    if (!cutAtTalk && !o.picture())
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            const auto both = r.shared.find(c.w[i]);
            if (both == r.shared.end() || c.usedAt(i)) continue;
            const bool pointed = i > 0 && oneOf(c.w[i - 1], {"the", "this", "that", "my"});
            const bool noun = i + 1 < c.w.size() && oneOf(c.w[i + 1], {"clip", "clips", "shot", "shots", "video",
                                                                       "footage", "scene", "one", "bit", "part",
                                                                       "photo", "picture", "image", "take"});
            if (!pointed && !noun) continue;
            // "Warmer, like the stage lights", "as bright as the beach": what it is compared
            // with says how it should look, and is no shot to ask about.
            if (!noun && comparedWith(c, i)) continue;
            std::string names;
            for (std::size_t k = 0; k < both->second.size(); ++k)
                if (const auto a = r.context.project.asset(both->second[k]))
                    names += std::string(k == 0 ? "" : k + 1 == both->second.size() ? " or " : ", ") + "@" +
                             request_text::baseName(QString::fromStdString(a->name)).toStdString();
            r.out.unread.push_back("Which one is " + r.typed(c, pointed ? i - 1 : i, noun ? i + 2 : i + 1) + ": " +
                                   names + "?");
            c.use(0, c.w.size());
            r.previousUnread = true;
            return;
        }
    // "…, that's my favourite part", "…, it's the bit with the waves": a shot said to be
    // something, with no verb of its own, beside the asks before it, says why they are asked.
    if (own.empty() && asksAtStart > 0 && !c.w.empty() &&
        (oneOf(c.w[0], {"it's", "that's", "this's", "there's", "he's", "she's", "they're", "its", "thats"}) ||
         (c.w.size() > 1 && oneOf(c.w[0], {"it", "that", "this", "they", "he", "she"}) &&
          oneOf(c.w[1], {"is", "was", "are", "were", "feels", "looks", "seems"}))) &&
        (unnamedClip(c) || describedShot(c))) {
        c.use(0, c.w.size());
        return;
    }
    // A clip pointed at that nothing names, in a clause that asks for something: the clause
    // is named back, never done to every clip.
    // What the clauses after it ask with nothing named of their own ("…and moodier") is of that
    // clip too.
    if (!cutAtTalk && !verb.empty() && unnamedClip(c)) {
        r.out.unread.push_back(fromVerb(c, r));
        c.use(0, c.w.size());
        r.previousUnread = true;
        r.previousNamedNoShot = true;
        return;
    }
    // A shot or a stretch of one told by what is in it: whatever is asked of it would fall on
    // the whole clip or the whole edit, so the clause is named back.
    // Said of such a shot without a verb ("the clip with the kid is too long"), it is that
    // shot's too: named back.
    // Words to write as a title or as someone's name ("a lower third on the photo with his name:
    // "Sam Lee"", "his name in the city clip: Sam Lee"): the shot is where they go, and what
    // it holds is asked nothing.
    const bool toWrite =
        std::any_of(c.w.begin(), c.w.end(), [](const std::string& w) { return token(w) && token(w)->kind == Token::Kind::text; }) &&
        (has(c, kTitleNouns, true) || has(c, {"name", "names", "text", "word", "words", "caption", "captions"}, true));
    // "The part where the boats arrive" of boats-harbour-arrival, "the bit where the kite goes
    // up" of kite-rising, "the moment the dog jumps" of dog-leap: a stretch told by what happens
    // in it, said of the one shot named there in its name's own words for what happens (or
    // words of one meaning), is that shot whole; what is asked of it is asked of the shot.
    wholeShotOfHappening(c, r);
    // "The kid in the bee suit has black bars on the sides": the bars are the whole shot's
    // picture not covering the frame, whoever it shows, and filling the frame is its own.
    if (const bool inShot = thingInShot(c, r).has_value(), described = describedShot(c).has_value() || inShot;
        !cutAtTalk && !toWrite && !fillWords(c).any() && (described || contentCondition(c))) {
        r.out.unread.push_back(fromVerb(c, r) + (inShot && partLook(c) ? kPartLook : ""));
        c.use(0, c.w.size());
        r.previousUnread = true;
        r.previousDescribed = described;
        return;
    }
    // "Replace the sky in the sunset with a starry night", "swap the car for a bike": a thing
    // in the picture replaced by another, which Local can't make; the words of what takes
    // its place are no look.
    if (const auto swap = find(c, {"replace", "swap", "swap out", "switch", "exchange", "change"});
        swap && has(c, {"with", "for", "into"}, true)) {
        std::size_t k = swap->end;
        while (k < c.w.size() && oneOf(c.w[k], {"the", "a", "an", "my", "this", "that", "out"})) ++k;
        if (k < c.w.size() && !token(c.w[k]) && !c.usedAt(k) &&
            !oneOf(c.w[k], {"music", "song", "track", "tune", "soundtrack", "audio", "sound", "title", "titles", "text",
                            "look", "looks", "colour", "colours", "color", "colors", "clip", "clips", "shot", "shots",
                            "order", "frame", "aspect", "ratio", "it", "them", "one", "ones", "first", "last",
                            "second", "third", "fourth", "fifth", "ending", "end", "start", "beginning", "intro",
                            "outro", "video", "footage", "photo", "picture", "image", "grade", "filter",
                            "style", "speed", "pace", "places", "positions", "sides"})) {
            r.out.unread.push_back(fromVerb(c, r));
            c.use(0, c.w.size());
            r.previousUnread = true;
            return;
        }
    }
    if (freezeFrame(c, r, o)) return;
    // "There's a hum in his voice, can you clean that up": what "that" is, nothing here
    // reads, so the clause is named back with it rather than read as a better edit. After a
    // look named back ("give it a vhs look and make it warmer", "make it sepia and cut it to
    // 10 seconds"), "it" is still the edit the look was for: what the clause asks of it is done
    // as it would be alone.
    if (r.previousUnread && !o.picture() && !o.music && has(c, {"that", "it", "this", "them"}, true) &&
        !(readingAtStart && readsOnItsOwn(*clauseAtStart, *readingAtStart))) {
        // "…, can you brighten it up": what "it" is was asked back; the clause waits on the answer.
        if (!askedWhich) r.out.unread.push_back(fromVerb(c, r));
        else r.previousAskedWhich = true;
        c.use(0, c.w.size());
        return;
    }
    // "Lay the song in but keep it soft so she can be heard": "keep it" and how it should stay
    // is said of the song laid just before; the rest of the clause is why.
    if (const auto k = keepItAs(c); k && asksAtStart > 0 && r.out.asks[asksAtStart - 1].music &&
                                    r.out.asks[asksAtStart - 1].music->op != MusicAsk::Op::remove) {
        Ask& song = r.out.asks[asksAtStart - 1];
        if (find(c, {"quiet*", "soft*", "low*", "down", "gentle", "subtle", "faint", "in the background", "under*",
                     "not too loud", "background"},
                 *k + 2, true)) {
            if (song.music->op == MusicAsk::Op::add) song.music->quiet = true;
            else {
                Ask a = make(Ask::What::music, c, r);
                a.target.kind = AskTarget::Kind::music;
                MusicAsk level;
                level.op = MusicAsk::Op::level;
                a.music = level;
                a.amount = AskAmount::relative(-6);
                r.out.asks.push_back(std::move(a));
            }
            c.use(0, c.w.size());
            return;
        }
    }
    // "Add some music, not too loud", "put a song on, quietly": how loud, said
    // alone after a song laid, is said of that song.
    // The song is the one the clause before laid, whatever else that clause asked.
    Ask* laid = nullptr;
    for (std::size_t i = asksAtStart; i-- > 0 && !laid;)
        if (r.out.asks[i].music && r.out.asks[i].music->op == MusicAsk::Op::add) laid = &r.out.asks[i];
    if (own.empty() && !namesOwn && c.w.size() <= 6 && laid &&
        has(c, {"not too loud", "not loud", "quiet", "quietly", "soft", "softly", "low", "gently", "subtle",
                "in the background", "at a low volume", "low volume", "under the voice*", "under the talking",
                "nice and low", "nice and quiet"}, true)) {
        laid->music->quiet = true;
        c.use(0, c.w.size());
        return;
    }
    // "Film a sunrise and put it after the city": what "it" is, nothing here made, so
    // the clause adds nothing and is named back with it. After a shot of the edit said to be
    // some way ("the city is boring, make it shorter") "it" is that shot.
    if (r.previousUnread && !unreadOfShotsBefore && o.picture() && !o.music) {
        std::optional<std::size_t> it, name;
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            if (!it && oneOf(c.w[i], {"it", "them", "that", "this"})) it = i;
            if (!name && token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) name = i;
        }
        if (it && (!name || *it < *name)) {
            // What "it" is is named first, as it was said.
            for (const std::string& said : r.silent)
                if (std::find(r.out.unread.begin(), r.out.unread.end(), said) == r.out.unread.end())
                    r.out.unread.push_back(said);
            r.out.unread.push_back(fromVerb(c, r));
            c.use(0, c.w.size());
            return;
        }
    }
    // "Find a better song on a streaming service", "download a clip off the internet": what
    // is fetched from outside the library is nothing Local can reach, so the clause is
    // named back, never read as a better edit.
    if (has(c, {"find", "get", "download*", "grab", "fetch", "search*", "look up", "pull"}, true) &&
        has(c, {"spotify", "soundcloud", "youtube", "internet", "online", "web", "google", "pexels", "pixabay",
                "freesound", "giphy", "apple music", "itunes", "streaming"}, true)) {
        r.out.unread.push_back(fromVerb(c, r));
        c.use(0, c.w.size());
        r.previousUnread = true;
        return;
    }
    // "Upload it to the channel", "post this on a feed": the place named says where the
    // video goes once it is made, which Local doesn't do; it asks no frame of the edit.
    // "For an instagram post", "a quick share": the word said as a thing, after a word that
    // leads a thing, is what the video is for, and the clause asks its frame.
    bool sends = false;
    for (std::size_t i = 0; i < c.w.size() && !sends; ++i) {
        const std::string& w = c.w[i];
        if (!oneOf(w, {"post", "posting", "share", "sharing", "send", "sending", "broadcast", "broadcasting"}) &&
            !w.starts_with("upload") && !w.starts_with("publish") && !w.starts_with("stream"))
            continue;
        sends = i == 0 || !oneOf(c.w[i - 1], {"a", "an", "the", "my", "our", "your", "their", "this", "that", "for",
                                               "instagram", "insta", "ig", "tiktok", "youtube", "facebook", "fb",
                                               "twitter", "social", "blog", "story", "reel", "live", "quick",
                                               "next", "new", "feed", "grid"});
    }
    if (sends && RequestReader::read(c.left()).frame != "unchanged") {
        r.out.unread.push_back(fromVerb(c, r));
        c.use(0, c.w.size());
        return;
    }
    // "Put it before the city": the pronoun is the clip named before, the name the place.
    if (pronoun && o.picture() && r.previous.picture() && !o.named.empty()) {
        std::optional<std::size_t> it, name;
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            if (!it && oneOf(c.w[i], {"it", "them"})) it = i;
            if (!name && token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) name = i;
        }
        if (it && name && *it < *name) {
            std::vector<Uuid> named = r.previous.named;
            for (const Uuid& id : o.named)
                if (std::find(named.begin(), named.end(), id) == named.end()) named.push_back(id);
            o.named = named;
            std::vector<Uuid> pictures = r.previous.pictures, clips = r.previous.clips;
            for (const Uuid& id : o.pictures) addUnique(pictures, id);
            for (const Uuid& id : o.clips) addUnique(clips, id);
            o.pictures = pictures;
            o.clips = clips;
        }
    }
    // Which of a folder's files: the words of the mention's own rule.
    useAll(c, {"without sub folder*", "without subfolder*", "without the subfolder*", "without the sub folder*",
               "not the subfolder*", "not the sub folder*", "no subfolder*", "no sub folder*", "excluding subfolder*",
               "excluding the subfolder*", "directly in", "only this folder", "just this folder", "top level"});
    // A typed span is what the clause points at, not a length.
    if (o.span)
        for (std::size_t i = 0; i < c.w.size(); ++i)
            if (c.w[i].find(':') != std::string::npos || decimal(c.w[i]) ||
                oneOf(c.w[i], {"from", "to", "between", "qfandqf", "until", "till", "through", "s", "sec", "secs",
                               "second", "seconds", "first", "last", "opening", "final"}) ||
                (i > 0 && oneOf(c.w[i], {"half", "third", "quarter"}) &&
                 oneOf(c.w[i - 1], {"first", "second", "last", "final", "opening", "back", "front", "latter", "former"})))
                c.use(i, i + 1);
    if (o.edge) c.use(o.edge->begin, o.edge->end);
    // A stretch of a clip is what a speed or a look is asked of; cut, it is the clip's length.
    if (o.clipSpanWords && has(c, {"cut", "trim", "shave", "chop", "lose", "remove", "take", "drop", "knock", "delete",
                                   "shorten", "snip", "get rid of"}, true) &&
        !keptStretch(c, o))
        o.clipSpan.reset();
    else if (o.clipSpanWords)
        c.use(o.clipSpanWords->begin, o.clipSpanWords->end);
    // "I want the groove song, but only during the beach": said of the song laid just
    // before, it is how much of the edit the song plays under; no shot is kept, taken
    // out or added.
    if (!o.music && asksAtStart > 0 && (own.empty() || has(c, {"only", "just"}, true)) &&
        !has(c, {"keep", "remove", "delete", "drop", "lose", "get rid of", "title", "text", "caption*"}, true))
        if (Ask& song = r.out.asks[asksAtStart - 1];
            song.music && (song.music->op == MusicAsk::Op::add || song.music->op == MusicAsk::Op::swap)) {
            std::string cannot;
            if (auto span = musicSpan(c, r, o, true, &cannot); span || (span = musicTimeSpan(c, r, o))) {
                song.target.span = span;
                c.use(0, c.w.size());
                r.previousMusic = true;
                return;
            }
            // Where the song may not play can't be kept to: the song is named back with it,
            // never laid under what it was to stay off.
            if (!cannot.empty()) {
                r.out.unread.push_back(song.words + " " + r.typed(c) + " (" + cannot + ")");
                std::erase(r.stated, asksAtStart - 1);
                r.out.asks.erase(r.out.asks.begin() + qsizetype(asksAtStart) - 1);
                c.use(0, c.w.size());
                r.previousUnread = true;
                return;
            }
        }
    if (placeOfTitleJustPut(c, r, o, asksAtStart)) return;
    // "Make it black and white, but only the photo": said after a change asked of the whole
    // edit, "only" says which shots the change is made to; no shot is kept or taken out.
    if (asksAtStart > 0 && own.empty() && !o.music && o.songs.empty() && (!o.pictures.empty() || !o.clips.empty()) &&
        !o.except && has(c, {"only", "just"}, true) &&
        !has(c, {"keep", "remove", "delete", "drop", "lose", "get rid of", "cut", "title", "text", "caption*"}, true)) {
        using W = Ask::What;
        Ask& last = r.out.asks[asksAtStart - 1];
        if (last.target.kind == AskTarget::Kind::edit && !last.music &&
            std::set<W>{W::look, W::exposure, W::saturation, W::warmth, W::speed, W::gain, W::zoom, W::reverse}
                .contains(last.what)) {
            last.target = pictureTarget(o, r);
            c.use(0, c.w.size());
            r.previous = o;
            return;
        }
        // "Speed it up, but only the traffic": the edit's pace, asked of one shot, is its speed.
        if (last.what == W::pace && last.target.kind == AskTarget::Kind::edit &&
            (last.value == "fast" || last.value == "calm")) {
            const bool slight = last.amount.slight;
            last.what = W::speed;
            last.amount = AskAmount::absolute(last.value == "fast" ? (slight ? 1.25 : 2) : (slight ? 0.75 : 0.5));
            last.amount.slight = slight;
            last.value.clear();
            last.target = pictureTarget(o, r);
            c.use(0, c.w.size());
            r.previous = o;
            return;
        }
        // Any other change said of the whole edit can't be made of one shot: named back,
        // never read as keeping that shot alone.
        if (last.target.kind == AskTarget::Kind::edit && last.what != W::keep && last.what != W::remove &&
            last.what != W::newCut) {
            r.out.unread.push_back(fromVerb(c, r));
            c.use(0, c.w.size());
            r.previousUnread = true;
            return;
        }
    }
    // "Only the judge", "just the owner please": shots named with "only" and no verb say which,
    // not what to do; keeping them and taking every other shot out is asked with a verb ("keep
    // only the judge"), so the clause is named back and nothing is taken out on a guess.
    if (asksAtStart == 0 && own.empty() && o.picture() && !o.music && !o.range && !o.span) {
        bool only = false, other = false;
        for (std::size_t i = 0; i < c.w.size(); ++i) {
            if (token(c.w[i]) && token(c.w[i])->kind != Token::Kind::text) continue;
            if (oneOf(c.w[i], {"only", "just", "alone", "solely"})) only = true;
            else if (!oneOf(c.w[i], {"the", "a", "an", "this", "that", "my", "please", "pls", "plz", "clip", "clips",
                                     "shot", "shots", "one", "ones", "and", "qfandqf", "video", "part", "bit",
                                     "footage", "photo", "picture", "scene", "thanks", "then", "ok", "okay"}))
                other = true;
        }
        if (only && !other) {
            const bool several = o.named.size() > 1;
            const std::string it = several ? "them" : "it";
            std::string names;
            for (std::size_t i = 0; i < o.pictures.size(); ++i)
                if (const auto a = r.context.project.asset(o.pictures[i]))
                    names += std::string(i == 0 ? "" : i + 1 == o.pictures.size() ? " and " : ", ") +
                             request_text::baseName(QString::fromStdString(a->name)).toStdString();
            if (names.empty()) names = o.words.empty() ? r.typed(c) : o.words;
            r.out.unread.push_back("What should happen to " + names + ": keep only " +
                                   it + " and take the other shots out, or change something in " + it + "?");
            c.use(0, c.w.size());
            r.previousUnread = true;
            return;
        }
    }
    notTheOtherEnd(c, r) || madeSpeech(c, r) || madeMusic(c, r) || songOpening(c, r, o) || personLook(c, r) || writtenInPicture(c, r) || fadesInTheSongLaid(c, r, o) || fadesOrDissolves(c, r, o) || titles(c, r, o, verb) || captions(c, r, o) || cutAtTalk || pauses(c, r, o) || fills(c, r, o) || zooms(c, r, o) || ramps(c, r, o) ||
        order(c, r, o, verb) || reverse(c, r, o) || adds(c, r, o, verb) || shown(c, r, o, verb) || splits(c, r, o) ||
        playhead(c, r, o);
    // "Repeat the beach at the end in slow motion", "play the city once more at the end in black and
    // white": what the clause asks besides the shot seen again is asked of the copy put in, never
    // of the shot already there.
    // The clauses after say themselves which they mean ("…, and make both black and white").
    const bool copyHere = r.out.asks.size() > asksAtStart && r.out.asks.back().what == Ask::What::add &&
                          !o.pictures.empty() && !o.added && std::all_of(o.pictures.begin(), o.pictures.end(), [&](const Uuid& id) {
                              return inEdit(id, r.context.project);
                          });
    if (copyHere) {
        o.added = true;
        // Of the shots named, the ones put in again: never the shot they go next to.
        const Ask& add = r.out.asks.back();
        if (add.target.kind == AskTarget::Kind::files && !add.target.files.empty()) {
            std::erase_if(o.pictures, [&](const Uuid& id) {
                return std::find(add.target.files.begin(), add.target.files.end(), id) == add.target.files.end();
            });
            std::erase_if(o.named, [&](const Uuid& id) {
                return std::find(add.target.files.begin(), add.target.files.end(), id) == add.target.files.end();
            });
        }
    }
    // The rules below may each read a part of the clause.
    notMade(c, r);
    const std::size_t musicUnread = r.out.unread.size();
    music(c, r, o, verb);
    // "Move the music to the start", "shorten the song" with no song under the edit and none laid
    // by the request: what can't be done of the music is named back saying there is none.
    const bool songNamed = std::any_of(c.w.begin(), c.w.end(), [&](const std::string& w) {
        const auto t = token(w);
        if (!t || t->kind == Token::Kind::text) return false;
        const auto a = r.context.project.asset(t->kind == Token::Kind::file ? r.files[t->index]
                                                                             : r.mentions[t->index].mention.id);
        return a && a->kind == MediaKind::audio;
    });
    if (!songUnderEdit(r.context.project) && !songNamed &&
        has(c, {"music", "song", "songs", "soundtrack", "tune", "tunes", "backing track"}, true) &&
        std::none_of(r.out.asks.begin(), r.out.asks.end(), [](const Ask& a) {
            return a.music && (a.music->op == MusicAsk::Op::add || a.music->op == MusicAsk::Op::swap);
        }))
        for (std::size_t k = musicUnread; k < r.out.unread.size(); ++k) {
            std::string& piece = r.out.unread[k];
            // "Trim the song": how much is not what is missing.
            if (const auto much = piece.find(" without knowing how much"); much != std::string::npos) piece.erase(much);
            if (piece.find(" (") == std::string::npos && !piece.ends_with("?"))
                piece += " (there's no music on the timeline)";
        }
    // "Add the groove song at half volume", "at 40% volume": how loud the song laid is, as a
    // share of its own level, is its level lowered by that share in dB.
    if (r.out.asks.size() > asksAtStart && r.out.asks.back().music &&
        (r.out.asks.back().music->op == MusicAsk::Op::add || r.out.asks.back().music->op == MusicAsk::Op::swap))
        for (std::size_t j = 1; j < c.w.size(); ++j) {
            if (c.usedAt(j) || !oneOf(c.w[j], {"volume", "level", "loudness"})) continue;
            std::optional<double> share;
            const std::size_t said = c.w[j - 1] == "the" && j >= 2 ? j - 2 : j - 1;
            std::size_t from = said;
            if (c.w[said] == "half") share = 0.5;
            else if (c.w[said] == "quarter") share = 0.25;
            else if (oneOf(c.w[said], {"%", "percent"}) && said >= 1)
                for (std::size_t k = 0; k < said; ++k)
                    if (const auto n = numberAt(c.w, k); n && n->end == said) {
                        share = n->value / 100;
                        from = k;
                    }
            if (!share || *share <= 0 || *share >= 1) continue;
            if (from > 0 && oneOf(c.w[from - 1], {"at", "to", "on"})) --from;
            Ask a = make(Ask::What::music, c, r);
            a.target.kind = AskTarget::Kind::music;
            MusicAsk level;
            level.op = MusicAsk::Op::level;
            a.music = level;
            a.amount = AskAmount::relative(std::round(20 * std::log10(*share) * 10) / 10);
            r.out.asks.push_back(std::move(a));
            c.use(from, j + 1);
            break;
        }
    // A part of the edit said by where it lies ("the beginning"), read before the looks take
    // their words: what they ask is of that part.
    bool wholeSaid = false;
    const std::vector<EditPart> partsSaid = editParts(c, wholeSaid);
    pictureSettingTurned(c, r, o, asksAtStart);
    warmth(c, r, o);
    // Colours boosted or turned up are the picture's before any level reads "boost" or "up".
    saturation(c, r, o);
    contrast(c, r, o);
    levels(c, r, o) || gain(c, r, o) || soundQuality(c, r, o);
    exposure(c, r, o);
    clipLength(c, r, o);
    removeOrKeep(c, r, o, verb);
    speed(c, r, o, verb);
    soundEffects(c, r);
    relativeLength(c, r, o);
    newCut(c, r, o);
    // "The best man's voice", "my best friend", "the good boy": a word of praise said of
    // someone names who it is, never a better edit asked of the whole.
    for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
        if (!c.usedAt(i) && oneOf(c.w[i], {"best", "good", "great", "nice", "better"}) &&
            (oneOf(c.w[i + 1], kPeople) ||
             oneOf(c.w[i + 1], {"man's", "men", "friend", "friends", "friend's", "mate", "mates", "buddy", "pal",
                                "boy", "boys", "girl", "girls", "dog", "doggo"})))
            c.use(i, i + 2);
    // "The teacher's voice" read as the teacher's sound: the possessive and the voice are the
    // words of the shot named, not more to name back.
    if (r.out.asks.size() > asksAtStart)
        for (std::size_t i = 0; i + 1 < c.w.size(); ++i)
            if (const auto t = token(c.w[i]); t && t->kind != Token::Kind::text && c.w[i + 1] == "s") {
                c.use(i + 1, i + 2);
                if (i + 2 < c.w.size() &&
                    oneOf(c.w[i + 2], {"voice", "voices", "sound", "audio", "talking", "speech", "mic", "words"}) &&
                    std::any_of(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(), [](const Ask& a) {
                        return a.what == Ask::What::gain || a.what == Ask::What::levels;
                    }))
                    c.use(i + 2, i + 3);
            }
    // "Take out the duck, the map and the giraffe", "mute the giraffe and the towpath": an item
    // of a list of shots that names nothing in the edit is asked back by its words, the items
    // found still done; never dropped unseen.
    if (asksAtStart > 0 || r.out.asks.size() > asksAtStart) {
        const Ask& last = r.out.asks.back();
        const bool ofShots = last.target.kind == AskTarget::Kind::files || last.target.kind == AskTarget::Kind::clips;
        // This clause is the list, or goes on with the list of the ask before ("…, the giraffe").
        const bool listed = ofShots && !o.music &&
                            (r.out.asks.size() > asksAtStart
                                 ? !o.named.empty()
                                 : own.empty() && !o.picture() && r.out.unread.size() + r.silent.size() == unreadAtStart);
        static const std::initializer_list<std::string_view> pointing{"the", "this", "that", "my", "our"};
        const auto item = [&](std::size_t i) -> std::optional<std::size_t> {
            std::size_t k = i + 1;
            while (k < c.w.size() && k < i + 3 && !c.usedAt(k) && !token(c.w[k]) && !oneOf(c.w[k], {"and", "or", "qfandqf"}) &&
                   std::all_of(c.w[k].begin(), c.w[k].end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }) &&
                   !oneOf(c.w[k], {"rest", "others", "other", "music", "song", "sound", "audio", "title", "titles",
                                   "captions", "text", "end", "start", "beginning", "middle", "same", "one", "ones",
                                   "too", "also", "video", "edit", "whole", "thing", "everything", "all", "both", "it",
                                   "them", "bit", "part", "way", "please", "thanks", "again", "first", "last", "next",
                                   "previous", "voice", "voices", "picture", "colours", "colors", "look", "gap",
                                   "timeline", "clip", "clips", "shot", "shots"}))
                ++k;
            // The item ends the clause (but for polite words) or the next item follows.
            std::size_t after = k;
            while (after < c.w.size() && (oneOf(c.w[after], kPolite) || c.w[after] == "please")) ++after;
            const bool ends = after == c.w.size() || oneOf(c.w[k], {"and", "or", "qfandqf"});
            if (k == i + 1 || !ends) return std::nullopt;
            return k;
        };
        std::vector<std::pair<std::size_t, std::size_t>> missing;
        for (std::size_t i = 0; listed && i + 1 < c.w.size(); ++i) {
            if (!oneOf(c.w[i], pointing)) continue;
            const bool joined = i > 0 && oneOf(c.w[i - 1], {"and", "or", "qfandqf"});
            // Before another item of the list: "the giraffe and the duck".
            const auto k = item(i);
            if (!k) continue;
            const bool beforeName = *k + 2 < c.w.size() && oneOf(c.w[*k], {"and", "or", "qfandqf"}) &&
                                    (token(c.w[*k + 1]) || (oneOf(c.w[*k + 1], pointing) && token(c.w[*k + 2])));
            const bool first = i == 0 && r.out.asks.size() == asksAtStart;
            if (!joined && !beforeName && !first) continue;
            missing.emplace_back(i, *k);
        }
        // A song's place goes on in this clause ("…under the city, and the dark alley"): under the
        // shots found alone was not asked, so the song is laid nowhere until the shot is named.
        if (!missing.empty() && r.out.asks.size() == asksAtStart && last.what == Ask::What::music && last.music &&
            (last.music->op == MusicAsk::Op::add || last.music->op == MusicAsk::Op::swap) && last.target.span) {
            const std::string words = last.words;
            r.out.asks.pop_back();
            r.out.unread.push_back(words + " (no song was laid until every shot it goes under is named)");
        }
        for (const auto& [i, k] : missing) {
            r.out.unread.push_back("Nothing in the edit is called \u201c" + r.typed(c, i + 1, k) + "\u201d: which shot is " +
                                   r.typed(c, i, k) + "?");
            c.use(i, k);
            r.previousUnread = true;
        }
        if (!missing.empty() && r.out.asks.size() == asksAtStart) {
            c.use(0, c.w.size());
            return;
        }
    }
    leftovers(c, r, o, asksAtStart);
    if (!wholeSaid) ofAPartOfTheEdit(c, r, o, asksAtStart, partsSaid);
    // "The waves are too quiet", "make the sunset glow warmer": what the clause asks is of a
    // thing no name holds. Done to the whole edit it would change every shot, so it is
    // named back in the request's words; said as a level, it is named back though nothing read it.
    // "Make the clay sculptures 2 seconds long", "the trophies should be shorter": a length is
    // asked of that thing too, never of the whole edit. Only words for the whole edit ("the
    // whole video", "everything") make it the edit's.
    if (ofOwnThing && !wholeEdit) {
        using W = Ask::What;
        const auto wholeChange = [](const Ask& a) {
            // A fill changes only the shots that show bars, never the whole edit.
            return a.target.kind == AskTarget::Kind::edit && a.value != "voices" && a.value != "fill" && !a.music &&
                   std::set<W>{W::look, W::exposure, W::saturation, W::contrast, W::warmth, W::gain, W::speed, W::pace, W::zoom,
                               W::reverse, W::freeze, W::levels, W::improve, W::length}
                       .contains(a.what);
        };
        // What a shot has of its own (how long it plays, how fast, which way): asked of a thing
        // no name holds, the thing is a shot by another name, asked back which.
        const auto shotsOwn = [](const Ask& a) {
            return a.what == W::length || a.what == W::speed || a.what == W::pace || a.what == W::reverse ||
                   a.what == W::freeze;
        };
        const bool ofShot = std::any_of(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(),
                                        [&](const Ask& a) { return wholeChange(a) && shotsOwn(a); }) &&
                            std::none_of(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(),
                                         [&](const Ask& a) { return wholeChange(a) && !shotsOwn(a); });
        const bool level = has(c, {"loud*", "quiet*", "soft*", "can't hear", "cant hear", "hear", "volume", "mute*",
                                   "turn up", "turn down", "turn it up", "turn it down", "turn them", "silence*"},
                               true) ||
                           (has(c, {"turn", "bring", "crank", "dial"}, true) && has(c, {"up", "down"}, true));
        const bool anyWhole = std::any_of(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(), wholeChange);
        // "Make the kitchen warmer", "the lake's too cold": a look of the thing that read as no
        // ask at all is still the thing's, asked back the same way.
        const bool lookOfThing =
            !level && r.out.asks.size() == asksAtStart &&
            r.out.unread.size() + r.silent.size() <= unreadAtStart + 1 &&
            thingWords && !pictureParts(c, *thingWords) &&
            has(c, {"warm", "warmer", "warmth", "cool", "cooler", "cold", "colder", "icy", "bright", "brighter",
                    "brighten", "dark", "darker", "darken", "dim", "dimmer", "saturated", "oversaturated",
                    "saturation", "desaturated", "contrast", "washed"},
                true);
        if (anyWhole || (level && r.out.asks.size() == asksAtStart) || lookOfThing) {
            r.out.asks.erase(std::remove_if(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(), wholeChange),
                             r.out.asks.end());
            std::size_t from = 0;
            while (from < c.w.size() && oneOf(c.w[from], kPolite)) ++from;
            const std::string whole = r.typed(c, from);
            std::erase_if(r.out.unread, [&](const std::string& u) { return whole.find(u) != std::string::npos; });
            std::erase_if(r.silent, [&](const std::string& u) { return whole.find(u) != std::string::npos; });
            // "The ultraviolet room is way too dark": a look asked of a thing no shot is called may
            // be a shot by another name as well as a part of one; only a part of a picture ("the
            // sky", "the water") is told why no look is made, anything else is asked which shot.
            // "The tractor shot", "the dog clip": words said as a shot's name name a shot, whatever is asked of it.
            const bool shotSaid = thingWords && [&] {
                static const std::initializer_list<std::string_view> shotNouns{"shot", "clip", "scene", "footage",
                                                                               "video", "bit", "part", "one"};
                for (std::size_t i = thingWords->begin; i < std::min(c.w.size(), thingWords->end + 1); ++i)
                    if (i > thingWords->begin && oneOf(c.w[i], shotNouns)) return true;
                return false;
            }();
            if (const auto thing = thingWords;
                thing && (shotSaid || (!level && ((partLook(c) && !pictureParts(c, *thing)) || ofShot)))) {
                std::size_t det = thing->begin;
                if (det > 0 && oneOf(c.w[det - 1], {"the", "this", "that", "those", "these", "my", "our"})) --det;
                // The shot's own noun ends what it is called: "the tractor shot".
                std::size_t end = thing->end;
                if (shotSaid && end < c.w.size() &&
                    oneOf(c.w[end], {"shot", "clip", "scene", "footage", "video", "bit", "part", "one"}))
                    ++end;
                std::string called = r.typed(c, det, end);
                if (called.ends_with("'s")) called.resize(called.size() - 2);
                r.out.unread.push_back("Nothing in the edit is called \u201c" + called + "\u201d: which shot is it?");
                r.previousAskedWhich = true;
                r.previousNamedNoShot = true;
            } else {
                r.out.unread.push_back(whole + (!level && !ofShot && partLook(c) ? kPartLook : ""));
            }
            r.previousUnread = true;
            c.use(0, c.w.size());
            return;
        }
    }
    // "Make only the beach black and white", "only the city quieter": "only" says which shots
    // a change is made to, not which shots stay; only "keep" itself keeps some and drops the rest.
    if (!has(c, {"keep"}, true)) {
        const auto changes = [](const Ask& a) {
            using W = Ask::What;
            return a.what != W::keep && a.what != W::remove && a.what != W::add && a.what != W::order &&
                   a.what != W::newCut && a.what != W::shown && a.what != W::music;
        };
        if (std::any_of(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(), changes))
            r.out.asks.erase(std::remove_if(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(),
                                            [](const Ask& a) { return a.what == Ask::What::keep; }),
                             r.out.asks.end());
    }
    // What a new cut of the files named is asked to be ("a montage of the
    // city in black and white") is asked of the cut.
    if (const auto cut = std::find_if(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(),
                                      [](const Ask& a) { return a.what == Ask::What::newCut; });
        cut != r.out.asks.end() && cut->target.kind == AskTarget::Kind::files) {
        const std::vector<Uuid> files = cut->target.files;
        for (auto a = r.out.asks.begin() + qsizetype(asksAtStart); a != r.out.asks.end(); ++a)
            if (a->what != Ask::What::newCut && a->target.kind == AskTarget::Kind::files && a->target.files == files &&
                !a->target.except)
                a->target = AskTarget{};
    }

    // "The jig is too loud over the cliff, turn it down a bit": the level asked of the song
    // said just before to be off in one stretch is that same change there, by the step
    // asked; never a second change over the whole song.
    if (asksAtStart > 0 && std::find(r.stated.begin(), r.stated.end(), asksAtStart - 1) != r.stated.end()) {
        Ask& said = r.out.asks[asksAtStart - 1];
        const auto levelOf = [](const Ask& a) { return a.music && a.music->op == MusicAsk::Op::level; };
        if (levelOf(said) && said.target.span)
            for (std::size_t i = asksAtStart; i < r.out.asks.size(); ++i) {
                const Ask& asked = r.out.asks[i];
                if (!levelOf(asked) || asked.target.span || (asked.amount.value < 0) != (said.amount.value < 0) ||
                    (!asked.target.files.empty() && asked.target.files != said.target.files))
                    continue;
                if (asked.amount.slight || amountSaid(asked)) said.amount = asked.amount;
                std::erase(r.stated, asksAtStart - 1);
                r.out.asks.erase(r.out.asks.begin() + qsizetype(i));
                break;
            }
    }
    // "The photo stays too long, trim the last 2 seconds of it": the trim a shot said to be too
    // long made by its usual step is the one the next clause says the amount of, never a
    // second trim of it.
    if (asksAtStart > 0 && std::find(r.stated.begin(), r.stated.end(), asksAtStart - 1) != r.stated.end()) {
        const Ask& said = r.out.asks[asksAtStart - 1];
        if (said.what == Ask::What::length && said.amount.kind == AskAmount::Kind::factor && said.amount.value < 1 &&
            said.target.kind != AskTarget::Kind::edit)
            for (std::size_t i = asksAtStart; i < r.out.asks.size(); ++i) {
                const Ask& asked = r.out.asks[i];
                // "The middle bit is too slow, speed it up": the speed asked of those shots is the
                // fix, never a trim beside it.
                const bool fix = asked.what == Ask::What::length || (said.remark && asked.what == Ask::What::speed);
                if (!fix || !asked.amount.given() || asked.target.files != said.target.files ||
                    asked.target.clips != said.target.clips)
                    continue;
                std::erase(r.stated, asksAtStart - 1);
                for (std::size_t& k : r.stated)
                    if (k > asksAtStart - 1) --k;
                r.out.asks.erase(r.out.asks.begin() + qsizetype(asksAtStart) - 1);
                --asksAtStart;
                break;
            }
    }
    // "Speed up the arena shot a bit and make the colours pop more", "trim the beach and add
    // some contrast": a change of the picture joined to the ask before it, naming no shot of
    // its own and not the whole edit, is of the shots that ask was of. After a shot was taken
    // out, or with every shot said ("and make all the shots warmer"), it is the whole edit's.
    if (!namesOwn && !o.music && !wholeEdit && !takenOut && asksAtStart > 0 && r.out.asks.size() > asksAtStart &&
        !has(c, {"all the shots", "all shots", "every shot", "each shot", "all the clips", "all clips", "every clip",
                 "each clip", "all of them", "all of it", "every scene", "all the scenes", "throughout", "everywhere"},
             true)) {
        using W = Ask::What;
        const Ask& before = r.out.asks[asksAtStart - 1];
        const bool shots = (before.target.kind == AskTarget::Kind::files || before.target.kind == AskTarget::Kind::clips) &&
                           !before.target.except && !before.music &&
                           (before.what == W::speed || before.what == W::length || before.what == W::look ||
                            before.what == W::exposure || before.what == W::saturation || before.what == W::contrast ||
                            before.what == W::warmth ||
                            before.what == W::zoom || before.what == W::gain || before.what == W::reverse ||
                            before.what == W::freeze);
        const auto grade = [](const Ask& a) {
            return changesThePicture(a.what) && a.target.kind == AskTarget::Kind::edit && !a.target.except;
        };
        if (shots && std::all_of(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(), grade))
            for (auto a = r.out.asks.begin() + qsizetype(asksAtStart); a != r.out.asks.end(); ++a) a->target = before.target;
    }
    // "I can hardly hear her", "we can't see the boats": how it is now, said as what can't be
    // heard or seen, is said as it is too; so is how a shot plays ("the girl on the swing drags").
    // A wish ("I wish the city was warmer", "it would be nice if it was brighter", "if only the
    // beach was warmer") says how it is to be, never how it is.
    const bool wishes = has(c, {"wish", "wished", "wishing", "would", "i'd", "we'd", "you'd", "it'd", "that'd", "could", "hope", "hoping", "if", "rather",
                                "want", "wants", "wanted", "prefer", "should"},
                            true);
    if (own.empty() && !wishes && (has(c, {"is", "it's", "its", "are", "they're", "was", "seems", "feels", "sounds", "looks",
                                "drags", "dragging", "overstays", "goes on", "goes on forever", "takes ages"},
                            true) ||
                        coversAVoice(c) || complains(c) ||
                        has(c, {"hardly hear", "barely hear", "can't hear", "cant hear", "cannot hear", "hard to hear",
                                "can't really hear", "hardly see", "barely see", "can't see", "cant see", "cannot see",
                                "hard to see", "can't really see"},
                            true)))
        for (std::size_t i = asksAtStart; i < r.out.asks.size(); ++i) r.stated.push_back(i);
    r.previousUnread = r.out.asks.size() == asksAtStart && r.out.unread.size() + r.silent.size() > unreadAtStart;
    if (r.previousUnread && (namesOwn || o.music) && own.empty() && !o.except)
        keepRemarks(r, o, namedBackAtStart, false);
    // Said of the shot as it is, or as it plays ("the kid clip starts too early", "the beach
    // drags", "the photo goes on forever"): what the next clause cuts with no shot of its own
    // ("cut off the first second") is that shot's.
    r.previousSaidOfShot = own.empty() && o.picture() && !o.except &&
                           has(c, {"is", "it's", "its", "are", "was", "seems", "feels", "looks", "look", "sounds",
                                   "starts", "start", "begins", "begin", "ends", "end", "stops", "finishes", "drags",
                                   "drag", "goes on", "go on", "runs", "run", "lasts", "last", "stays", "stay",
                                   "kicks in", "cuts in", "cuts off", "comes in", "opens"}, true);
    if (o.picture()) {
        r.previous = o;
        if (copyHere) r.previous.added = false;
        // "Put the sunset after the city, and make it warmer", "move the beach after the city,
        // 2 seconds long": what the next clause says of "it" is of the shot put in or moved,
        // never of the shot it goes next to.
        if (r.out.asks.size() == asksAtStart + 1) {
            const Ask& a = r.out.asks.back();
            std::vector<Uuid> moved;
            if (a.what == Ask::What::add && a.target.kind == AskTarget::Kind::files) moved = a.target.files;
            if (a.what == Ask::What::order && (a.value == "after" || a.value == "before") && !a.target.named.empty())
                moved.assign(a.target.named.begin(),
                             a.target.named.begin() + std::ptrdiff_t(std::clamp<std::size_t>(
                                                          std::size_t(std::max(a.count, 1)), 1, a.target.named.size())));
            const auto among = [&](const Uuid& id) { return std::find(moved.begin(), moved.end(), id) != moved.end(); };
            if (!moved.empty() && (std::any_of(o.pictures.begin(), o.pictures.end(), among) ||
                                   std::any_of(o.clips.begin(), o.clips.end(), among))) {
                r.previousPut = moved;
                r.previousPutCopies = a.what == Ask::What::add &&
                                      std::any_of(moved.begin(), moved.end(), [&](const Uuid& id) {
                                          return inEdit(id, r.context.project);
                                      });
            }
        }
    } else if (!own.empty() && !pronoun) {
        r.previous = Objects{};
    }
    // "The jig is too loud over the woman on the cliff": the shot is where the music is, so
    // the clause is of the music still, and "it" in the next one is the song.
    const bool musicThere = r.out.asks.size() > asksAtStart &&
                            std::all_of(r.out.asks.begin() + qsizetype(asksAtStart), r.out.asks.end(),
                                        [](const Ask& a) { return a.music.has_value(); });
    r.previousMusic = o.music && (!o.picture() || musicThere);
    if (!own.empty()) r.previousVerb = own;
}

namespace {

// The library items of the edit's pictures in whose sound words were heard, in edit order.
std::vector<Uuid> talkingShots(const Reading& r) {
    std::vector<Uuid> out;
    for (const Clip& k : orderedClips(r.context.project))
        if (k.assetID && r.context.talking.contains(*k.assetID)) addUnique(out, *k.assetID);
    return out;
}

// An ask of every talking shot: their sound ("the voices") or the shots themselves.
bool ofEveryTalker(const Ask& a, const std::vector<Uuid>& talkers) {
    if (a.target.kind == AskTarget::Kind::edit) return a.value == "voices";
    if (a.target.kind != AskTarget::Kind::files || a.target.except) return false;
    return std::set<Uuid>(a.target.files.begin(), a.target.files.end()) == std::set<Uuid>(talkers.begin(), talkers.end());
}

// The talking shots' files a title goes over: those of the clips it is placed on.
std::set<Uuid> filesUnder(const Ask& a, const Project& project) {
    std::set<Uuid> out;
    if (a.what != Ask::What::title || !a.place) return out;
    for (const Uuid& id : a.place->clips)
        if (const auto k = project.clip(id); k && k->assetID) out.insert(*k->assetID);
    return out;
}

// The words of an ask other than those of the text it puts on the picture: a name strap's
// words ("Margaret - her first car") say nothing of whom it is for.
std::string wordsBesideText(const Ask& a) {
    if (a.value.empty()) return a.words;
    const Clause text(QString::fromStdString(a.value));
    const std::set<std::string> own(text.w.begin(), text.w.end());
    const Clause c(QString::fromStdString(a.words));
    std::string out;
    for (const std::string& w : c.w)
        if (!own.contains(w)) out += (out.empty() ? "" : " ") + w;
    return out;
}

// Whether words speak of one person: "the woman", "her", "the guy's voice"; never "the
// people", "them", "him and her".
bool onePerson(const std::string& words) {
    static const std::initializer_list<std::string_view> male{"man", "guy", "he", "him", "his", "dude", "bloke",
                                                              "fella", "fellow", "boy", "gentleman", "chap", "lad"};
    static const std::initializer_list<std::string_view> female{"woman", "lady", "she", "her", "hers", "girl", "gal"};
    static const std::initializer_list<std::string_view> anyone{"person", "kid", "presenter", "host", "speaker",
                                                                "narrator", "someone", "somebody", "child"};
    static const std::initializer_list<std::string_view> many{
        "people", "they", "them", "their", "theirs", "both", "everyone", "everybody", "voices", "all", "guys", "men",
        "women", "ladies", "girls", "boys", "kids", "speakers", "each", "every", "folks", "anyone", "anybody"};
    const Clause c(QString::fromStdString(words));
    bool man = false, woman = false, one = false;
    for (std::string w : c.w) {
        if (token(w)) continue;
        if (w.ends_with("'s")) w.resize(w.size() - 2);
        if (oneOf(w, many)) return false;
        man = man || oneOf(w, male);
        woman = woman || oneOf(w, female);
        one = one || oneOf(w, anyone);
    }
    return (man != woman) || (one && !man && !woman);
}

}  // namespace

namespace {

// Whether an ask's words give its amount as a number: "6 dB quieter", "by 20%", "half a stop".
bool amountSaid(const Ask& a) {
    const Clause said(QString::fromStdString(a.words));
    for (std::size_t i = 0; i < said.w.size(); ++i) {
        const std::string& w = said.w[i];
        if (w.size() > 2 && w.ends_with("db") &&
            std::all_of(w.begin(), w.end() - 2, [](char ch) { return std::isdigit((unsigned char)ch) || ch == '.'; }))
            return true;
        const auto n = numberAt(said.w, i);
        if (!n || n->end >= said.w.size() || (!decimal(w) && oneOf(w, {"a", "an"}))) continue;
        if (oneOf(said.w[n->end], {"db", "dbs", "decibel", "decibels", "%", "percent", "per", "stop", "stops", "x",
                                   "times", "points", "point"}))
            return true;
    }
    return false;
}

}  // namespace

void finish(Reading& r) {
    // "The city is boring, make it shorter", "I don't like the colours of the beach, make them
    // warmer", "I hate the song, swap it": what is said of a shot or of the music, named back,
    // is answered by the change asked of it after.
    for (const Reading::Remark& said : r.remarks) {
        const auto answers = [&](const Ask& a) {
            if (said.colours && !changesThePicture(a.what)) return false;
            if (said.shots.empty()) return a.music.has_value();
            return askedOfAny(a, said.shots);
        };
        if (std::any_of(r.out.asks.begin() + qsizetype(std::min(said.asksBefore, r.out.asks.size())), r.out.asks.end(),
                        answers)) {
            std::erase(r.out.unread, said.words);
            std::erase(r.silent, said.words);
        }
    }
    keepWhatIsNotToBeDone(r);
    // A part of the edit asked to stay as it is that another ask of the request changes: the
    // two can't both be, so the one to stay is named back, and the change is made as asked.
    // The music to stay as it is, and nothing of the request asking to change it, stays where
    // and how long it plays through what else is asked.
    for (const auto& [changedBy, words] : r.keptAsItIs) {
        const bool changed = std::any_of(r.out.asks.begin(), r.out.asks.end(), [&](const Ask& a) {
            if (std::find(changedBy.begin(), changedBy.end(), a.what) == changedBy.end()) return false;
            // A new title leaves the titles there as they are.
            return a.what != Ask::What::title || a.retitle || a.remove;
        });
        if (changed) r.out.unread.push_back(words + " (the request also changes it)");
        else if (std::find(changedBy.begin(), changedBy.end(), Ask::What::music) != changedBy.end())
            r.out.musicKept = true;
    }
    if (r.out.musicKept && std::any_of(r.out.asks.begin(), r.out.asks.end(), [](const Ask& a) {
            return a.what == Ask::What::music || a.music.has_value();
        }))
        r.out.musicKept = false;
    // "Make the last few seconds darker and moodier": a look or a warmth the stretch takes itself
    // keeps the light, colour strength and contrast asked of that stretch on it too, so the one
    // stretch holds all that was asked of it, never some on whole shots and the rest on a piece.
    for (const auto& [index, span] : r.stretchShots) {
        if (index >= r.out.asks.size()) continue;
        const bool lookThere = std::any_of(r.out.asks.begin(), r.out.asks.end(), [&span](const Ask& a) {
            return (a.what == Ask::What::look || a.what == Ask::What::warmth) &&
                   a.target.kind == AskTarget::Kind::range && a.target.span == span;
        });
        const Ask::What what = r.out.asks[index].what;
        if (!lookThere || r.out.asks[index].target.kind != AskTarget::Kind::clips ||
            (what != Ask::What::exposure && what != Ask::What::saturation && what != Ask::What::contrast))
            continue;
        AskTarget& t = r.out.asks[index].target;
        t.kind = AskTarget::Kind::range;
        t.clips.clear();
        t.named.clear();
        t.span = span;
    }
    // "Make only the bowl in her hands blue, leave the rest of the shot alone": a look or a
    // keeping asked where the rest of the shot is to stay is of a part of the picture; each is
    // named back in its words and nothing of it changes.
    if (r.partOfPicture) {
        using W = Ask::What;
        for (std::size_t i = 0; i < r.out.asks.size();) {
            const Ask& a = r.out.asks[i];
            const bool part =
                changesThePicture(a.what) || (a.what == W::keep && a.target.kind == AskTarget::Kind::files);
            if (!part) {
                ++i;
                continue;
            }
            if (std::find(r.out.unread.begin(), r.out.unread.end(), a.words) == r.out.unread.end())
                r.out.unread.push_back(a.words);
            r.out.asks.erase(r.out.asks.begin() + qsizetype(i));
            std::erase(r.stated, i);
            for (std::size_t& k : r.stated)
                if (k > i) --k;
        }
    }
    // "The beach is too bright and it's slow, speed it up a little": a later ask of the pace or
    // length of the shot, or of the whole edit, says which "it" was.
    for (const auto& [question, shot] : r.itOrTheEdit)
        if (std::any_of(r.out.asks.begin(), r.out.asks.end(), [&shot](const Ask& a) {
                const bool paced = a.what == Ask::What::speed || a.what == Ask::What::length ||
                                   a.what == Ask::What::pace;
                return paced && (a.target.kind == AskTarget::Kind::edit ||
                                 std::find(a.target.named.begin(), a.target.named.end(), shot) != a.target.named.end());
            }))
            std::erase(r.out.unread, question);
    // A length compared, beside an ask, is that ask's reason: no question of its own.
    if (!r.out.asks.empty())
        for (const std::string& q : r.compared) std::erase(r.out.unread, q);
    // "Knock back the volcano, it's blinding": the shot toned down was darkened by the words after it.
    if (r.toneDown && std::any_of(r.out.asks.begin(), r.out.asks.end(), [](const Ask& a) {
            return a.what == Ask::What::exposure || a.what == Ask::What::saturation;
        }))
        std::erase(r.out.unread, r.toneDown->second);
    // "The traffic noise is too loud, please fix": mending what the request said before is
    // mending that, named back when it was not read; never a better edit of the whole.
    // "Make it pop and add music": said before any other ask, or after asks that only do what
    // they say ("add music and make it pop"), it mends nothing said, so it is a better edit of
    // the whole when it comes first, and named back when it comes after, never dropped unsaid.
    {
        const auto mends = [](const Ask& a) {
            return a.what == Ask::What::improve && a.value.empty() && mendsWhatWasSaid(Clause(QString::fromStdString(a.words)));
        };
        const bool said = !r.out.unread.empty() || !r.silent.empty() || !r.stated.empty();
        bool asked = false;
        for (std::size_t i = 0; i < r.out.asks.size();) {
            if (!mends(r.out.asks[i])) {
                asked = true;
                ++i;
                continue;
            }
            if (!said && !asked) {
                ++i;
                continue;
            }
            if (!said) r.out.unread.push_back(r.out.asks[i].words);
            r.out.asks.erase(r.out.asks.begin() + qsizetype(i));
            for (std::size_t& k : r.stated)
                if (k > i) --k;
        }
    }
    // Which asks came from a clause that only says how something is, kept
    // beside the asks as they are filtered.
    std::vector<bool> stated(r.out.asks.size(), false);
    for (const std::size_t i : r.stated) stated[i] = true;
    // "A title over the beach and the city saying Summer", "a lower third on the bees and the
    // stall: Honey": a list of shots after a title's place, its words said after the last of
    // them, is one title over each of them; the shots after the first, with the words, are no
    // title of their own.
    for (std::size_t i = r.out.asks.size(); i-- > 1;) {
        Ask& first = r.out.asks[i - 1];
        const Ask& rest = r.out.asks[i];
        const auto placed = [](const Ask& a) {
            return a.what == Ask::What::title && !a.card && a.place && !a.place->clips.empty() && !a.place->within &&
                   (a.place->kind == AskPlace::Kind::time || a.place->kind == AskPlace::Kind::start);
        };
        if (!placed(first) || !placed(rest) || !first.value.empty() || rest.value.empty() ||
            (rest.lettering != first.lettering && rest.lettering != Ask::Lettering::title))
            continue;
        const Clause said(QString::fromStdString(rest.words));
        std::size_t k = 0;
        while (k < said.w.size() && oneOf(said.w[k], {"the", "a", "an", "my", "this", "that", "also", "then"})) ++k;
        if (k >= said.w.size() || isVerb(said.w[k]) || has(said, kTitleNouns, true)) continue;
        for (const Uuid& id : rest.place->clips)
            if (std::find(first.place->clips.begin(), first.place->clips.end(), id) == first.place->clips.end())
                first.place->clips.push_back(id);
        first.value = rest.value;
        first.words += " and " + rest.words;
        r.out.asks.erase(r.out.asks.begin() + long(i));
        stated.erase(stated.begin() + long(i));
    }
    const auto keepIf = [&](const std::function<bool(Ask&, bool)>& keep) {
        std::vector<Ask> kept;
        std::vector<bool> keptStated;
        for (std::size_t i = 0; i < r.out.asks.size(); ++i)
            if (keep(r.out.asks[i], stated[i])) {
                kept.push_back(std::move(r.out.asks[i]));
                keptStated.push_back(stated[i]);
            }
        r.out.asks = std::move(kept);
        stated = std::move(keptStated);
    };
    // "The woman talking is too quiet, turn her up": one person, said of the talking shots
    // when several talk, is one of them, and nothing read here tells which; the shots it
    // could be are named back and none of them changes. "The people talking", "both of
    // them", "him and her" are all of them.
    {
        const std::vector<Uuid> talkers = talkingShots(r);
        if (talkers.size() > 1) {
            // "The woman in the workshop clip is too quiet, turn her up": the one talking shot
            // the request names elsewhere is the person's.
            std::set<Uuid> namedOnes;
            for (const Ask& a : r.out.asks)
                if (a.target.kind == AskTarget::Kind::files && !a.target.except && a.target.files.size() == 1 &&
                    std::find(talkers.begin(), talkers.end(), a.target.files.front()) != talkers.end())
                    namedOnes.insert(a.target.files.front());
            bool asked = false;
            const std::set<Uuid> everyTalker(talkers.begin(), talkers.end());
            keepIf([&](Ask& a, bool) {
                // A title or name strap for one person, laid over every talking shot: whose
                // shot it goes on is as unknown as whose sound a level is of.
                if (filesUnder(a, r.context.project) == everyTalker && onePerson(wordsBesideText(a))) {
                    if (namedOnes.size() == 1) {
                        std::erase_if(a.place->clips, [&](const Uuid& id) {
                            const auto k = r.context.project.clip(id);
                            return !k || k->assetID != *namedOnes.begin();
                        });
                        return true;
                    }
                    asked = true;
                    return false;
                }
                if (!ofEveryTalker(a, talkers) || !onePerson(a.words)) return true;
                if (namedOnes.size() == 1) {
                    a.target = AskTarget{};
                    a.target.kind = AskTarget::Kind::files;
                    a.target.files = {*namedOnes.begin()};
                    a.target.named = a.target.files;
                    if (a.value == "voices") a.value.clear();
                    return true;
                }
                asked = true;
                return false;
            });
            if (asked) {
                // What was said of that one person is in the question.
                std::erase_if(r.out.unread, [](const std::string& u) { return onePerson(u); });
                std::erase_if(r.silent, [](const std::string& s) { return onePerson(s); });
                std::string names;
                for (std::size_t i = 0; i < talkers.size(); ++i)
                    if (const auto a = r.context.project.asset(talkers[i]))
                        names += std::string(i == 0 ? "" : i + 1 == talkers.size() ? " or " : ", ") + "@" +
                                 request_text::baseName(QString::fromStdString(a->name)).toStdString();
                r.out.unread.push_back("Which one: " + names + "?");
            }
        }
    }
    // "The fireworks are too loud, turn the voices down", "the talk is too quiet, turn it up",
    // "the tool shed is way too dark, brighten it up": a level or a grade said as it is beside
    // the same one asked of the same thing is one change, never two. How far it was said to be
    // off moves the asked one ("far too loud, turn it down" goes down by the large step),
    // unless the ask says its own amount: a number ("6 dB quieter") or a small step ("a bit").
    {
        using W = Ask::What;
        const std::vector<Uuid> talkers = talkingShots(r);
        const auto level = [](W w) {
            return w == W::gain || w == W::exposure || w == W::saturation || w == W::contrast || w == W::warmth;
        };
        const auto soundOf = [&](const Ask& a) {
            if (a.what == W::gain && a.target.kind == AskTarget::Kind::edit && a.value == "voices") return talkers;
            return a.target.kind == AskTarget::Kind::files && !a.target.except ? a.target.files : std::vector<Uuid>{};
        };
        // The whole edit: the sound of every clip ("everything is far too loud, bring the volume
        // down"), or the whole picture ("it's too dark, brighten it").
        const auto everyClip = [](const Ask& a) {
            return a.target.kind == AskTarget::Kind::edit && (a.what == W::gain ? a.value == "every" : a.value.empty());
        };
        std::vector<Ask> all = r.out.asks;
        std::vector<bool> allStated = stated;
        std::vector<std::pair<std::size_t, AskAmount>> carried;
        std::size_t index = 0;
        keepIf([&](Ask& a, bool isStated) {
            const std::size_t self = index++;
            if (!isStated || !level(a.what)) return true;
            const std::vector<Uuid> mine = soundOf(a);
            if (mine.empty() && !everyClip(a)) return true;
            for (std::size_t k = 0; k < all.size(); ++k) {
                if (k == self || allStated[k] || all[k].what != a.what || (all[k].amount.value < 0) != (a.amount.value < 0))
                    continue;
                const std::vector<Uuid> theirs = soundOf(all[k]);
                if ((everyClip(a) && everyClip(all[k])) || std::any_of(mine.begin(), mine.end(), [&](const Uuid& id) {
                        return std::find(theirs.begin(), theirs.end(), id) != theirs.end();
                    })) {
                    if (all[k].amount.kind == AskAmount::Kind::relative && a.amount.kind == AskAmount::Kind::relative &&
                        !all[k].amount.slight && !amountSaid(all[k]) &&
                        std::abs(a.amount.value) > std::abs(all[k].amount.value))
                        carried.emplace_back(k, a.amount);
                    return false;
                }
            }
            return true;
        });
        for (const auto& [k, amount] : carried)
            for (Ask& a : r.out.asks)
                if (a == all[k]) a.amount = amount;
    }
    // "The sunny bed looks a bit washed out, add some contrast to it": how a shot looks, said
    // as it is beside another change asked of its picture, is why that change is asked; it is
    // no grade or look of its own.
    {
        const auto picture = changesThePicture;
        const auto shotsOf = [](const Ask& a) {
            return a.target.kind == AskTarget::Kind::files && !a.target.except ? a.target.files : std::vector<Uuid>{};
        };
        const std::vector<Ask> all = r.out.asks;
        const std::vector<bool> allStated = stated;
        keepIf([&](Ask& a, bool isStated) {
            if (!isStated || !picture(a.what)) return true;
            const std::vector<Uuid> mine = shotsOf(a);
            for (std::size_t k = 0; k < all.size(); ++k) {
                if (allStated[k] || !picture(all[k].what) || all[k].what == a.what) continue;
                const std::vector<Uuid> theirs = shotsOf(all[k]);
                const bool same = (a.target.kind == AskTarget::Kind::edit && all[k].target.kind == AskTarget::Kind::edit) ||
                                  std::any_of(mine.begin(), mine.end(), [&](const Uuid& id) {
                                      return std::find(theirs.begin(), theirs.end(), id) != theirs.end();
                                  });
                if (same) return false;
            }
            return true;
        });
    }
    // "I don't like the photo, make it brighter", "the beach is no good, make it black and
    // white", "I hate the city clip, get rid of it", "I don't like the music, make it quieter":
    // a shot or a song found wanting, beside another ask of it, is why that is asked; it goes
    // only where that ask takes it out.
    {
        const std::vector<Ask> all = r.out.asks;
        keepIf([&](Ask& a, bool) {
            if (!onlyComplains(a)) return true;
            if (askedOfAny(a, r.staying)) return false;
            std::vector<Uuid> shots = a.target.files;
            shots.insert(shots.end(), a.target.clips.begin(), a.target.clips.end());
            // A song said to end too early still plays on beside its level or fade asked; only
            // another say in what plays there ("…, swap it") answers it.
            const bool endsEarly = a.music && a.music->op == MusicAsk::Op::add;
            return !std::any_of(all.begin(), all.end(), [&](const Ask& b) {
                return !onlyComplains(b) && b.words != a.words &&
                       (a.music ? ofTheSameMusic(a, b) && (!endsEarly || (b.music->op != MusicAsk::Op::level &&
                                                                          b.music->op != MusicAsk::Op::fade))
                                : askedOfAny(b, shots));
            });
        });
    }
    // "Get rid of the traffic clip, it's way too loud": what is said of a
    // thing taken out is why it goes.
    {
        const std::vector<Ask> all = r.out.asks;
        keepIf([&](Ask& a, bool isStated) {
            if (!isStated || a.what == Ask::What::remove || a.target.kind == AskTarget::Kind::edit) return true;
            return !std::any_of(all.begin(), all.end(), [&](const Ask& out) {
                return out.what == Ask::What::remove && out.target.files == a.target.files &&
                       out.target.clips == a.target.clips && out.target.kind == a.target.kind;
            });
        });
    }
    // "Make the beach last twice as long, it's such a calm moment": how a shot is or feels,
    // said beside a change asked of a shot, is why that change is asked; it never starts a pace
    // or a better edit of the whole of its own.
    {
        bool ofShot = false;
        for (std::size_t i = 0; i < r.out.asks.size(); ++i)
            ofShot = ofShot || (!stated[i] && r.out.asks[i].target.kind == AskTarget::Kind::files);
        // Said of the whole ("the whole video feels too slow") it is still the whole edit's.
        const auto ofWhole = [](const Ask& a) {
            return has(Clause(QString::fromStdString(a.words)),
                       {"whole", "video", "edit", "everything", "overall", "all of it", "pace", "pacing", "film",
                        "movie", "thing"},
                       true);
        };
        keepIf([&](Ask& a, bool isStated) {
            return !ofShot || !isStated || a.target.kind != AskTarget::Kind::edit ||
                   (a.what != Ask::What::pace && a.what != Ask::What::improve) || ofWhole(a);
        });
    }
    // A pace said as it is, beside a pace asked for, is the reason for it
    // ("it feels slow, make it snappier").
    {
        bool asked = false;
        for (std::size_t i = 0; i < r.out.asks.size(); ++i)
            asked = asked || (r.out.asks[i].what == Ask::What::pace && !stated[i]);
        keepIf([&](Ask& a, bool isStated) { return a.what != Ask::What::pace || !isStated || !asked; });
    }
    // "Speed up the snowy hike, it drags", "slow the descent down, it goes by too fast": a
    // length said of a clip in words of complaint, or said as it is, beside a speed asked of it,
    // is why its speed changes, not a second change.
    {
        const std::vector<Ask> all = r.out.asks;
        keepIf([&](Ask& a, bool isStated) {
            if (a.what != Ask::What::length || a.target.kind != AskTarget::Kind::files) return true;
            const Clause said(QString::fromStdString(a.words));
            if (!isStated && !has(said, {"drag*", "too long", "goes on", "feels long", "way too long", "slow", "boring"}, true))
                return true;
            // Beside a length given in seconds for the same clip ("the coach talks too long, cut
            // his clip to 5 seconds") it is why that length is asked, too.
            return !std::any_of(all.begin(), all.end(), [&](const Ask& b) {
                return (b.what == Ask::What::speed ||
                        (b.what == Ask::What::length && b.amount.kind == AskAmount::Kind::absolute && b.words != a.words)) &&
                       b.target.files == a.target.files;
            });
        });
    }
    // "It drags a bit, make it quicker": a length said as it is, beside a pace or a length
    // asked for, is the reason for that, not a second change.
    {
        bool asked = false;
        for (std::size_t i = 0; i < r.out.asks.size(); ++i)
            asked = asked || ((r.out.asks[i].what == Ask::What::pace || r.out.asks[i].what == Ask::What::length) &&
                              !stated[i]);
        keepIf([&](Ask& a, bool isStated) {
            return a.what != Ask::What::length || !isStated || !asked || a.target.kind != AskTarget::Kind::edit;
        });
    }
    // "Make the coach warmer, it feels cold": a look said as it is, beside a look asked for, is
    // the reason for it. Said alone, a look said cold or warm asks for the other way.
    {
        bool asked = false;
        for (std::size_t i = 0; i < r.out.asks.size(); ++i)
            asked = asked || (r.out.asks[i].what == Ask::What::look && !stated[i]);
        keepIf([&](Ask& a, bool isStated) {
            if (a.what != Ask::What::look || !isStated) return true;
            if (asked) return false;
            if (a.value == "Cool night") a.value = "Warm film";
            else if (a.value == "Warm film") a.value = "Cool night";
            return true;
        });
    }
    // "Warmer", "a bit bluer", "a golden glow", "it looks cold": colours asked warmer or cooler
    // are the white balance of what was named, moved by the step the words give; the light, the
    // colour strength and the contrast stay. A look named by its name ("the warm film look",
    // "golden hour", "cool night") is that look. "Cool" alone ("a cool title", "that's cool",
    // "keep it cool") is praise or a feel, never a colour.
    {
        const auto warmthOf = [](const Ask& a) -> std::optional<double> {
            if (a.what != Ask::What::look) return std::nullopt;
            const bool warm = a.value == "Warm film" || a.value == "Golden hour";
            if (!warm && a.value != "Cool night") return std::nullopt;
            const Clause said(QString::fromStdString(a.words));
            if (has(said, {"warm film", "golden hour", "magic hour", "cool night", "day for night", "blue hour", "night",
                           "nighttime", "midnight", "moonlight", "moonlit"},
                    true))
                return std::nullopt;
            return warm ? 1.0 : -1.0;
        };
        const auto onlyCool = [](const Ask& a) {
            const Clause said(QString::fromStdString(a.words));
            return a.value == "Cool night" && has(said, {"cool"}, true) && !RequestReader::coolsThePicture(a.words) &&
                   !has(said, {"cooler", "coolest", "colder", "cold", "icy", "icier", "chilly", "frosty", "blue*",
                               "bluer", "bluish", "blueish", "wintry", "wintery", "winter", "cool down", "cool it down",
                               "cool * down", "cool colo*", "cool tone*", "cool toned", "cool look*", "cool tint",
                               "cool grade", "cool grading", "cool filter", "cool hue*", "cool palette", "cool light*",
                               "cool cast", "cool white balance", "cool temperature"},
                        true);
        };
        std::vector<Ask> kept;
        for (Ask& a : r.out.asks) {
            const auto way = warmthOf(a);
            if (way && onlyCool(a)) continue;
            if (way) {
                Clause said(QString::fromStdString(a.words));
                Ask w = a;
                w.what = Ask::What::warmth;
                w.value.clear();
                w.amount = AskAmount{};
                const double by = warmthStep(said, w);
                w.amount.kind = AskAmount::Kind::relative;
                w.amount.value = *way * by;
                a = std::move(w);
            }
            // "The beach is way too blue, make it warmer", "a warmer, golden evening look": one
            // warmth on one target, the larger step, or the small one when a small one is asked.
            const auto same = std::find_if(kept.begin(), kept.end(), [&](const Ask& k) {
                return k.what == Ask::What::warmth && a.what == Ask::What::warmth && k.target == a.target;
            });
            if (same == kept.end()) {
                kept.push_back(std::move(a));
                continue;
            }
            if ((same->amount.value > 0) != (a.amount.value > 0)) {
                r.out.unread.push_back("make the same shots warmer and cooler at once (" + same->words + ")");
                *same = std::move(a);
                continue;
            }
            if (a.amount.slight || (!same->amount.slight && std::abs(a.amount.value) > std::abs(same->amount.value)))
                same->amount = a.amount;
        }
        r.out.asks = std::move(kept);
    }
    // "Make the tomatoes pop more, more saturated colours in the tomato clip", "brighter, lift
    // the shadows on the beach": one wish said twice over, in two phrasings, for the same shots
    // the same way, is one step, the larger of the two; "again", "even more" or "still more"
    // said with the second asks for a second step.
    {
        using W = Ask::What;
        std::vector<Ask> kept;
        for (Ask& a : r.out.asks) {
            const bool stepped = (a.what == W::saturation || a.what == W::exposure || a.what == W::contrast) &&
                                 a.amount.kind == AskAmount::Kind::relative && a.amount.value != 0;
            const auto same = !stepped ? kept.end() : std::find_if(kept.begin(), kept.end(), [&](const Ask& k) {
                const AskTarget &x = k.target, &y = a.target;
                const bool sameShots = x.kind == y.kind && x.files == y.files && x.clips == y.clips &&
                                       x.span == y.span && x.except == y.except;
                return k.what == a.what && sameShots && k.amount.kind == AskAmount::Kind::relative &&
                       (k.amount.value > 0) == (a.amount.value > 0) && k.words != a.words;
            });
            const Clause said(QString::fromStdString(a.words));
            if (same == kept.end() || has(said, {"again", "even more", "still more", "more still", "even further",
                                                 "further still", "even brighter", "even darker", "another step",
                                                 "on top of that", "on top"},
                                          true)) {
                kept.push_back(std::move(a));
                continue;
            }
            if (std::abs(a.amount.value) > std::abs(same->amount.value)) same->amount = a.amount;
            same->words += ", " + a.words;
        }
        r.out.asks = std::move(kept);
    }
    // One look on one target: of two said for the same clips, the last is
    // given, and the others are named back together in the words they were asked in.
    {
        std::vector<Ask> kept;
        std::vector<std::string> left;
        for (std::size_t i = 0; i < r.out.asks.size(); ++i) {
            const Ask& a = r.out.asks[i];
            const auto last = std::find_if(r.out.asks.rbegin(), r.out.asks.rend() - qsizetype(i) - 1, [&](const Ask& b) {
                return b.what == Ask::What::look && b.target == a.target && b.value != a.value;
            });
            if (a.what == Ask::What::look && last != r.out.asks.rend() - qsizetype(i) - 1) {
                if (left.empty()) left.push_back(last->value);
                left.push_back("\u201c" + a.words + "\u201d");
                continue;
            }
            kept.push_back(a);
        }
        if (!left.empty()) {
            std::vector<std::string> said(left.begin() + 1, left.end());
            std::string words;
            for (std::size_t i = 0; i < said.size(); ++i)
                words += (i == 0 ? "" : i + 1 == said.size() ? " and " : ", ") + said[i];
            r.out.unread.push_back("give the same shots more than one look at once (only " + left.front() +
                                   " went on; " + words + (said.size() == 1 ? " was" : " were") + " left out)");
        }
        r.out.asks = std::move(kept);
    }
    // "Make it square and vertical", "brighter and darker", "speed it up and slow it down": one
    // setting asked two opposite ways of the same shots can't be both. As with warmer and
    // cooler, the last said is made and the one before it is named back in its words.
    {
        using W = Ask::What;
        const auto wayOf = [](const Ask& a) { return wayOfAsk(a); };
        const auto ofWhat = [](W what) -> std::string {
            switch (what) {
                case W::frame: return "make the frame ";
                case W::pace: return "make the edit ";
                default: return "make the same shots ";
            }
        };
        std::vector<Ask> kept;
        for (Ask& a : r.out.asks) {
            const auto way = wayOf(a);
            const auto same = !way ? kept.end() : std::find_if(kept.begin(), kept.end(), [&](const Ask& k) {
                const auto other = wayOf(k);
                return k.what == a.what && k.target == a.target && other && *other != *way;
            });
            if (same == kept.end()) {
                kept.push_back(std::move(a));
                continue;
            }
            r.out.unread.push_back(ofWhat(a.what) + *wayOf(*same) + " and " + *way + " at once (" + same->words + ")");
            *same = std::move(a);
        }
        r.out.asks = std::move(kept);
    }
    // "Duck the music under the baker and swap it for the tango": the song comes in first and
    // what is asked of the music's level or fades is then asked of the song there, so a level
    // over a stretch is not lost with the song it was set on.
    {
        const auto ofLevel = [](const Ask& a) {
            return a.what == Ask::What::music && a.music &&
                   (a.music->op == MusicAsk::Op::level || a.music->op == MusicAsk::Op::fade);
        };
        for (std::size_t i = 1; i < r.out.asks.size(); ++i) {
            const Ask& a = r.out.asks[i];
            if (a.what != Ask::What::music || !a.music || a.music->op != MusicAsk::Op::swap || a.target.span) continue;
            std::size_t to = i;
            while (to > 0 && ofLevel(r.out.asks[to - 1])) --to;
            if (to == i) continue;
            std::rotate(r.out.asks.begin() + qsizetype(to), r.out.asks.begin() + qsizetype(i),
                        r.out.asks.begin() + qsizetype(i) + 1);
        }
    }
    // One song laid: a second song asked for in another clause is named back, never laid over
    // the first ("the groove from the start and the summer song from the photo").
    {
        bool laid = false;
        std::vector<Ask> kept;
        for (Ask& a : r.out.asks) {
            const bool lays = a.music && (a.music->op == MusicAsk::Op::add || a.music->op == MusicAsk::Op::swap);
            // "Start the music at the forest and let it run to the end": the song just moved
            // by where it starts, said again to play on to the end, plays to there.
            if (lays && laid && a.music->op == MusicAsk::Op::add && a.music->song) {
                const auto whole = std::find_if(kept.begin(), kept.end(), [&](const Ask& b) {
                    return b.music && b.music->keepLength && b.music->song == a.music->song;
                });
                double pictureEnd = 0;
                for (const Clip& k : orderedClips(r.context.project)) pictureEnd = std::max(pictureEnd, k.end());
                if (whole != kept.end() && (!a.target.span || a.target.span->second >= pictureEnd - 0.05)) {
                    whole->music->keepLength = false;
                    continue;
                }
            }
            // "The music is dull, swap it": the swap the complaint asked, said again, is one swap.
            if (lays && laid && a.music->op == MusicAsk::Op::swap && !a.music->song && a.music->style.empty() &&
                !a.target.span && std::any_of(kept.begin(), kept.end(), [](const Ask& b) {
                    return b.music && b.music->op == MusicAsk::Op::swap && !b.target.span;
                }))
                continue;
            if (lays && laid) {
                r.out.unread.push_back(a.words + " (one song lies under the edit at a time)");
                continue;
            }
            laid = laid || lays;
            kept.push_back(std::move(a));
        }
        r.out.asks = std::move(kept);
    }
    // One level for the music, or for a shot's own sound: "the music's a bit loud, turn it down"
    // and "the talk's a bit loud, take it down 6 dB" say it twice, one way. How much is what
    // either says: "music too loud, turn it down a bit" is the small step, and an amount given
    // ("6 dB", "20%") is that amount, over any softener said beside it ("a bit loud … 6 dB").
    {
        std::vector<Ask> kept;
        for (Ask& a : r.out.asks) {
            const bool level = a.music && a.music->op == MusicAsk::Op::level;
            const bool gain = a.what == Ask::What::gain && a.amount.kind == AskAmount::Kind::relative &&
                              !a.target.files.empty() && !a.target.span && !a.target.except;
            const auto again = !level && !gain ? kept.end() : std::find_if(kept.begin(), kept.end(), [&](const Ask& k) {
                if ((k.amount.value < 0) != (a.amount.value < 0)) return false;
                if (level) return k.music && k.music->op == MusicAsk::Op::level;
                return k.what == Ask::What::gain && k.amount.kind == AskAmount::Kind::relative &&
                       k.target.files == a.target.files && k.target.clips == a.target.clips && !k.target.span &&
                       !k.target.except;
            });
            if (again == kept.end()) {
                kept.push_back(std::move(a));
                continue;
            }
            if (amountSaid(a) && !amountSaid(*again))
                again->amount = a.amount;
            else if (a.amount.slight && !again->amount.slight && !amountSaid(*again))
                again->amount = a.amount;
        }
        r.out.asks = std::move(kept);
    }
    // "Shorter, like 12 seconds": the length says how much shorter; no other change is asked.
    if (std::any_of(r.out.asks.begin(), r.out.asks.end(), [](const Ask& a) { return a.what == Ask::What::length; }))
        std::erase_if(r.out.asks, [](const Ask& a) {
            if (a.what != Ask::What::improve || !a.value.empty()) return false;
            const Clause said(QString::fromStdString(a.words));
            return has(said, {"shorter", "trim*", "cut it down", "cut down", "tighten*", "tighter", "shorten*"}, true);
        });
    // "The photo should stay up longer, like 5 seconds": the amount said after names how long.
    if (std::any_of(r.out.asks.begin(), r.out.asks.end(), [](const Ask& a) { return a.what == Ask::What::length; })) {
        // The words naming what the lengths are of ("the beach"), as said.
        std::set<std::string> named;
        for (const Ask& a : r.out.asks)
            if (a.what == Ask::What::length)
                for (const std::string& w : Clause(QString::fromStdString(a.target.words)).w) named.insert(w);
        std::erase_if(r.out.unread, [&named](const std::string& u) {
            if (u.find("without knowing how long") != std::string::npos) return true;
            // "Make the beach shorter, like 3 seconds": the first half said how, the length how much.
            const Clause said(QString::fromStdString(u));
            if (!has(said, {"shorter", "longer", "shorten*", "lengthen*"}, true)) return false;
            for (std::size_t i = 0; i < said.w.size(); ++i)
                if (!token(said.w[i]) && !named.contains(said.w[i]) &&
                    !oneOf(said.w[i], {"make", "it", "them", "the", "a", "bit", "little", "lot", "shorter", "longer",
                                       "shorten", "lengthen", "clip", "shot", "video", "photo", "part", "one", "this",
                                       "that", "much", "slightly", "way", "so", "just", "please", "can", "you",
                                       "could", "should", "be"}))
                    return false;
            return true;
        });
    }
    if (!r.out.asks.empty())
        for (const std::string& s : r.silent)
            if (std::find(r.out.unread.begin(), r.out.unread.end(), s) == r.out.unread.end()) r.out.unread.push_back(s);
    // One length for each thing: the last one said of it counts. A trim of its start and one of
    // its end ("start it a second later and end it half a second earlier") are two cuts, both made.
    std::vector<Ask>& asks = r.out.asks;
    {
        const auto edge = [](const Ask& a) { return a.value == "start" || a.value == "end"; };
        std::vector<Ask> one;
        for (std::size_t i = 0; i < asks.size(); ++i) {
            const bool later = asks[i].what == Ask::What::length &&
                               std::any_of(asks.begin() + qsizetype(i) + 1, asks.end(), [&](const Ask& b) {
                                   return b.what == Ask::What::length && b.target == asks[i].target &&
                                          !(edge(asks[i]) && edge(b) && asks[i].value != b.value);
                               });
            if (!later) one.push_back(std::move(asks[i]));
        }
        asks = std::move(one);
    }
    // The same ask twice (a look said in two clauses for one target) once.
    std::vector<Ask> distinct;
    for (Ask& a : asks) {
        const auto same = std::find_if(distinct.begin(), distinct.end(), [&](const Ask& d) {
            Ask x = d, y = a;
            x.words = y.words = "";
            return x == y;
        });
        if (same == distinct.end()) distinct.push_back(std::move(a));
    }
    asks = std::move(distinct);
    // "I want longer shots and a calmer pace": on an edit a calm pace only cuts the longest shots
    // down, the opposite of shots asked longer; it is left out, and the note says why.
    const auto longer = std::find(r.out.unread.begin(), r.out.unread.end(),
                                  std::string("make the shots longer without knowing how long"));
    if (r.shotsAskedLonger && longer != r.out.unread.end() &&
        std::none_of(asks.begin(), asks.end(), [](const Ask& a) { return a.what == Ask::What::newCut; }) &&
        std::erase_if(asks, [](const Ask& a) {
            return a.what == Ask::What::pace && a.value == "calm" && a.target.kind == AskTarget::Kind::edit;
        }) > 0)
        *longer += " (a calmer pace would only cut the longest shots down, so the pace was left as it is)";
}

}  // namespace qf::ask_rules
