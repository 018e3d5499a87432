#pragma once

#include "LabGuard.h"
#include "SwitchConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nelumo::agent {

// What the agent takes from define.ecf. Addresses in host order.
struct AgentNetwork {
    uint32_t headerTag = 0;
    uint16_t agentPort = 0;
    uint32_t groupAddress = 0;
};

// The interfaces and IPv4 addresses of the current network namespace.
std::vector<InterfaceInfo> ListInterfaces();

// Sends one datagram to 255.255.255.255 and one to the group, both to a port of its own, and
// waits up to two seconds for both to come back. Returns 0 when they did, else 1 with a line on
// stderr for each that did not.
int CheckNetwork(const AgentNetwork& network);

// Serves the switches on agentPort until SIGINT or SIGTERM. Creates readyFile (when not empty)
// once it listens. Returns the process exit status.
int RunAgent(std::vector<SwitchConfig> switches, const AgentNetwork& network, bool verbose,
             const std::string& readyFile);

} // namespace nelumo::agent
