/*
 * Turns BlockReader results into FirmwareRead results and keeps at most one block read ahead.
 * ReadAhead reads a block into its own buffer, together with its status. The next Read takes that
 * block only when its offset and count match exactly; any other Read drops it and reads from the
 * file.
 */
#include "firmware/FileFirmwareReader.h"

#include <algorithm>
#include <limits>
#include <string>

namespace nelumo {

FirmwareRead FileFirmwareReader::Read(std::string_view path, const files::FileIdentity& file,
                                      uint32_t offset, uint8_t* out, size_t n) {
    // The stored status is handed back too, so a change found at read-ahead time is reported by
    // this Read; only read.count bytes are copied.
    if (ahead_.waiting && ahead_.offset == offset && ahead_.asked == n) {
        ahead_.waiting = false;
        std::copy_n(ahead_.bytes.begin(), ahead_.read.count, out);
        return ahead_.read;
    }
    // The read-ahead block is dropped even on a mismatch, so a later Read can never be answered
    // with older bytes.
    ahead_.waiting = false;
    return ReadFile(path, file, offset, out, n);
}

void FileFirmwareReader::ReadAhead(std::string_view path, const files::FileIdentity& file,
                                   uint32_t offset, size_t n) {
    ahead_.bytes.resize(n);
    ahead_.read = ReadFile(path, file, offset, ahead_.bytes.data(), n);
    ahead_.offset = offset;
    ahead_.asked = n;
    ahead_.waiting = true;
}

FirmwareRead FileFirmwareReader::ReadFile(std::string_view path, const files::FileIdentity& file,
                                          uint32_t offset, uint8_t* out, size_t n) {
    const files::BlockRead read = file_.Read(std::string(path), file, offset, out, n);
    FirmwareRead result;
    switch (read.status) {
    case files::BlockStatus::Read:
        result.status = FirmwareRead::Status::Read;
        break;
    case files::BlockStatus::NotOpened:
        result.status = FirmwareRead::Status::NotOpened;
        break;
    case files::BlockStatus::Changed:
        result.status = FirmwareRead::Status::Changed;
        break;
    }
    constexpr auto kLargest = std::numeric_limits<uint32_t>::max();
    // A file of 5 GiB is reported as 0xFFFFFFFF.
    result.fileSize = read.fileSize > kLargest ? kLargest : static_cast<uint32_t>(read.fileSize);
    result.count = read.count;
    return result;
}

void FileFirmwareReader::Release() {
    // Otherwise a waiting block could answer a Read after the release.
    ahead_.waiting = false;
    file_.Release();
}

} // namespace nelumo
