/*
 * Wraps one IPv4 UDP descriptor behind DatagramSocket. Open makes a non-blocking socket with a
 * large receive buffer and a kernel drop count. Bind or BindBeside then gives it a port, and the
 * group calls all pass through Membership. Close runs from the destructor, and its exchange with
 * -1 lets only one caller close the descriptor.
 */
#pragma once

#include "net/DatagramSocket.h"

#include <atomic>

namespace nelumo {

// A POSIX UDP socket.
class UdpSocket : public DatagramSocket {
public:
    ~UdpSocket() override;

    bool Open() override;
    bool Bind(uint16_t port) override;
    bool BindBeside(uint16_t port, uint32_t peerAddress, uint16_t peerPort) override;
    bool JoinGroup(const char* groupAddress) override;
    bool DropGroup(const char* groupAddress) override;
    bool JoinGroupOn(const char* groupAddress, int interfaceIndex) override;
    bool DropGroupOn(const char* groupAddress, int interfaceIndex) override;
    bool SetBroadcast() override;
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) override;
    bool SendToVia(uint32_t address, uint16_t port, const uint8_t* data, size_t n,
                   int interfaceIndex) override;
    bool Receive(ReceivedDatagram& datagram) override;
    void Close() override;
    int Handle() const override { return fd_.load(); }

    // Gives a fresh socket that is not yet opened, matching the Sockets::Factory signature.
    static std::unique_ptr<DatagramSocket> Create();

private:
    bool Membership(int option, const char* groupAddress, int interfaceIndex);
    // Holds -1 before Open and after Close; a failed Open stores its negative result.
    std::atomic<int> fd_{-1};
};

} // namespace nelumo
