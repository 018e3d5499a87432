#pragma once

#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "monitoring/EventLog.h"
#include "monitoring/TrapStore.h"
#include "net/Sockets.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"
#include "support/CoreLists.h"
#include "support/FakeList.h"
#include "support/FakeNotices.h"
#include "support/FakePlatform.h"
#include "support/FakeSocket.h"
#include "support/FakeTimers.h"
#include "support/Switches.h"
#include "support/TempFolder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo::test {

// "caption|icon|text" of every box shown.
inline std::vector<std::string> Boxes(const FakeNotices& boxes) {
    std::vector<std::string> out;
    for (const Notice& box : boxes.shown) {
        const char* icon = box.icon == MessageIcon::Error     ? "error"
                           : box.icon == MessageIcon::Warning ? "warning"
                                                              : "other";
        out.push_back(box.caption + "|" + icon + "|" + box.text);
    }
    return out;
}

// The Monitor List with its table, the event log in a fresh cfg folder, a fake clock, the
// sockets with a fake unicast socket and a recorded trap indicator. Large: create it on the heap
// (TEST_F fixtures are).
struct MonitoringFixture : CoreLists {
    MonitoringFixture() { settings.SetBasePort(kBasePort); }

    // A switch in the next free monitor slot, as adding it by hand or loading it from a file puts
    // it there, with its row shown. Returns the slot.
    int AddByHand(uint32_t address) { return Add(address, /*answered=*/0, -1, ""); }
    int Load(uint32_t address, int statusIcon = -1, std::string_view mac = "") {
        return Add(address, /*answered=*/1, statusIcon, mac);
    }
    int Add(uint32_t address, int answered, int statusIcon, std::string_view mac) {
        SwitchRecord entry{};
        entry.ipAddress = address;
        SetIpText(entry.ipText, address);
        SetFieldText(entry.macText, mac);
        entry.headerTag = kTag;
        entry.protocolVersion = kProtocolVersion;
        entry.minorVersion = kMinorVersion;
        entry.interfaceVersion = kInterfaceVersion;
        entry.dhcpState = kDhcpStateNotReported;
        entry.groupInterval = kGroupIntervalNotReported;
        entry.rowState = kRowStateNew;
        entry.answered = answered;
        entry.unansweredCount = 0;
        entry.statusIcon = statusIcon;
        return lists.AppendMonitor(entry).value_or(-1);
    }

    // A copy of a monitor slot, read under the lock.
    SwitchRecord Entry(int slot) {
        const std::lock_guard lock(tables.monitorLock);
        return tables.monitorTable[slot];
    }

    // The Monitor List row that shows an address.
    int RowOf(const std::string& ipText) const {
        for (int row = 0; row < monitorList.RowCount(); ++row)
            if (monitorList.Text(row, kMonitorIpColumn) == ipText)
                return row;
        return -1;
    }

    std::string LogPath() const { return folder.file(kLogFileName); }
    std::string LogText() const {
        const std::vector<uint8_t> bytes = ReadBytes(LogPath());
        return std::string(bytes.begin(), bytes.end());
    }

    TempFolder folder;
    FakeClock clock;
    EventLog log{folder.path(), boxes, clock};
    FakeSocket::Shared socketShared;
    FakeTimers timers;
    Sockets sockets{[this] { return std::make_unique<FakeSocket>(socketShared); }, boxes, settings,
                    timers};
    std::vector<TrapIndicator> indicator; // every state the trap indicator was set to
    // The unicast socket of `sockets`, which polls and resends go out from.
    FakeSocket& socket = UnicastSocket();

private:
    FakeSocket& UnicastSocket() {
        sockets.CreateUnicastSocket();
        return static_cast<FakeSocket&>(sockets.unicastSocket());
    }
};

} // namespace nelumo::test
