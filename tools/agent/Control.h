#pragma once

#include "Responder.h"
#include "SwitchConfig.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo::agent {

// Longest control line, without its line end.
inline constexpr size_t kMaxControlLine = 2048;

// Bounds of "storm RATE SECONDS".
inline constexpr uint32_t kMaxStormRate = 50000;
inline constexpr uint32_t kMaxStormSeconds = 600;

enum class ControlVerb : uint8_t {
    Trap, // "trap IP TEXT" and "trap-about IP ABOUT TEXT"
    Silent,
    Answer,
    Storm,
    Stats,
    Set,         // "set IP KEY VALUE"
    LastRequest, // "last-request IP [COMMAND]"
    Image,
    TftpStats,
    IgmpStart, // "igmp-capture start"
    IgmpStop,  // "igmp-capture stop"
    IgmpReports,
};

// One control line, read. Addresses in host order.
struct ControlCommand {
    ControlVerb verb = ControlVerb::Stats;
    uint32_t ip = 0;      // the switch meant by trap, trap-about, silent and answer
    uint32_t about = 0;   // the address a trap names: ip itself for "trap"
    std::string text;     // a trap's event text
    uint32_t rate = 0;    // storm: traps per second, all switches together
    uint32_t seconds = 0; // storm: its length
    std::string key;      // set: the configuration key; text holds its value
    int32_t command = -1; // last-request: the command asked for; -1: any

    bool operator==(const ControlCommand&) const = default;
};

// A control line read: error is empty when command holds what it asks, else the reason,
// which the reply gives after "error: ".
struct ControlParse {
    ControlCommand command;
    std::string error;
};

// Reads one control line (tools/agent/README.md): words separated by blanks, a trap's text
// the rest of the line after the blanks that follow its last address. A trailing CR is
// dropped; the line end itself is not part of the line.
ControlParse ParseControlLine(std::string_view line);

// What "stats" reports: replies sent by the request command they answer, and traps sent.
struct AgentStats {
    std::map<uint16_t, uint64_t> answered;
    uint64_t traps = 0;
};

// "ok discover=N set-broadcast=N poll=N set-unicast=N upgrade-trigger=N traps=N".
std::string FormatStats(const AgentStats& stats);

// A trap ready to go from switch switchIndex to its receiver (host order) at the trap port.
struct TrapToSend {
    size_t switchIndex = 0;
    uint32_t receiver = 0;
    Datagram bytes;
};

// What a control line asks of the agent.
struct ControlAction {
    // The answer line: "ok...", "error: ...", or empty when a storm starts (its answer comes
    // when it ends).
    std::string reply;
    // To send before answering; when the send fails the answer becomes an error.
    std::optional<TrapToSend> trap;
    // A storm to start, when stormRate is not 0.
    uint32_t stormRate = 0;
    uint32_t stormSeconds = 0;
    // igmp-capture and igmp-reports are carried out by the agent's loop, which answers them.
    std::optional<ControlVerb> igmp; // IgmpStart, IgmpStop or IgmpReports
};

// "ok SIZE SHA256 NAME" for a switch's image; control characters of the name as '?'.
std::string FormatImage(const TftpImage& image);

// "ok write-requests=N blocks=N duplicates=N acks=N acks-dropped=N errors=N images=N".
std::string FormatTftpCounters(const TftpCounters& counters);

// Reads and carries out one control line on the switches: silent, answer and set take effect
// here; traps, storms and the IGMP capture are handed back to the agent's loop.
ControlAction ApplyControl(std::string_view line, std::vector<SwitchConfig>& switches,
                           uint32_t headerTag, const AgentStats& stats, bool stormRunning);

// The switches that take part in a storm: those with a trap receiver, in table order.
std::vector<size_t> StormSenders(const std::vector<SwitchConfig>& switches);

// How many of a storm's rate × seconds traps are due elapsedMs after its start, spread
// evenly: floor(rate × elapsedMs / 1000), all of them from `seconds` on.
uint64_t StormTrapsDue(uint32_t rate, uint32_t seconds, uint64_t elapsedMs);

// Trap n (counted from 1) of a storm: from senders[(n - 1) mod their number], about the
// sender itself, with the text "storm n". senders must not be empty.
TrapToSend StormTrap(const std::vector<SwitchConfig>& switches, const std::vector<size_t>& senders,
                     uint64_t n, uint32_t headerTag);

} // namespace nelumo::agent
