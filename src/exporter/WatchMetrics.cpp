#include "exporter/WatchMetrics.h"

#include "exporter/SortedCollectable.h"
#include "text/Utf8.h"

#include <prometheus/exposer.h>
#include <prometheus/registry.h>

#include <exception>

namespace nelumo::exporter {
namespace {

prometheus::Family<prometheus::Gauge>& GaugeFamily(prometheus::Registry& registry, const char* name,
                                                   const char* help) {
    return prometheus::BuildGauge().Name(name).Help(help).Register(registry);
}

prometheus::Family<prometheus::Counter>& CounterFamily(prometheus::Registry& registry,
                                                       const char* name, const char* help) {
    return prometheus::BuildCounter().Name(name).Help(help).Register(registry);
}

} // namespace

WatchMetrics::WatchMetrics(const std::string& version, const std::vector<std::string>& dropReasons)
    : registry_(std::make_shared<prometheus::Registry>()),
      sorted_(std::make_shared<SortedCollectable>(registry_)),
      up_(GaugeFamily(*registry_, "nelumo_switch_up",
                      "Whether the switch answers its polls (1) or has stopped answering (0).")),
      unansweredPolls_(GaugeFamily(*registry_, "nelumo_switch_unanswered_polls",
                                   "Polls in a row that the switch has not answered.")),
      secondsSinceReply_(GaugeFamily(*registry_, "nelumo_switch_seconds_since_reply",
                                     "Seconds since the switch last answered a poll.")),
      info_(GaugeFamily(*registry_, "nelumo_switch_info",
                        "The switch as it describes itself; the value is always 1.")),
      traps_(CounterFamily(*registry_, "nelumo_traps_total", "Traps received from the switch.")),
      dropped_(CounterFamily(*registry_, "nelumo_datagrams_dropped_total",
                             "Datagrams the watcher received and dropped, by reason.")),
      received_(CounterFamily(*registry_, "nelumo_datagrams_received_total",
                              "Datagrams the watcher received.")
                    .Add({})),
      pollsSent_(
          CounterFamily(*registry_, "nelumo_polls_sent_total", "Polls the watcher sent.").Add({})) {
    GaugeFamily(*registry_, "nelumo_build_info", "The watcher's version; the value is always 1.")
        .Add({{"version", text::ValidUtf8(version)}})
        .Set(1);
    for (const std::string& reason : dropReasons) {
        dropped_.Add({{"reason", text::ValidUtf8(reason)}});
    }
}

// The server goes first: its threads may be collecting.
WatchMetrics::~WatchMetrics() {
    StopServing();
}

void WatchMetrics::AddSeries(SwitchSeries& series, const prometheus::Labels& labels) {
    series.up = &up_.Add(labels);
    series.unansweredPolls = &unansweredPolls_.Add(labels);
    series.secondsSinceReply = &secondsSinceReply_.Add(labels);
    series.traps = &traps_.Add(labels);
}

void WatchMetrics::RemoveSeries(const SwitchSeries& series) {
    up_.Remove(series.up);
    unansweredPolls_.Remove(series.unansweredPolls);
    secondsSinceReply_.Remove(series.secondsSinceReply);
    info_.Remove(series.info);
    traps_.Remove(series.traps);
}

void WatchMetrics::UpdateSwitches(const std::vector<SwitchSample>& switches) {
    const std::lock_guard lock(mutex_);
    std::map<std::string, SwitchSeries> kept;
    for (const SwitchSample& sample : switches) {
        const std::string mac = text::ValidUtf8(sample.mac);
        const std::string address = text::ValidUtf8(sample.address);
        const prometheus::Labels infoLabels{
            {"mac", mac},
            {"address", address},
            {"product", text::ValidUtf8(sample.product)},
            {"system_name", text::ValidUtf8(sample.systemName)},
            {"firmware_version", text::ValidUtf8(sample.firmwareVersion)},
        };
        // A MAC listed twice is one switch: its first entry counts.
        if (kept.count(mac) != 0) {
            continue;
        }
        SwitchSeries series;
        auto old = switches_.find(mac);
        if (old != switches_.end() && old->second.address == address) {
            series = old->second;
            switches_.erase(old);
        } else {
            AddSeries(series, {{"mac", mac}, {"address", address}});
            series.address = address;
        }
        if (series.info == nullptr || series.infoLabels != infoLabels) {
            if (series.info != nullptr) {
                info_.Remove(series.info);
            }
            series.info = &info_.Add(infoLabels);
            series.info->Set(1);
            series.infoLabels = infoLabels;
        }
        series.up->Set(sample.up ? 1 : 0);
        series.unansweredPolls->Set(sample.unansweredPolls);
        series.secondsSinceReply->Set(sample.secondsSinceReply);
        kept.emplace(mac, series);
    }
    for (const auto& [mac, series] : switches_) {
        RemoveSeries(series);
    }
    switches_ = std::move(kept);
}

bool WatchMetrics::CountTrap(const std::string& address) {
    const std::lock_guard lock(mutex_);
    bool counted = false;
    for (auto& [mac, series] : switches_) {
        if (series.address == address) {
            series.traps->Increment();
            counted = true;
        }
    }
    return counted;
}

void WatchMetrics::CountDatagramReceived() {
    received_.Increment();
}

void WatchMetrics::CountDatagramDropped(const std::string& reason) {
    const std::lock_guard lock(mutex_);
    dropped_.Add({{"reason", text::ValidUtf8(reason)}}).Increment();
}

void WatchMetrics::CountPollSent() {
    pollsSent_.Increment();
}

std::vector<prometheus::MetricFamily> WatchMetrics::Collect() const {
    return sorted_->Collect();
}

ServeOutcome WatchMetrics::Serve(const std::string& addressPort) {
    StopServing();
    try {
        // A client that sends its request slowly holds one of the two threads for ten
        // seconds at most.
        auto exposer = std::make_unique<prometheus::Exposer>(std::vector<std::string>{
            "listening_ports", addressPort, "num_threads", "2", "request_timeout_ms", "10000"});
        exposer->RegisterCollectable(sorted_);
        const std::vector<int> ports = exposer->GetListeningPorts();
        if (ports.empty()) {
            return {"cannot serve the metrics on " + addressPort + ": no port is open", 0};
        }
        exposer_ = std::move(exposer);
        return {"", ports.front()};
    } catch (const std::exception&) {
        // The server's own text says no more than that it did not start.
        return {"cannot serve the metrics on " + addressPort +
                    ": the address is not ADDRESS:PORT of this host, or the port is taken",
                0};
    }
}

void WatchMetrics::StopServing() {
    exposer_.reset();
}

} // namespace nelumo::exporter
