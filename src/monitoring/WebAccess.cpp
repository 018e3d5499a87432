#include "monitoring/WebAccess.h"

#include "devices/DeviceColumns.h"
#include "protocol/FieldText.h"

#include <mutex>
#include <string>
#include <vector>

namespace nelumo {

namespace {

// One number of a dotted address: 1 to 3 digits, no leading zero, at most 255.
bool IsOctetText(std::string_view text) {
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text.front() == '0')) {
        return false;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value <= 255;
}

} // namespace

bool IsDottedIpv4(std::string_view text) {
    int octets = 0;
    for (;;) {
        const size_t dot = text.find('.');
        if (!IsOctetText(text.substr(0, dot))) {
            return false;
        }
        ++octets;
        if (dot == std::string_view::npos) {
            return octets == 4;
        }
        text.remove_prefix(dot + 1);
    }
}

WebAccess::WebAccess(DeviceLists& lists, ListSelections selections, Notices& notices,
                     Desktop& desktop)
    : lists_(lists), selections_(selections), notices_(notices), desktop_(desktop) {}

void WebAccess::OnAccessWeb() {
    if (!selections_.discovery.SelectedRows().empty()) {
        notices_.Error(kMustBeMonitoredMessage);
        return;
    }
    OpenSelected();
}

void WebAccess::OnMonitorDoubleClick() {
    OpenSelected();
}

void WebAccess::OpenSelected() {
    const std::vector<int> rows = selections_.monitor.SelectedRows();
    if (rows.size() >= 2) {
        notices_.Error(kOnlyOneDeviceMessage);
        return;
    }
    if (rows.empty()) {
        notices_.Error(kSelectMonitoredMessage);
        return;
    }
    const SwitchRecord entry =
        lists_.MonitorRecord(lists_.MonitorRows().SlotOf(rows.front())).value_or(SwitchRecord{});
    if (entry.firmwareState == kFirmwareStateNotConfigurable) {
        notices_.Error(kNeedsFirmwareMessage);
        return;
    }
    // The address may come from a loaded file: only a plain dotted address reaches the
    // browser, never a text that it could read as another address or a command.
    const std::string_view ipText = FieldText(entry.ipText);
    if (!IsDottedIpv4(ipText) || !desktop_.OpenUrl("http://" + std::string(ipText))) {
        notices_.Error(kNoBrowserMessage);
    }
}

} // namespace nelumo
