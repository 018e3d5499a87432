#include "firmware/TransferThread.h"

#include "firmware/TftpConstants.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace nelumo {

TransferThread::TransferThread(TftpEngine& engine, TransferSocket& socket, ThreadTimers& timers,
                               std::function<void()> onEnded)
    : engine_(engine), socket_(socket), timers_(timers), onEnded_(std::move(onEnded)),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TransferThread::~TransferThread() {
    Stop();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void TransferThread::Run() {
    Stop();
    stopping_ = false;
    thread_ = std::thread([this] { Loop(); });
}

void TransferThread::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    stopping_ = true;
    Wake();
    thread_.join();
}

void TransferThread::Wake() {
    const uint64_t one = 1;
    if (wakeFd_ >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }
}

void TransferThread::Loop() {
    ReceivedDatagram datagram;
    while (!stopping_ && engine_.Running()) {
        pollfd watched[2] = {{socket_.Handle(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // A closed socket (-1) is left out by poll itself.
        const int ready = ::poll(watched, 2, timers_.MillisecondsToNext());
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (stopping_) {
            break;
        }
        // One datagram per wake-up: in lock-step the switch has sent one, and reading on until
        // the socket is empty would cost every block a read that finds nothing. A flood is
        // read as fast, one poll each, and the timers are looked at between any two.
        if (ready > 0 && (watched[0].revents & POLLIN) != 0 && socket_.Receive(datagram)) {
            const size_t n = std::min(size_t(std::max(datagram.length, 0)), kTransferReceiveSize);
            engine_.OnTransferReadable(datagram.bytes, n, datagram.sender);
        }
        timers_.FireDue([this](int id) { engine_.OnTimer(id); });
    }
    if (!stopping_ && onEnded_) {
        onEnded_();
    }
}

} // namespace nelumo
