#pragma once

#include "exporter/SwitchSample.h"
#include "exporter/WebConfig.h"

#include <prometheus/client_metric.h>
#include <prometheus/metric_family.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace prometheus {
class Collectable;
class Exposer;
} // namespace prometheus

namespace nelumo::exporter {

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
// Besides the switches: the list's size and how its last load went (as exporters tell their
// configuration's), and the build; the process_* series come from ProcessMetrics, served
// beside these.
//
// Series of a switch are keyed by its Monitor List entry, that is its address, and carry the
// labels address and mac (empty until the switch has told its MAC): every listed switch has
// its series, whatever it has answered. A switch that left the list, or whose address
// changed, loses its series; when its MAC is learnt, its series take the new label; when its
// product, name or firmware changes, only the series of nelumo_switch_info is replaced. Label
// values are made valid UTF-8, since one invalid byte in a switch's name would make Prometheus
// reject the whole scrape.
//
// A scrape gets the families ordered by name and the series of each family by their labels,
// so that one scrape can be compared with the next, by people and by tests. The order is
// kept as the list changes, not made at each scrape; what a scrape computes is the seconds
// since each switch's last reply.
class WatchMetrics {
public:
    using Clock = std::chrono::steady_clock;

    // version: for nelumo_build_info. dropReasons: the reasons datagrams are dropped for;
    // their counters are there from the start, at 0, so that the first drop is an increase.
    // now: the clock the seconds since a reply are counted on.
    // wallNow: the time of day, for the times of last replies and reloads.
    WatchMetrics(const std::string& version, const std::vector<std::string>& dropReasons,
                 std::function<Clock::time_point()> now = Clock::now,
                 std::function<std::chrono::system_clock::time_point()> wallNow =
                     std::chrono::system_clock::now);
    ~WatchMetrics();
    WatchMetrics(const WatchMetrics&) = delete;
    WatchMetrics& operator=(const WatchMetrics&) = delete;

    // The whole Monitor List as it now is; switches missing from it lose their series. Only
    // the switches whose sample changed are touched.
    void UpdateSwitches(const std::vector<SwitchSample>& switches);
    // A trap from the switch of the list at the address. False, and nothing counted, when
    // none is there: a sender outside the list adds no series.
    bool CountTrap(const std::string& address);
    void CountDatagramReceived();
    void CountDatagramDropped(const std::string& reason, uint64_t count = 1);
    void CountPollSent();
    // The source revision the program was built from, for nelumo_build_info.
    void SetRevision(const std::string& revision);
    // How the last load of the switch list went (at start or a reload): each success also
    // sets the time of the last one.
    void NoteListLoad(bool loaded);

    // The metrics as a scrape gets them: families by name, series by labels.
    std::vector<prometheus::MetricFamily> Collect() const;

    // Serves /metrics on "ADDRESS:PORT" ("[ADDRESS]:PORT" for IPv6) until StopServing or
    // the end of this object; serving again first stops the server that runs. With tls,
    // over TLS only.
    ServeOutcome Serve(const std::string& addressPort,
                       const std::optional<TlsServerConfig>& tls = std::nullopt);
    void StopServing();

private:
    using Labels = std::vector<prometheus::ClientMetric::Label>;

    // One switch of the list, by address.
    struct Switch {
        SwitchSample sample; // as given, to see whether the next one differs
        Labels labels;       // address and mac, valid UTF-8
        // address, firmware_version (the protocol version under its first, misleading name,
        // kept one release beside protocol_version), mac, product, protocol_version,
        // system_name
        Labels infoLabels;
        double traps = 0;
    };
    // Puts the switches in the order of their series' labels, after the list changed.
    void Order();

    const std::function<Clock::time_point()> now_;
    const std::function<std::chrono::system_clock::time_point()> wallNow_;
    const std::string version_;
    std::atomic<uint64_t> received_{0};
    std::atomic<uint64_t> pollsSent_{0};

    mutable std::mutex mutex_;                // guards what follows
    std::map<std::string, uint64_t> dropped_; // by reason, valid UTF-8
    std::string revision_ = "unknown";
    std::optional<bool> lastLoadOk_;         // none before the first load
    std::optional<double> lastLoadSuccess_;  // seconds since the epoch
    std::map<std::string, Switch> switches_; // by address, valid UTF-8
    std::vector<const Switch*> byLabels_;    // by address, then MAC
    std::vector<const Switch*> byInfo_;      // by the labels of nelumo_switch_info

    std::shared_ptr<prometheus::Collectable> served_;  // this object, for the server
    std::shared_ptr<prometheus::Collectable> process_; // the process_* series
    std::unique_ptr<prometheus::Exposer> exposer_;
};

} // namespace nelumo::exporter
