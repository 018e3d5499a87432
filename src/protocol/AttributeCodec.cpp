/*
 * Turns a reply's attribute list into DeviceEntry fields and builds the attribute lists of set and
 * password requests. DecodeAttributes drives a bounds-checked Reader through DecodeItem, one
 * type-length-value item per step, until the area ends or an item cannot be read. The encoders
 * append items through a Writer that checks no bounds of its own, so they rely on the output area
 * holding kMaxAttributeArea bytes and on the static_assert that the largest set request fits.
 * RequestCarries decides which items each encoder writes, and EncodeSetAttributes also records the
 * pending set address in ProtocolState.
 */
#include "protocol/AttributeCodec.h"

#include "protocol/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace nelumo {

namespace {

// Cursor over the attribute area that refuses to look past its end.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return position_ >= size_; }
    // Written as a subtraction so a large count cannot overflow position_ + count; this relies on
    // callers skipping only what Has confirmed, which keeps position_ at or below size_.
    bool Has(size_t count) const { return size_ - position_ >= count; }
    const uint8_t* At(size_t offset) const { return data_ + position_ + offset; }
    // The value of the current item; valid only after Has() vouched for it.
    const uint8_t* Value() const { return At(kAttributeHeaderSize); }
    void Skip(size_t count) { position_ += count; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// Copies the value of a text item into a field. Returns false when the item is malformed.
template <size_t N> bool DecodeText(Reader& reader, char (&field)[N]) {
    // The whole four-byte header must be present before the length at offset 2 is read.
    if (!reader.Has(kAttributeHeaderSize)) {
        return false;
    }
    const uint16_t length = LoadBe16(reader.At(2));
    // The length counts the header too: a length of 10 leaves 6 text bytes, and the cursor then
    // moves all 10; a length under 4 would leave a negative text size.
    if (length < kAttributeHeaderSize || !reader.Has(length)) {
        return false;
    }
    const auto* value = reinterpret_cast<const char*>(reader.Value());
    // The whole value is handed over, and fitting it to the field is left to SetFieldText, while
    // Skip below still passes the whole item.
    SetFieldText(field, std::string_view(value, length - kAttributeHeaderSize));
    reader.Skip(length);
    return true;
}

// Same checks as DecodeText, but the value is discarded.
bool SkipItem(Reader& reader) {
    if (!reader.Has(kAttributeHeaderSize)) {
        return false;
    }
    const uint16_t length = LoadBe16(reader.At(2));
    if (length < kAttributeHeaderSize || !reader.Has(length)) {
        return false;
    }
    reader.Skip(length);
    return true;
}

// Reads the four-byte value right after the header and stores it both as a number and as dotted
// text.
template <size_t N> bool DecodeAddress(Reader& reader, uint32_t& address, char (&text)[N]) {
    if (!reader.Has(kAttributeHeaderSize + 4)) {
        return false;
    }
    address = LoadBe32(reader.Value());
    SetIpText(text, address);
    reader.Skip(kAttributeHeaderSize + 4);
    return true;
}

// One decoding step. Returns false when decoding ends.
bool DecodeItem(Reader& reader, DeviceEntry& record) {
    // Only the two type bytes are needed to choose a case; each case checks the rest of its item
    // itself.
    if (!reader.Has(2)) {
        return false;
    }
    switch (LoadBe16(reader.At(0))) {
    case ATTR_PRODUCT_NAME:
        return DecodeText(reader, record.productName);
    case ATTR_SYSTEM_NAME:
        return DecodeText(reader, record.systemName);
    case ATTR_LOCATION:
        return DecodeText(reader, record.location);
    case ATTR_PASSWORD:
        return DecodeText(reader, record.password);
    case ATTR_NEW_PASSWORD:
        // The item is passed over, so decoding never writes record.newPassword.
        return SkipItem(reader);
    case ATTR_IP_ADDRESS:
        return DecodeAddress(reader, record.ipAddress, record.ipText);
    case ATTR_SUBNET_MASK:
        return DecodeAddress(reader, record.subnetMask, record.subnetMaskText);
    case ATTR_GATEWAY:
        return DecodeAddress(reader, record.gateway, record.gatewayText);
    case ATTR_TRAP_IP:
        return DecodeAddress(reader, record.trapIpAddress, record.trapIpText);
    case ATTR_DHCP:
        // Interface version 1 agents send a single value byte.
        if (record.interfaceVersion == kInterfaceVersionOneByteDhcp) {
            // A version 1 item is 5 bytes long and a later one 6; the width comes from the preset
            // interfaceVersion.
            if (!reader.Has(kAttributeHeaderSize + 1)) {
                return false;
            }
            record.dhcpState = reader.Value()[0];
            reader.Skip(kAttributeHeaderSize + 1);
        } else {
            if (!reader.Has(kAttributeHeaderSize + 2)) {
                return false;
            }
            record.dhcpState = LoadBe16(reader.Value());
            reader.Skip(kAttributeHeaderSize + 2);
        }
        return true;
    case ATTR_OPAQUE_21:
        // Copies exactly sizeof opaque21 (2) bytes as they are, without byte-order conversion.
        if (!reader.Has(kAttributeHeaderSize + sizeof record.opaque21)) {
            return false;
        }
        std::memcpy(record.opaque21, reader.Value(), sizeof record.opaque21);
        reader.Skip(kAttributeHeaderSize + sizeof record.opaque21);
        return true;
    case ATTR_GROUP_INTERVAL:
        if (!reader.Has(kAttributeHeaderSize + 4)) {
            return false;
        }
        // The cast keeps the bit pattern, so 0xFFFFFFFF reads as -1, kGroupIntervalNotReported.
        record.groupInterval = static_cast<int32_t>(LoadBe32(reader.Value()));
        reader.Skip(kAttributeHeaderSize + 4);
        return true;
    case ATTR_CAPABILITIES:
        if (!reader.Has(kAttributeHeaderSize + 16)) {
            return false;
        }
        // Four big-endian words at value offsets 0, 4, 8 and 12; word 0 is the mask RequestCarries
        // tests.
        for (size_t word = 0; word < 4; ++word) {
            record.capabilities[word] = LoadBe32(reader.Value() + 4 * word);
        }
        reader.Skip(kAttributeHeaderSize + 16);
        return true;
    default:
        // Any unknown type ends decoding, so items after it are not read even when their types are
        // known.
        return false;
    }
}

// Appends items to an output area. The fields that feed it are bounded, so the largest
// request fits kMaxAttributeArea (checked below).
class Writer {
public:
    // out must have room for the whole list; no method checks its capacity.
    explicit Writer(uint8_t* out) : out_(out) {}

    size_t Size() const { return size_; }

    // The length field counts header plus text: an empty text gives a bare item of length 4.
    void Text(uint16_t type, std::string_view text) {
        const auto length = static_cast<uint16_t>(kAttributeHeaderSize + text.size());
        Head(type, length);
        // Skipping memcpy for an empty view keeps a possibly null data() pointer away from memcpy.
        if (!text.empty()) {
            std::memcpy(out_ + size_, text.data(), text.size());
        }
        size_ += text.size();
    }

    void Address(uint16_t type, uint32_t hostOrder) {
        Head(type, kAttributeHeaderSize + 4);
        StoreBe32(out_ + size_, hostOrder);
        size_ += 4;
    }

    void Byte(uint16_t type, uint8_t value) {
        Head(type, kAttributeHeaderSize + 1);
        out_[size_++] = value;
    }

    void Word(uint16_t type, uint16_t value) {
        Head(type, kAttributeHeaderSize + 2);
        StoreBe16(out_ + size_, value);
        size_ += 2;
    }

    void Long(uint16_t type, uint32_t value) {
        Head(type, kAttributeHeaderSize + 4);
        StoreBe32(out_ + size_, value);
        size_ += 4;
    }

private:
    // Writes type, then length, both big-endian, and leaves size_ at the value's first byte for
    // the caller to fill.
    void Head(uint16_t type, uint16_t length) {
        StoreBe16(out_ + size_, type);
        StoreBe16(out_ + size_ + 2, length);
        size_ += kAttributeHeaderSize;
    }

    uint8_t* out_;
    size_t size_ = 0;
};

// Largest output of EncodeSetAttributes: every item present, each text at its field's capacity
// minus one, and DHCP in its two-byte form. With these sizes, 24+84+24+30+32+25+6+8 = 233 bytes.
constexpr size_t kMaxSetAttributes =
    (kAttributeHeaderSize + kPasswordSize - 1) + (kAttributeHeaderSize + kProductNameSize - 1) +
    (kAttributeHeaderSize + kSystemNameSize - 1) + (kAttributeHeaderSize + kLocationSize - 1) +
    4 * (kAttributeHeaderSize + 4) + (kAttributeHeaderSize + kNewPasswordSize - 1) +
    (kAttributeHeaderSize + 2) + (kAttributeHeaderSize + 4);
static_assert(kMaxSetAttributes <= kMaxAttributeArea);

// Needs both the capability bit and a non-empty text, unlike the other text items, which are
// written even when empty.
void WriteNewPassword(Writer& writer, const DeviceEntry& request) {
    const std::string_view newPassword = FieldText(request.newPassword);
    if (RequestCarries(request, ATTR_NEW_PASSWORD) && !newPassword.empty()) {
        writer.Text(ATTR_NEW_PASSWORD, newPassword);
    }
}

} // namespace

// Only word 0 is tested; AttributeMaskBit gives 0 outside types 1 to 32, so ATTR_CAPABILITIES
// (129) is never carried, while ATTR_GROUP_INTERVAL (22) tests bit 0x200000.
bool RequestCarries(const DeviceEntry& request, uint16_t type) {
    return (request.capabilities[0] & AttributeMaskBit(type)) != 0;
}

void DecodeAttributes(const uint8_t* attributes, size_t length, DeviceEntry& record) {
    // A null or empty area leaves every preset field untouched.
    if (attributes == nullptr || length == 0) {
        return;
    }
    Reader reader(attributes, length);
    // Each DecodeItem call either moves past one item or returns false, which ends the loop.
    while (!reader.AtEnd() && DecodeItem(reader, record)) {
    }
}

size_t EncodeSetAttributes(uint8_t* out, const DeviceEntry& request, DhcpChange change,
                           ProtocolState& state) {
    Writer writer(out);
    // Written whenever the bit is set, even for an empty field, as a 4-byte item.
    const auto textItem = [&](uint16_t type, std::string_view text) {
        if (RequestCarries(request, type)) {
            writer.Text(type, text);
        }
    };
    textItem(ATTR_PASSWORD, FieldText(request.password));
    textItem(ATTR_PRODUCT_NAME, FieldText(request.productName));
    textItem(ATTR_SYSTEM_NAME, FieldText(request.systemName));
    textItem(ATTR_LOCATION, FieldText(request.location));

    // A switch turning its DHCP client on gets its address from the DHCP server, so it is
    // sent no address, mask or gateway; the trap receiver is always sent.
    const bool dhcpOn = change == DHCP_TURNED_ON;
    // With DHCP turned on, the carried items are still written, with value 0, unless keepWithDhcp
    // is set.
    const auto addressItem = [&](uint16_t type, uint32_t hostOrder, bool keepWithDhcp) {
        if (RequestCarries(request, type)) {
            writer.Address(type, dhcpOn && !keepWithDhcp ? 0 : hostOrder);
        }
    };
    addressItem(ATTR_IP_ADDRESS, request.ipAddress, false);
    if (RequestCarries(request, ATTR_IP_ADDRESS)) {
        // Replies are matched to this request by the address it set.
        state.SetPendingSetIp(request.ipAddress);
    }
    addressItem(ATTR_GATEWAY, request.gateway, false);
    addressItem(ATTR_TRAP_IP, request.trapIpAddress, true);
    addressItem(ATTR_SUBNET_MASK, request.subnetMask, false);

    WriteNewPassword(writer, request);

    // Needs the bit, a reported state (not 2) and an actual change. Turning DHCP off sends 0;
    // turning it on sends the record's own dhcpState, for example 1.
    if (RequestCarries(request, ATTR_DHCP) && request.dhcpState != kDhcpStateNotReported &&
        change != DHCP_UNCHANGED) {
        const uint16_t value = dhcpOn ? request.dhcpState : 0;
        // Same width rule as decoding: a 5-byte item for interface version 1, a 6-byte one
        // otherwise.
        if (request.interfaceVersion == kInterfaceVersionOneByteDhcp) {
            writer.Byte(ATTR_DHCP, static_cast<uint8_t>(value));
        } else {
            writer.Word(ATTR_DHCP, value);
        }
    }

    if (RequestCarries(request, ATTR_GROUP_INTERVAL) &&
        request.groupInterval != kGroupIntervalNotReported) {
        // -1 is left out; 0, the feature switched off, is still sent.
        writer.Long(ATTR_GROUP_INTERVAL, static_cast<uint32_t>(request.groupInterval));
    }
    // Only written items count, so this is 0 when no carried item applies.
    return writer.Size();
}

size_t EncodePasswordChange(uint8_t* out, const DeviceEntry& request) {
    Writer writer(out);
    if (RequestCarries(request, ATTR_PASSWORD)) {
        writer.Text(ATTR_PASSWORD, FieldText(request.password));
    }
    WriteNewPassword(writer, request);
    return writer.Size();
}

size_t EncodePasswordAttribute(uint8_t* out, const char* text, size_t n) {
    Writer writer(out);
    // Clamps n so header plus text stays within kMaxAttributeArea; a larger n gives exactly
    // kMaxAttributeArea bytes.
    writer.Text(ATTR_PASSWORD,
                std::string_view(text, std::min(n, kMaxAttributeArea - kAttributeHeaderSize)));
    return writer.Size();
}

} // namespace nelumo
