// Feeds whole datagrams to the attribute decoder, the way the receiver hands them over.
#include "protocol/AttributeCodec.h"
#include "protocol/DeviceEntry.h"
#include "protocol/PacketHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nelumo;
    if (size > kMaxDatagramSize) {
        size = kMaxDatagramSize;
    }
    // Exactly the datagram's bytes on the heap, so that any read past it is reported.
    const auto datagram = std::make_unique<uint8_t[]>(size);
    if (size > 0) {
        std::memcpy(datagram.get(), data, size);
    }

    PacketHeader header;
    const bool whole = ReadHeader(datagram.get(), size, header);

    DeviceEntry record{};
    record.headerTag = header.headerTag;
    record.lastCommand = header.command;
    record.protocolVersion = header.protocolVersion;
    record.interfaceVersion = header.interfaceVersion;
    record.minorVersion = header.minorVersion;
    record.dhcpState = kDhcpStateNotReported;
    record.groupInterval = kGroupIntervalNotReported;
    SetDefaultCapabilities(record, header.interfaceVersion);

    if (whole) {
        DecodeAttributes(datagram.get() + kHeaderSize, size - kHeaderSize, record);
    }

    // Every text field must still end inside itself.
    for (const std::string_view text :
         {FieldText(record.productName), FieldText(record.systemName), FieldText(record.location),
          FieldText(record.ipText), FieldText(record.trapIpText), FieldText(record.subnetMaskText),
          FieldText(record.gatewayText), FieldText(record.password)}) {
        if (text.data()[text.size()] != '\0') {
            std::abort();
        }
    }
    return 0;
}
