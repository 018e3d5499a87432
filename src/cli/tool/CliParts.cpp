#include "cli/tool/CliParts.h"

#include "settings/EcfFile.h"

namespace nelumo::cli {

CliParts::CliParts(const CliServices& services)
    : notices(services.notices),
      lists(tables, discoverySelection, monitorSelection, notices, settings, protocolState),
      sockets(services.socketFactory, notices, settings, services.loop, services.interfaces),
      eventLog(services.logFolder, notices, clock, EventLog::Writing::Immediate),
      trapStore(lists, eventLog, [](TrapIndicator) {}),
      dispatcher(settings, protocolState, lists, notices, Hooks()),
      discovery(sockets, lists, notices, settings), editing(lists, notices),
      monitorFile(lists, notices, services.logFolder),
      liveness(tables, lists, sockets, settings, eventLog, notices),
      configuration(lists, sockets, protocolState, settings, notices, services.cfgFolder),
      firmware(
          tables, sockets, lists, protocolState, settings,
          [this](std::string_view ipText, std::string_view text) {
              eventLog.AppendFirmwareLine(ipText, text);
          },
          notices, services.loop,
          services.interfaces ? FirmwareUpgrade::InterfaceList(services.interfaces)
                              : FirmwareUpgrade::InterfaceList(ListLocalInterfaces)),
      membershipKeeper(settings, igmpSender, services.interfaces), loop_(services.loop),
      cfgFolder_(services.cfgFolder), onTrap_(services.onTrap) {}

CliParts::~CliParts() {
    Shutdown();
}

DispatchHooks CliParts::Hooks() {
    DispatchHooks hooks;
    hooks.onTrap = [this](const uint8_t* payload, size_t length) {
        if (onTrap_) {
            onTrap_(payload, length);
        }
        trapStore.OnTrap(payload, length);
    };
    hooks.upgradeTargetMac = [this] { return firmware.TargetMacText(); };
    hooks.onRediscovered = [this] { firmware.context.SetRediscovered(UpgradeContext::kSet); };
    hooks.onTriggerAcknowledged = [this] {
        firmware.context.SetTriggerAcknowledged(UpgradeContext::kSet);
    };
    return hooks;
}

bool CliParts::LoadSettings() {
    if (nelumo::LoadSettings(cfgFolder_, settings) != 0) {
        notices.Error(cfgFolder_ + "/define.ecf could not be read, or its checksum is wrong.");
        return false;
    }
    return true;
}

bool CliParts::CreateSockets() {
    const size_t before = notices.Count();
    sockets.CreateBroadcastSocket();
    const bool groupReady = sockets.CreateGroupSocket();
    sockets.CreateUnicastSocket();
    for (DatagramSocket* socket :
         {&sockets.broadcastSocket(), &sockets.groupSocket(), &sockets.unicastSocket()}) {
        loop_.WatchReadable(socket->Handle(),
                            [this, socket] { dispatcher.ReadAndDispatch(*socket); });
    }
    return groupReady && notices.Count() == before;
}

void CliParts::StartPolling(int refreshSeconds) {
    pollThread = std::make_unique<PollThread>(tables, sockets.unicastSocket(), settings, notices);
    pollThread->SetRefreshSeconds(refreshSeconds);
    pollThread->Start();
}

void CliParts::StartLiveness(std::function<void()> afterTick) {
    afterLivenessTick_ = std::move(afterTick);
    NextLivenessTick();
}

void CliParts::NextLivenessTick() {
    loop_.SingleShot(kLivenessPeriodMs, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) {
            LivenessTick();
        }
    });
}

void CliParts::StartMembershipKeeper() {
    membershipKeeper.Start();
}

void CliParts::LivenessTick() {
    if (sockets.Closed()) {
        return;
    }
    liveness.OnTick();
    if (afterLivenessTick_) {
        afterLivenessTick_();
    }
    NextLivenessTick();
}

void CliParts::Shutdown() {
    if (sockets.Closed()) {
        return;
    }
    if (pollThread) {
        pollThread->Stop();
    }
    membershipKeeper.Stop();
    sockets.CloseAll();
}

} // namespace nelumo::cli
