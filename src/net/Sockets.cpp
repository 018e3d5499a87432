/*
 * Owns the program's three UDP sockets (broadcast, group and unicast), each created through the
 * factory and bound to its configured port; the group socket also joins the multicast group. Until
 * a create succeeds, each slot holds a socket that fails every call, so the members never hold
 * null. Sends go out once per suitable interface when the interface list can be read, and
 * otherwise once without choosing an interface. After CloseAll, pending rejoin timers do nothing.
 */
#include "net/Sockets.h"

namespace nelumo {

namespace {

// A socket that never opened: every operation fails.
class ClosedSocket : public DatagramSocket {
public:
    bool Open() override { return false; }
    bool Bind(uint16_t) override { return false; }
    bool JoinGroup(const char*) override { return false; }
    bool DropGroup(const char*) override { return false; }
    bool JoinGroupOn(const char*, int) override { return false; }
    bool DropGroupOn(const char*, int) override { return false; }
    bool SetBroadcast() override { return false; }
    bool SendTo(uint32_t, uint16_t, const uint8_t*, size_t) override { return false; }
    bool SendToVia(uint32_t, uint16_t, const uint8_t*, size_t, int) override { return false; }
    bool Receive(ReceivedDatagram&) override { return false; }
    void Close() override {}
    int Handle() const override { return -1; }
};

} // namespace

Sockets::Sockets(Factory factory, Notices& notices, const EcfSettings& settings, Timers& timers,
                 InterfaceSource interfaces)
    : notices_(notices), settings_(settings), timers_(timers), factory_(std::move(factory)),
      interfaces_(std::move(interfaces)), broadcast_(std::make_unique<ClosedSocket>()),
      group_(std::make_unique<ClosedSocket>()), unicast_(std::make_unique<ClosedSocket>()) {}

std::vector<LocalInterface> Sockets::Interfaces(Reach reach) const {
    std::vector<LocalInterface> all;
    int error = 0;
    // An unset source or a failed read gives an empty list, which callers treat as sending or
    // joining without picking an interface.
    if (!interfaces_ || !interfaces_(all, error)) {
        return {};
    }
    return InterfacesFor(reach, all);
}

bool Sockets::Join(DatagramSocket& socket) {
    // joined_ is reset on each Join, so Leave drops exactly the indexes of the latest join. If no
    // listed interface was joined, Leave uses the interface-free drop.
    joined_.clear();
    const std::vector<LocalInterface> interfaces = Interfaces(Reach::Multicast);
    if (interfaces.empty()) {
        return socket.JoinGroup(settings_.groupAddress);
    }
    for (const LocalInterface& entry : interfaces) {
        if (socket.JoinGroupOn(settings_.groupAddress, entry.index)) {
            joined_.push_back(entry.index);
        }
    }
    // Success means at least one interface joined, and failures on the others are ignored.
    return !joined_.empty();
}

void Sockets::Leave(DatagramSocket& socket) {
    if (joined_.empty()) {
        socket.DropGroup(settings_.groupAddress);
        return;
    }
    for (const int index : joined_) {
        socket.DropGroupOn(settings_.groupAddress, index);
    }
}

std::unique_ptr<DatagramSocket> Sockets::Create(uint16_t port, const char* socketError,
                                                bool joinGroup) {
    std::unique_ptr<DatagramSocket> socket = factory_();
    const char* failure = nullptr;
    // The first failing step picks the message, in the order open, bind, join. The socket is then
    // closed and null is returned, so the caller keeps its previous socket.
    if (!socket->Open()) {
        failure = socketError;
    } else if (!socket->Bind(port)) {
        failure = "Bind socket error";
    } else if (joinGroup && !Join(*socket)) {
        failure = "Please check your network connection.\nUtility will close.";
    }
    if (!failure) {
        return socket;
    }
    socket->Close();
    notices_.Error(failure);
    return nullptr;
}

void Sockets::CreateBroadcastSocket() {
    if (auto socket = Create(settings_.basePort, "Create socket error.", false)) {
        broadcast_ = std::move(socket);
    }
}

bool Sockets::CreateGroupSocket() {
    // Unlike the other two creators, this one reports failure to its caller.
    auto socket = Create(settings_.groupPort, "Creat Socket error", true);
    if (!socket) {
        return false;
    }
    group_ = std::move(socket);
    return true;
}

void Sockets::CreateUnicastSocket() {
    if (auto socket = Create(settings_.unicastPort, "Create socket error.", false)) {
        unicast_ = std::move(socket);
    }
}

void Sockets::CloseAll() {
    // A second call closes nothing again, and the flag also stops the rejoin callbacks.
    if (closed_) {
        return;
    }
    closed_ = true;
    broadcast_->Close();
    group_->Close();
    unicast_->Close();
}

// The sequence is to leave, wait kRejoinLeaveMs, join with a freshly read interface list, wait
// kRejoinJoinMs, and then run then. Each step is skipped if CloseAll ran meanwhile.
void Sockets::RejoinGroup(std::function<void()> then) {
    // The results of the membership calls are not looked at.
    Leave(*group_);
    timers_.SingleShot(kRejoinLeaveMs, [this, then = std::move(then)]() mutable {
        if (closed_) {
            return;
        }
        // The interfaces are read again: one that came up since is joined too.
        Join(*group_);
        timers_.SingleShot(kRejoinJoinMs, [this, then = std::move(then)] {
            if (!closed_ && then) {
                then();
            }
        });
    });
}

bool Sockets::SendBroadcast(const uint8_t* data, size_t n) {
    const std::vector<LocalInterface> interfaces = Interfaces(Reach::Broadcast);
    if (interfaces.empty()) {
        return broadcast_->SendTo(kLimitedBroadcast, settings_.agentPort, data, n);
    }
    // A send that fails on one interface while another takes it is no failure.
    bool sent = false;
    for (const LocalInterface& entry : interfaces) {
        // The send is evaluated before the ||, so every interface is tried even after one has
        // succeeded.
        sent =
            broadcast_->SendToVia(kLimitedBroadcast, settings_.agentPort, data, n, entry.index) ||
            sent;
    }
    return sent;
}

bool Sockets::SendToGroup(const uint8_t* data, size_t n) {
    const std::vector<LocalInterface> interfaces = Interfaces(Reach::Multicast);
    if (interfaces.empty()) {
        return group_->SendTo(GroupAddress(), settings_.agentPort, data, n);
    }
    bool sent = false;
    for (const LocalInterface& entry : interfaces) {
        sent = group_->SendToVia(GroupAddress(), settings_.agentPort, data, n, entry.index) || sent;
    }
    return sent;
}

uint32_t Sockets::GroupAddress() const {
    uint32_t address = 0;
    // An unparsable group address gives 0 as the destination.
    return ParseIpv4(settings_.groupAddress, address) ? address : 0;
}

} // namespace nelumo
