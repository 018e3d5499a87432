// A monitor list file of any content, read three ways: as monitor.cfg by the start-up load,
// as the file chosen for "Monitor load", once into a list of a few switches and once into a
// list two switches short of full, and as the watcher reads its list, whole, to replace the
// list of a few switches. Whatever the file holds, the table stays packed, one row per used
// slot, every text terminated; a malformed file is refused whole.
//
// Input: the bytes of the file.
#include "DeviceChecks.h"
#include "ListsCore.h"
#include "Require.h"
#include "ScratchFolder.h"
#include "SwitchPresets.h"

#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "monitoring/MonitorListFile.h"
#include "protocol/DeviceEntry.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"
#include "support/FakeList.h"

#include "protocol/FieldText.h"
#include "protocol/IpText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace nelumo;
using nelumo::fuzz::Require;

constexpr char kChosenFileName[] = "chosen.cfg";

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Require(out.good(), "the scratch file can be written");
}

// The records of the file that the start-up load takes: whole records within the first 256,
// all-zero ones left out; -1 when the file is no whole number of records.
NELUMO_FUZZ_CHECK int RecordsTaken(const uint8_t* data, size_t size) {
    const size_t read = std::min(size, kMonitorFileLimit);
    if (read % kDeviceEntrySize != 0) {
        return -1;
    }
    int taken = 0;
    for (size_t at = 0; at < read; at += kDeviceEntrySize) {
        taken += fuzz::AllZero(data + at, kDeviceEntrySize) ? 0 : 1;
    }
    return taken;
}

// Whether the watcher's reading must take the file: whole records, at most 256, and every
// record but the all-zero ones with an address text that is the dotted form of its address.
NELUMO_FUZZ_CHECK bool WholeListFile(const uint8_t* data, size_t size) {
    if (size % kDeviceEntrySize != 0 || size > kMonitorFileLimit) {
        return false;
    }
    for (size_t at = 0; at < size; at += kDeviceEntrySize) {
        if (fuzz::AllZero(data + at, kDeviceEntrySize)) {
            continue;
        }
        DeviceEntry entry;
        std::memcpy(&entry, data + at, sizeof entry);
        char dotted[kDottedTextSize];
        FormatIpText(entry.ipAddress, dotted);
        const std::string_view text(entry.ipText, strnlen(entry.ipText, sizeof entry.ipText));
        if (entry.ipAddress == 0 || text != dotted) {
            return false;
        }
    }
    return true;
}

// A Monitor List to load into: its switches in table order.
using StartList = std::vector<SwitchRecord>;

// The main window's part that reads the files. After each load it goes back to where it
// started, so that every input leaves the heap as it found it.
struct MonitorWindow : fuzz::ListsCore {
    MonitorListFile file{lists, boxes, fuzz::ScratchFolder::Path()};

    MonitorWindow() { SetGroupColumn(1); }
    explicit MonitorWindow(const StartList& start) : MonitorWindow() { Reset(start); }

    void Reset(const StartList& start) {
        lists.ClearMonitor();
        for (const SwitchRecord& record : start) {
            lists.AppendMonitor(record);
        }
        boxes.shown.clear();
    }

    // The Monitor List of the preset switches, and the same filled to 254 switches.
    static StartList Filled(bool nearlyFull) {
        MonitorWindow window;
        fuzz::FillLists(window.lists, fuzz::kTag, false, nearlyFull);
        const DeviceTable& table = window.tables.monitorTable;
        StartList start(table.Used().begin(), table.Used().end());
        start.resize(std::min(start.size(), size_t(kMaxDevices - 2)));
        return start;
    }

    void StartUp(const uint8_t* data, size_t size) {
        file.LoadAtStartup();
        boxes.CloseAll();
        const int taken = RecordsTaken(data, size);
        Require(monitorList.RowCount() == std::max(taken, 0),
                "the start-up load takes every record of a whole file, nothing of another");
        Require(boxes.shown.size() == (taken < 0 ? 1u : 0u),
                "only a malformed file is reported at start-up");
        fuzz::CheckMonitor(lists, monitorList);
    }

    void Load(const StartList& start, const uint8_t* data, size_t size) {
        file.LoadFrom(fuzz::ScratchFolder::File(kChosenFileName));
        boxes.CloseAll();
        const int before = int(start.size());
        if (RecordsTaken(data, size) < 0) {
            Require(monitorList.RowCount() == before && boxes.shown.size() == 1,
                    "a malformed file is refused whole");
        }
        Require(monitorList.RowCount() >= before, "a load only adds switches");
        Require(fuzz::SameBytes(start.data(), tables.monitorTable.Used().data(),
                                size_t(before) * sizeof(SwitchRecord)),
                "a load leaves the switches listed before as they were");
        fuzz::CheckMonitor(lists, monitorList);
        Require(boxes.WaitingCount() == 0, "every notice shown and closed");
    }

    // As the watcher reloads its list: the file whole or not at all; the switches that stay
    // keep their entries as they were.
    void Reload(const StartList& start, const uint8_t* data, size_t size) {
        const MonitorFileRead read =
            ReadWholeMonitorFile(fuzz::ScratchFolder::File(kChosenFileName));
        Require(read.ok() == WholeListFile(data, size),
                "the watcher takes exactly the files of whole, sound records");
        if (!read.ok()) {
            Require(read.records.empty(), "a refused file gives no switch");
            return;
        }
        std::set<std::string, std::less<>> addresses;
        for (const SwitchRecord& record : read.records) {
            Require(fuzz::Terminated(record.ipText) && fuzz::Terminated(record.macText),
                    "every text of a record read ends inside its field");
            Require(addresses.emplace(FieldText(record.ipText)).second,
                    "no address twice in a list read");
        }
        const MonitorListChange change = file.Replace(read.records);
        Require(change.kept + change.added == read.records.size() &&
                    change.kept + change.removed == start.size(),
                "every switch read is kept or added, every switch before kept or removed");
        Require(size_t(monitorList.RowCount()) == read.records.size(),
                "the list holds the switches read");
        for (const SwitchRecord& before : start) {
            const std::optional<int> slot =
                lists.FindMonitorSlot(FieldText(before.ipText), MatchBy::Ip);
            Require(slot.has_value() == addresses.contains(FieldText(before.ipText)),
                    "a switch stays exactly when the file lists it");
            Require(!slot || fuzz::SameBytes(&before, &tables.monitorTable.Used()[size_t(*slot)],
                                             sizeof before),
                    "a switch that stays keeps its entry as it was");
        }
        fuzz::CheckMonitor(lists, monitorList);
        Require(boxes.shown.empty(), "a reload raises no notice");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const StartList preset = MonitorWindow::Filled(false);
    static const StartList nearlyFull = MonitorWindow::Filled(true);
    static const StartList empty;
    static MonitorWindow startingUp(empty), loadingInto(preset), loadingIntoFull(nearlyFull),
        reloading(preset);
    WriteFile(fuzz::ScratchFolder::File(kMonitorFileName), data, size);
    WriteFile(fuzz::ScratchFolder::File(kChosenFileName), data, size);
    startingUp.StartUp(data, size);
    startingUp.Reset(empty);
    loadingInto.Load(preset, data, size);
    loadingInto.Reset(preset);
    loadingIntoFull.Load(nearlyFull, data, size);
    loadingIntoFull.Reset(nearlyFull);
    reloading.Reload(preset, data, size);
    reloading.Reset(preset);
    return 0;
}
