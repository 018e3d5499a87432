#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nelumo {

// The slots of a device table that hold each key (an address or a MAC text), so that a switch
// is found without looking at every slot. Several slots may share a key; the first is the one
// a lookup gives. An empty key is never indexed.
class SlotIndex {
public:
    void Add(std::string_view key, int slot);
    void Drop(std::string_view key, int slot);
    void Clear() { slots_.clear(); }
    std::optional<int> First(std::string_view key) const;

private:
    // One bit per slot of a 256-slot table.
    struct SlotSet {
        std::array<uint64_t, 4> words{};
        bool Empty() const { return (words[0] | words[1] | words[2] | words[3]) == 0; }
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, SlotSet, KeyHash, std::equal_to<>> slots_;
};

} // namespace nelumo
