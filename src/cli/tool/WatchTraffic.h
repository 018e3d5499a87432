#pragma once

#include "devices/SwitchRecord.h"
#include "exporter/SwitchSample.h"
#include "exporter/WatchMetrics.h"
#include "monitoring/TrapStore.h"
#include "net/DatagramSocket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace nelumo::cli {

// Why the watcher dropped a datagram, as the label of nelumo_datagrams_dropped_total.
inline constexpr const char* kDropMalformed = "malformed";
inline constexpr const char* kDropUnknownSender = "unknown_sender";
inline constexpr const char* kDropForgedTrap = "forged_trap";
inline constexpr const char* kDropReceiveBuffer = "receive_buffer";

// When each switch of the Monitor List last sent a well-formed datagram. Only the listed
// switches are kept: a datagram from any other address changes nothing, so that no sender,
// however many addresses it spoofs, makes this grow.
class ReplyTimes {
public:
    using Clock = std::chrono::steady_clock;

    // The list's addresses from now on; those already kept keep their time.
    void Keep(std::vector<uint32_t> addresses);
    // A well-formed datagram from sender at the time; nothing when it is not listed.
    void Note(uint32_t sender, Clock::time_point when);
    // When the listed switch last sent one; none yet, or not listed, when empty.
    std::optional<Clock::time_point> Last(uint32_t address) const;
    size_t Size() const { return times_.size(); }

private:
    // By address, sorted: at most the list's 256 switches.
    std::vector<std::pair<uint32_t, std::optional<Clock::time_point>>> times_;
};

// What the watcher's sockets see, for its own counters: every datagram read, those dropped
// as malformed (too short, another tag, another minor version) or by the kernel for want of
// room, the polls sent, and when each listed switch last sent a well-formed datagram.
struct Traffic {
    using Clock = std::chrono::steady_clock;

    exporter::WatchMetrics& metrics;
    uint32_t headerTag = 0; // the settings', set before the sockets are made
    std::mutex lock;        // around replies
    ReplyTimes replies;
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
    uint32_t socketDrops_ = 0; // the kernel's drop count as last told
};

// What became of a trap, into the metrics: counted for its switch, or dropped as malformed,
// from an unknown sender, or forged (sent by another host than the switch it names). False
// when the trap was stored for a switch that has no series yet (the list changed since the
// series were last updated): nothing was counted.
bool CountTrap(exporter::WatchMetrics& metrics, const TrapReceipt& receipt);

// A Monitor List record's texts and values; whether it is up and its last reply are the
// watcher's to fill in.
exporter::SwitchSample SampleOf(const SwitchRecord& record);

} // namespace nelumo::cli
