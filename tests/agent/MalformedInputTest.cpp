#include "AgentTestSupport.h"
#include "ConfigFile.h"
#include "IgmpCapture.h"
#include "TftpServer.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

namespace nelumo::agent {
namespace {

using nelumo::test::Hex;
using test::Answer;

#define Z6 "00 00 00 00 00 00 "
#define Z12 "00 00 00 00 00 00 00 00 00 00 00 00 "

SwitchConfig MakeSwitch() {
    ConfigResult config = ParseConfig("[switch]\nip = 198.51.100.20\nmac = 02:4e:4c:00:00:14\n"
                                      "password = pw\n");
    EXPECT_EQ(config.errors, std::vector<std::string>{});
    return config.switches.at(0);
}

// What a configuration can change, to see that nothing did.
std::string Settings(const SwitchConfig& sw) {
    return sw.productName + "|" + sw.systemName + "|" + sw.location + "|" + sw.password + "|" +
           std::to_string(sw.ip) + "|" + std::to_string(sw.subnetMask) + "|" +
           std::to_string(sw.gateway) + "|" + std::to_string(sw.trapIp) + "|" +
           std::to_string(sw.dhcpState) + "|" + std::to_string(sw.groupInterval);
}

const std::vector<uint8_t> kSet =
    Hex("00 02 00 00 02 4e 4c 00 00 14 00 00 00 07 00 00 4e 4c 4d 4f " Z6 "00 01 " Z12
        "00 09 00 06 'pw' 00 02 00 05 'x' 00 04 00 08 c6 33 64 15 00 0a 00 06 00 01 "
        "00 16 00 08 00 00 00 78 00 08 00 07 'new'");

// Every cut of a configuration request: too short for a header and nothing is answered; cut
// between its items it is a shorter request; cut inside an item it is refused whole.
TEST(AgentMalformedInputTest, EveryCutOfASetRequest) {
    const std::string before = Settings(MakeSwitch());
    const std::set<size_t> kBetweenItems = {46, 51, 59, 65, 73, 80};
    for (size_t length = 0; length <= kSet.size(); ++length) {
        SCOPED_TRACE(length);
        SwitchConfig sw = MakeSwitch();
        const Datagram reply = Answer(
            sw, std::vector<uint8_t>(kSet.begin(), kSet.begin() + static_cast<long>(length)));
        if (length < 40) {
            EXPECT_TRUE(reply.empty());
            continue;
        }
        ASSERT_GE(reply.size(), 40u);
        const int status = length == 40 ? 2 : kBetweenItems.contains(length) ? 0 : 4;
        EXPECT_EQ(reply[15], status);
        if (status != 0) {
            EXPECT_EQ(Settings(sw), before);
        }
    }
}

// Any bytes after a good header, and any bytes to the TFTP port or the capture: answered or
// not, nothing is read out of bounds (the sanitizers watch) and the state stays bounded.
TEST(AgentMalformedInputTest, RandomBytesAreSurvived) {
    std::mt19937 random(20240613);
    auto bytes = [&](size_t max) {
        std::vector<uint8_t> out(random() % (max + 1));
        for (uint8_t& b : out)
            b = static_cast<uint8_t>(random());
        return out;
    };
    SwitchConfig sw = MakeSwitch();
    // The checks below that depend on an answer must meet some: how many there were.
    int replies = 0, reports = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> request(kSet.begin(), kSet.begin() + 40);
        request[13] = static_cast<uint8_t>(std::vector<int>{3, 7, 10}[random() % 3]);
        // Items that look like items: plausible types and lengths, random values.
        std::vector<uint8_t> items = bytes(64);
        for (size_t at = 0; at + 4 <= items.size(); at += 4 + random() % 8) {
            items[at] = 0;
            items[at + 1] = static_cast<uint8_t>(random() % 24);
            items[at + 2] = 0;
        }
        request.insert(request.end(), items.begin(), items.end());
        const Datagram reply = Answer(sw, request);
        if (!reply.empty()) {
            ++replies;
            EXPECT_LE(reply[15], 4);
        }

        std::vector<uint8_t> tftp = bytes(600);
        if (tftp.size() >= 2 && round % 2 == 0) {
            tftp[0] = 0;
            tftp[1] = static_cast<uint8_t>(random() % 6);
        }
        HandleTftp(sw, 0xC6336401, static_cast<uint16_t>(random() % 16), tftp.data(), tftp.size(),
                   static_cast<uint64_t>(round));
        EXPECT_LE(sw.tftp.transfers.size(), kMaxTftpTransfers);

        // Every other packet an unfragmented IGMP one to the group, of any header and total
        // length: what is kept is the message after the header, at most kMaxIgmpBytes of it.
        std::vector<uint8_t> packet = bytes(80);
        if (packet.size() >= 20) {
            packet[0] = static_cast<uint8_t>(0x40 | (random() % 16));
            if (round % 2 == 0) {
                packet[9] = 2; // IGMP
                const uint8_t group[] = {0xEF, 0xFF, 0x64, 0xC8};
                std::copy(group, group + 4, packet.begin() + 16);
                packet[2] = 0;
                packet[3] = static_cast<uint8_t>(random() % (packet.size() + 1));
                packet[6] = packet[7] = 0;
            }
        }
        IgmpReport report;
        if (ReadIgmpPacket(packet.data(), packet.size(), 0xEFFF64C8, report)) {
            ++reports;
            const size_t header = size_t(packet[0] & 0x0F) * 4;
            const size_t kept = std::min<size_t>(packet[3] - header, 64);
            EXPECT_EQ(report.bytes, std::vector<uint8_t>(packet.begin() + long(header),
                                                         packet.begin() + long(header + kept)));
        }
    }
    EXPECT_GT(replies, 0);
    EXPECT_GT(reports, 0);
}

} // namespace
} // namespace nelumo::agent
