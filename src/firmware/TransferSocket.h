#pragma once

#include "net/DatagramSocket.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace nelumo {

// The switch a transfer's socket is kept to when transfers run side by side. Host order.
struct TransferPeer {
    uint32_t address = 0;
    uint16_t port = 0;
};

// The UDP socket of the firmware transfer. The transfer's thread watches it for datagrams,
// reads each (at most kTransferReceiveSize bytes, the rest cut) and hands it to the engine
// with the sender's address.
class TransferSocket {
public:
    enum class OpenResult { Ok, SocketFailed, BindFailed };

    virtual ~TransferSocket() = default;
    // Creates the socket and binds it to the port on any local address. On failure nothing
    // stays open.
    virtual OpenResult Open(uint16_t localPort) = 0;
    // address in host order; false when the datagram was not sent.
    virtual bool SendTo(uint32_t address, uint16_t port, const uint8_t* bytes, size_t n) = 0;
    // Reads one waiting datagram without waiting; false when none waits or the socket is closed.
    virtual bool Receive(ReceivedDatagram& datagram) = 0;
    // The descriptor that announces a datagram; -1 while closed.
    virtual int Handle() const = 0;
    virtual void Close() = 0;
};

// The transfer socket of the program: a UDP socket of its own, made by the factory the
// station's other sockets come from (UdpSocket::Create unless told).
class UdpTransferSocket : public TransferSocket {
public:
    using Factory = std::function<std::unique_ptr<DatagramSocket>()>;
    // peer: the one switch whose datagrams the socket takes, sharing its local port with the
    // transfers to other switches (DatagramSocket::BindBeside); none: the port is its own and
    // any sender is heard.
    explicit UdpTransferSocket(Factory factory = {}, std::optional<TransferPeer> peer = {})
        : factory_(std::move(factory)), peer_(peer) {}
    ~UdpTransferSocket() override;
    OpenResult Open(uint16_t localPort) override;
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* bytes, size_t n) override;
    bool Receive(ReceivedDatagram& datagram) override;
    int Handle() const override;
    void Close() override;

private:
    Factory factory_;
    std::optional<TransferPeer> peer_;
    std::unique_ptr<DatagramSocket> socket_;
};

} // namespace nelumo
