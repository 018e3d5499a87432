#include "DeviceTestSupport.h"

#include "protocol/FieldText.h"

#include <arpa/inet.h>

namespace nelumo::test {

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

DeviceListsFixture::DeviceListsFixture(int multicastOnOff)
    : DeviceListsParts(kTag, multicastOnOff) {}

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
