/*
 * Frames the packets of a TFTP write transfer into fixed, zeroed buffers and reads the header and
 * error text of received datagrams. Every builder zeroes its whole buffer first, so each string's
 * terminating zero is already in place and only the returned length counts. RefusalText joins a
 * switch's error text with the reboot hint to make the operator's box text.
 */
#include "firmware/TftpPackets.h"

#include "protocol/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace nelumo {

size_t BuildWriteRequest(std::string_view path, uint8_t (&out)[kRequestBufferSize]) {
    constexpr size_t kModeLength = sizeof kTftpMode - 1;
    // This is 503 bytes: the buffer less the opcode, the name's zero, "octet" and its zero. A
    // 600-byte path is cut to 503, which gives a 512-byte packet.
    constexpr size_t kLongestPath = kRequestBufferSize - 2 - 1 - kModeLength - 1;
    const size_t pathLength = std::min(path.size(), kLongestPath);

    std::memset(out, 0, sizeof out);
    StoreBe16(out, kTftpOpWriteRequest);
    size_t at = 2;
    if (pathLength > 0)
        std::memcpy(out + at, path.data(), pathLength);
    at += pathLength + 1;
    std::memcpy(out + at, kTftpMode, kModeLength);
    at += kModeLength + 1;
    return at;
}

size_t BuildDataPacket(uint16_t block, const uint8_t* data, size_t length,
                       uint8_t (&out)[kDataBufferSize]) {
    const size_t n = std::min(length, kTftpBlockSize);
    std::memset(out, 0, sizeof out);
    StoreBe16(out, kTftpOpData);
    StoreBe16(out + 2, block);
    if (n > 0)
        std::memcpy(out + kTftpHeaderSize, data, n);
    return kTftpHeaderSize + n;
}

size_t BuildErrorPacket(uint16_t code, std::string_view text, uint8_t (&out)[kErrorBufferSize]) {
    const size_t n = std::min(text.size(), kErrorTextSize - 1);
    std::memset(out, 0, sizeof out);
    StoreBe16(out, kTftpOpError);
    StoreBe16(out + 2, code);
    if (n > 0)
        std::memcpy(out + kTftpHeaderSize, text.data(), n);
    // The one is the text's zero, left by memset: "Upgrade cancelled" gives 4 + 17 + 1 = 22 bytes.
    return kTftpHeaderSize + n + 1;
}

bool ReadTftpHeader(const uint8_t* bytes, size_t n, TftpHeader& header) {
    if (bytes == nullptr || n < kTftpHeaderSize)
        return false;
    header.opcode = LoadBe16(bytes);
    header.number = LoadBe16(bytes + 2);
    return true;
}

void ReadErrorText(const uint8_t* bytes, size_t n, char (&out)[kErrorTextSize]) {
    std::memset(out, 0, sizeof out);
    if (bytes == nullptr || n <= kTftpHeaderSize)
        return;
    const uint8_t* text = bytes + kTftpHeaderSize;
    // At most 99 bytes are taken, so the last byte of out stays zero; when they hold no zero, all
    // of them are taken.
    const size_t available = std::min(n - kTftpHeaderSize, sizeof out - 1);
    const void* zero = std::memchr(text, 0, available);
    const size_t length =
        zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - text) : available;
    std::memcpy(out, text, length);
}

void AppendRebootHint(char (&text)[kErrorTextSize]) {
    constexpr size_t kHintLength = sizeof kRebootHint - 1;
    // This is 63: that many characters of text fit before the 36-byte hint and its zero.
    constexpr size_t kRoom = sizeof text - 1 - kHintLength;
    const size_t textLength = static_cast<size_t>(std::find(text, text + sizeof text, '\0') - text);
    const size_t length = std::min(textLength, kRoom);
    std::memcpy(text + length, kRebootHint, kHintLength + 1);
}

std::string RefusalText(std::string_view text, uint32_t capabilityWord3) {
    char shown[kErrorTextSize] = {};
    text.copy(shown, sizeof shown - 1);
    if ((capabilityWord3 & kNoRebootHintBits) == 0) {
        AppendRebootHint(shown);
    }
    return shown;
}

} // namespace nelumo
