// The keyword and pattern predicates of a request. A phrase occurs as whole
// words of the lower-cased request (a plural allowed), so "title" is not in
// "subtitles" and "lower" not in "slower"; the general phrases and the
// levelling stems are word beginnings, so "fix" occurs in "fixed" but not in
// "prefix". The other tests are regular expressions.

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "magic/local/local_brain.h"
#include "magic/local/request_text.h"

namespace qf {

using namespace request_text;
using namespace std::string_view_literals;

namespace {

constexpr std::array titlePhrases{"title"sv,    "heading"sv, "text on"sv,     "words on"sv,
                                  "add text"sv, "put text"sv, "some text"sv,  "call it"sv,
                                  "name it"sv,  "text saying"sv, "text that says"sv};
// These contain the words that ask for a title, so titleAsked must let them win: "no title" also
// matches "title".
constexpr std::array noTitlePhrases{"no title"sv, "without a title"sv, "without title"sv, "no text"sv,
                                    "without text"sv, "remove the title"sv, "take out the title"sv};
constexpr std::array libraryPhrases{
    "most of the clips"sv, "most clips"sv,   "all the clips"sv, "all clips"sv,          "all of the clips"sv,
    "all my clips"sv,      "every clip"sv,   "more clips"sv,    "more shots"sv,         "other clips"sv,
    "other shots"sv,       "the rest of the clips"sv, "whole library"sv, "all my media"sv, "media folder"sv,
    "all the media"sv,     "all of my"sv,    "from scratch"sv,  "start over"sv,         "make a new"sv,
    "create a new"sv,      "new video"sv,    "new cut"sv,       "new edit"sv,           "create "sv,
    "montage"sv};
// A gate for speed(): a percentage or factor is read only when one of these occurs, so "volume
// 50%" sets no speed.
constexpr std::array speedWords{"speed"sv, "faster"sv,    "slower"sv,     "fast"sv,    "slow"sv,
                                "sped"sv,  "timelapse"sv, "time lapse"sv, "playback"sv};
// The values are factors, 1 being normal speed. The first phrase that occurs wins, so the order
// matters when a request holds two. The size is written out and must follow the rows: one too
// large would leave empty phrases at the end.
constexpr std::array<std::pair<std::string_view, double>, 11> speedPhrases{{{"slow motion", 0.5},
                                                                            {"slow-motion", 0.5},
                                                                            {"slow-mo", 0.5},
                                                                            {"slowmo", 0.5},
                                                                            {"double speed", 2},
                                                                            {"twice as fast", 2},
                                                                            {"half speed", 0.5},
                                                                            {"half as fast", 0.5},
                                                                            {"normal speed", 1},
                                                                            {"real time", 1},
                                                                            {"realtime", 1}}};
// Being word beginnings, these reach further than the other lists: "trim" also occurs in
// "trimming".
constexpr std::array generalPhrases{"improve"sv, "better"sv, "tighten"sv,     "tidy"sv,       "clean"sv,
                                    "polish"sv,  "fix"sv,    "best"sv,        "nicer"sv,      "good"sv,
                                    "shorter"sv, "trim"sv,   "cut it down"sv, "make it work"sv, "edit it"sv,
                                    "magic"sv,   "beat"sv,   "rhythm"sv,      "recut"sv,      "re-cut"sv,
                                    "re-edit"sv};
constexpr std::array judgementPhrases{"do you think"sv, "should i"sv,   "should we"sv,  "would it"sv,
                                      "if so"sv,        "if you think"sv, "worth"sv,    "any good"sv,
                                      "makes sense"sv,  "if it fits"sv, "where it fits"sv, "if needed"sv,
                                      "only if"sv};
constexpr std::array soundEffectPhrases{"sfx"sv,    "sound effect"sv, "sound fx"sv, "soundfx"sv,     "fx sound"sv,
                                        "whoosh"sv, "swoosh"sv,       "foley"sv,    "sound design"sv};
// One of these must occur beside a levelling phrase or stem, since words such as "match" and
// "balance" are said of pictures too.
constexpr std::array audioWords{"audio"sv, "sound"sv, "volume"sv, "loud"sv, "level"sv,
                                "clip"sv,  "voice"sv, "music"sv,  "db"sv};
// Cut short to cover all endings in both spellings, such as "equalizer" and "equalising"; a
// whole-word test would miss them.
constexpr std::array levellingStems{"equaliz"sv, "equalis"sv, "normaliz"sv, "normalis"sv};
constexpr std::array levellingPhrases{"even out"sv,      "same level"sv,  "same volume"sv, "same loudness"sv,
                                      "same output"sv,   "consistent"sv,  "match"sv,       "balance"sv,
                                      "level out"sv,     "level the"sv,   "levels the same"sv, "too quiet and"sv};
// shotCount turns these into digits before it looks for a count. A number word not listed here
// stays a word and gives no count.
constexpr std::array<std::pair<std::string_view, int>, 14> numberWords{{{"two", 2},
                                                                       {"three", 3},
                                                                       {"four", 4},
                                                                       {"five", 5},
                                                                       {"six", 6},
                                                                       {"seven", 7},
                                                                       {"eight", 8},
                                                                       {"nine", 9},
                                                                       {"ten", 10},
                                                                       {"eleven", 11},
                                                                       {"twelve", 12},
                                                                       {"fifteen", 15},
                                                                       {"twenty", 20},
                                                                       {"thirty", 30}}};

// Reads the whole text as a number; none when any of it is not one.
template <class T>
std::optional<T> number(const QString& text) {
    const std::string s = text.toStdString();
    T value{};
    // from_chars stops at the first character that does not fit, so "12x" is refused by comparing
    // the end. A value too large for T reports an error and gives none as well. The decimal sign
    // is a point whatever the locale.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// A request for 0% thus gives 0.05 and one for 500x gives 100, so the factor is never zero.
double limitedSpeed(double v) { return std::clamp(v, 0.05, 100.0); }

// isSpace is also true for line ends, so trimming needs this test to tell them from blanks.
bool isLineEnd(QChar c) {
    return c == '\n' || c == '\r' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

// Trims blanks and tabs but keeps line ends, as the quote rule asks.
QString trimmedBlanks(const QString& text) {
    // Trimming stops at the first line end from either side; text made only of blanks becomes
    // empty.
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].isSpace() && !isLineEnd(text[first])) ++first;
    while (last > first && text[last - 1].isSpace() && !isLineEnd(text[last - 1])) --last;
    return text.mid(first, last - first);
}

}  // namespace

// Takes the words from the original request, so their case is kept. The kinds of quotes are tried
// in turn, so double quotes win over single ones even when they come later in the text.
std::optional<std::string> LocalBrain::quotedWords(const std::string& request) {
    // Single quotes need a blank or the start before them and a blank, punctuation or the end
    // after them. This keeps the apostrophe of "don't" from opening a quote, and 'Bob's trip' from
    // ending at "Bob".
    static const std::array<QRegularExpression, 4> quotes{
        pattern(QStringLiteral("\"([^\"]{1,120})\"")),
        pattern(QStringLiteral("\u201c([^\u201d]{1,120})\u201d")),
        pattern(QStringLiteral("(?:^|\\s)'(.{1,120}?)'(?=$|\\s|[.,!?;:])")),
        pattern(QStringLiteral("(?:^|\\s)\u2018(.{1,120}?)\u2019(?=$|\\s|[.,!?;:])")),
    };
    const QString text = QString::fromStdString(request);
    for (const auto& re : quotes) {
        if (auto m = firstMatch(re, text)) {
            const QString inside = trimmedBlanks(m->captured(1));
            // A quote with only blanks inside counts as none, and the next kind of quote is tried.
            if (!inside.isEmpty()) return inside.toStdString();
        }
    }
    return std::nullopt;
}

// Has three outcomes: none when no title is asked, an empty string when one is asked without its
// words, and the quoted words otherwise. Callers must not take the empty string for a refusal.
std::optional<std::string> LocalBrain::titleAsked(const std::string& request) {
    const std::string lower = lowered(request);
    // "caption" alone does not ask for a title; it needs quoted words with it.
    const bool asked = (quotedWords(request) && contains(lower, "caption")) || containsAny(lower, titlePhrases);
    if (containsAny(lower, noTitlePhrases) || !asked) return std::nullopt;
    return quotedWords(request).value_or("");
}

bool LocalBrain::wantsLibrary(const std::string& request) { return containsAny(lowered(request), libraryPhrases); }

// Tries fixed phrases, then a percentage, then a factor. A fixed phrase ends the search, so
// "slowmo at 20%" gives 0.5, while "speed it up to 150%" gives 1.5.
std::optional<double> LocalBrain::speed(const std::string& request) {
    const std::string lower = lowered(request);
    for (const auto& [phrase, value] : speedPhrases)
        if (contains(lower, phrase)) return value;
    if (!containsAny(lower, speedWords)) return std::nullopt;

    static const auto percentage = pattern(QStringLiteral("(\\d+(\\.\\d+)?)\\s*%"));
    // The word boundary after "x" keeps a frame size such as "1920x1080" from being read as a
    // factor.
    static const auto factor = pattern(QStringLiteral("(\\d+(\\.\\d+)?)\\s*(x|times)\\b"));
    const QString text = QString::fromStdString(lower);
    if (auto m = firstMatch(percentage, text)) {
        // The match still holds the percent sign and any blanks, so only digits and points are
        // kept: "12.5 %" becomes "12.5" and then 0.125.
        QString digits;
        for (QChar c : m->captured(0))
            if (c.isDigit() || c == '.') digits += c;
        if (auto v = number<double>(digits)) return limitedSpeed(*v / 100);
    }
    if (auto m = firstMatch(factor, text)) {
        const QString matched = m->captured(0);
        // Reads up to the first character that is neither digit nor point: "1.5 times" gives
        // "1.5".
        qsizetype n = 0;
        while (n < matched.size() && (matched[n].isDigit() || matched[n] == '.')) ++n;
        if (auto v = number<double>(matched.left(n))) return limitedSpeed(*v);
    }
    return std::nullopt;
}

// The first pattern takes plurals after "all" or "each of", the second singulars after "every" or
// "each". Only the listed words may stand between, so "all the good clips" does not match.
bool LocalBrain::wantsEvery(const std::string& request) {
    static const auto first = pattern(QStringLiteral(
        "\\b(all|every one of|each of)\\s+(of\\s+)?(the\\s+|my\\s+|our\\s+)?(clips|videos|shots|footage|media|files)"));
    static const auto second = pattern(QStringLiteral("\\b(every|each)\\s+(single\\s+)?(clip|video|shot|file)\\b"));
    const QString lower = QString::fromStdString(lowered(request));
    return first.match(lower).hasMatch() || second.match(lower).hasMatch();
}

// Reads a count that stands before a plural: "five quick cuts" becomes "5 quick cuts" and gives 5,
// and "10+ clips" gives 10. Only the first match is looked at.
std::optional<int> LocalBrain::shotCount(const std::string& request) {
    static const auto count = pattern(QStringLiteral(
        "(\\d+)\\s*(\\+\\s*)?(different |unique |separate |short |quick |fast )?(clips|shots|cuts|scenes|videos)"));
    QString text = QString::fromStdString(lowered(request));
    // Whole words only; otherwise the "ten" in "often" would turn into digits.
    for (const auto& [word, value] : numberWords)
        text.replace(pattern(QStringLiteral("\\b%1\\b").arg(QLatin1StringView(word.data(), word.size()))),
                     QString::number(value));
    const auto m = firstMatch(count, text);
    if (!m) return std::nullopt;
    const QString matched = m->captured(0);
    qsizetype n = 0;
    while (n < matched.size() && matched[n].isDigit()) ++n;
    // Read as a wide type so that a large number reaches the range check; one too long even for
    // that gives none.
    const auto value = number<long long>(matched.left(n));
    // Both ends are allowed, 2 and 200. A number outside gives no count and is not pulled to the
    // nearest limit, and what passes fits an int.
    if (!value || *value < 2 || *value > 200) return std::nullopt;
    return static_cast<int>(*value);
}

bool LocalBrain::isGeneral(const std::string& request) { return startsAnyWord(lowered(request), generalPhrases); }

bool LocalBrain::asksJudgement(const std::string& request) {
    const std::string lower = lowered(request);
    // The question mark is looked for as plain text, since it is no word; one anywhere in the
    // request is enough.
    return containsText(lower, "?") || containsAny(lower, judgementPhrases);
}

bool LocalBrain::wantsSoundEffects(const std::string& request) {
    return containsAny(lowered(request), soundEffectPhrases);
}

// Needs both a sound word and a wish to even things out: "match the volume" passes, "match the
// colours" does not.
bool LocalBrain::wantsLevels(const std::string& request) {
    const std::string lower = lowered(request);
    return containsAny(lower, audioWords) &&
           (containsAny(lower, levellingPhrases) || startsAnyWord(lower, levellingStems));
}

// The set is built on the first call and lasts until the program ends, so the reference can be
// kept. Look-ups are exact, without the plural rule of the phrase tests, which is why "clip" and
// "clips" are both listed; words must be lower-cased before they are looked up.
const std::set<std::string>& LocalBrain::notThings() {
    static const std::set<std::string> words{
        "make",    "the",     "and",    "use",    "using",    "only",    "just",      "clip",       "clips",
        "shot",    "shots",   "video",  "videos", "cut",      "edit",    "fast",      "slow",       "with",
        "out",     "take",    "remove", "keep",   "all",      "some",    "more",      "less",       "seconds",
        "second",  "minute",  "music",  "song",   "look",     "vertical", "square",   "from",       "into",
        "this",    "that",    "these",  "show",   "shows",    "showing", "see",       "want",       "give",
        "put",     "add",     "where",  "who",    "any",      "little",  "big",       "footage",    "media",
        "file",    "files",   "folder", "folders", "subfolder", "subfolders", "directly", "inside", "nested",
        "level"};
    return words;
}

}  // namespace qf
