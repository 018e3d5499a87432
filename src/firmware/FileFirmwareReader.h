#pragma once

#include "files/BlockReader.h"
#include "firmware/FirmwareReader.h"

#include <vector>

namespace nelumo {

// Reads blocks of a firmware file from the disk. Only regular files are read: the path is
// opened without blocking, so a named pipe typed as the path cannot hang the window.
class FileFirmwareReader : public FirmwareReader {
public:
    FirmwareRead Read(std::string_view path, const files::FileIdentity& file, uint32_t offset,
                      uint8_t* out, size_t n) override;
    // Reads the block now; the Read for the same offset and count takes it.
    void ReadAhead(std::string_view path, const files::FileIdentity& file, uint32_t offset,
                   size_t n) override;
    void Release() override;

private:
    FirmwareRead ReadFile(std::string_view path, const files::FileIdentity& file, uint32_t offset,
                          uint8_t* out, size_t n);

    files::BlockReader file_;
    // The block read ahead, while one waits to be asked for.
    struct Ahead {
        bool waiting = false;
        uint32_t offset = 0;
        size_t asked = 0;
        FirmwareRead read;
        std::vector<uint8_t> bytes;
    } ahead_;
};

} // namespace nelumo
