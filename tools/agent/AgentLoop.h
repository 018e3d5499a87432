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
    uint16_t trapPort = 0; // B+6, where the trap receivers listen
    uint32_t groupAddress = 0;
};

// How the agent runs, beyond its switches and network.
struct AgentOptions {
    bool verbose = false;
    std::string readyFile;   // created once the agent listens, when not empty
    std::string controlPath; // the control socket, when not empty
};

// The interfaces and IPv4 addresses of the current network namespace.
std::vector<InterfaceInfo> ListInterfaces();

// Sends one datagram to 255.255.255.255 and one to the group, both to a port of its own, and
// waits up to two seconds for both to come back. Returns 0 when they did, else 1 with a line on
// stderr for each that did not.
int CheckNetwork(const AgentNetwork& network);

// Serves the switches on agentPort, and the control channel, until SIGINT or SIGTERM. Returns
// the process exit status.
int RunAgent(std::vector<SwitchConfig> switches, const AgentNetwork& network,
             const AgentOptions& options);

// Client mode: sends one control line to the agent listening at path and prints its answer.
// Returns 0 for an answer starting with "ok", 1 for any other answer, 2 when none came.
int SendControl(const std::string& path, const std::string& line);

} // namespace nelumo::agent
