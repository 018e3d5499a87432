/*
 * Tracks which switch a set request went to and the sequence number its reply must carry, and
 * matches incoming replies against both.
 */
#include "protocol/ProtocolState.h"

#include "protocol/Commands.h"

#include <cstring>

namespace nelumo {

void ProtocolState::SetPendingSetMac(const char* macText) {
    std::memset(pendingSetMac, 0, sizeof pendingSetMac);
    if (macText != nullptr) {
        // At most 15 bytes are copied onto the zeroed field, so its last byte stays zero.
        std::memcpy(pendingSetMac, macText, strnlen(macText, sizeof pendingSetMac - 1));
    }
}

void ProtocolState::PendingSetMac(char out[kMacTextSize]) const {
    std::memcpy(out, pendingSetMac, sizeof pendingSetMac);
}

void ProtocolState::ClearPendingSet() {
    std::memset(pendingSetMac, 0, sizeof pendingSetMac);
    pendingSetIp.store(0);
}

void ProtocolState::Clear() {
    ClearPendingSet();
    // Unlike ClearPendingSet, this also resets the sequence counter to 0.
    sequenceCounter.store(0);
}

bool ProtocolState::AcceptReplySequence(uint16_t command, uint16_t sequence) {
    if (command != CMD_SET_BROADCAST_REPLY && command != CMD_UPGRADE_TRIGGER_REPLY) {
        return true;
    }
    uint16_t expected = sequence;
    // The counter advances only if it still equals the reply's sequence. With the counter at 7, a
    // reply carrying 7 moves it to 8, and a repeated 7 is then refused.
    return sequenceCounter.compare_exchange_strong(expected, static_cast<uint16_t>(sequence + 1));
}

bool ProtocolState::IsPendingSetReply(const char* macText, uint32_t ipAddress) const {
    // pendingSetMac always holds its zero byte, so the comparison ends inside it.
    if (pendingSetMac[0] != '\0' && macText != nullptr &&
        std::strncmp(macText, pendingSetMac, sizeof pendingSetMac) == 0) {
        return true;
    }
    const uint32_t pendingIp = pendingSetIp.load();
    return pendingIp != 0 && ipAddress == pendingIp;
}

} // namespace nelumo
