#include "firmware/FileFirmwareReader.h"

#include "TftpFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nelumo {
namespace {

using test::TempFolder;

using Status = FirmwareRead::Status;

files::FileIdentity Identify(const std::string& path) {
    files::FileIdentity identity;
    EXPECT_TRUE(files::IdentifyRegularFile(path, identity)) << path;
    return identity;
}

// A firmware file last written long ago, as a file an operator picks is: any change to it
// now moves its modification time.
void WriteOldFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    test::WriteBytes(path, bytes);
    const timespec times[2] = {{1577836800, 0}, {1577836800, 0}}; // 2020-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FileFirmwareReader, ReadsBlocksAtOffsets) {
    TempFolder folder;
    const std::vector<uint8_t> file = test::FirmwareBytes(1100);
    WriteOldFile(folder.file("fw.hex"), file);
    const files::FileIdentity identity = Identify(folder.file("fw.hex"));
    FileFirmwareReader reader;

    struct Case {
        uint32_t offset;
        size_t count;
    } cases[] = {{0, 512}, {512, 512}, {1024, 76}, {1536, 0}, {0xFFFFFE00, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        uint8_t block[512] = {};
        const FirmwareRead read =
            reader.Read(folder.file("fw.hex"), identity, c.offset, block, sizeof block);
        EXPECT_EQ(read.status, Status::Read);
        EXPECT_EQ(read.fileSize, 1100u);
        ASSERT_EQ(read.count, c.count);
        if (c.count > 0) {
            EXPECT_TRUE(std::equal(block, block + c.count, file.begin() + long(c.offset)));
        }
    }
}

// A block read ahead answers the read for it with the bytes it read then: a change of the file
// in between is found by the next block's reading, and never mixes the two contents.
TEST(FileFirmwareReader, ABlockReadAheadIsTheFileAsItWasThen) {
    TempFolder folder;
    const std::string path = folder.file("fw.hex");
    const std::vector<uint8_t> first = test::FirmwareBytes(1100);
    WriteOldFile(path, first);
    const files::FileIdentity identity = Identify(path);
    FileFirmwareReader reader;
    uint8_t block[512] = {};

    reader.ReadAhead(path, identity, 512, sizeof block);
    std::ofstream(path, std::ios::binary | std::ios::app).write("x", 1);
    FirmwareRead read = reader.Read(path, identity, 512, block, sizeof block);
    EXPECT_EQ(read.status, Status::Read);
    ASSERT_EQ(read.count, 512u);
    EXPECT_TRUE(std::equal(block, block + 512, first.begin() + 512));

    reader.ReadAhead(path, identity, 1024, sizeof block);
    std::fill(std::begin(block), std::end(block), 0);
    read = reader.Read(path, identity, 1024, block, sizeof block);
    EXPECT_EQ(read.status, Status::Changed);
    EXPECT_EQ(read.count, 0u);

    // A read of another block, such as a resend of the one before, reads the file itself.
    reader.ReadAhead(path, identity, 0, sizeof block);
    EXPECT_EQ(reader.Read(path, identity, 512, block, sizeof block).status, Status::Changed);
}

size_t OpenDescriptors() {
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return size_t(std::distance(begin(entries), end(entries)));
}

// The blocks come from the file the upgrade started with, and from no other: once the path
// names another file, or that file's contents changed, nothing more is read from it.
TEST(FileFirmwareReader, ReadsOnlyTheFileTheUpgradeStartedWith) {
    const std::vector<uint8_t> first = test::FirmwareBytes(1100);
    const std::vector<uint8_t> other(1100, 0xA5);
    struct Case {
        const char* what;
        std::function<void(TempFolder&, const std::string& path)> change;
        Status status;
    } cases[] = {
        {"unchanged", [](TempFolder&, const std::string&) {}, Status::Read},
        {"renamed away and back", // the same file, untouched
         [](TempFolder& folder, const std::string& path) {
             std::filesystem::rename(path, folder.file("away.hex"));
             std::filesystem::rename(folder.file("away.hex"), path);
         },
         Status::Read},
        {"written over in place",
         [&](TempFolder&, const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::in)
                 .write(reinterpret_cast<const char*>(other.data()), 600);
         },
         Status::Changed},
        {"appended to",
         [&](TempFolder&, const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::app).write("x", 1);
         },
         Status::Changed},
        {"truncated",
         [](TempFolder&, const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 520), 0); },
         Status::Changed},
        {"replaced by another file of the same size and time",
         [&](TempFolder& folder, const std::string& path) {
             WriteOldFile(folder.file("new.hex"), other);
             std::filesystem::rename(folder.file("new.hex"), path);
         },
         Status::Changed},
        {"removed", [](TempFolder&, const std::string& path) { std::filesystem::remove(path); },
         Status::Changed},
        {"a folder in its place",
         [](TempFolder&, const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         Status::Changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.file("fw.hex");
        WriteOldFile(path, first);
        const files::FileIdentity identity = Identify(path);
        const size_t descriptorsBefore = OpenDescriptors();
        {
            FileFirmwareReader reader;
            uint8_t block[512] = {};
            ASSERT_EQ(reader.Read(path, identity, 0, block, sizeof block).status, Status::Read);
            c.change(folder, path);
            std::fill(std::begin(block), std::end(block), 0);
            const FirmwareRead read = reader.Read(path, identity, 512, block, sizeof block);
            EXPECT_EQ(read.status, c.status);
            if (c.status == Status::Read) {
                ASSERT_EQ(read.count, 512u);
                EXPECT_TRUE(std::equal(block, block + 512, first.begin() + 512));
            } else {
                EXPECT_EQ(read.count, 0u);
                EXPECT_EQ(block[0], 0); // not one byte of the new contents
            }
            reader.Release();
            EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
        }
    }
}

// Permissions do not stop the superuser, so as root the reading runs in a child that has
// become the unprivileged "nobody".
TEST(FileFirmwareReader, AFileMadeUnreadableBetweenBlocksIsNoLongerRead) {
    TempFolder folder;
    const std::string path = folder.file("fw.hex");
    test::WriteBytes(path, test::FirmwareBytes(1100));
    const files::FileIdentity identity = Identify(path);
    // The same file, unchanged but no longer readable: it does not open, and is no change.
    const auto readThenRevoke = [&path, &identity]() -> int {
        FileFirmwareReader reader;
        uint8_t block[512];
        if (reader.Read(path, identity, 0, block, sizeof block).status != Status::Read)
            return 1;
        if (::chmod(path.c_str(), 0) != 0)
            return 2;
        return reader.Read(path, identity, 512, block, sizeof block).status == Status::NotOpened
                   ? 0
                   : 3;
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
