#pragma once

#include "app/MainWindowServices.h"
#include "monitoring/ListSelection.h"
#include "monitoring/MainListSorting.h"
#include "monitoring/TrapStore.h"
#include "monitoring/WebAccess.h"
#include "platform/Notices.h"
#include "platform/RowSelection.h"
#include "station/Station.h"
#include "window/ListGestures.h"
#include "window/TargetSelection.h"

#include <functional>

namespace nelumo {

// What the window's controls offer the parts: the operator's selection in the two lists, where
// notices go, and the two controls whose state follows the switches.
struct MainWindowControls {
    RowSelection& discoverySelection;
    RowSelection& monitorSelection;
    Notices& notices;
    std::function<void(bool enabled)> setDhcpRefreshEnabled;
    std::function<void(TrapIndicator)> setTrapIndicator;
};

// The main window's parts: the station (the core's parts, shared with the command line) and
// what only a window has, the lists' sorting and selection rules and the web pages. The window
// runs the start-up steps in their order and hands each control's event to its part.
// Toolkit-free: the window's widgets stay in the window.
class MainWindowParts {
public:
    MainWindowParts(const MainWindowServices& services, const MainWindowControls& controls);
    MainWindowParts(const MainWindowParts&) = delete;
    MainWindowParts& operator=(const MainWindowParts&) = delete;

    // Start-up steps, in the order the window runs them.
    // Reads define.ecf; a failure is told and start-up goes on with zero settings.
    void LoadSettings();
    // Empties both tables, then fills the Monitor List from monitor.cfg.
    void LoadMonitorList();
    // The broadcast, group and unicast sockets, in this order; false when the group socket
    // failed and the program must close.
    bool CreateSockets() { return station_.CreateSockets(); }
    void StartPolling() { station_.StartPolling(); }
    // The IGMP membership keeper, the last step.
    void StartMembershipKeeper() { station_.StartMembershipKeeper(); }

    // The refresh time chosen in the Option menu; the station's poll thread keeps it.
    void SetRefreshSeconds(int seconds) { station_.SetRefreshSeconds(seconds); }
    int RefreshSeconds() const { return station_.RefreshSeconds(); }

    // Stops everything that runs on its own and closes the sockets; only the first call
    // does anything. Every exit comes through here.
    void Shutdown() { station_.Shutdown(); }

    Station& station() { return station_; }
    MainListSorting& sorting() { return sorting_; }
    ListSelection& selection() { return selection_; }
    // The launchers of the device commands, on the lists' selections.
    TargetSelection& launcher() { return launcher_; }
    // Add to Monitor List and the double click in the Discovery List.
    ListGestures& gestures() { return gestures_; }
    WebAccess& webAccess() { return webAccess_; }

private:
    Station station_;
    MainListSorting sorting_;
    ListSelection selection_;
    TargetSelection launcher_;
    ListGestures gestures_;
    WebAccess webAccess_;
};

} // namespace nelumo
