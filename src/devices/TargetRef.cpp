/*
 * Picks the gone-target text of the target's list; any origin other than Discovery gets the
 * Monitor text.
 */
#include "devices/TargetRef.h"

namespace nelumo {

const char* TargetGoneMessage(ListOrigin origin) {
    return origin == ListOrigin::Discovery ? kTargetGoneDiscoveryMessage
                                           : kTargetGoneMonitorMessage;
}

} // namespace nelumo
