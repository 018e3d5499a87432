/*
 * Checks the packet helpers apart from the engine: building write requests, DATA and ERROR packets
 * into fixed buffers, reading the four-byte header and an ERROR's text, and appending the reboot
 * hint. Each case compares the helper's bytes with vectors built by Bytes or the fixture's packet
 * makers, so opcodes, high-byte-first numbers, zero terminators and length caps are pinned down on
 * their own.
 */
#include "firmware/TftpPackets.h"

#include "TftpFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace nelumo {
namespace {

using test::Bytes;

// Builds into a stack buffer and keeps only the n bytes BuildWriteRequest reports, so tests
// compare the packet and not the rest of the buffer.
std::vector<uint8_t> WriteRequest(const std::string& path) {
    uint8_t out[kRequestBufferSize];
    const size_t n = BuildWriteRequest(path, out);
    return {out, out + n};
}

TEST(TftpPackets, WriteRequestCarriesTheWholePathAndOctet) {
    EXPECT_EQ(WriteRequest(test::kFirmwarePath), test::WriteRequestPacket());
    // An empty path still carries nine framing bytes: opcode 2, the path's zero, "octet" and its
    // zero.
    EXPECT_EQ(WriteRequest(""), (std::vector<uint8_t>{0, 2, 0, 'o', 'c', 't', 'e', 't', 0}));
}

TEST(TftpPackets, WriteRequestLengths) {
    struct Case {
        size_t pathLength;
        size_t packetLength;
    } cases[] = {
        {127, 136}, // the longest firmware path
        {503, 512}, // fills the buffer
        {900, 512}, // cut to fit, the mode still whole
    };
    // A packet is the path plus nine framing bytes, up to 512: a 127-character path gives 136, 503
    // gives exactly 512, and 900 is cut to 503 path characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathLength);
        const std::vector<uint8_t> packet = WriteRequest(std::string(c.pathLength, 'a'));
        ASSERT_EQ(packet.size(), c.packetLength);
        // The last seven bytes are the path's zero, "octet" and its zero in every case, so a cut
        // only ever shortens the path.
        EXPECT_EQ(std::string(packet.end() - 7, packet.end()), std::string("\0octet\0", 7));
        EXPECT_EQ(std::string(packet.begin() + 2, packet.end() - 7),
                  std::string(c.packetLength - 9, 'a'));
    }
}

TEST(TftpPackets, DataPacketFraming) {
    const std::vector<uint8_t> file = test::FirmwareBytes(600);
    struct Case {
        uint16_t block;
        size_t length;
        std::vector<uint8_t> expected;
    } cases[] = {
        {1, 512, test::DataPacket(1, file)},
        {0xABCD, 3, Bytes().u16(3).u16(0xABCD).raw({file[0], file[1], file[2]}).data},
        {7, 0, {0, 3, 0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        uint8_t out[kDataBufferSize];
        // The 0xABCD case shows the block number is written high byte first, and the length-0 case
        // gives a bare four-byte header.
        const size_t n = BuildDataPacket(c.block, file.data(), c.length, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.expected);
    }
    // Never more than one block of data.
    uint8_t out[kDataBufferSize];
    // A 600-byte length still yields 516 bytes, the four-byte header plus one 512-byte block.
    EXPECT_EQ(BuildDataPacket(1, file.data(), file.size(), out), 516u);
}

TEST(TftpPackets, ErrorPacketFraming) {
    struct Case {
        std::string text;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"", {0, 5, 0x12, 0x34, 0}},
        {"No", {0, 5, 0x12, 0x34, 'N', 'o', 0}},
        // Cut to the 99 bytes a received ERROR's text is read with.
        {std::string(300, 'x'), {}},
    };
    // The 300-character case's expected bytes are built here: header, 99 'x', then the zero, 104
    // bytes in all.
    cases[2].expected = {0, 5, 0x12, 0x34};
    cases[2].expected.resize(4 + 99, 'x');
    cases[2].expected.push_back(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        uint8_t out[kErrorBufferSize];
        const size_t n = BuildErrorPacket(0x1234, c.text, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.expected);
    }
}

TEST(TftpPackets, HeadersShorterThanFourBytesAreNotRead) {
    const uint8_t bytes[] = {0, 4, 0x12, 0x34};
    TftpHeader header;
    // Lengths 0 to 3 are each refused even though the bytes are there.
    for (size_t n = 0; n < 4; ++n)
        EXPECT_FALSE(ReadTftpHeader(bytes, n, header)) << n;
    ASSERT_TRUE(ReadTftpHeader(bytes, 4, header));
    EXPECT_EQ(header.opcode, 4);
    EXPECT_EQ(header.number, 0x1234);
}

TEST(TftpPackets, ErrorTextsEndAtTheirZeroOrTheDatagramAndFitTheBuffer) {
    const std::string longText(300, 'x');
    struct Case {
        const char* name;
        std::vector<uint8_t> datagram;
        std::string text;
    } cases[] = {
        {"terminated", Bytes().u16(5).u16(3).raw({'D', 'i', 's', 'k', 0, 'z'}).data, "Disk"},
        {"no zero byte", Bytes().u16(5).u16(0).raw({'F', 'u', 'l', 'l'}).data, "Full"},
        {"no text", Bytes().u16(5).u16(0).data, ""},
        {"empty text", Bytes().u16(5).u16(0).u8(0).data, ""},
        {"longer than the buffer",
         [&] {
             Bytes b;
             b.u16(5).u16(0);
             b.data.insert(b.data.end(), longText.begin(), longText.end());
             return b.data;
         }(),
         std::string(99, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char text[kErrorTextSize];
        // Filling with 'q' first shows ReadErrorText writes its own terminator and does not lean
        // on a zeroed buffer.
        std::memset(text, 'q', sizeof text);
        ReadErrorText(c.datagram.data(), c.datagram.size(), text);
        EXPECT_EQ(std::string(text), c.text);
    }
}

TEST(TftpPackets, TheRebootHintAlwaysFits) {
    const std::string hint = "\nThe device will reboot. Please wait";
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", hint},
        {"Flash error", "Flash error" + hint},
        {std::string(63, 'e'), std::string(63, 'e') + hint}, // exactly fills 99 characters
        {std::string(64, 'e'), std::string(63, 'e') + hint},
        {std::string(99, 'e'), std::string(63, 'e') + hint},
    };
    // The hint is 36 characters, so a text is cut to 63 to keep the result within 99: 64 or 99
    // 'e's both come out as 63 plus the hint.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        // Zero-filled so the copied text ends in a zero before AppendRebootHint reads it.
        char text[kErrorTextSize] = {};
        std::memcpy(text, c.text.data(), c.text.size());
        AppendRebootHint(text);
        EXPECT_EQ(std::string(text), c.expected);
    }
}

} // namespace
} // namespace nelumo
