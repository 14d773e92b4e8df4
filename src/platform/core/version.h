/*
 * Holds the program's name and version as compile-time constants.
 */
#pragma once

namespace qf {
inline constexpr const char* kAppName = "Quillframe";
inline constexpr const char* kAppVersion = "0.1.0";
}  // namespace qf
