#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace nelumo {

// The constants that tie the program to its switches, read once from define.ecf at
// start-up. Every field is zero until the file has been read, and stays zero when
// reading fails.
struct EcfSettings {
    uint32_t headerTag = 0;
    uint16_t basePort = 0;      // B: local port of the broadcast socket
    uint16_t unicastPort = 0;   // B + 1: local port of the unicast socket
    uint16_t agentPort = 0;     // B + 2: the switches' management port
    uint16_t groupPort = 0;     // B + 6: local port of the group socket
    char groupAddress[16] = {}; // dotted multicast group, at most 15 characters
    int multicast_interface_on_off = 0;
    // Read by the membership keeper thread while the Group Interval dialog may change
    // them: each is one whole word.
    std::atomic<int> multicast_timer_flag{0};
    std::atomic<int> multicast_timer{0};

    // The group-interval feature: the Option menu's "Group Interval", the lists' column and
    // the configuration dialog's field exist only while it is on (1).
    static constexpr int kFeatureOn = 1;
    bool GroupIntervalFeatureOn() const { return multicast_interface_on_off == kFeatureOn; }

    void SetBasePort(uint16_t base);
    void Clear();
};

// The start-up reading keeps at most this many bytes of file.
inline constexpr size_t kEcfLoadLimit = 256;

// Checks and reads a whole define.ecf image. Returns 0 and fills settings, or -1 when
// the image is over the load limit or its checksum is wrong (settings untouched).
int ParseEcfImage(const uint8_t* image, size_t n, EcfSettings& settings);

} // namespace nelumo
