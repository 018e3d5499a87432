#include "monitoring/MonitorListFile.h"

#include "files/FileIo.h"
#include "monitoring/MonitorListEditing.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <mutex>
#include <set>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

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

// Whether a record's address text is what the program writes for its address: every entry
// the program makes has both from one address, so anything else is not a monitor list file.
bool AddressesAgree(const SwitchRecord& record) {
    char dotted[kDottedTextSize];
    FormatIpText(record.ipAddress, dotted);
    return record.ipAddress != 0 && FieldText(record.ipText) == dotted;
}

// The records of a file already in memory, checked and prepared.
void TakeRecords(Records& file, size_t count, MonitorFileRead& read) {
    std::set<std::string, std::less<>> addresses;
    std::set<std::string, std::less<>> macs;
    for (size_t i = 0; i < count; ++i) {
        DeviceEntry& entry = file[i];
        if (IsFreeSlot(entry)) {
            continue;
        }
        SwitchRecord loaded = PrepareLoaded(entry);
        if (!AddressesAgree(loaded)) {
            read.problem = MonitorFileProblem::BadRecord;
            read.record = i + 1;
            read.records.clear();
            return;
        }
        // As at start-up, only a switch saved not alive is shown so.
        if (loaded.statusIcon != kStatusIconNotAlive) {
            loaded.statusIcon = kStatusIconNone;
        }
        const std::string_view mac = FieldText(loaded.macText);
        if (!addresses.emplace(FieldText(loaded.ipText)).second ||
            (!mac.empty() && !macs.emplace(mac).second)) {
            ++read.duplicates;
            continue;
        }
        read.records.push_back(loaded);
    }
}

} // namespace

MonitorFileRead ReadWholeMonitorFile(const std::string& path) {
    MonitorFileRead read;
    struct stat status {};
    errno = 0;
    const int fd = files::OpenRegularFile(path, status);
    if (fd < 0) {
        read.error = errno;
        read.problem = errno != 0 ? MonitorFileProblem::NotOpened : MonitorFileProblem::NotAFile;
        return read;
    }
    read.size = uint64_t(status.st_size);
    if (read.size % kDeviceEntrySize != 0) {
        read.problem = MonitorFileProblem::NotWholeRecords;
    } else if (read.size > kMonitorFileLimit) {
        read.problem = MonitorFileProblem::TooManyRecords;
    }
    if (!read.ok()) {
        ::close(fd);
        return read;
    }
    Records file{};
    errno = 0;
    const size_t count =
        files::ReadFullyAt(fd, 0, reinterpret_cast<uint8_t*>(file.data()), kMonitorFileLimit);
    // One byte more than its size says would mean that it grew while it was read.
    uint8_t beyond = 0;
    const bool grew = count == read.size && files::ReadFullyAt(fd, read.size, &beyond, 1) != 0;
    ::close(fd);
    if (count != read.size || grew) {
        read.problem = MonitorFileProblem::ReadFailed;
        read.error = errno;
        return read;
    }
    TakeRecords(file, count / kDeviceEntrySize, read);
    return read;
}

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

MonitorListChange MonitorListFile::Replace(const std::vector<SwitchRecord>& records) {
    MonitorListChange change;
    std::set<std::string, std::less<>> wanted;
    for (const SwitchRecord& record : records) {
        wanted.emplace(FieldText(record.ipText));
    }
    std::vector<int> leaving;
    {
        const std::lock_guard lock(lists_.Tables().monitorLock);
        const auto used = lists_.Tables().monitorTable.Used();
        for (size_t slot = 0; slot < used.size(); ++slot) {
            if (!wanted.contains(FieldText(used[slot].ipText))) {
                leaving.push_back(int(slot));
            }
        }
    }
    lists_.RemoveMonitor(leaving);
    change.removed = leaving.size();
    for (const SwitchRecord& record : records) {
        if (lists_.FindMonitorSlot(FieldText(record.ipText), MatchBy::Ip)) {
            ++change.kept;
        } else if (lists_.AppendMonitor(record)) {
            ++change.added;
        }
    }
    return change;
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
