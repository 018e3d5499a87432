#include "AddressMover.h"

#include "AgentSockets.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nelumo::agent {

namespace {

// Where Debian installs iproute2's `ip`.
const char* IpProgram() {
    for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
        if (::access(path, X_OK) == 0)
            return path;
    return nullptr;
}

std::string Workstation(uint32_t address) {
    return Dotted((address & 0xFFFFFF00) | 1);
}

// The bridge of the address's segment: the one that carries the workstation's address of
// its range (nelumo1 for the second segment when the lab has two).
std::string BridgeFor(uint32_t address) {
    char name[IF_NAMESIZE] = {};
    const int index = InterfaceOf((address & 0xFFFFFF00) | 1);
    if (index > 0 && ::if_indextoname(unsigned(index), name) != nullptr)
        return name;
    return "nelumo0";
}

} // namespace

bool AddressMover::Add(uint32_t address) {
    const std::string dotted = Dotted(address);
    const std::string bridge = BridgeFor(address);
    if (!Run({"address", "add", dotted + "/32", "dev", bridge}))
        return false;
    if (Run({"route", "replace", "local", dotted, "dev", bridge, "table", "local", "proto",
             "kernel", "scope", "host", "src", Workstation(address)}))
        return true;
    Remove(address);
    return false;
}

void AddressMover::Remove(uint32_t address) {
    const std::string dotted = Dotted(address);
    const std::string bridge = BridgeFor(address);
    Run({"address", "del", dotted + "/32", "dev", bridge});
    // The kernel keeps a local route whose source is not the address itself.
    Run({"route", "del", "local", dotted, "dev", bridge, "table", "local"});
}

bool AddressMover::Run(const std::vector<std::string>& arguments) {
    const char* program = IpProgram();
    if (!program) {
        std::fprintf(stderr, "nelumo-agent: ip (iproute2) is not installed\n");
        return false;
    }
    std::vector<std::string> words = {"ip"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    if (verbose_) {
        std::string line;
        for (const std::string& word : words)
            line += (line.empty() ? "" : " ") + word;
        std::fprintf(stderr, "nelumo-agent: running %s\n", line.c_str());
    }
    // The agent blocks its stop signals outside its wait; `ip` gets them back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, program, nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        errno = spawned;
        Complain(std::string("start ") + program);
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            Complain("wait for ip");
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace nelumo::agent
