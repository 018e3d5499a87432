/*
 * Builds hostile or broken datagrams of the switches' protocol for a flood. Build chooses a
 * builder by FloodKind. Each builder writes a header through Header and then attributes, random
 * bytes or a trap payload into the caller's buffer, and returns the length to send. Random values
 * come from random_, seeded in the constructor, through Byte, Below and OneIn. The spoofed kinds
 * carry a noisy switch's MAC and interface version. They rebuild until NamesAnAddress, decoding
 * the attributes as the program does, finds no address item in them.
 */
#include "FloodDatagrams.h"

#include "protocol/AttributeCodec.h"
#include "protocol/ByteOrder.h"
#include "protocol/Commands.h"
#include "protocol/DeviceEntry.h"
#include "protocol/PacketHeader.h"

#include <algorithm>
#include <cstring>

namespace nelumo::soak {

namespace {

// Attribute types a switch's reply may carry, and a few that no switch sends.
constexpr uint16_t kReportTypes[] = {ATTR_PRODUCT_NAME,
                                     ATTR_SYSTEM_NAME,
                                     ATTR_LOCATION,
                                     ATTR_SUBNET_MASK,
                                     ATTR_GATEWAY,
                                     ATTR_TRAP_IP,
                                     ATTR_NEW_PASSWORD,
                                     ATTR_PASSWORD,
                                     ATTR_DHCP,
                                     ATTR_OPAQUE_21,
                                     ATTR_GROUP_INTERVAL,
                                     ATTR_CAPABILITIES,
                                     0,
                                     11,
                                     30,
                                     0xFFFF};

// How many value bytes the decoder takes for a fixed-width type; 0 for texts and others.
size_t FixedWidth(uint16_t type, uint16_t interfaceVersion) {
    // MalformedAttributes uses these widths to give a fixed-width item its exact size or to cut it
    // short. For example, ATTR_DHCP takes 1 byte only under kInterfaceVersionOneByteDhcp and 2
    // otherwise.
    switch (type) {
    case ATTR_IP_ADDRESS:
    case ATTR_SUBNET_MASK:
    case ATTR_GATEWAY:
    case ATTR_TRAP_IP:
    case ATTR_GROUP_INTERVAL:
        return 4;
    case ATTR_DHCP:
        return interfaceVersion == kInterfaceVersionOneByteDhcp ? 1 : 2;
    case ATTR_OPAQUE_21:
        return 2;
    case ATTR_CAPABILITIES:
        return 16;
    default:
        return 0;
    }
}

// Whether the program, reading the datagram as it does (cut to its 1500-byte buffer),
// would take an IP address item from its attributes.
bool NamesAnAddress(const uint8_t* datagram, size_t length, uint16_t interfaceVersion) {
    // The datagram is cut to kMaxDatagramSize first, as the receive buffer would cut it, so bytes
    // past that point cannot name an address. A datagram no longer than the header has no
    // attributes to decode.
    length = std::min(length, kMaxDatagramSize);
    if (length <= kHeaderSize)
        return false;
    // The entry starts zeroed, so a nonzero ipAddress or a non-empty ipText can only come from an
    // item that was decoded.
    DeviceEntry record{};
    record.interfaceVersion = interfaceVersion;
    DecodeAttributes(datagram + kHeaderSize, length - kHeaderSize, record);
    return record.ipAddress != 0 || record.ipText[0] != '\0';
}

} // namespace

// Count only marks the number of kinds. It and any value outside the enum fall through to "?".
const char* KindName(FloodKind kind) {
    switch (kind) {
    case FloodKind::RandomBytes:
        return "random_bytes";
    case FloodKind::ShortHeader:
        return "short_header";
    case FloodKind::Oversized:
        return "oversized";
    case FloodKind::WrongTag:
        return "wrong_tag";
    case FloodKind::OtherMinor:
        return "other_minor";
    case FloodKind::StaleSequence:
        return "stale_sequence";
    case FloodKind::ErrorStatus:
        return "error_status";
    case FloodKind::StrayTrap:
        return "stray_trap";
    case FloodKind::SpoofedReport:
        return "spoofed_report";
    case FloodKind::SpoofedStatus:
        return "spoofed_status";
    case FloodKind::SpoofedBare:
        return "spoofed_bare";
    case FloodKind::Count:
        break;
    }
    return "?";
}

// Only these three kinds read the NoisySwitch passed to Build; the other builders ignore it.
bool FromNoisySwitch(FloodKind kind) {
    return kind == FloodKind::SpoofedReport || kind == FloodKind::SpoofedStatus ||
           kind == FloodKind::SpoofedBare;
}

// strayAbout_ holds the addresses a stray trap may name. An empty list makes that choice name 0.
FloodDatagrams::FloodDatagrams(uint32_t headerTag, std::vector<uint32_t> strayAbout, uint64_t seed)
    : tag_(headerTag), strayAbout_(std::move(strayAbout)), random_(seed) {}

size_t FloodDatagrams::Build(FloodKind kind, uint16_t sequenceCounter, const NoisySwitch& noisy,
                             Buffer& out) {
    // Only the oversized and stale-sequence kinds use sequenceCounter. Count builds nothing and
    // returns length 0.
    switch (kind) {
    case FloodKind::RandomBytes:
        return BuildRandomBytes(out);
    case FloodKind::ShortHeader:
        return BuildShortHeader(out);
    case FloodKind::Oversized:
        return BuildOversized(sequenceCounter, out);
    case FloodKind::WrongTag:
        return BuildWrongTag(out);
    case FloodKind::OtherMinor:
        return BuildOtherMinor(out);
    case FloodKind::StaleSequence:
        return BuildStaleSequence(sequenceCounter, out);
    case FloodKind::ErrorStatus:
        return BuildErrorStatus(out);
    case FloodKind::StrayTrap:
        return BuildStrayTrap(out);
    case FloodKind::SpoofedReport:
        return BuildSpoofedReport(noisy, out);
    case FloodKind::SpoofedStatus:
        return BuildSpoofedStatus(noisy, out);
    case FloodKind::SpoofedBare:
        return BuildSpoofedBare(noisy, out);
    case FloodKind::Count:
        break;
    }
    return 0;
}

void FloodDatagrams::Header(uint8_t* out, uint16_t command, uint16_t status, uint16_t sequence,
                            const uint8_t* mac, uint16_t interfaceVersion, uint16_t protocolVersion,
                            uint16_t minorVersion, uint32_t tag) {
    PacketHeader header;
    header.protocolVersion = protocolVersion;
    header.minorVersion = minorVersion;
    // A null mac gets random bytes. Bit 0 of the first byte is then cleared, so the MAC is
    // unicast.
    if (mac != nullptr) {
        std::memcpy(header.mac, mac, sizeof header.mac);
    } else {
        for (uint8_t& byte : header.mac)
            byte = Byte();
        header.mac[0] &= 0xFE; // a unicast MAC, as a switch has
    }
    header.interfaceVersion = interfaceVersion;
    header.command = command;
    header.status = status;
    // A tag of 0 stands for tag_, which is why OtherTag never hands back 0.
    header.headerTag = tag != 0 ? tag : tag_;
    header.sequence = sequence;
    WriteHeader(header, out);
}

size_t FloodDatagrams::RandomFill(uint8_t* out, size_t length) {
    for (size_t i = 0; i < length; ++i)
        out[i] = Byte();
    // The length is returned so that callers can add it straight to the size they are writing.
    return length;
}

size_t FloodDatagrams::WellFormedAttributes(uint8_t* out, size_t room) {
    // Each item is a 16-bit type, then a 16-bit length that counts its own 4-byte head, then the
    // value. An item that would pass room is skipped whole, never cut. For example, a 7-letter
    // product name takes 11 bytes with length 11.
    size_t size = 0;
    auto item = [&](uint16_t type, const uint8_t* value, size_t n) {
        if (size + 4 + n > room)
            return;
        StoreBe16(out + size, type);
        StoreBe16(out + size + 2, uint16_t(4 + n));
        std::memcpy(out + size + 4, value, n);
        size += 4 + n;
    };
    auto text = [&](uint16_t type) {
        uint8_t value[40];
        // A text is 0 to 39 lowercase letters.
        const size_t n = Below(sizeof value);
        for (size_t i = 0; i < n; ++i)
            value[i] = uint8_t('a' + Below(26));
        item(type, value, n);
    };
    auto number = [&](uint16_t type, uint32_t v) {
        uint8_t value[4];
        StoreBe32(value, v);
        item(type, value, 4);
    };
    text(ATTR_PRODUCT_NAME);
    text(ATTR_SYSTEM_NAME);
    text(ATTR_LOCATION);
    number(ATTR_IP_ADDRESS, uint32_t(random_()));
    number(ATTR_SUBNET_MASK, 0xFFFFFF00u);
    number(ATTR_GATEWAY, uint32_t(random_()));
    number(ATTR_TRAP_IP, uint32_t(random_()));
    // The DHCP value takes two bytes: 0, then 0 or 1.
    const uint8_t dhcp[2] = {0, uint8_t(Below(2))};
    item(ATTR_DHCP, dhcp, sizeof dhcp);
    number(ATTR_GROUP_INTERVAL, 120);
    uint8_t capabilities[16] = {};
    // Only the first four capability bytes are set, to 0x3FF; the other twelve stay zero.
    StoreBe32(capabilities, 0x3FF);
    item(ATTR_CAPABILITIES, capabilities, sizeof capabilities);
    return size;
}

size_t FloodDatagrams::MalformedAttributes(uint8_t* out, size_t room, uint16_t interfaceVersion) {
    // The target runs from 0 to room inclusive. Each case below writes no more than left, so size
    // never passes the target. Items go on while a 4-byte head still fits.
    const size_t target = Below(uint32_t(room) + 1);
    size_t size = 0;
    while (size + 4 <= target) {
        const uint16_t type = kReportTypes[Below(std::size(kReportTypes))];
        const size_t left = target - size;
        uint8_t* item = out + size;
        StoreBe16(item, type);
        switch (Below(8)) {
        // A length of 0 to 3 is smaller than the 4-byte head it belongs to.
        case 0: // a length that cannot even hold the item's own head
            StoreBe16(item + 2, uint16_t(Below(4)));
            size += 4;
            break;
        case 1: // a length that runs past the end of the datagram
            // The length claims left+1 up to left+1000 bytes, capped at 0xFFFF, while at most 15
            // value bytes actually follow.
            StoreBe16(item + 2, uint16_t(std::min<size_t>(left + 1 + Below(1000), 0xFFFF)));
            size += 4 + RandomFill(item + 4, std::min<size_t>(left - 4, Below(16)));
            break;
        case 2: // a fixed-width value cut short: the decoder must stop
            // A fixed-width type gets 0 to width-1 value bytes, and the datagram ends right after
            // them. A text type has no width, so it falls through to stray bytes.
            if (const size_t width = FixedWidth(type, interfaceVersion); width > 0) {
                const size_t n = std::min<size_t>(Below(uint32_t(width)), left - 4);
                StoreBe16(item + 2, uint16_t(4 + n));
                return size + 4 + RandomFill(item + 4, n);
            }
            [[fallthrough]];
        case 3: // stray bytes where an item should start
            // 1 to 64 random bytes, cut to what is left. They may happen to read as a new item
            // head.
            size += RandomFill(item, std::min<size_t>(left, 1 + Below(64)));
            break;
        default: { // an item of the right shape, with any bytes in it; texts of any length
            // Cases 4 to 7, half of all draws, take this branch. A fixed-width type gets its exact
            // width and a text gets 0 to 399 bytes, both cut to left-4.
            const size_t width = FixedWidth(type, interfaceVersion);
            const size_t n = std::min<size_t>(width > 0 ? width : Below(400), left - 4);
            StoreBe16(item + 2, uint16_t(4 + n));
            size += 4 + RandomFill(item + 4, n);
            break;
        }
        }
    }
    return size;
}

uint32_t FloodDatagrams::OtherTag() {
    uint32_t tag = 0;
    // The four choices are one bit flipped, the bytes reversed, every bit inverted, or a random
    // value. Reversing a tag whose bytes read the same both ways, or a random draw, can land back
    // on tag_ or on 0.
    switch (Below(4)) {
    case 0:
        tag = tag_ ^ (1u << Below(32));
        break;
    case 1:
        tag = (tag_ >> 24) | ((tag_ >> 8) & 0xFF00) | ((tag_ << 8) & 0xFF0000) | (tag_ << 24);
        break;
    case 2:
        tag = ~tag_;
        break;
    default:
        tag = uint32_t(random_());
        break;
    }
    // Header() takes 0 for the right tag: a wrong one is never 0 either.
    return tag == tag_ || tag == 0 ? ~tag_ : tag;
}

uint16_t FloodDatagrams::StaleSequence(uint16_t counter) {
    // The offset runs from 0x4000 to 0xC000, so the result sits at least 0x4000 from counter in
    // either direction modulo 65536. For example, counter 0x0010 gives 0x4010 through 0xC010.
    return uint16_t(counter + 0x4000 + Below(0x8001));
}

uint16_t FloodDatagrams::ErrorStatusField(bool allowDhcpRefresh) {
    uint16_t code = 0;
    do {
        // The low four bits always hold a code from 1 to 15, never 0. STATUS_DHCP_REFRESH is drawn
        // again unless it is allowed.
        code = uint16_t(1 + Below(15));
    } while (code == STATUS_DHCP_REFRESH && !allowDhcpRefresh);
    // The upper twelve bits mean nothing, whatever they hold.
    return uint16_t(code | (OneIn(2) ? Below(0x1000) << 4 : 0));
}

uint16_t FloodDatagrams::AnyReplyCommand() {
    // Commands 0 to 13, plus 0xFFFF.
    static constexpr uint16_t kCommands[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xFFFF};
    return kCommands[Below(std::size(kCommands))];
}

size_t FloodDatagrams::BuildRandomBytes(Buffer& out) {
    // The length runs from 0 to 1600. If bytes 16 to 19 happen to equal the right tag, byte 16 is
    // flipped, so random bytes never carry tag_.
    const size_t length = RandomFill(out.data(), Below(1601));
    if (length >= 20 && LoadBe32(out.data() + 16) == tag_)
        out[16] ^= 0xFF;
    return length;
}

size_t FloodDatagrams::BuildShortHeader(Buffer& out) {
    // The header is written in full, but the returned length of 0 to 19 ends before the tag ends.
    Header(out.data(), AnyReplyCommand(), 0, uint16_t(random_()), nullptr, 3);
    // Cut before the tag ends: a missing byte reads as zero, and the tag is not zero.
    return Below(20);
}

size_t FloodDatagrams::BuildOversized(uint16_t counter, Buffer& out) {
    // The three headers are a wrong tag; minor version 0; or a set-broadcast or upgrade-trigger
    // reply with a stale sequence. The length is always past kMaxDatagramSize. Up to 400 bytes of
    // well-formed attributes come first, then random bytes fill the rest.
    switch (Below(3)) {
    case 0:
        Header(out.data(), AnyReplyCommand(), 0, 0, nullptr, 3, 2, 1, OtherTag());
        break;
    case 1:
        Header(out.data(), AnyReplyCommand(), 0, 0, nullptr, 3, 2, 0);
        break;
    default:
        Header(out.data(), OneIn(2) ? CMD_SET_BROADCAST_REPLY : CMD_UPGRADE_TRIGGER_REPLY, 0,
               StaleSequence(counter), nullptr, 3);
        break;
    }
    const size_t length = kMaxDatagramSize + 1 + Below(FloodDatagrams::kMaxSize - 1500);
    const size_t attributes = WellFormedAttributes(out.data() + kHeaderSize, 400);
    RandomFill(out.data() + kHeaderSize + attributes, length - kHeaderSize - attributes);
    return length;
}

size_t FloodDatagrams::BuildWrongTag(Buffer& out) {
    // Any status from 0 to 15, interface version 1 to 3, protocol 2 and minor 1, with well-formed
    // attributes, so the tag is the only thing wrong.
    Header(out.data(), AnyReplyCommand(), uint16_t(Below(16)), uint16_t(random_()), nullptr,
           uint16_t(1 + Below(3)), 2, 1, OtherTag());
    return kHeaderSize + WellFormedAttributes(out.data() + kHeaderSize, 400);
}

size_t FloodDatagrams::BuildOtherMinor(Buffer& out) {
    // kMinors leaves out 1, the minor that BuildWrongTag pairs with protocol 2. One time in four
    // the protocol version is 0 to 3 instead of 2.
    static constexpr uint16_t kMinors[] = {0, 2, 3, 0x100, 0x8001, 0xFFFF};
    Header(out.data(), AnyReplyCommand(), uint16_t(Below(16)), uint16_t(random_()), nullptr,
           uint16_t(1 + Below(3)), uint16_t(OneIn(4) ? Below(4) : 2), kMinors[Below(6)]);
    return kHeaderSize + WellFormedAttributes(out.data() + kHeaderSize, 400);
}

size_t FloodDatagrams::BuildStaleSequence(uint16_t counter, Buffer& out) {
    Header(out.data(), OneIn(2) ? CMD_SET_BROADCAST_REPLY : CMD_UPGRADE_TRIGGER_REPLY,
           uint16_t(Below(16)), StaleSequence(counter), nullptr, 3);
    return kHeaderSize + WellFormedAttributes(out.data() + kHeaderSize, 400);
}

size_t FloodDatagrams::BuildErrorStatus(Buffer& out) {
    // Not 12, a bare reply whatever its status, and not 4 or 11, which the sequence test
    // drops before the status is looked at.
    static constexpr uint16_t kCommands[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 13, 0xFFFF};
    Header(out.data(), kCommands[Below(std::size(kCommands))], ErrorStatusField(false),
           uint16_t(random_()), nullptr, uint16_t(1 + Below(3)));
    return kHeaderSize + WellFormedAttributes(out.data() + kHeaderSize, 400);
}

size_t FloodDatagrams::BuildStrayTrap(Buffer& out) {
    // The trap gets a random MAC and sequence. One time in eight the payload is 0 to 3 bytes,
    // shorter than the address it should start with.
    Header(out.data(), CMD_TRAP, 0, uint16_t(random_()), nullptr, 3);
    uint8_t* payload = out.data() + kHeaderSize;
    if (OneIn(8)) // shorter than the address it should start with
        return kHeaderSize + RandomFill(payload, Below(4));
    uint32_t about = 0;
    switch (Below(3)) {
    case 0:
        about = strayAbout_.empty() ? 0 : strayAbout_[Below(uint32_t(strayAbout_.size()))];
        break;
    case 1:
        about = 0x0A000000u | (uint32_t(random_()) & 0xFFFFFF); // 10.0.0.0/8
        break;
    default:
        about = OneIn(2) ? 0 : 0xFFFFFFFFu;
        break;
    }
    StoreBe32(payload, about);
    // The text after the address is 0 to 1456 bytes one time in four, and 0 to 63 bytes otherwise.
    const size_t text = OneIn(4) ? Below(1457) : Below(64);
    return kHeaderSize + 4 + RandomFill(payload + 4, text);
}

size_t FloodDatagrams::BuildSpoofedReport(const NoisySwitch& noisy, Buffer& out) {
    static constexpr uint16_t kCommands[] = {CMD_DISCOVER_REPLY, 6, CMD_SET_UNICAST_REPLY};
    // The datagram is rebuilt until its attributes, decoded as the program would, name no address.
    // Bytes past kMaxDatagramSize cannot cause a retry, because NamesAnAddress cuts the datagram
    // there first.
    for (;;) {
        Header(out.data(), kCommands[Below(3)], 0, uint16_t(random_()), noisy.mac,
               noisy.interfaceVersion);
        size_t length = kHeaderSize + MalformedAttributes(out.data() + kHeaderSize,
                                                          kMaxDatagramSize - kHeaderSize,
                                                          noisy.interfaceVersion);
        if (OneIn(10)) { // longer than the receive buffer: read cut to it
            const size_t longer = kMaxDatagramSize + 1 + Below(1500);
            RandomFill(out.data() + length, longer - length);
            length = longer;
        }
        if (!NamesAnAddress(out.data(), length, noisy.interfaceVersion))
            return length;
    }
}

size_t FloodDatagrams::BuildSpoofedStatus(const NoisySwitch& noisy, Buffer& out) {
    // Any nonzero status, with DHCP refresh allowed here, and up to 600 bytes of malformed
    // attributes.
    static constexpr uint16_t kCommands[] = {CMD_DISCOVER_REPLY,    CMD_SET_BROADCAST, 5, 6,
                                             CMD_SET_UNICAST_REPLY, CMD_TRAP};
    for (;;) {
        Header(out.data(), kCommands[Below(std::size(kCommands))], ErrorStatusField(true),
               uint16_t(random_()), noisy.mac, noisy.interfaceVersion);
        const size_t length = kHeaderSize + MalformedAttributes(out.data() + kHeaderSize, 600,
                                                                noisy.interfaceVersion);
        if (!NamesAnAddress(out.data(), length, noisy.interfaceVersion))
            return length;
    }
}

size_t FloodDatagrams::BuildSpoofedBare(const NoisySwitch& noisy, Buffer& out) {
    static constexpr uint16_t kOtherProtocols[] = {0, 1, 3, 0xFFFF};
    // Each of the three forms uses the noisy switch's MAC and sequence 0.
    switch (Below(3)) {
    case 0: // another protocol version: recorded without attributes
        Header(out.data(), CMD_DISCOVER_REPLY, 0, 0, noisy.mac, noisy.interfaceVersion,
               kOtherProtocols[Below(4)]);
        return kHeaderSize + WellFormedAttributes(out.data() + kHeaderSize, 200);
    case 1: // not configurable
        Header(out.data(), CMD_NOT_CONFIGURABLE, uint16_t(Below(16)), 0, noisy.mac,
               noisy.interfaceVersion);
        return kHeaderSize;
    default: // cut inside the header, after the tag: what is missing reads as zero
        Header(out.data(), OneIn(2) ? CMD_DISCOVER_REPLY : CMD_SET_UNICAST_REPLY, 0, 0, noisy.mac,
               noisy.interfaceVersion);
        // The returned length of 20 to 39 keeps the tag at bytes 16 to 19 and cuts the datagram
        // somewhere after it.
        return 20 + Below(20);
    }
}

} // namespace nelumo::soak
