/*
 * Turns each received datagram into a DeviceEntry and routes it. ReadAndDispatch drains a bounded
 * number of datagrams from a socket, and DispatchDatagram checks each header against the
 * configured tag and fills the header-derived fields. By protocol version, command, reply sequence
 * and status, it then sends the record to the device lists, the error notices, the trap hook or
 * the upgrade hooks, with ProtocolState deciding which reply sequences are accepted.
 */
#include "net/ReceiveDispatcher.h"

#include "protocol/AttributeCodec.h"
#include "protocol/Commands.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "protocol/PacketHeader.h"
#include "settings/AddressChecks.h"

#include <algorithm>
#include <span>

namespace nelumo {

ReceiveDispatcher::ReceiveDispatcher(const EcfSettings& settings, ProtocolState& protocolState,
                                     DeviceLists& lists, Notices& notices, DispatchHooks hooks)
    : settings_(settings), protocolState_(protocolState), lists_(lists), notices_(notices),
      hooks_(std::move(hooks)) {}

void ReceiveDispatcher::ReadAndDispatch(DatagramSocket& socket) {
    // Everything waiting is read at once, each datagram dispatched once; a bound keeps
    // the window responsive under a flood.
    ReceivedDatagram datagram;
    // The count is checked before Receive, so no datagram beyond the 64th is read and then left
    // undispatched.
    for (int i = 0; i < kDatagramsPerWakeUp && socket.Receive(datagram); ++i) {
        // A negative length from the socket is taken as 0.
        DispatchDatagram(datagram.bytes, static_cast<size_t>(std::max(datagram.length, 0)),
                         datagram.sender);
    }
}

bool ReceiveDispatcher::IsUpgradeTarget(const DeviceEntry& record) const {
    const std::string_view mac = FieldText(record.macText);
    // An empty MAC text or an unset hook means no switch is treated as an upgrade target.
    return hooks_.isUpgradeTarget && !mac.empty() && hooks_.isUpgradeTarget(mac);
}

void ReceiveDispatcher::ShowStatus(uint16_t status, DeviceEntry& record) {
    const Notice notice = ErrorNotice(StatusMessage(status));
    if (status != STATUS_DHCP_REFRESH) {
        notices_.Post(notice);
        return;
    }
    // The failed refresh still updates the switch's row once its box is closed, from this
    // datagram's own record. While the box waits, the latest record of each switch waits.
    notices_.PostThen(notice, std::string(FieldText(record.macText)),
                      [this, record]() mutable { lists_.OnDhcpRefreshFailed(record); });
}

void ReceiveDispatcher::DispatchDatagram(const uint8_t* datagram, size_t length, uint32_t sender) {
    // The clamp keeps the payload span within the receive buffer size whatever length the caller
    // passes.
    length = std::min(length, static_cast<size_t>(kReceiveBufferSize));
    PacketHeader header;
    ReadHeader(datagram, length, header);
    if (!IsAcceptedHeader(header, settings_.headerTag)) {
        return;
    }
    const std::span<const uint8_t> payload =
        length > kHeaderSize
            ? std::span<const uint8_t>(datagram + kHeaderSize, length - kHeaderSize)
            : std::span<const uint8_t>();

    // The markers for DHCP state and group interval stay in the record unless decoded attributes
    // replace them.
    DeviceEntry record{};
    record.dhcpState = kDhcpStateNotReported;
    record.groupInterval = kGroupIntervalNotReported;
    FormatMacText(header.mac, record.macText);
    record.protocolVersion = header.protocolVersion;
    record.interfaceVersion = header.interfaceVersion;
    SetDefaultCapabilities(record, header.interfaceVersion);
    record.minorVersion = header.minorVersion;
    FormatIpText(sender, record.ipText);
    record.ipAddress = sender;

    // Replies of another protocol version, or from a switch that cannot be configured, are listed
    // from header data alone, before the sequence check.
    if (header.protocolVersion != kProtocolVersion) {
        lists_.RecordBareReply(record, kBareReplyOtherProtocol);
        return;
    }
    if (header.command == CMD_NOT_CONFIGURABLE) {
        lists_.RecordBareReply(record, kBareReplyNotConfigurable);
        return;
    }
    // The rediscovery hook runs before the sequence check, so it fires even for a reply whose
    // sequence is then refused.
    if (header.command == CMD_DISCOVER_REPLY && IsUpgradeTarget(record) && hooks_.onRediscovered) {
        hooks_.onRediscovered(FieldText(record.macText));
    }
    if (!protocolState_.AcceptReplySequence(header.command, header.sequence)) {
        return;
    }
    const uint16_t status = StatusCode(header.status);
    // An error reply has its attributes decoded for the notice and the hook, but it never reaches
    // OnDeviceReport.
    if (status != STATUS_OK) {
        DecodeAttributes(payload.data(), payload.size(), record);
        ShowStatus(status, record);
        if (hooks_.onStatusReply) {
            hooks_.onStatusReply(status, record);
        }
        return;
    }
    if (header.command == CMD_UPGRADE_TRIGGER_REPLY && IsUpgradeTarget(record)) {
        if (hooks_.onTriggerAcknowledged) {
            hooks_.onTriggerAcknowledged(FieldText(record.macText));
        }
        return;
    }
    // Only a reply that gets this far names its command in the record.
    record.lastCommand = header.command;
    // The trap payload is passed on raw and is not decoded into the record.
    if (header.command == CMD_TRAP) {
        if (hooks_.onTrap) {
            hooks_.onTrap(payload.data(), payload.size(), sender);
        }
        return;
    }
    DecodeAttributes(payload.data(), payload.size(), record);
    lists_.OnDeviceReport(record);
}

} // namespace nelumo
