// The receive dispatcher end to end: datagrams from any host, as the window reads them, into
// the device lists, the trap store and the upgrade flags, with the notices they post shown
// one at a time while further datagrams arrive. Every stored trap is one line of syslog.log, ended
// by CR LF and free of any other control byte, whatever text the datagram carried.
//
// Input: one byte of set-up, then datagrams until the input ends.
//   set-up bit 0  the lists have the Group Interval column (multicast_interface_on_off 1)
//          bit 1  the Discovery List is full (256 switches)
//          bit 2  the Monitor List is full (256 switches)
//          bit 3  a set request to monitored switch 0 awaits its reply (by MAC)
//          bit 4  a set request to 198.51.100.13 awaits its reply (by address)
//   datagram: one byte of flags, a 16-bit length, the bytes (fewer when the input ends)
//          flags bits 0-2  the sender: 0-3 a monitored switch, 4 the discovered switch, 5 the
//                          switch being upgraded, 6 and 7 the next four bytes of the input
//          flags bit 3     it arrives while a notice is shown: a notice shown after a datagram
//                          takes every datagram so marked that follows, before it is closed
#include "DeviceChecks.h"
#include "FuzzInput.h"
#include "ListsCore.h"
#include "LogLines.h"
#include "Require.h"
#include "ScratchFolder.h"
#include "SwitchPresets.h"

#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "monitoring/EventLog.h"
#include "monitoring/TrapStore.h"
#include "net/ReceiveDispatcher.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"
#include "support/FakeList.h"
#include "support/FakeNotices.h"
#include "support/FakePlatform.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace nelumo;
using nelumo::fuzz::FuzzInput;
using nelumo::fuzz::Require;

constexpr uint8_t kGroupColumn = 0x01;
constexpr uint8_t kDiscoveryFull = 0x02;
constexpr uint8_t kMonitorFull = 0x04;
constexpr uint8_t kPendingByMac = 0x08;
constexpr uint8_t kPendingByAddress = 0x10;

constexpr uint8_t kWhileBoxOpen = 0x08;

// The tables and lists each set-up starts from, made once.
struct StartState {
    std::vector<SwitchRecord> discovered;
    std::vector<SwitchRecord> monitored;
};

const StartState& StartFor(uint8_t setup) {
    static std::array<std::unique_ptr<StartState>, 8> states;
    const size_t index = setup & (kGroupColumn | kDiscoveryFull | kMonitorFull);
    if (!states[index]) {
        auto made = std::make_unique<StartState>();
        EcfSettings settings;
        settings.headerTag = fuzz::kTag;
        settings.multicast_interface_on_off = (setup & kGroupColumn) ? 1 : 0;
        auto tables = std::make_unique<DeviceTables>();
        ProtocolState protocol;
        test::FakeNotices notices;
        test::FakeList discoveryList, monitorList;
        DeviceLists lists(*tables, notices, settings, protocol);
        fuzz::FillLists(lists, fuzz::kTag, setup & kDiscoveryFull, setup & kMonitorFull);
        made->discovered.assign(tables->discoveryTable.Used().begin(),
                                tables->discoveryTable.Used().end());
        made->monitored.assign(tables->monitorTable.Used().begin(),
                               tables->monitorTable.Used().end());
        states[index] = std::move(made);
    }
    return *states[index];
}

// Everything the main window wires around the dispatcher, once per process; each input
// starts it from its set-up.
struct Window : fuzz::ListsCore {
    test::FakeClock clock;
    EventLog eventLog{fuzz::ScratchFolder::Path(), boxes, clock};
    TrapIndicator trapIndicator = TrapIndicator::Quiet;
    TrapStore trapStore{lists, eventLog, [this](TrapIndicator shown) { trapIndicator = shown; }};
    int rediscovered = 0;
    int triggerAcknowledged = 0;
    ReceiveDispatcher dispatcher{settings, protocolState, lists, boxes, Hooks()};

    FuzzInput* input = nullptr;
    int openBoxes = 0;

    Window() {
        settings.SetBasePort(0x5a10);
        boxes.whileOpen = [this](const Notice&) { WhileBoxOpen(); };
    }

    DispatchHooks Hooks() {
        DispatchHooks hooks;
        hooks.onTrap = [this](const uint8_t* payload, size_t length, uint32_t sender) {
            trapStore.OnTrap(payload, length, sender);
        };
        hooks.isUpgradeTarget = [](std::string_view mac) {
            return mac == std::string_view(fuzz::kUpgradeTarget.macText);
        };
        hooks.onRediscovered = [this](std::string_view) { ++rediscovered; };
        hooks.onTriggerAcknowledged = [this](std::string_view) { ++triggerAcknowledged; };
        return hooks;
    }

    void Start(uint8_t setup) {
        settings.multicast_interface_on_off = (setup & kGroupColumn) ? 1 : 0;
        protocolState.Clear();
        if (setup & kPendingByMac) {
            protocolState.SetPendingSetMac(fuzz::kMonitoredSwitches[0].macText);
        }
        if (setup & kPendingByAddress) {
            protocolState.SetPendingSetIp(fuzz::kMonitoredSwitches[2].address);
        }
        const StartState& start = StartFor(setup);
        for (const SwitchRecord& record : start.discovered) {
            lists.AppendDiscovery(record);
        }
        for (const SwitchRecord& record : start.monitored) {
            lists.AppendMonitor(record);
        }
        trapIndicator = TrapIndicator::Quiet;
        rediscovered = 0;
        triggerAcknowledged = 0;
    }

    // Gives back what the input took, so that every input leaves the heap as it found it (a
    // difference sends libFuzzer looking for leaks), and empties the trap store and the log.
    void Finish() {
        lists.ClearDiscoveryList();
        lists.ClearMonitor();
        std::vector<Notice>().swap(boxes.shown);
        if (trapStore.trapCount != 0) {
            trapStore.Clear();
            eventLog.ClearLog();
        }
    }

    void DispatchNext() {
        const uint8_t flags = input->Byte();
        const uint16_t length = input->Be16();
        const uint32_t sender = fuzz::SenderOf(flags, *input);
        const std::vector<uint8_t> datagram = input->Bytes(length);
        dispatcher.DispatchDatagram(FuzzInput::DataOf(datagram), datagram.size(), sender);
    }

    // The window goes on reading datagrams while a notice is shown, until the operator closes
    // it.
    void WhileBoxOpen() {
        ++openBoxes;
        Require(openBoxes == 1, "one notice shown at a time");
        while (!input->Empty() && (input->Peek() & kWhileBoxOpen) != 0) {
            DispatchNext();
        }
        --openBoxes;
    }

    void Check() const {
        fuzz::CheckDiscovery(lists, discoveryList);
        fuzz::CheckMonitor(lists, monitorList);
        Require(boxes.WaitingCount() == 0, "every notice shown and closed");
        for (int i = 0; i < trapStore.StoredCount(); ++i) {
            const TrapRecord& trap = trapStore.trapTable[size_t(i)];
            Require(fuzz::Terminated(trap.timeText) && fuzz::Terminated(trap.ipText) &&
                        fuzz::Terminated(trap.eventText),
                    "every text of a trap record ends inside itself");
        }
        // The log was emptied after the last input that stored a trap.
        Require(fuzz::CheckLogLines(fuzz::ReadFrom(fuzz::ScratchFolder::File(kLogFileName), 0)) ==
                    size_t(trapStore.trapCount),
                "one log line for each trap stored");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Window window;
    FuzzInput input(data, size);
    window.input = &input;
    window.Start(input.Byte());
    while (!input.Empty()) {
        window.DispatchNext();
        // The window's event loop shows what the datagram posted before it reads the next.
        window.boxes.CloseAll();
    }
    window.Check();
    window.Finish();
    window.input = nullptr;
    return 0;
}
