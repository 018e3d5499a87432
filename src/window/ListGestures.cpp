/*
 * Turns the two lists' selections into changes of DeviceLists. A move looks up a switch in the
 * Discovery List by the MAC text its row shows and hands that slot to MoveToMonitor. It posts a
 * box for any outcome that NoticeOf gives one. Delete maps the selected Monitor rows to their
 * slots and removes them all in one call.
 */
#include "window/ListGestures.h"

#include "devices/DeviceColumns.h"
#include "texts/OutcomeNotices.h"

#include <string>
#include <vector>

namespace nelumo {

ListGestures::ListGestures(DeviceLists& lists, const RowSelection& discoverySelection,
                           const RowSelection& monitorSelection, Notices& notices)
    : lists_(lists), discoverySelection_(discoverySelection), monitorSelection_(monitorSelection),
      notices_(notices) {}

void ListGestures::Move(const std::string& macText) {
    const std::optional<int> slot = lists_.FindDiscoverySlot(macText, MatchBy::Mac);
    if (!slot) {
        return;
    }
    // A box appears only when NoticeOf returns one for the outcome, and each box is posted on its
    // own.
    if (const std::optional<Notice> notice = NoticeOf(lists_.MoveToMonitor(*slot))) {
        notices_.PostSeparately(*notice);
    }
}

void ListGestures::AddSelectedToMonitor() {
    // The switches are named by their MAC, as their rows show it: a row without one names
    // none, and a switch moved already is not found again.
    std::vector<std::string> macTexts;
    for (const int row : discoverySelection_.SelectedRows()) {
        macTexts.push_back(lists_.DiscoveryRows().Text(row, kDiscoveryMacColumn));
    }
    for (const std::string& macText : macTexts) {
        Move(macText);
    }
}

void ListGestures::OnDiscoveryDoubleClick() {
    const std::vector<int> rows = discoverySelection_.SelectedRows();
    // A double click does nothing when zero rows or several rows are selected.
    if (rows.size() != 1) {
        return;
    }
    Move(lists_.DiscoveryRows().Text(rows.front(), kDiscoveryMacColumn));
}

bool ListGestures::HasMonitorSelection() const {
    return !monitorSelection_.SelectedRows().empty();
}

void ListGestures::DeleteSelected() {
    // All slots are gathered first and handed to RemoveMonitor together.
    std::vector<int> slots;
    for (const int row : monitorSelection_.SelectedRows()) {
        slots.push_back(lists_.MonitorRows().SlotOf(row));
    }
    lists_.RemoveMonitor(slots);
}

} // namespace nelumo
