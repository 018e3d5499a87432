#include "cli/tool/WatchTraffic.h"

#include "devices/DeviceColumns.h"
#include "monitoring/TrapStore.h"
#include "protocol/Commands.h"
#include "protocol/FieldText.h"
#include "protocol/IpText.h"
#include "protocol/PacketHeader.h"

#include <algorithm>

namespace nelumo::cli {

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
    PacketHeader header;
    const size_t length = size_t(std::max(datagram.length, 0));
    if (!ReadHeader(datagram.bytes, length, header) || header.headerTag != traffic_.headerTag ||
        header.minorVersion != kMinorVersion) {
        traffic_.metrics.CountDatagramDropped(kDropMalformed);
    } else {
        {
            const std::lock_guard lock(traffic_.lock);
            traffic_.lastReply[datagram.sender] = traffic_.now();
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

void CountTrap(exporter::WatchMetrics& metrics, const uint8_t* payload, size_t length) {
    TrapPayload trap;
    if (!ParseTrapPayload(payload, length, trap)) {
        metrics.CountDatagramDropped(kDropMalformed);
        return;
    }
    char address[kDottedTextSize];
    FormatIpText(trap.address, address);
    if (!metrics.CountTrap(address)) {
        metrics.CountDatagramDropped(kDropUnknownSender);
    }
}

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
