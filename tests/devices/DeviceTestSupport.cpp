/*
 * Helpers for the device list tests. They put switches into the Discovery and Monitor lists the
 * way a reply or the monitor list file does, and find a switch's row again by the text in one
 * column.
 */
#include "DeviceTestSupport.h"

#include "protocol/AttributeCodec.h"
#include "protocol/FieldText.h"

namespace nelumo::test {

DeviceListsFixture::DeviceListsFixture(int multicastOnOff) : CoreLists(multicastOnOff) {}

// The attributes are decoded into the record first, so the lists see them as part of the report.
void DeviceListsFixture::Report(DeviceEntry record, const Bytes& attributes) {
    DecodeAttributes(attributes.data.data(), attributes.data.size(), record);
    lists.OnDeviceReport(record);
}

void DeviceListsFixture::Discover(std::string_view macText, std::string_view ipText,
                                  const Bytes& attributes) {
    Report(AnsweredSwitch(macText, ipText), attributes);
}

int DeviceListsFixture::Monitor(std::string_view macText, std::string_view ipText, int statusIcon) {
    DeviceEntry entry = AnsweredSwitch(macText, ipText);
    entry.headerTag = kTag;
    entry.statusIcon = statusIcon;
    entry.answered = 1;
    // The switch is marked answered and tagged with kTag. The result is its slot, or -1 when
    // AppendMonitor gives no slot.
    return lists.AppendMonitor(RecordOf(entry)).value_or(-1);
}

int DeviceListsFixture::DiscoveryRowOf(std::string_view macText) const {
    // Rows are scanned in order, the first match wins, and -1 means none matched.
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
