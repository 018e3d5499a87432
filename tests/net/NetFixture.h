#pragma once

#include "devices/DeviceLists.h"
#include "settings/EcfSettings.h"
#include "support/FakeList.h"
#include "support/FakeNotices.h"
#include "support/FakeTimers.h"

#include <cstring>

namespace nelumo::test {

inline constexpr uint32_t kTag = 0x4e4c4d4f;

// The two lists and their tables with the shipped settings, headless.
struct ListsFixture {
    EcfSettings settings;
    ProtocolState protocolState;
    DeviceTables tables;
    FakeList discoveryList, monitorList;
    FakeNotices boxes;
    FakeTimers timers;
    DeviceLists lists{tables, discoveryList, monitorList, boxes, settings, protocolState};

    ListsFixture() {
        settings.headerTag = kTag;
        settings.SetBasePort(0x5a10);
        std::strcpy(settings.groupAddress, "239.255.100.200");
        settings.multicast_interface_on_off = 1;
        discoveryList.Show(lists.DiscoveryRows());
        monitorList.Show(lists.MonitorRows());
    }
};

} // namespace nelumo::test
