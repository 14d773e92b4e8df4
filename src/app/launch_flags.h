#pragma once

// Every flag the program takes on its command line, in one table: what
// `--help` prints, what an unknown flag is measured against, and which modes
// run where no display exists. A mode that adds a flag adds its row here.

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace qf {

struct LaunchFlag {
    const char* name;     // "--render-frame"
    const char* values;   // what follows it, as the usage shows it ("PROJECT TIME OUT.png"), or ""
    int valueCount;       // how many arguments after it are its values, never taken for flags
    bool needsDisplay;    // false: the mode it starts runs without a window and takes the process
    const char* summary;  // the usage's one line
    // The fewest arguments after it that its mode starts with; with fewer
    // the mode is passed over and the program starts as usual.
    int leastValues = 0;
};

const std::vector<LaunchFlag>& launchFlags();
// The row of `name`, or none; flags are matched exactly (case and dashes).
const LaunchFlag* findLaunchFlag(const QString& name);

// "Usage: …" and one line per flag, ending with a newline.
QString usageText();
// The first argument after the program that looks like a flag ("--…") and
// is none of the table's, skipping the values of the flags before it.
std::optional<QString> unknownFlag(const QStringList& arguments);
// Whether the arguments ask for the usage ("--help" or "-h").
bool asksForHelp(const QStringList& arguments);
// False when the arguments start a mode that runs without a window.
bool needsDisplay(const QStringList& arguments);
// The first flag of a mode that runs without a window but is passed over
// here because fewer arguments follow it than the mode starts with.
const LaunchFlag* shortModeFlag(const QStringList& arguments);
// Whether a window system can be reached: an X or Wayland display, or a Qt
// platform chosen by the caller (QT_QPA_PLATFORM, the tests' offscreen).
bool displayAvailable();

// What the command line settles before anything starts: the text to print,
// where, and the exit status.
struct CommandLineExit {
    int status = 0;
    QString out;  // for standard output
    QString err;  // for standard error
};

inline constexpr const char* kNeedsDisplayMessage = "Quillframe needs a display.";

// The answer for the arguments when they end the process at once (the
// usage, an unknown flag, a window asked for without a display); none when
// the program goes on.
std::optional<CommandLineExit> settleCommandLine(const QStringList& arguments, bool hasDisplay);

}  // namespace qf
