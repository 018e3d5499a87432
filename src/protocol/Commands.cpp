/*
 * Maps a reply's result code to the text shown for it; STATUS_OK gives nullptr instead of a text,
 * and any code without a case of its own gets the default text.
 */
#include "protocol/Commands.h"

namespace nelumo {

const char* StatusMessage(uint16_t code) {
    switch (code) {
    case STATUS_OK:
        return nullptr;
    case STATUS_PROTOCOL_VERSION:
        return "Protocol version error.";
    case STATUS_PASSWORD:
        return "Password error.";
    case STATUS_COMMAND:
        return "Command error.";
    case STATUS_PARAMETERS:
        return "Parameters error";
    case STATUS_ACL:
        return "Acl error";
    case STATUS_DHCP_REFRESH:
        return "Dhcp refresh fail";
    default:
        return "Unknow error";
    }
}

} // namespace nelumo
