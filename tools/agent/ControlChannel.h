#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo::agent {

// The agent's end of the control channel: a Unix stream socket taking one-line commands and
// giving one line back for each, in order. It waits in the agent's poll loop and never blocks.
class ControlServer {
public:
    // Handles one line of connection `id` (the line end removed): returns the answer, or
    // nothing when the answer comes later through Answer(id, ...). Until then the
    // connection's further lines wait.
    using LineHandler =
        std::function<std::optional<std::string>(uint64_t id, std::string_view line)>;

    explicit ControlServer(LineHandler handler) : handler_(std::move(handler)) {}
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Listens at path, replacing a socket left there by an earlier run. Returns false with the
    // reason in error.
    bool Listen(const std::string& path, std::string& error);

    // Appends the descriptors to wait for.
    void AddPollFds(std::vector<pollfd>& fds) const;

    // Handles what poll reported for this server's entries of fds; other entries are skipped.
    void Service(const std::vector<pollfd>& fds);

    // The late answer of connection id. Dropped when the connection has gone.
    void Answer(uint64_t id, const std::string& line);

private:
    struct Connection {
        int fd = -1;
        uint64_t id = 0;
        std::string in;
        std::string out;
        bool waiting = false;  // its answer comes through Answer()
        bool peerDone = false; // the peer sends nothing more
        bool closing = false;  // closed once out is written
        bool broken = false;   // closed at once
    };

    void Accept();
    void Read(Connection& connection);
    void ProcessLines(Connection& connection);
    void Flush(Connection& connection);
    void Queue(Connection& connection, const std::string& line);
    void Sweep();

    LineHandler handler_;
    int listenFd_ = -1;
    std::string path_;
    uint64_t nextId_ = 1;
    std::vector<Connection> connections_;
};

// The client's side: sends one line to the control socket at path and reads the answer line
// (returned without its line end). Returns false with the reason in error when there is no
// answer.
bool SendControlLine(const std::string& path, std::string_view line, std::string& answer,
                     std::string& error);

} // namespace nelumo::agent
