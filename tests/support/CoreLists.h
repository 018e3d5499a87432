#pragma once

// The core's two main lists over the tests' fakes, for the fixtures that start from them: the
// settings and the request state, both tables, the fake lists that show their rows (and hold
// the operator's selection), the fake notices, and the DeviceLists wired over them.
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"
#include "support/FakeList.h"
#include "support/FakeNotices.h"
#include "support/HeaderTag.h"
#include "texts/OutcomeNotices.h"

#include <cstdint>
#include <cstring>

namespace nelumo::test {

// The shipped define.ecf's base port and multicast group.
inline constexpr uint16_t kBasePort = 0x5a10;
inline constexpr const char* kGroup = "239.255.100.200";

// Large (two tables of 256 switches): make it, or what holds it, on the heap, as TEST_F
// fixtures are.
struct CoreLists {
    // Settings with the test tag and the Group Interval column on or off; both lists shown.
    explicit CoreLists(int groupColumn = 1) {
        settings.headerTag = kTag;
        settings.multicast_interface_on_off = groupColumn;
        discoveryList.Show(lists.DiscoveryRows());
        monitorList.Show(lists.MonitorRows());
    }
    CoreLists(const CoreLists&) = delete;
    CoreLists& operator=(const CoreLists&) = delete;

    // The shipped base port and multicast group, for the fixtures that send.
    void UseShippedAddresses() {
        settings.SetBasePort(kBasePort);
        std::strcpy(settings.groupAddress, kGroup);
    }

    EcfSettings settings;
    ProtocolState protocolState;
    DeviceTables tables;
    FakeList discoveryList, monitorList;
    FakeNotices boxes;
    // The operator's selections, held by the fake lists.
    ListSelections selections{discoveryList, monitorList};
    // A confirmed set request is told as the station tells it.
    DeviceLists lists{tables, boxes, settings, protocolState,
                      [this](const DeviceEntry&) { boxes.Post(SetConfirmedNotice()); }};
};

} // namespace nelumo::test
