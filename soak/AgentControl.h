#pragma once

#include <string>

namespace nelumo::soak {

// The simulated switches' control channel (tools/agent/README.md): one command line out, one
// answer line back, over a connection of its own, so that several threads may use it.
class AgentControl {
public:
    explicit AgentControl(std::string socketPath) : path_(std::move(socketPath)) {}

    // Sends one command and returns the answer without its line end; "" when no answer came
    // within waitSeconds (a storm answers only once it has ended).
    std::string Send(const std::string& command, int waitSeconds = 30) const;
    // Whether the answer starts with "ok".
    bool Ok(const std::string& command) const { return Send(command).rfind("ok", 0) == 0; }

    // One counter of a "stats" answer ("ok discover=N ... traps=N"); -1 when it is missing.
    static long StatOf(const std::string& statsAnswer, const std::string& key);

private:
    std::string path_;
};

} // namespace nelumo::soak
