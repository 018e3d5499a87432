#pragma once

#include "devices/DeviceColumns.h"
#include "devices/DeviceTable.h"
#include "platform/ListView.h"
#include "platform/Notices.h"
#include "protocol/DeviceEntry.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <string_view>

namespace nelumo {

inline constexpr const char* kDevicesFullMessage =
    "Cannot add device.\nMaximum of 256 devices reached.";
inline constexpr const char* kDhcpRefreshFullMessage = "Add fail, out of 256 devices";
inline constexpr const char* kDuplicateIpMessage = "Duplicate IP address.";
inline constexpr const char* kAddFailCaption = "Add fail";
inline constexpr const char* kSetSuccessfulMessage = "Set successful";
inline constexpr const char* kInformationCaption = "Information";

// Why a reply is recorded without its attributes.
inline constexpr int kBareReplyNotConfigurable = 100;
inline constexpr int kBareReplyOtherProtocol = 101;

// The Discovery List (control 1000) and the Monitor List (control 1003) with the tables
// behind them. Runs on the main window's thread. Rows and slots are tied by their texts,
// not by position, since the Monitor List may be sorted.
//
// The report handlers take the record of their own datagram, so no record is shared
// between calls. What the operator is told is left as notices.
class DeviceLists {
public:
    DeviceLists(DeviceTables& tables, ListView& discoveryList, ListView& monitorList,
                Notices& notices, const EcfSettings& settings, ProtocolState& protocolState);

    // Looks among the used slots (as many as the list has rows). When nothing matches, the
    // slot is the row count: the place for a new switch, kMaxDevices when the table is full.
    SlotLookup FindDiscoverySlot(std::string_view text, MatchBy by) const;
    SlotLookup FindMonitorSlot(std::string_view text, MatchBy by) const;

    // Insert (rowState 0) or rewrite the row of a slot. Monitor rows then get their row
    // index as item data.
    void ShowMonitorRow(int slot);
    void ShowDiscoveryRow(int slot);

    // The Discovery List row whose MAC column starts with the same 12 characters, or the row
    // count when there is none (deleting that index deletes nothing).
    int FindDiscoveryRow(std::string_view macText) const;

    // A decoded report: `record` holds the header data, the dispatcher's presets and the
    // attributes. It updates the switch's monitor slot (by address, then by MAC) or else its
    // discovery slot, and confirms a reply to a pending set request.
    void OnDeviceReport(DeviceEntry& record);
    // The same after a failed DHCP refresh: the whole record replaces the slot, and the
    // pending set request stays pending.
    void OnDhcpRefreshFailed(DeviceEntry& record);
    // A reply stored without its attributes; reason kBareReplyNotConfigurable or
    // kBareReplyOtherProtocol.
    void RecordBareReply(DeviceEntry& record, int reason);

    // "Add to Monitor List" (control 1002): moves every selected switch to the Monitor List.
    void AddSelectedToMonitor();
    // Double click in the Discovery List: moves the one selected switch.
    void OnDiscoveryDoubleClick();

    void NoteRequestSent(int slot) { tables_.NoteRequestSent(slot); }
    void NoteBroadcastSent() { tables_.NoteBroadcastSent(); }
    // Table contents only; the rows are the caller's business.
    void ClearDiscoveryTable() { tables_.ClearDiscoveryTable(); }
    // Empties the Discovery List and its table together, so that no reply handled in
    // between can find one without the other.
    void ClearDiscoveryList();
    void ClearTables() { tables_.ClearTables(); }

private:
    enum class Store { Merge, WholeCopy };
    enum class MoveResult { Moved, Duplicate, MonitorFull };

    int DiscoveryCount() const;
    int MonitorCount() const;
    struct Selection {
        int monitorRow = -1;
        int discoveryRow = -1;
    };
    Selection RememberSelection() const;
    void RestoreSelection(const Selection& selection);
    bool StoreReport(DeviceEntry& record, Store store, const char* fullMessage);
    bool StoreInMonitorTable(DeviceEntry& record, Store store, bool alsoByMac);
    bool StoreInDiscoveryTable(DeviceEntry& record, Store store);
    void PresetStored(DeviceEntry& record, int rowState, int statusIcon) const;
    int FindMonitorRow(const DeviceEntry& entry) const;
    MoveResult MoveToMonitor(int slot, int discoveryCount);
    void TellMoveFailure(MoveResult result);

    DeviceTables& tables_;
    ListView& discoveryList_;
    ListView& monitorList_;
    Notices& notices_;
    const EcfSettings& settings_;
    ProtocolState& protocolState_;
};

} // namespace nelumo
