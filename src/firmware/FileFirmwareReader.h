#pragma once

#include "files/BlockReader.h"
#include "firmware/FirmwareReader.h"

namespace nelumo {

// Reads blocks of a firmware file from the disk. Only regular files are read: the path is
// opened without blocking, so a named pipe typed as the path cannot hang the window.
class FileFirmwareReader : public FirmwareReader {
public:
    FirmwareRead Read(std::string_view path, const files::FileIdentity& file, uint32_t offset,
                      uint8_t* out, size_t n) override;
    void Release() override;

private:
    files::BlockReader file_;
};

} // namespace nelumo
