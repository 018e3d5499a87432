#include "LabGuard.h"

#include <arpa/inet.h>
#include <string_view>

namespace nelumo::agent {

bool IsDocumentationAddress(uint32_t hostOrder) {
    const uint32_t net = hostOrder & 0xFFFFFF00;
    return net == 0xC6336400 || net == 0xCB007100;
}

std::string CheckLabNetwork(const std::vector<InterfaceInfo>& interfaces) {
    for (const InterfaceInfo& interface : interfaces) {
        const bool loopback = interface.name == "lo";
        if (!loopback && !std::string_view(interface.name).starts_with("nelumo"))
            return "interface " + interface.name + " does not belong to the lab";
        for (uint32_t address : interface.ipv4) {
            const bool allowed =
                loopback ? (address >> 24) == 127 : IsDocumentationAddress(address);
            if (!allowed) {
                char text[INET_ADDRSTRLEN] = {};
                // inet_ntop expects network byte order, so the host-order address is swapped
                // first.
                const uint32_t wire = htonl(address);
                inet_ntop(AF_INET, &wire, text, sizeof text);
                return "interface " + interface.name + " has address " + text +
                       ", outside the lab's ranges";
            }
        }
    }
    return {};
}

} // namespace nelumo::agent
