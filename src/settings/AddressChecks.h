#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nelumo {

// Addresses and masks are 32-bit values in host order: the first octet of the dotted
// form is the most significant byte.

// Whether the address can belong to a host: class A, B or C, neither the network nor the
// broadcast address of its class, not 0.x or 127.x.
bool IsHostAddress(uint32_t address);

// Whether the host part of the address under the mask is neither all zeros nor all ones (a
// mask of all ones leaves no host part and passes).
bool HostPartValid(uint32_t address, uint32_t mask);
// Whether there is no gateway, or the gateway is on the address's subnet.
bool GatewayInSubnet(uint32_t address, uint32_t gateway, uint32_t mask);
// Whether both addresses are on the same subnet.
bool SameSubnet(uint32_t a, uint32_t b, uint32_t mask);
// Whether the mask's one bits are all above its zero bits.
bool IsContiguousMask(uint32_t mask);

// Reads hexadecimal digits in pairs into bytes (a last unpaired digit is ignored). False,
// with out untouched, when a character is not a hex digit. out must hold text.size() / 2
// bytes.
bool ParseHexText(std::string_view text, uint8_t* out);

// Writes the six bytes as 12 lowercase hex digits and a terminating zero.
void FormatMacText(const uint8_t mac[6], char out[13]);

} // namespace nelumo
