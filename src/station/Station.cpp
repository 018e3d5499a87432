/*
 * Builds every part of the core once in the constructor and wires each one to the shared settings,
 * protocol state, tables, lists and sockets. It also routes the receive dispatcher's hooks to the
 * trap store, the firmware upgrade and the front end's callbacks. The poll thread is made on first
 * use, because it keeps the unicast socket it is given; until then the station holds the chosen
 * refresh period. Shutdown stops the poll thread and the membership keeper before it closes the
 * sockets, and returns at once when the sockets are already closed.
 */
#include "station/Station.h"

#include "protocol/FieldText.h"
#include "settings/EcfFile.h"
#include "texts/OutcomeNotices.h"

namespace nelumo {

// Members are built in declaration order, so each part is handed members that already exist. The
// lambdas that reach firmware_ or membershipKeeper_ capture this and touch those members only when
// called later, after construction.
Station::Station(const StationServices& services)
    : notices_(services.notices),
      lists_(tables_, notices_, settings_, protocolState_,
             [this](const DeviceEntry& reply) { OnSetConfirmed(reply); }),
      sockets_(services.socketFactory, notices_, settings_, services.timers, services.interfaces),
      eventLog_(services.logFolder, notices_, services.clock, services.logWriting),
      trapStore_(
          lists_, eventLog_,
          services.setTrapIndicator ? services.setTrapIndicator : [](TrapIndicator) {}),
      dispatcher_(settings_, protocolState_, lists_, notices_, Hooks()),
      discovery_(sockets_, lists_, settings_), editing_(lists_),
      monitorFile_(lists_, notices_, services.logFolder),
      liveness_(tables_, lists_, sockets_, settings_, eventLog_, notices_,
                services.logVolume == EventLogVolume::Bounded ? NotAliveLines::AtChange
                                                              : NotAliveLines::AtEveryTick),
      configuration_(lists_, sockets_, protocolState_, settings_, services.cfgFolder,
                     [this] { membershipKeeper_.SettingsChanged(); }),
      firmware_(
          UpgradeServices{sockets_, lists_, protocolState_, settings_, notices_, services.timers,
                          [this](std::string_view ipText, std::string_view text) {
                              // Each firmware line goes to the event log, with the switch's
                              // address text first.
                              eventLog_.AppendFirmwareLine(ipText, text);
                          },
                          // A transfer's socket comes from the same factory as the others.
                          [factory = services.socketFactory](
                              std::optional<TransferPeer> peer) -> std::unique_ptr<TransferSocket> {
                              // The factory is captured by copy, so making a transfer socket does
                              // not depend on services outliving the constructor.
                              return std::make_unique<UdpTransferSocket>(factory, peer);
                          }},
          tables_,
          services.interfaces ? FirmwareUpgrade::InterfaceList(services.interfaces)
                              : FirmwareUpgrade::InterfaceList(ListLocalInterfaces)),
      membershipKeeper_(settings_, igmpSender_, services.interfaces),
      cfgFolder_(services.cfgFolder), onTrap_(services.onTrap), onAnswer_(services.onAnswer) {
    // Only the bounded volume caps the trap store's log lines; with EveryEvent the trap store
    // keeps its own default.
    if (services.logVolume == EventLogVolume::Bounded) {
        trapStore_.LimitLogLines(TrapLineBudget(kTrapLineBurst, kTrapLineRefill));
    }
}

Station::~Station() {
    // Stopping here ends the threads while the tables, sockets and settings they use still exist.
    Shutdown();
}

DispatchHooks Station::Hooks() {
    // Built while dispatcher_ is constructed; each hook forwards through this, so none may run
    // before the station is fully built.
    DispatchHooks hooks;
    hooks.onTrap = [this](const uint8_t* payload, size_t length, uint32_t sender) {
        // The trap store handles the trap before the front end hears of it, so the receipt passed
        // on says what the store did.
        const TrapReceipt receipt = trapStore_.OnTrap(payload, length, sender);
        if (onTrap_) {
            onTrap_(receipt);
        }
    };
    hooks.isUpgradeTarget = [this](std::string_view mac) { return firmware_.IsTarget(mac); };
    hooks.onRediscovered = [this](std::string_view mac) { firmware_.OnRediscovered(mac); };
    hooks.onTriggerAcknowledged = [this](std::string_view mac) {
        firmware_.OnTriggerAcknowledged(mac);
    };
    hooks.onStatusReply = [this](uint16_t status, const DeviceEntry& record) {
        // The firmware upgrade learns of the refusal before the front end, keyed by the record's
        // MAC text.
        firmware_.OnStatusReply(FieldText(record.macText), status);
        if (onAnswer_) {
            onAnswer_(Outcome::RefusedBySwitch(status), record);
        }
    };
    return hooks;
}

void Station::OnSetConfirmed(const DeviceEntry& reply) {
    // The notice is posted whether or not a front end listens for answers.
    notices_.Post(SetConfirmedNotice());
    if (onAnswer_) {
        onAnswer_(Outcome::Done(), reply);
    }
}

bool Station::LoadSettings() {
    // The settings loader reports success with 0; any other value leaves the settings zero.
    return nelumo::LoadSettings(cfgFolder_, settings_) == 0;
}

bool Station::CreateSockets() {
    // All three sockets are attempted even when one fails; each failure is told on its own, and
    // only the group socket's result is returned.
    sockets_.CreateBroadcastSocket();
    const bool groupReady = sockets_.CreateGroupSocket();
    sockets_.CreateUnicastSocket();
    return groupReady;
}

void Station::BeginSession() {
    protocolState_.Clear();
    firmware_.Clear();
}

PollThread& Station::Poller() {
    // Made once the unicast socket exists: the thread keeps the socket it was given.
    if (!pollThread_) {
        // The pending refresh period is handed over here, after which the poll thread keeps it and
        // refreshSecondsBeforePolling_ is no longer read.
        pollThread_ =
            std::make_unique<PollThread>(tables_, sockets_.unicastSocket(), settings_, notices_);
        pollThread_->SetRefreshSeconds(refreshSecondsBeforePolling_);
    }
    return *pollThread_;
}

void Station::StartPolling() {
    Poller().Start();
}

void Station::SetRefreshSeconds(int seconds) {
    // Once the poll thread exists it owns the period; before that the station stores it for
    // Poller().
    if (pollThread_) {
        pollThread_->SetRefreshSeconds(seconds);
    } else {
        refreshSecondsBeforePolling_ = seconds;
    }
}

int Station::RefreshSeconds() const {
    return pollThread_ ? pollThread_->RefreshSeconds() : refreshSecondsBeforePolling_;
}

void Station::StopPolling() {
    if (pollThread_) {
        pollThread_->Stop();
    }
}

int Station::PollNow() {
    // This makes the poll thread if needed, so the unicast socket must already exist, as it does
    // for StartPolling.
    return Poller().PollCycle();
}

void Station::StartMembershipKeeper() {
    membershipKeeper_.Start();
}

std::array<DatagramSocket*, 3> Station::ReceivingSockets() {
    return {&sockets_.broadcastSocket(), &sockets_.groupSocket(), &sockets_.unicastSocket()};
}

void Station::Shutdown() {
    // A second call, including the one from the destructor, finds the sockets closed and does
    // nothing.
    if (sockets_.Closed()) {
        return;
    }
    // The poll thread sends on the unicast socket: it ends before the socket closes.
    if (pollThread_) {
        pollThread_->Stop();
    }
    // The membership keeper is stopped before the sockets close as well.
    membershipKeeper_.Stop();
    sockets_.CloseAll();
}

} // namespace nelumo
