/*
 * Parses the agent's switch configuration text into SwitchConfig records. ParseConfig walks the
 * text line by line, opens a Section at each "[switch]" header, records each key in the section's
 * set to catch repeats and to decide defaults, and hands each value to the parser found for its
 * key in kKeys. FinishSection then fills defaults, checks ip and mac against the switches already
 * added, and appends the switch. Key parsers return nullptr on success or a reason string, and
 * SetSwitchKey reuses them so that the control channel changes a running switch under the same
 * rules. Any error empties the switch list, so a text is taken whole or not at all.
 */
#include "ConfigFile.h"

#include "LabGuard.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <cstdio>
#include <set>

namespace nelumo::agent {

namespace {

std::string_view Trim(std::string_view s) {
    // Only space, tab and carriage return count as blanks, so a line ending "\r\n" trims like one
    // ending "\n"; an all-blank text gives an empty view.
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Decimal, or hexadecimal after "0x"; the whole text must be the number.
bool ParseUnsigned(std::string_view text, uint64_t max, uint64_t& out) {
    int base = 10;
    // The "0x" prefix is taken only when digits follow it: "0x" alone stays base 10, parses as 0
    // with "x" left over, and fails.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no sign or blanks, so "+5" or " 5" fails; e.g. "0x1F" with max 255 gives
    // 31, while "256" with max 255 fails.
    auto [next, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc{} || next != end || value > max)
        return false;
    out = value;
    return true;
}

bool ParseAddress(std::string_view text, uint32_t& out) {
    in_addr address{};
    // inet_pton needs a terminated string, hence the copy; it takes only four dotted decimal
    // parts, so "198.51.100" fails.
    if (inet_pton(AF_INET, std::string(text).c_str(), &address) != 1)
        return false;
    out = ntohl(address.s_addr);
    return true;
}

// Twelve hex digits, optionally in pairs separated by ':' or '-'.
bool ParseMac(std::string_view text, uint8_t out[6]) {
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Separators are skipped only in the 17-character form and only at every third position; a
        // misplaced or extra separator stays in digits and the length check or the hex parse then
        // fails.
        if ((c == ':' || c == '-') && i % 3 == 2 && text.size() == 17)
            continue;
        digits += c;
    }
    if (digits.size() != 12)
        return false;
    for (int i = 0; i < 6; ++i) {
        uint64_t byte = 0;
        const char* begin = digits.data() + 2 * i;
        // Each pair must be two hex digits; from_chars stops early at a non-digit, which next !=
        // begin + 2 catches.
        auto [next, error] = std::from_chars(begin, begin + 2, byte, 16);
        if (error != std::errc{} || next != begin + 2)
            return false;
        out[i] = static_cast<uint8_t>(byte);
    }
    return true;
}

using KeyParser = const char* (*)(std::string_view value, SwitchConfig& sw);

const char* Text(std::string_view value, size_t limit, std::string& field) {
    // Longer text is refused rather than cut; the limit counts bytes.
    if (value.size() > limit)
        return "text too long";
    field = value;
    return nullptr;
}

const char* Address(std::string_view value, uint32_t& field) {
    return ParseAddress(value, field) ? nullptr : "not a dotted IPv4 address";
}

const char* IpKey(std::string_view value, SwitchConfig& sw) {
    // sw.ip is already written when the range check fails; ParseConfig discards everything on any
    // error, and ApplyControl works on a copy.
    if (!ParseAddress(value, sw.ip))
        return "not a dotted IPv4 address";
    if (!IsDocumentationAddress(sw.ip))
        return "switch addresses must lie in 198.51.100.0/24 or 203.0.113.0/24";
    return nullptr;
}

// Another switch's address, or any address of the lab's ranges, in place of its own.
const char* ReportedIpKey(std::string_view value, SwitchConfig& sw) {
    if (!ParseAddress(value, sw.reportedIp))
        return "not a dotted IPv4 address";
    if (!IsDocumentationAddress(sw.reportedIp))
        return "the reported address must lie in 198.51.100.0/24 or 203.0.113.0/24";
    return nullptr;
}

const char* MacKey(std::string_view value, SwitchConfig& sw) {
    if (!ParseMac(value, sw.mac))
        return "not a MAC address (six hex pairs)";
    // The low bit of the first byte marks a group MAC address, so a value starting 01 is refused.
    if (sw.mac[0] & 1)
        return "a group MAC address cannot belong to a switch";
    return nullptr;
}

const char* TrapKey(std::string_view value, SwitchConfig& sw) {
    if (!ParseAddress(value, sw.trapIp))
        return "not a dotted IPv4 address";
    if (sw.trapIp != 0 && !IsDocumentationAddress(sw.trapIp))
        return "the trap receiver must lie in the lab's documentation ranges, or be 0.0.0.0";
    return nullptr;
}

const char* VersionKey(std::string_view value, SwitchConfig& sw) {
    uint16_t parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const size_t dot = value.find('.');
        // The last part takes the whole remainder, so an extra ".4" makes it fail; e.g. "1.2.3"
        // gives 1, 2 and 3.
        const std::string_view part = i < 2 ? value.substr(0, dot) : value;
        uint64_t number = 0;
        // A part containing 'x' is refused so that ParseUnsigned does not read it as hexadecimal.
        if ((i < 2 && dot == std::string_view::npos) || part.find('x') != std::string_view::npos ||
            !ParseUnsigned(part, 0xFFFF, number))
            return "version must be three numbers, protocol.minor.interface";
        parts[i] = static_cast<uint16_t>(number);
        if (i < 2)
            value.remove_prefix(dot + 1);
    }
    sw.protocolVersion = parts[0];
    sw.minorVersion = parts[1];
    sw.interfaceVersion = parts[2];
    return nullptr;
}

const char* CapabilitiesKey(std::string_view value, SwitchConfig& sw) {
    int count = 0;
    while (!value.empty()) {
        const size_t blank = value.find_first_of(" \t");
        uint64_t word = 0;
        // A fifth word trips count == 4; for the last word blank is npos, and substr then takes
        // the rest.
        if (count == 4 || !ParseUnsigned(value.substr(0, blank), 0xFFFFFFFF, word))
            return "capabilities must be four 32-bit numbers";
        sw.capabilities[count++] = static_cast<uint32_t>(word);
        // Trimming after the blank lets several blanks or tabs separate the words.
        value = blank == std::string_view::npos ? std::string_view{} : Trim(value.substr(blank));
    }
    // Fewer than four words are refused too, though the words read are already stored in sw.
    return count == 4 ? nullptr : "capabilities must be four 32-bit numbers";
}

const char* DhcpKey(std::string_view value, SwitchConfig& sw) {
    uint64_t number = 0;
    // "on" and "off" map to 1 and 0; any other 16-bit number is stored as given.
    if (value == "on")
        sw.dhcpState = 1;
    else if (value == "off")
        sw.dhcpState = 0;
    else if (ParseUnsigned(value, 0xFFFF, number))
        sw.dhcpState = static_cast<uint16_t>(number);
    else
        return "dhcp must be on, off or a number";
    return nullptr;
}

const char* GroupIntervalKey(std::string_view value, SwitchConfig& sw) {
    // -1 is matched as text because ParseUnsigned takes no sign.
    if (value == "-1") {
        sw.groupInterval = -1;
        return nullptr;
    }
    uint64_t number = 0;
    // The limit keeps the number within int32_t.
    if (!ParseUnsigned(value, 0x7FFFFFFF, number))
        return "group-interval must be -1 (not reported) or seconds";
    sw.groupInterval = static_cast<int32_t>(number);
    return nullptr;
}

const char* ConfigurableKey(std::string_view value, SwitchConfig& sw) {
    if (value != "yes" && value != "no")
        return "configurable must be yes or no";
    sw.configurable = value == "yes";
    return nullptr;
}

const char* FaultKey(std::string_view value, SwitchConfig& sw) {
    // Cleared first so that only a "status N" value leaves a status behind; a refused value also
    // leaves it 0.
    sw.faultStatus = 0;
    if (value == "none") {
        sw.fault = Fault::None;
    } else if (value == "wrong-tag") {
        sw.fault = Fault::WrongTag;
    } else if (value == "minor-zero") {
        sw.fault = Fault::MinorZero;
    } else if (value == "silent") {
        sw.fault = Fault::Silent;
    } else if (value.starts_with("status ")) {
        uint64_t status = 0;
        // The seven characters skipped are "status "; e.g. "status 0x10" gives 16.
        if (!ParseUnsigned(Trim(value.substr(7)), 0xFFFF, status))
            return "status needs a 16-bit number";
        sw.fault = Fault::Status;
        sw.faultStatus = static_cast<uint16_t>(status);
    } else {
        return "fault must be none, wrong-tag, minor-zero, silent or status N";
    }
    return nullptr;
}

// "yes"/"no" style keys: the first word sets the flag.
const char* Choice(std::string_view value, const char* on, const char* off, bool& flag,
                   const char* error) {
    // Only the two given words pass; the first sets the flag, so "dhcp-refresh = fail" sets
    // dhcpRefreshFails.
    if (value != on && value != off)
        return error;
    flag = value == on;
    return nullptr;
}

// The length of a restart after an upgrade, or "never".
const char* RestartTimeKey(std::string_view value, SwitchConfig& sw) {
    uint64_t seconds = 0;
    if (value == "never") {
        // -1 stands for never; e.g. 90 seconds gives restartMs 90000.
        sw.restartMs = -1;
    } else if (ParseUnsigned(value, kMaxRestartSeconds, seconds)) {
        sw.restartMs = static_cast<int64_t>(seconds) * 1000;
    } else {
        return "restart-time must be never or 0 to 3600 seconds";
    }
    return nullptr;
}

const char* TftpDropEveryKey(std::string_view value, SwitchConfig& sw) {
    uint64_t every = 0;
    // 0 passes and, as the message says, means no drops.
    if (!ParseUnsigned(value, 1000000, every))
        return "tftp-drop-every must be 0 (none) or a count up to 1000000";
    sw.tftpFaults.dropEvery = static_cast<uint32_t>(every);
    return nullptr;
}

const char* TftpDropBlockKey(std::string_view value, SwitchConfig& sw) {
    uint64_t block = 0;
    // none is stored as -1, which keeps block 0 free for the write request.
    if (value == "none")
        sw.tftpFaults.dropBlock = -1;
    else if (ParseUnsigned(value, 0xFFFF, block))
        sw.tftpFaults.dropBlock = static_cast<int32_t>(block);
    else
        return "tftp-drop-block must be none or a block number, 0 for the write request";
    return nullptr;
}

// "none", or BLOCK CODE TEXT: an ERROR packet with CODE and TEXT instead of the block's
// acknowledgement.
const char* TftpErrorKey(std::string_view value, SwitchConfig& sw) {
    constexpr const char* kUsage =
        "tftp-error must be none or BLOCK CODE TEXT (block 0 is the write request)";
    if (value == "none") {
        sw.tftpFaults.errorBlock = -1;
        sw.tftpFaults.errorCode = 0;
        sw.tftpFaults.errorText.clear();
        return nullptr;
    }
    // The block number must be followed by a blank; "5 2 disk full" gives block 5, code 2 and text
    // "disk full".
    const size_t blockEnd = value.find_first_of(" \t");
    if (blockEnd == std::string_view::npos)
        return kUsage;
    const std::string_view rest = Trim(value.substr(blockEnd));
    // With no blank after the code, codeEnd is rest.size() and the text is empty.
    const size_t codeEnd = std::min(rest.find_first_of(" \t"), rest.size());
    uint64_t block = 0;
    uint64_t code = 0;
    if (!ParseUnsigned(value.substr(0, blockEnd), 0xFFFF, block) ||
        !ParseUnsigned(rest.substr(0, codeEnd), 0xFFFF, code))
        return kUsage;
    const std::string_view text = Trim(rest.substr(codeEnd));
    if (text.size() > kMaxTftpErrorText)
        return "the error text is too long";
    // Fields are written only after every check has passed, so a refused value leaves the previous
    // error fault in place.
    sw.tftpFaults.errorBlock = static_cast<int32_t>(block);
    sw.tftpFaults.errorCode = static_cast<uint16_t>(code);
    sw.tftpFaults.errorText = text;
    return nullptr;
}

struct Key {
    const char* name;
    KeyParser parse;
};

// FindKey returns the first entry whose name matches; the lambdas bind a length limit or a target
// field to the shared helpers.
constexpr Key kKeys[] = {
    {"ip", IpKey},
    {"reported-ip", ReportedIpKey},
    {"mac", MacKey},
    {"product",
     [](std::string_view v, SwitchConfig& sw) { return Text(v, kMaxProductName, sw.productName); }},
    {"name",
     [](std::string_view v, SwitchConfig& sw) { return Text(v, kMaxSystemName, sw.systemName); }},
    {"location",
     [](std::string_view v, SwitchConfig& sw) { return Text(v, kMaxLocation, sw.location); }},
    {"mask", [](std::string_view v, SwitchConfig& sw) { return Address(v, sw.subnetMask); }},
    {"gateway", [](std::string_view v, SwitchConfig& sw) { return Address(v, sw.gateway); }},
    {"trap", TrapKey},
    {"version", VersionKey},
    {"capabilities", CapabilitiesKey},
    {"dhcp", DhcpKey},
    {"group-interval", GroupIntervalKey},
    {"password",
     [](std::string_view v, SwitchConfig& sw) { return Text(v, kMaxPassword, sw.password); }},
    {"configurable", ConfigurableKey},
    {"fault", FaultKey},
    {"answer-once",
     [](std::string_view v, SwitchConfig& sw) {
         return Choice(v, "yes", "no", sw.answerOnce, "answer-once must be yes or no");
     }},
    {"dhcp-refresh",
     [](std::string_view v, SwitchConfig& sw) {
         return Choice(v, "fail", "ok", sw.dhcpRefreshFails, "dhcp-refresh must be ok or fail");
     }},
    {"trigger",
     [](std::string_view v, SwitchConfig& sw) {
         return Choice(v, "silent", "answer", sw.triggerSilent, "trigger must be answer or silent");
     }},
    {"tftp-wrq",
     [](std::string_view v, SwitchConfig& sw) {
         return Choice(v, "silent", "answer", sw.tftpFaults.writeRequestSilent,
                       "tftp-wrq must be answer or silent");
     }},
    {"tftp-drop-every", TftpDropEveryKey},
    {"tftp-drop-block", TftpDropBlockKey},
    {"tftp-error", TftpErrorKey},
    {"restart-time", RestartTimeKey},
};

const Key* FindKey(std::string_view name) {
    // Linear search over the table; names match exactly, case included.
    for (const Key& k : kKeys)
        if (name == k.name)
            return &k;
    return nullptr;
}

// A [switch] section being read.
struct Section {
    // The line of the section header, used in the errors FinishSection reports.
    int line = 0;
    SwitchConfig sw;
    // std::less<> lets contains look up a string_view or literal without building a std::string.
    std::set<std::string, std::less<>> keys;
};

std::string LineError(int line, const std::string& message) {
    return "line " + std::to_string(line) + ": " + message;
}

// Fills what the section left out and adds the switch, or an error.
void FinishSection(Section& section, ConfigResult& result) {
    // A section without ip adds no switch, so later switches take the numbers it would have had.
    if (!section.keys.contains("ip")) {
        result.errors.push_back(LineError(section.line, "[switch] without an ip line"));
        return;
    }
    SwitchConfig& sw = section.sw;
    // n is the 1-based number this switch gets; e.g. the third switch added is 3, named
    // "switch-003", with a default mac ending 00:03.
    const int n = static_cast<int>(result.switches.size()) + 1;
    if (!section.keys.contains("mac")) {
        const uint8_t mac[6] = {
            0x02, 0x4E, 0x4C, 0x00, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
        std::copy(mac, mac + 6, sw.mac);
    }
    if (!section.keys.contains("product"))
        sw.productName = "NL-508 8-Port Managed Switch";
    if (!section.keys.contains("name")) {
        char name[kMaxSystemName + 1];
        std::snprintf(name, sizeof name, "switch-%03d", n);
        sw.systemName = name;
    }
    if (!section.keys.contains("gateway"))
        sw.gateway = (sw.ip & sw.subnetMask) | 1;
    // The trap receiver defaults to address 1 of the switch's /24, whatever the mask.
    if (!section.keys.contains("trap"))
        sw.trapIp = (sw.ip & 0xFFFFFF00) | 1;
    if (!section.keys.contains("capabilities"))
        SetDefaultCapabilities(sw);
    // Clashes are reported against every switch added earlier; the switch is still appended, and
    // ParseConfig then clears the list because of the error.
    for (const SwitchConfig& other : result.switches) {
        if (other.ip == sw.ip)
            result.errors.push_back(LineError(section.line, "ip used by another switch"));
        if (std::equal(other.mac, other.mac + 6, sw.mac))
            result.errors.push_back(LineError(section.line, "mac used by another switch"));
    }
    result.switches.push_back(sw);
}

} // namespace

bool SetSwitchKey(std::string_view key, std::string_view value, SwitchConfig& sw,
                  std::string& error) {
    const Key* known = FindKey(key);
    if (!known) {
        error = "unknown key " + std::string(key);
        return false;
    }
    // The value is trimmed here since callers may pass it untrimmed; unlike ParseConfig, no
    // repeated-key check applies.
    if (const char* reason = known->parse(Trim(value), sw)) {
        error = std::string(key) + ": " + reason;
        return false;
    }
    return true;
}

ConfigResult ParseConfig(std::string_view text) {
    ConfigResult result;
    Section section;
    bool inSection = false;
    int lineNumber = 0;
    // The lineNumber == 0 test makes an empty text run one pass, as one empty line; the
    // no-sections error below then applies.
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // The last line needs no newline: npos ends the text after it.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // An unknown section does not close the current one, so the keys after it still go to
            // the open [switch].
            if (line != "[switch]") {
                result.errors.push_back(
                    LineError(lineNumber, "unknown section " + std::string(line)));
                continue;
            }
            if (inSection)
                FinishSection(section, result);
            section = Section{};
            section.line = lineNumber;
            inSection = true;
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            result.errors.push_back(LineError(lineNumber, "expected key = value"));
            continue;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        // The key is looked up before the section check, so an unknown key outside a section is
        // reported as unknown.
        const Key* known = FindKey(key);
        if (!known) {
            result.errors.push_back(LineError(lineNumber, "unknown key " + std::string(key)));
            continue;
        }
        if (!inSection) {
            result.errors.push_back(LineError(lineNumber, "key outside a [switch] section"));
            continue;
        }
        // A repeated key is refused even when its first value failed to parse.
        if (!section.keys.emplace(key).second) {
            result.errors.push_back(LineError(lineNumber, std::string(key) + " given twice"));
            continue;
        }
        // The value is already trimmed, so parsers compare exact words.
        if (const char* error = known->parse(value, section.sw))
            result.errors.push_back(LineError(lineNumber, std::string(key) + ": " + error));
    }
    if (inSection)
        FinishSection(section, result);
    // Added only when nothing else went wrong, so an empty switch list always comes with at least
    // one error.
    if (result.switches.empty() && result.errors.empty())
        result.errors.push_back("no [switch] sections");
    if (result.switches.size() > static_cast<size_t>(kMaxSwitches))
        result.errors.push_back("more than " + std::to_string(kMaxSwitches) + " switches");
    // All or nothing: a single error leaves no switches.
    if (!result.errors.empty())
        result.switches.clear();
    return result;
}

} // namespace nelumo::agent
