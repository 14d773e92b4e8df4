#include "magic/local/ask_words.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

#include <QRegularExpression>

#include "magic/local/song_by_feel.h"

namespace qf::ask_words {

using namespace std::string_view_literals;

namespace {

// The words of the reader's rules, gathered from its sources when it is built.
const std::unordered_set<std::string_view>& vocabulary() {
    static const std::unordered_set<std::string_view> words{
#include "reader_vocabulary.inc"
    };
    return words;
}

// The language's words: the speech model's pronouncing dictionary lists
// every word it knows, one a line before its sounds ("word(2)" for another
// way to say it). Read once, on first use.
const std::unordered_set<std::string>& language() {
    static const std::unordered_set<std::string> words = [] {
        std::unordered_set<std::string> out;
        std::ifstream in(QF_LANGUAGE_WORDS);
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t end = line.find_first_of(" \t(");
            if (end == 0 || end == std::string::npos) continue;
            std::string w = line.substr(0, end);
            for (char& ch : w) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            out.insert(std::move(w));
        }
        return out;
    }();
    return words;
}

}  // namespace

std::optional<int> oneLetterFrom(std::string_view word, std::string_view typed) {
    const std::size_t n = word.size(), m = typed.size();
    std::size_t head = 0;
    while (head < std::min(n, m) && word[head] == typed[head]) ++head;
    if (n == m + 1) return word.substr(head + 1) == typed.substr(head) ? std::optional(0) : std::nullopt;
    if (m == n + 1) return typed.substr(head + 1) == word.substr(head) ? std::optional(3) : std::nullopt;
    if (n != m || head == n) return std::nullopt;
    if (head + 1 < n && word[head] == typed[head + 1] && word[head + 1] == typed[head] &&
        word.substr(head + 2) == typed.substr(head + 2))
        return 1;
    return word.substr(head + 1) == typed.substr(head + 1) ? std::optional(2) : std::nullopt;
}

namespace {

// Two words the rules write side by side ("black and", "and white").
const std::unordered_set<std::string_view>& pairs() {
    static const std::unordered_set<std::string_view> words{
#include "reader_pairs.inc"
    };
    return words;
}

// The words of the rules a mistyped word is nearest to, all equally near; none when
// the word is no typo (a word of the rules or of the language, a short word, a token).
std::vector<std::string> nearest(const std::string& typed) {
    if (typed.size() < 4 || !std::all_of(typed.begin(), typed.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }))
        return {};
    if (token(typed) || vocabulary().contains(typed)) return {};
    // "Talkin", "speakin": the -ing word with its g dropped, as people type it,
    // though the dictionary lists the spoken form.
    if (typed.size() >= 5 && typed.ends_with("in") && vocabulary().contains(typed + "g")) return {typed + "g"};
    if (language().empty() || language().contains(typed)) return {};
    std::vector<std::string> best;
    int bestHow = 4;
    for (std::string_view v : vocabulary()) {
        if (v.size() + 1 < typed.size() || v.size() > typed.size() + 1) continue;
        const auto how = oneLetterFrom(v, typed);
        if (!how || *how > bestHow) continue;
        if (*how < bestHow) best.clear();
        bestHow = *how;
        best.emplace_back(v);
    }
    return best;
}

}  // namespace

std::string mended(std::string_view word) {
    const std::string typed(word);
    const std::vector<std::string> near = nearest(typed);
    return near.size() == 1 ? near.front() : typed;
}

std::string mended(std::string_view word, std::string_view before, std::string_view after) {
    const std::string typed(word);
    const std::vector<std::string> near = nearest(typed);
    if (near.size() == 1) return near.front();
    // A word one letter short of both black and blank, typed before "and white": the one
    // the rules write beside the word next to it is meant; still several, or none, and it
    // stays as typed. (The words of comments count as the rules' words, so no typo is
    // quoted here.)
    std::optional<std::string> beside;
    for (const std::string& n : near) {
        const bool written = (!after.empty() && pairs().contains(n + " " + std::string(after))) ||
                             (!before.empty() && pairs().contains(std::string(before) + " " + n));
        if (!written) continue;
        if (beside) return typed;
        beside = n;
    }
    return beside.value_or(typed);
}

bool knownWord(std::string_view word) {
    const std::string w(word);
    return vocabulary().contains(w) || language().empty() || language().contains(w);
}

bool ruleWord(std::string_view word) { return vocabulary().contains(std::string(word)); }

std::optional<int> lettersOff(std::string_view word, std::string_view typed, int most) {
    const std::size_t n = word.size(), m = typed.size();
    if ((n > m ? n - m : m - n) > std::size_t(most)) return std::nullopt;
    // The edits between the two, two letters swapped counting as one.
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = int(i);
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = int(j);
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            const int change = word[i - 1] == typed[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && word[i - 1] == typed[j - 2] && word[i - 2] == typed[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m] <= most ? std::optional(d[n][m]) : std::nullopt;
}

namespace {

// The short forms people type in a hurry or a chat ("colours pop nd music up", "thx", "b4 the
// end"), written out as the words they stand for.
QString shorthandWrittenOut(const QString& text) {
    static const std::map<QString, QString> forms{
        {QStringLiteral("nd"), QStringLiteral("and")},       {QStringLiteral("u"), QStringLiteral("you")},
        {QStringLiteral("ur"), QStringLiteral("your")},      {QStringLiteral("b4"), QStringLiteral("before")},
        {QStringLiteral("thx"), QStringLiteral("thanks")},   {QStringLiteral("abt"), QStringLiteral("about")},
        {QStringLiteral("cuz"), QStringLiteral("because")},  {QStringLiteral("coz"), QStringLiteral("because")},
        {QStringLiteral("bc"), QStringLiteral("because")},   {QStringLiteral("w/"), QStringLiteral("with")},
        {QStringLiteral("w/o"), QStringLiteral("without")},  {QStringLiteral("vid"), QStringLiteral("video")},
        {QStringLiteral("vids"), QStringLiteral("videos")},  {QStringLiteral("tho"), QStringLiteral("though")},
        {QStringLiteral("rly"), QStringLiteral("really")},
        {QStringLiteral("pls"), QStringLiteral("please")},   {QStringLiteral("plz"), QStringLiteral("please")},
    };
    static const QRegularExpression shortWord(QStringLiteral("(?<![\\w'@/-])(?:w/o|w/|[A-Za-z0-9]{1,4})(?![\\w'/-])"));
    QString out;
    qsizetype at = 0;
    for (auto it = shortWord.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const auto found = forms.find(m.captured().toLower());
        if (found == forms.end()) continue;
        out += text.mid(at, m.capturedStart() - at) + found->second;
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// "The gym lights make everything look so cold", "the table makes it look grey", "because the
// haze made them seem flat": what something does to how the picture looks, said with what does
// it in front, is a statement of how it looks ("everything looks so cold"), not an ask to make
// it look so. Only where the verb can't be an ask: "made", "makes" after who does it, or "make"
// after a plural ("the lights make"); "the robot shot make it brighter" stays as typed.
QString causeSaidAsHowItLooks(const QString& text) {
    static const QRegularExpression said(
        QStringLiteral("(^|[,;:.!?]\\s*|\\b(?:because|cause|cuz|coz|since|as)\\s+)"
                       "((?:all\\s+)?(?:the|these|those|this|that|our|my|your|their|his|her)\\s+(?:[a-z']+\\s+){0,3}?)"
                       "(makes|make|made|making)\\s+(everything|everyone|everybody|it|them|us|him|her|the\\s+[a-z]+)\\s+"
                       "(?:look|looks|seem|seems|feel|feels|appear|appears)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    for (auto it = said.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString verb = m.captured(3).toLower();
        const QStringList who = m.captured(2).simplified().split(u' ');
        const bool plural = who.size() >= 2 && who.back().toLower().endsWith(u's') && !who.back().toLower().endsWith(u"ss");
        if (verb == u"make" && !plural) continue;
        const QString object = m.captured(4);
        const bool many = QStringList{"them", "us"}.contains(object.toLower());
        out += text.mid(at, m.capturedStart() - at) + m.captured(1) + object + (many ? QStringLiteral(" look")
                                                                                     : QStringLiteral(" looks"));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

}  // namespace

namespace {

// "Add music adn fade it out": the word that joins two asks typed a letter off ("adn", "anf",
// "snd"), where the three letters are no word at all, is "and". Other short words are too
// near too many to mend.
QString joinerMended(const QString& text) {
    static const QRegularExpression shortWord(QStringLiteral("(?<![\\w'@/-])[A-Za-z]{3}(?![\\w'/-])"));
    QString out;
    qsizetype at = 0;
    for (auto it = shortWord.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const std::string lower = m.captured().toLower().toStdString();
        const auto how = oneLetterFrom("and", lower);
        if (lower == "and" || !how || (*how != 1 && *how != 2) || knownWord(lower)) continue;
        out += text.mid(at, m.capturedStart() - at) + QStringLiteral("and");
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

}  // namespace

QString mendedWords(const QString& given) {
    const QString text = causeSaidAsHowItLooks(joinerMended(shorthandWrittenOut(given)));
    static const QRegularExpression word(QStringLiteral("(?<![\\w'])[A-Za-z]{4,}(?![\\w'])"));
    static const QRegularExpression before(QStringLiteral("([A-Za-z]+)\\W*$"));
    static const QRegularExpression after(QStringLiteral("^\\W*([A-Za-z]+)"));
    QString out;
    qsizetype at = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        const QString lower = m.captured().toLower();
        // The plain words on either side, across blanks only, for a mending two words are as near to.
        const auto b = before.match(text.left(m.capturedStart()));
        const auto a = after.match(text.mid(m.capturedEnd()));
        const std::string fixed = mended(lower.toStdString(), b.hasMatch() ? b.captured(1).toLower().toStdString() : "",
                                         a.hasMatch() ? a.captured(1).toLower().toStdString() : "");
        out += fixed == lower.toStdString() ? m.captured() : QString::fromStdString(fixed);
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

QString tokenWord(Token::Kind kind, std::size_t index) {
    QString out = QStringLiteral("qfk");
    out += kind == Token::Kind::mention ? u'm' : kind == Token::Kind::file ? u'f' : u't';
    do {
        out += QChar(u'a' + static_cast<char16_t>(index % 26));
        index /= 26;
    } while (index);
    return out;
}

std::optional<Token> token(std::string_view word) {
    if (word.size() < 5 || word.substr(0, 3) != "qfk") return std::nullopt;
    Token t;
    switch (word[3]) {
        case 'm': t.kind = Token::Kind::mention; break;
        case 'f': t.kind = Token::Kind::file; break;
        case 't': t.kind = Token::Kind::text; break;
        default: return std::nullopt;
    }
    std::size_t value = 0, scale = 1;
    for (std::size_t i = 4; i < word.size(); ++i) {
        if (word[i] < 'a' || word[i] > 'z') return std::nullopt;
        value += static_cast<std::size_t>(word[i] - 'a') * scale;
        scale *= 26;
    }
    t.index = value;
    return t;
}

Words wordsOf(const QString& lower) {
    const std::string s = lower.toStdString();
    Words out;
    std::string current;
    auto flush = [&] {
        while (!current.empty() && current.back() == '\'') current.pop_back();
        std::size_t lead = 0;
        while (lead < current.size() && current[lead] == '\'') ++lead;
        if (lead < current.size()) {
            std::string word = current.substr(lead);
            // "I'd", "we'd", "it'd", "that'd": the "'d" is read as "would", whatever the word
            // before it. ("I'd cut it already" reads as a wish to cut it, which is what is done.)
            if (word.size() > 2 && word.ends_with("'d")) {
                out.push_back(word.substr(0, word.size() - 2));
                out.emplace_back("would");
            } else {
                out.push_back(std::move(word));
            }
        }
        current.clear();
    };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isWordChar = [&](char c) {
        return (c >= 'a' && c <= 'z') || isDigit(c) || static_cast<unsigned char>(c) >= 0x80;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char prev = i ? s[i - 1] : ' ';
        const char next = i + 1 < s.size() ? s[i + 1] : ' ';
        if (isWordChar(c)) {
            if (!current.empty()) {
                const char last = current.back();
                const bool digitNow = isDigit(c), digitBefore = isDigit(last);
                if ((digitNow && !digitBefore && last != '.' && last != ':' && isWordChar(last)) ||
                    (!digitNow && digitBefore && static_cast<unsigned char>(c) < 0x80))
                    flush();
            }
            current += c;
        } else if ((c == '.' || c == ':') && isDigit(prev) && isDigit(next) && !current.empty()) {
            current += c;
        } else if ((c == '&' || c == '/') && isWordChar(prev) && isWordChar(next) && !current.empty() &&
                   !isDigit(prev)) {
            current += c;
        } else if (c == '\'' && !current.empty() && isWordChar(next)) {
            current += c;
        } else if (c == '%') {
            flush();
            out.emplace_back("%");
        } else if (c == '-' && !current.empty() && isDigit(next) && !isDigit(prev)) {
            // "-20 dB": the sign stays with its number.
            flush();
            current += c;
        } else if (c == '-' && current.empty() && isDigit(next) && !isWordChar(prev)) {
            current += c;
        } else {
            flush();
        }
    }
    flush();
    return out;
}

namespace {

// A word that says how a song feels or what plays it: "gentle", "sleepy", "piano".
bool describesSong(const QString& word) {
    const std::string w = word.toLower().toStdString();
    return SongByFeel::feelOf(w) != SongByFeel::Feel::none || SongByFeel::isSound(w) ||
           !SongByFeel::playedBy(w).empty() || SongByFeel::feelOf(SongByFeel::plain(w)) != SongByFeel::Feel::none;
}

// "Some gentle, sleepy music", "a slow, sad song", "soft, dreamy, piano music", "something
// slower and more solemn, like an organ": a comma or "and" between words describing the song
// asked for is no break between asks. Only inside the song's own words: the word before is
// one such, after "some", "a", "something", a song's word or another such word, and after it
// come only such words up to the song's word, or (after "something" or a song's word) one
// more such word or what plays it. "Make it calm, music down" and "slow down and add music"
// keep their two asks.
QString joinSongDescriptions(QString text) {
    static const QRegularExpression tokens(QStringLiteral("[\\w'-]+|,"));
    const auto lower = [](const QRegularExpressionMatch& t) { return t.captured().toLower().toStdString(); };
    const auto songNoun = [](const std::string& w) {
        return oneOf(w, {"music", "song", "songs", "tune", "tunes", "track", "soundtrack", "melody", "piece", "lullaby"});
    };
    const auto filler = [](const std::string& w) {
        return oneOf(w, {"and", "more", "even", "a", "bit", "little", "very", "really", "quite", "kinda"});
    };
    const auto plays = [](const std::string& w) { return SongByFeel::isSound(w) || !SongByFeel::playedBy(w).empty(); };
    for (bool joined = true; joined;) {
        joined = false;
        std::vector<QRegularExpressionMatch> t;
        for (auto it = tokens.globalMatch(text); it.hasNext();) t.push_back(it.next());
        for (std::size_t i = 1; i + 1 < t.size() && !joined; ++i) {
            const std::string sep = lower(t[i]);
            if ((sep != "," && sep != "and" && sep != "but") || !describesSong(t[i - 1].captured())) continue;
            // What stands before the describing words: a word that begins the song's words,
            // "something", or a song's word itself ("music that's slow, and sad").
            std::size_t b = i - 1;
            while (b > 0 && (describesSong(t[b - 1].captured()) || oneOf(lower(t[b - 1]), {",", "qfandqf"}) ||
                             (filler(lower(t[b - 1])) && lower(t[b - 1]) != "a") ||
                             (lower(t[b - 1]) == "a" && oneOf(lower(t[b]), {"bit", "little"}))))
                --b;
            const std::string head = b > 0 ? lower(t[b - 1]) : "";
            const bool ofSomething = oneOf(head, {"something", "anything"}) || songNoun(head) ||
                                     oneOf(head, {"that's", "thats", "is", "sounds", "feels"});
            // Said first in the request ("soft, dreamy, piano music under the duck"), the words
            // run up to the song's word.
            const bool first = b == 0;
            const bool inPhrase = ofSomething || first || oneOf(head, {"some", "a", "an", "the"});
            if (!inPhrase) continue;
            std::size_t j = i + 1;
            while (j < t.size() && j < i + 4 && filler(lower(t[j]))) ++j;
            const std::size_t described = j;
            while (j < t.size() && j < described + 3 && describesSong(t[j].captured())) ++j;
            const bool toNoun = j < t.size() && songNoun(lower(t[j]));
            const bool more = ofSomething && j > described;
            // "..., like an organ", "and with a piano": what plays it.
            bool played = false;
            if (j == described && j < t.size() && oneOf(lower(t[j]), {"like", "with", "featuring"})) {
                std::size_t m = j + 1;
                while (m < t.size() && oneOf(lower(t[m]), {"a", "an", "the", "some"})) ++m;
                played = m < t.size() && plays(lower(t[m]));
            }
            if ((!toNoun && !more && !played) || (first && !toNoun)) continue;
            text.replace(t[i].capturedStart(), t[i].capturedLength(), sep == "," ? QStringLiteral(" ") : QStringLiteral("qfandqf"));
            joined = true;
        }
    }
    return text;
}

// "A warmer, golden evening look", "a soft, warm glow", "some cool, blue tones": a comma
// between words describing how the picture is to look is no break between asks, when the
// words after it run on to a word for the look within three words. "Make it warmer, golden
// hour on the beach" and "warmer, then add music" keep their two asks.
QString joinLookDescriptions(QString text) {
    static const QRegularExpression tokens(QStringLiteral("[\\w'-]+|,"));
    const auto lower = [](const QRegularExpressionMatch& t) { return t.captured().toLower().toStdString(); };
    const auto describes = [](const std::string& w) {
        return oneOf(w, {"warm", "warmer", "cool", "cooler", "cold", "colder", "golden", "orange", "amber", "blue",
                         "bluer", "bluish", "soft", "softer", "bright", "brighter", "dark", "darker", "moody", "vintage",
                         "faded", "dreamy", "gritty", "cinematic", "sunny", "glowing", "rich", "richer", "muted", "pale",
                         "vivid", "evening", "morning", "summery", "wintry", "cozy", "cosy", "natural", "subtle"});
    };
    const auto lookNoun = [](const std::string& w) {
        return oneOf(w, {"look", "feel", "vibe", "tone", "tones", "colours", "colors", "grade", "glow", "style",
                         "mood", "palette", "light", "lighting", "tint", "hue", "cast"});
    };
    for (bool joined = true; joined;) {
        joined = false;
        std::vector<QRegularExpressionMatch> t;
        for (auto it = tokens.globalMatch(text); it.hasNext();) t.push_back(it.next());
        for (std::size_t i = 1; i + 1 < t.size() && !joined; ++i) {
            if (lower(t[i]) != "," || !describes(lower(t[i - 1]))) continue;
            std::size_t b = i - 1;
            while (b > 0 && (describes(lower(t[b - 1])) || oneOf(lower(t[b - 1]), {"more", "bit", "little", "very", "really"})))
                --b;
            if (b == 0 || !oneOf(lower(t[b - 1]), {"a", "an", "some", "the"})) continue;
            std::size_t j = i + 1;
            while (j < t.size() && j < i + 4 && describes(lower(t[j]))) ++j;
            if (j == i + 1 || j >= t.size() || !lookNoun(lower(t[j]))) continue;
            text.replace(t[i].capturedStart(), t[i].capturedLength(), QStringLiteral(" "));
            joined = true;
        }
    }
    return text;
}

}  // namespace

std::vector<QString> clauses(const QString& input) {
    QString text = input;
    text.replace(QChar(0x2019), u'\'').replace(QChar(0x2018), u'\'');
    text.replace(QChar(0x201C), u'"').replace(QChar(0x201D), u'"');
    text.replace(QChar(0x2013), QStringLiteral(" - ")).replace(QChar(0x2014), QStringLiteral(" - "));
    // Joins that are no break between two asks.
    static const QRegularExpression pairs(
        QStringLiteral("\\b(black|teal|orange|light|rock|in|fade|zoom|top|left)\\s*(?:and|&|n)\\s*(white|orange|teal|"
                       "airy|roll|out|bottom|right|tail)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(pairs, QStringLiteral("\\1&\\2"));
    // "Zoom in and back out", "zoom in slowly, then out", "punch in on the duck and then back
    // out": one move in and back out, what is said between of that move, no second ask.
    static const QRegularExpression inThenOut(
        QStringLiteral("\\b(zoom(?:s|ing)?|punch(?:es|ing)?|push(?:es|ing)?)\\s+in\\b((?:\\s+(?!and\\b|then\\b|but\\b)"
                       "[\\w'@.-]+){0,6}?)\\s*,?\\s+(?:(?:and|then|before)\\s+)+(?:(?:zoom(?:s|ing)?|pull(?:s|ing)?|"
                       "come|comes|go|goes|punch(?:es|ing)?)\\s+)?(?:back\\s+)?out\\b(?:\\s+again\\b)?"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto m = inThenOut.match(text); m.hasMatch(); m = inThenOut.match(text, m.capturedStart() + 1)) {
        const QString verb = m.captured(1);
        const QString move = verb.startsWith(QStringLiteral("zoom"), Qt::CaseInsensitive)
                                 ? verb + QStringLiteral(" in&out")
                                 : verb + QStringLiteral(" zoom in&out");
        text.replace(m.capturedStart(), m.capturedLength(), move + m.captured(2));
    }
    // "Nice and low", "nice and slow": one manner, said of the ask the clause holds.
    static const QRegularExpression nice(
        QStringLiteral("\\b(?:nice|good)\\s+(?:and\\s+|&\\s*|n\\s+)?(?=(?:low|quiet|soft|slow|gentle|subtle|"
                       "short|bright|warm|loud|clear|easy|smooth|quick|snappy|tight|calm)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(nice, QString());
    // "Between 0:02 and 0:04" is one span, "between the apple orchard and the market" two
    // shots side by side: its "and" joins no asks. Of a few words, only before a thing named.
    static const QRegularExpression betweenThings(
        QStringLiteral("\\b(between\\s+(?:[\\w'-]+\\s+){1,3}?[\\w'-]+)\\s+and\\s+(?=(?:the|a|an|this|that|my|our|"
                       "his|her|their)\\s|qfk)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(betweenThings, QStringLiteral("\\1 qfandqf "));
    static const QRegularExpression between(QStringLiteral("\\b(between\\s+\\S+)\\s+and\\s+(?=\\S)"),
                                            QRegularExpression::CaseInsensitiveOption);
    text.replace(between, QStringLiteral("\\1 qfandqf "));
    // "The first and last shots" names two shots in one ask.
    static const QRegularExpression places(
        QStringLiteral("\\b(first|second|third|fourth|fifth|last|final|opening|closing)\\s+and\\s+(?=(?:the\\s+)?"
                       "(?:first|second|third|fourth|fifth|last|final|closing)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(places, QStringLiteral("\\1 qfandqf "));
    // "Swap the first clip and the third clip", "swap the beach clip and the last one": the two
    // shots of one swap, the second named by its place.
    static const QRegularExpression swapped(
        QStringLiteral("\\b((?:swap|switch|exchange|trade)\\s+(?:the\\s+)?(?:first|second|third|fourth|fifth|last|"
                       "final|opening|closing|qfk[mf][a-z]*)(?:\\s+(?:clip|shot|scene|video|photo|one))?)\\s+and\\s+"
                       "(?=(?:the\\s+)?(?:first|second|third|fourth|fifth|last|final|closing)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(swapped, QStringLiteral("\\1 qfandqf "));
    // "Remove the beach and the last clip", "make the second shot and the city darker", "the
    // first clip and the last clip": a shot told by its place beside another, told by its name
    // or its place, are the shots of one ask, whatever its verb.
    // The place word needs its noun ("the last clip"), so "put the city first and the beach
    // last" stays two asks.
    static const QRegularExpression placeThenName(
        QStringLiteral("\\b((?:first|second|third|fourth|fifth|last|final|opening|closing)\\s+(?:clip|shot|scene|"
                       "video|photo|one))\\s+and\\s+(?=(?:the\\s+)?(?:qfk[mf][a-z]*|(?:first|second|third|fourth|fifth|last|final|"
                       "opening|closing)\\s+(?:clip|shot|scene|video|photo|one))\\b(?!\\s+(?:is|are|was|were|looks|"
                       "seems|sounds|feels|should|needs|must)\\b))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nameThenPlace(
        QStringLiteral("\\b(qfk[mf][a-z]*)\\s+and\\s+(?=(?:the\\s+)?(?:first|second|third|fourth|fifth|last|final|"
                       "opening|closing)\\s+(?:clip|shot|scene|video|photo|one)\\b(?!\\s+(?:is|are|was|were|looks|seems|sounds|feels|"
                       "should|needs|must)\\b))"),
        QRegularExpression::CaseInsensitiveOption);
    // "Make the dog the first shot and the logo second": a place said right after a shot is
    // where it goes, no shot of its own.
    static const QRegularExpression shotBefore(QStringLiteral("qfk[mf][a-z]*\\s+(?:the\\s+)?$"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (qsizetype from = 0;;) {
        const auto m = placeThenName.match(text, from);
        if (!m.hasMatch()) break;
        if (text.left(m.capturedStart()).contains(shotBefore)) {
            from = m.capturedEnd();
            continue;
        }
        const QString joined = m.captured(1) + QStringLiteral(" qfandqf ");
        text.replace(m.capturedStart(), m.capturedLength(), joined);
        from = m.capturedStart() + joined.size();
    }
    text.replace(nameThenPlace, QStringLiteral("\\1 qfandqf "));
    // "Trim the start and the end", "cut the beginning and end": both ends of one cut.
    // Said with no cutting verb ("a title at the start and the end") they are two places.
    static const QRegularExpression ends(
        QStringLiteral("\\b(start|beginning|front|head|intro|opening|end|ending|tail|outro)\\s+and\\s+(?=(?:the\\s+)?"
                       "(?:start|beginning|front|head|intro|opening|end|ending|tail|outro)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cutting(
        QStringLiteral("\\b(?:cut|trim|chop|shave|shorten|snip|lose|take|knock|remove|drop)"),
        QRegularExpression::CaseInsensitiveOption);
    // "Make the start and the end brighter", "the beginning and end look dull": both ends of
    // one look, unless titles, songs or fades are what goes at the two places.
    static const QRegularExpression looking(
        QStringLiteral("\\b(?:bright\\w*|dark\\w*|dim\\w*|warm\\w*|cool\\w*|cold\\w*|colou?r\\w*|"
                       "contrast\\w*|saturat\\w*|punch\\w*|vivid\\w*|dull\\w*|washed|grad\\w*|moody|"
                       "black\\s*(?:and|&|n)\\s*white|b&w|sepia|vintage|mono\\w*)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression placing(
        QStringLiteral("\\b(?:titles?|text|words|captions?|subtitles?|music|songs?|tune|fades?|fade|dissolves?|"
                       "transitions?|add|put|insert|place|move)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (text.contains(cutting) || (text.contains(looking) && !text.contains(placing)))
        text.replace(ends, QStringLiteral("\\1 qfandqf "));
    static const QRegularExpression halves(
        QStringLiteral("(?<![:\\d])\\b(\\d+(?:\\.\\d+)?|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|"
                       "thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|"
                       "sixty|seventy|eighty|ninety|minutes?|mins?|hours?|seconds?|secs?)\\s+and\\s+(?=an? half\\b|\\d)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(halves, QStringLiteral("\\1 plus "));
    // "Mute everything but the talk": after "all" or "everything", "but" says which are left
    // out of it, and starts no ask of its own ("...everything, but make it short" does).
    static const QRegularExpression allBut(
        QStringLiteral("\\b(all|everything|every\\s+(?:clip|shot|one|bit|part)s?|all\\s+(?:of\\s+)?(?:the\\s+)?"
                       "(?:clips|shots|others|rest))\\s+but\\s+(?!(?:make|keep|add|put|turn|use|give|take|remove|"
                       "leave|cut|also|then|do|don't|dont|not|please|can|could|would|i|we|it|you)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(allBut, QStringLiteral("\\1 except "));
    static const QRegularExpression thousands(QStringLiteral("(\\d),(\\d{3})\\b"));
    text.replace(thousands, QStringLiteral("\\1\\2"));
    text = joinSongDescriptions(text);
    text = joinLookDescriptions(text);
    // "Everything up to and including the city": one stretch, never two asks.
    static const QRegularExpression including(QStringLiteral("\\b(up to|until|till|before|after|from)\\s+and\\s+including\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    text.replace(including, QStringLiteral("\\1 including"));

    // "Take the title and put it at the end", "grab the beach, then move it to the start": the
    // taking names what the moving moves, one ask, never a clause of its own.
    static const QRegularExpression takeThenPut(
        QStringLiteral("\\b(?:take|grab|pick\\s+up|pick|get)\\s+((?:the|that|this|my|our)\\s+(?:(?!(?:out|off|away|from|and|"
                       "then)\\b)[\\w'@-]+\\s+){0,3}?(?!(?:out|off|away|from|and|then)\\b)[\\w'@-]+)\\s*(?:,\\s*)?(?:and\\s+)?"
                       "(?:then\\s+)?(?:put|move|stick|place|drag|shift|bring|drop|slot)\\s+(?:it|them)\\b(?=\\s+(?:at|to|first|last|"
                       "after|before|between|right|just|straight|over|under|onto|on|into|in\\s+(?:front|the\\s+middle|"
                       "between))\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(takeThenPut, QStringLiteral("move \\1"));
    // A colon before words to write ("lower third on the owner: "Bob Hale"") goes with them:
    // they are what the clause asks to show.
    static const QRegularExpression breaks(
        QStringLiteral("[!?;\\n\\r\"()\\[\\]]+|:(?!\\d)(?!\\s*qfkt)|\\.(?!\\d)|,|\\s(?:and then|but also|as well as|and|but|then|"
                       "also|plus(?=\\s+(?:add|make|put|use|give|turn|remove|take))|&|-|or else)(?=\\s)"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<QString> out;
    for (const QString& piece : text.split(breaks, Qt::SkipEmptyParts)) {
        const QString c = piece.simplified();
        if (!c.isEmpty()) out.push_back(c);
    }
    return out;
}

std::optional<double> decimal(std::string_view w) {
    bool negative = false;
    if (!w.empty() && w.front() == '-') {
        negative = true;
        w.remove_prefix(1);
    }
    if (w.empty() || !(w[0] >= '0' && w[0] <= '9')) return std::nullopt;
    double value = 0, scale = 0;
    for (char c : w) {
        if (c >= '0' && c <= '9') {
            if (scale > 0) {
                value += (c - '0') * scale;
                scale /= 10;
            } else {
                value = value * 10 + (c - '0');
            }
        } else if (c == '.' && scale == 0) {
            scale = 0.1;
        } else {
            return std::nullopt;
        }
        if (value > 1e7) return std::nullopt;
    }
    return negative ? -value : value;
}

namespace {

constexpr std::array<std::string_view, 20> kOnes{"zero",    "one",     "two",       "three",    "four",
                                                  "five",    "six",     "seven",     "eight",    "nine",
                                                  "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                                  "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 8> kTens{"twenty", "thirty",  "forty",  "fifty",
                                                "sixty",  "seventy", "eighty", "ninety"};

}  // namespace

std::optional<Number> numberAt(const Words& w, std::size_t i) {
    auto word = [&w](std::size_t k) -> std::string_view { return k < w.size() ? std::string_view(w[k]) : ""; };
    std::optional<Number> n;
    if (const auto d = decimal(word(i))) {
        n = Number{*d, i + 1};
    } else if (word(i) == "half" && (word(i + 1) == "a" || word(i + 1) == "an")) {
        return Number{0.5, i + 2};
    } else if ((word(i) == "a" || word(i) == "an") && word(i + 1) == "half") {
        return Number{0.5, i + 2};
    } else if ((word(i) == "a" && word(i + 1) == "quarter" && word(i + 2) == "of" &&
                (word(i + 3) == "an" || word(i + 3) == "a")) ||
               (word(i) == "quarter" && word(i + 1) == "of" && (word(i + 2) == "an" || word(i + 2) == "a"))) {
        return Number{0.25, word(i) == "a" ? i + 4 : i + 3};
    } else if (word(i) == "a" && word(i + 1) == "couple") {
        n = Number{2, word(i + 2) == "of" ? i + 3 : i + 2};
    } else if (word(i) == "couple" && word(i + 1) == "of") {
        n = Number{2, i + 2};
    } else if (word(i) == "a" || word(i) == "an") {
        n = Number{1, i + 1};
    } else if (word(i) == "few") {
        // "A few" is read above as "a" before another word: no amount of its own.
        n = Number{3, i + 1};
    } else {
        const auto ten = std::find(kTens.begin(), kTens.end(), word(i));
        const auto one = std::find(kOnes.begin(), kOnes.end(), word(i));
        if (ten != kTens.end()) {
            n = Number{20.0 + 10.0 * static_cast<double>(ten - kTens.begin()), i + 1};
            const auto more = std::find(kOnes.begin() + 1, kOnes.begin() + 10, word(i + 1));
            if (more != kOnes.begin() + 10) n = Number{n->value + static_cast<double>(more - kOnes.begin()), i + 2};
        } else if (one != kOnes.end()) {
            n = Number{static_cast<double>(one - kOnes.begin()), i + 1};
        } else if (word(i) == "hundred") {
            n = Number{100, i + 1};
        }
    }
    if (n && word(n->end) == "plus" && (word(n->end + 1) == "a" || word(n->end + 1) == "an") &&
        word(n->end + 2) == "half")
        n = Number{n->value + 0.5, n->end + 3};
    return n;
}

Clause::Clause(QString t) : text(std::move(t)), w(wordsOf(text.toLower())), used(w.size(), false) {}

void Clause::use(std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < used.size(); ++k) used[k] = true;
}

std::string Clause::words(std::size_t from, std::size_t to) const {
    std::string out;
    for (std::size_t k = from; k < to && k < w.size(); ++k) out += (out.empty() ? "" : " ") + w[k];
    return out;
}

std::string Clause::left() const {
    std::string out;
    for (std::size_t k = 0; k < w.size(); ++k)
        if (!used[k]) out += (out.empty() ? "" : " ") + w[k];
    return out;
}

namespace {

const Words& phraseWords(std::string_view phrase) {
    static std::mutex lock;
    static std::map<std::string, Words, std::less<>> cache;
    const std::lock_guard guard(lock);
    if (auto it = cache.find(phrase); it != cache.end()) return it->second;
    Words words;
    std::size_t i = 0;
    while (i < phrase.size()) {
        while (i < phrase.size() && phrase[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < phrase.size() && phrase[i] != ' ') ++i;
        if (i > start) words.emplace_back(phrase.substr(start, i - start));
    }
    return cache.emplace(std::string(phrase), std::move(words)).first->second;
}

bool wordFits(std::string_view pattern, std::string_view word, bool last) {
    if (pattern == "#") return decimal(word).has_value() || numberAt(Words{std::string(word)}, 0).has_value();
    if (!pattern.empty() && pattern.back() == '*') return word.starts_with(pattern.substr(0, pattern.size() - 1));
    if (word == pattern) return true;
    if (!last || pattern.empty()) return false;
    const char end = pattern.back();
    if (!(end >= 'a' && end <= 'z')) return false;
    return (word.size() == pattern.size() + 1 && word.starts_with(pattern) && word.back() == 's') ||
           (word.size() == pattern.size() + 2 && word.starts_with(pattern) && word.ends_with("es"));
}

}  // namespace

std::optional<Hit> at(const Clause& c, std::size_t i, std::string_view phrase, bool anyWord) {
    const Words& p = phraseWords(phrase);
    if (p.empty() || i + p.size() > c.w.size()) return std::nullopt;
    for (std::size_t k = 0; k < p.size(); ++k) {
        if (!anyWord && c.usedAt(i + k)) return std::nullopt;
        if (!wordFits(p[k], c.w[i + k], k + 1 == p.size())) return std::nullopt;
    }
    return Hit{i, i + p.size()};
}

std::optional<Hit> find(const Clause& c, std::initializer_list<std::string_view> phrases, std::size_t from,
                        bool anyWord) {
    for (std::size_t i = from; i < c.w.size(); ++i) {
        std::optional<Hit> best;
        for (std::string_view p : phrases)
            if (auto h = at(c, i, p, anyWord); h && (!best || h->end > best->end)) best = h;
        if (best) return best;
    }
    return std::nullopt;
}

bool has(const Clause& c, std::initializer_list<std::string_view> phrases, bool anyWord) {
    return find(c, phrases, 0, anyWord).has_value();
}

bool oneOf(std::string_view w, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

bool negated(const Words& w, std::size_t i, std::size_t reach) {
    static constexpr std::array cues{"not"sv,    "no"sv,     "never"sv,  "without"sv, "don't"sv,  "dont"sv,
                                     "doesn't"sv, "doesnt"sv, "isn't"sv, "isnt"sv,    "won't"sv,  "wont"sv,
                                     "shouldn't"sv, "can't"sv, "cant"sv, "avoid"sv,   "nor"sv,    "neither"sv,
                                     "didn't"sv, "didnt"sv,  "stop"sv};
    const std::size_t from = i > reach ? i - reach : 0;
    for (std::size_t k = from; k < i; ++k) {
        if (std::find(cues.begin(), cues.end(), w[k]) == cues.end()) continue;
        const std::string_view next = k + 1 < w.size() ? std::string_view(w[k + 1]) : std::string_view();
        if (oneOf(next, {"only", "more", "longer", "than", "over", "above", "bigger", "greater"})) continue;
        return true;
    }
    return false;
}

}  // namespace qf::ask_words
