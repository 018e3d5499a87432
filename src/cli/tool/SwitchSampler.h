#pragma once

#include "cli/tool/WatchTraffic.h"
#include "devices/DeviceLists.h"
#include "devices/SwitchRecord.h"
#include "exporter/SwitchSample.h"
#include "exporter/WatchMetrics.h"

#include <vector>

namespace nelumo::cli {

// Brings the watcher's series up to date with the Monitor List: one sample per listed
// switch, keyed by its address. Samples are made again only for the records that changed
// since the last time, and the metrics are updated only when a sample changed; the reply
// times follow the list's addresses.
class SwitchSampler {
public:
    // Runs on the loop's thread, with the traffic's lock taken inside.
    void Sample(const DeviceLists& lists, Traffic& traffic, exporter::WatchMetrics& metrics);
    // How many switches the last sample held.
    size_t Count() const { return records_.size(); }

private:
    // The Monitor List's records as last sampled, and their samples.
    std::vector<SwitchRecord> records_;
    std::vector<exporter::SwitchSample> samples_;
};

} // namespace nelumo::cli
