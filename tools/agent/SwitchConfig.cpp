/*
 * Generates the simulated switches and runs their restart cycle. GenerateSwitches sets version and
 * group interval before SetDefaultCapabilities, which reads both. StartRestart arms restarting and
 * restartEndsMs; IsRestarting ends the restart lazily the next time it is asked.
 */
#include "SwitchConfig.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>

namespace nelumo::agent {

namespace {

constexpr uint32_t kFirstNet = 0xC6336400;  // 198.51.100.0
constexpr uint32_t kSecondNet = 0xCB007100; // 203.0.113.0
constexpr int kFirstHost = 11;
// 244 hosts per network, .11 through .254.
constexpr int kHostsPerNet = 254 - kFirstHost + 1;

constexpr const char* kProducts[] = {
    "NL-508 8-Port Managed Switch",          "NL-516P 16-Port PoE Switch",
    "NL-524 24-Port Gigabit Switch",         "NL-1008 Desktop Switch",
    "NL-2410X Rack Switch with 10G Uplinks",
};

constexpr const char* kLocations[] = {
    "Rack A1", "Rack A2", "Office 1st floor", "Lab bench", "Server room", "",
};

} // namespace

void SetDefaultCapabilities(SwitchConfig& sw) {
    // Version 3 switches get the group interval bit only when groupInterval is not -1.
    uint32_t mask = 0x3FF;
    if (sw.interfaceVersion == 1)
        mask = 0x1FF;
    else if (sw.interfaceVersion != 2 && sw.groupInterval >= 0)
        mask |= 0x200000;
    sw.capabilities[0] = mask;
    sw.capabilities[1] = 0;
    sw.capabilities[2] = 0;
    sw.capabilities[3] = 0;
}

bool IsRestarting(SwitchConfig& sw, uint64_t nowMs) {
    if (sw.restarting && nowMs >= sw.restartEndsMs) {
        sw.restarting = false;
        // New firmware: a switch that could not be configured before now can.
        sw.configurable = true;
    }
    return sw.restarting;
}

void StartRestart(SwitchConfig& sw, uint64_t nowMs) {
    sw.restarting = true;
    // A negative restartMs sets the end to the largest value, so the restart never ends.
    sw.restartEndsMs = sw.restartMs < 0 ? std::numeric_limits<uint64_t>::max()
                                        : nowMs + static_cast<uint64_t>(sw.restartMs);
    sw.tftp.transfers.clear();
    // Clearing lastSet makes a copy of a set request from before the restart run again.
    sw.lastSet = {};
}

uint32_t GeneratedAddress(int index) {
    if (index < kHostsPerNet)
        return kFirstNet + static_cast<uint32_t>(kFirstHost + index);
    return kSecondNet + static_cast<uint32_t>(kFirstHost + index - kHostsPerNet);
}

std::vector<SwitchConfig> GenerateSwitches(int count) {
    std::vector<SwitchConfig> switches;
    if (count < 1 || count > kMaxSwitches)
        return switches;
    for (int i = 0; i < count; ++i) {
        const int n = i + 1;
        SwitchConfig sw;
        sw.ip = GeneratedAddress(i);
        const uint8_t mac[6] = {
            0x02, 0x4E, 0x4C, 0x00, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
        std::copy(mac, mac + 6, sw.mac);
        sw.productName = kProducts[static_cast<size_t>(i) % std::size(kProducts)];
        char name[kMaxSystemName + 1];
        std::snprintf(name, sizeof name, "switch-%03d", n);
        sw.systemName = name;
        sw.location = kLocations[static_cast<size_t>(i) % std::size(kLocations)];
        sw.gateway = (sw.ip & 0xFFFFFF00) | 1;
        sw.trapIp = sw.gateway;
        // Mostly current agents, with some of the two older interface versions among them.
        switch (i % 8) {
        case 2:
        case 7:
            sw.interfaceVersion = 2;
            break;
        case 4:
            sw.interfaceVersion = 1;
            break;
        default:
            sw.interfaceVersion = 3;
            break;
        }
        // DHCP is on for indices 1, 4, 7 and so on.
        sw.dhcpState = i % 3 == 1 ? 1 : 0;
        if (sw.interfaceVersion == 3) {
            constexpr int32_t kIntervals[] = {120, 0, -1, 300};
            // Index 6 is version 3 and gets -1, so it reports no interval and gets no interval
            // bit.
            sw.groupInterval = kIntervals[i % 4];
        }
        SetDefaultCapabilities(sw);
        if (i % 5 == 3)
            sw.capabilities[3] = 0x20000000;
        switches.push_back(sw);
    }
    return switches;
}

} // namespace nelumo::agent
