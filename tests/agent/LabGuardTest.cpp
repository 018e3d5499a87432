/*
 * Checks CheckLabNetwork against lists of interfaces, each a name with its IPv4 addresses as
 * host-order numbers. An empty verdict means the network passes; otherwise the verdict names the
 * interface and, for a bad address, its dotted form, so 0xC0A80114 appears as 192.168.1.20.
 * Loopback alone passes, a foreign name fails, and an address outside the ranges fails even on lo.
 */
#include "LabGuard.h"

#include <gtest/gtest.h>

namespace nelumo::agent {
namespace {

TEST(AgentLabGuardTest, OnlyTheLabsInterfacesAndAddressesPass) {
    const InterfaceInfo kLoopback{"lo", {0x7F000001}};
    const InterfaceInfo kBridge{"nelumo0", {0xC6336401, 0xCB007101, 0xC633640B, 0xCB00710C}};
    const InterfaceInfo kPort{"nelumo0p", {}};
    const struct {
        std::vector<InterfaceInfo> interfaces;
        std::string verdict;
    } kCases[] = {
        {{kLoopback, kBridge, kPort}, ""},
        {{kLoopback}, ""},
        {{kLoopback, kBridge, {"eth0", {}}}, "interface eth0 does not belong to the lab"},
        {{kLoopback, {"nelumo0", {0xC0A80114}}},
         "interface nelumo0 has address 192.168.1.20, outside the lab's ranges"},
        {{kLoopback, {"nelumo0", {0xC0000202}}},
         "interface nelumo0 has address 192.0.2.2, outside the lab's ranges"},
        {{kLoopback, {"nelumo0", {0xC6336501}}},
         "interface nelumo0 has address 198.51.101.1, outside the lab's ranges"},
        {{{"lo", {0xC6336401}}}, "interface lo has address 198.51.100.1, outside the lab's ranges"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.verdict);
        EXPECT_EQ(CheckLabNetwork(c.interfaces), c.verdict);
    }
}

} // namespace
} // namespace nelumo::agent
