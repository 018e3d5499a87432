#pragma once

#include "devices/DeviceRows.h"
#include "devices/DeviceTable.h"
#include "devices/SwitchRecord.h"
#include "outcome/Outcome.h"
#include "platform/Notices.h"
#include "protocol/DeviceEntry.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace nelumo {

inline constexpr const char* kDevicesFullMessage =
    "Cannot add device.\nMaximum of 256 devices reached.";
inline constexpr const char* kDhcpRefreshFullMessage = "Add fail, out of 256 devices";
inline constexpr const char* kDuplicateIpMessage = "Duplicate IP address.";

// Why a reply is recorded without its attributes.
inline constexpr int kBareReplyNotConfigurable = 100;
inline constexpr int kBareReplyOtherProtocol = 101;

// Which text identifies a switch in a lookup.
enum class MatchBy { Ip, Mac };

// The Discovery List (control 1000) and the Monitor List (control 1003): the two tables and
// the rows that show them. Every change of a table goes through here, so that its list always
// shows it: a slot and its row change together. Runs on the main window's thread; changes of
// the Monitor table hold its lock.
//
// The report handlers take the record of their own datagram, so no record is shared
// between calls. What the operator is told is left as notices.
class DeviceLists {
public:
    // setConfirmed: a reply confirmed the set request that waited for it (its record).
    DeviceLists(DeviceTables& tables, Notices& notices, const EcfSettings& settings,
                ProtocolState& protocolState,
                std::function<void(const DeviceEntry& reply)> setConfirmed = {});

    DeviceTables& Tables() { return tables_; }
    const DeviceTables& Tables() const { return tables_; }
    DeviceRows& DiscoveryRows() { return discoveryRows_; }
    DeviceRows& MonitorRows() { return monitorRows_; }
    const DeviceRows& DiscoveryRows() const { return discoveryRows_; }
    const DeviceRows& MonitorRows() const { return monitorRows_; }

    // The first used slot whose address text (or MAC text) is the text.
    std::optional<int> FindDiscoverySlot(std::string_view text, MatchBy by) const;
    std::optional<int> FindMonitorSlot(std::string_view text, MatchBy by) const;

    // A copy of a used monitor slot, read under the table's lock.
    std::optional<SwitchRecord> MonitorRecord(int slot) const;

    // Changes of the Monitor List, each with its row: a switch added at the end, a used slot
    // edited or written whole, slots taken out (the rest move up), everything emptied.
    std::optional<int> AppendMonitor(const SwitchRecord& record);
    // A switch added at the end of the Discovery List, as a report adds a new one.
    std::optional<int> AppendDiscovery(const SwitchRecord& record);
    void EditMonitor(int slot, const std::function<void(SwitchRecord&)>& edit);
    void ReplaceMonitor(int slot, const SwitchRecord& record);
    void RemoveMonitor(std::span<const int> slots);
    void ClearMonitor();

    // A decoded report: `report` holds the header data, the dispatcher's presets and the
    // attributes. It updates the switch's monitor slot (by address, then by MAC) or else its
    // discovery slot, and confirms a reply to a pending set request (setConfirmed).
    void OnDeviceReport(const DeviceEntry& report);
    // The same after a failed DHCP refresh: the whole record replaces the slot, and the
    // pending set request stays pending.
    void OnDhcpRefreshFailed(const DeviceEntry& report);
    // A reply stored without its attributes; reason kBareReplyNotConfigurable or
    // kBareReplyOtherProtocol.
    void RecordBareReply(const DeviceEntry& report, int reason);

    // Moves the switch of a Discovery List slot to the end of the Monitor List. Refused when
    // its address is listed there already or shared in the Discovery List, or when the
    // Monitor List is full (the switch stays where it is).
    Outcome MoveToMonitor(int discoverySlot);

    void NoteRequestSent(int slot) { tables_.NoteRequestSent(slot); }
    void NoteBroadcastSent() { tables_.NoteBroadcastSent(); }
    // Empties the Discovery List and its table together, so that no reply handled in
    // between can find one without the other.
    void ClearDiscoveryList();

private:
    enum class Store { Merge, WholeCopy };

    bool StoreReport(SwitchRecord& record, Store store, const char* fullMessage);
    bool StoreInMonitorTable(SwitchRecord& record, Store store, bool alsoByMac);
    bool StoreInDiscoveryTable(SwitchRecord& record, Store store);
    void PresetStored(SwitchRecord& record, int rowState, int statusIcon) const;
    // Shows what a monitor slot holds now: its row rewritten, or a new row for a new slot.
    void ShowMonitorSlot(int slot, const SwitchRecord* before);
    void ShowDiscoverySlot(int slot, const SwitchRecord* before);
    void RemoveDiscovery(std::span<const int> slots);

    DeviceTables& tables_;
    Notices& notices_;
    const EcfSettings& settings_;
    ProtocolState& protocolState_;
    DeviceRows discoveryRows_;
    DeviceRows monitorRows_;
    std::function<void(const DeviceEntry& reply)> setConfirmed_;
};

} // namespace nelumo
