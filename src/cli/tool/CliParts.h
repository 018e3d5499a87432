#pragma once

#include "cli/tool/CliNotices.h"
#include "cli/tool/EventLoop.h"
#include "config/DeviceConfiguration.h"
#include "config/MembershipKeeper.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "firmware/FirmwareUpgrade.h"
#include "monitoring/EventLog.h"
#include "monitoring/Liveness.h"
#include "monitoring/MonitorListEditing.h"
#include "monitoring/MonitorListFile.h"
#include "monitoring/PollThread.h"
#include "monitoring/TrapStore.h"
#include "net/Discovery.h"
#include "net/ReceiveDispatcher.h"
#include "net/Sockets.h"
#include "platform/Clock.h"
#include "platform/RowSelection.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace nelumo::cli {

// A list's selection without a list on screen: the rows the command chose.
class PlainSelection : public RowSelection {
public:
    std::vector<int> SelectedRows() const override { return {rows_.begin(), rows_.end()}; }
    void SetSelected(int row, bool selected) override {
        if (selected) {
            rows_.insert(row);
        } else {
            rows_.erase(row);
        }
    }
    void Clear() { rows_.clear(); }

private:
    std::set<int> rows_;
};

// What the parts take from their surroundings.
struct CliServices {
    EventLoop& loop;
    CliNotices& notices;
    Sockets::Factory socketFactory;
    Sockets::InterfaceSource interfaces;
    std::string cfgFolder; // define.ecf, and the log of firmware lines
    std::string logFolder; // syslog.log: the cfg folder, or the Monitor List file's folder
    // A trap whose payload passed the dispatcher's checks, before the trap store takes it.
    std::function<void(const uint8_t* payload, size_t length)> onTrap;
};

// The core's parts as the window builds them, without the window: the tables and their two
// lists, the sockets and the receive path, discovery, the device commands' logic, the
// firmware upgrade, and for the watcher the polling, the liveness check and the traps.
class CliParts {
public:
    explicit CliParts(const CliServices& services);
    ~CliParts();
    CliParts(const CliParts&) = delete;
    CliParts& operator=(const CliParts&) = delete;

    // define.ecf of the cfg folder; false (told) when it could not be read.
    bool LoadSettings();
    // The three sockets, watched by the loop; false (told) when one could not be made.
    bool CreateSockets();
    void StartPolling(int refreshSeconds);
    // The liveness check every 5 seconds on the loop; afterTick, when given, runs after each
    // check, on the same wake-up of the loop.
    void StartLiveness(std::function<void()> afterTick = {});
    // The IGMP membership keeper, as the window runs it (its reports need CAP_NET_RAW; without
    // it they fail quietly, and the group membership is the kernel's own).
    void StartMembershipKeeper();
    // Stops the threads and closes the sockets; only the first call does anything.
    void Shutdown();

    PlainSelection discoverySelection;
    PlainSelection monitorSelection;
    EcfSettings settings;
    ProtocolState protocolState;
    DeviceTables tables;
    CliNotices& notices;
    DeviceLists lists;
    Sockets sockets;
    SystemClock clock;
    EventLog eventLog;
    TrapStore trapStore;
    ReceiveDispatcher dispatcher;
    Discovery discovery;
    MonitorListEditing editing;
    MonitorListFile monitorFile;
    Liveness liveness;
    DeviceConfiguration configuration;
    FirmwareUpgrade firmware;
    std::unique_ptr<PollThread> pollThread;
    RawIgmpSender igmpSender;
    MembershipKeeper membershipKeeper;

private:
    DispatchHooks Hooks();
    void LivenessTick();
    void NextLivenessTick();

    EventLoop& loop_;
    std::string cfgFolder_;
    std::function<void(const uint8_t*, size_t)> onTrap_;
    std::function<void()> afterLivenessTick_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace nelumo::cli
