#pragma once

#include "protocol/Commands.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"
#include "protocol/PacketHeader.h"

#include <arpa/inet.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace nelumo::test {

// Host-order value of a dotted address; 0 when the text is no address.
inline uint32_t Ip(std::string_view dotted) {
    const std::string text(dotted);
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1 ? ntohl(address.s_addr) : 0;
}

// Host-order value of a.b.c.d.
inline uint32_t Host(int a, int b, int c, int d) {
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
}

// A switch that has answered, as the receive dispatcher hands its reply over: MAC and
// sender address, the versions, the presets for what it did not report, the capabilities
// its interface version implies and the reply's command. Tables and lists set the rest.
inline DeviceEntry AnsweredSwitch(std::string_view macText, std::string_view ipText,
                                  uint16_t interfaceVersion = kInterfaceVersion,
                                  uint16_t command = CMD_DISCOVER_REPLY) {
    DeviceEntry record{};
    SetFieldText(record.macText, macText);
    SetFieldText(record.ipText, ipText);
    record.ipAddress = Ip(ipText);
    record.protocolVersion = kProtocolVersion;
    record.minorVersion = kMinorVersion;
    record.interfaceVersion = interfaceVersion;
    SetDefaultCapabilities(record, interfaceVersion);
    record.dhcpState = kDhcpStateNotReported;
    record.groupInterval = kGroupIntervalNotReported;
    record.lastCommand = command;
    return record;
}

} // namespace nelumo::test
