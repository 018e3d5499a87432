#include "firmware/FileFirmwareReader.h"

#include <limits>
#include <string>

namespace nelumo {

FirmwareRead FileFirmwareReader::Read(std::string_view path, const files::FileIdentity& file,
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
    result.fileSize = read.fileSize > kLargest ? kLargest : static_cast<uint32_t>(read.fileSize);
    result.count = read.count;
    return result;
}

void FileFirmwareReader::Release() {
    file_.Release();
}

} // namespace nelumo
