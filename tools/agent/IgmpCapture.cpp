/*
 * Picks IGMP messages sent to one group out of raw IPv4 packets, counts every one and keeps the
 * first 256, and formats them into one answer line of arrival time, sender and hex bytes.
 */
#include "IgmpCapture.h"

#include "protocol/ByteOrder.h"

#include <algorithm>
#include <arpa/inet.h>

namespace nelumo::agent {

namespace {

constexpr uint8_t kIgmpProtocol = 2;
constexpr size_t kMinIpHeader = 20;

std::string Dotted(uint32_t hostOrder) {
    char text[INET_ADDRSTRLEN] = {};
    // inet_ntop takes the address in network order.
    const uint32_t wire = htonl(hostOrder);
    inet_ntop(AF_INET, &wire, text, sizeof text);
    return text;
}

} // namespace

bool ReadIgmpPacket(const uint8_t* packet, size_t n, uint32_t group, IgmpReport& out) {
    if (n < kMinIpHeader || (packet[0] >> 4) != 4)
        return false;
    // The low nibble counts 32-bit words: a first byte of 0x46 gives 24 header bytes.
    const size_t headerSize = size_t{packet[0] & 0x0Fu} * 4;
    const size_t total = LoadBe16(packet + 2);
    const uint16_t fragment = LoadBe16(packet + 6);
    const bool fragmented = (fragment & 0x3FFF) != 0; // more fragments, or an offset
    // The IP total length must cover the header and fit within n; bytes after it are ignored.
    if (headerSize < kMinIpHeader || total < headerSize || total > n || fragmented ||
        packet[9] != kIgmpProtocol || LoadBe32(packet + 16) != group)
        return false;
    out.source = LoadBe32(packet + 12);
    // For example, a total of 32 with a 24-byte header keeps 8 bytes; longer messages are cut to
    // 64.
    const size_t size = std::min(total - headerSize, kMaxIgmpBytes);
    out.bytes.assign(packet + headerSize, packet + headerSize + size);
    return true;
}

void RecordIgmp(IgmpCapture& capture, IgmpReport report) {
    // count keeps rising after the list is full, so it can exceed the reports kept.
    ++capture.count;
    if (capture.reports.size() < kMaxIgmpReports)
        capture.reports.push_back(std::move(report));
}

std::string FormatIgmpReports(const IgmpCapture& capture) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "ok " + std::to_string(capture.count);
    for (const IgmpReport& report : capture.reports) {
        text += ' ' + std::to_string(report.atMs) + ' ' + Dotted(report.source) + ' ';
        for (uint8_t byte : report.bytes) {
            // High nibble first: byte 0x16 becomes "16".
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0xF];
        }
    }
    return text;
}

} // namespace nelumo::agent
