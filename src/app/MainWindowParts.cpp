/*
 * Builds the main window's parts around a single Station and runs two of its start-up steps. The
 * station is built first from the services and the window's controls, and every other part takes
 * its lists from it. LoadSettings reports a failed settings read without stopping start-up.
 * LoadMonitorList refills the lists from the monitor file.
 */
#include "app/MainWindowParts.h"

#include "settings/EcfFile.h"

namespace nelumo {

namespace {

ListSelections Selections(const MainWindowControls& controls) {
    // The order is the Discovery List's selection first, then the Monitor List's; each part that
    // takes ListSelections gets a fresh copy of it.
    return {controls.discoverySelection, controls.monitorSelection};
}

} // namespace

MainWindowParts::MainWindowParts(const MainWindowServices& services,
                                 const MainWindowControls& controls)
    : station_(StationServices{controls.notices, services.timers, services.clock,
                               services.socketFactory, services.interfaces, services.cfgFolder,
                               services.cfgFolder, EventLog::Writing::Background,
                               controls.setTrapIndicator}),
      sorting_(station_.lists().DiscoveryRows(), station_.lists().MonitorRows()),
      selection_(station_.lists(), Selections(controls), controls.setDhcpRefreshEnabled),
      launcher_(station_.lists(), Selections(controls)),
      gestures_(station_.lists(), controls.discoverySelection, controls.monitorSelection,
                controls.notices),
      webAccess_(station_.lists(), Selections(controls), station_.notices(), services.desktop) {}

void MainWindowParts::LoadSettings() {
    // On failure a checksum error box and a further error are posted, and start-up goes on.
    if (!station_.LoadSettings()) {
        Notices& notices = station_.notices();
        notices.Post(
            Notice{kEcfChecksumErrorMessage, kEcfChecksumErrorCaption, MessageIcon::Error});
        notices.Error("This will cause the application to fail.");
    }
}

void MainWindowParts::LoadMonitorList() {
    // The Discovery List is emptied before the monitor file is loaded at start-up.
    station_.lists().ClearDiscoveryList();
    station_.monitorFile().LoadAtStartup();
}

} // namespace nelumo
