#pragma once

#include <cstdint>

namespace qf {

// The loopback port the MCP server answers on and the stdio bridge relays to:
// the fixed port outside apps are configured for.
inline constexpr std::uint16_t kAppPort = 47920;

// A developer setting in the environment that moves this copy's server and
// bridge to a port of their own, so a copy under test (or a second copy a
// developer runs) never meets the user's own Quillframe on 47920. The value
// is a port number, 1 to 65535; any other value is ignored. Programs the
// bridge or the app start inherit it, so they meet on the same port.
inline constexpr char kAppPortVariable[] = "QUILLFRAME_MCP_PORT";

// 47920, or the port the developer setting names; read anew on every call.
std::uint16_t appPort();

}  // namespace qf
