/*
 * Gives a socket on a FakeLan a queue of datagrams waiting to be received, plus an eventfd that
 * mirrors that queue. Arrive pushes a datagram and adds 1 to the eventfd's counter. Receive pops
 * one datagram and, once the queue is empty, reads the counter back to zero, so the descriptor is
 * readable exactly while something waits.
 */
#include "FakeLanSocket.h"

#include "FakeLan.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace nelumo::test {

FakeLanSocket::FakeLanSocket(FakeLan& lan) : lan_(lan) {
    lan_.Attach(this);
}

// Detaching first stops the lan from delivering traps to this socket while it is being closed.
FakeLanSocket::~FakeLanSocket() {
    lan_.Detach(this);
    Close();
}

bool FakeLanSocket::Open() {
    const std::lock_guard guard(lock_);
    if (fd_ < 0) {
        fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    return fd_ >= 0;
}

bool FakeLanSocket::Bind(uint16_t port) {
    const std::lock_guard guard(lock_);
    port_ = port;
    return true;
}

// No lock_ is taken here: Carry calls Arrive on this same socket, which locks lock_, and the mutex
// is not recursive.
bool FakeLanSocket::SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) {
    lan_.Carry(*this, address, port, data, n);
    return true;
}

bool FakeLanSocket::SendToVia(uint32_t address, uint16_t port, const uint8_t* data, size_t n, int) {
    return SendTo(address, port, data, n);
}

bool FakeLanSocket::Receive(ReceivedDatagram& datagram) {
    const std::lock_guard guard(lock_);
    if (waiting_.empty()) {
        Drain();
        return false;
    }
    datagram = waiting_.front();
    waiting_.pop_front();
    if (waiting_.empty()) {
        Drain();
    }
    return true;
}

void FakeLanSocket::Close() {
    const std::lock_guard guard(lock_);
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    waiting_.clear();
}

int FakeLanSocket::Handle() const {
    const std::lock_guard guard(lock_);
    return fd_;
}

void FakeLanSocket::Arrive(const ReceivedDatagram& datagram) {
    const std::lock_guard guard(lock_);
    // Datagrams that arrive before Open or after Close are dropped.
    if (fd_ < 0) {
        return;
    }
    waiting_.push_back(datagram);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

uint16_t FakeLanSocket::Port() const {
    const std::lock_guard guard(lock_);
    return port_;
}

// A single read resets the eventfd counter to zero. When the counter is already zero, the
// non-blocking read just fails and nothing changes.
void FakeLanSocket::Drain() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(fd_, &count, sizeof count);
}

} // namespace nelumo::test
