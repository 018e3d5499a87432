#include "monitoring/Liveness.h"

#include "monitoring/PollThread.h"
#include "protocol/FieldText.h"

#include <mutex>
#include <string>

namespace nelumo {

Liveness::Liveness(DeviceTables& tables, DeviceLists& lists, Sockets& sockets,
                   const EcfSettings& settings, EventLog& log, Notices& notices)
    : tables_(tables), lists_(lists), sockets_(sockets), settings_(settings), log_(log),
      notices_(notices) {}

void Liveness::OnTick() {
    char timestamp[kLogTimeSize];
    log_.FormatLogTime(timestamp);
    uint8_t request[kHeaderSize];
    BuildPollRequest(request, settings_);

    for (int slot = 0; slot < kMaxDevices; ++slot) {
        enum class Action { None, NotAlive, Resend } action = Action::None;
        std::string ipText;
        uint32_t address = 0;
        {
            const std::lock_guard lock(tables_.monitorLock);
            DeviceEntry& entry = tables_.monitorTable.slots[size_t(slot)];
            if (FieldText(entry.ipText).empty()) {
                break;
            }
            if (entry.answered != kNotAnswered || entry.unansweredCount == 0) {
                continue;
            }
            if (entry.unansweredCount >= kNotAliveThreshold) {
                entry.rowState = kRowStateNotAlive;
                entry.statusIcon = kStatusIconNotAlive;
                ipText = FieldText(entry.ipText);
                action = Action::NotAlive;
            } else if (entry.statusIcon == kStatusIconNotAlive) {
                continue;
            } else {
                // NoteRequestSent, in the same step as the check.
                CountRequest(entry);
                address = entry.ipAddress;
                action = Action::Resend;
            }
        }
        if (action == Action::NotAlive) {
            log_.AppendNotAliveLine(timestamp, ipText);
            lists_.ShowMonitorRow(slot);
        } else if (action == Action::Resend) {
            if (!sockets_.unicastSocket().SendTo(address, settings_.agentPort, request,
                                                 sizeof request)) {
                notices_.Post(Notice{kResendFailedMessage, "Warning", MessageIcon::Warning});
            }
        }
    }
}

} // namespace nelumo
