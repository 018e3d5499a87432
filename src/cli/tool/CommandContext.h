#pragma once

#include "cli/tool/LoopClock.h"
#include "cli/tool/SteadyLoopClock.h"
#include "net/LocalInterfaces.h"
#include "net/Sockets.h"
#include "net/UdpSocket.h"

#include <string>

namespace nelumo::cli {

// Where a command reads and writes: standard input, output and error unless told, and the
// cfg folder whose define.ecf it reads.
struct CommandContext {
    int in = 0;
    int out = 1;
    int err = 2;
    std::string cfgFolder;
    // What the command takes from the machine: its UDP sockets, the interfaces that requests
    // to every switch leave by, and the clock its loop waits by. The program takes the real
    // ones; a test hands in fakes and runs a command in its own process.
    Sockets::Factory socketFactory = &UdpSocket::Create;
    Sockets::InterfaceSource interfaces = ListLocalInterfaces;
    LoopClock* clock = &SteadyLoopClock::Instance();
    // When the program started, by that clock: a timeout counts from here.
    LoopClock::TimePoint start = clock->Now();
};

} // namespace nelumo::cli
