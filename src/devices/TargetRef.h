#pragma once

#include <string>

namespace nelumo {

// Which list a target was chosen in. It also decides how a request travels: unicast to a
// monitored switch, by MAC through broadcast and group to a discovered one.
enum class ListOrigin { Discovery, Monitor };

// The switch a dialog acts on: its list, its slot in that list's table when it was chosen,
// and who it is: its MAC text in the Discovery List, its address text in the Monitor List.
// The slots change while a dialog is open (a discovery refills its table, a report adds a
// row), so a dialog finds its switch again by identity when it sends.
struct TargetRef {
    ListOrigin origin = ListOrigin::Discovery;
    int index = 0;
    std::string identity;
};

// A dialog's switch is no longer in the list it was chosen in: nothing is sent.
inline constexpr const char* kTargetGoneDiscoveryMessage =
    "The switch is no longer in the Discovery List.\nNothing was sent.";
inline constexpr const char* kTargetGoneMonitorMessage =
    "The switch is no longer in the Monitor List.\nNothing was sent.";
const char* TargetGoneMessage(ListOrigin origin);

} // namespace nelumo
