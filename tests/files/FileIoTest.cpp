/*
 * Tests the file helpers: ReplaceFile swaps a file's contents as a whole and names the step that
 * failed, while ReadAtMost and IdentifyRegularFile accept only regular files. The failure cases
 * run inside a private 16 KiB tmpfs mounted over the test folder, so a full disk and a read-only
 * folder can be made without touching the real file system.
 */
#include "files/FileIo.h"

#include "support/PrivateMount.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>

namespace nelumo {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Keeps the permission bits together with setuid, setgid and sticky; a failed stat leaves the
// zeroed struct, so a missing file reads as mode 0.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(ReplaceFile, KeepsTheModeOfTheFileItReplacesAndNeverLetsOthersWrite) {
    TempFolder folder;
    const std::string kept = folder.file("kept");
    WriteBytes(kept, {1});
    ::chmod(kept.c_str(), 0640);
    ASSERT_EQ(files::ReplaceFile(kept, "ab", 2), files::ReplaceError::None);
    EXPECT_EQ(ModeOf(kept), 0640u);
    EXPECT_EQ(ReadBytes(kept), (std::vector<uint8_t>{'a', 'b'}));

    // umask is process-wide, so the old mask is saved and put back once both files exist; with
    // mask 0 the new file still comes out 0664, and with 027 it is 0640.
    const mode_t before = ::umask(0);
    ASSERT_EQ(files::ReplaceFile(folder.file("new"), "x", 1), files::ReplaceError::None);
    ::umask(027);
    ASSERT_EQ(files::ReplaceFile(folder.file("private"), "x", 1), files::ReplaceError::None);
    ::umask(before);
    EXPECT_EQ(ModeOf(folder.file("new")), 0664u); // the umask's, without write for others
    EXPECT_EQ(ModeOf(folder.file("private")), 0640u);
}

// A folder, a FIFO and a missing name are each refused by both helpers; a regular file yields its
// size and a nonzero inode.
TEST(ReadFiles, OnlyRegularFilesAreRead) {
    TempFolder folder;
    ::mkdir(folder.file("folder").c_str(), 0700);
    ::mkfifo(folder.file("pipe").c_str(), 0600);
    uint8_t buffer[16];
    for (const char* name : {"folder", "pipe", "missing"}) {
        EXPECT_FALSE(files::ReadAtMost(folder.file(name), buffer, sizeof buffer).opened) << name;
        files::FileIdentity identity;
        EXPECT_FALSE(files::IdentifyRegularFile(folder.file(name), identity)) << name;
    }
    WriteBytes(folder.file("data"), {1, 2, 3, 4, 5});
    files::FileIdentity identity;
    ASSERT_TRUE(files::IdentifyRegularFile(folder.file("data"), identity));
    EXPECT_EQ(identity.size, 5u);
    EXPECT_NE(identity.inode, 0u);
}

TEST(ReplaceFile, AFullDiskOrAReadOnlyFolderLeavesTheOldFileWhole) {
    TempFolder folder;
    const std::string target = folder.file("list");
    // The lambda's return code comes back as status, each nonzero value naming the step that
    // failed: a 4 KiB file fits in 16 KiB, the 64 KiB rewrite must fail as Write, and the folder
    // must then hold just the one file.
    const test::PrivateRun full = test::InPrivateTmpfs(folder.path(), "size=16k", [&] {
        const std::vector<char> old(4096, 'o');
        if (files::ReplaceFile(target, old.data(), old.size()) != files::ReplaceError::None)
            return 10;
        const std::vector<char> big(64 * 1024, 'n');
        if (files::ReplaceFile(target, big.data(), big.size()) != files::ReplaceError::Write)
            return 11;
        const std::vector<uint8_t> left = ReadBytes(target);
        if (left != std::vector<uint8_t>(4096, 'o'))
            return 12;
        // Nothing of the failed attempt is left behind.
        return std::filesystem::directory_iterator(folder.path()) !=
                           std::filesystem::end(
                               std::filesystem::directory_iterator(folder.path())) &&
                       std::distance(std::filesystem::directory_iterator(folder.path()),
                                     std::filesystem::directory_iterator()) == 1
                   ? 0
                   : 13;
    });
    // Without the right to mount, the case is skipped rather than failed.
    if (full.refused) {
        GTEST_SKIP() << "this machine grants no mount namespace (" << full << ")";
    }
    EXPECT_EQ(full.status, 0) << full;
    // After a first save the tmpfs is remounted read-only, so the next replacement must fail as
    // Create and leave the old contents.
    const test::PrivateRun readOnly = test::InPrivateTmpfs(folder.path(), "size=16k", [&] {
        if (files::ReplaceFile(target, "old", 3) != files::ReplaceError::None)
            return 10;
        if (!test::RemountReadOnly(folder.path()))
            return test::kMountFailed;
        if (files::ReplaceFile(target, "new", 3) != files::ReplaceError::Create)
            return 11;
        return ReadBytes(target) == std::vector<uint8_t>{'o', 'l', 'd'} ? 0 : 12;
    });
    EXPECT_EQ(readOnly.status, 0) << readOnly;
}

} // namespace
} // namespace nelumo
