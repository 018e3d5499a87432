#pragma once

#include "support/CoreLists.h"
#include "support/FakeTimers.h"

namespace nelumo::test {

// The two lists and their tables with the shipped settings, headless.
struct ListsFixture : CoreLists {
    FakeTimers timers;

    ListsFixture() { UseShippedAddresses(); }
};

} // namespace nelumo::test
