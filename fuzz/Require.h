#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>

// Checks that walk whole tables after every input steer the fuzzer nowhere: they are left
// out of its coverage, which would otherwise cost more than the code under test (and kept out
// of line, since coverage is added after inlining).
#if defined(__clang__)
#define NELUMO_FUZZ_CHECK __attribute__((no_sanitize("coverage"), noinline))
#else
#define NELUMO_FUZZ_CHECK
#endif

namespace nelumo::fuzz {

// Ends the run with a crash that libFuzzer reports, and says which property broke.
NELUMO_FUZZ_CHECK inline void Require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

// Whether n bytes are all zero, and whether two runs of n bytes are equal: plain loops the
// compiler can widen, for whole tables after every input (in bounds by construction).
NELUMO_FUZZ_CHECK __attribute__((no_sanitize("address", "undefined"))) inline bool
AllZero(const void* bytes, size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    unsigned char any = 0;
    for (size_t i = 0; i < n; ++i) {
        any |= p[i];
    }
    return any == 0;
}

NELUMO_FUZZ_CHECK __attribute__((no_sanitize("address", "undefined"))) inline bool
SameBytes(const void* a, const void* b, size_t n) {
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    unsigned char differ = 0;
    for (size_t i = 0; i < n; ++i) {
        differ |= static_cast<unsigned char>(p[i] ^ q[i]);
    }
    return differ == 0;
}

} // namespace nelumo::fuzz
