/*
 * Talks to the agent over a Unix stream socket, with a fresh connection on each call. Send
 * connects to path_, writes the command and LF, then reads the answer byte by byte up to LF.
 * StatOf picks one key=value counter out of such an answer.
 */
#include "AgentControl.h"

#include "files/FileIo.h"

#include <cstring>
#include <sstream>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace nelumo::soak {

namespace {

// Closes the descriptor when the call ends, whichever way.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::string AgentControl::Send(const std::string& command, int waitSeconds) const {
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return {};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so a path that fills it returns "" rather than
    // being cut.
    if (path_.size() >= sizeof address.sun_path)
        return {};
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    timeval wait{};
    wait.tv_sec = waitSeconds;
    ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (!files::WriteAll(socket.fd, command + "\n"))
        return {};
    std::string answer;
    char byte = 0;
    // A receive timeout or end of stream also stops the loop, so the bytes read by then are
    // returned, possibly part of a line.
    while (::read(socket.fd, &byte, 1) == 1 && byte != '\n')
        answer.push_back(byte);
    return answer;
}

long AgentControl::StatOf(const std::string& statsAnswer, const std::string& key) {
    std::istringstream words(statsAnswer);
    for (std::string word; words >> word;) {
        // Only a whole word "key=..." matches, so "trap" does not match "traps=12". Key "traps" in
        // "ok discover=3 traps=12" gives 12.
        if (word.size() > key.size() && word.compare(0, key.size(), key) == 0 &&
            word[key.size()] == '=')
            return std::stol(word.substr(key.size() + 1));
    }
    return -1;
}

} // namespace nelumo::soak
