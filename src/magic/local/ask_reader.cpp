// The ask reader. Three passes over one request:
// 1. The text. @-mentions, quoted texts (and a title's words after
//    "saying", "called" or a colon) and library files named in plain words
//    each become one token word, so no rule reads inside them.
// 2. Clauses. The text is cut at sentence ends, commas and joining words;
//    a piece that only names things ("and @beach") stays with the clause
//    before it, and a clause without a verb of its own reads with the verb
//    of the one before ("add a title and captions").
// 3. Each clause: what it names (its objects), then the rules in a fixed
//    order, each taking the words it reads, so a later rule never reads
//    them again; then the request reader reads looks, pace, frame and
//    length from the words left, and a clause asking for an edit that
//    nothing read is kept in the request's own words.

#include "magic/local/ask_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include <QFileInfo>
#include <QRegularExpression>

#include "magic/core/magic_mention.h"
#include "magic/local/ask_rules.h"
#include "magic/local/ask_words.h"
#include "magic/local/local_brain.h"
#include "magic/local/local_speech.h"
#include "magic/local/local_support.h"
#include "magic/local/request_reader.h"
#include "magic/local/request_text.h"
#include "model/project.h"

namespace qf::AskReader {

using namespace ask_words;
using namespace ask_rules;

namespace {

// ---- pass 1: tokens -------------------------------------------------------------------------

struct Span {
    qsizetype from = 0, to = 0;
    Token token;
    // More things the same words stand for ("the guy talking" when two clips talk).
    std::vector<Token> more{};
};

bool overlaps(const std::vector<Span>& spans, qsizetype from, qsizetype to) {
    return std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return from < s.to && s.from < to; });
}

// Words that name a kind of media after a file's name: "the beach shot".
bool kindNoun(const QString& w) {
    static const QStringList nouns{"shot",   "shots",    "clip",  "clips", "footage", "video", "videos",
                                   "scene",  "scenes",   "take",  "photo", "photos",  "picture", "pictures",
                                   "image",  "images",   "still", "pic",   "song",    "songs", "track",
                                   "tracks", "tune",     "music", "file",  "one",     "bit",   "part",
                                   "recording", "audio", "sound", "bits", "parts", "moment", "moments",
                                   "section", "sections", "segment", "segments", "sequence", "files", "ones"};
    return nouns.contains(w);
}

// Whether a file is of the kind a word after its name says: a still for
// "photo", a movie for "video", a song for "song", something with sound for
// "noise"; none when the word says no kind ("clip", "shot", "one").
std::optional<bool> kindFits(const MediaAsset& a, const QString& w) {
    static const QStringList stills{"photo", "photos", "picture", "pictures", "image", "images", "still", "pic", "pics",
                                    "snapshot", "jpg", "jpeg", "png"};
    static const QStringList movies{"video", "videos", "footage", "movie", "film"};
    static const QStringList songs{"song", "songs", "track", "tracks", "tune", "tunes", "music", "recording"};
    static const QStringList sounds{"sound", "sounds", "audio", "noise", "noises", "whine", "hum", "buzz", "roar"};
    if (stills.contains(w)) return a.kind == MediaKind::image;
    if (movies.contains(w)) return a.kind == MediaKind::video;
    if (songs.contains(w)) return a.kind == MediaKind::audio;
    if (sounds.contains(w)) return a.kind == MediaKind::audio || (a.kind == MediaKind::video && a.hasAudio);
    return std::nullopt;
}

// Words an edit request uses as ordinary words; a file named only by one of
// them is named only with a kind noun after it ("the music file").
bool ordinaryWord(const QString& w) {
    static const QStringList words{"music", "song",  "sound", "audio", "voice", "title", "text", "intro",
                                   "outro", "end",   "start", "clip",  "shot",  "video", "photo", "image",
                                   "picture", "track", "tune", "edit", "cut",   "look",  "speed", "fast",
                                   "slow",  "new",   "final", "main",  "good",  "best",  "first", "last",
                                   // "All the talking", "the speech": what is said, wherever it is.
                                   "talking", "speaking", "speech", "dialogue", "dialog", "chatting", "voices"};
    return words.contains(w) || LocalBrain::notThings().contains(w.toStdString());
}

struct Word {
    QString text;  // lower-cased
    qsizetype from = 0, to = 0;
};

std::vector<Word> plainWords(const QString& lower) {
    std::vector<Word> out;
    qsizetype i = 0;
    while (i < lower.size()) {
        while (i < lower.size() && !lower[i].isLetterOrNumber()) ++i;
        const qsizetype start = i;
        while (i < lower.size() && lower[i].isLetterOrNumber()) ++i;
        if (i > start) out.push_back({lower.mid(start, i - start), start, i});
    }
    return out;
}

// The words of a file's base name that can name it alone with a kind noun.
QStringList nameWords(const QString& base) {
    QStringList out;
    for (const Word& w : plainWords(base.toLower()))
        if (w.text.size() >= 3 && std::any_of(w.text.begin(), w.text.end(), [](QChar c) { return c.isLetter(); }) &&
            !ordinaryWord(w.text))
            out << w.text;
    return out;
}

void findQuotes(const QString& typed, std::vector<Span>& spans, Reading& r) {
    static const std::array<QRegularExpression, 4> quotes{
        QRegularExpression(QStringLiteral("\"([^\"]{1,120})\"")),
        QRegularExpression(QStringLiteral("\u201c([^\u201d]{1,120})\u201d")),
        QRegularExpression(QStringLiteral("(?:^|\\s)'(.{1,120}?)'(?=$|\\s|[.,!?;:])")),
        QRegularExpression(QStringLiteral("(?:^|\\s)\u2018(.{1,120}?)\u2019(?=$|\\s|[.,!?;:])")),
    };
    for (const auto& re : quotes)
        for (auto it = re.globalMatch(typed); it.hasNext();) {
            const auto m = it.next();
            const QString inside = m.captured(1).trimmed();
            if (inside.isEmpty()) continue;
            const qsizetype from = m.capturedStart(1) - 1, to = m.capturedEnd(1) + 1;
            if (overlaps(spans, from, to)) continue;
            spans.push_back({from, to, {Token::Kind::text, r.texts.size()}});
            r.quotedTexts.insert(r.texts.size());
            r.texts.push_back(inside.toStdString());
        }
}

// A title's words without quotes: after "saying", "that says", "called" or
// a colon or a spaced dash that follows a title word ("opening title: Day
// One", "a lower third for the skipper - Tom Baker"), after
// "call it", or right after "write". They end where the sentence or the
// phrase ends.
QString stemOf(const QString& w);
QStringList nameWordsJoined(const QString& base);

// Whether words after a verb that puts something on the picture are words to show there
// (`m` the verb, `words` what follows it up to where the words end, `before` and `after` the
// request around them): see `shown` below.
bool wordsToShow(const QRegularExpressionMatch& m, const QString& words, const QString& before, const QString& after,
                 Reading& r) {
    const std::vector<Word> plain = plainWords(words.toLower());
    if (plain.empty()) return false;
    // What the words stand for, if not words: a thing, a pronoun, an amount, what is said.
    static const QStringList notWords{
        "a", "an", "some", "it", "its", "this", "that", "these", "those", "them", "they", "my", "our", "your", "his",
        "her", "their", "more", "less", "any", "all", "every", "each", "another", "other", "one", "something",
        "anything", "nothing", "everything", "what", "whatever", "whats", "how", "where", "when", "why", "who",
        "in", "on", "at", "over", "up", "down", "back", "out", "off", "to", "for", "with", "i", "me", "us", "you",
        "him", "there", "here", "again", "too", "so", "please", "just", "only", "no", "not"};
    if (notWords.contains(plain.front().text)) return false;
    static const QStringList thingWords{
        "clip", "clips", "shot", "shots", "photo", "photos", "picture", "pictures", "image", "images", "video",
        "videos", "footage", "song", "songs", "music", "track", "tune", "sound", "audio", "file", "files", "title",
        "titles", "text", "caption", "captions", "subtitles", "effect", "filter", "transition", "fade", "logo",
        "sticker", "emoji", "map", "graphic", "overlay", "scene", "bit", "part", "section", "one", "ones"};
    for (const Word& w : plain)
        if (thingWords.contains(w.text)) return false;
    // A file's name, or words all from one file's name, name that file.
    const QString spaced = words.toLower().replace(QRegularExpression(QStringLiteral("[-_.]+")), QStringLiteral(" "));
    for (const MediaAsset& a : r.context.project.assets) {
        const QString base = request_text::baseName(QString::fromStdString(a.name)).toLower();
        QString baseSpaced = base;
        baseSpaced.replace(QRegularExpression(QStringLiteral("[-_.]+")), QStringLiteral(" "));
        if (base.size() >= 3 && (words.toLower().contains(base) || spaced.contains(baseSpaced.simplified()))) return false;
        const QStringList own = nameWordsJoined(base);
        if (std::all_of(plain.begin(), plain.end(), [&](const Word& w) {
                return QStringList{"the", "a", "an", "of", "and"}.contains(w.text) || own.contains(w.text) ||
                       own.contains(stemOf(w.text));
            }))
            return false;
    }
    // Said in a voice ("make it say thanks in my voice"), they are to be heard, not shown.
    static const QRegularExpression voiced(QStringLiteral("\\b(?:voice|voices|voiceover|aloud|out\\s+loud|narrat\\w*)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (voiced.match(words).hasMatch() || voiced.match(after).hasMatch()) return false;
    // Said as what the video says ("make it say Hello"): the words as typed, wherever they go,
    // unless "it says" tells a moment by what is said in it ("the bit where it says hi").
    if (m.capturedStart(QStringLiteral("say")) >= 0) {
        static const QRegularExpression moment(
            QStringLiteral("\\b(?:where|when|whenever|after|before|until|till|bit|part|moment|line|once|while)\\s+"
                           "(?:\\w+\\s+){0,1}$"),
            QRegularExpression::CaseInsensitiveOption);
        return !moment.match(before).hasMatch();
    }
    // "The End", "The Smiths Say Hi": "the" only with a capital word after it.
    const auto upper = [&](std::size_t k) { return words[plain[k].from].isUpper(); };
    if (plain.front().text == u"the" && !(plain.size() > 1 && upper(0) && upper(1))) return false;
    const bool capital = upper(0);
    const bool exclaimed = words.trimmed().endsWith(u'!');
    // Where they show, said after them.
    static const QRegularExpression placeAfter(
        QStringLiteral("^\\s*(?:(?:right|just|only)\\s+)?(?:over|on|onto|at|in|across|during|under|before|after|to|for|"
                       "along|near|between)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (!placeAfter.match(after).hasMatch()) return false;
    // In small letters with no mark they may be words or something else: asked back, if
    // nothing reads the clause.
    if (!capital && !exclaimed) {
        // Only plain words, put: "add 3 seconds of fog" adds a thing, and an amount is no words.
        static const QRegularExpression plainPut(QStringLiteral("^(?:put|stick|place|slap|plaster|display|add|pop|throw)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (!plainPut.match(m.captured(0)).hasMatch() ||
            std::any_of(words.begin(), words.end(), [](QChar ch) { return ch.isDigit(); }))
            return false;
        r.maybeShown.emplace_back((m.captured(0).simplified() + u' ' + words.simplified()).toLower().toStdString(),
                                  words.simplified().toStdString());
        return false;
    }
    return true;
}

void findTitleWordsIn(const QString& typed, std::vector<Span>& spans, Reading& r) {
    static const QRegularExpression after(
        QStringLiteral("\\b(?:titles?|heading|captions?|subtitles?|text|card|lower thirds?|words|banner|labels?|name tags?|"
                       "name straps?|chyrons?|nameplates?)\\b(?:,?\\s+(?:[\\w'.@-]|:(?=\\d))+){0,9}?"
                       "\\s*(?:(?<colon>:)(?!\\d)|"
                       // "A title in bold white letters, Harbour Days": the words after how they are lettered.
                       "(?<=letters|lettering|font|writing|capitals|caps)(?<comma>,)(?=\\s*(?-i:\\p{Lu}))|(?<=\\s)(?<dash>[-\u2013\u2014])(?=\\s)|\\b(?:that says|which says|that reads|which reads|saying|says|say|reads|"
                       "reading|called|named|with the words|with the text)\\b|"
                       // "A lower third with name Dana Mills": the name written.
                       "(?<!:\\s)\\bname\\b(?=\\s+(?-i:\\p{Lu})))\\s*|\\b(?:call it|name it|titled|"
                       "entitled)\\s+|\\b(?:add|put|write|show|type)\\s+(?:the\\s+|some\\s+)?(?:words?|text)\\s+"
                       "(?!on\\b|over\\b|saying\\b|that\\b|which\\b|at\\b|to\\b|in\\b|for\\b|please\\b|across\\b|"
                       "under\\b|with\\b|reading\\b|called\\b)|"
                       // "Write Happy Birthday on the first shot": what is written follows the verb.
                       // "Write The End over the last clip": "The" with a capital word after it is the title's.
                       "\\b(?:write|type)\\s+(?!(?:a|an|some|me|us|you|him|her|it|them|this|that|my|our|your|"
                       "original|new|songs?|music|tunes?|soundtrack|melody|jingle|lyrics|titles?|text|"
                       "captions?|subtitles?|words?|headings?|something|anything|down|out|up|in|on|over|at|to|for|"
                       "please)\\b)(?!the\\b(?!\\s+(?-i:\\p{Lu})))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // A number ends a title's words only as a time ("at 5 seconds", "for 3s", "at 0:05"):
    // "Open 9 to 5" and "Est. 2004" are the title's own.
#define TITLE_COLOUR "red|orange|yellow|gold|golden|green|blue|navy|teal|cyan|purple|violet|pink|magenta|black|white|grey|gray|silver|brown"
#define TITLE_TIME "\\d+(?:[.,]\\d+)?\\s*(?:s|sec|secs|second|seconds|min|mins|minute|minutes)\\b|\\d+:\\d\\d\\b"
    // A comma or a full stop is the title's own ("Sam's Bikes, est. 2004", "Hello, world")
    // unless the request goes on past it: at its end, before the verb of another ask,
    // a joining word, or where or when the title shows. An exclamation or a question mark is
    // the title's own too ("Look up!", "Ready?"), and its words end after it.
    static const QRegularExpression stop(
        QStringLiteral("[;\\n]|(?<=[!?])(?![!?])|[.,]+\\s*$|"
                       // "Buzz at the 12 second mark": a time said as a mark.
                       "\\s+at\\s+(?=the\\s+\\d+(?:\\.\\d+)?\\s*(?:s|sec|secs|second|seconds)\\s+mark\\b)|"
                       // "Later right after the bees": "right", "straight" before where it shows lean on the place.
                       "\\s+(?:right|directly|immediately|straight)\\s+(?=(?:after|before|at\\s+the\\s+(?:start|end|"
                       "beginning|top|bottom))\\b)|"
                       // "Fin in small text at the end", "Go Team in big bold letters": how the words are lettered.
                       "\\s+(?=in\\s+(?:(?:a|really|very|nice|big|bigger|large|larger|huge|giant|massive|enormous|small|"
                       "smaller|tiny|little|bold|capital|block|white|thick|" TITLE_COLOUR ")\\s+)+(?:letters|lettering|text|type|writing|"
                       "font|print|capitals|caps)\\b)|"
                       // "Hi in light blue", "Go in red at the end": the colour of its letters.
                       "\\s+(?=in\\s+(?:(?:light|dark|pale|deep|bright)\\s+)?(?:" TITLE_COLOUR ")(?:\\s*$|\\s*[,.;!]|\\s+(?:and|at|on|"
                       "over|for|please|letters|lettering|text|type|writing|font)\\b))|"
                       "[.,]+\\s+(?=(?:(?:and|then|also|but|plus|please|so|now)\\s+)*"
                       "(?:don't|dont|never|ensure|avoid|make|add|put|turn|give|set|use|remove|delete|take|cut|trim|drop|get|keep|swap|change|"
                       "replace|move|play|speed|slow|zoom|mute|fade|crop|lose|shorten|lengthen|include|bring|let|"
                       "can|could|would|will|i|it|it's|we|and|then|also|but|plus|please|thanks|thank|at|on|in|"
                       "over|under|to|for|from|before|after|during|while|whilst|when|across|near|above|below)\\b)|"
                       "\\s+(and|then|at|on|over|in|with|before|after|as|plus|also|under|"
                       "across)\\s+(the|a|an|it|my|its|this|that|every|all|some|music|start|end|beginning|top|"
                       "bottom|front|" TITLE_TIME ")|\\s+(at|in)\\s+(?=" TITLE_TIME ")|"
                       // "Hi only on the city": "only" before where it shows says where, not what it says.
                       "\\s+(?:only|just)\\s+(?=(?:on|over|in|under|during|while|whilst|when|for|at|across|before|"
                       "after)\\b)|"
                       // "Sam's Bike Shop on screen while he's talking": where and when it shows.
                       "\\s+(?:on\\s+(?:the\\s+)?screen|onscreen)\\b|\\s+(?:while|whilst|when|as\\s+soon\\s+as|during)\\s+|"
                       // "Saying Downtown on there": where it shows, the shot named before.
                       "\\s+(?:on|in|over|onto)\\s+there\\b|"
                       // "Saying Summer 2026 and make it square": another ask begins at its verb.
                       // "Fresh Fish and don't cover the faces", "Hi but never over the sign": what not to do.
                       "\\s+(?:and|then|but|also|plus)\\s+(?=(?:don't|dont|do\\s+not|never|not\\s+over|not\\s+on|"
                       "ensure|avoid|without)\\b)|\\s+(?=without\\s+(?:covering|hiding|blocking|going\\s+over)\\b)|"
                       "\\s+(?=(?:away\\s+from|clear\\s+of|but\\s+not\\s+(?:over|on))\\s+(?:the|a|an|my|this|that|@)\\b)|"
                       "\\s+(?:and|then|but|also|plus)\\s+(?:then\\s+|also\\s+)?(?=(?:make|add|put|turn|give|set|use|"
                       // "Saying Hi and have it stay on for 5 seconds", "…and let it fade out".
                       "have|let|leave|hold|show|place|position|colou?r|"
                       "remove|delete|take|cut|trim|drop|get|keep|swap|change|replace|move|play|speed|slow|zoom|mute|"
                       "fade|crop|lose|shorten|lengthen|end|start|include|bring)\\b)|"
                       // "Trip to the lake" is the title's; "to the start", "for 5 seconds" say where.
                       "\\s+(to|for|from)\\s+(?=(?:(?:the|a|an|my|this|that|its)\\s+)?(?:start|end|beginning|middle|"
                       "top|bottom|front|opening|intro|video|edit|timeline|it\\b|music|song|every|all|first|last|"
                       "whole|" TITLE_TIME "|(?:[\\w-]+\\s+){0,2}(?:clip|shot|video|photo|picture|image|scene|footage)s?\\b))"),
        QRegularExpression::CaseInsensitiveOption);
#undef TITLE_TIME
#undef TITLE_COLOUR
    // "Add the title Our Holiday": the words written with a capital right
    // after the title word.
    static const QRegularExpression capitalised(
        QStringLiteral("(?:\\b(?i:add|put|with|give it|show|write|insert|include)\\s+(?i:a|the|an)\\s+|"
                       // "Lower third Tom Baker on the skipper": a request that opens on the title word.
                       "^\\s*(?:(?i:a|an)\\s+)?(?=(?i:lower third|name tag|name strap)\\s))"
                       "(?i:title|heading|banner|title card|caption|lower third|name tag|name strap)\\s+(?=\\p{Lu})"),
        QRegularExpression::UseUnicodePropertiesOption);
    // "Put GO TEAM! in big letters over the race", "write Finish in small text": the words
    // between the verb and how they are lettered are the title's, whatever follows.
    static const QRegularExpression lettered(
        QStringLiteral("\\b(?:put|add|write|show|type|display|stick|place|have)\\s+"
                       "(?!(?:a|an|the|some|it|this|that|them|my|our|your|its|titles?|text|words?|captions?|"
                       "subtitles?|everything|all)\\b)(?<words>[^\"\u201c@]{1,60}?)\\s+in\\s+(?:(?:a|really|very|"
                       "nice|big|bigger|large|larger|huge|giant|massive|enormous|small|smaller|tiny|little|bold|"
                       "capital|block|thick|light|dark|bright|red|orange|yellow|gold|golden|green|blue|navy|teal|cyan|"
                       "purple|violet|pink|magenta|black|white|grey|gray|silver|brown)\\s+)*(?:letters|lettering|text|type|"
                       "writing|font|print|capitals|caps)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = lettered.globalMatch(typed); it.hasNext();) {
        const auto m = it.next();
        const qsizetype from = m.capturedStart(QStringLiteral("words")), to = m.capturedEnd(QStringLiteral("words"));
        const QString words = m.captured(QStringLiteral("words")).trimmed();
        if (words.isEmpty() || overlaps(spans, from, to)) continue;
        spans.push_back({from, to, {Token::Kind::text, r.texts.size()}});
        r.texts.push_back(words.toStdString());
    }
    // Someone's name to show, after a colon: "name the judge on screen: Tom Baker", "put her
    // name under her: Margaret", "label the owner: Bob, owner"; or after "as" with a capital
    // ("caption the owner as Bob Hale").
    static const QRegularExpression naming(
        QStringLiteral("(?:\\b(?:name|label|tag|caption|credit|identify|introduce)\\b|\\b(?:his|her|their|the)\\s+names?\\b|"
                       "\\b[\\w-]+'s\\s+names?\\b)(?:\\s+[\\w'.-]+){0,7}?\\s*(?<colon>:)(?!\\d)\\s*|"
                       "\\b(?:name|label|tag|caption|credit|identify|introduce)\\s+(?:[\\w'-]+\\s+){1,4}?as\\s+(?=(?-i:\\p{Lu}))|"
                       // "Put the name Tom Baker under him", "show her name, Ana Ruiz, on the beach": the
                       // name written right after the words that say it is a name.
                       "\\b(?:put|add|show|write|display|give|stick|have)\\s+(?:(?:his|her|their|the|a)\\s+)?(?:[\\w-]+'s\\s+)?"
                       "names?\\s*(?<comma>,)?\\s+(?=(?-i:\\p{Lu}))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // A title's words run on past "in the hive", "on the farm": a place said inside them ends
    // them only where it names where the title shows, a shot of the library by a word of its
    // name ("saying Hi on the beach") or a place in the edit or on the picture ("at the end", "in
    // the top left"). Once the title's place was said before its words ("a title on the map that
    // says Life on the canal"), a place inside them is theirs.
    QStringList named;
    for (const MediaAsset& a : r.context.project.assets)
        for (const Word& w : plainWords(request_text::baseName(QString::fromStdString(a.name)).toLower()))
            if (w.text.size() >= 3 && std::any_of(w.text.begin(), w.text.end(), [](QChar ch) { return ch.isLetter(); }))
                named << w.text << stemOf(w.text);
    static const QStringList placeWords{
        "start", "end", "beginning", "middle", "top", "bottom", "front", "opening", "intro", "outro", "ending",
        "screen", "video", "edit", "film", "movie", "timeline", "clip", "clips", "shot", "shots", "scene", "photo",
        "picture", "image", "footage", "whole", "first", "second", "third", "last", "final", "next", "music", "song",
        "left", "right", "centre", "center", "corner", "frame", "same", "other",
        // "Tom Baker under the guy in the city clip": the person the words are put on.
        "guy", "man", "woman", "lady", "girl", "boy", "kid", "person", "speaker"};
    static const QStringList articles{"the", "a", "an", "my", "its", "this", "that", "our", "your"};
    const auto placeInWords = [&](const QRegularExpressionMatch& e, const QString& rest, bool placeBefore) {
        if (e.capturedStart(1) < 0) return true;
        if (QStringList{"and", "then", "plus", "also"}.contains(e.captured(1).toLower())) return true;
        const QString lead = e.captured(2).toLower();
        // "On there": the place word only begins with an article's letters.
        if (e.capturedEnd(2) < rest.size() && rest[e.capturedEnd(2)].isLetterOrNumber()) return true;
        if (!articles.contains(lead)) return true;
        if (placeBefore) return false;
        const std::vector<Word> next = plainWords(rest.mid(e.capturedEnd()).toLower());
        for (std::size_t k = 0; k < std::min<std::size_t>(next.size(), 2); ++k) {
            if (placeWords.contains(next[k].text) || named.contains(next[k].text) ||
                named.contains(stemOf(next[k].text)))
                return true;
            // "On the very last shot", "the big end": a word before the place.
            if (!QStringList{"very", "big", "main", "little", "short", "long", "whole"}.contains(next[k].text)) break;
        }
        return false;
    };
    static const QRegularExpression placeSaid(
        QStringLiteral("\\b(?:on|over|onto|during|under|across|for|at|in|after|before|between|to)\\s+"
                       "(?:the|a|an|my|this|that|our|its|each|both|every)\\b|@"),
        QRegularExpression::CaseInsensitiveOption);
    // "Title the map and the duck Route", "title the intro Day One": "title" said as the verb,
    // the shots it goes on in small letters, then the words, written with a capital.
    static const QRegularExpression titledShots(
        QStringLiteral("(?:^\\s*|[,;.!]\\s+|\\b(?i:and|then|also|please|now|can you|could you)\\s+)(?i:title)\\s+"
                       "(?:(?!(?:make|add|put|turn|give|set|use|remove|delete|take|cut|trim|drop|keep|swap|change|replace|move|"
                       "play|speed|slow|zoom|mute|fade|crop|call|name|with|saying|says|that|which)\\b)"
                       "(?:@[\\w.-]+|[a-z][a-z0-9'-]*)\\s+){1,10}?(?=\\p{Lu})"),
        QRegularExpression::UseUnicodePropertiesOption);
    // Words to show said with no title word: "put Congratulations Jo! over the podium shot", "add
    // Welcome to the farm over the first shot", "can it say Day 3 at the top", "have it say See
    // You Next Year at the end". After a verb that puts something on the picture they are words
    // only when they can be nothing else: written with a capital or ending with "!", naming no
    // file and no kind of thing, with where they show said after them ("put the beach over the
    // city" puts a shot). Said as what the video says, they are words as typed.
    static const QRegularExpression shown(
        QStringLiteral("\\b(?:(?<put>put|add|stick|place|pop|slap|plaster|throw|overlay|display)\\s+(?:up\\s+)?|"
                       "(?<say>(?:it|this|video|screen|picture|film|movie|edit|ending|end|start|intro|opening|card|"
                       "frame)\\s+(?:(?:should|to|can|could|will|would|must|has\\s+to|needs\\s+to)\\s+)?(?:say|says|read|"
                       "reads)\\s+))(?=\\S)"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<std::pair<QRegularExpressionMatch, bool>> found;
    for (const QRegularExpression* re : {&after, &capitalised, &naming, &titledShots, &shown})
        for (auto it = re->globalMatch(typed); it.hasNext();) found.emplace_back(it.next(), re == &shown);
    for (const auto& [m, byVerb] : found) {
        // A colon goes with the words it introduces, so the clause isn't cut there.
        const qsizetype from = m.capturedEnd();
        qsizetype spanFrom = from;
        for (const QString& mark : {QStringLiteral("colon"), QStringLiteral("dash"), QStringLiteral("comma")})
            if (m.capturedStart(mark) >= 0) spanFrom = m.capturedStart(mark);
        QString rest = typed.mid(from);
        // The place said after the last title word before the words: "a title at the start and
        // a title saying End at the end" said none for the second.
        static const QRegularExpression titleWord(
            QStringLiteral("\\b(?:titles?|heading|captions?|subtitles?|text|card|lower thirds?|words|banner|labels?|"
                           "name tags?|name straps?|chyrons?|nameplates?)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        QString lead = m.captured(0);
        for (auto words = titleWord.globalMatch(lead); words.hasNext();)
            if (const auto w = words.next(); !words.hasNext()) lead = lead.mid(w.capturedEnd());
        // "A title Welcome at the start and another saying Goodbye at the end": the place said
        // before "and another" is the first title's.
        static const QRegularExpression joined(
            QStringLiteral("\\b(?:and|then|plus)\\s+(?:also\\s+)?(?:another|one more)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        for (auto j = joined.globalMatch(lead); j.hasNext();)
            if (const auto w = j.next(); !j.hasNext()) lead = lead.mid(w.capturedEnd());
        const bool placeBefore = placeSaid.match(lead).hasMatch();
        for (auto ends = stop.globalMatch(rest); ends.hasNext();)
            if (const auto end = ends.next(); placeInWords(end, rest, placeBefore)) {
                rest = rest.left(end.capturedStart());
                break;
            }
        // "Saying Trip then caption the speech", "saying welcome and tighten the pauses": a
        // joining word before any verb an ask opens on begins the next ask. A capital keeps the
        // word the title's own ("Open and Close").
        static const QRegularExpression joinedVerb(
            QStringLiteral("\\s+(?:and|then|but|also|plus)\\s+(?:(?:and|then|also)\\s+)?(\\p{Ll}[\\w']*)"),
            QRegularExpression::UseUnicodePropertiesOption);
        for (auto j = joinedVerb.globalMatch(rest); j.hasNext();)
            if (const auto w = j.next(); verbWord(w.captured(1).toStdString()) ||
                                         QStringList{"caption", "subtitle"}.contains(w.captured(1))) {
                rest = rest.left(w.capturedStart());
                break;
            }
        qsizetype length = rest.size();
        while (length > 0 && rest[length - 1].isSpace()) --length;
        rest = rest.left(length);
        if (rest.trimmed().isEmpty() || rest.size() > 80 || overlaps(spans, spanFrom, from + length)) continue;
        // A title's words never start with a mention.
        if (rest.startsWith(u'@')) continue;
        if (byVerb && !wordsToShow(m, rest, typed.left(m.capturedStart()), typed.mid(from + length), r)) continue;
        // "Subtitles saying what they say": the words spoken, which the captions show.
        static const QRegularExpression spoken(
            QStringLiteral("\\b(?:what(?:ever)?|everything|anything|all|every\\s+word)\\s+(?:that\\s+)?(?:is|was|are|they|he|"
                           "she|i|we|you|people|gets|get|being|someone|anyone|everyone|gets|is\\s+being)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression captionWord(QStringLiteral("\\b(?:captions?|subtitles?)\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
        if (captionWord.match(m.captured(0)).hasMatch() && spoken.match(m.captured(0) + rest).hasMatch()) continue;
        // The marks ending the words are theirs, and still end the sentence for the rest of the
        // request ("saying Hi! make the beach warmer"): the span stops before them, unless where
        // or when the title shows follows ("saying Wow! over the city").
        qsizetype marks = 0;
        while (marks < length && (rest[length - 1 - marks] == u'!' || rest[length - 1 - marks] == u'?')) ++marks;
        if (marks == length) continue;
        static const QRegularExpression placeNext(
            QStringLiteral("^\\s*(?:over|on|onto|at|in|for|under|across|during|before|after|to|from|while|whilst|when|"
                           "until|till|near|between|right|just|only|as)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        if (marks > 0 && placeNext.match(typed.mid(from + length)).hasMatch()) marks = 0;
        // "Her name, Ana Ruiz, on the beach": words set off by commas take both with them, so
        // the request reads on as one sentence.
        qsizetype spanTo = from + length - marks;
        if (m.capturedStart(QStringLiteral("comma")) >= 0 && m.captured(QStringLiteral("comma")) == QStringLiteral(",") &&
            marks == 0 && spanTo < typed.size() && typed[spanTo] == u',' && spanFrom == m.capturedStart(QStringLiteral("comma")))
            ++spanTo;
        spans.push_back({spanFrom, spanTo, {Token::Kind::text, r.texts.size()}});
        QString words = rest.trimmed();
        // "Can you add a title saying Welcome?": the question mark ending a request put as a
        // question is the request's, not the title's.
        static const QRegularExpression asking(
            QStringLiteral("^\\s*(?:(?:hey|hi|ok|okay|so|please)[,\\s]+)*(?:can|could|would|will|may|might|do|does|"
                           "is|are|should|shall|how|what|why|where|when|any\\s+chance)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        if (words.endsWith(u'?') && typed.mid(from + length).trimmed().isEmpty() && asking.match(typed).hasMatch())
            words = words.left(words.size() - 1).trimmed();
        r.texts.push_back(words.toStdString());
        // "A title saying Hello at the start and Bye at the end": after where the words show,
        // more words with a capital and a place of their own are another title's.
        static const QRegularExpression another(
            QStringLiteral("^\\s+(?:at|on|over|in|during|under|before|after)\\s+(?:[\\w@.'-]+\\s+){0,4}?"
                           "(?:and|then|plus)\\s+(?:also\\s+)?(?<words>(?-i:\\p{Lu})[^,;.!?@\"\u201c]{0,60}?)\\s+"
                           "(?=(?:at|on|over|in|during|under|before|after)\\s+(?:the|a|an|@)\\b)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        if (const auto more = another.match(typed.mid(spanTo)); more.hasMatch()) {
            const qsizetype moreFrom = spanTo + more.capturedStart(QStringLiteral("words"));
            const qsizetype moreTo = spanTo + more.capturedEnd(QStringLiteral("words"));
            const QString moreWords = more.captured(QStringLiteral("words"));
            if (!overlaps(spans, moreFrom, moreTo) &&
                wordsToShow(more, moreWords, typed.left(moreFrom), typed.mid(moreTo), r)) {
                spans.push_back({moreFrom, moreTo, {Token::Kind::text, r.texts.size()}});
                r.texts.push_back(moreWords.trimmed().toStdString());
            }
        }
    }
}

// A title word typed a letter off (a letter swapped, left out or doubled) is the word it is
// meant for, so the words after it are the title's: they are found on the request with those
// words mended, and their places taken back to the request as typed. (No typo is quoted here:
// the words of comments are the rules' own words.)
void findTitleWords(const QString& typed, std::vector<Span>& spans, Reading& r) {
    static const QRegularExpression word(QStringLiteral("(?<![\\w'])[A-Za-z]{4,}(?![\\w'])"));
    static const std::initializer_list<std::string_view> nouns{"title",  "titles",   "caption", "captions", "heading",
                                                               "banner", "subtitle", "subtitles", "text"};
    QString probe;
    // Where each place of the mended request stands in the request as typed, one past its end included.
    std::vector<qsizetype> typedAt;
    qsizetype at = 0;
    bool mendedAny = false;
    const auto copy = [&](qsizetype to) {
        for (; at < to; ++at) {
            typedAt.push_back(at);
            probe += typed[at];
        }
    };
    for (auto it = word.globalMatch(typed); it.hasNext();) {
        const auto m = it.next();
        const std::string lower = m.captured().toLower().toStdString();
        const std::string fixed = mended(lower);
        if (fixed == lower || !oneOf(fixed, nouns)) continue;
        copy(m.capturedStart());
        for (std::size_t k = 0; k < fixed.size(); ++k) {
            typedAt.push_back(k == 0 ? m.capturedStart() : m.capturedEnd());
            probe += QChar::fromLatin1(fixed[k]);
        }
        at = m.capturedEnd();
        mendedAny = true;
    }
    if (!mendedAny) return findTitleWordsIn(typed, spans, r);
    copy(typed.size());
    typedAt.push_back(typed.size());
    const auto probeAt = [&](qsizetype t) {
        const auto k = std::lower_bound(typedAt.begin(), typedAt.end(), t);
        return qsizetype(k - typedAt.begin());
    };
    std::vector<Span> there;
    for (const Span& s : spans) there.push_back({probeAt(s.from), probeAt(s.to), s.token, s.more});
    const std::size_t before = there.size();
    findTitleWordsIn(probe, there, r);
    for (std::size_t i = before; i < there.size(); ++i) {
        Span s = there[i];
        s.from = typedAt[std::size_t(s.from)];
        s.to = typedAt[std::size_t(s.to)];
        spans.push_back(std::move(s));
    }
}

void findMentions(const QString& typed, std::vector<Span>& spans, Reading& r) {
    const Project& p = r.context.project;
    r.mentions = MagicMention::find(typed, p.assets, MagicMention::clipLabels(p), MagicMention::markerLabels(p),
                                    MagicMention::folderLabels(p));
    for (std::size_t i = 0; i < r.mentions.size(); ++i) {
        const TextRange range = r.mentions[i].range;
        // "@cake.png": a mention typed with its file's extension ends after it, so the dot
        // ends no sentence and the extension is no word of its own.
        qsizetype end = range.end();
        static const QRegularExpression extension(QStringLiteral("^\\.[A-Za-z0-9]{2,4}(?![\\w.])"));
        if (const auto m = extension.match(typed.mid(end)); m.hasMatch()) end += m.capturedLength();
        spans.push_back({range.location, end, {Token::Kind::mention, i}});
    }
}

void addFile(std::vector<Span>& spans, Reading& r, qsizetype from, qsizetype to, std::size_t asset,
             const QString& typed) {
    if (overlaps(spans, from, to)) return;
    spans.push_back({from, to, {Token::Kind::file, r.files.size()}});
    r.files.push_back(r.context.project.assets[asset].id);
    r.fileWords.push_back(typed.mid(from, to - from).toStdString());
}

// Library files named in plain words: the whole name, the name without its
// extension (alone only when it can't be an ordinary word), the name's
// words before a kind noun ("the traffic shot", "the short groove song"),
// and a camera number of three digits or more ("2041" names IMG_2041).
// "The talking clip" names talk.mp4: a name's word said with an ending, cut
// back to the word, though only before a kind noun, where it can't be the
// ordinary word ("make the talking louder").
QString stemOf(const QString& w) {
    if (w.size() > 5 && w.endsWith(u"ing")) return w.left(w.size() - 3);
    if (w.size() > 4 && w.endsWith(u"es")) return w.left(w.size() - 2);
    if (w.size() > 3 && w.endsWith(u's')) return w.left(w.size() - 1);
    return w;
}

// Whether a name's words hold a word said with an ending: "talking" talk, "dripping" drip,
// "waving" wave, "buzzes" buzz.
bool holdsStem(const QStringList& nameWords, const QString& w) {
    const QString stem = stemOf(w);
    if (nameWords.contains(stem)) return true;
    if (stem.size() == w.size() || !w.endsWith(u"ing")) return false;
    if (stem.size() >= 4 && stem.back() == stem[stem.size() - 2] && nameWords.contains(stem.chopped(1))) return true;
    return stem.size() >= 3 && nameWords.contains(stem + u'e');
}

// "The skate clip" names skatepark: a name's word made of two, said by its first part,
// though only before a kind noun and with both parts long enough to be words of their own.
bool compoundStart(const QStringList& nameWords, const QString& w) {
    if (w.size() < 4) return false;
    return std::any_of(nameWords.begin(), nameWords.end(),
                       [&](const QString& n) { return n.size() >= w.size() + 3 && n.startsWith(w); });
}

// "The flower field", "the flowers" name field-of-wildflowers: a name's word made of two, said
// by its last part, one or many (the word it is a kind of: wildflowers are flowers, a
// skatepark is a park); the first part long enough to be a word of its own, and no other word
// of the name (two words written as one, "summersong", are no such word).
bool compoundEnd(const QStringList& nameWords, const QString& w) {
    if (w.size() < 4) return false;
    const QString one = stemOf(w);
    return std::any_of(nameWords.begin(), nameWords.end(), [&](const QString& n) {
        for (const QString& said : {w, one, one + u's', one + QStringLiteral("es")})
            if (said.size() >= 4 && n.size() >= said.size() + 3 && n.endsWith(said) &&
                !nameWords.contains(n.chopped(said.size())))
                return true;
        return false;
    });
}

// A word that points at what follows: "the", "this", "that", "my", and "the" as it is
// mistyped ("teh toast").
bool pointingWord(const QString& w) {
    static const QStringList words{"the", "this", "that", "my", "teh", "hte", "tge", "thw", "rhe", "yhe", "tje", "tha"};
    return words.contains(w);
}

// The words of a file's base name that can name it, and its parts side by side written as
// one: "kick-off" is also said "kickoff", "life-jacket" "lifejacket".
QStringList nameWordsJoined(const QString& base) {
    QStringList out = nameWords(base);
    const std::vector<Word> parts = plainWords(base.toLower());
    // An article joins the word after it only where the name starts ("theclimb" of
    // the-climb-up-mill-hill): inside a name, "the dock" of whole-family-on-the-dock is two
    // words, and "dock" alone may be another file's.
    static const QStringList articles{"the", "a", "an"};
    // Two little words of a name are never one word: "of the" of catch-of-the-day is no
    // "ofthe", which "get rid of the boat" would be read as.
    static const QStringList little{"of", "on", "in", "at", "and", "to", "with", "by", "for", "from", "my", "our",
                                    "your", "his", "her", "its", "or"};
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i > 0 && articles.contains(parts[i].text)) continue;
        if (little.contains(parts[i].text) || little.contains(parts[i + 1].text) || articles.contains(parts[i + 1].text))
            continue;
        const QString joined = parts[i].text + parts[i + 1].text;
        if (joined.size() >= 5 && std::all_of(joined.begin(), joined.end(), [](QChar c) { return c.isLetter(); }) &&
            !out.contains(joined))
            out << joined;
    }
    return out;
}

// The request's words, two said apart that a name writes as one read as that one word:
// "pre-dawn" and "pre dawn" for predawn-field, "sun set" for sunset. Only a blank or a dash
// may stand between them.
std::vector<Word> wordsJoinedAsNamed(const QString& lower, std::vector<Word> words,
                                     const std::vector<QStringList>& nameWordsOf) {
    std::vector<Word> out;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k + 1 < words.size()) {
            const QString gap = lower.mid(words[k].to, words[k + 1].from - words[k].to);
            const QString joined = words[k].text + words[k + 1].text;
            const bool near = !gap.isEmpty() && gap.size() <= 2 &&
                              std::all_of(gap.begin(), gap.end(), [](QChar c) { return c.isSpace() || c == u'-'; });
            if (near && joined.size() >= 5 &&
                std::any_of(nameWordsOf.begin(), nameWordsOf.end(), [&](const QStringList& n) { return n.contains(joined); }) &&
                std::none_of(nameWordsOf.begin(), nameWordsOf.end(), [&](const QStringList& n) {
                    return n.contains(words[k].text) && n.contains(words[k + 1].text);
                })) {
                out.push_back({joined, words[k].from, words[k + 1].to});
                ++k;
                continue;
            }
        }
        out.push_back(words[k]);
    }
    return out;
}

// Two words with nothing but a blank or a dash between them.
bool sideBySideWords(const QString& lower, const Word& a, const Word& b) {
    const QString gap = lower.mid(a.to, b.from - a.to);
    return !gap.isEmpty() && gap.size() <= 2 &&
           std::all_of(gap.begin(), gap.end(), [](QChar c) { return c.isSpace() || c == u'-'; });
}

void findNames(const QString& typed, std::vector<Span>& spans, Reading& r) {
    const auto& assets = r.context.project.assets;
    const QString lower = typed.toLower();
    if (lower.size() != typed.size()) return;
    // The words of one name before a kind noun.
    std::vector<QStringList> nameWordsOf;
    for (const MediaAsset& a : assets)
        nameWordsOf.push_back(nameWordsJoined(request_text::baseName(QString::fromStdString(a.name))));
    const std::vector<Word> words = wordsJoinedAsNamed(lower, plainWords(lower), nameWordsOf);
    auto wholeAt = [&](const QString& form, qsizetype at) {
        const qsizetype end = at + form.size();
        return (at == 0 || !lower[at - 1].isLetterOrNumber()) && (end >= lower.size() || !lower[end].isLetterOrNumber());
    };
    struct Form {
        QString text;
        std::size_t asset;
        bool needsNoun;
    };
    std::vector<Form> forms;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const QString name = QString::fromStdString(assets[i].name).trimmed().toLower();
        if (name.size() < 3) continue;
        // A name that is an everyday word ("photo", "music") names its file
        // only with a kind noun after it, whether or not it has an extension.
        const bool plainName = std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); });
        forms.push_back({name, i, plainName && ordinaryWord(name)});
        // A library names a file without its extension; typed with it
        // ("song.wav"), the file's own name names it as surely as a mention.
        const QString file = QFileInfo(QString::fromStdString(assets[i].path)).fileName().toLower();
        if (file.size() >= 3 && file != name && file.contains(u'.')) forms.push_back({file, i, false});
        const QString base = request_text::baseName(name);
        if (base.size() < 3) continue;
        if (base != name) {
            const bool plain = std::all_of(base.begin(), base.end(), [](QChar c) { return c.isLetter(); });
            forms.push_back({base, i, plain && ordinaryWord(base)});
        }
        // "Street traffic" names street-traffic, with or without its extension.
        QString spaced = base;
        spaced.replace(QRegularExpression(QStringLiteral("[-_.]+")), QStringLiteral(" "));
        if (spaced != base) forms.push_back({spaced.simplified(), i, false});
    }
    std::stable_sort(forms.begin(), forms.end(), [](const Form& a, const Form& b) { return a.text.size() > b.text.size(); });
    for (const Form& f : forms)
        for (qsizetype at = lower.indexOf(f.text); at >= 0; at = lower.indexOf(f.text, at + 1)) {
            if (!wholeAt(f.text, at) || (at > 0 && lower[at - 1] == u'@')) continue;
            if (f.needsNoun) {
                // An everyday word names the file with a kind noun after it
                // ("the photo clip"), or as the one the request points at ("the photo").
                const auto next = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.from > at; });
                const auto self = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.from == at; });
                const bool pointedAt = self != words.begin() && self != words.end() && pointingWord(std::prev(self)->text);
                if (!pointedAt && (next == words.end() || !kindNoun(next->text))) continue;
            }
            addFile(spans, r, at, at + f.text.size(), f.asset, typed);
        }

    static const QRegularExpression bringing(
        QStringLiteral("\\b(?:add|adding|insert|include|bring|use|using|append|swap|replace|instead|another|again|"
                       "copy|twice|duplicate)\\b"));
    const bool bringsIn = bringing.match(lower).hasMatch();

    // "Remove the photo", "the rosette and the still": the one still of the edit, said by its
    // kind, names it as its name would, so a list of shots reads as one list. "The picture"
    // and "the image" are the still only as an item of a list ("the rosette and the picture"),
    // since alone they are as often the whole picture ("the picture is too dark"). More words
    // saying which ("the still frame"), or two stills, name none; words of what the one still
    // shows ("the photo of the dog") name it below.
    {
        const Project& p = r.context.project;
        std::optional<std::size_t> still;
        int stills = 0;
        for (const Clip& k : p.clips) {
            if (k.kind != ClipKind::image || !k.assetID || p.videoTracks.empty() || k.trackID != p.videoTracks.front().id)
                continue;
            for (std::size_t i = 0; i < assets.size(); ++i)
                if (assets[i].id == *k.assetID && (!still || *still != i)) {
                    still = i;
                    ++stills;
                }
        }
        static const QStringList kinds{"photo", "photograph", "pic", "still", "snapshot"};
        static const QStringList listed{"picture", "image"};
        bool asked = false;
        // "Zoom in on the bread photo", "remove the photo of the loaf": the one still of the edit
        // told by what it shows, in words no file's name holds, is that still, unless the request
        // brings files in ("add the bread photo" asks for another).
        const auto describes = [&](const QString& d) {
            static const QStringList notWhat{"other", "another", "next", "second", "third", "new", "same", "first",
                                             "last", "whole", "and", "then", "but", "with", "for", "from", "into",
                                             "onto", "over", "under", "at", "in", "on", "to", "too", "is", "was"};
            return d.size() >= 3 && std::all_of(d.begin(), d.end(), [](QChar ch) { return ch.isLetter(); }) &&
                   !kindNoun(d) && !notWhat.contains(d) && !pointingWord(d) &&
                   std::none_of(nameWordsOf.begin(), nameWordsOf.end(), [&](const QStringList& n) { return n.contains(d); });
        };
        for (std::size_t i = 2; stills == 1 && !bringsIn && i < words.size(); ++i) {
            if (!kinds.contains(words[i].text) || !pointingWord(words[i - 2].text) || !describes(words[i - 1].text) ||
                !sideBySideWords(lower, words[i - 1], words[i]))
                continue;
            addFile(spans, r, words[i - 1].from, words[i].to, *still, typed);
        }
        for (std::size_t i = 1; stills == 1 && !bringsIn && i + 1 < words.size(); ++i) {
            if (!kinds.contains(words[i].text) || !pointingWord(words[i - 1].text) || words[i + 1].text != u"of") continue;
            std::size_t k = i + 2;
            while (k < words.size() && QStringList{"the", "a", "an", "my", "our", "his", "her", "their"}.contains(words[k].text)) ++k;
            std::size_t end = k;
            while (end < words.size() && describes(words[end].text) && sideBySideWords(lower, words[end - 1], words[end])) ++end;
            if (end == k) continue;
            addFile(spans, r, words[i].from, words[end - 1].to, *still, typed);
        }
        for (std::size_t i = 1; stills >= 1 && i < words.size(); ++i) {
            const QString& w = words[i].text;
            if (!kinds.contains(w) && !listed.contains(w)) continue;
            if (!pointingWord(words[i - 1].text)) continue;
            const QString lead = lower.left(words[i - 1].from).trimmed();
            const bool inList = lead.endsWith(QStringLiteral(" and")) || lead.endsWith(u',') ||
                                lead.endsWith(QStringLiteral(" or")) || lead.endsWith(QStringLiteral(" plus"));
            if (listed.contains(w) && !inList) continue;
            if (i + 1 < words.size() && QStringList{"of", "frame", "frames"}.contains(words[i + 1].text)) continue;
            if (stills == 1) {
                addFile(spans, r, words[i].from, words[i].to, *still, typed);
                continue;
            }
            // Several stills, one of them named by the word ("the photo" with family-photo, the
            // logo and the banner): that one. Said alone of none or several of them, which one is
            // asked back, never the change done to every shot.
            if (!inList && kinds.contains(w)) {
                std::vector<std::size_t> named, all;
                for (const Clip& k : p.clips) {
                    if (k.kind != ClipKind::image || !k.assetID || k.trackID != p.videoTracks.front().id) continue;
                    for (std::size_t a = 0; a < assets.size(); ++a) {
                        if (assets[a].id != *k.assetID || std::find(all.begin(), all.end(), a) != all.end()) continue;
                        all.push_back(a);
                        const std::vector<Word> own =
                            plainWords(request_text::baseName(QString::fromStdString(assets[a].name)).toLower());
                        if (std::any_of(own.begin(), own.end(), [&](const Word& n) {
                                return n.text == w || n.text == w + u's' || n.text + u's' == w;
                            }))
                            named.push_back(a);
                    }
                }
                if (named.size() == 1) {
                    addFile(spans, r, words[i].from, words[i].to, named.front(), typed);
                    continue;
                }
                std::vector<Uuid>& ids = r.shared[w.toStdString()];
                ids.clear();
                for (const std::size_t a : named.empty() ? all : named) ids.push_back(assets[a].id);
                continue;
            }
            // Several stills: an item of a list would drop out unseen, so it is asked back
            // (said alone, the clause with it is named back whole).
            if (!inList || asked) continue;
            std::vector<Clip> shown(p.clips.begin(), p.clips.end());
            std::stable_sort(shown.begin(), shown.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
            std::vector<std::string> names;
            for (const Clip& k : shown)
                if (k.kind == ClipKind::image && k.assetID && k.trackID == p.videoTracks.front().id)
                    if (const auto a = p.asset(*k.assetID)) {
                        const std::string n = "@" + request_text::baseName(QString::fromStdString(a->name)).toStdString();
                        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
                    }
            std::string list;
            for (std::size_t k = 0; k < names.size(); ++k)
                list += std::string(k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
            r.out.unread.push_back("Which one is " + typed.mid(words[i - 1].from, words[i].to - words[i - 1].from).toStdString() +
                                   ": " + list + "?");
            asked = true;
        }
    }

    // "The best mans toast", "grandma roses clip": a name of several words said whole, a word
    // of it said with an "s" or "'s" after it, names its file.
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const std::vector<Word> parts = plainWords(request_text::baseName(QString::fromStdString(assets[i].name)).toLower());
        if (parts.size() < 2) continue;
        QStringList pattern;
        for (const Word& w : parts)
            pattern << QRegularExpression::escape(w.text) + QStringLiteral("(?:['\u2019]?s)?");
        const QRegularExpression loose(QStringLiteral("(?<![\\w@])") + pattern.join(QStringLiteral("[\\s_-]+")) +
                                       QStringLiteral("(?![\\w])"));
        for (auto it = loose.globalMatch(lower); it.hasNext();) {
            const auto m = it.next();
            addFile(spans, r, m.capturedStart(), m.capturedEnd(), i, typed);
        }
    }

    // "On the swing" names girl-on-the-swing, "in the garden" flowers-in-the-garden: three words or
    // more of a name said one after the other as the name has them, little words and all, one of
    // them a long word, name that file when no other name holds them so.
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const std::vector<Word> parts = plainWords(request_text::baseName(QString::fromStdString(assets[i].name)).toLower());
        for (std::size_t from = 0; from + 3 <= parts.size(); ++from)
            for (std::size_t to = parts.size(); to >= from + 3; --to) {
                if (from == 0 && to == parts.size()) continue;  // the whole name is read above
                if (std::none_of(parts.begin() + qsizetype(from), parts.begin() + qsizetype(to),
                                 [](const Word& w) { return w.text.size() >= 4; }))
                    continue;
                QStringList pattern;
                for (std::size_t x = from; x < to; ++x) pattern << QRegularExpression::escape(parts[x].text);
                const QString run = pattern.join(QStringLiteral("[\\s_-]+"));
                // Held so by another name too: it tells no file.
                bool other = false;
                for (std::size_t b = 0; b < assets.size() && !other; ++b)
                    if (b != i)
                        other = QRegularExpression(QStringLiteral("(?<![\\w])") + run + QStringLiteral("(?![\\w])"))
                                    .match(request_text::baseName(QString::fromStdString(assets[b].name)).toLower())
                                    .hasMatch();
                if (other) continue;
                const QRegularExpression said(QStringLiteral("(?<![\\w@])") + run + QStringLiteral("(?![\\w])"));
                for (auto it = said.globalMatch(lower); it.hasNext();) {
                    const auto m = it.next();
                    addFile(spans, r, m.capturedStart(), m.capturedEnd(), i, typed);
                }
            }
    }

    // Followed by a kind noun ("the traffic shot", "short groove as the
    // song"), or pointed at ("the traffic"), or what someone talks about ("talking about chess").
    // "A title at the start that says Fresh": "that" before a verb of saying or showing joins
    // what is said of the thing before it, and points at no file ("says" of customer-says-hi).
    static const QStringList relativeVerbs{"says", "said", "reads", "read", "shows", "spells", "goes", "is", "was",
                                           "has", "had", "plays", "sounds", "looks"};
    const auto pointedAt = [&](std::size_t first) {
        if (first > 0 && words[first - 1].text == u"that" && relativeVerbs.contains(words[first].text)) return false;
        return first > 0 && (pointingWord(words[first - 1].text) ||
                             (words[first - 1].text == u"about" && first > 1 &&
                              QStringList{"talking", "talks", "speaking", "chatting", "talk"}.contains(words[first - 2].text)));
    };
    // "Some drums", "some piano": a song asked for by a word of its name, said as an amount of it.
    const auto someOf = [&](std::size_t first) { return first > 0 && words[first - 1].text == u"some"; };
    // "The kid's clip": the "'s" of a name stands between it and the kind noun.
    const auto possessive = [&](std::size_t k) {
        return k + 1 < words.size() && words[k + 1].text == u"s" && words[k].to < lower.size() &&
               (lower[words[k].to] == u'\'' || lower[words[k].to] == QChar(0x2019)) && words[k + 1].from == words[k].to + 1;
    };
    const auto kindAfter = [&](std::size_t k) {
        if (k + 1 < words.size() && kindNoun(words[k + 1].text)) return true;
        if (possessive(k) && k + 2 < words.size() && kindNoun(words[k + 2].text)) return true;
        // "Short groove as the soundtrack".
        if (k + 1 < words.size() && words[k + 1].text == u"as")
            for (std::size_t x = k + 2; x < std::min(words.size(), k + 5); ++x)
                if (kindNoun(words[x].text) || words[x].text.startsWith(u"soundtrack")) return true;
        return false;
    };
    // "Festival is too loud", "balcony looks too dark", "ferry too loud": a name said bare as
    // what a complaint is about names its file as surely as "the festival" does; so does one
    // said to talk ("while grandad talks", "when mira speaks").
    const auto saidOf = [&](std::size_t k) {
        return k + 1 < words.size() &&
               QStringList{"is", "s", "are", "was", "were", "looks", "look", "looked", "sounds", "sound", "sounded",
                           "seems", "feels", "needs", "too", "way", "talks", "speaks", "says", "chats", "explains"}
                   .contains(words[k + 1].text) &&
               (k + 1 < words.size() && words[k + 1].text == u"s" ? lower[words[k].to] == u'\'' ||
                                                                         lower[words[k].to] == QChar(0x2019)
                                                                   : true);
    };
    // Words k and k + 1 stand side by side as a name's do, with nothing but blanks, dashes or
    // underscores between them: "the fisherman: Tom Mackay" names no "fisherman tom".
    const auto sideBySide = [&](std::size_t k) {
        if (k + 1 >= words.size()) return false;
        for (qsizetype at = words[k].to; at < words[k + 1].from; ++at)
            if (!lower[at].isSpace() && lower[at] != u'-' && lower[at] != u'_') return false;
        return true;
    };
    // "The keepers voice", "the judges mic": a name's word with the "'s" typed without its
    // mark, before what a person has of their own, is whose it is.
    const auto whose = [&](std::size_t k) {
        static const QStringList owned{"voice", "voices", "mic", "mics", "microphone", "audio", "sound", "speech",
                                       "talking", "question", "answer", "words", "face", "interview", "bit", "part"};
        return k + 1 < words.size() && words[k].text.size() >= 4 && words[k].text.endsWith(u's') &&
               !words[k].text.endsWith(QStringLiteral("ss")) && owned.contains(words[k + 1].text) && sideBySide(k);
    };
    // "Drying pots in slow motion please", "kiln room warmer", "first bowl a bit shorter": a
    // name's words said bare where the request or one of its sentences opens, right before the
    // change asked of them, name its file ("slow down the end" names no slow-pan).
    const auto opens = [&](std::size_t first, std::size_t last) {
        if (first > 0) {
            bool broken = false;
            for (qsizetype at = words[first - 1].to; at < words[first].from && !broken; ++at)
                broken = QStringLiteral(",.;:!?").contains(lower[at]);
            if (!broken) return false;
        }
        static const QStringList change{"warmer", "cooler", "colder", "brighter", "darker", "faster", "slower",
                                        "quicker", "louder", "quieter", "softer", "shorter", "longer", "bigger",
                                        "smaller", "lighter", "punchier", "sharper"};
        std::size_t x = last + 1;
        // One more word of what is in it may stand between ("drying pots in slow motion").
        if (x + 1 < words.size() && sideBySide(last) && !change.contains(words[x].text) &&
            !QStringList{"a", "bit", "in", "at", "slow", "half", "and", "or", "s", "is"}.contains(words[x].text))
            ++x;
        if (x >= words.size()) return false;
        const QString& w = words[x].text;
        const QString after = x + 1 < words.size() ? words[x + 1].text : QString();
        const QString then = x + 2 < words.size() ? words[x + 2].text : QString();
        return change.contains(w) ||
               (QStringList{"a", "bit", "little", "touch", "tad", "slightly", "much", "way", "lot"}.contains(w) &&
                (change.contains(after) || change.contains(then))) ||
               (w == u"in" && after == u"slow") || (w == u"at" && after == u"half") ||
               (QStringList{"slow", "slowmo", "half"}.contains(w) && QStringList{"motion", "mo", "speed"}.contains(after));
    };
    // "Where the beekeeper says the queen lives in the bottom box": what someone is said to say
    // is their words, never names of the files ("box" names no music-box song). It runs to the
    // end of the sentence or the next ask joined on.
    std::vector<bool> spoken(words.size(), false);
    {
        static const QStringList saying{"says", "said", "mentions", "mentioned", "explains", "explained", "tells",
                                        "told", "announces", "announced", "shouts", "shouted", "calls", "called",
                                        "yells", "yelled", "whispers", "warns"};
        // "…says keep your heads up after the harbour": where the shot goes ends what is said.
        static const QStringList ends{"and", "then", "but", "also", "plus", "after", "before", "between"};
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            if (!saying.contains(words[i].text)) continue;
            for (std::size_t x = i + 1; x < words.size(); ++x) {
                bool broken = false;
                for (qsizetype at = words[x - 1].to; at < words[x].from && !broken; ++at)
                    broken = QStringLiteral(",.;:!?").contains(lower[at]);
                if (broken || ends.contains(words[x].text)) break;
                spoken[x] = true;
            }
        }
    }
    std::set<std::size_t> inEdit;
    for (std::size_t a = 0; a < assets.size(); ++a)
        if (std::any_of(r.context.project.clips.begin(), r.context.project.clips.end(),
                        [&](const Clip& c) { return c.assetID == assets[a].id; }))
            inEdit.insert(a);
    // "The old man", "the old lady": grandad's shot, or grandma's, where no name says "old man".
    {
        static const QRegularExpression elder(
            QStringLiteral("\\b(?:old|elderly|older)\\s+(?<who>man|guy|fella|feller|gent|gentleman|chap|bloke|lady|"
                           "woman|dear)\\b"));
        static const QStringList grandads{"grandad", "granddad", "grandpa", "grandfather", "gramps", "grampa", "granpa"};
        static const QStringList grandmas{"grandma", "granny", "grandmother", "nana", "nan", "gran", "granma"};
        for (auto it = elder.globalMatch(lower); it.hasNext();) {
            const auto m = it.next();
            const QString who = m.captured(QStringLiteral("who"));
            const bool woman = QStringList{"lady", "woman", "dear"}.contains(who);
            bool literal = false;
            std::vector<std::size_t> kin;
            for (std::size_t a = 0; a < assets.size(); ++a) {
                const QStringList& own = nameWordsOf[a];
                if (own.contains(QStringLiteral("old")) && own.contains(who)) literal = true;
                if (std::any_of(own.begin(), own.end(), [&](const QString& n) { return (woman ? grandmas : grandads).contains(n); }))
                    kin.push_back(a);
            }
            if (literal || kin.size() > 1) continue;
            const bool said = std::any_of(words.begin(), words.end(), [&](const Word& w) {
                return w.from == m.capturedStart() && spoken[std::size_t(&w - words.data())];
            });
            if (kin.size() == 1 && !said) addFile(spans, r, m.capturedStart(), m.capturedEnd(), kin.front(), typed);
        }
    }
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (spoken[k]) continue;
        const bool noun = kindAfter(k);
        // The longest run of name words ending at word k that one file's name holds.
        std::optional<std::size_t> owner;
        std::size_t first = k + 1;
        std::vector<std::size_t> every;  // every file a plural names
        qsizetype everyFrom = 0;
        // Word k names a file only inside a longer run of its name's words.
        bool lastByPart = false;
        static const QStringList joiningWords{"the", "a", "an", "of", "on", "in", "at", "and", "to", "with", "by"};
        for (std::size_t j = k + 1; j-- > 0;) {
            if (j < k && !sideBySide(j)) break;
            std::vector<std::size_t> holders;
            for (std::size_t a = 0; a < assets.size(); ++a) {
                bool all = true;
                for (std::size_t x = j; x <= k && all; ++x)
                    all = nameWordsOf[a].contains(words[x].text) ||
                          // "Of" in "the field of flowers", before the last part of a name's word.
                          (lastByPart && x < k && joiningWords.contains(words[x].text)) ||
                          // "The snow walk" names snowy-hike: a name word said without its "-y".
                          // Never a word for a shot or a stretch of one: "the part" names no party.
                          (words[x].text.size() >= 4 && !kindNoun(words[x].text) &&
                           nameWordsOf[a].contains(words[x].text + u'y')) ||
                          // "The vegetable photo" names vegetables.jpg: a name's plural said as one,
                          // pointed at or before a kind noun.
                          (words[x].text.size() >= 3 && (noun || pointedAt(j)) &&
                           (nameWordsOf[a].contains(words[x].text + u's') ||
                            nameWordsOf[a].contains(words[x].text + QStringLiteral("es")))) ||
                          (x == k && whose(k) && nameWordsOf[a].contains(words[x].text.chopped(1))) ||
                          (noun && (holdsStem(nameWordsOf[a], words[x].text) ||
                                    compoundStart(nameWordsOf[a], words[x].text))) ||
                          // "Add the flowers" names field-of-wildflowers: said alone, pointed at
                          // or before a kind noun, as a word of one meaning is.
                          ((j < k || noun || pointedAt(j)) && compoundEnd(nameWordsOf[a], words[x].text)) ||
                          // "The buzzing robot" names robot-buzz: in a run of two of its words, a
                          // word said with an ending is the name's word as surely as before a noun.
                          (j < k && holdsStem(nameWordsOf[a], words[x].text)) ||
                          (assets[a].kind == MediaKind::audio && someOf(j) && holdsStem(nameWordsOf[a], words[x].text)) ||
                          // "The children" names kids-party, "the puppy" dog-park: a word of one
                          // meaning with a name's word, said alone and pointed at or before a kind noun.
                          // "While grandpa talks" names grandad-ties-a-knot: a word for family said
                          // bare as a name, as the name's own word is.
                          (j == k && (noun || pointedAt(j) || kinWord(words[x].text.toStdString())) &&
                           sameMeaning(nameWordsOf[a], words[x].text));
                if (all) holders.push_back(a);
            }
            // "The kid" of girl-finds-a-crab: kin said more plainly, where no name holds the word.
            if (holders.empty() && j == k &&
                (noun || pointedAt(j) ||
                 QStringList{"grandad", "granddad", "grandpa", "grandma", "granny", "gran", "nana"}.contains(words[k].text)))
                for (std::size_t a = 0; a < assets.size(); ++a)
                    if (plainKin(nameWordsOf[a], words[k].text)) holders.push_back(a);
            // Two files share the words ("robot-team" and "robot-race"): the kind said after
            // them tells which ("the robot photo", "the robot noise"), when it fits only one.
            if (holders.size() > 1 && k + 1 < words.size()) {
                std::vector<std::size_t> fitting;
                for (const std::size_t a : holders)
                    if (kindFits(assets[a], words[k + 1].text).value_or(false)) fitting.push_back(a);
                if (fitting.size() == 1 && kindFits(assets[holders.front()], words[k + 1].text)) holders = fitting;
            }
            // "Take out the dock shot" with dock-at-dawn in the edit and whole-family-on-the-dock
            // only in the library: what is changed or taken out is in the edit, so the edit's is
            // meant; only a request that brings files in leaves it open.
            if (holders.size() > 1 && !bringsIn) {
                std::vector<std::size_t> laid;
                for (const std::size_t a : holders)
                    if (inEdit.contains(a)) laid.push_back(a);
                if (laid.size() == 1) holders = laid;
            }
            // "The harbour shots", "both harbour clips", "the two dog shots" with dog-park and
            // dog-beach: every shot the word names, as many as said.
            if (holders.size() > 1 && j == k && k + 1 < words.size() && sideBySide(k) &&
                QStringList{"shots", "clips", "videos", "scenes", "ones", "photos", "pictures", "images", "takes"}
                    .contains(words[k + 1].text)) {
                std::optional<std::size_t> many;
                if (k > 0) {
                    static const QStringList counts{"", "", "two", "three", "four", "five", "six"};
                    if (words[k - 1].text == u"both") many = 2;
                    else if (counts.contains(words[k - 1].text)) many = std::size_t(counts.indexOf(words[k - 1].text));
                    else if (bool ok = false; words[k - 1].text.toUInt(&ok), ok) many = words[k - 1].text.toUInt();
                }
                if (!many || *many == holders.size()) {
                    every = holders;
                    everyFrom = many ? words[k - 1].from : words[k].from;
                    break;
                }
            }
            // "The dog clip" with dog-park and dog-beach: which one is meant is asked back.
            if (holders.size() > 1 && j == k && (noun || pointedAt(k)) &&
                std::all_of(words[k].text.begin(), words[k].text.end(), [](QChar ch) { return ch.isLetter(); })) {
                std::vector<Uuid>& ids = r.shared[words[k].text.toStdString()];
                ids.clear();
                for (const std::size_t a : holders) ids.push_back(assets[a].id);
            }
            // Two names share the word ("robot" in robot-buzz and robot-race): the word before
            // it may tell them apart ("the buzzing robot").
            if (holders.size() > 1 && !owner) continue;
            // "The honey dripping" with honey-drip and honey-jar: a word said with an ending
            // after the word the names share is read with it, telling them apart.
            if (holders.empty() && j == k && k > 0 && sideBySide(k - 1) && words[k].text.endsWith(u"ing") &&
                std::any_of(nameWordsOf.begin(), nameWordsOf.end(),
                            [&](const QStringList& n) { return holdsStem(n, words[k].text); }))
                continue;
            // "The field of flowers" names field-of-wildflowers: the last part of a name's word
            // made of two, said last, names it with the other words of the name before it.
            if (holders.empty() && j == k && k > 0 && sideBySide(k - 1) &&
                std::any_of(nameWordsOf.begin(), nameWordsOf.end(),
                            [&](const QStringList& n) { return compoundEnd(n, words[k].text); })) {
                lastByPart = true;
                continue;
            }
            if (holders.size() != 1) break;
            // "The dock" with dock-at-dawn and whole-family-on-the-dock: an article or a word
            // that joins a name's words tells no two names apart; after a word only a longer run
            // names ("of" in "the field of flowers") the words before it may still.
            if (j < k && !owner && joiningWords.contains(words[j].text)) {
                if (lastByPart) continue;
                break;
            }
            owner = holders.front();
            first = j;
        }
        if (!every.empty()) {
            if (!overlaps(spans, everyFrom, words[k].to)) {
                Span span{everyFrom, words[k].to, {Token::Kind::file, r.files.size()}};
                for (std::size_t x = 0; x < every.size(); ++x) {
                    if (x) span.more.push_back({Token::Kind::file, r.files.size()});
                    r.files.push_back(assets[every[x]].id);
                    r.fileWords.push_back(typed.mid(everyFrom, words[k].to - everyFrom).toStdString());
                }
                spans.push_back(std::move(span));
            }
            continue;
        }
        // "The best man's voice" names best-man-toast: an everyday word of the name said just
        // before its other words belongs to it.
        if (owner) {
            const std::vector<Word> own =
                plainWords(request_text::baseName(QString::fromStdString(assets[*owner].name)).toLower());
            while (first > 0 && words[first - 1].text.size() >= 4 &&
                   std::any_of(own.begin(), own.end(), [&](const Word& w) { return w.text == words[first - 1].text; }))
                --first;
        }
        // "The dinosaur roar", "the loud roar, it's deafening": a word or two saying what it is,
        // pointed at, before the one word of a name that ends what is said of it, names that
        // file when the words before belong to no other name.
        std::size_t described = first;
        if (owner && first == k && !noun && !pointedAt(first)) {
            static const QStringList notDescribing{
                "of", "to", "and", "or", "in", "on", "at", "with", "for", "by", "from", "into", "over", "under",
                "after", "before", "up", "down", "out", "off", "is", "are", "was", "it", "its", "so", "not", "no",
                "but", "then", "than", "as", "all", "every", "each", "other", "rest", "first", "last", "next",
                "second", "third", "one", "ones", "same", "whole", "entire", "start", "end", "beginning",
                "middle", "opening", "final", "only", "just", "more", "less", "music", "song", "title", "text",
                "words", "caption", "captions", "sky", "voice", "voices", "sound", "background"};
            static const QStringList endsHere{
                "so", "before", "after", "and", "to", "up", "down", "in", "on", "at", "with", "for", "by", "too",
                "is", "was", "s", "it", "louder", "quieter", "softer", "brighter", "darker", "please", "then",
                "but", "or", "into", "from", "out", "off", "a", "way", "much", "more", "less"};
            const bool ends = k + 1 >= words.size() || !sideBySide(k) || endsHere.contains(words[k + 1].text);
            const auto describing = [&](std::size_t x) {
                const QString& w = words[x].text;
                return w.size() >= 3 && std::all_of(w.begin(), w.end(), [](QChar ch) { return ch.isLetter(); }) &&
                       !notDescribing.contains(w) && !pointingWord(w) && !kindNoun(w) && sideBySide(x) &&
                       std::none_of(nameWordsOf.begin(), nameWordsOf.end(),
                                    [&](const QStringList& n) { return n.contains(w); });
            };
            for (std::size_t from = k; ends && from > 0 && k - from < 2 && describing(from - 1);) {
                --from;
                if (pointedAt(from)) {
                    described = from;
                    break;
                }
            }
        }
        // "Make grandad louder", "caption what Sam says": a name word that is what a person is
        // called (a word for family said as a name, or a word typed with a capital inside the
        // sentence) names its file said bare, as a person is named.
        const auto personCalled = [&](std::size_t x) {
            if (kinWord(words[x].text.toStdString())) return true;
            if (x == 0 || !typed[words[x].from].isUpper() || words[x].text.size() < 3) return false;
            for (qsizetype at = words[x - 1].to; at < words[x].from; ++at)
                if (QStringLiteral(".!?").contains(typed[at])) return false;
            return true;
        };
        // "Get rid of the catch" with catch-of-the-day: little words of the name the run took in
        // front of what is pointed at ("of the") are the request's own.
        if (owner && first < k && !pointedAt(first)) {
            std::size_t lead = first;
            while (lead < k && joiningWords.contains(words[lead].text)) ++lead;
            if (lead != first && pointedAt(lead)) first = lead;
        }
        if (!owner ||
            !(noun || pointedAt(first) || saidOf(k) || whose(k) || described < first || opens(first, k) ||
              (first == k && personCalled(k)) ||
              (assets[*owner].kind == MediaKind::audio && someOf(first))))
            continue;
        // The kind noun fits the file: "a short video" names no song
        // called "short groove", "the city song" no movie.
        if (noun && k + 1 < words.size() && words[k + 1].text != u"as") {
            static const QStringList sounds{"song", "songs", "track", "tracks", "tune", "music", "recording", "audio",
                                            "sound"};
            static const QStringList pictures{"shot", "shots", "clip", "clips", "footage", "video", "videos",
                                              "scene", "scenes", "take", "photo", "photos", "picture", "pictures",
                                              "image", "images", "still", "pic"};
            const bool song = assets[*owner].kind == MediaKind::audio;
            const QString& n = words[k + 1].text;
            if ((song && pictures.contains(n)) || (!song && sounds.contains(n) && n != u"sound" && n != u"audio"))
                continue;
            // "The bright one", "the dark one": a shot told by how it looks, not "bright-marimba".
            static const QStringList looks{"bright", "dark", "brightest", "darkest", "vertical", "horizontal",
                                           "portrait", "landscape", "dim", "light"};
            if (song && n == u"one" && first == k && looks.contains(words[k].text)) continue;
        }
        // Pointed at without a kind noun, the run ends where the name does.
        if (!noun && sideBySide(k) && nameWordsOf[*owner].contains(words[k + 1].text)) continue;
        // A name word of three letters ("the kid clip", "the dog") names its file as a longer
        // one does, said alone; it stays a word of the request beside other words of the name.
        const bool long4 = std::any_of(words.begin() + qsizetype(first), words.begin() + qsizetype(k) + 1,
                                       [](const Word& w) { return w.text.size() >= 4; }) ||
                           (first == k && words[k].text.size() == 3 &&
                            std::all_of(words[k].text.begin(), words[k].text.end(), [](QChar ch) { return ch.isLetter(); })) ||
                           // "The old man" of old-man-mends-the-fence: two short words of the name
                           // side by side, pointed at, name it as a long one does.
                           (first < k && (noun || pointedAt(first)));
        // "The photo of the hut": a short name word pointed at after a picture word names it too.
        const bool ofPicture = first >= 3 && pointedAt(first) && words[first - 2].text == u"of" &&
                               kindNoun(words[first - 3].text);
        // "The cheering moments", "the dripping section": the word for a stretch of the shot is
        // part of how it is named.
        static const QStringList stretches{"bits", "parts", "moment", "moments", "section", "sections",
                                           "segment", "segments", "sequence"};
        const qsizetype to = noun && k + 1 < words.size() && stretches.contains(words[k + 1].text) && sideBySide(k)
                                 ? words[k + 1].to
                                 : words[k].to;
        if (long4 || ofPicture) {
            const qsizetype from = words[std::min(first, described)].from;
            // "The field of flowers": the run said whole takes the place of the word of it
            // ("field") read as the same file before.
            if (lastByPart)
                std::erase_if(spans, [&](const Span& s) {
                    return s.token.kind == Token::Kind::file && s.more.empty() && from <= s.from && s.to <= to &&
                           r.files[s.token.index] == assets[*owner].id;
                });
            addFile(spans, r, from, to, *owner, typed);
        }
    }

    // A name typed a letter or two off ("interveiw", "skatepakr"), in a word that is
    // no word of the language: the file whose name it is that close to, when only one
    // is, and the note says which. Several that close, or none, and it names nothing;
    // what it was asked of is then named back rather than done to every clip.
    // A word of the language pointed at as a shot (a surname typed for rosette with a t left
    // out) that is a name's word with one letter left out, doubled or two swapped is that
    // name too; one letter wrong is as often another word (a bench is no beach), so not.
    const auto slipOf = [](const std::string& name, const std::string& typed) {
        if (!lettersOff(name, typed, 1)) return false;
        if (name.size() != typed.size()) return true;
        std::string a = name, b = typed;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    };
    for (std::size_t wi = 0; wi < words.size(); ++wi) {
        const Word& w = words[wi];
        if (w.text.size() < 4 || overlaps(spans, w.from, w.to) || (w.from > 0 && lower[w.from - 1] == u'@') ||
            !std::all_of(w.text.begin(), w.text.end(), [](QChar c) { return c.isLetter(); }))
            continue;
        // Two words said apart and read as one ("on the" as "onthe") name a file only as a
        // name writes them where it starts ("the climb" of the-climb-up-mill-hill), never as a
        // slip of one, nor from inside it ("on the" of girl-on-the-swing).
        const bool apart = w.to - w.from != w.text.size();
        const std::string typedWord = w.text.toStdString();
        const bool known = !apart && knownWord(typedWord);
        if (known && (w.text.size() < 5 || ruleWord(typedWord) || !(pointedAt(wi) || kindAfter(wi)))) continue;
        const int most = w.text.size() >= 6 ? 2 : 1;
        std::set<std::size_t> close;
        for (std::size_t a = 0; a < assets.size(); ++a) {
            QStringList forms = nameWordsOf[a];
            const QString whole = request_text::baseName(QString::fromStdString(assets[a].name)).toLower().remove(u'-').remove(u'_');
            forms << whole;
            for (const QString& f : forms)
                if (apart ? f == w.text && whole.startsWith(w.text)
                          : f.size() >= (known ? 5 : 4) &&
                                (known ? slipOf(f.toStdString(), typedWord)
                                       : lettersOff(f.toStdString(), typedWord, most).has_value()))
                    close.insert(a);
        }
        if (close.size() != 1) continue;
        const std::size_t a = *close.begin();
        addFile(spans, r, w.from, w.to, a, typed);
        r.out.readAs.push_back("\"" + typed.mid(w.from, w.to - w.from).toStdString() + "\" as " + assets[a].name);
    }

    for (const Word& w : words) {
        if (w.text.size() < 3 || !std::all_of(w.text.begin(), w.text.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        for (std::size_t a = 0; a < assets.size(); ++a) {
            const QString base = request_text::baseName(QString::fromStdString(assets[a].name));
            static const QRegularExpression digitRun(QStringLiteral("\\d+"));
            bool hit = false;
            for (auto it = digitRun.globalMatch(base); it.hasNext() && !hit;) hit = it.next().captured() == w.text;
            if (hit) {
                addFile(spans, r, w.from, w.to, a, typed);
                break;
            }
        }
    }

    // "The girl asking to sit in the engine", "the boy climbing up the ladder": a shot told by
    // words that describe it. A name said inside that description ("the engine") is how the first
    // shot is told, never a second shot, when the description holds more words of the first
    // one's name than the inner name holds of its own; the same count either way names both.
    const auto nameWord = [](const QStringList& name, const QString& w) {
        return name.contains(w) || holdsStem(name, w) ||
               std::any_of(name.begin(), name.end(), [&](const QString& n) { return n.size() >= 3 && stemOf(n) == stemOf(w); });
    };
    const auto assetAt = [&](const Span& sp) -> std::optional<std::size_t> {
        if (sp.token.kind != Token::Kind::file || !sp.more.empty()) return std::nullopt;
        for (std::size_t a = 0; a < assets.size(); ++a)
            if (assets[a].id == r.files[sp.token.index]) return a;
        return std::nullopt;
    };
    const auto wordsIn = [&](qsizetype from, qsizetype to) {
        std::vector<QString> out;
        for (const Word& w : words)
            if (w.from >= from && w.to <= to) out.push_back(w.text);
        return out;
    };
    // The description says what the shot shows with a word of doing ("asking", "sitting",
    // "climbing") and where ("in the", "on the"); words that place or join ("after", "next to",
    // "with", "and") end it.
    static const QStringList describing{"in", "on", "by", "at", "inside", "near", "into", "onto", "up", "down",
                                        "from", "of", "to", "the", "a", "an", "her", "his", "their", "its",
                                        "out", "off", "through", "across"};
    static const QStringList noDoing{"during", "morning", "evening", "something", "nothing", "anything",
                                     "everything", "building", "ceiling", "following", "including", "according",
                                     "starting", "beginning", "ending", "opening", "closing", "preceding"};
    const auto doing = [&](const QString& w) { return w.size() > 4 && w.endsWith(u"ing") && !noDoing.contains(w); };
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (assetAt(spans[i])) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return spans[a].from < spans[b].from; });
    std::vector<std::size_t> dropped;
    std::optional<std::size_t> owner;  // the asset whose description runs on
    std::optional<std::size_t> ownerSpan;  // the span that named it first
    int ownerWords = 0;
    bool told = false;  // a word of doing said in the description
    qsizetype runTo = -1;
    for (const std::size_t i : order) {
        const Span& sp = spans[i];
        const std::size_t a = *assetAt(sp);
        // The words between the description so far and this name: all describing, no break.
        bool joined = owner.has_value() && runTo <= sp.from;
        int between = 0;
        if (joined) {
            const QString gap = lower.mid(runTo, sp.from - runTo);
            joined = std::none_of(gap.begin(), gap.end(), [](QChar ch) { return QStringLiteral(",.;:!?&").contains(ch); });
            for (const QString& w : wordsIn(runTo, sp.from)) {
                if (!joined) break;
                if (doing(w)) told = true;
                if (nameWord(nameWordsOf[*owner], w)) ++between;
                else if (!describing.contains(w) && !doing(w)) joined = false;
            }
        }
        int own = 0;
        for (const QString& w : wordsIn(sp.from, sp.to)) own += nameWord(nameWordsOf[a], w) ? 1 : 0;
        if (joined && a == *owner) {
            ownerWords += between + own;
            runTo = sp.to;
            continue;
        }
        if (joined && told && ownerWords + between > std::max(own, 1)) {
            dropped.push_back(i);
            ownerWords += between;
            runTo = sp.to;
            continue;
        }
        // "The kid on the swing" with kids-party and girl-on-the-swing: someone said where they
        // are is one shot. When the someone only loosely fits a name ("kid" of kids) and where
        // they are is said in another name's own words, that other one is the shot.
        if (joined && !told && between == 0 && ownerSpan) {
            bool located = false, onlyPlace = true;
            static const QStringList places{"on", "in", "at", "by", "near", "inside"};
            for (const QString& w : wordsIn(runTo, sp.from)) {
                if (places.contains(w)) located = true;
                else if (!QStringList{"the", "a", "an", "her", "his", "their", "its"}.contains(w)) onlyPlace = false;
            }
            // "…on the swing" said in the name's own words.
            if (const auto inner = plainWords(lower.mid(sp.from, sp.to - sp.from)); !inner.empty() && places.contains(inner.front().text))
                located = true;
            // The words of the span its file's name has as they are, little words too.
            const auto exact = [&](std::size_t asset, qsizetype from, qsizetype to) {
                const std::vector<Word> own =
                    plainWords(request_text::baseName(QString::fromStdString(assets[asset].name)).toLower());
                int n = 0;
                for (const QString& w : wordsIn(from, to))
                    n += w.size() >= 3 && !places.contains(w) &&
                                 std::any_of(own.begin(), own.end(), [&](const Word& x) { return x.text == w; })
                             ? 1
                             : 0;
                return n;
            };
            if (located && onlyPlace && exact(*owner, spans[*ownerSpan].from, spans[*ownerSpan].to) == 0 &&
                exact(a, sp.from, sp.to) > 0) {
                dropped.push_back(*ownerSpan);
                owner = a;
                ownerSpan = i;
                ownerWords = own;
                runTo = sp.to;
                continue;
            }
        }
        owner = a;
        ownerSpan = i;
        ownerWords = own;
        told = false;
        runTo = sp.to;
    }
    std::sort(dropped.rbegin(), dropped.rend());
    for (const std::size_t i : dropped) spans.erase(spans.begin() + qsizetype(i));
}

// What someone is said to talk about, right after the words that say they talk: "about
// her car", "about the lifts and the snow". It runs to the end of the clause, stopping
// before a word that says what is to be done ("louder", "a bit", "to the end").
struct Topic {
    QStringList words;  // the words that may be heard: no pointing or joining words
    std::vector<qsizetype> ends;  // where each of them ends in the request
    qsizetype reach = 0;          // where the words read as said end, little words and all
};

std::optional<Topic> topicAfter(const QString& typed, qsizetype at) {
    // "Asking if bees sting", "asks whether it hurts": what is asked is what they talk about.
    static const QRegularExpression about(QStringLiteral("^\\s+(?:about|if|whether)\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString rest = typed.mid(at);
    const auto lead = about.match(rest);
    if (!lead.hasMatch()) return std::nullopt;
    // Words that end what is talked about and start what is asked of it.
    static const QStringList ends{
        "and", "then", "but", "so", "please", "to", "into", "in", "on", "at", "from", "for", "with", "by",
        "over", "under", "up", "down", "a", "bit", "little", "lot", "more", "less", "too", "much", "way",
        "louder", "quieter", "softer", "brighter", "darker", "faster", "slower", "shorter", "longer", "warmer",
        "cooler", "clearer", "sharper", "bigger", "smaller", "lower", "higher", "is", "was", "needs", "should",
        "sounds", "looks", "seems", "feels", "gets", "it", "him", "her", "them", "there", "here", "first", "last"};
    static const QStringList pointing{"the", "a", "an", "her", "his", "their", "my", "our", "your", "its",
                                      "this", "that", "these", "those", "some", "how", "what", "why", "when"};
    const QString lower = rest.toLower();
    const std::vector<Word> words = plainWords(lower);
    Topic out;
    qsizetype end = -1;
    for (const Word& w : words) {
        if (w.from < lead.capturedEnd()) continue;
        // Punctuation between words ends it.
        const qsizetype before = end < 0 ? lead.capturedEnd() : end;
        const QString gap = lower.mid(before, w.from - before);
        if (std::any_of(gap.begin(), gap.end(), [](QChar ch) { return !ch.isSpace() && ch != u'\'' && ch != u'-'; }))
            break;
        const bool leading = end < 0 || out.words.isEmpty();
        if (!(leading && pointing.contains(w.text)) && ends.contains(w.text)) break;
        if (out.words.size() >= 4) break;
        if (!pointing.contains(w.text)) {
            out.words.push_back(w.text);
            out.ends.push_back(at + w.to);
        }
        end = w.to;
    }
    if (out.words.isEmpty()) return std::nullopt;
    return out;
}

// The talkers whose heard words hold most of the words of what they are said to talk about
// (a word said with or without an ending is the one word); none where no one says any.
// `end` becomes where the topic ends: its last word heard, or, heard in no one, its second
// word at most (what follows may be what is asked: "… about cars black and white").
std::vector<std::size_t> talkersOf(const Topic& topic, const std::vector<std::size_t>& talking, const Reading& r,
                                   qsizetype& end) {
    // "Judging", "judges" and "judge", "restored" and "restoring": one word.
    const auto root = [](QString w) {
        for (const char* end : {"ing", "ed", "es", "s", "e"})
            if (w.size() >= qsizetype(std::strlen(end)) + 3 && w.endsWith(QLatin1String(end))) {
                w.chop(qsizetype(std::strlen(end)));
                break;
            }
        return w;
    };
    const auto same = [&](const QString& a, const QString& b) {
        return a == b || (a.size() >= 3 && b.size() >= 3 && root(a) == root(b));
    };
    std::vector<std::size_t> out;
    int best = 0;
    std::optional<qsizetype> lastHeard;
    for (const std::size_t k : talking) {
        const auto heard = r.context.heard.find(r.context.project.assets[k].id);
        if (heard == r.context.heard.end()) continue;
        const std::vector<Word> said = plainWords(QString::fromStdString(heard->second).toLower());
        int held = 0;
        for (qsizetype i = 0; i < topic.words.size(); ++i) {
            const QString& t = topic.words[i];
            if (t.size() < 3 || std::none_of(said.begin(), said.end(), [&](const Word& w) { return same(w.text, t); }))
                continue;
            ++held;
            lastHeard = std::max<qsizetype>(lastHeard.value_or(0), i);
        }
        if (held == 0 || held < best) continue;
        if (held > best) out.clear();
        best = held;
        out.push_back(k);
    }
    end = topic.ends[std::size_t(lastHeard.value_or(std::min<qsizetype>(1, qsizetype(topic.ends.size()) - 1)))];
    return out;
}

// What someone is said to say, right after the word that says so: "tells the riders to keep
// left", "says the queen lives in the bottom box", "mentions the heather". The words said run to
// the end of the clause, stopping before a word of what is asked of the clip ("warmer", "and").
std::optional<Topic> wordsSaidAfter(const QString& typed, qsizetype at) {
    // "And", "then" or "but" end them before what is asked next ("…and make it louder"), never
    // inside what is said ("ladies and gentlemen").
    static const QStringList joins{"and", "then", "but"};
    static const QStringList ends{
        "please", "pls", "thanks", "after", "before", "between", "louder", "quieter", "softer", "brighter", "darker",
        "faster", "slower", "shorter", "longer", "warmer", "cooler", "colder", "clearer", "sharper", "bigger",
        "smaller", "lower", "higher", "first", "last"};
    // Little words heard in any talk, which tell no one apart.
    static const QStringList little{
        "the", "a", "an", "her", "his", "their", "my", "our", "your", "its", "it's", "this", "that", "these", "those",
        "some", "how", "what", "why", "when", "you", "they", "them", "we", "us", "he", "she", "him", "and", "are",
        "was", "were", "is", "be", "for", "with", "to", "of", "in", "on", "at", "it", "if", "there", "here", "have",
        "has", "had", "just", "all", "out", "get", "got", "about", "whether", "so", "do", "does", "did", "not", "no",
        "yes", "can", "will", "would", "should", "could", "going", "gonna", "something", "things", "thing", "one"};
    const QString lower = typed.mid(at).toLower();
    const std::vector<Word> words = plainWords(lower);
    Topic out;
    qsizetype end = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Word& w = words[i];
        const QString gap = lower.mid(end, w.from - end);
        if (std::any_of(gap.begin(), gap.end(), [](QChar ch) { return !ch.isSpace() && ch != u'\'' && ch != u'-'; }))
            break;
        if (ends.contains(w.text)) break;
        // "…to the end", "…at the start", "…to 3 seconds": where it goes or how long, asked of it.
        if (QStringList{"to", "at", "until", "till", "into", "for"}.contains(w.text) && i + 1 < words.size()) {
            std::size_t x = i + 1;
            while (x < words.size() && QStringList{"the", "very", "a"}.contains(words[x].text)) ++x;
            if (x < words.size() &&
                (QStringList{"end", "start", "beginning", "front", "back", "middle", "second", "seconds", "half",
                             "slow", "black"}
                     .contains(words[x].text) ||
                 words[x].text.front().isDigit()))
                break;
        }
        if (joins.contains(w.text) &&
            (i + 1 >= words.size() || verbWord(words[i + 1].text.toStdString()) || ends.contains(words[i + 1].text) ||
             QStringList{"the", "a", "its", "it", "then", "also", "make", "put"}.contains(words[i + 1].text)))
            break;
        if (out.words.size() >= 8) break;
        if (!little.contains(w.text)) {
            out.words.push_back(w.text);
            out.ends.push_back(at + w.to);
        }
        end = w.to;
        out.reach = at + w.to;
    }
    if (out.words.isEmpty()) return std::nullopt;
    return out;
}

// "The clip where somebody tells the riders to keep left", "the one where she says it hurts",
// "the shot where they mention the heather": a clip told by words said in it is the one clip
// whose heard words hold them most. Held by several as much, which is asked back; heard in
// none, it is named back, and nothing of the request is done. "Cut out where she says…" tells a
// stretch inside a clip, and "the bit where…" with a cut too, which are left to be asked back.
void toldBySaying(const QString& typed, std::vector<Span>& spans, Reading& r, const std::vector<std::size_t>& talking,
                  const QString& people, const QString& nouns) {
    const Project& p = r.context.project;
    static const QString saying = QStringLiteral(
        "(?:says|said|saying|say|tells|told|telling|tell|mentions|mentioned|mentioning|mention|asks|asked|asking|"
        "explains|explained|describes|described|shouts|shouted|shouting|yells|yelled|announces|announced|calls|called|"
        "calling|names|thanks|thank|thanking|welcomes|welcome|introduces|whispers|cries|screams|answers|replies|warns|"
        "warn|reminds|"
        "goes\\s+on\\s+about)");
    const QRegularExpression told(QStringLiteral("\\b(?:the|this|that)\\s+(") + nouns +
                                      "\\s+(?:where|when|in\\s+which)\\s+(?:" + people +
                                      "|(?:the|a|an|my|our)\\s+(?:\\w+\\s+)?\\w+|\\w+)\\s+(?:is\\s+|was\\s+)?" + saying +
                                      ")(?![\\w'])",
                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression stretch(QStringLiteral("^(?:bit|part|section|segment|moment|line)s?\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cutting(
        QStringLiteral("\\b(?:cut|cuts|remove|delete|take|drop|lose|trim|chop|snip|get\\s+rid|mute|skip)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = told.globalMatch(typed); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype from = m.capturedStart(1);
        qsizetype to = m.capturedEnd(1);
        // "The shot where the beekeeper explains the hive": who says it named by a name is that
        // talker, and the words said tell nothing more.
        std::vector<std::size_t> these = talking;
        std::vector<std::size_t> named;
        bool other = false;
        // The word for the clip or the bit of it ("the part" of actor-talks-about-her-part) names
        // no one: the words after it say which.
        static const QRegularExpression noun(QStringLiteral("^\\w+"));
        const qsizetype nounEnd = from + noun.match(m.captured(1)).capturedLength();
        for (std::size_t k = 0; k < spans.size(); ++k) {
            if (!(from < spans[k].to && spans[k].from < to)) continue;
            named.push_back(k);
            const Span& sp = spans[k];
            if (sp.to <= nounEnd) continue;
            const auto it = sp.token.kind == Token::Kind::file && sp.more.empty()
                                ? std::find_if(talking.begin(), talking.end(),
                                               [&](std::size_t a) { return p.assets[a].id == r.files[sp.token.index]; })
                                : talking.end();
            if (it == talking.end()) other = true;
            else these = {*it};
        }
        if (other) continue;
        if (stretch.match(m.captured(1)).hasMatch() && cutting.match(typed.left(from)).hasMatch()) continue;
        const auto said = wordsSaidAfter(typed, to);
        if (!said) continue;
        // What is said runs into no name but the talker's own ("the clip where she shouts she
        // caught one" of she-caught-one: what is said is the name too).
        for (std::size_t k = 0; k < spans.size(); ++k) {
            if (std::find(named.begin(), named.end(), k) != named.end() || !(to < spans[k].to &&
                spans[k].from < said->ends.back()))
                continue;
            const Span& sp = spans[k];
            const auto own = sp.token.kind == Token::Kind::file && sp.more.empty()
                                 ? std::find_if(these.begin(), these.end(),
                                                [&](std::size_t a) { return p.assets[a].id == r.files[sp.token.index]; })
                                 : these.end();
            if (own == these.end()) {
                other = true;
                continue;
            }
            these = {*own};
            named.push_back(k);
        }
        if (other) continue;
        std::sort(named.begin(), named.end());
        qsizetype end = to;
        std::vector<std::size_t> saying = talkersOf(*said, these, r, end);
        if (these.size() == 1) {
            saying = these;
            for (const std::size_t k : named) end = std::max(end, spans[k].to);
        }
        // The one talker found: all that was read as said is told by it.
        if (saying.size() == 1) end = std::max(end, said->ends.back());
        const QString words = typed.mid(m.capturedStart(), said->reach - m.capturedStart()).trimmed();
        for (auto k = named.rbegin(); k != named.rend(); ++k) spans.erase(spans.begin() + qsizetype(*k));
        if (saying.size() == 1) {
            spans.push_back({from, end, {Token::Kind::file, r.files.size()}});
            r.files.push_back(p.assets[saying.front()].id);
            r.fileWords.push_back(typed.mid(from, end - from).toStdString());
            continue;
        }
        if (saying.size() > 1) {
            std::string names;
            for (std::size_t k = 0; k < saying.size(); ++k)
                names += std::string(k == 0 ? "" : k + 1 == saying.size() ? " or " : ", ") + "@" +
                         request_text::baseName(QString::fromStdString(p.assets[saying[k]].name)).toStdString();
            r.out.unread.push_back("Which one is " + words.toStdString() + ": " + names + "?");
        } else {
            const bool unheard = std::any_of(talking.begin(), talking.end(), [&](std::size_t k) {
                return !r.context.heard.contains(p.assets[k].id);
            });
            r.out.unread.push_back(unheard ? "Which shot is " + words.toStdString() +
                                                 "? Local hasn't read what is said in every shot yet; name it, or ask "
                                                 "again in a moment."
                                           : "Local didn't hear those words in any shot: which shot is " +
                                                 words.toStdString() + "?");
        }
        r.shotsUntold = true;
        r.untold.emplace_back(words.toStdString(), r.out.unread.back());
        spans.push_back({from, said->ends.back(), {Token::Kind::text, r.texts.size()}});
        r.texts.push_back(words.toStdString());
    }
}

// "Remove the part where she talks about her costume", "cut out the bit where she says get the
// net", "lose the sentence about the budget", "take out where he mentions the rain": a stretch
// inside a talking shot, told by what is said in it, is cut out of that shot. The shot is the
// one of the edit whose heard words fit what the user said (who says it, when named, telling
// which shots to look in); the sentences are found in it by the words' times when it is cut.
// Heard in none, or as well in shots of two files, it is asked back and nothing changes. The
// words of each such cut are taken out of the text, the rest of the request read as usual.
void takeCutsBySaying(QString& text, Reading& r, std::vector<Ask>& cuts) {
    const Project& p = r.context.project;
    static const QString cutVerb = QStringLiteral(
        "(?:cut(?:\\s+out)?|remove|delete|take(?:\\s+out|\\s+away)?|get\\s+rid\\s+of|lose|drop|trim(?:\\s+out)?|"
        "chop(?:\\s+out)?|snip(?:\\s+out)?|edit\\s+out|skip|ditch|scrap|axe|bin|leave\\s+out|throw\\s+out)");
    // A stretch of a shot; "the clip where she says…" is the whole shot, read elsewhere.
    static const QString stretch = QStringLiteral(
        "(?:bit|part|section|segment|moment|line|sentence|piece|stretch|place|point|words|quote|comment|remark)s?");
    static const QString sayVerb = QStringLiteral(
        "(?:says|said|saying|say|tells|told|telling|tell|mentions|mentioned|mentioning|mention|asks|asked|asking|ask|"
        "explains|explained|explaining|describes|described|describing|shouts|shouted|shouting|shout|yells|yelled|"
        "yelling|calls|called|calling|announces|announced|announcing|whispers|whispered|whispering|cries|cried|"
        "screams|screamed|names|thanks|thank|thanked|thanking|welcomes|welcome|welcomed|introduces|introduced|reads|answers|answered|"
        "replies|replied|promises|promised|warns|warned|reminds|reminded|goes(?!\\s+on\\b))");
    static const QString talkVerb = QStringLiteral(
        "(?:talks|talked|talking|talk|speaks|spoke|speaking|chats|chatted|chatting|rambles|rambling|goes\\s+on|"
        "going\\s+on|went\\s+on|complains|complaining|jokes|joking|moans|moaning|asks|asking|asked|is\\s+on)");
    static const QRegularExpression where(
        QStringLiteral("\\b(?<verb>") + cutVerb + "\\s+(?:out\\s+)?)(?<what>(?:(?:the|that|this)\\s+(?:" + stretch +
            "\\s+(?:of\\s+(?<of>(?:the\\s+|her\\s+|his\\s+|@)?[\\w'-]+(?:\\s+[\\w'-]+)?)\\s+)?)?)?(?:where|when|in\\s+which|as)\\s+(?<who>(?:[\\w'@-]+\\s+){0,3}?)(?:is\\s+|was\\s+|'s\\s+|are\\s+)?"
            "(?:(?<talk>" + talkVerb + ")(?=\\s+(?:about|if|whether)\\b)|(?<say>" + sayVerb + ")\\b))",
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression about(
        QStringLiteral("\\b(?<verb>") + cutVerb + "\\s+(?:out\\s+)?)(?<what>(?:the|that|this)\\s+" + stretch +
            "\\s+(?:about|on|mentioning|saying|that\\s+says|where\\s+(?:it's|it\\s+is)\\s+about)\\b)",
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList notWho{"he", "she", "they", "someone", "somebody", "anyone", "anybody", "the", "a",
                                    "an", "my", "our", "his", "her", "their", "guy", "person", "one", "it", "you",
                                    "we", "i", "s", "that", "this", "people", "speaker", "someones"};
    // The talking shots of the edit, and the shots in which nobody talks.
    std::vector<std::size_t> talking, quiet;
    for (std::size_t i = 0; i < p.assets.size(); ++i) {
        const MediaAsset& a = p.assets[i];
        if (!std::any_of(p.clips.begin(), p.clips.end(),
                         [&](const Clip& c) { return local_support::isPicture(c) && c.assetID == a.id; }))
            continue;
        (a.kind == MediaKind::video && r.context.talking.contains(a.id) ? talking : quiet).push_back(i);
    }
    const auto named = [&](std::size_t a, const QString& w) {
        const QStringList own = nameWordsJoined(request_text::baseName(QString::fromStdString(p.assets[a].name)).toLower());
        return own.contains(w) || own.contains(stemOf(w)) || sameMeaning(own, w) || plainKin(own, w);
    };
    for (;;) {
        QRegularExpressionMatch m = where.match(text);
        const QRegularExpressionMatch a = about.match(text);
        if (!m.hasMatch() || (a.hasMatch() && a.capturedStart() < m.capturedStart())) m = a;
        if (!m.hasMatch()) return;
        std::optional<Topic> said = m.capturedStart(QStringLiteral("talk")) >= 0
                                        ? topicAfter(text, m.capturedEnd(QStringLiteral("talk")))
                                        : wordsSaidAfter(text, m.capturedEnd());
        if (said && said->reach == 0) said->reach = said->ends.back();
        if (!said) return;
        // "…from the kid's clip", "…in the baker shot": the shot it is said in, not what is said.
        QStringList saying, shotWords;
        static const QStringList shotNouns{"clip", "shot", "video", "footage", "interview", "scene"};
        qsizetype stop = said->words.size();
        for (qsizetype i = 0; i < said->words.size(); ++i) {
            const QString& w = said->words[i];
            if (w == u"from") {
                for (qsizetype k = i + 1; k < said->words.size(); ++k)
                    if (!shotNouns.contains(said->words[k]) && said->words[k] != u"s") shotWords << said->words[k];
                stop = i;
                break;
            }
            if (shotNouns.contains(w) && i > 0) {
                qsizetype k = i - 1;
                if (said->words[k] == u"s" && k > 0) --k;
                shotWords << said->words[k];
                stop = k;
                break;
            }
        }
        for (qsizetype i = 0; i < stop; ++i)
            if (said->words[i] != u"s") saying << said->words[i];
        const std::vector<std::string> telling = LocalSpeech::tellingWords(saying.join(u' ').toStdString());
        const qsizetype from = m.capturedStart(QStringLiteral("verb")), to = said->reach;
        const qsizetype whatFrom = m.capturedStart(QStringLiteral("what"));
        const qsizetype saidTo = stop > 0 ? said->ends[std::size_t(stop - 1)] : m.capturedEnd();
        const QString words = text.mid(whatFrom, saidTo - whatFrom).trimmed();
        const QString pieceAsTyped = text.mid(from, to - from);
        text.replace(from, to - from, QString(to - from, u' '));
        if (telling.empty()) {
            r.out.unread.push_back("What is said in " + words.toStdString() + "? Local needs a few of its words.");
            r.shotsUntold = true;
            continue;
        }
        // Who says it, or the shot named, tells which shots to look in.
        for (const Word& w : plainWords((m.captured(QStringLiteral("who")) + u' ' + m.captured(QStringLiteral("of"))).toLower()))
            if (!notWho.contains(w.text) && w.text.size() >= 3) shotWords << w.text;
        std::vector<std::size_t> these = talking;
        if (!shotWords.isEmpty()) {
            std::vector<std::size_t> told, silent;
            for (const QString& w : shotWords) {
                for (const std::size_t k : talking)
                    if (named(k, w) && std::find(told.begin(), told.end(), k) == told.end()) told.push_back(k);
                for (const std::size_t k : quiet)
                    if (named(k, w) && std::find(silent.begin(), silent.end(), k) == silent.end()) silent.push_back(k);
            }
            if (!told.empty()) these = told;
            else if (!silent.empty()) {
                r.out.unread.push_back(
                    "No one is heard talking in @" +
                    request_text::baseName(QString::fromStdString(p.assets[silent.front()].name)).toStdString() +
                    ", so Local can't find " + words.toStdString() + " there: which shot is it in?");
                r.shotsUntold = true;
                continue;
            }
        }
        if (these.empty()) {
            // No one heard talking: what the words are is left to the rest of the reading ("cut the
            // bit where it says Hello" may be of a title), unless what is said isn't heard yet.
            if (std::none_of(quiet.begin(), quiet.end(),
                             [&](std::size_t k) { return r.context.unheard.contains(p.assets[k].id); })) {
                text.replace(from, to - from, pieceAsTyped);
                return;
            }
            r.out.unread.push_back("Local hasn't heard what is said in every shot yet, so it can't find " +
                                   words.toStdString() + "; ask again in a moment.");
            r.shotsUntold = true;
            continue;
        }
        std::vector<std::size_t> best;
        int held = 0;
        bool unheard = false;
        for (const std::size_t k : these) {
            const auto heard = r.context.heard.find(p.assets[k].id);
            if (heard == r.context.heard.end()) {
                unheard = true;
                continue;
            }
            const int n = LocalSpeech::heardOf(telling, Transcript::tokens(heard->second));
            if (n == 0 || n < held) continue;
            if (n > held) best.clear();
            held = n;
            best.push_back(k);
        }
        if (best.empty() || !LocalSpeech::fits(held, telling.size())) {
            r.out.unread.push_back(unheard ? "Which shot is " + words.toStdString() +
                                                 " in? Local hasn't read what is said in every shot yet; name it, or "
                                                 "ask again in a moment."
                                           : "Local didn't hear " + words.toStdString() +
                                                 " in any shot: which shot is it in, and where (in seconds)?");
            r.shotsUntold = true;
            continue;
        }
        if (best.size() > 1) {
            std::string names;
            for (std::size_t k = 0; k < best.size(); ++k)
                names += std::string(k == 0 ? "" : k + 1 == best.size() ? " or " : ", ") + "@" +
                         request_text::baseName(QString::fromStdString(p.assets[best[k]].name)).toStdString();
            r.out.unread.push_back("Which shot is " + words.toStdString() + " in: " + names + "?");
            r.shotsUntold = true;
            continue;
        }
        Ask cut;
        cut.what = Ask::What::saying;
        cut.target.kind = AskTarget::Kind::files;
        cut.target.files = {p.assets[best.front()].id};
        cut.target.named = cut.target.files;
        cut.target.words = request_text::baseName(QString::fromStdString(p.assets[best.front()].name)).toStdString();
        std::string value;
        for (const std::string& w : telling) value += (value.empty() ? "" : " ") + w;
        cut.value = value;
        cut.words = words.toStdString();
        cuts.push_back(std::move(cut));
    }
}

// A clip described by what is heard in it rather than by its name: "the
// guy talking", "the talking shot", "the interview", "the one where she
// speaks". It names the pictures of the edit in whose sound words were
// heard, as their names would.
void findDescribed(const QString& typed, std::vector<Span>& spans, Reading& r) {
    const Project& p = r.context.project;
    // The talking shots of the edit; and, when the request brings shots in, of the library too
    // ("add the bit where someone calls places at the start").
    std::vector<std::size_t> talking, anyTalking;
    for (std::size_t i = 0; i < p.assets.size(); ++i) {
        const MediaAsset& a = p.assets[i];
        if (a.kind != MediaKind::video || !r.context.talking.contains(a.id)) continue;
        anyTalking.push_back(i);
        if (std::any_of(p.clips.begin(), p.clips.end(),
                        [&](const Clip& c) { return c.kind == ClipKind::video && c.assetID == a.id; }))
            talking.push_back(i);
    }
    static const QRegularExpression bringing(
        QStringLiteral("\\b(?:add|adding|insert|include|bring|use|using|append|put|stick|place|start\\s+with|"
                       "open\\s+with|begin\\s+with|end\\s+with|finish\\s+with|close\\s+with)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const bool bringsIn = bringing.match(typed).hasMatch();
    if (talking.empty() && !(bringsIn && !anyTalking.empty())) return;
    static const QString people = QStringLiteral(
        "(?:guy|man|woman|lady|girl|boy|kid|person|people|someone|somebody|presenter|speaker|host|dude|bloke|fella|"
        "him|her|he|she|they|them|one)");
    // Asking and explaining are talking too when what about is said: "the lady asking about the
    // stairs", "the one who explains about the lamp", "the woman asking if bees sting".
    static const QString talks =
        QStringLiteral("(?:talking|speaking|talks|speaks|chatting|chats|talk|speak|talkin'?|speakin'?|chattin'?|"
                       "(?:asking|asks|asked|explaining|explains)(?=\\s+(?:about|if|whether)\\b))");
    static const QString nouns = QStringLiteral("(?:clip|shot|bit|part|one|scene|footage|video|section|segment|head)s?");
    // "The old man talking about the farm", "the young woman speaking": a word or two saying what
    // kind of person, before the person.
    static const QString kindOf = QStringLiteral(
        "(?:(?!(?:and|or|but|with|in|on|at|of|to|then|clip|shot|one|music|song|video|who|that)\\b)[a-z]+\\s+){0,2}");
    static const QRegularExpression described(
        QStringLiteral("\\b(?:the|this|that|those|these)\\s+(") + kindOf + people + "\\s+(?:who(?:'s|\\s+is|\\s+are)?\\s+|that(?:'s|\\s+is)?\\s+)?" +
            talks + "(?:\\s+" + nouns + ")?|talking\\s+" + nouns + "|talking\\s+" + people +
            "|(?:interview|speech|talk|vlog|monologue)\\s+" + nouns + "|interviews?|speakers?|presenters?|" + nouns +
            "\\s+(?:where|with|in\\s+which|of)\\s+(?:" + people + "|the\\s+\\w+|a\\s+\\w+)\\s+(?:is\\s+|are\\s+|'s\\s+)?" +
            talks + ")\\b",
        QRegularExpression::CaseInsensitiveOption);
    // What is left out of a change: "mute everything except the talking", "make it shorter but
    // not the talking" leave out the clips that talk.
    static const QRegularExpression leftOut(
        QStringLiteral("\\b(?:except|but(?:\\s+not)?|not|besides|excluding|apart\\s+from|other\\s+than)\\s+(?:for\\s+)?(?:the\\s+|his\\s+|her\\s+|their\\s+)"
                       "(talking|speech|voices?|dialogue|dialog|talk)\\b(?!\\s+(?:clip|shot|bit|part|one|scene|footage|video)s?\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // When it is said: "while he's talking", "when she speaks".
    static const QRegularExpression during(
        QStringLiteral("\\b(?:while|whilst|when|as)\\s+((?:") + people + "|the\\s+\\w+|a\\s+\\w+)(?:'s|'re|\\s+is|\\s+are)?\\s+" +
            talks + ")(?![\\w'])",
        QRegularExpression::CaseInsensitiveOption);
    // "The dude talking at the market": a talking shot the request also names by its name is
    // the one the words describe.
    std::vector<std::size_t> namedTalkers;
    for (const Span& sp : spans)
        if (sp.token.kind == Token::Kind::file)
            for (std::size_t k = 0; k < talking.size(); ++k)
                if (r.files[sp.token.index] == p.assets[talking[k]].id &&
                    std::find(namedTalkers.begin(), namedTalkers.end(), talking[k]) == namedTalkers.end())
                    namedTalkers.push_back(talking[k]);
    if (namedTalkers.size() == 1) talking = namedTalkers;
    std::vector<QRegularExpressionMatch> found;
    for (const QRegularExpression* re : {&described, &leftOut, &during})
        for (auto it = re->globalMatch(typed); it.hasNext();) found.push_back(it.next());
    toldBySaying(typed, spans, r, bringsIn ? anyTalking : talking, people, nouns);
    for (const QRegularExpressionMatch& m : found) {
        const qsizetype from = m.capturedStart(1);
        qsizetype to = m.capturedEnd(1);
        if (overlaps(spans, from, to)) continue;
        // "The woman talking about her car", "the guy who talks about the lifts": what they
        // talk about tells the talkers apart by the words heard in them.
        std::vector<std::size_t> these = talking;
        if (const auto topic = topicAfter(typed, to); topic && !overlaps(spans, to, topic->ends.back())) {
            qsizetype end = to;
            const std::vector<std::size_t> saying = talkersOf(*topic, these, r, end);
            if (!saying.empty()) these = saying;
            // "Add the bit where someone talks about the car show": brought in, the one talker of
            // the library or the edit whose words hold it most.
            if (bringsIn) {
                qsizetype wide = to;
                if (const std::vector<std::size_t> all = talkersOf(*topic, anyTalking, r, wide); all.size() == 1) {
                    these = all;
                    end = wide;
                }
            }
            to = end;
        }
        if (these.empty()) continue;
        // "The woman asking if bees sting", "the kid who asks about the hive": of the talkers
        // still left, the one whose file is named for a question is the one asking it.
        static const QRegularExpression asking(QStringLiteral("\\b(?:asking|asks|asked)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        if (these.size() > 1 && asking.match(m.captured(1)).hasMatch()) {
            static const QStringList questions{"question", "questions", "ask", "asks", "asking", "asked",
                                               "query", "queries", "qa", "faq"};
            std::vector<std::size_t> named;
            for (const std::size_t k : these) {
                const std::vector<Word> words =
                    plainWords(request_text::baseName(QString::fromStdString(p.assets[k].name)).toLower());
                if (std::any_of(words.begin(), words.end(), [&](const Word& w) { return questions.contains(w.text); }))
                    named.push_back(k);
            }
            if (named.size() == 1) these = named;
        }
        Span span{from, to, {Token::Kind::file, r.files.size()}};
        for (std::size_t k = 0; k < these.size(); ++k) {
            if (k) span.more.push_back({Token::Kind::file, r.files.size()});
            r.files.push_back(p.assets[these[k]].id);
            r.fileWords.push_back(typed.mid(from, to - from).toStdString());
        }
        spans.push_back(std::move(span));
    }
}

// Shots told apart by what the editor knows of each: "the shots without talking", "the clips
// where nobody speaks", "the silent ones", "every clip with someone talking", "the photos",
// "every photo", "the video clips", "the shots with no sound". They name the edit's shots that
// are so, as their names would; whether anyone talks is read from the words heard in each.
// While some shot's words are not read yet, or when no shot is so, it is asked back and
// nothing is done.
void findFiltered(const QString& typed, std::vector<Span>& spans, Reading& r) {
    const Project& p = r.context.project;
    std::vector<const Clip*> shots;
    if (p.videoTracks.empty()) return;
    for (const Clip& c : p.clips)
        if ((c.kind == ClipKind::video || c.kind == ClipKind::image) && c.trackID == p.videoTracks.front().id && c.assetID)
            shots.push_back(&c);
    if (shots.empty()) return;
    static const QString lead =
        QStringLiteral("(?:(?:all|each|every|any)\\s+(?:of\\s+)?(?:the\\s+|those\\s+|these\\s+|my\\s+)?|"
                       "(?:the|those|these|my)\\s+)");
    static const QString nouns =
        QStringLiteral("(?:shots?|clips?|ones?|scenes?|videos?|footage|takes?)");
    static const QString talk = QStringLiteral("(?:talking|speaking|speech|dialogue|dialog|voices?|words|narration)");
    static const QString someone = QStringLiteral("(?:someone|somebody|people|anyone|anybody|a\\s+person|they|he|she)");
    static const QString nobody = QStringLiteral("(?:nobody|no\\s*one|no-one|noone|no\\s+body)");
    static const QString speaks =
        QStringLiteral("(?:talks?|speaks?|says\\s+anything|says\\s+something|(?:is|are|'s|'re)\\s+(?:talking|speaking)|"
                       "talking|speaking)");
    enum class Kind { silent, talking, photo, video };
    struct Filter {
        Kind kind;
        QRegularExpression re;
    };
    const auto re = [](const QString& s) { return QRegularExpression(s, QRegularExpression::CaseInsensitiveOption); };
    static const std::vector<Filter> filters{
        {Kind::silent,
         re("\\b" + lead + nouns + "\\s+(?:(?:without|with\\s+no|with\\s+zero|minus)\\s+(?:any\\s+)?(?:" + talk + "|" +
            someone + "\\s+" + speaks + ")|with\\s+" + nobody + "\\s+" + speaks + "|(?:where|in\\s+which|when|that|which)\\s+" +
            nobody + "\\s+" + speaks + "|(?:where|in\\s+which|that|which)\\s+(?:there's|there\\s+is|there\\s+are|has|have)\\s+no\\s+" +
            talk + "|(?:that|which)\\s+(?:don't|dont|do\\s+not|doesn't|does\\s+not)\\s+have\\s+(?:any\\s+)?" + talk +
            "|(?:that|which)\\s+(?:aren't|are\\s+not|isn't|is\\s+not)\\s+(?:talking|speaking))(?![\\w'])")},
        {Kind::silent, re("\\b" + lead + "(?:wordless|speechless|non-?talking|non-?speaking|talk-?free)\\s+" + nouns +
                          "(?![\\w'])")},
        {Kind::talking,
         re("\\b" + lead + nouns + "\\s+(?:(?:with|that\\s+have|which\\s+have|having)\\s+(?:some\\s+|any\\s+)?(?:" + talk +
            "|" + someone + "\\s+(?:talking|speaking)|people\\s+in\\s+them\\s+talking)|(?:where|in\\s+which|when|that|which)\\s+" +
            someone + "\\s+" + speaks + ")(?![\\w'])")},
        {Kind::photo, re("\\b" + lead + "(?:photos|photographs|stills|still\\s+(?:images|photos|pictures|shots)|pics|"
                                        "snapshots|(?:photo|still|image)\\s+(?:clips|shots|ones))(?![\\w'])")},
        // "Every photo", "each still": one of them said of them all.
        {Kind::photo, re("\\b(?:each|every)\\s+(?:single\\s+)?(?:photo|photograph|still|snapshot|pic)(?![\\w'])")},
        {Kind::video, re("\\b" + lead + "(?:video\\s+(?:clips|shots|ones)|moving\\s+(?:shots|clips)|"
                                        "film\\s+clips|footage\\s+clips)(?![\\w'])")},
    };
    const auto asset = [&](const Clip* c) { return p.asset(*c->assetID); };
    for (const Filter& f : filters)
        for (auto it = f.re.globalMatch(typed); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype from = m.capturedStart(), to = m.capturedEnd();
            if (overlaps(spans, from, to)) continue;
            // "The clip where he talks about the clover honey": what is talked about tells which
            // talker, read with the shots told by who talks.
            if (f.kind == Kind::talking)
                if (const auto topic = topicAfter(typed, to); topic && !overlaps(spans, to, topic->ends.back())) {
                    std::vector<std::size_t> talking;
                    for (std::size_t i = 0; i < p.assets.size(); ++i)
                        if (p.assets[i].kind == MediaKind::video && r.context.talking.contains(p.assets[i].id) &&
                            std::any_of(shots.begin(), shots.end(), [&](const Clip* c) { return *c->assetID == p.assets[i].id; }))
                            talking.push_back(i);
                    qsizetype end = to;
                    if (talkersOf(*topic, talking, r, end).size() == 1) continue;
                }
            const bool speech = f.kind == Kind::silent || f.kind == Kind::talking;
            std::vector<Uuid> these;
            bool unknown = false;
            for (const Clip* c : shots) {
                const auto a = asset(c);
                if (!a) continue;
                const bool talks = r.context.talking.contains(a->id);
                const bool sound = a->hasAudio && a->kind == MediaKind::video;
                if (speech && sound && !talks && r.context.unheard.contains(a->id)) unknown = true;
                bool so = false;
                switch (f.kind) {
                    case Kind::silent: so = !talks; break;
                    case Kind::talking: so = talks; break;
                    case Kind::photo: so = a->kind == MediaKind::image; break;
                    case Kind::video: so = a->kind == MediaKind::video; break;
                }
                if (so && std::find(these.begin(), these.end(), a->id) == these.end()) these.push_back(a->id);
            }
            // The shots heard talking are those with talking, as "the guy talking" names them; a
            // shot not heard yet only leaves open which are without.
            if (f.kind == Kind::talking && !these.empty()) unknown = false;
            const QString said = typed.mid(from, to - from);
            // "The clip without talking", one said of several: which is asked back.
            static const QRegularExpression several(
                QStringLiteral("^(?:all|each|every|any)\\b|\\b(?:shots|clips|ones|scenes|videos|footage|takes|photos|"
                               "photographs|stills|images|pictures|pics|snapshots)\\b"),
                QRegularExpression::CaseInsensitiveOption);
            if (!unknown && these.size() > 1 && !several.match(said).hasMatch()) {
                std::string names;
                for (std::size_t k = 0; k < these.size(); ++k)
                    if (const auto a = p.asset(these[k]))
                        names += std::string(k == 0 ? "" : k + 1 == these.size() ? " or " : ", ") + "@" +
                                 request_text::baseName(QString::fromStdString(a->name)).toStdString();
                r.out.unread.push_back("Which one is " + said.toStdString() + ": " + names + "?");
                unknown = true;
            } else if (unknown || these.empty()) {
                r.out.unread.push_back(
                    unknown ? "Which shots are " + said.toStdString() +
                                  "? Local hasn't read what is said in every shot yet; name them, or ask again in a moment."
                            : "No shot of the edit is one of " + said.toStdString() + ".");
            }
            if (unknown || these.empty()) {
                r.shotsUntold = true;
                Span span{from, to, {Token::Kind::text, r.texts.size()}};
                r.texts.push_back(said.toStdString());
                spans.push_back(std::move(span));
                continue;
            }
            Span span{from, to, {Token::Kind::file, r.files.size()}};
            for (std::size_t k = 0; k < these.size(); ++k) {
                if (k) span.more.push_back({Token::Kind::file, r.files.size()});
                r.files.push_back(these[k]);
                r.fileWords.push_back(said.toStdString());
            }
            spans.push_back(std::move(span));
        }
}

QString tokenised(const QString& typed, std::vector<Span> spans, Reading& r) {
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from > b.from; });
    QString out = typed;
    for (const Span& s : spans) {
        QString words;
        for (std::size_t k = 0; k <= s.more.size(); ++k) {
            const Token& t = k == 0 ? s.token : s.more[k - 1];
            const QString word = tokenWord(t.kind, t.index);
            r.originals[word.toStdString()] = typed.mid(s.from, s.to - s.from).toStdString();
            words += (k ? QStringLiteral(" qfandqf ") : QString()) + word;
        }
        out.replace(s.from, s.to - s.from, u' ' + words + u' ');
    }
    return out;
}

// ---- pass 2: clauses ------------------------------------------------------------------------

bool onlyNames(const Clause& c, std::size_t from = 0) {
    if (c.w.size() <= from) return false;
    bool named = false;
    for (std::size_t i = from; i < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (t && t->kind != Token::Kind::text) {
            named = true;
            continue;
        }
        if (oneOf(c.w[i], {"the", "a", "an", "my", "this", "that", "one", "too", "also"})) continue;
        // "the beach shot": a kind noun right after a name.
        if (i > 0 && token(c.w[i - 1]) && kindNoun(QString::fromStdString(c.w[i]))) continue;
        return false;
    }
    return named;
}

// A piece that names shots and then only says they are to play side by side: "the drone side
// by side", "the city next to each other", "the photo together please".
bool namesThenTogether(const Clause& c) {
    std::size_t i = 0;
    bool named = false;
    for (; i < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (t && t->kind != Token::Kind::text) named = true;
        else if (!oneOf(c.w[i], {"the", "a", "an", "my", "this", "that"}) &&
                 !(i > 0 && token(c.w[i - 1]) && kindNoun(QString::fromStdString(c.w[i]))))
            break;
    }
    if (!named || i == c.w.size()) return false;
    const auto h = find(c, {"next to each other", "next to one another", "beside each other", "beside one another",
                            "side by side", "back to back", "one after the other", "one after another", "together",
                            "in a row"}, i, true);
    if (!h || h->begin != i) return false;
    for (std::size_t k = h->end; k < c.w.size(); ++k)
        if (!oneOf(c.w[k], {"please", "pls", "thanks", "now", "too", "instead"})) return false;
    return true;
}

// A piece that only says more clips: "two more clips", "the next 2", "the rest".
bool moreClips(const Clause& c) {
    bool more = false;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (numberAt(c.w, i) || oneOf(c.w[i], {"the", "a", "more", "next", "following", "other", "clips", "clip",
                                                "shots", "shot", "after", "it", "that", "them", "too"}))
            more = more || oneOf(c.w[i], {"more", "next", "following"});
        else if (oneOf(c.w[i], {"rest", "end"}))
            more = true;
        else
            return false;
    }
    return more;
}

// A piece that names shots or a place in the edit and then a title's words: "the duck saying
// Summer", "and the end: Day 1", "and at the end saying Bye". Said after a title's shots, it is
// the last of them and what the title says.
bool namesThenWords(const Clause& c) {
    std::size_t i = 0;
    bool named = false;
    for (; i < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (t && t->kind == Token::Kind::text) break;
        if (t) named = true;
        else if (oneOf(c.w[i], {"start", "beginning", "end", "ending", "intro", "opening", "outro", "middle"}))
            named = true;
        else if (!oneOf(c.w[i], {"the", "a", "an", "my", "this", "that", "which", "it", "and", "on", "over", "at",
                                  "in", "of", "very", "saying", "says", "say", "reading", "reads", "called", "with",
                                  "words", "text"}))
            return false;
    }
    return named && i + 1 == c.w.size();
}

// A piece that only says all the other shots: "the rest", "everything else", "all the others",
// "the rest of it".
bool allTheRest(const Clause& c) {
    bool rest = false;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        if (oneOf(c.w[i], {"rest", "else", "others"})) rest = true;
        else if (!token(c.w[i]) && !oneOf(c.w[i], {"the", "all", "everything", "other", "of", "it", "clips", "shots",
                                                    "too", "as", "well", "that", "this", "video", "edit"}))
            return false;
    }
    return rest;
}

// A piece that names shots, then at most where in the edit they are: "the certificate at the
// end", "the duck too", "the map in the middle".
bool namesThenPlace(const Clause& c) {
    std::size_t i = 0;
    bool named = false;
    for (; i < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (t && t->kind != Token::Kind::text) named = true;
        else if (named && oneOf(c.w[i], {"at", "in", "near", "towards", "toward"})) break;
        else if (!oneOf(c.w[i], {"the", "a", "an", "my", "this", "that", "and", "too", "also", "as", "well"}) &&
                 !(i > 0 && token(c.w[i - 1]) && kindNoun(QString::fromStdString(c.w[i]))))
            return false;
    }
    if (!named) return false;
    if (i == c.w.size()) return true;
    ++i;
    while (i < c.w.size() && oneOf(c.w[i], {"the", "very"})) ++i;
    return i + 1 == c.w.size() &&
           oneOf(c.w[i], {"end", "start", "beginning", "middle", "ending", "opening", "close", "finish"});
}

// A clause whose last words are a shot said after a word of where something goes under or
// over it: "add the waltz under the robot", "put some music behind @city".
bool endsUnderAName(const Clause& c) {
    if (c.w.size() < 2) return false;
    std::size_t i = c.w.size();
    bool named = false;
    while (i > 0) {
        const std::string& w = c.w[i - 1];
        const auto t = token(w);
        if (t && t->kind != Token::Kind::text) named = true;
        else if (!oneOf(w, {"the", "a", "an", "my", "this", "that"}) &&
                 !(i > 1 && token(c.w[i - 2]) && kindNoun(QString::fromStdString(w))))
            break;
        --i;
    }
    return named && i > 0 &&
           oneOf(c.w[i - 1], {"under", "over", "behind", "beneath", "underneath", "during", "below", "across"});
}

// "The blue boat at the start", "the dark field": a shot said by a pointing word and a few
// words no name read, with no verb of its own, where it is said at most.
bool describedThenPlace(const Clause& c) {
    if (c.w.size() < 2 || !oneOf(c.w[0], {"the", "a", "an", "my", "this", "that", "our"})) return false;
    std::size_t i = 1;
    for (; i < c.w.size() && !oneOf(c.w[i], {"at", "in", "near", "towards", "toward"}); ++i) {
        const std::string& w = c.w[i];
        if (token(w) || i > 4 || !std::all_of(w.begin(), w.end(), [](char ch) { return (ch >= 'a' && ch <= 'z') || ch == '-'; }))
            return false;
        if (oneOf(w, {"is", "are", "was", "were", "be", "looks", "look", "feels", "feel", "seems", "sounds", "should",
                      "could", "would", "can", "must", "needs", "need", "has", "have", "gets", "get", "goes", "go",
                      "make", "put", "add", "fade", "cut", "move", "trim", "keep", "turn", "remove", "take", "slow",
                      "speed", "stop", "start", "end", "play", "plays", "comes", "come", "too", "so", "very", "it",
                      "them", "music", "song", "tune", "title", "text", "one", "rest", "others", "other"}))
            return false;
    }
    if (i == 1) return false;
    if (i == c.w.size()) return true;
    ++i;
    while (i < c.w.size() && oneOf(c.w[i], {"the", "very"})) ++i;
    return i + 1 == c.w.size() &&
           oneOf(c.w[i], {"end", "start", "beginning", "middle", "ending", "opening", "close", "finish"});
}

// A name said before the word of where something goes ("add @waltz under the robot"): the song,
// when the clause lays one.
bool nameBeforePlace(const Clause& c) {
    for (const std::string& w : c.w) {
        if (oneOf(w, {"under", "over", "behind", "beneath", "underneath", "during", "below", "across"})) return false;
        if (const auto t = token(w); t && t->kind != Token::Kind::text) return true;
    }
    return false;
}

// A piece that only says where in a shot something happens: "halfway through", "near the end",
// "right at the start of it".
bool partOfShot(const Clause& c) {
    bool place = false;
    for (const std::string& w : c.w) {
        if (oneOf(w, {"halfway", "midway", "middle", "end", "start", "beginning", "ending", "half"})) place = true;
        else if (!oneOf(w, {"through", "in", "the", "at", "of", "it", "its", "near", "towards", "toward", "around",
                            "about", "just", "right", "way", "point", "there", "very", "then", "and", "qfandqf",
                            "part", "bit", "by", "into", "mid", "somewhere", "please"}))
            return false;
    }
    return place;
}

bool saysATitle(const Clause& c) {
    return has(c, {"title", "titles", "lower third", "lower thirds", "lower-third", "heading", "headings", "banner",
                   "caption", "captions", "label", "labels", "card", "cards", "name tag", "name tags", "name strap",
                   "chyron", "text"},
               true);
}

// A piece that only says at which shot something happens: "at the kiln room", "when the sunny
// field starts", "with @city".
bool atAShot(const Clause& c) {
    if (c.w.size() < 2 || !oneOf(c.w[0], {"at", "from", "with", "when", "once", "as"})) return false;
    std::size_t i = 1;
    while (i < c.w.size() && oneOf(c.w[i], {"the", "a", "my", "this", "that", "right", "just"})) ++i;
    if (i >= c.w.size() || !token(c.w[i]) || token(c.w[i])->kind == Token::Kind::text) return false;
    for (++i; i < c.w.size(); ++i)
        if (!oneOf(c.w[i], {"starts", "begins", "comes", "in", "on", "shot", "clip", "part", "scene", "one", "please",
                            "instead"}))
            return false;
    return true;
}

// A piece that only says where in the edit, with no verb of its own: "at the end", "right after
// the meadow", "before @city", "at the very start of the video".
bool placeAlone(const Clause& c) {
    std::size_t i = 0;
    while (i < c.w.size() && oneOf(c.w[i], {"and", "qfandqf", "then", "right", "just", "straight", "directly",
                                            "maybe", "please"}))
        ++i;
    if (i >= c.w.size() || !oneOf(c.w[i], {"at", "after", "before", "following", "to"}) || c.w.size() - i > 8)
        return false;
    bool where = false;
    for (++i; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        if (const auto t = token(w)) {
            if (t->kind == Token::Kind::text) return false;
            where = true;
        } else if (oneOf(w, {"end", "ending", "start", "beginning", "front", "finish"})) {
            where = true;
        } else if (!oneOf(w, {"the", "a", "my", "this", "that", "of", "video", "edit", "film", "movie", "whole", "thing",
                              "clip", "shot", "one", "scene", "please", "thanks", "too", "very"})) {
            return false;
        }
    }
    return where;
}

// A piece with no verb of its own that only says a place among the shots, by names or a few
// plain words and where it is at most: "the girl at the top", "the cheering", "the kids on
// the swing at the end". Never a length, a title, a song or how a thing is.
bool placeSaidAlone(const Clause& c) {
    if (c.w.empty() || c.w.size() > 8 || hasOwnVerb(c) || saysHowItIs(c)) return false;
    if (!token(c.w[0]) && !oneOf(c.w[0], {"the", "a", "an", "my", "this", "that", "our", "his", "her", "their"}))
        return false;
    bool said = false;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const std::string& w = c.w[i];
        if (const auto t = token(w)) {
            if (t->kind == Token::Kind::text) return false;
            said = true;
            continue;
        }
        if (!std::all_of(w.begin(), w.end(), [](char ch) { return (ch >= 'a' && ch <= 'z') || ch == '-'; })) return false;
        // "At the end", "near the start": where, said of the place.
        if (i > 0 && c.w[i - 1] == "the" && oneOf(w, {"end", "start", "finish", "close", "top", "bottom"})) continue;
        if (verbWord(w) || oneOf(w, {"music", "song", "songs", "tune", "track", "title", "text", "caption", "captions",
                                   "seconds", "second", "secs", "long", "longer", "shorter", "it", "them", "too",
                                   "so", "very", "please"}))
            return false;
        if (!oneOf(w, {"the", "a", "an", "my", "this", "that", "our", "his", "her", "their", "at", "on", "in", "of",
                       "near", "by", "with"}))
            said = true;
    }
    return said;
}

// A word that asks a shot to be more or less of something: "warmer", "slower", "louder", "black
// and white" (a look said by its name).
bool wishWord(std::string_view w) {
    return oneOf(w, {"warmer", "cooler", "colder", "brighter", "darker", "lighter", "slower", "faster", "quicker",
                     "louder", "quieter", "softer", "shorter", "longer", "punchier", "sharper", "moodier", "snappier",
                     "crisper", "richer", "bolder", "calmer", "dimmer", "vivid", "saturated", "desaturated",
                     "colourful", "colorful", "mono", "monochrome", "sepia", "grayscale", "greyscale", "b&w", "black&white"});
}

// Where the words of a wish begin: "a little slower", "more saturated", "in black and white".
std::optional<std::size_t> wishAt(const Clause& c, std::size_t i) {
    while (i < c.w.size() && oneOf(c.w[i], {"a", "bit", "little", "lot", "tad", "touch", "slightly", "much", "way",
                                            "even", "far", "more", "less", "and", "qfandqf", "make", "it", "please",
                                            "also", "too"}))
        ++i;
    if (i < c.w.size() && c.w[i] == "in") ++i;
    if (i >= c.w.size()) return std::nullopt;
    if (wishWord(c.w[i])) return i + 1;
    if (i + 2 < c.w.size() && c.w[i] == "black" && oneOf(c.w[i + 1], {"and", "qfandqf"}) && c.w[i + 2] == "white")
        return i + 3;
    if (oneOf(c.w[i], {"contrast", "colour", "color", "saturation"}) && i > 0 && oneOf(c.w[i - 1], {"more", "less"}))
        return i + 1;
    return std::nullopt;
}

// A clause that is nothing but a wish, with no shot, place or verb of its own said: "warmer",
// "make it brighter", "a bit darker", "in black and white".
bool bareWish(const Clause& c) {
    std::size_t i = 0;
    bool any = false;
    while (i < c.w.size()) {
        if (const auto end = wishAt(c, i)) {
            i = *end;
            any = true;
            continue;
        }
        if (!oneOf(c.w[i], {"a", "bit", "little", "lot", "tad", "touch", "slightly", "much", "way", "even", "more",
                            "and", "qfandqf", "please", "also", "too", "so", "really", "very"}))
            return false;
        ++i;
    }
    return any;
}

// The place said at the end of a clause that opens with a wish, when the place names a shot:
// "a little slower on @sunny-yard" → "on @sunny-yard", "a bit longer and the girl clip" → "on the
// girl clip". None when the clause opens otherwise, or names no shot.
std::optional<QString> placeAfterWish(const Clause& c) {
    const auto end = wishAt(c, 0);
    if (!end) return std::nullopt;
    std::size_t k = *end;
    while (k < c.w.size() && (wishAt(c, k) || oneOf(c.w[k], {"and", "qfandqf"})))
        k = wishAt(c, k).value_or(k + 1);
    if (k >= c.w.size()) return std::nullopt;
    const bool place = oneOf(c.w[k], {"on", "for", "to", "over", "during", "across", "in", "at", "with"});
    if (!place && !oneOf(c.w[k], {"the", "this", "that", "my", "@"}) && !token(c.w[k])) return std::nullopt;
    bool named = false;
    for (std::size_t i = k; i < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (t && t->kind == Token::Kind::text) return std::nullopt;
        named = named || t.has_value();
        if (verbWord(c.w[i]) || wishWord(c.w[i])) return std::nullopt;
    }
    if (!named) return std::nullopt;
    return QString::fromStdString((place ? "" : "on ") + c.words(k, c.w.size()));
}

// Whether a clause's words say how a picture is to look: a look word, or a look by its name.
bool saysALook(const Clause& c) {
    return pictureWords(c) || has(c, {"blue*", "orange*", "yellow*", "gold*", "amber", "sepia", "tint*", "hue*"}, true) ||
           RequestReader::read(c.left()).look != "unchanged";
}

// The verb a look said for another shot leaves out, taken from the clause before: "the tent a
// cooler look" after "give the sky a warmer look", "the city sepia" after "turn the beach black
// and white", "a cool one to the tent" after "add a warm look to the sky". The clause has no verb
// of its own, names a shot and says nothing of how things are ("the tent is fine", "the city
// looks great", "the tent too dark"); one of the two clauses says a look. The verb before takes
// the shot first (give, make, turn, set: "…and the tent 3 seconds long" goes on with it too) or
// the look first (add, put, apply: this clause then says a look too), and this clause says it
// the same way round. None when it is not such a clause.
std::string verbOfLookLeftOut(const Clause& c, const Clause& before) {
    if (c.w.empty() || hasOwnVerb(c) || !(saysALook(before) || saysALook(c)) || complains(c)) return {};
    const std::string verb = verbOf(before);
    const bool shotFirst = oneOf(verb, {"give", "make", "turn", "set"});
    const bool lookFirst = oneOf(verb, {"add", "put", "apply"}) && saysALook(c);
    if (!shotFirst && !lookFirst) return {};
    for (const std::string& w : c.w)
        if (oneOf(w, {"is", "are", "was", "were", "isn't", "aren't", "looks", "seems", "feels", "sounds", "should",
                      "shouldn't", "needs", "need", "must", "could", "would", "can", "stays", "stay", "remains",
                      "keep", "leave", "alone", "untouched", "fine", "already", "it's", "that's", "?"}))
            return {};
    const auto named = [](const std::string& w) { return token(w) && token(w)->kind != Token::Kind::text; };
    if (std::none_of(c.w.begin(), c.w.end(), named)) return {};
    std::size_t first = 0;
    while (first < c.w.size() && oneOf(c.w[first], {"and", "also", "then", "plus"})) ++first;
    if (first >= c.w.size()) return {};
    if (shotFirst) {
        std::size_t k = first;
        while (k < c.w.size() && oneOf(c.w[k], {"the", "my", "this", "that"})) ++k;
        return k < c.w.size() && named(c.w[k]) ? verb : std::string();
    }
    return oneOf(c.w[first], {"a", "an", "some", "the"}) && !named(c.w[first + 1 < c.w.size() ? first + 1 : first])
               ? verb
               : std::string();
}

std::vector<Clause> clausesOf(const QString& text, const Project& project);

// The music said to stop ("the song drops out after the kites", "the music cuts out").
bool musicStops(const Clause& c) {
    return has(c, {"music", "song", "track", "tune", "soundtrack"}, true) &&
           has(c, {"stops", "cuts out", "drops out", "goes silent", "goes quiet", "dies", "disappears", "cuts off"}, true);
}

// A clause that says the music comes back or asks it kept going, naming no music of its own
// ("then comes back", "keep it going", "fix that").
bool playsOnAfter(const Clause& c) {
    return c.w.size() <= 8 && !has(c, {"music", "song", "track", "tune", "soundtrack"}, true) &&
           has(c, {"comes back", "come back", "starts again", "start again", "then", "keep it going", "keep going",
                   "keep it playing", "keep playing", "carry on", "play on", "continue", "fix", "sort", "mend"},
               true);
}

// "The city is louder than the rest", "the photo looks much darker than the other shots", "the
// talk's a bit longer than the others": a shot said to stand apart from the rest is said to be
// too much so, and the rest it is set against is no shot to change. Read as "the city is too
// loud", "the photo looks way too dark", "the talk's a bit too long"; nil where the clause says
// no such thing.
std::optional<Clause> comparedWithTheRest(const Clause& c) {
    static const std::map<std::string, std::string, std::less<>> plain{
        {"louder", "loud"},     {"quieter", "quiet"},   {"noisier", "noisy"},  {"brighter", "bright"},
        {"darker", "dark"},     {"dimmer", "dim"},      {"warmer", "warm"},    {"colder", "cold"},
        {"cooler", "cool"},     {"bluer", "blue"},      {"redder", "red"},     {"yellower", "yellow"},
        {"greener", "green"},   {"longer", "long"},     {"shorter", "short"},  {"slower", "slow"},
        {"faster", "fast"},     {"quicker", "fast"},    {"grainier", "grainy"}};
    for (std::size_t i = 1; i + 1 < c.w.size(); ++i) {
        const auto base = plain.find(c.w[i]);
        if (base == plain.end() || c.w[i + 1] != "than") continue;
        // How much, said before it.
        std::size_t k = i;
        std::string much = "too";
        while (k > 0 && oneOf(c.w[k - 1], {"much", "way", "far", "lot", "lots", "a", "bit", "little", "slightly",
                                           "kinda", "kind", "of", "somewhat", "even", "so", "quite", "rather"})) {
            if (oneOf(c.w[k - 1], {"much", "way", "far", "lot", "lots"})) much = "way too";
            else if (much == "too" && oneOf(c.w[k - 1], {"bit", "little", "slightly", "kinda", "kind", "somewhat"}))
                much = "a bit too";
            --k;
        }
        // Said as it is: "is", "looks", "sounds", "'s".
        if (k == 0 || !(oneOf(c.w[k - 1], {"is", "are", "was", "were", "looks", "look", "sounds", "sound", "seems",
                                            "seem", "feels", "feel", "gets", "s", "'s"}) ||
                        c.w[k - 1].ends_with("'s")))
            continue;
        // The rest it is set against: the shots named or said as the others, to the end of that.
        std::size_t end = i + 2;
        while (end < c.w.size() && (token(c.w[end]) || oneOf(c.w[end], {"the", "rest", "others", "other", "clip",
                                                                         "clips", "shot", "shots", "ones", "one",
                                                                         "everything", "else", "all", "of", "them",
                                                                         "anything", "any", "thing", "things", "video",
                                                                         "footage", "qfandqf", "and", "it", "bits",
                                                                         "parts", "part"})))
            ++end;
        // "Longer than 30 seconds", "louder than the 10 dB asked": a measure, no shots.
        const auto measure = [&](std::size_t at) {
            return at < c.w.size() && (std::isdigit(static_cast<unsigned char>(c.w[at][0])) ||
                                       oneOf(c.w[at], {"a", "an", "one", "two", "three", "four", "five", "ten", "half",
                                                       "second", "seconds", "minute", "minutes", "usual", "before",
                                                       "normal", "i", "we", "you", "it's", "its", "that", "this"}));
        };
        if (end == i + 2 || measure(i + 2) || measure(end)) continue;
        const std::string rest = c.words(end, c.w.size());
        return Clause(QString::fromStdString(c.words(0, k) + " " + much + " " + base->second +
                                             (rest.empty() ? "" : " " + rest)));
    }
    return std::nullopt;
}

std::vector<Clause> clausesSaid(const QString& text, const Project& project) {
    std::vector<Clause> out = clausesOf(text, project);
    for (Clause& c : out)
        if (auto said = comparedWithTheRest(c)) c = std::move(*said);
    // "Near the end, slow it down", "at the start, speed it up", "at the end, add a title saying
    // Bye": where in the edit, said first and alone, is where the change said right after it goes,
    // read as one ("slow it down near the end"), never dropped to leave the change over the whole
    // edit or the title at its usual place.
    if (out.size() > 1 && partOfShot(out[0]) && !partOfShot(out[1])) {
        out[1] = Clause(out[1].text + u' ' + out[0].text);
        out.erase(out.begin());
    }
    // "The song drops out after the kites, keep it going", "the music cuts out and then comes
    // back, fix it": the music stopping and what is said of it after are one complaint of a
    // break in it, read together.
    for (std::size_t i = out.size(); i-- > 1;)
        if (musicStops(out[i - 1]) && playsOnAfter(out[i])) {
            out[i - 1] = Clause(out[i - 1].text + u' ' + out[i].text);
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        }
    // "Warmer and a little slower on @sunny-yard", "brighter and warmer on the ladder", "louder
    // and a bit longer, the girl clip": a wish said bare, then others with a shot said once after
    // them all, is a wish for that shot too; only "everything" or "the whole video" said is
    // every shot.
    for (std::size_t i = out.size(); i-- > 1;)
        if (bareWish(out[i - 1]))
            if (const auto place = placeAfterWish(out[i])) out[i - 1] = Clause(out[i - 1].text + u' ' + *place);
    // "Make the beach clip, and then the city clip, brighter": a verb and the shots it is of, with
    // the wish said after a comma, is one ask of those shots; the verb and its shots are never
    // named back on their own.
    for (std::size_t i = out.size(); i-- > 1;) {
        const Clause& shots = out[i - 1];
        if (!bareWish(out[i]) || shots.w.size() < 2 || !oneOf(shots.w[0], {"make", "get", "turn", "have"})) continue;
        bool named = false, only = true;
        for (std::size_t k = 1; k < shots.w.size() && only; ++k) {
            const auto t = token(shots.w[k]);
            if (t && t->kind != Token::Kind::text) named = true;
            else if (!oneOf(shots.w[k], {"the", "a", "my", "this", "that", "and", "qfandqf", "then", "also", "too",
                                         "both"}) &&
                     !(token(shots.w[k - 1]) && kindNoun(QString::fromStdString(shots.w[k]))))
                only = false;
        }
        if (!named || !only) continue;
        out[i - 1] = Clause(shots.text + u' ' + out[i].text);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return out;
}

// A clause that is only a look wished for: "a warmer look", "vintage look please", "a
// moodier feel for the lake" — the words before the look noun describe it, none is a verb,
// and nothing but a shot it is for or a "please" follows.
bool bareLookWish(const Clause& c) {
    std::size_t begin = 0, end = c.w.size();
    while (begin < end && oneOf(c.w[begin], {"a", "an", "some", "more", "of", "kind", "sort", "bit", "little"})) ++begin;
    while (end > begin && oneOf(c.w[end - 1], {"please", "pls", "plz", "thanks", "thank", "you", "maybe"})) --end;
    std::optional<std::size_t> noun;
    for (std::size_t i = begin; i < end && !noun; ++i)
        if (oneOf(c.w[i], {"look", "feel", "vibe", "filter", "aesthetic", "grade", "tone", "mood", "style"})) noun = i;
    if (!noun || *noun == begin || hasOwnVerb(c)) return false;
    for (std::size_t i = begin; i < *noun; ++i)
        if (token(c.w[i]) || oneOf(c.w[i], {"the", "it", "its", "this", "that", "my", "your", "i", "we", "you",
                                             "don't", "dont", "not", "no", "like", "love", "hate", "is", "was",
                                             "s", "same", "different", "new", "old", "good", "bad", "nice", "great"}))
            return false;
    if (*noun + 1 == end) return true;
    // "…for the lake", "…on @beach", "…to the photo": what it is for.
    if (!oneOf(c.w[*noun + 1], {"for", "on", "to", "over"}) || *noun + 2 >= end) return false;
    for (std::size_t i = *noun + 2; i < end; ++i)
        if (!token(c.w[i]) && !oneOf(c.w[i], {"the", "all", "every", "each", "whole", "video", "clip", "clips", "shot",
                                              "shots", "edit", "thing", "and", "qfandqf", "photo", "photos"}))
            return false;
    return true;
}

// "The talking up", "the crowd down a bit", "voices up too": a sound, then up or down, and no
// verb of its own.
bool turnedWithVerbLeftOut(const Clause& c) {
    std::size_t end = c.w.size();
    while (end > 0 && oneOf(c.w[end - 1], {"please", "pls", "plz", "too", "bit", "little", "slightly", "a", "more",
                                           "touch", "notch", "as", "well", "also"}))
        --end;
    if (end < 2 || !oneOf(c.w[end - 1], {"up", "down"})) return false;
    for (std::size_t i = 0; i + 1 < end; ++i) {
        const std::string& w = c.w[i];
        if (const auto t = token(w); t && t->kind != Token::Kind::text) continue;
        if (!oneOf(w, {"the", "his", "her", "their", "its", "my", "and", "qfandqf", "also", "music", "song", "voices",
                       "voice", "talking", "talk", "speech", "dialogue", "people", "speaking", "narration", "sound",
                       "audio", "crowd", "background", "noise", "interview", "interviews", "vocals"}))
            return false;
    }
    return true;
}

// A piece that only holds words to show and where they go, with no verb or title word of its
// own: "and Bye at the end", "The End over the photo". The index of the words.
std::optional<std::size_t> wordsAndPlaceAlone(const Clause& c) {
    std::optional<std::size_t> words;
    for (std::size_t i = 0; i < c.w.size(); ++i) {
        const auto t = token(c.w[i]);
        if (t && t->kind == Token::Kind::text) {
            if (words) return std::nullopt;
            words = i;
            continue;
        }
        if (!words) {
            if (!oneOf(c.w[i], {"and", "then", "plus", "also"})) return std::nullopt;
            continue;
        }
        if (!t && !oneOf(c.w[i], {"at", "on", "over", "in", "during", "under", "before", "after", "the", "a", "an",
                                  "start", "beginning", "end", "ending", "intro", "opening", "outro", "middle", "very",
                                  "last", "first", "final", "shot", "clip", "photo", "video", "part", "bit", "scene"}))
            return std::nullopt;
    }
    if (!words || *words + 1 >= c.w.size()) return std::nullopt;
    return words;
}

// A shot's number at word i, in digits or words ("2", "two"): its end, when there is one.
std::optional<std::size_t> shotNumberEnd(const Words& w, std::size_t i) {
    if (i >= w.size() || oneOf(w[i], {"a", "an", "few", "couple", "half", "quarter"})) return std::nullopt;
    const auto n = numberAt(w, i);
    if (!n || n->value < 1 || std::floor(n->value) != n->value) return std::nullopt;
    return n->end;
}

// "Make clip 1 and clip 3 brighter", "a dissolve between clip one and clip two", "make shots
// one and three black and white": the piece after "and" goes on with the shots numbered before
// it, never an ask of its own.
bool moreShotNumbers(const Clause& before, const Clause& c) {
    const Words& b = before.w;
    if (b.size() < 2) return false;
    // The piece before ends with a numbered shot: "clip 1", "shots one".
    std::size_t k = b.size() - 1;
    while (k > 0 && !oneOf(b[k - 1], {"clip", "shot", "scene", "clips", "shots", "scenes"})) --k;
    if (k == 0 || shotNumberEnd(b, k) != b.size()) return false;
    const bool several = oneOf(b[k - 1], {"clips", "shots", "scenes"});
    std::size_t i = 0;
    while (i < c.w.size() && oneOf(c.w[i], {"and", "qfandqf", "then", "the"})) ++i;
    if (i < c.w.size() && oneOf(c.w[i], {"clip", "shot", "scene"})) return shotNumberEnd(c.w, i + 1).has_value();
    return several && shotNumberEnd(c.w, i).has_value();
}

std::vector<Clause> clausesOf(const QString& text, const Project& project) {
    std::vector<Clause> out;
    for (const QString& piece : ask_words::clauses(text)) {
        Clause c(piece);
        if (c.w.empty()) continue;
        // "A title saying Hello at the start and Bye at the end": words and their place alone,
        // after a title, are another title.
        if (!out.empty() && saysATitle(out.back()))
            if (const auto words = wordsAndPlaceAlone(c)) {
                out.push_back(
                    Clause(QStringLiteral("add a title ") + QString::fromStdString(c.words(*words, c.w.size()))));
                continue;
            }
        // "Make everything warmer, but not the intro", "…, except the banner": the shots left out
        // of the change the clause before asks.
        if (!out.empty()) {
            std::size_t from = 0;
            while (from < c.w.size() && oneOf(c.w[from], {"not", "except", "excluding", "apart", "from", "other", "than",
                                                          "save", "for", "besides", "leave", "out", "please"}))
                ++from;
            const bool leavesOut = from > 0 && oneOf(c.w[0], {"not", "except", "excluding", "apart", "other", "save", "besides"});
            bool named = false, other = false;
            for (std::size_t k = from; k < c.w.size(); ++k) {
                const auto t = token(c.w[k]);
                if (t && t->kind != Token::Kind::text) named = true;
                else if (oneOf(c.w[k], {"first", "last", "final", "opening", "closing", "intro", "outro", "ending"}))
                    named = true;
                // "…, but not the talking bits": the shots somebody talks in.
                else if (oneOf(c.w[k], {"talking", "talk", "speaking", "speech", "interview", "interviews",
                                        "dialogue", "dialog"}))
                    named = true;
                else if (!oneOf(c.w[k], {"the", "a", "my", "this", "that", "one", "ones", "shot", "shots", "clip", "clips",
                                         "and", "qfandqf", "or", "nor", "please", "though", "tho", "photo", "video",
                                         "bit", "bits", "part", "parts", "section", "sections", "scene", "scenes"}))
                    other = true;
            }
            // "…at the city, not the talk" puts one shot for another: only a change of every shot
            // leaves some out.
            const Clause& before = out.back();
            const bool beforeNames = std::any_of(before.w.begin(), before.w.end(), [](const std::string& w) {
                return token(w) && token(w)->kind != Token::Kind::text;
            });
            const bool ofEvery = has(before, {"everything", "every", "all", "each", "whole", "entire"}, true);
            const bool ofOther = has(before, {"music", "song", "songs", "tune", "soundtrack", "title", "titles",
                                              "caption", "captions", "text"}, true);
            if (leavesOut && named && !other && !ofOther && (ofEvery || !beforeNames)) {
                Clause rest(piece);
                QStringList kept;
                for (std::size_t k = from; k < rest.w.size(); ++k) kept << QString::fromStdString(rest.w[k]);
                out.back() = Clause(out.back().text + QStringLiteral(" except ") + kept.join(u' '));
                continue;
            }
        }
        // "Turn the music down and the talking up", "music down and the voices up": a sound said
        // up or down with the verb left out is turned so, as the one before it was.
        if (!out.empty() && turnedWithVerbLeftOut(c)) {
            out.emplace_back(QStringLiteral("turn ") + piece);
            continue;
        }
        // "Something calmer and more church-like for the music": a song's description said in
        // pieces, one of them of the music, is one description.
        if (!out.empty()) {
            const auto now = songWished(c, project), before = songWished(out.back(), project);
            if (now.describes && before.describes && (now.ofMusic || before.ofMusic)) {
                out.back() = Clause(out.back().text + QStringLiteral(" and ") + piece);
                continue;
            }
        }
        // "A warmer look", "vintage look please", "a moodier feel for the lake": a look wished
        // for, said with no verb, is one asked to be given.
        // One for another shot after an ask ("…and a cool look to the city") goes on with the
        // verb before.
        if (bareLookWish(c) && (out.empty() || !has(c, {"for", "on", "to", "over"}))) c = Clause(QStringLiteral("give it ") + piece);
        if (!out.empty() && (onlyNames(c) || namesThenTogether(c) || moreShotNumbers(out.back(), c))) {
            out.back() = Clause(out.back().text + QStringLiteral(" and ") + piece);
            continue;
        }
        // "Zoom in on the stall, then out again, halfway through": where in the shot the zoom
        // moves, said after a comma, is the zoom's.
        if (!out.empty() && partOfShot(c) && has(out.back(), {"zoom*", "punch in", "push in", "punch"}, true)) {
            out.back() = Clause(out.back().text + QStringLiteral(" ") + piece);
            continue;
        }
        // "Start it earlier, at the kiln room", "bring the music in sooner, when the city starts":
        // the shot said after a comma is where the song starts.
        if (!out.empty() && atAShot(c) &&
            has(out.back(), {"start*", "begin*", "kick in", "kicks in", "come in", "comes in", "bring it in",
                             "bring the music in", "bring the song in"}, true) &&
            !has(out.back(), {"title", "text", "caption*", "zoom*"}, true)) {
            out.back() = Clause(out.back().text + QStringLiteral(" ") + piece);
            continue;
        }
        // "Add the bees again, at the end", "show the swarm once more, right after the meadow":
        // where a shot seen again goes, said after a comma, is that copy's place.
        if (!out.empty() && placeAlone(c) &&
            has(out.back(), {"add", "show", "put", "repeat", "bring", "play", "use", "have", "include", "insert",
                             "stick", "reuse", "replay", "see"}, true) &&
            has(out.back(), {"again", "once more", "one more time", "a second time", "another time", "bring back",
                             "brought back", "come back", "comes back"}, true) &&
            !has(out.back(), {"end", "ending", "start", "beginning", "front", "after", "before", "last", "first",
                              "title", "text", "caption*", "music", "song"}, true)) {
            out.back() = Clause(out.back().text + QStringLiteral(" ") + piece);
            continue;
        }
        // "A lower third on the map and the duck saying Summer": one title over both.
        if (!out.empty() && namesThenWords(c) && saysATitle(out.back())) {
            out.back() = Clause(out.back().text + QStringLiteral(" and ") + piece);
            continue;
        }
        // "Under the beach and two more clips", "over the city and the rest":
        // more of the clips something goes under or over.
        if (!out.empty() && moreClips(c) &&
            has(out.back(), {"under", "over", "behind", "beneath", "underneath", "during", "across", "below"}, true)) {
            out.back() = Clause(out.back().text + QStringLiteral(" and ") + piece);
            continue;
        }
        // "Take out the duck and the rest": the rest of what is taken out, read with it.
        if (!out.empty() && allTheRest(c) &&
            has(out.back(), {"remove", "delete", "take out", "take", "get rid of", "cut", "drop", "lose", "ditch",
                             "scrap", "trash", "erase", "kill", "bin"}, true)) {
            out.back() = Clause(out.back().text + QStringLiteral(" and ") + piece);
            continue;
        }
        // "Add the waltz under the robot and the certificate at the end": a clause ending on a
        // shot something goes under, then shots with no verb, where they are said at most, is
        // more of the shots it goes under; never shots to add.
        if (!out.empty() && namesThenPlace(c) && endsUnderAName(out.back())) {
            out.back() = Clause(out.back().text + QStringLiteral(" and ") + piece);
            continue;
        }
        // "Add something upbeat under the cheering and the girl at the top": after a song said
        // by what it is like and the places it goes under, a piece that only says a place is
        // one more of those places, never a shot to add.
        if (!out.empty() && placeSaidAlone(c) && laysASongUnder(out.back(), project)) {
            out.back() = Clause(out.back().text + QStringLiteral(" and ") + piece);
            continue;
        }
        // "Add music under the poster and the dark field": a shot no name read, said where a
        // song goes, is one of the shots it goes under, read with them (and asked back there).
        if (!out.empty() && describedThenPlace(c) && endsUnderAName(out.back()) &&
            (has(out.back(), {"music", "song", "songs", "tune", "track", "soundtrack"}, true) ||
             nameBeforePlace(out.back()))) {
            out.back() = Clause(out.back().text + QStringLiteral(" and ") + piece);
            continue;
        }
        // "The music under the table and the corridor is too loud": the song said under a shot,
        // with no verb of its own, then another shot and how it is, is the song under both.
        if (!out.empty() && endsUnderAName(out.back()) && !hasOwnVerb(out.back()) &&
            has(out.back(), {"music", "song", "songs", "tune", "track", "soundtrack"}, true) && saysHowItIs(c)) {
            std::size_t first = 0;
            while (first < c.w.size() && oneOf(c.w[first], {"the", "a", "an", "my", "this", "that"})) ++first;
            if (first < c.w.size() && token(c.w[first]) && token(c.w[first])->kind != Token::Kind::text) {
                out.back() = Clause(out.back().text + QStringLiteral(" and ") + piece);
                continue;
            }
        }
        // "Make the beach and the city twice as fast": a verb and names alone,
        // then names with what is asked of them, is one ask of all of them.
        if (!out.empty()) {
            const Clause& last = out.back();
            // Or a clause ending on a name: "a montage of the city and the traffic in black and white".
            const auto named = [](const std::string& w) { return token(w) && token(w)->kind != Token::Kind::text; };
            std::size_t lead = last.w.size() >= 2 ? last.w.size() - 2 : 0;
            while (lead > 0 && oneOf(last.w[lead], {"the", "a", "an", "my", "this", "that"})) --lead;
            const bool endsOnName = last.w.size() >= 3 && named(last.w.back()) && !named(last.w.front()) &&
                                    oneOf(last.w[lead], {"of", "from", "using", "featuring"});
            const bool verbAndNames = !last.w.empty() && !token(last.w[0]) &&
                                      (endsOnName || onlyNames(last, 1) ||
                                       (last.w.size() > 2 && !token(last.w[1]) && onlyNames(last, 2)));
            std::size_t first = 0;
            while (first < c.w.size() && oneOf(c.w[first], {"the", "a", "an", "my", "this", "that"})) ++first;
            const bool namesFirst = first < c.w.size() && token(c.w[first]) && token(c.w[first])->kind != Token::Kind::text;
            // "Take out the podium, the ridge should be shorter": a clause saying how a thing is
            // or ought to be is of its own.
            if (verbAndNames && namesFirst && !onlyNames(c) && !saysHowItIs(c)) {
                out.back() = Clause(last.text + QStringLiteral(" and ") + piece);
                continue;
            }
        }
        // "Give the sky a warmer look and the tent a cooler look", "turn the beach black and white
        // and the city sepia", "add a warm look to the sky and a cool one to the tent": a look for
        // another shot said with the verb left out goes on with the verb of the look before.
        if (!out.empty())
            if (const std::string verb = verbOfLookLeftOut(c, out.back()); !verb.empty()) {
                out.emplace_back(QString::fromStdString(verb) + u' ' + piece);
                continue;
            }
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace

// ---- pass 3: each clause ----------------------------------------------------------------------

// A piece named back that only says again what an ask of the same request does ("speed the
// thunder" beside the thunder-applause shot sped up, the name said in two halves): its verb is of
// that ask's kind and every other word of it names that ask's shot. Anything more in it is kept.
bool saysAgainWhatWasDone(const std::string& piece, const Asks& out, const Project& project) {
    static const std::map<Ask::What, std::vector<std::string_view>> verbs{
        {Ask::What::speed, {"speed", "faster", "quicker", "quicken", "accelerate", "slow", "slower"}},
        {Ask::What::exposure, {"brighten", "brighter", "lighten", "lighter", "darken", "darker"}},
        {Ask::What::warmth, {"warm", "warmer", "cool", "cooler"}},
        {Ask::What::saturation, {"saturate", "desaturate"}},
        {Ask::What::gain, {"louder", "quieter", "mute", "turn", "boost"}},
        {Ask::What::remove, {"remove", "delete", "drop", "cut"}},
        {Ask::What::reverse, {"reverse"}},
        {Ask::What::zoom, {"zoom"}},
    };
    std::vector<std::string> words;
    for (const Word& w : plainWords(QString::fromStdString(piece).toLower())) words.push_back(w.text.toStdString());
    if (words.empty()) return false;
    for (const Ask& a : out.asks) {
        const auto kind = verbs.find(a.what);
        if (kind == verbs.end()) continue;
        std::set<std::string> named;
        std::vector<Uuid> items = a.target.files;
        for (const Uuid& id : a.target.clips)
            if (const auto k = project.clip(id); k && k->assetID) items.push_back(*k->assetID);
        for (const Uuid& id : items)
            if (const auto m = project.asset(id))
                for (const Word& w : plainWords(request_text::baseName(QString::fromStdString(m->name)).toLower()))
                    named.insert(w.text.toStdString());
        if (named.empty()) continue;
        bool verb = false, name = false, other = false;
        for (const std::string& w : words) {
            if (std::find(kind->second.begin(), kind->second.end(), w) != kind->second.end()) verb = true;
            else if (named.contains(w)) name = true;
            else if (!oneOf(w, {"the", "a", "an", "and", "up", "down", "it", "please", "clip", "shot", "video", "of",
                                "this", "that", "one", "bit", "sound"}))
                other = true;
        }
        if (verb && name && !other) return true;
    }
    return false;
}

namespace {

// "Without cutting anyone off", "but keep what he says", "don't cut the talking", "keep every
// word", "so nobody gets cut off mid sentence", "let him finish", "so it ends at a pause": what is
// said is to stay whole while the edit is cut. Those words are taken out of the text; whether any
// were is returned. `sparedOnly`: only the words that say what not to do, or that someone is to
// finish, which ask for nothing whatever else the request says; words to keep what is said, or
// where a cut is to end, can be an ask of their own when nothing is cut.
bool takeTalkKept(QString& text, bool sparedOnly) {
    static const QString no = QStringLiteral("(?:without|w/o|don['\u2019]?t|do\\s+not|never|not|no|avoid)");
    static const QString cut = QStringLiteral(
        "(?:cut(?:ting)?|chop(?:ping)?|clip(?:ping)?|los(?:e|ing)|drop(?:ping)?|trim(?:ming)?|interrupt(?:ing)?|"
        "lop(?:ping)?|snip(?:ping)?|stop(?:ping)?|break(?:ing)?\\s+up)");
    // Who talks: a word for a person, or a name of the library ("grandad", "the director").
    static const QString named = QStringLiteral("(?:the\\s+)?qfk[mf][a-z]+(?:['\u2019]?s)?");
    static const QString someone = QStringLiteral(
        "(?:any\\s*one|any\\s*body|some\\s*one|some\\s*body|every\\s*one|every\\s*body|people|him|her|them|he|she|they|"
        "(?:(?:the|any|a|each|every|our|my)\\s+)?(?:talkers?|interviewees?|presenters?|guests?|speakers?|host|"
        "narrator|guy|man|woman|lady|girl|boy|kid|person)|") + named + QStringLiteral(")");
    static const QString unnamed = QStringLiteral(
        "(?:any\\s*one|any\\s*body|some\\s*one|some\\s*body|every\\s*one|every\\s*body|people|him|her|them|"
        "(?:(?:the|any|a|each|every|our|my)\\s+)?(?:talkers?|interviewees?|presenters?|guests?|speakers?|host|"
        "narrator|guy|man|woman|lady|girl|boy|kid|person))");
    // A shot named after "don't cut" is kept from the cut ("don't trim grandad"); only cut off,
    // cut short or cut mid-sentence, or its words, is it the talking kept whole.
    static const QString namedTalker = named + QStringLiteral(
        "(?:(?=\\s+(?:off|short|mid|in\\s+the\\s+middle))|\\s+(?:words|sentences?|lines|talking|speech))");
    static const QString said = QStringLiteral(
        "(?:(?:any\\s+of\\s+|all\\s+of\\s+|all\\s+)?(?:the\\s+|their\\s+|his\\s+|her\\s+)?"
        "(?:talking|talk|speech|speeches|speaking|dialogue|dialog|voices?|words|lines|sentences?|interviews?|"
        "conversations?)|what\\s+(?:\\S+\\s+){0,2}?(?:says?|said|saying|talks?\\s+about)|"
        "what['\u2019]?s\\s+said|what\\s+is\\s+said|(?:every|each|any|a)\\s+(?:word|sentence|line)|"
        "(?:every\\s*thing|anything|all)\\s+(?:\\S+\\s+){0,2}?(?:says?|said|saying)|"
        "(?:any\\s*one|any\\s*body|every\\s*one|every\\s*body)['\u2019]?s\\s+(?:words|sentences?|lines))");
    static const QString midway = QStringLiteral(
        "(?:\\s+(?:off|short|out|into))?(?:\\s+(?:mid|in\\s+the\\s+middle\\s+of)[\\s-]*"
        "(?:a\\s+|their\\s+|his\\s+|her\\s+)?(?:sentences?|words?|sentance|speech))?");
    // What someone is to finish: "finish talking", "finish his sentence", "finish what he's saying".
    static const QString finished = QStringLiteral(
        "(?:finish(?:es|ed)?|complete[sd]?)(?:\\s+(?:talking|speaking|(?:(?:his|her|their|the|each|every|a)\\s+)?"
        "(?:sentences?|words?|thoughts?|points?|lines?)|what\\s+(?:\\S+\\s+){0,2}?(?:says?|said|saying)))?");
    static const QString ahead = QStringLiteral("(?=\\s*(?:$|[,.;!?]|\\band\\b|\\bbut\\b|\\bplease\\b|\\bpls\\b|\\bthough\\b))");
    static const QRegularExpression spared(
        QStringLiteral("(?:,\\s*)?(?:\\b(?:but|and|while|though)\\s+)?(?:\\b(?:please|pls)\\s+)?(?:") +
            // "Without cutting anyone off", "don't cut the talking", "don't chop anyone mid sentence".
            QStringLiteral("\\b") + no + QStringLiteral("\\s+(?:be\\s+)?") + cut +
            QStringLiteral("(?:\\s+(?:off|into|out|short))?\\s+(?:") + namedTalker + QStringLiteral("|") + unnamed +
            QStringLiteral("|") + said + QStringLiteral("|(?=mid|in\\s+the\\s+middle))") + midway +
            // "So nobody gets cut off", "make sure no one is cut off mid sentence", "so nothing he says is cut".
            QStringLiteral("|\\b(?:(?:make\\s+sure|ensure|so)\\s+(?:that\\s+)?)?(?:no\\s*one|nobody|no\\s+speakers?|"
                           "no\\s+words?|no\\s+sentences?|none\\s+of\\s+the\\s+(?:talking|speech|words)|"
                           "nothing\\s+(?:\\S+\\s+){0,2}?(?:says?|said))\\s+"
                           "(?:is|gets|get|are|will\\s+be|ends?\\s+up|should\\s+be|should\\s+get)\\s+") +
            cut + QStringLiteral("(?:\\s+(?:off|short|out))?") + midway +
            // "Let him finish", "make sure she gets to finish her sentence", "so grandad can finish".
            QStringLiteral("|\\blet(?:ting)?\\s+") + someone + QStringLiteral("\\s+") + finished +
            QStringLiteral("|\\b(?:make\\s+sure|ensure|so(?:\\s+that)?)\\s+") + someone +
            QStringLiteral("\\s+(?:(?:gets?|got)\\s+to\\s+|can\\s+|could\\s+|is\\s+able\\s+to\\s+|will\\s+|still\\s+)?") +
            finished +
            // "But never mid word", "not in the middle of a sentence".
            QStringLiteral("|\\b(?:not|never|no\\s+cuts?)\\s+(?:mid|in\\s+the\\s+middle\\s+of)[\\s-]*"
                           "(?:a\\s+|their\\s+|his\\s+|her\\s+)?(?:sentences?|words?|sentance|speech)") +
            QStringLiteral(")(?![\\w'\u2019])"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kept(
        QStringLiteral("(?:,\\s*)?(?:\\b(?:but|and|while|though)\\s+)?(?:\\b(?:please|pls)\\s+)?(?:") +
            // "Keep what he says", "keep all the speech", "keeping every word", "leave the talking alone".
            QStringLiteral("\\b(?:keep(?:ing)?|leav(?:e|ing)|preserv(?:e|ing)|sav(?:e|ing)|hold(?:ing)?\\s+on\\s+to)"
                           "\\s+(?:in\\s+)?(?:everything\\s+|all\\s+(?:of\\s+)?)?") +
            said +
            QStringLiteral("(?:\\s+(?:whole|intact|in\\s+full|complete|untouched|alone|as\\s+(?:it\\s+is|they\\s+are|is)|"
                           "in(?=\\s*(?:$|[,.;!]|\\band\\b|\\bbut\\b|\\bplease\\b))))?") +
            // "So it ends at a pause", "cut only between sentences", "ending on a breath".
            QStringLiteral("|\\b(?:so\\s+(?:that\\s+)?(?:it|they|the\\s+cuts?|each\\s+cut|every\\s+cut|he|she)\\s+)?"
                           "(?:ends?|ending|stops?|finish(?:es)?|cuts?|cutting|trim(?:med|ming)?)\\s+"
                           "(?:(?:only|always)\\s+)?(?:on|at|in|during|with|into)\\s+(?:a|the|an)\\s+"
                           "(?:natural\\s+|good\\s+|clean\\s+|proper\\s+)?(?:pause|silence|breath|end\\s+of\\s+(?:a|the)\\s+sentence)s?"
                           "|\\b(?:(?:cut(?:ting)?|end(?:ing)?|trim(?:ming)?)\\s+)?(?:only\\s+)?between\\s+(?:the\\s+)?"
                           "(?:sentences|words|lines)") +
            QStringLiteral(")") + ahead,
        QRegularExpression::CaseInsensitiveOption);
    const qsizetype was = text.size();
    text.replace(spared, QString());
    if (!sparedOnly) text.replace(kept, QString());
    return text.size() != was;
}

// A length ask that makes the edit or a shot shorter.
bool shortens(const Ask& a) {
    if (a.what != Ask::What::length) return false;
    switch (a.amount.kind) {
        case AskAmount::Kind::relative: return a.amount.value < 0;
        case AskAmount::Kind::factor: return a.amount.value < 1;
        case AskAmount::Kind::absolute: return true;
        case AskAmount::Kind::none: return false;
    }
    return false;
}

Asks readOnce(const std::string& typedText, const Context& context, bool talkWords, bool requoted = false);

}  // namespace

Asks read(const std::string& typedText, const Context& context) {
    return readOnce(typedText, context, false);
}

namespace {

// `talkWords`: words saying the talking is to stay whole are read as they stand, which they
// are when nothing of the request cuts anything.
Asks readOnce(const std::string& typedText, const Context& context, bool talkWords, bool requoted) {
    Reading r{context};
    r.requoted = requoted;
    const QString asTyped = QString::fromStdString(typedText);
    QString typed = asTyped;
    std::vector<Ask> cutsBySaying;
    takeCutsBySaying(typed, r, cutsBySaying);
    std::vector<Span> spans;
    findMentions(typed, spans, r);
    findQuotes(typed, spans, r);
    findTitleWords(typed, spans, r);
    findNames(typed, spans, r);
    findFiltered(typed, spans, r);
    findDescribed(typed, spans, r);
    // Names and a title's own words are tokens by now, so mending a mistyped
    // word never touches them.
    QString text = mendedWords(tokenised(typed, std::move(spans), r));
    // Words that only say what not to do to the talking, or that someone is to finish, ask for
    // nothing of their own: read again, they are still taken out.
    const bool talkKept = takeTalkKept(text, talkWords) && !talkWords;
    // "To the very beginning", "the very last shot": "very" only leans on the place.
    static const QRegularExpression very(
        QStringLiteral("\\bvery\\s+(?=(?:beginning|start|end|first|last|front|back|top|bottom|middle|next|final|"
                       "opening|ending|edge)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(very, QString());
    // "Right after the catch photo", "just before the end": the word only leans on the place.
    static const QRegularExpression rightAt(
        QStringLiteral("\\b(?:right|just|straight|immediately|directly)\\s+(?=(?:after|before|behind|following)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(rightAt, QString());
    // "Chuck the beach at the end", "pop the second clip first", "stick @city before the talk":
    // an everyday verb that takes a thing and says where it goes is a verb of putting.
    static const QRegularExpression putting(
        QStringLiteral("(^|[,.;!?]\\s*|\\b(?:and|then|please|pls|just|can you|could you|would you|you)\\s+)"
                       "(chuck|pop|plonk|bung|shove|slot|stick)\\s+"
                       "(?=[^,.;!?]*?(?:\\b(?:at the (?:very )?(?:end|start|beginning|front|back)|first|last|before|"
                       "after|in front of|to the (?:end|start|beginning|front|back))\\b|\\bbetween\\s+\\w))"),
        QRegularExpression::CaseInsensitiveOption);
    // The verbs as typed, in order: what is named back says them, not the verb they are read as.
    std::vector<QString> putAs;
    for (auto it = putting.globalMatch(text); it.hasNext();) putAs.push_back(it.next().captured(2).toLower());
    text.replace(putting, QStringLiteral("\\1put "));
    // "Would you mind removing the photo", "how about slowing the beach down", "can you try
    // cutting the city": a verb asked for after words that take its -ing form is that verb.
    static const QRegularExpression askedAsDoing(
        QStringLiteral("\\b(?:(?:would|do)\\s+you\\s+mind|how\\s+about|what\\s+about|try)\\s+"
                       "((?:(?:just|maybe|perhaps|quickly)\\s+)*)([a-z]+?)ing\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto m = askedAsDoing.match(text); m.hasMatch(); m = askedAsDoing.match(text, m.capturedStart() + 1)) {
        const QString stem = m.captured(2).toLower();
        // "Removing" is remove, "adding" add, "cutting" cut.
        QStringList verbs{stem, stem + u'e'};
        if (stem.size() >= 3 && stem.back() == stem.at(stem.size() - 2)) verbs << stem.chopped(1);
        auto verb = std::find_if(verbs.begin(), verbs.end(), [](const QString& v) { return verbWord(v.toStdString()); });
        // "Reversing", "freezing", "looping": a word of the language, the -e form first.
        if (verb == verbs.end()) {
            std::swap(verbs[0], verbs[1]);
            verb = std::find_if(verbs.begin(), verbs.end(), [](const QString& v) { return knownWord(v.toStdString()); });
        }
        if (verb == verbs.end()) continue;
        text.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + *verb);
    }

    r.out.judgement = LocalBrain::asksJudgement(typedText);
    std::vector<Clause> clauses = clausesSaid(text, context.project);
    for (const Clause& c : clauses) {
        r.pictureSaid = r.pictureSaid || pictureWords(c);
        r.songInstead = r.songInstead || laysASongInstead(c, r);
        // What the change is for, said after "so" ("…so the talking is all the same volume"),
        // is no ask of its own: the clause's words stop before it, its text holds it.
        static const QRegularExpression forTalking(
            QStringLiteral("\\bso(?:\\s+that)?\\b.*\\b(?:talking|voices?|speech|dialogue|dialog|speakers?)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        r.forTheTalking = r.forTheTalking || forTalking.match(c.text).hasMatch();
    }
    // One thing taken out of a shot and another of it kept: the request is named back whole, as
    // typed, and nothing changes.
    if (partsOneShot(clauses, r)) {
        QString said = typed.simplified();
        while (!said.isEmpty() && QStringLiteral(".!?,;").contains(said.back())) said.chop(1);
        r.out.unread.push_back(said.toStdString());
        for (Clause& c : clauses) c.use(0, c.w.size());
    } else
        for (std::size_t i = 0; i < clauses.size(); ++i) readClause(clauses[i], r);
    finish(r);
    r.out.asks.insert(r.out.asks.end(), cutsBySaying.begin(), cutsBySaying.end());
    // Shots told apart by what is not known of them: the question stands alone.
    if (r.shotsUntold) r.out.asks.clear();
    for (const auto& [words, question] : r.untold)
        std::erase_if(r.out.unread, [&](const std::string& u) { return u != question && u.find(words) != std::string::npos; });
    std::erase_if(r.out.unread, [&](const std::string& u) { return saysAgainWhatWasDone(u, r.out, context.project); });
    // "Stick happy retirement on the last shot", "put good luck sam at the end": words in small
    // letters put on a place, which nothing read, of two words or more and none a word of a
    // file's name or of what the library's shots show, are words to show there: the request is
    // read again with them as a title's words. One word alone could be a shot's name
    // ("put fireworks at the end"), and is asked back below.
    if (!r.requoted) {
        QString again = typed;
        bool any = false;
        for (const auto& [phrase, words] : r.maybeShown) {
            const bool unreadHere = std::any_of(r.out.unread.begin(), r.out.unread.end(), [&](const std::string& u) {
                return QString::fromStdString(u).toLower().startsWith(QString::fromStdString(phrase));
            });
            if (!unreadHere) continue;
            const QString shown = QString::fromStdString(words);
            const std::vector<Word> plain = plainWords(shown.toLower());
            if (plain.size() < 2) continue;
            const bool named = std::any_of(plain.begin(), plain.end(), [&](const Word& w) {
                if (w.text.size() < 3) return false;
                for (const MediaAsset& a : context.project.assets) {
                    const QStringList own = nameWordsJoined(request_text::baseName(QString::fromStdString(a.name)).toLower());
                    if (own.contains(w.text) || own.contains(stemOf(w.text))) return true;
                }
                return context.library && !context.library->showing({w.text.toStdString()}).empty();
            });
            if (named) continue;
            const qsizetype at = again.indexOf(shown, 0, Qt::CaseInsensitive);
            if (at < 0) continue;
            again.replace(at, shown.size(), u'"' + again.mid(at, shown.size()) + u'"');
            any = true;
        }
        if (any) {
            Asks read = readOnce(again.toStdString(), context, talkWords, true);
            if (read.first(Ask::What::title)) return read;
        }
    }
    // "Put congratulations over the podium": words in small letters put over a place, which
    // nothing read, may be words to show; which is asked back, with the way to say so.
    for (std::string& u : r.out.unread)
        for (const auto& [phrase, words] : r.maybeShown)
            if (QString::fromStdString(u).toLower().startsWith(QString::fromStdString(phrase))) {
                QString asked = QString::fromStdString(u);
                const QString typedWords = QString::fromStdString(words);
                const qsizetype at = asked.indexOf(typedWords, 0, Qt::CaseInsensitive);
                if (at >= 0) asked.replace(at, typedWords.size(), QStringLiteral("\u201c") + typedWords + QStringLiteral("\u201d"));
                u = "Should \u201c" + words + "\u201d be shown as words on the picture, as in: " + asked.toStdString() +
                    " (with the words in quotes)?";
                break;
            }
    static const QRegularExpression put(QStringLiteral("\\bput\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!putAs.empty() && !asTyped.contains(put)) {
        std::size_t next = 0;
        for (std::string& u : r.out.unread) {
            QString piece = QString::fromStdString(u);
            for (auto m = put.match(piece); m.hasMatch() && next < putAs.size();
                 m = put.match(piece, m.capturedStart() + putAs[next - 1].size()))
                piece.replace(m.capturedStart(), m.capturedLength(), putAs[next++]);
            u = piece.toStdString();
        }
    }
    r.out.question = asTyped.contains(u'?') && r.out.asks.empty();
    if (r.out.asks.empty() && r.out.unread.empty() && !r.out.question) {
        std::vector<Clause> again = clausesOf(text, context.project);
        bool kept = false;
        r.out.said = !again.empty() && std::all_of(again.begin(), again.end(), [&kept](const Clause& c) {
            kept = !c.w.empty() && feelsKept(c, kept);
            return c.w.empty() || kept || onlySays(c);
        });
    }
    if (talkKept) {
        // What is said stays whole in every cut the request asks; asking no cut, the words
        // are read as they stand.
        if (std::none_of(r.out.asks.begin(), r.out.asks.end(), shortens)) return readOnce(typedText, context, true);
        for (Ask& a : r.out.asks)
            if (shortens(a)) a.keepTalk = true;
    }
    return r.out;
}

}  // namespace

namespace {

std::string amountText(const AskAmount& a) {
    char buffer[64];
    switch (a.kind) {
        case AskAmount::Kind::none: return a.slight ? " a bit" : "";
        case AskAmount::Kind::absolute: std::snprintf(buffer, sizeof buffer, " =%g", a.value); break;
        case AskAmount::Kind::relative: std::snprintf(buffer, sizeof buffer, " %+g", a.value); break;
        case AskAmount::Kind::factor: std::snprintf(buffer, sizeof buffer, " x%g", a.value); break;
    }
    return buffer + std::string(a.slight ? " a bit" : "");
}

std::string whatText(Ask::What w) {
    switch (w) {
        case Ask::What::look: return "look";
        case Ask::What::exposure: return "exposure";
        case Ask::What::saturation: return "saturation";
        case Ask::What::contrast: return "contrast";
        case Ask::What::warmth: return "warmth";
        case Ask::What::freeze: return "freeze";
        case Ask::What::reverse: return "reverse";
        case Ask::What::fade: return "fade";
        case Ask::What::transition: return "transition";
        case Ask::What::speed: return "speed";
        case Ask::What::length: return "length";
        case Ask::What::pace: return "pace";
        case Ask::What::music: return "music";
        case Ask::What::frame: return "frame";
        case Ask::What::title: return "title";
        case Ask::What::captions: return "captions";
        case Ask::What::pauses: return "pauses";
        case Ask::What::speechEdge: return "speech edge";
        case Ask::What::saying: return "saying";
        case Ask::What::zoom: return "zoom";
        case Ask::What::ramp: return "ramp";
        case Ask::What::order: return "order";
        case Ask::What::add: return "add";
        case Ask::What::gap: return "gap";
        case Ask::What::shown: return "shown";
        case Ask::What::remove: return "remove";
        case Ask::What::keep: return "keep";
        case Ask::What::levels: return "levels";
        case Ask::What::gain: return "gain";
        case Ask::What::soundEffects: return "sound effects";
        case Ask::What::split: return "split";
        case Ask::What::endHere: return "end here";
        case Ask::What::startHere: return "start here";
        case Ask::What::improve: return "improve";
        case Ask::What::newCut: return "new cut";
    }
    return "?";
}

std::string nameOf(const Uuid& id, const Project& p) {
    if (const auto a = p.asset(id)) return a->name;
    if (const auto c = p.clip(id)) return p.name(*c);
    return "?";
}

}  // namespace

std::string describe(const Asks& asks, const Project& project) {
    std::string out;
    for (const Ask& a : asks.asks) {
        if (!out.empty()) out += "; ";
        out += whatText(a.what);
        if (a.music) {
            static const char* const ops[] = {"add", "remove", "level", "swap", "fade", "head", "close"};
            out += std::string(" ") + ops[static_cast<int>(a.music->op)];
            if (a.music->song) out += " " + nameOf(*a.music->song, project);
            if (a.music->quiet) out += " quiet";
            if (a.music->keepLength) out += " whole";
            if (a.music->op != MusicAsk::Op::fade && a.music->fadeIn) out += " fading in";
            if (a.music->op == MusicAsk::Op::fade)
                out += a.music->fadeIn && a.music->fadeOut ? " in and out" : a.music->fadeIn ? " in" : " out";
        }
        if (a.remove) out += " off";
        if (a.black) out += " through black";
        if (a.lettering == Ask::Lettering::caption) out += " caption";
        if (a.lettering == Ask::Lettering::lowerThird) out += " lower third";
        if (a.lettering == Ask::Lettering::top) out += " top";
        if (a.card) out += " card";
        for (const auto* retitle : {&a.retitle, &a.styled}) {
            if (!*retitle) continue;
            const Ask::Retitle& t = **retitle;
            char buffer[48];
            out += retitle == &a.retitle ? " change" : " styled";
            if (!t.which.empty()) out += " (" + t.which + ")";
            if (t.words) out += " words " + *t.words;
            if (!t.colour.empty()) out += " colour " + t.colour;
            if (t.size > 0) {
                std::snprintf(buffer, sizeof buffer, " size x%g", t.size);
                out += buffer;
            }
            if (t.height) {
                std::snprintf(buffer, sizeof buffer, " height %g", *t.height);
                out += buffer;
            }
            if (t.raise != 0) {
                std::snprintf(buffer, sizeof buffer, " raise %+g", t.raise);
                out += buffer;
            }
            if (t.length.given()) out += " length" + amountText(t.length);
            if (t.when) out += " " + t.when->phrase;
        }
        if (!a.value.empty()) {
            std::string value = a.value;
            for (std::size_t at = value.find('\n'); at != std::string::npos; at = value.find('\n', at + 3))
                value.replace(at, 1, " / ");
            out += " " + value;
        }
        if (a.tempo == Ask::Tempo::slow) out += " slowly";
        if (a.tempo == Ask::Tempo::quick) out += " quickly";
        out += amountText(a.amount);
        if (a.keepTalk) out += " keeping the talk";
        if (a.lasting > 0) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, " for %gs", a.lasting);
            out += buffer;
        }
        if (a.count) out += " count " + std::to_string(a.count);
        if (a.place) out += " " + a.place->phrase;
        const AskTarget& t = a.target;
        switch (t.kind) {
            case AskTarget::Kind::edit: break;
            case AskTarget::Kind::files:
            case AskTarget::Kind::clips: {
                out += t.except ? " except" : t.added ? " on the new" : " on";
                std::vector<Uuid> ids = t.files;
                ids.insert(ids.end(), t.clips.begin(), t.clips.end());
                for (const Uuid& id : ids) out += " " + nameOf(id, project);
                break;
            }
            case AskTarget::Kind::selection: out += " on the selection"; break;
            case AskTarget::Kind::range: out += " on the range"; break;
            case AskTarget::Kind::playhead: out += " at the playhead"; break;
            case AskTarget::Kind::music:
                out += " on the music";
                if (t.span) {
                    char buffer[64];
                    std::snprintf(buffer, sizeof buffer, " from %g to %g", t.span->first, t.span->second);
                    out += buffer;
                }
                break;
            case AskTarget::Kind::titles: out += " on the titles"; break;
            case AskTarget::Kind::captions: out += " on the captions"; break;
        }
    }
    if (!asks.readAs.empty()) {
        out += " | read:";
        for (const std::string& u : asks.readAs) out += " " + u + ";";
        out.pop_back();
    }
    if (!asks.unread.empty()) {
        out += " | unread:";
        for (const std::string& u : asks.unread) out += " " + u + ";";
        out.pop_back();
    }
    return out;
}

}  // namespace qf::AskReader
