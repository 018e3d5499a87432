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

constexpr int kVersion = 1;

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

bool IsDottedAddress(const std::string& text) {
    in_addr parsed{};
    return ::inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

// One entry of "switches", or the error about it ("where" names it).
std::string ReadEntry(const Json& entry, const std::string& where, SwitchSettings& settings) {
    if (!entry.is_object()) {
        return where + " is not an object";
    }
    for (const auto& [key, value] : entry.items()) {
        if (key.find("password") != std::string::npos) {
            return where + ": a backup holds no password; remove \"" + key + "\"";
        }
        bool known = key == kDhcpKey;
        for (const TextField& field : kTextFields) {
            known = known || key == field.key;
        }
        if (!known) {
            return where + ": unknown key \"" + text::PrintableUtf8(key) + "\"";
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
    if (!dhcp->is_boolean()) {
        return where + ": \"dhcp\" is neither true nor false";
    }
    settings.dhcp = dhcp->get<bool>();
    const auto mac = ParseMac(settings.mac);
    if (!mac) {
        return where + ": \"mac\" is not a MAC: \"" + text::PrintableUtf8(settings.mac) + "\"";
    }
    settings.mac = *mac;
    for (const TextField& field : kTextFields) {
        if (field.address && !IsDottedAddress(settings.*field.member)) {
            return where + ": \"" + field.key + "\" is not an IPv4 address: \"" +
                   text::PrintableUtf8(settings.*field.member) + "\"";
        }
    }
    return "";
}

} // namespace

std::string BackupJson(const std::vector<SwitchSettings>& switches) {
    Json entries = Json::array();
    for (const SwitchSettings& settings : switches) {
        Json entry = Json::object();
        for (const TextField& field : kTextFields) {
            entry[field.key] = text::ValidUtf8(settings.*field.member);
        }
        entry[kDhcpKey] = settings.dhcp;
        entries.push_back(std::move(entry));
    }
    Json backup = Json::object();
    backup["version"] = kVersion;
    backup["switches"] = std::move(entries);
    return backup.dump(2) + "\n";
}

BackupOutcome ParseBackup(std::string_view json) {
    BackupOutcome outcome;
    Json backup;
    try {
        backup = Json::parse(json);
    } catch (const Json::exception& error) {
        // "[json.exception.parse_error.101] parse error at line 3, column 7: ...", or a number
        // past a double's range: "[json.exception.out_of_range.406] number overflow ..."
        std::string what = error.what();
        const size_t end = what.find("] ");
        outcome.error = "not JSON: " + (end == std::string::npos ? what : what.substr(end + 2));
        return outcome;
    }
    if (!backup.is_object()) {
        outcome.error = "not a settings backup: the document is not an object";
        return outcome;
    }
    const auto version = backup.find("version");
    if (version == backup.end() || !version->is_number_integer()) {
        outcome.error = "not a settings backup: \"version\" is missing or not a whole number";
        return outcome;
    }
    if (*version != kVersion) {
        outcome.error = "a settings backup of version " + version->dump() +
                        ", which this program does not read (it reads version 1)";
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
        outcome.error = ReadEntry((*switches)[i], where, settings);
        if (outcome.error.empty() && !macs.insert(settings.mac).second) {
            outcome.error = where + ": the MAC " + settings.mac + " is listed before";
        }
        if (!outcome.error.empty()) {
            outcome.switches.clear();
            return outcome;
        }
        outcome.switches.push_back(std::move(settings));
    }
    return outcome;
}

BackupOutcome ReadBackupFile(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return {{}, "cannot open the settings backup " + path + ": " + std::strerror(errno)};
    }
    std::string contents;
    char buffer[65536];
    std::string error;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = "cannot read the settings backup " + path + ": " + std::strerror(errno);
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
        return {{}, error};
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
