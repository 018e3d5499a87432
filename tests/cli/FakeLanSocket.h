#pragma once

#include "net/DatagramSocket.h"

#include <cstdint>
#include <deque>
#include <mutex>

namespace nelumo::test {

class FakeLan;

// A UDP socket on a FakeLan: what it sends goes to the lan's switches, what they answer
// waits here, and its descriptor (an eventfd) is readable while something waits, so that a
// poll() loop watches it as it watches a real socket.
class FakeLanSocket : public DatagramSocket {
public:
    explicit FakeLanSocket(FakeLan& lan);
    ~FakeLanSocket() override;
    FakeLanSocket(const FakeLanSocket&) = delete;
    FakeLanSocket& operator=(const FakeLanSocket&) = delete;

    bool Open() override;
    bool Bind(uint16_t port) override;
    // Answers come back to the socket that asked: sharing the port changes nothing here.
    bool BindBeside(uint16_t port, uint32_t, uint16_t) override { return Bind(port); }
    bool JoinGroup(const char*) override { return true; }
    bool DropGroup(const char*) override { return true; }
    bool JoinGroupOn(const char*, int) override { return true; }
    bool DropGroupOn(const char*, int) override { return true; }
    bool SetBroadcast() override { return true; }
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) override;
    bool SendToVia(uint32_t address, uint16_t port, const uint8_t* data, size_t n,
                   int interfaceIndex) override;
    bool Receive(ReceivedDatagram& datagram) override;
    void Close() override;
    int Handle() const override;

    // From any thread: a datagram arrives.
    void Arrive(const ReceivedDatagram& datagram);
    uint16_t Port() const;

private:
    // With lock_ held: the descriptor tells that nothing waits.
    void Drain();

    FakeLan& lan_;
    mutable std::mutex lock_;
    std::deque<ReceivedDatagram> waiting_;
    uint16_t port_ = 0;
    int fd_ = -1;
};

} // namespace nelumo::test
