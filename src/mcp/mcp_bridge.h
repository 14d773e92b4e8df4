#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include <QStringList>

#include "mcp/app_port.h"

namespace qf {
class StopSignals;
}

namespace qf::MCPBridge {

// How a bridge run reaches the server and starts the app when nobody answers.
struct Options {
    std::uint16_t port = appPort();   // the app port, 47920 unless a developer setting names another
    std::optional<std::string> from;   // sent as X-Quillframe-From
    std::function<void()> launchApp;   // starts the application in the background
    int attempts = 80;                 // tries of a tool call while the app starts
    int pauseMs = 250;                 // between those tries
    // A request that has had no answer for this long is given up. A tool call
    // given up this way is not sent again: the app has it and may still be
    // carrying it out. Nor is one whose connection the app took and then
    // closed without an answer, unless the tool only reads: only a refused
    // connection (nobody listening) is a try that surely reached nobody.
    int answerTimeoutMs = 600'000;
    // When set, a stop signal ends the run at once: a request under way is
    // abandoned and its connection closed, a wait between tries is cut short.
    StopSignals* stop = nullptr;
};

// The next line of input without its line end, or nothing once input has
// ended (or a stop signal came).
using LineSource = std::function<std::optional<std::string>()>;

// When an argument is "--mcp", carries MCP between standard input and output
// and the running app's server until input ends, then exits with status 0
// (1 when SIGINT, SIGTERM or SIGHUP stopped it); otherwise returns at once.
// The program calls it before anything else, so in bridge mode no window,
// editor or server of this process is ever made.
void runIfRequested(int argc, char** argv);
void runIfRequested(const QStringList& arguments);

// The caller name: the argument after the first "--from", if any.
std::optional<std::string> callerName(const QStringList& arguments);

// One bridge run over these streams; returns when `in` ends. Needs a
// QCoreApplication.
void run(const Options& options, std::istream& in, std::ostream& out);
// The same over a source of lines; returns when it has no more, or when a
// stop signal of `options.stop` came (true then).
bool run(const Options& options, const LineSource& lines, std::ostream& out);

// A run over standard input and output that SIGINT, SIGTERM and SIGHUP end
// cleanly (`options.stop` is set here): the input is read on the main loop,
// so a signal is noticed while the bridge waits for a line as well as during
// a request. Returns the exit status: 0 when input ended, 1 when a signal
// stopped the run. Needs a QCoreApplication.
int runOnStandardStreams(Options options);

}  // namespace qf::MCPBridge
