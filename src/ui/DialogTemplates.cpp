/*
 * Holds the layout of every window and of the main menu as constexpr tables: one array of controls
 * per dialog and nested arrays of menu items. Each accessor wraps its array in a function-local
 * static DialogTemplate or MenuTemplate. That object is built on the first call, and every later
 * call returns the same one by reference. The spans inside the templates point at namespace-scope
 * arrays, which live for the whole program. Each rectangle is x, y, width and height in dialog
 * units of the template's own font.
 */
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

namespace nelumo::ui {

namespace {

using K = ControlKind;

// Three group boxes frame the Discovery List, the Monitor List and the Device Setting buttons.
// Both lists carry kMultipleSelection, which lets Add to Monitor List and Delete item act on
// several rows at once. The unnamed picture sits just right of Add to Monitor List: the button
// spans x 179 to 251 and the arrow starts at x 256.
constexpr ControlTemplate kMainControls[] = {
    {kNoId, K::GroupBox, "Discovery List", 15, 3, 438, 128, kNoStyle},
    {IDC_DISCOVERY_LIST, K::ListView, "", 26, 15, 418, 103, kMultipleSelection},
    {IDC_DISCOVER, K::Button, "Discover", 370, 118, 73, 12, kDefaultButton},
    {IDC_ADD_TO_MONITOR, K::Button, "Add to Monitor List", 179, 136, 72, 12, kDefaultButton},
    {kNoId, K::Picture, "", 256, 136, 8, 9, kNoStyle, IDB_DOWN_ARROW},
    {kNoId, K::GroupBox, "Monitor List", 15, 147, 435, 132, kNoStyle},
    {IDC_MONITOR_LIST, K::ListView, "", 26, 159, 414, 107, kMultipleSelection | kBorder},
    {IDC_TRAP_INDICATOR, K::Picture, "", 27, 266, 11, 12, kNoStyle, IDB_NO_TRAP},
    {IDC_VIEW_TRAP, K::Button, "View trap", 47, 266, 72, 12, kDefaultButton},
    {IDC_ADD_ITEM, K::Button, "Add item", 283, 266, 72, 12, kDefaultButton},
    {IDC_DELETE_ITEM, K::Button, "Delete item", 367, 266, 73, 12, kDefaultButton},
    {kNoId, K::GroupBox, "Device Setting", 15, 285, 436, 36, kNoStyle},
    {IDC_CONFIGURE, K::Button, "Configure settings", 26, 299, 72, 12, kDefaultButton},
    {IDC_CHANGE_PASSWORD, K::Button, "Change password", 110, 299, 72, 12, kDefaultButton},
    {IDC_UPGRADE_FIRMWARE, K::Button, "Upgrade firmware", 199, 299, 72, 12, kDefaultButton},
    {IDC_ACCESS_WEB, K::Button, "Access web", 284, 299, 72, 12, kDefaultButton},
    {IDC_DHCP_REFRESH, K::Button, "DHCP Refresh", 368, 299, 73, 12, kDefaultButton},
    {IDC_EXIT, K::Button, "Exit", 367, 327, 72, 12, kDefaultButton},
};

// Apply carries IDOK and Cancel carries IDCANCEL, so this dialog ends through the two shared
// button ids rather than ids of its own. The address is entered in an IP address control, not an
// edit.
constexpr ControlTemplate kRemoteIpControls[] = {
    {IDC_REMOTE_IP_LABEL, K::Static, "IP Address", 7, 15, 66, 10, kCentred},
    {IDC_REMOTE_IP_ADDRESS, K::IpAddress, "", 78, 13, 128, 12, kNoStyle},
    {IDOK, K::Button, "Apply", 19, 40, 72, 12, kDefaultButton},
    {IDCANCEL, K::Button, "Cancel", 136, 40, 72, 12, kNoStyle},
};

// The fields sit in two columns that start at x 75 and x 307, each 96 wide, so the right column
// ends at 403. That is the same edge as the 328-wide product name and MAC rows. Product name and
// MAC are read-only edits without a border, so they show values that cannot be typed over. The two
// DHCP radio buttons share the row of the password.
constexpr ControlTemplate kConfigurationControls[] = {
    {IDC_CONFIG_PRODUCT_LABEL, K::Static, "Product name", 13, 15, 51, 10, kNoStyle},
    {IDC_CONFIG_PRODUCT_NAME, K::Edit, "", 75, 14, 328, 12, kReadOnly | kNoBorder},
    {IDC_CONFIG_MAC_LABEL, K::Static, "MAC Address", 15, 30, 50, 10, kNoStyle},
    {IDC_CONFIG_MAC, K::Edit, "", 75, 29, 328, 12, kReadOnly | kNoBorder},
    {IDC_CONFIG_IP_LABEL, K::Static, "IP Address", 13, 45, 51, 10, kNoStyle},
    {IDC_CONFIG_IP, K::IpAddress, "", 75, 44, 96, 12, kClientEdge},
    {IDC_CONFIG_MASK_LABEL, K::Static, "Subnet mask", 247, 45, 51, 10, kNoStyle},
    {IDC_CONFIG_MASK, K::IpAddress, "", 307, 44, 96, 12, kNoStyle},
    {IDC_CONFIG_GATEWAY_LABEL, K::Static, "Gateway", 13, 60, 51, 10, kNoStyle},
    {IDC_CONFIG_GATEWAY, K::IpAddress, "", 75, 59, 96, 12, kNoStyle},
    {IDC_CONFIG_TRAP_LABEL, K::Static, "Set trap to", 247, 60, 51, 10, kNoStyle},
    {IDC_CONFIG_TRAP, K::IpAddress, "", 307, 59, 96, 12, kNoStyle},
    {IDC_CONFIG_SYSTEM_NAME_LABEL, K::Static, "System name", 13, 75, 51, 10, kNoStyle},
    {IDC_CONFIG_SYSTEM_NAME, K::Edit, "", 75, 74, 96, 12, kClientEdge},
    {IDC_CONFIG_LOCATION_LABEL, K::Static, "Location", 248, 75, 51, 10, kNoStyle},
    {IDC_CONFIG_LOCATION, K::Edit, "", 307, 74, 96, 12, kClientEdge},
    {IDC_CONFIG_PASSWORD_LABEL, K::Static, "Password", 13, 90, 52, 10, kNoStyle},
    {IDC_CONFIG_PASSWORD, K::Edit, "", 75, 89, 96, 12, kPassword | kClientEdge},
    {IDC_CONFIG_DHCP_LABEL, K::Static, "DHCP", 248, 90, 27, 10, kNoStyle},
    {IDC_CONFIG_DHCP_ENABLE, K::RadioButton, "Enable", 309, 91, 37, 8, kNoStyle},
    {IDC_CONFIG_DHCP_DISABLE, K::RadioButton, "Disable", 355, 91, 44, 8, kNoStyle},
    {IDC_CONFIG_GROUP_INTERVAL_LABEL, K::Static, "Group Interval", 15, 104, 52, 11, kNoStyle},
    {IDC_CONFIG_GROUP_INTERVAL, K::Edit, "", 75, 104, 96, 12, kClientEdge},
    {IDC_CONFIG_SET, K::Button, "Set", 13, 118, 90, 12, kNoStyle},
    {IDC_CONFIG_CANCEL, K::Button, "Cancel", 310, 117, 90, 13, kNoStyle},
};

// Unlike the two lists of the main window, the trap list has no kMultipleSelection. Clear all uses
// id 1015, which is distinct only inside this dialog.
constexpr ControlTemplate kTrapInfoControls[] = {
    {IDC_TRAP_LIST, K::ListView, "", 16, 15, 375, 142, kBorder},
    {IDC_TRAP_CLEAR_ALL, K::Button, "Clear all", 16, 170, 72, 10, kNoStyle},
    {IDOK, K::Button, "OK", 318, 168, 72, 12, kDefaultButton},
};

// The version and protocol texts are fixed in the template. The icon control shows IDI_PROGRAM,
// which MakePicture draws as nested squares at the size it is given.
constexpr ControlTemplate kAboutControls[] = {
    {kNoId, K::Icon, "", 15, 17, 20, 20, kNoStyle, IDI_PROGRAM},
    {IDC_ABOUT_VERSION, K::Static, "Nelumo Version 2.05", 52, 8, 134, 8, kNoStyle},
    {IDC_ABOUT_PROTOCOL, K::Static, "Protocol Version 2.001.003", 52, 24, 86, 8, kNoStyle},
    {IDOK, K::Button, "OK", 148, 53, 50, 14, kDefaultButton},
};

// New and confirm sit side by side, with the original password below them. All three are password
// edits. Set and Cancel use ids of their own instead of IDOK and IDCANCEL.
constexpr ControlTemplate kPasswordControls[] = {
    {IDC_PASSWORD_NEW_LABEL, K::Static, "New password", 14, 17, 55, 10, kNoStyle},
    {IDC_PASSWORD_NEW, K::Edit, "", 84, 16, 96, 12, kPassword | kClientEdge},
    {IDC_PASSWORD_CONFIRM_LABEL, K::Static, "Confirm password", 187, 17, 62, 10, kNoStyle},
    {IDC_PASSWORD_CONFIRM, K::Edit, "", 253, 16, 96, 12, kPassword | kClientEdge},
    {IDC_PASSWORD_ORIGINAL_LABEL, K::Static, "Original password", 14, 34, 63, 10, kNoStyle},
    {IDC_PASSWORD_ORIGINAL, K::Edit, "", 84, 33, 96, 12, kPassword | kClientEdge},
    {IDC_PASSWORD_SET, K::Button, "Set", 14, 55, 90, 12, kNoStyle},
    {IDC_PASSWORD_CANCEL, K::Button, "Cancel", 266, 55, 90, 12, kNoStyle},
};

// Device IP, Device Mac and Upgrade State are read-only edits, so only the path and the password
// take typing. The leading spaces in the labels push their text inward inside the label
// rectangles.
constexpr ControlTemplate kFirmwareControls[] = {
    {IDC_FIRMWARE_DEVICE_GROUP, K::GroupBox, "Device Information", 7, 2, 231, 55, kNoStyle},
    {IDC_FIRMWARE_IP_LABEL, K::Static, "      Device IP", 8, 17, 69, 10, kNoStyle},
    {IDC_FIRMWARE_IP, K::Edit, "", 76, 15, 115, 12, kReadOnly | kClientEdge},
    {IDC_FIRMWARE_MAC_LABEL, K::Static, "     Device Mac", 8, 37, 69, 19, kNoStyle},
    {IDC_FIRMWARE_MAC, K::Edit, "", 76, 36, 115, 12, kReadOnly | kClientEdge},
    {IDC_FIRMWARE_SETTING_GROUP, K::GroupBox, "Upgrade Setting", 7, 66, 231, 57, kNoStyle},
    {IDC_FIRMWARE_PATH_LABEL, K::Static, "      Firmware Path", 7, 81, 69, 23, kNoStyle},
    {IDC_FIRMWARE_PATH, K::Edit, "", 76, 80, 115, 12, kBorder},
    {IDC_FIRMWARE_BROWSE, K::Button, "Browse", 192, 80, 30, 12, kDefaultButton},
    {IDC_FIRMWARE_PASSWORD_LABEL, K::Static, "      Password", 7, 104, 69, 18, kNoStyle},
    {IDC_FIRMWARE_PASSWORD, K::Edit, "", 76, 102, 115, 12, kPassword | kBorder},
    {IDC_FIRMWARE_STATE_LABEL, K::Static, "      Upgrade State", 7, 133, 58, 8, kNoStyle},
    {IDC_FIRMWARE_STATE, K::Edit, "", 76, 132, 115, 12, kReadOnly | kClientEdge},
    {IDC_FIRMWARE_START, K::Button, "Start", 17, 155, 70, 12, kNoStyle},
    {IDCANCEL, K::Button, "Cancel", 156, 155, 70, 12, kNoStyle},
    // Empty frame statics; invisible in the default colours.
    {IDC_FIRMWARE_FRAME_1, K::Static, "", 74, 7, 163, 8, kNoStyle},
    {IDC_FIRMWARE_FRAME_2, K::Static, "", 8, 9, 68, 8, kNoStyle},
    {IDC_FIRMWARE_FRAME_3, K::Static, "", 71, 26, 120, 9, kNoStyle},
    {IDC_FIRMWARE_FRAME_4, K::Static, "", 8, 26, 68, 11, kNoStyle},
    {IDC_FIRMWARE_FRAME_5, K::Static, "", 191, 15, 46, 41, kNoStyle},
    {IDC_FIRMWARE_FRAME_6, K::Static, "", 75, 47, 116, 9, kNoStyle},
    {IDC_FIRMWARE_FRAME_7, K::Static, "", 8, 74, 68, 8, kNoStyle},
    {IDC_FIRMWARE_FRAME_8, K::Static, "", 65, 71, 158, 9, kNoStyle},
    {IDC_FIRMWARE_FRAME_9, K::Static, "", 76, 92, 147, 11, kNoStyle},
    {IDC_FIRMWARE_FRAME_10, K::Static, "", 75, 113, 149, 9, kNoStyle},
    {IDC_FIRMWARE_FRAME_11, K::Static, "", 222, 71, 15, 51, kNoStyle},
    {IDC_FIRMWARE_FRAME_12, K::Static, "", 191, 102, 36, 12, kNoStyle},
};

// The password label has no id, so only the edit, Apply (1133) and the shared Cancel can be found
// by id.
constexpr ControlTemplate kDhcpRefreshControls[] = {
    {kNoId, K::Static, "Password", 13, 13, 41, 10, kNoStyle},
    {IDC_DHCP_PASSWORD, K::Edit, "", 54, 13, 87, 12, kPassword | kBorder},
    {IDC_DHCP_APPLY, K::Button, "Apply", 14, 31, 50, 14, kDefaultButton},
    {IDCANCEL, K::Button, "Cancel", 91, 31, 50, 14, kNoStyle},
};

// The first static states the accepted values, 0 to disable or 120 to 1225 to enable, on two lines
// split by its newline. Nothing in this table enforces that range on the edit below it.
constexpr ControlTemplate kGroupIntervalControls[] = {
    {kNoId, K::Static, "Disable : 0\nEnable  : 120-1225 ", 14, 10, 63, 19, kNoStyle},
    {kNoId, K::Static, "Group Interval", 13, 37, 47, 13, kNoStyle},
    {IDC_GROUP_INTERVAL_VALUE, K::Edit, "", 60, 36, 46, 14, kBorder},
    {IDOK, K::Button, "OK", 13, 58, 39, 14, kDefaultButton},
    {IDCANCEL, K::Button, "Cancel", 68, 58, 38, 14, kNoStyle},
};

// Each leaf item carries its command id and an empty span of items.
constexpr MenuItemTemplate kFileItems[] = {
    {"Monitor save", ID_MONITOR_SAVE, {}},
    {"Monitor save as", ID_MONITOR_SAVE_AS, {}},
    {"Monitor load", ID_MONITOR_LOAD, {}},
    {"Exit", ID_FILE_EXIT, {}},
};
constexpr MenuItemTemplate kViewItems[] = {
    {"View log", ID_VIEW_LOG, {}},
    {"Clear log", ID_CLEAR_LOG, {}},
};
// Through RefreshSecondsOf, these commands map to 15, 30, 60, 120 and 300 seconds in turn.
constexpr MenuItemTemplate kRefreshItems[] = {
    {"15 secs", ID_REFRESH_15S, {}}, {"30 secs", ID_REFRESH_30S, {}},
    {"1 min", ID_REFRESH_1MIN, {}},  {"2 mins", ID_REFRESH_2MIN, {}},
    {"5 mins", ID_REFRESH_5MIN, {}},
};
// Refresh time has command id 0 and items of its own, so it is a popup nested inside the Option
// popup. Group Interval is a plain command.
constexpr MenuItemTemplate kOptionItems[] = {
    {"Refresh time", 0, kRefreshItems},
    {"Group Interval", ID_GROUP_INTERVAL, {}},
};
constexpr MenuItemTemplate kHelpItems[] = {
    {"About", ID_ABOUT, {}},
};
// The top level holds only popups, each with id 0, in the order File, View, Option, Help.
constexpr MenuItemTemplate kMainPopups[] = {
    {"File", 0, kFileItems},
    {"View", 0, kViewItems},
    {"Option", 0, kOptionItems},
    {"Help", 0, kHelpItems},
};

} // namespace

// Only the main window sets minimiseBox; every other dialog here leaves it false.
const DialogTemplate& MainWindowTemplate() {
    // The fields follow DialogTemplate's order: id, caption, width, height, font name, point size,
    // system menu, minimise box and controls. This window is 468 by 351 units in 8-point Arial.
    static const DialogTemplate t{IDD_MAIN, "Tarvex Nelumo", 468, 351, "Arial", 8, true,
                                  true,     kMainControls};
    return t;
}
const DialogTemplate& RemoteIpTemplate() {
    static const DialogTemplate t{IDD_REMOTE_IP, "Remote IP",      232, 59, "Arial", 8, true,
                                  false,         kRemoteIpControls};
    return t;
}
const DialogTemplate& ConfigurationTemplate() {
    // At 416 by 137 units, the dialog encloses the right field edge at 403 and the bottom of the
    // Cancel button at 130.
    static const DialogTemplate t{
        IDD_CONFIGURATION,     "Configuration setting", 416, 137, "Arial", 8, true, false,
        kConfigurationControls};
    return t;
}
const DialogTemplate& TrapInfoTemplate() {
    // At 407 by 187, the dialog encloses the OK button, which reaches x 390 and y 180.
    static const DialogTemplate t{IDD_TRAP_INFO, "Trap information", 407, 187, "Arial", 8, true,
                                  false,         kTrapInfoControls};
    return t;
}
const DialogTemplate& AboutTemplate() {
    // This is the only dialog without a system menu and the only one set in MS Sans Serif.
    static const DialogTemplate t{IDD_ABOUT, "About", 218,           72, "MS Sans Serif", 8,
                                  false,     false,   kAboutControls};
    return t;
}
const DialogTemplate& PasswordTemplate() {
    static const DialogTemplate t{IDD_PASSWORD, "Password_change", 370, 74, "Arial", 8, true,
                                  false,        kPasswordControls};
    return t;
}
const DialogTemplate& FirmwareTemplate() {
    // At 245 by 172, the dialog encloses the Cancel button, which ends at x 226 and y 167.
    static const DialogTemplate t{IDD_FIRMWARE, "Firmware Upgrade", 245, 172, "Arial", 8, true,
                                  false,        kFirmwareControls};
    return t;
}
const DialogTemplate& DhcpRefreshTemplate() {
    static const DialogTemplate t{
        IDD_DHCP_REFRESH, "DHCP Refresh", 153, 57, "System", 10, true, false, kDhcpRefreshControls};
    return t;
}
const DialogTemplate& GroupIntervalTemplate() {
    static const DialogTemplate t{
        IDD_GROUP_INTERVAL,    "Group Interval", 119, 85, "System", 10, true, false,
        kGroupIntervalControls};
    return t;
}
const MenuTemplate& MainMenu() {
    // The menu's id is IDR_MAIN_MENU, and its four popups come from kMainPopups.
    static const MenuTemplate m{IDR_MAIN_MENU, kMainPopups};
    return m;
}

} // namespace nelumo::ui
