#pragma once

// The two main lists and their tables without a window, and what tests read off them.
#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"
#include "support/FakeList.h"
#include "support/FakeNotices.h"
#include "support/Switches.h"
#include "texts/OutcomeNotices.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo::test {

// "caption [icon] text" of every box shown.
template <typename Box> std::vector<std::string> ShownTexts(const std::vector<Box>& boxes) {
    std::vector<std::string> shown;
    for (const Box& box : boxes) {
        const char* icon = box.icon == MessageIcon::Error         ? "error"
                           : box.icon == MessageIcon::Information ? "information"
                           : box.icon == MessageIcon::Warning     ? "warning"
                                                                  : "other";
        shown.push_back(box.caption + " [" + icon + "] " + box.text);
    }
    return shown;
}
inline std::vector<std::string> Shown(const FakeNotices& notices) {
    return ShownTexts(notices.shown);
}

inline std::vector<std::string> Cells(const FakeList& list, int row) {
    return list.Cells(row);
}

inline std::vector<std::string> ColumnTexts(const FakeList& list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.RowCount(); ++row)
        texts.push_back(list.Text(row, column));
    return texts;
}

// Selects exactly the given rows.
inline void SelectOnly(FakeList& list, std::initializer_list<int> rows) {
    for (int row = 0; row < list.RowCount(); ++row)
        list.SetSelected(row, false);
    for (const int row : rows)
        list.SetSelected(row, true);
}

// The Discovery List and the Monitor List with their columns and the tables behind them.
struct DeviceListsParts {
    DeviceListsParts(uint32_t headerTag, int multicastOnOff) {
        settings.headerTag = headerTag;
        settings.multicast_interface_on_off = multicastOnOff;
        discovery.Show(lists.DiscoveryRows());
        monitor.Show(lists.MonitorRows());
    }

    DeviceTables tables;
    FakeList discovery;
    FakeList monitor;
    FakeNotices boxes;
    EcfSettings settings;
    ProtocolState protocol;
    // A confirmed set request is told as the station tells it.
    DeviceLists lists{
        tables, discovery, monitor, boxes, settings, protocol, [this](const DeviceEntry&) {
            boxes.Post(SetConfirmedNotice());
        }};
};

} // namespace nelumo::test
