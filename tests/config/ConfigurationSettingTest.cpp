// The Configuration setting's Set: its checks in their order, and the request a switch
// receives.
#include "config/ConfigFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace nelumo {
namespace {

using test::Hex;
using test::Ip;

// Switch A's MAC in the spaced hex form that SetHeader takes.
constexpr const char* kMacA = "02 00 5e 00 00 0b";
// The refusal's words exactly as the check produces them, so the comparison is by the full text.
constexpr const char* kRangeMessage =
    "Group Interval value must between 120-1225\n0 means disable switch group interval";

// The attributes of a configuration request of switch A (198.51.100.11, as reported by
// ReportedSwitch) in their order; each member is the value bytes, empty for an attribute
// that does not travel.
struct Sent {
    std::string password = "'admin'";
    std::string ip = "c6 33 64 0b";
    std::string gateway = "c6 33 64 01";
    std::string trap = "c6 33 64 01";
    std::string mask = "ff ff ff 00";
    // Empty by default: the DHCP attribute travels only when the form changes the reported DHCP
    // state.
    std::string dhcp = "";
    std::string groupInterval = "00 00 01 2c";

    std::vector<uint8_t> Attributes() const {
        const std::vector<uint8_t> secret = Hex(password);
        char head[16];
        // Each attribute is a 2-byte code, a 2-byte length that counts those 4 header bytes, and
        // then the value. For example, 'admin' is 5 bytes, so its length is 9, and 20 characters
        // give 24, written as 18. Only the low byte is formatted; the high byte is the literal 00.
        std::snprintf(head, sizeof head, "00 09 00 %02zx ", secret.size() + 4);
        // The attributes go in this order: 09 password, 01 product name, 02 system name, 03
        // location, 04 IP, 06 gateway, 07 trap, 05 mask. The optional 0a DHCP and 16 group
        // interval may follow. 'NL-508' and 'core-a' are 6 bytes each, so their length is 0a.
        std::string text = head + password + " 00 01 00 0a 'NL-508' 00 02 00 0a 'core-a' " +
                           "00 03 00 0a 'rack 1' 00 04 00 08 " + ip + " 00 06 00 08 " + gateway +
                           " 00 07 00 08 " + trap + " 00 05 00 08 " + mask;
        // The DHCP value is two bytes, hence length 6; the cases use 00 01 for on and 00 00 for
        // off.
        if (!dhcp.empty())
            text += " 00 0a 00 06 " + dhcp;
        // An empty groupInterval leaves the attribute out, as for a switch that reports none or
        // when the feature is off.
        if (!groupInterval.empty())
            text += " 00 16 00 08 " + groupInterval;
        return Hex(text);
    }
};

// One row of the table: how the switch and the settings start, what the operator types, and either
// the refusal or the attributes that are sent.
struct SetCase {
    const char* name;
    // The switch's last report and the settings, before the dialog opens.
    std::function<void(DeviceEntry& reported, EcfSettings& settings)> before;
    // What the operator changes in the fields the dialog opened with.
    std::function<void(ConfigurationForm& form)> typed;
    std::optional<Refusal> refusal; // none: the request goes out
    Sent sent;
};

// Switch A of the Monitor List is configured; switch C (198.51.100.13) is monitored too and
// switch B (198.51.100.12) is in the Discovery List.
TEST(ConfigurationSetting, SetChecksTheFieldsInOrderAndSendsWhatTheyHold) {
    // none leaves the report and the settings as they are; keep leaves the form as the dialog
    // opened it.
    const auto none = [](DeviceEntry&, EcfSettings&) {};
    const auto keep = [](ConfigurationForm&) {};
    // Cases named "X before Y" type two faults at once and expect the refusal of the check that
    // runs first, which pins down the order of the checks.
    const SetCase cases[] = {
        {"the switch's own settings", none, keep, {}, {}},
        {"10.0.0.255 in 255.255.0.0 with gateway 10.0.0.1",
         none,
         [](ConfigurationForm& f) {
             f.ip = Ip("10.0.0.255");
             f.mask = Ip("255.255.0.0");
             f.gateway = Ip("10.0.0.1");
         },
         {},
         {.ip = "0a 00 00 ff", .gateway = "0a 00 00 01", .mask = "ff ff 00 00"}},
        {"an empty password",
         none,
         [](ConfigurationForm& f) { f.password = ""; },
         Refusal{"Password must be 1-20 characters long."},
         {}},
        {"21 characters of password",
         none,
         [](ConfigurationForm& f) { f.password = std::string(21, 'p'); },
         Refusal{"Password must be 1-20 characters long."},
         {}},
        {"20 characters of password",
         none,
         [](ConfigurationForm& f) { f.password = std::string(20, 'p'); },
         {},
         {.password = "'" + std::string(20, 'p') + "'"}},
        {"the password before the addresses",
         none,
         [](ConfigurationForm& f) {
             f.password = "";
             f.ip = 0;
         },
         Refusal{"Password must be 1-20 characters long."},
         {}},
        {"IP 0.0.0.0",
         none,
         [](ConfigurationForm& f) { f.ip = 0; },
         Refusal{"Invalid IP address."},
         {}},
        {"IP 223.1.1.1",
         none,
         [](ConfigurationForm& f) { f.ip = Ip("223.1.1.1"); },
         Refusal{"Invalid IP address."},
         {}},
        {"IP 198.51.100.0",
         none,
         [](ConfigurationForm& f) { f.ip = Ip("198.51.100.0"); },
         Refusal{"Invalid IP address."},
         {}},
        {"the address of a switch in the Discovery List",
         none,
         [](ConfigurationForm& f) { f.ip = Ip("198.51.100.12"); },
         Refusal{"Duplicate IP address.", "Setting fail"},
         {}},
        {"the address of another monitored switch",
         none,
         [](ConfigurationForm& f) { f.ip = Ip("198.51.100.13"); },
         Refusal{"Duplicate IP address.", "Setting fail"},
         {}},
        {"the duplicate before the mask",
         none,
         [](ConfigurationForm& f) {
             f.ip = Ip("198.51.100.12");
             f.mask = Ip("255.255.255.255");
         },
         Refusal{"Duplicate IP address.", "Setting fail"},
         {}},
        {"192.168.1.255 in 255.255.255.0",
         none,
         [](ConfigurationForm& f) {
             f.ip = Ip("192.168.1.255");
             f.gateway = Ip("192.168.1.1");
         },
         Refusal{"Invalid subnet mask."},
         {}},
        {"mask 255.255.255.255",
         none,
         [](ConfigurationForm& f) { f.mask = Ip("255.255.255.255"); },
         Refusal{"Invalid subnet mask."},
         {}},
        {"mask 0.255.255.0",
         none,
         [](ConfigurationForm& f) { f.mask = Ip("0.255.255.0"); },
         Refusal{"Invalid subnet mask."},
         {}},
        {"mask 255.0.255.0",
         none,
         [](ConfigurationForm& f) { f.mask = Ip("255.0.255.0"); },
         Refusal{"Invalid subnet mask."},
         {}},
        {"gateway 0.0.0.0",
         none,
         [](ConfigurationForm& f) { f.gateway = 0; },
         Refusal{"Invalid gateway IP address."},
         {}},
        {"a gateway in another subnet",
         none,
         [](ConfigurationForm& f) { f.gateway = Ip("198.51.101.1"); },
         Refusal{"Gateway and IP addresses are not in the same subnet."},
         {}},
        {"trap 0.0.0.0",
         none,
         [](ConfigurationForm& f) { f.trap = 0; },
         {},
         {.trap = "00 00 00 00"}},
        {"trap 127.0.0.1",
         none,
         [](ConfigurationForm& f) { f.trap = Ip("127.0.0.1"); },
         Refusal{"Error Trap IP"},
         {}},
        {"trap 224.0.0.1",
         none,
         [](ConfigurationForm& f) { f.trap = Ip("224.0.0.1"); },
         Refusal{"Error Trap IP"},
         {}},
        {"group interval 119",
         none,
         [](ConfigurationForm& f) { f.groupInterval = "119"; },
         Refusal{kRangeMessage},
         {}},
        {"group interval 1226",
         none,
         [](ConfigurationForm& f) { f.groupInterval = "1226"; },
         Refusal{kRangeMessage},
         {}},
        {"group interval 1225",
         none,
         [](ConfigurationForm& f) { f.groupInterval = "1225"; },
         {},
         {.groupInterval = "00 00 04 c9"}},
        {"group interval 120",
         none,
         [](ConfigurationForm& f) { f.groupInterval = "120"; },
         {},
         {.groupInterval = "00 00 00 78"}},
        {"an empty group interval",
         none,
         [](ConfigurationForm& f) { f.groupInterval = ""; },
         {},
         {.groupInterval = "00 00 00 00"}},
        {"group interval 0",
         none,
         [](ConfigurationForm& f) { f.groupInterval = "0"; },
         {},
         {.groupInterval = "00 00 00 00"}},
        {"group interval 12a",
         none,
         [](ConfigurationForm& f) { f.groupInterval = "12a"; },
         Refusal{"Group Interval only includes 0-9"},
         {}},
        {"a switch that reports no group interval",
         [](DeviceEntry& d, EcfSettings&) { d.groupInterval = kGroupIntervalNotReported; },
         keep,
         {},
         {.groupInterval = ""}},
        {"no group interval feature",
         [](DeviceEntry&, EcfSettings& s) { s.multicast_interface_on_off = 0; },
         [](ConfigurationForm& f) { f.groupInterval = "12a"; },
         {},
         {.groupInterval = ""}},
        {"DHCP turned on: no address checks, addresses 0.0.0.0",
         none,
         [](ConfigurationForm& f) {
             f.enableChecked = true;
             f.disableChecked = false;
             f.ip = 0;
             f.mask = Ip("255.0.255.0");
             f.gateway = 0;
         },
         {},
         {.ip = "00 00 00 00", .gateway = "00 00 00 00", .mask = "00 00 00 00", .dhcp = "00 01"}},
        {"DHCP turned on still checks the trap",
         none,
         [](ConfigurationForm& f) {
             f.enableChecked = true;
             f.disableChecked = false;
             f.trap = Ip("127.0.0.1");
         },
         Refusal{"Error Trap IP"},
         {}},
        {"DHCP left on: the addresses as they stand, no DHCP item",
         [](DeviceEntry& d, EcfSettings&) { d.dhcpState = kDhcpStateOn; },
         keep,
         {},
         {}},
        {"DHCP turned off",
         [](DeviceEntry& d, EcfSettings&) { d.dhcpState = kDhcpStateOn; },
         [](ConfigurationForm& f) {
             // The switch reports DHCP on and the form turns it off, which adds the DHCP item 00
             // 00 while the addresses keep their reported values.
             f.enableChecked = false;
             f.disableChecked = true;
         },
         {},
         {.dhcp = "00 00"}},
        {"a switch that reports no DHCP",
         [](DeviceEntry& d, EcfSettings&) { d.dhcpState = kDhcpStateNotReported; },
         keep,
         {},
         {}},
        {"a switch that reports no DHCP has its addresses checked",
         [](DeviceEntry& d, EcfSettings&) { d.dhcpState = kDhcpStateNotReported; },
         [](ConfigurationForm& f) { f.ip = 0; },
         Refusal{"Invalid IP address."},
         {}},
    };
    // Every case gets a fresh fixture with A monitored in row 0, C monitored and B discovered, and
    // the set is launched on A.
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ConfigFixture f;
        DeviceEntry a = test::ReportedSwitch("02005e00000b", "198.51.100.11");
        // before runs before A is listed, so the table holds the changed report; settings are
        // changed before OpenConfiguration reads them.
        c.before(a, f.settings);
        f.Monitor(a);
        f.Monitor(test::ReportedSwitch("02005e00000d", "198.51.100.13"));
        f.Discovered(test::ReportedSwitch("02005e00000c", "198.51.100.12"));
        ASSERT_TRUE(f.Launch(DeviceCommand::ConfigureSettings, ListOrigin::Monitor, 0));

        // The form starts as the dialog would open it, with an empty password, so "admin" is
        // filled in before the case's own changes.
        ConfigurationForm form = OpenConfiguration(f.TargetEntry(), f.settings).form;
        form.password = "admin";
        c.typed(form);
        const std::optional<Refusal> refusal = f.SetConfiguration(form);
        // Refusals come back as their words and caption, and SetConfiguration posts nothing
        // itself.
        EXPECT_EQ(refusal, c.refusal);
        // The dialog shows the refusal; the logic shows nothing itself.
        EXPECT_TRUE(f.boxes.shown.empty());
        if (c.refusal) {
            EXPECT_EQ(f.SentCount(), 0u);
            // A refused set leaves no pending set behind: the pending MAC is empty.
            EXPECT_EQ(f.PendingMac(), "");
        } else {
            ASSERT_EQ(f.Unicast().sent.size(), 1u);
            EXPECT_EQ(f.Unicast().sent[0].address, Ip("198.51.100.11"));
            // Both the address and the port are checked, and the port is the agent port from the
            // shipped settings.
            EXPECT_EQ(f.Unicast().sent[0].port, test::kAgentPort);
            std::vector<uint8_t> datagram = Hex(test::SetHeader(CMD_SET_UNICAST, kMacA));
            const std::vector<uint8_t> attributes = c.sent.Attributes();
            datagram.insert(datagram.end(), attributes.begin(), attributes.end());
            EXPECT_EQ(f.Unicast().sent[0].bytes, datagram);
            EXPECT_EQ(f.SentCount(), 1u);
        }
        // The password does not stay behind in the set record.
        const DeviceEntry& record = f.setting.SetRecord();
        // Whether the set was refused or sent, every byte of the password in the set record is
        // zero afterwards.
        EXPECT_EQ(std::vector<char>(std::begin(record.password), std::end(record.password)),
                  std::vector<char>(sizeof record.password, '\0'));
    }
}

// Two monitored switches, A and C. SetUp does not launch, so tests can change the table, the
// sequence or a socket first.
struct SentToMonitored : ::testing::Test, test::ConfigFixture {
    void SetUp() override {
        Monitor(test::ReportedSwitch("02005e00000b", "198.51.100.11"));
        Monitor(test::ReportedSwitch("02005e00000d", "198.51.100.13"));
    }
    // The form is read again from the target's current entry on each call, so repeated sets in one
    // test start from the same fields.
    std::optional<Refusal> SetWith(const std::function<void(ConfigurationForm&)>& typed) {
        ConfigurationForm form = OpenConfiguration(TargetEntry(), settings).form;
        form.password = "admin";
        typed(form);
        return SetConfiguration(form);
    }
};

TEST_F(SentToMonitored, OneUnicastDatagramCountedForTheTargetAlone) {
    // Both switches start unanswered with one miss, so the effect of the send on each counter can
    // be told apart.
    tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.answered = kNotAnswered; });
    tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.unansweredCount = 1; });
    tables.monitorTable.Edit(1, [](SwitchRecord& held) { held.answered = kNotAnswered; });
    tables.monitorTable.Edit(1, [](SwitchRecord& held) { held.unansweredCount = 1; });
    // Two accepted broadcast replies bring the sequence counter to 2, which the request's header
    // must carry.
    AdvanceSequence(2);
    ASSERT_TRUE(Launch(DeviceCommand::ConfigureSettings, ListOrigin::Monitor, 0));
    // A new address: the request still goes to the address the switch has now.
    EXPECT_EQ(SetWith([](ConfigurationForm& form) { form.ip = Ip("198.51.100.20"); }),
              std::nullopt);
    ASSERT_EQ(Unicast().sent.size(), 1u);
    EXPECT_EQ(Unicast().sent[0].address, Ip("198.51.100.11"));
    // The first 40 bytes are the header; SetHeader is given sequence 2 here.
    EXPECT_EQ(
        std::vector<uint8_t>(Unicast().sent[0].bytes.begin(), Unicast().sent[0].bytes.begin() + 40),
        Hex(test::SetHeader(CMD_SET_UNICAST, kMacA, 2)));
    // Only the send is logged: this path neither drops nor joins the group, unlike the dialog's
    // Set.
    EXPECT_EQ(shared.log, std::vector<std::string>{"send 23058"});
    // Only the target's miss count goes up, from 1 to 2; switch C keeps 1.
    EXPECT_EQ(tables.monitorTable[0].unansweredCount, 2);
    EXPECT_EQ(tables.monitorTable[1].unansweredCount, 1);
    // The pending set records the target's MAC and the new address, not the address the request
    // was sent to.
    EXPECT_EQ(PendingMac(), "02005e00000b");
    EXPECT_EQ(protocolState.PendingSetIp(), Ip("198.51.100.20"));
    // Sending does not move the counter on.
    EXPECT_EQ(protocolState.SequenceCounter(), 2);
}

TEST_F(SentToMonitored, AFailedSendShowsAnOwnerlessBox) {
    // The unicast fake now refuses every send.
    Unicast().failSends = true;
    ASSERT_TRUE(Launch(DeviceCommand::ConfigureSettings, ListOrigin::Monitor, 0));
    // A failed send is not a refusal: the call returns nothing, and Told posts the failure in an
    // ownerless box.
    EXPECT_EQ(SetWith([](ConfigurationForm&) {}), std::nullopt);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(test::Shown(boxes),
              std::vector<std::string>{"Error [error] Unicast set send error."});
    EXPECT_TRUE(boxes.shown[0].ownerless);
    // One attempt only; the send is not retried.
    EXPECT_EQ(Unicast().sendAttempts, 1);
}

TEST_F(SentToMonitored, TheDuplicateTestScansTheRowsThereWereAtLaunch) {
    // Launching counts the rows at that moment: A and C.
    ASSERT_TRUE(Launch(DeviceCommand::ConfigureSettings, ListOrigin::Monitor, 0));
    // Switches that arrive while the dialog is open are not looked at.
    Monitor(test::ReportedSwitch("02005e00000e", "198.51.100.14"));
    Discovered(test::ReportedSwitch("02005e00000f", "198.51.100.15"));
    // Each accepted call sends a request; .14 and .15 arrived after launch and pass, while .13 was
    // counted at launch and is refused.
    EXPECT_EQ(SetWith([](ConfigurationForm& form) { form.ip = Ip("198.51.100.14"); }),
              std::nullopt);
    EXPECT_EQ(SetWith([](ConfigurationForm& form) { form.ip = Ip("198.51.100.15"); }),
              std::nullopt);
    EXPECT_EQ(SetWith([](ConfigurationForm& form) { form.ip = Ip("198.51.100.13"); }),
              (Refusal{"Duplicate IP address.", "Setting fail"}));
}

TEST_F(SentToMonitored, OnlyWhatTheCapabilityMaskAllowsTravels) {
    // Each case sets the switch's first capability word and gives the attribute bytes and pending
    // address expected after the header. In every case here, the attribute with code c is kept
    // when bit c-1 is set. For example, 0x106 sets bits 1, 2 and 8, which keeps codes 02, 03 and
    // 09.
    struct Case {
        uint32_t mask;
        const char* sent;
        uint32_t pendingIp;
    } cases[] = {
        // Interface version 1 and 2 defaults: no group interval, and no DHCP below 0x200.
        {0x1FF,
         "00 09 00 09 'admin' 00 01 00 0a 'NL-508' 00 02 00 0a 'core-a' 00 03 00 0a 'rack 1' "
         "00 04 00 08 c6 33 64 0b 00 06 00 08 c6 33 64 01 00 07 00 08 c6 33 64 01 "
         "00 05 00 08 ff ff ff 00",
         Ip("198.51.100.11")},
        {0x3FF,
         "00 09 00 09 'admin' 00 01 00 0a 'NL-508' 00 02 00 0a 'core-a' 00 03 00 0a 'rack 1' "
         "00 04 00 08 c6 33 64 0b 00 06 00 08 c6 33 64 01 00 07 00 08 c6 33 64 01 "
         "00 05 00 08 ff ff ff 00 00 0a 00 06 00 00",
         Ip("198.51.100.11")},
        // Without the address bit the pending address stays as it was.
        {0x106, "00 09 00 09 'admin' 00 02 00 0a 'core-a' 00 03 00 0a 'rack 1'", 0},
        {0x200000, "00 16 00 08 00 00 01 2c", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The fixture is shared by the loop, so the last case's datagram and pending set are
        // cleared first.
        Unicast().sent.clear();
        protocolState.ClearPendingSet();
        // The switch reports DHCP on; the operator turns it off.
        tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.dhcpState = kDhcpStateOn; });
        tables.monitorTable.Edit(0, [&](SwitchRecord& held) { held.capabilities[0] = c.mask; });
        ASSERT_TRUE(Launch(DeviceCommand::ConfigureSettings, ListOrigin::Monitor, 0));
        ASSERT_EQ(SetWith([](ConfigurationForm& form) {
                      form.enableChecked = false;
                      form.disableChecked = true;
                  }),
                  std::nullopt);
        ASSERT_EQ(Unicast().sent.size(), 1u);
        const std::vector<uint8_t>& bytes = Unicast().sent[0].bytes;
        // Only the attributes are compared, from byte 40 on.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.end()), Hex(c.sent));
        // With code 04 (bit 3) masked out, as in 0x106 and 0x200000, the pending IP stays 0.
        EXPECT_EQ(protocolState.PendingSetIp(), c.pendingIp);
    }
}

// Three monitored and two discovered switches; the set is launched on the first discovered one, B
// at 198.51.100.12.
struct SentToDiscovered : ::testing::Test, test::ConfigFixture {
    void SetUp() override {
        Monitor(test::ReportedSwitch("02005e000015", "198.51.100.21"));
        Monitor(test::ReportedSwitch("02005e000016", "198.51.100.22"));
        Monitor(test::ReportedSwitch("02005e000017", "198.51.100.23"));
        Discovered(test::ReportedSwitch("02005e00000c", "198.51.100.12"));
        Discovered(test::ReportedSwitch("02005e00000e", "198.51.100.14"));
        ASSERT_TRUE(Launch(DeviceCommand::ConfigureSettings, ListOrigin::Discovery, 0));
    }
    // Only the IP address changes from the form as it opened.
    std::optional<Refusal> SetWith(uint32_t ip) {
        ConfigurationForm form = OpenConfiguration(TargetEntry(), settings).form;
        form.password = "admin";
        form.ip = ip;
        return SetConfiguration(form);
    }
};

TEST_F(SentToDiscovered, ABroadcastAndAGroupDatagramWithTheSameBytes) {
    // Row 0 answered, row 1 missed twice, row 2 unanswered with no misses, so the three counters
    // can each be told apart after the send.
    tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.answered = kAnswered; });
    tables.monitorTable.Edit(0, [](SwitchRecord& held) { held.unansweredCount = 0; });
    tables.monitorTable.Edit(1, [](SwitchRecord& held) { held.answered = kNotAnswered; });
    tables.monitorTable.Edit(1, [](SwitchRecord& held) { held.unansweredCount = 2; });
    tables.monitorTable.Edit(2, [](SwitchRecord& held) { held.answered = kNotAnswered; });
    tables.monitorTable.Edit(2, [](SwitchRecord& held) { held.unansweredCount = 0; });
    // 0x0102 accepted replies put 0x0102 into the request's sequence.
    AdvanceSequence(0x0102);
    ASSERT_EQ(SetWith(Ip("198.51.100.12")), std::nullopt);
    ASSERT_EQ(Broadcast().sent.size(), 1u);
    ASSERT_EQ(Group().sent.size(), 1u);
    EXPECT_TRUE(Unicast().sent.empty());
    EXPECT_EQ(Broadcast().sent[0].address, 0xFFFFFFFFu);
    EXPECT_EQ(Broadcast().sent[0].port, test::kAgentPort);
    EXPECT_EQ(Group().sent[0].address, test::kGroupAddress);
    EXPECT_EQ(Group().sent[0].port, test::kAgentPort);
    std::vector<uint8_t> datagram =
        Hex(test::SetHeader(CMD_SET_BROADCAST, "02 00 5e 00 00 0c", 0x0102));
    // The address item carries c6 33 64 0c, the switch's own .12. No DHCP item travels because the
    // form left DHCP as it was.
    const std::vector<uint8_t> attributes =
        Hex("00 09 00 09 'admin' 00 01 00 0a 'NL-508' 00 02 00 0a 'core-a' 00 03 00 0a 'rack 1' "
            "00 04 00 08 c6 33 64 0c 00 06 00 08 c6 33 64 01 00 07 00 08 c6 33 64 01 "
            "00 05 00 08 ff ff ff 00 00 16 00 08 00 00 01 2c");
    datagram.insert(datagram.end(), attributes.begin(), attributes.end());
    EXPECT_EQ(Broadcast().sent[0].bytes, datagram);
    EXPECT_EQ(Group().sent[0].bytes, datagram);
    // Every monitored switch hears the broadcast, and is counted as if it were polled.
    EXPECT_EQ(tables.monitorTable[0].answered, kNotAnswered);
    EXPECT_EQ(tables.monitorTable[0].unansweredCount, 0);
    EXPECT_EQ(tables.monitorTable[1].unansweredCount, 3);
    EXPECT_EQ(tables.monitorTable[2].unansweredCount, 1);
    EXPECT_EQ(PendingMac(), "02005e00000c");
    EXPECT_EQ(protocolState.PendingSetIp(), Ip("198.51.100.12"));
}

TEST_F(SentToDiscovered, OnlyMonitoredAddressesAreDuplicates) {
    EXPECT_EQ(SetWith(Ip("198.51.100.22")), (Refusal{"Duplicate IP address.", "Setting fail"}));
    EXPECT_EQ(SentCount(), 0u);
    // Another discovered switch's address is not looked at.
    EXPECT_EQ(SetWith(Ip("198.51.100.14")), std::nullopt);
    // One broadcast, from the accepted set alone.
    EXPECT_EQ(Broadcast().sent.size(), 1u);
}

TEST_F(SentToDiscovered, AFailedBroadcastIsNotFollowedByTheGroupSend) {
    Broadcast().failSends = true;
    // The failure is not a refusal; the group send is skipped after the broadcast fails, and the
    // failure shows in an ownerless box.
    ASSERT_EQ(SetWith(Ip("198.51.100.12")), std::nullopt);
    EXPECT_EQ(Broadcast().sendAttempts, 1);
    EXPECT_EQ(Group().sendAttempts, 0);
    EXPECT_EQ(test::Shown(boxes), std::vector<std::string>{"Error [error] UDP set send error"});
    EXPECT_TRUE(boxes.shown[0].ownerless);
}

// A group failure after a successful broadcast shows the same box.
TEST_F(SentToDiscovered, AFailedGroupSendIsShownToo) {
    Group().failSends = true;
    ASSERT_EQ(SetWith(Ip("198.51.100.12")), std::nullopt);
    EXPECT_EQ(Broadcast().sent.size(), 1u);
    EXPECT_EQ(Group().sendAttempts, 1);
    EXPECT_EQ(test::Shown(boxes), std::vector<std::string>{"Error [error] UDP set send error"});
    EXPECT_TRUE(boxes.shown[0].ownerless);
}

} // namespace
} // namespace nelumo
