#pragma once

#include "files/FileIo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nelumo {

// What one block read found.
struct FirmwareRead {
    enum class Status {
        Read,      // count bytes were read
        NotOpened, // the file does not open for reading
        Changed,   // the path no longer names the file the upgrade started with
    };
    Status status = Status::NotOpened;
    uint32_t fileSize = 0; // its size then (larger sizes reported as 0xFFFFFFFF)
    size_t count = 0;      // bytes read; fewer than asked at the end of the file
};

// Reads the firmware file a block at a time, from the one file the upgrade started with:
// each read looks the path up again and reads only while it names that file, unchanged.
class FirmwareReader {
public:
    virtual ~FirmwareReader() = default;
    virtual FirmwareRead Read(std::string_view path, const files::FileIdentity& file,
                              uint32_t offset, uint8_t* out, size_t n) = 0;
    // The block at offset will be asked for next: a reader may read it now, while the switch
    // takes the block just sent, and answer the Read for it from what it read. A change of the
    // file is then found by the read after it, one block later, and never mixes contents.
    virtual void ReadAhead(std::string_view, const files::FileIdentity&, uint32_t, size_t) {}
    // The transfer is over: nothing of the file is held until the next read.
    virtual void Release() {}
};

} // namespace nelumo
