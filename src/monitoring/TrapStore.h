#pragma once

#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "monitoring/EventLog.h"
#include "monitoring/RollingTable.h"
#include "monitoring/TrapLineBudget.h"
#include "protocol/DeviceEntry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace nelumo {

// Capacity of the trap table: 1499, not 1500.
inline constexpr int kMaxTraps = 1499;
inline constexpr size_t kTrapTimeSize = 20;
inline constexpr size_t kTrapIpSize = 20;
inline constexpr size_t kTrapEventSize = 256;
// Longest event text kept, in the record and in the log line alike.
inline constexpr size_t kMaxTrapEventLength = kTrapEventSize - 1;

// readMark values.
inline constexpr int32_t kTrapUnread = 0;
inline constexpr int32_t kTrapRead = -1;

// One stored trap.
struct TrapRecord {
    char timeText[kTrapTimeSize];
    char ipText[kTrapIpSize];
    char eventText[kTrapEventSize];
    int32_t readMark;
};

// The address and event text of a trap payload (the bytes after the header).
struct TrapPayload {
    uint32_t address = 0;   // host order
    std::string_view event; // up to the first zero byte or the end, cut to 255 characters
};
// false when the payload is shorter than its 4-byte address.
bool ParseTrapPayload(const uint8_t* payload, size_t payloadLength, TrapPayload& out);

// What became of a trap that passed the dispatcher's header checks.
enum class TrapOutcome {
    Stored,       // about a monitored switch, sent from its own address
    Malformed,    // the payload is shorter than its address
    NotMonitored, // about an address that is not in the Monitor List
    // About a monitored switch but sent by another host. A switch sends its traps from its
    // own address; anyone else naming it could only make a silent switch look alive.
    ForeignSender,
};

// A trap's outcome and the address its payload names (0 when malformed), host order.
struct TrapReceipt {
    TrapOutcome outcome = TrapOutcome::Malformed;
    uint32_t address = 0;
};

// What the trap indicator beside "View trap" shows: no trap since the Trap information window
// was last opened (a green disc), or a trap that arrived since (a red one).
enum class TrapIndicator { Quiet, TrapArrived };

// The trap table and the trap handler, on the UI thread. Also holds the sort
// state of the Trap information window, which lives for the whole run.
class TrapStore {
public:
    // setIndicator sets the trap indicator.
    TrapStore(DeviceLists& lists, EventLog& log, std::function<void(TrapIndicator)> setIndicator);

    // The trap handler. payload = the bytes after the 40-byte header; sender = the address
    // the datagram came from (host order). A trap about an address that is not in the
    // Monitor List, one sent by a host other than the switch it names, and a payload shorter
    // than 4 bytes, are dropped without a trace. Otherwise: the trap indicator shows
    // TrapArrived; the switch is marked alive and its row redrawn; the trap line logged
    // (within the line budget, when there is one); the trap stored (the oldest dropped when
    // full).
    TrapReceipt OnTrap(const uint8_t* payload, size_t payloadLength, uint32_t sender);

    // From now on each switch writes its trap lines within this budget; the traps beyond it
    // are stored and counted all the same, and told in a line of their own.
    void LimitLogLines(TrapLineBudget budget);
    // Writes, for every switch whose traps were left out of the log and that may write again,
    // the line that says how many. Run regularly (at the liveness ticks).
    void LogLeftOutTraps();

    // "View trap": run before the Trap information window opens; the indicator turns Quiet.
    void OnViewTrap();

    // Zeroes every record and trapCount (start-up and "Clear all"). The indicator and the
    // sort state stay.
    void Clear();

    // How many records hold a trap: trapCount cut to the table's size.
    int StoredCount() const;

    RollingTable<TrapRecord, kMaxTraps> trapTable;
    // Traps stored since start or the last Clear; not capped (1499 or more means full).
    int32_t trapCount = 0;
    // Sort state of the Trap information window.
    int32_t trapSortAscending = 1;
    int32_t trapSortColumn = 0;

private:
    void Store(const char* timestamp, std::string_view ipText, std::string_view eventText);

    void LogTrap(const char* timestamp, uint32_t address, const char* ipText,
                 std::string_view eventText);

    DeviceLists& lists_;
    EventLog& log_;
    std::function<void(TrapIndicator)> setIndicator_;
    std::optional<TrapLineBudget> lineBudget_;
};

} // namespace nelumo
