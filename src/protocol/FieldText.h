#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace nelumo {

// Texts sit zero-terminated in fixed char fields. These helpers never look past a field.

// The text of a field: up to its first zero byte, at most N - 1 characters.
template <size_t N> std::string_view FieldText(const char (&field)[N]) {
    static_assert(N > 0);
    const void* end = std::memchr(field, '\0', N - 1);
    const size_t length =
        end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - field) : N - 1;
    return {field, length};
}

// Stores a text cut to N - 1 characters; the rest of the field is zeroed so that no earlier
// content lingers in the record.
template <size_t N> void SetFieldText(char (&field)[N], std::string_view text) {
    static_assert(N > 0);
    const size_t length = std::min(text.size(), N - 1);
    if (length > 0) {
        std::memcpy(field, text.data(), length);
    }
    std::memset(field + length, 0, N - length);
}

} // namespace nelumo
