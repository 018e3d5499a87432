#pragma once

#include "SwitchConfig.h"
#include "net/LocalInterfaces.h"
#include "net/Sockets.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

namespace nelumo::test {

class FakeLanSocket;

// Where the lan's switches and the workstation meet.
struct FakeLanPorts {
    uint32_t headerTag = 0;
    uint16_t agentPort = 0; // the switches' management port
    uint16_t trapPort = 0;  // where traps go: the group socket's port
    uint32_t group = 0;     // the group's address, host order
};

// A segment of simulated switches without a network: a request a FakeLanSocket sends to the
// management port reaches the switches its address names (the limited broadcast and the
// group every switch, a switch's address or its subnet's broadcast that switch), and each
// one answers as the lab's agent answers (tools/agent's Respond), from its own address to
// the socket that asked, at once; a datagram to a switch's port 69 goes to its TFTP server
// (tools/agent's HandleTftp). The workstation is 198.51.100.1/24 on one interface.
class FakeLan {
public:
    FakeLan(std::vector<agent::SwitchConfig> switches, const FakeLanPorts& ports);

    // Makes the lan's sockets; the lan outlives them.
    Sockets::Factory Factory();
    // The workstation's interfaces, as the lab's namespace has them.
    static Sockets::InterfaceSource Interfaces();

    // The switch at the address (host order) sends a trap about itself to the trap port.
    void SendTrap(uint32_t address, std::string_view text);
    // Runs change on the switch at the address, under the lan's lock; false when none is there.
    bool Change(uint32_t address, const std::function<void(agent::SwitchConfig&)>& change);
    // The last request of that command the switch at the address took, empty when none.
    std::vector<uint8_t> LastRequest(uint32_t address, uint16_t command);
    // From now on the switches' answers to requests of that command are lost on their way
    // back; 0: none is.
    void LoseAnswersTo(uint16_t command);
    // From now on step runs each time a request of that command goes out, on the sending
    // thread, before the switches hear it; command 0: nothing runs.
    void WhenSent(uint16_t command, std::function<void()> step);
    // Requests of that command the workstation sent to the management port.
    int Sent(uint16_t command);
    // The switches' time in milliseconds (a restart's end); none: always 0.
    void SetClock(std::function<uint64_t()> nowMs);

    // For FakeLanSocket.
    void Attach(FakeLanSocket* socket);
    void Detach(FakeLanSocket* socket);
    void Carry(FakeLanSocket& from, uint32_t address, uint16_t port, const uint8_t* data, size_t n);

private:
    agent::SwitchConfig* Find(uint32_t address);
    // With lock_ held.
    uint64_t NowMs() const;

    std::mutex lock_;
    std::vector<agent::SwitchConfig> switches_;
    FakeLanPorts ports_;
    std::vector<FakeLanSocket*> sockets_;
    uint16_t lost_ = 0;
    uint16_t watched_ = 0;
    std::function<void()> whenSent_;
    std::vector<uint16_t> sent_; // the command of every request sent to the switches
    std::function<uint64_t()> nowMs_;
};

} // namespace nelumo::test
