#pragma once

#include "devices/SwitchRecord.h"
#include "exporter/SwitchSample.h"
#include "exporter/WatchMetrics.h"
#include "net/DatagramSocket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace nelumo::cli {

inline constexpr const char* kDropMalformed = "malformed";
inline constexpr const char* kDropUnknownSender = "unknown_sender";

// What the watcher's sockets see, for its own counters: every datagram read, those dropped
// as malformed (too short, another tag, another minor version), the polls sent, and when
// each address last sent a well-formed datagram.
struct Traffic {
    using Clock = std::chrono::steady_clock;

    exporter::WatchMetrics& metrics;
    uint32_t headerTag = 0; // the settings', set before the sockets are made
    std::mutex lock;
    std::map<uint32_t, Clock::time_point> lastReply; // by sender, host order
    // On the loop's thread, after a well-formed datagram was read.
    std::function<void()> onReply;
    // When a datagram was read.
    std::function<Clock::time_point()> now = Clock::now;
};

// A socket of the watcher: the socket it wraps, with what passes through counted in Traffic.
class CountingSocket : public DatagramSocket {
public:
    CountingSocket(std::unique_ptr<DatagramSocket> socket, Traffic& traffic);

    bool Open() override;
    bool Bind(uint16_t port) override;
    bool JoinGroup(const char* group) override;
    bool DropGroup(const char* group) override;
    bool JoinGroupOn(const char* group, int index) override;
    bool DropGroupOn(const char* group, int index) override;
    bool SetBroadcast() override;
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) override;
    bool SendToVia(uint32_t address, uint16_t port, const uint8_t* data, size_t n,
                   int index) override;
    bool Receive(ReceivedDatagram& datagram) override;
    void Close() override;
    int Handle() const override;

private:
    std::unique_ptr<DatagramSocket> socket_;
    Traffic& traffic_;
};

// A trap's payload that passed the dispatcher's checks, into the metrics: counted for the
// switches at its address, or dropped as malformed or from an unknown sender.
void CountTrap(exporter::WatchMetrics& metrics, const uint8_t* payload, size_t length);

// A Monitor List record's texts and values; whether it is up and its last reply are the
// watcher's to fill in.
exporter::SwitchSample SampleOf(const SwitchRecord& record);

} // namespace nelumo::cli
