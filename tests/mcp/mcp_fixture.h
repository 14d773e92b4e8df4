#pragma once

// Helpers of the MCP tests: raw HTTP over real loopback sockets, driven from a
// worker thread while the test's main loop serves, and a small tool table.

#include <functional>
#include <map>
#include <string>

#include <QByteArray>

#include <nlohmann/json.hpp>

#include "mcp/tool_table.h"

namespace qf::test {

struct RawReply {
    bool answered = false;  // the server wrote anything before closing
    int status = 0;
    std::string statusLine;
    std::map<std::string, std::string> headers;  // lower-case names
    QByteArray body;
    nlohmann::json json() const;
};

// Sends the chunks one after the other (pausing `pauseMs` between them) on one
// connection to 127.0.0.1:port, then reads until the server closes, all while
// this thread keeps running the Qt event loop.
RawReply sendRaw(quint16 port, const std::vector<QByteArray>& chunks, int pauseMs = 0, int readTimeoutMs = 10'000);
RawReply sendRaw(quint16 port, const QByteArray& bytes);

// A POST of this JSON body to /mcp with the given extra header lines.
QByteArray post(const std::string& body, const std::string& extraHeaders = "", const std::string& path = "/mcp");

// Runs the event loop until `done` holds or the time is up.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60'000);

// A port nothing listens on right now.
quint16 freePort();

// Two tools: "echo" answers its arguments as text, "fail" refuses.
class FakeTools final : public MCPToolTable {
public:
    nlohmann::json definitions() const override;
    void call(const std::string& name, const nlohmann::json& arguments, EditorModel* model, const MCPClient* client,
              MCPDraft* draft, std::function<void(MCPToolOutcome)> done) override;
    int calls = 0;
    std::string lastClientName;
};

}  // namespace qf::test
