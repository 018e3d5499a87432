#pragma once

// The windows as drawn: every control with its id, kind, text, rectangle in dialog units
// and notes, copied from the window drawings, not from src/ui.
#include <string>
#include <vector>

namespace nelumo::look {

enum class Kind { GroupBox, List, Button, Radio, Picture, Icon, Static, Edit, IpField };

enum Note : unsigned {
    kNone = 0,
    kDefault = 1,
    kReadOnly = 2,
    kPassword = 4,
    kClientEdge = 8,
    kNoBorder = 16,
    kBorder = 32,
    kCentred = 64,
    kSeveral = 128, // a list in which several rows can be selected
};

struct Row {
    int id;
    Kind kind;
    const char* text;
    int x, y, width, height;
    unsigned notes;
    int picture = 0;
};

struct Drawing {
    int id;
    const char* caption;
    int width, height;
    const char* font;
    int points;
    bool systemMenu, minimiseBox;
    std::vector<Row> rows;
};

inline const std::vector<Drawing>& Drawings() {
    using K = Kind;
    static const std::vector<Drawing> drawings = {
        {102,
         "Tarvex Nelumo",
         468,
         351,
         "Arial",
         8,
         true,
         true,
         {
             {-1, K::GroupBox, "Discovery List", 15, 3, 438, 128, kNone},
             {1000, K::List, "", 26, 15, 418, 103, kSeveral},
             {1001, K::Button, "Discover", 370, 118, 73, 12, kDefault},
             {1002, K::Button, "Add to Monitor List", 179, 136, 72, 12, kDefault},
             {-1, K::Picture, "", 256, 136, 8, 9, kNone, 129},
             {-1, K::GroupBox, "Monitor List", 15, 147, 435, 132, kNone},
             {1003, K::List, "", 26, 159, 414, 107, kSeveral | kBorder},
             {1006, K::Picture, "", 27, 266, 11, 12, kNone, 130},
             {1007, K::Button, "View trap", 47, 266, 72, 12, kDefault},
             {1005, K::Button, "Add item", 283, 266, 72, 12, kDefault},
             {1004, K::Button, "Delete item", 367, 266, 73, 12, kDefault},
             {-1, K::GroupBox, "Device Setting", 15, 285, 436, 36, kNone},
             {1009, K::Button, "Configure settings", 26, 299, 72, 12, kDefault},
             {1008, K::Button, "Change password", 110, 299, 72, 12, kDefault},
             {1042, K::Button, "Upgrade firmware", 199, 299, 72, 12, kDefault},
             {1015, K::Button, "Access web", 284, 299, 72, 12, kDefault},
             {1131, K::Button, "DHCP Refresh", 368, 299, 73, 12, kDefault},
             {1053, K::Button, "Exit", 367, 327, 72, 12, kDefault},
         }},
        {133,
         "Remote IP",
         232,
         59,
         "Arial",
         8,
         true,
         false,
         {
             {1115, K::Static, "IP Address", 7, 15, 66, 10, kCentred},
             {1010, K::IpField, "", 78, 13, 128, 12, kNone},
             {1, K::Button, "Apply", 19, 40, 72, 12, kDefault},
             {2, K::Button, "Cancel", 136, 40, 72, 12, kNone},
         }},
        {134,
         "Configuration setting",
         416,
         137,
         "Arial",
         8,
         true,
         false,
         {
             {1115, K::Static, "Product name", 13, 15, 51, 10, kNone},
             {1024, K::Edit, "", 75, 14, 328, 12, kReadOnly | kNoBorder},
             {1116, K::Static, "MAC Address", 15, 30, 50, 10, kNone},
             {1028, K::Edit, "", 75, 29, 328, 12, kReadOnly | kNoBorder},
             {1117, K::Static, "IP Address", 13, 45, 51, 10, kNone},
             {1033, K::IpField, "", 75, 44, 96, 12, kClientEdge},
             {1118, K::Static, "Subnet mask", 247, 45, 51, 10, kNone},
             {1036, K::IpField, "", 307, 44, 96, 12, kNone},
             {1119, K::Static, "Gateway", 13, 60, 51, 10, kNone},
             {1034, K::IpField, "", 75, 59, 96, 12, kNone},
             {1120, K::Static, "Set trap to", 247, 60, 51, 10, kNone},
             {1035, K::IpField, "", 307, 59, 96, 12, kNone},
             {1121, K::Static, "System name", 13, 75, 51, 10, kNone},
             {1027, K::Edit, "", 75, 74, 96, 12, kClientEdge},
             {1127, K::Static, "Location", 248, 75, 51, 10, kNone},
             {1031, K::Edit, "", 307, 74, 96, 12, kClientEdge},
             {1128, K::Static, "Password", 13, 90, 52, 10, kNone},
             {1022, K::Edit, "", 75, 89, 96, 12, kPassword | kClientEdge},
             {1122, K::Static, "DHCP", 248, 90, 27, 10, kNone},
             {1130, K::Radio, "Enable", 309, 91, 37, 8, kNone},
             {1131, K::Radio, "Disable", 355, 91, 44, 8, kNone},
             {1138, K::Static, "Group Interval", 15, 104, 52, 11, kNone},
             {1032, K::Edit, "", 75, 104, 96, 12, kClientEdge},
             {1011, K::Button, "Set", 13, 118, 90, 12, kNone},
             {1015, K::Button, "Cancel", 310, 117, 90, 13, kNone},
         }},
        {135,
         "Trap information",
         407,
         187,
         "Arial",
         8,
         true,
         false,
         {
             {1014, K::List, "", 16, 15, 375, 142, kBorder},
             {1015, K::Button, "Clear all", 16, 170, 72, 10, kNone},
             {1, K::Button, "OK", 318, 168, 72, 12, kDefault},
         }},
        {138,
         "About",
         218,
         72,
         "MS Sans Serif",
         8,
         false,
         false,
         {
             {-1, K::Icon, "", 15, 17, 20, 20, kNone, 128},
             {1115, K::Static, "Nelumo Version 2.05", 52, 8, 134, 8, kNone},
             {1116, K::Static, "Protocol Version 2.001.003", 52, 24, 86, 8, kNone},
             {1, K::Button, "OK", 148, 53, 50, 14, kDefault},
         }},
        {139,
         "Password_change",
         370,
         74,
         "Arial",
         8,
         true,
         false,
         {
             {1115, K::Static, "New password", 14, 17, 55, 10, kNone},
             {1021, K::Edit, "", 84, 16, 96, 12, kPassword | kClientEdge},
             {1116, K::Static, "Confirm password", 187, 17, 62, 10, kNone},
             {1023, K::Edit, "", 253, 16, 96, 12, kPassword | kClientEdge},
             {1117, K::Static, "Original password", 14, 34, 63, 10, kNone},
             {1016, K::Edit, "", 84, 33, 96, 12, kPassword | kClientEdge},
             {1032, K::Button, "Set", 14, 55, 90, 12, kNone},
             {1015, K::Button, "Cancel", 266, 55, 90, 12, kNone},
         }},
        {142,
         "Firmware Upgrade",
         245,
         172,
         "Arial",
         8,
         true,
         false,
         {
             {1120, K::GroupBox, "Device Information", 7, 2, 231, 55, kNone},
             {1115, K::Static, "      Device IP", 8, 17, 69, 10, kNone},
             {1060, K::Edit, "", 76, 15, 115, 12, kReadOnly | kClientEdge},
             {1116, K::Static, "     Device Mac", 8, 37, 69, 19, kNone},
             {1061, K::Edit, "", 76, 36, 115, 12, kReadOnly | kClientEdge},
             {1121, K::GroupBox, "Upgrade Setting", 7, 66, 231, 57, kNone},
             {1117, K::Static, "      Firmware Path", 7, 81, 69, 23, kNone},
             {1045, K::Edit, "", 76, 80, 115, 12, kBorder},
             {1074, K::Button, "Browse", 192, 80, 30, 12, kDefault},
             {1118, K::Static, "      Password", 7, 104, 69, 18, kNone},
             {1070, K::Edit, "", 76, 102, 115, 12, kPassword | kBorder},
             {1119, K::Static, "      Upgrade State", 7, 133, 58, 8, kNone},
             {1073, K::Edit, "", 76, 132, 115, 12, kReadOnly | kClientEdge},
             {1015, K::Button, "Start", 17, 155, 70, 12, kNone},
             {2, K::Button, "Cancel", 156, 155, 70, 12, kNone},
             // The twelve empty statics that only fill parts of the frame.
             {1124, K::Static, "", 74, 7, 163, 8, kNone},
             {1094, K::Static, "", 8, 9, 68, 8, kNone},
             {1095, K::Static, "", 71, 26, 120, 9, kNone},
             {1096, K::Static, "", 8, 26, 68, 11, kNone},
             {1097, K::Static, "", 191, 15, 46, 41, kNone},
             {1099, K::Static, "", 75, 47, 116, 9, kNone},
             {1125, K::Static, "", 8, 74, 68, 8, kNone},
             {1100, K::Static, "", 65, 71, 158, 9, kNone},
             {1101, K::Static, "", 76, 92, 147, 11, kNone},
             {1102, K::Static, "", 75, 113, 149, 9, kNone},
             {1105, K::Static, "", 222, 71, 15, 51, kNone},
             {1106, K::Static, "", 191, 102, 36, 12, kNone},
         }},
        {158,
         "DHCP Refresh",
         153,
         57,
         "System",
         10,
         true,
         false,
         {
             {-1, K::Static, "Password", 13, 13, 41, 10, kNone},
             {1132, K::Edit, "", 54, 13, 87, 12, kPassword | kBorder},
             {1133, K::Button, "Apply", 14, 31, 50, 14, kDefault},
             {2, K::Button, "Cancel", 91, 31, 50, 14, kNone},
         }},
        {159,
         "Group Interval",
         119,
         85,
         "System",
         10,
         true,
         false,
         {
             {-1, K::Static, "Disable : 0\nEnable  : 120-1225 ", 14, 10, 63, 19, kNone},
             {-1, K::Static, "Group Interval", 13, 37, 47, 13, kNone},
             {1136, K::Edit, "", 60, 36, 46, 14, kBorder},
             {1, K::Button, "OK", 13, 58, 39, 14, kDefault},
             {2, K::Button, "Cancel", 68, 58, 38, 14, kNone},
         }},
    };
    return drawings;
}

// Menu 132, item by item: the popups' path, the item's text and its command id.
inline std::vector<std::string> MenuItems() {
    return {
        "File/Monitor save 32771",
        "File/Monitor save as 32775",
        "File/Monitor load 32773",
        "File/Exit 32774",
        "View/View log 32776",
        "View/Clear log 32791",
        "Option/Refresh time/15 secs 32778",
        "Option/Refresh time/30 secs 32779",
        "Option/Refresh time/1 min 32780",
        "Option/Refresh time/2 mins 32781",
        "Option/Refresh time/5 mins 32782",
        "Option/Group Interval 32793",
        "Help/About 32783",
    };
}

} // namespace nelumo::look
