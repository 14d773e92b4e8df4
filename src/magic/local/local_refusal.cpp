#include "magic/local/local_refusal.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <set>

namespace qf::LocalMagic {

namespace {

const char* const kCanDo =
    "It can change the length, the pace, the look, the music, the frame shape (vertical, square), and which files "
    "to use or take out, by name. For anything that needs understanding what's in your shots, use Claude or ChatGPT.";

// Verbs an ask starts with; such an ask reads on after "Local can't".
const std::set<QString>& verbs() {
    static const std::set<QString> list{
        "add",     "put",      "insert",    "include",  "remove",   "delete",    "erase",     "get",
        "take",    "cut",      "blur",      "stabilize", "stabilise", "steady",  "crop",      "rotate",
        "flip",    "mirror",   "sharpen",   "denoise",  "replace",  "swap",      "make",      "give",
        "turn",    "change",   "apply",     "use",      "animate",  "translate", "dub",       "overlay",
        "zoom",    "pan",      "freeze",    "reverse",  "loop",     "speed",     "slow",      "brighten",
        "darken",  "fix",      "clean",     "export",   "render",   "save",      "send",      "share",
        "publish", "upload",   "tell",      "show",     "move",     "split",     "merge",     "fade",
        "mute",    "boost",    "lower",     "raise",    "increase", "decrease",  "reduce",    "enhance",
        "adjust",  "set",      "do",        "create",   "generate", "write",     "find",      "sync",
        "align",   "center",   "centre",    "track",    "drop",     "place",     "edit",      "trim",
        "shorten", "lengthen", "extend",    "tilt",     "straighten", "correct", "balance",   "grade",
        "color",   "colour",   "highlight", "label",    "tag",      "caption",   "narrate",   "record",
        "play",    "pause",    "stop",      "start",    "end",      "open",      "close",     "import",
        "convert", "resize",   "scale",     "shake",    "spin",     "bounce",    "paint",     "draw",
        "sing",    "compose",  "mix",       "remix",    "duplicate", "repeat",   "reorder",   "sort",
        "keep",    "let",      "bring",     "have",     "upscale",  "retouch",   "smooth",    "soften"};
    return list;
}

// Function words of other languages that English requests don't use.
const std::set<QString>& foreignWords() {
    static const std::set<QString> list{
        // Spanish, Portuguese
        "el", "los", "las", "del", "que", "y", "con", "sin", "por", "favor", "una", "hazlo", "haz", "hacer", "muy",
        "para", "pon", "ponle", "quita", "agrega", "añade", "mas", "más", "música", "musica", "video", "vídeo",
        "rápido", "rapido", "lento", "cálido", "calido", "frío", "frio", "corto", "largo", "segundos", "minuto",
        "com", "sem", "mais", "faça", "deixe", "coloca", "adicione", "não", "nao", "um", "uma", "esto", "este",
        "esta", "mi", "mis", "lo", "al", "es", "son",
        // French
        "le", "la", "les", "et", "avec", "sans", "fais", "faire", "rends", "rendre", "mets", "musique", "des", "du",
        "une", "est", "plus", "vidéo", "rapide", "lente", "chaud", "froid", "secondes", "ajoute", "enlève", "moi",
        "ce", "cette", "mon", "ma", "mes", "s'il", "te", "plaît", "plait",
        // German, Dutch
        "und", "mit", "ohne", "bitte", "mach", "machen", "das", "die", "der", "den", "ein", "eine", "ist", "es",
        "schneller", "langsamer", "wärmer", "kälter", "musik", "sekunden", "füge", "hinzu", "mein", "meine",
        "het", "een", "maak", "met", "zonder", "graag", "muziek", "sneller", "langzamer", "warmer", "seconden",
        // Italian
        "il", "con", "senza", "più", "fai", "rendi", "metti", "aggiungi", "musica", "caldo", "freddo", "veloce",
        "secondi", "di", "per"};
    return list;
}

// English words a request to edit a video is likely to hold.
const std::set<QString>& englishWords() {
    static const std::set<QString> list{
        "the",   "a",     "an",    "it",    "to",     "and",    "make",   "add",    "use",    "my",    "me",
        "please", "with", "of",    "in",    "on",     "for",    "this",   "that",   "more",   "less",  "some",
        "can",   "you",   "be",    "is",    "are",    "cut",    "clip",   "clips",  "music",  "song",  "want",
        "i",     "put",   "give",  "take",  "out",    "only",   "just",   "all",    "every",  "shot",  "shots",
        "look",  "like",  "feel",  "so",    "very",   "too",    "but",    "or",     "not",    "no",    "do",
        "don't", "remove", "change", "edit", "faster", "slower", "warmer", "cooler", "could", "would", "should",
        "video", "movie", "film",  "into",  "from",   "at",     "by",     "up",     "down",   "off",   "new",
        "long",  "short", "second", "seconds", "minute", "minutes", "turn", "get", "have", "let's", "need",
        "how",   "what",  "why",   "where", "when",   "which",  "there",  "here",   "them",   "they",  "we",
        "our",   "your",  "its",   "was",   "were",   "will",   "than",   "then",   "also",   "about", "bit",
        "little", "lot",  "much",  "many",  "one",    "two",    "three",  "thanks", "hey",    "hi",    "okay"};
    return list;
}

QStringList letterWords(const QString& lower) {
    QStringList out;
    QString current;
    for (const QChar c : lower) {
        if (c.isLetter() || (c == u'\'' && !current.isEmpty())) {
            current += c;
        } else if (!current.isEmpty()) {
            out << current;
            current.clear();
        }
    }
    if (!current.isEmpty()) out << current;
    return out;
}

// The request as it is named back: one line, without the blanks around it,
// shortened at a word near 80 characters.
QString quotedRequest(const std::string& request) {
    QString text = QString::fromStdString(request).simplified();
    constexpr qsizetype kLongest = 80;
    if (text.size() > kLongest) {
        const auto cut = text.lastIndexOf(u' ', kLongest);
        text = text.left(cut > 20 ? cut : kLongest) + QStringLiteral("\u2026");
    }
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

// Words that are as often a thing as a doing ("slow motion", "speed ramp"):
// a verb only with a word after it that a verb takes.
const std::set<QString>& eitherWay() {
    static const std::set<QString> list{"slow",  "speed", "zoom",  "fade",      "pan",    "loop",  "freeze",
                                        "track", "color", "colour", "grade",    "caption", "label", "tag",
                                        "record", "play", "pause", "stop",      "start",  "end",   "mix",
                                        "balance", "highlight", "show", "set",  "split",  "sort",  "cut",
                                        "loop",  "spin",  "bounce", "shake",    "drop",   "place", "trim",
                                        "repeat", "duplicate", "paint", "draw", "tilt",   "center", "centre"};
    return list;
}

bool verbFollows(const QString& next) {
    static const std::set<QString> list{"up",   "down", "in",    "out",  "it",   "the",  "this", "that",
                                        "my",   "a",    "an",    "all",  "every", "each", "some", "to",
                                        "everything", "them", "on", "off", "between", "from", "these", "those",
                                        "our",  "your", "its",   "away", "back", "over", "me", "us"};
    return list.contains(next);
}

// Words that point at what is meant; one of them after the first word shows
// the first word to be a verb ("fly a drone", "brighten it").
bool pointing(const QString& word) {
    static const std::set<QString> list{"a",    "an",   "the",  "it",    "this", "that", "these", "those",
                                        "my",   "your", "our",  "some",  "all",  "every", "each", "them",
                                        "me",   "us",   "everything", "everyone", "his", "her", "their"};
    return list.contains(word);
}

// Words a piece may start with that are never the verb of an ask: where or when ("before the
// mountain", "at the end"), why ("because…"), and how things are ("there's a pause", "it's a
// winter film"). Such a piece is quoted, never read on after "Local can't".
bool neverAVerb(const QString& word) {
    static const std::set<QString> list{
        "before", "after", "at", "in", "on", "under", "over", "with", "without", "between", "during", "from",
        "to", "into", "onto", "near", "by", "for", "of", "behind", "beside", "around", "about", "like", "as",
        "until", "till", "through", "when", "while", "where", "since", "because", "so", "if", "then", "than",
        "and", "but", "or", "once", "there", "there's", "theres", "here's", "it's", "its", "that's", "thats",
        "this", "that", "it", "is", "was", "are", "were", "he's", "she's", "they're", "we're", "i'm", "you're",
        "he", "she", "they", "we", "i", "you", "it'll", "which", "who", "what"};
    return list.contains(word);
}

bool startsWithVerb(const QString& piece) {
    const QStringList words = piece.toLower().split(u' ', Qt::SkipEmptyParts);
    const QString first = words.value(0);
    if (first.isEmpty() || neverAVerb(first)) return false;
    const bool listed = verbs().contains(first) && (!eitherWay().contains(first) || verbFollows(words.value(1)));
    return listed || (!pointing(first) && !first.front().isDigit() && pointing(words.value(1)));
}

QString oneAsk(QString piece) {
    piece = piece.simplified();
    const QStringList words = piece.toLower().split(u' ', Qt::SkipEmptyParts);
    const QString first = words.value(0);
    const bool verb = startsWithVerb(piece);
    // "Less music" reads on as "give you less music"; "more colourful" is
    // no thing to give.
    static const std::set<QString> things{"music", "song", "songs", "sound", "audio", "talking", "cuts",
                                          "shots", "clips", "transitions", "of"};
    if (!verb && (first == u"less" || first == u"fewer") && things.contains(words.value(1)))
        return QStringLiteral("give you ") + piece.left(1).toLower() + piece.mid(1);
    if (verb) {
        // Mid-sentence now: "Blur the faces" reads on as "blur the faces",
        // but "IMG_0042" keeps its letters.
        if (piece.size() < 2 || !piece[1].isUpper()) piece[0] = piece[0].toLower();
        return piece;
    }
    return QStringLiteral("do \u201C") + piece + QStringLiteral("\u201D");
}

}  // namespace

bool readsAsAsk(const std::string& piece) { return startsWithVerb(QString::fromStdString(piece).simplified()); }

bool asksForAChange(const std::string& request) {
    const QString lower = QString::fromStdString(request).toLower();
    // The verb after the polite opening: "could you (please) make", "can we have", "would
    // it be possible to add", "any chance you could", "would you mind cutting".
    static const QString soft = QStringLiteral("(?:(?:please|pls|plz|maybe|possibly|just|kindly|perhaps|also|"
                                               "quickly|somehow|actually)\\s+)*");
    static const QRegularExpression opening(
        QStringLiteral("\\b(?:(?:could|can|would|will|cud|cn|wud|cld|couldn't|can't|won't)\\s+(?:you|u|ya|we|i)|"
                       "(?:is|would)\\s+it\\s+(?:be\\s+)?(?:possible|ok|okay)\\s+to|"
                       "(?:any\\s+chance|is\\s+there\\s+(?:a|any)\\s+way)\\s+(?:(?:you|we)\\s+(?:could|can)|to|of)|"
                       "(?:would|do)\\s+you\\s+mind|(?:how\\s+about|what\\s+about)|mind\\s+if\\s+(?:we|i|you))\\s+") +
        soft + QStringLiteral("([a-z']+)"));
    // Verbs that ask for an answer, not for the video to change.
    static const QStringList answering{
        "tell",  "explain", "say",     "describe", "know",   "answer", "recommend", "suggest", "guess",
        "see",   "hear",    "understand", "think", "remember", "help", "summarize", "summarise", "list",
        "count", "identify", "recognise", "recognize", "read", "confirm", "check", "find", "search", "look",
        "watch", "give",    "write",   "translate", "be",    "do",     "please"};
    for (auto it = opening.globalMatch(lower); it.hasNext();) {
        const QString verb = it.next().captured(1);
        if (!answering.contains(verb)) return true;
    }
    return false;
}

bool readsAsEnglish(const std::string& request) {
    const QString lower = QString::fromStdString(request).toLower();
    int letters = 0, otherScript = 0;
    for (const QChar c : lower) {
        if (!c.isLetter()) continue;
        ++letters;
        if (c.script() != QChar::Script_Latin) ++otherScript;
    }
    if (letters == 0) return true;
    if (otherScript * 2 > letters) return false;
    int english = 0, foreign = 0;
    for (const QString& word : letterWords(lower)) {
        if (englishWords().contains(word)) {
            ++english;
            continue;
        }
        const bool accented = std::any_of(word.begin(), word.end(), [](QChar c) { return c.unicode() > 0x7f; });
        if (foreignWords().contains(word) || accented) ++foreign;
    }
    return !(foreign > english);
}

namespace {

// The pieces of what was not done: one to an ask. A list the reader made keeps each ask
// whole between unit separators, commas and all; a model's list is parted at its commas.
QStringList piecesOf(const std::string& cannotDo) {
    const QString all = QString::fromStdString(cannotDo);
    QStringList out;
    for (const QString& piece : all.split(all.contains(kPieceBreak) ? kPieceBreak : u',', Qt::SkipEmptyParts)) {
        if (piece.trimmed().isEmpty()) continue;
        // "Which one: @a, @b or @c?" parted at its commas is one question again.
        if (!out.isEmpty() && out.last().startsWith(QStringLiteral("Which one")) && !out.last().endsWith(u'?'))
            out.last() += QStringLiteral(", ") + piece.trimmed();
        else
            out << piece.trimmed();
    }
    return out;
}

// "Which one: @a or @b?": a question back, asked as it stands.
bool asksBack(const QString& piece) { return piece.endsWith(u'?'); }

QString questionsIn(const std::string& cannotDo) {
    QStringList out;
    for (const QString& piece : piecesOf(cannotDo))
        if (asksBack(piece)) out << piece;
    return out.join(u' ');
}

}  // namespace

QString undoneAsks(const std::string& cannotDo) {
    QStringList asks;
    for (const QString& piece : piecesOf(cannotDo))
        if (!asksBack(piece)) asks << oneAsk(piece);
    if (asks.size() <= 1) return asks.join(QString());
    const QString last = asks.takeLast();
    return asks.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

QString leftOutSentence(const std::string& cannotDo) {
    const QString asks = undoneAsks(cannotDo);
    const QString questions = questionsIn(cannotDo);
    QString out;
    if (!questions.isEmpty()) out += u' ' + questions + QStringLiteral(" That was left as it was.");
    if (!asks.isEmpty()) out += QStringLiteral(" Local can't ") + asks + QStringLiteral(".");
    return out;
}

QString refusalNote(const std::string& request, const std::string& cannotDo) {
    const QString canDo = QString::fromLatin1(kCanDo);
    if (!readsAsEnglish(request))
        return QStringLiteral("Local reads requests in English, so it left your video as it was. Try asking in "
                              "English, for example \u201Cmake it 30 seconds and warmer\u201D. ") +
               canDo;
    const QString asks = undoneAsks(cannotDo);
    const QString questions = questionsIn(cannotDo);
    // "Which one…?" asks for a name; any other question asks what is meant.
    if (!questions.isEmpty())
        return questions + (asks.isEmpty() ? QString() : QStringLiteral(" Local can't ") + asks + u'.') +
               (questions.startsWith(QStringLiteral("Which"))
                    ? QStringLiteral(" Local left your video as it was; name the one you mean and ask again.")
                    : QStringLiteral(" Local left your video as it was; say what you mean and ask again."));
    if (!asks.isEmpty()) return QStringLiteral("Local can't ") + asks + QStringLiteral(", so it left your video as it was. ") + canDo;
    return QStringLiteral("Local didn't find a change it can make in ") + quotedRequest(request) +
           QStringLiteral(", so it left your video as it was. ") + canDo;
}

QString saidNote(const std::string& request) {
    // "Keep it cool and calm", "leave it moody": how it is to stay, which it already does.
    static const QRegularExpression keeping(
        QStringLiteral("^(?:(?:please|just|can you|could you|i'd like to|let's|lets)\\s+)*"
                       "(?:keep|stay|leave|remain|let (?:it|things|everything) (?:stay|remain))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (QString::fromStdString(request).simplified().contains(keeping))
        return QStringLiteral("Local read no change asked in ") + quotedRequest(request) +
               QStringLiteral(": it says how your video is to stay, so Local left it as it was. To change how it "
                              "feels, say what to do, for example \u201Cmake it calmer\u201D or \u201Cmake it "
                              "warmer\u201D.");
    // "The music is romantic", "this song is jazz": said of the music, what it can do to the music.
    static const QRegularExpression music(QStringLiteral("\\b(?:music|song|songs|tune|soundtrack|track)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (QString::fromStdString(request).contains(music))
        return QStringLiteral("Local read no change asked in ") + quotedRequest(request) +
               QStringLiteral(": it says how the music is, not what to change, so Local left your video as it was. "
                              "Local can swap the song for another, by name or by how it should feel, turn it up "
                              "or down, fade it or take it out: say what to do, for example \u201Cswap the song "
                              "for a calmer one\u201D or \u201Cturn the music down\u201D.");
    return QStringLiteral("Local read no change asked in ") + quotedRequest(request) +
           QStringLiteral(": it says how your video is, not what to change, so Local left your video as it was. To "
                          "change something, say what to do, for example \u201Cmake the beach brighter\u201D or "
                          "\u201Cmake it 30 seconds\u201D.");
}

}  // namespace qf::LocalMagic
