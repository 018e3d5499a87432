#pragma once

#include "protocol/Attributes.h"
#include "protocol/DeviceEntry.h"
#include "protocol/PacketHeader.h"
#include "protocol/ProtocolState.h"

#include <cstddef>
#include <cstdint>

namespace nelumo {

// Room after the header in the largest datagram. Every output area handed to an encoder
// must hold at least this many bytes; the texts are bounded by their record fields, so real
// attribute lists stay within a few hundred bytes.
inline constexpr size_t kMaxAttributeArea = kMaxDatagramSize - kHeaderSize;

// Reads the attribute list of a reply into `record`. attributes is the byte after the
// header; length is the number of bytes from there to the end of the datagram (0 for a
// datagram of no more than its header). The caller has preset the record, including
// interfaceVersion, which decides the width of ATTR_DHCP. Fields of absent attributes keep
// their presets. Decoding stops at the first type it does not know.
//
// Malformed input is handled so that nothing is read past the datagram and nothing is
// written past a field:
// - a text longer than its field is cut to the field's capacity minus one, and the cursor
//   still moves past the whole item;
// - a `length` below 4 stops decoding;
// - an item, or a fixed-width value, that would end past the datagram stops decoding and
//   stores nothing of it;
// - fewer than two bytes left for a type stop decoding.
void DecodeAttributes(const uint8_t* attributes, size_t length, DeviceEntry& record);

// Whether a request to the switch of this record carries items of the type: the type's bit
// in capabilities[0]. An item the switch does not take is left out of the request.
bool RequestCarries(const DeviceEntry& request, uint16_t type);

// Writes the attribute list of a configuration or DHCP refresh request and returns its size.
// Only types whose bit is set in capabilities[0] are written. Writing ATTR_IP_ADDRESS also
// stores request.ipAddress as the state's pending set address, even when DHCP_TURNED_ON
// makes the item itself carry 0.0.0.0.
size_t EncodeSetAttributes(uint8_t* out, const DeviceEntry& request, DhcpChange change,
                           ProtocolState& state);

// Writes the attribute list of a password change: the current password, then the new one
// when it is not empty, each when the capability mask allows it. Returns its size.
size_t EncodePasswordChange(uint8_t* out, const DeviceEntry& request);

// Writes one ATTR_PASSWORD item from the n bytes of text and returns n + 4. n is limited to
// what fits in kMaxAttributeArea.
size_t EncodePasswordAttribute(uint8_t* out, const char* text, size_t n);

} // namespace nelumo
