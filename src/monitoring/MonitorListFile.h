#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "platform/FileDialogs.h"
#include "platform/Notices.h"
#include "protocol/DeviceEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nelumo {

// The monitor list file: the Monitor List's entries as 340-byte records, nothing else.
inline constexpr const char* kMonitorFileName = "monitor.cfg";
inline constexpr const char* kSaveAsOfferedName = "Default.cfg";
inline constexpr const char* kMonitorFileSuffix = "cfg";
// Reading stops after 256 records; whatever follows is ignored.
inline constexpr size_t kMonitorFileLimit = kMaxDevices * kDeviceEntrySize;

inline constexpr const char* kInvalidMonitorFileMessage = "Invalid configuration file.";
inline constexpr const char* kDuplicateMonitorIpMessage = "Duplicate IP address in Monitor List.";
inline constexpr const char* kDuplicateMonitorDeviceMessage = "Duplicate device in Monitor List.";
inline constexpr const char* kMonitorSaveFailedMessage =
    "Unable to save the Monitor List.\nThe file was not changed.";

// The one filter of both file dialogs.
FileFilter MonitorFileFilter();

// Why a monitor list file was not taken whole.
enum class MonitorFileProblem {
    None,
    NotOpened,       // missing or not readable by this user (error holds errno)
    NotAFile,        // a folder, a pipe or a device
    NotWholeRecords, // its size is no multiple of 340 bytes: cut short, or no such file
    TooManyRecords,  // more than 256 records
    ReadFailed,      // a read error, or the file changed size while it was read (errno)
    BadRecord,       // a record whose address text is not the dotted form of its address
};

// A monitor list file read whole, as a list that runs unattended must take it: all of the
// file or nothing. Its records as the window's "Monitor load" takes them: free records left
// out, and a record whose address or MAC came earlier in the file left out as a duplicate.
struct MonitorFileRead {
    MonitorFileProblem problem = MonitorFileProblem::None;
    int error = 0;                     // errno, for NotOpened and ReadFailed
    uint64_t size = 0;                 // the file's size in bytes
    size_t record = 0;                 // the bad record, from 1
    std::vector<SwitchRecord> records; // as loaded: no row yet, one poll cycle of grace
    size_t duplicates = 0;             // records left out as duplicates
    bool ok() const { return problem == MonitorFileProblem::None; }
};
MonitorFileRead ReadWholeMonitorFile(const std::string& path);

// How a list that was read whole replaced the Monitor List.
struct MonitorListChange {
    size_t kept = 0;    // listed before and after, with their state and counters
    size_t added = 0;   // new to the list
    size_t removed = 0; // no longer in the file
};

// Loading and saving of the Monitor List (control 1003) and its table. Runs on the main
// window's thread; the table lock is held only around table work.
class MonitorListFile {
public:
    MonitorListFile(DeviceLists& lists, Notices& notices, std::string cfgFolder);

    // Start-up: the list becomes exactly the records of cfgFolder/monitor.cfg. A missing
    // file is an empty list; a malformed one is reported and gives an empty list.
    void LoadAtStartup();
    // "Monitor save": the list to cfgFolder/monitor.cfg.
    void Save();
    // "Monitor save as": the list to the file the operator chose (the save dialog offers
    // kSaveAsOfferedName and adds the suffix to a name typed without one).
    void SaveTo(const std::string& path);
    // "Monitor load": appends the records of the file the operator chose (the open dialog
    // offers kMonitorFileName) that are not listed yet.
    void LoadFrom(const std::string& path);
    // The Monitor List becomes the records of a file read whole, in their order, but a switch
    // listed before and after (by address) keeps its entry as it is: its liveness state,
    // counters and what it last reported. Nothing is told.
    MonitorListChange Replace(const std::vector<SwitchRecord>& records);

private:
    void WriteList(const std::string& path);

    DeviceLists& lists_;
    Notices& notices_;
    std::string cfgFolder_;
};

} // namespace nelumo
