#pragma once

// Small text helpers shared by the request readers: the request lower-cased
// the Unicode way, phrase tests that match whole words, and regular
// expressions that treat letters, digits and word edges as Unicode does.

#include <QRegularExpression>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::request_text {

inline std::string lowered(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

// A plain substring test, for marks that are no words ("?", "@").
inline bool containsText(const std::string& text, std::string_view phrase) {
    return text.find(phrase) != std::string::npos;
}

namespace detail {
// A letter of any script; UTF-8 continuation and lead bytes count as
// letters, so a word in another script is never cut in the middle.
inline bool letter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
}
inline bool letterAt(std::string_view text, std::size_t i) { return i < text.size() && letter(text[i]); }
}  // namespace detail

// Whether the phrase occurs as words: it starts where a word starts and ends
// where a word ends, a plural "s" or "es" allowed ("title" in "titles", not
// in "subtitles"; "lower" not in "slower" or "flowers"). Blanks around a
// phrase are word edges and are not needed at the text's ends.
inline bool contains(const std::string& text, std::string_view phrase) {
    while (!phrase.empty() && phrase.front() == ' ') phrase.remove_prefix(1);
    while (!phrase.empty() && phrase.back() == ' ') phrase.remove_suffix(1);
    if (phrase.empty()) return false;
    const bool startsLetter = detail::letter(phrase.front()), endsLetter = detail::letter(phrase.back());
    for (auto at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at + 1)) {
        if (startsLetter && at > 0 && detail::letter(text[at - 1])) continue;
        std::size_t end = at + phrase.size();
        if (endsLetter && detail::letterAt(text, end)) {
            if (text[end] == 's' && !detail::letterAt(text, end + 1)) return true;
            if (text[end] == 'e' && detail::letterAt(text, end + 1) && text[end + 1] == 's' &&
                !detail::letterAt(text, end + 2))
                return true;
            continue;
        }
        return true;
    }
    return false;
}

template <class List>
bool containsAny(const std::string& text, const List& phrases) {
    for (std::string_view p : phrases)
        if (contains(text, p)) return true;
    return false;
}

// Whether a word of the text starts with the stem ("warm" in "warmer",
// "energ" in "energetic", never "lower" in "slower").
inline bool startsWord(const std::string& text, std::string_view stem) {
    while (!stem.empty() && stem.front() == ' ') stem.remove_prefix(1);
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    if (stem.empty()) return false;
    const bool startsLetter = detail::letter(stem.front());
    for (auto at = text.find(stem); at != std::string::npos; at = text.find(stem, at + 1))
        if (!startsLetter || at == 0 || !detail::letter(text[at - 1])) return true;
    return false;
}

template <class List>
bool startsAnyWord(const std::string& text, const List& stems) {
    for (std::string_view s : stems)
        if (startsWord(text, s)) return true;
    return false;
}

inline QRegularExpression pattern(const QString& source) {
    return QRegularExpression(source, QRegularExpression::UseUnicodePropertiesOption);
}

// The first match of the pattern anywhere in the text, none without a match.
inline std::optional<QRegularExpressionMatch> firstMatch(const QRegularExpression& re, const QString& text) {
    auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m;
}

// Maximal runs of the characters `keep` accepts, empty pieces dropped.
template <class Keep>
std::vector<QString> runs(const QString& text, Keep keep) {
    std::vector<QString> out;
    QString current;
    for (QChar c : text) {
        if (keep(c)) {
            current += c;
        } else if (!current.isEmpty()) {
            out.push_back(current);
            current.clear();
        }
    }
    if (!current.isEmpty()) out.push_back(current);
    return out;
}

// A file name without its extension ("Clip 3.mov" gives "Clip 3").
inline QString baseName(const QString& name) {
    const auto dot = name.lastIndexOf('.');
    return dot > 0 ? name.left(dot) : name;
}

}  // namespace qf::request_text
