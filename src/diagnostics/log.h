#pragma once

#include <functional>
#include <string_view>

#include <QString>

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

namespace diagnostics {
// "$XDG_STATE_HOME/Quillframe/developer-modes.log".
QString developerLogPath();
// A developer mode's standard error carries its own lines only. From this
// call on, the program's and its libraries' log messages ("render: …",
// "speech: …") are appended to the developer modes' log file instead, each
// with the time; a fatal one is written to standard error as well.
void sendMessagesToLog(const QString& path = developerLogPath());
// Puts back the handler that was there before (tests).
void stopSendingMessagesToLog();
}  // namespace diagnostics

namespace FormatCheck {
void log(std::string_view line);
}  // namespace FormatCheck

}  // namespace qf
