/*
 * Reads the transfer socket for at most one slice: the waiting datagram first, then more while the
 * engine awaits an acknowledgement and time is left.
 */
#include "firmware/TransferSlice.h"

#include "firmware/TftpConstants.h"

#include <algorithm>

namespace nelumo {

void ReadTransferSlice(TransferReceiver& receiver, const TransferDelivery& deliver,
                       const MonotonicNow& now) {
    const auto end = now() + kLockStepSlice;
    ReceivedDatagram datagram;
    if (!receiver.Receive(datagram))
        return;
    for (;;) {
        // A negative length counts as zero and a longer one is cut to kTransferReceiveSize; each
        // datagram read is delivered before the slice's end is checked.
        const size_t n = std::min(size_t(std::max(datagram.length, 0)), kTransferReceiveSize);
        if (!deliver(datagram.bytes, n, datagram.sender) || now() >= end ||
            !receiver.ReceiveWithin(datagram))
            return;
    }
}

} // namespace nelumo
