/*
 * Checks the DeviceEntry record against the 340-byte image kept in the monitor list file, along
 * with the helpers that read, fill and clear it. As the expected image shows, text fields are
 * fixed slots of zero-terminated text and integer fields are stored low byte first. The text,
 * address and capability helpers are checked with small tables whose outputs are prefilled, so
 * that each byte written or skipped shows.
 */
#include "protocol/DeviceEntry.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace nelumo {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Hex;
using test::Image;

// A record with every field filled, and where each field must sit in the 340-byte image
// that the monitor list file stores.
TEST(DeviceEntryTest, FilledRecordHasTheFileImage) {
    DeviceEntry e{};
    e.headerTag = 0x11223344;
    SetFieldText(e.macText, "0011223344ff");
    SetFieldText(e.productName, "GS-8");
    SetFieldText(e.systemName, "ABCDEFGHIJKLMNOPQRST");
    SetFieldText(e.location, "lab");
    SetFieldText(e.ipText, "192.168.1.20");
    SetFieldText(e.trapIpText, "192.168.1.5");
    SetFieldText(e.subnetMaskText, "255.255.255.0");
    SetFieldText(e.gatewayText, "192.168.1.1");
    SetFieldText(e.password, "pw");
    SetFieldText(e.newPassword, "new");
    e.ipAddress = 0xC0A80114;
    e.trapIpAddress = 0xC0A80105;
    e.subnetMask = 0xFFFFFF00;
    e.gateway = 0xC0A80101;
    // -2 shows the group interval is signed; it is stored as FE FF FF FF.
    e.groupInterval = -2;
    e.opaque21[0] = 0xAB;
    e.opaque21[1] = 0xCD;
    e.rowState = 2;
    e.unansweredCount = 3;
    e.statusIcon = -1;
    e.answered = 1;
    e.lastCommand = 0x0102;
    e.protocolVersion = 2;
    e.interfaceVersion = 3;
    e.minorVersion = 1;
    e.firmwareState = 100;
    e.dhcpState = 0x0506;
    e.capabilities[0] = 0x002003FF;
    e.capabilities[1] = 0x01020304;
    e.capabilities[2] = 0x80000000;
    e.capabilities[3] = 0x00000001;

    const struct {
        size_t offset;
        const char* bytes;
    } kLayout[] = {
        {0, "44 33 22 11"},
        {4, "'0011223344ff' 00"},
        {20, "'GS-8' 00"},
        {101, "'ABCDEFGHIJKLMNOPQRST' 00"},
        {122, "'lab' 00"},
        {149, "'192.168.1.20' 00"},
        {169, "'192.168.1.5' 00"},
        {189, "'255.255.255.0' 00"},
        {209, "'192.168.1.1' 00"},
        {229, "'pw' 00"},
        {250, "'new' 00"},
        {272, "14 01 A8 C0"},
        {276, "05 01 A8 C0"},
        {280, "00 FF FF FF"},
        {284, "01 01 A8 C0"},
        {288, "FE FF FF FF"},
        {292, "AB CD"},
        {294, "00 00"},
        {296, "02 00 00 00"},
        {300, "03 00 00 00"},
        {304, "FF FF FF FF"},
        {308, "01 00 00 00"},
        {312, "02 01"},
        {314, "02 00"},
        {316, "03 00"},
        {318, "01 00"},
        {320, "64 00"},
        {322, "06 05"},
        {324, "FF 03 20 00 04 03 02 01 00 00 00 80 01 00 00 00"},
    };
    // The image starts all zero, so every byte kLayout does not name, such as the two at offset
    // 294, must also be zero in the record.
    Bytes expected(340, 0);
    for (const auto& field : kLayout) {
        const Bytes bytes = Hex(field.bytes);
        std::copy(bytes.begin(), bytes.end(), expected.begin() + field.offset);
    }
    EXPECT_EQ(Image(e), expected);
}

TEST(DeviceEntryTest, FreeSlotIsAllZero) {
    DeviceEntry e{};
    EXPECT_TRUE(IsFreeSlot(e));
    // The offsets cover the first byte, a text slot, the zero bytes at 294 and the last byte.
    // IsFreeSlot must therefore look at the whole record, and ClearEntry must zero all of it.
    for (size_t offset : {size_t{0}, size_t{100}, size_t{294}, size_t{339}}) {
        SCOPED_TRACE(offset);
        reinterpret_cast<unsigned char*>(&e)[offset] = 1;
        EXPECT_FALSE(IsFreeSlot(e));
        ClearEntry(e);
        EXPECT_TRUE(IsFreeSlot(e));
    }
}

TEST(DeviceEntryTest, FieldTextStopsAtZeroOrBeforeTheLastByte) {
    char field[6];
    std::memcpy(field, "ab\0cd", 6);
    // FieldText reads up to the first zero. With no zero it stops one byte before the end, taking
    // 5 of the 6 bytes.
    EXPECT_EQ(FieldText(field), "ab");
    std::memcpy(field, "abcdef", 6); // no zero byte at all
    EXPECT_EQ(FieldText(field), "abcde");
}

TEST(DeviceEntryTest, SetFieldTextCutsAndZeroFills) {
    const struct {
        const char* text;
        const char* image;
    } kCases[] = {
        {"", "00 00 00 00 00 00"},
        {"ab", "'ab' 00 00 00 00"},
        {"abcde", "'abcde' 00"},
        {"abcdefgh", "'abcde' 00"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        char field[6];
        // The 'x' fill shows SetFieldText rewrites every byte. Text longer than the size minus one
        // is cut, so 'abcdefgh' in 6 bytes keeps 'abcde', and the rest is zeroed.
        std::memset(field, 'x', sizeof field);
        SetFieldText(field, c.text);
        EXPECT_EQ(Bytes(field, field + sizeof field), Hex(c.image));
    }
}

TEST(DeviceEntryTest, IpTextIsDottedDecimalWithoutLeadingZeros) {
    const struct {
        uint32_t address;
        const char* text;
    } kCases[] = {
        {0x00000000, "0.0.0.0"},
        {0xFFFFFFFF, "255.255.255.255"},
        {0xC0A80114, "192.168.1.20"},
        {0x0A006409, "10.0.100.9"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        char text[kDottedTextSize];
        // The most significant byte comes first, so 0x0A006409 gives 10.0.100.9. The returned
        // length leaves out the zero.
        const size_t length = FormatIpText(c.address, text);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_EQ(length, std::strlen(c.text));
    }
}

TEST(DeviceEntryTest, DefaultCapabilitiesFollowTheInterfaceVersion) {
    const struct {
        uint16_t interfaceVersion;
        uint32_t mask;
    } kCases[] = {{0, 0}, {1, 0x1FF}, {2, 0x3FF}, {3, 0}, {0xFFFF, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.interfaceVersion);
        DeviceEntry e{};
        // The 0x5A fill shows all four capability words are overwritten. Only interface versions 1
        // and 2 get a nonzero first word, and 0x1FF lacks the 0x200 DHCP bit that 0x3FF has.
        std::memset(e.capabilities, 0x5A, sizeof e.capabilities);
        SetDefaultCapabilities(e, c.interfaceVersion);
        EXPECT_EQ(e.capabilities[0], c.mask);
        EXPECT_EQ(e.capabilities[1], 0u);
        EXPECT_EQ(e.capabilities[2], 0u);
        EXPECT_EQ(e.capabilities[3], 0u);
    }
}

} // namespace
} // namespace nelumo
