#include "firmware/FileFirmwareReader.h"

#include "TftpFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <sys/stat.h>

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

} // namespace
} // namespace nelumo
