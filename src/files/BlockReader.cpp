#include "files/BlockReader.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace nelumo::files {

namespace {

// A path that leads nowhere: the file is gone. Any other failed lookup (a folder on the way
// that may not be searched) leaves the file unreadable, not changed.
bool Gone(int error) {
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

BlockReader::~BlockReader() {
    Release();
}

BlockRead BlockReader::Read(const std::string& path, const FileIdentity& expected, uint64_t offset,
                            void* buffer, size_t n) {
    BlockRead result;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        const bool gone = Gone(errno);
        Release();
        result.status = gone ? BlockStatus::Changed : BlockStatus::NotOpened;
        return result;
    }
    if (!S_ISREG(status.st_mode) || IdentityOf(status) != expected) {
        Release();
        result.status = BlockStatus::Changed;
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
        if (IdentityOf(status) != expected) {
            Release();
            result.status = BlockStatus::Changed;
            return result;
        }
        device_ = status.st_dev;
        inode_ = status.st_ino;
        changed_ = status.st_ctim;
    }
    result.count = ReadFullyAt(fd_, offset, static_cast<uint8_t*>(buffer), n);
    // A write that came while the bytes were read changed the file's status: those bytes
    // may be half old and half new.
    if (::fstat(fd_, &status) != 0 || IdentityOf(status) != expected) {
        Release();
        result.status = BlockStatus::Changed;
        result.count = 0;
        return result;
    }
    result.status = BlockStatus::Read;
    result.fileSize = static_cast<uint64_t>(status.st_size);
    return result;
}

void BlockReader::Release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace nelumo::files
