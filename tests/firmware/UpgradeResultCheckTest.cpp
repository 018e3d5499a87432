// The result check after a complete transfer: 12 seconds for the switch to restart, then one
// discovery pass a second, at most 110, until the upgraded switch answers.
#include "UpgradeFixture.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

namespace nelumo {
namespace {

using test::Shown;

// The bare discovery request: version 2.000.000, no MAC, command 1, the tag, sequence 0.
const std::vector<uint8_t> kDiscoveryRequest =
    test::Hex("00 02 00 00 00 00 00 00 00 00 00 00 00 01 00 00 4e 4c 4d 4f "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");

// A result check of its own over the fixture's sockets and lists, and how it ended.
struct CheckOfItsOwn {
    // Members are built in declaration order, so context and ends exist before check takes them.
    // PrepareTarget monitors two switches and begins the upgrade of the second; pointing
    // checkContext here makes the dispatcher's rediscovery hook mark this context when the target
    // MAC answers.
    explicit CheckOfItsOwn(test::UpgradeFixture& f)
        : check(context, f.sockets, f.lists, f.settings, f.boxes, f.timers,
                [this](const Outcome& outcome) { ends.push_back(outcome); }) {
        f.PrepareTarget();
        context.SetTargetMacText(test::kTargetMac);
        f.checkContext = &context;
    }
    UpgradeContext context;
    std::vector<Outcome> ends;
    UpgradeResultCheck check;
};

// Base classes are built before members, so the fixture's sockets, lists and timers are ready when
// own is built from *this.
struct UpgradeResultCheckTest : ::testing::Test, test::UpgradeFixture {
    CheckOfItsOwn own{*this};
    UpgradeResultCheck& check = own.check;
    UpgradeContext& context = own.context;
    // The fake clock's time whenever a box opens.
    std::vector<int64_t> boxTimes;

    UpgradeResultCheckTest() {
        boxes.whileOpen = [this](const Notice&) { boxTimes.push_back(timers.now); };
    }
    // Each pass sends once on the broadcast socket, the first one created, so its send count is
    // the number of passes begun.
    size_t Passes() const { return created.at(0)->sent.size(); }
};

TEST_F(UpgradeResultCheckTest, ASwitchBackInTheFirstPassIsASuccessAtThirteenSeconds) {
    check.Start();
    AdvanceTo(11999);
    EXPECT_TRUE(shared.log.empty()); // nothing during the restart
    // The target answers 300 ms into the first pass, but the verdict waits for that pass's full
    // second: success at 13000, not 12300.
    At(12300, [this] { TargetAnswersDiscovery(); });
    AdvanceTo(12000);
    // At 12000 broadcast is turned on and the first pass sends twice to the agent port, once per
    // socket.
    EXPECT_EQ(shared.log, (std::vector<std::string>{"broadcast", "send 23058", "send 23058"}));
    AdvanceTo(12999);
    EXPECT_TRUE(boxes.shown.empty());
    AdvanceTo(13000);
    EXPECT_EQ(Shown(boxes),
              std::vector<std::string>{"Information [information] Firmware upgrade successful."});
    EXPECT_EQ(boxTimes, std::vector<int64_t>{13000});
    EXPECT_EQ(own.ends, std::vector<Outcome>{Outcome::Done()});
    EXPECT_EQ(Passes(), 1u);
    // The pass count is reset to 0 once the check ends.
    EXPECT_EQ(context.ResultPassCount(), 0u);
    EXPECT_FALSE(check.Running());
    EXPECT_EQ(timers.Pending(), 0u);
}

TEST_F(UpgradeResultCheckTest, EachPassSendsTheBareRequestToEverySwitchAndToTheGroup) {
    check.Start();
    // Passes begin at 12000, 13000 and 14000, one a second after the 12 s restart wait.
    AdvanceTo(14000); // passes 1 to 3 have begun
    ASSERT_EQ(Broadcast().sent.size(), 3u);
    ASSERT_EQ(Group().sent.size(), 3u);
    for (size_t pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(Broadcast().sent[pass].address, 0xFFFFFFFFu);
        EXPECT_EQ(Broadcast().sent[pass].port, test::kAgentPort);
        EXPECT_EQ(Broadcast().sent[pass].bytes, kDiscoveryRequest);
        EXPECT_EQ(Group().sent[pass].address, test::kGroupAddress);
        EXPECT_EQ(Group().sent[pass].port, test::kAgentPort);
        EXPECT_EQ(Group().sent[pass].bytes, kDiscoveryRequest);
    }
    EXPECT_TRUE(Unicast().sent.empty());
    EXPECT_EQ(context.ResultPassCount(), 3u);
    // Broadcast is turned on once, before the first pass.
    EXPECT_EQ(std::count(shared.log.begin(), shared.log.end(), "broadcast"), 1);
}

TEST_F(UpgradeResultCheckTest, ASilentSwitchIsAFailureAfter110Passes) {
    check.Start();
    // The 110th pass begins at 12000 + 109 × 1000 = 121000; the failure is told only when it ends
    // at 122000.
    AdvanceTo(121999);
    EXPECT_EQ(Passes(), 110u);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(context.ResultPassCount(), 110u);
    AdvanceTo(122000);
    EXPECT_EQ(Shown(boxes),
              std::vector<std::string>{"Information [warning] Firmware upgrade failed."});
    EXPECT_EQ(boxTimes, std::vector<int64_t>{122000});
    EXPECT_EQ(context.ResultPassCount(), 0u);
    EXPECT_FALSE(check.Running());
    EXPECT_EQ(timers.Pending(), 0u);
    EXPECT_EQ(Passes(), 110u);
}

TEST_F(UpgradeResultCheckTest, ASwitchBackInTheLastPassStillCounts) {
    check.Start();
    // An answer at 121500 falls inside the 110th pass, so it is judged at that pass's end, 122000.
    At(121500, [this] { TargetAnswersDiscovery(); });
    timers.RunAll();
    EXPECT_EQ(Shown(boxes),
              std::vector<std::string>{"Information [information] Firmware upgrade successful."});
    EXPECT_EQ(boxTimes, std::vector<int64_t>{122000});
}

TEST_F(UpgradeResultCheckTest, EachPassEmptiesTheDiscoveryListAndItsTableAndForgetsOldAnswers) {
    // An answer from before the restart does not count: the first pass forgets it.
    context.SetRediscovered(1);
    check.Start();
    At(12500, [this] { OtherAnswersDiscovery(); });
    AdvanceTo(12999);
    ASSERT_EQ(discoveryList.RowCount(), 1);
    EXPECT_EQ(discoveryList.Text(0, 1), test::kOtherIp);
    EXPECT_EQ(context.Rediscovered(), 0);
    // The pass starting at 13000 drops the other switch's row and frees its table slot before new
    // answers come in.
    AdvanceTo(13000);
    EXPECT_EQ(discoveryList.RowCount(), 0);
    EXPECT_TRUE(IsFree(tables.discoveryTable[0]));
    // The Monitor List keeps its rows; the target's answer refreshes its own row.
    EXPECT_EQ(monitorList.RowCount(), 2);
    At(13400, [this] {
        OtherAnswersDiscovery();
        TargetAnswersDiscovery();
    });
    AdvanceTo(14000);
    EXPECT_EQ(Shown(boxes),
              std::vector<std::string>{"Information [information] Firmware upgrade successful."});
    EXPECT_EQ(discoveryList.RowCount(), 1);
    // Slot 1 of the Monitor table is the target's, since PrepareTarget monitored it second.
    EXPECT_EQ(tables.monitorTable[1].answered, kAnswered);
}

TEST_F(UpgradeResultCheckTest, OnlyTheUpgradedSwitchCounts) {
    check.Start();
    // The neighbour answers 100 ms into every pass from the first to the 110th, yet the outcome is
    // NoAnswer.
    for (int64_t ms = 12100; ms < 122000; ms += 1000)
        At(ms, [this] { OtherAnswersDiscovery(); });
    timers.RunAll();
    EXPECT_EQ(Shown(boxes),
              std::vector<std::string>{"Information [warning] Firmware upgrade failed."});
    EXPECT_EQ(own.ends, std::vector<Outcome>{Outcome::NoAnswer()});
}

TEST_F(UpgradeResultCheckTest, SocketFailuresEndItWithoutAVerdict) {
    struct Case {
        const char* name;
        bool broadcastRefused;
        bool broadcastSendFails;
        bool groupSendFails;
        // Moment of the fake clock at which this case's send failures are switched on.
        int64_t failFrom; // ms
        const char* box;
        // Passes begun when the failure ends the check; 0 when broadcast is refused before the
        // first.
        size_t passes;
    } cases[] = {
        {"broadcast refused", true, false, false, 0, "Error [error] Set socketopt error", 0},
        {"broadcast send", false, true, false, 0,
         "Error [error] Please make sure your computer has an IP address.", 1},
        {"group send", false, false, true, 0,
         "Error [error] Please make sure your computer has an IP address.", 1},
        {"group send in the third pass", false, false, true, 13500,
         "Error [error] Please make sure your computer has an IP address.", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::UpgradeFixture f;
        CheckOfItsOwn its(f);
        if (c.broadcastRefused)
            f.shared.failures = {"broadcast"};
        f.At(c.failFrom, [&] {
            f.Broadcast().failSends = c.broadcastSendFails;
            f.Group().failSends = c.groupSendFails;
        });
        std::vector<int64_t> times;
        f.boxes.whileOpen = [&](const Notice&) { times.push_back(f.timers.now); };
        its.check.Start();
        f.timers.RunAll();
        EXPECT_EQ(Shown(f.boxes), std::vector<std::string>{c.box});
        // The box opens in the last pass begun: for the third-pass case 12000 + 2 × 1000 = 14000;
        // with no pass begun, at 12000.
        EXPECT_EQ(times, std::vector<int64_t>{12000 + int64_t(c.passes ? c.passes - 1 : 0) * 1000});
        // Each pass tries the broadcast before the group.
        EXPECT_EQ(f.Broadcast().sent.size(), c.broadcastSendFails ? 0 : c.passes);
        // The failing pass records no group send: either its broadcast failed first or the group
        // send itself failed, and a failed send is not recorded, so the group has one send fewer
        // than the passes.
        EXPECT_EQ(f.Group().sent.size(), c.passes ? c.passes - 1 : 0);
        EXPECT_FALSE(its.check.Running());
        ASSERT_EQ(its.ends.size(), 1u);
        // Socket failures end the check with LocalError rather than a success or failure verdict.
        EXPECT_EQ(its.ends[0].reason, OutcomeReason::LocalError);
    }
}

TEST_F(UpgradeResultCheckTest, AWindowThatClosedEndsItSilently) {
    check.Start();
    AdvanceTo(15000);
    // Closing every socket mid-check, as a closing window does, ends it with Cancelled, with no
    // box and no further socket use.
    sockets.CloseAll();
    shared.log.clear();
    timers.RunAll();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(shared.log.empty());
    EXPECT_FALSE(check.Running());
    EXPECT_EQ(own.ends, std::vector<Outcome>{Outcome::Cancelled()});
}

} // namespace
} // namespace nelumo
