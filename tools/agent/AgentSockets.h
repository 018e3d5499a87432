#pragma once

#include "SwitchConfig.h"

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/types.h>
#include <unordered_map>

namespace nelumo::agent {

// Socket plumbing shared by the agent's management and TFTP ports.

std::string Dotted(uint32_t hostOrder);
sockaddr_in Endpoint(uint32_t hostOrder, uint16_t port);
// "nelumo-agent: WHAT: <errno text>" on stderr.
void Complain(const std::string& what);
uint64_t MonotonicMs();
bool SetFlag(int fd, int level, int option);
bool JoinGroup(int fd, uint32_t group);

// Closes its descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd);

private:
    int fd_;
};

// A non-blocking UDP socket on `port` of every address, which tells the destination of each
// datagram (IP_PKTINFO). Returns -1 after complaining.
int OpenUdpPort(uint16_t port);

// Reads one datagram into buffer (capacity bytes). Returns its length, or -1 when none is
// waiting; a datagram that does not fit, or whose destination is not told, reads as 0.
// interfaceIndex, when given, receives the index of the interface the datagram came in on.
ssize_t ReceiveWithDestination(int fd, uint8_t* buffer, size_t capacity, sockaddr_in& from,
                               uint32_t& destination, int* interfaceIndex = nullptr);

// The index of the interface that carries each IPv4 address of the namespace (host order).
std::unordered_map<uint32_t, int> AddressInterfaces();
// The index of the interface that carries one address, 0 when none does.
int InterfaceOf(uint32_t address);

// Joins the group on every bridge of the lab (nelumo0, and nelumo1 when there are two
// segments); true when at least one join succeeded.
bool JoinGroupOnBridges(int fd, uint32_t group);

// Sends with `source` (host order) as the source address, whatever the route would pick.
bool SendFrom(int fd, uint32_t source, const sockaddr_in& to, const Datagram& bytes);

} // namespace nelumo::agent
