#pragma once

#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "monitoring/MonitorListEditing.h"
#include "support/FakeAddressPrompt.h"
#include "platform/FakeListView.h"
#include "platform/FakeMessageBoxes.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"
#include "protocol/PacketHeader.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <arpa/inet.h>

#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Kept in its own namespace: other fixtures of this test program live in nelumo::test.
namespace nelumo::listtest {

inline constexpr uint32_t kTag = 0x4E4C4D31;

// Host-order value of a dotted address.
inline uint32_t Ip(std::string_view dotted) {
    const std::string text(dotted);
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1 ? ntohl(address.s_addr) : 0;
}

// A switch as it stands in a table after it answered.
inline DeviceEntry Switch(std::string_view macText, std::string_view ipText) {
    DeviceEntry entry{};
    entry.headerTag = kTag;
    SetFieldText(entry.macText, macText);
    SetFieldText(entry.ipText, ipText);
    entry.ipAddress = Ip(ipText);
    entry.protocolVersion = kProtocolVersion;
    entry.minorVersion = kMinorVersion;
    entry.interfaceVersion = 3;
    entry.dhcpState = kDhcpStateNotReported;
    entry.groupInterval = kGroupIntervalNotReported;
    entry.rowState = 1;
    entry.statusIcon = kStatusImageNone;
    entry.answered = 1;
    return entry;
}

// "caption [icon] text" of every box shown.
inline std::vector<std::string> Shown(const FakeMessageBoxes& boxes) {
    std::vector<std::string> shown;
    for (const MessageBoxRequest& box : boxes.shown) {
        const char* icon = box.icon == MessageIcon::Error     ? "error"
                           : box.icon == MessageIcon::Warning ? "warning"
                                                              : "other";
        shown.push_back(box.caption + " [" + icon + "] " + box.text);
    }
    return shown;
}

inline std::vector<std::string> ColumnTexts(const FakeListView& list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.RowCount(); ++row) {
        texts.push_back(list.Text(row, column));
    }
    return texts;
}

inline std::vector<int> Images(const FakeListView& list) {
    std::vector<int> images;
    for (const FakeListView::Row& row : list.rows) {
        images.push_back(row.image);
    }
    return images;
}

// Answers the Remote IP dialog from a queue: an address is typed and applied, nothing is
// Cancel (also when the queue is empty).
using test::FakeAddressPrompt;

// Both main lists with their columns (Group Interval on) and the tables behind them.
class ListsFixture {
public:
    ListsFixture() {
        settings.headerTag = kTag;
        settings.multicast_interface_on_off = 1;
        InsertDeviceColumns(discovery, monitor, settings);
    }

    // Appends a switch to the Monitor List; returns its slot.
    int Monitor(DeviceEntry entry) {
        const int slot = monitor.RowCount();
        entry.rowState = 0;
        tables.monitorTable.slots[size_t(slot)] = entry;
        lists.ShowMonitorRow(slot);
        return slot;
    }
    int Monitor(std::string_view macText, std::string_view ipText) {
        return Monitor(Switch(macText, ipText));
    }
    // Appends a switch to the Discovery List; returns its slot.
    int Discover(DeviceEntry entry) {
        const int slot = discovery.RowCount();
        entry.rowState = 0;
        tables.discoveryTable.slots[size_t(slot)] = entry;
        lists.ShowDiscoveryRow(slot);
        return slot;
    }
    int Discover(std::string_view macText, std::string_view ipText) {
        return Discover(Switch(macText, ipText));
    }

    static void SelectOnly(FakeListView& list, std::initializer_list<int> rows) {
        for (FakeListView::Row& row : list.rows) {
            row.selected = false;
        }
        for (const int row : rows) {
            list.SetSelected(row, true);
        }
    }

    // The address texts of the used monitor slots, in table order.
    std::vector<std::string> MonitorTableIps() const {
        std::vector<std::string> ips;
        for (int slot = 0; slot < monitor.RowCount(); ++slot) {
            ips.emplace_back(FieldText(tables.monitorTable.slots[size_t(slot)].ipText));
        }
        return ips;
    }
    std::vector<std::string> MonitorRowIps() const {
        return ColumnTexts(monitor, kMonitorIpColumn);
    }

    DeviceTables tables;
    FakeListView discovery;
    FakeListView monitor;
    FakeMessageBoxes boxes;
    EcfSettings settings;
    ProtocolState protocol;
    DeviceLists lists{tables, discovery, monitor, boxes, settings, protocol};
};

} // namespace nelumo::listtest
