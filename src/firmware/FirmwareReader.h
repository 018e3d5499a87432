#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nelumo {

// What one block read found.
struct FirmwareRead {
    bool opened = false;   // the file could be opened for reading
    uint32_t fileSize = 0; // its size then (larger sizes reported as 0xFFFFFFFF)
    size_t count = 0;      // bytes read; fewer than asked at the end of the file
};

// Reads the firmware file a block at a time, each read as if the file were opened anew: it
// takes the file's size then and reads up to n bytes at offset, so that a file changed or
// replaced during an upload is read as it is at each block.
class FirmwareReader {
public:
    virtual ~FirmwareReader() = default;
    virtual FirmwareRead Read(std::string_view path, uint32_t offset, uint8_t* out, size_t n) = 0;
    // The transfer is over: nothing of the file is held until the next read.
    virtual void Release() {}
};

} // namespace nelumo
