#pragma once

#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "monitoring/MonitorListEditing.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"
#include "protocol/PacketHeader.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"
#include "support/CoreLists.h"
#include "support/FakeList.h"
#include "support/FakeNotices.h"
#include "support/ListHelpers.h"

#include <arpa/inet.h>

#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Kept in its own namespace: other fixtures of this test program live in nelumo::test.
namespace nelumo::listtest {

using test::Ip;
using test::kTag;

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
    entry.statusIcon = kStatusIconNone;
    entry.answered = 1;
    return entry;
}

using test::Shown;

using test::ColumnTexts;

inline std::vector<int> Images(const test::FakeList& list) {
    std::vector<int> images;
    for (int row = 0; row < list.RowCount(); ++row) {
        images.push_back(list.Image(row));
    }
    return images;
}

// Both main lists with their columns (Group Interval on) and the tables behind them.
class ListsFixture : public test::CoreLists {
public:
    // The names these tests give the lists.
    test::FakeList& discovery = discoveryList;
    test::FakeList& monitor = monitorList;

    // Appends a switch to the Monitor List; returns its slot.
    int Monitor(DeviceEntry entry) {
        entry.rowState = 0;
        return lists.AppendMonitor(RecordOf(entry)).value_or(-1);
    }
    int Monitor(std::string_view macText, std::string_view ipText) {
        return Monitor(Switch(macText, ipText));
    }
    // Appends a switch to the Discovery List; returns its slot.
    int Discover(DeviceEntry entry) {
        entry.rowState = 0;
        return lists.AppendDiscovery(RecordOf(entry)).value_or(-1);
    }
    int Discover(std::string_view macText, std::string_view ipText) {
        return Discover(Switch(macText, ipText));
    }

    static void SelectOnly(test::FakeList& list, std::initializer_list<int> rows) {
        test::SelectOnly(list, rows);
    }

    // The address texts of the used monitor slots, in table order.
    std::vector<std::string> MonitorTableIps() const {
        std::vector<std::string> ips;
        for (int slot = 0; slot < monitor.RowCount(); ++slot) {
            ips.emplace_back(FieldText(tables.monitorTable[slot].ipText));
        }
        return ips;
    }
    std::vector<std::string> MonitorRowIps() const {
        return ColumnTexts(monitor, kMonitorIpColumn);
    }
};

} // namespace nelumo::listtest
