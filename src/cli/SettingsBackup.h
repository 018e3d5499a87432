#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nelumo::cli {

// The settings of one switch that a backup keeps: never its password.
struct SwitchSettings {
    std::string mac; // 12 lowercase hex digits
    std::string ip;
    std::string mask;
    std::string gateway;
    std::string trapIp;
    std::string systemName;
    std::string location;
    bool dhcp = false;
    bool operator==(const SwitchSettings&) const = default;
};

// Why a backup could not be read: the file (a local error), or what it holds (bad input,
// refused before anything is sent).
enum class BackupProblem { None, Unreadable, NotABackup, UnknownSchema };

// What a backup held, or why it could not be read.
struct BackupOutcome {
    std::vector<SwitchSettings> switches;
    std::string error;
    BackupProblem problem = BackupProblem::None;
    bool ok() const { return error.empty(); }
};

// The form discover, show and backup write: {"schema": 2, "switches": [{"mac", "ip",
// "protocol_version", "product", "system_name", "dhcp", "location", "trap_ip", "mask",
// "gateway", "group_interval"}, ...]}. The first form, {"version": 1, "switches": [...]}
// with the settings alone, is read as well.
inline constexpr int kBackupSchema = 2;

// Backups larger than this are refused unread: 256 switches take some 70 KiB.
inline constexpr size_t kMaxBackupBytes = 4 * 1024 * 1024;
// A backup is an object with an array of flat objects, three levels deep, and holds some
// 2,300 values for 256 switches: a document nested deeper or holding more is refused before
// it is built, so that its size in memory stays bounded whatever the file holds.
inline constexpr size_t kMaxBackupDepth = 8;
inline constexpr size_t kMaxBackupValues = 65536;

// The settings alone in the current form, indented by two and ending with a newline.
std::string BackupJson(const std::vector<SwitchSettings>& switches);

// Reads a backup. Every setting of a switch is needed, and no other key but those discover
// reports besides (in the current form): an unknown key is more likely a mistyped one than
// one to ignore. A MAC may be written in any form ParseMac
// takes; each is listed once. The addresses are IPv4 addresses in dotted form. Errors quote
// the document only in short excerpts.
BackupOutcome ParseBackup(std::string_view json);

// ParseBackup of the file's contents; errors begin with the file's name.
BackupOutcome ReadBackupFile(const std::string& path);

// The entry of the switch with that MAC (12 lowercase hex digits), or nullptr.
const SwitchSettings* FindSwitch(const std::vector<SwitchSettings>& switches, std::string_view mac);

} // namespace nelumo::cli
