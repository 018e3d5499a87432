/*
 * Wraps one DatagramSocket as the transfer socket. Open makes it from the factory or
 * UdpSocket::Create, then binds it beside the peer or alone, and keeps it only when both steps
 * succeed. The other calls forward to the kept socket or report it closed.
 */
#include "firmware/TransferSocket.h"

#include "net/UdpSocket.h"

namespace nelumo {

UdpTransferSocket::~UdpTransferSocket() {
    Close();
}

TransferSocket::OpenResult UdpTransferSocket::Open(uint16_t localPort) {
    // Reopening drops any earlier socket first, so Handle gives -1 until the new one is kept.
    Close();
    std::unique_ptr<DatagramSocket> socket = factory_ ? factory_() : UdpSocket::Create();
    if (!socket->Open()) {
        return OpenResult::SocketFailed;
    }
    const bool bound = peer_ ? socket->BindBeside(localPort, peer_->address, peer_->port)
                             : socket->Bind(localPort);
    if (!bound) {
        // A socket that opened but did not bind is closed here, so a failed Open leaves socket_
        // empty.
        socket->Close();
        return OpenResult::BindFailed;
    }
    socket_ = std::move(socket);
    return OpenResult::Ok;
}

bool UdpTransferSocket::SendTo(uint32_t address, uint16_t port, const uint8_t* bytes, size_t n) {
    return socket_ && socket_->SendTo(address, port, bytes, n);
}

bool UdpTransferSocket::Receive(ReceivedDatagram& datagram) {
    return socket_ && socket_->Receive(datagram);
}

int UdpTransferSocket::Handle() const {
    return socket_ ? socket_->Handle() : -1;
}

void UdpTransferSocket::Close() {
    socket_.reset();
}

} // namespace nelumo
