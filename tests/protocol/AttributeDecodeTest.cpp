/*
 * Checks DecodeAttributes, which walks a reply's attribute area of type-length-value items and
 * stores the recognised values in a DeviceEntry. Each item has a 2-byte big-endian type and a
 * 2-byte length that counts its 4 header bytes. Each parameterised case builds two identical
 * preset records: it applies its change to one to get the expected record and decodes into the
 * other. The raw images are then compared byte for byte, so any unexpected write shows. Decoding
 * from an exact-size heap block lets the sanitizer catch reads beyond the area in the malformed
 * cases.
 */
#include "protocol/AttributeCodec.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace nelumo {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Hex;
using test::Image;

// The record as the receiver presets it before decoding a reply from 10.0.0.9.
DeviceEntry Preset(uint16_t interfaceVersion) {
    DeviceEntry e{};
    // Every field gets a recognisable value, so a decode that overwrites it is visible; the
    // not-reported markers show where the reply said nothing.
    e.headerTag = 0x5A5AC3C3;
    SetFieldText(e.macText, "0011223344ff");
    SetFieldText(e.productName, "preset product name");
    SetFieldText(e.ipText, "10.0.0.9");
    e.ipAddress = 0x0A000009;
    e.groupInterval = kGroupIntervalNotReported;
    e.dhcpState = kDhcpStateNotReported;
    e.protocolVersion = 2;
    e.minorVersion = 1;
    e.interfaceVersion = interfaceVersion;
    // Capabilities depend on the interface version, so each case presets with its own version.
    SetDefaultCapabilities(e, interfaceVersion);
    return e;
}

// Decodes an attribute area held in a heap block of exactly its size, so that the
// sanitizer reports any read past the datagram.
void Decode(const Bytes& attributes, DeviceEntry& record) {
    // The block is exactly the list's size, so no byte beyond the last attribute is readable.
    const auto area = std::make_unique<uint8_t[]>(attributes.size());
    if (!attributes.empty()) {
        std::memcpy(area.get(), attributes.data(), attributes.size());
    }
    DecodeAttributes(area.get(), attributes.size(), record);
}

struct DecodeCase {
    const char* name;
    uint16_t interfaceVersion;
    std::string attributes;                   // as understood by Hex()
    std::function<void(DeviceEntry&)> change; // from the preset to the expected record
};

// Shows a case by its name in gtest output.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, StoresWhatTheReplyCarries) {
    const DecodeCase& c = GetParam();
    DeviceEntry expected = Preset(c.interfaceVersion);
    // The expected record is the preset plus only the case's change.
    c.change(expected);
    DeviceEntry record = Preset(c.interfaceVersion);
    Decode(Hex(c.attributes), record);
    // Comparing the raw images also catches writes to fields the case did not name.
    EXPECT_EQ(Image(record), Image(expected));
}

// Names each instantiated case after its name field.
std::string CaseName(const testing::TestParamInfo<DecodeCase>& info) {
    return info.param.name;
}

const auto kNoChange = [](DeviceEntry&) {};

// A system-name item: type 2 with length 6, which is 4 header bytes plus "sw". Placed after
// another item, it shows whether decoding went on past that item.
const std::string kSystemNameSw = " 00 02 00 06 'sw'";

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DecodeTest,
    testing::Values(
        DecodeCase{"TypeZeroFirstLeavesThePreset", 2, "00 00 00 08 C0 A8 01 14" + kSystemNameSw,
                   kNoChange},
        DecodeCase{"DhcpIsOneByteForInterfaceVersion1", 1, "00 0A 00 05 01" + kSystemNameSw,
                   [](DeviceEntry& e) {
                       // With interface version 1 the DHCP state is one byte: length 5 is the
                       // header plus one, and the system name after it is still found.
                       e.dhcpState = 1;
                       SetFieldText(e.systemName, "sw");
                   }},
        DecodeCase{"DhcpIsAWordForInterfaceVersion2", 2, "00 0A 00 06 00 01" + kSystemNameSw,
                   [](DeviceEntry& e) {
                       // From interface version 2 the DHCP state is a two-byte word, so 00 01
                       // gives 1.
                       e.dhcpState = 1;
                       SetFieldText(e.systemName, "sw");
                   }},
        DecodeCase{"DhcpIsAWordForInterfaceVersion3", 3, "00 0A 00 06 00 00" + kSystemNameSw,
                   [](DeviceEntry& e) {
                       // Version 3 reads a word too, and 00 00 stores 0 over the not-reported
                       // preset.
                       e.dhcpState = 0;
                       SetFieldText(e.systemName, "sw");
                   }},
        DecodeCase{"DhcpByteMayEndTheDatagram", 1, "00 0A 00 05 01",
                   [](DeviceEntry& e) { e.dhcpState = 1; }},
        DecodeCase{"IpAddress", 2, "00 04 00 08 C0 A8 01 14",
                   [](DeviceEntry& e) {
                       e.ipAddress = 0xC0A80114;
                       SetFieldText(e.ipText, "192.168.1.20");
                   }},
        DecodeCase{"OtherAddresses", 2,
                   "00 05 00 08 FF FF FF 00 00 06 00 08 C0 A8 01 01 00 07 00 08 0A 00 64 05",
                   [](DeviceEntry& e) {
                       // Types 5, 6 and 7 fill the mask, the gateway and the trap address, each as
                       // a number and as text.
                       e.subnetMask = 0xFFFFFF00;
                       SetFieldText(e.subnetMaskText, "255.255.255.0");
                       e.gateway = 0xC0A80101;
                       SetFieldText(e.gatewayText, "192.168.1.1");
                       e.trapIpAddress = 0x0A006405;
                       SetFieldText(e.trapIpText, "10.0.100.5");
                   }},
        DecodeCase{"FixedWidthItemsIgnoreTheirLength", 2,
                   "00 04 00 FF C0 A8 01 14 00 16 00 00 00 00 00 3C" + kSystemNameSw,
                   [](DeviceEntry& e) {
                       // Type 4 with length 0xFF is still read as 4 address bytes, and the next
                       // item starts right after them. Type 0x16 with length 0 then reads 00 00 00
                       // 3C as 60, and the system name follows.
                       e.ipAddress = 0xC0A80114;
                       SetFieldText(e.ipText, "192.168.1.20");
                       e.groupInterval = 60;
                       SetFieldText(e.systemName, "sw");
                   }},
        DecodeCase{"CapabilitiesAreFourWords", 3,
                   "00 81 00 14 00 20 03 FF 00 00 00 01 00 00 00 02 80 00 00 00",
                   [](DeviceEntry& e) {
                       // Type 0x81 carries four 32-bit big-endian words, so its length is 0x14, 4
                       // + 16.
                       e.capabilities[0] = 0x002003FF;
                       e.capabilities[1] = 1;
                       e.capabilities[2] = 2;
                       e.capabilities[3] = 0x80000000;
                   }},
        DecodeCase{"Opaque21IsCopiedUnswapped", 2, "00 15 00 06 12 34",
                   [](DeviceEntry& e) {
                       // The bytes of type 0x15 are stored as they came, 12 then 34.
                       e.opaque21[0] = 0x12;
                       e.opaque21[1] = 0x34;
                   }},
        DecodeCase{"GroupIntervalIsSigned", 2, "00 16 00 08 FF FF FF FE",
                   [](DeviceEntry& e) { e.groupInterval = -2; }},
        DecodeCase{"GroupIntervalZero", 2, "00 16 00 08 00 00 00 00",
                   [](DeviceEntry& e) { e.groupInterval = 0; }},
        DecodeCase{"NewPasswordIsSkipped", 2, "00 08 00 07 'xyz'" + kSystemNameSw,
                   [](DeviceEntry& e) { SetFieldText(e.systemName, "sw"); }},
        DecodeCase{"Texts", 2, "00 01 00 08 'GS-8' 00 03 00 07 'lab' 00 09 00 06 'pw' 00 02 00 04",
                   [](DeviceEntry& e) {
                       // Text items end where their length says; type 2 with length 4 carries no
                       // text and sets an empty system name.
                       SetFieldText(e.productName, "GS-8");
                       SetFieldText(e.location, "lab");
                       SetFieldText(e.password, "pw");
                       SetFieldText(e.systemName, "");
                   }},
        DecodeCase{"UnknownType11Stops", 2, "00 0B 00 06 00 01" + kSystemNameSw, kNoChange},
        DecodeCase{"UnknownType20Stops", 2, "00 14 00 06 00 01" + kSystemNameSw, kNoChange},
        DecodeCase{"UnknownType23Stops", 2, "00 17 00 06 00 01" + kSystemNameSw, kNoChange},
        DecodeCase{"UnknownType128Stops", 2, "00 80 00 06 00 01" + kSystemNameSw, kNoChange},
        DecodeCase{"UnknownType130Stops", 2, "00 82 00 06 00 01" + kSystemNameSw, kNoChange},
        DecodeCase{"KeepsWhatCameBeforeAnUnknownType", 2,
                   "00 0A 00 06 00 00 01 0A 00 06 00 01" + kSystemNameSw,
                   [](DeviceEntry& e) { e.dhcpState = 0; }}),
    CaseName);

// Each case is a small damaged attribute list; none may read past the datagram or write
// past a field.
INSTANTIATE_TEST_SUITE_P(
    Malformed, DecodeTest,
    testing::Values(
        DecodeCase{"TextLongerThanItsFieldIsCut", 2,
                   "00 01 00 5E '" + std::string(90, 'P') + "'" + kSystemNameSw,
                   [](DeviceEntry& e) {
                       // Length 0x5E is 94, so the item holds 90 text bytes, and the product name
                       // keeps the first 80.
                       SetFieldText(e.productName, std::string(80, 'P'));
                       SetFieldText(e.systemName, "sw");
                   }},
        DecodeCase{"PasswordLongerThanItsFieldIsCut", 2,
                   "00 09 00 1D 'abcdefghijklmnopqrstuvwxy'" + kSystemNameSw,
                   [](DeviceEntry& e) {
                       // Length 0x1D is 29, so the item holds 25 letters, and the password keeps
                       // the first 20.
                       SetFieldText(e.password, "abcdefghijklmnopqrst");
                       SetFieldText(e.systemName, "sw");
                   }},
        DecodeCase{"LengthBelowFourStops", 2, "00 02 00 06 'sw' 00 01 00 03 'abc' 00 03 00 05 'L'",
                   [](DeviceEntry& e) { SetFieldText(e.systemName, "sw"); }},
        DecodeCase{"LengthZeroStops", 2, "00 08 00 00" + kSystemNameSw, kNoChange},
        DecodeCase{"TextPastTheEndStops", 2, "00 02 00 06 'sw' 00 01 00 0A 'abc'",
                   [](DeviceEntry& e) { SetFieldText(e.systemName, "sw"); }},
        DecodeCase{"SkippedItemPastTheEndStops", 2, "00 08 00 20 'abc'", kNoChange},
        DecodeCase{"AddressPastTheEndStops", 2, "00 04 00 08 C0 A8 01", kNoChange},
        DecodeCase{"DhcpWordPastTheEndStops", 2, "00 0A 00 06 01", kNoChange},
        DecodeCase{"Opaque21PastTheEndStops", 2, "00 15 00 06 12", kNoChange},
        DecodeCase{"GroupIntervalPastTheEndStops", 2, "00 16 00 08 00 00 01", kNoChange},
        DecodeCase{"CapabilitiesPastTheEndStop", 2,
                   "00 81 00 14 00 20 03 FF 00 00 00 01 00 00 00 02 80 00 00", kNoChange},
        DecodeCase{"OneByteLeftStops", 2, "00 02 00 06 'sw' 00",
                   [](DeviceEntry& e) { SetFieldText(e.systemName, "sw"); }},
        DecodeCase{"TypeWithoutLengthStops", 2, "00 02 00 06 'sw' 00 01 00",
                   [](DeviceEntry& e) { SetFieldText(e.systemName, "sw"); }},
        DecodeCase{"HeaderOnlyDatagram", 2, "", kNoChange}),
    CaseName);

TEST(DecodeAttributesTest, IpAddressIsHeldInHostOrder) {
    DeviceEntry record = Preset(2);
    Decode(Hex("00 04 00 08 C0 A8 01 14"), record);
    const Bytes image = Image(record);
    EXPECT_EQ(Bytes(image.begin() + 149, image.begin() + 162), Hex("'192.168.1.20' 00"));
    EXPECT_EQ(Bytes(image.begin() + 272, image.begin() + 276), Hex("14 01 A8 C0"));
}

TEST(DecodeAttributesTest, AnEmptyAttributeAreaDecodesNothing) {
    DeviceEntry record = Preset(2);
    // A null pointer with length 0 decodes nothing, and so does a real buffer passed with length
    // 0.
    DecodeAttributes(nullptr, 0, record);
    const uint8_t type0[] = {0, 0};
    DecodeAttributes(type0, 0, record);
    EXPECT_EQ(Image(record), Image(Preset(2)));
}

} // namespace
} // namespace nelumo
