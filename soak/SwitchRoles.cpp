/*
 * Picks switches for the soak's roles from fixed places in the agent's list, and converts
 * host-order IPv4 addresses to and from dotted text. Pick takes count entries starting at first,
 * step apart. For fills the roles only when the list has at least kMinSwitches entries, so that
 * every index it uses exists.
 */
#include "SwitchRoles.h"

#include <arpa/inet.h>

namespace nelumo::soak {

namespace {

std::vector<uint32_t> Pick(const std::vector<uint32_t>& switches, size_t first, size_t count,
                           size_t step = 1) {
    std::vector<uint32_t> picked;
    // The caller must leave room for every index: first + (count - 1) * step must be below
    // switches.size().
    for (size_t i = 0; i < count; ++i)
        picked.push_back(switches[first + i * step]);
    return picked;
}

} // namespace

SwitchRoles SwitchRoles::For(const std::vector<uint32_t>& switches) {
    SwitchRoles roles;
    // Too short a list gives a SwitchRoles with every vector empty and upgraded 0.
    if (switches.size() < kMinSwitches)
        return roles;
    // The places do not overlap: vanishing takes 20 to 23, deletable 30 to 37, configurable 40,
    // 48, 56 and 64, upgraded 72 and noisy 100 to 115. All of these lie below kMinSwitches.
    roles.vanishing = Pick(switches, 20, 4);
    roles.deletable = Pick(switches, 30, 8);
    // Generated switches at places 0 mod 8 speak interface version 3 and report a group
    // interval, so that every field of the configuration dialog is in use.
    roles.configurable = Pick(switches, 40, 4, 8);
    roles.upgraded = switches[72];
    roles.noisy = Pick(switches, 100, 16);
    return roles;
}

std::vector<uint32_t> SwitchRoles::Quiet() const {
    std::vector<uint32_t> quiet = vanishing;
    quiet.insert(quiet.end(), deletable.begin(), deletable.end());
    return quiet;
}

std::string DottedText(uint32_t address) {
    in_addr value{};
    // in_addr holds its address in network byte order, so the host-order value is converted before
    // it is formatted.
    value.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

uint32_t ParseDotted(const std::string& text) {
    in_addr value{};
    if (::inet_pton(AF_INET, text.c_str(), &value) != 1)
        return 0;
    return ntohl(value.s_addr);
}

} // namespace nelumo::soak
