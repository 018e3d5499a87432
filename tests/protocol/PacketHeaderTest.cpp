/*
 * Checks the 40-byte packet header that starts each request and reply. The expected bytes show
 * each field high byte first: protocol and minor version, a six-byte MAC, interface version,
 * command, status, the header tag, and the sequence at offset 26. The bytes in between and after
 * are reserved. BuildHeader, and RequestHeader with WriteHeader, produce requests, while
 * ReadHeader parses replies and accepts short input.
 */
#include "protocol/PacketHeader.h"

#include "protocol/Commands.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace nelumo {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Hex;

constexpr uint32_t kTag = 0x5A5AC3C3;

// The 0xEE fill exposes any byte WriteHeader leaves unwritten, since every header byte is expected
// to be set, the reserved ones to zero.
Bytes Written(const PacketHeader& header) {
    uint8_t out[kHeaderSize];
    std::memset(out, 0xEE, sizeof out);
    WriteHeader(header, out);
    return Bytes(out, out + sizeof out);
}

TEST(PacketHeaderTest, BuildHeaderWritesDiscoveryAndPollRequests) {
    const struct {
        uint16_t command;
        const char* bytes;
    } kCases[] = {
        {CMD_DISCOVER, "00 02 00 00 00 00 00 00 00 00 00 00 00 01 00 00 5A 5A C3 C3"
                       " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {CMD_POLL, "00 02 00 00 00 00 00 00 00 00 00 00 00 05 00 00 5A 5A C3 C3"
                   " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.command);
        // The one extra byte lets the test see that BuildHeader writes exactly kHeaderSize bytes
        // and returns that count.
        uint8_t out[kHeaderSize + 1];
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(BuildHeader(out, c.command, kTag), kHeaderSize);
        EXPECT_EQ(Bytes(out, out + kHeaderSize), Hex(c.bytes));
        EXPECT_EQ(out[kHeaderSize], 0xEE);
    }
}

TEST(PacketHeaderTest, SetRequestCarriesTargetAndSequence) {
    PacketHeader header = RequestHeader(CMD_SET_UNICAST, kTag);
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xFF};
    std::memcpy(header.mac, mac, sizeof mac);
    // 0xFFFE shows the sequence goes out high byte first, at offsets 26 and 27.
    header.sequence = 0xFFFE;
    EXPECT_EQ(Written(header), Hex("00 02 00 00 00 11 22 33 44 FF 00 00 00 07 00 00 5A 5A C3 C3"
                                   " 00 00 00 00 00 00 FF FE 00 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST(PacketHeaderTest, DhcpRefreshRequestCarriesTheWholeVersion) {
    PacketHeader header = RequestHeader(CMD_SET_BROADCAST, kTag);
    // RequestHeader leaves the minor and interface versions at zero, as the unicast set request
    // shows, so this request sets both to the program's own values.
    header.minorVersion = kMinorVersion;
    header.interfaceVersion = kInterfaceVersion;
    header.mac[5] = 0x01;
    header.sequence = 7;
    EXPECT_EQ(Written(header), Hex("00 02 00 01 00 00 00 00 00 01 00 03 00 03 00 00 5A 5A C3 C3"
                                   " 00 00 00 00 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST(PacketHeaderTest, ReadsEveryFieldAndIgnoresReservedBytes) {
    // 0x99 fills every reserved byte, so any reserved byte read into a field would show.
    const Bytes reply = Hex("00 02 00 01 00 11 22 33 44 FF 00 02 00 04 00 12 5A 5A C3 C3"
                            " 99 99 99 99 99 99 12 34 99 99 99 99 99 99 99 99 99 99 99 99");
    PacketHeader h;
    EXPECT_TRUE(ReadHeader(reply.data(), reply.size(), h));
    EXPECT_EQ(h.protocolVersion, 2);
    EXPECT_EQ(h.minorVersion, 1);
    EXPECT_EQ(Bytes(h.mac, h.mac + 6), Hex("00 11 22 33 44 FF"));
    EXPECT_EQ(h.interfaceVersion, 2);
    EXPECT_EQ(h.command, CMD_SET_BROADCAST_REPLY);
    EXPECT_EQ(h.status, 0x0012);
    EXPECT_EQ(h.headerTag, kTag);
    EXPECT_EQ(h.sequence, 0x1234);
}

TEST(PacketHeaderTest, ShortDatagramReadsAsZeroPadded) {
    // Exactly 14 bytes on the heap: the reader must not touch a 15th.
    const Bytes bytes = Hex("00 02 00 01 00 11 22 33 44 FF 00 02 00 04");
    const auto datagram = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(datagram.get(), bytes.data(), bytes.size());
    PacketHeader h;
    // These fields lie beyond the 14 bytes and start at 9, so the test sees ReadHeader zero them.
    // It returns false but still fills interface version and command, which the input does hold.
    h.status = 9;
    h.headerTag = 9;
    h.sequence = 9;
    EXPECT_FALSE(ReadHeader(datagram.get(), bytes.size(), h));
    EXPECT_EQ(h.interfaceVersion, 2);
    EXPECT_EQ(h.command, CMD_SET_BROADCAST_REPLY);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.headerTag, 0u);
    EXPECT_EQ(h.sequence, 0);

    // A null pointer with size zero reads nothing and leaves the whole header zeroed.
    EXPECT_FALSE(ReadHeader(nullptr, 0, h));
    EXPECT_EQ(h.protocolVersion, 0);
}

} // namespace
} // namespace nelumo
