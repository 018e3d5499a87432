/*
 * Turns a host-order address into dotted decimal text, most significant octet first, with each
 * octet written without leading zeros.
 */
#include "protocol/IpText.h"

namespace nelumo {

size_t FormatIpText(uint32_t hostOrder, char* out) {
    size_t at = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned octet = (hostOrder >> shift) & 0xFFu;
        // Digits are written only as needed: 7 gives "7", 45 gives "45", 200 gives "200".
        if (octet >= 100) {
            out[at++] = static_cast<char>('0' + octet / 100);
        }
        if (octet >= 10) {
            out[at++] = static_cast<char>('0' + octet / 10 % 10);
        }
        out[at++] = static_cast<char>('0' + octet % 10);
        if (shift > 0) {
            out[at++] = '.';
        }
    }
    out[at] = '\0';
    return at;
}

} // namespace nelumo
