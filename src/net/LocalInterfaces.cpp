/*
 * Reads the workstation's IPv4 addresses from getifaddrs into LocalInterface entries, converting
 * addresses and masks to host order. It then filters them to one entry per usable interface for
 * broadcast or group sends, and finds the interface whose subnet holds a given address.
 */
#include "net/LocalInterfaces.h"

#include "settings/AddressChecks.h"

#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace nelumo {

namespace {

// An absent or non-IPv4 address reads as 0; for example, a null netmask gives mask 0.
uint32_t HostOrder(const sockaddr* address) {
    if (address == nullptr || address->sa_family != AF_INET) {
        return 0;
    }
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

} // namespace

bool ListLocalInterfaces(std::vector<LocalInterface>& out, int& errorCode) {
    out.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        errorCode = errno;
        return false;
    }
    // Entries without an address, or of another family such as IPv6, are skipped, and an interface
    // with two IPv4 addresses gives two entries.
    for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        LocalInterface entry;
        entry.name = item->ifa_name != nullptr ? item->ifa_name : "";
        // if_nametoindex returns 0 for a name it does not know, and InterfacesFor later rejects
        // such an entry.
        entry.index = int(::if_nametoindex(entry.name.c_str()));
        entry.address = HostOrder(item->ifa_addr);
        entry.mask = HostOrder(item->ifa_netmask);
        entry.up = (item->ifa_flags & IFF_UP) != 0;
        entry.loopback = (item->ifa_flags & IFF_LOOPBACK) != 0;
        entry.canBroadcast = (item->ifa_flags & IFF_BROADCAST) != 0;
        entry.canMulticast = (item->ifa_flags & IFF_MULTICAST) != 0;
        out.push_back(entry);
    }
    ::freeifaddrs(list);
    errorCode = 0;
    return true;
}

std::vector<LocalInterface> InterfacesFor(Reach reach, const std::vector<LocalInterface>& all) {
    std::vector<LocalInterface> chosen;
    for (const LocalInterface& entry : all) {
        const bool can = reach == Reach::Broadcast ? entry.canBroadcast : entry.canMulticast;
        if (!entry.up || entry.loopback || !can || entry.address == 0 || entry.index <= 0) {
            continue;
        }
        bool listed = false;
        for (const LocalInterface& other : chosen) {
            listed = listed || other.index == entry.index;
        }
        if (!listed) {
            chosen.push_back(entry);
        }
    }
    return chosen;
}

const LocalInterface* InterfaceForSubnet(const std::vector<LocalInterface>& interfaces,
                                         uint32_t address) {
    for (const LocalInterface& entry : interfaces) {
        if (SameSubnet(address, entry.address, entry.mask)) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace nelumo
