#pragma once

#include "protocol/Attributes.h"
#include "support/Switches.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo::test {

// Builds datagrams byte by byte, big-endian, the way a switch writes them.
struct Bytes {
    std::vector<uint8_t> data;

    Bytes& u8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
    Bytes& raw(std::initializer_list<uint8_t> bytes) {
        data.insert(data.end(), bytes);
        return *this;
    }
    Bytes& zeros(size_t n) {
        data.insert(data.end(), n, 0);
        return *this;
    }
    Bytes& text(uint16_t type, const std::string& value) {
        u16(type).u16(uint16_t(value.size() + 4));
        data.insert(data.end(), value.begin(), value.end());
        return *this;
    }
    Bytes& address(uint16_t type, std::initializer_list<uint8_t> octets) {
        return u16(type).u16(8).raw(octets);
    }
    Bytes& address(uint16_t type, std::string_view dotted) {
        return u16(type).u16(8).u32(Ip(dotted));
    }
    // ATTR_DHCP: one value byte from agents of interface version 1, two from later ones.
    Bytes& dhcp(uint16_t value, bool oneByte = false) {
        u16(ATTR_DHCP).u16(oneByte ? 5 : 6);
        return oneByte ? u8(uint8_t(value)) : u16(value);
    }
    Bytes& groupInterval(int32_t seconds) {
        return u16(ATTR_GROUP_INTERVAL).u16(8).u32(uint32_t(seconds));
    }
    Bytes& capabilities(uint32_t word0, uint32_t word3 = 0) {
        return u16(ATTR_CAPABILITIES).u16(20).u32(word0).u32(0).u32(0).u32(word3);
    }
};

// A reply header: protocol version, minor version, MAC, interface version, command,
// status, tag and sequence at their offsets.
inline Bytes ReplyHeader(uint16_t command, uint32_t tag, std::initializer_list<uint8_t> mac,
                         uint16_t status = 0, uint16_t sequence = 0, uint16_t protocolVersion = 2,
                         uint16_t minorVersion = 1, uint16_t interfaceVersion = 3) {
    Bytes b;
    b.u16(protocolVersion).u16(minorVersion).raw(mac).u16(interfaceVersion).u16(command);
    b.u16(status).u32(tag).zeros(6).u16(sequence).zeros(12);
    return b;
}

} // namespace nelumo::test
