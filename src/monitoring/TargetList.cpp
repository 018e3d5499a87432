/*
 * Reads and writes switch lists. ReadTargetList reads the file with a size limit, then parses it
 * as YAML or plain text by the file's ending. ParseTargetList splits each line into an address and
 * a name and passes both to TargetEntries, which checks them and collects the problems.
 * TargetListText writes records back in the plain form, and WriteMonitorFile writes them as
 * fixed-size device entries in the Monitor List format.
 */
#include "monitoring/TargetList.h"

#include "devices/DeviceTable.h"
#include "files/FileIo.h"
#include "monitoring/TargetEntries.h"
#include "protocol/DeviceEntry.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "text/ListLines.h"
#include "text/Utf8.h"

#include <arpa/inet.h>

#include <cstring>
#include <set>

namespace nelumo {
namespace {

using text::Trimmed;

} // namespace

bool IsYamlPath(const std::string& path) {
    // Case matters: "list.YML" is read as plain text.
    return path.ends_with(".yml") || path.ends_with(".yaml");
}

TargetListRead ParseTargetList(std::string_view text, const std::string& name) {
    TargetEntries entries(name);
    text::ForEachListLine(text, [&](int number, std::string_view line) {
        const size_t blank = line.find_first_of(" \t");
        entries.Add(number, line.substr(0, blank),
                    blank == std::string_view::npos ? std::string_view()
                                                    : Trimmed(line.substr(blank)));
    });
    return entries.Finish();
}

TargetListRead ReadTargetList(const std::string& path) {
    std::string contents;
    TargetListRead read;
    // Only a successful read returns a parse; each other result returns a record list with only
    // the error set.
    switch (files::ReadSmallFile(path, kMaxTargetListBytes, contents)) {
    case files::SmallFileRead::Read:
        return IsYamlPath(path) ? ParseTargetListYaml(contents, path)
                                : ParseTargetList(contents, path);
    case files::SmallFileRead::NotOpened:
        read.error = "cannot open " + path + ": not a readable file";
        break;
    case files::SmallFileRead::Failed:
        read.error = "cannot read " + path;
        break;
    case files::SmallFileRead::TooLarge:
        // The 1 MiB in the message matches kMaxTargetListBytes.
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
        if (!name.empty() && !text::HasControlByte(name) &&
            name.find('#') == std::string_view::npos && Trimmed(name) == name) {
            // A "#" would start a comment and outer blanks would be trimmed on reading, so such a
            // name is left out and the line reads back as its address only.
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
    // The byte count is entries × kDeviceEntrySize, so an empty list writes an empty file; any
    // result other than None gives false.
    return files::ReplaceFile(path, entries.data(), entries.size() * kDeviceEntrySize) ==
           files::ReplaceError::None;
}

} // namespace nelumo
