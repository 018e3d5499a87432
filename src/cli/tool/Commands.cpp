#include "cli/tool/Commands.h"

#include "cli/PasswordSource.h"
#include "cli/RunResults.h"
#include "cli/SettingsBackup.h"
#include "cli/SettingsDiff.h"
#include "cli/TableOutput.h"
#include "cli/TargetsFile.h"
#include "cli/tool/CliParts.h"
#include "cli/tool/MonitorListCommand.h"
#include "cli/tool/OutcomeExitCode.h"
#include "cli/tool/RollOut.h"
#include "cli/tool/SignalWatch.h"
#include "cli/tool/SwitchFields.h"
#include "cli/tool/Upgrade.h"
#include "cli/tool/Watch.h"
#include "config/LaunchChecks.h"
#include "config/SettingMisfit.h"
#include "devices/DeviceColumns.h"
#include "files/FileIo.h"
#include "firmware/UpgradeResultCheck.h"
#include "monitoring/MonitorListEditing.h"
#include "outcome/Expected.h"
#include "outcome/Outcome.h"
#include "protocol/Commands.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "protocol/PacketHeader.h"
#include "text/Utf8.h"
#include "texts/OutcomeNotices.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace nelumo::cli {
namespace {

// How long a set request's answer is waited for, unless --timeout says.
constexpr double kAnswerWaitSeconds = 5;
// How often a switch named by its address is polled until it answers.
constexpr int kTargetPollMs = 1000;

using files::WriteAll;

std::optional<uint32_t> ParseAddress(const std::string& text) {
    in_addr address{};
    // A zero byte would end the text early for inet_pton.
    if (text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return std::nullopt;
    }
    return ntohl(address.s_addr);
}

uint32_t SortKeyOf(const std::string& ipText) {
    return ParseAddress(ipText).value_or(0);
}

// What a setting is called in the messages about it, and with its article.
struct SettingWords {
    const char* name;
    const char* aName;
};
SettingWords WordsFor(SettingField field) {
    switch (field) {
    case SettingField::SystemName:
        return {"system name", "a system name"};
    case SettingField::Location:
        return {"location", "a location"};
    case SettingField::IpAddress:
        return {"IP address", "an IP address"};
    case SettingField::SubnetMask:
        return {"subnet mask", "a subnet mask"};
    case SettingField::Gateway:
        return {"gateway", "a gateway"};
    case SettingField::TrapIp:
        return {"trap IP address", "a trap IP address"};
    case SettingField::Dhcp:
        return {"DHCP setting", "a DHCP setting"};
    }
    return {"setting", "a setting"};
}

std::string MisfitText(const SettingMisfit& misfit) {
    const SettingWords words = WordsFor(misfit.field);
    const std::string name = words.name;
    switch (misfit.kind) {
    case SettingMisfit::Kind::NotTaken:
        return std::string("This switch does not take ") + words.aName +
               ": its capabilities leave it out of a request.";
    case SettingMisfit::Kind::TooLong:
        return "The " + name + " takes at most " + std::to_string(misfit.limit) + " bytes (" +
               std::to_string(misfit.limit) + " ASCII characters); this one has " +
               std::to_string(misfit.length) + ".";
    case SettingMisfit::Kind::ControlByte: {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", misfit.byte);
        return "The " + name + " holds a control character (" + byte + " at byte " +
               std::to_string(misfit.offset + 1) + "), which the switch cannot take.";
    }
    }
    return "";
}

EventLoop::Clock::duration SecondsOf(double seconds) {
    return std::chrono::duration_cast<EventLoop::Clock::duration>(
        std::chrono::duration<double>(seconds));
}

std::string DottedText(uint32_t address) {
    char text[kDottedTextSize];
    FormatIpText(address, text);
    return text;
}

// The interfaces requests may leave by: one entry each that can broadcast or send to the
// group.
std::vector<LocalInterface> UsableInterfaces(const std::vector<LocalInterface>& all) {
    std::vector<LocalInterface> usable = InterfacesFor(Reach::Broadcast, all);
    for (const LocalInterface& entry : InterfacesFor(Reach::Multicast, all)) {
        if (std::none_of(usable.begin(), usable.end(),
                         [&entry](const LocalInterface& u) { return u.index == entry.index; })) {
            usable.push_back(entry);
        }
    }
    return usable;
}

// The machine's interfaces as the command may use them: all, or those --interface names.
Sockets::InterfaceSource NamedInterfaces(Sockets::InterfaceSource source,
                                         std::vector<std::string> names) {
    if (names.empty()) {
        return source;
    }
    return [source = std::move(source), names = std::move(names)](std::vector<LocalInterface>& out,
                                                                  int& error) {
        std::vector<LocalInterface> all;
        if (!source || !source(all, error)) {
            return false;
        }
        out.clear();
        for (const LocalInterface& entry : all) {
            if (std::find(names.begin(), names.end(), entry.name) != names.end()) {
                out.push_back(entry);
            }
        }
        return true;
    };
}

// One run of a command: the core's parts over the loop, and the command's streams.
class Session {
public:
    Session(const Invocation& invocation, const CommandContext& context)
        : invocation_(invocation), context_(context), loop_(*context.clock),
          notices_(loop_, context.err),
          parts_(CliServices{loop_,
                             notices_,
                             context.socketFactory,
                             NamedInterfaces(context.interfaces, invocation.interfaces),
                             context.cfgFolder,
                             context.cfgFolder,
                             {},
                             EventLogVolume::EveryEvent,
                             [this](const Outcome& outcome, const DeviceEntry& reply) {
                                 OnAnswer(outcome, reply);
                             }}) {
        loop_.WatchReadable(signals_.Handle(), [this] {
            if (signals_.Take() == 0) {
                return;
            }
            if (onSignal_) {
                onSignal_();
            } else {
                loop_.Interrupt();
            }
        });
    }

    ExitCode Run();

private:
    // Whether each interface --interface names can carry requests; told when not.
    std::optional<ExitCode> CheckInterfaces();
    ExitCode Start();
    ExitCode Discover();
    ExitCode Backup();
    ExitCode Interfaces();
    // The commands that act on switches named one by one: the targets found first, then
    // each one's command in turn, with a line of its own when the run names several.
    ExitCode ForEachTarget();
    // The firmware roll-out over several switches.
    ExitCode RollOutTargets();
    // Writes each switch's line; the run's exit status.
    ExitCode Finish(const std::vector<SwitchResult>& results, const std::vector<Column>& extra);
    ExitCode ShowTargets();
    ExitCode DiffTargets();
    ExitCode Set();
    // Sends the settings of the switch's backup entry (saved, if any) with the change over
    // them, after the checks the dialog makes.
    ExitCode Configure(const TargetRef& chosen, const SwitchSettings* saved,
                       const SettingsChange& change);
    // The version the current target reports, as the lists hold it now.
    std::optional<std::string> ReportedVersion();
    // The switch as "show" writes one for people: a caption and its value a line.
    std::string ShownRecord(const SwitchRecord& record);
    // Whether the address is on the segment of an interface --interface names (as
    // CheckInterfaces found them).
    bool OnNamedInterfaces(uint32_t address) const;
    ExitCode Password();
    ExitCode DhcpRefresh();
    ExitCode RunUpgrade();
    // apply: the requests to every switch that differs at once, and their answers together.
    ExitCode ApplyTargets();
    // The answer of the switch to the last requests, if it came.
    std::optional<Outcome> AnswerFrom(const TargetRef& target) const;
    // How long answers to changes are waited for.
    EventLoop::Clock::duration AnswerWait() const;
    // The settings form for the chosen switch: its backup entry (saved, if any) with the
    // change over it, after the checks the dialog makes, before anything is sent.
    Expected<ConfigurationForm, ExitCode>
    FormFor(const TargetRef& chosen, const SwitchSettings* saved, const SettingsChange& change);

    void Say(const std::string& text);
    // After SIGINT or SIGTERM: what was done, in one line, and the signal's exit status.
    ExitCode Stopped(const std::string& done);
    // The request went out when the signal came.
    std::string RequestSent() const {
        return "the request went to the switch " + Current().text + "; its answer was not awaited.";
    }
    const Target& Current() const { return *current_; }
    // The end of the wait for answers of round (0: the first sending, then each retry).
    EventLoop::Clock::time_point Deadline(int round = 0) const {
        return context_.start + SecondsOf(invocation_.Timeout() * (round + 1));
    }
    // Discovers and waits out the timeout (and each retry's); the rows of the Discovery List
    // by address.
    std::vector<int> DiscoverRows();
    std::vector<int> SortedRows();
    // The switches the run names, from the command line, a targets file or a backup; bad
    // input is told and gives its exit status before anything is sent.
    std::optional<ExitCode> ResolveTargets();
    // Sends one discovery for the targets named by MAC (and for --all) and polls those named
    // by address, until each answered or the timeout and its retries ended.
    void Locate();
    // Finds the current target where Locate left it (by MAC: the Discovery List; by
    // address: the Monitor List) and runs the launcher's checks on it; the switch, named by
    // its identity in that list. inMonitor: a switch found by MAC is moved to the Monitor
    // List.
    Expected<TargetRef, ExitCode> Choose(DeviceCommand command, bool inMonitor);
    // Says why an operation did not end done, in the words the window shows.
    void Tell(const Outcome& outcome);
    // The record of the current target as the lists hold it now.
    std::optional<SwitchRecord> ChosenRecord();
    // Reads the password of the switches from where the command line says: once a run.
    std::optional<ExitCode> ReadPassword(std::string& password, const char* prompt);
    // How a switch answered a set request (or refused one).
    void OnAnswer(const Outcome& outcome, const DeviceEntry& reply);
    // After a request went out to the target: its confirmation, its refusal or nothing.
    ExitCode AwaitAnswer(const TargetRef& target);
    // Runs the step after the re-join, as the dialogs do, and waits for it; false when a
    // signal came first and the step did not run.
    bool AfterRejoin(const std::function<void()>& step);
    // Sends the settings of form to the chosen switch and awaits its answer.
    ExitCode SendSettings(const TargetRef& chosen, ConfigurationForm& form);
    // Whether --fields names columns the table has; told when not.
    bool CheckFields(const TableOutput& table);
    bool GroupIntervalShown() {
        return HasGroupIntervalColumn(parts_.station().configuration().Settings());
    }

    const Invocation& invocation_;
    const CommandContext& context_;
    // Made first: the signals are blocked before the core starts any thread.
    SignalWatch signals_;
    EventLoop loop_;
    CliNotices notices_;
    CliParts parts_;
    // The answers to set requests since the last request went out, with whom they came from.
    std::vector<std::pair<Outcome, DeviceEntry>> answers_;
    std::vector<Target> targets_;
    const Target* current_ = nullptr;
    // apply, diff and set --from: the backup read at the start.
    std::vector<SwitchSettings> backup_;
    // While a switch of several is worked on: what is said about it, for its line.
    std::string* capture_ = nullptr;
    // The usable interfaces --interface names, read once at the start.
    std::vector<LocalInterface> namedInterfaces_;
    // What a signal does while set; otherwise it interrupts the loop.
    std::function<void()> onSignal_;
    // The passwords read so far, by their prompt: one reading serves every switch.
    std::vector<std::pair<std::string, std::string>> passwords_;
};

void Session::Say(const std::string& text) {
    if (capture_) {
        *capture_ += (capture_->empty() ? "" : " ") + text;
        return;
    }
    WriteMessage(context_.err, text);
}

ExitCode Session::Stopped(const std::string& done) {
    const int signal = signals_.Take();
    if (signal == 0) {
        // The loop ended without a signal: its poll() failed.
        Say("Waiting for the switch failed.");
        return ExitCode::LocalError;
    }
    Say("Stopped by " + SignalName(signal) + ": " + done);
    return ExitCodeOfSignal(signal);
}

std::optional<ExitCode> Session::CheckInterfaces() {
    if (invocation_.interfaces.empty()) {
        return std::nullopt;
    }
    std::vector<LocalInterface> all;
    int error = 0;
    if (!context_.interfaces || !context_.interfaces(all, error)) {
        Say(std::string("The interfaces could not be read: ") + std::strerror(error) + ".");
        return ExitCode::LocalError;
    }
    for (const LocalInterface& entry : UsableInterfaces(all)) {
        if (std::find(invocation_.interfaces.begin(), invocation_.interfaces.end(), entry.name) !=
            invocation_.interfaces.end()) {
            namedInterfaces_.push_back(entry);
        }
    }
    for (const std::string& name : invocation_.interfaces) {
        if (std::none_of(namedInterfaces_.begin(), namedInterfaces_.end(),
                         [&name](const LocalInterface& entry) { return entry.name == name; })) {
            Say("--interface: no interface named \"" + text::Excerpt(name) +
                "\" is up with an IPv4 address that can broadcast or send to a group; "
                "\"nelumo-cli interfaces\" lists those that are.");
            return ExitCode::Usage;
        }
    }
    return std::nullopt;
}

bool Session::OnNamedInterfaces(uint32_t address) const {
    return InterfaceForSubnet(namedInterfaces_, address) != nullptr;
}

ExitCode Session::Start() {
    if (!parts_.LoadSettings() || !parts_.CreateSockets()) {
        return ExitCode::LocalError;
    }
    parts_.station().BeginSession();
    return ExitCode::Done;
}

std::vector<int> Session::DiscoverRows() {
    parts_.station().discovery().OnDiscover([this](const Outcome& sent) { Tell(sent); });
    loop_.RunUntil([] { return false; }, Deadline());
    for (int round = 1; round <= invocation_.retries && !loop_.Interrupted(); ++round) {
        if (const Outcome sent = parts_.station().discovery().SendRequests(); !sent.done()) {
            Tell(sent);
        }
        loop_.RunUntil([] { return false; }, Deadline(round));
    }
    return SortedRows();
}

std::vector<int> Session::SortedRows() {
    const DeviceRows& rows = parts_.station().lists().DiscoveryRows();
    std::vector<int> order(size_t(rows.RowCount()));
    for (int row = 0; row < rows.RowCount(); ++row) {
        order[size_t(row)] = row;
    }
    // Answers come in any order: a script gets them by address, then by MAC.
    std::stable_sort(order.begin(), order.end(), [&rows](int a, int b) {
        const auto key = [&rows](int row) {
            return std::make_pair(SortKeyOf(rows.Text(row, 1)),
                                  rows.Text(row, kDiscoveryMacColumn));
        };
        return key(a) < key(b);
    });
    return order;
}

bool Session::CheckFields(const TableOutput& table) {
    if (invocation_.fields.empty()) {
        return true;
    }
    // Checked on a copy: the rows come after, and the columns are chosen once they are in.
    TableOutput chosen = table;
    if (const std::optional<std::string> unknown = chosen.Select(invocation_.fields)) {
        const std::string keys = table.Keys();
        Say("--fields: no column \"" + text::Excerpt(*unknown) + "\"; the columns are " + keys +
            ".");
        return false;
    }
    return true;
}

// The switches of the rows as discover, show and backup write them: a table, CSV, or the
// schema's JSON document.
std::string SwitchesText(const TableOutput& table, const Invocation& invocation) {
    if (invocation.output == OutputFormat::Json) {
        return table.JsonDocument(kBackupSchema, "switches");
    }
    return table.Write(invocation.output, !invocation.noHeader);
}

ExitCode Session::Discover() {
    TableOutput table(SwitchColumns(GroupIntervalShown()));
    if (!CheckFields(table)) {
        return ExitCode::Usage;
    }
    const std::vector<int> order = DiscoverRows();
    if (loop_.Interrupted()) {
        return Stopped(kNothingSentText);
    }
    for (const int row : order) {
        const int slot = parts_.station().lists().DiscoveryRows().SlotOf(row);
        table.AddRow(
            SwitchCells(parts_.station().tables().discoveryTable[slot], GroupIntervalShown()));
    }
    table.Select(invocation_.fields);
    WriteAll(context_.out, SwitchesText(table, invocation_));
    if (order.empty()) {
        Say("No switch answered.");
        return ExitCode::NoAnswer;
    }
    return ExitCode::Done;
}

ExitCode Session::Backup() {
    TableOutput table(SwitchColumns(GroupIntervalShown()));
    if (!CheckFields(table)) {
        return ExitCode::Usage;
    }
    const std::vector<int> order = DiscoverRows();
    if (loop_.Interrupted()) {
        return Stopped(kNothingSentText);
    }
    const DeviceRows& rows = parts_.station().lists().DiscoveryRows();
    for (const int row : order) {
        const SwitchRecord& record = parts_.station().tables().discoveryTable[rows.SlotOf(row)];
        if (!ReportsSettings(record)) {
            Say("Not in the backup: " + std::string(FieldText(record.macText)) + " at " +
                std::string(FieldText(record.ipText)) + ", which reports no settings.");
            continue;
        }
        table.AddRow(SwitchCells(record, GroupIntervalShown()));
    }
    const bool none = table.Empty();
    table.Select(invocation_.fields);
    WriteAll(context_.out, SwitchesText(table, invocation_));
    if (none) {
        Say("No switch answered.");
        return ExitCode::NoAnswer;
    }
    return ExitCode::Done;
}

ExitCode Session::Interfaces() {
    std::vector<LocalInterface> all;
    int error = 0;
    if (!context_.interfaces || !context_.interfaces(all, error)) {
        Say(std::string("The interfaces could not be read: ") + std::strerror(error) + ".");
        return ExitCode::LocalError;
    }
    TableOutput table({{"Interface", "name"},
                       {"Address", "address"},
                       {"Netmask", "netmask"},
                       {"Broadcast", "broadcast", ColumnType::Boolean},
                       {"Multicast", "multicast", ColumnType::Boolean}});
    if (!CheckFields(table)) {
        return ExitCode::Usage;
    }
    const auto yesNo = [](bool on) { return Cell(on ? "yes" : "no", on ? "true" : "false"); };
    for (const LocalInterface& entry : UsableInterfaces(all)) {
        table.AddRow({entry.name, DottedText(entry.address), DottedText(entry.mask),
                      yesNo(entry.canBroadcast), yesNo(entry.canMulticast)});
    }
    table.Select(invocation_.fields);
    WriteAll(context_.out, table.Write(invocation_.output, !invocation_.noHeader));
    if (table.Empty()) {
        Say("No interface is up with an IPv4 address that can broadcast or send to a group.");
        return ExitCode::LocalError;
    }
    return ExitCode::Done;
}

std::optional<SwitchRecord> Session::ChosenRecord() {
    const Target& target = Current();
    if (target.kind == Target::Kind::Mac) {
        if (const auto slot = parts_.station().lists().FindMonitorSlot(target.text, MatchBy::Mac)) {
            return parts_.station().lists().MonitorRecord(*slot);
        }
        if (const auto slot =
                parts_.station().lists().FindDiscoverySlot(target.text, MatchBy::Mac)) {
            return parts_.station().tables().discoveryTable[*slot];
        }
        return std::nullopt;
    }
    if (const auto slot = parts_.station().lists().FindMonitorSlot(target.text, MatchBy::Ip)) {
        std::optional<SwitchRecord> record = parts_.station().lists().MonitorRecord(*slot);
        // A switch typed in by hand has no MAC until it answers.
        if (record && FieldText(record->macText).empty()) {
            return std::nullopt;
        }
        return record;
    }
    return std::nullopt;
}

void Session::Tell(const Outcome& outcome) {
    if (const std::optional<Notice> notice = NoticeOf(outcome)) {
        Say(notice->text);
    }
}

std::optional<ExitCode> Session::ResolveTargets() {
    const TargetSelection& selection = invocation_.targets;
    const bool fromBackup = invocation_.command == Command::Apply ||
                            invocation_.command == Command::Diff ||
                            (invocation_.command == Command::Set && selection.all);
    const std::string backupFile =
        invocation_.command == Command::Set ? invocation_.change.fromFile : invocation_.backupFile;
    if (fromBackup && backupFile.empty()) {
        Say("--all with set takes the switches of a backup: give --from FILE.");
        return ExitCode::Usage;
    }
    if (!backupFile.empty()) {
        BackupOutcome backup = ReadBackupFile(backupFile);
        if (!backup.ok()) {
            Say(backup.error);
            return backup.problem == BackupProblem::Unreadable ? ExitCode::LocalError
                                                               : ExitCode::Usage;
        }
        backup_ = std::move(backup.switches);
    }
    if (!selection.file.empty()) {
        TargetsFileOutcome read = ReadTargetsFile(selection.file);
        if (!read.ok()) {
            Say(read.error);
            return read.problem == TargetsFileOutcome::Problem::Unreadable ? ExitCode::LocalError
                                                                           : ExitCode::Usage;
        }
        targets_ = std::move(read.targets);
    } else if (fromBackup && (selection.all || selection.named.empty())) {
        for (const SwitchSettings& saved : backup_) {
            targets_.push_back({Target::Kind::Mac, saved.mac});
        }
    } else {
        targets_ = selection.named;
    }
    if (fromBackup) {
        // Each switch is matched with its entry by MAC.
        for (const Target& target : targets_) {
            if (target.kind != Target::Kind::Mac || !FindSwitch(backup_, target.text)) {
                Say(backupFile + " holds no settings of the switch " + target.text +
                    (target.kind == Target::Kind::Address ? ": name it by its MAC." : "."));
                return ExitCode::Usage;
            }
        }
    }
    for (const Target& target : targets_) {
        if (target.kind != Target::Kind::Address) {
            continue;
        }
        const uint32_t address = ParseAddress(target.text).value_or(0);
        if (auto checked = MonitorListEditing::CheckTypedAddress(address); !checked) {
            Say(target.text + ": " + CheckText(checked.error()));
            return ExitCode::Usage;
        }
        if (!invocation_.interfaces.empty() && !OnNamedInterfaces(address)) {
            Say("The switch " + target.text +
                " is on none of the segments of the interfaces named by --interface.");
            return ExitCode::Usage;
        }
    }
    const int canary = invocation_.rollOut.canary;
    if (invocation_.command == Command::Upgrade && !selection.all && canary > 0 &&
        size_t(canary) >= targets_.size()) {
        Say("--canary: " + std::to_string(canary) + " canaries leave none of the " +
            std::to_string(targets_.size()) + " switches for after them.");
        return ExitCode::Usage;
    }
    return std::nullopt;
}

void Session::Locate() {
    DeviceLists& lists = parts_.station().lists();
    bool discover = invocation_.targets.all && invocation_.command != Command::Set &&
                    invocation_.command != Command::Apply && invocation_.command != Command::Diff;
    std::vector<const Target*> addresses;
    for (const Target& target : targets_) {
        if (target.kind == Target::Kind::Mac) {
            discover = true;
            continue;
        }
        // Checked before: a typed address the Monitor List refuses is not left here.
        if (const Outcome added =
                parts_.station().editing().AddTypedAddress(ParseAddress(target.text).value_or(0));
            !added.done() && !lists.FindMonitorSlot(target.text, MatchBy::Ip)) {
            Tell(added);
            continue;
        }
        addresses.push_back(&target);
    }
    const auto found = [&] {
        // --all waits out the time: there is no telling when the last switch answered.
        if (invocation_.targets.all && targets_.empty()) {
            return false;
        }
        for (const Target& target : targets_) {
            current_ = &target;
            if (!ChosenRecord()) {
                current_ = nullptr;
                return false;
            }
        }
        current_ = nullptr;
        return true;
    };
    if (discover) {
        parts_.station().discovery().OnDiscover([this](const Outcome& sent) { Tell(sent); });
    }
    for (int round = 0; round <= invocation_.retries; ++round) {
        if (round > 0 && discover && !found()) {
            if (const Outcome sent = parts_.station().discovery().SendRequests(); !sent.done()) {
                Tell(sent);
            }
        }
        const EventLoop::Clock::time_point deadline = Deadline(round);
        while (!found() && !loop_.Interrupted() && loop_.Now() < deadline) {
            if (!addresses.empty()) {
                parts_.station().PollNow();
            }
            loop_.RunUntil(
                found, std::min(deadline, loop_.Now() + std::chrono::milliseconds(kTargetPollMs)));
        }
        if (found() || loop_.Interrupted()) {
            break;
        }
    }
    if (invocation_.targets.all && targets_.empty()) {
        const DeviceRows& rows = lists.DiscoveryRows();
        for (const int row : SortedRows()) {
            targets_.push_back({Target::Kind::Mac, rows.Text(row, kDiscoveryMacColumn)});
        }
    }
}

Expected<TargetRef, ExitCode> Session::Choose(DeviceCommand command, bool inMonitor) {
    const Target& target = Current();
    DeviceLists& lists = parts_.station().lists();
    TargetRef chosen;
    if (!ChosenRecord()) {
        Say(target.kind == Target::Kind::Mac
                ? "No switch with the MAC " + target.text + " answered."
                : "The switch at " + target.text + " did not answer.");
        return Fail(ExitCode::NoAnswer);
    }
    if (target.kind == Target::Kind::Mac) {
        const std::optional<int> inMonitorList = lists.FindMonitorSlot(target.text, MatchBy::Mac);
        if (inMonitorList) {
            const SwitchRecord record =
                lists.MonitorRecord(*inMonitorList).value_or(SwitchRecord{});
            chosen = TargetRef{ListOrigin::Monitor, *inMonitorList,
                               std::string(FieldText(record.ipText))};
        } else {
            const int slot = *lists.FindDiscoverySlot(target.text, MatchBy::Mac);
            chosen = TargetRef{ListOrigin::Discovery, slot,
                               std::string(FieldText(lists.Tables().discoveryTable[slot].macText))};
            if (inMonitor) {
                if (const Outcome moved = lists.MoveToMonitor(slot); !moved.done()) {
                    Tell(moved);
                    return Fail(ExitCodeOf(moved));
                }
                const int monitorSlot = *lists.FindMonitorSlot(target.text, MatchBy::Mac);
                const SwitchRecord record =
                    lists.MonitorRecord(monitorSlot).value_or(SwitchRecord{});
                chosen = TargetRef{ListOrigin::Monitor, monitorSlot,
                                   std::string(FieldText(record.ipText))};
            }
        }
    } else {
        chosen = TargetRef{ListOrigin::Monitor, *lists.FindMonitorSlot(target.text, MatchBy::Ip),
                           target.text};
    }
    const std::optional<SwitchRecord> record = ChosenRecord();
    const Expected<void, CheckId> launch =
        record ? CheckLaunch(command, chosen.origin, *record)
               : Expected<void, CheckId>(Fail(CheckId::ProtocolNotSupported));
    if (!launch) {
        const Outcome refused = Outcome::Refused(launch.error());
        Tell(refused);
        return Fail(ExitCodeOf(refused));
    }
    return chosen;
}

ExitCode Session::ShowTargets() {
    // Showing needs no launcher: any switch that answers is shown.
    TableOutput table(SwitchColumns(GroupIntervalShown()));
    if (!CheckFields(table)) {
        return ExitCode::Usage;
    }
    std::vector<std::string> missing;
    std::optional<SwitchRecord> only;
    for (const Target& target : targets_) {
        current_ = &target;
        if (const std::optional<SwitchRecord> record = ChosenRecord()) {
            table.AddRow(SwitchCells(*record, GroupIntervalShown()));
            only = record;
        } else {
            missing.push_back("The switch " + target.text + " did not answer.");
        }
    }
    current_ = nullptr;
    table.Select(invocation_.fields);
    if (targets_.size() == 1 && invocation_.output == OutputFormat::Table &&
        invocation_.fields.empty() && only) {
        WriteAll(context_.out, ShownRecord(*only));
    } else if (!table.Empty() || invocation_.output == OutputFormat::Json) {
        WriteAll(context_.out, SwitchesText(table, invocation_));
    }
    for (const std::string& message : missing) {
        Say(message);
    }
    if (missing.empty()) {
        return ExitCode::Done;
    }
    return missing.size() == targets_.size() ? ExitCode::NoAnswer : ExitCode::SomeFailed;
}

std::string Session::ShownRecord(const SwitchRecord& record) {
    // The Discovery List's columns, whichever list holds the switch.
    const DeviceRows& rows = parts_.station().lists().DiscoveryRows();
    size_t width = 0;
    for (int column = 0; column < rows.ColumnCount(); ++column) {
        width = std::max(width, std::string(rows.Column(column).header).size());
    }
    std::string text;
    for (int column = 0; column < rows.ColumnCount(); ++column) {
        const std::string caption = rows.Column(column).header;
        std::string value = text::PrintableUtf8(rows.CellText(record, column));
        text += caption + ":" + std::string(width - caption.size() + 2, ' ') + value;
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        text += "\n";
    }
    return text;
}

std::optional<ExitCode> Session::ReadPassword(std::string& password, const char* prompt) {
    for (const auto& [key, read] : passwords_) {
        if (key == prompt) {
            password = read;
            return std::nullopt;
        }
    }
    PasswordOutcome outcome;
    if (!invocation_.passwordFile.empty()) {
        outcome = ReadPasswordFile(invocation_.passwordFile, signals_.Handle());
    } else if (invocation_.passwordStdin) {
        outcome = ReadPasswordStream(context_.in, signals_.Handle());
    } else if (isatty(context_.in)) {
        outcome = ReadPasswordFromTerminal(context_.in, context_.err, prompt, signals_.Handle());
    } else {
        Say("A password is needed: give --password-file FILE or --password-stdin, or run on a "
            "terminal.");
        return ExitCode::Usage;
    }
    if (outcome.interrupted) {
        return Stopped(kNothingSentText);
    }
    if (!outcome.warning.empty()) {
        Say(outcome.warning);
    }
    if (!outcome.ok()) {
        Say(outcome.error);
        return ExitCode::LocalError;
    }
    passwords_.emplace_back(prompt, outcome.password);
    password = std::move(outcome.password);
    return std::nullopt;
}

bool Session::AfterRejoin(const std::function<void()>& step) {
    bool ran = false;
    parts_.station().configuration().RejoinThen([&ran, &step] {
        step();
        ran = true;
    });
    // The loop runs nothing more once a signal came: the step cannot run after this returns.
    return loop_.RunUntil([&ran] { return ran; });
}

void Session::OnAnswer(const Outcome& outcome, const DeviceEntry& reply) {
    answers_.emplace_back(outcome, reply);
}

ExitCode Session::AwaitAnswer(const TargetRef& target) {
    if (!loop_.RunUntil([&] { return AnswerFrom(target).has_value(); },
                        loop_.Now() + AnswerWait())) {
        if (loop_.Interrupted()) {
            return Stopped(RequestSent());
        }
        Say("The switch did not answer.");
        return ExitCode::NoAnswer;
    }
    // Its words are on standard error already, as the window shows them in its box.
    return ExitCodeOf(*AnswerFrom(target));
}

ExitCode Session::Set() {
    const Expected<TargetRef, ExitCode> chosen = Choose(DeviceCommand::ConfigureSettings, false);
    if (!chosen) {
        return chosen.error();
    }
    const SettingsChange& change = invocation_.change;
    const SwitchSettings* saved = nullptr;
    if (!change.fromFile.empty()) {
        const std::string mac(FieldText(parts_.station().configuration().EntryOf(*chosen).macText));
        saved = FindSwitch(backup_, mac);
        if (!saved) {
            Say(change.fromFile + " holds no settings of the switch " + mac + ".");
            return ExitCode::LocalError;
        }
    }
    return Configure(*chosen, saved, change);
}

ExitCode Session::Configure(const TargetRef& chosen, const SwitchSettings* saved,
                            const SettingsChange& change) {
    Expected<ConfigurationForm, ExitCode> form = FormFor(chosen, saved, change);
    if (!form) {
        return form.error();
    }
    return SendSettings(chosen, *form);
}

Expected<ConfigurationForm, ExitCode> Session::FormFor(const TargetRef& chosen,
                                                       const SwitchSettings* saved,
                                                       const SettingsChange& change) {
    DeviceConfiguration& configuration = parts_.station().configuration();
    const DeviceEntry target = configuration.EntryOf(chosen);
    const ConfigurationView view = OpenConfiguration(target, configuration.Settings());
    ConfigurationForm form = view.form;

    bool radiosEnabled = view.radiosEnabled;
    const auto setDhcp = [&](bool on) {
        form.enableChecked = on;
        form.disableChecked = !on;
    };
    const auto setAddress = [&](const std::string& text, uint32_t& field) {
        if (const auto address = ParseAddress(text)) {
            field = *address;
            return true;
        }
        Say(text::QuotedExcerpt(text) + " is not an IPv4 address.");
        return false;
    };
    if (saved) {
        if (radiosEnabled) {
            setDhcp(saved->dhcp);
        }
        if (!form.enableChecked) {
            if (!setAddress(saved->ip, form.ip) || !setAddress(saved->mask, form.mask) ||
                !setAddress(saved->gateway, form.gateway)) {
                return Fail(ExitCode::LocalError);
            }
        }
        if (!setAddress(saved->trapIp, form.trap)) {
            return Fail(ExitCode::LocalError);
        }
        form.systemName = saved->systemName;
        form.location = saved->location;
    }
    if (change.dhcp) {
        if (!radiosEnabled) {
            Say("This switch does not say whether it uses DHCP: --dhcp cannot be given.");
            return Fail(ExitCode::Usage);
        }
        setDhcp(*change.dhcp);
    }
    if ((change.ip || change.mask || change.gateway) && form.enableChecked) {
        Say("The switch takes its address from DHCP: --ip, --mask and --gateway need --dhcp "
            "off.");
        return Fail(ExitCode::Usage);
    }
    if ((change.ip && !setAddress(*change.ip, form.ip)) ||
        (change.mask && !setAddress(*change.mask, form.mask)) ||
        (change.gateway && !setAddress(*change.gateway, form.gateway)) ||
        (change.trapIp && !setAddress(*change.trapIp, form.trap))) {
        return Fail(ExitCode::Usage);
    }
    if (change.systemName) {
        form.systemName = *change.systemName;
    }
    if (change.location) {
        form.location = *change.location;
    }
    // What the request would leave out or cut short is refused before anything is sent.
    if (const auto misfit = FindSettingMisfit(form, view.form, target)) {
        Say(MisfitText(*misfit));
        return Fail(ExitCode::Usage);
    }
    return form;
}

ExitCode Session::SendSettings(const TargetRef& chosen, ConfigurationForm& form) {
    if (const auto exit = ReadPassword(form.password, "Password: ")) {
        return *exit;
    }
    // The lists as they are now bound the duplicate-address test, as a launcher would.
    const ScannedRows rows{parts_.station().lists().MonitorRows().RowCount(),
                           parts_.station().lists().DiscoveryRows().RowCount()};
    answers_.clear();
    Outcome sent;
    DeviceConfiguration& configuration = parts_.station().configuration();
    const bool ran =
        AfterRejoin([&] { sent = configuration.SetConfiguration(chosen, rows, form); });
    WipePassword(form.password);
    if (!ran) {
        return Stopped(kNothingSentText);
    }
    if (!sent.done()) {
        Tell(sent);
        return ExitCodeOf(sent);
    }
    return AwaitAnswer(chosen);
}

ExitCode Session::Password() {
    const Expected<TargetRef, ExitCode> chosen = Choose(DeviceCommand::ChangePassword, false);
    if (!chosen) {
        return chosen.error();
    }
    PasswordForm form;
    if (const auto exit = ReadPassword(form.originalPassword, "Current password: ")) {
        return *exit;
    }
    PasswordOutcome fresh;
    const int cancel = signals_.Handle();
    if (!invocation_.newPasswordFile.empty()) {
        fresh = ReadPasswordFile(invocation_.newPasswordFile, cancel);
    } else if (invocation_.passwordStdin) {
        fresh = ReadPasswordStream(context_.in, cancel);
    } else if (isatty(context_.in)) {
        fresh = ReadPasswordFromTerminal(context_.in, context_.err, "New password: ", cancel);
        if (fresh.ok()) {
            PasswordOutcome again =
                ReadPasswordFromTerminal(context_.in, context_.err, "New password again: ", cancel);
            if (!again.ok()) {
                WipePassword(fresh.password);
                fresh = std::move(again);
            } else {
                form.confirmPassword = std::move(again.password);
            }
        }
    } else {
        Say("The new password is needed: give --new-password-file FILE or --password-stdin, or "
            "run on a terminal.");
        WipePassword(form.originalPassword);
        return ExitCode::Usage;
    }
    if (fresh.interrupted) {
        WipePassword(form.originalPassword);
        return Stopped(kNothingSentText);
    }
    if (!fresh.warning.empty()) {
        Say(fresh.warning);
    }
    if (!fresh.ok()) {
        Say(fresh.error);
        WipePassword(form.originalPassword);
        return ExitCode::LocalError;
    }
    form.newPassword = std::move(fresh.password);
    if (form.confirmPassword.empty()) {
        form.confirmPassword = form.newPassword;
    }
    DeviceConfiguration& configuration = parts_.station().configuration();
    const Expected<void, Outcome> checked = configuration.CheckPassword(*chosen, form);
    WipePassword(form.newPassword);
    WipePassword(form.confirmPassword);
    WipePassword(form.originalPassword);
    if (!checked) {
        Tell(checked.error());
        return ExitCodeOf(checked.error());
    }
    answers_.clear();
    Outcome sent;
    if (!AfterRejoin([&] { sent = configuration.SendPassword(*chosen); })) {
        return Stopped(kNothingSentText);
    }
    if (!sent.done()) {
        Tell(sent);
        return ExitCodeOf(sent);
    }
    return AwaitAnswer(*chosen);
}

ExitCode Session::DhcpRefresh() {
    const Expected<TargetRef, ExitCode> chosen = Choose(DeviceCommand::DhcpRefresh, false);
    if (!chosen) {
        return chosen.error();
    }
    std::string password;
    if (const auto exit = ReadPassword(password, "Password: ")) {
        return *exit;
    }
    answers_.clear();
    Outcome sent;
    const bool ran = AfterRejoin(
        [&] { sent = parts_.station().configuration().RefreshDhcp(*chosen, password); });
    WipePassword(password);
    if (!ran) {
        return Stopped(kNothingSentText);
    }
    if (!sent.done()) {
        Tell(sent);
        return ExitCodeOf(sent);
    }
    return AwaitAnswer(*chosen);
}

ExitCode Session::RunUpgrade() {
    const Expected<TargetRef, ExitCode> chosen = Choose(DeviceCommand::UpgradeFirmware, true);
    if (!chosen) {
        return chosen.error();
    }
    std::string password;
    if (const auto exit = ReadPassword(password, "Password: ")) {
        return *exit;
    }
    const ExitCode exit =
        UpgradeFirmware(UpgradeCommand{loop_, notices_, parts_.station().firmware(), *chosen,
                                       context_.in, context_.err, signals_.Handle(),
                                       [this](const std::string& done) { return Stopped(done); }},
                        password, invocation_.imageFile);
    WipePassword(password);
    return exit;
}

std::optional<std::string> Session::ReportedVersion() {
    const std::optional<SwitchRecord> record = ChosenRecord();
    if (!record || record->protocolVersion == 0) {
        return std::nullopt;
    }
    return VersionText(*record);
}

std::optional<Outcome> Session::AnswerFrom(const TargetRef& target) const {
    // A switch of the Discovery List is named by its MAC, one of the Monitor List by its
    // address: the answer must come from it.
    for (const auto& [outcome, reply] : answers_) {
        const bool fromTarget = target.origin == ListOrigin::Discovery
                                    ? FieldText(reply.macText) == target.identity
                                    : FieldText(reply.ipText) == target.identity;
        if (fromTarget) {
            return outcome;
        }
    }
    return std::nullopt;
}

EventLoop::Clock::duration Session::AnswerWait() const {
    return SecondsOf(invocation_.timeoutSeconds.value_or(kAnswerWaitSeconds));
}

ExitCode Session::ApplyTargets() {
    // Each switch that differs from its entry gets its request, all of them after one renewal
    // of the group membership, so that a backup of many switches is put back in about the
    // time their answers take.
    struct Pending {
        size_t index;
        TargetRef chosen;
        ConfigurationForm form;
        std::string differences;
        bool sent = false;
    };
    std::vector<SwitchResult> results;
    std::vector<Pending> pending;
    for (const Target& target : targets_) {
        SwitchResult& result =
            results.emplace_back(SwitchResult{target.text, ExitCode::Done, {}, {}});
        current_ = &target;
        capture_ = &result.message;
        notices_.SetSink([this](const std::string& text) { Say(text); });
        const Expected<TargetRef, ExitCode> chosen =
            Choose(DeviceCommand::ConfigureSettings, false);
        if (chosen) {
            const SwitchSettings& saved = *FindSwitch(backup_, target.text);
            const std::vector<SettingDifference> differences =
                CompareSettings(saved, SettingsOf(ChosenRecord().value_or(SwitchRecord{})));
            if (differences.empty()) {
                Say("As the backup says: nothing sent.");
            } else if (invocation_.dryRun) {
                Say("Would send " + DifferencesText(differences) + ".");
            } else if (Expected<ConfigurationForm, ExitCode> form =
                           FormFor(*chosen, &saved, SettingsChange{})) {
                pending.push_back(
                    {results.size() - 1, *chosen, std::move(*form), DifferencesText(differences)});
            } else {
                result.exit = form.error();
            }
        } else {
            result.exit = chosen.error();
        }
        notices_.SetSink({});
        capture_ = nullptr;
    }
    current_ = nullptr;
    if (!pending.empty()) {
        std::string password;
        if (const auto exit = ReadPassword(password, "Password: ")) {
            return *exit;
        }
        // The lists as they are now bound the duplicate-address test, as a launcher would.
        const ScannedRows rows{parts_.station().lists().MonitorRows().RowCount(),
                               parts_.station().lists().DiscoveryRows().RowCount()};
        DeviceConfiguration& configuration = parts_.station().configuration();
        // The answers' own boxes name no switch: each line tells its own.
        notices_.SetSink([](const std::string&) {});
        // The group membership is renewed once for all the requests; each is sent once the
        // one before was answered, as the switches' replies are matched one at a time.
        const bool ran = AfterRejoin([] {});
        for (Pending& each : pending) {
            if (!ran || loop_.Interrupted()) {
                break;
            }
            SwitchResult& result = results[each.index];
            answers_.clear();
            each.form.password = password;
            const Outcome sent = configuration.SetConfiguration(each.chosen, rows, each.form);
            WipePassword(each.form.password);
            if (!sent.done()) {
                result.exit = ExitCodeOf(sent);
                result.message = NoticeOf(sent).value_or(Notice{}).text;
                continue;
            }
            each.sent = true;
            loop_.RunUntil([&] { return AnswerFrom(each.chosen).has_value(); },
                           loop_.Now() + AnswerWait());
            const std::optional<Outcome> answer = AnswerFrom(each.chosen);
            if (!answer) {
                result.exit = ExitCode::NoAnswer;
                result.message = "Sent " + each.differences + "; the switch did not answer.";
            } else if (answer->done()) {
                result.message =
                    std::string(SetConfirmedNotice().text) + ": sent " + each.differences + ".";
            } else {
                result.exit = ExitCodeOf(*answer);
                result.message = NoticeOf(*answer).value_or(Notice{}).text;
            }
        }
        WipePassword(password);
        notices_.SetSink({});
        if (loop_.Interrupted()) {
            for (const Pending& each : pending) {
                if (!each.sent && results[each.index].message.empty()) {
                    results[each.index].exit = ExitCode::LocalError;
                    results[each.index].message = "Not sent: stopped by a signal.";
                    results[each.index].started = false;
                }
            }
            Finish(results, {});
            return Stopped("each switch's line says what it got.");
        }
    }
    return Finish(results, {});
}

ExitCode Session::DiffTargets() {
    TableOutput table(
        {{"MAC", "mac"}, {"Setting", "setting"}, {"Backup", "backup"}, {"Switch", "switch"}});
    if (!CheckFields(table)) {
        return ExitCode::Usage;
    }
    bool differ = false;
    std::vector<std::string> silent;
    for (const Target& target : targets_) {
        current_ = &target;
        const std::optional<SwitchRecord> record = ChosenRecord();
        if (!record || !ReportsSettings(*record)) {
            silent.push_back(target.text);
            continue;
        }
        for (const SettingDifference& difference :
             CompareSettings(*FindSwitch(backup_, target.text), SettingsOf(*record))) {
            table.AddRow({target.text, difference.key, difference.saved, difference.live});
            differ = true;
        }
    }
    current_ = nullptr;
    table.Select(invocation_.fields);
    WriteAll(context_.out, table.Write(invocation_.output, !invocation_.noHeader));
    for (const std::string& mac : silent) {
        Say("The switch " + mac + " did not answer.");
    }
    if (!silent.empty()) {
        return ExitCode::NoAnswer;
    }
    return differ ? ExitCode::Refused : ExitCode::Done;
}

ExitCode Session::ForEachTarget() {
    Locate();
    if (loop_.Interrupted()) {
        return Stopped(kNothingSentText);
    }
    if (invocation_.command == Command::Show) {
        return ShowTargets();
    }
    if (invocation_.command == Command::Diff) {
        return DiffTargets();
    }
    // apply tells each switch's line even for one: what it sent or would send.
    const bool many = invocation_.ManyTargets() || invocation_.command == Command::Apply;
    if (invocation_.command == Command::Upgrade && many) {
        return RollOutTargets();
    }
    if (invocation_.command == Command::Apply) {
        return ApplyTargets();
    }
    std::vector<SwitchResult> results;
    bool stopped = false;
    for (const Target& target : targets_) {
        SwitchResult result{target.text, ExitCode::Done, {}, {}};
        if (stopped) {
            result.exit = ExitCode::LocalError;
            result.message = "Not started: stopped by a signal.";
            result.started = false;
            results.push_back(std::move(result));
            continue;
        }
        current_ = &target;
        if (many) {
            capture_ = &result.message;
            notices_.SetSink([this](const std::string& text) { Say(text); });
        }
        switch (invocation_.command) {
        case Command::Set:
            result.exit = Set();
            break;
        case Command::Password:
            result.exit = Password();
            break;
        case Command::DhcpRefresh:
            result.exit = DhcpRefresh();
            break;
        case Command::Upgrade:
            result.exit = RunUpgrade();
            break;
        default:
            break;
        }
        notices_.SetSink({});
        capture_ = nullptr;
        current_ = nullptr;
        if (result.message.empty() && result.exit == ExitCode::Done) {
            result.message = "Done.";
        }
        stopped = result.exit == ExitCode::Interrupted || result.exit == ExitCode::Terminated;
        results.push_back(std::move(result));
        if (!many) {
            return results.back().exit;
        }
    }
    return Finish(results, {});
}

ExitCode Session::Finish(const std::vector<SwitchResult>& results,
                         const std::vector<Column>& extra) {
    WriteAll(context_.out, ResultsText(results, extra, invocation_.output, !invocation_.noHeader));
    if (targets_.empty()) {
        Say("No switch answered.");
        return ExitCode::NoAnswer;
    }
    for (const SwitchResult& result : results) {
        if (result.exit == ExitCode::Interrupted || result.exit == ExitCode::Terminated) {
            return result.exit;
        }
    }
    return RunExitCode(results);
}

ExitCode Session::RollOutTargets() {
    std::string password;
    if (const auto exit = ReadPassword(password, "Password: ")) {
        return *exit;
    }
    // Each switch is chosen as the window's launcher would, in the Monitor List; one that
    // cannot be has its line at its turn, and counts as a failure there.
    std::vector<RollOutTarget> chosen;
    for (const Target& target : targets_) {
        current_ = &target;
        RollOutTarget entry{target.text, {}, ReportedVersion().value_or(""), std::nullopt};
        std::string message;
        capture_ = &message;
        notices_.SetSink([this](const std::string& text) { Say(text); });
        const Expected<TargetRef, ExitCode> ref = Choose(DeviceCommand::UpgradeFirmware, true);
        notices_.SetSink({});
        capture_ = nullptr;
        if (ref) {
            entry.target = *ref;
        } else {
            entry.refused = SwitchResult{target.text, ref.error(), message, {entry.before}};
        }
        chosen.push_back(std::move(entry));
    }
    current_ = nullptr;
    RollOutRunner runner(
        RollOutServices{loop_, parts_.station().firmware(), parts_.station().lists(), context_.err},
        invocation_.rollOut, password, invocation_.imageFile);
    WipePassword(password);
    // The result check's own words name no switch: each switch's line tells its result.
    notices_.SetSink([this](const std::string& text) {
        if (text != kUpgradeSucceededMessage && text != kUpgradeFailedMessage) {
            WriteMessage(context_.err, text);
        }
    });
    onSignal_ = [&runner] { runner.OnSignal(); };
    const std::vector<SwitchResult> results = runner.Run(chosen);
    onSignal_ = nullptr;
    notices_.SetSink({});
    const ExitCode exit = Finish(results, {{"Before", "before"}, {"After", "after"}});
    if (runner.Signalled() && signals_.Received() != 0) {
        return Stopped("each switch's line says what it got.");
    }
    return exit;
}

ExitCode Session::Run() {
    if (signals_.Handle() < 0) {
        Say("The signals could not be watched.");
        return ExitCode::LocalError;
    }
    if (const std::optional<ExitCode> refused = CheckInterfaces()) {
        return *refused;
    }
    // What needs no socket is done, and bad input refused, before any is made.
    if (invocation_.command == Command::Interfaces) {
        return Interfaces();
    }
    const bool perTarget =
        invocation_.command != Command::Discover && invocation_.command != Command::Backup;
    if (perTarget) {
        if (const std::optional<ExitCode> refused = ResolveTargets()) {
            return *refused;
        }
    }
    if (const ExitCode started = Start(); started != ExitCode::Done) {
        return started;
    }
    ExitCode exit = ExitCode::Done;
    switch (invocation_.command) {
    case Command::Discover:
        exit = Discover();
        break;
    case Command::Backup:
        exit = Backup();
        break;
    case Command::Show:
    case Command::Set:
    case Command::Password:
    case Command::DhcpRefresh:
    case Command::Upgrade:
    case Command::Apply:
    case Command::Diff:
        exit = ForEachTarget();
        break;
    case Command::Interfaces: // done above, before the sockets
    case Command::MonitorList:
    case Command::Watch:
        break;
    }
    for (auto& [prompt, password] : passwords_) {
        WipePassword(password);
    }
    parts_.station().Shutdown();
    return exit;
}

} // namespace

ExitCode RunCommand(const Invocation& invocation, const CommandContext& context) {
    if (invocation.command == Command::Watch) {
        return RunWatch(invocation, context);
    }
    if (invocation.command == Command::MonitorList) {
        return ConvertMonitorList(invocation, context);
    }
    Session session(invocation, context);
    return session.Run();
}

} // namespace nelumo::cli
