#include "monitoring/MonitorListFile.h"

#include "devices/DeviceColumns.h"
#include "monitoring/MonitorListEditing.h"
#include "protocol/FieldText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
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

// Reads at most limit bytes. A file that cannot be opened reads as 0 bytes; a read error
// ends the reading. Opened without blocking, so that a named pipe cannot hang the window.
size_t ReadAtMost(const std::string& path, char* buffer, size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return 0;
    }
    size_t total = 0;
    while (total < limit) {
        const ssize_t n = ::read(fd, buffer + total, limit - total);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        total += size_t(n);
    }
    ::close(fd);
    return total;
}

FileContents ReadRecords(const std::string& path, Records& records) {
    records = {};
    const size_t bytes =
        ReadAtMost(path, reinterpret_cast<char*>(records.data()), kMonitorFileLimit);
    return {bytes / kDeviceEntrySize, bytes % kDeviceEntrySize == 0};
}

// A record read from a file starts without a row and with one poll cycle of grace.
void PrepareLoaded(DeviceEntry& record) {
    record.rowState = 0;
    record.answered = 1;
    record.unansweredCount = 0;
}

bool WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// The permissions of the file being replaced, or rw-r--r-- for a new one.
mode_t ModeFor(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return status.st_mode & 07777;
    }
    return 0644;
}

void SyncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes the bytes to a new file beside path and renames it over path, so that a crash, a
// full disk or a write error leaves the previous file whole. Returns false, with the new
// file removed, when anything fails.
bool ReplaceFile(const std::string& path, const char* bytes, size_t size) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool written =
        ::fchmod(fd, ModeFor(path)) == 0 && WriteAll(fd, bytes, size) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

} // namespace

FileFilter MonitorFileFilter() {
    return {"config File (*.cfg)", "*.cfg"};
}

std::string WithMonitorFileExtension(const std::string& path) {
    const std::filesystem::path name = std::filesystem::path(path).filename();
    if (name.empty() || name.has_extension()) {
        return path;
    }
    return path + kMonitorFileExtension;
}

MonitorListFile::MonitorListFile(DeviceTables& tables, DeviceLists& lists, ListView& monitorList,
                                 MessageBoxes& boxes, FileDialogs& dialogs, std::string cfgFolder)
    : tables_(tables), lists_(lists), monitorList_(monitorList), boxes_(boxes), dialogs_(dialogs),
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
        boxes_.Error(kInvalidMonitorFileMessage);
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
        if (record.statusIcon != kStatusImageNotAlive) {
            record.statusIcon = kStatusImageNone;
        }
        {
            const std::lock_guard lock(tables_.monitorLock);
            tables_.monitorTable.slots[size_t(slot)] = record;
        }
        lists_.ShowMonitorRow(slot);
        ++slot;
    }
}

void MonitorListFile::Load() {
    const std::optional<std::string> path =
        dialogs_.OpenFile(MonitorFileFilter(), kMonitorFileName);
    if (!path) {
        return;
    }
    Records records;
    const FileContents file = ReadRecords(*path, records);
    if (!file.valid) {
        boxes_.Error(kInvalidMonitorFileMessage);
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
            boxes_.Show(kDuplicateMonitorIpMessage, kWarningCaption, MessageIcon::Warning);
            continue;
        }
        const SlotLookup byMac = lists_.FindMonitorSlot(FieldText(record.macText), MatchBy::Mac);
        if (byMac.found) {
            boxes_.Show(kDuplicateMonitorDeviceMessage, kWarningCaption, MessageIcon::Warning);
            continue;
        }
        // The list takes no more than 256 switches: the rest of the file is left out.
        if (!DeviceTable::IsSlot(byMac.slot)) {
            boxes_.Error(kMonitorFullMessage);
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

void MonitorListFile::SaveAs() {
    const std::optional<std::string> path =
        dialogs_.SaveFile(MonitorFileFilter(), kSaveAsOfferedName);
    if (!path || path->empty()) {
        return;
    }
    WriteList(WithMonitorFileExtension(*path));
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
    if (!ReplaceFile(path, reinterpret_cast<const char*>(records.data()),
                     count * kDeviceEntrySize)) {
        boxes_.Error(kMonitorSaveFailedMessage);
    }
}

} // namespace nelumo
