/*
 * Collects from the wrapped source on every call, then sorts the families by name and, within
 * each, the series by comparing their label lists; std::sort is not stable, so series with equal
 * labels come in no set order.
 */
#include "exporter/SortedCollectable.h"

#include <algorithm>
#include <utility>

namespace nelumo::exporter {

SortedCollectable::SortedCollectable(std::shared_ptr<const prometheus::Collectable> source)
    : source_(std::move(source)) {}

std::vector<prometheus::MetricFamily> SortedCollectable::Collect() const {
    std::vector<prometheus::MetricFamily> families = source_->Collect();
    std::sort(families.begin(), families.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (auto& family : families) {
        std::sort(family.metric.begin(), family.metric.end(),
                  [](const auto& a, const auto& b) { return a.label < b.label; });
    }
    return families;
}

} // namespace nelumo::exporter
