// The facts the soak leaves for scripts/soak: the tables and lists as they stand at the end,
// the event log's lines, the load that was put on the program and what it cost, and the
// Monitor List read back by a fresh window.
#include "Soak.h"

#include "firmware/UpgradeResultCheck.h"
#include "net/LocalInterfaces.h"
#include "net/UdpSocket.h"
#include "protocol/FieldText.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace nelumo::soak {

namespace {

// This is the column of a Monitor List row that holds the system name. The expected row takes the
// name the operator gave there.
constexpr int kSystemNameColumn = 5;
// At most this many examples of one kind of mismatch are said; every mismatch is still counted.
constexpr size_t kExamples = 5;

// The whole file is read as bytes. A file that cannot be opened gives an empty string, so a
// missing log counts zero lines.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The used slots of a table and whether they are packed from slot 0.
struct SlotUse {
    long used = 0;
    bool packed = true;
};

// used counts every slot that is not free. packed is false once any used slot follows a free one:
// used, used, free, used gives used 3 and packed false.
SlotUse UseOf(const DeviceTable& table) {
    SlotUse use;
    bool freeSeen = false;
    for (int i = 0; i < kMaxDevices; ++i) {
        if (IsFree(table[i])) {
            freeSeen = true;
        } else {
            ++use.used;
            use.packed = use.packed && !freeSeen;
        }
    }
    return use;
}

// What a reloaded record may differ in: the bookkeeping that loading sets afresh.
SwitchRecord WithoutBookkeeping(SwitchRecord entry) {
    // These fields are zeroed in both records, so that the memcmp in NoteReloadFacts compares only
    // what was saved.
    entry.rowState = 0;
    entry.unansweredCount = 0;
    entry.statusIcon = 0;
    entry.answered = 0;
    return entry;
}

} // namespace

void Soak::NoteFacts() {
    // NoteReloadFacts is not part of this, since it shuts window_ down.
    NoteTableFacts();
    NoteLogFacts();
    NoteLoadFacts();
}

void Soak::NoteTableFacts() {
    DeviceTable monitorTable;
    DeviceTable discoveryTable;
    {
        const DeviceTables& tables = window_->station().tables();
        // Both tables are copied under monitorLock as one consistent snapshot; everything after
        // this reads the copies without the lock.
        const std::lock_guard hold(tables.monitorLock);
        monitorTable = tables.monitorTable;
        discoveryTable = tables.discoveryTable;
    }
    QtContentList& monitor = window_->monitorList();
    QtContentList& discovery = window_->discoveryList();
    const SlotUse monitorUse = UseOf(monitorTable);
    const SlotUse discoveryUse = UseOf(discoveryTable);
    facts_.Add("monitor_rows", long(monitor.RowCount()));
    facts_.Add("monitor_slots", monitorUse.used);
    facts_.Add("monitor_packed", long(monitorUse.packed));
    facts_.Add("discovery_rows", long(discovery.RowCount()));
    facts_.Add("discovery_slots", discoveryUse.used);
    facts_.Add("discovery_packed", long(discoveryUse.packed));

    // Every used slot is one of the agent's switches, and has its row.
    long foreign = 0;
    long unmatched = 0;
    // Each table is paired with its list and that list's columns. The Monitor List has its address
    // in column 1 and its MAC in column 2; the Discovery List has them in columns 1 and 0.
    struct Listing {
        const DeviceTable& table;
        long used;
        QtContentList& list;
        int ipColumn, macColumn;
    };
    for (const Listing& listing : {Listing{monitorTable, monitorUse.used, monitor, 1, 2},
                                   Listing{discoveryTable, discoveryUse.used, discovery, 1, 0}}) {
        // Only slots 0 to used-1 are walked, which are exactly the used slots when the table is
        // packed.
        for (long i = 0; i < listing.used; ++i) {
            const SwitchRecord& slot = listing.table[int(i)];
            const std::string ip(FieldText(slot.ipText));
            if (!IsAgentSwitch(ip)) {
                ++foreign;
                Say("a slot holds " + ip + ", which is no switch of the agent");
            }
            bool hasRow = false;
            // A row matches a slot only when both its address text and its MAC text are equal; the
            // search stops at the first match.
            for (int row = 0; row < listing.list.RowCount() && !hasRow; ++row)
                hasRow = listing.list.Text(row, listing.ipColumn) == ip &&
                         listing.list.Text(row, listing.macColumn) == FieldText(slot.macText);
            unmatched += hasRow ? 0 : 1;
        }
    }
    facts_.Add("foreign_slots", foreign);
    facts_.Add("slots_without_row", unmatched);

    // No row anywhere for an address that only ever flooded, and no switch twice.
    long flooderRows = 0;
    long duplicates = 0;
    std::set<std::string> seen;
    // seen is shared by both lists, so an address in both the Monitor List and the Discovery List
    // counts as one duplicate.
    for (QtContentList* list : {&monitor, &discovery}) {
        for (int row = 0; row < list->RowCount(); ++row) {
            const std::string ip = list->Text(row, 1);
            // Unreadable text parses to 0, which counts as a flooder row only if 0 is among the
            // unknown senders.
            const uint32_t address = ParseDotted(ip);
            if (std::find(options_.unknownSenders.begin(), options_.unknownSenders.end(),
                          address) != options_.unknownSenders.end())
                ++flooderRows;
            if (!seen.insert(ip).second)
                ++duplicates;
        }
    }
    facts_.Add("flooder_rows", flooderRows);
    facts_.Add("duplicate_rows", duplicates);

    // Every switch is monitored at the end, alive, and its row shows what the switch says
    // of itself: what it said at the start, with the names the operator gave it since.
    long missing = 0;
    for (const uint32_t address : options_.switches)
        missing += operator_->MonitorRow(DottedText(address)) < 0 ? 1 : 0;
    facts_.Add("missing_switches", missing);
    long notAliveRows = 0;
    long differing = 0;
    for (const std::vector<std::string>& row : MonitorRows()) {
        const int index = operator_->MonitorRow(row[1]);
        // Each row whose status image is anything but -1 counts as not alive.
        notAliveRows += monitor.Image(index) != -1 ? 1 : 0;
        const auto reference = reference_.find(row[1]);
        if (reference == reference_.end())
            continue; // counted as a foreign slot
        std::vector<std::string> expected = reference->second;
        if (const auto given = givenNames_.find(row[1]); given != givenNames_.end())
            expected[kSystemNameColumn] = given->second;
        if (row != expected) {
            // Every differing row is counted, but only the first five are described, each column
            // as "[n] shown instead of expected".
            if (++differing <= long(kExamples)) {
                std::string diff;
                for (size_t column = 0; column < row.size(); ++column)
                    if (row[column] != expected[column])
                        diff += " [" + std::to_string(column) + "] \"" + row[column] +
                                "\" instead of \"" + expected[column] + "\"";
                Say("row of " + row[1] + " differs:" + diff);
            }
        }
    }
    facts_.Add("not_alive_rows", notAliveRows);
    facts_.Add("differing_rows", differing);
}

void Soak::NoteLogFacts() {
    const std::string log = ReadFile(cfg_ + "/syslog.log");
    long lines = 0;
    long trapLines = 0;
    long stormTrapLines = 0;
    long otherLines = 0;
    std::map<std::string, long> notAlive;
    size_t start = 0;
    while (start < log.size()) {
        // Lines end with CRLF; the last line may have none, and then it runs to the end of the
        // log.
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        // Skipping the two-byte CRLF after the last line leaves start at or past the end, so a
        // final CRLF adds no empty line.
        start = end + 2;
        ++lines;
        static constexpr std::string_view kTrap = " Trap :";
        static constexpr std::string_view kNotAlive = " Not alive ";
        if (const size_t trap = line.find(kTrap); trap != std::string::npos) {
            ++trapLines;
            // A trap line counts as a storm trap when the text right after " Trap :" begins with
            // "storm ".
            stormTrapLines += line.compare(trap + kTrap.size(), 6, "storm ") == 0 ? 1 : 0;
        } else if (line.size() > 20 + kNotAlive.size() &&
                   line.compare(line.size() - kNotAlive.size(), kNotAlive.size(), kNotAlive) == 0) {
            ++notAlive[line.substr(20, line.size() - kNotAlive.size() - 20)];
        } else if (++otherLines <= long(kExamples)) {
            Say("log line of no expected kind: " + line);
        }
    }
    facts_.Add("log_lines", lines);
    facts_.Add("trap_lines", trapLines);
    facts_.Add("storm_trap_lines", stormTrapLines);
    // The log's counts sit beside the station's trap count, the agent's own count, and what the
    // storm runner counted, so that the scripts can compare them.
    facts_.Add("trap_count", long(window_->station().trapStore().trapCount));
    facts_.Add("agent_traps", AgentStat("traps"));
    facts_.Add("storm_traps", storms_->TrapsSent());
    facts_.Add("storms", long(storms_->Storms()));
    facts_.Add("storms_failed", long(storms_->FailedStorms()));
    facts_.Add("other_log_lines", otherLines);

    // Not-alive lines: only for switches that went silent (the upgraded one's restart is a
    // silence too), and some for each one that was silent for the whole minute.
    std::set<std::string> silenced{DottedText(roles_.upgraded)};
    long longSilences = 0;
    long longSilencesLogged = 0;
    for (const Silence& silence : silences_) {
        const std::string ip = DottedText(silence.address);
        silenced.insert(ip);
        facts_.Add("silent_seconds_" + ip, silence.silentFor);
        // For a silent switch with no lines, operator[] adds a zero entry; it adds nothing to the
        // totals below.
        facts_.Add("not_alive_lines_" + ip, notAlive[ip]);
        // A silence of 59 seconds or more counts as the whole minute; it is logged when it has at
        // least one line.
        if (silence.silentFor >= 59) {
            ++longSilences;
            longSilencesLogged += notAlive[ip] > 0 ? 1 : 0;
        }
    }
    long total = 0;
    long unexpected = 0;
    for (const auto& [ip, count] : notAlive) {
        total += count;
        // Lines for an address that was never silenced are unexpected; each such address is also
        // said with its count.
        if (!silenced.count(ip)) {
            unexpected += count;
            Say("not-alive lines for " + ip + ", which was never silent: " + std::to_string(count));
        }
    }
    facts_.Add("not_alive_lines", total);
    facts_.Add("not_alive_lines_unexpected", unexpected);
    facts_.Add("long_silences", longSilences);
    facts_.Add("long_silences_logged", longSilencesLogged);
}

void Soak::NoteLoadFacts() {
    facts_.Add("load_seconds", loadSeconds_);
    facts_.Add("switches", long(options_.switches.size()));
    for (size_t k = 0; k < kFloodKinds; ++k) {
        // Each flood kind gets its own fact, named by KindName, for example "flood_" followed by
        // the kind's name.
        const auto kind = static_cast<FloodKind>(k);
        facts_.Add(std::string("flood_") + KindName(kind), flooder_->Sent(kind));
    }
    facts_.Add("flood_total", flooder_->SentTotal());
    facts_.Add("flood_refused", flooder_->Refused());

    for (const auto& [name, count] : operations_)
        facts_.Add("operation_" + name, count);
    facts_.Add("upgrade_window_closed_by_itself", long(upgradeWindowClosedByItself_));
    facts_.Add("upgrade_succeeded_boxes", boxes_.Count(kUpgradeSucceededMessage));
    // The agent is asked for the upgraded switch's image, and the answer must equal "ok SIZE SHA
    // FILE" of the firmware that was sent.
    const std::string image = agent_.Send("image " + DottedText(roles_.upgraded));
    const std::string expected =
        "ok " + std::to_string(firmwareSize_) + " " + firmwareSha_ + " " + firmwareFile_;
    facts_.Add("upgrade_image_whole", long(image == expected));
    if (image != expected)
        Say("the upgraded switch holds \"" + image + "\", not \"" + expected + "\"");

    for (const auto& [box, count] : boxes_.Counts())
        Say("box x" + std::to_string(count) + ": " + box);
    facts_.Add("boxes", boxes_.Total());
    facts_.Add("box_kinds", long(boxes_.Counts().size()));
    facts_.Add("box_queue_max", long(boxes_.MaxWaiting()));
    // The boxes still waiting at the end count one more while a box is open.
    facts_.Add("box_queue_end",
               long(window_->notices().WaitingCount() + (boxes_.IsOpen() ? 1 : 0)));
    facts_.Add("boxes_open_at_once_max", long(boxes_.MaxOpenAtOnce()));

    // The flood thread's CPU is subtracted from the whole process's CPU over the load. For
    // example, 40 s in all less 10 s of flooding gives 30 s; over 600 load seconds that is 5 %.
    const double programCpu = (cpuAtLoadEnd_ - cpuAtLoadStart_) - flooder_->CpuSeconds();
    facts_.Add("cpu_program_seconds", programCpu);
    facts_.Add("cpu_flood_thread_seconds", flooder_->CpuSeconds());
    facts_.Add("cpu_program_percent", 100.0 * programCpu / loadSeconds_);

    const std::vector<ResourceSampler::Sample> samples = sampler_.Samples();
    // The pointer to member picks the field that NoteMemory reads from each sample, rssKb or
    // heapKb.
    NoteMemory(samples, "rss", &ResourceSampler::Sample::rssKb);
    NoteMemory(samples, "heap", &ResourceSampler::Sample::heapKb);
}

void Soak::NoteMemory(const std::vector<ResourceSampler::Sample>& samples, const std::string& what,
                      long ResourceSampler::Sample::*kb) {
    // The first sample after a minute, the largest after it, and the last.
    long firstMinute = -1;
    long maxAfter = -1;
    for (const ResourceSampler::Sample& sample : samples) {
        // Samples taken before the first minute are left out of both the one-minute value and the
        // maximum.
        if (sample.seconds < 60)
            continue;
        if (firstMinute < 0)
            firstMinute = sample.*kb;
        maxAfter = std::max(maxAfter, sample.*kb);
    }
    // Each value is -1 when there is no sample. For example, samples at 0, 30, 60 and 90 s of 100,
    // 120, 130 and 125 kB give start 100, 1 min 130, max 130 and end 125.
    facts_.Add(what + "_kb_start", samples.empty() ? -1L : samples.front().*kb);
    facts_.Add(what + "_kb_1min", firstMinute);
    facts_.Add(what + "_kb_end", samples.empty() ? -1L : samples.back().*kb);
    facts_.Add(what + "_kb_max_after_1min", maxAfter);
    std::ostringstream trace;
    // The trace lists every sample as seconds:kB, with the seconds cut to a whole number.
    for (const ResourceSampler::Sample& sample : samples)
        trace << int(sample.seconds) << ':' << sample.*kb << ' ';
    Say(what + " (s:kB): " + trace.str());
}

bool Soak::NoteReloadFacts() {
    // The Monitor List rows are read before window_ shuts down; they are the reference for the
    // fresh window.
    const std::vector<std::vector<std::string>> rows = MonitorRows();
    const std::string saved = ReadFile(cfg_ + "/monitor.cfg");
    // Whole entries only: a file 2.5 entries long gives 2 records, and its trailing bytes are
    // ignored.
    const size_t records = saved.size() / kDeviceEntrySize;
    facts_.Add("saved_records", long(records));
    window_->Shutdown();

    // A fresh window on a copy of the cfg folder, as at the program's next start.
    const std::string copy = options_.resultsDir + "/cfg-reload";
    // Any earlier copy is removed first, because copy without overwrite_existing fails on files
    // that are already there.
    std::filesystem::remove_all(copy);
    std::filesystem::copy(cfg_, copy, std::filesystem::copy_options::recursive);
    HeldMessageBoxes boxes(0);
    QtTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::FakeDesktop desktop;
    test::FakeAddressPrompt prompt;
    // The fresh window uses the same kind of services as the program, but on the copied folder,
    // with fakes, the soak's clock, and boxes it keeps.
    CPelloraDlg fresh(MainWindowServices{boxes, timers, &UdpSocket::Create, copy, fileDialogs,
                                         desktop, clock_, &prompt, ListLocalInterfaces});
    timers.SetContext(&fresh);
    const bool started = fresh.OnInitDialog();
    facts_.Add("reload_started", long(started));
    // A failed start-up records reload_started 0 and returns; no further reload facts are added.
    if (!started)
        return false;

    std::vector<std::vector<std::string>> freshRows;
    for (int row = 0; row < fresh.monitorList().RowCount(); ++row) {
        std::vector<std::string> texts;
        // The number of columns is taken from the first row that was read before the shutdown.
        for (size_t column = 0; column < rows.front().size(); ++column)
            texts.push_back(fresh.monitorList().Text(row, int(column)));
        freshRows.push_back(std::move(texts));
    }
    long equalRecords = 0;
    // Records past kMaxDevices are not compared.
    for (size_t i = 0; i < records && i < size_t(kMaxDevices); ++i) {
        DeviceEntry record;
        // Each record is copied out of the saved bytes, since the string's data may not be aligned
        // for a DeviceEntry.
        std::memcpy(&record, saved.data() + i * kDeviceEntrySize, kDeviceEntrySize);
        SwitchRecord loaded;
        {
            const DeviceTables& tables = fresh.station().tables();
            const std::lock_guard hold(tables.monitorLock);
            loaded = tables.monitorTable[int(i)];
        }
        const SwitchRecord a = WithoutBookkeeping(RecordOf(record));
        const SwitchRecord b = WithoutBookkeeping(loaded);
        // After the bookkeeping is zeroed, a record counts as equal only when both records match
        // byte for byte.
        equalRecords += std::memcmp(&a, &b, sizeof a) == 0 ? 1 : 0;
    }
    facts_.Add("reload_rows", long(freshRows.size()));
    // The rows must match in number, order and every text.
    facts_.Add("reload_rows_equal", long(freshRows == rows));
    facts_.Add("reload_records_equal", equalRecords);
    facts_.Add("reload_boxes", boxes.Total());
    // The fresh window is shut down before it goes out of scope, like the program's own.
    fresh.Shutdown();
    return true;
}

} // namespace nelumo::soak
