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
                                   ProtocolState& protocolState, const EcfSettings& settings,
                                   Notices& notices)
    : sockets_(sockets), lists_(lists), protocolState_(protocolState), settings_(settings),
      notices_(notices) {}

void SetRequestSender::ShowFailure(const char* text) {
    Notice notice = ErrorNotice(text);
    notice.ownerless = true;
    notices_.Post(notice);
}

void SetRequestSender::Send(const TargetRef& target, std::string_view macText, uint32_t address,
                            SetRequestKind kind, const Encoder& encode,
                            const char* unicastFailure) {
    const bool unicast = target.origin == ListOrigin::Monitor;
    PacketHeader header =
        RequestHeader(unicast ? CMD_SET_UNICAST : CMD_SET_BROADCAST, settings_.headerTag);
    if (kind == SetRequestKind::DhcpRefresh) {
        header.minorVersion = kMinorVersion;
        header.interfaceVersion = kInterfaceVersion;
    }
    ParseHexText(macText.substr(0, 2 * sizeof header.mac), header.mac);
    header.sequence = protocolState_.SequenceCounter();
    const std::string pending(macText);
    protocolState_.SetPendingSetMac(pending.c_str());

    uint8_t datagram[kMaxDatagramSize] = {};
    WriteHeader(header, datagram);
    const size_t length = kHeaderSize + encode(datagram + kHeaderSize);

    if (unicast) {
        lists_.NoteRequestSent(target.index);
        if (!sockets_.unicastSocket().SendTo(address, settings_.agentPort, datagram, length)) {
            ShowFailure(unicastFailure);
        }
    } else {
        lists_.NoteBroadcastSent();
        if (!sockets_.SendBroadcast(datagram, length)) {
            ShowFailure(kUdpSetSendErrorMessage);
        } else if (!sockets_.SendToGroup(datagram, length)) {
            ShowFailure(kUdpSetSendErrorMessage);
        }
    }
    // The datagram carried the password in the clear, as the switches require; no copy of
    // it stays behind.
    explicit_bzero(datagram, sizeof datagram);
}

} // namespace nelumo
