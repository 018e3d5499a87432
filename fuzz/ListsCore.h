#pragma once

// What the main window's receiving parts share: the settings, the request state, both tables
// and lists, and the notices shown one at a time, over the tests' fakes.
#include "SwitchPresets.h"

#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"
#include "support/FakeList.h"
#include "support/FakeNotices.h"

#include <cstdint>

namespace nelumo::fuzz {

struct ListsCore {
    EcfSettings settings;
    ProtocolState protocolState;
    DeviceTables tables;
    test::FakeList discoveryList;
    test::FakeList monitorList;
    // Notices wait as they do in the program until the input's events let them close.
    test::FakeNotices boxes;
    DeviceLists lists{tables, discoveryList, monitorList, boxes, settings, protocolState};

    ListsCore() {
        settings.headerTag = kTag;
        boxes.hold = true;
        discoveryList.Show(lists.DiscoveryRows());
        monitorList.Show(lists.MonitorRows());
    }

    // Whether the lists show the Group Interval column, as the settings say.
    void SetGroupColumn(uint8_t groupColumn) { settings.multicast_interface_on_off = groupColumn; }
};

} // namespace nelumo::fuzz
