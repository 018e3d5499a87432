/*
 * Builds and sends one set request for a device dialog. The header is picked by the list the
 * target came from and by the request kind, then stamped with the switch's MAC and the current
 * sequence number. The caller's encoder writes the attributes into the same buffer. The MAC is
 * recorded as the pending set before anything goes out, and the request is counted against the
 * target row or against the broadcast. The buffer is zeroed before the single return.
 */
#include "config/SetRequestSender.h"

#include "protocol/AttributeCodec.h"
#include "protocol/Commands.h"
#include "protocol/FieldText.h"
#include "protocol/PacketHeader.h"
#include "settings/AddressChecks.h"

#include <cstring>
#include <string>

namespace nelumo {

SetRequestSender::SetRequestSender(Sockets& sockets, DeviceLists& lists,
                                   ProtocolState& protocolState, const EcfSettings& settings)
    : sockets_(sockets), lists_(lists), protocolState_(protocolState), settings_(settings) {}

Outcome SetRequestSender::Send(const TargetRef& target, std::string_view macText, uint32_t address,
                               SetRequestKind kind, const Encoder& encode,
                               LocalFailure unicastFailure) {
    // Only a Monitor List target is sent unicast; any other origin goes by broadcast and to the
    // group.
    const bool unicast = target.origin == ListOrigin::Monitor;
    PacketHeader header =
        RequestHeader(unicast ? CMD_SET_UNICAST : CMD_SET_BROADCAST, settings_.headerTag);
    // Only a DHCP refresh overrides the version fields; a Setting request keeps what RequestHeader
    // wrote.
    if (kind == SetRequestKind::DhcpRefresh) {
        header.minorVersion = kMinorVersion;
        header.interfaceVersion = kInterfaceVersion;
    }
    // At most two hex characters per MAC byte are parsed, so a longer text is cut to the field's
    // size.
    ParseHexText(macText.substr(0, 2 * sizeof header.mac), header.mac);
    header.sequence = protocolState_.SequenceCounter();
    // The copy hands the pending MAC over as a NUL-terminated string, which a string_view need not
    // be.
    const std::string pending(macText);
    protocolState_.SetPendingSetMac(pending.c_str());

    uint8_t datagram[kMaxDatagramSize] = {};
    WriteHeader(header, datagram);
    // The encoder returns only the attribute size, so the header size is added to give the
    // datagram length.
    const size_t length = kHeaderSize + encode(datagram + kHeaderSize);

    Outcome outcome = Outcome::Done();
    if (unicast) {
        lists_.NoteRequestSent(target.index);
        if (!sockets_.unicastSocket().SendTo(address, settings_.agentPort, datagram, length)) {
            outcome = Outcome::Local(unicastFailure);
        }
    } else {
        lists_.NoteBroadcastSent();
        // If the broadcast fails, the group send is not tried; either failure gives the same local
        // error.
        if (!sockets_.SendBroadcast(datagram, length) || !sockets_.SendToGroup(datagram, length)) {
            outcome = Outcome::Local(LocalFailure::BroadcastSetSendFailed);
        }
    }
    // The datagram carried the password in the clear, as the switches require; no copy of
    // it stays behind.
    explicit_bzero(datagram, sizeof datagram);
    return outcome;
}

} // namespace nelumo
