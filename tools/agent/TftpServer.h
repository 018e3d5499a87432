#pragma once

#include "SwitchConfig.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nelumo::agent {

inline constexpr uint16_t kTftpPort = 69;
inline constexpr size_t kTftpBlockSize = 512;
// A switch keeps this many transfers at once; one idle for kTftpIdleMs is forgotten.
inline constexpr size_t kMaxTftpTransfers = 8;
inline constexpr uint64_t kTftpIdleMs = 60000;

// TFTP opcodes (RFC 1350).
inline constexpr uint16_t kTftpReadRequest = 1;
inline constexpr uint16_t kTftpWriteRequest = 2;
inline constexpr uint16_t kTftpData = 3;
inline constexpr uint16_t kTftpAck = 4;
inline constexpr uint16_t kTftpError = 5;

// What a switch's TFTP server does with one datagram.
struct TftpOutcome {
    Datagram reply;             // to the client from port 69; empty: nothing
    bool imageComplete = false; // the switch restarts now (the reply still goes out)
};

// One datagram from clientAddress:clientPort (host order) to switch sw's port 69, at nowMs
// (monotonic milliseconds). A write request in mode "octet" starts a transfer (replacing an
// unfinished one of the same client) and is acknowledged with block 0; DATA block n that
// follows the block stored last is stored and acknowledged with n; the block stored last is
// acknowledged again and not stored twice; others are ignored. A block shorter than 512 bytes
// completes the image: its size and SHA-256 become the switch's image and the switch restarts.
// The switch's TFTP faults are applied; a restarting switch answers nothing.
TftpOutcome HandleTftp(SwitchConfig& sw, uint32_t clientAddress, uint16_t clientPort,
                       const uint8_t* data, size_t n, uint64_t nowMs);

Datagram TftpAckPacket(uint16_t block);
// An ERROR packet: opcode 5, the code, the text and a zero byte.
Datagram TftpErrorPacket(uint16_t code, std::string_view text);

} // namespace nelumo::agent
