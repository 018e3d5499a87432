/*
 * Holds the expected look of each window as fixed data for tests to compare against. Drawings()
 * gives every window's caption, size, font, frame flags and rows, and MenuItems() gives the menu
 * as text lines. Each Row keeps both the dialog units as drawn and the pixels worked out from
 * them, so a built window can be checked against either. All of it is constant and built on
 * demand.
 */
#pragma once

// The windows as drawn: every control with its id, kind, text, rectangle in dialog units
// and notes, copied from the window drawings, not from src/ui; and where each one lands on the
// screen, in pixels, worked out by hand from the dialog units.
//
// The pixels: a dialog unit is a quarter of the font's average letter width across and an
// eighth of its height down, each product rounded to the nearest pixel. The windows' fonts
// here are Liberation Sans (Arial's metrics) at 96 dots per inch: at 8 pt its 52 letters
// "A".."Z", "a".."z" are 333 px wide and the font 12 px high, an average of 6 px (333 / 26 =
// 12 for two letters, halved and rounded); at 10 pt bold ("System") 414 px and 15 px, an
// average of 8 px. So at 8 pt x dialog units across are round(x * 6 / 4) px and y down are
// round(y * 12 / 8) px; at 10 pt bold round(x * 8 / 4) and round(y * 15 / 8). Pictures take
// their own size: the arrow 12 x 16, the trap indicator 16 x 16, the program's icon 32 x 32.
#include <string>
#include <vector>

namespace nelumo::look {

// Nine kinds; Picture and Icon are the only kinds whose rows set picture.
enum class Kind { GroupBox, List, Button, Radio, Picture, Icon, Static, Edit, IpField };

// Bits, combined with | in Row::notes, so kPassword | kClientEdge is 12; it is a plain enum rather
// than an enum class, so the names convert to unsigned without a cast.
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

// A rectangle or a size in pixels, below the menu bar where a window has one.
struct Pixels {
    // x and y give the top-left corner. For Picture and Icon rows, width and height are the
    // picture's own size rather than converted dialog units: row 1006, 11 x 12 units, would be 17
    // x 18 pixels but is 16 x 16.
    int x, y, width, height;
};

// One control of a window: where it sits in dialog units, where it lands in pixels, and how it is
// drawn.
struct Row {
    // The control id; -1 marks controls drawn without one, several per window, and the same id can
    // stand for different controls in different windows, as 1015 does.
    int id;
    Kind kind;
    // The text as drawn, with spaces and line breaks kept, such as the leading spaces of the
    // firmware window's labels; it is empty for lists, edits, address fields and pictures.
    const char* text;
    // Worked at 8 pt: Discover at 370, 118, 73, 12 gives 555, 177, 109.5 rounded up to 110, and
    // 18, the numbers in its pixels.
    int x, y, width, height; // dialog units
    // Worked at 10 pt bold: the DHCP Refresh password label at 13, 13, 41, 10 gives 26, 24.375
    // rounded to 24, 82, and 18.75 rounded to 19.
    Pixels pixels;
    // A sum of Note bits, or kNone when the control has none.
    unsigned notes;
    // Stays zero, from the default, in every row except the Picture and Icon ones.
    int picture = 0;
};

// One window: its frame, its font and the rows of its controls.
struct Drawing {
    // The template id; each drawing has its own.
    int id;
    // The title bar text exactly as drawn, underscore included in the password window's.
    const char* caption;
    // The whole window in dialog units, converted like a row's: 468 x 351 at 8 pt gives 702 x
    // 526.5, rounded to 527.
    int width, height; // dialog units
    struct {
        // Worked from width and height by the font's rule: Group Interval at 10 pt bold, 119 x 85,
        // gives 238 x 159.375, rounded to 159.
        int width, height;
    } pixels;
    // The pixel numbers use the 8 pt scale for the MS Sans Serif window too: its 218 units across
    // give 327.
    const char* font;
    // Only 8 and 10 occur, and the 10 pt windows are the two whose font is named System.
    int points;
    // Only the first drawing has a minimise box, and only About lacks a system menu.
    bool systemMenu, minimiseBox;
    // The firmware window lists its twelve empty filler statics after its working controls.
    std::vector<Row> rows;
};

// Built on the first call and returned by reference from then on; C++ runs the initialisation of a
// function-local static once, even with several threads.
inline const std::vector<Drawing>& Drawings() {
    using K = Kind;
    // Nine windows, in ascending template id.
    static const std::vector<Drawing> drawings = {
        {102,
         "Tarvex Nelumo",
         468,
         351,
         {702, 527},
         "Arial",
         8,
         true,
         true,
         {
             {-1, K::GroupBox, "Discovery List", 15, 3, 438, 128, {23, 5, 657, 192}, kNone},
             {1000, K::List, "", 26, 15, 418, 103, {39, 23, 627, 155}, kSeveral},
             {1001, K::Button, "Discover", 370, 118, 73, 12, {555, 177, 110, 18}, kDefault},
             {1002,
              K::Button,
              "Add to Monitor List",
              179,
              136,
              72,
              12,
              {269, 204, 108, 18},
              kDefault},
             {-1, K::Picture, "", 256, 136, 8, 9, {384, 204, 12, 16}, kNone, 129},
             {-1, K::GroupBox, "Monitor List", 15, 147, 435, 132, {23, 221, 653, 198}, kNone},
             {1003, K::List, "", 26, 159, 414, 107, {39, 239, 621, 161}, kSeveral | kBorder},
             {1006, K::Picture, "", 27, 266, 11, 12, {41, 399, 16, 16}, kNone, 130},
             {1007, K::Button, "View trap", 47, 266, 72, 12, {71, 399, 108, 18}, kDefault},
             {1005, K::Button, "Add item", 283, 266, 72, 12, {425, 399, 108, 18}, kDefault},
             {1004, K::Button, "Delete item", 367, 266, 73, 12, {551, 399, 110, 18}, kDefault},
             {-1, K::GroupBox, "Device Setting", 15, 285, 436, 36, {23, 428, 654, 54}, kNone},
             {1009, K::Button, "Configure settings", 26, 299, 72, 12, {39, 449, 108, 18}, kDefault},
             {1008, K::Button, "Change password", 110, 299, 72, 12, {165, 449, 108, 18}, kDefault},
             {1042, K::Button, "Upgrade firmware", 199, 299, 72, 12, {299, 449, 108, 18}, kDefault},
             {1015, K::Button, "Access web", 284, 299, 72, 12, {426, 449, 108, 18}, kDefault},
             {1131, K::Button, "DHCP Refresh", 368, 299, 73, 12, {552, 449, 110, 18}, kDefault},
             {1053, K::Button, "Exit", 367, 327, 72, 12, {551, 491, 108, 18}, kDefault},
         }},
        {133,
         "Remote IP",
         232,
         59,
         {348, 89},
         "Arial",
         8,
         true,
         false,
         {
             {1115, K::Static, "IP Address", 7, 15, 66, 10, {11, 23, 99, 15}, kCentred},
             {1010, K::IpField, "", 78, 13, 128, 12, {117, 20, 192, 18}, kNone},
             {1, K::Button, "Apply", 19, 40, 72, 12, {29, 60, 108, 18}, kDefault},
             {2, K::Button, "Cancel", 136, 40, 72, 12, {204, 60, 108, 18}, kNone},
         }},
        {134,
         "Configuration setting",
         416,
         137,
         {624, 206},
         "Arial",
         8,
         true,
         false,
         {
             {1115, K::Static, "Product name", 13, 15, 51, 10, {20, 23, 77, 15}, kNone},
             {1024, K::Edit, "", 75, 14, 328, 12, {113, 21, 492, 18}, kReadOnly | kNoBorder},
             {1116, K::Static, "MAC Address", 15, 30, 50, 10, {23, 45, 75, 15}, kNone},
             {1028, K::Edit, "", 75, 29, 328, 12, {113, 44, 492, 18}, kReadOnly | kNoBorder},
             {1117, K::Static, "IP Address", 13, 45, 51, 10, {20, 68, 77, 15}, kNone},
             {1033, K::IpField, "", 75, 44, 96, 12, {113, 66, 144, 18}, kClientEdge},
             {1118, K::Static, "Subnet mask", 247, 45, 51, 10, {371, 68, 77, 15}, kNone},
             {1036, K::IpField, "", 307, 44, 96, 12, {461, 66, 144, 18}, kNone},
             {1119, K::Static, "Gateway", 13, 60, 51, 10, {20, 90, 77, 15}, kNone},
             {1034, K::IpField, "", 75, 59, 96, 12, {113, 89, 144, 18}, kNone},
             {1120, K::Static, "Set trap to", 247, 60, 51, 10, {371, 90, 77, 15}, kNone},
             {1035, K::IpField, "", 307, 59, 96, 12, {461, 89, 144, 18}, kNone},
             {1121, K::Static, "System name", 13, 75, 51, 10, {20, 113, 77, 15}, kNone},
             {1027, K::Edit, "", 75, 74, 96, 12, {113, 111, 144, 18}, kClientEdge},
             {1127, K::Static, "Location", 248, 75, 51, 10, {372, 113, 77, 15}, kNone},
             {1031, K::Edit, "", 307, 74, 96, 12, {461, 111, 144, 18}, kClientEdge},
             {1128, K::Static, "Password", 13, 90, 52, 10, {20, 135, 78, 15}, kNone},
             {1022, K::Edit, "", 75, 89, 96, 12, {113, 134, 144, 18}, kPassword | kClientEdge},
             {1122, K::Static, "DHCP", 248, 90, 27, 10, {372, 135, 41, 15}, kNone},
             {1130, K::Radio, "Enable", 309, 91, 37, 8, {464, 137, 56, 12}, kNone},
             {1131, K::Radio, "Disable", 355, 91, 44, 8, {533, 137, 66, 12}, kNone},
             {1138, K::Static, "Group Interval", 15, 104, 52, 11, {23, 156, 78, 17}, kNone},
             {1032, K::Edit, "", 75, 104, 96, 12, {113, 156, 144, 18}, kClientEdge},
             {1011, K::Button, "Set", 13, 118, 90, 12, {20, 177, 135, 18}, kNone},
             {1015, K::Button, "Cancel", 310, 117, 90, 13, {465, 176, 135, 20}, kNone},
         }},
        {135,
         "Trap information",
         407,
         187,
         {611, 281},
         "Arial",
         8,
         true,
         false,
         {
             {1014, K::List, "", 16, 15, 375, 142, {24, 23, 563, 213}, kBorder},
             {1015, K::Button, "Clear all", 16, 170, 72, 10, {24, 255, 108, 15}, kNone},
             {1, K::Button, "OK", 318, 168, 72, 12, {477, 252, 108, 18}, kDefault},
         }},
        {138,
         "About",
         218,
         72,
         {327, 108},
         "MS Sans Serif",
         8,
         false,
         false,
         {
             {-1, K::Icon, "", 15, 17, 20, 20, {23, 26, 32, 32}, kNone, 128},
             {1115, K::Static, "Nelumo Version 2.05", 52, 8, 134, 8, {78, 12, 201, 12}, kNone},
             {1116,
              K::Static,
              "Protocol Version 2.001.003",
              52,
              24,
              86,
              8,
              {78, 36, 129, 12},
              kNone},
             {1, K::Button, "OK", 148, 53, 50, 14, {222, 80, 75, 21}, kDefault},
         }},
        {139,
         "Password_change",
         370,
         74,
         {555, 111},
         "Arial",
         8,
         true,
         false,
         {
             {1115, K::Static, "New password", 14, 17, 55, 10, {21, 26, 83, 15}, kNone},
             {1021, K::Edit, "", 84, 16, 96, 12, {126, 24, 144, 18}, kPassword | kClientEdge},
             {1116, K::Static, "Confirm password", 187, 17, 62, 10, {281, 26, 93, 15}, kNone},
             {1023, K::Edit, "", 253, 16, 96, 12, {380, 24, 144, 18}, kPassword | kClientEdge},
             {1117, K::Static, "Original password", 14, 34, 63, 10, {21, 51, 95, 15}, kNone},
             {1016, K::Edit, "", 84, 33, 96, 12, {126, 50, 144, 18}, kPassword | kClientEdge},
             {1032, K::Button, "Set", 14, 55, 90, 12, {21, 83, 135, 18}, kNone},
             {1015, K::Button, "Cancel", 266, 55, 90, 12, {399, 83, 135, 18}, kNone},
         }},
        {142,
         "Firmware Upgrade",
         245,
         172,
         {368, 258},
         "Arial",
         8,
         true,
         false,
         {
             {1120, K::GroupBox, "Device Information", 7, 2, 231, 55, {11, 3, 347, 83}, kNone},
             {1115, K::Static, "      Device IP", 8, 17, 69, 10, {12, 26, 104, 15}, kNone},
             {1060, K::Edit, "", 76, 15, 115, 12, {114, 23, 173, 18}, kReadOnly | kClientEdge},
             {1116, K::Static, "     Device Mac", 8, 37, 69, 19, {12, 56, 104, 29}, kNone},
             {1061, K::Edit, "", 76, 36, 115, 12, {114, 54, 173, 18}, kReadOnly | kClientEdge},
             {1121, K::GroupBox, "Upgrade Setting", 7, 66, 231, 57, {11, 99, 347, 86}, kNone},
             {1117, K::Static, "      Firmware Path", 7, 81, 69, 23, {11, 122, 104, 35}, kNone},
             {1045, K::Edit, "", 76, 80, 115, 12, {114, 120, 173, 18}, kBorder},
             {1074, K::Button, "Browse", 192, 80, 30, 12, {288, 120, 45, 18}, kDefault},
             {1118, K::Static, "      Password", 7, 104, 69, 18, {11, 156, 104, 27}, kNone},
             {1070, K::Edit, "", 76, 102, 115, 12, {114, 153, 173, 18}, kPassword | kBorder},
             {1119, K::Static, "      Upgrade State", 7, 133, 58, 8, {11, 200, 87, 12}, kNone},
             {1073, K::Edit, "", 76, 132, 115, 12, {114, 198, 173, 18}, kReadOnly | kClientEdge},
             {1015, K::Button, "Start", 17, 155, 70, 12, {26, 233, 105, 18}, kNone},
             {2, K::Button, "Cancel", 156, 155, 70, 12, {234, 233, 105, 18}, kNone},
             // The twelve empty statics that only fill parts of the frame.
             {1124, K::Static, "", 74, 7, 163, 8, {111, 11, 245, 12}, kNone},
             {1094, K::Static, "", 8, 9, 68, 8, {12, 14, 102, 12}, kNone},
             {1095, K::Static, "", 71, 26, 120, 9, {107, 39, 180, 14}, kNone},
             {1096, K::Static, "", 8, 26, 68, 11, {12, 39, 102, 17}, kNone},
             {1097, K::Static, "", 191, 15, 46, 41, {287, 23, 69, 62}, kNone},
             {1099, K::Static, "", 75, 47, 116, 9, {113, 71, 174, 14}, kNone},
             {1125, K::Static, "", 8, 74, 68, 8, {12, 111, 102, 12}, kNone},
             {1100, K::Static, "", 65, 71, 158, 9, {98, 107, 237, 14}, kNone},
             {1101, K::Static, "", 76, 92, 147, 11, {114, 138, 221, 17}, kNone},
             {1102, K::Static, "", 75, 113, 149, 9, {113, 170, 224, 14}, kNone},
             {1105, K::Static, "", 222, 71, 15, 51, {333, 107, 23, 77}, kNone},
             {1106, K::Static, "", 191, 102, 36, 12, {287, 153, 54, 18}, kNone},
         }},
        {158,
         "DHCP Refresh",
         153,
         57,
         {306, 107},
         "System",
         10,
         true,
         false,
         {
             {-1, K::Static, "Password", 13, 13, 41, 10, {26, 24, 82, 19}, kNone},
             {1132, K::Edit, "", 54, 13, 87, 12, {108, 24, 174, 23}, kPassword | kBorder},
             {1133, K::Button, "Apply", 14, 31, 50, 14, {28, 58, 100, 26}, kDefault},
             {2, K::Button, "Cancel", 91, 31, 50, 14, {182, 58, 100, 26}, kNone},
         }},
        {159,
         "Group Interval",
         119,
         85,
         {238, 159},
         "System",
         10,
         true,
         false,
         {
             {-1,
              K::Static,
              "Disable : 0\nEnable  : 120-1225 ",
              14,
              10,
              63,
              19,
              {28, 19, 126, 36},
              kNone},
             {-1, K::Static, "Group Interval", 13, 37, 47, 13, {26, 69, 94, 24}, kNone},
             {1136, K::Edit, "", 60, 36, 46, 14, {120, 68, 92, 26}, kBorder},
             {1, K::Button, "OK", 13, 58, 39, 14, {26, 109, 78, 26}, kDefault},
             {2, K::Button, "Cancel", 68, 58, 38, 14, {136, 109, 76, 26}, kNone},
         }},
    };
    return drawings;
}

// Menu 132, item by item: the popups' path, the item's text and its command id.
inline std::vector<std::string> MenuItems() {
    // Returned by value, a fresh vector on each call. In each line the command id follows the last
    // space, and the popups and the item text, split at slashes, come before it, so the text
    // itself may contain spaces, as in 15 secs.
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
