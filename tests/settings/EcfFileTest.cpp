/*
 * Tests LoadSettings and SaveGroupInterval on a define.ecf in a temporary folder. The EcfFolder
 * fixture writes the ecftool encoding of a plain text there. Golden images made without the
 * program's code pin the bytes that saving writes. A private tmpfs lets the failure cases make the
 * folder read-only or full. Each load failure must return -1 and leave the settings as they were;
 * each save failure must carry its error and message and leave the file untouched.
 */
#include "settings/EcfFile.h"

#include "ecftool/EcfTool.h"
#include "support/Golden.h"
#include "support/PrivateMount.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace nelumo {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// The plain text the fixture encodes by default: a hex tag and base port, the multicast group, and
// the Group Interval entries, one per line.
const char* kPlain = "tag=4e4c4d4f\n"
                     "port=5a10\n"
                     "group=239.255.100.200\n"
                     "multicast_interface_on_off=1\n"
                     "multicast_timer_flag=0\n"
                     "strlen_multi_timer=1\n"
                     "multicast_timer=0\n";

// Pairs a temporary folder holding an encoded define.ecf with the settings that Load fills. Save
// writes the folder's file directly and does not touch settings.
struct EcfFolder {
    TempFolder folder;
    EcfSettings settings;

    explicit EcfFolder(const std::string& plain = kPlain) { Write(ecftool::Encode(plain)); }
    void Write(const std::vector<uint8_t>& image) { WriteBytes(Path(), image); }
    std::string Path() const { return folder.file("define.ecf"); }
    int Load() { return LoadSettings(folder.path(), settings); }
    EcfSaveResult Save(std::string_view value, char flag) {
        return SaveGroupInterval(folder.path(), value, flag);
    }
};

// The other ports are derived from the base 0x5a10: unicast is base + 1, agent is base + 2, and
// group is base + 6.
TEST(LoadSettings, ReadsEveryValueAndDerivesThePorts) {
    EcfFolder ecf;
    ASSERT_EQ(ecf.Load(), 0);
    EXPECT_EQ(ecf.settings.headerTag, 0x4e4c4d4fu);
    EXPECT_EQ(ecf.settings.basePort, 0x5a10);
    EXPECT_EQ(ecf.settings.unicastPort, 0x5a11);
    EXPECT_EQ(ecf.settings.agentPort, 0x5a12);
    EXPECT_EQ(ecf.settings.groupPort, 0x5a16);
    EXPECT_STREQ(ecf.settings.groupAddress, "239.255.100.200");
    EXPECT_EQ(ecf.settings.multicast_interface_on_off, 1);
    EXPECT_EQ(ecf.settings.multicast_timer_flag, 0);
    EXPECT_EQ(ecf.settings.multicast_timer, 0);
}

TEST(LoadSettings, ReadsAFileWrittenByAnIndependentEncoder) {
    EcfFolder ecf;
    ecf.Write(ReadBytes(test::TestData("settings/independent.ecf")));
    ASSERT_EQ(ecf.Load(), 0);
    EXPECT_EQ(ecf.settings.headerTag, 0xFFFFu); // 0000ffff
    EXPECT_EQ(ecf.settings.basePort, 0xFFFE);   // capitals read like small letters
    // 0xFFFE + 6 = 0x10004, which keeps only 0x0004 in 16 bits.
    EXPECT_EQ(ecf.settings.groupPort, 0x0004);  // B + 6 wraps in 16 bits
    EXPECT_STREQ(ecf.settings.groupAddress, "239.100.200.250");
    EXPECT_EQ(ecf.settings.multicast_timer_flag, 1);
    EXPECT_EQ(ecf.settings.multicast_timer, 120); // "0120", four digits
    std::string plain;
    // Decoding the stored image gives back the independent encoder's text, capital keys and hex
    // digits included.
    ASSERT_TRUE(ecftool::Decode(ReadBytes(ecf.Path()), plain));
    EXPECT_EQ(plain, "TAG=0000ffff\nPORT=FFFE\nGROUP=239.100.200.250\n"
                     "multicast_interface_on_off=1\nmulticast_timer_flag=1\n"
                     "strlen_multi_timer=4\nmulticast_timer=0120\n");
}

// The 'g' makes the tag unparsable, so only headerTag stays 0; the port and the three-digit timer
// are still read.
TEST(LoadSettings, ANonHexValueLeavesOnlyThatValueZero) {
    EcfFolder ecf("tag=4e4c4d4g\nport=5a10\ngroup=239.255.100.200\nmulticast_interface_on_off=1\n"
                  "multicast_timer_flag=1\nstrlen_multi_timer=3\nmulticast_timer=300\n");
    ASSERT_EQ(ecf.Load(), 0);
    EXPECT_EQ(ecf.settings.headerTag, 0u);
    EXPECT_EQ(ecf.settings.basePort, 0x5a10);
    EXPECT_EQ(ecf.settings.multicast_timer, 300);
}

// Each case damages a good file in a different way, and each must make Load return -1 without
// writing settings.
TEST(LoadSettings, UnreadableFilesTakeTheChecksumFailureCourse) {
    struct Case {
        const char* name;
        std::function<void(EcfFolder&)> damage;
    } cases[] = {
        {"missing", [](EcfFolder& e) { std::remove(e.Path().c_str()); }},
        {"flipped byte",
         [](EcfFolder& e) {
             auto image = ReadBytes(e.Path());
             // Flipping one bit of a text byte changes the folded sum, so the trailer no longer
             // matches.
             image[3] ^= 1;
             e.Write(image);
         }},
        {"no trailer",
         [](EcfFolder& e) {
             auto image = ReadBytes(e.Path());
             image.resize(image.size() - 2);
             e.Write(image);
         }},
        {"empty", [](EcfFolder& e) { e.Write({}); }},
        {"over 256 bytes",
         [](EcfFolder& e) {
             // Load refuses this image for its size, although the save limit is 1024 bytes.
             e.Write(ecftool::Encode(std::string(kPlain) + std::string(200, 'x')));
         }},
        {"a folder in its place",
         [](EcfFolder& e) {
             std::remove(e.Path().c_str());
             ::mkdir(e.Path().c_str(), 0755);
         }},
    };
    for (const Case& c : cases) {
        EcfFolder ecf;
        // A sentinel value: any write by a failing Load would overwrite it.
        ecf.settings.headerTag = 0x1234; // must stay as it was
        c.damage(ecf);
        EXPECT_EQ(ecf.Load(), -1) << c.name;
        EXPECT_EQ(ecf.settings.headerTag, 0x1234u) << c.name;
    }
}

// A define.ecf of tests/data/settings, made by golden.py there from the file's rules (CR LF
// line ends, the scrambling, the two checksum trailer bytes) without the program's code.
std::vector<uint8_t> Golden(const std::string& name) {
    // Reads one of the golden images from the test data folder.
    return ReadBytes(test::TestData("settings/" + name));
}

// Each case saves a value and flag over a golden file, compares the result byte for byte with
// another golden file, and then loads it back to check the stored interval and flag.
TEST(SaveGroupInterval, WritesTheFileByteForByte) {
    struct Case {
        const char* before;
        bool damagedTrailer;
        const char* value;
        char flag;
        const char* after;
        std::vector<std::string> messages;
        int interval;
    } cases[] = {
        {"shipped.ecf", false, "", '0', "saved-empty.ecf", {}, 0},
        {"shipped.ecf", false, "0", '0', "saved-0.ecf", {}, 0},
        {"shipped.ecf", false, "120", '1', "saved-120.ecf", {}, 120},
        {"shipped.ecf", false, "0120", '1', "saved-0120.ecf", {}, 120},
        {"shipped.ecf", false, "1225", '1', "saved-1225.ecf", {}, 1225},
        // The feature's entry keeps what the file said.
        {"shipped-feature-off.ecf", false, "300", '1', "saved-300-feature-off.ecf", {}, 300},
        // A wrong checksum is reported, and the file rewritten with a right one.
        {"shipped.ecf", true, "120", '1', "saved-120.ecf", {"define.ecf checksum error"}, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " '" << c.value << "'"
                                        << (c.damagedTrailer ? ", trailer damaged" : ""));
        TempFolder folder;
        std::vector<uint8_t> before = Golden(c.before);
        if (c.damagedTrailer)
            before[before.size() - 2] ^= 0x40;
        WriteBytes(folder.file("define.ecf"), before);
        const EcfSaveResult saved = SaveGroupInterval(folder.path(), c.value, c.flag);
        // Saving still succeeds over a wrong checksum; the checksum error only adds a message.
        ASSERT_TRUE(saved.Saved());
        EXPECT_EQ(EcfSaveMessages(saved), c.messages);
        EXPECT_TRUE(test::SameAsGolden(ReadBytes(folder.file("define.ecf")),
                                       "settings/" + std::string(c.after)));
        // The next start reads what was stored.
        EcfSettings next;
        ASSERT_EQ(LoadSettings(folder.path(), next), 0);
        EXPECT_EQ(next.multicast_timer, c.interval);
        // The flag is passed as the character '0' or '1', while the loaded value is the integer 0
        // or 1.
        EXPECT_EQ(next.multicast_timer_flag, c.flag - '0');
    }
}

// When there is no file to update, the save fails to open it and must not create a new one.
TEST(SaveGroupInterval, AMissingFileIsReportedAndNothingIsCreated) {
    EcfFolder ecf;
    std::remove(ecf.Path().c_str());
    const EcfSaveResult saved = ecf.Save("300", '1');
    EXPECT_EQ(saved.error, EcfSaveError::OpenFailed);
    EXPECT_EQ(std::string(EcfSaveMessages(saved).at(0)), "open file fail");
    EXPECT_FALSE(std::filesystem::exists(ecf.Path()));
    // The folder being empty shows that no temporary or partial file was left behind either.
    EXPECT_TRUE(std::filesystem::is_empty(ecf.folder.path()));
}

TEST(SaveGroupInterval, AFileThatWouldExceedTheLimitIsRefusedAndLeftWhole) {
    // A long key pushes the file with its trailer to exactly 1024 bytes, so three more
    // digits are too many.
    const size_t textSize = ecftool::Encode(kPlain).size() - 2;
    // The pad line is "pad", the x's, "=" and a CR LF line end, which is 1016 - textSize + 6
    // bytes. The text therefore comes to 1022 bytes and the trailer brings it to 1024. "1225"
    // replaces the single digit 0 and so adds three bytes.
    const std::string plain = "pad" + std::string(1016 - textSize, 'x') + "=\n" + kPlain;
    EcfFolder ecf(plain);
    auto before = ReadBytes(ecf.Path());
    ASSERT_EQ(before.size(), 1024u);
    const EcfSaveResult saved = ecf.Save("1225", '1');
    EXPECT_EQ(saved.error, EcfSaveError::TooLarge);
    EXPECT_EQ(std::string(EcfSaveMessages(saved).at(0)), "file size too large");
    EXPECT_EQ(ReadBytes(ecf.Path()), before);
}

// Runs once with a read-only folder and once with a full one. Inside the namespace, 10, 11 and 12
// mark the failed check and 0 means success.
TEST(SaveGroupInterval, AReadOnlyFolderOrAFullDiskGivesAMessageAndKeepsTheFile) {
    // The folder is a small tmpfs of a mount namespace of the test's own, so that it can be
    // made read-only or full even for root.
    TempFolder folder;
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only folder" : "full disk");
        const test::PrivateRun result = test::InPrivateTmpfs(folder.path(), "size=4k", [&] {
            WriteBytes(folder.file("define.ecf"), ecftool::Encode(kPlain));
            const std::vector<uint8_t> before = ReadBytes(folder.file("define.ecf"));
            if (readOnly && !test::RemountReadOnly(folder.path()))
                return test::kMountFailed;
            if (!readOnly)
                WriteBytes(folder.file("filler"), std::vector<uint8_t>(8192, 'f'));
            const EcfSaveResult saved = SaveGroupInterval(folder.path(), "300", '1');
            if (saved.error != EcfSaveError::CreateFailed)
                return 10;
            if (EcfSaveMessages(saved) != std::vector<std::string>{"ECF File created fail"})
                return 11;
            return ReadBytes(folder.file("define.ecf")) == before ? 0 : 12;
        });
        // Without a mount namespace the case cannot be set up, so the test is skipped instead of
        // failing.
        if (result.refused)
            GTEST_SKIP() << "this machine grants no mount namespace (" << result << ")";
        EXPECT_EQ(result.status, 0) << result;
    }
}

// AppendChecksum adds the same trailer that ChecksumTrailer gives for "abc". A 1025-byte text is
// refused and keeps its size.
TEST(AppendChecksum, AddsTheTrailerOrRefusesOverLongTexts) {
    std::vector<uint8_t> text{'a', 'b', 'c'};
    ASSERT_TRUE(AppendChecksum(text));
    EXPECT_EQ(text, (std::vector<uint8_t>{'a', 'b', 'c', 216, 255}));

    std::vector<uint8_t> big(1025, 'a');
    EXPECT_FALSE(AppendChecksum(big));
    EXPECT_EQ(big.size(), 1025u);
}

} // namespace
} // namespace nelumo
