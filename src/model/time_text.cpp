#include "model/time_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <QChar>
#include <QList>
#include <QString>

namespace qf {

// ---- TimeStyle ----------------------------------------------------------------

std::string_view TimeStyle::storedValue() const { return json::enumName(value_); }

std::optional<TimeStyle> TimeStyle::fromStoredValue(std::string_view text) {
    if (auto v = json::enumFromName<Value>(text)) return TimeStyle(*v);
    return std::nullopt;
}

// ---- Timecode -----------------------------------------------------------------

namespace {

using Count = long long;

// A count of frames, hundredths or seconds: rounded with halves away from zero;
// negative or non-finite values count as 0, and values past what a count can
// hold stop at its largest value rather than wrapping.
Count roundedCount(double value) {
    if (!(value > 0)) return 0;
    double r = std::round(value);
    if (r >= 9.2e18) return std::numeric_limits<Count>::max();
    return static_cast<Count>(r);
}

// The whole frames within one second: the rate rounded, at least 1.
Count nominalRate(double fps) {
    Count n = roundedCount(fps);
    return n < 1 ? 1 : n;
}

std::string format(const char* pattern, Count a, Count b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

std::string format(const char* pattern, Count a, Count b, Count c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, a, b, c);
    return buf;
}

std::string format(const char* pattern, Count a, Count b, Count c, Count d) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a, b, c, d);
    return buf;
}

// Spaces and tabs, as typed around a time; line feeds are not trimmed.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString trimmedBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

// A whole decimal number: an optional sign, then ASCII digits only; none when
// it does not fit 64 bits.
std::optional<Count> wholeNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    unsigned long long magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr auto maxCount = static_cast<unsigned long long>(std::numeric_limits<Count>::max());
    if (negative) {
        if (magnitude > maxCount + 1) return std::nullopt;
        return magnitude == 0 ? 0 : -static_cast<Count>(magnitude - 1) - 1;
    }
    if (magnitude > maxCount) return std::nullopt;
    return static_cast<Count>(magnitude);
}

std::vector<std::string> splitAt(const std::string& text, std::string_view separators, bool dropEmpty) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            if (!dropEmpty || !piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!dropEmpty || !piece.empty()) pieces.push_back(piece);
    return pieces;
}

// The simple style's form, digits then up to two ":" groups of one or two
// digits, then an optional fraction (as the pattern ^\d+(:\d{1,2}){0,2}(\.\d+)?$
// would say). Matched by hand: a backtracking regular expression recurses per
// character and a long pasted text would overflow the stack.
bool isSimpleForm(std::string_view text) {
    std::size_t at = 0;
    auto digits = [&] {
        std::size_t begin = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - begin;
    };
    if (digits() == 0) return false;
    for (int groups = 0; at < text.size() && text[at] == ':'; ++groups) {
        if (groups == 2) return false;
        ++at;
        std::size_t n = digits();
        if (n < 1 || n > 2) return false;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (digits() == 0) return false;
    }
    return at == text.size();
}

// The simple style's form: seconds, M:SS or H:MM:SS, the last with an optional fraction.
std::optional<double> parseSimple(const std::string& text) {
    if (!isSimpleForm(text)) return std::nullopt;
    double total = 0;
    for (const auto& piece : splitAt(text, ":", false)) {
        double value = 0;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
        total = total * 60 + value;
    }
    // A long run of digits reads as a number too large for any time.
    if (!std::isfinite(total)) return std::nullopt;
    return total;
}

// Timecode pieces (hours, minutes, seconds, frames), missing ones from the left.
std::optional<std::vector<Count>> timecodePieces(const QString& text) {
    std::vector<Count> values;
    if (text.contains(QLatin1Char(':')) || text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('.'))) {
        auto pieces = splitAt(text.toStdString(), ":;.", true);
        if (pieces.empty() || pieces.size() > 4) return std::nullopt;
        for (const auto& piece : pieces) {
            auto v = wholeNumber(piece);
            if (!v || *v < 0) return std::nullopt;
            values.push_back(*v);
        }
        return values;
    }
    // Digits typed without separators, read in pairs from the right.
    std::u32string chars;
    for (uint c : text.toUcs4()) chars.push_back(static_cast<char32_t>(c));
    if (chars.empty() || chars.size() > 8) return std::nullopt;
    for (char32_t c : chars)
        if (!QChar::isNumber(c)) return std::nullopt;
    // A group of digits other than ASCII ones does not read as a number and counts 0.
    std::vector<std::u32string> groups;
    for (std::size_t end = chars.size(); end > 0; end = end >= 2 ? end - 2 : 0)
        groups.insert(groups.begin(), chars.substr(end >= 2 ? end - 2 : 0, end >= 2 ? 2 : end));
    for (const auto& group : groups) {
        std::string ascii;
        for (char32_t c : group) ascii.push_back(c < 128 ? static_cast<char>(c) : '?');
        values.push_back(wholeNumber(ascii).value_or(0));
    }
    return values;
}

}  // namespace

namespace Timecode {

std::string full(double seconds, double fps) {
    Count n = nominalRate(fps);
    Count f = roundedCount(std::max(seconds, 0.0) * fps);
    Count s = f / n;
    Count hours = s / 3600;
    return format("%02lld:%02lld:%02lld:%02lld", hours, s / 60 - hours * 60, s % 60, f % n);
}

std::string simple(double seconds) {
    Count h = roundedCount(std::max(seconds, 0.0) * 100);
    Count minutes = h / 6000;
    Count secs = h / 100 - minutes * 60;
    if (h < 360000) return format("%lld:%02lld.%02lld", minutes, secs, h % 100);
    Count hours = h / 360000;
    return format("%lld:%02lld:%02lld.%02lld", hours, minutes - hours * 60, secs, h % 100);
}

std::string shortForm(double seconds) {
    Count s = roundedCount(std::max(seconds, 0.0));
    if (s < 3600) return format("%lld:%02lld", s / 60, s % 60);
    Count hours = s / 3600;
    return format("%lld:%02lld:%02lld", hours, s / 60 - hours * 60, s % 60);
}

std::optional<double> parse(std::string_view text, double fps, TimeStyle style) {
    if (!std::isfinite(fps) || fps <= 0) return std::nullopt;
    QString trimmed = trimmedBlanks(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    std::string utf8 = trimmed.toStdString();
    if (style == TimeStyle::simple) {
        if (auto seconds = parseSimple(utf8)) return seconds;
    }
    auto pieces = timecodePieces(trimmed);
    if (!pieces) return std::nullopt;
    Count part[4] = {0, 0, 0, 0};  // hours, minutes, seconds, frames
    std::size_t count = pieces->size();
    for (std::size_t i = 0; i < count; ++i) part[4 - count + i] = (*pieces)[i];
    // Whole numbers up to the final division; a typed time too large to count
    // in frames is not a time.
    Count n = nominalRate(fps);
    Count total = part[0];
    if (__builtin_mul_overflow(total, 60, &total) || __builtin_add_overflow(total, part[1], &total) ||
        __builtin_mul_overflow(total, 60, &total) || __builtin_add_overflow(total, part[2], &total) ||
        __builtin_mul_overflow(total, n, &total) || __builtin_add_overflow(total, part[3], &total))
        return std::nullopt;
    // A frame rate near zero makes even a small count endless.
    const double seconds = static_cast<double>(total) / fps;
    if (!std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

}  // namespace Timecode

// ---- formatDB -----------------------------------------------------------------

std::string formatDB(double gain) {
    static const std::string minus = "\xE2\x88\x92";  // U+2212 MINUS SIGN
    if (gain <= -59.5) return minus + "\xE2\x88\x9E dB";  // U+221E INFINITY
    double r = std::round(gain * 10) / 10;
    std::string sign = r > 0 ? "+" : r < 0 ? minus : "";
    // Formatted without the C locale, so the decimal mark is always a point.
    char buf[64];
    auto [end, error] = std::to_chars(buf, buf + sizeof buf, std::abs(r), std::chars_format::fixed, 1);
    std::string digits = error == std::errc() ? std::string(buf, end) : std::string("0.0");
    return sign + digits + " dB";
}

}  // namespace qf
