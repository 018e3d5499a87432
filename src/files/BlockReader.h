#pragma once

#include "files/FileIo.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

namespace nelumo::files {

// What one block read found.
enum class BlockStatus {
    Read,      // the bytes were read (fewer than asked at the end of the file)
    NotOpened, // the file is there but does not open (its permissions, say)
    Changed,   // the path no longer names the file it named when the reading began
};
struct BlockRead {
    BlockStatus status = BlockStatus::NotOpened;
    uint64_t fileSize = 0; // the file's size when it was read
    size_t count = 0;      // bytes read
};

// Reads blocks of one file: the one the path named when its identity was taken. Every read
// looks the path up again and reads only while it still names that very file with the same
// contents (size and modification time): a file rewritten, truncated, replaced or removed
// after the identity was taken is reported as changed, and none of its new bytes are read.
// The descriptor is kept between reads while the path names the file it was opened on and
// that file's status (its change time, which moves with its permissions) stays the same, so
// a block costs a lookup and a positioned read; a file made unreadable is opened anew and
// does not open.
class BlockReader {
public:
    BlockReader() = default;
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;
    ~BlockReader();

    BlockRead Read(const std::string& path, const FileIdentity& expected, uint64_t offset,
                   void* buffer, size_t n);
    // Closes the kept descriptor; the next read opens the file again.
    void Release();

private:
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    timespec changed_ = {};
};

} // namespace nelumo::files
