/*
 * Counts what passes through the watcher's sockets and records when each listed switch last
 * answered. CountingSocket forwards every call to the socket it wraps. SendTo counts a poll only
 * when the send worked and the bytes parse as a poll header. Receive counts each datagram read and
 * the kernel's new drops, then either counts a bad header as malformed or, under Traffic's lock,
 * notes the sender in ReplyTimes and calls onReply. ReplyTimes is a vector sorted by address that
 * Keep rebuilds and Note and Last search by binary search.
 */
#include "cli/tool/WatchTraffic.h"

#include "devices/DeviceColumns.h"
#include "monitoring/TrapStore.h"
#include "protocol/Commands.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "protocol/PacketHeader.h"

#include <algorithm>

namespace nelumo::cli {

// Sorting and removing duplicates is what lets Note and Last use lower_bound. Each address takes
// its time from the old vector through Last, and a new one starts empty. For example, times_ {1:
// t} and Keep({3, 1, 1}) give {1: t, 3: none}.
void ReplyTimes::Keep(std::vector<uint32_t> addresses) {
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    std::vector<std::pair<uint32_t, std::optional<Clock::time_point>>> kept;
    kept.reserve(addresses.size());
    for (const uint32_t address : addresses) {
        // Last still searches the old times_ here, because the vector is only replaced after the
        // loop.
        kept.emplace_back(address, Last(address));
    }
    times_ = std::move(kept);
}

void ReplyTimes::Note(uint32_t sender, Clock::time_point when) {
    // A sender that is not listed finds no equal entry and is ignored, so Note never inserts and
    // the vector keeps the size Keep gave it.
    const auto at = std::lower_bound(times_.begin(), times_.end(), sender,
                                     [](const auto& entry, uint32_t a) { return entry.first < a; });
    if (at != times_.end() && at->first == sender) {
        at->second = when;
    }
}

std::optional<ReplyTimes::Clock::time_point> ReplyTimes::Last(uint32_t address) const {
    const auto at = std::lower_bound(times_.begin(), times_.end(), address,
                                     [](const auto& entry, uint32_t a) { return entry.first < a; });
    if (at != times_.end() && at->first == address) {
        return at->second;
    }
    return std::nullopt;
}

CountingSocket::CountingSocket(std::unique_ptr<DatagramSocket> socket, Traffic& traffic)
    : socket_(std::move(socket)), traffic_(traffic) {}

bool CountingSocket::Open() {
    return socket_->Open();
}

bool CountingSocket::Bind(uint16_t port) {
    return socket_->Bind(port);
}

bool CountingSocket::JoinGroup(const char* group) {
    return socket_->JoinGroup(group);
}

bool CountingSocket::DropGroup(const char* group) {
    return socket_->DropGroup(group);
}

bool CountingSocket::JoinGroupOn(const char* group, int index) {
    return socket_->JoinGroupOn(group, index);
}

bool CountingSocket::DropGroupOn(const char* group, int index) {
    return socket_->DropGroupOn(group, index);
}

bool CountingSocket::SetBroadcast() {
    return socket_->SetBroadcast();
}

bool CountingSocket::SendTo(uint32_t address, uint16_t port, const uint8_t* data, size_t n) {
    const bool sent = socket_->SendTo(address, port, data, n);
    PacketHeader header;
    // A failed send, a short buffer or any other command counts nothing.
    if (sent && ReadHeader(data, n, header) && header.command == CMD_POLL) {
        traffic_.metrics.CountPollSent();
    }
    return sent;
}

bool CountingSocket::SendToVia(uint32_t address, uint16_t port, const uint8_t* data, size_t n,
                               int index) {
    return socket_->SendToVia(address, port, data, n, index);
}

bool CountingSocket::Receive(ReceivedDatagram& datagram) {
    if (!socket_->Receive(datagram)) {
        return false;
    }
    traffic_.metrics.CountDatagramReceived();
    // A report of zero is skipped, so socketDrops_ keeps its last value. The subtraction is
    // unsigned: last 4294967290 and now 5 give 11.
    if (datagram.socketDrops != 0) {
        // The count is the socket's since it opened: the difference is new, also past a wrap.
        traffic_.metrics.CountDatagramDropped(kDropReceiveBuffer,
                                              uint32_t(datagram.socketDrops - socketDrops_));
        socketDrops_ = datagram.socketDrops;
    }
    PacketHeader header;
    // A negative length becomes 0, so ReadHeader fails and the datagram counts as malformed.
    const size_t length = size_t(std::max(datagram.length, 0));
    if (!ReadHeader(datagram.bytes, length, header) ||
        !IsAcceptedHeader(header, traffic_.headerTag)) {
        traffic_.metrics.CountDatagramDropped(kDropMalformed);
    } else {
        {
            // Only Note runs under the lock; onReply is called after the lock is released.
            const std::lock_guard lock(traffic_.lock);
            traffic_.replies.Note(datagram.sender, traffic_.now());
        }
        if (traffic_.onReply) {
            traffic_.onReply();
        }
    }
    return true;
}

void CountingSocket::Close() {
    socket_->Close();
}

int CountingSocket::Handle() const {
    return socket_->Handle();
}

// Only a stored trap can return false, through metrics.CountTrap for the dotted address. Every
// drop is counted and returns true.
bool CountTrap(exporter::WatchMetrics& metrics, const TrapReceipt& receipt) {
    switch (receipt.outcome) {
    case TrapOutcome::Stored: {
        char address[kDottedTextSize];
        FormatIpText(receipt.address, address);
        return metrics.CountTrap(address);
    }
    case TrapOutcome::Malformed:
        metrics.CountDatagramDropped(kDropMalformed);
        return true;
    case TrapOutcome::NotMonitored:
        metrics.CountDatagramDropped(kDropUnknownSender);
        return true;
    case TrapOutcome::ForeignSender:
        metrics.CountDatagramDropped(kDropForgedTrap);
        return true;
    }
    // Reached only for a value outside the listed outcomes, which counts nothing.
    return true;
}

// Texts are copied with FieldText. The up state and last reply stay at the sample's defaults.
exporter::SwitchSample SampleOf(const SwitchRecord& record) {
    exporter::SwitchSample sample;
    sample.mac = FieldText(record.macText);
    sample.address = FieldText(record.ipText);
    sample.product = FieldText(record.productName);
    sample.systemName = FieldText(record.systemName);
    sample.firmwareVersion = VersionText(record);
    sample.unansweredPolls = record.unansweredCount;
    return sample;
}

} // namespace nelumo::cli
