#pragma once

// What the main window's receiving parts share: the settings, the request state, both tables
// and lists, and the notices shown one at a time, over the tests' fakes.
#include "SwitchPresets.h"

#include "devices/DeviceColumns.h"
#include "support/CoreLists.h"

#include <cstdint>

namespace nelumo::fuzz {

// The lists start with the Group Interval column off and the seed datagrams' tag; notices wait
// as they do in the program until the input's events let them close.
struct ListsCore : test::CoreLists {
    ListsCore() : CoreLists(0) {
        settings.headerTag = kTag;
        boxes.hold = true;
    }

    // Whether the lists show the Group Interval column, as the settings say.
    void SetGroupColumn(uint8_t groupColumn) { settings.multicast_interface_on_off = groupColumn; }
};

} // namespace nelumo::fuzz
