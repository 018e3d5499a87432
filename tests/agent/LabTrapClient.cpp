// Runs inside scripts/lab with four generated switches: receives traps as the program's trap
// receiver would (198.51.100.1, port B+6) with plain sockets, asks the agent for them through
// its control socket, and checks every datagram against bytes written out by hand.

#include "Control.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The shipped settings (cfg/define.txt): the switches' port B+2 and the trap port B+6.
constexpr uint16_t kAgentPort = 0x5A12;
// Traps are expected on this port at the workstation address, while the switches send them from
// kAgentPort.
constexpr uint16_t kTrapPort = 0x5A16;
constexpr const char* kWorkstation = "198.51.100.1";
// The number of generated switches. Storm traps rotate over them.
constexpr int kSwitches = 4;
// Only a guard against a hang: nothing is asserted about time.
constexpr int kWaitMs = 10000;

using Bytes = std::vector<uint8_t>;

struct Received {
    std::string sender;
    uint16_t port = 0;
    Bytes bytes;
};

// Each Fail adds one, and main exits with 1 if any check failed, instead of stopping at the first
// failure.
int failures = 0;

void Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++failures;
}

// Formats four bytes in network order as dotted text.
std::string Dotted(const uint8_t* fourBytes) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, fourBytes, text, sizeof text);
    return text;
}

// Each byte as two lowercase hex digits and a blank, for failure messages.
std::string Show(const Bytes& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", b);
        text += hex;
    }
    return text;
}

int OpenTrapReceiver() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kTrapPort);
    inet_pton(AF_INET, kWorkstation, &local.sin_addr);
    const int buffer = 1 << 20;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::perror("trap receiver");
        std::exit(1);
    }
    return fd;
}

// Reads one waiting datagram, if any.
bool ReadDatagram(int fd, int flags, Received& out) {
    uint8_t buffer[1501];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // With MSG_DONTWAIT, false means nothing was waiting. A datagram longer than 1501 bytes is cut
    // to the buffer.
    const ssize_t n =
        recvfrom(fd, buffer, sizeof buffer, flags, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0)
        return false;
    out.sender = Dotted(reinterpret_cast<const uint8_t*>(&from.sin_addr));
    out.port = ntohs(from.sin_port);
    out.bytes.assign(buffer, buffer + n);
    return true;
}

// Sends one line to the control socket and returns the answer line. Traps that arrive on fd
// meanwhile go to `got`.
std::string Ask(const std::string& line, int fd, std::vector<Received>& got) {
    const char* path = std::getenv("NELUMO_AGENT_CONTROL");
    const int control = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    const std::string request = line + "\n";
    // A failure to connect or send is counted with Fail and gives an empty answer.
    if (control < 0 || connect(control, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        send(control, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        Fail("control socket " + std::string(path) + ": " + std::strerror(errno));
        if (control >= 0)
            close(control);
        return {};
    }
    std::string answer;
    for (;;) {
        // Both the control connection and the trap socket are watched, so traps the agent sends
        // before answering are collected into got. Each wakeup takes at most one trap.
        pollfd ready[2] = {{control, POLLIN, 0}, {fd, POLLIN, 0}};
        if (poll(ready, 2, kWaitMs) <= 0) {
            Fail("no answer to '" + line + "'");
            break;
        }
        Received trap;
        if ((ready[1].revents & POLLIN) && ReadDatagram(fd, MSG_DONTWAIT, trap))
            got.push_back(std::move(trap));
        // POLLHUP is included so that a closed connection reaches recv, which then returns 0 and
        // is reported.
        if (!(ready[0].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[256];
        const ssize_t n = recv(control, buffer, sizeof buffer, 0);
        if (n <= 0) {
            Fail("the control connection closed without an answer to '" + line + "'");
            break;
        }
        answer.append(buffer, static_cast<size_t>(n));
        // Stops at the first newline and drops it along with anything after it.
        if (const size_t end = answer.find('\n'); end != std::string::npos) {
            answer.resize(end);
            break;
        }
    }
    close(control);
    return answer;
}

// Waits until `got` holds `count` datagrams.
void AwaitDatagrams(int fd, size_t count, std::vector<Received>& got) {
    // Stops early once kWaitMs pass with no datagram. Callers compare got.size() with the count
    // they expected.
    while (got.size() < count) {
        pollfd ready{fd, POLLIN, 0};
        Received trap;
        if (poll(&ready, 1, kWaitMs) <= 0 || !ReadDatagram(fd, MSG_DONTWAIT, trap))
            break;
        got.push_back(std::move(trap));
    }
}

void ExpectNoMore(int fd, const std::string& round) {
    Received extra;
    // Only datagrams already queued are seen, because these reads do not wait.
    while (ReadDatagram(fd, MSG_DONTWAIT, extra))
        Fail(round + ": extra datagram from " + extra.sender + ": " + Show(extra.bytes));
}

// Generated switch i (from 0): address 198.51.100.(11 + i), MAC 02:4e:4c:00:00:(i + 1) and
// this interface version.
constexpr uint8_t kInterfaceVersion[kSwitches] = {3, 3, 2, 3};

// Storm trap n: from switch (n - 1) mod 4, about itself, with the text "storm n".
Bytes StormTrap(unsigned long n) {
    const int i = static_cast<int>((n - 1) % kSwitches);
    // Version 2.1, the MAC, the interface version, command 9, status 0, tag "NLMO", reserved
    // zero, sequence 0, reserved zero; the address; the text.
    Bytes trap = {0x00, 0x02, 0x00, 0x01, 0x02, 0x4E, 0x4C, 0x00, 0x00, 0x00, //
                  0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x4E, 0x4C, 0x4D, 0x4F};
    trap[9] = static_cast<uint8_t>(i + 1); // the MAC's last byte
    trap[11] = kInterfaceVersion[i];
    // Bytes 20 to 39 are all zero. The address starts at offset 40 and the text at offset 44.
    trap.resize(40, 0x00);
    const uint8_t address[4] = {0xC6, 0x33, 0x64, static_cast<uint8_t>(11 + i)};
    trap.insert(trap.end(), address, address + 4);
    const std::string text = "storm " + std::to_string(n);
    trap.insert(trap.end(), text.begin(), text.end());
    return trap;
}

// Each case asks the agent for one trap and expects exactly that trap: the answer "ok", one
// datagram from the named switch's address and the agent port, equal bytes, and nothing more.
void CheckSingleTraps(int fd) {
    const struct {
        const char* line;
        const char* sender;
        Bytes datagram;
    } kCases[] = {
        {"trap 198.51.100.11 link down",
         "198.51.100.11",
         {0x00, 0x02, 0x00, 0x01, 0x02, 0x4E, 0x4C, 0x00, 0x00, 0x01, // version 2.1, MAC
          0x00, 0x03, 0x00, 0x09, 0x00, 0x00, 0x4E, 0x4C, 0x4D, 0x4F, // 3, command 9, tag
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // sequence 0
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
          0xC6, 0x33, 0x64, 0x0B, 'l',  'i',  'n',  'k',  ' ',  'd',  'o', 'w', 'n'}},
        {"trap-about 198.51.100.12 203.0.113.99 fan failed",
         "198.51.100.12",
         {0x00, 0x02, 0x00, 0x01, 0x02, 0x4E, 0x4C, 0x00, 0x00, 0x02, //
          0x00, 0x03, 0x00, 0x09, 0x00, 0x00, 0x4E, 0x4C, 0x4D, 0x4F, //
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
          0xCB, 0x00, 0x71, 0x63, 'f',  'a',  'n',  ' ',  'f',  'a',  'i', 'l', 'e', 'd'}},
        {"trap 198.51.100.13",
         "198.51.100.13",
         {0x00, 0x02, 0x00, 0x01, 0x02, 0x4E, 0x4C, 0x00, 0x00, 0x03, //
          0x00, 0x02, 0x00, 0x09, 0x00, 0x00, 0x4E, 0x4C, 0x4D, 0x4F, //
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
          0xC6, 0x33, 0x64, 0x0D}},
    };
    for (const auto& c : kCases) {
        std::vector<Received> got;
        const std::string answer = Ask(c.line, fd, got);
        if (answer != "ok")
            Fail(std::string(c.line) + ": answer '" + answer + "'");
        // The trap may already be in got from Ask; AwaitDatagrams only waits for what is still
        // missing.
        AwaitDatagrams(fd, 1, got);
        if (got.size() != 1) {
            Fail(std::string(c.line) + ": " + std::to_string(got.size()) + " datagrams");
            continue;
        }
        // A trap must leave from the agent port, not from some other port of the sender.
        if (got[0].sender != c.sender || got[0].port != kAgentPort)
            Fail(std::string(c.line) + ": sent from " + got[0].sender + ":" +
                 std::to_string(got[0].port));
        if (got[0].bytes != c.datagram)
            Fail(std::string(c.line) + ":\n  got      " + Show(got[0].bytes) + "\n  expected " +
                 Show(c.datagram));
        // A second datagram for one request shows up here as a failure.
        ExpectNoMore(fd, c.line);
    }
}

// The agent's client mode: its standard output and exit status.
void CheckClientMode(const std::vector<std::string>& words, const std::string& output, int status) {
    // Without NELUMO_BUILD_DIR, the agent binary is taken from build/bin/nelumo-agent.
    const char* build = std::getenv("NELUMO_BUILD_DIR");
    const std::string agent = std::string(build ? build : "build") + "/bin/nelumo-agent";
    std::vector<std::string> args = {agent, "--send-control", std::getenv("NELUMO_AGENT_CONTROL")};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // execv needs writable char pointers ending in a null entry. The pointers stay valid because
    // args outlives argv.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t child = fork();
    if (child == 0) {
        // The child's standard output becomes the pipe. Both original ends are closed so that only
        // the duplicate stays open.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write end so that read returns 0 once the child has exited.
    close(out[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int wait = 0;
    waitpid(child, &wait, 0);
    const std::string what = "--send-control " + words[0];
    // The output must be exactly one line: the expected text followed by a newline.
    if (printed != output + "\n")
        Fail(what + ": printed '" + printed + "'");
    if (!WIFEXITED(wait) || WEXITSTATUS(wait) != status)
        Fail(what + ": exit status " + std::to_string(WEXITSTATUS(wait)));
}

// Asks for a storm and takes the number the agent reports as sent. Exactly that many distinct
// traps must then arrive, each equal to StormTrap for its number and sent from the matching
// switch, in any order.
void CheckStorm(int fd) {
    std::vector<Received> got;
    const std::string answer = Ask("storm 500 1", fd, got);
    size_t sent = 0;
    // rfind at position 0 tests for the prefix "ok ". A count of 0, or one that does not parse, is
    // a failure.
    if (answer.rfind("ok ", 0) != 0 ||
        (sent = std::strtoul(answer.c_str() + 3, nullptr, 10)) == 0) {
        Fail("storm: answer '" + answer + "'");
        return;
    }
    AwaitDatagrams(fd, sent, got);
    if (got.size() != sent)
        Fail("storm: " + std::to_string(got.size()) + " traps arrived, the agent sent " +
             std::to_string(sent));
    std::set<unsigned long> numbers;
    for (const Received& trap : got) {
        // The text begins after the 40-byte header and the 4-byte address. A datagram with fewer
        // than 44 bytes gives an empty text and so n = 0.
        const std::string text(trap.bytes.begin() + std::min<size_t>(44, trap.bytes.size()),
                               trap.bytes.end());
        const unsigned long n = text.starts_with("storm ") ? std::stoul(text.substr(6)) : 0;
        // n must lie between 1 and 500 and not have been seen before; set::insert reports a repeat
        // as false.
        const bool known = n >= 1 && n <= 500 && numbers.insert(n).second;
        // For example, n = 7 must come from 198.51.100.(11 + 6 mod 4), which is 198.51.100.13.
        if (!known || trap.bytes != StormTrap(n) ||
            trap.sender != "198.51.100." + std::to_string(11 + (n - 1) % kSwitches))
            Fail("storm: unexpected trap from " + trap.sender + ": " + Show(trap.bytes));
    }
    ExpectNoMore(fd, "storm");
    std::printf("storm: the agent sent %zu traps, %zu arrived\n", sent, got.size());
}

} // namespace

// Refuses to run outside the lab: NELUMO_LAB must be 1 and the control path must be set.
int main() {
    const char* lab = std::getenv("NELUMO_LAB");
    const char* control = std::getenv("NELUMO_AGENT_CONTROL");
    if (!lab || std::string(lab) != "1" || !control) {
        std::fprintf(stderr, "FAIL: not started by scripts/lab (NELUMO_LAB, "
                             "NELUMO_AGENT_CONTROL)\n");
        return 1;
    }
    const int fd = OpenTrapReceiver();
    // The order matters. The stats line expects traps=3, which holds after the three single traps
    // and before the storm.
    CheckSingleTraps(fd);
    CheckClientMode({"stats"},
                    "ok discover=0 set-broadcast=0 poll=0 set-unicast=0 "
                    "upgrade-trigger=0 traps=3",
                    0);
    // In client mode, the agent must reject these storm arguments with the error that names
    // kMaxStormRate and exit with status 1.
    CheckClientMode({"storm", "0", "1"},
                    "error: RATE must be 1 to " + std::to_string(nelumo::agent::kMaxStormRate), 1);
    CheckStorm(fd);
    close(fd);
    if (failures == 0)
        std::printf("ok: traps and storm arrived as asked\n");
    return failures == 0 ? 0 : 1;
}
