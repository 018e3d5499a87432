/*
 * Runs the liveness pass at each tick. Under the monitor lock, each used slot is sorted into skip,
 * not alive, alive again or resend. The chosen action is then carried out once the lock is
 * released. With AtChange, loggedDown_ holds the addresses already logged not alive, so each
 * change gets one line. At the end of a tick, addresses that have left the table are dropped from
 * that list.
 */
#include "monitoring/Liveness.h"

#include "monitoring/PollThread.h"
#include "protocol/FieldText.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace nelumo {

Liveness::Liveness(DeviceTables& tables, DeviceLists& lists, Sockets& sockets,
                   const EcfSettings& settings, EventLog& log, Notices& notices,
                   NotAliveLines lines)
    : tables_(tables), lists_(lists), sockets_(sockets), settings_(settings), log_(log),
      notices_(notices), lines_(lines) {}

bool Liveness::LoggedDown(std::string_view ipText) const {
    return std::find(loggedDown_.begin(), loggedDown_.end(), ipText) != loggedDown_.end();
}

// Takes the monitor lock itself, so it must not be called while that lock is held. It drops every
// remembered address that no slot holds any more.
void Liveness::ForgetLeftSwitches() {
    const std::lock_guard lock(tables_.monitorLock);
    std::erase_if(loggedDown_, [this](const std::string& ipText) {
        return !tables_.monitorTable.SlotByIp(ipText).has_value();
    });
}

void Liveness::OnTick() {
    // The request is built once and reused for every resend of this tick.
    char timestamp[kLogTimeSize];
    log_.FormatLogTime(timestamp);
    uint8_t request[kHeaderSize];
    BuildPollRequest(request, settings_);

    for (int slot = 0; slot < kMaxDevices; ++slot) {
        enum class Action { None, NotAlive, AliveAgain, Resend } action = Action::None;
        std::string ipText;
        uint32_t address = 0;
        {
            const std::lock_guard lock(tables_.monitorLock);
            DeviceTable& table = tables_.monitorTable;
            const SwitchRecord* record = table.Find(slot);
            if (record == nullptr || FieldText(record->ipText).empty()) {
                // The used part of the table ends at the first free slot or the first empty
                // address text, so no slot after it is checked this tick.
                break;
            }
            const bool changesOnly = lines_ == NotAliveLines::AtChange;
            // This is tested before the answered check, so a logged-down switch whose row is shown
            // again gets its line even though it has answered.
            if (changesOnly && record->rowState == kRowStateShown &&
                LoggedDown(FieldText(record->ipText))) {
                ipText = FieldText(record->ipText);
                action = Action::AliveAgain;
            } else if (record->answered != kNotAnswered || record->unansweredCount == 0) {
                continue;
            } else if (record->unansweredCount >= kNotAliveThreshold) {
                // With AtChange, a row already in the not-alive state is neither logged again nor
                // marked again.
                if (changesOnly && record->rowState == kRowStateNotAlive) {
                    continue;
                }
                ipText = FieldText(record->ipText);
                action = Action::NotAlive;
            } else if (record->statusIcon == kStatusIconNotAlive) {
                continue;
            } else {
                // NoteRequestSent, in the same step as the check.
                table.Edit(slot, CountRequest);
                // The address is copied out because record points into the table and must not be
                // read after the lock is released.
                address = record->ipAddress;
                action = Action::Resend;
            }
        }
        if (action == Action::AliveAgain) {
            log_.AppendAliveAgainLine(timestamp, ipText);
            std::erase(loggedDown_, ipText);
        } else if (action == Action::NotAlive) {
            log_.AppendNotAliveLine(timestamp, ipText);
            // The LoggedDown test keeps an address from being stored twice. With AtEveryTick
            // nothing is remembered.
            if (lines_ == NotAliveLines::AtChange && !LoggedDown(ipText)) {
                loggedDown_.push_back(ipText);
            }
            // Only this thread changes a row's state and image: they are set after the check.
            lists_.EditMonitor(slot, [](SwitchRecord& record) {
                record.rowState = kRowStateNotAlive;
                record.statusIcon = kStatusIconNotAlive;
            });
        } else if (action == Action::Resend) {
            if (!sockets_.unicastSocket().SendTo(address, settings_.agentPort, request,
                                                 sizeof request)) {
                // A failed send only posts a warning. The request stays counted, since it was
                // counted under the lock.
                notices_.Post(Notice{kResendFailedMessage, "Warning", MessageIcon::Warning});
            }
        }
    }
    // Pruning takes the lock again, so it runs only when there is something to prune.
    if (!loggedDown_.empty()) {
        ForgetLeftSwitches();
    }
}

} // namespace nelumo
