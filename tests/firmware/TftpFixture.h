#pragma once

#include "TftpFakes.h"
#include "firmware/TftpConstants.h"
#include "firmware/TftpEngine.h"
#include "firmware/TftpTransfer.h"
#include "firmware/UpgradeContext.h"
#include "support/Datagrams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nelumo::test {

// The switch being upgraded, 198.51.100.7, and another host on its LAN.
inline constexpr uint32_t kSwitch = 0xC6336407;
inline constexpr uint32_t kOtherHost = 0xC6336408;
inline constexpr char kFirmwarePath[] = "/home/operator/firmware/switch-2.10.hex";

// A file whose bytes differ from block to block, so that a wrong offset shows.
inline std::vector<uint8_t> FirmwareBytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t((i * 7 + i / 512 * 13 + 3) & 0xFF);
    return bytes;
}

// The DATA packet a switch should receive for a block of that file.
inline std::vector<uint8_t> DataPacket(uint16_t block, const std::vector<uint8_t>& file) {
    Bytes packet;
    packet.u16(3).u16(block);
    const size_t from = std::min(file.size(), size_t(block - 1) * 512);
    const size_t to = std::min(file.size(), from + 512);
    packet.data.insert(packet.data.end(), file.begin() + long(from), file.begin() + long(to));
    return packet.data;
}

// The write request for kFirmwarePath, spelled out.
inline std::vector<uint8_t> WriteRequestPacket() {
    Bytes packet;
    packet.u16(2);
    for (const char c : std::string(kFirmwarePath))
        packet.u8(uint8_t(c));
    packet.u8(0).raw({'o', 'c', 't', 'e', 't'}).u8(0);
    return packet.data;
}

// The engine with a fake clock, socket, file reader and window; the clock starts at 0.
// Table cases make one each; TftpFixture holds one for a whole test.
class TftpRig {
public:
    TftpRig() {
        context.SetTargetAddress(kSwitch);
        context.SetFirmwarePath(kFirmwarePath);
        timers.onTick = [this](int id) { engine.OnTimer(id); };
    }

    void SetFile(const std::vector<uint8_t>& bytes) { reader.files[kFirmwarePath] = bytes; }

    // A datagram from a host, as the window reads it from the transfer socket.
    void Receive(const std::vector<uint8_t>& bytes, uint32_t from = kSwitch) {
        engine.OnTransferReadable(bytes.data(), bytes.size(), from);
    }
    void Ack(uint16_t block, uint32_t from = kSwitch) {
        Receive(Bytes().u16(4).u16(block).data, from);
    }
    void Error(uint16_t code, const std::string& text) {
        Bytes packet;
        packet.u16(5).u16(code);
        for (const char c : text)
            packet.u8(uint8_t(c));
        packet.u8(0);
        Receive(packet.data);
    }

    void At(double seconds) { timers.AdvanceTo(int64_t(seconds * 1000 + 0.5)); }

    // Starts the transfer at the current time and lets the switch accept the write request
    // at once: block 1 leaves at the same moment.
    void StartAndAcceptRequest() {
        ASSERT_EQ(engine.StartTransfer(), 0);
        Ack(0);
    }

    // Times in milliseconds of the DATA packets of one block.
    std::vector<int64_t> TimesOfBlock(uint16_t block) const {
        std::vector<int64_t> times;
        for (const FakeTransferSocket::Sent& sent : socket.sent)
            if (sent.bytes.size() >= 4 && sent.bytes[0] == 0 && sent.bytes[1] == 3 &&
                sent.bytes[2] == uint8_t(block >> 8) && sent.bytes[3] == uint8_t(block))
                times.push_back(sent.timeMs);
        return times;
    }
    std::vector<std::vector<uint8_t>> SentBytes() const {
        std::vector<std::vector<uint8_t>> out;
        for (const FakeTransferSocket::Sent& sent : socket.sent)
            out.push_back(sent.bytes);
        return out;
    }

    // Nothing the engine started is still running.
    void ExpectAllStopped() const {
        EXPECT_FALSE(socket.open);
        EXPECT_FALSE(transfer.socketOpen);
        EXPECT_FALSE(timers.AnythingRunning());
        EXPECT_FALSE(reader.holding); // nothing of the file is kept after the transfer
    }

    UpgradeContext context;
    TftpTransfer transfer;
    FakeTransferTimers timers;
    FakeTransferSocket socket{timers.now};
    FakeFirmwareReader reader;
    FakeTransferEvents window{timers.now};
    TftpEngine engine{context, transfer, socket, timers, reader, window};
};

class TftpFixture : public ::testing::Test, public TftpRig {};

} // namespace nelumo::test
