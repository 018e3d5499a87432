/*
 * Turns one line of the control channel into an effect on the running switches. ParseControlLine
 * splits the line into words and checks them into a ControlCommand, or gives a reason.
 * ApplyControl finds the addressed switch, changes it in place or builds a reply, and hands back
 * in ControlAction what the caller must carry out: a trap to send, a storm's rate and length, or
 * an IGMP verb. The storm helpers let the caller pace a storm: StormTrapsDue tells how many traps
 * should be out by now, and StormTrap builds the nth one, taking the senders in turn.
 */
#include "Control.h"

#include "ConfigFile.h"
#include "Trap.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <iterator>

namespace nelumo::agent {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void SkipBlanks(std::string_view& rest) {
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
}

// The next word of rest, after any blanks; rest keeps what follows the word.
std::string_view NextWord(std::string_view& rest) {
    SkipBlanks(rest);
    size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

bool ParseAddress(std::string_view word, uint32_t& out) {
    // A dotted address has at most 15 characters, so longer words are refused before the copy.
    if (word.size() >= INET_ADDRSTRLEN)
        return false;
    const std::string text(word);
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return false;
    out = ntohl(address.s_addr);
    return true;
}

bool ParseNumber(std::string_view word, uint32_t min, uint32_t max, uint32_t& out) {
    uint32_t value = 0;
    const char* end = word.data() + word.size();
    // Decimal only, with no sign or blanks; e.g. "0" with min 1 fails.
    auto [next, error] = std::from_chars(word.data(), end, value);
    if (word.empty() || error != std::errc{} || next != end || value < min || value > max)
        return false;
    out = value;
    return true;
}

std::string Dotted(uint32_t hostOrder) {
    char text[INET_ADDRSTRLEN] = {};
    const uint32_t wire = htonl(hostOrder);
    inet_ntop(AF_INET, &wire, text, sizeof text);
    return text;
}

ControlParse Refuse(std::string reason) {
    ControlParse parse;
    parse.error = std::move(reason);
    return parse;
}

// The words after the verb: one address, or two for trap-about, then the text.
ControlParse ParseTrap(std::string_view rest, bool about) {
    const char* usage = about ? "usage: trap-about IP ABOUT TEXT" : "usage: trap IP TEXT";
    ControlParse parse;
    parse.command.verb = ControlVerb::Trap;
    const std::string_view ip = NextWord(rest);
    if (ip.empty())
        return Refuse(usage);
    if (!ParseAddress(ip, parse.command.ip))
        return Refuse("not a dotted IPv4 address: " + std::string(ip));
    // about defaults to the switch's own address; trap-about replaces it with the second word.
    parse.command.about = parse.command.ip;
    if (about) {
        const std::string_view named = NextWord(rest);
        if (named.empty())
            return Refuse(usage);
        if (!ParseAddress(named, parse.command.about))
            return Refuse("not a dotted IPv4 address: " + std::string(named));
    }
    SkipBlanks(rest);
    if (rest.size() > kMaxTrapText)
        return Refuse("text longer than " + std::to_string(kMaxTrapText) + " bytes");
    parse.command.text = rest;
    return parse;
}

// Verbs whose only word is one switch address.
struct AddressVerb {
    const char* name;
    ControlVerb verb;
};

constexpr AddressVerb kAddressVerbs[] = {
    {"silent", ControlVerb::Silent},
    {"answer", ControlVerb::Answer},
    {"image", ControlVerb::Image},
    {"tftp-stats", ControlVerb::TftpStats},
};

constexpr const char* kKnownVerbs =
    "unknown command; known: trap, trap-about, silent, answer, storm, stats, set, last-request, "
    "image, tftp-stats, igmp-capture, igmp-reports";

// "set IP KEY VALUE": the value is the rest of the line, blanks around it dropped.
ControlParse ParseSet(std::string_view rest) {
    ControlParse parse;
    parse.command.verb = ControlVerb::Set;
    const std::string_view ip = NextWord(rest);
    const std::string_view key = NextWord(rest);
    // An empty key also covers a line with no address, which then gets the usage reply.
    if (key.empty())
        return Refuse("usage: set IP KEY VALUE");
    if (!ParseAddress(ip, parse.command.ip))
        return Refuse("not a dotted IPv4 address: " + std::string(ip));
    SkipBlanks(rest);
    // The value may end up empty; SetSwitchKey decides whether the key accepts that.
    while (!rest.empty() && IsBlank(rest.back()))
        rest.remove_suffix(1);
    parse.command.key = key;
    parse.command.text = rest;
    return parse;
}

ControlParse ParseLastRequest(std::string_view rest) {
    ControlParse parse;
    parse.command.verb = ControlVerb::LastRequest;
    const std::string_view ip = NextWord(rest);
    const std::string_view command = NextWord(rest);
    if (ip.empty() || !NextWord(rest).empty())
        return Refuse("usage: last-request IP [COMMAND]");
    if (!ParseAddress(ip, parse.command.ip))
        return Refuse("not a dotted IPv4 address: " + std::string(ip));
    uint32_t number = 0;
    if (!command.empty()) {
        if (!ParseNumber(command, 0, 0xFFFF, number))
            return Refuse("COMMAND must be 0 to 65535");
        // Without COMMAND the field keeps its ControlCommand default, and LastRequest reads a
        // negative value as the most recent request of any command.
        parse.command.command = static_cast<int32_t>(number);
    }
    return parse;
}

std::string Hex(const Datagram& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        // Two lowercase digits per byte, high nibble first; e.g. bytes 0x0A 0xFF give "0aff".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// Keys that make a switch another one; they stay as the configuration gave them.
bool IsIdentityKey(std::string_view key) {
    return key == "ip" || key == "mac";
}

std::string LastRequest(const SwitchConfig& sw, int32_t command) {
    // A negative command asks for the most recent request of any command.
    if (command < 0) {
        if (sw.lastRequest.empty())
            return "error: " + Dotted(sw.ip) + " has taken no request";
        return "ok " + Hex(sw.lastRequest);
    }
    const auto found = sw.lastRequestByCommand.find(static_cast<uint16_t>(command));
    if (found == sw.lastRequestByCommand.end())
        return "error: " + Dotted(sw.ip) + " has taken no request with command " +
               std::to_string(command);
    return "ok " + Hex(found->second);
}

} // namespace

std::string FormatImage(const TftpImage& image) {
    std::string name = image.fileName;
    // Control characters would break the one-line reply, so each becomes '?'.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    // The reply reads "ok SIZE DIGEST NAME", the digest in hex.
    return "ok " + std::to_string(image.size) + ' ' + Sha256::Hex(image.sha256) + ' ' + name;
}

std::string FormatTftpCounters(const TftpCounters& counters) {
    return "ok write-requests=" + std::to_string(counters.writeRequests) +
           " blocks=" + std::to_string(counters.blocks) +
           " duplicates=" + std::to_string(counters.duplicates) +
           " acks=" + std::to_string(counters.acks) +
           " acks-dropped=" + std::to_string(counters.acksDropped) +
           " errors=" + std::to_string(counters.errors) +
           " images=" + std::to_string(counters.images) +
           " errors-received=" + std::to_string(counters.errorsReceived);
}

ControlParse ParseControlLine(std::string_view line) {
    // A client may end the line with "\r\n"; the '\r' is dropped before the length check.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > kMaxControlLine)
        return Refuse("line longer than " + std::to_string(kMaxControlLine) + " bytes");
    std::string_view rest = line;
    const std::string_view verb = NextWord(rest);
    if (verb == "trap" || verb == "trap-about")
        return ParseTrap(rest, verb == "trap-about");

    if (verb == "set")
        return ParseSet(rest);
    if (verb == "last-request")
        return ParseLastRequest(rest);

    ControlParse parse;
    // The verbs in kAddressVerbs share one shape: exactly one address word.
    const auto byAddress =
        std::find_if(std::begin(kAddressVerbs), std::end(kAddressVerbs),
                     [&](const AddressVerb& candidate) { return verb == candidate.name; });
    if (byAddress != std::end(kAddressVerbs)) {
        parse.command.verb = byAddress->verb;
        const std::string_view ip = NextWord(rest);
        if (ip.empty() || !NextWord(rest).empty())
            return Refuse("usage: " + std::string(verb) + " IP");
        if (!ParseAddress(ip, parse.command.ip))
            return Refuse("not a dotted IPv4 address: " + std::string(ip));
    } else if (verb == "igmp-capture") {
        const std::string_view what = NextWord(rest);
        if ((what != "start" && what != "stop") || !NextWord(rest).empty())
            return Refuse("usage: igmp-capture start|stop");
        parse.command.verb = what == "start" ? ControlVerb::IgmpStart : ControlVerb::IgmpStop;
    } else if (verb == "igmp-reports") {
        parse.command.verb = ControlVerb::IgmpReports;
        if (!NextWord(rest).empty())
            return Refuse("usage: igmp-reports");
    } else if (verb == "storm") {
        parse.command.verb = ControlVerb::Storm;
        const std::string_view rate = NextWord(rest);
        const std::string_view seconds = NextWord(rest);
        if (seconds.empty() || !NextWord(rest).empty())
            return Refuse("usage: storm RATE SECONDS");
        if (!ParseNumber(rate, 1, kMaxStormRate, parse.command.rate))
            return Refuse("RATE must be 1 to " + std::to_string(kMaxStormRate));
        if (!ParseNumber(seconds, 1, kMaxStormSeconds, parse.command.seconds))
            return Refuse("SECONDS must be 1 to " + std::to_string(kMaxStormSeconds));
    } else if (verb == "stats") {
        parse.command.verb = ControlVerb::Stats;
        if (!NextWord(rest).empty())
            return Refuse("usage: stats");
    } else if (verb.empty()) {
        // A line of blanks only gives an empty verb.
        return Refuse("empty line");
    } else {
        return Refuse(kKnownVerbs);
    }
    return parse;
}

std::string FormatStats(const AgentStats& stats) {
    std::string text = "ok";
    // Only the commands 0 to 15 that RequestName names are listed, each with 0 when none was
    // answered.
    for (uint16_t command = 0; command < 16; ++command) {
        if (const char* name = RequestName(command)) {
            const auto found = stats.answered.find(command);
            const uint64_t count = found == stats.answered.end() ? 0 : found->second;
            text += ' ' + std::string(name) + '=' + std::to_string(count);
        }
    }
    return text + " traps=" + std::to_string(stats.traps);
}

ControlAction ApplyControl(std::string_view line, std::vector<SwitchConfig>& switches,
                           uint32_t headerTag, const AgentStats& stats, bool stormRunning) {
    ControlAction action;
    const ControlParse parse = ParseControlLine(line);
    if (!parse.error.empty()) {
        action.reply = "error: " + parse.error;
        return action;
    }
    const ControlCommand& command = parse.command;
    SwitchConfig* sw = nullptr;
    // Storm, Stats and the IGMP verbs act on the agent as a whole; every other verb needs a switch
    // with the given address.
    const bool forSwitch =
        command.verb != ControlVerb::Storm && command.verb != ControlVerb::Stats &&
        command.verb != ControlVerb::IgmpStart && command.verb != ControlVerb::IgmpStop &&
        command.verb != ControlVerb::IgmpReports;
    if (forSwitch) {
        for (SwitchConfig& candidate : switches)
            if (candidate.ip == command.ip)
                sw = &candidate;
        if (!sw) {
            action.reply = "error: no switch has the address " + Dotted(command.ip);
            return action;
        }
    }
    switch (command.verb) {
    case ControlVerb::Trap:
        if (sw->trapIp == 0) {
            action.reply = "error: " + Dotted(sw->ip) + " has no trap receiver";
            return action;
        }
        // The switch's index comes from its position in the vector, so the caller knows which
        // switch the trap belongs to.
        action.trap = TrapToSend{static_cast<size_t>(sw - switches.data()), sw->trapIp,
                                 BuildTrap(*sw, command.about, command.text, headerTag)};
        break;
    case ControlVerb::Silent:
        sw->silenced = true;
        break;
    case ControlVerb::Answer:
        // Also ends the silence a switch was configured with.
        sw->silenced = false;
        if (sw->fault == Fault::Silent)
            sw->fault = Fault::None;
        break;
    case ControlVerb::Storm:
        // One storm at a time; the caller tells whether one runs.
        if (stormRunning) {
            action.reply = "error: a storm is already running";
            return action;
        }
        if (StormSenders(switches).empty()) {
            action.reply = "error: no switch has a trap receiver";
            return action;
        }
        action.stormRate = command.rate;
        action.stormSeconds = command.seconds;
        // The action carries only the rate and length; reply stays as ControlAction sets it by
        // default.
        return action;
    case ControlVerb::Stats:
        action.reply = FormatStats(stats);
        return action;
    case ControlVerb::Set: {
        if (IsIdentityKey(command.key)) {
            action.reply = "error: " + command.key + " cannot change while the agent runs";
            return action;
        }
        // On a copy, so that a refused value changes nothing.
        SwitchConfig changed = *sw;
        std::string error;
        // command.text is the rest of the line, so values with blanks, such as a location, pass
        // whole.
        if (!SetSwitchKey(command.key, command.text, changed, error)) {
            action.reply = "error: " + error;
            return action;
        }
        *sw = std::move(changed);
        break;
    }
    case ControlVerb::LastRequest:
        action.reply = LastRequest(*sw, command.command);
        return action;
    case ControlVerb::Image:
        action.reply = sw->tftp.image.present ? FormatImage(sw->tftp.image)
                                              : "error: " + Dotted(sw->ip) + " holds no image";
        return action;
    case ControlVerb::TftpStats:
        action.reply = FormatTftpCounters(sw->tftp.counters);
        return action;
    case ControlVerb::IgmpStart:
    case ControlVerb::IgmpStop:
    case ControlVerb::IgmpReports:
        // The action only names the IGMP verb; the caller carries it out.
        action.igmp = command.verb;
        return action;
    }
    // Trap, Silent, Answer and Set reach here after a break and answer "ok".
    action.reply = "ok";
    return action;
}

std::vector<size_t> StormSenders(const std::vector<SwitchConfig>& switches) {
    std::vector<size_t> senders;
    // Switches without a trap receiver send no storm traps.
    for (size_t i = 0; i < switches.size(); ++i)
        if (switches[i].trapIp != 0)
            senders.push_back(i);
    return senders;
}

// e.g. rate 50, seconds 10 and 2500 ms elapsed give 50 × 2 + 50 × 500 / 1000 = 125 traps; from
// 10000 ms on, 500.
uint64_t StormTrapsDue(uint32_t rate, uint32_t seconds, uint64_t elapsedMs) {
    // The count is cumulative since the storm began; once its length has passed it stays at rate ×
    // seconds.
    if (elapsedMs >= uint64_t{seconds} * 1000)
        return uint64_t{rate} * seconds;
    // rate × elapsedMs / 1000 in two steps, so that no product overflows.
    return uint64_t{rate} * (elapsedMs / 1000) + uint64_t{rate} * (elapsedMs % 1000) / 1000;
}

TrapToSend StormTrap(const std::vector<SwitchConfig>& switches, const std::vector<size_t>& senders,
                     uint64_t n, uint32_t headerTag) {
    // n counts from 1 and senders must not be empty; senders are taken in turn, e.g. with three
    // senders trap 4 comes from senders[0].
    const size_t index = senders[(n - 1) % senders.size()];
    const SwitchConfig& sw = switches[index];
    // Each storm trap is about the sending switch itself, and its text carries n, e.g. "storm 4".
    return {index, sw.trapIp, BuildTrap(sw, sw.ip, "storm " + std::to_string(n), headerTag)};
}

} // namespace nelumo::agent
