/*
 * Keeps, for each key, a 256-bit set of the table slots that hold it: Add sets a slot's bit and
 * creates the key's set on first use, Drop clears the bit and removes the key once no bit is left,
 * and First gives the lowest slot still set.
 */
#include "devices/SlotIndex.h"

namespace nelumo {

void SlotIndex::Add(std::string_view key, int slot) {
    if (key.empty() || slot < 0 || slot >= 256) {
        return;
    }
    auto found = slots_.find(key);
    if (found == slots_.end()) {
        found = slots_.emplace(std::string(key), SlotSet{}).first;
    }
    // Slot 130 sets bit 2 of word 2 (130 / 64 = 2, 130 % 64 = 2); adding the same slot twice
    // leaves a single bit.
    found->second.words[size_t(slot) / 64] |= uint64_t{1} << (unsigned(slot) % 64);
}

void SlotIndex::Drop(std::string_view key, int slot) {
    const auto found = slots_.find(key);
    if (found == slots_.end() || slot < 0 || slot >= 256) {
        return;
    }
    found->second.words[size_t(slot) / 64] &= ~(uint64_t{1} << (unsigned(slot) % 64));
    if (found->second.Empty()) {
        slots_.erase(found);
    }
}

std::optional<int> SlotIndex::First(std::string_view key) const {
    const auto found = slots_.find(key);
    if (found == slots_.end()) {
        return std::nullopt;
    }
    for (size_t word = 0; word < found->second.words.size(); ++word) {
        if (const uint64_t bits = found->second.words[word]; bits != 0) {
            // The lowest slot wins: bit 5 of word 1 gives 69.
            return int(word * 64) + std::countr_zero(bits);
        }
    }
    return std::nullopt;
}

} // namespace nelumo
