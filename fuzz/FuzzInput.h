#pragma once

// Reading a fuzz input as a script: bytes, big-endian numbers and length-prefixed pieces,
// taken from the front. An input that runs out reads as zeros and empty pieces, so that every
// input, however short, is a valid script.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nelumo::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    size_t Remaining() const { return size_ - at_; }

    // The next byte without taking it; 0 at the end.
    uint8_t Peek() const { return Empty() ? 0 : data_[at_]; }

    uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }
    uint16_t Be16() {
        const uint16_t high = Byte();
        return static_cast<uint16_t>(high << 8 | Byte());
    }
    uint32_t Be32() {
        const uint32_t high = Be16();
        return high << 16 | Be16();
    }

    // Up to n bytes, fewer at the end, as their own exact-size heap copy: the address
    // sanitizer then reports any read past them.
    std::vector<uint8_t> Bytes(size_t n) {
        n = std::min(n, Remaining());
        std::vector<uint8_t> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }
    // A piece preceded by its 16-bit length.
    std::vector<uint8_t> Piece() { return Bytes(Be16()); }
    // Everything that is left.
    std::vector<uint8_t> Rest() { return Bytes(Remaining()); }

    // Where the bytes of a piece start; never null, not even for an empty piece, as a receive
    // buffer never is.
    static const uint8_t* DataOf(const std::vector<uint8_t>& piece) {
        static const uint8_t kNothing = 0;
        return piece.empty() ? &kNothing : piece.data();
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace nelumo::fuzz
