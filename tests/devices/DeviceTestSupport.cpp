#include "DeviceTestSupport.h"

#include "protocol/FieldText.h"

#include <arpa/inet.h>

namespace nelumo::test {

uint32_t Ip(std::string_view dotted) {
    const std::string text(dotted);
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1 ? ntohl(address.s_addr) : 0;
}

void Datagram::Head(uint16_t type, size_t valueSize) {
    const size_t length = kAttributeHeaderSize + valueSize;
    bytes_.push_back(uint8_t(type >> 8));
    bytes_.push_back(uint8_t(type));
    bytes_.push_back(uint8_t(length >> 8));
    bytes_.push_back(uint8_t(length));
}

Datagram& Datagram::Text(uint16_t type, std::string_view text) {
    Head(type, text.size());
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

Datagram& Datagram::Address(uint16_t type, std::string_view dotted) {
    Head(type, 4);
    const uint32_t value = Ip(dotted);
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes_.push_back(uint8_t(value >> shift));
    }
    return *this;
}

Datagram& Datagram::Dhcp(uint16_t value, bool oneByte) {
    Head(ATTR_DHCP, oneByte ? 1 : 2);
    if (!oneByte) {
        bytes_.push_back(uint8_t(value >> 8));
    }
    bytes_.push_back(uint8_t(value));
    return *this;
}

Datagram& Datagram::GroupInterval(int32_t seconds) {
    Head(ATTR_GROUP_INTERVAL, 4);
    const auto value = uint32_t(seconds);
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes_.push_back(uint8_t(value >> shift));
    }
    return *this;
}

Datagram& Datagram::Capabilities(uint32_t word0, uint32_t word3) {
    Head(ATTR_CAPABILITIES, 16);
    for (const uint32_t word : {word0, 0u, 0u, word3}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes_.push_back(uint8_t(word >> shift));
        }
    }
    return *this;
}

DeviceEntry Reply(std::string_view macText, std::string_view ipText, uint16_t interfaceVersion,
                  uint16_t command) {
    DeviceEntry record{};
    SetFieldText(record.macText, macText);
    SetFieldText(record.ipText, ipText);
    record.ipAddress = Ip(ipText);
    record.protocolVersion = kProtocolVersion;
    record.minorVersion = kMinorVersion;
    record.interfaceVersion = interfaceVersion;
    SetDefaultCapabilities(record, interfaceVersion);
    record.dhcpState = kDhcpStateNotReported;
    record.groupInterval = kGroupIntervalNotReported;
    record.lastCommand = command;
    return record;
}

std::vector<std::string> Shown(const FakeMessageBoxes& boxes) {
    std::vector<std::string> shown;
    for (const MessageBoxRequest& box : boxes.shown) {
        const char* icon = box.icon == MessageIcon::Error         ? "error"
                           : box.icon == MessageIcon::Information ? "information"
                           : box.icon == MessageIcon::Warning     ? "warning"
                                                                  : "other";
        shown.push_back(box.caption + " [" + icon + "] " + box.text);
    }
    return shown;
}

std::vector<std::string> Cells(const FakeListView& list, int row) {
    return row >= 0 && row < list.RowCount() ? list.rows[size_t(row)].texts
                                             : std::vector<std::string>();
}

std::vector<std::string> ColumnTexts(const FakeListView& list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.RowCount(); ++row) {
        texts.push_back(list.Text(row, column));
    }
    return texts;
}

DeviceListsFixture::DeviceListsFixture(int multicastOnOff) {
    settings.headerTag = kTag;
    settings.multicast_interface_on_off = multicastOnOff;
    InsertDeviceColumns(discovery, monitor, settings);
}

void DeviceListsFixture::Report(DeviceEntry record, const Datagram& datagram) {
    lists.OnDeviceReport(record, datagram.Attributes(), datagram.Length());
}

void DeviceListsFixture::Discover(std::string_view macText, std::string_view ipText,
                                  const Datagram& datagram) {
    Report(Reply(macText, ipText), datagram);
}

int DeviceListsFixture::Monitor(std::string_view macText, std::string_view ipText, int statusIcon) {
    const int slot = monitor.RowCount();
    DeviceEntry entry = Reply(macText, ipText);
    entry.headerTag = kTag;
    entry.statusIcon = statusIcon;
    entry.answered = 1;
    tables.monitorTable.slots[size_t(slot)] = entry;
    lists.ShowMonitorRow(slot);
    return slot;
}

void DeviceListsFixture::SelectOnly(FakeListView& list, std::initializer_list<int> rows) {
    for (FakeListView::Row& row : list.rows) {
        row.selected = false;
    }
    for (const int row : rows) {
        list.SetSelected(row, true);
    }
}

int DeviceListsFixture::DiscoveryRowOf(std::string_view macText) const {
    for (int row = 0; row < discovery.RowCount(); ++row) {
        if (discovery.Text(row, kDiscoveryMacColumn) == macText) {
            return row;
        }
    }
    return -1;
}

int DeviceListsFixture::MonitorRowOf(std::string_view ipText) const {
    for (int row = 0; row < monitor.RowCount(); ++row) {
        if (monitor.Text(row, kMonitorIpColumn) == ipText) {
            return row;
        }
    }
    return -1;
}

} // namespace nelumo::test
