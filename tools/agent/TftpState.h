#pragma once

#include "Sha256.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nelumo::agent {

// How a switch's TFTP server misbehaves when told to. Block 0 stands for the write request.
struct TftpFaults {
    bool writeRequestSilent = false; // write requests get no answer and start nothing
    uint32_t dropEvery = 0;          // every Nth acknowledgement is not sent; 0: none
    int32_t dropBlock = -1;          // the acknowledgement of this block is never sent
    int32_t errorBlock = -1;         // an ERROR packet instead of this block's acknowledgement
    uint16_t errorCode = 0;
    std::string errorText;
};

// One write transfer under way, keyed by the client's address and port.
struct TftpTransfer {
    uint32_t clientAddress = 0; // host order
    uint16_t clientPort = 0;
    std::string fileName;
    uint16_t lastBlock = 0; // the block stored last; 0 right after the write request
    uint64_t size = 0;
    Sha256 hash;
    uint64_t lastActivityMs = 0;
};

// The firmware image a switch took last.
struct TftpImage {
    bool present = false;
    std::string fileName;
    uint64_t size = 0;
    Sha256::Digest sha256{};
};

// What a switch's TFTP server has done since the agent started.
struct TftpCounters {
    uint64_t writeRequests = 0;
    uint64_t blocks = 0;     // DATA packets stored
    uint64_t duplicates = 0; // repeated blocks acknowledged again
    uint64_t acks = 0;       // acknowledgements sent
    uint64_t acksDropped = 0;
    uint64_t errors = 0; // ERROR packets sent
    uint64_t images = 0; // transfers completed
    // ERROR packets from the client of a transfer under way (from its address and port), each
    // of which ended that transfer: a client that gave up and said so.
    uint64_t errorsReceived = 0;
};

// A switch's TFTP server.
struct TftpState {
    std::vector<TftpTransfer> transfers;
    TftpImage image;
    TftpCounters counters;
    uint64_t acksDecided = 0; // acknowledgements due, dropped or not: what dropEvery counts
};

} // namespace nelumo::agent
