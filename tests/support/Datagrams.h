#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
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
