/*
 * Fixes the integer ids for the dialog templates, the main menu, the bitmaps, the icons and the
 * controls, plus RefreshSecondsOf, which turns a Refresh time menu command into a period.
 * DialogTemplates.cpp builds its control and menu tables from these names, and MakePicture in
 * Pictures.cpp switches on the picture and icon ids, so changing a value changes what those tables
 * and that switch refer to. A control id needs to be distinct only within its own template: 1115
 * is the first label of several dialogs, and 1015 names Access web in the main window and Cancel,
 * Clear all or Start in others.
 */
#pragma once

// Every id of a window, a control, a menu command, a picture and an icon, grouped by the
// template that holds it. Code finds controls by these ids; nothing else spells them.
namespace nelumo::ui {

// Templates.
inline constexpr int IDD_MAIN = 102;
// The id of the menu that MainMenu returns, which has four popups.
inline constexpr int IDR_MAIN_MENU = 132;
inline constexpr int IDD_REMOTE_IP = 133;
inline constexpr int IDD_CONFIGURATION = 134;
inline constexpr int IDD_TRAP_INFO = 135;
inline constexpr int IDD_ABOUT = 138;
inline constexpr int IDD_PASSWORD = 139;
inline constexpr int IDD_FIRMWARE = 142;
inline constexpr int IDD_DHCP_REFRESH = 158;
inline constexpr int IDD_GROUP_INTERVAL = 159;

// Pictures and icons.
inline constexpr int IDI_PROGRAM = 128;
// Bitmaps that MakePicture draws at a fixed size: the arrow beside Add to Monitor List, a green
// disc for no trap and a red disc for a trap.
inline constexpr int IDB_DOWN_ARROW = 129;
inline constexpr int IDB_NO_TRAP = 130;
inline constexpr int IDB_TRAP = 131;
// Icons that MakePicture draws at the requested size; no template in DialogTemplates.cpp places
// them.
inline constexpr int IDI_STATUS_WARNING = 136;
inline constexpr int IDI_STATUS_DOWN = 137;

// Buttons every dialog knows.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
// A static text without an id of its own.
inline constexpr int kNoId = -1;

// Main window (102).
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
// This has the same value as IDC_CONFIG_DHCP_DISABLE, which is allowed because that control
// belongs to a different template.
inline constexpr int IDC_DHCP_REFRESH = 1131;

// Main menu (132).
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

// The refresh period a "Refresh time" item chooses ("15 secs" to "5 mins"), in seconds; 0 for
// any other menu command.
constexpr int RefreshSecondsOf(int commandId) {
    // For example, ID_REFRESH_2MIN (32781) gives 120, ID_REFRESH_5MIN (32782) gives 300, and
    // ID_GROUP_INTERVAL gives 0.
    switch (commandId) {
    case ID_REFRESH_15S:
        return 15;
    case ID_REFRESH_30S:
        return 30;
    case ID_REFRESH_1MIN:
        return 60;
    case ID_REFRESH_2MIN:
        return 120;
    case ID_REFRESH_5MIN:
        return 300;
    default:
        // No refresh item has a period of zero, so 0 lets a caller tell any other command apart.
        return 0;
    }
}

// Remote IP (133).
inline constexpr int IDC_REMOTE_IP_LABEL = 1115;
inline constexpr int IDC_REMOTE_IP_ADDRESS = 1010;

// Configuration setting (134).
inline constexpr int IDC_CONFIG_PRODUCT_LABEL = 1115;
inline constexpr int IDC_CONFIG_PRODUCT_NAME = 1024;
inline constexpr int IDC_CONFIG_MAC_LABEL = 1116;
inline constexpr int IDC_CONFIG_MAC = 1028;
inline constexpr int IDC_CONFIG_IP_LABEL = 1117;
inline constexpr int IDC_CONFIG_IP = 1033;
inline constexpr int IDC_CONFIG_MASK_LABEL = 1118;
inline constexpr int IDC_CONFIG_MASK = 1036;
inline constexpr int IDC_CONFIG_GATEWAY_LABEL = 1119;
inline constexpr int IDC_CONFIG_GATEWAY = 1034;
inline constexpr int IDC_CONFIG_TRAP_LABEL = 1120;
inline constexpr int IDC_CONFIG_TRAP = 1035;
inline constexpr int IDC_CONFIG_SYSTEM_NAME_LABEL = 1121;
inline constexpr int IDC_CONFIG_SYSTEM_NAME = 1027;
inline constexpr int IDC_CONFIG_LOCATION_LABEL = 1127;
inline constexpr int IDC_CONFIG_LOCATION = 1031;
inline constexpr int IDC_CONFIG_PASSWORD_LABEL = 1128;
inline constexpr int IDC_CONFIG_PASSWORD = 1022;
inline constexpr int IDC_CONFIG_DHCP_LABEL = 1122;
// Enable and Disable form a radio pair under the DHCP label.
inline constexpr int IDC_CONFIG_DHCP_ENABLE = 1130;
inline constexpr int IDC_CONFIG_DHCP_DISABLE = 1131;
inline constexpr int IDC_CONFIG_GROUP_INTERVAL_LABEL = 1138;
inline constexpr int IDC_CONFIG_GROUP_INTERVAL = 1032;
inline constexpr int IDC_CONFIG_SET = 1011;
inline constexpr int IDC_CONFIG_CANCEL = 1015;

// Trap information (135).
inline constexpr int IDC_TRAP_LIST = 1014;
inline constexpr int IDC_TRAP_CLEAR_ALL = 1015;

// About (138).
inline constexpr int IDC_ABOUT_VERSION = 1115;
inline constexpr int IDC_ABOUT_PROTOCOL = 1116;

// Password_change (139).
inline constexpr int IDC_PASSWORD_NEW_LABEL = 1115;
inline constexpr int IDC_PASSWORD_NEW = 1021;
inline constexpr int IDC_PASSWORD_CONFIRM_LABEL = 1116;
inline constexpr int IDC_PASSWORD_CONFIRM = 1023;
inline constexpr int IDC_PASSWORD_ORIGINAL_LABEL = 1117;
inline constexpr int IDC_PASSWORD_ORIGINAL = 1016;
inline constexpr int IDC_PASSWORD_SET = 1032;
inline constexpr int IDC_PASSWORD_CANCEL = 1015;

// Firmware Upgrade (142).
inline constexpr int IDC_FIRMWARE_DEVICE_GROUP = 1120;
inline constexpr int IDC_FIRMWARE_IP_LABEL = 1115;
inline constexpr int IDC_FIRMWARE_IP = 1060;
inline constexpr int IDC_FIRMWARE_MAC_LABEL = 1116;
inline constexpr int IDC_FIRMWARE_MAC = 1061;
inline constexpr int IDC_FIRMWARE_SETTING_GROUP = 1121;
inline constexpr int IDC_FIRMWARE_PATH_LABEL = 1117;
inline constexpr int IDC_FIRMWARE_PATH = 1045;
inline constexpr int IDC_FIRMWARE_BROWSE = 1074;
inline constexpr int IDC_FIRMWARE_PASSWORD_LABEL = 1118;
inline constexpr int IDC_FIRMWARE_PASSWORD = 1070;
inline constexpr int IDC_FIRMWARE_STATE_LABEL = 1119;
inline constexpr int IDC_FIRMWARE_STATE = 1073;
inline constexpr int IDC_FIRMWARE_START = 1015;
// The empty statics that fill parts of the frame.
inline constexpr int IDC_FIRMWARE_FRAME_1 = 1124;
inline constexpr int IDC_FIRMWARE_FRAME_2 = 1094;
inline constexpr int IDC_FIRMWARE_FRAME_3 = 1095;
inline constexpr int IDC_FIRMWARE_FRAME_4 = 1096;
inline constexpr int IDC_FIRMWARE_FRAME_5 = 1097;
inline constexpr int IDC_FIRMWARE_FRAME_6 = 1099;
inline constexpr int IDC_FIRMWARE_FRAME_7 = 1125;
inline constexpr int IDC_FIRMWARE_FRAME_8 = 1100;
inline constexpr int IDC_FIRMWARE_FRAME_9 = 1101;
inline constexpr int IDC_FIRMWARE_FRAME_10 = 1102;
inline constexpr int IDC_FIRMWARE_FRAME_11 = 1105;
inline constexpr int IDC_FIRMWARE_FRAME_12 = 1106;

// DHCP Refresh (158).
inline constexpr int IDC_DHCP_PASSWORD = 1132;
inline constexpr int IDC_DHCP_APPLY = 1133;

// Group Interval (159).
inline constexpr int IDC_GROUP_INTERVAL_VALUE = 1136;

} // namespace nelumo::ui
