#pragma once

namespace nelumo::ui {

// Controls of the main window.
inline constexpr int IDC_DISCOVERY_LIST = 1000;
inline constexpr int IDC_DISCOVER = 1001;
inline constexpr int IDC_ADD_TO_MONITOR = 1002;
inline constexpr int IDC_MONITOR_LIST = 1003;
inline constexpr int IDC_DELETE_ITEM = 1004;
inline constexpr int IDC_ADD_ITEM = 1005;
inline constexpr int IDC_TRAP_INDICATOR = 1006;
inline constexpr int IDC_VIEW_TRAP = 1007;
inline constexpr int IDC_CHANGE_PASSWORD = 1008;
inline constexpr int IDC_CONFIGURE = 1009;
inline constexpr int IDC_ACCESS_WEB = 1015;
inline constexpr int IDC_UPGRADE_FIRMWARE = 1042;
inline constexpr int IDC_EXIT = 1053;
inline constexpr int IDC_DHCP_REFRESH = 1131;

// Commands of the main menu.
inline constexpr int ID_MONITOR_SAVE = 32771;
inline constexpr int ID_MONITOR_LOAD = 32773;
inline constexpr int ID_FILE_EXIT = 32774;
inline constexpr int ID_MONITOR_SAVE_AS = 32775;
inline constexpr int ID_VIEW_LOG = 32776;
inline constexpr int ID_REFRESH_15S = 32778;
inline constexpr int ID_REFRESH_30S = 32779;
inline constexpr int ID_REFRESH_1MIN = 32780;
inline constexpr int ID_REFRESH_2MIN = 32781;
inline constexpr int ID_REFRESH_5MIN = 32782;
inline constexpr int ID_ABOUT = 32783;
inline constexpr int ID_CLEAR_LOG = 32791;
inline constexpr int ID_GROUP_INTERVAL = 32793;

// Pictures and icons.
inline constexpr int IDI_PROGRAM = 128;
inline constexpr int IDB_DOWN_ARROW = 129;
inline constexpr int IDB_NO_TRAP = 130;
inline constexpr int IDB_TRAP = 131;
inline constexpr int IDI_STATUS_WARNING = 136;
inline constexpr int IDI_STATUS_DOWN = 137;

// Common buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

} // namespace nelumo::ui
