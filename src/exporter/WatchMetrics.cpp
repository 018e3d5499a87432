/*
 * Keeps the watcher's metrics and turns them into Prometheus families when a scrape collects them.
 * UpdateSwitches, CountTrap and the other setters change state under one mutex, while two counters
 * are plain atomics. After each list change, Order rebuilds two pointer vectors in label order, so
 * Collect only walks them. Serve starts a server that collects from this object through Served and
 * from ProcessMetrics; StopServing, also run by the destructor, destroys it.
 */
#include "exporter/WatchMetrics.h"

#include "exporter/MetricsServer.h"
#include "exporter/ProcessMetrics.h"
#include "text/Utf8.h"

#include <prometheus/collectable.h>
#include <prometheus/exposer.h>

#include <algorithm>
#include <exception>

namespace nelumo::exporter {
namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;

// What the server collects from: the metrics, for as long as they are served.
class Served : public prometheus::Collectable {
public:
    // Holds a reference, not ownership: it is valid only while the WatchMetrics lives, which is
    // why the destructor stops the server before anything else is destroyed.
    explicit Served(const WatchMetrics& metrics) : metrics_(metrics) {}
    std::vector<MetricFamily> Collect() const override { return metrics_.Collect(); }

private:
    const WatchMetrics& metrics_;
};

MetricFamily Family(const char* name, const char* help, MetricType type) {
    MetricFamily family;
    family.name = name;
    family.help = help;
    family.type = type;
    return family;
}

// The series goes in a Counter's counter field or in the gauge field otherwise, as the family's
// type says.
void AddSeries(MetricFamily& family, const std::vector<ClientMetric::Label>& labels, double value) {
    ClientMetric& metric = family.metric.emplace_back();
    metric.label = labels;
    if (family.type == MetricType::Counter) {
        metric.counter.value = value;
    } else {
        metric.gauge.value = value;
    }
}

// Whether the samples give the same labels.
bool SameTexts(const SwitchSample& a, const SwitchSample& b) {
    // Compares the given texts only: up, unanswered polls and the last reply may change without
    // touching labels or order.
    return a.mac == b.mac && a.address == b.address && a.product == b.product &&
           a.systemName == b.systemName && a.firmwareVersion == b.firmwareVersion;
}

// Families without series are left out of a scrape.
void Keep(std::vector<MetricFamily>& families, MetricFamily&& family) {
    if (!family.metric.empty()) {
        families.push_back(std::move(family));
    }
}

} // namespace

WatchMetrics::WatchMetrics(const std::string& version, const std::vector<std::string>& dropReasons,
                           std::function<Clock::time_point()> now,
                           std::function<std::chrono::system_clock::time_point()> wallNow)
    : now_(std::move(now)), wallNow_(std::move(wallNow)), version_(text::ValidUtf8(version)),
      served_(std::make_shared<Served>(*this)), process_(std::make_shared<ProcessMetrics>()) {
    // Reasons are made valid UTF-8 before they are keys; two reasons that become the same text
    // share one counter, since emplace keeps the first.
    for (const std::string& reason : dropReasons) {
        dropped_.emplace(text::ValidUtf8(reason), 0);
    }
}

// The server goes first: its threads may be collecting.
WatchMetrics::~WatchMetrics() {
    StopServing();
}

void WatchMetrics::UpdateSwitches(const std::vector<SwitchSample>& switches) {
    // Map nodes are moved by extract and insert, so each Switch stays at its address and byLabels_
    // and byInfo_ keep pointing at live entries until Order runs.
    const std::lock_guard lock(mutex_);
    // Entries keep their place in memory as they move to the new list, so that the order
    // is made again only when a switch came, left or changed its labels.
    std::map<std::string, Switch> kept;
    bool reorder = false;
    for (const SwitchSample& sample : switches) {
        const std::string address = text::ValidUtf8(sample.address);
        // An address listed twice is one switch: its first entry counts.
        if (kept.count(address) != 0) {
            continue;
        }
        auto old = switches_.find(address);
        // The old entry is found by the valid-UTF-8 address, while SameTexts compares the raw
        // texts of both samples.
        if (old != switches_.end() && SameTexts(old->second.sample, sample)) {
            // Only values changed, if anything: the labels stay.
            auto node = switches_.extract(old);
            node.mapped().sample = sample;
            kept.insert(std::move(node));
            continue;
        }
        const std::string mac = text::ValidUtf8(sample.mac);
        Labels labels{{"address", address}, {"mac", mac}};
        Labels infoLabels{
            {"address", address},
            {"firmware_version", text::ValidUtf8(sample.firmwareVersion)},
            {"mac", mac},
            {"product", text::ValidUtf8(sample.product)},
            {"protocol_version", text::ValidUtf8(sample.firmwareVersion)},
            {"system_name", text::ValidUtf8(sample.systemName)},
        };
        if (old != switches_.end()) {
            // The same entry of the list; its trap count goes on.
            auto node = switches_.extract(old);
            Switch& entry = node.mapped();
            // A change in raw texts can leave the made-valid labels equal, in which case the order
            // stands.
            reorder = reorder || entry.labels != labels || entry.infoLabels != infoLabels;
            entry.labels = std::move(labels);
            entry.infoLabels = std::move(infoLabels);
            entry.sample = sample;
            kept.insert(std::move(node));
            continue;
        }
        // New series, counting from 0.
        Switch entry;
        entry.sample = sample;
        entry.labels = std::move(labels);
        entry.infoLabels = std::move(infoLabels);
        kept.emplace(address, std::move(entry));
        reorder = true;
    }
    // What is left of the old list has left it.
    reorder = reorder || !switches_.empty();
    switches_ = std::move(kept);
    if (reorder) {
        Order();
    }
}

void WatchMetrics::Order() {
    // Both vectors are refilled from the map, never patched, so no pointer to a removed entry
    // survives.
    byLabels_.clear();
    for (const auto& [address, entry] : switches_) {
        byLabels_.push_back(&entry);
    }
    byInfo_ = byLabels_;
    std::sort(byLabels_.begin(), byLabels_.end(),
              [](const Switch* a, const Switch* b) { return a->labels < b->labels; });
    std::sort(byInfo_.begin(), byInfo_.end(),
              [](const Switch* a, const Switch* b) { return a->infoLabels < b->infoLabels; });
}

bool WatchMetrics::CountTrap(const std::string& address) {
    const std::lock_guard lock(mutex_);
    // The address is looked up as given against the valid-UTF-8 keys.
    const auto entry = switches_.find(address);
    if (entry == switches_.end()) {
        return false;
    }
    entry->second.traps += 1;
    return true;
}

void WatchMetrics::CountDatagramReceived() {
    received_.fetch_add(1, std::memory_order_relaxed);
}

void WatchMetrics::CountDatagramDropped(const std::string& reason, uint64_t count) {
    const std::string valid = text::ValidUtf8(reason);
    const std::lock_guard lock(mutex_);
    // A reason not given to the constructor starts a new series at this count.
    dropped_[valid] += count;
}

void WatchMetrics::SetRevision(const std::string& revision) {
    const std::lock_guard lock(mutex_);
    revision_ = text::ValidUtf8(revision);
}

void WatchMetrics::NoteListLoad(bool loaded) {
    // The wall clock is read before the lock is taken, keeping the critical section short.
    const double now = std::chrono::duration<double>(wallNow_().time_since_epoch()).count();
    const std::lock_guard lock(mutex_);
    lastLoadOk_ = loaded;
    if (loaded) {
        // A failed load keeps the time of the last success.
        lastLoadSuccess_ = now;
    }
}

void WatchMetrics::CountPollSent() {
    pollsSent_.fetch_add(1, std::memory_order_relaxed);
}

std::vector<MetricFamily> WatchMetrics::Collect() const {
    std::vector<MetricFamily> families;
    families.reserve(9);

    // The atomic counters are read under the lock as well, but they take no part in it.
    const std::lock_guard lock(mutex_);
    MetricFamily build =
        Family("nelumo_build_info", "The watcher's version and source revision; always 1.",
               MetricType::Gauge);
    // The families are pushed in the byte order of their names, which is the scrape's order; a new
    // family has to go at its sorted place.
    AddSeries(build, {{"revision", revision_}, {"version", version_}}, 1);
    families.push_back(std::move(build));

    MetricFamily success = Family("nelumo_config_last_reload_success_timestamp_seconds",
                                  "When the switch list was last loaded whole, in seconds since "
                                  "the epoch.",
                                  MetricType::Gauge);
    if (lastLoadSuccess_) {
        AddSeries(success, {}, *lastLoadSuccess_);
    }
    Keep(families, std::move(success));
    MetricFamily successful =
        Family("nelumo_config_last_reload_successful",
               "Whether the last load of the switch list, at start or a reload, succeeded (1); "
               "on 0 the switches listed before are still watched.",
               MetricType::Gauge);
    if (lastLoadOk_) {
        // Emitted only after the first load; before it, the family stays empty and Keep drops it.
        AddSeries(successful, {}, *lastLoadOk_ ? 1 : 0);
    }
    Keep(families, std::move(successful));

    MetricFamily dropped =
        Family("nelumo_datagrams_dropped_total",
               "Datagrams the watcher received and dropped, by reason.", MetricType::Counter);
    // The map iterates by reason, which is already the order of the single label.
    for (const auto& [reason, count] : dropped_) {
        AddSeries(dropped, {{"reason", reason}}, double(count));
    }
    Keep(families, std::move(dropped));

    MetricFamily received = Family("nelumo_datagrams_received_total",
                                   "Datagrams the watcher received.", MetricType::Counter);
    AddSeries(received, {}, double(received_.load(std::memory_order_relaxed)));
    families.push_back(std::move(received));

    MetricFamily monitored =
        Family("nelumo_monitored_switches", "Switches in the watched list.", MetricType::Gauge);
    AddSeries(monitored, {}, double(switches_.size()));
    families.push_back(std::move(monitored));

    MetricFamily polls =
        Family("nelumo_polls_sent_total", "Polls the watcher sent.", MetricType::Counter);
    AddSeries(polls, {}, double(pollsSent_.load(std::memory_order_relaxed)));
    families.push_back(std::move(polls));

    MetricFamily info =
        Family("nelumo_switch_info", "The switch as it describes itself; the value is always 1.",
               MetricType::Gauge);
    // byInfo_ was sorted by these same info labels in Order.
    for (const Switch* entry : byInfo_) {
        AddSeries(info, entry->infoLabels, 1);
    }
    Keep(families, std::move(info));

    MetricFamily lastReply =
        Family("nelumo_switch_last_reply_timestamp_seconds",
               "When the switch last answered, in seconds since the epoch; no sample before its "
               "first answer.",
               MetricType::Gauge);
    MetricFamily seconds =
        Family("nelumo_switch_seconds_since_reply",
               "Seconds since the switch last answered a poll, 0 before its first answer. "
               "Deprecated: use nelumo_switch_last_reply_timestamp_seconds.",
               MetricType::Gauge);
    MetricFamily unanswered =
        Family("nelumo_switch_unanswered_polls", "Polls in a row that the switch has not answered.",
               MetricType::Gauge);
    MetricFamily up =
        Family("nelumo_switch_up",
               "Whether the switch answers its polls (1) or has stopped answering (0).",
               MetricType::Gauge);
    MetricFamily traps =
        Family("nelumo_traps_total", "Traps received from the switch.", MetricType::Counter);
    for (MetricFamily* family : {&lastReply, &seconds, &unanswered, &up, &traps}) {
        family->metric.reserve(byLabels_.size());
    }
    const Clock::time_point now = now_();
    // Both clocks are read once, so every switch of one scrape is measured against the same
    // instant.
    const double wallNow = std::chrono::duration<double>(wallNow_().time_since_epoch()).count();
    for (const Switch* entry : byLabels_) {
        const SwitchSample& sample = entry->sample;
        if (sample.lastReply) {
            // The wall time of the reply is the current wall time minus its steady-clock age: with
            // a wall time of 1000.0 and a reply 2.5 seconds ago, the value is 997.5.
            AddSeries(lastReply, entry->labels,
                      wallNow - std::chrono::duration<double>(now - *sample.lastReply).count());
        }
        AddSeries(seconds, entry->labels,
                  sample.lastReply ? std::chrono::duration<double>(now - *sample.lastReply).count()
                                   : 0);
        AddSeries(unanswered, entry->labels, sample.unansweredPolls);
        AddSeries(up, entry->labels, sample.up ? 1 : 0);
        AddSeries(traps, entry->labels, entry->traps);
    }
    for (MetricFamily* family : {&lastReply, &seconds, &unanswered, &up, &traps}) {
        Keep(families, std::move(*family));
    }
    return families;
}

ServeOutcome WatchMetrics::Serve(const std::string& addressPort,
                                 const std::optional<TlsServerConfig>& tls) {
    // The running server is stopped first, so its port is released before the new server binds.
    StopServing();
    try {
        std::unique_ptr<prometheus::Exposer> exposer = StartMetricsServer(addressPort, tls);
        exposer->RegisterCollectable(served_);
        exposer->RegisterCollectable(process_);
        // With port 0 requested, the first listening port is the one the system picked, which is
        // what the outcome reports.
        const std::vector<int> ports = exposer->GetListeningPorts();
        if (ports.empty()) {
            return {"cannot serve the metrics on " + addressPort + ": no port is open", 0};
        }
        // On the empty-ports return above, the local exposer is destroyed with its registrations,
        // and no server is kept.
        exposer_ = std::move(exposer);
        return {"", ports.front()};
    } catch (const std::exception&) {
        if (tls) {
            // An outcome that is absent is reported as OpenSSL not found; a failed one is reported
            // as a problem with the certificate or key.
            const std::optional<TlsSetupOutcome> setUp = LastTlsSetup();
            if (!setUp) {
                return {"cannot serve the metrics over TLS: the web server found no OpenSSL "
                        "(libssl.so, libcrypto.so)",
                        0};
            }
            if (!setUp->ok()) {
                return {"cannot serve the metrics over TLS: the certificate or key of the web "
                        "configuration could not be set up",
                        0};
            }
        }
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
