#include "cli/tool/Commands.h"

#include "cli/PasswordSource.h"
#include "cli/SettingsBackup.h"
#include "cli/TableOutput.h"
#include "cli/tool/CliParts.h"
#include "cli/tool/OutcomeExitCode.h"
#include "cli/tool/SignalWatch.h"
#include "cli/tool/Upgrade.h"
#include "cli/tool/Watch.h"
#include "config/LaunchChecks.h"
#include "config/SettingMisfit.h"
#include "devices/DeviceColumns.h"
#include "files/FileIo.h"
#include "monitoring/MonitorListEditing.h"
#include "outcome/Expected.h"
#include "outcome/Outcome.h"
#include "protocol/Commands.h"
#include "protocol/FieldText.h"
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

namespace nelumo::cli {
namespace {

using namespace std::chrono_literals;

// How long a set request's answer is waited for.
constexpr auto kAnswerWait = 5s;
// How often a switch named by its address is polled until it answers.
constexpr int kTargetPollMs = 1000;

using files::WriteAll;

// "MAC Address" -> "mac_address": a caption as a JSON key.
std::string KeyOf(std::string_view caption) {
    std::string key;
    for (const char c : caption) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            key += char(std::tolower(static_cast<unsigned char>(c)));
        } else if (!key.empty() && key.back() != '_') {
            key += '_';
        }
    }
    return key;
}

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

// One run of a command: the core's parts over the loop, and the command's streams.
class Session {
public:
    Session(const Invocation& invocation, const CommandContext& context)
        : invocation_(invocation), context_(context), loop_(*context.clock),
          notices_(loop_, context.err),
          parts_(CliServices{loop_,
                             notices_,
                             context.socketFactory,
                             context.interfaces,
                             context.cfgFolder,
                             context.cfgFolder,
                             {},
                             EventLogVolume::EveryEvent,
                             [this](const Outcome& outcome, const DeviceEntry& reply) {
                                 OnAnswer(outcome, reply);
                             }}) {
        loop_.WatchReadable(signals_.Handle(), [this] {
            if (signals_.Take() != 0) {
                loop_.Interrupt();
            }
        });
    }

    ExitCode Run();

private:
    ExitCode Start();
    ExitCode Discover();
    ExitCode Backup();
    ExitCode Show();
    ExitCode Set();
    ExitCode Password();
    ExitCode DhcpRefresh();
    ExitCode RunUpgrade();

    void Say(const std::string& text) { WriteMessage(context_.err, text); }
    // After SIGINT or SIGTERM: what was done, in one line, and the signal's exit status.
    ExitCode Stopped(const std::string& done);
    // The request went out when the signal came.
    std::string RequestSent() const {
        return "the request went to the switch " + invocation_.target.text +
               "; its answer was not awaited.";
    }
    EventLoop::Clock::time_point Deadline() const {
        return context_.start + std::chrono::duration_cast<EventLoop::Clock::duration>(
                                    std::chrono::duration<double>(invocation_.timeoutSeconds));
    }
    // Discovers and waits out the timeout; the rows of the Discovery List by address.
    std::vector<int> DiscoverRows();
    // Finds the target in the list it is sent from (by MAC: the Discovery List; by address:
    // the Monitor List, polled there) and runs the launcher's checks on it; the switch, named
    // by its identity in that list. inMonitor: a switch found by MAC is moved to the Monitor
    // List.
    Expected<TargetRef, ExitCode> Choose(DeviceCommand command, bool inMonitor);
    // Says why an operation did not end done, in the words the window shows.
    void Tell(const Outcome& outcome);
    // The record of the chosen switch as the lists hold it now.
    std::optional<SwitchRecord> ChosenRecord();
    // Adds the address to the Monitor List and polls it until it answered or the timeout
    // ends; true when it answered.
    bool AddAndPoll(uint32_t address);
    // Reads the password of the switch from where the command line says.
    std::optional<ExitCode> ReadPassword(std::string& password, const char* prompt);
    // How a switch answered a set request (or refused one).
    void OnAnswer(const Outcome& outcome, const DeviceEntry& reply);
    // After a request went out to the target: its confirmation, its refusal or nothing.
    ExitCode AwaitAnswer(const TargetRef& target);
    // Runs the step after the re-join, as the dialogs do, and waits for it; false when a
    // signal came first and the step did not run.
    bool AfterRejoin(const std::function<void()>& step);

    const Invocation& invocation_;
    const CommandContext& context_;
    // Made first: the signals are blocked before the core starts any thread.
    SignalWatch signals_;
    EventLoop loop_;
    CliNotices notices_;
    CliParts parts_;
    // The answers to set requests since the last request went out, with whom they came from.
    std::vector<std::pair<Outcome, DeviceEntry>> answers_;
};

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

ExitCode Session::Discover() {
    const std::vector<int> order = DiscoverRows();
    if (loop_.Interrupted()) {
        return Stopped(kNothingSentText);
    }
    const DeviceRows& rows = parts_.station().lists().DiscoveryRows();
    std::vector<Column> columns;
    for (int column = 0; column < rows.ColumnCount(); ++column) {
        const std::string caption = rows.Column(column).header;
        columns.push_back(Column{caption, KeyOf(caption)});
    }
    TableOutput table(columns);
    for (const int row : order) {
        std::vector<std::string> cells;
        for (int column = 0; column < rows.ColumnCount(); ++column) {
            cells.push_back(rows.Text(row, column));
        }
        table.AddRow(std::move(cells));
    }
    WriteAll(context_.out, invocation_.json ? table.Json() : table.Text());
    if (order.empty()) {
        Say("No switch answered.");
        return ExitCode::NoAnswer;
    }
    return ExitCode::Done;
}

ExitCode Session::Backup() {
    const std::vector<int> order = DiscoverRows();
    if (loop_.Interrupted()) {
        return Stopped(kNothingSentText);
    }
    const DeviceRows& rows = parts_.station().lists().DiscoveryRows();
    std::vector<SwitchSettings> switches;
    for (const int row : order) {
        const SwitchRecord& record = parts_.station().tables().discoveryTable[rows.SlotOf(row)];
        // A switch recorded without its attributes has no settings to keep.
        if (record.protocolVersion != kProtocolVersion ||
            record.firmwareState == kFirmwareStateNotConfigurable) {
            Say("Not in the backup: " + std::string(FieldText(record.macText)) + " at " +
                std::string(FieldText(record.ipText)) + ", which reports no settings.");
            continue;
        }
        SwitchSettings settings;
        settings.mac = FieldText(record.macText);
        settings.ip = FieldText(record.ipText);
        settings.mask = FieldText(record.subnetMaskText);
        settings.gateway = FieldText(record.gatewayText);
        settings.trapIp = FieldText(record.trapIpText);
        settings.systemName = text::ValidUtf8(FieldText(record.systemName));
        settings.location = text::ValidUtf8(FieldText(record.location));
        settings.dhcp = record.dhcpState == kDhcpStateOn;
        switches.push_back(std::move(settings));
    }
    if (invocation_.json) {
        WriteAll(context_.out, BackupJson(switches));
    } else {
        TableOutput table({{"MAC", "mac"},
                           {"IP Address", "ip"},
                           {"Subnet Mask", "mask"},
                           {"Gateway", "gateway"},
                           {"Trap IP", "trap_ip"},
                           {"System Name", "system_name"},
                           {"Location", "location"},
                           {"DHCP", "dhcp"}});
        for (const SwitchSettings& s : switches) {
            table.AddRow({s.mac, s.ip, s.mask, s.gateway, s.trapIp, s.systemName, s.location,
                          s.dhcp ? "on" : "off"});
        }
        WriteAll(context_.out, table.Text());
    }
    if (switches.empty()) {
        Say("No switch answered.");
        return ExitCode::NoAnswer;
    }
    return ExitCode::Done;
}

std::optional<SwitchRecord> Session::ChosenRecord() {
    const Target& target = invocation_.target;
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

bool Session::AddAndPoll(uint32_t address) {
    if (const Outcome added = parts_.station().editing().AddTypedAddress(address); !added.done()) {
        Tell(added);
        return false;
    }
    const auto answered = [this] { return ChosenRecord().has_value(); };
    while (!answered() && !loop_.Interrupted() && loop_.Now() < Deadline()) {
        parts_.station().PollNow();
        loop_.RunUntil(
            answered, std::min(Deadline(), loop_.Now() + std::chrono::milliseconds(kTargetPollMs)));
    }
    return answered();
}

void Session::Tell(const Outcome& outcome) {
    if (const std::optional<Notice> notice = NoticeOf(outcome)) {
        Say(notice->text);
    }
}

Expected<TargetRef, ExitCode> Session::Choose(DeviceCommand command, bool inMonitor) {
    const Target& target = invocation_.target;
    DeviceLists& lists = parts_.station().lists();
    TargetRef chosen;
    if (target.kind == Target::Kind::Mac) {
        parts_.station().discovery().OnDiscover([this](const Outcome& sent) { Tell(sent); });
        if (!loop_.RunUntil(
                [&] { return lists.FindDiscoverySlot(target.text, MatchBy::Mac).has_value(); },
                Deadline())) {
            if (loop_.Interrupted()) {
                return Fail(Stopped(kNothingSentText));
            }
            Say("No switch with the MAC " + target.text + " answered.");
            return Fail(ExitCode::NoAnswer);
        }
        const int slot = *lists.FindDiscoverySlot(target.text, MatchBy::Mac);
        chosen = TargetRef{ListOrigin::Discovery, slot,
                           std::string(FieldText(lists.Tables().discoveryTable[slot].macText))};
        if (inMonitor) {
            if (const Outcome moved = lists.MoveToMonitor(slot); !moved.done()) {
                Tell(moved);
                return Fail(ExitCodeOf(moved));
            }
            const int monitorSlot = *lists.FindMonitorSlot(target.text, MatchBy::Mac);
            const SwitchRecord record = lists.MonitorRecord(monitorSlot).value_or(SwitchRecord{});
            chosen =
                TargetRef{ListOrigin::Monitor, monitorSlot, std::string(FieldText(record.ipText))};
        }
    } else {
        const uint32_t address = ParseAddress(target.text).value_or(0);
        if (auto checked = MonitorListEditing::CheckTypedAddress(address); !checked) {
            Say(CheckText(checked.error()));
            return Fail(ExitCode::Usage);
        }
        if (!AddAndPoll(address)) {
            if (loop_.Interrupted()) {
                return Fail(Stopped(kNothingSentText));
            }
            Say("The switch at " + target.text + " did not answer.");
            return Fail(ExitCode::NoAnswer);
        }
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

ExitCode Session::Show() {
    // Showing needs no launcher: any switch that answers is shown.
    const Target& target = invocation_.target;
    DeviceLists& lists = parts_.station().lists();
    if (target.kind == Target::Kind::Mac) {
        parts_.station().discovery().OnDiscover([this](const Outcome& sent) { Tell(sent); });
        loop_.RunUntil([&] { return ChosenRecord().has_value(); }, Deadline());
    } else {
        const uint32_t address = ParseAddress(target.text).value_or(0);
        if (auto checked = MonitorListEditing::CheckTypedAddress(address); !checked) {
            Say(CheckText(checked.error()));
            return ExitCode::Usage;
        }
        AddAndPoll(address);
    }
    if (loop_.Interrupted()) {
        return Stopped(kNothingSentText);
    }
    const std::optional<SwitchRecord> record = ChosenRecord();
    if (!record) {
        Say("The switch " + target.text + " did not answer.");
        return ExitCode::NoAnswer;
    }
    // The Discovery List's columns, whichever list holds the switch.
    const DeviceRows& rows = lists.DiscoveryRows();
    if (invocation_.json) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (int column = 0; column < rows.ColumnCount(); ++column) {
            object[KeyOf(rows.Column(column).header)] =
                text::ValidUtf8(rows.CellText(*record, column));
        }
        WriteAll(context_.out, object.dump(2) + "\n");
    } else {
        size_t width = 0;
        for (int column = 0; column < rows.ColumnCount(); ++column) {
            width = std::max(width, std::string(rows.Column(column).header).size());
        }
        std::string text;
        for (int column = 0; column < rows.ColumnCount(); ++column) {
            const std::string caption = rows.Column(column).header;
            std::string value = text::PrintableUtf8(rows.CellText(*record, column));
            text += caption + ":" + std::string(width - caption.size() + 2, ' ') + value;
            while (!text.empty() && text.back() == ' ') {
                text.pop_back();
            }
            text += "\n";
        }
        WriteAll(context_.out, text);
    }
    return ExitCode::Done;
}

std::optional<ExitCode> Session::ReadPassword(std::string& password, const char* prompt) {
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
    // A switch of the Discovery List is named by its MAC, one of the Monitor List by its
    // address: the answer must come from it.
    const auto fromTarget = [&target](const DeviceEntry& reply) {
        return target.origin == ListOrigin::Discovery ? FieldText(reply.macText) == target.identity
                                                      : FieldText(reply.ipText) == target.identity;
    };
    std::optional<Outcome> answer;
    const auto decided = [&] {
        for (const auto& [outcome, reply] : answers_) {
            if (fromTarget(reply)) {
                answer = outcome;
                return true;
            }
        }
        return false;
    };
    if (!loop_.RunUntil(decided, loop_.Now() + kAnswerWait)) {
        if (loop_.Interrupted()) {
            return Stopped(RequestSent());
        }
        Say("The switch did not answer.");
        return ExitCode::NoAnswer;
    }
    // Its words are on standard error already, as the window shows them in its box.
    return ExitCodeOf(*answer);
}

ExitCode Session::Set() {
    const Expected<TargetRef, ExitCode> chosen = Choose(DeviceCommand::ConfigureSettings, false);
    if (!chosen) {
        return chosen.error();
    }
    DeviceConfiguration& configuration = parts_.station().configuration();
    const DeviceEntry target = configuration.EntryOf(*chosen);
    const ConfigurationView view = OpenConfiguration(target, configuration.Settings());
    ConfigurationForm form = view.form;
    const SettingsChange& change = invocation_.change;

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
        Say("\"" + text::Excerpt(text) + "\" is not an IPv4 address.");
        return false;
    };
    if (!change.fromFile.empty()) {
        const BackupOutcome backup = ReadBackupFile(change.fromFile);
        if (!backup.ok()) {
            Say(backup.error);
            return ExitCode::LocalError;
        }
        const SwitchSettings* saved = FindSwitch(backup.switches, form.macText);
        if (!saved) {
            Say(change.fromFile + " holds no settings of the switch " + form.macText + ".");
            return ExitCode::LocalError;
        }
        if (radiosEnabled) {
            setDhcp(saved->dhcp);
        }
        if (!form.enableChecked) {
            if (!setAddress(saved->ip, form.ip) || !setAddress(saved->mask, form.mask) ||
                !setAddress(saved->gateway, form.gateway)) {
                return ExitCode::LocalError;
            }
        }
        if (!setAddress(saved->trapIp, form.trap)) {
            return ExitCode::LocalError;
        }
        form.systemName = saved->systemName;
        form.location = saved->location;
    }
    if (change.dhcp) {
        if (!radiosEnabled) {
            Say("This switch does not say whether it uses DHCP: --dhcp cannot be given.");
            return ExitCode::Usage;
        }
        setDhcp(*change.dhcp);
    }
    if ((change.ip || change.mask || change.gateway) && form.enableChecked) {
        Say("The switch takes its address from DHCP: --ip, --mask and --gateway need --dhcp "
            "off.");
        return ExitCode::Usage;
    }
    if ((change.ip && !setAddress(*change.ip, form.ip)) ||
        (change.mask && !setAddress(*change.mask, form.mask)) ||
        (change.gateway && !setAddress(*change.gateway, form.gateway)) ||
        (change.trapIp && !setAddress(*change.trapIp, form.trap))) {
        return ExitCode::Usage;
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
        return ExitCode::Usage;
    }
    if (const auto exit = ReadPassword(form.password, "Password: ")) {
        return *exit;
    }
    // The lists as they are now bound the duplicate-address test, as a launcher would.
    const ScannedRows rows{parts_.station().lists().MonitorRows().RowCount(),
                           parts_.station().lists().DiscoveryRows().RowCount()};
    answers_.clear();
    Outcome sent;
    const bool ran =
        AfterRejoin([&] { sent = configuration.SetConfiguration(*chosen, rows, form); });
    WipePassword(form.password);
    if (!ran) {
        return Stopped(kNothingSentText);
    }
    if (!sent.done()) {
        Tell(sent);
        return ExitCodeOf(sent);
    }
    return AwaitAnswer(*chosen);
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

ExitCode Session::Run() {
    if (signals_.Handle() < 0) {
        Say("The signals could not be watched.");
        return ExitCode::LocalError;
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
        exit = Show();
        break;
    case Command::Set:
        exit = Set();
        break;
    case Command::Password:
        exit = Password();
        break;
    case Command::DhcpRefresh:
        exit = DhcpRefresh();
        break;
    case Command::Upgrade:
        exit = RunUpgrade();
        break;
    case Command::Watch:
        break;
    }
    parts_.station().Shutdown();
    return exit;
}

} // namespace

ExitCode RunCommand(const Invocation& invocation, const CommandContext& context) {
    if (invocation.command == Command::Watch) {
        return RunWatch(invocation, context);
    }
    Session session(invocation, context);
    return session.Run();
}

} // namespace nelumo::cli
