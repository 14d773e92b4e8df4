#pragma once

#include <functional>
#include <string_view>

namespace qf {

namespace SelfTest {
// One line of a developer mode: the text and a line feed, UTF-8, in one
// write(2) to standard error, so lines of different threads never mix.
void log(std::string_view line);
}  // namespace SelfTest

namespace diagnostics {
// Tests read the lines here instead of on standard error; none restores it.
void setLogSinkForTesting(std::function<void(std::string_view line)> sink);
}  // namespace diagnostics

namespace FormatCheck {
void log(std::string_view line);
}  // namespace FormatCheck

}  // namespace qf
