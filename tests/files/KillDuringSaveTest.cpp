// A save killed at any moment leaves the old file or the new one, whole: each case forks a
// child that saves two versions in turn, kills it after a different delay each round, and
// looks at what is on disk.
#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "ecftool/EcfTool.h"
#include "monitoring/MonitorListFile.h"
#include "protocol/FieldText.h"
#include "settings/EcfFile.h"
#include "support/CoreLists.h"
#include "support/FakeList.h"
#include "support/FakeNotices.h"
#include "support/FakePlatform.h"
#include "support/Switches.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace nelumo {
namespace {

using test::ReadBytes;
using test::TempFolder;

constexpr int kRounds = 60;

// Forks a child that runs saveOnce(round) for rounds 0, 1, 2, ... without end, kills it
// after `delay` microseconds, and returns once it is gone.
void KillWhileSaving(const std::function<void(int round)>& saveOnce, int delay) {
    const pid_t child = ::fork();
    if (child == 0) {
        for (int round = 0;; ++round) {
            saveOnce(round);
        }
    }
    ::usleep(useconds_t(delay));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

std::vector<int> Delays() {
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> delay(0, 4000);
    std::vector<int> delays;
    for (int i = 0; i < kRounds; ++i) {
        delays.push_back(delay(random));
    }
    return delays;
}

// The Monitor List with two switches, saved through the program's own file handling.
struct MonitorListParts : test::CoreLists {
    MonitorListFile file;

    explicit MonitorListParts(const std::string& folder) : file(lists, boxes, folder) {
        for (int slot = 0; slot < 2; ++slot) {
            lists.AppendMonitor(
                RecordOf(test::AnsweredSwitch(slot == 0 ? "02005e000001" : "02005e000002",
                                              slot == 0 ? "198.51.100.11" : "198.51.100.12")));
        }
    }
    // Version 0 or 1 of the list: the first switch's name differs.
    void Become(int version) {
        tables.monitorTable.Edit(0, [&](SwitchRecord& held) {
            SetFieldText(held.systemName, version == 0 ? "old" : "new");
        });
    }
    std::vector<uint8_t> Image() {
        std::vector<uint8_t> bytes(2 * kDeviceEntrySize);
        for (const int slot : {0, 1}) {
            const DeviceEntry entry = EntryOf(tables.monitorTable[slot]);
            std::memcpy(bytes.data() + size_t(slot) * kDeviceEntrySize, &entry, kDeviceEntrySize);
        }
        return bytes;
    }
};

TEST(KillDuringSave, TheMonitorListIsTheOldOrTheNewWhole) {
    for (const bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs ? "Monitor save as" : "Monitor save");
        TempFolder folder;
        MonitorListParts parts(folder.path());
        const std::string path = folder.file(saveAs ? "chosen.cfg" : "monitor.cfg");
        parts.Become(0);
        const std::vector<uint8_t> oldImage = parts.Image();
        parts.Become(1);
        const std::vector<uint8_t> newImage = parts.Image();
        parts.Become(0);
        if (saveAs) {
            parts.file.SaveTo(path);
        } else {
            parts.file.Save();
        }
        ASSERT_EQ(ReadBytes(path), oldImage);
        for (const int delay : Delays()) {
            KillWhileSaving(
                [&](int round) {
                    parts.Become(round % 2 == 0 ? 1 : 0);
                    if (saveAs) {
                        parts.file.SaveTo(path);
                    } else {
                        parts.file.Save();
                    }
                },
                delay);
            const std::vector<uint8_t> left = ReadBytes(path);
            ASSERT_TRUE(left == oldImage || left == newImage) << "after " << delay << " µs";
        }
    }
}

TEST(KillDuringSave, TheSettingsFileIsTheOldOrTheNewWhole) {
    TempFolder folder;
    test::WriteBytes(folder.file("define.ecf"),
                     ecftool::Encode("tag=4e4c4d4f\nport=5a10\ngroup=239.255.100.200\n"
                                     "multicast_interface_on_off=1\nmulticast_timer_flag=1\n"
                                     "strlen_multi_timer=3\nmulticast_timer=120\n"));
    for (const int delay : Delays()) {
        KillWhileSaving(
            [&](int round) {
                SaveGroupInterval(folder.path(), round % 2 == 0 ? "1225" : "120", '1');
            },
            delay);
        EcfSettings settings;
        ASSERT_EQ(LoadSettings(folder.path(), settings), 0) << "after " << delay << " µs";
        EXPECT_TRUE(settings.multicast_timer == 120 || settings.multicast_timer == 1225);
        EXPECT_EQ(settings.headerTag, 0x4e4c4d4fu);
    }
}

} // namespace
} // namespace nelumo
