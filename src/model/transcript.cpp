#include "model/transcript.h"

#include <algorithm>

#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

#include "platform/core/cache_reading.h"

namespace qf {

namespace {

std::string joined(const std::vector<Transcript::Word>& words, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) out += ' ';
        out += words[i].text;
    }
    return out;
}

bool endsSentence(const std::string& text) {
    return !text.empty() && (text.back() == '.' || text.back() == '?' || text.back() == '!');
}

// The key phrase search compares: the word's first token, or empty.
std::vector<std::string> wordKeys(const std::vector<Transcript::Word>& words) {
    std::vector<std::string> keys;
    keys.reserve(words.size());
    for (const auto& w : words) {
        auto t = Transcript::tokens(w.text);
        keys.push_back(t.empty() ? std::string() : std::move(t.front()));
    }
    return keys;
}

// Whether `window` starting at `at` matches `query`: every token equal, the
// last one only beginning with the query's last token while typing. Tokens
// are composed the same way, so comparing bytes compares whole characters.
bool matchesAt(const std::vector<std::string>& window, std::size_t at, const std::vector<std::string>& query,
               bool typing) {
    const std::size_t k = query.size();
    for (std::size_t j = 0; j + 1 < k; ++j)
        if (window[at + j] != query[j]) return false;
    const std::string& last = window[at + k - 1];
    if (last.empty()) return false;
    return typing ? last.starts_with(query.back()) : last == query.back();
}

}  // namespace

std::string Transcript::text() const { return joined(words, 0, words.size()); }

std::vector<std::string> Transcript::tokens(const std::string& text) {
    // Composed before and after lower-casing, so that canonically equal texts
    // give equal tokens and a combining accent stays inside its letter.
    const QString lower = QString::fromStdString(text)
                              .normalized(QString::NormalizationForm_C)
                              .toLower()
                              .normalized(QString::NormalizationForm_C);
    std::vector<std::string> out;
    QString piece;
    auto flush = [&] {
        if (piece.isEmpty()) return;
        out.push_back(piece.toStdString());
        piece.clear();
    };
    // Character by character as a reader sees them: a letter keeps the marks
    // written on it (vowel signs, accents with no composed form), judged by
    // its first code point.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lower);
    qsizetype from = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype to = finder.position();
        char32_t first = lower.at(from).unicode();
        if (QChar::isHighSurrogate(first) && from + 1 < to) first = QChar::surrogateToUcs4(lower.at(from), lower.at(from + 1));
        if (first == U'\'' || QChar::isLetterOrNumber(first)) {
            piece.append(lower.constData() + from, to - from);
        } else {
            flush();
        }
        from = to;
    }
    flush();
    return out;
}

std::vector<Transcript::Sentence> Transcript::sentences(double gap) const {
    std::vector<Sentence> out;
    const Word* last = nullptr;
    for (const auto& w : words) {
        if (!out.empty() && !endsSentence(last->text) && w.start - out.back().end < gap) {
            out.back().text += ' ' + w.text;
            out.back().end = w.end;
        } else {
            out.push_back({w.start, w.end, w.text});
        }
        last = &w;
    }
    return out;
}

std::vector<Transcript::Span> Transcript::speech(double gap) const {
    std::vector<Span> out;
    for (const auto& w : words) {
        if (!out.empty() && w.start - out.back().end < gap) {
            out.back().end = std::max(out.back().end, w.end);
        } else {
            out.push_back({w.start, w.end});
        }
    }
    return out;
}

std::vector<Transcript::Occurrence> Transcript::occurrences(const std::string& phrase) const {
    const auto needle = tokens(phrase);
    const std::size_t k = needle.size(), n = words.size();
    if (k == 0 || k > n) return {};
    const auto keys = wordKeys(words);
    std::vector<Occurrence> out;
    for (std::size_t i = 0; i + k <= n; ++i) {
        if (!std::equal(needle.begin(), needle.end(), keys.begin() + static_cast<std::ptrdiff_t>(i))) continue;
        const std::size_t from = i >= 4 ? i - 4 : 0;
        const std::size_t to = std::min(n, i + k + 5);
        out.push_back({words[i].start, words[i + k - 1].end, joined(words, from, to)});
    }
    return out;
}

bool Transcript::says(const std::string& query, bool typing) const {
    const auto q = tokens(query);
    if (q.empty()) return false;
    const auto t = tokens(text());
    if (t.size() < q.size()) return false;
    for (std::size_t i = 0; i + q.size() <= t.size(); ++i)
        if (matchesAt(t, i, q, typing)) return true;
    return false;
}

std::optional<Transcript::Snippet> Transcript::snippet(const std::string& query, bool typing) const {
    const auto q = tokens(query);
    const std::size_t k = q.size(), n = words.size();
    if (k == 0 || k > n) return std::nullopt;
    const auto keys = wordKeys(words);
    for (std::size_t i = 0; i + k <= n; ++i) {
        if (!matchesAt(keys, i, q, typing)) continue;
        const std::size_t c = i + k;
        Snippet s;
        s.before = (i >= 4 ? "\u2026" : "") + joined(words, i >= 3 ? i - 3 : 0, i);
        s.match = joined(words, i, c);
        s.after = joined(words, c, std::min(n, c + 4)) + (c + 4 < n ? "\u2026" : "");
        return s;
    }
    return std::nullopt;
}

void Transcript::Word::encode(json::ObjectWriter& w) const { w.put("start", start).put("end", end).put("text", text); }

Transcript::Word Transcript::Word::decode(const json::ObjectReader& r) {
    return {r.required<double>("start"), r.required<double>("end"), r.required<std::string>("text")};
}

void Transcript::encode(json::ObjectWriter& w) const { w.put("words", words).put("language", language); }

Transcript Transcript::decode(const json::ObjectReader& r) {
    return {r.required<std::vector<Word>>("words"), r.required<std::string>("language")};
}

std::string Transcript::encoded() const {
    // Written by hand in an ordered object so the keys keep their documented
    // order; the values go through the shared coders (finite numbers only).
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& w : words) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        o["start"] = json::encodeValue(w.start).get<double>();
        o["end"] = json::encodeValue(w.end).get<double>();
        o["text"] = w.text;
        list.push_back(std::move(o));
    }
    out["words"] = std::move(list);
    out["language"] = language;
    return out.dump();
}

Transcript Transcript::decoded(const std::string& bytes) {
    // Read back from a cache file: a damaged one is refused before it can
    // cost more memory than its size justifies.
    const auto j = parseCacheJson(bytes);
    if (!j) throw json::CodingError("not JSON, or nested or sized beyond any transcript");
    return json::fromJson<Transcript>(*j);
}

}  // namespace qf
