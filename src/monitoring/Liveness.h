#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "monitoring/EventLog.h"
#include "net/Sockets.h"
#include "platform/Notices.h"
#include "settings/EcfSettings.h"

namespace nelumo {

// The liveness timer of the main window.
inline constexpr int kLivenessPeriodMs = 5000;
// unansweredCount at which a silent switch is declared not alive.
inline constexpr int kNotAliveThreshold = 3;
inline constexpr const char* kResendFailedMessage = "Resend failed.";

// The liveness check run at every tick of timer 1, on the UI thread. The owner runs the
// timer and calls OnTick.
class Liveness {
public:
    // Resends go out from the unicast socket of sockets.
    Liveness(DeviceTables& tables, DeviceLists& lists, Sockets& sockets,
             const EcfSettings& settings, EventLog& log, Notices& notices);

    // For every used monitor slot (0 upward, up to the first with an empty address text):
    // answered -> skip; unansweredCount 0 -> skip; 3 or more -> "Not alive" line,
    // rowState 2, statusIcon 1, row redrawn; statusIcon 1 -> no resend; else resend the
    // poll with its request accounting ("Resend failed." when the send fails). All lines of
    // one tick carry one timestamp.
    //
    // Each slot is checked and changed (including the accounting of a resend) under the
    // table's lock in one step; the row, the send, the log and the notices come after the lock
    // has been released.
    void OnTick();

private:
    DeviceTables& tables_;
    DeviceLists& lists_;
    Sockets& sockets_;
    const EcfSettings& settings_;
    EventLog& log_;
    Notices& notices_;
};

} // namespace nelumo
