/*
 * Turns typed values into text and strings them together as one-line results. Floating-point
 * numbers share one shortest-decimal routine, and lists reuse the number and text writers for
 * their elements. A result line keeps a single growing string: each typed field is converted
 * first, then handed to the one overload that appends it. Fields therefore appear in call order,
 * and neither keys nor written values are escaped or checked for repeats.
 */
#include "diagnostics/result_line.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <system_error>

namespace qf::diagnostics {

namespace {

// T stays the caller's own type because widening changes the digits: 0.1f taken as a double would
// come out as 0.10000000149011612.
template <class T>
std::string shortest(T value) {
    char buffer[64];
    // to_chars ignores the locale and writes no terminating null, so the string is built from the
    // two ends. 2.0 arrives as "2" and gains ".0" below, while 1e20 arrives as "1e+20" and is left
    // alone.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "nan";
    std::string out(buffer, end);
    // A whole number keeps a fractional part so it reads as a number of its
    // kind; "inf", "nan" and exponent forms stay as they are.
    if (out.find_first_of(".eEin") == std::string::npos) out += ".0";
    return out;
}

}  // namespace

std::string number(double value) { return shortest(value); }
std::string number(float value) { return shortest(value); }

std::string formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy, taken beforehand.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    // A negative size is a formatting error and zero is an empty result; both return an empty
    // string.
    if (size > 0) {
        // vsnprintf also writes a terminating null, so the buffer is one longer until the final
        // resize cuts it off.
        out.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(size));
    }
    va_end(again);
    return out;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\'': out += "\\'"; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        // Other bytes pass unchanged, including the remaining control characters and the bytes of
        // multi-byte UTF-8 characters.
        default: out += c;
        }
    }
    return out + "\"";
}

namespace {

// The separator goes before each item but the first, so an empty vector gives "[]".
template <class T, class Write>
std::string joined(const std::vector<T>& items, Write write) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += write(items[i]);
    }
    return out + "]";
}

}  // namespace

std::string list(const std::vector<double>& values) {
    return joined(values, [](double v) { return number(v); });
}

std::string list(const std::vector<std::string>& texts) {
    // The namespace is spelled out so that argument-dependent lookup on a std::string cannot bring
    // in std::quoted.
    return joined(texts, [](const std::string& t) { return diagnostics::quoted(t); });
}

std::string list(const std::vector<std::vector<double>>& rows) {
    return joined(rows, [](const std::vector<double>& row) { return diagnostics::list(row); });
}

ResultLine::ResultLine(std::string_view tag, bool ok) : line_(tag) { line_ += ok ? " OK" : " FAIL"; }

ResultLine& ResultLine::field(std::string_view key, bool value) { return field(key, value ? "true" : "false"); }
ResultLine& ResultLine::field(std::string_view key, int value) { return field(key, std::to_string(value)); }
ResultLine& ResultLine::field(std::string_view key, long long value) { return field(key, std::to_string(value)); }
ResultLine& ResultLine::field(std::string_view key, double value) { return field(key, number(value)); }
ResultLine& ResultLine::field(std::string_view key, float value) { return field(key, number(value)); }

ResultLine& ResultLine::field(std::string_view key, std::string_view written) {
    line_ += ' ';
    line_ += key;
    line_ += '=';
    line_ += written;
    return *this;
}

ResultLine& ResultLine::text(std::string_view words) {
    line_ += words;
    return *this;
}

std::string skipLine(std::string_view tag, std::string_view needs) {
    std::string out(tag);
    out += " SKIP needs ";
    out += needs;
    return out;
}

}  // namespace qf::diagnostics
