#pragma once

#include "cli/tool/CliNotices.h"
#include "cli/tool/EventLoop.h"
#include "net/Sockets.h"
#include "outcome/Lifetime.h"
#include "platform/Clock.h"
#include "station/Station.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace nelumo::cli {

// What the parts take from their surroundings.
struct CliServices {
    EventLoop& loop;
    CliNotices& notices;
    Sockets::Factory socketFactory;
    Sockets::InterfaceSource interfaces;
    std::string cfgFolder; // define.ecf
    std::string logFolder; // syslog.log (firmware lines too): the cfg folder, or the Monitor List
                           // file's folder
    // What became of each trap that passed the dispatcher's header checks.
    std::function<void(const TrapReceipt&)> onTrap;
    EventLogVolume logVolume = EventLogVolume::EveryEvent;
    // How switches answered set requests.
    std::function<void(const Outcome&, const DeviceEntry& reply)> onAnswer = {};
};

// The station without a window, over the command's poll() loop: the loop reads the sockets and
// runs the liveness check, and what goes wrong is told on standard error.
class CliParts {
public:
    explicit CliParts(const CliServices& services);
    CliParts(const CliParts&) = delete;
    CliParts& operator=(const CliParts&) = delete;

    // define.ecf of the cfg folder; false (told) when it could not be read.
    bool LoadSettings();
    // The three sockets, watched by the loop; false (told) when one could not be made.
    bool CreateSockets();
    // The liveness check every 5 seconds on the loop; afterTick, when given, runs after each
    // check, on the same wake-up of the loop.
    void StartLiveness(std::function<void()> afterTick = {});

    Station& station() { return station_; }

private:
    void LivenessTick();
    void NextLivenessTick();

    EventLoop& loop_;
    CliNotices& notices_;
    SystemClock clock_;
    Station station_;
    std::string cfgFolder_;
    std::function<void()> afterLivenessTick_;
    Lifetime lifetime_; // last: its guarded callbacks end first
};

} // namespace nelumo::cli
