#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace nelumo::soak {

// The kinds of datagram the flood sends. The first group comes from addresses that are no
// switch, and is built so that the program must leave no trace of any of it in its lists,
// its trap table or its log: each datagram fails a header filter, or is dropped after its
// error box, or is a trap about an address nobody monitors. The second group comes from the
// addresses of monitored ("noisy") switches, with their own MAC and versions, and passes the
// header filters: malformed attribute lists, every status code, bare and cut-short replies.
// They may change what the switch's row shows until its next true report, but never make a
// row of another address (no IP address item is ever decoded from them).
enum class FloodKind {
    RandomBytes,   // 0 to 1600 random bytes, never with the right tag
    ShortHeader,   // a reply cut off before its tag
    Oversized,     // 1501 to 9000 bytes behind a header that fails a filter
    WrongTag,      // a whole reply with another tag
    OtherMinor,    // a whole reply with a minor version other than 1
    StaleSequence, // replies 4 and 11 with a sequence far from the program's counter
    ErrorStatus,   // status codes 1 to 15 but 6, also with the ignored upper bits set
    StrayTrap,     // a trap about an address that is not monitored, or too short
    SpoofedReport, // a noisy switch's report with a malformed attribute list
    SpoofedStatus, // a noisy switch's reply with any status code 1 to 15
    SpoofedBare,   // a noisy switch's bare reply: other protocol, command 12, or cut short
    Count
};
inline constexpr size_t kFloodKinds = static_cast<size_t>(FloodKind::Count);

const char* KindName(FloodKind kind);
// Whether the kind is sent from a noisy switch's address.
bool FromNoisySwitch(FloodKind kind);

// What the spoofed share needs to know of a noisy switch.
struct NoisySwitch {
    uint32_t address = 0; // host order
    uint8_t mac[6] = {};
    uint16_t interfaceVersion = 3;
};

// Builds the flood's datagrams. One instance per thread.
class FloodDatagrams {
public:
    static constexpr size_t kMaxSize = 9000;
    using Buffer = std::array<uint8_t, kMaxSize>;

    // strayAbout: addresses that are never monitored, for traps about them.
    FloodDatagrams(uint32_t headerTag, std::vector<uint32_t> strayAbout, uint64_t seed);

    // Writes one datagram of the kind and returns its length. sequenceCounter is the
    // program's counter as it stands: stale sequences keep at least 0x4000 away from it.
    size_t Build(FloodKind kind, uint16_t sequenceCounter, const NoisySwitch& noisy, Buffer& out);

    std::mt19937_64& Random() { return random_; }

private:
    uint32_t Below(uint32_t bound) { return uint32_t(random_() % bound); }
    bool OneIn(uint32_t n) { return Below(n) == 0; }
    uint8_t Byte() { return uint8_t(random_()); }

    // A reply header: protocol version 2 and minor version 1 unless told otherwise.
    void Header(uint8_t* out, uint16_t command, uint16_t status, uint16_t sequence,
                const uint8_t* mac, uint16_t interfaceVersion, uint16_t protocolVersion = 2,
                uint16_t minorVersion = 1, uint32_t tag = 0);
    // Attribute items as a switch would send them (the IP address item included), up to
    // `room` bytes; returns their size.
    size_t WellFormedAttributes(uint8_t* out, size_t room);
    // Items with wrong lengths, unknown types, long texts and stray bytes; returns their
    // size. Never one that decodes to an IP address.
    size_t MalformedAttributes(uint8_t* out, size_t room, uint16_t interfaceVersion);
    size_t RandomFill(uint8_t* out, size_t length);
    uint32_t OtherTag();
    uint16_t StaleSequence(uint16_t counter);
    uint16_t ErrorStatusField(bool allowDhcpRefresh);
    uint16_t AnyReplyCommand();

    size_t BuildRandomBytes(Buffer& out);
    size_t BuildShortHeader(Buffer& out);
    size_t BuildOversized(uint16_t counter, Buffer& out);
    size_t BuildWrongTag(Buffer& out);
    size_t BuildOtherMinor(Buffer& out);
    size_t BuildStaleSequence(uint16_t counter, Buffer& out);
    size_t BuildErrorStatus(Buffer& out);
    size_t BuildStrayTrap(Buffer& out);
    size_t BuildSpoofedReport(const NoisySwitch& noisy, Buffer& out);
    size_t BuildSpoofedStatus(const NoisySwitch& noisy, Buffer& out);
    size_t BuildSpoofedBare(const NoisySwitch& noisy, Buffer& out);

    const uint32_t tag_;
    const std::vector<uint32_t> strayAbout_;
    std::mt19937_64 random_;
};

} // namespace nelumo::soak
