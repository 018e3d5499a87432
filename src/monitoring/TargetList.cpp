#include "monitoring/TargetList.h"

#include "devices/DeviceTable.h"
#include "files/FileIo.h"
#include "monitoring/MonitorListEditing.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "text/ListLines.h"
#include "text/Utf8.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace nelumo {
namespace {

using text::Trimmed;

std::string Quoted(std::string_view text) {
    return "\"" + text::Excerpt(text) + "\"";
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
    text::BadLines bad(name);
    text::ForEachListLine(text, [&](int number, std::string_view line) {
        SwitchRecord record{};
        std::string problem = ReadLine(line, seen, record);
        if (problem.empty() && read.records.size() >= size_t(kMaxDevices)) {
            problem = "a list holds at most " + std::to_string(kMaxDevices) + " switches";
        }
        if (!problem.empty()) {
            bad.Add(number, problem);
            return;
        }
        read.records.push_back(record);
    });
    if (bad.Any()) {
        read.error = bad.Text("bad lines");
        read.records.clear();
    }
    return read;
}

TargetListRead ReadTargetList(const std::string& path) {
    std::string contents;
    TargetListRead read;
    switch (files::ReadSmallFile(path, kMaxTargetListBytes, contents)) {
    case files::SmallFileRead::Read:
        return ParseTargetList(contents, path);
    case files::SmallFileRead::NotOpened:
        read.error = "cannot open " + path + ": not a readable file";
        break;
    case files::SmallFileRead::Failed:
        read.error = "cannot read " + path;
        break;
    case files::SmallFileRead::TooLarge:
        read.error = path + " is larger than 1 MiB";
        break;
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
