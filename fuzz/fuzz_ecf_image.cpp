// Feeds arbitrary bytes to the start-up reading of define.ecf.
//
// Whatever the bytes: a file is taken exactly when it fits the reading (256 bytes at most)
// and its bytes fold to 255, the sum worked out here on its own; a refused file leaves the
// settings as they were; a taken one has the three derived ports at base + 1, + 2 and + 6
// of the base port it read, and a group address of at most 15 characters.
#include "Require.h"

#include "settings/EcfSettings.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace nelumo;
using nelumo::fuzz::Require;

// The byte sum in 16 bits, its two bytes added, and those two bytes added once more.
NELUMO_FUZZ_CHECK bool FoldsTo255(const std::vector<uint8_t>& bytes) {
    unsigned sum = 0;
    for (const uint8_t b : bytes) {
        sum = (sum + b) & 0xFFFF;
    }
    const unsigned once = (sum & 0xFF) + (sum >> 8);
    const unsigned twice = (once & 0xFF) + (once >> 8);
    return twice == 255;
}

NELUMO_FUZZ_CHECK void Check(const std::vector<uint8_t>& image, int result,
                             const EcfSettings& settings) {
    const bool takes = image.size() <= 256 && FoldsTo255(image);
    Require(result == (takes ? 0 : -1), "a file is taken exactly when it fits and folds to 255");
    if (!takes) {
        Require(settings.headerTag == 0x5EEDu && settings.basePort == 1 &&
                    settings.unicastPort == 2 && settings.agentPort == 3 &&
                    settings.groupPort == 7 && std::strcmp(settings.groupAddress, "x") == 0 &&
                    settings.multicast_interface_on_off == 9 &&
                    settings.multicast_timer_flag == 9 && settings.multicast_timer == 9,
                "a refused file leaves the settings as they were");
        return;
    }
    const uint16_t base = settings.basePort;
    Require(settings.unicastPort == uint16_t(base + 1) &&
                settings.agentPort == uint16_t(base + 2) &&
                settings.groupPort == uint16_t(base + 6),
            "the ports are the base port, then + 1, + 2 and + 6 of it, in 16 bits");
    Require(std::memchr(settings.groupAddress, 0, 16) != nullptr &&
                std::strlen(settings.groupAddress) <= 15,
            "the group address is a terminated text of at most 15 characters");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size heap copy lets the address sanitizer see any read past the file.
    std::vector<uint8_t> image(data, data + size);
    EcfSettings settings;
    // Values no reading leaves behind on its own, to see that a refusal touches nothing.
    settings.headerTag = 0x5EED;
    settings.basePort = 1;
    settings.unicastPort = 2;
    settings.agentPort = 3;
    settings.groupPort = 7;
    std::strcpy(settings.groupAddress, "x");
    settings.multicast_interface_on_off = 9;
    settings.multicast_timer_flag = 9;
    settings.multicast_timer = 9;
    const int result = ParseEcfImage(image.data(), image.size(), settings);
    Check(image, result, settings);
    return 0;
}
