// The Start button of the upgrade window without the window: the group re-join, the checks
// of the password and the file, the trigger datagram and the two-second wait for its
// acknowledgement.
#include "UpgradeFixture.h"

#include "support/Hex.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace nelumo {
namespace {

using test::Hex;
using test::Ip;
using test::Shown;

// Each test starts with a prepared target, a recording window attached to the run, and a 1000-byte
// firmware file; whileOpen records the fake clock's time whenever a box opens.
struct FirmwareStartTest : ::testing::Test, test::UpgradeFixture {
    // Replaced by NewWindow, which attaches the new window to the run.
    std::unique_ptr<test::RecordingFeedback> window;
    std::string firmware = cfg.file("switch-2.10.hex");
    // Fake-clock times in milliseconds at which boxes opened.
    std::vector<int64_t> boxTimes;

    FirmwareStartTest() {
        PrepareTarget();
        NewWindow();
        test::WriteBytes(firmware, std::vector<uint8_t>(1000, 0x5a));
        boxes.whileOpen = [this](const Notice&) { boxTimes.push_back(timers.now); };
    }
    // A fresh window per case keeps the states and Start endings of an earlier Start out of the
    // next case's expectations.
    void NewWindow() {
        window = std::make_unique<test::RecordingFeedback>(boxes);
        run->Attach(window.get());
    }
    // An empty path means the fixture's firmware file, so a case cannot pass an empty path through
    // here.
    void Start(const std::string& password = "admin", const std::string& path = {}) {
        run->Start(password, path.empty() ? firmware : path);
    }
    // Write requests sent: transfers started.
    size_t TransferStarts() const { return transferSockets.back()->sent.size(); }
    // Keeps only the reason of each Start ending the window was told of.
    std::vector<OutcomeReason> StartEnds() const {
        std::vector<OutcomeReason> reasons;
        for (const Outcome& outcome : window->startEnds) {
            reasons.push_back(outcome.reason);
        }
        return reasons;
    }
    // A path of exactly n characters to a file that exists.
    std::string PathOfLength(size_t n) {
        // The padding makes the whole path n characters: a 7-character folder with n = 128 gives
        // 121 'f's. n must be at least the folder's length.
        const std::string folder = cfg.path() + "/";
        const std::string path = folder + std::string(n - folder.size(), 'f');
        test::WriteBytes(path, {0x01});
        return path;
    }
    // A file of n bytes that takes no room on disk.
    std::string FileOfSize(uintmax_t n) {
        // Every call reuses the name large.hex, so a later call replaces the earlier file.
        const std::string path = cfg.file("large.hex");
        test::WriteBytes(path, {});
        std::filesystem::resize_file(path, n);
        return path;
    }
    // Datagrams sent on the unicast socket; the trigger is sent only there.
    std::vector<test::FakeSocket::Sent> Triggers() { return Unicast().sent; }
};

TEST_F(FirmwareStartTest, WaitShowsAtOnceAndTheGroupIsRejoinedBeforeAnyCheck) {
    // Even with a refused password, the group is dropped at once and Wait shows before any check.
    Start("");
    EXPECT_EQ(window->states, std::vector<std::string>{"Wait...."});
    EXPECT_EQ(shared.log, std::vector<std::string>{"drop 239.255.100.200"});
    // The join comes at 200 ms after the drop and the checks at 500 ms, so the refusal box opens
    // at 500.
    AdvanceTo(199);
    EXPECT_EQ(shared.log.size(), 1u);
    AdvanceTo(200);
    EXPECT_EQ(shared.log.back(), "join 239.255.100.200");
    AdvanceTo(499);
    EXPECT_TRUE(boxes.shown.empty());
    AdvanceTo(500);
    EXPECT_EQ(Shown(boxes),
              std::vector<std::string>{"Error [error] Password must be 1-20 characters long."});
    EXPECT_EQ(boxTimes, std::vector<int64_t>{500});
}

TEST_F(FirmwareStartTest, RefusalsShowTheirBoxAndSendNothing) {
    struct Case {
        const char* name;
        std::string password;
        std::string path; // empty: the firmware file
        const char* box;
    };
    // The third case shows that the password is checked before the file. The limit 33553920 is
    // 65535 × 512.
    const Case cases[] = {
        {"empty password", "", "", "Password must be 1-20 characters long."},
        {"21-character password", std::string(21, 'p'), "",
         "Password must be 1-20 characters long."},
        {"the password before the file", "", cfg.file("missing.hex"),
         "Password must be 1-20 characters long."},
        {"missing file", "admin", cfg.file("missing.hex"), "Firmware file not found"},
        {"a folder", "admin", cfg.path(), "Firmware file not found"},
        {"128-character path", "admin", PathOfLength(128),
         "The firmware path is too long.\nChoose a file whose path has at most 127 characters."},
        {"file of 65535 blocks", "admin", FileOfSize(33553920),
         "The firmware file is too large.\nA file must be smaller than 33553920 bytes."},
    };
    // A refusal never records its path: the path set here must survive every case.
    run->SetFirmwarePath("/srv/firmware/last.hex");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        boxes.shown.clear();
        Start(c.password, c.path);
        // Runs every pending timer, including the 500 ms check.
        timers.RunAll();
        EXPECT_EQ(Shown(boxes), std::vector<std::string>{std::string("Error [error] ") + c.box});
        EXPECT_EQ(window->states, std::vector<std::string>{"Wait...."});
        EXPECT_EQ(StartEnds(), std::vector<OutcomeReason>{OutcomeReason::RefusedByCheck});
        EXPECT_TRUE(Triggers().empty());
        EXPECT_EQ(run->FirmwarePath(), "/srv/firmware/last.hex");
    }
}

TEST_F(FirmwareStartTest, TheLargestFileAndTheLongestPathAreTaken) {
    // The limits are exclusive: 127 characters and 33553919 bytes are taken, and each Start sends
    // one trigger. RunAll lets the unanswered wait end before the next Start.
    for (const std::string& path : {PathOfLength(127), FileOfSize(33553919)}) {
        SCOPED_TRACE(path);
        Start("admin", path);
        AdvanceTo(timers.now + 500);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(run->FirmwarePath(), path);
        timers.RunAll();
    }
    EXPECT_EQ(Triggers().size(), 2u);
}

TEST_F(FirmwareStartTest, TheTriggerByteForByte) {
    // The sequence counter as earlier replies left it.
    for (int i = 0; i < 0x0102; ++i)
        protocolState.AcceptReplySequence(CMD_SET_BROADCAST_REPLY, protocolState.SequenceCounter());
    // Bytes 4 to 9 carry the target's MAC 02005e000007.
    const std::string header = "00 02 00 00 02 00 5e 00 00 07 00 00 00 0a 00 00 4e 4c 4d 4f "
                               "00 00 00 00 00 00 01 02 00 00 00 00 00 00 00 00 00 00 00 00 ";
    struct Case {
        std::string password;
        std::string attribute;
    } cases[] = {
        {"s3cret", "00 09 00 0a 's3cret'"},
        {"a", "00 09 00 05 'a'"},
        {"abcdefghijklmnopqrst", "00 09 00 18 'abcdefghijklmnopqrst'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // Cleared so that each case's trigger is Triggers()[0].
        Unicast().sent.clear();
        Start(c.password);
        AdvanceTo(timers.now + 500);
        ASSERT_EQ(Triggers().size(), 1u);
        EXPECT_EQ(Triggers()[0].address, Ip("198.51.100.7"));
        EXPECT_EQ(Triggers()[0].port, test::kAgentPort);
        EXPECT_EQ(Triggers()[0].bytes, Hex(header + c.attribute));
        // 40 header bytes plus 4 attribute-head bytes plus the password.
        EXPECT_EQ(Triggers()[0].bytes.size(), 44 + c.password.size());
        timers.RunAll();
    }
    // The trigger goes only to the target's address: nothing is sent on the broadcast or group
    // sockets.
    EXPECT_TRUE(Broadcast().sent.empty());
    EXPECT_TRUE(Group().sent.empty());
    EXPECT_EQ(run->FirmwarePath(), firmware);
}

TEST_F(FirmwareStartTest, TheAcknowledgementOfAnEarlierTriggerIsForgottenBeforeTheSend) {
    // An acknowledgement counted before Start; the snapshot at send time must already show 0, so
    // this earlier acknowledgement cannot start a transfer.
    run->OnTriggerAcknowledged();
    std::vector<uint16_t> atSend;
    Unicast().onSend = [&] { atSend.push_back(run->TriggerAcknowledged()); };
    Start();
    timers.RunAll();
    EXPECT_EQ(atSend, std::vector<uint16_t>{0});
    EXPECT_EQ(window->states, (std::vector<std::string>{"Wait....", "Trigger failed"}));
    EXPECT_EQ(TransferStarts(), 0u);
}

TEST_F(FirmwareStartTest, ATriggerThatCannotBeSentEndsTheStart) {
    // A failed send is a local error: a box at 500 ms, and no "Trigger failed" state.
    Unicast().failSends = true;
    Start();
    timers.RunAll();
    EXPECT_EQ(Shown(boxes), std::vector<std::string>{"Error [error] Upgrade trigger send error"});
    EXPECT_EQ(boxTimes, std::vector<int64_t>{500});
    EXPECT_EQ(window->states, std::vector<std::string>{"Wait...."});
    EXPECT_EQ(StartEnds(), std::vector<OutcomeReason>{OutcomeReason::LocalError});
    EXPECT_EQ(TransferStarts(), 0u);
}

TEST_F(FirmwareStartTest, WithoutAnAcknowledgementWithinTwoSecondsTheTriggerFailed) {
    Start();
    // The deadline is 2500 ms, the trigger sent at 500 plus two seconds; an answer at 2600 comes
    // after the failure.
    At(2600, [this] { TargetAnswersTrigger(); }); // too late
    AdvanceTo(2499);
    EXPECT_EQ(window->states, std::vector<std::string>{"Wait...."});
    EXPECT_TRUE(window->startEnds.empty());
    AdvanceTo(2500);
    EXPECT_EQ(window->states, (std::vector<std::string>{"Wait....", "Trigger failed"}));
    EXPECT_EQ(StartEnds(), std::vector<OutcomeReason>{OutcomeReason::NoAnswer});
    timers.RunAll();
    EXPECT_EQ(TransferStarts(), 0u);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FirmwareStartTest, AnAcknowledgementStartsTheTransferAfterTheWait) {
    Start();
    // The acknowledgement counts at once, but the transfer still waits for the two seconds to end,
    // then a second "Wait...." shows and no timer is left pending.
    At(600, [this] { TargetAnswersTrigger(); });
    AdvanceTo(2499);
    EXPECT_EQ(run->TriggerAcknowledged(), 1);
    EXPECT_EQ(TransferStarts(), 0u);
    AdvanceTo(2500);
    EXPECT_EQ(TransferStarts(), 1u);
    EXPECT_EQ(window->states, (std::vector<std::string>{"Wait....", "Wait...."}));
    EXPECT_EQ(StartEnds(), std::vector<OutcomeReason>{OutcomeReason::Done});
    EXPECT_EQ(run->Stage(), UpgradeStage::Transferring);
    EXPECT_EQ(timers.Pending(), 0u);
    // The write request names the file as it was when Start looked at it.
    EXPECT_NE(std::string(transferSockets.back()->sent[0].bytes.begin(),
                          transferSockets.back()->sent[0].bytes.end())
                  .find(firmware),
              std::string::npos);
    EXPECT_EQ(run->FirmwarePath(), firmware);
}

TEST_F(FirmwareStartTest, ATransferThatCannotStartForgetsTheAcknowledgement) {
    // When the transfer socket cannot bind its port, the acknowledgement is reset and the run goes
    // back to Ready.
    transferSockets.back()->openResult = TransferSocket::OpenResult::BindFailed;
    Start();
    At(600, [this] { TargetAnswersTrigger(); });
    timers.RunAll();
    EXPECT_EQ(transferSockets.back()->openedPorts, std::vector<uint16_t>{64517});
    EXPECT_EQ(run->TriggerAcknowledged(), 0);
    EXPECT_EQ(window->states, (std::vector<std::string>{"Wait....", "Wait...."}));
    // The engine told it in its own box.
    EXPECT_EQ(Shown(boxes), std::vector<std::string>{"Error [error] Bind tftps socket error"});
    EXPECT_EQ(StartEnds(), std::vector<OutcomeReason>{OutcomeReason::LocalError});
    EXPECT_EQ(run->Stage(), UpgradeStage::Ready);
}

TEST_F(FirmwareStartTest, ASecondStartNeedsItsOwnAcknowledgementAndCarriesTheNextSequence) {
    Start();
    At(600, [this] { TargetAnswersTrigger(); });
    timers.RunAll();
    ASSERT_EQ(TransferStarts(), 1u);
    // Cancel leaves the first acknowledgement behind; the second Start must not reuse it.
    run->Cancel();
    Start(); // the switch stays silent this time
    timers.RunAll();
    EXPECT_EQ(TransferStarts(), 1u);
    EXPECT_EQ(window->states.back(), "Trigger failed");
    ASSERT_EQ(Triggers().size(), 2u);
    // Byte 27 is the sequence's low byte: each trigger carries one more than the last.
    EXPECT_EQ(Triggers()[0].bytes[27], 0x00);
    EXPECT_EQ(Triggers()[1].bytes[27], 0x01);
}

TEST_F(FirmwareStartTest, AWrongPasswordShowsTheSwitchsVerdictThenTheTriggerFailed) {
    Start("wrong");
    // The switch's refusal opens its box at once and leaves the acknowledgement at 0; the run
    // still ends only at the 2500 ms deadline.
    At(600, [this] { TargetAnswersTrigger(STATUS_PASSWORD); });
    AdvanceTo(600);
    EXPECT_EQ(Shown(boxes), std::vector<std::string>{"Error [error] Password error."});
    EXPECT_EQ(run->TriggerAcknowledged(), 0);
    timers.RunAll();
    EXPECT_EQ(window->states, (std::vector<std::string>{"Wait....", "Trigger failed"}));
    EXPECT_EQ(TransferStarts(), 0u);
    // The run ends refused by the switch, with its status: the box was the reply's own.
    ASSERT_EQ(window->startEnds.size(), 1u);
    EXPECT_EQ(window->startEnds[0], Outcome::RefusedBySwitch(STATUS_PASSWORD));
    // Still one box: ending the run opens no second one.
    EXPECT_EQ(Shown(boxes), std::vector<std::string>{"Error [error] Password error."});
    // The verdict carried the current sequence: the next trigger carries the one after it.
    Start("admin");
    timers.RunAll();
    ASSERT_EQ(Triggers().size(), 2u);
    EXPECT_EQ(Triggers()[1].bytes[27], Triggers()[0].bytes[27] + 1);
}

// Only the switch being upgraded can refuse its trigger: another switch's error reply during
// the wait shows its own box and leaves the trigger unanswered.
TEST_F(FirmwareStartTest, AnotherSwitchsErrorReplyIsNotTheTriggersVerdict) {
    Start();
    At(600, [this] {
        // An error reply from another MAC and address during the wait opens its box, but the Start
        // still ends with NoAnswer.
        Reply(CMD_UPGRADE_TRIGGER_REPLY, {0x02, 0x00, 0x5e, 0x00, 0x00, 0x08}, test::kOtherIp,
              STATUS_PASSWORD, protocolState.SequenceCounter());
    });
    timers.RunAll();
    EXPECT_EQ(Shown(boxes), std::vector<std::string>{"Error [error] Password error."});
    EXPECT_EQ(StartEnds(), std::vector<OutcomeReason>{OutcomeReason::NoAnswer});
    EXPECT_EQ(window->states, (std::vector<std::string>{"Wait....", "Trigger failed"}));
}

} // namespace
} // namespace nelumo
