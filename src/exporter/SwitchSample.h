#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace nelumo::exporter {

// One switch of the Monitor List as the watcher last saw it, in plain values.
struct SwitchSample {
    std::string address; // its entry in the list: its series are kept by address
    std::string mac;     // empty until the switch told it
    std::string product;
    std::string systemName;
    std::string firmwareVersion;
    bool up = false;         // it answered, and has not been declared not alive since
    int unansweredPolls = 0; // polls in a row without an answer
    // When it last sent a well-formed datagram, none yet when empty. The seconds since then
    // are counted when the metrics are scraped.
    std::optional<std::chrono::steady_clock::time_point> lastReply;

    bool operator==(const SwitchSample&) const = default;
};

} // namespace nelumo::exporter
