#pragma once

// The device dialogs' logic without a window: both lists and their tables, the three
// sockets (fakes that record every datagram), timers on a fake clock, recorded message boxes
// and a cfg folder of its own.
#include "config/DeviceConfiguration.h"
#include "config/GroupInterval.h"
#include "texts/OutcomeNotices.h"
#include "window/TargetSelection.h"

#include "devices/DeviceColumns.h"
#include "ecftool/EcfTool.h"
#include "protocol/FieldText.h"
#include "support/CoreLists.h"
#include "support/FakeList.h"
#include "support/FakeNotices.h"
#include "support/FakeSocket.h"
#include "support/FakeTimers.h"
#include "support/Hex.h"
#include "support/ListHelpers.h"
#include "support/RequestText.h"
#include "support/Switches.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace nelumo {

// A value refused by a dialog's check, as the dialog shows it: its text and caption.
struct Refusal {
    std::string text;
    std::string caption = "Error";
    bool operator==(const Refusal&) const = default;
};

} // namespace nelumo

namespace nelumo::test {

inline constexpr uint16_t kAgentPort = kBasePort + 2;
inline constexpr uint32_t kGroupAddress = 0xEFFF64C8;

// The settings file installed with the program, as text.
inline std::string ShippedSettings(int groupFeature = 1) {
    return "tag=4e4c4d4f\nport=5a10\ngroup=239.255.100.200\nmulticast_interface_on_off=" +
           std::to_string(groupFeature) +
           "\nmulticast_timer_flag=0\nstrlen_multi_timer=1\nmulticast_timer=0\n";
}

// A fake socket whose sends can be made to fail one socket at a time.
class SwitchableSocket : public FakeSocket {
public:
    using FakeSocket::FakeSocket;
    bool SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) override {
        ++sendAttempts;
        return !failSends && FakeSocket::SendTo(address, port, data, n);
    }
    bool failSends = false;
    int sendAttempts = 0;
};

// A switch as its last reply left it in a table: version 2.001.003, every setting
// reported, DHCP off, group interval 300, and a capability mask that allows every
// attribute a set request may carry.
inline DeviceEntry ReportedSwitch(const char* macText, const char* ipText) {
    DeviceEntry entry = AnsweredSwitch(macText, ipText);
    entry.headerTag = kTag;
    SetFieldText(entry.productName, "NL-508");
    SetFieldText(entry.systemName, "core-a");
    SetFieldText(entry.location, "rack 1");
    entry.subnetMask = Ip("255.255.255.0");
    SetIpText(entry.subnetMaskText, entry.subnetMask);
    entry.gateway = Ip("198.51.100.1");
    SetIpText(entry.gatewayText, entry.gateway);
    entry.trapIpAddress = Ip("198.51.100.1");
    SetIpText(entry.trapIpText, entry.trapIpAddress);
    entry.dhcpState = kDhcpStateOff;
    entry.groupInterval = 300;
    entry.capabilities[0] = 0x3FF | AttributeMaskBit(ATTR_GROUP_INTERVAL);
    entry.statusIcon = kStatusIconNone;
    entry.answered = kAnswered;
    return entry;
}

struct ConfigFixture : CoreLists {
    TempFolder cfg;
    FakeTimers timers;
    FakeSocket::Shared shared;
    std::vector<SwitchableSocket*> created; // broadcast, group, unicast
    Sockets sockets{[this] {
                        auto socket = std::make_unique<SwitchableSocket>(shared);
                        created.push_back(socket.get());
                        return socket;
                    },
                    boxes, settings, timers};
    DeviceConfiguration configuration{lists, sockets, protocolState, settings, cfg.path()};
    // The window's launchers; the target the last one recorded.
    TargetSelection launcher{lists, selections};
    TargetRef target;
    // The dialogs' logic on its own, for what the tests look into.
    SetRequestSender sender{sockets, lists, protocolState, settings};
    ConfigurationSetting setting{sender};
    PasswordChange password{sender};

    explicit ConfigFixture(int groupFeature = 1) : CoreLists(groupFeature) {
        UseShippedAddresses();
        sockets.CreateBroadcastSocket();
        sockets.CreateGroupSocket();
        sockets.CreateUnicastSocket();
        shared.log.clear();
    }

    SwitchableSocket& Broadcast() { return *created.at(0); }
    SwitchableSocket& Group() { return *created.at(1); }
    SwitchableSocket& Unicast() { return *created.at(2); }
    size_t SentCount() {
        return Broadcast().sent.size() + Group().sent.size() + Unicast().sent.size();
    }

    // Puts a switch into the next slot of a table and shows its row; returns the slot.
    int Monitor(DeviceEntry entry) {
        entry.rowState = kRowStateNew;
        return lists.AppendMonitor(RecordOf(entry)).value_or(-1);
    }
    int Discovered(DeviceEntry entry) {
        entry.rowState = kRowStateNew;
        return lists.AppendDiscovery(RecordOf(entry)).value_or(-1);
    }

    // Selects one row of one list (none of the other) and runs the command's launcher, as
    // the window does: a refusal is told in its box.
    std::optional<TargetRef> Launch(DeviceCommand command, ListOrigin origin, int row) {
        SelectOnly(discoveryList, {});
        SelectOnly(monitorList, {});
        (origin == ListOrigin::Monitor ? monitorList : discoveryList).SetSelected(row, true);
        const Expected<TargetRef, CheckId> launched = launcher.Launch(command);
        target = launcher.Target();
        if (!launched) {
            boxes.Post(CheckNotice(launched.error()));
            return std::nullopt;
        }
        return *launched;
    }

    // The device dialogs' calls, on the switch the launcher chose, as the dialogs make them:
    // a check's refusal as its words (the dialog shows it), a failed send told in its box.
    std::optional<Refusal> Told(const Outcome& outcome) {
        if (outcome.reason == OutcomeReason::RefusedByCheck) {
            const Notice notice = CheckNotice(outcome.check);
            return Refusal{notice.text, notice.caption};
        }
        if (const std::optional<Notice> notice = NoticeOf(outcome)) {
            boxes.Post(*notice);
        }
        return std::nullopt;
    }
    static std::optional<Refusal> RefusalOf(const Expected<void, CheckId>& checked) {
        if (checked) {
            return std::nullopt;
        }
        const Notice notice = CheckNotice(checked.error());
        return Refusal{notice.text, notice.caption};
    }
    DeviceEntry TargetEntry() const { return configuration.EntryOf(target); }
    // The rows the last "Configure settings" counted.
    ScannedRows Rows() const {
        return {launcher.StoredMonitorRows(), launcher.StoredDiscoveryRows()};
    }
    std::optional<Refusal> SetConfiguration(const ConfigurationForm& form) {
        return Told(configuration.SetConfiguration(target, Rows(), form));
    }
    std::optional<Refusal> CheckPassword(const PasswordForm& form) {
        const Expected<void, Outcome> checked = configuration.CheckPassword(target, form);
        return checked ? std::nullopt : Told(checked.error());
    }
    std::optional<Refusal> SendPassword() { return Told(configuration.SendPassword(target)); }
    std::optional<Refusal> RefreshDhcp(const std::string& typed) {
        return Told(configuration.RefreshDhcp(target, typed));
    }
    std::optional<Refusal> SetGroupInterval(const std::string& text,
                                            std::vector<std::string>& saveMessages) {
        const auto saved = configuration.SetGroupInterval(text);
        if (!saved) {
            return Told(saved.error());
        }
        saveMessages = EcfSaveMessages(*saved);
        return std::nullopt;
    }

    std::string PendingMac() const {
        char mac[ProtocolState::kMacTextSize];
        protocolState.PendingSetMac(mac);
        return mac;
    }
    // Moves the sequence counter on as matching replies to broadcast requests do.
    void AdvanceSequence(int times) {
        for (int i = 0; i < times; ++i)
            protocolState.AcceptReplySequence(CMD_SET_BROADCAST_REPLY,
                                              protocolState.SequenceCounter());
    }
};

} // namespace nelumo::test

namespace nelumo {

inline void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.caption << ": \"" << refusal.text << "\"";
}

} // namespace nelumo
