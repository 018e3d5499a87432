/*
 * Builds a Station over the command's event loop and notices, and wires it to that loop.
 * CreateSockets hands each receiving socket's reads to the dispatcher. StartLiveness runs a tick
 * that schedules itself again until the station is closed.
 */
#include "cli/tool/CliParts.h"

namespace nelumo::cli {

// loop_, notices_ and clock_ are declared before station_, so they are set up when the station
// takes them.
CliParts::CliParts(const CliServices& services)
    : loop_(services.loop), notices_(services.notices),
      station_(StationServices{notices_,
                               loop_,
                               clock_,
                               services.socketFactory,
                               services.interfaces,
                               services.cfgFolder,
                               services.logFolder,
                               EventLog::Writing::Immediate,
                               {},
                               services.onTrap,
                               services.logVolume,
                               services.onAnswer}),
      cfgFolder_(services.cfgFolder) {}

bool CliParts::LoadSettings() {
    if (!station_.LoadSettings()) {
        notices_.Error(cfgFolder_ + "/define.ecf could not be read, or its checksum is wrong.");
        return false;
    }
    return true;
}

bool CliParts::CreateSockets() {
    const size_t before = notices_.Count();
    const bool groupReady = station_.CreateSockets();
    for (DatagramSocket* socket : station_.ReceivingSockets()) {
        loop_.WatchReadable(socket->Handle(),
                            [this, socket] { station_.dispatcher().ReadAndDispatch(*socket); });
    }
    // Any notice told while the sockets were made also counts as failure, even when the group
    // socket is ready.
    return groupReady && notices_.Count() == before;
}

void CliParts::StartLiveness(std::function<void()> afterTick) {
    afterLivenessTick_ = std::move(afterTick);
    NextLivenessTick();
}

void CliParts::NextLivenessTick() {
    // Guarded by lifetime_, so a tick that comes due after this object is gone does not run.
    loop_.SingleShot(kLivenessPeriodMs, lifetime_.Guard([this] { LivenessTick(); }));
}

void CliParts::LivenessTick() {
    if (station_.Closed()) {
        return;
    }
    station_.liveness().OnTick();
    if (afterLivenessTick_) {
        afterLivenessTick_();
    }
    // Rescheduled only after afterTick ran, so ticks never overlap.
    NextLivenessTick();
}

} // namespace nelumo::cli
