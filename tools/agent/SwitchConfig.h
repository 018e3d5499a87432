#pragma once

#include "TftpState.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nelumo::agent {

using Datagram = std::vector<uint8_t>;

// The most switches one agent process simulates.
inline constexpr int kMaxSwitches = 300;

// Longest texts a switch reports: the capacities of the program's record fields.
inline constexpr size_t kMaxProductName = 80;
inline constexpr size_t kMaxSystemName = 20;
inline constexpr size_t kMaxLocation = 26;
inline constexpr size_t kMaxPassword = 20;

// Misbehaviour a switch shows in every reply.
enum class Fault : uint8_t {
    None,
    WrongTag,  // the header tag with every bit inverted
    MinorZero, // minor version 0
    Status,    // the status field set to faultStatus
    Silent,    // no reply at all
};

// Default length of the restart that follows a complete firmware image.
inline constexpr int64_t kDefaultRestartMs = 8000;

// The set request a switch took last, so that a second copy of it is recognised.
struct LastSetRequest {
    bool valid = false;
    uint16_t command = 0;
    uint16_t sequence = 0;
    Datagram request;
    Datagram reply;
};

// One simulated switch: what it reports about itself and how it behaves. Addresses are held
// in host order.
struct SwitchConfig {
    uint32_t ip = 0;
    uint32_t reportedIp = 0; // what its IP address attribute says; 0: its own address
    uint8_t mac[6] = {};
    std::string productName;
    std::string systemName;
    std::string location;
    uint32_t subnetMask = 0xFFFFFF00;
    uint32_t gateway = 0;
    uint32_t trapIp = 0;
    uint16_t protocolVersion = 2;
    uint16_t minorVersion = 1;
    uint16_t interfaceVersion = 3;
    uint32_t capabilities[4] = {};
    uint16_t dhcpState = 0;     // 0 off, anything else on
    int32_t groupInterval = -1; // seconds; -1: the switch does not report it
    std::string password = "admin";
    bool configurable = true; // false: answers "not configurable" until upgraded
    Fault fault = Fault::None;
    uint16_t faultStatus = 0;
    bool answerOnce = false;       // a set request is answered once per (command, sequence)
    bool dhcpRefreshFails = false; // a DHCP refresh is answered with status 6
    bool triggerSilent = false;    // the upgrade trigger gets no answer
    TftpFaults tftpFaults;
    int64_t restartMs = kDefaultRestartMs; // -1: the switch never comes back

    // What the switch is doing; requests and the control channel change it.
    bool silenced = false; // told over the control channel to answer nothing
    bool restarting = false;
    uint64_t restartEndsMs = 0; // monotonic milliseconds
    LastSetRequest lastSet;
    Datagram lastRequest; // the last request it took, whatever its command
    std::map<uint16_t, Datagram> lastRequestByCommand;
    TftpState tftp;
};

// Whether sw is restarting at nowMs (monotonic milliseconds). A restart that is over ends
// here: the switch comes back configurable.
bool IsRestarting(SwitchConfig& sw, uint64_t nowMs);

// Starts the restart that follows a complete firmware image: the switch forgets its
// transfers and its last set request and answers nothing until restartMs have passed.
void StartRestart(SwitchConfig& sw, uint64_t nowMs);

// The address a switch reports in its IP address attribute.
inline uint32_t ReportedAddress(const SwitchConfig& sw) {
    return sw.reportedIp != 0 ? sw.reportedIp : sw.ip;
}

// Capability words of a switch that was given none: the attribute mask its interface version
// implies (types 1 to 9 for version 1, 1 to 10 for version 2, and the group interval on top
// for later versions when the switch reports one); words 1 to 3 zero.
void SetDefaultCapabilities(SwitchConfig& sw);

// Address of the generated switch with the given 0-based index: 198.51.100.11 to .254, then
// 203.0.113.11 upward.
uint32_t GeneratedAddress(int index);

// count switches (1 to kMaxSwitches) with varied names, versions and settings; empty for a
// count out of range.
std::vector<SwitchConfig> GenerateSwitches(int count);

} // namespace nelumo::agent
