/*
 * Checks the incremental Sha256 class against known digests, feeding each message whole and in
 * pieces, and checks that Finish can be called mid-stream.
 */
#include "Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace nelumo::agent {
namespace {

// Feeds text to Update in slices of piece bytes, the last possibly shorter; piece must be above
// zero or the loop never ends, and an empty text never calls Update.
std::string HashOf(const std::string& text, size_t piece) {
    Sha256 hash;
    for (size_t at = 0; at < text.size(); at += piece) {
        const std::string part = text.substr(at, piece);
        hash.Update(reinterpret_cast<const uint8_t*>(part.data()), part.size());
    }
    return Sha256::Hex(hash.Finish());
}

// The standard test vectors (FIPS 180-2 and the NIST examples), fed whole and in pieces that
// cut across the 64-byte blocks.
TEST(AgentSha256Test, StandardVectors) {
    const struct {
        std::string message;
        const char* digest;
    } kCases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55 and 56 bytes: the length still fits the block, or needs one more.
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message.substr(0, 20) + " (" + std::to_string(c.message.size()) + ")");
        // size + 1 gives one Update of the whole message; 7 makes most blocks straddle two calls;
        // 512 hands eight blocks to each call of the long message.
        EXPECT_EQ(HashOf(c.message, c.message.size() + 1), c.digest);
        EXPECT_EQ(HashOf(c.message, 7), c.digest);
        EXPECT_EQ(HashOf(c.message, 512), c.digest);
    }
}

// Finish returns the digest so far without ending the hash: after 'ab' and then 'c', the result is
// the digest of 'abc' listed above.
TEST(AgentSha256Test, FinishLeavesTheHashGoingOn) {
    Sha256 hash;
    const std::string first = "ab";
    hash.Update(reinterpret_cast<const uint8_t*>(first.data()), first.size());
    EXPECT_EQ(Sha256::Hex(hash.Finish()),
              "fb8e20fc2e4c3f248c60c39bd652f3c1347298bb977b8b4d5903b85055620603");
    hash.Update(reinterpret_cast<const uint8_t*>("c"), 1);
    EXPECT_EQ(Sha256::Hex(hash.Finish()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace nelumo::agent
