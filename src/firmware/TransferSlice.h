#pragma once

#include "net/DatagramSocket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace nelumo {

// The transfer is lock-step: once a block is out, its acknowledgement comes back within a
// round trip. The window's thread waits that long for it rather than going round its event
// loop for every block, but it returns to the event loop within one slice, so the window
// never stalls for longer than that.
inline constexpr int kLockStepWaitMs = 1;
inline constexpr std::chrono::milliseconds kLockStepSlice{4};

// The transfer socket as one wake-up reads it. Both reads fail once the socket is closed.
class TransferReceiver {
public:
    virtual ~TransferReceiver() = default;
    // A datagram that is already waiting; false when none is.
    virtual bool Receive(ReceivedDatagram& datagram) = 0;
    // The next datagram, waiting up to kLockStepWaitMs for it; false when none came.
    virtual bool ReceiveWithin(ReceivedDatagram& datagram) = 0;
};

// Takes one datagram (cut to the engine's receive size) and its sender; true when the
// engine has just sent a block and awaits its acknowledgement.
using TransferDelivery = std::function<bool(const uint8_t* bytes, size_t n, uint32_t sender)>;
using MonotonicNow = std::function<std::chrono::steady_clock::time_point()>;

// What the window does when the transfer socket is readable: hands the waiting datagram to
// the engine and, while the engine awaits an acknowledgement, the ones that follow within
// the wait, until a wait comes back empty or the slice is used up. Whatever a host sends,
// the window's thread is back in its event loop within a slice and a wait.
void ReadTransferSlice(TransferReceiver& receiver, const TransferDelivery& deliver,
                       const MonotonicNow& now);

} // namespace nelumo
