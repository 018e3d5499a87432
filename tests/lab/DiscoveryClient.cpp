// Runs inside scripts/lab: discovers the simulated switches the way the program does, with
// plain sockets and the request written out byte by byte, and checks every reply.
//
//   lab_discovery_client ADDRESS...    the addresses of the switches that must answer

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// The shipped settings (cfg/define.txt): base port 0x5a10, the switches' port two above it,
// the group socket's six above it.
constexpr uint16_t kBasePort = 0x5A10;
constexpr uint16_t kAgentPort = 0x5A12;
constexpr uint16_t kGroupPort = 0x5A16;
// The second round sends the request to this group address instead of the broadcast address, from
// the socket bound to kGroupPort.
constexpr const char* kGroup = "239.255.100.200";

// Discovery request: version 2.000.000, no MAC, command 1, status 0, tag "NLMO", sequence 0.
constexpr uint8_t kRequest[40] = {
    0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x4E, 0x4C, 0x4D, 0x4F, //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
};

// How long poll waits for the next reply. A silence this long ends the round, and the switches
// still missing are then reported.
constexpr int kWaitMs = 10000;

// The number of Fail calls so far; main exits with 1 unless it is still zero.
int failures = 0;

// Reports a failed check and counts it, but never stops: the run goes on, so that every fault is
// listed.
void Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++failures;
}

// The address in dotted form, as the command line names the switches, so that senders can be
// compared with the expected set.
std::string Dotted(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// Binds to the port on every local address, so replies sent to that port arrive here. SO_BROADCAST
// is needed before sending to 255.255.255.255. Any failure ends the program with 1, since no round
// could run.
int OpenSocket(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    const int on = 1;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        std::perror("socket");
        std::exit(1);
    }
    return fd;
}

// The value of the first attribute of the given type, if the list holds one.
bool FindAttribute(const uint8_t* data, size_t length, uint16_t type, std::string& value) {
    // Attributes follow the 40-byte header. Each one has a big-endian 2-byte type and a 2-byte
    // length that counts its own 4 header bytes; for example, type 4 with length 8 carries 4 value
    // bytes, and the next item starts 8 bytes on.
    size_t at = 40;
    while (at + 4 <= length) {
        const uint16_t itemType = static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
        const uint16_t itemLength = static_cast<uint16_t>(data[at + 2] << 8 | data[at + 3]);
        // A length under 4 would not move `at` past the item header (a length of 0 would loop
        // forever), and one that runs past the datagram would read beyond it; either ends the
        // search as not found.
        if (itemLength < 4 || at + itemLength > length)
            return false;
        if (itemType == type) {
            value.assign(reinterpret_cast<const char*>(data + at + 4), itemLength - 4u);
            return true;
        }
        at += itemLength;
    }
    return false;
}

// Checks one reply; returns the sender's address.
std::string CheckReply(const char* round, const uint8_t* data, ssize_t n, const sockaddr_in& from,
                       std::set<std::string>& macs) {
    const std::string sender = Dotted(from.sin_addr);
    const std::string where = std::string(round) + " reply from " + sender;
    // A reply too short for the header gets no further checks. Its sender is still returned, so
    // Discover counts it as an answer.
    if (n < 40) {
        Fail(where + ": only " + std::to_string(n) + " bytes");
        return sender;
    }
    const uint8_t kVersions[4] = {0x00, 0x02, 0x00, 0x01};
    const uint8_t kCommandAndStatus[4] = {0x00, 0x02, 0x00, 0x00};
    const uint8_t kTag[4] = {0x4E, 0x4C, 0x4D, 0x4F};
    if (std::memcmp(data, kVersions, 4) != 0)
        Fail(where + ": not version 2, minor 1");
    if (std::memcmp(data + 12, kCommandAndStatus, 4) != 0)
        Fail(where + ": not command 2 with status 0");
    if (std::memcmp(data + 16, kTag, 4) != 0)
        Fail(where + ": wrong tag");
    // Bytes 4 to 9 as six colon-separated hex pairs: 17 characters plus the terminating NUL.
    char mac[18];
    std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", data[4], data[5], data[6],
                  data[7], data[8], data[9]);
    // `macs` lives for a single Discover call, so this catches two switches with the same MAC
    // within one round.
    if (!macs.insert(mac).second)
        Fail(where + ": MAC " + mac + " already seen");
    std::string ip;
    // The raw 4 bytes of the sender's address, in network order, compared with the value of
    // attribute type 4.
    const std::string ownAddress(reinterpret_cast<const char*>(&from.sin_addr), 4);
    if (!FindAttribute(data, static_cast<size_t>(n), 4, ip) || ip != ownAddress)
        Fail(where + ": its IP address attribute does not name the sender");
    std::printf("%s: %s %s, %zd bytes\n", round, sender.c_str(), mac, n);
    return sender;
}

// Sends the request from fd to the destination and collects one reply from each expected
// switch.
void Discover(const char* round, int fd, const char* destination,
              const std::set<std::string>& expected) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kAgentPort);
    inet_pton(AF_INET, destination, &to.sin_addr);
    if (sendto(fd, kRequest, sizeof kRequest, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
        static_cast<ssize_t>(sizeof kRequest)) {
        Fail(std::string(round) + ": send to " + destination + ": " + std::strerror(errno));
        return;
    }
    std::set<std::string> answered;
    std::set<std::string> macs;
    // The round ends once every expected switch has answered, or when poll times out or fails.
    while (answered.size() < expected.size()) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, kWaitMs) <= 0)
            break;
        uint8_t buffer[1501];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // A failed receive is skipped and the loop polls again.
        if (n < 0)
            continue;
        const std::string sender = CheckReply(round, buffer, n, from, macs);
        // A reply from an address not on the command line, or a second reply from the same
        // address, is a failure, and it leaves `answered` unchanged.
        if (!expected.contains(sender))
            Fail(std::string(round) + ": reply from unexpected " + sender);
        else if (!answered.insert(sender).second)
            Fail(std::string(round) + ": second reply from " + sender);
    }
    for (const std::string& address : expected)
        if (!answered.contains(address))
            Fail(std::string(round) + ": no reply from " + address);
}

// Nothing more may be waiting once every switch has answered.
void CheckNoMore(const char* round, int fd) {
    // With MSG_DONTWAIT, recvfrom returns only what is already queued and fails as soon as the
    // queue is empty, so each leftover datagram gets exactly one failure.
    uint8_t buffer[1501];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    while (recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                    &fromLength) >= 0)
        Fail(std::string(round) + ": extra datagram from " + Dotted(from.sin_addr));
}

} // namespace

// Exits 0 when every check passed, 1 on any failure or outside the lab, and 2 without addresses.
int main(int argc, char** argv) {
    const char* lab = std::getenv("NELUMO_LAB");
    const char* labDir = std::getenv("NELUMO_LAB_DIR");
    // It runs only when NELUMO_LAB is exactly "1" and NELUMO_LAB_DIR names a writable directory.
    if (!lab || std::string(lab) != "1" || !labDir || access(labDir, W_OK) != 0) {
        std::fprintf(stderr, "FAIL: not started by scripts/lab (NELUMO_LAB, NELUMO_LAB_DIR)\n");
        return 1;
    }
    // The addresses come from the command line; a repeated address counts once, because a set
    // holds it.
    std::set<std::string> expected(argv + 1, argv + argc);
    if (expected.empty()) {
        std::fprintf(stderr, "usage: lab_discovery_client ADDRESS...\n");
        return 2;
    }
    // Both sockets are bound before the first round, so anything sent to the group socket's port
    // during the broadcast round is still queued when CheckNoMore looks.
    const int broadcastSocket = OpenSocket(kBasePort);
    const int groupSocket = OpenSocket(kGroupPort);
    Discover("broadcast", broadcastSocket, "255.255.255.255", expected);
    Discover("group", groupSocket, kGroup, expected);
    // The leftovers are checked only after both rounds, so a late second reply to the broadcast
    // round is caught as well.
    CheckNoMore("broadcast", broadcastSocket);
    CheckNoMore("group", groupSocket);
    close(broadcastSocket);
    close(groupSocket);
    if (failures == 0)
        std::printf("ok: %zu switches answered the broadcast and the group\n", expected.size());
    return failures == 0 ? 0 : 1;
}
