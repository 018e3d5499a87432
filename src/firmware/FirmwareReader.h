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

// Reads the firmware file a block at a time: each read opens the file, takes its size,
// reads up to n bytes at offset and closes it again.
class FirmwareReader {
public:
    virtual ~FirmwareReader() = default;
    virtual FirmwareRead Read(std::string_view path, uint32_t offset, uint8_t* out, size_t n) = 0;
};

} // namespace nelumo
