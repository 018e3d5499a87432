/*
 * Reads and writes files with the POSIX calls, going on after interruptions and short transfers.
 * OpenRegularFile is the one way in for reading: ReadAtMost, ReadSmallFile and IdentifyRegularFile
 * all go through it, so only regular files are ever read and their status comes from the open
 * descriptor. IdentityOf turns that status into the FileIdentity that later reads compare against.
 * ReplaceFile writes a temporary file beside the target, gives it the permissions ModeFor chooses,
 * syncs it, renames it over the target and syncs the folder.
 */
#include "files/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nelumo::files {

int OpenRegularFile(const std::string& path, struct stat& status) {
    int fd;
    do {
        // O_NONBLOCK keeps the open of a named pipe from waiting for a writer.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return -1;
    }
    // The status is taken from the descriptor, not the path, so it describes the file actually
    // opened.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

size_t ReadFullyAt(int fd, uint64_t offset, uint8_t* out, size_t n) {
    size_t count = 0;
    while (count < n) {
        // pread leaves the descriptor's offset alone, so the position is offset plus what was read
        // so far.
        const ssize_t got = ::pread(fd, out + count, n - count, static_cast<off_t>(offset + count));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file; a real error also stops here, so the caller gets the bytes
        // read so far and cannot tell an error from the end.
        if (got <= 0) {
            break;
        }
        count += static_cast<size_t>(got);
    }
    return count;
}

namespace {

// Reads until n bytes or the end of the file; false on a read error.
bool ReadFully(int fd, uint8_t* out, size_t n, size_t& count) {
    count = 0;
    while (count < n) {
        const ssize_t got = ::read(fd, out + count, n - count);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        count += static_cast<size_t>(got);
    }
    return true;
}

// "a/b" gives "a", "/b" gives "/", and "b" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The permissions for the file that replaces path: the old file's, or those of a new file
// under the process's umask. Others never get write access.
mode_t ModeFor(const std::string& path) {
    struct stat status {};
    mode_t mode;
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        mode = status.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once; a mask of 022 gives
        // 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // With the old file at 0666, this gives 0664.
    return mode & ~static_cast<mode_t>(S_IWOTH);
}

} // namespace

ReadResult ReadAtMost(const std::string& path, void* buffer, size_t limit) {
    ReadResult result;
    struct stat status {};
    const int fd = OpenRegularFile(path, status);
    if (fd < 0) {
        return result;
    }
    result.opened = true;
    result.failed = !ReadFully(fd, static_cast<uint8_t*>(buffer), limit, result.count);
    ::close(fd);
    return result;
}

SmallFileRead ReadSmallFile(const std::string& path, size_t limit, std::string& contents) {
    // One byte more than the limit tells a file that is larger.
    contents.assign(limit + 1, '\0');
    // With a limit of 4 the buffer holds 5, and 5 bytes read means TooLarge; contents keeps
    // whatever was read, even on failure.
    const ReadResult read = ReadAtMost(path, contents.data(), contents.size());
    contents.resize(read.count);
    if (!read.opened) {
        return SmallFileRead::NotOpened;
    }
    if (read.failed) {
        return SmallFileRead::Failed;
    }
    return read.count > limit ? SmallFileRead::TooLarge : SmallFileRead::Read;
}

FileIdentity IdentityOf(const struct stat& status) {
    return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                        static_cast<uint64_t>(status.st_size),
                        static_cast<int64_t>(status.st_mtim.tv_sec),
                        static_cast<int64_t>(status.st_mtim.tv_nsec)};
}

bool IdentifyRegularFile(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    const int fd = OpenRegularFile(path, status);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    identity = IdentityOf(status);
    return true;
}

bool WriteAll(int fd, const void* bytes, size_t n) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (n > 0) {
        const ssize_t written = ::write(fd, at, n);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        at += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

bool WriteAll(int fd, std::string_view text) {
    return WriteAll(fd, text.data(), text.size());
}

ReplaceError ReplaceFile(const std::string& path, const void* bytes, size_t n) {
    // mkostemp fills in the six X's; being in the target's folder keeps the rename on one file
    // system.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return ReplaceError::Create;
    }
    bool written = ::fchmod(fd, ModeFor(path)) == 0 && WriteAll(fd, bytes, n) && ::fsync(fd) == 0;
    // A failed close also counts, since write errors can first show there.
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(temporary.c_str());
        return ReplaceError::Write;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return ReplaceError::Rename;
    }
    // Makes the rename itself durable; a failure to sync the folder is not reported.
    SyncFolder(FolderOf(path));
    return ReplaceError::None;
}

} // namespace nelumo::files
