#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace nelumo {

// A fixed table of records in arrival order, oldest first. When it is full, a new record
// drops the oldest and the others move down one place; the move is only of the index of
// the first record, so that a storm of traps costs no copying.
//
// The records start zeroed in memory that calloc takes fresh from the kernel, and a Clear
// of a table nobody wrote to writes nothing: the table's pages (half a megabyte for the
// trap table) are touched as traps arrive, not at start-up.
template <typename Record, size_t N> class RollingTable {
    static_assert(std::is_trivial_v<Record>, "records are zeroed as bytes");

public:
    RollingTable() : records_(static_cast<Record*>(std::calloc(N, sizeof(Record)))) {
        if (!records_)
            throw std::bad_alloc();
    }

    // Record i in arrival order, 0 the oldest.
    Record& operator[](size_t i) {
        written_ = true;
        return records_.get()[(first_ + i) % N];
    }
    const Record& operator[](size_t i) const { return records_.get()[(first_ + i) % N]; }
    static constexpr size_t size() { return N; }

    // The last place, after the oldest record was dropped and the rest moved down.
    Record& Roll() {
        first_ = (first_ + 1) % N;
        return (*this)[N - 1];
    }
    void Clear() {
        if (written_)
            std::memset(static_cast<void*>(records_.get()), 0, sizeof(Record) * N);
        written_ = false;
        first_ = 0;
    }

    // Every record, in no particular order.
    const Record* begin() const { return records_.get(); }
    const Record* end() const { return records_.get() + N; }

private:
    struct Free {
        void operator()(Record* records) const { std::free(records); }
    };
    std::unique_ptr<Record, Free> records_;
    size_t first_ = 0;
    // Whether a record may have been written since the table was zeroed.
    bool written_ = false;
};

} // namespace nelumo
