#pragma once

#include "cli/SettingsBackup.h"
#include "cli/TableOutput.h"
#include "devices/SwitchRecord.h"

#include <vector>

namespace nelumo::cli {

// The one form in which discover, show, backup and diff tell a switch: the Discovery List's
// columns and captions, with keys and types for scripts (kBackupSchema). The table shows
// the list's texts; JSON and CSV give DHCP as true/false and the group interval in seconds
// (0: off), null where the switch reports nothing.
std::vector<Column> SwitchColumns(bool groupInterval);
std::vector<Cell> SwitchCells(const SwitchRecord& record, bool groupInterval);

// Whether the switch reports settings that can be kept and put back.
bool ReportsSettings(const SwitchRecord& record);
// Its settings as a backup keeps them.
SwitchSettings SettingsOf(const SwitchRecord& record);

} // namespace nelumo::cli
