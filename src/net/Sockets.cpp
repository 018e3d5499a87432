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
    bool SetBroadcast() override { return false; }
    bool SendTo(uint32_t, uint16_t, const uint8_t*, size_t) override { return false; }
    bool Receive(ReceivedDatagram&) override { return false; }
    void Close() override {}
    int Handle() const override { return -1; }
};

} // namespace

Sockets::Sockets(Factory factory, MessageBoxes& boxes, const EcfSettings& settings, Timers& timers)
    : boxes_(boxes), settings_(settings), timers_(timers), factory_(std::move(factory)),
      broadcast_(std::make_unique<ClosedSocket>()), group_(std::make_unique<ClosedSocket>()),
      unicast_(std::make_unique<ClosedSocket>()) {}

std::unique_ptr<DatagramSocket> Sockets::Create(uint16_t port, const char* socketError,
                                                const char* joinGroup) {
    std::unique_ptr<DatagramSocket> socket = factory_();
    const char* failure = nullptr;
    if (!socket->Open())
        failure = socketError;
    else if (!socket->Bind(port))
        failure = "Bind socket error";
    else if (joinGroup && !socket->JoinGroup(joinGroup))
        failure = "Please check your network connection.\nUtility will close.";
    if (!failure)
        return socket;
    socket->Close();
    boxes_.Error(failure);
    return nullptr;
}

void Sockets::CreateBroadcastSocket() {
    if (auto socket = Create(settings_.basePort, "Create socket error.", nullptr))
        broadcast_ = std::move(socket);
}

bool Sockets::CreateGroupSocket() {
    auto socket = Create(settings_.groupPort, "Creat Socket error", settings_.groupAddress);
    if (!socket)
        return false;
    group_ = std::move(socket);
    return true;
}

void Sockets::CreateUnicastSocket() {
    if (auto socket = Create(settings_.unicastPort, "Create socket error.", nullptr))
        unicast_ = std::move(socket);
}

void Sockets::CloseAll() {
    if (closed_)
        return;
    closed_ = true;
    broadcast_->Close();
    group_->Close();
    unicast_->Close();
}

void Sockets::RejoinGroup(std::function<void()> then) {
    // The results of both membership calls are not looked at.
    group_->DropGroup(settings_.groupAddress);
    timers_.SingleShot(kRejoinLeaveMs, [this, then = std::move(then)]() mutable {
        if (closed_) {
            return;
        }
        group_->JoinGroup(settings_.groupAddress);
        timers_.SingleShot(kRejoinJoinMs, [this, then = std::move(then)] {
            if (!closed_ && then) {
                then();
            }
        });
    });
}

uint32_t Sockets::GroupAddress() const {
    uint32_t address = 0;
    return ParseIpv4(settings_.groupAddress, address) ? address : 0;
}

} // namespace nelumo
