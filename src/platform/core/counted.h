#pragma once

// A count with its noun, as the program shows counts: "1 second", "2
// seconds", "0 clips". English takes the singular for exactly one and the
// plural for every other count, none included. Both words are given, so
// "person" and "people" work as well as "clip" and "clips".

#include <string>
#include <string_view>

#include <QString>

namespace qf {

// `one` for a count of exactly one, `many` for any other.
inline const char* forCount(long long n, const char* one, const char* many) { return n == 1 ? one : many; }

// "1 clip", "3 clips".
inline std::string counted(long long n, std::string_view one, std::string_view many) {
    return std::to_string(n) + ' ' + std::string(n == 1 ? one : many);
}

inline QString countedText(long long n, const QString& one, const QString& many) {
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

}  // namespace qf
