/*
 * Checks IPv4 addresses, masks and gateways against classful and subnet rules, and converts
 * between hex text and bytes.
 */
#include "settings/AddressChecks.h"

#include <cstdio>

namespace nelumo {

bool IsHostAddress(uint32_t a) {
    if ((a & 0x80000000u) == 0) { // class A
        uint32_t net = a >> 24;
        uint32_t host = a & 0x00FFFFFFu;
        return net != 0 && net != 127 && host != 0 && host != 0x00FFFFFFu;
    }
    if ((a & 0xC0000000u) == 0x80000000u) { // class B
        // The network field leaves out the two class bits, so 128.0.x.x has net 0 and fails.
        uint32_t net = (a >> 16) & 0x3FFFu;
        uint32_t host = a & 0xFFFFu;
        return net != 0 && host != 0 && host != 0xFFFFu;
    }
    if ((a & 0xE0000000u) == 0xC0000000u) { // class C
        uint32_t net = (a >> 8) & 0x1FFFFFu;
        uint32_t host = a & 0xFFu;
        return net != 0 && host != 0 && host != 0xFFu;
    }
    return false; // class D and E
}

bool HostPartValid(uint32_t address, uint32_t mask) {
    // An all-ones mask makes ~mask 0, which would fail both host tests, so it passes here.
    if (mask == 0xFFFFFFFFu)
        return true;
    uint32_t host = address & ~mask;
    return host != 0 && host != ~mask;
}

bool GatewayInSubnet(uint32_t address, uint32_t gateway, uint32_t mask) {
    return gateway == 0 || (address & mask) == (gateway & mask);
}

bool SameSubnet(uint32_t a, uint32_t b, uint32_t mask) {
    return (a & mask) == (b & mask);
}

bool IsContiguousMask(uint32_t mask) {
    bool zeroSeen = false;
    // Scanning from the top bit, a one after any zero breaks the run: 0xFFFFFF00 passes,
    // 0xFF00FF00 fails.
    for (int bit = 31; bit >= 0; --bit) {
        bool one = (mask >> bit) & 1u;
        if (!one)
            zeroSeen = true;
        else if (zeroSeen)
            return false;
    }
    return true;
}

static int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseHexText(std::string_view text, uint8_t* out) {
    // Every character is checked before any byte is written, so a failure leaves out unchanged.
    for (char c : text)
        if (HexValue(c) < 0)
            return false;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out[i / 2] = static_cast<uint8_t>(HexValue(text[i]) << 4 | HexValue(text[i + 1]));
    return true;
}

void FormatMacText(const uint8_t mac[6], char out[13]) {
    std::snprintf(out, 13, "%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
}

} // namespace nelumo
