#include "monitoring/MonitorListFile.h"

#include "devices/DeviceColumns.h"
#include "files/FileIo.h"
#include "monitoring/MonitorListEditing.h"
#include "protocol/FieldText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>

namespace nelumo {

namespace {

using Records = std::array<DeviceEntry, kMaxDevices>;

// What a read found: its records, and whether the bytes read made whole records.
struct FileContents {
    size_t count = 0;
    bool valid = false;
};

FileContents ReadRecords(const std::string& path, Records& records) {
    records = {};
    // A file that cannot be opened reads as 0 bytes; a read error ends the reading.
    const files::ReadResult read = files::ReadAtMost(path, records.data(), kMonitorFileLimit);
    return {read.count / kDeviceEntrySize, read.count % kDeviceEntrySize == 0};
}

template <size_t N> void Terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

// A record read from a file starts without a row and with one poll cycle of grace. Its texts
// are taken as stored, but a file may hold anything: each is made to end inside its field,
// which changes no text as the program reads it (at most the field's size less one).
void PrepareLoaded(DeviceEntry& record) {
    Terminate(record.macText);
    Terminate(record.productName);
    Terminate(record.systemName);
    Terminate(record.location);
    Terminate(record.ipText);
    Terminate(record.trapIpText);
    Terminate(record.subnetMaskText);
    Terminate(record.gatewayText);
    Terminate(record.password);
    Terminate(record.newPassword);
    record.rowState = kRowStateNew;
    record.answered = kAnswered;
    record.unansweredCount = 0;
}

} // namespace

FileFilter MonitorFileFilter() {
    return {"config File (*.cfg)", "*.cfg"};
}

MonitorListFile::MonitorListFile(DeviceTables& tables, DeviceLists& lists, ListView& monitorList,
                                 Notices& notices, std::string cfgFolder)
    : tables_(tables), lists_(lists), monitorList_(monitorList), notices_(notices),
      cfgFolder_(std::move(cfgFolder)) {}

void MonitorListFile::ClearList() {
    {
        const std::lock_guard lock(tables_.monitorLock);
        tables_.monitorTable.Clear();
    }
    monitorList_.DeleteAllRows();
}

void MonitorListFile::LoadAtStartup() {
    ClearList();
    Records records;
    const FileContents file = ReadRecords(cfgFolder_ + "/" + kMonitorFileName, records);
    if (!file.valid) {
        notices_.Error(kInvalidMonitorFileMessage);
        return;
    }
    int slot = 0;
    for (size_t i = 0; i < file.count; ++i) {
        DeviceEntry& record = records[i];
        // A free record would end the part of the table that polling walks.
        if (IsFreeSlot(record)) {
            continue;
        }
        PrepareLoaded(record);
        if (record.statusIcon != kStatusIconNotAlive) {
            record.statusIcon = kStatusIconNone;
        }
        {
            const std::lock_guard lock(tables_.monitorLock);
            tables_.monitorTable.slots[size_t(slot)] = record;
        }
        lists_.ShowMonitorRow(slot);
        ++slot;
    }
}

void MonitorListFile::LoadFrom(const std::string& path) {
    Records records;
    const FileContents file = ReadRecords(path, records);
    if (!file.valid) {
        notices_.Error(kInvalidMonitorFileMessage);
        return;
    }
    for (size_t i = 0; i < file.count; ++i) {
        DeviceEntry& record = records[i];
        // A free record would end the part of the table that polling walks.
        if (IsFreeSlot(record)) {
            continue;
        }
        PrepareLoaded(record);
        if (lists_.FindMonitorSlot(FieldText(record.ipText), MatchBy::Ip).found) {
            notices_.PostSeparately(
                Notice{kDuplicateMonitorIpMessage, kWarningCaption, MessageIcon::Warning});
            continue;
        }
        const SlotLookup byMac = lists_.FindMonitorSlot(FieldText(record.macText), MatchBy::Mac);
        if (byMac.found) {
            notices_.PostSeparately(
                Notice{kDuplicateMonitorDeviceMessage, kWarningCaption, MessageIcon::Warning});
            continue;
        }
        // The list takes no more than 256 switches: the rest of the file is left out.
        if (!DeviceTable::IsSlot(byMac.slot)) {
            notices_.Error(kMonitorFullMessage);
            return;
        }
        {
            const std::lock_guard lock(tables_.monitorLock);
            tables_.monitorTable.slots[size_t(byMac.slot)] = record;
        }
        lists_.ShowMonitorRow(byMac.slot);
    }
}

void MonitorListFile::Save() {
    WriteList(cfgFolder_ + "/" + kMonitorFileName);
}

void MonitorListFile::SaveTo(const std::string& path) {
    if (!path.empty()) {
        WriteList(path);
    }
}

void MonitorListFile::WriteList(const std::string& path) {
    const size_t count = size_t(std::clamp(monitorList_.RowCount(), 0, kMaxDevices));
    Records records;
    {
        const std::lock_guard lock(tables_.monitorLock);
        std::copy_n(tables_.monitorTable.slots.begin(), count, records.begin());
    }
    // Passwords stay out of the file; the layout keeps the field, zeroed.
    for (size_t i = 0; i < count; ++i) {
        std::memset(records[i].password, 0, sizeof records[i].password);
    }
    // A failed save says so: the operator would otherwise take the list for saved.
    if (files::ReplaceFile(path, records.data(), count * kDeviceEntrySize) !=
        files::ReplaceError::None) {
        notices_.Error(kMonitorSaveFailedMessage);
    }
}

} // namespace nelumo
