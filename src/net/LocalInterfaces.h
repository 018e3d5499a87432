#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nelumo {

// One IPv4 address of the workstation, with what its interface can do. Host order.
struct LocalInterface {
    std::string name;
    int index = 0; // the interface's index, which picks it for a send
    uint32_t address = 0;
    uint32_t mask = 0;
    bool up = false;
    bool loopback = false;
    bool canBroadcast = false;
    bool canMulticast = false;
};

// Every IPv4 address of every interface, read afresh from the operating system. Returns
// false, with errorCode set (an errno value), when the list cannot be read.
bool ListLocalInterfaces(std::vector<LocalInterface>& out, int& errorCode);

// The interfaces that requests to every switch leave by, one per interface (the first
// address of each): up, not loopback, with an IPv4 address, and able to broadcast (for the
// limited broadcast) or to send to a group (for the multicast group).
enum class Reach { Broadcast, Multicast };
std::vector<LocalInterface> InterfacesFor(Reach reach, const std::vector<LocalInterface>& all);

// The first interface whose subnet holds the address, or nullptr.
const LocalInterface* InterfaceForSubnet(const std::vector<LocalInterface>& interfaces,
                                         uint32_t address);

} // namespace nelumo
