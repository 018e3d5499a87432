#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace nelumo {

// Pairs set requests with their replies. One process-wide instance, zeroed at start-up.
// The main window's thread writes everything; the firmware dialog thread reads the sequence
// counter, so the 16- and 32-bit words are atomic. The MAC text is only touched by the main
// window's thread.
class ProtocolState {
public:
    static constexpr size_t kMacTextSize = 16;

    // Sequence number for the next configuration, password, DHCP refresh or upgrade trigger
    // request. Sending does not advance it; only a matching reply does.
    uint16_t SequenceCounter() const { return sequenceCounter.load(); }

    // MAC text of the switch whose set reply is awaited; empty when none. Longer texts are
    // cut to 15 characters; nullptr clears it.
    void SetPendingSetMac(const char* macText);
    void PendingSetMac(char out[kMacTextSize]) const;

    // Address that the last set request carried in its IP address item; 0 when none.
    void SetPendingSetIp(uint32_t ipAddress) { pendingSetIp.store(ipAddress); }
    uint32_t PendingSetIp() const { return pendingSetIp.load(); }

    void ClearPendingSet();
    void Clear();

    // Decides whether a reply is processed at all. Replies to broadcast set requests
    // and upgrade triggers (commands 4 and 11) count only when they carry the current
    // counter, which then advances (0xFFFF wraps to 0); any other sequence means the reply
    // is ignored entirely. Every other command is accepted and leaves the counter alone.
    bool AcceptReplySequence(uint16_t command, uint16_t sequence);

    // Whether a reply comes from the switch a set request went to: an equal, non-empty MAC
    // text or an equal, non-zero address.
    bool IsPendingSetReply(const char* macText, uint32_t ipAddress) const;

private:
    std::atomic<uint16_t> sequenceCounter{0};
    char pendingSetMac[kMacTextSize] = {};
    std::atomic<uint32_t> pendingSetIp{0};
};

} // namespace nelumo
