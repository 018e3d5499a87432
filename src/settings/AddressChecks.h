#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nelumo {

// Addresses and masks are 32-bit values in host order: the first octet of the dotted
// form is the most significant byte.

// 1 when the address can belong to a host (class A, B or C, neither the network nor
// the broadcast address of its class, not 0.x or 127.x), else 0.
int IsHostAddress(uint32_t address);
// The same rule in the status form: 0 usable, -1 not.
int CheckHostAddress(uint32_t address);

// 0 when the host part of the address under the mask is neither all zeros nor all ones.
int HostPartValid(uint32_t address, uint32_t mask);
// 0 when there is no gateway or the gateway is on the address's subnet.
int GatewayInSubnet(uint32_t address, uint32_t gateway, uint32_t mask);
// 0 when both addresses are on the same subnet, else -1.
int SameSubnet(uint32_t a, uint32_t b, uint32_t mask);
// 1 when the mask's one bits are all above its zero bits, else 0.
int IsContiguousMask(uint32_t mask);

// Reads hexadecimal digits in pairs into bytes (a last unpaired digit is ignored).
// Returns -1 and leaves out untouched when a character is not a hex digit, else 0.
// out must hold text.size() / 2 bytes.
int ParseHexText(std::string_view text, uint8_t* out);

// Writes the six bytes as 12 lowercase hex digits and a terminating zero; returns 0.
int FormatMacText(const uint8_t mac[6], char out[13]);

} // namespace nelumo
