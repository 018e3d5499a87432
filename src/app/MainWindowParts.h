#pragma once

#include "app/MainWindowServices.h"
#include "config/DeviceConfiguration.h"
#include "config/MembershipKeeper.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "firmware/FirmwareUpgrade.h"
#include "monitoring/EventLog.h"
#include "monitoring/ListSelection.h"
#include "monitoring/Liveness.h"
#include "monitoring/MainListSorting.h"
#include "monitoring/MonitorListEditing.h"
#include "monitoring/MonitorListFile.h"
#include "monitoring/PollThread.h"
#include "monitoring/TrapStore.h"
#include "monitoring/WebAccess.h"
#include "net/Discovery.h"
#include "net/ReceiveDispatcher.h"
#include "net/Sockets.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/RowSelection.h"
#include "platform/Notices.h"
#include "platform/Timers.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <functional>
#include <memory>
#include <string>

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

// Every subsystem of the main window, built and wired in one place. The window runs the
// start-up steps in their order and hands each control's event to its part; tests reach the
// parts through here. Toolkit-free: the window's widgets stay in the window.
class MainWindowParts {
public:
    MainWindowParts(const MainWindowServices& services, const MainWindowControls& controls);
    ~MainWindowParts();
    MainWindowParts(const MainWindowParts&) = delete;
    MainWindowParts& operator=(const MainWindowParts&) = delete;

    // Start-up steps, in the order the window runs them.
    // Reads define.ecf; a failure is told and start-up goes on with zero settings.
    void LoadSettings();
    // Empties both tables, then fills the Monitor List from monitor.cfg.
    void LoadMonitorList();
    // The broadcast, group and unicast sockets, in this order; false when the group socket
    // failed and the program must close.
    bool CreateSockets();
    void StartPolling();
    // The IGMP membership keeper, the last step.
    void StartMembershipKeeper();

    // The refresh time chosen in the Option menu.
    void SetRefreshSeconds(int seconds);
    int RefreshSeconds() const { return refreshSeconds_; }

    // Stops everything that runs on its own and closes the sockets; only the first call
    // does anything. Every exit comes through here.
    void Shutdown();

    EcfSettings settings;
    ProtocolState protocolState;
    DeviceTables tables;
    // What the operator is told goes here; the window shows it.
    Notices& notices;
    DeviceLists lists;
    Sockets sockets;
    EventLog eventLog;
    TrapStore trapStore;
    ReceiveDispatcher dispatcher;
    Discovery discovery;
    MonitorListEditing editing;
    MonitorListFile monitorFile;
    MainListSorting sorting;
    ListSelection selection;
    WebAccess webAccess;
    Liveness liveness;
    DeviceConfiguration configuration;
    FirmwareUpgrade firmware;
    std::unique_ptr<PollThread> pollThread;
    RawIgmpSender igmpSender;
    MembershipKeeper membershipKeeper;

private:
    DispatchHooks Hooks();

    std::string cfgFolder_;
    int refreshSeconds_ = kDefaultRefreshSeconds;
};

} // namespace nelumo
