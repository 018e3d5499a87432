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

// A request as a handler sees it.
struct Request {
    PacketHeader header;
    const uint8_t* bytes; // the whole datagram
    size_t length;
    const uint8_t* attributes; // the bytes after the header
    size_t attributeLength;
};

// One handler per request command. It returns the reply, or nothing.
using Handler = Datagram (*)(SwitchConfig& sw, const Request& request,
                             const RequestContext& context);

Datagram AnswerDiscover(SwitchConfig& sw, const Request& request, const RequestContext& context) {
    return BuildReport(sw, CMD_DISCOVER_REPLY, request.header.sequence, context.headerTag);
}

Datagram AnswerPoll(SwitchConfig& sw, const Request& request, const RequestContext& context) {
    return BuildReport(sw, CMD_POLL_REPLY, request.header.sequence, context.headerTag);
}

// The DHCP refresh travels as a set request whose header carries version 2.1.3 instead of
// 2.0.0.
bool IsDhcpRefresh(const PacketHeader& header) {
    return header.minorVersion == kMinorVersion && header.interfaceVersion == kInterfaceVersion;
}

// Configuration, password change and DHCP refresh: checked, carried out and answered with the
// switch's settings as they stand afterwards.
Datagram CarryOutSet(SwitchConfig& sw, const Request& request, const RequestContext& context,
                     uint16_t replyCommand) {
    const uint16_t sequence = request.header.sequence;
    auto reply = [&](uint16_t status) {
        return BuildReport(sw, replyCommand, sequence, context.headerTag, status);
    };
    if (!sw.configurable)
        return reply(STATUS_OK); // goes out as CMD_NOT_CONFIGURABLE; nothing changes
    SetRequest set;
    if (!ParseSetAttributes(request.attributes, request.attributeLength, sw.interfaceVersion, set))
        return reply(STATUS_PARAMETERS);
    if (!PasswordAccepted(sw, set))
        return reply(STATUS_PASSWORD);
    // A lease renewal changes nothing here: the pretend DHCP server hands out the same lease.
    if (IsDhcpRefresh(request.header))
        return reply(sw.dhcpRefreshFails ? STATUS_DHCP_REFRESH : STATUS_OK);
    return reply(ApplySetRequest(sw, set, context.claimAddress));
}

// The program sends a request by MAC twice, by broadcast and to the group, with the same
// bytes. A copy of the request taken last is not carried out again: it gets the first copy's
// reply, or nothing from a switch that answers once per (command, sequence).
Datagram AnswerSet(SwitchConfig& sw, const Request& request, const RequestContext& context) {
    const uint16_t command = request.header.command;
    const uint16_t sequence = request.header.sequence;
    LastSetRequest& last = sw.lastSet;
    const bool sameNumber = last.valid && last.command == command && last.sequence == sequence;
    if (sw.answerOnce && sameNumber)
        return {};
    if (command == CMD_SET_BROADCAST && sameNumber &&
        std::equal(last.request.begin(), last.request.end(), request.bytes,
                   request.bytes + request.length))
        return last.reply;
    const uint16_t replyCommand =
        command == CMD_SET_BROADCAST ? CMD_SET_BROADCAST_REPLY : CMD_SET_UNICAST_REPLY;
    Datagram reply = CarryOutSet(sw, request, context, replyCommand);
    last.valid = true;
    last.command = command;
    last.sequence = sequence;
    last.request.assign(request.bytes, request.bytes + request.length);
    last.reply = reply;
    return reply;
}

// The header of sw's reply with the switch's fault applied, which may replace the status.
PacketHeader ReplyHeader(const SwitchConfig& sw, uint16_t command, uint16_t sequence,
                         uint32_t headerTag, uint16_t status) {
    PacketHeader header;
    header.protocolVersion = sw.protocolVersion;
    header.minorVersion = sw.minorVersion;
    std::copy(sw.mac, sw.mac + 6, header.mac);
    header.interfaceVersion = sw.interfaceVersion;
    header.command = command;
    header.status = status;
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
    return header;
}

// The upgrade trigger is answered with command 11 and the header alone, also by a switch
// that cannot be configured: new firmware is what it waits for.
Datagram AnswerTrigger(SwitchConfig& sw, const Request& request, const RequestContext& context) {
    if (sw.triggerSilent)
        return {};
    SetRequest trigger;
    uint16_t status = STATUS_PARAMETERS;
    if (ParseSetAttributes(request.attributes, request.attributeLength, sw.interfaceVersion,
                           trigger))
        status = trigger.password == sw.password ? STATUS_OK : STATUS_PASSWORD;
    Datagram out(kHeaderSize);
    WriteHeader(ReplyHeader(sw, CMD_UPGRADE_TRIGGER_REPLY, request.header.sequence,
                            context.headerTag, status),
                out.data());
    return out;
}

// Whom a request is for besides the switches it reaches.
enum class Target : uint8_t {
    Anyone,
    ByMac,          // only the switch whose MAC the header carries
    ByMacWhenShared // the same when it came by broadcast or to the group
};

struct CommandHandler {
    uint16_t command;
    const char* name;
    Target target;
    Handler handle;
};

// The requests a switch answers. Traps (9) are not answers: a switch sends them on its own
// to its trap receiver at port B+6.
constexpr CommandHandler kHandlers[] = {
    {CMD_DISCOVER, "discover", Target::Anyone, AnswerDiscover},
    {CMD_SET_BROADCAST, "set-broadcast", Target::ByMac, AnswerSet},
    {CMD_POLL, "poll", Target::Anyone, AnswerPoll},
    {CMD_SET_UNICAST, "set-unicast", Target::ByMacWhenShared, AnswerSet},
    {CMD_UPGRADE_TRIGGER, "upgrade-trigger", Target::ByMac, AnswerTrigger},
};

const CommandHandler* FindHandler(uint16_t command) {
    for (const CommandHandler& handler : kHandlers)
        if (handler.command == command)
            return &handler;
    return nullptr;
}

} // namespace

Datagram BuildReport(const SwitchConfig& sw, uint16_t command, uint16_t sequence,
                     uint32_t headerTag, uint16_t status) {
    const uint16_t sent = sw.configurable ? command : CMD_NOT_CONFIGURABLE;
    Datagram out(kHeaderSize);
    WriteHeader(ReplyHeader(sw, sent, sequence, headerTag, status), out.data());
    if (sw.configurable && sw.protocolVersion == kProtocolVersion)
        PutAttributes(out, sw);
    return out;
}

Datagram Respond(SwitchConfig& sw, const uint8_t* datagram, size_t length,
                 const RequestContext& context) {
    PacketHeader header;
    if (!ReadHeader(datagram, length, header) || header.headerTag != context.headerTag)
        return {};
    if (IsRestarting(sw, context.nowMs))
        return {};
    const CommandHandler* handler = FindHandler(header.command);
    if (!handler)
        return {};
    const bool byMac = handler->target == Target::ByMac ||
                       (handler->target == Target::ByMacWhenShared && context.shared);
    if (byMac && !std::equal(sw.mac, sw.mac + 6, header.mac))
        return {};
    sw.lastRequest.assign(datagram, datagram + length);
    sw.lastRequestByCommand[header.command] = sw.lastRequest;
    const Request request{header, datagram, length, datagram + kHeaderSize, length - kHeaderSize};
    Datagram reply = handler->handle(sw, request, context);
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
