/*
 * Checks how a reply's status field becomes a status code and the message shown for it. Only the
 * low four bits count, so 0x0012 gives the password code and 0xABCF gives 15. StatusMessage
 * returns null for STATUS_OK and one shared unknown-error text for codes 7 to 15.
 */
#include "protocol/Commands.h"

#include <gtest/gtest.h>

#include <string>

namespace nelumo {
namespace {

// What the operator is shown for the status field of a reply.
TEST(CommandsTest, StatusFieldGivesCodeAndMessage) {
    const struct {
        uint16_t statusField;
        uint16_t code;
        const char* message;
    } kCases[] = {
        {0x0000, STATUS_OK, nullptr},
        {0xFFF0, STATUS_OK, nullptr},
        {0x0001, STATUS_PROTOCOL_VERSION, "Protocol version error."},
        {0x0002, STATUS_PASSWORD, "Password error."},
        {0x0012, STATUS_PASSWORD, "Password error."},
        {0x0003, STATUS_COMMAND, "Command error."},
        {0x0004, STATUS_PARAMETERS, "Parameters error"},
        {0x0005, STATUS_ACL, "Acl error"},
        {0x0006, STATUS_DHCP_REFRESH, "Dhcp refresh fail"},
        {0x0007, 7, "Unknow error"},
        {0x0009, 9, "Unknow error"},
        {0x000F, 15, "Unknow error"},
        {0xABCF, 15, "Unknow error"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.statusField);
        const uint16_t code = StatusCode(c.statusField);
        EXPECT_EQ(code, c.code);
        const char* message = StatusMessage(code);
        // A null expectation is checked on its own, since a std::string cannot be built from a
        // null pointer.
        if (c.message == nullptr) {
            EXPECT_EQ(message, nullptr);
        } else {
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(std::string(message), c.message);
        }
    }
}

} // namespace
} // namespace nelumo
