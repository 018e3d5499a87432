#pragma once

#include "devices/DeviceLists.h"
#include "net/DatagramSocket.h"
#include "platform/MessageBoxes.h"
#include "protocol/DeviceEntry.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace nelumo {

// Where datagrams that are not device reports go. Empty members lead nowhere: until
// traps and firmware upgrades are handled, a trap is dropped and no switch is the
// upgrade target.
struct DispatchHooks {
    std::function<void(DeviceEntry& record, const uint8_t* attributeArea, int length)> onTrap;
    std::function<std::string()> upgradeTargetMac;
    std::function<void()> onRediscovered;
    std::function<void()> onTriggerAcknowledged;
};

// Checks each received datagram's header and hands it to the tables, the trap handler
// or the upgrade flags. Runs on the main window's thread.
class ReceiveDispatcher {
public:
    ReceiveDispatcher(const EcfSettings& settings, ProtocolState& protocolState, DeviceLists& lists,
                      MessageBoxes& boxes, DispatchHooks hooks = {});

    static constexpr int kDatagramsPerWakeUp = 64;

    // Reads the datagrams waiting on the socket that announced them and dispatches each.
    void ReadAndDispatch(DatagramSocket& socket);

    // Handles one datagram of length bytes (at most the receive buffer) from sender
    // (host order).
    void DispatchDatagram(const uint8_t* datagram, int length, uint32_t sender);

    // The record of the datagram dispatched last.
    const DeviceEntry& parseRecord() const { return parseRecord_; }
    void SetHooks(DispatchHooks hooks) { hooks_ = std::move(hooks); }

private:
    bool IsUpgradeTarget(const DeviceEntry& record) const;

    const EcfSettings& settings_;
    ProtocolState& protocolState_;
    DeviceLists& lists_;
    MessageBoxes& boxes_;
    DispatchHooks hooks_;
    DeviceEntry parseRecord_{};
};

} // namespace nelumo
