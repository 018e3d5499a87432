#include "Responder.h"

#include "protocol/Attributes.h"
#include "protocol/ByteOrder.h"
#include "protocol/Commands.h"
#include "protocol/PacketHeader.h"

#include <algorithm>
#include <string>

namespace nelumo::agent {

namespace {

// Appends one attribute item: type, length of the whole item, value.
void PutItem(Datagram& out, uint16_t type, const uint8_t* value, size_t n) {
    uint8_t head[kAttributeHeaderSize];
    StoreBe16(head, type);
    StoreBe16(head + 2, static_cast<uint16_t>(kAttributeHeaderSize + n));
    out.insert(out.end(), head, head + sizeof head);
    out.insert(out.end(), value, value + n);
}

void PutText(Datagram& out, uint16_t type, const std::string& text) {
    PutItem(out, type, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void PutU32(Datagram& out, uint16_t type, uint32_t value) {
    uint8_t bytes[4];
    StoreBe32(bytes, value);
    PutItem(out, type, bytes, sizeof bytes);
}

void PutAttributes(Datagram& out, const SwitchConfig& sw) {
    PutText(out, ATTR_PRODUCT_NAME, sw.productName);
    PutText(out, ATTR_SYSTEM_NAME, sw.systemName);
    PutText(out, ATTR_LOCATION, sw.location);
    PutU32(out, ATTR_IP_ADDRESS, ReportedAddress(sw));
    PutU32(out, ATTR_SUBNET_MASK, sw.subnetMask);
    PutU32(out, ATTR_GATEWAY, sw.gateway);
    PutU32(out, ATTR_TRAP_IP, sw.trapIp);
    // Agents of interface version 1 report the DHCP state in one byte, later ones in two.
    uint8_t dhcp[2];
    StoreBe16(dhcp, sw.dhcpState);
    if (sw.interfaceVersion == 1)
        PutItem(out, ATTR_DHCP, dhcp + 1, 1);
    else
        PutItem(out, ATTR_DHCP, dhcp, 2);
    if (sw.groupInterval >= 0)
        PutU32(out, ATTR_GROUP_INTERVAL, static_cast<uint32_t>(sw.groupInterval));
    uint8_t words[16];
    for (int i = 0; i < 4; ++i)
        StoreBe32(words + 4 * i, sw.capabilities[i]);
    PutItem(out, ATTR_CAPABILITIES, words, sizeof words);
}

// One handler per request command. It gets the request's header and attribute area and
// returns the reply, or nothing.
using Handler = Datagram (*)(SwitchConfig& sw, const PacketHeader& request,
                             const uint8_t* attributes, size_t attributeLength, uint32_t headerTag);

Datagram AnswerDiscover(SwitchConfig& sw, const PacketHeader& request, const uint8_t*, size_t,
                        uint32_t headerTag) {
    return BuildReport(sw, CMD_DISCOVER_REPLY, request.sequence, headerTag);
}

Datagram AnswerPoll(SwitchConfig& sw, const PacketHeader& request, const uint8_t*, size_t,
                    uint32_t headerTag) {
    return BuildReport(sw, CMD_POLL_REPLY, request.sequence, headerTag);
}

// Requests the switch recognises but does not act on yet: configuration, password and DHCP
// refresh (3 by MAC, 7 by address) and the firmware upgrade trigger (10).
Datagram NotYetHandled(SwitchConfig&, const PacketHeader&, const uint8_t*, size_t, uint32_t) {
    return {};
}

struct CommandHandler {
    uint16_t command;
    const char* name;
    Handler handle;
};

// The requests a switch answers. Traps (9) are not answers: a switch sends them on its own
// to its trap receiver at port B+6.
constexpr CommandHandler kHandlers[] = {
    {CMD_DISCOVER, "discover", AnswerDiscover},
    {CMD_SET_BROADCAST, "set-broadcast", NotYetHandled},
    {CMD_POLL, "poll", AnswerPoll},
    {CMD_SET_UNICAST, "set-unicast", NotYetHandled},
    {CMD_UPGRADE_TRIGGER, "upgrade-trigger", NotYetHandled},
};

const CommandHandler* FindHandler(uint16_t command) {
    for (const CommandHandler& handler : kHandlers)
        if (handler.command == command)
            return &handler;
    return nullptr;
}

} // namespace

Datagram BuildReport(const SwitchConfig& sw, uint16_t command, uint16_t sequence,
                     uint32_t headerTag) {
    PacketHeader header;
    header.protocolVersion = sw.protocolVersion;
    header.minorVersion = sw.minorVersion;
    std::copy(sw.mac, sw.mac + 6, header.mac);
    header.interfaceVersion = sw.interfaceVersion;
    header.command = sw.configurable ? command : CMD_NOT_CONFIGURABLE;
    header.headerTag = headerTag;
    header.sequence = sequence;
    switch (sw.fault) {
    case Fault::WrongTag:
        header.headerTag = ~headerTag;
        break;
    case Fault::MinorZero:
        header.minorVersion = 0;
        break;
    case Fault::Status:
        header.status = sw.faultStatus;
        break;
    case Fault::None:
    case Fault::Silent:
        break;
    }
    Datagram out(kHeaderSize);
    WriteHeader(header, out.data());
    if (sw.configurable && sw.protocolVersion == kProtocolVersion)
        PutAttributes(out, sw);
    return out;
}

Datagram Respond(SwitchConfig& sw, const uint8_t* datagram, size_t length, uint32_t headerTag) {
    PacketHeader request;
    if (!ReadHeader(datagram, length, request) || request.headerTag != headerTag)
        return {};
    const CommandHandler* handler = FindHandler(request.command);
    if (!handler)
        return {};
    Datagram reply =
        handler->handle(sw, request, datagram + kHeaderSize, length - kHeaderSize, headerTag);
    // A silent switch still acts on what it was told; only its answer is lost.
    if (sw.fault == Fault::Silent || sw.silenced)
        return {};
    return reply;
}

const char* RequestName(uint16_t command) {
    const CommandHandler* handler = FindHandler(command);
    return handler ? handler->name : nullptr;
}

} // namespace nelumo::agent
