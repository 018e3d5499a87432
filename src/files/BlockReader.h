#pragma once

#include "files/FileIo.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

namespace nelumo::files {

// Reads blocks of the file a path names, each read as if the path were opened anew: the path
// is looked up and the file's status (its size among it) taken at every read, so a file
// that is changed, truncated, replaced, removed or made unreadable between two reads is
// read as it is then. What is not repeated is the opening itself: the descriptor is kept
// while the path names the very file it was opened on (device and inode) and that file's
// status has not changed since (its change time, which moves with its permissions, owner
// and contents). A lookup and a positioned read are two system calls a block instead of
// four, which is most of a firmware upload's own work.
class BlockReader {
public:
    BlockReader() = default;
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;
    ~BlockReader();

    BlockRead Read(const std::string& path, uint64_t offset, void* buffer, size_t n);
    // Closes the kept descriptor; the next read opens the file again.
    void Release();

private:
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    timespec changed_ = {};
};

} // namespace nelumo::files
