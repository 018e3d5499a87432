/*
 * Checks the byte streams that the attribute encoders write into a request area. Each item is a
 * two-byte type and a two-byte length, both high byte first, then the value; the length counts the
 * four header bytes too. EncodeSetAttributes writes only the items whose bit is set in
 * capabilities[0], always in the same order, and it sets the state's pending IP when it writes the
 * address item. Each case starts from the full Request record and lets a setup function change it.
 * It then checks the bytes, that nothing follows them, and the pending IP afterwards.
 */
#include "protocol/AttributeCodec.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

namespace nelumo {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Hex;

constexpr uint32_t kRequestIp = 0xC0A80114; // 192.168.1.20
constexpr uint32_t kEarlierIp = 0x0A000001; // pending from an earlier request

// A configuration request record with every field filled.
DeviceEntry Request() {
    DeviceEntry r{};
    SetFieldText(r.password, "abc");
    SetFieldText(r.productName, "GS-8");
    SetFieldText(r.systemName, "core");
    SetFieldText(r.location, "lab");
    r.ipAddress = kRequestIp;
    r.gateway = 0xC0A80101;
    r.trapIpAddress = 0xC0A80105;
    r.subnetMask = 0xFFFFFF00;
    r.dhcpState = 1;
    r.interfaceVersion = 3;
    r.groupInterval = 300;
    return r;
}

// The output area, prefilled so that stray writes show.
using Area = std::array<uint8_t, kMaxAttributeArea>;

Area FreshArea() {
    Area area;
    // Each byte starts as 0xEE, so if area[size] still holds 0xEE after encoding, the encoder
    // wrote nothing past the size it returned.
    area.fill(0xEE);
    return area;
}

// One table row. setup edits the record after Request() fills it, and change is the DHCP
// transition given to the encoder. bytes is the expected stream in Hex notation, with quoted text
// taken byte for byte. pendingIpAfter is the value the state must hold afterwards.
struct EncodeCase {
    const char* name;
    std::function<void(DeviceEntry&)> setup;
    DhcpChange change;
    const char* bytes;
    uint32_t pendingIpAfter;
};

// gtest calls this overload to print a failing parameter, so the report shows the case name
// instead of a raw dump of the struct.
void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class EncodeSetTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeSetTest, WritesTheAllowedItemsInOrder) {
    const EncodeCase& c = GetParam();
    DeviceEntry request = Request();
    c.setup(request);
    ProtocolState state;
    // Starting from kEarlierIp lets cases that expect kEarlierIp prove the encoder left the
    // pending IP alone, and cases that expect kRequestIp prove it was replaced.
    state.SetPendingSetIp(kEarlierIp);
    Area area = FreshArea();

    const size_t size = EncodeSetAttributes(area.data(), request, c.change, state);

    ASSERT_LE(size, area.size());
    EXPECT_EQ(Bytes(area.begin(), area.begin() + size), Hex(c.bytes));
    EXPECT_EQ(area[size], 0xEE);
    EXPECT_EQ(state.PendingSetIp(), c.pendingIpAfter);
}

// The case name becomes the test's suffix, and gtest accepts only letters, digits and underscores
// there, so the names stay in CamelCase.
std::string CaseName(const testing::TestParamInfo<EncodeCase>& info) {
    return info.param.name;
}

// Builds a setup that replaces only the first capability word, so Mask(0x8) keeps the rest of
// Request() and enables the address item alone.
auto Mask(uint32_t mask) {
    return [mask](DeviceEntry& r) { r.capabilities[0] = mask; };
}

// The streams pin down the bits. 0x1, 0x2 and 0x4 select product name, system name and location,
// 0x8 the IP address, 0x40 the trap address, 0x80 the new password, 0x100 the password, 0x200 the
// DHCP item and 0x200000 the group interval. With DHCP turned on, the address, gateway and mask
// items go out as zeros while the trap address keeps its value. The DHCP value is 1 when turned on
// and 0 when off.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeSetTest,
    testing::Values(
        EncodeCase{"DhcpTurnedOnSendsOnlyTheTrapAddress", Mask(0x3FF), DHCP_TURNED_ON,
                   "00 09 00 07 'abc' 00 01 00 08 'GS-8' 00 02 00 08 'core' 00 03 00 07 'lab'"
                   " 00 04 00 08 00 00 00 00 00 06 00 08 00 00 00 00"
                   " 00 07 00 08 C0 A8 01 05 00 05 00 08 00 00 00 00"
                   " 00 0A 00 06 00 01",
                   kRequestIp},
        EncodeCase{"DhcpTurnedOffSendsTheAddressesAndZero", Mask(0x3FF), DHCP_TURNED_OFF,
                   "00 09 00 07 'abc' 00 01 00 08 'GS-8' 00 02 00 08 'core' 00 03 00 07 'lab'"
                   " 00 04 00 08 C0 A8 01 14 00 06 00 08 C0 A8 01 01"
                   " 00 07 00 08 C0 A8 01 05 00 05 00 08 FF FF FF 00"
                   " 00 0A 00 06 00 00",
                   kRequestIp},
        EncodeCase{"Mask1FFNeverWritesDhcp", Mask(0x1FF), DHCP_TURNED_ON,
                   "00 09 00 07 'abc' 00 01 00 08 'GS-8' 00 02 00 08 'core' 00 03 00 07 'lab'"
                   " 00 04 00 08 00 00 00 00 00 06 00 08 00 00 00 00"
                   " 00 07 00 08 C0 A8 01 05 00 05 00 08 00 00 00 00",
                   kRequestIp},
        EncodeCase{"DhcpUnchangedWritesNoDhcp", Mask(0x300), DHCP_UNCHANGED, "00 09 00 07 'abc'",
                   kEarlierIp},
        EncodeCase{"DhcpNotReportedWritesNoDhcp",
                   [](DeviceEntry& r) {
                       r.capabilities[0] = 0x200;
                       // A not-reported DHCP state suppresses the item even with its bit set and
                       // DHCP_TURNED_ON given, so the stream is empty.
                       r.dhcpState = kDhcpStateNotReported;
                   },
                   DHCP_TURNED_ON, "", kEarlierIp},
        EncodeCase{"InterfaceVersion1WritesOneDhcpByte",
                   [](DeviceEntry& r) {
                       r.capabilities[0] = 0x200;
                       // Interface version 1 shrinks the DHCP value to one byte, giving length 5.
                       // Versions 2 and 3 use two bytes and length 6.
                       r.interfaceVersion = 1;
                   },
                   DHCP_TURNED_ON, "00 0A 00 05 01", kEarlierIp},
        EncodeCase{"InterfaceVersion2WritesADhcpWord",
                   [](DeviceEntry& r) {
                       r.capabilities[0] = 0x200;
                       r.interfaceVersion = 2;
                   },
                   DHCP_TURNED_ON, "00 0A 00 06 00 01", kEarlierIp},
        EncodeCase{"GroupIntervalNeedsItsBit", Mask(0x3FF | 0x200000), DHCP_UNCHANGED,
                   "00 09 00 07 'abc' 00 01 00 08 'GS-8' 00 02 00 08 'core' 00 03 00 07 'lab'"
                   " 00 04 00 08 C0 A8 01 14 00 06 00 08 C0 A8 01 01"
                   " 00 07 00 08 C0 A8 01 05 00 05 00 08 FF FF FF 00"
                   " 00 16 00 08 00 00 01 2C",
                   kRequestIp},
        EncodeCase{"GroupIntervalZeroIsSent",
                   [](DeviceEntry& r) {
                       r.capabilities[0] = 0x200000;
                       r.groupInterval = 0;
                   },
                   DHCP_UNCHANGED, "00 16 00 08 00 00 00 00", kEarlierIp},
        EncodeCase{"GroupIntervalNotReportedIsNotSent",
                   [](DeviceEntry& r) {
                       r.capabilities[0] = 0x200000;
                       // Only kGroupIntervalNotReported suppresses the item. Zero, in the case
                       // above, still goes out as four zero bytes.
                       r.groupInterval = kGroupIntervalNotReported;
                   },
                   DHCP_UNCHANGED, "", kEarlierIp},
        EncodeCase{"IpAddressItemSetsThePendingIpEvenAsZero", Mask(0x8), DHCP_TURNED_ON,
                   "00 04 00 08 00 00 00 00", kRequestIp},
        EncodeCase{"OtherAddressesLeaveThePendingIp", Mask(0x70), DHCP_TURNED_OFF,
                   "00 06 00 08 C0 A8 01 01 00 07 00 08 C0 A8 01 05 00 05 00 08 FF FF FF 00",
                   kEarlierIp},
        EncodeCase{"NewPasswordFollowsTheAddresses",
                   [](DeviceEntry& r) {
                       r.capabilities[0] = 0x1C8;
                       // 0x1C8 selects the password, IP address, trap address and new password
                       // items, and they appear in that order, with the new password (type 8)
                       // last.
                       SetFieldText(r.newPassword, "n3w");
                   },
                   DHCP_UNCHANGED,
                   "00 09 00 07 'abc' 00 04 00 08 C0 A8 01 14 00 07 00 08 C0 A8 01 05"
                   " 00 08 00 07 'n3w'",
                   kRequestIp},
        EncodeCase{"EmptyNewPasswordWritesNothing", Mask(0x80), DHCP_UNCHANGED, "", kEarlierIp},
        EncodeCase{"EmptyTextsStillWriteItems",
                   [](DeviceEntry& r) {
                       r.capabilities[0] = 0x107;
                       // Empty texts still give items of length 4 with no value bytes. An empty
                       // new password, by contrast, writes nothing.
                       SetFieldText(r.password, "");
                       SetFieldText(r.productName, "");
                       SetFieldText(r.systemName, "");
                       SetFieldText(r.location, "");
                   },
                   DHCP_UNCHANGED, "00 09 00 04 00 01 00 04 00 02 00 04 00 03 00 04", kEarlierIp},
        EncodeCase{"FullFieldText",
                   [](DeviceEntry& r) {
                       r.capabilities[0] = 0x4;
                       // 26 letters give length 0x1E, which is 4 header bytes plus 26; no
                       // terminating zero is sent.
                       SetFieldText(r.location, "abcdefghijklmnopqrstuvwxyz");
                   },
                   DHCP_UNCHANGED, "00 03 00 1E 'abcdefghijklmnopqrstuvwxyz'", kEarlierIp},
        EncodeCase{"NothingAllowed", Mask(0), DHCP_TURNED_ON, "", kEarlierIp}),
    CaseName);

// EncodePasswordChange writes the current password when bit 0x100 is set. It writes the new
// password when bit 0x80 is set and the text is not empty. No other field of Request() appears.
TEST(EncodePasswordChangeTest, WritesCurrentAndNewPassword) {
    const struct {
        const char* name;
        uint32_t mask;
        const char* newPassword;
        const char* bytes;
    } kCases[] = {
        {"empty new password", 0x3FF, "", "00 09 00 07 'abc'"},
        {"new password", 0x3FF, "n3w", "00 09 00 07 'abc' 00 08 00 07 'n3w'"},
        {"longest new password", 0x180, "abcdefghijklmnopqrstu",
         "00 09 00 07 'abc' 00 08 00 19 'abcdefghijklmnopqrstu'"},
        {"without the password bit", 0x80, "n3w", "00 08 00 07 'n3w'"},
        {"without the new password bit", 0x100, "n3w", "00 09 00 07 'abc'"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        DeviceEntry request = Request();
        request.capabilities[0] = c.mask;
        SetFieldText(request.newPassword, c.newPassword);
        Area area = FreshArea();
        const size_t size = EncodePasswordChange(area.data(), request);
        EXPECT_EQ(Bytes(area.begin(), area.begin() + size), Hex(c.bytes));
    }
}

// EncodePasswordAttribute writes exactly n bytes of the text, so it can cut a longer string:
// "secret" with n 3 gives length 7 and 'sec'. The returned size is n plus four.
TEST(EncodePasswordAttributeTest, WritesTheGivenBytes) {
    const struct {
        const char* text;
        size_t n;
        const char* bytes;
    } kCases[] = {
        {"secret", 6, "00 09 00 0A 'secret'"},
        {"secret", 3, "00 09 00 07 'sec'"},
        {"", 0, "00 09 00 04"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.bytes);
        Area area = FreshArea();
        const size_t size = EncodePasswordAttribute(area.data(), c.text, c.n);
        EXPECT_EQ(size, c.n + 4);
        EXPECT_EQ(Bytes(area.begin(), area.begin() + size), Hex(c.bytes));
    }
}

} // namespace
} // namespace nelumo
