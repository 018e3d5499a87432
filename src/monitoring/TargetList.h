#pragma once

#include "devices/SwitchRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace nelumo {

// A switch list a person writes: one switch per line, its IPv4 address and, after blanks, an
// optional name (shown until the switch reports its own); everything after a "#" is a
// comment, empty lines are left out. The records are those of addresses typed into the
// Monitor List by hand, so that the window and the watcher treat both lists alike.
struct TargetListRead {
    std::vector<SwitchRecord> records;
    // Why the list was refused: "FILE:LINE: ..." for each bad line (the first ten), or what
    // kept the file from being read. Empty when it was taken.
    std::string error;
    bool ok() const { return error.empty(); }
};

// Files larger than this are refused unread: a line per switch of a full list is some 40 bytes.
inline constexpr size_t kMaxTargetListBytes = 1024 * 1024;

TargetListRead ParseTargetList(std::string_view text, const std::string& name);
// The same list in YAML, for tools that write YAML: a mapping whose "switches" is a sequence,
// each switch its address or a mapping of "address" and an optional "name":
//   switches:
//     - 198.51.100.61
//     - {address: 198.51.100.64, name: edge}
TargetListRead ParseTargetListYaml(std::string_view text, const std::string& name);
// The list as YAML, in that form.
std::string TargetListYamlText(const std::vector<SwitchRecord>& records);
// Whether a file of that name is read and written as YAML: its name ends in .yml or .yaml.
bool IsYamlPath(const std::string& path);
// Reads a file of either form.
TargetListRead ReadTargetList(const std::string& path);

// The list as that text: "ADDRESS NAME\n" a switch, the name its system name if it has one.
std::string TargetListText(const std::vector<SwitchRecord>& records);

// Writes the records as a Monitor List file in the window's format; false when the file
// could not be written whole.
bool WriteMonitorFile(const std::string& path, const std::vector<SwitchRecord>& records);

} // namespace nelumo
