#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace nelumo::exporter {

// HTTP basic authentication against bcrypt hashes, as the exporter toolkit's basic_auth_users.
// Any thread may check. bcrypt is slow by design (tens of milliseconds at cost 10), so a
// verified user, password and hash are remembered, by a SHA-256 of the three, for the next
// scrapes; only successes are remembered, a bounded number of them. SHA-256 is OpenSSL's,
// loaded when first needed (OpenSsl.h); bcrypt is libcrypt's.
class BasicAuth {
public:
    enum class Verdict {
        Allowed,
        NoCredentials, // no Authorization header, or not Basic
        Denied,        // malformed credentials, an unknown user or a wrong password
    };

    // name → bcrypt hash, each one IsBcryptHash.
    explicit BasicAuth(std::map<std::string, std::string> users);
    BasicAuth(const BasicAuth&) = delete;
    BasicAuth& operator=(const BasicAuth&) = delete;

    // Whether anyone must authenticate: some user is configured.
    bool Required() const { return !users_.empty(); }
    // The value of the request's Authorization header, null when it has none.
    Verdict Check(const char* authorization) const;

    // $2a$, $2b$ or $2y$, a cost of 04 to 31, and 53 characters of bcrypt's base64.
    static bool IsBcryptHash(std::string_view hash);
    // Whether the password hashes to the bcrypt hash, compared in constant time.
    static bool VerifyBcrypt(const std::string& password, const std::string& hash);

private:
    using Digest = std::array<uint8_t, 32>;
    // None when OpenSSL cannot be loaded.
    static std::optional<Digest> DigestOf(const std::string& user, const std::string& password,
                                          const std::string& hash);

    const std::map<std::string, std::string> users_;
    mutable std::mutex cacheLock_;
    mutable std::set<Digest> verified_;        // guarded by cacheLock_
    mutable std::deque<Digest> verifiedOrder_; // oldest first, guarded by cacheLock_
};

} // namespace nelumo::exporter
