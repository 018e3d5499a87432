#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nelumo::ecftool {

// Plain text (LF or CR LF line ends) to the scrambled file image with its trailer.
std::vector<uint8_t> Encode(const std::string& plainText);

// A file image back to plain text with LF line ends; false when its checksum is wrong.
bool Decode(const std::vector<uint8_t>& image, std::string& plainText);

} // namespace nelumo::ecftool
