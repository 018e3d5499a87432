// define.ecf as the program meets it in its cfg folder: read at start-up, its group interval
// saved as 300 seconds by the Group Interval dialog, and read again at the next start.
//
// Any file: nothing crashes, and a save that fails leaves the file as it was. A file laid out
// as the settings file is (below): once saved, it reads back with the interval 300 and its
// entries 1 to 4 byte for byte as they were; its save may only be refused as a whole.
//
// Input: the bytes of the file.
#include "Require.h"
#include "ScratchFolder.h"

#include "settings/EcfCodec.h"
#include "settings/EcfFile.h"
#include "settings/EcfSettings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace nelumo;
using nelumo::fuzz::Require;

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Require(out.good(), "the scratch file can be written");
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::array<std::string_view, 4> kIntervalKeys = {
    "multicast_interface_on_off", "multicast_timer_flag", "strlen_multi_timer", "multicast_timer"};

// Whether the file is laid out as define.ecf: its text (all but the two trailer bytes, whose
// checksum may be wrong) is seven lines "key=value", each ended by CR LF, without any other
// "=", CR or LF; lines 4 to 7 carry the group-interval keys, and lines 1 to 3 none of them
// (the save takes the first place where a key and its "=" appear, as the program always
// has); values 4 to 6 are one character and value 7 has as many as value 6 says. Only in
// such a file do the start-up reading, which counts "=" signs, and the save, which looks for
// the keys, meet the same entries. Gives the offset of value 5, the first byte the save may
// change.
bool LaidOutAsSettings(const uint8_t* data, size_t size, size_t& flagValueAt) {
    if (size < 2) {
        return false;
    }
    std::string text;
    for (size_t i = 0; i + 2 < size; ++i) {
        text += static_cast<char>(UnscrambleChar(data[i]));
    }
    std::vector<std::string_view> lines;
    std::vector<size_t> starts;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            return false;
        }
        lines.push_back(std::string_view(text).substr(start, end - start));
        starts.push_back(start);
        start = end + 2;
    }
    if (lines.size() != 7) {
        return false;
    }
    std::array<std::string_view, 7> values;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos ||
            line.find_first_of("=\r\n", equals + 1) != std::string_view::npos ||
            line.find_first_of("\r\n") != std::string_view::npos) {
            return false;
        }
        if (i >= 3 && line.substr(0, equals) != kIntervalKeys[i - 3]) {
            return false;
        }
        for (std::string_view key : kIntervalKeys) {
            if (i < 3 &&
                line.substr(0, equals + 1).find(std::string(key) + "=") != std::string_view::npos) {
                return false;
            }
        }
        values[i] = line.substr(equals + 1);
    }
    if (values[3].size() != 1 || values[4].size() != 1 || values[5].size() != 1 ||
        values[5][0] < '0' || values[5][0] > '9' ||
        values[6].size() != static_cast<size_t>(values[5][0] - '0')) {
        return false;
    }
    flagValueAt = starts[4] + kIntervalKeys[1].size() + 1;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz::ScratchFolder::Path();
    const std::string path = fuzz::ScratchFolder::File(kEcfFileName);
    WriteFile(path, data, size);

    EcfSettings before;
    if (LoadSettings(folder, before) == 0) {
        Require(std::memchr(before.groupAddress, '\0', sizeof before.groupAddress) != nullptr,
                "the group address is a terminated text");
    }

    size_t flagValueAt = 0;
    const bool laidOut = LaidOutAsSettings(data, size, flagValueAt);
    const EcfSaveResult saved = SaveGroupInterval(folder, "300", '1');
    Require(!EcfSaveMessages(saved).empty() || saved.Saved(), "a failed save says why");
    const std::vector<uint8_t> after = ReadFile(path);
    if (!saved.Saved()) {
        Require(after == std::vector<uint8_t>(data, data + size),
                "a save that failed leaves the file as it was");
        Require(!laidOut || saved.error == EcfSaveError::TooLarge,
                "a file laid out as the settings file is only refused when too large");
        return 0;
    }
    if (!laidOut) {
        return 0;
    }
    Require(after.size() >= flagValueAt && std::equal(data, data + flagValueAt, after.begin()),
            "a save keeps entries 1 to 4 byte for byte");
    EcfSettings reread;
    Require(LoadSettings(folder, reread) == 0, "a saved file reads back");
    Require(reread.multicast_timer == 300 && reread.multicast_timer_flag == 1,
            "a saved interval reads back");
    return 0;
}
