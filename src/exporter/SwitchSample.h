#pragma once

#include <string>

namespace nelumo::exporter {

// One switch of the Monitor List as the watcher last saw it, in plain values.
struct SwitchSample {
    std::string mac;     // identifies the switch: its series are kept by MAC
    std::string address; // where it is polled and where its traps come from
    std::string product;
    std::string systemName;
    std::string firmwareVersion;
    bool up = false;         // it answered its last polls
    int unansweredPolls = 0; // polls in a row without an answer
    double secondsSinceReply = 0;
};

} // namespace nelumo::exporter
