#pragma once

#include <array>
#include <cstddef>
#include <cstring>

namespace nelumo {

// A fixed table of records in arrival order, oldest first. When it is full, a new record
// drops the oldest and the others move down one place; the move is only of the index of
// the first record, so that a storm of traps costs no copying.
template <typename Record, size_t N> class RollingTable {
public:
    // Record i in arrival order, 0 the oldest.
    Record& operator[](size_t i) { return records_[(first_ + i) % N]; }
    const Record& operator[](size_t i) const { return records_[(first_ + i) % N]; }
    static constexpr size_t size() { return N; }

    // The last place, after the oldest record was dropped and the rest moved down.
    Record& Roll() {
        first_ = (first_ + 1) % N;
        return (*this)[N - 1];
    }
    void Clear() {
        std::memset(static_cast<void*>(records_.data()), 0, sizeof(Record) * N);
        first_ = 0;
    }

    // Every record, in no particular order.
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

private:
    std::array<Record, N> records_{};
    size_t first_ = 0;
};

} // namespace nelumo
