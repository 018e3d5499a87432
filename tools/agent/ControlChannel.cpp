/*
 * Serves one-line commands over a Unix stream socket without blocking, and sends one such command
 * as a client. Service first reads or flushes each connection that poll flagged, then splits every
 * connection's input at '\n' and hands the lines one by one to the handler, then Sweep closes what
 * is done or broken. A connection whose handler deferred its answer is neither read nor parsed
 * further until Answer delivers that answer, which keeps each connection's answers in the order of
 * its lines. SendControlLine sends its line, half-closes the socket and reads up to the first line
 * end.
 */
#include "ControlChannel.h"

#include "Control.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace nelumo::agent {

namespace {

// More connections than a lab run needs; any beyond are turned away.
constexpr size_t kMaxConnections = 16;
// A connection whose peer does not read its answers is not read from either beyond this.
constexpr size_t kMaxPendingOutput = 64 * 1024;
// A line may carry a CR before its line end.
constexpr size_t kMaxRawLine = kMaxControlLine + 1;

bool MakeAddress(const std::string& path, sockaddr_un& address, std::string& error) {
    address = {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the path and its terminating NUL, which the zeroing above supplies;
    // with the 108-byte sun_path of Linux a path may have 1 to 107 characters.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error = "control socket path must have 1 to " +
                std::to_string(sizeof address.sun_path - 1) + " characters";
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Must run straight after the failing call, before anything else can change errno.
std::string Reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

ControlServer::~ControlServer() {
    for (Connection& connection : connections_)
        ::close(connection.fd);
    // The path is unlinked only when Listen succeeded, so it is the socket this server bound.
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(path_.c_str());
    }
}

bool ControlServer::Listen(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!MakeAddress(path, address, error))
        return false;
    struct stat existing {};
    // lstat does not follow a symbolic link, so only a socket at the path itself is removed; any
    // other file there makes Listen fail instead of being deleted.
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = path + " exists and is not a socket";
            return false;
        }
        ::unlink(path.c_str());
    }
    // Non-blocking, so the loop in Accept ends when no connection is queued instead of waiting for
    // one.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = Reason("control socket");
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        error = Reason("control socket " + path);
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    path_ = path;
    return true;
}

void ControlServer::AddPollFds(std::vector<pollfd>& fds) const {
    if (listenFd_ < 0)
        return;
    // The listening entry comes first and connection entries follow in table order, but Service
    // finds each by its descriptor, not by its position.
    fds.push_back({listenFd_, POLLIN, 0});
    for (const Connection& c : connections_) {
        short events = 0;
        // Reading stops while an answer is deferred, after the peer finished, once closing, or
        // with 64 KiB of unsent output; unread data then backs up in the kernel toward the peer,
        // which bounds the memory a peer that never reads can take.
        if (!c.waiting && !c.peerDone && !c.closing && c.out.size() < kMaxPendingOutput)
            events |= POLLIN;
        if (!c.out.empty())
            events |= POLLOUT;
        // Even with no events the entry reports a hang-up.
        fds.push_back({c.fd, events, 0});
    }
}

void ControlServer::Service(const std::vector<pollfd>& fds) {
    if (listenFd_ < 0)
        return;
    // Accept may grow connections_ during this loop; each entry is looked up afresh, so no
    // iterator is held across it.
    for (const pollfd& p : fds) {
        if (p.revents == 0)
            continue;
        if (p.fd == listenFd_) {
            Accept();
            continue;
        }
        auto found = std::find_if(connections_.begin(), connections_.end(),
                                  [&](const Connection& c) { return c.fd == p.fd; });
        if (found == connections_.end())
            continue;
        // With POLLIN and POLLHUP together the read branch runs: recv returns the remaining data
        // and, on a later wake, 0, which sets peerDone so buffered lines still get answered.
        if (p.revents & (POLLERR | POLLNVAL))
            found->broken = true;
        else if (p.revents & POLLIN)
            Read(*found);
        else if (p.revents & POLLHUP)
            found->broken = true; // gone while it was not being read: nobody takes the answer
        // Flush does nothing on a broken connection.
        if (p.revents & POLLOUT)
            Flush(*found);
    }
    // Every connection is parsed, not only those read just now, so lines already buffered are
    // handled as soon as nothing holds them back.
    for (Connection& c : connections_)
        ProcessLines(c);
    Sweep();
}

// Ids are never reused, so an answer for a connection Sweep already removed matches nothing and is
// dropped; ProcessLines then handles the lines that waited behind it.
void ControlServer::Answer(uint64_t id, const std::string& line) {
    for (Connection& c : connections_) {
        if (c.id == id && c.waiting) {
            c.waiting = false;
            Queue(c, line);
            ProcessLines(c);
        }
    }
}

void ControlServer::Accept() {
    // accept4 fails with EAGAIN once the backlog is empty, which ends the loop; any other failure
    // ends it too.
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // A refused client gets one best-effort error line; the send result is ignored and the
        // descriptor is closed at once.
        if (connections_.size() >= kMaxConnections) {
            static constexpr char kBusy[] = "error: too many control connections\n";
            [[maybe_unused]] const ssize_t n =
                ::send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(fd);
            continue;
        }
        Connection c;
        c.fd = fd;
        c.id = nextId_++;
        connections_.push_back(std::move(c));
    }
}

// One read per wake-up, so that a flood of lines cannot pile up unbounded.
void ControlServer::Read(Connection& c) {
    char buffer[4096];
    // n == 0 means the peer shut down its writing side; EAGAIN, EWOULDBLOCK and EINTR are left for
    // the next wake, and any other error drops the connection.
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0)
        c.in.append(buffer, static_cast<size_t>(n));
    else if (n == 0)
        c.peerDone = true;
    else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        c.broken = true;
}

void ControlServer::ProcessLines(Connection& c) {
    // The loop stops at the first deferred answer, so the later lines stay in `in` until Answer
    // resumes it.
    while (!c.waiting && !c.closing && !c.broken) {
        // kMaxRawLine is 2049, one more than kMaxControlLine for a CR: 2049 buffered bytes with no
        // '\n' keep waiting, 2050 get the error, after which the rest of the input is discarded
        // and the connection closes once the error is sent.
        const size_t end = c.in.find('\n');
        std::string line;
        if (end != std::string::npos) {
            // The CR of a CRLF line stays in line for the parser to drop.
            line = c.in.substr(0, end);
            c.in.erase(0, end + 1);
        } else if (c.in.size() > kMaxRawLine) {
            // No line end in sight: the rest of the stream cannot be told apart into lines.
            Queue(c, "error: line longer than " + std::to_string(kMaxControlLine) + " bytes");
            c.in.clear();
            c.closing = true;
            return;
        } else if (c.peerDone && !c.in.empty()) {
            line = std::move(c.in); // the last line may come without a line end
            c.in.clear();
        } else {
            return;
        }
        // An empty optional parks the connection until Answer clears waiting.
        if (std::optional<std::string> answer = handler_(c.id, line))
            Queue(c, *answer);
        else
            c.waiting = true;
    }
}

// Sending right away lets most answers leave without waiting for a POLLOUT wake.
void ControlServer::Queue(Connection& c, const std::string& line) {
    c.out += line;
    c.out += '\n';
    Flush(c);
}

// MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE; a partial
// send drops only the bytes that went, and a full socket buffer leaves the rest for POLLOUT.
void ControlServer::Flush(Connection& c) {
    while (!c.out.empty() && !c.broken) {
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.out.erase(0, static_cast<size_t>(n));
        } else {
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                c.broken = true;
            return;
        }
    }
}

void ControlServer::Sweep() {
    // The descriptor is closed inside the predicate, just before its entry is erased. A broken
    // connection goes at once, dropping unsent output; any other goes only once its output is
    // written and it is either closing or its peer is done with nothing deferred or buffered.
    std::erase_if(connections_, [](const Connection& c) {
        const bool finished =
            c.out.empty() && (c.closing || (c.peerDone && !c.waiting && c.in.empty()));
        if (c.broken || finished)
            ::close(c.fd);
        return c.broken || finished;
    });
}

// Uses a blocking socket: sends the whole line, retrying on EINTR, then shuts down its writing
// side so the agent sees the end of input and closes after answering. Only the first answer line
// is returned; anything after its '\n' is dropped.
bool SendControlLine(const std::string& path, std::string_view line, std::string& answer,
                     std::string& error) {
    sockaddr_un address;
    if (!MakeAddress(path, address, error))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = Reason("socket");
        return false;
    }
    std::string request(line);
    request += '\n';
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!ok)
        error = Reason("connect to " + path);
    for (size_t at = 0; ok && at < request.size();) {
        const ssize_t n = ::send(fd, request.data() + at, request.size() - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = Reason("send to " + path);
            ok = false;
        } else {
            at += static_cast<size_t>(n);
        }
    }
    // The agent closes the connection once it has answered everything sent.
    if (ok)
        ::shutdown(fd, SHUT_WR);
    answer.clear();
    while (ok) {
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = Reason("read from " + path);
            ok = false;
        } else if (n == 0) {
            // A partial answer cut off by the close, with no line end, still counts as the answer.
            ok = !answer.empty();
            if (!ok)
                error = "the agent closed the control connection without an answer";
            break;
        } else {
            answer.append(buffer, static_cast<size_t>(n));
            const size_t end = answer.find('\n');
            if (end != std::string::npos) {
                answer.resize(end);
                break;
            }
            // 64 KiB with no line end ends the wait with an error.
            if (answer.size() > kMaxPendingOutput) {
                error = "the answer has no line end";
                ok = false;
            }
        }
    }
    ::close(fd);
    return ok;
}

} // namespace nelumo::agent
