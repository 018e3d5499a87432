/*
 * Keeps the Monitor List's filled slots in step with the records kept from the last call. A sample
 * is rebuilt only for slots whose bytes differ, and the copies are trimmed when the list got
 * shorter. When any address changed, the traffic counter gets the current addresses. Each sample's
 * last reply and up state are then refreshed, and the metrics are updated only if something moved.
 */
#include "cli/tool/SwitchSampler.h"

#include "devices/DeviceTable.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"

#include <cstring>
#include <mutex>
#include <optional>

namespace nelumo::cli {

void SwitchSampler::Sample(const DeviceLists& lists, Traffic& traffic,
                           exporter::WatchMetrics& metrics) {
    bool changed = false;
    bool addressesChanged = false;
    size_t count = 0;
    const std::lock_guard lock(traffic.lock);
    for (int slot = 0; slot < kMaxDevices; ++slot) {
        const std::optional<SwitchRecord> record = lists.MonitorRecord(slot);
        // Slots are read in order and the walk stops at the first empty or address-less slot, so
        // no slot after a gap is sampled.
        if (!record || FieldText(record->ipText).empty()) {
            break;
        }
        if (count == records_.size()) {
            records_.push_back(*record);
            samples_.push_back(SampleOf(*record));
            changed = addressesChanged = true;
        } else if (std::memcmp(&records_[count], &*record, sizeof(SwitchRecord)) != 0) {
            addressesChanged = addressesChanged || records_[count].ipAddress != record->ipAddress;
            records_[count] = *record;
            samples_[count] = SampleOf(*record);
            changed = true;
        }
        ++count;
    }
    // The list got shorter: for example, 5 kept and 3 found now drops the last 2 and sends the
    // remaining addresses again.
    if (count != records_.size()) {
        records_.resize(count);
        samples_.resize(count);
        changed = addressesChanged = true;
    }
    if (addressesChanged) {
        std::vector<uint32_t> addresses;
        addresses.reserve(records_.size());
        for (const SwitchRecord& record : records_) {
            addresses.push_back(record.ipAddress);
        }
        traffic.replies.Keep(std::move(addresses));
    }
    for (size_t i = 0; i < count; ++i) {
        exporter::SwitchSample& sample = samples_[i];
        const auto lastReply = traffic.replies.Last(records_[i].ipAddress);
        // Up: it answered a poll or sent a trap, and was not declared not alive since.
        const bool up = records_[i].rowState == kRowStateShown;
        if (sample.lastReply != lastReply || sample.up != up) {
            sample.lastReply = lastReply;
            sample.up = up;
            changed = true;
        }
    }
    if (changed) {
        metrics.UpdateSwitches(samples_);
    }
}

} // namespace nelumo::cli
