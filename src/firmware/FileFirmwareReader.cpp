#include "firmware/FileFirmwareReader.h"

#include <cerrno>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nelumo {

namespace {

int OpenForReading(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads up to n bytes at offset, going on after short reads; stops at the end of the file
// or at an error.
size_t ReadAt(int fd, uint32_t offset, uint8_t* out, size_t n) {
    size_t count = 0;
    while (count < n) {
        const ssize_t got = ::pread(fd, out + count, n - count,
                                    static_cast<off_t>(offset) + static_cast<off_t>(count));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        count += static_cast<size_t>(got);
    }
    return count;
}

} // namespace

FirmwareRead FileFirmwareReader::Read(std::string_view path, uint32_t offset, uint8_t* out,
                                      size_t n) {
    FirmwareRead result;
    const int fd = OpenForReading(std::string(path));
    if (fd < 0)
        return result;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return result;
    }
    result.opened = true;
    constexpr auto kLargest = std::numeric_limits<uint32_t>::max();
    result.fileSize = static_cast<uint64_t>(info.st_size) > kLargest
                          ? kLargest
                          : static_cast<uint32_t>(info.st_size);
    result.count = ReadAt(fd, offset, out, n);
    ::close(fd);
    return result;
}

} // namespace nelumo
