#include "firmware/FileFirmwareReader.h"

#include <limits>
#include <string>

namespace nelumo {

FirmwareRead FileFirmwareReader::Read(std::string_view path, uint32_t offset, uint8_t* out,
                                      size_t n) {
    const files::BlockRead read = file_.Read(std::string(path), offset, out, n);
    FirmwareRead result;
    result.opened = read.opened;
    constexpr auto kLargest = std::numeric_limits<uint32_t>::max();
    result.fileSize = read.fileSize > kLargest ? kLargest : static_cast<uint32_t>(read.fileSize);
    result.count = read.count;
    return result;
}

void FileFirmwareReader::Release() {
    file_.Release();
}

} // namespace nelumo
