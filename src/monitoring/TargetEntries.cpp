/*
 * Checks each switch line as it arrives and either appends a record or hands the problem to bad_,
 * keyed by its line. Finish then gives the records only when no line was refused.
 */
#include "monitoring/TargetEntries.h"

#include "devices/DeviceTable.h"
#include "monitoring/MonitorListEditing.h"
#include "protocol/DeviceEntry.h"
#include "text/Utf8.h"

#include <arpa/inet.h>

#include <cstring>

namespace nelumo {

std::string TargetEntries::Problem(std::string_view address, std::string_view name,
                                   SwitchRecord& record) {
    const std::string addressText(address);
    in_addr parsed{};
    // c_str stops at an embedded zero byte, so an address holding one is refused outright rather
    // than parsed from its prefix.
    if (addressText.find('\0') != std::string::npos ||
        ::inet_pton(AF_INET, addressText.c_str(), &parsed) != 1) {
        return text::QuotedExcerpt(addressText) + " is not an IPv4 address";
    }
    // inet_pton yields network order; the value is kept in host order.
    const uint32_t value = ntohl(parsed.s_addr);
    if (!MonitorListEditing::CheckTypedAddress(value)) {
        return addressText + " is not the address of a switch (0, a broadcast or a group address)";
    }
    // The address is entered in seen_ before the name is checked, so if a line is refused for its
    // name, a later line with the same address is still reported as listed before.
    if (!seen_.insert(value).second) {
        return addressText + " is listed before";
    }
    // A name exactly kSystemNameSize bytes long is refused too, so the copy below leaves at least
    // the last byte of systemName beyond the name.
    if (name.size() >= kSystemNameSize) {
        return "the name " + text::QuotedExcerpt(name) + " is longer than " +
               std::to_string(kSystemNameSize - 1) + " bytes";
    }
    if (text::HasControlByte(name)) {
        return "the name " + text::QuotedExcerpt(name) + " holds a control character";
    }
    // Only accepted records count toward the limit; refused lines take no place.
    if (read_.records.size() >= size_t(kMaxDevices)) {
        return "a list holds at most " + std::to_string(kMaxDevices) + " switches";
    }
    record = HandAddedEntry(value);
    if (!name.empty()) {
        std::memcpy(record.systemName, name.data(), name.size());
    }
    return "";
}

void TargetEntries::Add(int line, std::string_view address, std::string_view name) {
    SwitchRecord record{};
    const std::string problem = Problem(address, name, record);
    if (!problem.empty()) {
        bad_.Add(line, problem);
        return;
    }
    read_.records.push_back(record);
}

TargetListRead TargetEntries::Finish() {
    if (bad_.Any()) {
        read_.error = bad_.Text("bad lines");
        // A list with any bad line yields no records at all, only the error.
        read_.records.clear();
    }
    return std::move(read_);
}

} // namespace nelumo
