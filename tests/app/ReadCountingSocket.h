#pragma once

#include "net/DatagramSocket.h"

#include <atomic>
#include <memory>
#include <utility>

namespace nelumo::test {

// One of the program's sockets, wrapped: each datagram the window reads from it is counted,
// whatever became of it, so that a test can wait until the window has read what was sent.
class ReadCountingSocket : public DatagramSocket {
public:
    ReadCountingSocket(std::unique_ptr<DatagramSocket> socket, std::atomic<long>& read)
        : socket_(std::move(socket)), read_(read) {}

    bool Open() override { return socket_->Open(); }
    bool Bind(uint16_t port) override { return socket_->Bind(port); }
    bool JoinGroup(const char* group) override { return socket_->JoinGroup(group); }
    bool DropGroup(const char* group) override { return socket_->DropGroup(group); }
    bool JoinGroupOn(const char* group, int index) override {
        return socket_->JoinGroupOn(group, index);
    }
    bool DropGroupOn(const char* group, int index) override {
        return socket_->DropGroupOn(group, index);
    }
    bool SetBroadcast() override { return socket_->SetBroadcast(); }
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) override {
        return socket_->SendTo(address, port, data, n);
    }
    bool SendToVia(uint32_t address, uint16_t port, const uint8_t* data, size_t n,
                   int index) override {
        return socket_->SendToVia(address, port, data, n, index);
    }
    bool Receive(ReceivedDatagram& datagram) override {
        if (!socket_->Receive(datagram))
            return false;
        ++read_;
        return true;
    }
    void Close() override { socket_->Close(); }
    int Handle() const override { return socket_->Handle(); }

private:
    std::unique_ptr<DatagramSocket> socket_;
    std::atomic<long>& read_;
};

} // namespace nelumo::test
