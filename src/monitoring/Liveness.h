#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "monitoring/EventLog.h"
#include "net/Sockets.h"
#include "platform/Notices.h"
#include "settings/EcfSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace nelumo {

// The liveness timer of the main window.
inline constexpr int kLivenessPeriodMs = 5000;
// unansweredCount at which a silent switch is declared not alive.
inline constexpr int kNotAliveThreshold = 3;
inline constexpr const char* kResendFailedMessage = "Resend failed.";

// When a silent switch is logged: at every check while it stays silent, as the window's log
// has always had it, or once when it is declared not alive and once when it answers again,
// for a log that runs unattended for months.
enum class NotAliveLines { AtEveryTick, AtChange };

// The liveness check run at every tick of timer 1, on the UI thread. The owner runs the
// timer and calls OnTick.
class Liveness {
public:
    // Resends go out from the unicast socket of sockets.
    Liveness(DeviceTables& tables, DeviceLists& lists, Sockets& sockets,
             const EcfSettings& settings, EventLog& log, Notices& notices,
             NotAliveLines lines = NotAliveLines::AtEveryTick);

    // For every used monitor slot (0 upward, up to the first with an empty address text):
    // answered -> skip; unansweredCount 0 -> skip; 3 or more -> "Not alive" line,
    // rowState 2, statusIcon 1, row redrawn; statusIcon 1 -> no resend; else resend the
    // poll with its request accounting ("Resend failed." when the send fails). All lines of
    // one tick carry one timestamp.
    //
    // With NotAliveLines::AtChange the "Not alive" line is written only when the switch was not
    // already declared not alive, and a switch so logged that has answered since gets an
    // "Alive again" line at the next tick.
    //
    // Each slot is checked and changed (including the accounting of a resend) under the
    // table's lock in one step; the row, the send, the log and the notices come after the lock
    // has been released.
    void OnTick();

private:
    // With AtChange: whether the switch at the address was logged not alive and has not been
    // logged alive again since; forgets switches that left the list.
    bool LoggedDown(std::string_view ipText) const;
    void ForgetLeftSwitches();

    DeviceTables& tables_;
    DeviceLists& lists_;
    Sockets& sockets_;
    const EcfSettings& settings_;
    EventLog& log_;
    Notices& notices_;
    const NotAliveLines lines_;
    std::vector<std::string> loggedDown_; // at most the Monitor List's switches
};

} // namespace nelumo
