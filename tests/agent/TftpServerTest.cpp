/*
 * Drives HandleTftp, the simulated switch's TFTP upload handler, one datagram at a time and
 * compares each reply byte for byte with its hex text. Exchange plays a list of Steps against one
 * SwitchConfig, all from kClient, each from its own port at its own millisecond. State carries
 * from step to step in the switch's tftp member (transfers, stored image, counters) and its
 * restarting flag. The cases cover lock-step blocks and repeats, how an image ends, what is
 * refused, transfers kept apart by port and freed when idle, the configured faults and the last
 * block number.
 */
#include "TftpServer.h"
#include "ConfigFile.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <string>

namespace nelumo::agent {
namespace {

using nelumo::test::Hex;

// Every step comes from this one address, so only the source port tells one transfer from another.
constexpr uint32_t kClient = 0xC6336401; // the workstation
constexpr uint16_t kPort = 64517;        // the program's TFTP port

// Parses the config of one switch plus any extra lines, such as the tftp fault settings used by
// Faults. A parse error fails the test, and at(0) throws if no switch came out.
SwitchConfig MakeSwitch(const std::string& lines = "") {
    ConfigResult config = ParseConfig("[switch]\nip = 198.51.100.20\n" + lines + "\n");
    EXPECT_EQ(config.errors, std::vector<std::string>{});
    return config.switches.at(0);
}

// A write request for the program's firmware path, in octet mode.
const std::vector<uint8_t> kWrite = Hex("00 02 'C:\\fw\\nl508.hex' 00 'octet' 00");

// Builds a DATA packet: opcode 3, the block number high byte first, then size bytes of fill.
// Data(0x0102, 2, 0xA1) gives 01 02 after the opcode, then A1 A1.
std::vector<uint8_t> Data(uint16_t block, size_t size, uint8_t fill) {
    std::vector<uint8_t> packet = {0x00, 0x03, static_cast<uint8_t>(block >> 8),
                                   static_cast<uint8_t>(block)};
    packet.resize(4 + size, fill);
    return packet;
}

// ACK text for Hex: opcode 4, then the block's two bytes, high byte first. Ack(3) is "00 04 00 03"
// and Ack(0xFFFF) is "00 04 ff ff", 11 characters in a 16-byte buffer.
std::string Ack(uint16_t block) {
    char text[16];
    std::snprintf(text, sizeof text, "00 04 %02x %02x", block >> 8, block & 0xFF);
    return text;
}

// Both sides of a digest check go through Sha256::Hex, so the stored digest and the expected one
// are compared as the same kind of hex text.
std::string ShaOf(const std::vector<uint8_t>& bytes) {
    Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return Sha256::Hex(hash.Finish());
}

// One datagram of a scenario and what the switch sends back ("" for nothing).
struct Step {
    std::vector<uint8_t> packet;
    // The expected reply in Hex notation. Hex("") is empty, and Exchange compares it with an empty
    // outcome.reply.
    std::string reply;
    uint16_t port = kPort;
    // The clock value passed to HandleTftp; only the tests of idle transfers set it.
    uint64_t atMs = 0;
};

// All steps run against the same switch in order, so each one sees what the earlier ones left
// behind.
void Exchange(SwitchConfig& sw, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const Step& step = steps[i];
        const TftpOutcome outcome =
            HandleTftp(sw, kClient, step.port, step.packet.data(), step.packet.size(), step.atMs);
        EXPECT_EQ(outcome.reply, Hex(step.reply));
    }
}

TEST(AgentTftpServerTest, AWriteInLockStepWithARepeatedBlock) {
    SwitchConfig sw = MakeSwitch();
    Exchange(sw, {
                     {kWrite, Ack(0)},
                     {Data(1, 512, 0xA1), Ack(1)},
                     {Data(1, 512, 0xA1), Ack(1)}, // the ACK was lost: acknowledged again
                     {Data(3, 512, 0xA3), ""},     // not the next block
                     {Data(0, 10, 0xA0), ""},
                     {Data(2, 512, 0xA2), Ack(2)},
                     {Data(1, 512, 0xA1), ""}, // older than the block stored last
                 });
    // Two full blocks are stored, yet the image is not there until a block shorter than 512 bytes
    // arrives.
    EXPECT_FALSE(sw.tftp.image.present);
    EXPECT_FALSE(sw.restarting);
    // 104 bytes: the 4-byte header and 100 data bytes. Being short, this block ends the transfer.
    const TftpOutcome last = HandleTftp(sw, kClient, kPort, Data(3, 100, 0xA3).data(), 104, 5);
    EXPECT_EQ(last.reply, Hex(Ack(3)));
    EXPECT_TRUE(last.imageComplete);

    // 512 bytes of block 1, 512 of block 2 and 100 of block 3: 1124 bytes in all.
    std::vector<uint8_t> image(512, 0xA1);
    image.resize(1024, 0xA2);
    image.resize(1124, 0xA3);
    EXPECT_TRUE(sw.tftp.image.present);
    EXPECT_EQ(sw.tftp.image.fileName, "C:\\fw\\nl508.hex");
    EXPECT_EQ(sw.tftp.image.size, 1124u);
    EXPECT_EQ(Sha256::Hex(sw.tftp.image.sha256), ShaOf(image));
    EXPECT_EQ(sw.tftp.counters.blocks, 3u);
    // Only the repeat of the block stored last counts as a duplicate; the late block 1 that comes
    // after block 2 does not.
    EXPECT_EQ(sw.tftp.counters.duplicates, 1u);
    // Five ACKs: the write request's, block 1 twice, block 2 and block 3. The silent steps add
    // none.
    EXPECT_EQ(sw.tftp.counters.acks, 5u);
    // Restarting: silent to TFTP, the final block's repeat included.
    EXPECT_TRUE(sw.restarting);
    Exchange(sw, {{Data(3, 100, 0xA3), "", kPort, 6}, {kWrite, "", kPort, 7}});
}

// Only a block shorter than 512 bytes ends an image. An image of 0 bytes takes a single empty
// block, and one of 1024 bytes takes two full blocks and then an empty third.
TEST(AgentTftpServerTest, ImagesOfWholeBlocksEndWithAnEmptyOne) {
    const struct {
        size_t size;
        uint16_t blocks; // DATA packets, the final short or empty one included
    } kCases[] = {{0, 1}, {100, 1}, {511, 1}, {512, 2}, {1024, 3}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.size);
        SwitchConfig sw = MakeSwitch();
        std::vector<uint8_t> image(c.size);
        // Each byte depends on its position, so a block stored out of place would change the
        // digest.
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>(i * 7);
        Exchange(sw, {{kWrite, Ack(0)}});
        for (uint16_t block = 1; block <= c.blocks; ++block) {
            // Block b carries bytes from (b-1)*512, up to 512 of them, cut at the image's end. For
            // 1024 bytes, block 3 starts and stops at 1024 and is empty.
            const size_t from = (block - 1u) * 512u;
            std::vector<uint8_t> packet = Data(block, 0, 0);
            packet.insert(packet.end(), image.begin() + static_cast<long>(from),
                          image.begin() + static_cast<long>(std::min(from + 512, c.size)));
            const TftpOutcome outcome =
                HandleTftp(sw, kClient, kPort, packet.data(), packet.size(), 0);
            EXPECT_EQ(outcome.reply, Hex(Ack(block)));
            // Only the last DATA packet reports the image as complete.
            EXPECT_EQ(outcome.imageComplete, block == c.blocks);
        }
        EXPECT_EQ(sw.tftp.image.size, c.size);
        EXPECT_EQ(Sha256::Hex(sw.tftp.image.sha256), ShaOf(image));
    }
}

TEST(AgentTftpServerTest, WhatIsRefused) {
    // The mode is matched without regard to case, and options after it are ignored and answered
    // with a plain Ack(0). A DATA packet over 512 bytes is refused and ends the transfer, so the
    // next DATA finds no transfer. A single byte gets no reply. A new write request from the same
    // port restarts the count at block 1.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } kCases[] = {
        {"netascii",
         {{Hex("00 02 'f' 00 'netascii' 00"), "00 05 00 00 'Only octet mode is served' 00"}}},
        {"mode in capitals, options after it",
         {{Hex("00 02 'f' 00 'OCTET' 00 'blksize' 00 '1428' 00"), Ack(0)}}},
        {"file name without its zero",
         {{Hex("00 02 'f'"), "00 05 00 04 'Malformed write request' 00"}}},
        {"mode without its zero",
         {{Hex("00 02 'f' 00 'octet'"), "00 05 00 04 'Malformed write request' 00"}}},
        {"DATA without a write request",
         {{Data(1, 10, 0), "00 05 00 05 'Unknown transfer ID' 00"}}},
        {"DATA of another port",
         {{kWrite, Ack(0)}, {Data(1, 10, 0), "00 05 00 05 'Unknown transfer ID' 00", 1069}}},
        {"DATA of 513 bytes",
         {{kWrite, Ack(0)},
          {Data(1, 513, 0), "00 05 00 04 'Malformed DATA packet' 00"},
          {Data(1, 10, 0), "00 05 00 05 'Unknown transfer ID' 00"}}},
        {"short DATA",
         {{kWrite, Ack(0)}, {Hex("00 03 00"), "00 05 00 04 'Malformed DATA packet' 00"}}},
        {"read request",
         {{Hex("00 01 'f' 00 'octet' 00"), "00 05 00 04 'Only write requests are served' 00"}}},
        {"acknowledgement",
         {{Hex("00 04 00 01"), "00 05 00 04 'Only write requests are served' 00"}}},
        {"one byte", {{Hex("00"), ""}}},
        {"the client's ERROR ends its transfer",
         {{kWrite, Ack(0)},
          {Hex("00 05 00 00 'stop' 00"), ""},
          {Data(1, 10, 0), "00 05 00 05 'Unknown transfer ID' 00"}}},
        {"a new write request starts over",
         {{kWrite, Ack(0)},
          {Data(1, 512, 0), Ack(1)},
          {kWrite, Ack(0)},
          {Data(2, 5, 0), ""},
          {Data(1, 5, 0), Ack(1)}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh switch, so no transfer is left over from another case.
        SwitchConfig sw = MakeSwitch();
        Exchange(sw, c.steps);
    }
}

// A client that gives up says so from its transfer's port: counted once, with the transfer it
// ended; an ERROR from elsewhere, or a second one, ends nothing and is not counted.
TEST(AgentTftpServerTest, AClientsErrorThatEndsItsTransferIsCounted) {
    SwitchConfig sw = MakeSwitch();
    const std::vector<uint8_t> error = Hex("00 05 00 00 'Upgrade cancelled' 00");
    Exchange(
        sw,
        {{kWrite, Ack(0)}, {Data(1, 512, 0), Ack(1)}, {error, "", 1069}, {error, ""}, {error, ""}});
    EXPECT_EQ(sw.tftp.counters.errorsReceived, 1u);
}

TEST(AgentTftpServerTest, ClientsAreKeptApartAndLimited) {
    SwitchConfig sw = MakeSwitch();
    std::vector<Step> steps;
    // Each port gets its own transfer at 0 ms until kMaxTftpTransfers are open. Port 2000's
    // request is then refused, while ports 1000 and 1001 each keep their own block count and both
    // get Ack(1).
    for (uint16_t port = 1000; port < 1000 + kMaxTftpTransfers; ++port)
        steps.push_back({kWrite, Ack(0), port, 0});
    steps.push_back({kWrite, "00 05 00 00 'Too many transfers' 00", 2000, 1000});
    steps.push_back({Data(1, 512, 1), Ack(1), 1000, 1000});
    steps.push_back({Data(1, 512, 2), Ack(1), 1001, 1000});
    // An idle transfer makes room after a minute; the one of port 1000 was used at 1000 ms.
    steps.push_back({kWrite, Ack(0), 2000, kTftpIdleMs});
    // Port 1000's transfer, last used at 1000 ms, is still there, so its 3-byte block 2 is
    // accepted and ends the image. The image is 512 + 3 = 515 bytes, all from this transfer.
    steps.push_back({Data(2, 3, 1), Ack(2), 1000, kTftpIdleMs});
    Exchange(sw, steps);
    EXPECT_EQ(sw.tftp.image.size, 515u);
}

TEST(AgentTftpServerTest, Faults) {
    // Each case sets one fault line. tftp-drop-every = 2 withholds every second ACK, counted from
    // the write request's, so the first copy of each block goes unanswered and its repeat is
    // acknowledged. tftp-drop-block = 2 withholds block 2's ACK every time, yet block 3 is still
    // accepted. tftp-drop-block = 0 withholds the write request's ACK, but the transfer exists, so
    // block 1 is acknowledged. tftp-error sends an ERROR with the given code and text in place of
    // that ACK and ends the transfer.
    const struct {
        const char* name;
        const char* lines;
        std::vector<Step> steps;
    } kCases[] = {
        {"silent to the write request",
         "tftp-wrq = silent",
         {{kWrite, ""}, {Data(1, 10, 0), "00 05 00 05 'Unknown transfer ID' 00"}}},
        {"every second acknowledgement lost",
         "tftp-drop-every = 2",
         {{kWrite, Ack(0)},
          {Data(1, 512, 0), ""},
          {Data(1, 512, 0), Ack(1)},
          {Data(2, 512, 0), ""},
          {Data(2, 512, 0), Ack(2)}}},
        {"the acknowledgement of block 2 never sent",
         "tftp-drop-block = 2",
         {{kWrite, Ack(0)},
          {Data(1, 512, 0), Ack(1)},
          {Data(2, 512, 0), ""},
          {Data(2, 512, 0), ""},
          {Data(3, 512, 0), Ack(3)}}},
        {"the write request's acknowledgement never sent",
         "tftp-drop-block = 0",
         {{kWrite, ""}, {kWrite, ""}, {Data(1, 512, 0), Ack(1)}}},
        {"ERROR instead of the write request's acknowledgement",
         "tftp-error = 0 3 Flash is full",
         {{kWrite, "00 05 00 03 'Flash is full' 00"},
          {Data(1, 5, 0), "00 05 00 05 'Unknown transfer ID' 00"}}},
        {"ERROR instead of block 2's acknowledgement",
         "tftp-error = 2 0 Bad checksum",
         {{kWrite, Ack(0)},
          {Data(1, 512, 0), Ack(1)},
          {Data(2, 5, 0), "00 05 00 00 'Bad checksum' 00"},
          {Data(2, 5, 0), "00 05 00 05 'Unknown transfer ID' 00"}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SwitchConfig sw = MakeSwitch(c.lines);
        Exchange(sw, c.steps);
        // In none of the fault cases does an image get stored.
        EXPECT_FALSE(sw.tftp.image.present);
    }
}

TEST(AgentTftpServerTest, AFullBlock65535LeavesNoNumberForTheNext) {
    SwitchConfig sw = MakeSwitch();
    Exchange(sw, {{kWrite, Ack(0)}});
    // lastBlock is set by hand so that the next block is 65535 without sending 65534 blocks first.
    // A full block there would need a block 65536, which a 16-bit number cannot carry, so the
    // switch answers with ERROR 3 and drops the transfer.
    sw.tftp.transfers.at(0).lastBlock = 0xFFFE;
    Exchange(sw, {{Data(0xFFFF, 512, 0), "00 05 00 03 'Image too large' 00"}});
    EXPECT_TRUE(sw.tftp.transfers.empty());
}

} // namespace
} // namespace nelumo::agent
