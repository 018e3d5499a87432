#pragma once
// Running the programs of the end-to-end tests of nelumo-cli: one run with its input, output
// and status, and the simulated switches' control channel. NELUMO_AGENT names the agent.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace nelumo::test {

struct Outcome {
    int exit = -1;
    std::string out;
    std::string err;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program started with its standard streams in files of the folder.
struct Started {
    pid_t pid = -1;
    std::string out;
    std::string err;
};

// Starts the program with the input on its standard input; each run has files of its own.
inline Started StartProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& input, const TempFolder& folder) {
    static int runs = 0;
    const std::string run = "run-" + std::to_string(runs++);
    const std::string in = folder.file(run + ".in");
    Started started{-1, folder.file(run + ".out"), folder.file(run + ".err")};
    WriteBytes(in, std::vector<uint8_t>(input.begin(), input.end()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

// Waits for a started program to end: its output, standard error and exit status (-1 when
// a signal ended it).
inline Outcome WaitProgram(const Started& started) {
    Outcome outcome;
    int status = 0;
    if (started.pid > 0 && waitpid(started.pid, &status, 0) == started.pid)
        outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadText(started.out);
    outcome.err = ReadText(started.err);
    return outcome;
}

inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, const TempFolder& folder) {
    return WaitProgram(StartProgram(program, args, input, folder));
}

// Polls until done() holds, at most for the seconds; whether it came to hold.
inline bool WaitFor(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

// Tells the simulated switches what to do, or asks them; the answer without its "ok ".
inline std::string AgentControl(const std::vector<std::string>& words, const TempFolder& folder) {
    std::vector<std::string> args{"--send-control", std::getenv("NELUMO_AGENT_CONTROL")};
    args.insert(args.end(), words.begin(), words.end());
    std::string answer = RunProgram(NELUMO_AGENT, args, "", folder).out;
    while (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return answer.rfind("ok ", 0) == 0 ? answer.substr(3) : answer;
}

} // namespace nelumo::test
