#pragma once

#include "firmware/TftpConstants.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nelumo {

// The packets of a TFTP write transfer (16-bit fields big-endian).

// Write request: opcode 2, the file name (the whole local path), a zero, "octet", a zero.
// Writes into a zeroed buffer and returns the length. A path too long for the buffer is cut.
size_t BuildWriteRequest(std::string_view path, uint8_t (&out)[kRequestBufferSize]);

// DATA: opcode 3, the block number and up to 512 bytes of the file. Writes into a zeroed
// buffer and returns the length, 4 + the data's length.
size_t BuildDataPacket(uint16_t block, const uint8_t* data, size_t length,
                       uint8_t (&out)[kDataBufferSize]);

// ERROR: opcode 5, the error code, the text (cut to 99 bytes) and a zero. Returns the length.
size_t BuildErrorPacket(uint16_t code, std::string_view text, uint8_t (&out)[kErrorBufferSize]);

// The first four bytes of a received packet: opcode, and block number or error code.
struct TftpHeader {
    uint16_t opcode = 0;
    uint16_t number = 0;
};
// False when the datagram is shorter than a header.
bool ReadTftpHeader(const uint8_t* bytes, size_t n, TftpHeader& header);

// The message of an ERROR packet: from byte 4 up to its zero byte or the end of the
// datagram, cut to 99 characters; out is zero-terminated.
void ReadErrorText(const uint8_t* bytes, size_t n, char (&out)[kErrorTextSize]);

// Appends kRebootHint to the text, first cutting the text so that both fit the buffer.
void AppendRebootHint(char (&text)[kErrorTextSize]);

// What the box says when the switch sent an ERROR packet: its text, with kRebootHint when
// bits 29 to 31 of its fourth capability word are all clear (it reboots by itself).
std::string RefusalText(std::string_view text, uint32_t capabilityWord3);

} // namespace nelumo
