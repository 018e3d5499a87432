// Feeds arbitrary bytes to the start-up reading of define.ecf.
#include "settings/EcfSettings.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size heap copy lets the address sanitizer see any read past the file.
    std::vector<uint8_t> image(data, data + size);
    nelumo::EcfSettings settings;
    if (nelumo::ParseEcfImage(image.data(), image.size(), settings) == 0) {
        // The group address is always a terminated text of at most 15 characters.
        if (std::strlen(settings.groupAddress) > 15)
            __builtin_trap();
    }
    return 0;
}
