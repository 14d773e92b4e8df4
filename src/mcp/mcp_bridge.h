#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include <QStringList>

namespace qf::MCPBridge {

// How a bridge run reaches the server and starts the app when nobody answers.
struct Options {
    std::uint16_t port = 47920;
    std::optional<std::string> from;   // sent as X-Quillframe-From
    std::function<void()> launchApp;   // starts the application in the background
    int attempts = 80;                 // tries of a tool call while the app starts
    int pauseMs = 250;                 // between those tries
};

// When an argument is "--mcp", carries MCP between standard input and output
// and the running app's server until input ends, then exits with status 0;
// otherwise returns at once. The program calls it before anything else, so in
// bridge mode no window, editor or server of this process is ever made.
void runIfRequested(int argc, char** argv);
void runIfRequested(const QStringList& arguments);

// The caller name: the argument after the first "--from", if any.
std::optional<std::string> callerName(const QStringList& arguments);

// One bridge run over these streams; returns when `in` ends. Needs a
// QCoreApplication.
void run(const Options& options, std::istream& in, std::ostream& out);

}  // namespace qf::MCPBridge
