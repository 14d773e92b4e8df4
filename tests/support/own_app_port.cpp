// Linked into every test program: before main, the program's MCP server and
// bridge are given a loopback port of this test process's own (the developer
// setting QUILLFRAME_MCP_PORT), which the programs it starts inherit. A test
// about 47920 itself runs in a network namespace of its own and clears it.

#include <cstdlib>
#include <string>

#include "support/app_port.h"

namespace {

const bool kOwnPort = [] {
    if (const std::uint16_t port = qf::test::freeLoopbackPort())
        ::setenv("QUILLFRAME_MCP_PORT", std::to_string(port).c_str(), 1);
    return true;
}();

}  // namespace
