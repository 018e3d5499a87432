#include "app/MainWindowParts.h"

#include "settings/EcfFile.h"

namespace nelumo {

MainWindowParts::MainWindowParts(const MainWindowServices& services,
                                 const MainWindowControls& controls)
    : notices(controls.notices),
      lists(tables, controls.discoverySelection, controls.monitorSelection, notices, settings,
            protocolState),
      sockets(services.socketFactory, notices, settings, services.timers, services.interfaces),
      eventLog(services.cfgFolder, notices, services.clock, EventLog::Writing::Background),
      trapStore(lists, eventLog, controls.setTrapIndicator),
      dispatcher(settings, protocolState, lists, notices, Hooks()),
      discovery(sockets, lists, notices, settings),
      editing(lists, notices), monitorFile(lists, notices, services.cfgFolder),
      sorting(lists.DiscoveryRows(), lists.MonitorRows()),
      selection(lists, controls.setDhcpRefreshEnabled),
      webAccess(lists, notices, services.desktop),
      liveness(tables, lists, sockets, settings, eventLog, notices),
      configuration(lists, sockets, protocolState, settings, notices, services.cfgFolder),
      firmware(
          tables, sockets, lists, protocolState, settings,
          [this](std::string_view ipText, std::string_view text) {
              eventLog.AppendFirmwareLine(ipText, text);
          },
          notices, services.timers,
          services.interfaces ? FirmwareUpgrade::InterfaceList(services.interfaces)
                              : FirmwareUpgrade::InterfaceList(ListLocalInterfaces)),
      membershipKeeper(settings, igmpSender, services.interfaces), cfgFolder_(services.cfgFolder) {}

MainWindowParts::~MainWindowParts() {
    Shutdown();
}

DispatchHooks MainWindowParts::Hooks() {
    DispatchHooks hooks;
    hooks.onTrap = [this](const uint8_t* payload, size_t length) {
        trapStore.OnTrap(payload, length);
    };
    hooks.upgradeTargetMac = [this] { return firmware.TargetMacText(); };
    hooks.onRediscovered = [this] { firmware.context.SetRediscovered(UpgradeContext::kSet); };
    hooks.onTriggerAcknowledged = [this] {
        firmware.context.SetTriggerAcknowledged(UpgradeContext::kSet);
    };
    return hooks;
}

void MainWindowParts::LoadSettings() {
    if (nelumo::LoadSettings(cfgFolder_, settings) != 0) {
        notices.Post(
            Notice{kEcfChecksumErrorMessage, kEcfChecksumErrorCaption, MessageIcon::Error});
        notices.Error("This will cause the application to fail.");
    }
}

void MainWindowParts::LoadMonitorList() {
    lists.ClearDiscoveryList();
    monitorFile.LoadAtStartup();
}

bool MainWindowParts::CreateSockets() {
    sockets.CreateBroadcastSocket();
    const bool groupReady = sockets.CreateGroupSocket();
    sockets.CreateUnicastSocket();
    return groupReady;
}

void MainWindowParts::StartPolling() {
    pollThread = std::make_unique<PollThread>(tables, sockets.unicastSocket(), settings, notices);
    pollThread->SetRefreshSeconds(refreshSeconds_);
    pollThread->Start();
}

void MainWindowParts::StartMembershipKeeper() {
    membershipKeeper.Start();
}

void MainWindowParts::SetRefreshSeconds(int seconds) {
    refreshSeconds_ = seconds;
    if (pollThread) {
        pollThread->SetRefreshSeconds(seconds);
    }
}

void MainWindowParts::Shutdown() {
    if (sockets.Closed()) {
        return;
    }
    // The poll thread sends on the unicast socket: it ends before the socket closes.
    if (pollThread) {
        pollThread->Stop();
    }
    membershipKeeper.Stop();
    sockets.CloseAll();
}

} // namespace nelumo
