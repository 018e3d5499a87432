#pragma once

#include "exporter/SwitchSample.h"

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/labels.h>
#include <prometheus/metric_family.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace prometheus {
class Exposer;
class Registry;
} // namespace prometheus

namespace nelumo::exporter {

class SortedCollectable;

// How Serve went: the port it listens on, or why it does not listen.
struct ServeOutcome {
    std::string error; // empty when serving
    int port = 0;      // the port it listens on, also when asked for port 0
    bool ok() const { return error.empty(); }
};

// The metrics one watcher serves: a series set for every switch of its Monitor List, the
// traps they sent, and the watcher's own counters. Any thread may update them while the
// server's threads answer scrapes.
//
// Series of a switch carry the labels mac and address. A switch that left the list, or
// whose address changed, loses its series; when its product, name or firmware changes,
// only the series of nelumo_switch_info is replaced. Label values are made valid UTF-8,
// since one invalid byte in a switch's name would make Prometheus reject the whole scrape.
class WatchMetrics {
public:
    // version: for nelumo_build_info. dropReasons: the reasons datagrams are dropped for;
    // their counters are there from the start, at 0, so that the first drop is an increase.
    WatchMetrics(const std::string& version, const std::vector<std::string>& dropReasons);
    ~WatchMetrics();
    WatchMetrics(const WatchMetrics&) = delete;
    WatchMetrics& operator=(const WatchMetrics&) = delete;

    // The whole Monitor List as it now is; switches missing from it lose their series.
    void UpdateSwitches(const std::vector<SwitchSample>& switches);
    // A trap from the address: counted for the switches of the list at that address. False,
    // and nothing counted, when none is there: a sender outside the list adds no series.
    bool CountTrap(const std::string& address);
    void CountDatagramReceived();
    void CountDatagramDropped(const std::string& reason);
    void CountPollSent();

    // The metrics as a scrape gets them: families by name, series by labels.
    std::vector<prometheus::MetricFamily> Collect() const;

    // Serves /metrics on "ADDRESS:PORT" ("[ADDRESS]:PORT" for IPv6) until StopServing or
    // the end of this object; serving again first stops the server that runs.
    ServeOutcome Serve(const std::string& addressPort);
    void StopServing();

private:
    // The series of one switch in the families below.
    struct SwitchSeries {
        std::string address;
        prometheus::Labels infoLabels;
        prometheus::Gauge* up = nullptr;
        prometheus::Gauge* unansweredPolls = nullptr;
        prometheus::Gauge* secondsSinceReply = nullptr;
        prometheus::Gauge* info = nullptr;
        prometheus::Counter* traps = nullptr;
    };
    void AddSeries(SwitchSeries& series, const prometheus::Labels& labels);
    void RemoveSeries(const SwitchSeries& series);

    std::shared_ptr<prometheus::Registry> registry_;
    std::shared_ptr<SortedCollectable> sorted_;
    prometheus::Family<prometheus::Gauge>& up_;
    prometheus::Family<prometheus::Gauge>& unansweredPolls_;
    prometheus::Family<prometheus::Gauge>& secondsSinceReply_;
    prometheus::Family<prometheus::Gauge>& info_;
    prometheus::Family<prometheus::Counter>& traps_;
    prometheus::Family<prometheus::Counter>& dropped_;
    prometheus::Counter& received_;
    prometheus::Counter& pollsSent_;

    mutable std::mutex mutex_; // guards switches_ and the family members' series
    std::map<std::string, SwitchSeries> switches_; // by MAC

    std::unique_ptr<prometheus::Exposer> exposer_;
};

} // namespace nelumo::exporter
