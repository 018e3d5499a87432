#include "app/MainWindowParts.h"

#include "settings/EcfFile.h"

namespace nelumo {

MainWindowParts::MainWindowParts(const MainWindowServices& services,
                                 const MainWindowControls& controls)
    : boxes(services.boxes),
      lists(tables, controls.discoveryList, controls.monitorList, boxes, settings, protocolState),
      sockets(services.socketFactory, boxes, settings, services.timers, services.interfaces),
      eventLog(services.cfgFolder, boxes, services.clock, controls.uiThread,
               EventLog::Writing::Background),
      trapStore(tables, lists, eventLog, controls.setTrapIndicator),
      dispatcher(settings, protocolState, lists, boxes, Hooks()),
      discovery(sockets, lists, boxes, settings),
      editing(tables, lists, controls.monitorList, boxes, controls.addressPrompt),
      monitorFile(tables, lists, controls.monitorList, boxes, services.fileDialogs,
                  services.cfgFolder),
      sorting(controls.discoveryList, controls.monitorList),
      selection(tables, lists, controls.discoveryList, controls.monitorList,
                controls.setDhcpRefreshEnabled),
      webAccess(tables, lists, controls.discoveryList, controls.monitorList, boxes,
                services.desktop),
      liveness(tables, lists, sockets, settings, eventLog, boxes),
      configuration(tables, lists, controls.discoveryList, controls.monitorList, sockets,
                    protocolState, settings, boxes, services.cfgFolder),
      firmware(
          tables, sockets, lists, protocolState, settings,
          [this](std::string_view ipText, std::string_view text) {
              eventLog.AppendFirmwareLine(ipText, text);
          },
          boxes, services.timers),
      membershipKeeper(settings, igmpSender, services.interfaces), cfgFolder_(services.cfgFolder),
      uiThread_(controls.uiThread) {}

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
        boxes.Show(kEcfChecksumErrorMessage, kEcfChecksumErrorCaption, MessageIcon::Error);
        boxes.Error("This will cause the application to fail.");
    }
}

void MainWindowParts::LoadMonitorList() {
    lists.ClearTables();
    monitorFile.LoadAtStartup();
}

bool MainWindowParts::CreateSockets() {
    sockets.CreateBroadcastSocket();
    const bool groupReady = sockets.CreateGroupSocket();
    sockets.CreateUnicastSocket();
    return groupReady;
}

void MainWindowParts::StartPolling() {
    pollThread =
        std::make_unique<PollThread>(tables, sockets.unicastSocket(), settings, boxes, uiThread_);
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
