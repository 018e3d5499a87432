#pragma once

#include "monitoring/qt/Add_remoteIP.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace nelumo::test {

// The Remote IP dialog of the tests: each answer is one "Apply" with that address, an
// empty answer is "Cancel"; when the answers run out the dialog is cancelled.
class FakeAddressPrompt : public AddressPrompt {
public:
    bool Run(const std::function<bool(uint32_t address)>& onApply) override {
        ++runs;
        while (!answers.empty()) {
            const std::optional<uint32_t> answer = answers.front();
            answers.pop_front();
            if (!answer)
                return false;
            if (onApply(*answer))
                return true;
        }
        return false;
    }
    std::deque<std::optional<uint32_t>> answers;
    int runs = 0;
};

} // namespace nelumo::test
