#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "platform/FileDialogs.h"
#include "platform/Notices.h"
#include "protocol/DeviceEntry.h"

#include <cstddef>
#include <string>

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

private:
    void WriteList(const std::string& path);

    DeviceLists& lists_;
    Notices& notices_;
    std::string cfgFolder_;
};

} // namespace nelumo
