// The trap handler with arbitrary payloads (the bytes after the header of a trap datagram)
// over a Monitor List of a few switches: only traps about a monitored address, sent from that
// address, are stored and logged, the table rolls over when full, and every stored text stays
// inside its field. Each stored trap adds exactly one line to syslog.log, "<time> <address> Trap
// :<text>" ended by CR LF, its text's control bytes written as \xHH, so that no other control byte
// is in it.
//
// Input: one byte of set-up, then payloads until the input ends.
//   set-up bit 0  the trap table starts two traps short of full, so that it rolls over
//   payload: one byte of flags, a 16-bit length, the bytes (fewer when the input ends)
//          flags bit 2     the payload starts with the address of monitored switch
//                          (flags bits 0-1), followed by the bytes
//          flags bit 3     sent by another host: monitored switch (flags bits 4-5) when its
//                          address is not the one the payload names, else 198.51.100.250;
//                          without it the trap comes from the address it names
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
#include "protocol/ByteOrder.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"
#include "support/FakeList.h"
#include "support/FakePlatform.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace nelumo;
using nelumo::fuzz::FuzzInput;
using nelumo::fuzz::Require;

constexpr uint8_t kNearlyFull = 0x01;
constexpr uint8_t kPrefixBit = 0x04;
constexpr uint8_t kOtherSenderBit = 0x08;

struct Monitor : fuzz::ListsCore {
    test::FakeClock clock;
    EventLog eventLog{fuzz::ScratchFolder::Path(), boxes, clock};
    TrapIndicator indicator = TrapIndicator::Quiet;
    TrapStore trapStore{lists, eventLog, [this](TrapIndicator shown) { indicator = shown; }};

    std::vector<SwitchRecord> start;
    const std::string logPath = fuzz::ScratchFolder::File(kLogFileName);
    size_t logged = 0; // bytes of the log before the trap being handled

    Monitor() {
        SetGroupColumn(1);
        fuzz::FillLists(lists, fuzz::kTag, false, false);
        start.assign(tables.monitorTable.Used().begin(), tables.monitorTable.Used().end());
        Finish();
    }

    void Start(uint8_t setup) {
        for (const SwitchRecord& record : start) {
            lists.AppendMonitor(record);
        }
        if (setup & kNearlyFull) {
            trapStore.trapCount = kMaxTraps - 2;
        }
        indicator = TrapIndicator::Quiet;
        logged = fuzz::ReadFrom(logPath, 0).size();
    }

    // Gives back what the input took, so that every input leaves the heap as it found it (a
    // difference sends libFuzzer looking for leaks), and empties the trap store and the log.
    void Finish() {
        lists.ClearMonitor();
        if (trapStore.trapCount != 0) {
            trapStore.Clear();
            eventLog.ClearLog();
        }
    }

    // One trap, and what must follow from it.
    void OnTrap(const std::vector<uint8_t>& payload, uint8_t flags) {
        const int32_t before = trapStore.trapCount;
        const uint32_t named = payload.size() >= 4 ? LoadBe32(payload.data()) : 0;
        uint32_t sender = named;
        if (flags & kOtherSenderBit) {
            sender = fuzz::kMonitoredSwitches[(flags >> 4) & 0x03].address;
            if (sender == named) {
                sender = 0xC63364FAu; // 198.51.100.250
            }
        }
        // A trap is the bytes after a header: there is always a buffer behind it.
        const TrapReceipt receipt =
            trapStore.OnTrap(FuzzInput::DataOf(payload), payload.size(), sender);
        const std::string added = fuzz::ReadFrom(logPath, logged);
        logged += added.size();

        bool monitored = false;
        std::string_view event;
        char ipText[kDottedTextSize] = {};
        if (payload.size() >= 4) {
            FormatIpText(LoadBe32(payload.data()), ipText);
            for (const fuzz::PresetSwitch& preset : fuzz::kMonitoredSwitches) {
                monitored = monitored || preset.address == LoadBe32(payload.data());
            }
            const auto* text = reinterpret_cast<const char*>(payload.data() + 4);
            event = std::string_view(text, strnlen(text, payload.size() - 4));
            event = event.substr(0, kMaxTrapEventLength);
        }
        monitored = monitored && sender == named;
        Require(trapStore.trapCount == before + (monitored ? 1 : 0),
                "a trap is stored exactly when it is about a monitored switch and sent by it");
        Require((receipt.outcome == TrapOutcome::Stored) == monitored,
                "the receipt says whether the trap was stored");
        CheckLogged(added,
                    monitored ? &trapStore.trapTable[size_t(trapStore.StoredCount() - 1)] : nullptr,
                    ipText, event);
        if (!monitored) {
            return;
        }
        Require(indicator == TrapIndicator::TrapArrived, "a stored trap lights the indicator");
        const TrapRecord& latest = trapStore.trapTable[size_t(trapStore.StoredCount() - 1)];
        Require(FieldText(latest.ipText) == ipText, "the latest record names its switch");
        Require(FieldText(latest.eventText) == event, "the latest record holds its text");
        Require(latest.readMark == kTrapUnread, "a new trap is unread");
    }

    // What one trap added to the log: nothing when it was not stored, else one line with the
    // stored trap's time, the switch and the text, its control bytes escaped.
    NELUMO_FUZZ_CHECK static void CheckLogged(const std::string& added, const TrapRecord* stored,
                                              const char* ipText, std::string_view event) {
        Require(fuzz::CheckLogLines(added) == (stored != nullptr ? 1u : 0u),
                "a trap is logged in one line exactly when it is stored");
        Require(stored == nullptr || added == std::string(FieldText(stored->timeText)) + " " +
                                                  ipText + " Trap :" + fuzz::Escaped(event) +
                                                  "\r\n",
                "the log line names the time, the switch and the text, its control bytes "
                "escaped");
    }

    void Check() const {
        Require(trapStore.StoredCount() <= kMaxTraps, "at most 1499 traps are kept");
        for (const TrapRecord& trap : trapStore.trapTable) {
            Require(fuzz::Terminated(trap.timeText) && fuzz::Terminated(trap.ipText) &&
                        fuzz::Terminated(trap.eventText),
                    "every text of a trap record ends inside itself");
        }
        fuzz::CheckMonitor(lists, monitorList);
        Require(boxes.WaitingCount() == 0 && boxes.shown.empty(), "a trap raises no notice");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Monitor monitor;
    FuzzInput input(data, size);
    monitor.Start(input.Byte());
    while (!input.Empty()) {
        const uint8_t flags = input.Byte();
        const uint16_t length = input.Be16();
        std::vector<uint8_t> payload;
        if (flags & kPrefixBit) {
            const uint32_t address = fuzz::kMonitoredSwitches[flags & 0x03].address;
            payload = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                       uint8_t(address)};
        }
        const std::vector<uint8_t> bytes = input.Bytes(length);
        payload.insert(payload.end(), bytes.begin(), bytes.end());
        // Exactly the payload's bytes on the heap.
        monitor.OnTrap(std::vector<uint8_t>(payload.begin(), payload.end()), flags);
    }
    monitor.Check();
    monitor.Finish();
    return 0;
}
