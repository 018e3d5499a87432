#pragma once

#include "net/DatagramSocket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace nelumo {

// The transfer is lock-step: once a block is out, its acknowledgement comes back within a
// round trip. The window's thread waits for it in the socket's own receive, which spares a
// pass of the event loop (and its poll) for every block, and goes back to the event loop
// once a slice is used up. The kernel rounds the wait up to its clock tick (4 to 10 ms), so
// the window's thread is away for at most a slice and a tick, whatever a host sends.
inline constexpr int kLockStepWaitMs = 1;
inline constexpr std::chrono::milliseconds kLockStepSlice{4};

// The transfer socket as one wake-up reads it. Both reads fail once the socket is closed.
class TransferReceiver {
public:
    virtual ~TransferReceiver() = default;
    // A datagram that is already waiting; false when none is.
    virtual bool Receive(ReceivedDatagram& datagram) = 0;
    // The next datagram, waiting up to kLockStepWaitMs (rounded up to the kernel's tick)
    // for it; false when none came.
    virtual bool ReceiveWithin(ReceivedDatagram& datagram) = 0;
};

// Takes one datagram (cut to the engine's receive size) and its sender; true when the
// engine has just sent a block and awaits its acknowledgement.
using TransferDelivery = std::function<bool(const uint8_t* bytes, size_t n, uint32_t sender)>;
using MonotonicNow = std::function<std::chrono::steady_clock::time_point()>;

// What the window does when the transfer socket is readable: hands the waiting datagram to
// the engine and, while the engine awaits an acknowledgement, the ones that follow within
// the wait, until a wait comes back empty or the slice is used up.
void ReadTransferSlice(TransferReceiver& receiver, const TransferDelivery& deliver,
                       const MonotonicNow& now);

} // namespace nelumo
