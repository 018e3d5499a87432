#pragma once
// Running the programs of the end-to-end tests of nelumo-cli: one run with its input, output
// and status, and the simulated switches' control channel. NELUMO_AGENT names the agent.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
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

// Runs the program to its end with the input on its standard input; its output, standard
// error and exit status (-1 when a signal ended it). The streams pass through files of the
// folder.
inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, const TempFolder& folder) {
    const std::string in = folder.file("stdin"), out = folder.file("stdout"),
                      err = folder.file("stderr");
    WriteBytes(in, std::vector<uint8_t>(input.begin(), input.end()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    Outcome outcome;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = ReadText(out);
    outcome.err = ReadText(err);
    return outcome;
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
