#pragma once

#include "Responder.h"
#include "support/HeaderTag.h"

#include <cstdint>
#include <vector>

namespace nelumo::agent::test {

// The tag of the shipped settings ("NLMO").
using nelumo::test::kTag;

// What sw answers to request at nowMs, sent to its address or, shared, by broadcast or to the
// group; a set request may move it to any address.
inline Datagram Answer(SwitchConfig& sw, const std::vector<uint8_t>& request, uint64_t nowMs = 0,
                       bool shared = false) {
    RequestContext context;
    context.headerTag = kTag;
    context.nowMs = nowMs;
    context.shared = shared;
    return Respond(sw, request.data(), request.size(), context);
}

} // namespace nelumo::agent::test
