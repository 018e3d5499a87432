/*
 * Parses a set request's attribute list into a SetRequest and applies it to a simulated switch.
 * ApplySetRequest computes every new value into locals, each gated by capability word 0. It checks
 * them all, asks the address claim last, and only then writes the switch, so a refused request
 * changes nothing.
 */
#include "SetRequest.h"

#include "LabGuard.h"
#include "protocol/Attributes.h"
#include "protocol/ByteOrder.h"
#include "protocol/Commands.h"

namespace nelumo::agent {

namespace {

// The group intervals a switch accepts besides 0 (off).
constexpr int32_t kMinGroupInterval = 120;
constexpr int32_t kMaxGroupInterval = 1225;

bool IsContiguousMask(uint32_t mask) {
    // Ones from the top, then zeros: the inverted mask plus one is a power of two.
    const uint32_t hostPart = ~mask;
    // Mask 0xFFFFFF00 has host part 0xFF, and 0xFF & 0x100 is 0, so it is accepted. Mask
    // 0xFFFF00FF gives 0xFF00 & 0xFF01 = 0xFF00, so it is refused. A zero mask passes the bit test
    // because 0xFFFFFFFF + 1 wraps to 0, hence the explicit check.
    return mask != 0 && (hostPart & (hostPart + 1)) == 0;
}

bool Allowed(const SwitchConfig& sw, uint16_t type) {
    // Only capability word 0 decides which attributes a switch acts on.
    return (sw.capabilities[0] & AttributeMaskBit(type)) != 0;
}

// A value of 0.0.0.0 leaves the address alone while DHCP hands the addresses out.
std::optional<uint32_t> Effective(const std::optional<uint32_t>& value, bool dhcpOn) {
    // An absent value, or 0 while DHCP is on, gives nullopt so the caller keeps the current
    // setting; with DHCP off, 0 goes through to the usual checks.
    if (!value || (dhcpOn && *value == 0))
        return std::nullopt;
    return value;
}

} // namespace

bool ParseSetAttributes(const uint8_t* data, size_t n, uint16_t interfaceVersion, SetRequest& out) {
    size_t at = 0;
    while (at < n) {
        if (n - at < kAttributeHeaderSize)
            return false;
        const uint16_t type = LoadBe16(data + at);
        const uint16_t length = LoadBe16(data + at + 2);
        // The length covers the item header too, so anything shorter could not advance the cursor;
        // comparing with n - at avoids adding to at.
        if (length < kAttributeHeaderSize || length > n - at)
            return false;
        const uint8_t* value = data + at + kAttributeHeaderSize;
        const size_t size = length - kAttributeHeaderSize;
        const std::string text(reinterpret_cast<const char*>(value), size);
        // Advancing before the switch lets unknown types fall into default and still be skipped by
        // their declared length.
        at += length;
        switch (type) {
        case ATTR_PRODUCT_NAME:
            out.productName = text;
            break;
        case ATTR_SYSTEM_NAME:
            out.systemName = text;
            break;
        case ATTR_LOCATION:
            out.location = text;
            break;
        case ATTR_PASSWORD:
            out.password = text;
            break;
        case ATTR_NEW_PASSWORD:
            out.newPassword = text;
            break;
        case ATTR_IP_ADDRESS:
        case ATTR_SUBNET_MASK:
        case ATTR_GATEWAY:
        case ATTR_TRAP_IP:
        case ATTR_GROUP_INTERVAL: {
            if (size != 4)
                return false;
            const uint32_t word = LoadBe32(value);
            if (type == ATTR_IP_ADDRESS)
                out.ip = word;
            else if (type == ATTR_SUBNET_MASK)
                out.subnetMask = word;
            else if (type == ATTR_GATEWAY)
                out.gateway = word;
            else if (type == ATTR_TRAP_IP)
                out.trapIp = word;
            else
                out.groupInterval = static_cast<int32_t>(word);
            break;
        }
        case ATTR_DHCP:
            if (size != (interfaceVersion == 1 ? 1u : 2u))
                return false;
            // Version 1 sends one byte; other versions send a big-endian 16-bit value.
            out.dhcp = size == 1 ? value[0] : LoadBe16(value);
            break;
        default:
            break; // nothing a switch sets
        }
    }
    return true;
}

bool PasswordAccepted(const SwitchConfig& sw, const SetRequest& request) {
    if (!request.password)
        return !Allowed(sw, ATTR_PASSWORD);
    return *request.password == sw.password;
}

bool IsAssignableAddress(uint32_t hostOrder) {
    const uint32_t host = hostOrder & 0xFF;
    return IsDocumentationAddress(hostOrder) && host != 0 && host != 1 && host != 255;
}

uint16_t ApplySetRequest(SwitchConfig& sw, const SetRequest& request,
                         const AddressClaim& claimAddress) {
    // Every value is checked before anything changes.
    auto text = [&](uint16_t type, const std::optional<std::string>& value, size_t limit,
                    std::string current, bool& ok) {
        // An over-long text is still returned but clears ok, so the whole request is refused
        // further down.
        if (!Allowed(sw, type) || !value)
            return current;
        if (value->size() > limit)
            ok = false;
        return *value;
    };
    bool ok = true;
    const std::string product =
        text(ATTR_PRODUCT_NAME, request.productName, kMaxProductName, sw.productName, ok);
    const std::string name =
        text(ATTR_SYSTEM_NAME, request.systemName, kMaxSystemName, sw.systemName, ok);
    const std::string location =
        text(ATTR_LOCATION, request.location, kMaxLocation, sw.location, ok);
    const std::string password =
        text(ATTR_NEW_PASSWORD, request.newPassword, kMaxPassword, sw.password, ok);
    if (Allowed(sw, ATTR_NEW_PASSWORD) && request.newPassword && request.newPassword->empty())
        ok = false;

    const uint16_t dhcp = Allowed(sw, ATTR_DHCP) && request.dhcp ? *request.dhcp : sw.dhcpState;
    const bool dhcpOn = dhcp != 0;
    uint32_t ip = sw.ip;
    if (const auto value = Effective(request.ip, dhcpOn); value && Allowed(sw, ATTR_IP_ADDRESS)) {
        ok = ok && IsAssignableAddress(*value);
        ip = *value;
    }
    uint32_t mask = sw.subnetMask;
    if (const auto value = Effective(request.subnetMask, dhcpOn);
        value && Allowed(sw, ATTR_SUBNET_MASK)) {
        ok = ok && IsContiguousMask(*value);
        mask = *value;
    }
    uint32_t gateway = sw.gateway;
    if (const auto value = Effective(request.gateway, dhcpOn); value && Allowed(sw, ATTR_GATEWAY))
        gateway = *value;
    uint32_t trap = sw.trapIp;
    if (request.trapIp && Allowed(sw, ATTR_TRAP_IP)) {
        ok = ok && (*request.trapIp == 0 || IsDocumentationAddress(*request.trapIp));
        trap = *request.trapIp;
    }
    int32_t interval = sw.groupInterval;
    if (request.groupInterval && Allowed(sw, ATTR_GROUP_INTERVAL)) {
        interval = *request.groupInterval;
        ok = ok &&
             (interval == 0 || (interval >= kMinGroupInterval && interval <= kMaxGroupInterval));
    }
    if (!ok)
        return STATUS_PARAMETERS;
    // Taking a new address touches the network, so it comes after every other check.
    if (ip != sw.ip && claimAddress && !claimAddress(ip))
        return STATUS_PARAMETERS;

    // Reached only after every check and the claim succeeded; all fields change together.
    sw.productName = product;
    sw.systemName = name;
    sw.location = location;
    sw.password = password;
    sw.dhcpState = dhcp;
    sw.ip = ip;
    sw.subnetMask = mask;
    sw.gateway = gateway;
    sw.trapIp = trap;
    sw.groupInterval = interval;
    return STATUS_OK;
}

} // namespace nelumo::agent
