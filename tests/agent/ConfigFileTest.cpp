/*
 * Checks ParseConfig and SetSwitchKey. ParseConfig turns the agent's text of [switch] sections
 * into one SwitchConfig per section or, on any fault, into "line N: ..." errors and no switches.
 * SetSwitchKey applies one key to one switch. The tests cover every key given, keys left to their
 * defaults, refused text, the behaviour keys for upgrades and set requests, single keys, and the
 * limit on the number of switches.
 */
#include "ConfigFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nelumo::agent {
namespace {

using Errors = std::vector<std::string>;

// The text mixes CRLF line ends, a comment line, a blank line, leading spaces before a key and a
// key with no spaces round "=", and each is read the same as a plain LF line.
TEST(AgentConfigFileTest, EveryKeyIsRead) {
    const ConfigResult result = ParseConfig("# lab switches\r\n"
                                            "\r\n"
                                            "[switch]\r\n"
                                            "  ip = 203.0.113.9\r\n"
                                            "reported-ip = 198.51.100.12\r\n"
                                            "mac=0A:0b:0c:0d:0e:0f\r\n"
                                            "product = NL-524 24-Port\r\n"
                                            "name = edge # 2\r\n"
                                            "location = Hall, east wall\r\n"
                                            "mask = 255.255.254.0\r\n"
                                            "gateway = 203.0.113.254\r\n"
                                            "trap = 198.51.100.1\r\n"
                                            "version = 2.001.002\r\n"
                                            "capabilities = 0x3ff 1 0X2 4294967295\r\n"
                                            "dhcp = 7\r\n"
                                            "group-interval = 1225\r\n"
                                            "password = s3cret\r\n"
                                            "configurable = no\r\n"
                                            "fault = status 6\r\n");
    ASSERT_EQ(result.errors, Errors{});
    ASSERT_EQ(result.switches.size(), 1u);
    const SwitchConfig& sw = result.switches[0];
    EXPECT_EQ(sw.ip, 0xCB007109u);
    EXPECT_EQ(sw.reportedIp, 0xC633640Cu);
    // The MAC text mixes upper- and lower-case hex digits, and both are read.
    EXPECT_EQ(std::vector<uint8_t>(sw.mac, sw.mac + 6),
              (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
    EXPECT_EQ(sw.productName, "NL-524 24-Port");
    // The "#" inside this value is kept, so only a line that starts with "#" is taken as a
    // comment.
    EXPECT_EQ(sw.systemName, "edge # 2");
    EXPECT_EQ(sw.location, "Hall, east wall");
    EXPECT_EQ(sw.subnetMask, 0xFFFFFE00u);
    EXPECT_EQ(sw.gateway, 0xCB0071FEu);
    EXPECT_EQ(sw.trapIp, 0xC6336401u);
    // "2.001.002" is read as three decimal fields with leading zeros, giving 2, 1 and 2.
    EXPECT_EQ(sw.protocolVersion, 2);
    EXPECT_EQ(sw.minorVersion, 1);
    EXPECT_EQ(sw.interfaceVersion, 2);
    // Capability words take decimal or hex with either "0x" or "0X", up to 4294967295.
    EXPECT_EQ(std::vector<uint32_t>(sw.capabilities, sw.capabilities + 4),
              (std::vector<uint32_t>{0x3FF, 1, 2, 0xFFFFFFFF}));
    // dhcp takes a bare number as well as on or off.
    EXPECT_EQ(sw.dhcpState, 7);
    EXPECT_EQ(sw.groupInterval, 1225);
    EXPECT_EQ(sw.password, "s3cret");
    EXPECT_FALSE(sw.configurable);
    // "status 6" sets both the fault kind and its status value.
    EXPECT_EQ(sw.fault, Fault::Status);
    EXPECT_EQ(sw.faultStatus, 6);
}

// The second section is checked only where its defaults differ from the first's, since it has a
// different version and mask.
TEST(AgentConfigFileTest, OmittedKeysTakeDefaults) {
    const ConfigResult result = ParseConfig("[switch]\nip = 198.51.100.30\n"
                                            "[switch]\nip = 203.0.113.40\nversion = 2.1.1\n"
                                            "mask = 255.255.0.0\n");
    ASSERT_EQ(result.errors, Errors{});
    ASSERT_EQ(result.switches.size(), 2u);
    const SwitchConfig& first = result.switches[0];
    EXPECT_EQ(first.reportedIp, 0u); // its own address
    // The default MAC ends in the switch's position in the file: 01 for the first section and 02
    // for the second, as the second system name "switch-002" also shows.
    EXPECT_EQ(std::vector<uint8_t>(first.mac, first.mac + 6),
              (std::vector<uint8_t>{0x02, 0x4E, 0x4C, 0x00, 0x00, 0x01}));
    EXPECT_EQ(first.productName, "NL-508 8-Port Managed Switch");
    EXPECT_EQ(first.systemName, "switch-001");
    EXPECT_EQ(first.location, "");
    EXPECT_EQ(first.subnetMask, 0xFFFFFF00u);
    EXPECT_EQ(first.gateway, 0xC6336401u);
    EXPECT_EQ(first.trapIp, 0xC6336401u);
    EXPECT_EQ(first.protocolVersion, 2);
    EXPECT_EQ(first.minorVersion, 1);
    EXPECT_EQ(first.interfaceVersion, 3);
    EXPECT_EQ(std::vector<uint32_t>(first.capabilities, first.capabilities + 4),
              (std::vector<uint32_t>{0x3FF, 0, 0, 0}));
    EXPECT_EQ(first.dhcpState, 0);
    // -1 means no group interval is reported.
    EXPECT_EQ(first.groupInterval, -1);
    EXPECT_EQ(first.password, "admin");
    EXPECT_TRUE(first.configurable);
    EXPECT_EQ(first.fault, Fault::None);

    const SwitchConfig& second = result.switches[1];
    EXPECT_EQ(second.mac[5], 0x02);
    EXPECT_EQ(second.systemName, "switch-002");
    EXPECT_EQ(second.gateway, 0xCB000001u); // first host of its 255.255.0.0 subnet
    EXPECT_EQ(second.trapIp, 0xCB007101u);
    // The first capability word follows the version: 0x3FF for the default 2.1.3 above, 0x1FF for
    // 2.1.1 here.
    EXPECT_EQ(second.capabilities[0], 0x1FFu);
}

TEST(AgentConfigFileTest, BadTextIsRefusedWithItsLine) {
    const std::string kIp = "[switch]\nip = 198.51.100.11\n";
    const struct {
        std::string text;
        Errors errors;
    } kCases[] = {
        {"", {"no [switch] sections"}},
        {"# nothing\n", {"no [switch] sections"}},
        {"ip = 198.51.100.11\n", {"line 1: key outside a [switch] section"}},
        {"[router]\n" + kIp, {"line 1: unknown section [router]"}},
        {kIp + "colour = blue\n", {"line 3: unknown key colour"}},
        {kIp + "just words\n", {"line 3: expected key = value"}},
        {"[switch]\nname = a\n", {"line 1: [switch] without an ip line"}},
        {kIp + "ip = 198.51.100.12\n", {"line 3: ip given twice"}},
        {"[switch]\nip = 198.51.100.256\n", {"line 2: ip: not a dotted IPv4 address"}},
        {"[switch]\nip = 10.0.0.1\n",
         {"line 2: ip: switch addresses must lie in 198.51.100.0/24 or 203.0.113.0/24"}},
        {"[switch]\nip = 192.0.2.9\n",
         {"line 2: ip: switch addresses must lie in 198.51.100.0/24 or 203.0.113.0/24"}},
        {kIp + "reported-ip = 198.51.100\n", {"line 3: reported-ip: not a dotted IPv4 address"}},
        {kIp + "reported-ip = 192.0.2.1\n",
         {"line 3: reported-ip: the reported address must lie in 198.51.100.0/24 or "
          "203.0.113.0/24"}},
        {kIp + "trap = 10.1.1.1\n",
         {"line 3: trap: the trap receiver must lie in the lab's documentation ranges, or be "
          "0.0.0.0"}},
        {kIp + "mask = 255.255.255\n", {"line 3: mask: not a dotted IPv4 address"}},
        {kIp + "mac = 02:00:00:00:00\n", {"line 3: mac: not a MAC address (six hex pairs)"}},
        {kIp + "mac = 02:00:00:00:00:0g\n", {"line 3: mac: not a MAC address (six hex pairs)"}},
        {kIp + "mac = 01:00:5e:00:00:01\n",
         {"line 3: mac: a group MAC address cannot belong to a switch"}},
        {kIp + "product = " + std::string(81, 'p') + "\n", {"line 3: product: text too long"}},
        {kIp + "name = " + std::string(21, 'n') + "\n", {"line 3: name: text too long"}},
        {kIp + "location = " + std::string(27, 'l') + "\n", {"line 3: location: text too long"}},
        {kIp + "password = " + std::string(21, 'w') + "\n", {"line 3: password: text too long"}},
        {kIp + "version = 2.1\n",
         {"line 3: version: version must be three numbers, protocol.minor.interface"}},
        {kIp + "version = 2.1.65536\n",
         {"line 3: version: version must be three numbers, protocol.minor.interface"}},
        {kIp + "capabilities = 1 2 3\n",
         {"line 3: capabilities: capabilities must be four 32-bit numbers"}},
        {kIp + "capabilities = 1 2 3 4 5\n",
         {"line 3: capabilities: capabilities must be four 32-bit numbers"}},
        {kIp + "capabilities = 1 2 3 0x100000000\n",
         {"line 3: capabilities: capabilities must be four 32-bit numbers"}},
        {kIp + "dhcp = maybe\n", {"line 3: dhcp: dhcp must be on, off or a number"}},
        {kIp + "group-interval = -2\n",
         {"line 3: group-interval: group-interval must be -1 (not reported) or seconds"}},
        {kIp + "configurable = 1\n", {"line 3: configurable: configurable must be yes or no"}},
        {kIp + "fault = explode\n",
         {"line 3: fault: fault must be none, wrong-tag, minor-zero, silent or status N"}},
        {kIp + "fault = status 65536\n", {"line 3: fault: status needs a 16-bit number"}},
        {kIp + kIp, {"line 3: ip used by another switch"}},
        {kIp + "mac = 02:00:00:00:00:01\n[switch]\nip = 198.51.100.12\nmac = 020000000001\n",
         {"line 4: mac used by another switch"}},
        {kIp + "dhcp = x\nfault = y\n",
         {"line 3: dhcp: dhcp must be on, off or a number",
          "line 4: fault: fault must be none, wrong-tag, minor-zero, silent or status N"}},
    };
    // Each case is a whole text that must give exactly the listed errors and an empty switch list,
    // so no case yields part of the switches.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        const ConfigResult result = ParseConfig(c.text);
        // The errors are compared as a whole list. The last case shows parsing goes on after a bad
        // line and reports each bad line in order.
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_TRUE(result.switches.empty());
    }
}

// The first section sets every behaviour key, the second sets two, and the third sets none, so
// each key's effect and default can be seen.
TEST(AgentConfigFileTest, UpgradeAndSetRequestBehaviourKeys) {
    const ConfigResult result = ParseConfig("[switch]\nip = 198.51.100.11\n"
                                            "answer-once = yes\n"
                                            "dhcp-refresh = fail\n"
                                            "trigger = silent\n"
                                            "tftp-wrq = silent\n"
                                            "tftp-drop-every = 3\n"
                                            "tftp-drop-block = 0\n"
                                            "tftp-error = 7 2  Flash  write failed \n"
                                            "restart-time = never\n"
                                            "[switch]\nip = 198.51.100.12\n"
                                            "restart-time = 3600\n"
                                            "tftp-error = 0 0\n"
                                            "[switch]\nip = 198.51.100.13\n");
    ASSERT_EQ(result.errors, Errors{});
    ASSERT_EQ(result.switches.size(), 3u);
    const SwitchConfig& faulty = result.switches[0];
    EXPECT_TRUE(faulty.answerOnce);
    EXPECT_TRUE(faulty.dhcpRefreshFails);
    EXPECT_TRUE(faulty.triggerSilent);
    EXPECT_TRUE(faulty.tftpFaults.writeRequestSilent);
    EXPECT_EQ(faulty.tftpFaults.dropEvery, 3u);
    EXPECT_EQ(faulty.tftpFaults.dropBlock, 0);
    EXPECT_EQ(faulty.tftpFaults.errorBlock, 7);
    EXPECT_EQ(faulty.tftpFaults.errorCode, 2);
    // Runs of spaces inside the text are kept, while spaces at its ends and between the fields are
    // dropped.
    EXPECT_EQ(faulty.tftpFaults.errorText, "Flash  write failed");
    // "never" becomes -1.
    EXPECT_EQ(faulty.restartMs, -1);

    const SwitchConfig& slow = result.switches[1];
    // restart-time is given in seconds and kept in milliseconds: 3600 gives 3600000.
    EXPECT_EQ(slow.restartMs, 3600000);
    // "0 0" names block 0, the write request, with no text.
    EXPECT_EQ(slow.tftpFaults.errorBlock, 0);
    EXPECT_EQ(slow.tftpFaults.errorText, "");

    const SwitchConfig& plain = result.switches[2];
    EXPECT_FALSE(plain.answerOnce);
    EXPECT_FALSE(plain.dhcpRefreshFails);
    EXPECT_FALSE(plain.triggerSilent);
    EXPECT_FALSE(plain.tftpFaults.writeRequestSilent);
    // The defaults are: no dropping (count 0), no dropped or failing block (-1), and a restart
    // after 8000 ms.
    EXPECT_EQ(plain.tftpFaults.dropEvery, 0u);
    EXPECT_EQ(plain.tftpFaults.dropBlock, -1);
    EXPECT_EQ(plain.tftpFaults.errorBlock, -1);
    EXPECT_EQ(plain.restartMs, 8000);
}

TEST(AgentConfigFileTest, BadBehaviourValuesAreRefused) {
    const std::string kIp = "[switch]\nip = 198.51.100.11\n";
    const struct {
        std::string line;
        std::string error;
    } kCases[] = {
        {"answer-once = 1", "answer-once: answer-once must be yes or no"},
        {"dhcp-refresh = no", "dhcp-refresh: dhcp-refresh must be ok or fail"},
        {"trigger = off", "trigger: trigger must be answer or silent"},
        {"tftp-wrq = drop", "tftp-wrq: tftp-wrq must be answer or silent"},
        {"tftp-drop-every = -1",
         "tftp-drop-every: tftp-drop-every must be 0 (none) or a count up to 1000000"},
        {"tftp-drop-block = 65536",
         "tftp-drop-block: tftp-drop-block must be none or a block number, 0 for the write "
         "request"},
        {"tftp-error = 3",
         "tftp-error: tftp-error must be none or BLOCK CODE TEXT (block 0 is the write request)"},
        {"tftp-error = x 2 text",
         "tftp-error: tftp-error must be none or BLOCK CODE TEXT (block 0 is the write request)"},
        {"tftp-error = 3 70000 text",
         "tftp-error: tftp-error must be none or BLOCK CODE TEXT (block 0 is the write request)"},
        {"tftp-error = 3 2 " + std::string(401, 't'), "tftp-error: the error text is too long"},
        {"restart-time = 3601", "restart-time: restart-time must be never or 0 to 3600 seconds"},
        {"restart-time = soon", "restart-time: restart-time must be never or 0 to 3600 seconds"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        EXPECT_EQ(ParseConfig(kIp + c.line + "\n").errors, Errors{"line 3: " + c.error});
    }
}

// SetSwitchKey works on a default SwitchConfig with no section or line number. Its value is
// trimmed, so " 4 " gives 4, and its errors carry no "line N: " prefix.
TEST(AgentConfigFileTest, OneKeyAtATime) {
    SwitchConfig sw;
    std::string error;
    EXPECT_TRUE(SetSwitchKey("tftp-drop-every", " 4 ", sw, error));
    EXPECT_EQ(sw.tftpFaults.dropEvery, 4u);
    EXPECT_TRUE(SetSwitchKey("capabilities", "0x3ff 0 0 0x20000000", sw, error));
    EXPECT_EQ(sw.capabilities[3], 0x20000000u);
    EXPECT_FALSE(SetSwitchKey("colour", "blue", sw, error));
    EXPECT_EQ(error, "unknown key colour");
    EXPECT_FALSE(SetSwitchKey("trigger", "later", sw, error));
    EXPECT_EQ(error, "trigger: trigger must be answer or silent");
}

TEST(AgentConfigFileTest, AtMostThreeHundredSwitches) {
    std::string text;
    for (int i = 0; i < 301; ++i)
        text += "[switch]\nip = " + std::string(i < 250 ? "198.51.100." : "203.0.113.") +
                std::to_string(i % 250 + 1) + "\n";
    // The count error carries no line number.
    EXPECT_EQ(ParseConfig(text).errors, Errors{"more than 300 switches"});
}

} // namespace
} // namespace nelumo::agent
