/*
 * Serves TFTP writes for one simulated switch. HandleTftp ignores everything during a restart and
 * dispatches on the opcode. A write request opens a transfer keyed by client address and port.
 * DATA blocks are acknowledged in order, hashed and counted, and the first block shorter than full
 * stores the image in tftp.image and starts the restart. Every acknowledgement passes through
 * Acknowledge, which may replace it with an ERROR or drop it as tftpFaults says.
 */
#include "TftpServer.h"

#include "protocol/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace nelumo::agent {

namespace {

// RFC 1350 error codes.
constexpr uint16_t kNotDefined = 0;
constexpr uint16_t kDiskFull = 3;
constexpr uint16_t kIllegalOperation = 4;
constexpr uint16_t kUnknownTransfer = 5;

bool IsOctetMode(std::string_view mode) {
    // OR-ing 0x20 lowercases ASCII capitals, so "OCTET" and "Octet" both match.
    return mode.size() == 5 && std::equal(mode.begin(), mode.end(), "octet", [](char a, char b) {
               return (a | 0x20) == b; // letters compared without case
           });
}

// The zero-terminated text at data[at], or false when no zero byte ends it.
bool ReadText(const uint8_t* data, size_t n, size_t& at, std::string& out) {
    // With nothing left (at equal to n), memchr searches zero bytes and finds none, so the text is
    // refused.
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + at, 0, n - at));
    if (!end)
        return false;
    out.assign(reinterpret_cast<const char*>(data + at), static_cast<size_t>(end - data) - at);
    // The cursor lands past the zero byte, so the mode is read right after the name.
    at = static_cast<size_t>(end - data) + 1;
    return true;
}

std::vector<TftpTransfer>::iterator FindTransfer(TftpState& tftp, uint32_t address, uint16_t port) {
    return std::find_if(tftp.transfers.begin(), tftp.transfers.end(), [&](const TftpTransfer& t) {
        return t.clientAddress == address && t.clientPort == port;
    });
}

TftpOutcome Error(TftpState& tftp, uint16_t code, std::string_view text) {
    ++tftp.counters.errors;
    return {TftpErrorPacket(code, text), false};
}

// The answer due for block `block` (0: the write request), with the faults applied. Returns
// false in `proceed` when a configured ERROR takes the acknowledgement's place: the transfer
// then ends.
Datagram Acknowledge(SwitchConfig& sw, uint16_t block, bool& proceed) {
    const TftpFaults& faults = sw.tftpFaults;
    TftpCounters& counters = sw.tftp.counters;
    proceed = true;
    // errorBlock is checked before dropBlock, so an error wins when both name the same block;
    // block 0 targets the write request.
    if (faults.errorBlock == block) {
        proceed = false;
        ++counters.errors;
        return TftpErrorPacket(faults.errorCode, faults.errorText);
    }
    if (faults.dropBlock == block) {
        ++counters.acksDropped;
        return {};
    }
    ++sw.tftp.acksDecided;
    // acksDecided counts only ACKs reaching this check, including re-acknowledged duplicates and
    // the write request's ACK: dropEvery 3 drops the third, sixth and so on.
    if (faults.dropEvery != 0 && sw.tftp.acksDecided % faults.dropEvery == 0) {
        ++counters.acksDropped;
        return {};
    }
    ++counters.acks;
    return TftpAckPacket(block);
}

TftpOutcome OnWriteRequest(SwitchConfig& sw, uint32_t address, uint16_t port, const uint8_t* data,
                           size_t n, uint64_t nowMs) {
    TftpState& tftp = sw.tftp;
    size_t at = 2;
    std::string name;
    std::string mode;
    // Options after the mode (RFC 2347) are not taken up: the client goes on without them.
    if (!ReadText(data, n, at, name) || !ReadText(data, n, at, mode))
        return Error(tftp, kIllegalOperation, "Malformed write request");
    if (!IsOctetMode(mode))
        return Error(tftp, kNotDefined, "Only octet mode is served");
    ++tftp.counters.writeRequests;
    // Counted but left without a transfer, so later DATA from that client gets Unknown transfer
    // ID.
    if (sw.tftpFaults.writeRequestSilent)
        return {};
    // A client that asks again starts over.
    if (auto old = FindTransfer(tftp, address, port); old != tftp.transfers.end())
        tftp.transfers.erase(old);
    // Idle transfers are purged before the capacity check, so stale ones do not block a new
    // client.
    std::erase_if(tftp.transfers,
                  [&](const TftpTransfer& t) { return nowMs - t.lastActivityMs >= kTftpIdleMs; });
    if (tftp.transfers.size() >= kMaxTftpTransfers)
        return Error(tftp, kNotDefined, "Too many transfers");
    bool proceed = true;
    Datagram reply = Acknowledge(sw, 0, proceed);
    // When an ERROR replaced the first ACK, no transfer is recorded.
    if (proceed) {
        TftpTransfer transfer;
        transfer.clientAddress = address;
        transfer.clientPort = port;
        transfer.fileName = std::move(name);
        transfer.lastActivityMs = nowMs;
        tftp.transfers.push_back(std::move(transfer));
    }
    return {std::move(reply), false};
}

TftpOutcome OnData(SwitchConfig& sw, uint32_t address, uint16_t port, const uint8_t* data, size_t n,
                   uint64_t nowMs) {
    TftpState& tftp = sw.tftp;
    const auto transfer = FindTransfer(tftp, address, port);
    if (transfer == tftp.transfers.end())
        return Error(tftp, kUnknownTransfer, "Unknown transfer ID");
    // Needs the 4-byte header and at most one block of payload; a malformed packet ends the
    // transfer.
    if (n < 4 || n - 4 > kTftpBlockSize) {
        tftp.transfers.erase(transfer);
        return Error(tftp, kIllegalOperation, "Malformed DATA packet");
    }
    transfer->lastActivityMs = nowMs;
    const uint16_t block = LoadBe16(data + 2);
    const size_t size = n - 4;
    bool proceed = true;
    // The block just stored is acknowledged again but not stored, since the client may have missed
    // the ACK.
    if (block != 0 && block == transfer->lastBlock) {
        ++tftp.counters.duplicates;
        Datagram reply = Acknowledge(sw, block, proceed);
        if (!proceed)
            tftp.transfers.erase(transfer);
        return {std::move(reply), false};
    }
    // Only lastBlock + 1 is stored: after block 4, block 3 or 6 gets no reply.
    if (block != static_cast<uint16_t>(transfer->lastBlock + 1) || block == 0)
        return {}; // an old duplicate, or a block from the future: neither can be stored
    // Block numbers are 16 bits: a full block 65535 leaves no number for the next one.
    if (block == 0xFFFF && size == kTftpBlockSize) {
        tftp.transfers.erase(transfer);
        return Error(tftp, kDiskFull, "Image too large");
    }
    // The ACK is decided before storing, so a block whose ACK becomes an ERROR is never hashed.
    Datagram reply = Acknowledge(sw, block, proceed);
    if (!proceed) {
        tftp.transfers.erase(transfer);
        return {std::move(reply), false};
    }
    transfer->hash.Update(data + 4, size);
    transfer->size += size;
    transfer->lastBlock = block;
    ++tftp.counters.blocks;
    // A full block means more follows; a shorter one, even of 0 bytes, ends the image.
    if (size == kTftpBlockSize)
        return {std::move(reply), false};
    tftp.image.present = true;
    tftp.image.fileName = transfer->fileName;
    tftp.image.size = transfer->size;
    tftp.image.sha256 = transfer->hash.Finish();
    ++tftp.counters.images;
    // StartRestart clears all transfers, this one included.
    StartRestart(sw, nowMs);
    return {std::move(reply), true};
}

} // namespace

TftpOutcome HandleTftp(SwitchConfig& sw, uint32_t clientAddress, uint16_t clientPort,
                       const uint8_t* data, size_t n, uint64_t nowMs) {
    // A restarting switch answers nothing, not even errors; a packet under 2 bytes has no opcode.
    if (IsRestarting(sw, nowMs) || n < 2)
        return {};
    switch (LoadBe16(data)) {
    case kTftpWriteRequest:
        return OnWriteRequest(sw, clientAddress, clientPort, data, n, nowMs);
    case kTftpData:
        return OnData(sw, clientAddress, clientPort, data, n, nowMs);
    case kTftpError:
        // The client gives up; an ERROR is never answered.
        if (auto transfer = FindTransfer(sw.tftp, clientAddress, clientPort);
            transfer != sw.tftp.transfers.end()) {
            sw.tftp.transfers.erase(transfer);
            ++sw.tftp.counters.errorsReceived;
        }
        return {};
    default:
        return Error(sw.tftp, kIllegalOperation, "Only write requests are served");
    }
}

Datagram TftpAckPacket(uint16_t block) {
    Datagram out(4);
    StoreBe16(out.data(), kTftpAck);
    StoreBe16(out.data() + 2, block);
    return out;
}

Datagram TftpErrorPacket(uint16_t code, std::string_view text) {
    // Sized once for the header, the text and its zero byte, then filled in place.
    Datagram out(4 + text.size() + 1, 0);
    // The buffer was zero-filled, so the byte after the copied text already ends it.
    StoreBe16(out.data(), kTftpError);
    StoreBe16(out.data() + 2, code);
    std::copy(text.begin(), text.end(), out.begin() + 4);
    return out;
}

} // namespace nelumo::agent
