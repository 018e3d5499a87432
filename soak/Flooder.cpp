/*
 * Sends a lab flood of generated datagrams from a background thread, each from a UDP socket bound
 * to the sender's own address. Start opens one socket per unknown sender and per noisy switch,
 * then starts Run. Run paces bursts by the plan's rate and calls SendOne, which picks a kind by
 * percentage, a matching sender, a destination and the program's current sequence counter.
 * Counters are atomics read by other threads; the processor time is written once when Run ends.
 */
#include "Flooder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <numeric>

namespace nelumo::soak {

namespace {

// Shares of the flood by kind, in percent.
struct Share {
    FloodKind kind;
    uint32_t percent;
};
// The percentages add up to 100, so any roll from 0 to 99 lands in exactly one share.
constexpr Share kShares[] = {
    {FloodKind::RandomBytes, 20},  {FloodKind::ShortHeader, 10}, {FloodKind::Oversized, 4},
    {FloodKind::WrongTag, 14},     {FloodKind::OtherMinor, 10},  {FloodKind::StaleSequence, 10},
    {FloodKind::ErrorStatus, 3},   {FloodKind::StrayTrap, 12},   {FloodKind::SpoofedReport, 12},
    {FloodKind::SpoofedStatus, 2}, {FloodKind::SpoofedBare, 3},
};

// Walks the shares, subtracting each one until the roll falls inside. For example, roll 35 gives
// 15, then 5, then 1, and 1 < 14 picks WrongTag. RandomBytes is returned only if the roll is past
// every share.
FloodKind PickKind(uint32_t roll) {
    for (const Share& share : kShares) {
        if (roll < share.percent)
            return share.kind;
        roll -= share.percent;
    }
    return FloodKind::RandomBytes;
}

// Reads the calling thread's processor clock, so it measures the flood only when called at the end
// of Run.
double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

Flooder::Flooder(FloodPlan plan, const ProtocolState& protocolState)
    : plan_(std::move(plan)), protocolState_(protocolState) {}

Flooder::~Flooder() {
    // The thread must be joined before the sockets it sends on are closed.
    Stop();
    for (const std::vector<Sender>* senders : {&unknown_, &noisy_})
        for (const Sender& sender : *senders)
            ::close(sender.fd);
}

int Flooder::OpenSender(uint32_t address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The port stays 0, so the kernel picks one; bind fails when the address is not one of this
    // host's.
    local.sin_addr.s_addr = htonl(address);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Flooder::Start(std::string& error) {
    // Sockets opened before a failure stay in their lists and are closed by the destructor.
    auto open = [&](uint32_t address, std::vector<Sender>& into) {
        const int fd = OpenSender(address);
        if (fd < 0) {
            error = "cannot send from " + std::to_string(address >> 24) + "." +
                    std::to_string((address >> 16) & 0xFF) + "." +
                    std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
            return false;
        }
        into.push_back(Sender{fd, address});
        return true;
    };
    for (const uint32_t address : plan_.unknownSenders)
        if (!open(address, unknown_))
            return false;
    // noisy_ is filled in plan_.noisy's order and any failure aborts, so the two line up by index,
    // which SendOne relies on.
    for (const NoisySwitch& noisy : plan_.noisy)
        if (!open(noisy.address, noisy_))
            return false;
    // SendOne indexes these lists and WorkstationFor calls front(), so none may be empty once the
    // thread runs.
    if (unknown_.empty() || noisy_.empty() || plan_.ports.empty() || plan_.workstation.empty()) {
        error = "the flood needs senders, ports and the workstation's addresses";
        return false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void Flooder::Stop() {
    stopping_.store(true);
    if (thread_.joinable())
        thread_.join();
}

// Each counter is loaded separately, so while the flood runs the sum is not one snapshot.
long Flooder::SentTotal() const {
    long total = 0;
    for (const std::atomic<long>& count : sent_)
        total += count.load();
    return total;
}

uint32_t Flooder::WorkstationFor(uint32_t sender) const {
    for (const uint32_t workstation : plan_.workstation)
        if ((workstation & 0xFFFFFF00u) == (sender & 0xFFFFFF00u))
            return workstation;
    return plan_.workstation.front();
}

void Flooder::SendOne(FloodDatagrams& builder, FloodDatagrams::Buffer& buffer) {
    std::mt19937_64& random = builder.Random();
    const FloodKind kind = PickKind(uint32_t(random() % 100));
    const bool noisy = FromNoisySwitch(kind);
    const size_t from = size_t(random() % (noisy ? noisy_.size() : unknown_.size()));
    const Sender& sender = noisy ? noisy_[from] : unknown_[from];
    // Spoofed kinds get the switch whose address the socket is bound to. Other kinds get the first
    // one, so the reference is always valid.
    const NoisySwitch& noisySwitch = noisy ? plan_.noisy[from] : plan_.noisy.front();
    const size_t length =
        builder.Build(kind, protocolState_.SequenceCounter(), noisySwitch, buffer);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    // One datagram in ten goes to broadcast and one in ten to the group; the other eight go to a
    // random local port.
    switch (random() % 10) {
    case 0:
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        to.sin_port = htons(plan_.broadcastPort);
        break;
    case 1:
        to.sin_addr.s_addr = htonl(plan_.groupAddress);
        to.sin_port = htons(plan_.groupPort);
        break;
    default:
        to.sin_addr.s_addr = htonl(WorkstationFor(sender.address));
        to.sin_port = htons(plan_.ports[size_t(random() % plan_.ports.size())]);
        break;
    }
    // With MSG_DONTWAIT a full send buffer fails at once. Only a datagram sent at full length
    // counts as sent.
    if (::sendto(sender.fd, buffer.data(), length, MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to) == ssize_t(length))
        sent_[static_cast<size_t>(kind)].fetch_add(1);
    else
        refused_.fetch_add(1);
}

void Flooder::Run() {
    using Clock = std::chrono::steady_clock;
    FloodDatagrams builder(plan_.headerTag, plan_.strayAbout, plan_.seed);
    // Built on the heap to keep 9000 bytes off the thread's stack.
    auto buffer = std::make_unique<FloodDatagrams::Buffer>();
    const auto period = std::chrono::milliseconds(plan_.onMs + plan_.offMs);
    Clock::time_point phaseStart = Clock::now();
    long sentInPhase = 0;
    while (!stopping_.load()) {
        const Clock::time_point now = Clock::now();
        if (now - phaseStart >= period) {
            // Advancing by one period keeps the bursts on a fixed grid. After a long stall, the
            // later periods are caught up one loop at a time.
            phaseStart += period;
            sentInPhase = 0;
        }
        const auto intoPhase =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - phaseStart).count();
        // Datagrams due by now in this burst; none during the quiet part.
        const long due =
            long(std::min<long long>(intoPhase, plan_.onMs) * plan_.ratePerSecond / 1000);
        for (; sentInPhase < due && !stopping_.load(); ++sentInPhase)
            SendOne(builder, *buffer);
        // Between checks about rate × 5 / 1000 datagrams become due, for example 5 at 1000 per
        // second.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Written before the thread ends, so it can be read once Stop's join has returned.
    cpuSeconds_ = ThreadCpuSeconds();
}

} // namespace nelumo::soak
