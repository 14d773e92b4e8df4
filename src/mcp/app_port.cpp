/*
 * Picks the port from the environment, with the fixed port as fallback for anything unusable.
 */
#include "mcp/app_port.h"

#include <cstdlib>
#include <string>

namespace qf {

std::uint16_t appPort() {
    const char* value = std::getenv(kAppPortVariable);
    if (!value || !*value) return kAppPort;
    // Digits only: "+1", " 5" or "12abc" are no port.
    const std::string text(value);
    // At most five digits, so std::stol cannot overflow.
    if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return kAppPort;
    const long port = std::stol(text);
    return port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : kAppPort;
}

}  // namespace qf
