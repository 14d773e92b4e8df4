/*
 * Turns an agent's name into a colour, fixed for three names and otherwise a hashed hue.
 */
#include "magic/agent_color.h"

#include <cstdint>

namespace qf::MCPTools {

std::uint64_t nameHash(const std::string& name) {
    std::uint64_t h = 14695981039346656037ull;
    // Unsigned, so bytes from 0x80 up are not sign-extended before the XOR.
    for (unsigned char byte : name) {
        h ^= byte;
        h *= 1099511628211ull;
    }
    return h;
}

QColor color(const std::string& name) {
    if (name == "Claude") return QColor::fromRgbF(0.85f, 0.47f, 0.34f);
    if (name == "Codex" || name == "ChatGPT") return QColor::fromRgbF(0.06f, 0.64f, 0.5f);
    const double hue = static_cast<double>(nameHash(name) % 360) / 360.0;
    return QColor::fromHsvF(static_cast<float>(hue), 0.65f, 0.95f);
}

}  // namespace qf::MCPTools
