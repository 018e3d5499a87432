#pragma once

// The firmware upgrade without its window: both lists and their tables, the three sockets
// (fakes that record every datagram and fail where told), timers on a fake clock, recorded
// message boxes shown one at a time as the window shows them, an event log in a folder of
// its own, the workstation's interfaces as the test sets them, and a receive dispatcher
// wired to the upgrade as the main window wires it.
#include "TftpFakes.h"
#include "devices/DeviceColumns.h"
#include "firmware/FirmwareUpgrade.h"
#include "firmware/UpgradeFeedback.h"
#include "monitoring/EventLog.h"
#include "net/ReceiveDispatcher.h"
#include "protocol/FieldText.h"
#include "support/CoreLists.h"
#include "support/Datagrams.h"
#include "support/FakeList.h"
#include "support/FakeNotices.h"
#include "support/FakePlatform.h"
#include "support/FakeSocket.h"
#include "support/FakeTimers.h"
#include "support/ListHelpers.h"
#include "support/Switches.h"
#include "support/TempFolder.h"
#include "texts/OutcomeNotices.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nelumo::test {

inline constexpr uint16_t kAgentPort = kBasePort + 2;
inline constexpr uint32_t kGroupAddress = 0xEFFF64C8;

// The switch being upgraded, and a neighbour on its LAN that is not monitored.
inline constexpr const char* kTargetMac = "02005e000007";
inline constexpr const char* kTargetIp = "198.51.100.7";
inline constexpr const char* kOtherMac = "02005e000008";
inline constexpr const char* kOtherIp = "198.51.100.8";

// A fake socket that can fail its sends on its own and lets a test look at the moment of
// each send.
class UpgradeSocket : public FakeSocket {
public:
    using FakeSocket::FakeSocket;
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) override {
        if (onSend)
            onSend();
        return !failSends && FakeSocket::SendTo(address, port, data, n);
    }
    bool failSends = false;
    std::function<void()> onSend;
};

// One address of the workstation, up, on an interface that can broadcast.
inline LocalInterface Interface(const char* name, const char* address, const char* mask) {
    LocalInterface entry;
    entry.name = name;
    entry.address = Ip(address);
    entry.mask = Ip(mask);
    entry.up = true;
    entry.loopback = entry.address >> 24 == 127;
    entry.canBroadcast = entry.canMulticast = !entry.loopback;
    return entry;
}

// The workstation: loopback and one address on the switches' LAN.
inline std::vector<LocalInterface> Workstation() {
    return {Interface("lo", "127.0.0.1", "255.0.0.0"),
            Interface("eth0", "198.51.100.1", "255.255.255.0")};
}

struct UpgradeFixture : CoreLists {
    TempFolder cfg;
    FakeTimers timers;
    FakeClock clock;
    FakeSocket::Shared shared;
    std::vector<UpgradeSocket*> created; // broadcast, group, unicast
    Sockets sockets{[this] {
                        auto socket = std::make_unique<UpgradeSocket>(shared);
                        created.push_back(socket.get());
                        return socket;
                    },
                    boxes, settings, timers};
    EventLog eventLog{cfg.path(), boxes, clock};

    // What the interface list returns: these interfaces, or a failure with this code.
    std::vector<LocalInterface> interfaces = Workstation();
    int interfaceError = 0;
    int interfaceReads = 0;
    // The transfer sockets the runs made, the newest last; or real UDP sockets.
    std::vector<test::FakeTransferSocket*> transferSockets;
    bool realTransferSocket = false;
    FirmwareUpgrade upgrade{
        UpgradeServices{
            sockets, lists, protocolState, settings, boxes, timers,
            [this](std::string_view ipText, std::string_view text) {
                eventLog.AppendFirmwareLine(ipText, text);
            },
            [this](std::optional<TransferPeer> peer) -> std::unique_ptr<TransferSocket> {
                if (realTransferSocket) {
                    return std::make_unique<UdpTransferSocket>(UdpTransferSocket::Factory{}, peer);
                }
                auto socket = std::make_unique<test::FakeTransferSocket>(timers.now);
                transferSockets.push_back(socket.get());
                return socket;
            }},
        tables, [this](std::vector<LocalInterface>& out, int& errorCode) {
            ++interfaceReads;
            out = interfaces;
            errorCode = interfaceError;
            return interfaceError == 0;
        }};
    ReceiveDispatcher dispatcher{settings, protocolState, lists, boxes, Hooks()};
    // The run begun last.
    UpgradeRun* run = nullptr;
    // The record of a result check a test runs on its own, told of rediscoveries too.
    UpgradeContext* checkContext = nullptr;
    int targetSlot = -1;

    UpgradeFixture() {
        UseShippedAddresses();
        sockets.CreateBroadcastSocket();
        sockets.CreateGroupSocket();
        sockets.CreateUnicastSocket();
        shared.log.clear();
    }

    DispatchHooks Hooks() {
        DispatchHooks hooks;
        hooks.isUpgradeTarget = [this](std::string_view mac) { return upgrade.IsTarget(mac); };
        hooks.onRediscovered = [this](std::string_view mac) {
            if (checkContext != nullptr && mac == checkContext->TargetMacText()) {
                checkContext->SetRediscovered(UpgradeContext::kSet);
            }
            upgrade.OnRediscovered(mac);
        };
        hooks.onTriggerAcknowledged = [this](std::string_view mac) {
            upgrade.OnTriggerAcknowledged(mac);
        };
        hooks.onStatusReply = [this](uint16_t status, const DeviceEntry& record) {
            upgrade.OnStatusReply(FieldText(record.macText), status);
        };
        return hooks;
    }

    UpgradeSocket& Broadcast() { return *created.at(0); }
    UpgradeSocket& Group() { return *created.at(1); }
    UpgradeSocket& Unicast() { return *created.at(2); }

    // Puts a switch into the next slot of the Monitor List; returns the slot.
    int Monitor(const char* mac, const char* ip) {
        DeviceEntry entry = AnsweredSwitch(mac, ip);
        entry.rowState = kRowStateNew;
        return lists.AppendMonitor(RecordOf(entry)).value_or(-1);
    }

    // Two monitored switches, the second chosen for the upgrade.
    void PrepareTarget() {
        Monitor("02005e000006", "198.51.100.6");
        targetSlot = Monitor(kTargetMac, kTargetIp);
        run = &upgrade.BeginUpgrade(TargetRef{ListOrigin::Monitor, targetSlot, kTargetIp});
    }

    // A reply from a switch, as it arrives at the window.
    void Reply(uint16_t command, std::initializer_list<uint8_t> mac, const char* fromIp,
               uint16_t status = 0, uint16_t sequence = 0) {
        const Bytes datagram = ReplyHeader(command, kTag, mac, status, sequence);
        dispatcher.DispatchDatagram(datagram.data.data(), datagram.data.size(), Ip(fromIp));
    }
    void TargetAnswersDiscovery() {
        Reply(CMD_DISCOVER_REPLY, {0x02, 0x00, 0x5e, 0x00, 0x00, 0x07}, kTargetIp);
    }
    void OtherAnswersDiscovery() {
        Reply(CMD_DISCOVER_REPLY, {0x02, 0x00, 0x5e, 0x00, 0x00, 0x08}, kOtherIp);
    }
    void TargetAnswersTrigger(uint16_t status = 0) {
        Reply(CMD_UPGRADE_TRIGGER_REPLY, {0x02, 0x00, 0x5e, 0x00, 0x00, 0x07}, kTargetIp, status,
              protocolState.SequenceCounter());
    }

    // Runs a step at a moment of the fake clock.
    void At(int64_t ms, std::function<void()> step) {
        timers.SingleShot(int(ms - timers.now), std::move(step));
    }
    void AdvanceTo(int64_t ms) { timers.Advance(ms - timers.now); }
};

// A front end that records what a run tells it and posts the boxes the window posts.
struct RecordingFeedback : UpgradeFeedback {
    explicit RecordingFeedback(Notices& boxes) : boxes_(boxes) {}

    std::vector<std::string> states;
    std::vector<Outcome> startEnds, transferEnds, results;

    void Later(std::function<void()> step) override { step(); }
    void ShowState(std::string_view text) override { states.emplace_back(text); }
    void ShowProgress(const TransferProgress&) override {}
    void StartEnded(const Outcome& outcome) override {
        startEnds.push_back(outcome);
        if (const std::optional<Notice> box = StartEndedNotice(outcome)) {
            boxes_.Post(*box);
        }
    }
    void TransferEnded(const Outcome& outcome) override { transferEnds.push_back(outcome); }
    void ResultKnown(const Outcome& outcome) override { results.push_back(outcome); }

private:
    Notices& boxes_;
};

} // namespace nelumo::test
