/*
 * Simulates a segment of switches in memory, behind one lock. Each FakeLanSocket registers itself
 * with Attach and hands every datagram it sends to Carry. Carry works out which switches the
 * destination names, lets each one answer through the agent's Respond or HandleTftp, and delivers
 * the replies straight back to the sending socket with Arrive. Tests act as the switches' side
 * through SendTrap and Change, check what was sent with LastRequest and Sent, and set up faults
 * with LoseAnswersTo and WhenSent, all under that same lock.
 */
#include "FakeLan.h"

#include "FakeLanSocket.h"
#include "Responder.h"
#include "TftpServer.h"
#include "Trap.h"
#include "protocol/PacketHeader.h"

#include <algorithm>
#include <cstring>

namespace nelumo::test {

namespace {

constexpr uint32_t kWorkstation = 0xC6336401; // 198.51.100.1
constexpr int kInterfaceIndex = 7;

// Anything longer than the datagram's buffer is cut to fit.
ReceivedDatagram DatagramOf(const std::vector<uint8_t>& bytes, uint32_t sender, uint16_t port) {
    ReceivedDatagram datagram;
    datagram.length = int(std::min(bytes.size(), sizeof datagram.bytes));
    std::memcpy(datagram.bytes, bytes.data(), size_t(datagram.length));
    datagram.sender = sender;
    datagram.senderPort = port;
    return datagram;
}

} // namespace

FakeLan::FakeLan(std::vector<agent::SwitchConfig> switches, const FakeLanPorts& ports)
    : switches_(std::move(switches)), ports_(ports) {}

// Each socket keeps a reference to this lan, so the lan must outlive every socket made here.
Sockets::Factory FakeLan::Factory() {
    return
        [this] { return std::unique_ptr<DatagramSocket>(std::make_unique<FakeLanSocket>(*this)); };
}

Sockets::InterfaceSource FakeLan::Interfaces() {
    // The error out-parameter is never set, since this source cannot fail.
    return [](std::vector<LocalInterface>& out, int&) {
        LocalInterface bridge;
        bridge.name = "nelumo0";
        bridge.index = kInterfaceIndex;
        bridge.address = kWorkstation;
        bridge.mask = 0xFFFFFF00;
        bridge.up = true;
        bridge.canBroadcast = true;
        bridge.canMulticast = true;
        out = {bridge};
        return true;
    };
}

void FakeLan::Attach(FakeLanSocket* socket) {
    const std::lock_guard guard(lock_);
    sockets_.push_back(socket);
}

void FakeLan::Detach(FakeLanSocket* socket) {
    const std::lock_guard guard(lock_);
    sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
}

// Callers hold lock_. The pointer stays valid because switches_ is never resized after
// construction.
agent::SwitchConfig* FakeLan::Find(uint32_t address) {
    for (agent::SwitchConfig& sw : switches_) {
        if (sw.ip == address) {
            return &sw;
        }
    }
    return nullptr;
}

void FakeLan::Carry(FakeLanSocket& from, uint32_t address, uint16_t port, const uint8_t* data,
                    size_t n) {
    const std::lock_guard guard(lock_);
    if (port == agent::kTftpPort) {
        agent::SwitchConfig* sw = Find(address);
        if (sw == nullptr) {
            return;
        }
        const agent::TftpOutcome outcome =
            agent::HandleTftp(*sw, kWorkstation, from.Port(), data, n, NowMs());
        if (!outcome.reply.empty()) {
            from.Arrive(DatagramOf(outcome.reply, sw->ip, agent::kTftpPort));
        }
        return;
    }
    if (port != ports_.agentPort) {
        return;
    }
    // The command is read big-endian from bytes 12 and 13: 0x00, 0x05 gives 5. A datagram shorter
    // than the header counts as command 0 and is not recorded in sent_.
    const uint16_t command = n >= kHeaderSize ? uint16_t(data[12] << 8 | data[13]) : 0;
    if (n >= kHeaderSize) {
        sent_.push_back(command);
    }
    // The step runs with lock_ held, and the mutex is not recursive, so the step must not call
    // back into this lan.
    if (watched_ != 0 && command == watched_ && whenSent_) {
        whenSent_();
    }
    const bool everyone = address == kLimitedBroadcast || address == ports_.group;
    for (agent::SwitchConfig& sw : switches_) {
        const bool directed = sw.subnetMask != 0xFFFFFFFF && address == (sw.ip | ~sw.subnetMask);
        if (!everyone && !directed && address != sw.ip) {
            continue;
        }
        // The switch's address is saved because Respond may move the switch, and the reply must
        // come from the address that was asked.
        const uint32_t before = sw.ip;
        agent::RequestContext context;
        context.headerTag = ports_.headerTag;
        context.shared = everyone || directed;
        context.nowMs = NowMs();
        // A new address is granted only when no other switch holds it.
        context.claimAddress = [this, &sw](uint32_t wanted) {
            const agent::SwitchConfig* holder = Find(wanted);
            return holder == nullptr || holder == &sw;
        };
        const agent::Datagram reply = agent::Respond(sw, data, n, context);
        // Replies are delivered while lock_ is held, so the lock order is always lan first, then
        // socket.
        if (!reply.empty() && (lost_ == 0 || command != lost_)) {
            from.Arrive(DatagramOf(reply, before, ports_.agentPort));
        }
    }
}

void FakeLan::SendTrap(uint32_t address, std::string_view text) {
    const std::lock_guard guard(lock_);
    const agent::SwitchConfig* sw = Find(address);
    if (sw == nullptr) {
        return;
    }
    const ReceivedDatagram trap =
        DatagramOf(agent::BuildTrap(*sw, sw->ip, text, ports_.headerTag), sw->ip, ports_.agentPort);
    // Only sockets bound to the trap port receive the trap.
    for (FakeLanSocket* socket : sockets_) {
        if (socket->Port() == ports_.trapPort) {
            socket->Arrive(trap);
        }
    }
}

bool FakeLan::Change(uint32_t address, const std::function<void(agent::SwitchConfig&)>& change) {
    const std::lock_guard guard(lock_);
    agent::SwitchConfig* sw = Find(address);
    if (sw != nullptr) {
        change(*sw);
    }
    return sw != nullptr;
}

std::vector<uint8_t> FakeLan::LastRequest(uint32_t address, uint16_t command) {
    const std::lock_guard guard(lock_);
    const agent::SwitchConfig* sw = Find(address);
    if (sw == nullptr) {
        return {};
    }
    const auto request = sw->lastRequestByCommand.find(command);
    return request == sw->lastRequestByCommand.end() ? std::vector<uint8_t>() : request->second;
}

void FakeLan::LoseAnswersTo(uint16_t command) {
    const std::lock_guard guard(lock_);
    lost_ = command;
}

void FakeLan::WhenSent(uint16_t command, std::function<void()> step) {
    const std::lock_guard guard(lock_);
    watched_ = command;
    whenSent_ = std::move(step);
}

void FakeLan::SetClock(std::function<uint64_t()> nowMs) {
    const std::lock_guard guard(lock_);
    nowMs_ = std::move(nowMs);
}

uint64_t FakeLan::NowMs() const {
    return nowMs_ ? nowMs_() : 0;
}

int FakeLan::Sent(uint16_t command) {
    const std::lock_guard guard(lock_);
    return int(std::count(sent_.begin(), sent_.end(), command));
}

} // namespace nelumo::test
