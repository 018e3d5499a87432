/*
 * Handles traps on the UI thread. OnTrap parses the payload and accepts only a trap whose address
 * is in the Monitor List and that was sent from that same address. For such a trap it sets the
 * indicator, marks the switch alive, logs the line through LogTrap, which applies the optional
 * TrapLineBudget, and stores the record in the rolling trapTable. trapCount keeps counting past
 * the table's capacity, and StoredCount clamps it. LogLeftOutTraps writes the budget's pending
 * counts as log lines.
 */
#include "monitoring/TrapStore.h"

#include "protocol/ByteOrder.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "protocol/PacketHeader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

namespace nelumo {

bool ParseTrapPayload(const uint8_t* payload, size_t payloadLength, TrapPayload& out) {
    if (payload == nullptr || payloadLength < 4) {
        return false;
    }
    // The first four bytes are the switch's address in big-endian order.
    out.address = LoadBe32(payload);
    const char* text = reinterpret_cast<const char*>(payload + 4);
    const size_t available = payloadLength - 4;
    // memchr is bounded by the bytes present, so an event without a zero byte ends at the
    // payload's end.
    const void* zero = std::memchr(text, '\0', available);
    size_t length = zero != nullptr ? size_t(static_cast<const char*>(zero) - text) : available;
    // A 300-byte event is cut to its first 255 bytes.
    if (length > kMaxTrapEventLength) {
        length = kMaxTrapEventLength;
    }
    out.event = std::string_view(text, length);
    return true;
}

TrapStore::TrapStore(DeviceLists& lists, EventLog& log,
                     std::function<void(TrapIndicator)> setIndicator)
    : lists_(lists), log_(log), setIndicator_(std::move(setIndicator)) {}

TrapReceipt TrapStore::OnTrap(const uint8_t* payload, size_t payloadLength, uint32_t sender) {
    TrapPayload trap;
    if (!ParseTrapPayload(payload, payloadLength, trap)) {
        return {TrapOutcome::Malformed, 0};
    }
    char ipText[kDottedTextSize];
    FormatIpText(trap.address, ipText);
    // The Monitor List is searched by the dotted text of the address the payload names.
    const std::optional<int> slot = lists_.FindMonitorSlot(ipText, MatchBy::Ip);
    if (!slot) {
        return {TrapOutcome::NotMonitored, trap.address};
    }
    // The sender is compared only after the lookup, so a foreign sender naming an unmonitored
    // address reports NotMonitored.
    if (sender != trap.address) {
        return {TrapOutcome::ForeignSender, trap.address};
    }
    if (setIndicator_) {
        setIndicator_(TrapIndicator::TrapArrived);
    }
    lists_.EditMonitor(*slot, [](SwitchRecord& record) {
        record.statusIcon = kStatusIconNone;
        record.rowState = kRowStateShown;
        record.answered = kAnswered;
        record.unansweredCount = 0;
    });

    char timestamp[kLogTimeSize];
    log_.FormatLogTime(timestamp);
    // The same timestamp goes into the log line and the stored record.
    LogTrap(timestamp, trap.address, ipText, trap.event);
    Store(timestamp, ipText, trap.event);
    return {TrapOutcome::Stored, trap.address};
}

void TrapStore::LogTrap(const char* timestamp, uint32_t address, const char* ipText,
                        std::string_view eventText) {
    if (!lineBudget_) {
        log_.AppendTrapLine(timestamp, ipText, eventText);
        return;
    }
    if (!lineBudget_->Admit(address)) {
        // A line the budget refuses is only left out of the log; the trap is still stored by
        // OnTrap.
        return;
    }
    // The count of traps left out is written before the admitted trap's own line, so the log tells
    // them in the order they came.
    if (const uint64_t leftOut = lineBudget_->TakeLeftOut(address); leftOut > 0) {
        log_.AppendLeftOutTrapsLine(timestamp, ipText, leftOut);
    }
    log_.AppendTrapLine(timestamp, ipText, eventText);
}

void TrapStore::LimitLogLines(TrapLineBudget budget) {
    // emplace replaces any earlier budget, and with it every count that budget held.
    lineBudget_.emplace(std::move(budget));
}

void TrapStore::LogLeftOutTraps() {
    if (!lineBudget_) {
        return;
    }
    const auto due = lineBudget_->TakeDueSummaries();
    if (due.empty()) {
        return;
    }
    char timestamp[kLogTimeSize];
    // One timestamp serves every summary line of this call.
    log_.FormatLogTime(timestamp);
    for (const auto& [address, leftOut] : due) {
        char ipText[kDottedTextSize];
        FormatIpText(address, ipText);
        log_.AppendLeftOutTrapsLine(timestamp, ipText, leftOut);
    }
}

void TrapStore::Store(const char* timestamp, std::string_view ipText, std::string_view eventText) {
    // Full: the oldest record goes and records 1 to 1498 move down one place.
    TrapRecord& record =
        trapCount >= kMaxTraps ? trapTable.Roll() : trapTable[size_t(std::max(trapCount, 0))];
    // Below capacity the record at index trapCount is used: a count of 1498 fills index 1498, the
    // last, and 1499 starts rolling. The max keeps a negative count at index 0.
    SetFieldText(record.timeText, timestamp);
    SetFieldText(record.ipText, ipText);
    SetFieldText(record.eventText, eventText);
    record.readMark = kTrapUnread;
    // The count stops at INT32_MAX, so it never overflows and the table keeps rolling.
    if (trapCount < std::numeric_limits<int32_t>::max()) {
        ++trapCount;
    }
}

void TrapStore::OnViewTrap() {
    if (setIndicator_) {
        setIndicator_(TrapIndicator::Quiet);
    }
}

void TrapStore::Clear() {
    // trapTable.Clear writes nothing when no record was touched since the last zeroing.
    trapTable.Clear();
    trapCount = 0;
}

int TrapStore::StoredCount() const {
    // A negative count reads as an empty table.
    if (trapCount < 0) {
        return 0;
    }
    return trapCount < kMaxTraps ? trapCount : kMaxTraps;
}

} // namespace nelumo
