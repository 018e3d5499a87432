/*
 * Keeps the Discovery and Monitor lists from both holding a selection, and sets the "DHCP Refresh"
 * button from the one switch a click leaves selected. The two changing handlers clear the other
 * list's selection before a change lands there. The two click handlers map the selected row to its
 * table slot, look up that slot's record and pass the result of OffersDhcpRefresh to the stored
 * callback.
 */
#include "monitoring/ListSelection.h"

#include "protocol/PacketHeader.h"

#include <string>
#include <utility>
#include <vector>

namespace nelumo {

bool OffersDhcpRefresh(const SwitchRecord& record) {
    return record.dhcpState == kDhcpStateOn && record.interfaceVersion >= kInterfaceVersion;
}

ListSelection::ListSelection(DeviceLists& lists, ListSelections selections,
                             EnableButton setDhcpRefreshEnabled)
    : lists_(lists), selections_(selections),
      setDhcpRefreshEnabled_(std::move(setDhcpRefreshEnabled)) {}

// An empty callback turns every button update into nothing, so a ListSelection can be built
// without a button.
void ListSelection::SetDhcpRefreshEnabled(bool enabled) {
    if (setDhcpRefreshEnabled_) {
        setDhcpRefreshEnabled_(enabled);
    }
}

void ListSelection::OnDiscoveryItemChanging() {
    RowSelection& monitor = selections_.monitor;
    const int row = monitor.FirstSelectedRow();
    if (row >= 0) {
        monitor.SetSelected(row, false);
    }
}

void ListSelection::OnMonitorItemChanging() {
    RowSelection& discovery = selections_.discovery;
    for (const int row : discovery.SelectedRows()) {
        discovery.SetSelected(row, false);
    }
}

void ListSelection::OnDiscoveryClick() {
    const std::vector<int> rows = selections_.discovery.SelectedRows();
    // With no row or several rows selected, the button keeps whatever state it last had.
    if (rows.size() != 1) {
        return;
    }
    // The row is mapped to its table slot through DeviceRows, whose order sorting changes. A slot
    // with no record disables the button.
    const SwitchRecord* record =
        lists_.Tables().discoveryTable.Find(lists_.DiscoveryRows().SlotOf(rows.front()));
    SetDhcpRefreshEnabled(record != nullptr && OffersDhcpRefresh(*record));
}

void ListSelection::OnMonitorClick() {
    const std::vector<int> rows = selections_.monitor.SelectedRows();
    if (rows.size() != 1) {
        return;
    }
    // The monitor record comes back by value, so nothing in the table is referenced once the call
    // returns. An empty result disables the button.
    const std::optional<SwitchRecord> record =
        lists_.MonitorRecord(lists_.MonitorRows().SlotOf(rows.front()));
    SetDhcpRefreshEnabled(record && OffersDhcpRefresh(*record));
}

} // namespace nelumo
