/*
 * Has the kernel pick an unused loopback TCP port through a short-lived socket and returns its
 * number, or 0 on failure.
 */
#include "support/app_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qf::test {

std::uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    // Binding leaves address at port 0, so getsockname has to fetch the number chosen.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

}  // namespace qf::test
