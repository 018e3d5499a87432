#pragma once

#include "devices/DeviceLists.h"
#include "net/DatagramSocket.h"
#include "platform/Notices.h"
#include "protocol/DeviceEntry.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace nelumo {

// Where datagrams that are not device reports go. Empty members lead nowhere.
struct DispatchHooks {
    // A trap: the bytes after the header, and the address it came from (host order).
    std::function<void(const uint8_t* payload, size_t length, uint32_t sender)> onTrap;
    // Whether a switch, by its MAC text, is being upgraded; then what it answered.
    std::function<bool(std::string_view mac)> isUpgradeTarget;
    std::function<void(std::string_view mac)> onRediscovered;
    std::function<void(std::string_view mac)> onTriggerAcknowledged;
    // A reply with an error status, after its box was posted: the status and the record.
    std::function<void(uint16_t status, const DeviceEntry& record)> onStatusReply;
};

// Checks each received datagram's header, decodes it once, and hands the finished record to
// the device lists, the payload to the trap handler, or a flag to the firmware upgrade.
// Runs on the main window's thread.
class ReceiveDispatcher {
public:
    ReceiveDispatcher(const EcfSettings& settings, ProtocolState& protocolState, DeviceLists& lists,
                      Notices& notices, DispatchHooks hooks = {});

    static constexpr int kDatagramsPerWakeUp = 64;

    // Reads the datagrams waiting on the socket that announced them and dispatches each.
    void ReadAndDispatch(DatagramSocket& socket);

    // Handles one datagram of length bytes (at most the receive buffer; longer ones are
    // cut to it) from sender (host order).
    void DispatchDatagram(const uint8_t* datagram, size_t length, uint32_t sender);

private:
    bool IsUpgradeTarget(const DeviceEntry& record) const;
    void ShowStatus(uint16_t status, DeviceEntry& record);

    const EcfSettings& settings_;
    ProtocolState& protocolState_;
    DeviceLists& lists_;
    Notices& notices_;
    DispatchHooks hooks_;
};

} // namespace nelumo
