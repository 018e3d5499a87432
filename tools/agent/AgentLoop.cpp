/*
 * Simulates a set of lab switches behind one UDP socket on the agent port and one on the TFTP
 * port, picking the addressed switches by each datagram's destination address. Serve runs one
 * ppoll loop that reads requests, TFTP, IGMP and control lines, then sends due storm traps and a
 * burst of queued replies. Replies wait in queue_ and go out from the address the request reached.
 * When Respond moves a switch, Claim puts the new address on the bridge through AddressMover, and
 * the old one stays in releasing_ until its last reply has been sent. The free functions below
 * list interfaces, check that broadcast and group datagrams loop back, start the agent and send
 * one control line.
 */
#include "AgentLoop.h"

#include "AddressMover.h"
#include "AgentSockets.h"
#include "Control.h"
#include "ControlChannel.h"
#include "IgmpListener.h"
#include "Responder.h"
#include "TftpServer.h"
#include "protocol/ByteOrder.h"
#include "protocol/PacketHeader.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <ifaddrs.h>
#include <map>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace nelumo::agent {

namespace {

// Set only by OnStopSignal and tested at the top of each pass of Serve's loop.
volatile sig_atomic_t gStopRequested = 0;

// Only raises the flag; ppoll then returns EINTR and the loop tests the flag again.
void OnStopSignal(int) {
    gStopRequested = 1;
}

// A reply waiting to be sent from one switch's address.
struct Outgoing {
    // Index into switches_, the switch that answers.
    size_t switchIndex;
    uint32_t source; // the switch's address when the request reached it
    sockaddr_in to;
    Datagram bytes;
    uint16_t requestCommand;
    // A string literal naming how the request arrived, used only in the verbose log.
    const char* via;
    uint32_t release; // an address the switch has left, taken off the bridge after this reply
};

// A broadcast to 300 switches yields 300 replies to one socket at once, more than its receive
// buffer holds; they go out in bursts with a short pause between.
constexpr size_t kBurst = 16;
// 1 ms: the ppoll timeout while replies wait, so a held-back burst is tried again soon.
constexpr timespec kBurstPause = {0, 1000 * 1000};
// Route drops any reply that would make the queue longer than this.
constexpr size_t kQueueLimit = 8192;
// Datagrams read per wake-up, so that sending keeps its turn under a flood of requests.
constexpr int kReadsPerWake = 64;
// While a storm runs the loop wakes this often and sends the traps that have fallen due.
constexpr timespec kStormTick = {0, 2 * 1000 * 1000};

// A storm under way: rate × seconds traps from the senders in turn, paced by StormTrapsDue.
struct Storm {
    // Traps per second and duration; rate is never zero here, because OnControl starts a storm
    // only for a nonzero rate.
    uint32_t rate = 0;
    uint32_t seconds = 0;
    std::vector<size_t> senders;
    // Monotonic milliseconds; StormTrapsDue is given the time elapsed since this.
    uint64_t startMs = 0;
    uint64_t issued = 0; // traps tried
    uint64_t sent = 0;   // traps the socket took
    // The control connection that gets "ok <sent>" once the storm ends.
    uint64_t connection = 0;
};

// Positions of the agent's own descriptors in the poll list; the control channel's follow.
enum PollSlot : size_t { kManagementSlot, kTftpSlot, kIgmpSlot };

// Owns the sockets, the switch table, the reply queue and the running storm; every handler runs on
// the single thread of Serve.
class Agent {
public:
    // The control callback captures this and hands each line to OnControl; the IGMP listener
    // watches the lab's group address.
    Agent(std::vector<SwitchConfig> switches, const AgentNetwork& network, bool verbose)
        : switches_(std::move(switches)), network_(network), verbose_(verbose),
          control_([this](uint64_t id, std::string_view line) { return OnControl(id, line); }),
          mover_(verbose), igmp_(network.groupAddress) {}

    // One socket on agentPort hears unicast, broadcast and group requests, and one on the TFTP
    // port every switch's transfers; IP_PKTINFO tells them apart by their destination address.
    bool Open() {
        // A negative descriptor means the port could not be opened.
        socket_.reset(OpenUdpPort(network_.agentPort));
        if (socket_.get() < 0)
            return false;
        // Without the group membership, requests to the group address would never reach this
        // socket.
        if (!JoinGroupOnBridges(socket_.get(), network_.groupAddress)) {
            Complain("join group " + Dotted(network_.groupAddress));
            return false;
        }
        tftp_.reset(OpenUdpPort(kTftpPort));
        return tftp_.get() >= 0;
    }

    // On failure the server's error text is printed and the agent does not start.
    bool OpenControl(const std::string& path) {
        std::string error;
        if (control_.Listen(path, error))
            return true;
        std::fprintf(stderr, "nelumo-agent: %s\n", error.c_str());
        return false;
    }

    // Returns 0 after a stop signal and 1 on a poll or ready-file failure.
    int Serve(const std::string& readyFile) {
        sigset_t stopSignals;
        sigset_t unblocked;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        // The signals stay blocked except inside ppoll, so none slips in between the test of
        // the flag and the wait.
        sigprocmask(SIG_BLOCK, &stopSignals, &unblocked);
        // unblocked is the previous mask with SIGINT and SIGTERM removed; ppoll installs it only
        // for the length of its wait.
        sigdelset(&unblocked, SIGINT);
        sigdelset(&unblocked, SIGTERM);
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);

        // The ready file is written only after the signals are handled, so a stop sent once it
        // exists is not lost.
        if (!readyFile.empty() && !WriteReadyFile(readyFile))
            return 1;
        if (verbose_)
            std::fprintf(stderr,
                         "nelumo-agent: %zu switches on port %u and TFTP port %u, group %s\n",
                         switches_.size(), network_.agentPort, kTftpPort,
                         Dotted(network_.groupAddress).c_str());

        int status = 0;
        // Rebuilt each pass because the control channel's descriptors can change between passes.
        std::vector<pollfd> fds;
        while (!gStopRequested) {
            // A negative descriptor (no capture running) is skipped by ppoll.
            fds.assign(
                {{socket_.get(), POLLIN, 0}, {tftp_.get(), POLLIN, 0}, {igmp_.fd(), POLLIN, 0}});
            control_.AddPollFds(fds);
            // Waiting replies poll every 1 ms, a storm every 2 ms; with neither, ppoll waits until
            // a descriptor is ready or a signal arrives.
            const timespec* timeout = !queue_.empty() ? &kBurstPause
                                      : storm_        ? &kStormTick
                                                      : nullptr;
            const int ready = ::ppoll(fds.data(), fds.size(), timeout, &unblocked);
            if (ready < 0) {
                // An interrupted wait goes back to the flag test, which ends the loop after SIGINT
                // or SIGTERM.
                if (errno == EINTR)
                    continue;
                Complain("poll");
                status = 1;
                break;
            }
            // Replies queued by these reads go out in the same pass through SendBurst at the end.
            if (fds[kManagementSlot].revents & POLLIN)
                ReceiveAvailable();
            if (fds[kTftpSlot].revents & POLLIN)
                ReceiveTftp();
            if (fds[kIgmpSlot].revents & POLLIN)
                igmp_.Receive();
            control_.Service(fds);
            SendStormTraps();
            SendBurst();
        }
        // Replies still waiting are dropped; the addresses their switches left go now.
        for (const Outgoing& out : queue_)
            if (out.release != 0)
                Release(out.release);
        if (!readyFile.empty())
            ::unlink(readyFile.c_str());
        if (verbose_ && status == 0)
            std::fprintf(stderr, "nelumo-agent: stopped\n");
        return status;
    }

private:
    // Truncates any old file and writes the process id followed by a newline; a short write counts
    // as failure.
    bool WriteReadyFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            Complain("create " + path);
            return false;
        }
        const std::string pid = std::to_string(::getpid()) + "\n";
        const bool written = ::write(fd, pid.data(), pid.size()) == ssize_t(pid.size());
        ::close(fd);
        return written;
    }

    void ReceiveAvailable() {
        // At most 64 datagrams per wake, so a flood of requests cannot hold off SendBurst forever.
        for (int reads = 0; reads < kReadsPerWake; ++reads) {
            // One byte beyond the largest datagram shows a longer one, which is dropped.
            uint8_t buffer[kMaxDatagramSize + 1];
            sockaddr_in from{};
            uint32_t destination = 0;
            // Interface index the datagram came in on; 0 leaves broadcast and group requests
            // unfiltered by segment.
            int arrivedOn = 0;
            const ssize_t n = ReceiveWithDestination(socket_.get(), buffer, sizeof buffer, from,
                                                     destination, &arrivedOn);
            // Stops at the first negative return; an empty datagram is skipped.
            if (n < 0)
                return;
            if (n > 0)
                Route(buffer, static_cast<size_t>(n), from, destination, arrivedOn);
        }
    }

    // A request to the limited broadcast or the group is for every switch of the segment it
    // came in on (the bridge that carries the switch's address), as on separate wires; one to
    // a switch's address or to its subnet's broadcast address is for that switch.
    void Route(const uint8_t* data, size_t length, const sockaddr_in& from, uint32_t destination,
               int arrivedOn) {
        const bool everyone =
            destination == INADDR_BROADCAST || destination == network_.groupAddress;
        const uint64_t now = MonotonicMs();
        // Maps each address on the host to its interface index; filled only for requests to
        // everyone with a known arrival interface.
        std::unordered_map<uint32_t, int> segments;
        if (everyone && arrivedOn != 0)
            segments = AddressInterfaces();
        for (size_t i = 0; i < switches_.size(); ++i) {
            SwitchConfig& sw = switches_[i];
            const bool directed =
                sw.subnetMask != 0xFFFFFFFF && destination == (sw.ip | ~sw.subnetMask);
            if (!everyone && !directed && destination != sw.ip)
                continue;
            // A switch whose address is on no interface is still answered; only one on a different
            // interface is skipped.
            if (!segments.empty()) {
                const auto segment = segments.find(sw.ip);
                if (segment != segments.end() && segment->second != arrivedOn)
                    continue;
            }
            // Respond may change sw.ip through claimAddress, so the address the request reached is
            // kept here.
            const uint32_t before = sw.ip;
            RequestContext context;
            context.headerTag = network_.headerTag;
            context.nowMs = now;
            context.shared = everyone || directed;
            // Respond calls this when the switch asks to move; the index ties the claim to this
            // switch.
            context.claimAddress = [this, i](uint32_t address) { return Claim(i, address); };
            Datagram reply = Respond(sw, data, length, context);
            // A switch that moved answers from the address the request reached, which leaves
            // the bridge once that answer is out.
            const uint32_t left = sw.ip != before ? before : 0;
            // Keeping the old address in releasing_ stops another switch from claiming it before
            // the reply from it goes out.
            if (left != 0) {
                releasing_.insert(left);
                if (verbose_)
                    std::fprintf(stderr, "nelumo-agent: %s moved to %s\n", Dotted(left).c_str(),
                                 Dotted(sw.ip).c_str());
            }
            // With no reply to wait for, a left address is released at once.
            if (reply.empty() || queue_.size() >= kQueueLimit) {
                if (!reply.empty() && verbose_)
                    std::fprintf(stderr, "nelumo-agent: too many replies waiting, one dropped\n");
                if (left != 0)
                    Release(left);
                continue;
            }
            // Kept so SendBurst can count answers per request command and name it in the log.
            const uint16_t command = LoadBe16(data + 12);
            const char* via = destination == INADDR_BROADCAST        ? "broadcast"
                              : destination == network_.groupAddress ? "group"
                              : directed                             ? "subnet broadcast"
                                                                     : "unicast";
            // Queued with the old address as source, so the reply leaves from the address the
            // request reached.
            queue_.push_back({i, before, from, std::move(reply), command, via, left});
        }
    }

    // Whether switch `index` may move to address: no other switch holds it or is just leaving
    // it, and it is now on the bridge.
    bool Claim(size_t index, uint32_t address) {
        // Claim fails if any other switch holds the address, if it is still waiting to leave the
        // bridge, or if `ip` could not add it; the address is added only after both checks pass.
        for (size_t i = 0; i < switches_.size(); ++i)
            if (i != index && switches_[i].ip == address)
                return false;
        return !releasing_.contains(address) && mover_.Add(address);
    }

    // The address leaves releasing_ whether or not `ip` managed to remove it.
    void Release(uint32_t address) {
        mover_.Remove(address);
        releasing_.erase(address);
    }

    void SendBurst() {
        // At most kBurst replies per pass; the 1 ms ppoll timeout spaces the bursts.
        for (size_t sent = 0; sent < kBurst && !queue_.empty(); ++sent) {
            const Outgoing& out = queue_.front();
            if (!SendFrom(socket_.get(), out.source, out.to, out.bytes)) {
                // The front reply stays queued and is tried again on the next pass.
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)
                    return; // tried again after the pause
                // Any other send error drops the reply, but its address is still released and it
                // is popped below.
                Complain(Dotted(out.source) + " cannot answer " +
                         Dotted(ntohl(out.to.sin_addr.s_addr)));
            } else {
                // Counted per request command, only for replies the socket took.
                ++stats_.answered[out.requestCommand];
                if (verbose_) {
                    PacketHeader reply;
                    ReadHeader(out.bytes.data(), out.bytes.size(), reply);
                    std::fprintf(stderr,
                                 "nelumo-agent: %s answered %s from %s:%u (%s) with command %u, "
                                 "status %u, %zu bytes\n",
                                 Dotted(out.source).c_str(), RequestName(out.requestCommand),
                                 Dotted(ntohl(out.to.sin_addr.s_addr)).c_str(),
                                 ntohs(out.to.sin_port), out.via, reply.command, reply.status,
                                 out.bytes.size());
                }
            }
            if (out.release != 0)
                Release(out.release);
            // Popped last because out refers to the front element.
            queue_.pop_front();
        }
    }

    // TFTP goes straight back from port 69 of the switch the datagram was sent to; a client
    // resends what is lost.
    void ReceiveTftp() {
        // Same 64-datagram cap as ReceiveAvailable.
        for (int reads = 0; reads < kReadsPerWake; ++reads) {
            uint8_t buffer[kMaxDatagramSize + 1];
            sockaddr_in from{};
            uint32_t destination = 0;
            const ssize_t n =
                ReceiveWithDestination(tftp_.get(), buffer, sizeof buffer, from, destination);
            if (n < 0)
                return;
            const auto sw =
                std::find_if(switches_.begin(), switches_.end(),
                             [&](const SwitchConfig& s) { return s.ip == destination; });
            // Datagrams to an address no switch holds, and empty ones, get no answer.
            if (n == 0 || sw == switches_.end())
                continue;
            const uint32_t client = ntohl(from.sin_addr.s_addr);
            const uint16_t port = ntohs(from.sin_port);
            const size_t length = static_cast<size_t>(n);
            const TftpOutcome outcome =
                HandleTftp(*sw, client, port, buffer, length, MonotonicMs());
            // An empty reply counts as sent, since there was nothing to send.
            const bool sent =
                outcome.reply.empty() || SendFrom(tftp_.get(), sw->ip, from, outcome.reply);
            if (!sent)
                Complain("TFTP answer of " + Dotted(sw->ip) + " to " + Dotted(client));
            if (verbose_)
                LogTftp(*sw, client, port, buffer, length, outcome);
        }
    }

    // One line per write request, ERROR packet and image; the blocks between go unlogged.
    void LogTftp(const SwitchConfig& sw, uint32_t client, uint16_t port, const uint8_t* request,
                 size_t length, const TftpOutcome& outcome) {
        // Opcode 0 stands for a request too short to hold one.
        const uint16_t opcode = length >= 2 ? LoadBe16(request) : 0;
        const bool error =
            outcome.reply.size() >= 2 && LoadBe16(outcome.reply.data()) == kTftpError;
        const std::string who =
            Dotted(sw.ip) + " TFTP from " + Dotted(client) + ":" + std::to_string(port);
        // A client's ERROR carries its code in bytes 2 and 3.
        if (opcode == kTftpError && length >= 4)
            std::fprintf(stderr, "nelumo-agent: %s: ERROR %u from the client\n", who.c_str(),
                         LoadBe16(request + 2));
        if (opcode == kTftpWriteRequest && !error)
            std::fprintf(stderr, "nelumo-agent: %s: write request, %s\n", who.c_str(),
                         outcome.reply.empty() ? "not answered" : "acknowledged");
        // The reply's error code is at byte 2 and its message starts at byte 4.
        if (error)
            std::fprintf(stderr, "nelumo-agent: %s: answered with ERROR %u %s\n", who.c_str(),
                         LoadBe16(outcome.reply.data() + 2),
                         reinterpret_cast<const char*>(outcome.reply.data() + 4));
        if (outcome.imageComplete)
            std::fprintf(stderr, "nelumo-agent: %s: image of %llu bytes complete, restarting\n",
                         who.c_str(), static_cast<unsigned long long>(sw.tftp.image.size));
    }

    // One control line: silent and answer act at once, a trap is sent before the answer, a
    // storm is answered when it ends.
    std::optional<std::string> OnControl(uint64_t connection, std::string_view line) {
        // ApplyControl is told whether a storm is already running.
        ControlAction action =
            ApplyControl(line, switches_, network_.headerTag, stats_, storm_.has_value());
        if (action.trap) {
            const SwitchConfig& sw = switches_[action.trap->switchIndex];
            // A failed send turns the answer into an error with the errno text that SendFrom left.
            if (!SendTrap(*action.trap)) {
                const std::string reason = std::strerror(errno);
                action.reply = "error: " + Dotted(sw.ip) + " cannot send its trap to " +
                               Dotted(action.trap->receiver) + ": " + reason;
            } else if (verbose_) {
                std::fprintf(stderr, "nelumo-agent: %s sent a trap to %s:%u, %zu bytes\n",
                             Dotted(sw.ip).c_str(), Dotted(action.trap->receiver).c_str(),
                             network_.trapPort, action.trap->bytes.size());
            }
        }
        if (action.igmp)
            action.reply = OnIgmpControl(*action.igmp);
        if (verbose_) {
            constexpr size_t kShown = 120;
            // A storm's answer comes only when it ends, so the log shows a placeholder.
            const std::string_view answer =
                action.stormRate ? "(storm started)" : std::string_view(action.reply);
            // Line and answer are each cut to 120 characters with "..." appended.
            std::fprintf(stderr, "nelumo-agent: control: %.*s%s -> %.*s%s\n",
                         static_cast<int>(std::min(line.size(), kShown)), line.data(),
                         line.size() > kShown ? "..." : "",
                         static_cast<int>(std::min(answer.size(), kShown)), answer.data(),
                         answer.size() > kShown ? "..." : "");
        }
        // No answer is returned for a storm; SendStormTraps answers its connection through
        // control_.Answer at the end.
        if (action.stormRate == 0)
            return action.reply;
        Storm storm;
        storm.rate = action.stormRate;
        storm.seconds = action.stormSeconds;
        storm.senders = StormSenders(switches_);
        storm.startMs = MonotonicMs();
        storm.connection = connection;
        storm_ = std::move(storm);
        return std::nullopt;
    }

    // Any verb other than start and stop returns the captured IGMP reports.
    std::string OnIgmpControl(ControlVerb verb) {
        std::string error;
        switch (verb) {
        case ControlVerb::IgmpStart:
            return igmp_.Start(error) ? "ok" : "error: " + error;
        case ControlVerb::IgmpStop:
            igmp_.Stop();
            return "ok";
        default:
            return FormatIgmpReports(igmp_.capture());
        }
    }

    // Sends the storm's traps that have fallen due; answers its line when the last has gone.
    void SendStormTraps() {
        if (!storm_)
            return;
        Storm& storm = *storm_;
        // Traps due so far from the elapsed time; the loop sends all of them, so a late wake
        // catches up at once.
        const uint64_t due =
            StormTrapsDue(storm.rate, storm.seconds, MonotonicMs() - storm.startMs);
        while (storm.issued < due) {
            ++storm.issued;
            // The count after the increment, from 1 upwards, is passed to StormTrap along with the
            // senders.
            if (SendTrap(StormTrap(switches_, storm.senders, storm.issued, network_.headerTag)))
                ++storm.sent;
        }
        // Multiplied in 64 bits: a rate of 100000 for 50000 seconds is 5,000,000,000, beyond 32
        // bits. With zero seconds the storm ends on its first call and answers "ok 0".
        if (storm.issued < uint64_t{storm.rate} * storm.seconds)
            return;
        // Copied out because storm refers into storm_, which is reset before the answer is sent.
        const uint64_t connection = storm.connection;
        const std::string answer = "ok " + std::to_string(storm.sent);
        if (verbose_)
            std::fprintf(stderr, "nelumo-agent: storm of %llu traps ended, %llu sent\n",
                         static_cast<unsigned long long>(storm.issued),
                         static_cast<unsigned long long>(storm.sent));
        storm_.reset();
        control_.Answer(connection, answer);
    }

    // Sent from the switch's address to the receiver's trap port; stats_.traps counts only traps
    // the socket took.
    bool SendTrap(const TrapToSend& trap) {
        const sockaddr_in to = Endpoint(trap.receiver, network_.trapPort);
        if (!SendFrom(socket_.get(), switches_[trap.switchIndex].ip, to, trap.bytes))
            return false;
        ++stats_.traps;
        return true;
    }

    // Mutable because Respond can change a switch's address.
    std::vector<SwitchConfig> switches_;
    AgentNetwork network_;
    bool verbose_;
    Descriptor socket_;
    Descriptor tftp_;
    // FIFO of replies; Route pushes at the back and SendBurst sends from the front.
    std::deque<Outgoing> queue_;
    AgentStats stats_;
    std::optional<Storm> storm_;
    ControlServer control_;
    AddressMover mover_;
    std::set<uint32_t> releasing_; // addresses waiting to leave the bridge
    IgmpListener igmp_;
};

} // namespace

// Merges if_nameindex, which also lists interfaces without IPv4, with getifaddrs' IPv4 addresses
// by name; the map leaves the result sorted by name, and interfaces without IPv4 get an empty
// list.
std::vector<InterfaceInfo> ListInterfaces() {
    std::map<std::string, InterfaceInfo> byName;
    if (struct if_nameindex* names = if_nameindex()) {
        for (struct if_nameindex* entry = names; entry->if_index != 0; ++entry)
            byName[entry->if_name].name = entry->if_name;
        if_freenameindex(names);
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
                continue;
            sockaddr_in address;
            // Copied instead of cast to read the address from the generic sockaddr.
            std::memcpy(&address, entry->ifa_addr, sizeof address);
            InterfaceInfo& info = byName[entry->ifa_name];
            info.name = entry->ifa_name;
            // Stored in host byte order.
            info.ipv4.push_back(ntohl(address.sin_addr.s_addr));
        }
        freeifaddrs(list);
    }
    std::vector<InterfaceInfo> interfaces;
    for (auto& [name, info] : byName)
        interfaces.push_back(std::move(info));
    return interfaces;
}

// Sends a broadcast and a group datagram to this socket's own port and returns 0 only if both come
// back within two seconds.
int CheckNetwork(const AgentNetwork& network) {
    Descriptor probe(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // Port 0 lets the kernel choose; getsockname then reads the chosen port.
    sockaddr_in local = Endpoint(INADDR_ANY, 0);
    socklen_t localLength = sizeof local;
    if (probe.get() < 0 ||
        ::bind(probe.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        !SetFlag(probe.get(), SOL_SOCKET, SO_BROADCAST) ||
        !JoinGroup(probe.get(), network.groupAddress)) {
        Complain("network check");
        return 1;
    }
    const uint16_t port = ntohs(local.sin_port);
    struct Probe {
        const char* name;
        uint32_t to;
        std::string text;
        bool arrived;
    } probes[] = {
        {"broadcast", INADDR_BROADCAST, "nelumo lab probe broadcast " + std::to_string(getpid()),
         false},
        {"group", network.groupAddress, "nelumo lab probe group " + std::to_string(getpid()),
         false},
    };
    for (Probe& p : probes) {
        const sockaddr_in to = Endpoint(p.to, port);
        // A failed send is reported but the wait goes on; that probe then counts as not arrived.
        if (::sendto(probe.get(), p.text.data(), p.text.size(), 0,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
            Complain(std::string("send ") + p.name + " probe to " + Dotted(p.to));
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    constexpr long kWaitMs = 2000;
    for (;;) {
        if (probes[0].arrived && probes[1].arrived)
            return 0;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Milliseconds since start, from seconds and nanoseconds on the monotonic clock.
        const long elapsed =
            (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= kWaitMs)
            break;
        pollfd fd{probe.get(), POLLIN, 0};
        // Waits only for the time left; a timeout or error goes back to the elapsed check.
        if (::poll(&fd, 1, static_cast<int>(kWaitMs - elapsed)) <= 0)
            continue;
        char buffer[128];
        const ssize_t n = ::recv(probe.get(), buffer, sizeof buffer, 0);
        // A datagram counts only if its length and bytes match a probe exactly; anything else is
        // ignored.
        for (Probe& p : probes)
            if (n == ssize_t(p.text.size()) && std::memcmp(buffer, p.text.data(), n) == 0)
                p.arrived = true;
    }
    for (const Probe& p : probes)
        if (!p.arrived)
            std::fprintf(stderr, "nelumo-agent: a datagram to %s (%s) did not come back\n",
                         Dotted(p.to).c_str(), p.name);
    return 1;
}

int RunAgent(std::vector<SwitchConfig> switches, const AgentNetwork& network,
             const AgentOptions& options) {
    Agent agent(std::move(switches), network, options.verbose);
    // The control socket is opened only when a path was given.
    if (!agent.Open() || (!options.controlPath.empty() && !agent.OpenControl(options.controlPath)))
        return 1;
    return agent.Serve(options.readyFile);
}

// Prints the answer and returns 0 for "ok" or "ok ..." (e.g. "ok 300" after a storm), 1 for any
// other answer, and 2 if the line could not be sent.
int SendControl(const std::string& path, const std::string& line) {
    std::string answer;
    std::string error;
    if (!SendControlLine(path, line, answer, error)) {
        std::fprintf(stderr, "nelumo-agent: %s\n", error.c_str());
        return 2;
    }
    std::printf("%s\n", answer.c_str());
    return answer == "ok" || answer.starts_with("ok ") ? 0 : 1;
}

} // namespace nelumo::agent
