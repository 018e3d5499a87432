/*
 * Checks the simulated switches that GenerateSwitches builds and the addresses GeneratedAddress
 * gives them. Indexes fill one address range before moving on to a second. Every switch in a full
 * set gets its own address and MAC and keeps within the field limits. Counts outside 1 to
 * kMaxSwitches give an empty list.
 */
#include "SwitchConfig.h"

#include <gtest/gtest.h>

#include <set>

namespace nelumo::agent {
namespace {

TEST(AgentSwitchConfigTest, GeneratedAddressesFillTheFirstRangeThenTheSecond) {
    // The first range runs from .11 to .254, which is 244 addresses. Index 243 is its last, index
    // 244 starts the second range at .11, and index 299 is the 56th address there, .66.
    const struct {
        int index;
        uint32_t address;
    } kCases[] = {
        {0, 0xC633640B},   // 198.51.100.11
        {1, 0xC633640C},   // 198.51.100.12
        {243, 0xC63364FE}, // 198.51.100.254
        {244, 0xCB00710B}, // 203.0.113.11
        {299, 0xCB007142}, // 203.0.113.66
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GeneratedAddress(c.index), c.address);
    }
}

TEST(AgentSwitchConfigTest, GeneratedSwitchesAreDistinctAndWithinTheFieldLimits) {
    const std::vector<SwitchConfig> switches = GenerateSwitches(kMaxSwitches);
    ASSERT_EQ(switches.size(), 300u);
    std::set<uint32_t> addresses;
    std::set<std::vector<uint8_t>> macs;
    std::set<uint16_t> interfaceVersions;
    for (const SwitchConfig& sw : switches) {
        addresses.insert(sw.ip);
        macs.emplace(sw.mac, sw.mac + 6);
        interfaceVersions.insert(sw.interfaceVersion);
        EXPECT_EQ(sw.mac[0], 0x02); // locally administered, unicast
        EXPECT_LE(sw.productName.size(), kMaxProductName);
        EXPECT_LE(sw.systemName.size(), kMaxSystemName);
        EXPECT_LE(sw.location.size(), kMaxLocation);
        EXPECT_EQ(sw.protocolVersion, 2);
        EXPECT_EQ(sw.minorVersion, 1);
        EXPECT_EQ(sw.trapIp, (sw.ip & 0xFFFFFF00) | 1);
        EXPECT_EQ(sw.fault, Fault::None);
    }
    EXPECT_EQ(addresses.size(), 300u);
    EXPECT_EQ(macs.size(), 300u);
    // Across the 300 switches, all three interface versions occur and no other.
    EXPECT_EQ(interfaceVersions, (std::set<uint16_t>{1, 2, 3}));
    // System names are numbered from 1 with three digits, so index 299 gets switch-300.
    EXPECT_EQ(switches[0].systemName, "switch-001");
    EXPECT_EQ(switches[299].systemName, "switch-300");
}

TEST(AgentSwitchConfigTest, CountOutOfRangeGivesNoSwitches) {
    EXPECT_TRUE(GenerateSwitches(0).empty());
    // GenerateSwitches(kMaxSwitches) gave 300 switches above; one more gives none, as does 0.
    EXPECT_TRUE(GenerateSwitches(kMaxSwitches + 1).empty());
    EXPECT_EQ(GenerateSwitches(1).size(), 1u);
}

} // namespace
} // namespace nelumo::agent
