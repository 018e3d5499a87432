#pragma once

#include "FloodDatagrams.h"

#include "protocol/ProtocolState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace nelumo::soak {

// Where the flood goes and where it comes from.
struct FloodPlan {
    uint32_t headerTag = 0;
    // The program's local ports: B, B + 1, B + 6 and the transfer's 64517.
    std::vector<uint16_t> ports;
    uint16_t broadcastPort = 0; // B, for the share sent to 255.255.255.255
    uint16_t groupPort = 0;     // B + 6, for the share sent to the group
    uint32_t groupAddress = 0;
    // The workstation's address in each range: a sender's datagrams go to the one of its
    // own range.
    std::vector<uint32_t> workstation;
    std::vector<uint32_t> unknownSenders; // addresses that are no switch
    std::vector<NoisySwitch> noisy;       // switches whose addresses also flood
    std::vector<uint32_t> strayAbout;     // never monitored, for traps about them
    int ratePerSecond = 1000;
    // The flood comes in bursts: onMs at the rate, then offMs of quiet.
    int onMs = 3000;
    int offMs = 1000;
    uint64_t seed = 1;
};

// A thread that sends the flood of FloodDatagrams at the program's local ports, each
// datagram from a socket bound to its sender's address, until stopped.
class Flooder {
public:
    Flooder(FloodPlan plan, const ProtocolState& protocolState);
    ~Flooder();
    Flooder(const Flooder&) = delete;
    Flooder& operator=(const Flooder&) = delete;

    // False when a sender's address could not be bound (the lab has not added it).
    bool Start(std::string& error);
    void Stop();

    long Sent(FloodKind kind) const { return sent_[static_cast<size_t>(kind)].load(); }
    long SentTotal() const;
    // Datagrams the kernel refused at once (a full send buffer); not counted as sent.
    long Refused() const { return refused_.load(); }
    // Processor time the flood's thread used, in seconds (known once stopped).
    double CpuSeconds() const { return cpuSeconds_; }

private:
    struct Sender {
        int fd = -1;
        uint32_t address = 0;
    };

    void Run();
    void SendOne(FloodDatagrams& builder, FloodDatagrams::Buffer& buffer);
    uint32_t WorkstationFor(uint32_t sender) const;
    static int OpenSender(uint32_t address);

    const FloodPlan plan_;
    const ProtocolState& protocolState_;
    std::vector<Sender> unknown_;
    std::vector<Sender> noisy_;
    std::atomic<bool> stopping_{false};
    std::array<std::atomic<long>, kFloodKinds> sent_{};
    std::atomic<long> refused_{0};
    double cpuSeconds_ = 0;
    std::thread thread_;
};

} // namespace nelumo::soak
