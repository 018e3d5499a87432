// The simulated switch of the test LAN taking any datagram: management requests (discover,
// poll, set requests, the upgrade trigger) and TFTP packets to its port 69, one after the
// other, with time passing between them. Whatever comes, its replies are well formed, its
// settings stay within what a switch can hold, and its TFTP state stays bounded.
//
// Input: one byte of set-up, then datagrams until the input ends.
//   set-up bits 0-2  which of eight generated switches (interface versions 1 to 3, DHCP on
//                    and off, with and without a group interval)
//          bit 3     it answers a set request once per command and sequence number
//          bit 4     it fails DHCP refreshes
//          bit 5     it cannot be configured until it has new firmware
//          bit 6     its TFTP server drops and refuses acknowledgements
//          bit 7     its reply status is 3 whatever happened
//   datagram: one byte of flags, a 16-bit length, the bytes (fewer when the input ends)
//          flags bit 0     to the TFTP port, else to the management port
//          flags bit 1     it came by broadcast or to the group
//          flags bits 2-3  the client's port, for TFTP
//          flags bits 4-7  seconds that pass before it, in fives
#include "FuzzInput.h"
#include "Require.h"

#include "Responder.h"
#include "SetRequest.h"
#include "SwitchConfig.h"
#include "TftpServer.h"
#include "protocol/ByteOrder.h"
#include "protocol/PacketHeader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace nelumo::agent;
using nelumo::kHeaderSize;
using nelumo::kMaxDatagramSize;
using nelumo::LoadBe16;
using nelumo::PacketHeader;
using nelumo::ReadHeader;
using nelumo::fuzz::FuzzInput;
using nelumo::fuzz::Require;

// The tag of the shipped settings ("NLMO"), which the seed datagrams carry.
constexpr uint32_t kTag = 0x4E4C4D4F;
constexpr uint32_t kWorkstation = 0xC6336401; // 198.51.100.1
constexpr uint16_t kClientPorts[] = {64517, 64518, 1024, 69};

SwitchConfig MakeSwitch(uint8_t setup) {
    static const std::vector<SwitchConfig> generated = GenerateSwitches(8);
    SwitchConfig sw = generated[setup & 0x07];
    sw.answerOnce = (setup & 0x08) != 0;
    sw.dhcpRefreshFails = (setup & 0x10) != 0;
    sw.configurable = (setup & 0x20) == 0;
    if (setup & 0x40) {
        sw.tftpFaults.dropEvery = 3;
        sw.tftpFaults.dropBlock = 2;
        sw.tftpFaults.errorBlock = 5;
        sw.tftpFaults.errorCode = 3;
        sw.tftpFaults.errorText = "Disk full";
    }
    if (setup & 0x80) {
        sw.fault = Fault::Status;
        sw.faultStatus = 3;
    }
    return sw;
}

void CheckSwitch(const SwitchConfig& sw) {
    Require(sw.productName.size() <= kMaxProductName && sw.systemName.size() <= kMaxSystemName &&
                sw.location.size() <= kMaxLocation,
            "a switch's texts fit the program's fields");
    Require(!sw.password.empty() && sw.password.size() <= kMaxPassword,
            "a switch keeps a password that fits");
    Require(IsAssignableAddress(sw.ip), "a switch keeps an address of the test LAN");
    Require(sw.tftp.transfers.size() <= kMaxTftpTransfers, "a switch keeps at most 8 transfers");
}

void CheckReply(const SwitchConfig& sw, const std::vector<uint8_t>& request,
                const Datagram& reply) {
    if (reply.empty()) {
        return;
    }
    Require(reply.size() >= kHeaderSize && reply.size() <= kMaxDatagramSize,
            "a reply is a header and at most one datagram");
    PacketHeader asked, answered;
    ReadHeader(request.data(), request.size(), asked);
    ReadHeader(reply.data(), reply.size(), answered);
    Require(answered.headerTag == kTag && std::equal(sw.mac, sw.mac + 6, answered.mac) &&
                answered.sequence == asked.sequence,
            "a reply carries the tag, the switch's MAC and the request's sequence number");
}

void CheckTftpReply(const Datagram& reply) {
    if (reply.empty()) {
        return;
    }
    Require(reply.size() >= 4, "a TFTP reply has its opcode and number");
    const uint16_t opcode = LoadBe16(reply.data());
    Require((opcode == kTftpAck && reply.size() == 4) ||
                (opcode == kTftpError && reply.back() == 0),
            "a TFTP reply is an acknowledgement or a terminated ERROR");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    SwitchConfig sw = MakeSwitch(input.Byte());
    uint64_t nowMs = 1000;
    while (!input.Empty()) {
        const uint8_t flags = input.Byte();
        const std::vector<uint8_t> datagram = input.Piece();
        nowMs += uint64_t(flags >> 4) * 5000;
        if (flags & 0x01) {
            const uint16_t port = kClientPorts[(flags >> 2) & 0x03];
            const TftpOutcome outcome = HandleTftp(
                sw, kWorkstation, port, FuzzInput::DataOf(datagram), datagram.size(), nowMs);
            CheckTftpReply(outcome.reply);
            Require(!outcome.imageComplete || sw.tftp.image.present, "a complete image is kept");
        } else {
            RequestContext context;
            context.headerTag = kTag;
            context.nowMs = nowMs;
            context.shared = (flags & 0x02) != 0;
            // Even addresses are free, odd ones taken by another host.
            context.claimAddress = [](uint32_t address) { return (address & 1) == 0; };
            const Datagram reply =
                Respond(sw, FuzzInput::DataOf(datagram), datagram.size(), context);
            CheckReply(sw, datagram, reply);
        }
        CheckSwitch(sw);
    }
    return 0;
}
