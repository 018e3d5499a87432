#pragma once

#include "monitoring/TargetList.h"
#include "text/ListLines.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace nelumo {

// A switch list as it is read, whatever its form: each switch with the line it came from,
// checked as it is added (an IPv4 address of a switch, each once, a name that fits the
// record); the bad ones are gathered, so that one message names every bad line.
class TargetEntries {
public:
    explicit TargetEntries(const std::string& name) : bad_(name) {}

    void Add(int line, std::string_view address, std::string_view name);
    void Refuse(int line, const std::string& problem) { bad_.Add(line, problem); }
    // The records, or nothing and why when any line was bad.
    TargetListRead Finish();

private:
    std::string Problem(std::string_view address, std::string_view name, SwitchRecord& record);

    text::BadLines bad_;
    std::set<uint32_t> seen_;
    TargetListRead read_;
};

} // namespace nelumo
