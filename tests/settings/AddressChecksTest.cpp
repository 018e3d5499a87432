/*
 * Checks the IPv4 address rules, the hex text helpers and the folder beside the program. Addresses
 * are written dotted and turned into host-order numbers by Ip, so the first dotted number is the
 * most significant byte.
 */
#include "settings/AddressChecks.h"
#include "settings/CfgFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <vector>

namespace nelumo {
namespace {

uint32_t Ip(const char* dotted) {
    return ntohl(inet_addr(dotted));
}

TEST(AddressChecks, IsHostAddressByClass) {
    struct Case {
        const char* address;
        bool usable;
    } cases[] = {
        {"127.0.0.1", false},      {"0.1.2.3", false},      {"10.0.0.0", false},
        {"10.255.255.255", false}, {"128.0.1.1", false},    {"192.0.0.1", false},
        {"192.168.1.255", false},  {"224.0.0.1", false},    {"255.255.255.255", false},
        {"10.0.0.255", true},      {"126.1.1.1", true},     {"191.255.0.1", true},
        {"223.255.255.1", true},   {"198.51.100.11", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHostAddress(Ip(c.address)), c.usable) << c.address;
}

TEST(AddressChecks, MaskRules) {
    struct Case {
        const char* address;
        const char* mask;
        bool hostPartValid;
    } cases[] = {
        {"192.168.1.0", "255.255.255.0", false},      {"192.168.1.255", "255.255.255.0", false},
        {"192.168.1.20", "255.255.255.0", true},      {"192.168.1.0", "255.255.255.255", true},
        {"255.255.255.255", "255.255.255.255", true}, {"0.0.0.0", "0.0.0.0", false},
        {"255.255.255.255", "0.0.0.0", false},        {"10.1.2.3", "0.0.0.0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostPartValid(Ip(c.address), Ip(c.mask)), c.hostPartValid)
            << c.address << "/" << c.mask;

    // A zero gateway passes whatever the address and mask.
    EXPECT_TRUE(GatewayInSubnet(Ip("10.0.0.1"), 0, Ip("255.0.0.0")));
    EXPECT_TRUE(GatewayInSubnet(Ip("192.168.1.2"), 0, 0xFFFFFFFF));
    EXPECT_TRUE(GatewayInSubnet(Ip("192.168.1.2"), Ip("192.168.1.1"), Ip("255.255.255.0")));
    EXPECT_FALSE(GatewayInSubnet(Ip("192.168.1.2"), Ip("192.168.2.1"), Ip("255.255.255.0")));
    EXPECT_TRUE(SameSubnet(Ip("198.51.100.1"), Ip("198.51.100.200"), Ip("255.255.255.0")));
    EXPECT_FALSE(SameSubnet(Ip("198.51.100.1"), Ip("203.0.113.1"), Ip("255.255.255.0")));

    EXPECT_FALSE(IsContiguousMask(Ip("255.255.0.255")));
    EXPECT_TRUE(IsContiguousMask(Ip("255.255.255.128")));
    EXPECT_TRUE(IsContiguousMask(0));
    EXPECT_TRUE(IsContiguousMask(0xFFFFFFFF));
    EXPECT_FALSE(IsContiguousMask(Ip("0.255.255.255")));
}

TEST(AddressChecks, ParseHexText) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"00A0c9", {0x00, 0xA0, 0xC9}},
        {"abc", {0xAB}},
        {"", {}},
        {"FFFE", {0xFF, 0xFE}},
    };
    for (const Case& c : cases) {
        uint8_t out[8];
        // The 0x55 fill shows ParseHexText writes one byte per pair of digits and drops a trailing
        // single digit, as with 'abc'.
        std::memset(out, 0x55, sizeof out);
        EXPECT_TRUE(ParseHexText(c.text, out)) << c.text;
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.bytes.size()), c.bytes) << c.text;
        EXPECT_EQ(out[c.bytes.size()], 0x55) << "wrote past the output for " << c.text;
    }
    uint8_t untouched[2] = {0x11, 0x22};
    EXPECT_FALSE(ParseHexText("0g", untouched));
    EXPECT_FALSE(ParseHexText("a0g0", untouched));
    // Even 'a0g0', whose first pair is valid, leaves the output untouched, so the whole text is
    // checked before anything is written.
    EXPECT_EQ(untouched[0], 0x11);
}

TEST(AddressChecks, FormatMacText) {
    const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x0A, 0x0B, 0x0C};
    char text[13];
    FormatMacText(mac, text);
    EXPECT_STREQ(text, "00a0c90a0b0c");
}

TEST(CfgFolder, BesideTheExecutable) {
    EXPECT_EQ(CfgFolderOf("/opt/nelumo/bin/nelumo"), "/opt/nelumo/bin/cfg");
    // A bare program name has no folder part, so the result is ./cfg.
    EXPECT_EQ(CfgFolderOf("nelumo"), "./cfg");
    std::string own = GetCfgFolder();
    EXPECT_EQ(own.substr(own.size() - 4), "/cfg");
    EXPECT_EQ(own.front(), '/');
}

} // namespace
} // namespace nelumo
