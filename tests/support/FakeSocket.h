#pragma once

#include "net/DatagramSocket.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nelumo::test {

// A socket that records what it is asked to do in a log shared by all fake sockets,
// fails where told, and returns queued datagrams.
class FakeSocket : public DatagramSocket {
public:
    struct Sent {
        uint32_t address;
        uint16_t port;
        std::vector<uint8_t> bytes;
        int viaIndex = 0; // the interface it was sent out of; 0: the routing table's choice
    };
    // The poll thread sends from its own thread: every record is taken under the lock.
    struct Shared {
        std::mutex lock;
        std::vector<std::string> log;
        std::vector<std::string> failures; // operations that fail, e.g. "bind 23062"
        std::vector<FakeSocket*> sockets;
    };

    explicit FakeSocket(Shared& shared) : shared_(shared) { shared_.sockets.push_back(this); }

    bool Open() override { return Do("open"); }
    bool Bind(uint16_t port) override { return Do("bind " + std::to_string(port)); }
    bool JoinGroup(const char* group) override { return Do(std::string("join ") + group); }
    bool DropGroup(const char* group) override { return Do(std::string("drop ") + group); }
    bool JoinGroupOn(const char* group, int index) override {
        return Do(std::string("join ") + group + " on " + std::to_string(index));
    }
    bool DropGroupOn(const char* group, int index) override {
        return Do(std::string("drop ") + group + " on " + std::to_string(index));
    }
    bool SetBroadcast() override { return Do("broadcast"); }
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) override {
        if (!Do("send " + std::to_string(port)))
            return false;
        std::lock_guard guard(shared_.lock);
        sent.push_back(Sent{address, port, std::vector<uint8_t>(data, data + n)});
        return true;
    }
    bool SendToVia(uint32_t address, uint16_t port, const uint8_t* data, size_t n,
                   int index) override {
        if (!Do("send " + std::to_string(port) + " via " + std::to_string(index)))
            return false;
        std::lock_guard guard(shared_.lock);
        sent.push_back(Sent{address, port, std::vector<uint8_t>(data, data + n), index});
        return true;
    }
    bool Receive(ReceivedDatagram& datagram) override {
        if (incoming.empty())
            return false;
        datagram = incoming.front();
        incoming.pop_front();
        return true;
    }
    void Close() override { Do("close"); }
    int Handle() const override { return -1; }

    std::vector<Sent> sent;
    std::deque<ReceivedDatagram> incoming;

private:
    bool Do(const std::string& operation) {
        std::lock_guard guard(shared_.lock);
        shared_.log.push_back(operation);
        for (const std::string& failure : shared_.failures)
            if (failure == operation)
                return false;
        return true;
    }
    Shared& shared_;
};

} // namespace nelumo::test
