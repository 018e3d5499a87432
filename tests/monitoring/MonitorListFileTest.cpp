/*
 * Tests the Monitor List file: the startup load of monitor.cfg, a load and a "save as" through the
 * file dialogs, the save, failed saves, whole-file reads and a list replace. The helpers build
 * file bytes from DeviceEntry records, and RecordImage lays one record out byte by byte to pin
 * down the on-disk format. FileFixture joins the shared lists and boxes to a MonitorListFile whose
 * cfg folder is a temporary folder unless a case passes another. Load and SaveAs go through the
 * fake dialogs, so a case with no answer queued acts as Cancel. Most cases build a fresh fixture
 * on the heap so that no state carries over from one case to the next.
 */
#include "ListsFixture.h"

#include "monitoring/ListSort.h"
#include "monitoring/MonitorListFile.h"
#include "support/FakePlatform.h"
#include "support/PrivateMount.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nelumo::listtest {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Bytes = std::vector<uint8_t>;

// Texts of the message boxes as Shown renders them; cases compare the whole sequence of boxes
// shown, so both the order and the count matter.
const std::string kInvalidBox = "Error [error] Invalid configuration file.";
const std::string kDuplicateIpBox = "Warning [warning] Duplicate IP address in Monitor List.";
const std::string kDuplicateDeviceBox = "Warning [warning] Duplicate device in Monitor List.";
const std::string kFullBox = "Error [error] Maximum of 256 devices reached.";
const std::string kSaveFailedBox =
    "Error [error] Unable to save the Monitor List.\nThe file was not changed.";

std::string IpOf(int i) {
    return "10.1." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
}

// Gives the addresses of indices first to first+count-1 in order, matching the rows a list holds
// after those switches, e.g. IpsOf(0, 256) for a full list.
std::vector<std::string> IpsOf(int first, int count) {
    std::vector<std::string> ips;
    for (int i = first; i < first + count; ++i) {
        ips.push_back(IpOf(i));
    }
    return ips;
}

// The bytes of records as the file holds them.
Bytes FileOf(std::initializer_list<DeviceEntry> records) {
    // Copies each record's object bytes as they are, so the file takes DeviceEntry's in-memory
    // layout, with numbers in host byte order.
    Bytes bytes;
    for (const DeviceEntry& record : records) {
        const auto* begin = reinterpret_cast<const uint8_t*>(&record);
        bytes.insert(bytes.end(), begin, begin + sizeof record);
    }
    return bytes;
}

// Each record has an empty MAC, so only its address can collide with another switch; count records
// take 340*count bytes.
Bytes FileOfSwitches(int first, int count) {
    Bytes bytes;
    for (int i = first; i < first + count; ++i) {
        const Bytes one = FileOf({Switch("", IpOf(i))});
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// Builds files that are cut or padded, e.g. one record plus Bytes(1) gives the 341-byte case.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

// One 340-byte record written field by field at the offsets of the file format.
class RecordImage {
public:
    // Writes no terminator; the rest of the field stays zero only because the buffer starts
    // zeroed. There is no bounds check, so offset plus size must stay within 340.
    RecordImage& Text(size_t offset, std::string_view text) {
        std::memcpy(bytes.data() + offset, text.data(), text.size());
        return *this;
    }
    // Writes the value low byte first: byte i takes bits 8i to 8i+7, so 0x0A000014 becomes 14 00
    // 00 0A.
    RecordImage& U32(size_t offset, uint32_t value) {
        for (size_t i = 0; i < 4; ++i) {
            bytes[offset + i] = uint8_t(value >> (8 * i));
        }
        return *this;
    }
    RecordImage& U16(size_t offset, uint16_t value) {
        bytes[offset] = uint8_t(value);
        bytes[offset + 1] = uint8_t(value >> 8);
        return *this;
    }
    // Zero-filled, so every byte not set through Text, U32 or U16 must be zero in the saved file.
    Bytes bytes = Bytes(340);
};

// Sorted so the comparisons don't depend on directory order; a save that left a temporary or extra
// file behind would show up here.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct FileFixture : ListsFixture {
    // An empty cfgFolder selects the temporary folder. This works because temp is declared before
    // file, so it already exists when file is built.
    explicit FileFixture(std::string cfgFolder = {})
        : file{lists, boxes, cfgFolder.empty() ? temp.path() : std::move(cfgFolder)} {}

    // The path the startup load reads and Save writes when the cfg folder is the temporary one.
    std::string MonitorCfg() const { return temp.file("monitor.cfg"); }
    // "Monitor load" and "Monitor save as" as the window runs them: its file dialog, then the
    // file chosen.
    void Load() {
        // Cancel returns no path, and then nothing is loaded and no box appears.
        if (const auto path = dialogs.OpenFile(MonitorFileFilter(), kMonitorFileName))
            file.LoadFrom(*path);
    }
    // Passes the filter, the offered name and the suffix the dialog adds to a name typed without
    // one.
    void SaveAs() {
        if (const auto path =
                dialogs.SaveFile(MonitorFileFilter(), kSaveAsOfferedName, kMonitorFileSuffix))
            file.SaveTo(*path);
    }

    TempFolder temp;
    test::FakeFileDialogs dialogs;
    MonitorListFile file;
};

// A file that isn't whole 340-byte records loads nothing and shows the invalid box. A long file is
// cut to its first 256 records with no box, and at startup records that share an address are all
// kept.
TEST(MonitorListFileTest, StartupLoad) {
    const DeviceEntry a = Switch("00a0b1c2d3e4", "10.0.0.1");
    const DeviceEntry b = Switch("00a0b1c2d3e5", "10.0.0.2");
    const DeviceEntry twinOfA = Switch("00a0b1c2d3e9", "10.0.0.1");
    const struct {
        const char* name;
        std::optional<Bytes> file;
        std::vector<std::string> rows;
        std::vector<std::string> boxes;
    } kCases[] = {
        {"no file", std::nullopt, {}, {}},
        {"0 bytes", Bytes(), {}, {}},
        {"341 bytes", Concat({FileOf({a}), Bytes(1)}), {}, {kInvalidBox}},
        {"339 bytes", Bytes(339), {}, {kInvalidBox}},
        {"300 records: the first 256", FileOfSwitches(0, 300), IpsOf(0, 256), {}},
        {"two records sharing an address", FileOf({a, twinOfA}), {"10.0.0.1", "10.0.0.1"}, {}},
        {"a free record is left out", FileOf({a, DeviceEntry{}, b}), {"10.0.0.1", "10.0.0.2"}, {}},
    };
    // Each case gets its own fixture, so the tables and boxes start empty.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<FileFixture>();
        if (c.file) {
            WriteBytes(f->MonitorCfg(), *c.file);
        }

        f->file.LoadAtStartup();

        EXPECT_THAT(Shown(f->boxes), ElementsAreArray(c.boxes));
        EXPECT_THAT(f->MonitorRowIps(), ElementsAreArray(c.rows));
        EXPECT_THAT(f->MonitorTableIps(), ElementsAreArray(c.rows));
        // Free records are skipped rather than kept as gaps, so every slot past the loaded rows
        // must stay free; with {a, free, b}, slot 2 onward is free.
        for (size_t slot = c.rows.size(); slot < kMaxDevices; ++slot) {
            ASSERT_TRUE(IsFree(f->tables.monitorTable[int(slot)])) << slot;
        }
    }
}

// The startup load sets rowState to 0, answered to 1 and unansweredCount to 0. It keeps statusIcon
// 1 and turns 0, 7 and -1 into -1, and it clears any stored password.
TEST(MonitorListFileTest, StartupLoadSettlesLivenessAndKeepsTheRest) {
    DeviceEntry notAlive = Switch("00a0b1c2d3e4", "10.0.0.1");
    notAlive.rowState = 2;
    notAlive.statusIcon = 1;
    notAlive.answered = 0;
    notAlive.unansweredCount = 5;
    SetFieldText(notAlive.password, "secret"); // written before passwords were left out
    DeviceEntry image0 = Switch("00a0b1c2d3e5", "10.0.0.2");
    image0.statusIcon = 0;
    DeviceEntry strange = Switch("00a0b1c2d3e6", "10.0.0.3");
    strange.statusIcon = 7;
    const DeviceEntry alive = Switch("00a0b1c2d3e7", "10.0.0.4");
    auto f = std::make_unique<FileFixture>();
    WriteBytes(f->MonitorCfg(), FileOf({notAlive, image0, strange, alive}));

    f->file.LoadAtStartup();

    // Only the record with icon 1 shows an image; the others show -1.
    EXPECT_THAT(Images(f->monitor), ElementsAre(1, -1, -1, -1));
    const DeviceEntry* stored[] = {&notAlive, &image0, &strange, &alive};
    const int32_t icons[] = {1, -1, -1, -1};
    for (size_t slot = 0; slot < 4; ++slot) {
        // The expected slot is the stored record with just the settled fields rewritten.
        DeviceEntry expected = *stored[slot];
        expected.rowState = 0;
        expected.answered = 1;
        expected.unansweredCount = 0;
        expected.statusIcon = icons[slot];
        // A password an old file holds stays in the file.
        SetFieldText(expected.password, "");
        const DeviceEntry held = EntryOf(f->tables.monitorTable[int(slot)]);
        // Compares the whole struct byte for byte, so a change to any other field fails the slot.
        EXPECT_EQ(std::memcmp(&held, &expected, sizeof expected), 0) << slot;
    }
}

// Starts from two listed switches, one with a MAC and one without. A record whose address or MAC
// is already listed is refused with a box while later records still load. Switches that are taken
// are appended in file order and keep their image.
TEST(MonitorListFileTest, Load) {
    const DeviceEntry c3 = Switch("00a0b1c2d3e6", "10.0.0.3");
    DeviceEntry d4 = Switch("00a0b1c2d3e7", "10.0.0.4");
    d4.statusIcon = 1;
    const struct {
        const char* name;
        std::optional<Bytes> file; // nothing: the dialog is cancelled
        std::vector<std::string> rows;
        std::vector<int> images;
        std::vector<std::string> boxes;
    } kCases[] = {
        {"Cancel", std::nullopt, {"10.0.0.1", "10.0.0.2"}, {-1, -1}, {}},
        {"0 bytes", Bytes(), {"10.0.0.1", "10.0.0.2"}, {-1, -1}, {}},
        {"341 bytes",
         Concat({FileOf({c3}), Bytes(1)}),
         {"10.0.0.1", "10.0.0.2"},
         {-1, -1},
         {kInvalidBox}},
        {"new switches are appended in file order with their images",
         FileOf({d4, c3}),
         {"10.0.0.1", "10.0.0.2", "10.0.0.4", "10.0.0.3"},
         {-1, -1, 1, -1},
         {}},
        {"an address already listed",
         FileOf({Switch("00a0b1c2d3f0", "10.0.0.2"), c3}),
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"},
         {-1, -1, -1},
         {kDuplicateIpBox}},
        {"a MAC already listed",
         FileOf({Switch("00a0b1c2d3e4", "10.0.0.9")}),
         {"10.0.0.1", "10.0.0.2"},
         {-1, -1},
         {kDuplicateDeviceBox}},
        {"an empty MAC matches nothing",
         FileOf({Switch("", "10.0.0.9")}),
         {"10.0.0.1", "10.0.0.2", "10.0.0.9"},
         {-1, -1, -1},
         {}},
        {"two records sharing an address: the first",
         FileOf({c3, Switch("00a0b1c2d3f3", "10.0.0.3")}),
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"},
         {-1, -1, -1},
         {kDuplicateIpBox}},
        {"a free record is left out",
         FileOf({DeviceEntry{}, c3}),
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"},
         {-1, -1, -1},
         {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<FileFixture>();
        // This MAC is what "a MAC already listed" collides with.
        f->Monitor("00a0b1c2d3e4", "10.0.0.1");
        f->Monitor("", "10.0.0.2"); // added by hand, no MAC yet
        if (c.file) {
            WriteBytes(f->temp.file("chosen.cfg"), *c.file);
            // Without an answer the fake dialog returns nothing, which is the Cancel case.
            f->dialogs.answers = {f->temp.file("chosen.cfg")};
        }

        f->Load();

        // Exactly one open dialog is asked for, even when it is cancelled.
        ASSERT_EQ(f->dialogs.asked.size(), 1u);
        EXPECT_FALSE(f->dialogs.asked[0].save);
        EXPECT_EQ(f->dialogs.asked[0].filter.name, "config File (*.cfg)");
        EXPECT_EQ(f->dialogs.asked[0].filter.pattern, "*.cfg");
        EXPECT_EQ(f->dialogs.asked[0].offeredName, "monitor.cfg");
        EXPECT_THAT(Shown(f->boxes), ElementsAreArray(c.boxes));
        EXPECT_THAT(f->MonitorRowIps(), ElementsAreArray(c.rows));
        EXPECT_THAT(f->MonitorTableIps(), ElementsAreArray(c.rows));
        EXPECT_THAT(Images(f->monitor), ElementsAreArray(c.images));
        // Only the appended slots are checked; their liveness is set as a startup load sets it.
        for (size_t slot = 2; slot < c.rows.size(); ++slot) {
            const SwitchRecord& entry = f->tables.monitorTable[int(slot)];
            EXPECT_EQ(entry.rowState, 0);
            EXPECT_EQ(entry.answered, 1);
        }
    }
}

// There are 250 listed plus 10 in the file, so 6 are taken (indices 250 to 255) and the other 4
// bring a single full box, not one box each.
TEST(MonitorListFileTest, LoadStopsAt256Switches) {
    auto f = std::make_unique<FileFixture>();
    for (int i = 0; i < 250; ++i) {
        f->Monitor("", IpOf(i));
    }
    WriteBytes(f->temp.file("more.cfg"), FileOfSwitches(250, 10));
    f->dialogs.answers = {f->temp.file("more.cfg")};

    f->Load();

    EXPECT_THAT(Shown(f->boxes), ElementsAre(kFullBox));
    EXPECT_THAT(f->MonitorRowIps(), ElementsAreArray(IpsOf(0, 256)));
}

// Every record saved matches a listed switch, so each one is refused. The address box is shown
// even for the records whose MAC also matches.
TEST(MonitorListFileTest, ReloadingTheSavedListRefusesEveryRecord) {
    auto f = std::make_unique<FileFixture>();
    f->Monitor("00a0b1c2d3e4", "10.0.0.1");
    f->Monitor("", "10.0.0.2");
    f->Monitor("00a0b1c2d3e6", "10.0.0.3");
    f->file.Save();
    f->dialogs.answers = {f->MonitorCfg()};

    f->Load();

    EXPECT_THAT(Shown(f->boxes), ElementsAre(kDuplicateIpBox, kDuplicateIpBox, kDuplicateIpBox));
    EXPECT_THAT(f->MonitorRowIps(), ElementsAre("10.0.0.1", "10.0.0.2", "10.0.0.3"));
}

// The file follows the table's slot order, not the order of the rows shown. Liveness fields are
// written as held, and the password is left out.
TEST(MonitorListFileTest, SaveWritesTheTableInItsOrderWithoutPasswords) {
    auto f = std::make_unique<FileFixture>();
    DeviceEntry a = Switch("00a0b1c2d3e4", "10.0.0.20");
    SetFieldText(a.productName, "Edge-8 Switch");
    SetFieldText(a.systemName, "lab-rack-3");
    SetFieldText(a.location, "Room 4");
    SetFieldText(a.trapIpText, "10.0.0.1");
    SetFieldText(a.subnetMaskText, "255.255.255.0");
    SetFieldText(a.gatewayText, "10.0.0.254");
    SetFieldText(a.password, "secret");
    a.trapIpAddress = Ip("10.0.0.1");
    a.subnetMask = Ip("255.255.255.0");
    a.gateway = Ip("10.0.0.254");
    a.groupInterval = 300;
    a.opaque21[0] = 0x12;
    a.opaque21[1] = 0x34;
    a.lastCommand = 6;
    a.dhcpState = 1;
    a.capabilities[0] = 0x2003FF;
    a.capabilities[3] = 7;
    DeviceEntry b = EntryOf(HandAddedEntry(Ip("10.0.0.3")));
    SetFieldText(b.password, "pw");
    f->Monitor(a);
    f->Monitor(b);
    // These values must appear unchanged in the saved image, as 2, 4, 1 and 0 at offsets 296 to
    // 308.
    f->lists.EditMonitor(0, [](SwitchRecord& held) {
        held.rowState = 2;
        held.unansweredCount = 4;
        held.statusIcon = 1;
        held.answered = 0;
    });
    SortListByColumn(f->lists.MonitorRows(), kMonitorIpColumn, SortKey::Text, false);
    ASSERT_THAT(f->MonitorRowIps(), ElementsAre("10.0.0.3", "10.0.0.20"));

    f->file.Save();

    const Bytes imageA = RecordImage()
                             .U32(0, kTag)
                             .Text(4, "00a0b1c2d3e4")
                             .Text(20, "Edge-8 Switch")
                             .Text(101, "lab-rack-3")
                             .Text(122, "Room 4")
                             .Text(149, "10.0.0.20")
                             .Text(169, "10.0.0.1")
                             .Text(189, "255.255.255.0")
                             .Text(209, "10.0.0.254")
                             .U32(272, 0x0A000014)
                             .U32(276, 0x0A000001)
                             .U32(280, 0xFFFFFF00)
                             .U32(284, 0x0A0000FE)
                             .U32(288, 300)
                             .U16(292, 0x3412)
                             .U32(296, 2)
                             .U32(300, 4)
                             .U32(304, 1)
                             .U32(308, 0)
                             .U16(312, 6)
                             .U16(314, 2)
                             .U16(316, 3)
                             .U16(318, 1)
                             .U16(322, 1)
                             .U32(324, 0x2003FF)
                             .U32(336, 7)
                             .bytes;
    // The hand-added entry has only these fields non-zero; its statusIcon of -1 is 0xFFFFFFFF at
    // offset 304, and its password "pw" is absent.
    const Bytes imageB = RecordImage()
                             .U32(0, 25257376)
                             .Text(149, "10.0.0.3")
                             .U32(272, 0x0A000003)
                             .U32(304, 0xFFFFFFFF)
                             .bytes;
    // A before B, as in the table, though the rows show B first.
    EXPECT_EQ(ReadBytes(f->MonitorCfg()), Concat({imageA, imageB}));
    EXPECT_THAT(Shown(f->boxes), IsEmpty());
    // Only the final file remains, with nothing left over from the write.
    EXPECT_THAT(FolderNames(f->temp.path()), ElementsAre("monitor.cfg"));
}

// The name the dialog returns is written exactly as given, whatever its extension; Cancel writes
// nothing.
TEST(MonitorListFileTest, SaveAs) {
    const struct {
        const char* name;
        std::optional<std::string> typed;
        std::vector<std::string> files;
    } kCases[] = {
        // The dialog adds ".cfg" to a name typed without an extension; what it gives back
        // is written as it is.
        {"the chosen name", "list.cfg", {"list.cfg"}},
        {"another extension", "list.bak", {"list.bak"}},
        {"Cancel", std::nullopt, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<FileFixture>();
        f->Monitor("00a0b1c2d3e4", "10.0.0.1");
        if (c.typed) {
            f->dialogs.answers = {f->temp.file(*c.typed)};
        }

        f->SaveAs();

        // The dialog is a save dialog with the cfg filter, "Default.cfg" offered, and "cfg" as the
        // suffix to add.
        ASSERT_EQ(f->dialogs.asked.size(), 1u);
        EXPECT_TRUE(f->dialogs.asked[0].save);
        EXPECT_EQ(f->dialogs.asked[0].filter.name, "config File (*.cfg)");
        EXPECT_EQ(f->dialogs.asked[0].filter.pattern, "*.cfg");
        EXPECT_EQ(f->dialogs.asked[0].offeredName, "Default.cfg");
        EXPECT_EQ(f->dialogs.asked[0].defaultSuffix, "cfg");
        EXPECT_THAT(FolderNames(f->temp.path()), ElementsAreArray(c.files));
        for (const std::string& name : c.files) {
            // One listed switch makes one 340-byte record.
            EXPECT_EQ(ReadBytes(f->temp.file(name)).size(), 340u);
        }
        EXPECT_THAT(Shown(f->boxes), IsEmpty());
    }
}

// Lets writes fail once a file reaches a size, as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first, so that passing the limit makes the write fail with an error
    // rather than end the test process. Only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and the handler so that later writes in the test run are not cut.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

TEST(MonitorListFileTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    enum class Failure { FolderUnderAFile, TargetIsAFolder, DiskFull, ReadOnlyFolder };
    const struct {
        const char* name;
        Failure failure;
    } kCases[] = {
        {"the folder cannot be created into", Failure::FolderUnderAFile},
        {"the target cannot be replaced", Failure::TargetIsAFolder},
        {"a write fails part-way", Failure::DiskFull},
        {"the folder is read-only", Failure::ReadOnlyFolder},
    };
    // The old file holds two records, 680 bytes, written before any limit is set. The new list of
    // three needs 1020 bytes, which is past the 500-byte limit, so that write fails part-way.
    const Bytes old = FileOfSwitches(100, 2);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder outer;
        // In the first case the cfg folder lies under this regular file, so it cannot be created;
        // the save then never aims at outer's monitor.cfg.
        WriteBytes(outer.file("plain"), Bytes(1));
        const std::string cfgFolder =
            c.failure == Failure::FolderUnderAFile ? outer.file("plain") + "/cfg" : outer.path();
        auto f = std::make_unique<FileFixture>(cfgFolder);
        for (int i = 0; i < 3; ++i) {
            f->Monitor("", IpOf(i));
        }
        const std::string target = outer.file("monitor.cfg");
        if (c.failure == Failure::TargetIsAFolder) {
            std::filesystem::create_directory(target);
        } else {
            WriteBytes(target, old);
        }

        if (c.failure == Failure::DiskFull) {
            // The limit is scoped to the Save call and is lifted before the checks write or read
            // anything.
            const FileSizeLimit limit(500);
            f->file.Save();
        } else if (c.failure == Failure::ReadOnlyFolder) {
            // A read-only view of the folder, in a mount namespace of the test's own: unlike
            // file modes it holds for root too. The save and what it leaves are looked at there.
            const test::PrivateRun run = test::InPrivateMounts([&] {
                // Each check returns its own status, so a nonzero run status names the check that
                // failed.
                if (!test::BindReadOnly(outer.path()))
                    return test::kMountFailed;
                f->file.Save();
                if (Shown(f->boxes) != std::vector<std::string>{kSaveFailedBox})
                    return 10;
                if (FolderNames(outer.path()) != std::vector<std::string>{"monitor.cfg", "plain"})
                    return 11;
                return ReadBytes(target) == old ? 0 : 12;
            });
            // The case is skipped only when the namespace itself is refused, not when a check
            // inside it fails.
            if (run.refused)
                GTEST_SKIP() << "this machine grants no mount namespace (" << run << ")";
            EXPECT_EQ(run.status, 0) << run;
            // The checks below were already made inside the private run.
            continue;
        } else {
            f->file.Save();
        }

        EXPECT_THAT(Shown(f->boxes), ElementsAre(kSaveFailedBox));
        EXPECT_THAT(FolderNames(outer.path()), ElementsAre("monitor.cfg", "plain"));
        // Here the target is a folder, so there are no bytes to compare.
        if (c.failure != Failure::TargetIsAFolder) {
            EXPECT_EQ(ReadBytes(target), old);
        }
    }
}

TEST(MonitorListFileTest, AFolderOrAPipeInPlaceOfTheFileReadsAsNoList) {
    // Neither hangs the window nor shows anything: as a missing file, they hold no list.
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a folder");
        auto f = std::make_unique<FileFixture>();
        if (pipe) {
            // Mode 0600 lets the test's own user open the pipe.
            ASSERT_EQ(::mkfifo(f->MonitorCfg().c_str(), 0600), 0);
        } else {
            std::filesystem::create_directory(f->MonitorCfg());
        }
        f->file.LoadAtStartup();
        f->dialogs.answers = {f->MonitorCfg()};
        // Both the startup load and the dialog load read the same path, and both must add no row
        // and show no box.
        f->Load();
        EXPECT_EQ(f->monitor.RowCount(), 0);
        EXPECT_THAT(Shown(f->boxes), IsEmpty());
    }
}

// A list that runs unattended takes a file only whole: anything else is refused with its
// reason, never cut to what happened to be readable.
TEST(MonitorListFileTest, ReadingWholeRefusesAnythingButAWholeList) {
    TempFolder temp;
    const std::string path = temp.file("list.cfg");
    DeviceEntry disagreeing = Switch("", "10.0.0.9");
    disagreeing.ipAddress = Ip("10.0.0.8");
    // 256 records of pseudo-random bytes from a fixed seed, so every run sees the same noise. At
    // 87040 bytes it is whole records and within the count, so only the record check can refuse
    // it, at record 1.
    Bytes noise(256 * 340);
    uint32_t state = 12345;
    for (uint8_t& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = uint8_t(state >> 16);
    }
    const struct {
        const char* name;
        std::optional<Bytes> file; // nothing: no file
        MonitorFileProblem problem;
        size_t record;
    } kCases[] = {
        {"no file", std::nullopt, MonitorFileProblem::NotOpened, 0},
        {"cut short", Concat({FileOfSwitches(0, 2), Bytes(339)}),
         MonitorFileProblem::NotWholeRecords, 0},
        {"257 records", FileOfSwitches(0, 257), MonitorFileProblem::TooManyRecords, 0},
        {"a record's address texts disagree", Concat({FileOfSwitches(0, 1), FileOf({disagreeing})}),
         MonitorFileProblem::BadRecord, 2},
        {"256 records of noise", noise, MonitorFileProblem::BadRecord, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        if (c.file) {
            WriteBytes(path, *c.file);
        }
        const MonitorFileRead read = ReadWholeMonitorFile(path);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.record, c.record);
        // A refusal never returns a partial list.
        EXPECT_TRUE(read.records.empty());
    }
    // A missing file reports the errno from the open.
    EXPECT_EQ(ReadWholeMonitorFile(temp.file("missing")).error, ENOENT);
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    // A folder in place of the file gives its own problem, separate from NotOpened.
    EXPECT_EQ(ReadWholeMonitorFile(path).problem, MonitorFileProblem::NotAFile);
}

TEST(MonitorListFileTest, ReadingWholeTakesTheRecordsAsALoadDoes) {
    TempFolder temp;
    const std::string path = temp.file("list.cfg");
    DeviceEntry down = Switch("00a0b1c2d3e4", "10.0.0.1");
    down.statusIcon = 1;
    down.rowState = 2;
    down.unansweredCount = 7;
    WriteBytes(path,
               FileOf({down, DeviceEntry{}, Switch("", "10.0.0.2"),
                       Switch("00a0b1c2d3e9", "10.0.0.1"), Switch("00a0b1c2d3e4", "10.0.0.3")}));
    const MonitorFileRead read = ReadWholeMonitorFile(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.duplicates, 2u);
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_STREQ(read.records[0].ipText, "10.0.0.1");
    EXPECT_EQ(read.records[0].statusIcon, 1);
    EXPECT_EQ(read.records[0].rowState, 0);
    EXPECT_EQ(read.records[0].answered, 1);
    EXPECT_EQ(read.records[0].unansweredCount, 0);
    EXPECT_STREQ(read.records[1].ipText, "10.0.0.2");
    WriteBytes(path, Bytes());
    // An empty file is a whole list of no records.
    EXPECT_TRUE(ReadWholeMonitorFile(path).ok());
}

// A switch that stays in the list keeps its entry: a dead switch stays dead across a reload.
TEST(MonitorListFileTest, ReplaceKeepsTheSwitchesThatStayAsTheyAre) {
    // This fixture is built on the stack.
    FileFixture f;
    f.Monitor("00a0b1c2d3e4", "10.0.0.1");
    const int dead = f.Monitor("", "10.0.0.2");
    f.lists.EditMonitor(dead, [](SwitchRecord& record) {
        record.rowState = 2;
        record.statusIcon = 1;
        record.unansweredCount = 9;
        record.answered = 0;
    });
    // A snapshot of the dead switch, taken to compare byte for byte after the replace.
    const SwitchRecord before = *f.lists.MonitorRecord(dead);

    std::vector<SwitchRecord> records;
    for (const DeviceEntry& entry : {Switch("", "10.0.0.2"), Switch("00a0b1c2d3e6", "10.0.0.3")}) {
        SwitchRecord record = RecordOf(entry);
        record.rowState = 0;
        records.push_back(record);
    }
    const MonitorListChange change = f.file.Replace(records);
    EXPECT_EQ(change.kept, 1u);
    EXPECT_EQ(change.added, 1u);
    EXPECT_EQ(change.removed, 1u);
    EXPECT_THAT(ColumnTexts(f.monitor, kMonitorIpColumn), ElementsAre("10.0.0.2", "10.0.0.3"));
    const SwitchRecord kept = *f.lists.MonitorRecord(0);
    EXPECT_EQ(std::memcmp(&kept, &before, sizeof kept), 0);
    EXPECT_THAT(Images(f.monitor), ElementsAre(1, -1));
    EXPECT_THAT(Shown(f.boxes), IsEmpty());
}

// A missing cfg folder reads like a missing file, giving no rows and no box, but saving to it
// fails and shows the failed-save box.
TEST(MonitorListFileTest, AMissingCfgFolderGivesAnEmptyListAndAFailedSaveSaysSo) {
    auto f = std::make_unique<FileFixture>("/nonexistent-nelumo-folder/cfg");
    f->file.LoadAtStartup();
    EXPECT_EQ(f->monitor.RowCount(), 0);
    EXPECT_THAT(Shown(f->boxes), IsEmpty());
    f->Monitor("00a0b1c2d3e4", "10.0.0.1");
    f->file.Save();
    EXPECT_THAT(Shown(f->boxes), ElementsAre(kSaveFailedBox));
}

} // namespace
} // namespace nelumo::listtest
