#include "firmware/FileFirmwareReader.h"

#include "TftpFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nelumo {
namespace {

using test::TempFolder;

TEST(FileFirmwareReader, ReadsBlocksAtOffsets) {
    TempFolder folder;
    const std::vector<uint8_t> file = test::FirmwareBytes(1100);
    test::WriteBytes(folder.file("fw.hex"), file);
    FileFirmwareReader reader;

    struct Case {
        uint32_t offset;
        size_t count;
    } cases[] = {{0, 512}, {512, 512}, {1024, 76}, {1536, 0}, {0xFFFFFE00, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        uint8_t block[512] = {};
        const FirmwareRead read = reader.Read(folder.file("fw.hex"), c.offset, block, sizeof block);
        EXPECT_TRUE(read.opened);
        EXPECT_EQ(read.fileSize, 1100u);
        ASSERT_EQ(read.count, c.count);
        if (c.count > 0) {
            EXPECT_TRUE(std::equal(block, block + c.count, file.begin() + long(c.offset)));
        }
    }
}

TEST(FileFirmwareReader, OnlyRegularFilesOpen) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.file("dir"));
    FileFirmwareReader reader;
    for (const std::string& path :
         {folder.file("missing.hex"), folder.file("pipe"), folder.file("dir"), std::string()}) {
        SCOPED_TRACE(path);
        uint8_t block[512];
        const FirmwareRead read = reader.Read(path, 0, block, sizeof block);
        EXPECT_FALSE(read.opened);
        EXPECT_EQ(read.count, 0u);
    }
}

size_t OpenDescriptors() {
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return size_t(std::distance(begin(entries), end(entries)));
}

// Every block is read as the path names the file at that moment, as if it were opened anew:
// changed, truncated, replaced, removed, made unreadable or replaced by a folder between two
// blocks.
TEST(FileFirmwareReader, EachBlockReadsTheFileAsThePathNamesItThen) {
    TempFolder folder;
    const std::string path = folder.file("fw.hex");
    const std::vector<uint8_t> first = test::FirmwareBytes(1100);
    std::vector<uint8_t> second(700, 0xA5);
    test::WriteBytes(path, first);
    const size_t descriptorsBefore = OpenDescriptors();
    FileFirmwareReader reader;

    struct Step {
        const char* what;
        std::function<void()> change;
        bool opened;
        uint32_t fileSize;
        size_t count;
        uint8_t firstByte;
    };
    const Step steps[] = {
        {"unchanged", [] {}, true, 1100, 512, first[512]},
        {"written over in place",
         [&] {
             std::ofstream(path, std::ios::binary | std::ios::in)
                 .write(reinterpret_cast<const char*>(second.data()), 600);
         },
         true, 1100, 512, 0xA5},
        {"truncated", [&] { ASSERT_EQ(::truncate(path.c_str(), 520), 0); }, true, 520, 8, 0xA5},
        {"replaced by another file",
         [&] {
             test::WriteBytes(folder.file("new.hex"), second);
             std::filesystem::rename(folder.file("new.hex"), path);
         },
         true, 700, 188, 0xA5},
        {"removed", [&] { std::filesystem::remove(path); }, false, 0, 0, 0},
        {"back again", [&] { test::WriteBytes(path, first); }, true, 1100, 512, first[512]},
        {"a folder in its place",
         [&] {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         false, 0, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        uint8_t block[512] = {};
        const FirmwareRead read = reader.Read(path, 512, block, sizeof block);
        EXPECT_EQ(read.opened, step.opened);
        EXPECT_EQ(read.fileSize, step.fileSize);
        ASSERT_EQ(read.count, step.count);
        EXPECT_EQ(block[0], step.firstByte);
    }
    std::filesystem::remove(path);
    test::WriteBytes(path, first);
    uint8_t block[512];
    ASSERT_TRUE(reader.Read(path, 0, block, sizeof block).opened);
    reader.Release();
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}

// Permissions do not stop the superuser, so as root the reading runs in a child that has
// become the unprivileged "nobody".
TEST(FileFirmwareReader, AFileMadeUnreadableBetweenBlocksIsNoLongerRead) {
    TempFolder folder;
    const std::string path = folder.file("fw.hex");
    test::WriteBytes(path, test::FirmwareBytes(1100));
    const auto readThenRevoke = [&path]() -> int {
        FileFirmwareReader reader;
        uint8_t block[512];
        if (!reader.Read(path, 0, block, sizeof block).opened)
            return 1;
        if (::chmod(path.c_str(), 0) != 0)
            return 2;
        return reader.Read(path, 512, block, sizeof block).opened ? 3 : 0;
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(readThenRevoke(), 0);
        return;
    }
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chown(folder.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(9);
        ::_exit(readThenRevoke());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace nelumo
