/*
 * Checks HTTP basic credentials. Check decodes the header's base64 and splits user from password
 * at the first colon. It then runs a libcrypt bcrypt comparison against that user's hash, or
 * against a fixed hash when the user is unknown. A success is remembered as a SHA-256 of the
 * length-prefixed user, password and hash, in a set bounded by a first-in, first-out queue under
 * one mutex, so the same credentials skip bcrypt next time. Decoded and joined credential text is
 * zeroed with explicit_bzero once used.
 */
#include "exporter/BasicAuth.h"

#include "exporter/OpenSsl.h"

#include <crypt.h>

#include <cstring>
#include <optional>
#include <string.h>
#include <strings.h>

namespace nelumo::exporter {
namespace {

// Enough for every client that scrapes one watcher, each with a password or two.
constexpr size_t kMaxVerified = 256;

// An unknown user costs one bcrypt check too, against this hash (cost 10, of a password
// nobody knows), so that the time of an answer does not tell which users exist.
constexpr char kStandInHash[] = "$2y$10$DBYlW3TSoj5jknjNKQunxOZRyi1tqYoLpj/iCfwET6uDV4H2gPnCC";

bool IsBcryptLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '/';
}

// The standard base64 alphabet; anything else, '=' included, gives -1, which makes the decode
// fail.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// Standard base64 with its padding; none for anything else.
std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    size_t padding = 0;
    // At most two trailing '=' count as padding; a third stays in the text and fails at
    // Base64Value.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < text.size() - padding; ++i) {
        const int value = Base64Value(text[i]);
        if (value < 0) {
            return std::nullopt;
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        // Each character adds 6 bits, and a byte comes out whenever 8 are held. "TWFu" gives 24
        // bits and three bytes; "TQ==" gives 12 bits, one byte, and 4 leftover bits are dropped.
        // Only the low bits of the shifted value matter, and the & 0xff picks the byte.
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    return out;
}

// Whether the two texts are the same, in a time that does not tell where they differ.
bool SameInConstantTime(const char* a, const char* b, size_t size) {
    // Differences are ORed with no early exit, so the loop always runs size steps.
    unsigned char differ = 0;
    for (size_t i = 0; i < size; ++i) {
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return differ == 0;
}

void Wipe(std::string& text) {
    ::explicit_bzero(text.data(), text.size());
}

} // namespace

BasicAuth::BasicAuth(std::map<std::string, std::string> users) : users_(std::move(users)) {}

bool BasicAuth::IsBcryptHash(std::string_view hash) {
    if (hash.size() != 60 || hash[0] != '$' || hash[1] != '2' ||
        (hash[2] != 'a' && hash[2] != 'b' && hash[2] != 'y') || hash[3] != '$' || hash[6] != '$') {
        return false;
    }
    if (hash[4] < '0' || hash[4] > '3' || hash[5] < '0' || hash[5] > '9') {
        return false;
    }
    // Digits '1','0' give 10; hash[4] at most '3' already caps the cost at 39, and this check
    // narrows it to 4 through 31.
    const int cost = (hash[4] - '0') * 10 + (hash[5] - '0');
    if (cost < 4 || cost > 31) {
        return false;
    }
    // Characters 7 to 59 are the 53 of salt and hash.
    for (size_t i = 7; i < hash.size(); ++i) {
        if (!IsBcryptLetter(hash[i])) {
            return false;
        }
    }
    return true;
}

bool BasicAuth::VerifyBcrypt(const std::string& password, const std::string& hash) {
    crypt_data data{};
    // crypt_rn reads the variant, cost and salt from the hash and works only in data, so threads
    // share no state; its result lives in data, which is why the comparison comes before the wipe.
    const char* made = ::crypt_rn(password.c_str(), hash.c_str(), &data, sizeof data);
    const bool same = made != nullptr && std::strlen(made) == hash.size() &&
                      SameInConstantTime(made, hash.data(), hash.size());
    ::explicit_bzero(&data, sizeof data);
    return same;
}

std::optional<BasicAuth::Digest>
BasicAuth::DigestOf(const std::string& user, const std::string& password, const std::string& hash) {
    const OpenSsl* openSsl = LoadOpenSsl();
    if (openSsl == nullptr) {
        return std::nullopt;
    }
    // Lengths first, so that no two triples give the same bytes.
    std::string bytes;
    // User "a", password "bc" and a 60-character hash H give "1:a2:bc60:" then H; without the
    // lengths, "ab"+"c" and "a"+"bc" would give the same bytes.
    for (const std::string* part : {&user, &password, &hash}) {
        bytes += std::to_string(part->size()) + ":" + *part;
    }
    Digest digest{};
    unsigned int size = 0;
    const bool made = openSsl->EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size,
                                          openSsl->EVP_sha256(), nullptr) == 1;
    Wipe(bytes);
    return made ? std::optional(digest) : std::nullopt;
}

BasicAuth::Verdict BasicAuth::Check(const char* authorization) const {
    constexpr char kScheme[] = "Basic ";
    // The scheme is compared regardless of case; a missing header or another scheme is
    // NoCredentials, not Denied.
    if (authorization == nullptr ||
        ::strncasecmp(authorization, kScheme, sizeof kScheme - 1) != 0) {
        return Verdict::NoCredentials;
    }
    std::string_view encoded(authorization + sizeof kScheme - 1);
    while (!encoded.empty() && encoded.front() == ' ') {
        encoded.remove_prefix(1);
    }
    std::optional<std::string> decoded = DecodeBase64(encoded);
    // A failed decode and a text without ':' are both Denied; the password may hold colons, since
    // only the first one splits.
    const size_t colon = decoded ? decoded->find(':') : std::string::npos;
    if (colon == std::string::npos) {
        return Verdict::Denied;
    }
    const std::string user = decoded->substr(0, colon);
    std::string password = decoded->substr(colon + 1);
    Wipe(*decoded);
    const auto found = users_.find(user);
    // The conditional yields a std::string either way, kept alive by the reference for the rest of
    // Check.
    const std::string& hash = found != users_.end() ? found->second : kStandInHash;
    // Without OpenSSL's SHA-256 nothing is remembered: each request pays bcrypt.
    const std::optional<Digest> digest = DigestOf(user, password, hash);
    // Only a known user's digest is looked up, so an unknown user never skips bcrypt.
    if (digest && found != users_.end()) {
        const std::lock_guard lock(cacheLock_);
        if (verified_.count(*digest) != 0) {
            Wipe(password);
            return Verdict::Allowed;
        }
    }
    const bool verified = VerifyBcrypt(password, hash) && found != users_.end();
    Wipe(password);
    if (!verified) {
        return Verdict::Denied;
    }
    if (digest) {
        const std::lock_guard lock(cacheLock_);
        // A digest that is already present, as when two threads verify the same credentials at
        // once, is not queued twice, so the set and the queue keep the same members; past
        // kMaxVerified the oldest is evicted from both.
        if (verified_.insert(*digest).second) {
            verifiedOrder_.push_back(*digest);
            if (verifiedOrder_.size() > kMaxVerified) {
                verified_.erase(verifiedOrder_.front());
                verifiedOrder_.pop_front();
            }
        }
    }
    return Verdict::Allowed;
}

} // namespace nelumo::exporter
