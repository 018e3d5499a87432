#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nelumo::agent {

// Puts switch addresses on the lab's bridge and takes them off again, as scripts/lab does at
// the start: the address as /32 and a local route whose source is the workstation's address
// of that range, so that what is sent to the switch comes from the workstation. It runs `ip`
// with fixed argument lists, never through a shell.
class AddressMover {
public:
    explicit AddressMover(bool verbose) : verbose_(verbose) {}

    // Returns whether the address is now on the bridge.
    bool Add(uint32_t address);
    void Remove(uint32_t address);

private:
    bool Run(const std::vector<std::string>& arguments);

    bool verbose_;
};

} // namespace nelumo::agent
