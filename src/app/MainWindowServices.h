#pragma once

#include "monitoring/qt/Add_remoteIP.h"
#include "net/Sockets.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/FileDialogs.h"
#include "platform/Timers.h"
#include "platform/qt/MessageBoxes.h"

#include <string>

namespace nelumo {

// What the main window takes from its surroundings, so that tests can run it with
// recorded message boxes, fake dialogs, a fake clock and fake sockets.
struct MainWindowServices {
    // Shows one box and returns once it is closed; every box of the program goes through the
    // window's presenter to here, one at a time.
    MessageBoxes& boxes;
    Timers& timers;
    Sockets::Factory socketFactory;
    std::string cfgFolder;
    FileDialogs& fileDialogs;
    Desktop& desktop;
    const Clock& clock;
    AddressPrompt* addressPrompt = nullptr; // the Remote IP dialog when none is given
    // The workstation's interfaces, for requests to every switch; none: the routing
    // table's choice.
    Sockets::InterfaceSource interfaces = {};
};

} // namespace nelumo
