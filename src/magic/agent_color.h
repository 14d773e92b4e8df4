#pragma once

// The colour of an agent's cursor, its name dots and its working-now entry.

#include <cstdint>
#include <string>

#include <QColor>

namespace qf::MCPTools {

// Fixed colours for the agents we know by name ("Claude"; "Codex" and
// "ChatGPT" share one); any other name gets a hue of its own from a 64-bit
// FNV-1a hash of its UTF-8 bytes, so it looks the same every time.
QColor color(const std::string& name);

// The hash behind that hue: FNV-1a, 64 bits, standard offset basis and prime.
std::uint64_t nameHash(const std::string& name);

}  // namespace qf::MCPTools
