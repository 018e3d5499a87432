#pragma once

#include "files/FileIo.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nelumo {

// The record of one switch's upgrade, owned by its run (UpgradeRun). Zero at start; a run
// that follows another takes over its firmware path, so the next upgrade offers it again.
//
// The words are shared between threads with one writer at a time (the receive dispatcher
// sets the trigger and rediscovery flags, the result check counts its passes), so they are
// atomic. The texts are written before the upgrade window opens (the MAC) or by the window
// itself (the path) and are read on those same threads.
class UpgradeContext {
public:
    // The value of a flag that is set (triggerAcknowledged, rediscovered).
    static constexpr uint16_t kSet = 1;

    static constexpr size_t kMacTextSize = 16;
    static constexpr size_t kPathSize = 128; // at most 127 characters and a zero

    // The switch being upgraded, host order.
    uint32_t TargetAddress() const { return targetAddress.load(); }
    void SetTargetAddress(uint32_t address) { targetAddress.store(address); }

    // Its MAC address as 12 lowercase hex digits; longer texts are cut to 15 characters.
    std::string_view TargetMacText() const;
    void SetTargetMacText(std::string_view text);

    // The firmware file; longer paths are cut to 127 characters.
    std::string_view FirmwarePath() const;
    void SetFirmwarePath(std::string_view path);

    // The file Start named: the transfer sends its bytes and no other's.
    const files::FileIdentity& FirmwareFile() const { return firmwareFile; }
    void SetFirmwareFile(const files::FileIdentity& identity) { firmwareFile = identity; }

    // 1 once the switch acknowledged the upgrade trigger.
    uint16_t TriggerAcknowledged() const { return triggerAcknowledged.load(); }
    void SetTriggerAcknowledged(uint16_t value) { triggerAcknowledged.store(value); }

    // Firmware bytes sent in the current transfer.
    uint32_t BytesSent() const { return bytesSent.load(); }
    void SetBytesSent(uint32_t value) { bytesSent.store(value); }

    // 1 once the upgraded switch answered a discovery request.
    uint16_t Rediscovered() const { return rediscovered.load(); }
    void SetRediscovered(uint16_t value) { rediscovered.store(value); }

    // Discovery passes of the running result check.
    uint32_t ResultPassCount() const { return resultPassCount.load(); }
    void SetResultPassCount(uint32_t value) { resultPassCount.store(value); }

    // Zeroes every field, as at the start of the program.
    void Clear();

private:
    std::atomic<uint32_t> targetAddress{0};
    char targetMacText[kMacTextSize] = {};
    char firmwarePath[kPathSize] = {};
    files::FileIdentity firmwareFile;
    std::atomic<uint16_t> triggerAcknowledged{0};
    std::atomic<uint32_t> bytesSent{0};
    std::atomic<uint16_t> rediscovered{0};
    std::atomic<uint32_t> resultPassCount{0};
};

} // namespace nelumo
