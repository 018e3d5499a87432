#include "cli/SettingsBackup.h"

#include "cli/Target.h"
#include "text/Utf8.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace nelumo::cli {
namespace {

using Json = nlohmann::ordered_json;

// The first form: {"version": 1, "switches": [...]}, the settings alone.
constexpr int kFirstVersion = 1;

// The text fields of an entry: its key and its member.
struct TextField {
    const char* key;
    std::string SwitchSettings::*member;
    bool address; // an IPv4 address in dotted form
};
constexpr TextField kTextFields[] = {
    {"mac", &SwitchSettings::mac, false},
    {"ip", &SwitchSettings::ip, true},
    {"mask", &SwitchSettings::mask, true},
    {"gateway", &SwitchSettings::gateway, true},
    {"trap_ip", &SwitchSettings::trapIp, true},
    {"system_name", &SwitchSettings::systemName, false},
    {"location", &SwitchSettings::location, false},
};
constexpr const char* kDhcpKey = "dhcp";
// What discover and show tell besides the settings: a backup of the current form may hold
// them (it is what discover writes), and they are not put back.
constexpr const char* kReportedKeys[] = {"protocol_version", "product", "group_interval"};

bool IsDottedAddress(const std::string& text) {
    in_addr parsed{};
    // A zero byte would end the text early for inet_pton.
    return text.find('\0') == std::string::npos && ::inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

// The first reading of a backup: whether it is JSON at all, nested no deeper and holding no
// more values than a backup can need, without building anything. Only then is the document
// built, which cannot fail any more and whose size is bounded.
class ShapeCheck : public nlohmann::json_sax<Json> {
public:
    // Why the document was refused; empty while it is accepted.
    const std::string& Error() const { return error_; }

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t, const std::string& lastToken,
                     const nlohmann::detail::exception& error) override {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ...; last read:
        // '<token>'", or a number past a double's range: "[json.exception.out_of_range.406]
        // number overflow parsing '<token>'". The token can be a whole long string: only its
        // end is quoted, where the parser stopped.
        std::string what = error.what();
        const size_t token = lastToken.empty() ? std::string::npos : what.rfind(lastToken);
        if (token != std::string::npos) {
            what.replace(token, lastToken.size(),
                         text::Excerpt(lastToken, text::kExcerptUnits, text::ExcerptFrom::End));
        }
        const size_t end = what.find("] ");
        error_ = "not JSON: " +
                 text::PrintableUtf8(end == std::string::npos ? what : what.substr(end + 2));
        return false;
    }

private:
    bool Value() {
        if (++values_ > kMaxBackupValues) {
            error_ = "not a settings backup: it holds more than " +
                     std::to_string(kMaxBackupValues) + " values";
            return false;
        }
        return true;
    }
    bool Open() {
        if (++depth_ > kMaxBackupDepth) {
            error_ = "not a settings backup: its arrays and objects nest deeper than " +
                     std::to_string(kMaxBackupDepth) + " levels";
            return false;
        }
        return Value();
    }
    bool Close() {
        --depth_;
        return true;
    }

    size_t depth_ = 0;
    size_t values_ = 0;
    std::string error_;
};

// One entry of "switches", or the error about it ("where" names it).
std::string ReadEntry(const Json& entry, const std::string& where, bool reportedKeys,
                      SwitchSettings& settings) {
    if (!entry.is_object()) {
        return where + " is not an object";
    }
    for (const auto& [key, value] : entry.items()) {
        if (key.find("password") != std::string::npos) {
            return where + ": a backup holds no password; remove " + text::QuotedExcerpt(key);
        }
        bool known = key == kDhcpKey;
        for (const TextField& field : kTextFields) {
            known = known || key == field.key;
        }
        for (const char* reported : kReportedKeys) {
            known = known || (reportedKeys && key == reported);
        }
        if (!known) {
            return where + ": unknown key " + text::QuotedExcerpt(key);
        }
    }
    for (const TextField& field : kTextFields) {
        const auto value = entry.find(field.key);
        if (value == entry.end()) {
            return where + ": \"" + field.key + "\" is missing";
        }
        if (!value->is_string()) {
            return where + ": \"" + field.key + "\" is not a string";
        }
        settings.*field.member = value->get<std::string>();
    }
    const auto dhcp = entry.find(kDhcpKey);
    if (dhcp == entry.end()) {
        return where + ": \"dhcp\" is missing";
    }
    // null: the switch does not say whether its DHCP client runs (the current form writes
    // what the switch reports); it is put back as off, which such a switch's dialog keeps.
    if (reportedKeys && dhcp->is_null()) {
        settings.dhcp = false;
    } else if (!dhcp->is_boolean()) {
        return where + ": \"dhcp\" is neither true nor false";
    } else {
        settings.dhcp = dhcp->get<bool>();
    }
    const auto mac = ParseMac(settings.mac);
    if (!mac) {
        return where + ": \"mac\" is not a MAC: " + text::QuotedExcerpt(settings.mac);
    }
    settings.mac = *mac;
    for (const TextField& field : kTextFields) {
        if (field.address && !IsDottedAddress(settings.*field.member)) {
            return where + ": \"" + field.key +
                   "\" is not an IPv4 address: " + text::QuotedExcerpt(settings.*field.member);
        }
    }
    return "";
}

} // namespace

std::string BackupJson(const std::vector<SwitchSettings>& switches) {
    Json entries = Json::array();
    for (const SwitchSettings& settings : switches) {
        // The keys in the order discover writes them.
        Json entry = Json::object();
        entry["mac"] = settings.mac;
        entry["ip"] = settings.ip;
        entry["system_name"] = text::ValidUtf8(settings.systemName);
        entry[kDhcpKey] = settings.dhcp;
        entry["location"] = text::ValidUtf8(settings.location);
        entry["trap_ip"] = settings.trapIp;
        entry["mask"] = settings.mask;
        entry["gateway"] = settings.gateway;
        entries.push_back(std::move(entry));
    }
    Json backup = Json::object();
    backup["schema"] = kBackupSchema;
    backup["switches"] = std::move(entries);
    return backup.dump(2) + "\n";
}

BackupOutcome ParseBackup(std::string_view json) {
    BackupOutcome outcome;
    // Whatever is wrong, unless told otherwise, is the document's.
    outcome.problem = BackupProblem::NotABackup;
    ShapeCheck shape;
    if (!Json::sax_parse(json, &shape)) {
        outcome.error = shape.Error();
        return outcome;
    }
    const Json backup = Json::parse(json);
    if (!backup.is_object()) {
        outcome.error = "not a settings backup: the document is not an object";
        return outcome;
    }
    // The current form names its schema; the first one its version.
    const auto schema = backup.find("schema");
    const auto version = backup.find("version");
    const bool current = schema != backup.end();
    const auto form = current ? schema : version;
    if (form == backup.end() || !form->is_number_integer()) {
        outcome.error = "not a settings backup: \"schema\" is missing or not a whole number";
        return outcome;
    }
    const bool known =
        current ? *form >= kFirstVersion && *form <= kBackupSchema : *form == kFirstVersion;
    if (!known) {
        outcome.error = "a settings backup of schema " + form->dump() +
                        ", which this program does not read (it reads schemas 1 to " +
                        std::to_string(kBackupSchema) + ")";
        outcome.problem = BackupProblem::UnknownSchema;
        return outcome;
    }
    const auto switches = backup.find("switches");
    if (switches == backup.end() || !switches->is_array()) {
        outcome.error = "not a settings backup: \"switches\" is missing or not an array";
        return outcome;
    }
    std::set<std::string> macs;
    for (size_t i = 0; i < switches->size(); ++i) {
        SwitchSettings settings;
        const std::string where = "switch " + std::to_string(i + 1);
        outcome.error = ReadEntry((*switches)[i], where, current, settings);
        if (outcome.error.empty() && !macs.insert(settings.mac).second) {
            outcome.error = where + ": the MAC " + settings.mac + " is listed before";
        }
        if (!outcome.error.empty()) {
            outcome.switches.clear();
            return outcome;
        }
        outcome.switches.push_back(std::move(settings));
    }
    outcome.problem = BackupProblem::None;
    return outcome;
}

BackupOutcome ReadBackupFile(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return {{},
                "cannot open the settings backup " + path + ": " + std::strerror(errno),
                BackupProblem::Unreadable};
    }
    std::string contents;
    char buffer[65536];
    std::string error;
    BackupProblem problem = BackupProblem::NotABackup;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = "cannot read the settings backup " + path + ": " + std::strerror(errno);
            problem = BackupProblem::Unreadable;
            break;
        }
        if (got == 0) {
            break;
        }
        contents.append(buffer, static_cast<size_t>(got));
        if (contents.size() > kMaxBackupBytes) {
            error = "the settings backup " + path + " is larger than 4 MiB";
            break;
        }
    }
    ::close(fd);
    if (!error.empty()) {
        return {{}, error, problem};
    }
    BackupOutcome outcome = ParseBackup(contents);
    if (!outcome.ok()) {
        outcome.error = path + ": " + outcome.error;
    }
    return outcome;
}

const SwitchSettings* FindSwitch(const std::vector<SwitchSettings>& switches,
                                 std::string_view mac) {
    for (const SwitchSettings& settings : switches) {
        if (settings.mac == mac) {
            return &settings;
        }
    }
    return nullptr;
}

} // namespace nelumo::cli
