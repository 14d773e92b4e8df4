#pragma once

// The MCP port of a test: every test program takes a loopback port of its
// own for the program's server and bridge (own_app_port.cpp sets the
// developer setting for it before main), so no test ever meets the user's
// own Quillframe on 47920, nor another test's program.

#include <cstdint>

namespace qf::test {

// A loopback port that was free a moment ago: bound to port 0 and let go.
// What binds it next may still find it taken; the program then falls back
// to any free port, and a test that must reach it checks who holds it.
std::uint16_t freeLoopbackPort();

}  // namespace qf::test
