#pragma once

// The one writer of the developer modes' lines: the tag, "OK" or "FAIL", then
// " key=value" pairs in the order they are added. Numbers read back exactly,
// texts in lists are quoted and escaped, so a line can be parsed by a script
// as well as read by a person.

#include <string>
#include <string_view>
#include <vector>

namespace qf::diagnostics {

// The shortest decimal that reads back to the same value, always with a
// fractional part ("2.0", "-1.0", "0.37"); a float is written as a float
// ("0.1", not the double's digits).
std::string number(double value);
std::string number(float value);
// A C format with its arguments ("%.2f" rounds as printf does).
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A text between straight double quotes, with a backslash before a double
// quote, an apostrophe or a backslash, and \t, \n, \r for tab, line feed and
// carriage return.
std::string quoted(std::string_view text);
// List literals: "[1.0, 2.5]", "[\"a\", \"b\"]", "[[0.0, 1.0], [1.0, 2.0]]".
std::string list(const std::vector<double>& values);
std::string list(const std::vector<std::string>& texts);
std::string list(const std::vector<std::vector<double>>& rows);

class ResultLine {
public:
    // "TAG OK" or "TAG FAIL"; the tag is written without a trailing blank.
    ResultLine(std::string_view tag, bool ok);

    ResultLine& field(std::string_view key, bool value);
    ResultLine& field(std::string_view key, int value);
    ResultLine& field(std::string_view key, long long value);
    ResultLine& field(std::string_view key, double value);
    ResultLine& field(std::string_view key, float value);
    // A value already written (a list literal, a printf result, a word).
    ResultLine& field(std::string_view key, std::string_view written);
    ResultLine& field(std::string_view key, const char* written) { return field(key, std::string_view(written)); }
    // Text appended as it is, for the few lines with words between the fields.
    ResultLine& text(std::string_view words);

    const std::string& str() const { return line_; }

private:
    std::string line_;
};

// "TAG SKIP needs …": a check without its fixtures; it leaves the verdict alone.
std::string skipLine(std::string_view tag, std::string_view needs);

}  // namespace qf::diagnostics
