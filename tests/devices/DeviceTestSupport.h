#pragma once

#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "platform/FakeListView.h"
#include "platform/FakeMessageBoxes.h"
#include "protocol/Attributes.h"
#include "protocol/Commands.h"
#include "protocol/DeviceEntry.h"
#include "protocol/PacketHeader.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"
#include "support/ListHelpers.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo::test {

inline constexpr uint32_t kTag = 0x4E4C4D31;

// Host-order value of a dotted address.
// A reply datagram: the header bytes (their content is not read here) and attributes.
class Datagram {
public:
    Datagram& Text(uint16_t type, std::string_view text);
    Datagram& Address(uint16_t type, std::string_view dotted);
    Datagram& Dhcp(uint16_t value, bool oneByte = false);
    Datagram& GroupInterval(int32_t seconds);
    Datagram& Capabilities(uint32_t word0, uint32_t word3);

    const uint8_t* Attributes() const { return bytes_.data() + kHeaderSize; }
    int Length() const { return int(bytes_.size()); }

private:
    void Head(uint16_t type, size_t valueSize);
    std::vector<uint8_t> bytes_ = std::vector<uint8_t>(kHeaderSize);
};

// The record as the dispatcher hands it over: header data and presets, no attributes.
DeviceEntry Reply(std::string_view macText, std::string_view ipText, uint16_t interfaceVersion = 3,
                  uint16_t command = CMD_DISCOVER_REPLY);

// "caption [icon] text" of every box shown.
std::vector<std::string> Shown(const FakeMessageBoxes& boxes);

// The cells of one row, and one column of every row.
std::vector<std::string> Cells(const FakeListView& list, int row);
std::vector<std::string> ColumnTexts(const FakeListView& list, int column);

// Both lists with their columns, the tables and the handlers, Group Interval on.
class DeviceListsFixture : public DeviceListsParts {
public:
    explicit DeviceListsFixture(int multicastOnOff = 1);

    void Report(DeviceEntry record, const Datagram& datagram = {});
    // A switch in the Discovery List, as a discovery reply puts it there.
    void Discover(std::string_view macText, std::string_view ipText, const Datagram& datagram = {});
    // A switch in the Monitor List, as loading the monitor list file puts it there.
    int Monitor(std::string_view macText, std::string_view ipText, int statusIcon = -1);
    int DiscoveryRowOf(std::string_view macText) const;
    int MonitorRowOf(std::string_view ipText) const;
};

} // namespace nelumo::test
