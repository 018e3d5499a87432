/*
 * Loads libssl.so with dlopen and resolves each function the OpenSsl table names with dlsym.
 * LoadOpenSsl keeps the result in a function-local static, so the first caller does the loading
 * and every later caller, on any thread, gets the same table. A failure is kept as null and not
 * retried.
 */
#include "exporter/OpenSsl.h"

#include <dlfcn.h>

#include <optional>

namespace nelumo::exporter {
namespace {

template <typename Function> bool Find(void* library, const char* name, Function& function) {
    // A missing name leaves that member null and gives false.
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

std::optional<OpenSsl> Load() {
    // Never closed: civetweb holds it open too, and the functions serve until the end.
    void* library = ::dlopen("libssl.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    OpenSsl o{};
    // The && chain stops at the first name not found, and any miss drops the whole table, so no
    // caller ever sees one only partly filled.
    const bool found =
        Find(library, "TLS_server_method", o.TLS_server_method) &&
        Find(library, "SSL_CTX_new", o.SSL_CTX_new) &&
        Find(library, "SSL_CTX_free", o.SSL_CTX_free) &&
        Find(library, "SSL_CTX_ctrl", o.SSL_CTX_ctrl) &&
        Find(library, "SSL_CTX_use_certificate_chain_file", o.SSL_CTX_use_certificate_chain_file) &&
        Find(library, "SSL_CTX_use_PrivateKey_file", o.SSL_CTX_use_PrivateKey_file) &&
        Find(library, "SSL_CTX_check_private_key", o.SSL_CTX_check_private_key) &&
        Find(library, "SSL_CTX_get0_certificate", o.SSL_CTX_get0_certificate) &&
        Find(library, "X509_get0_notBefore", o.X509_get0_notBefore) &&
        Find(library, "X509_get0_notAfter", o.X509_get0_notAfter) &&
        Find(library, "ASN1_TIME_to_tm", o.ASN1_TIME_to_tm) &&
        Find(library, "ERR_peek_last_error", o.ERR_peek_last_error) &&
        Find(library, "ERR_clear_error", o.ERR_clear_error) &&
        Find(library, "EVP_sha256", o.EVP_sha256) && Find(library, "EVP_Digest", o.EVP_Digest);
    return found ? std::optional(o) : std::nullopt;
}

} // namespace

const OpenSsl* LoadOpenSsl() {
    static const std::optional<OpenSsl> loaded = Load();
    return loaded ? &*loaded : nullptr;
}

} // namespace nelumo::exporter
