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
    bool JoinGroup(const char* groupAddress) override;
    bool DropGroup(const char* groupAddress) override;
    bool SetBroadcast() override;
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) override;
    bool Receive(ReceivedDatagram& datagram) override;
    void Close() override;
    int Handle() const override { return fd_.load(); }

    static std::unique_ptr<DatagramSocket> Create();

private:
    bool Membership(int option, const char* groupAddress);
    std::atomic<int> fd_{-1};
};

} // namespace nelumo
