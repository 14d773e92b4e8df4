#pragma once

// Small text helpers shared by the request readers: the request lower-cased
// the Unicode way, plain substring phrase tests, and regular expressions that
// treat letters, digits and word edges as Unicode does.

#include <QRegularExpression>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::request_text {

inline std::string lowered(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

inline bool contains(const std::string& text, std::string_view phrase) {
    return text.find(phrase) != std::string::npos;
}

template <class List>
bool containsAny(const std::string& text, const List& phrases) {
    for (std::string_view p : phrases)
        if (contains(text, p)) return true;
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
