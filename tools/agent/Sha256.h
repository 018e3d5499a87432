#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace nelumo::agent {

// SHA-256 (FIPS 180-4), fed piece by piece, so that an image is hashed as its blocks arrive
// and never has to be kept whole.
class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    void Update(const uint8_t* data, size_t n);
    // The digest of everything fed so far; the object is not changed and can go on.
    Digest Finish() const;

    // 64 lowercase hex digits.
    static std::string Hex(const Digest& digest);

private:
    void Compress(const uint8_t block[64]);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> pending_{};
    size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};

} // namespace nelumo::agent
