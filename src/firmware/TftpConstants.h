#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nelumo {

// Ports: every packet goes to the switch's TFTP port; the switch answers to our fixed port.
inline constexpr uint16_t kTftpServerPort = 69;
inline constexpr uint16_t kTftpLocalPort = 64517;

// Timers of the upgrade window that drive the retransmissions.
inline constexpr int kDataTimerId = 1;
inline constexpr int kRequestTimerId = 2;
inline constexpr int kDataTimerPeriodMs = 1500;
inline constexpr int kRequestTimerPeriodMs = 1500;
// The pause between the last acknowledgement and the end of the transfer, so that the
// switch has written the firmware before the result check starts.
inline constexpr int kFinishPauseMs = 5000;

// Resends before giving up: of one DATA block, and of the write request.
inline constexpr uint32_t kMaxDataResends = 10;
inline constexpr uint32_t kMaxRequestResends = 5;

// TFTP opcodes.
inline constexpr uint16_t kTftpOpWriteRequest = 2;
inline constexpr uint16_t kTftpOpData = 3;
inline constexpr uint16_t kTftpOpAck = 4;
inline constexpr uint16_t kTftpOpError = 5;

inline constexpr size_t kTftpBlockSize = 512;
inline constexpr size_t kTftpHeaderSize = 4; // opcode and block number or error code
// Buffers: the write request, a DATA packet, a received datagram (longer ones are cut),
// and the text of an ERROR packet with its terminating zero.
inline constexpr size_t kRequestBufferSize = 512;
inline constexpr size_t kDataBufferSize = 520;
inline constexpr size_t kTransferReceiveSize = 512;
inline constexpr size_t kErrorTextSize = 100;
// The ERROR packet that tells the switch a transfer is abandoned (RFC 1350 code 0, "not
// defined, see error message"), sent only when the command line is interrupted.
inline constexpr uint16_t kCancelErrorCode = 0;
inline constexpr char kCancelErrorText[] = "Upgrade cancelled";
inline constexpr size_t kErrorBufferSize = kTftpHeaderSize + kErrorTextSize;
// lastBlock before the final block was sent.
inline constexpr uint16_t kNoLastBlock = 65535;

// Block numbers are 16-bit and the file position is the acknowledged block times 512, so a
// firmware file must be smaller than this (65535 blocks): the window refuses a file of this
// size or more before the trigger, and the engine refuses to read one.
inline constexpr uint32_t kFirmwareSizeLimit = 65535u * kTftpBlockSize;

// The transfer mode named in the write request.
inline constexpr char kTftpMode[] = "octet";

// Texts of the Upgrade State box.
inline constexpr char kWaitText[] = "Wait....";
inline constexpr char kUpgradingFormat[] = "Upgrading...%ld/%ld bytes";
inline constexpr char kCompleteFormat[] = "Complete...%ld/%ld bytes";
inline constexpr char kDeviceNotFoundText[] = "Device not found";
inline constexpr char kTransferFailedFormat[] = "Firmware upgrade failed, translate %ld/%ld bytes";
inline constexpr char kAfterErrorText[] = " ";
// The firmware file changed on disk during the transfer: in the box and in the event log.
inline constexpr char kFileChangedFormat[] =
    "Firmware file changed on disk, upgrade stopped at %ld/%ld bytes";

// Message boxes.
inline constexpr char kCreateSocketErrorText[] = "Create tftp socket error.";
inline constexpr char kBindSocketErrorText[] = "Bind tftps socket error";
inline constexpr char kWriteRequestErrorText[] = "Write request send error";
inline constexpr char kInvalidFirmwareText[] = "Invalid firmware file.";
inline constexpr char kUpgradeFailedText[] = "Firmware upgrade failed.";
inline constexpr char kFileChangedText[] =
    "The firmware file changed on disk during the upgrade.\nThe upgrade was stopped, so that "
    "the switch is sent no mixture of two files.";
// Appended to a switch's error text when its capabilities say it reboots by itself.
inline constexpr char kRebootHint[] = "\nThe device will reboot. Please wait";
// Bits 29 to 31 of the fourth capability word: all clear means the switch reboots.
inline constexpr uint32_t kNoRebootHintBits = 0xE0000000u;

} // namespace nelumo
