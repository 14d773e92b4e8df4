#include "mcp/json_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

namespace qf {
namespace {

void writeString(std::string& out, const std::string& s, bool escapeSlashes) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += escapeSlashes ? "\\/" : "/"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Whole doubles are written as integers ("3", not "3.0") as long as the value
// is exactly representable; the rest in the shortest form that reads back.
bool writeNumber(std::string& out, const nlohmann::json& v) {
    if (v.is_number_integer()) {
        out += v.dump();
        return true;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d)) return false;
    if (d == std::floor(d) && std::fabs(d) < 9.007199254740992e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        out += (d == 0) ? "0" : buf;
        return true;
    }
    out += v.dump();
    return true;
}

// Deeper than any reply we build; a client's id nested thousands of levels
// deep is refused rather than allowed to exhaust the stack.
constexpr int kMaxDepth = 512;

bool write(std::string& out, const nlohmann::json& v, const JsonTextOptions& o, int depth) {
    if (depth > kMaxDepth) return false;
    const auto newline = [&](int level) {
        if (!o.pretty) return;
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (v.type()) {
    case nlohmann::json::value_t::object: {
        if (v.empty()) {
            out += "{}";
            return true;
        }
        out += '{';
        bool first = true;
        // nlohmann keeps object members in a std::map, so iteration is sorted.
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out += ',';
            first = false;
            newline(depth + 1);
            writeString(out, it.key(), o.escapeSlashes);
            out += o.pretty ? " : " : ":";
            if (!write(out, it.value(), o, depth + 1)) return false;
        }
        newline(depth);
        out += '}';
        return true;
    }
    case nlohmann::json::value_t::array: {
        if (v.empty()) {
            out += "[]";
            return true;
        }
        out += '[';
        bool first = true;
        for (const auto& item : v) {
            if (!first) out += ',';
            first = false;
            newline(depth + 1);
            if (!write(out, item, o, depth + 1)) return false;
        }
        newline(depth);
        out += ']';
        return true;
    }
    case nlohmann::json::value_t::string:
        writeString(out, v.get_ref<const std::string&>(), o.escapeSlashes);
        return true;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return writeNumber(out, v);
    case nlohmann::json::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        return true;
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
    case nlohmann::json::value_t::null:
        out += "null";
        return true;
    }
    return true;
}

// How deep the arrays and objects of `text` nest, counting no bracket inside a
// string; past the limit the count stops.
int nesting(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > kMaxDepth) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The code unit of the escape at `at` (a backslash, "u", four hex digits), if
// there is one.
std::optional<unsigned> unicodeEscape(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return value;
}

// JSON lets a string hold half of a surrogate pair as an escape, and
// JavaScript writes one for a string cut inside an emoji; the parser refuses
// them, so each lone half is read as U+FFFD, the replacement character. The
// text is copied only when it holds one.
std::optional<std::string> withLoneSurrogatesReplaced(std::string_view text) {
    std::optional<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\\') {
            ++i;
            continue;
        }
        const std::optional<unsigned> unit = unicodeEscape(text, i);
        if (!unit) {
            i += 2;  // another escape, an escaped backslash among them
            continue;
        }
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            const std::optional<unsigned> next = unicodeEscape(text, i + 6);
            if (next && *next >= 0xDC00 && *next <= 0xDFFF) {
                i += 12;  // a whole pair
                continue;
            }
        }
        if (*unit >= 0xD800 && *unit <= 0xDFFF) {
            if (!out) out.emplace(text);
            out->replace(i + 2, 4, "FFFD");
        }
        i += 6;
    }
    return out;
}

}  // namespace

nlohmann::json jsonFromText(std::string_view text) {
    if (nesting(text) > kMaxDepth) return nlohmann::json(nlohmann::json::value_t::discarded);
    if (const auto mended = withLoneSurrogatesReplaced(text))
        return nlohmann::json::parse(mended->begin(), mended->end(), nullptr, false);
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

std::optional<std::string> jsonText(const nlohmann::json& value, JsonTextOptions options) {
    std::string out;
    if (!write(out, value, options, 0)) return std::nullopt;
    return out;
}

}  // namespace qf
