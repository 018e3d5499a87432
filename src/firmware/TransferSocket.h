#pragma once

#include <cstddef>
#include <cstdint>

namespace nelumo {

// The UDP socket of the firmware transfer. Its owner watches it for datagrams, reads each
// (at most kTransferReceiveSize bytes, the rest cut) and hands it to the engine with the
// sender's address.
class TransferSocket {
public:
    enum class OpenResult { Ok, SocketFailed, BindFailed };

    virtual ~TransferSocket() = default;
    // Creates the socket and binds it to the port on any local address. On failure nothing
    // stays open.
    virtual OpenResult Open(uint16_t localPort) = 0;
    // address in host order; false when the datagram was not sent.
    virtual bool SendTo(uint32_t address, uint16_t port, const uint8_t* bytes, size_t n) = 0;
    virtual void Close() = 0;
};

} // namespace nelumo
