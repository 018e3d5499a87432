#include "monitoring/MonitorListFile.h"

#include "files/FileIo.h"
#include "monitoring/MonitorListEditing.h"
#include "protocol/FieldText.h"

#include <array>
#include <cstddef>
#include <mutex>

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
SwitchRecord PrepareLoaded(DeviceEntry& record) {
    Terminate(record.macText);
    Terminate(record.productName);
    Terminate(record.systemName);
    Terminate(record.location);
    Terminate(record.ipText);
    Terminate(record.trapIpText);
    Terminate(record.subnetMaskText);
    Terminate(record.gatewayText);
    record.rowState = kRowStateNew;
    record.answered = kAnswered;
    record.unansweredCount = 0;
    // A password a file may hold stays in the file.
    return RecordOf(record);
}

} // namespace

FileFilter MonitorFileFilter() {
    return {"config File (*.cfg)", "*.cfg"};
}

MonitorListFile::MonitorListFile(DeviceLists& lists, Notices& notices, std::string cfgFolder)
    : lists_(lists), notices_(notices), cfgFolder_(std::move(cfgFolder)) {}

void MonitorListFile::LoadAtStartup() {
    lists_.ClearMonitor();
    Records records;
    const FileContents file = ReadRecords(cfgFolder_ + "/" + kMonitorFileName, records);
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
        SwitchRecord loaded = PrepareLoaded(record);
        if (loaded.statusIcon != kStatusIconNotAlive) {
            loaded.statusIcon = kStatusIconNone;
        }
        lists_.AppendMonitor(loaded);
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
        const SwitchRecord loaded = PrepareLoaded(record);
        if (lists_.FindMonitorSlot(FieldText(loaded.ipText), MatchBy::Ip)) {
            notices_.PostSeparately(
                Notice{kDuplicateMonitorIpMessage, kWarningCaption, MessageIcon::Warning});
            continue;
        }
        if (lists_.FindMonitorSlot(FieldText(loaded.macText), MatchBy::Mac)) {
            notices_.PostSeparately(
                Notice{kDuplicateMonitorDeviceMessage, kWarningCaption, MessageIcon::Warning});
            continue;
        }
        // The list takes no more than 256 switches: the rest of the file is left out.
        if (!lists_.AppendMonitor(loaded)) {
            notices_.Error(kMonitorFullMessage);
            return;
        }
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
    // In table order; passwords stay out of the file (the layout keeps their fields, zeroed).
    Records records{};
    size_t count = 0;
    {
        const std::lock_guard lock(lists_.Tables().monitorLock);
        for (const SwitchRecord& record : lists_.Tables().monitorTable.Used()) {
            records[count++] = EntryOf(record);
        }
    }
    // A failed save says so: the operator would otherwise take the list for saved.
    if (files::ReplaceFile(path, records.data(), count * kDeviceEntrySize) !=
        files::ReplaceError::None) {
        notices_.Error(kMonitorSaveFailedMessage);
    }
}

} // namespace nelumo
