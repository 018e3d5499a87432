#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nelumo::soak {

// What each simulated switch does during the soak, by its place in the agent's table.
// The roles do not overlap, so that each check knows what to expect of each switch:
//   noisy        their addresses also send malformed reports (the flood's spoofed share);
//   vanishing    go silent for a while and come back; send no traps, so that only their
//                polls say whether they are alive;
//   deletable    taken out of the Monitor List and put back by the operator; send no
//                traps, so that no trap of theirs is dropped for not being monitored;
//   configurable get a new system name through "Configure settings";
//   upgraded     takes a firmware image and restarts.
// Every other switch answers and sends its share of the trap storms.
struct SwitchRoles {
    std::vector<uint32_t> noisy;
    std::vector<uint32_t> vanishing;
    std::vector<uint32_t> deletable;
    std::vector<uint32_t> configurable;
    uint32_t upgraded = 0;

    // The fewest switches the roles need.
    static constexpr size_t kMinSwitches = 128;
    // Roles for the agent's switches, in table order; empty roles when there are too few.
    static SwitchRoles For(const std::vector<uint32_t>& switches);

    // Switches whose trap receiver is turned off for the whole run.
    std::vector<uint32_t> Quiet() const;
};

// Dotted text of a host-order address.
std::string DottedText(uint32_t address);
// A host-order address from dotted text; 0 when it is none.
uint32_t ParseDotted(const std::string& text);

} // namespace nelumo::soak
