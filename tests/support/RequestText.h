#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace nelumo::test {

// Pieces of a set request as hex text for Hex(), as a switch in the lab receives them.

// A text attribute with its length.
inline std::string TextItem(int type, const std::string& value) {
    char head[24];
    std::snprintf(head, sizeof head, "00 %02x 00 %02zx ", type, value.size() + 4);
    return head + ("'" + value + "' ");
}

// An address attribute; octets as hex text ("c6 33 64 0a").
inline std::string AddressItem(int type, const char* octets) {
    char head[24];
    std::snprintf(head, sizeof head, "00 %02x 00 08 ", type);
    return head + std::string(octets) + " ";
}

// The 40 header bytes of a set request: version 2.000.000 (2.001.003 for a DHCP refresh),
// the target's MAC (hex text), the command, the lab's tag and the sequence number.
inline std::string SetHeader(int command, const char* mac, int sequence = 0,
                             bool dhcpRefresh = false) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "00 02 00 %02x %s 00 %02x 00 %02x 00 00 4e 4c 4d 4f 00 00 00 00 00 00 %02x %02x "
                  "00 00 00 00 00 00 00 00 00 00 00 00 ",
                  dhcpRefresh ? 1 : 0, mac, dhcpRefresh ? 3 : 0, command, sequence >> 8,
                  sequence & 0xFF);
    return text;
}

// Bytes as lower-case hex digits without blanks, as the simulated switch logs them.
inline std::string LowerHex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char digits[3];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// The product attribute every simulated switch of the lab sends back in a set request.
inline const std::string kProductItem = TextItem(1, "NL-508 8-Port Managed Switch");

} // namespace nelumo::test
