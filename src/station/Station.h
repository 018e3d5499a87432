#pragma once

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
#include "outcome/Outcome.h"
#include "platform/Clock.h"
#include "platform/Notices.h"
#include "platform/Timers.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace nelumo {

// How much the event log takes: every event as the window has always logged it, or, for a
// log that runs unattended for months, a silent switch's line only when it goes down and when
// it comes back, and each switch's trap lines within a budget (kTrapLineBurst).
enum class EventLogVolume { EveryEvent, Bounded };

// What a front end gives the station: where notices go, timers and a clock, the sockets'
// maker and the workstation's interfaces, and folders.
struct StationServices {
    Notices& notices;
    Timers& timers;
    const Clock& clock;
    Sockets::Factory socketFactory;
    // The workstation's interfaces, for requests to every switch; none: the routing table's
    // choice.
    Sockets::InterfaceSource interfaces = {};
    std::string cfgFolder; // define.ecf and the configuration's files
    std::string logFolder; // syslog.log and monitor.cfg
    EventLog::Writing logWriting = EventLog::Writing::Immediate;
    // The trap indicator of the main window; none where nothing shows it.
    std::function<void(TrapIndicator)> setTrapIndicator = {};
    // What became of each trap that passed the dispatcher's header checks, after the trap
    // store had it.
    std::function<void(const TrapReceipt&)> onTrap = {};
    EventLogVolume logVolume = EventLogVolume::EveryEvent;
    // How a switch answered a set request: Done when its reply confirmed the request that
    // waited for it, RefusedBySwitch with the status of an error reply; and the reply's record.
    std::function<void(const Outcome&, const DeviceEntry& reply)> onAnswer = {};
};

// The core's parts for one workstation on its segment, built and wired here once: the two
// tables and their lists, the sockets and the receive path, discovery, polling, liveness,
// traps and the event log, the Monitor List file, the device commands and the firmware
// upgrade. The window and the command line each drive one; neither wires the parts itself.
//
// A front end drives the parts it offers the operator through the accessors below; what it
// only reads (settings, tables, counters) it sees const.
class Station {
public:
    explicit Station(const StationServices& services);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Start-up steps, in the order a front end runs them.
    // Reads define.ecf; false when it could not be read (the settings stay zero). The front
    // end tells the operator in its own way.
    bool LoadSettings();
    // The broadcast, group and unicast sockets, in this order, each failure told; false when
    // the group socket failed.
    bool CreateSockets();
    // Forgets the sequence counter and any upgrade's progress: a new session with the switches.
    void BeginSession();
    // The poll thread, sending at once and then every RefreshSeconds().
    void StartPolling();
    // The IGMP membership keeper.
    void StartMembershipKeeper();

    // The refresh period of the poll thread, from its next sleep on (a sleep under way keeps
    // its length). The poll thread keeps it; until the thread is made, the station does.
    void SetRefreshSeconds(int seconds);
    int RefreshSeconds() const;
    // Ends the poll thread's cycles until polling starts again.
    void StopPolling();
    // One poll cycle on the calling thread, for a front end that waits for one switch; the
    // number of requests sent.
    int PollNow();

    // The sockets a front end watches; a readable one is handed to the dispatcher.
    std::array<DatagramSocket*, 3> ReceivingSockets();
    ReceiveDispatcher& dispatcher() { return dispatcher_; }

    // Stops the threads and closes the sockets; only the first call does anything. The
    // destructor runs it too.
    void Shutdown();
    bool Closed() const { return sockets_.Closed(); }

    // What a front end drives.
    Notices& notices() { return notices_; }
    DeviceLists& lists() { return lists_; }
    Discovery& discovery() { return discovery_; }
    MonitorListEditing& editing() { return editing_; }
    MonitorListFile& monitorFile() { return monitorFile_; }
    Liveness& liveness() { return liveness_; }
    TrapStore& trapStore() { return trapStore_; }
    EventLog& eventLog() { return eventLog_; }
    DeviceConfiguration& configuration() { return configuration_; }
    FirmwareUpgrade& firmware() { return firmware_; }

    // What a front end only reads.
    const EcfSettings& settings() const { return settings_; }
    const DeviceTables& tables() const { return tables_; }
    const ProtocolState& protocolState() const { return protocolState_; }
    // The poll thread once polling started or a poll ran; null before.
    const PollThread* pollThread() const { return pollThread_.get(); }

private:
    DispatchHooks Hooks();
    void OnSetConfirmed(const DeviceEntry& reply);
    PollThread& Poller();

    EcfSettings settings_;
    ProtocolState protocolState_;
    DeviceTables tables_;
    Notices& notices_;
    DeviceLists lists_;
    Sockets sockets_;
    EventLog eventLog_;
    TrapStore trapStore_;
    ReceiveDispatcher dispatcher_;
    Discovery discovery_;
    MonitorListEditing editing_;
    MonitorListFile monitorFile_;
    Liveness liveness_;
    DeviceConfiguration configuration_;
    FirmwareUpgrade firmware_;
    std::unique_ptr<PollThread> pollThread_;
    RawIgmpSender igmpSender_;
    MembershipKeeper membershipKeeper_;
    std::string cfgFolder_;
    std::function<void(const TrapReceipt&)> onTrap_;
    std::function<void(const Outcome&, const DeviceEntry&)> onAnswer_;
    // The refresh period chosen before the poll thread was made, handed to it when it is.
    int refreshSecondsBeforePolling_ = kDefaultRefreshSeconds;
};

} // namespace nelumo
