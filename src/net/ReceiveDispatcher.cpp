#include "net/ReceiveDispatcher.h"

#include "protocol/Commands.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "protocol/PacketHeader.h"
#include "settings/AddressChecks.h"

#include <cstring>

namespace nelumo {

ReceiveDispatcher::ReceiveDispatcher(const EcfSettings& settings, ProtocolState& protocolState,
                                     DeviceLists& lists, MessageBoxes& boxes, DispatchHooks hooks)
    : settings_(settings), protocolState_(protocolState), lists_(lists), boxes_(boxes),
      hooks_(std::move(hooks)) {}

void ReceiveDispatcher::ReadAndDispatch(DatagramSocket& socket) {
    // Everything waiting is read at once, each datagram dispatched once; a bound keeps
    // the window responsive under a flood.
    ReceivedDatagram datagram;
    for (int i = 0; i < kDatagramsPerWakeUp && socket.Receive(datagram); ++i)
        DispatchDatagram(datagram.bytes, datagram.length, datagram.sender);
}

bool ReceiveDispatcher::IsUpgradeTarget(const DeviceEntry& record) const {
    if (!hooks_.upgradeTargetMac)
        return false;
    const std::string target = hooks_.upgradeTargetMac();
    return !target.empty() && target == FieldText(record.macText);
}

void ReceiveDispatcher::DispatchDatagram(const uint8_t* datagram, int length, uint32_t sender) {
    if (length < 0 || length > kReceiveBufferSize)
        return;
    // Each datagram works on its own copy, with fields past a short datagram reading as
    // zero: a message box below lets further datagrams in before this one is done.
    uint8_t buffer[kReceiveBufferSize] = {};
    std::memcpy(buffer, datagram, size_t(length));
    DeviceEntry record{};
    record.dhcpState = 2;      // not reported
    record.groupInterval = -1; // not reported

    PacketHeader header;
    ReadHeader(buffer, size_t(length), header);
    const uint16_t status = StatusCode(header.status);
    FormatMacText(header.mac, record.macText);
    if (header.headerTag != settings_.headerTag)
        return;
    record.protocolVersion = header.protocolVersion;
    record.interfaceVersion = header.interfaceVersion;
    SetDefaultCapabilities(record, header.interfaceVersion);
    record.minorVersion = header.minorVersion;
    if (header.minorVersion != 1)
        return;
    FormatIpText(sender, record.ipText);
    record.ipAddress = sender;
    parseRecord_ = record;

    if (header.protocolVersion != 2) {
        lists_.RecordBareReply(record, kBareReplyOtherProtocol);
        return;
    }
    if (header.command == CMD_NOT_CONFIGURABLE) {
        lists_.RecordBareReply(record, kBareReplyNotConfigurable);
        return;
    }
    if (header.command == CMD_DISCOVER_REPLY && IsUpgradeTarget(record) && hooks_.onRediscovered)
        hooks_.onRediscovered();
    if (!protocolState_.AcceptReplySequence(header.command, header.sequence))
        return;
    record.lastCommand = header.command;
    const uint8_t* attributes = buffer + kHeaderSize;
    if (status != STATUS_OK) {
        boxes_.Error(StatusMessage(status));
        if (status == STATUS_DHCP_REFRESH)
            lists_.OnDhcpRefreshFailed(record, attributes, length);
        return;
    }
    if (header.command == CMD_UPGRADE_TRIGGER_REPLY && IsUpgradeTarget(record)) {
        if (hooks_.onTriggerAcknowledged)
            hooks_.onTriggerAcknowledged();
        return;
    }
    if (header.command == CMD_TRAP) {
        if (hooks_.onTrap)
            hooks_.onTrap(record, attributes, length);
        parseRecord_ = record;
        return;
    }
    lists_.OnDeviceReport(record, attributes, length);
    parseRecord_ = record;
}

} // namespace nelumo
