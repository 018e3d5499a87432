#pragma once

#include "firmware/TftpConstants.h"

#include <cstdint>

namespace nelumo {

// The state of a run's firmware transfer. A run that follows another takes it over, so that
// the write-request arming survives from one upgrade window to the next.
struct TftpTransfer {
    // The transfer socket is open (bound to the local TFTP port).
    bool socketOpen = false;
    // Cleared whenever a write request or DATA packet is sent; the first data-timer tick
    // after that only sets it, so a block is resent on the second tick after it went out.
    uint16_t dataTickArmed = 0;
    // The block most recently sent; 0 before the first.
    uint16_t nextBlock = 0;
    // The final (short) block once it was sent; kNoLastBlock before that.
    uint16_t lastBlock = kNoLastBlock;
    // The firmware file's size, taken at every block read.
    uint32_t fileSize = 0;
    // The block whose bytes bytesSent took last: a block counts once, however often it is
    // resent or had to be read again; 0 before the first.
    uint16_t countedBlock = 0;
    // Resends of the current block; cleared by every acknowledgement.
    uint32_t dataRetries = 0;
    // 0 until the first request-timer tick passed; cleared only by an acknowledgement of
    // block 0.
    uint16_t requestTickArmed = 0;
    // Resends of the write request; cleared by an acknowledgement of block 0 and when the
    // request is given up.
    uint32_t requestRetries = 0;
};

} // namespace nelumo
