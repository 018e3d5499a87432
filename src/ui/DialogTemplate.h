#pragma once

#include "ui/ControlIds.h"

#include <cstdint>
#include <span>

namespace nelumo::ui {

// Windows are described by templates: every control with its id, kind, text and
// rectangle in dialog units of the template's font. Code finds controls by these ids.
enum class ControlKind {
    GroupBox,
    ListView,
    Button,
    RadioButton,
    Picture,
    Icon,
    Static,
    Edit,
    IpAddress,
};

// Style notes of a control.
enum ControlStyle : uint32_t {
    kNoStyle = 0,
    kDefaultButton = 1u << 0,
    kReadOnly = 1u << 1,
    kPassword = 1u << 2,
    kClientEdge = 1u << 3,
    kNoBorder = 1u << 4,
    kCentred = 1u << 5,
    kMultipleSelection = 1u << 6, // list view: several rows selectable
    kDisabled = 1u << 7,
    kBorder = 1u << 8,
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text; // for pictures and icons: unused, see resource
    int x, y, width, height;
    uint32_t style;
    int resource = 0; // picture or icon resource shown by a Picture or Icon control
};

struct DialogTemplate {
    int id;
    const char* caption;
    int width, height;
    const char* fontName;
    int fontPointSize;
    bool systemMenu;
    bool minimiseBox;
    std::span<const ControlTemplate> controls;
};

struct MenuItemTemplate {
    const char* text;
    int commandId;                           // 0 for a popup
    std::span<const MenuItemTemplate> items; // a popup's items
};

struct MenuTemplate {
    int id;
    std::span<const MenuItemTemplate> popups;
};

const DialogTemplate& MainWindowTemplate();
const DialogTemplate& RemoteIpTemplate();
const DialogTemplate& ConfigurationTemplate();
const DialogTemplate& TrapInfoTemplate();
const DialogTemplate& AboutTemplate();
const DialogTemplate& PasswordTemplate();
const DialogTemplate& FirmwareTemplate();
const DialogTemplate& DhcpRefreshTemplate();
const DialogTemplate& GroupIntervalTemplate();
const MenuTemplate& MainMenu();

} // namespace nelumo::ui
