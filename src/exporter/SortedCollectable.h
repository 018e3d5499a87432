#pragma once

#include <prometheus/collectable.h>
#include <prometheus/metric_family.h>

#include <memory>
#include <vector>

namespace nelumo::exporter {

// Another collectable's metrics with the families ordered by name and the series of each
// family by their labels. prometheus-cpp keeps series in hash order, which changes as they
// come and go; ordered, one scrape can be compared with the next, by people and by tests.
class SortedCollectable : public prometheus::Collectable {
public:
    explicit SortedCollectable(std::shared_ptr<const prometheus::Collectable> source);
    std::vector<prometheus::MetricFamily> Collect() const override;

private:
    std::shared_ptr<const prometheus::Collectable> source_;
};

} // namespace nelumo::exporter
