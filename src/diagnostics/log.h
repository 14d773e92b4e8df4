#pragma once

#include <string_view>

namespace qf {

namespace SelfTest {
// One line of a developer mode: the text and a line feed, UTF-8, in one
// write(2) to standard error, so lines of different threads never mix.
void log(std::string_view line);
}  // namespace SelfTest

namespace FormatCheck {
void log(std::string_view line);
}  // namespace FormatCheck

}  // namespace qf
