#pragma once

#include "window/ListGestures.h"

#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "protocol/Attributes.h"
#include "protocol/Commands.h"
#include "protocol/DeviceEntry.h"
#include "protocol/PacketHeader.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"
#include "support/CoreLists.h"
#include "support/Datagrams.h"
#include "support/FakeList.h"
#include "support/ListHelpers.h"
#include "support/Switches.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo::test {

// Both lists with their columns, the tables and the handlers, Group Interval on.
class DeviceListsFixture : public CoreLists {
public:
    explicit DeviceListsFixture(int multicastOnOff = 1);

    // The names these tests give the lists and the request state.
    FakeList& discovery = discoveryList;
    FakeList& monitor = monitorList;
    ProtocolState& protocol = protocolState;

    // Decodes the attributes into the record and hands it to the lists as a report.
    void Report(DeviceEntry record, const Bytes& attributes = {});
    // A switch in the Discovery List, as a discovery reply puts it there.
    void Discover(std::string_view macText, std::string_view ipText, const Bytes& attributes = {});
    // A switch in the Monitor List, as loading the monitor list file puts it there.
    int Monitor(std::string_view macText, std::string_view ipText, int statusIcon = -1);
    int DiscoveryRowOf(std::string_view macText) const;
    int MonitorRowOf(std::string_view ipText) const;

    // The window's gestures on the lists' selections.
    ListGestures gestures{lists, discovery, monitor, boxes};
};

} // namespace nelumo::test
