// The watcher's receive path end to end: datagrams from any host through its counting socket
// into the receive dispatcher it shares with the window, the trap store and syslog.log, and
// the metrics a scrape gets, with the watcher's own notices written to standard error. After
// every input: the datagrams read are the datagrams counted, each one either well formed or
// dropped, every trap either counted for a switch or dropped; every log line and every line
// of standard error is one line free of control bytes; the exposition is valid UTF-8.
//
// Input: the dispatch target's, so that its seeds serve here too. One byte of set-up (not
// read: the watcher starts from the four monitored switches; the full lists are the dispatch
// target's), then datagrams until the input ends.
//   datagram: one byte of flags, a 16-bit length, the bytes (fewer when the input ends)
//          flags bits 0-2  the sender: 0-3 a monitored switch, 4 the discovered switch, 5 the
//                          switch being upgraded, 6 and 7 the next four bytes of the input
//          flags bit 3     it arrives with the datagram before it: both are read on the same
//                          wake-up of the watcher's loop
#include "FuzzInput.h"
#include "LogLines.h"
#include "Require.h"
#include "ScratchFolder.h"
#include "SwitchPresets.h"

#include "cli/tool/CliNotices.h"
#include "cli/tool/CliParts.h"
#include "cli/tool/EventLoop.h"
#include "cli/tool/SwitchSampler.h"
#include "cli/tool/WatchTraffic.h"
#include "devices/SwitchRecord.h"
#include "ecftool/EcfTool.h"
#include "exporter/WatchMetrics.h"
#include "protocol/FieldText.h"
#include "text/Utf8.h"

#include <prometheus/text_serializer.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace nelumo;
using nelumo::fuzz::FuzzInput;
using nelumo::fuzz::Require;

constexpr uint8_t kSameWakeUp = 0x08;

// Datagrams from the input, as the watcher's sockets read them: those of one wake-up each
// time the loop finds the socket readable.
class ScriptSocket : public DatagramSocket {
public:
    explicit ScriptSocket(FuzzInput& input) : input_(input) {}

    bool Open() override { return true; }
    bool Bind(uint16_t) override { return true; }
    bool JoinGroup(const char*) override { return true; }
    bool DropGroup(const char*) override { return true; }
    bool JoinGroupOn(const char*, int) override { return true; }
    bool DropGroupOn(const char*, int) override { return true; }
    bool SetBroadcast() override { return true; }
    bool SendTo(uint32_t, uint16_t, const uint8_t*, size_t) override { return true; }
    bool SendToVia(uint32_t, uint16_t, const uint8_t*, size_t, int) override { return true; }
    void Close() override {}
    int Handle() const override { return -1; }

    // A new wake-up: its first datagram is read whatever its flags.
    void Wake() { first_ = true; }

    bool Receive(ReceivedDatagram& datagram) override {
        if (input_.Empty() || (!first_ && (input_.Peek() & kSameWakeUp) == 0)) {
            return false;
        }
        first_ = false;
        const uint8_t flags = input_.Byte();
        const uint16_t length = input_.Be16();
        datagram.sender = fuzz::SenderOf(flags, input_);
        datagram.senderPort = 0x5a10;
        const std::vector<uint8_t> bytes = input_.Bytes(length);
        const size_t kept = std::min(bytes.size(), sizeof datagram.bytes);
        if (kept != 0) {
            std::memcpy(datagram.bytes, bytes.data(), kept);
        }
        datagram.length = int(kept);
        ++read;
        return true;
    }

    size_t read = 0;

private:
    FuzzInput& input_;
    bool first_ = true;
};

// The sum of a family's series, and the value of the series with the label value.
struct Counted {
    double received = 0;
    double dropped = 0;
    double traps = 0;
};

NELUMO_FUZZ_CHECK Counted CountsOf(const std::vector<prometheus::MetricFamily>& families) {
    Counted counted;
    for (const prometheus::MetricFamily& family : families) {
        for (const prometheus::ClientMetric& metric : family.metric) {
            if (family.name == "nelumo_datagrams_received_total") {
                counted.received += metric.counter.value;
            } else if (family.name == "nelumo_datagrams_dropped_total") {
                counted.dropped += metric.counter.value;
            } else if (family.name == "nelumo_traps_total") {
                counted.traps += metric.counter.value;
            }
        }
    }
    return counted;
}

// Standard error: lines each begun by the program's name and ended by LF, no other control
// byte in them.
NELUMO_FUZZ_CHECK void CheckErrorLines(const std::string& bytes) {
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        Require(end != std::string::npos, "standard error ends with a whole line");
        Require(bytes.compare(start, 12, "nelumo-cli: ") == 0, "each line names the program");
        for (size_t i = start; i < end; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            Require(c >= 0x20 && c != 0x7F, "a line of standard error holds no control byte");
        }
        start = end + 1;
    }
}

NELUMO_FUZZ_CHECK std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, at);
        if (got <= 0) {
            return bytes;
        }
        bytes.append(buffer, size_t(got));
        at += got;
    }
}

// The watcher's parts, once per process; each input starts them from its set-up.
struct Watcher {
    int errorFd = memfd_create("stderr", MFD_CLOEXEC);
    cli::EventLoop loop;
    cli::CliNotices notices{loop, errorFd};
    size_t trapsSeen = 0;
    std::unique_ptr<exporter::WatchMetrics> metrics;
    cli::CliParts parts{cli::CliServices{loop,
                                         notices,
                                         [] { return std::unique_ptr<DatagramSocket>(); },
                                         {},
                                         fuzz::ScratchFolder::Path(),
                                         fuzz::ScratchFolder::Path(),
                                         [this](const TrapReceipt& receipt) {
                                             ++trapsSeen;
                                             if (!cli::CountTrap(*metrics, receipt)) {
                                                 metrics->CountDatagramDropped(
                                                     cli::kDropUnknownSender);
                                             }
                                         }}};
    cli::SwitchSampler sampler;

    Watcher() {
        Require(errorFd >= 0, "a memory file for standard error");
        notices.SetKeeping(false);
        // The watcher's settings come from define.ecf, as in the field.
        char tag[9];
        std::snprintf(tag, sizeof tag, "%08x", unsigned(fuzz::kTag));
        const std::vector<uint8_t> image = ecftool::Encode(
            std::string("header_tag=") + tag +
            "\nbase_port=5a10\nmulticast_group=239.255.100.200\nmulticast_interface_on_off=1\n"
            "multicast_timer_flag=0\nstrlen_multi_timer=1\nmulticast_timer=0\n");
        std::ofstream(fuzz::ScratchFolder::File("define.ecf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        Require(parts.LoadSettings() && parts.station().settings().headerTag == fuzz::kTag,
                "the settings read");
    }

    void Start() {
        parts.station().BeginSession();
        parts.station().lists().ClearDiscoveryList();
        parts.station().lists().ClearMonitor();
        for (const fuzz::PresetSwitch& preset : fuzz::kMonitoredSwitches) {
            Add(fuzz::PresetEntry(preset, fuzz::kTag));
        }
        trapsSeen = 0;
        sampler = cli::SwitchSampler();
        Require(ftruncate(errorFd, 0) == 0 && lseek(errorFd, 0, SEEK_SET) == 0,
                "standard error emptied");
    }

    void Add(const DeviceEntry& entry) {
        const std::optional<int> slot = parts.station().lists().AppendMonitor(RecordOf(entry));
        if (slot && entry.statusIcon == kStatusIconNotAlive) {
            parts.station().lists().EditMonitor(
                *slot, [](SwitchRecord& record) { record.rowState = kRowStateNotAlive; });
        }
    }

    // As the watcher samples the Monitor List after replies.
    void Sample(cli::Traffic& traffic) {
        sampler.Sample(parts.station().lists(), traffic, *metrics);
    }

    // Runs what the notices posted, as the loop does before it waits again.
    void RunPosted() {
        bool ran = false;
        loop.Post([&ran] { ran = true; });
        loop.RunUntil([&ran] { return ran; });
    }

    void Run(FuzzInput& input) {
        const auto epoch = cli::Traffic::Clock::time_point() + std::chrono::hours(1);
        metrics = std::make_unique<exporter::WatchMetrics>(
            "2.05",
            std::vector<std::string>{cli::kDropMalformed, cli::kDropUnknownSender,
                                     cli::kDropForgedTrap, cli::kDropReceiveBuffer},
            [epoch] { return epoch; });
        size_t wellFormed = 0;
        cli::Traffic traffic{*metrics,
                             fuzz::kTag,
                             {},
                             {},
                             [&wellFormed] { ++wellFormed; },
                             [epoch] { return epoch; }};
        auto script = std::make_unique<ScriptSocket>(input);
        ScriptSocket& source = *script;
        cli::CountingSocket socket(std::move(script), traffic);
        Sample(traffic);
        // The counts of each wake-up, before the samples after it take away the series of a
        // switch that left the list or moved, and their traps with them.
        while (!input.Empty()) {
            const Counted before = CountsOf(metrics->Collect());
            const size_t read = source.read;
            const size_t replies = wellFormed;
            const size_t traps = trapsSeen;
            source.Wake();
            parts.station().dispatcher().ReadAndDispatch(socket);
            RunPosted();
            const Counted after = CountsOf(metrics->Collect());
            Require(after.received - before.received == double(source.read - read),
                    "every datagram read is counted");
            const double malformed = double((source.read - read) - (wellFormed - replies));
            const double dropped = after.dropped - before.dropped;
            Require(dropped >= malformed, "every datagram with a wrong header is dropped");
            Require(dropped - malformed <= double(trapsSeen - traps),
                    "nothing else is dropped but traps");
            Require(after.traps - before.traps + (dropped - malformed) >= double(trapsSeen - traps),
                    "every trap is counted for a switch or dropped");
            Sample(traffic);
        }

        const std::vector<prometheus::MetricFamily> families = metrics->Collect();
        Require(CountsOf(families).received == double(source.read), "every datagram is counted");
        const std::string exposition = prometheus::TextSerializer().Serialize(families);
        Require(text::ValidUtf8(exposition) == exposition, "the exposition is valid UTF-8");
        CheckErrorLines(ReadAll(errorFd));
        Require(fuzz::CheckLogLines(fuzz::ReadFrom(fuzz::ScratchFolder::File(kLogFileName), 0)) ==
                    size_t(parts.station().trapStore().trapCount),
                "one log line for each trap stored");
        if (parts.station().trapStore().trapCount != 0) {
            parts.station().trapStore().Clear();
            parts.station().eventLog().ClearLog();
        }
        metrics.reset();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Watcher watcher;
    FuzzInput input(data, size);
    input.Byte();
    watcher.Start();
    watcher.Run(input);
    return 0;
}
