#pragma once

#include <prometheus/collectable.h>
#include <prometheus/metric_family.h>

#include <string>
#include <vector>

namespace nelumo::exporter {

// The process_* series every exporter serves about itself, read from /proc/self at each
// scrape: processor seconds, resident memory, open descriptors and the start time.
class ProcessMetrics : public prometheus::Collectable {
public:
    explicit ProcessMetrics(std::string procSelf = "/proc/self");
    std::vector<prometheus::MetricFamily> Collect() const override;

private:
    std::string procSelf_;
};

} // namespace nelumo::exporter
