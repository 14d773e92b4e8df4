#pragma once

#include <string>

#include <QDateTime>

namespace qf {

// One client of the MCP server in this run of the app: its session id, the
// name the interface shows, and when it last sent a request.
struct MCPClient {
    std::string id;
    std::string name;
    QDateTime lastSeen;
};

}  // namespace qf
