#include "files/BlockReader.h"

#include <sys/stat.h>
#include <unistd.h>

namespace nelumo::files {

BlockReader::~BlockReader() {
    Release();
}

BlockRead BlockReader::Read(const std::string& path, uint64_t offset, void* buffer, size_t n) {
    BlockRead result;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        Release();
        return result;
    }
    const bool same = fd_ >= 0 && status.st_dev == device_ && status.st_ino == inode_ &&
                      status.st_ctim.tv_sec == changed_.tv_sec &&
                      status.st_ctim.tv_nsec == changed_.tv_nsec;
    if (!same) {
        Release();
        // The status the descriptor gives is the one that counts: the path may have been
        // replaced between the lookup and the opening.
        fd_ = OpenRegularFile(path, status);
        if (fd_ < 0) {
            return result;
        }
        device_ = status.st_dev;
        inode_ = status.st_ino;
        changed_ = status.st_ctim;
    }
    result.opened = true;
    result.fileSize = static_cast<uint64_t>(status.st_size);
    result.count = ReadFullyAt(fd_, offset, static_cast<uint8_t*>(buffer), n);
    return result;
}

void BlockReader::Release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace nelumo::files
