#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nelumo::agent {

// Whether a host-order address lies in one of the two documentation ranges the lab uses,
// 198.51.100.0/24 and 203.0.113.0/24.
bool IsDocumentationAddress(uint32_t hostOrder);

// One network interface as the agent finds it.
struct InterfaceInfo {
    std::string name;
    std::vector<uint32_t> ipv4; // host order
};

// The agent sends only inside the lab's network namespace, which holds nothing but the
// loopback interface and the lab's own "nelumo*" interfaces, with loopback and documentation
// addresses. Returns an empty text when the interfaces look like that, else the reason why
// they do not.
std::string CheckLabNetwork(const std::vector<InterfaceInfo>& interfaces);

} // namespace nelumo::agent
