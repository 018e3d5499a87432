#include "monitoring/TargetList.h"

#include "devices/DeviceTable.h"
#include "files/FileIo.h"
#include "monitoring/MonitorListEditing.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace nelumo {
namespace {

constexpr int kMaxToldLines = 10;

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A text of the file as a message quotes it: printable ASCII, the rest as \xHH.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text.substr(0, 40)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            quoted += hex;
        } else {
            quoted += c;
        }
    }
    return quoted + (text.size() > 40 ? "...\"" : "\"");
}

// What is wrong with one line, or nothing; the record it gives when nothing is.
std::string ReadLine(std::string_view line, std::set<uint32_t>& seen, SwitchRecord& record) {
    const size_t blank = line.find_first_of(" \t");
    const std::string addressText(line.substr(0, blank));
    const std::string_view name =
        blank == std::string_view::npos ? std::string_view() : Trimmed(line.substr(blank));
    in_addr parsed{};
    if (addressText.find('\0') != std::string::npos ||
        ::inet_pton(AF_INET, addressText.c_str(), &parsed) != 1) {
        return Quoted(addressText) + " is not an IPv4 address";
    }
    const uint32_t address = ntohl(parsed.s_addr);
    if (!MonitorListEditing::CheckTypedAddress(address)) {
        return addressText + " is not the address of a switch (0, a broadcast or a group address)";
    }
    if (!seen.insert(address).second) {
        return addressText + " is listed before";
    }
    if (name.size() >= kSystemNameSize) {
        return "the name " + Quoted(name) + " is longer than " +
               std::to_string(kSystemNameSize - 1) + " bytes";
    }
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return "the name " + Quoted(name) + " holds a control character";
    }
    record = HandAddedEntry(address);
    if (!name.empty()) {
        std::memcpy(record.systemName, name.data(), name.size());
    }
    return "";
}

} // namespace

TargetListRead ParseTargetList(std::string_view text, const std::string& name) {
    TargetListRead read;
    std::set<uint32_t> seen;
    int bad = 0;
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        SwitchRecord record{};
        std::string problem = ReadLine(line, seen, record);
        if (problem.empty() && read.records.size() >= size_t(kMaxDevices)) {
            problem = "a list holds at most " + std::to_string(kMaxDevices) + " switches";
        }
        if (!problem.empty()) {
            if (bad++ < kMaxToldLines) {
                read.error += (read.error.empty() ? "" : "\n") + name + ":" +
                              std::to_string(number) + ": " + problem;
            }
            continue;
        }
        read.records.push_back(record);
    }
    if (bad > kMaxToldLines) {
        read.error += "\n" + name + ": " + std::to_string(bad - kMaxToldLines) + " more bad lines";
    }
    if (bad > 0) {
        read.records.clear();
    }
    return read;
}

TargetListRead ReadTargetList(const std::string& path) {
    std::string contents(kMaxTargetListBytes + 1, '\0');
    const files::ReadResult result = files::ReadAtMost(path, contents.data(), contents.size());
    TargetListRead read;
    if (!result.opened) {
        read.error = "cannot open " + path + ": not a readable file";
    } else if (result.failed) {
        read.error = "cannot read " + path;
    } else if (result.count > kMaxTargetListBytes) {
        read.error = path + " is larger than 1 MiB";
    } else {
        contents.resize(result.count);
        return ParseTargetList(contents, path);
    }
    return read;
}

std::string TargetListText(const std::vector<SwitchRecord>& records) {
    std::string text;
    for (const SwitchRecord& record : records) {
        char address[kDottedTextSize];
        FormatIpText(record.ipAddress, address);
        text += address;
        const std::string_view name = FieldText(record.systemName);
        // A name from a switch may hold anything: only one that reads back the same is kept.
        const bool printable = std::none_of(name.begin(), name.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '#';
        });
        if (!name.empty() && printable && Trimmed(name) == name) {
            text += " " + std::string(name);
        }
        text += "\n";
    }
    return text;
}

bool WriteMonitorFile(const std::string& path, const std::vector<SwitchRecord>& records) {
    std::vector<DeviceEntry> entries;
    for (const SwitchRecord& record : records) {
        entries.push_back(EntryOf(record));
    }
    return files::ReplaceFile(path, entries.data(), entries.size() * kDeviceEntrySize) ==
           files::ReplaceError::None;
}

} // namespace nelumo
