// Runs inside scripts/lab with the switches of tests/data/lab/agent.conf and talks to them as
// the program and other clients would, with plain sockets: set requests by MAC and by address,
// an address move, the upgrade trigger, TFTP uploads (its own client and Debian's tftp), and
// the IGMP capture. The agent's control channel tells what the switches took.

#include "support/Hex.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nelumo::agent {
namespace {

using nelumo::test::Hex;
using Bytes = std::vector<uint8_t>;

// The shipped settings (cfg/define.txt): the switches' port B+2 and the group.
constexpr uint16_t kAgentPort = 0x5A12;
// Set requests go both here and to the broadcast address, and the IGMP report of the LabIgmp test
// is addressed here too.
constexpr const char* kGroup = "239.255.100.200";
// The standard TFTP port. Put sends every packet of a transfer to it and accepts answers only from
// it.
constexpr uint16_t kTftpPort = 69;
// Only a guard against a hang: nothing is asserted about time.
constexpr int kGuardMs = 10000;

// Six and twelve zero bytes in Hex notation. Each ends in a blank so that string-literal
// concatenation with the next piece keeps the digit pairs apart.
#define Z6 "00 00 00 00 00 00 "
#define Z12 "00 00 00 00 00 00 00 00 00 00 00 00 "

// Builds an IPv4 socket address from dotted text and a host-order port, turning the port into
// network order.
sockaddr_in To(const char* dotted, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, dotted, &address.sin_addr);
    return address;
}

// One datagram as Udp::Receive returns it: the sender's dotted address, its port in host order and
// the payload.
struct Received {
    std::string sender;
    uint16_t port = 0;
    Bytes bytes;
};

// A UDP socket of the workstation, on any address.
class Udp {
public:
    // Port 0 lets the kernel choose the port. SO_BROADCAST is required for sends to
    // 255.255.255.255. Any failure is recorded with ADD_FAILURE, and the object is still built.
    explicit Udp(uint16_t port = 0) : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        const int on = 1;
        const sockaddr_in local = To("0.0.0.0", port);
        if (fd_ < 0 || setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
            setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
            ADD_FAILURE() << "socket: " << std::strerror(errno);
    }
    // Copying is deleted so that only one object owns fd_ and closes it.
    ~Udp() { close(fd_); }
    Udp(const Udp&) = delete;
    Udp& operator=(const Udp&) = delete;

    // A failed or partial send is reported through ADD_FAILURE, and the test goes on.
    void Send(const char* dotted, uint16_t port, const Bytes& bytes) const {
        const sockaddr_in to = To(dotted, port);
        if (sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to) != ssize_t(bytes.size()))
            ADD_FAILURE() << "send to " << dotted << ": " << std::strerror(errno);
    }

    // Waits at most waitMs for one datagram. A timeout or a read error gives std::nullopt, which
    // callers take as no answer. A datagram longer than 1501 bytes is cut to the buffer.
    std::optional<Received> Receive(int waitMs = kGuardMs) const {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, waitMs) <= 0)
            return std::nullopt;
        uint8_t buffer[1501];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n =
            recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            return std::nullopt;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        return Received{text, ntohs(from.sin_port), Bytes(buffer, buffer + n)};
    }

private:
    int fd_;
};

// One line to the agent's control socket; its answer line.
std::string Control(const std::string& line) {
    const char* path = std::getenv("NELUMO_AGENT_CONTROL");
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path ? path : "");
    const std::string request = line + "\n";
    std::string answer;
    // MSG_NOSIGNAL turns a closed peer into a send error instead of a SIGPIPE that would end the
    // test process. If connect or send fails, the answer stays empty.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[4096];
        pollfd ready{fd, POLLIN, 0};
        // Reads until a newline arrives, the peer closes or kGuardMs pass without data. The result
        // keeps only the text before the first newline, or all of it if no newline came.
        while (answer.find('\n') == std::string::npos && poll(&ready, 1, kGuardMs) > 0) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return answer.substr(0, answer.find('\n'));
}

// Polls a condition until it holds or the guard runs out.
template <typename Condition> bool WaitUntil(Condition condition) {
    // Checks every 20 ms, and tests the deadline only after a failed check. A condition that holds
    // at once returns true without sleeping, and one that never holds gives up after about
    // kGuardMs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Compares every IPv4 address of the workstation's interfaces as dotted text. It also returns
// false when getifaddrs fails.
bool HasAddress(const char* dotted) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text,
                      sizeof text);
            found = found || std::strcmp(text, dotted) == 0;
        }
    }
    freeifaddrs(list);
    return found;
}

// Lowercase hex with no separators, the form in which the control channel answers. For example,
// {0x12, 0x00, 0x99} becomes "120099".
std::string HexText(const Bytes& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

// A request as the program builds it: version 2.0.0, the target's MAC, the command and the
// sequence, then the items.
Bytes Request(const char* command, const char* mac, const char* sequence,
              const std::string& items) {
    // The header is 40 bytes: four of version, six of MAC, three zeros, the command at offset 13,
    // two zeros, the four tag bytes, six zeros, the sequence at offsets 26 and 27, then twelve
    // zeros. Items start at offset 40, which the tests' reads of bytes 13, 15, 27 and 40 rely on.
    return Hex(std::string("00 02 00 00 ") + mac + " 00 00 00 " + command +
               " 00 00 4e 4c 4d 4f " Z6 + sequence + " " Z12 + items);
}

constexpr const char* kFirstMac = "02 4e 4c 00 01 21";

// The same request goes out by broadcast and to the group. Both copies must be answered from the
// switch's own address and the agent port, with identical bytes and the same sequence 00 42.
TEST(LabSetRequests, ByMacThroughBroadcastAndGroupTwoAnswersWithOneSequence) {
    Udp workstation;
    const Bytes rename =
        Request("03", kFirstMac, "00 42", "00 09 00 06 'pw' 00 02 00 0b 'renamed'");
    workstation.Send("255.255.255.255", kAgentPort, rename);
    workstation.Send(kGroup, kAgentPort, rename);
    // The full answer: command 4 at offset 13, sequence 00 42, and the switch's items, including
    // the new name 'renamed'.
    const Bytes expected = Hex("00 02 00 01 02 4e 4c 00 01 21 00 03 00 04 00 00 4e 4c 4d 4f " Z6
                               "00 42 " Z12 "00 01 00 0a 'NL-508' "
                               "00 02 00 0b 'renamed' "
                               "00 03 00 0b 'Rack A1' "
                               "00 04 00 08 c6 33 64 15 "
                               "00 05 00 08 ff ff ff 00 "
                               "00 06 00 08 c6 33 64 01 "
                               "00 07 00 08 c6 33 64 01 "
                               "00 0a 00 06 00 00 "
                               "00 16 00 08 00 00 00 78 "
                               "00 81 00 14 00 20 03 ff " Z12);
    // Each copy of the request gets its own answer, so two datagrams are read and compared.
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        const std::optional<Received> reply = workstation.Receive();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->sender, "198.51.100.21");
        EXPECT_EQ(reply->port, kAgentPort);
        EXPECT_EQ(reply->bytes, expected);
    }
    // The agent's record of the last request from this switch is the rename exactly as sent, in
    // HexText form.
    EXPECT_EQ(Control("last-request 198.51.100.21 3"), "ok " + HexText(rename));

    // A wrong password changes nothing; both copies hear so.
    const Bytes wrong = Request("03", kFirstMac, "00 43", "00 09 00 06 'PW' 00 02 00 05 'x'");
    workstation.Send("255.255.255.255", kAgentPort, wrong);
    workstation.Send(kGroup, kAgentPort, wrong);
    for (int copy = 0; copy < 2; ++copy) {
        const std::optional<Received> reply = workstation.Receive();
        ASSERT_TRUE(reply.has_value());
        // Bytes 15 and 27 are the status and the low byte of the sequence. At least 40 bytes are
        // needed before they and the items are read.
        ASSERT_GE(reply->bytes.size(), 40u);
        EXPECT_EQ(reply->bytes[15], 2); // "Password error."
        EXPECT_EQ(reply->bytes[27], 0x43);
        // The items from offset 40 match the first answer, so the name is still 'renamed' and the
        // request with the wrong password changed nothing.
        EXPECT_EQ(Bytes(reply->bytes.begin() + 40, reply->bytes.end()),
                  Bytes(expected.begin() + 40, expected.end()));
    }
    // Two requests, each sent both by broadcast and to the group, count as four broadcast sets.
    EXPECT_EQ(Control("stats"), "ok discover=0 set-broadcast=4 poll=0 set-unicast=0 "
                                "upgrade-trigger=0 traps=0");
}

TEST(LabSetRequests, AnAddressChangeIsReachableAtTheNewAddress) {
    Udp workstation;
    const char* kMac = "02 4e 4c 00 01 22";
    // Outside the lab's ranges: refused, the switch stays.
    workstation.Send("198.51.100.22", kAgentPort,
                     Request("07", kMac, "00 07", "00 09 00 06 'pw' 00 04 00 08 0a 00 00 05"));
    std::optional<Received> reply = workstation.Receive();
    ASSERT_TRUE(reply.has_value());
    // Offset 15 is the status. The refused change gets 4 and leaves the switch at its old address.
    EXPECT_EQ(reply->bytes.at(15), 4); // "Parameters error"

    workstation.Send("198.51.100.22", kAgentPort,
                     Request("07", kMac, "00 08", "00 09 00 06 'pw' 00 04 00 08 cb 00 71 63"));
    reply = workstation.Receive();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->sender, "198.51.100.22"); // the answer leaves from where the request went
    // Offsets 12 to 15 hold command 8, the answer to request command 7, with status 0, meaning the
    // change was taken.
    EXPECT_EQ(Bytes(reply->bytes.begin() + 12, reply->bytes.begin() + 16), Hex("00 08 00 00"));
    // The answer's items already carry the new address item as requested.
    EXPECT_NE(HexText(reply->bytes).find("00040008cb007163"), std::string::npos);

    // The switch answers a poll at its new address, and the old one leaves the bridge.
    workstation.Send(
        "203.0.113.99", kAgentPort,
        Hex("00 02 00 00 00 00 00 00 00 00 00 00 00 05 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12));
    // The poll is command 5 with an all-zero MAC, sent straight to the new address. Its answer
    // carries command 6 at offset 13.
    reply = workstation.Receive();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->sender, "203.0.113.99");
    EXPECT_EQ(reply->bytes.at(13), 6);
    EXPECT_TRUE(HasAddress("203.0.113.99"));
    // The old address is awaited with WaitUntil rather than checked once, because the answer alone
    // does not show that it is gone.
    EXPECT_TRUE(WaitUntil([] { return !HasAddress("198.51.100.22"); }));
    // The agent's last request at the new address is the poll just sent, in HexText form.
    EXPECT_EQ(Control("last-request 203.0.113.99"), "ok 00020000000000000000000000050000"
                                                    "4e4c4d4f"
                                                    "000000000000"
                                                    "0000"
                                                    "000000000000000000000000");
}

// The test images: byte i is i × 7 + i / 512, so that every block differs.
Bytes Image(size_t size) {
    // For example, i = 513 gives 3591 + 1 = 3592, which is stored as 3592 mod 256 = 8.
    Bytes image(size);
    for (size_t i = 0; i < size; ++i)
        image[i] = static_cast<uint8_t>(i * 7 + i / 512);
    return image;
}

// The outcome of Put. complete is set once the last block is acknowledged, resends counts sends
// beyond the first of each packet, and failure holds the reason when the upload stopped early.
struct Upload {
    bool complete = false;
    int resends = 0;
    std::string failure;
};

// A TFTP write in lock-step, as RFC 1350 has it, but with every packet to port 69 as the
// program sends them; a block is resent when its acknowledgement has not come after resendMs.
Upload Put(const char* server, uint16_t localPort, const std::string& name, const Bytes& image,
           int resendMs) {
    // Binds localPort, or a port the kernel picks for 0. The first packet is the write request:
    // opcode 2, the name, a zero byte, "octet" and a zero byte.
    Udp client(localPort);
    Upload upload;
    Bytes packet = Hex("00 02");
    packet.insert(packet.end(), name.begin(), name.end());
    const Bytes mode = Hex("00 'octet' 00");
    packet.insert(packet.end(), mode.begin(), mode.end());
    bool finalSent = false;
    // Block 0 stands for the write request, whose acknowledgement carries 0. Each later block n is
    // acknowledged with n mod 65536.
    for (uint32_t block = 0;; ++block) {
        bool acknowledged = false;
        // Twenty sends without a matching acknowledgement end the upload with a failure.
        for (int attempt = 0; !acknowledged; ++attempt) {
            if (attempt == 20) {
                upload.failure = "no acknowledgement of block " + std::to_string(block);
                return upload;
            }
            upload.resends += attempt > 0;
            client.Send(server, kTftpPort, packet);
            // Acknowledgements of earlier blocks, late or repeated, are passed over.
            while (std::optional<Received> answer = client.Receive(resendMs)) {
                const Bytes& b = answer->bytes;
                // Datagrams shorter than 4 bytes, or not from the server's port 69, are skipped.
                if (answer->sender != server || answer->port != kTftpPort || b.size() < 4)
                    continue;
                // Opcode 5 is a TFTP error. The low byte of its code and its message without the
                // final zero byte end the upload.
                if (b[1] == 5) {
                    upload.failure = "ERROR " + std::to_string(b[3]) + ": " +
                                     std::string(b.begin() + 4, b.end() - 1);
                    return upload;
                }
                // Opcode 4 with this block's number acknowledges the block. Acknowledgements of
                // earlier blocks keep the loop waiting.
                if (b[1] == 4 && (b[2] << 8 | b[3]) == static_cast<int>(block & 0xFFFF)) {
                    acknowledged = true;
                    break;
                }
            }
        }
        // The final block has just been acknowledged, so the upload is complete.
        if (finalSent) {
            upload.complete = true;
            return upload;
        }
        // Block n holds bytes (n - 1) × 512 on; the first one shorter than 512 is the last.
        const size_t start = std::min<size_t>(block * 512u, image.size());
        const size_t end = std::min(start + 512, image.size());
        const uint32_t next = block + 1;
        // A data packet is opcode 3 followed by the block number. The casts keep only its low 16
        // bits, in step with the acknowledgement check.
        packet = {0x00, 0x03, static_cast<uint8_t>(next >> 8), static_cast<uint8_t>(next)};
        packet.insert(packet.end(), image.begin() + static_cast<long>(start),
                      image.begin() + static_cast<long>(end));
        finalSent = end - start < 512;
    }
}

// Sends command 1 with a zero MAC to one switch's address and waits only 200 ms, so that WaitUntil
// can repeat it while the switch restarts.
std::optional<Received> Discover(const Udp& workstation, const char* switchAddress) {
    workstation.Send(
        switchAddress, kAgentPort,
        Hex("00 02 00 00 00 00 00 00 00 00 00 00 00 01 00 00 4e 4c 4d 4f " Z6 "00 00 " Z12));
    return workstation.Receive(200);
}

TEST(LabTftp, AMebibyteArrivesWholeAndTheSwitchComesBackConfigurable) {
    Udp workstation(0);
    // It cannot be configured until it has new firmware.
    std::optional<Received> reply = Discover(workstation, "203.0.113.23");
    ASSERT_TRUE(reply.has_value());
    // Byte 13 of the discover answer is 12 while the switch awaits firmware, and the test expects
    // 2 once it can be configured again.
    EXPECT_EQ(reply->bytes.at(13), 12);

    // The trigger, as the program sends it, with the switch's password.
    workstation.Send("203.0.113.23", kAgentPort,
                     Request("0a", "02 4e 4c 00 01 23", "01 00", "00 09 00 09 'admin'"));
    reply = workstation.Receive();
    ASSERT_TRUE(reply.has_value());
    // The trigger, command 0a, is answered with command 0b, sequence 01 00 and no items.
    EXPECT_EQ(reply->bytes,
              Hex("00 02 00 01 02 4e 4c 00 01 23 00 03 00 0b 00 00 4e 4c 4d 4f " Z6 "01 00 " Z12));

    // One mebibyte from a fixed local port, with a one-second resend timer. The name, with its
    // path and blank, is expected back unchanged in the image line.
    const Upload upload =
        Put("203.0.113.23", 64517, "/home/op/firmware 2.06.hex", Image(1 << 20), 1000);
    EXPECT_TRUE(upload.complete) << upload.failure;
    EXPECT_EQ(Control("image 203.0.113.23"),
              "ok 1048576 bf979a334773f9bcf67c0c20d80836a29adb1572533e93ac4d5d54b9198fdfb5 "
              "/home/op/firmware 2.06.hex");
    // 2049 blocks are the 2048 full ones plus the empty final block that a size divisible by 512
    // needs.
    const std::string stats = Control("tftp-stats 203.0.113.23");
    EXPECT_NE(stats.find(" blocks=2049 "), std::string::npos) << stats;
    EXPECT_NE(stats.find(" acks-dropped=0 errors=0 images=1"), std::string::npos) << stats;

    // After its restart it answers again, and can be configured.
    std::optional<Received> back;
    EXPECT_TRUE(
        WaitUntil([&] { return (back = Discover(workstation, "203.0.113.23")).has_value(); }));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->bytes.at(13), 2);
}

TEST(LabTftp, LostAcknowledgementsMakeTheClientResend) {
    // 20 full blocks and an empty one; every third acknowledgement is lost.
    const Upload upload = Put("198.51.100.24", 0, "fw.hex", Image(10240), 300);
    EXPECT_TRUE(upload.complete) << upload.failure;
    EXPECT_GE(upload.resends, 1);
    EXPECT_EQ(Control("image 198.51.100.24"),
              "ok 10240 51c1accf158152e5ac34fd99e366e0f3b86432da0aae9a732e1259702592c8b7 fw.hex");
    const std::string stats = Control("tftp-stats 198.51.100.24");
    // The agent's statistics must show dropped acknowledgements and duplicate blocks, so neither
    // counter may read 0.
    EXPECT_EQ(stats.find("acks-dropped=0"), std::string::npos) << stats;
    EXPECT_EQ(stats.find("duplicates=0"), std::string::npos) << stats;
}

// The tftp command-line client uploads 70000 bytes: 136 full blocks and one of 368. Only its exit
// status and the agent's record of the image are checked.
TEST(LabTftp, DebiansClientPutsAnImage) {
    const std::string file = std::string(std::getenv("NELUMO_LAB_DIR")) + "/image.bin";
    const Bytes image = Image(70000);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
    // The child replaces itself with tftp. If exec fails, it reports the error and exits with 127,
    // which fails the exit-status check.
    const pid_t child = fork();
    if (child == 0) {
        execlp("tftp", "tftp", "-m", "octet", "198.51.100.25", "-c", "put", file.c_str(),
               "upgrade.hex", static_cast<char*>(nullptr));
        std::perror("tftp (Debian package tftp-hpa)");
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Control("image 198.51.100.25"),
              "ok 70000 5d45755fc3982d3955052b0dee988a8496f56ded175b1bec0998b2802adfe901 "
              "upgrade.hex");
}

// The IGMP version 1 report of the membership keeper, checksum included.
const Bytes kReport = Hex("12 00 99 37 ef ff 64 c8");

// Starts the agent's capture and sends the report through a raw IGMP socket, so the kernel adds
// the IP header. The test then waits until the agent lists a report and stops the capture.
TEST(LabIgmp, TheCaptureSeesAReportSentToTheGroup) {
    ASSERT_EQ(Control("igmp-capture start"), "ok");
    const int raw = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_IGMP);
    ASSERT_GE(raw, 0) << std::strerror(errno);
    const sockaddr_in group = To(kGroup, 0);
    ASSERT_EQ(sendto(raw, kReport.data(), kReport.size(), 0,
                     reinterpret_cast<const sockaddr*>(&group), sizeof group),
              ssize_t(kReport.size()));
    close(raw);
    std::string reports;
    // The report may be listed only after a delay, so the list is polled until it is no longer "ok
    // 0".
    EXPECT_TRUE(WaitUntil([&] { return (reports = Control("igmp-reports")) != "ok 0"; }));
    // "ok 1 MS 198.51.100.1 12009937efff64c8"
    char source[32] = {};
    char bytes[64] = {};
    unsigned long long count = 0;
    unsigned long long atMs = 0;
    // All four fields must parse. The time is read but not compared, since nothing is asserted
    // about time.
    ASSERT_EQ(std::sscanf(reports.c_str(), "ok %llu %llu %31s %63s", &count, &atMs, source, bytes),
              4)
        << reports;
    EXPECT_EQ(count, 1u);
    EXPECT_STREQ(source, "198.51.100.1");
    EXPECT_EQ(std::string(bytes), HexText(kReport));
    EXPECT_EQ(Control("igmp-capture stop"), "ok");
}

} // namespace
} // namespace nelumo::agent
