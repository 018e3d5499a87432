/*
 * Runs the IGMP membership keeper thread and its raw-socket sender. Run builds one report for the
 * configured group, then loops. On each pass MembershipCount decides whether to count, Sleep waits
 * one second or until the settings change, and Report sends whenever the count comes due. Start,
 * Stop and SettingsChanged share the flags under lock_ with the thread.
 */
#include "config/MembershipKeeper.h"

#include "config/IgmpReport.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nelumo {

bool MembershipCount::BeginPass(int flag, int interval) {
    if (flag == 0) {
        return false;
    }
    // A changed interval restarts the count. For example, a change from 60 to 120 after 50 passes
    // puts the next report 120 passes later.
    if (lastInterval_ != interval) {
        lastInterval_ = interval;
        secondCount_ = 0;
    }
    return true;
}

bool MembershipCount::EndPass(int interval) {
    ++secondCount_;
    // A negative interval never comes due. The equality holds only because BeginPass resets the
    // count whenever the interval changes.
    if (interval >= 0 && secondCount_ == static_cast<uint32_t>(interval)) {
        secondCount_ = 0;
        return true;
    }
    return false;
}

MembershipKeeper::MembershipKeeper(const EcfSettings& settings, IgmpSender& sender,
                                   Sockets::InterfaceSource interfaces)
    : settings_(settings), sender_(sender), interfaces_(std::move(interfaces)) {}

void MembershipKeeper::Report(const uint8_t* report, size_t n, uint32_t group) {
    std::vector<LocalInterface> all;
    int error = 0;
    std::vector<LocalInterface> chosen;
    if (interfaces_ && interfaces_(all, error)) {
        chosen = InterfacesFor(Reach::Multicast, all);
    }
    // When the interfaces can't be read or none can send to a group, one report goes out with
    // index 0, and routing picks the interface.
    if (chosen.empty()) {
        sender_.Send(report, n, group, 0);
        return;
    }
    for (const LocalInterface& entry : chosen) {
        sender_.Send(report, n, group, entry.index);
    }
}

MembershipKeeper::~MembershipKeeper() {
    Stop();
}

void MembershipKeeper::Start() {
    // After Stop has joined the thread, Start can run it again.
    if (thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(lock_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void MembershipKeeper::Stop() {
    {
        const std::lock_guard lock(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Stop can run twice, once directly and once from the destructor, and only the first call
    // joins the thread.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void MembershipKeeper::SettingsChanged() {
    {
        const std::lock_guard lock(lock_);
        changed_ = true;
    }
    wake_.notify_all();
}

bool MembershipKeeper::Sleep(bool counting) {
    std::unique_lock lock(lock_);
    if (counting) {
        wake_.wait_for(lock, std::chrono::milliseconds(kPassMs), [this] { return stopping_; });
    } else {
        wake_.wait(lock, [this] { return stopping_ || changed_; });
    }
    // Clearing changed_ after every wait marks any pending change as seen, since the next pass
    // rereads the settings anyway.
    changed_ = false;
    return !stopping_;
}

void MembershipKeeper::Run() {
    // A socket that does not open just makes every send fail.
    sender_.Open();
    uint32_t group = 0;
    in_addr parsed{};
    // An address that does not parse leaves group at 0, and the report is built for that.
    if (inet_aton(settings_.groupAddress, &parsed) != 0) {
        group = ntohl(parsed.s_addr);
    }
    const auto report = BuildIgmpReport(group);
    for (;;) {
        const int interval = settings_.multicast_timer.load();
        // Without an interval nothing can come due, however long the keeper counts.
        const bool counting =
            count_.BeginPass(settings_.multicast_timer_flag.load(), interval) && interval > 0;
        if (!Sleep(counting)) {
            break;
        }
        if (counting && count_.EndPass(settings_.multicast_timer.load())) {
            Report(report.data(), report.size(), group);
        }
    }
    sender_.Close();
}

RawIgmpSender::~RawIgmpSender() {
    Close();
}

bool RawIgmpSender::Open() {
    fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_IGMP);
    return fd_ >= 0;
}

bool RawIgmpSender::Send(const uint8_t* report, size_t n, uint32_t groupAddress,
                         int interfaceIndex) {
    if (fd_ < 0) {
        return false;
    }
    ip_mreqn via{};
    via.imr_ifindex = interfaceIndex;
    ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &via, sizeof via);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(groupAddress);
    return ::sendto(fd_, report, n, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(n);
}

void RawIgmpSender::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace nelumo
