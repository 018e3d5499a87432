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
        int usable;
    } cases[] = {
        {"127.0.0.1", 0},       {"0.1.2.3", 0},       {"10.0.0.0", 0},      {"10.255.255.255", 0},
        {"128.0.1.1", 0},       {"192.0.0.1", 0},     {"192.168.1.255", 0}, {"224.0.0.1", 0},
        {"255.255.255.255", 0}, {"10.0.0.255", 1},    {"126.1.1.1", 1},     {"191.255.0.1", 1},
        {"223.255.255.1", 1},   {"198.51.100.11", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsHostAddress(Ip(c.address)), c.usable) << c.address;
        EXPECT_EQ(CheckHostAddress(Ip(c.address)), c.usable ? 0 : -1) << c.address;
    }
}

TEST(AddressChecks, MaskRules) {
    struct Case {
        const char* address;
        const char* mask;
        int hostPart;
    } cases[] = {
        {"192.168.1.0", "255.255.255.0", -1},      {"192.168.1.255", "255.255.255.0", -1},
        {"192.168.1.20", "255.255.255.0", 0},      {"192.168.1.0", "255.255.255.255", 0},
        {"255.255.255.255", "255.255.255.255", 0}, {"0.0.0.0", "0.0.0.0", -1},
        {"255.255.255.255", "0.0.0.0", -1},        {"10.1.2.3", "0.0.0.0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostPartValid(Ip(c.address), Ip(c.mask)), c.hostPart)
            << c.address << "/" << c.mask;

    EXPECT_EQ(GatewayInSubnet(Ip("10.0.0.1"), 0, Ip("255.0.0.0")), 0);
    EXPECT_EQ(GatewayInSubnet(Ip("192.168.1.2"), 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(GatewayInSubnet(Ip("192.168.1.2"), Ip("192.168.1.1"), Ip("255.255.255.0")), 0);
    EXPECT_EQ(GatewayInSubnet(Ip("192.168.1.2"), Ip("192.168.2.1"), Ip("255.255.255.0")), -1);
    EXPECT_EQ(SameSubnet(Ip("198.51.100.1"), Ip("198.51.100.200"), Ip("255.255.255.0")), 0);
    EXPECT_EQ(SameSubnet(Ip("198.51.100.1"), Ip("203.0.113.1"), Ip("255.255.255.0")), -1);

    EXPECT_EQ(IsContiguousMask(Ip("255.255.0.255")), 0);
    EXPECT_EQ(IsContiguousMask(Ip("255.255.255.128")), 1);
    EXPECT_EQ(IsContiguousMask(0), 1);
    EXPECT_EQ(IsContiguousMask(0xFFFFFFFF), 1);
    EXPECT_EQ(IsContiguousMask(Ip("0.255.255.255")), 0);
}

TEST(AddressChecks, ParseHexText) {
    struct Case {
        const char* text;
        int result;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"00A0c9", 0, {0x00, 0xA0, 0xC9}},
        {"abc", 0, {0xAB}},
        {"", 0, {}},
        {"FFFE", 0, {0xFF, 0xFE}},
    };
    for (const Case& c : cases) {
        uint8_t out[8];
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(ParseHexText(c.text, out), c.result) << c.text;
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.bytes.size()), c.bytes) << c.text;
        EXPECT_EQ(out[c.bytes.size()], 0x55) << "wrote past the output for " << c.text;
    }
    uint8_t untouched[2] = {0x11, 0x22};
    EXPECT_EQ(ParseHexText("0g", untouched), -1);
    EXPECT_EQ(ParseHexText("a0g0", untouched), -1);
    EXPECT_EQ(untouched[0], 0x11);
}

TEST(AddressChecks, FormatMacText) {
    const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x0A, 0x0B, 0x0C};
    char text[13];
    EXPECT_EQ(FormatMacText(mac, text), 0);
    EXPECT_STREQ(text, "00a0c90a0b0c");
}

TEST(CfgFolder, BesideTheExecutable) {
    EXPECT_EQ(CfgFolderOf("/opt/nelumo/bin/nelumo"), "/opt/nelumo/bin/cfg");
    EXPECT_EQ(CfgFolderOf("nelumo"), "./cfg");
    std::string own = GetCfgFolder();
    EXPECT_EQ(own.substr(own.size() - 4), "/cfg");
    EXPECT_EQ(own.front(), '/');
}

} // namespace
} // namespace nelumo
