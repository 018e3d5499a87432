/*
 * Tests the Basic authentication check of the metrics server. It covers which stored hashes count
 * as bcrypt, which passwords verify against them, and what verdict each Authorization header gets.
 * Hashes are made with the system crypt library and headers with a local base64 encoder.
 */
#include "exporter/BasicAuth.h"

#include <gtest/gtest.h>

#include <crypt.h>

#include <string>

namespace nelumo::exporter {
namespace {

// A bcrypt hash of the password at bcrypt's lowest cost, made as htpasswd -B makes them.
std::string Bcrypt(const std::string& password, const char* prefix = "$2b$") {
    // An empty string comes back when the salt or the hash cannot be made, and the IsBcryptHash
    // checks then fail.
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (::crypt_gensalt_rn(prefix, 4, nullptr, 0, salt, sizeof salt) == nullptr) {
        return "";
    }
    crypt_data data{};
    const char* hash = ::crypt_rn(password.c_str(), salt, &data, sizeof data);
    return hash != nullptr ? hash : "";
}

// Standard base64 after "Basic ": every three bytes become four letters. A last group of one byte
// is padded with two '=' and one of two bytes with one, so "ab" ends in a single '='.
std::string Basic(const std::string& credentials) {
    static const char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "Basic ";
    for (size_t i = 0; i < credentials.size(); i += 3) {
        uint32_t bits = static_cast<uint8_t>(credentials[i]) << 16;
        if (i + 1 < credentials.size()) {
            bits |= static_cast<uint8_t>(credentials[i + 1]) << 8;
        }
        if (i + 2 < credentials.size()) {
            bits |= static_cast<uint8_t>(credentials[i + 2]);
        }
        out += kLetters[(bits >> 18) & 63];
        out += kLetters[(bits >> 12) & 63];
        out += i + 1 < credentials.size() ? kLetters[(bits >> 6) & 63] : '=';
        out += i + 2 < credentials.size() ? kLetters[bits & 63] : '=';
    }
    return out;
}

TEST(BasicAuth, BcryptHashesOfEveryPrefixVerify) {
    // All three bcrypt prefixes verify. A password differing only in one letter's case fails, and
    // so does an empty one.
    for (const char* prefix : {"$2a$", "$2b$", "$2y$"}) {
        const std::string hash = Bcrypt("correct horse", prefix);
        ASSERT_TRUE(BasicAuth::IsBcryptHash(hash)) << hash;
        EXPECT_TRUE(BasicAuth::VerifyBcrypt("correct horse", hash)) << prefix;
        EXPECT_FALSE(BasicAuth::VerifyBcrypt("correct horsE", hash)) << prefix;
        EXPECT_FALSE(BasicAuth::VerifyBcrypt("", hash)) << prefix;
    }
}

TEST(BasicAuth, OnlyBcryptHashesAreTaken) {
    const std::string good = Bcrypt("x");
    // Each is one step from a valid hash: a character short, a character over, an unknown prefix,
    // cost 03, cost 32, a cost that is not a number, a character outside the bcrypt alphabet,
    // another crypt format, and plain text.
    for (const std::string& hash :
         {std::string(""), good.substr(0, 59), good + "a", "$2x$" + good.substr(4),
          "$2b$03$" + good.substr(7), "$2b$32$" + good.substr(7), "$2b$1a$" + good.substr(7),
          good.substr(0, 20) + "!" + good.substr(21), std::string("$1$saltsalt$0123456789"),
          std::string("plain")}) {
        EXPECT_FALSE(BasicAuth::IsBcryptHash(hash)) << hash;
    }
}

TEST(BasicAuth, OnlyAKnownUserWithHerPasswordIsAllowed) {
    // Alice's password holds a colon, so only the first colon may split user from password.
    const BasicAuth auth({{"alice", Bcrypt("s3cret:with colon")}, {"bob", Bcrypt("hunter2")}});
    ASSERT_TRUE(auth.Required());
    using V = BasicAuth::Verdict;
    // The scheme name matches in any case. Bad or unpadded base64 and a missing colon are denials,
    // while a scheme other than Basic counts as no credentials.
    const struct {
        std::string header;
        V verdict;
    } cases[] = {
        {Basic("alice:s3cret:with colon"), V::Allowed},
        {"basic " + Basic("bob:hunter2").substr(6), V::Allowed},
        {Basic("bob:hunter2"), V::Allowed}, // again, now from what was remembered
        {Basic("alice:hunter2"), V::Denied},
        {Basic("mallory:hunter2"), V::Denied},
        {Basic("alice"), V::Denied},
        {Basic(":"), V::Denied},
        {"Basic not*base64", V::Denied},
        {"Basic YWxpY2U6czNjcmV0", V::Denied}, // alice:s3cret, without its padding
        {"Bearer abc", V::NoCredentials},
        {"", V::NoCredentials},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(auth.Check(c.header.c_str()), c.verdict) << c.header;
    }
    // A null header gives NoCredentials, as an empty one does.
    EXPECT_EQ(auth.Check(nullptr), V::NoCredentials);
    // A password the cache remembers for one user is not another's.
    EXPECT_EQ(auth.Check(Basic("alice:hunter2").c_str()), V::Denied);
}

TEST(BasicAuth, NoUsersRequireNothing) {
    EXPECT_FALSE(BasicAuth({}).Required());
}

} // namespace
} // namespace nelumo::exporter
