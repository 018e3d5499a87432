#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace nelumo::exporter {

// The OpenSSL functions the web configuration uses, loaded only once TLS or users are
// configured: linked in, libcrypto alone kept 1448 KiB of the watcher resident even when it
// serves plain HTTP to anyone. They come from the libssl.so that civetweb loads too (the
// folder of nelumo-cli's RPATH, src/exporter/CMakeLists.txt), so both use one OpenSSL.
// Each member has the type the header gives the function of its name.
struct OpenSsl {
    decltype(&::TLS_server_method) TLS_server_method;
    decltype(&::SSL_CTX_new) SSL_CTX_new;
    decltype(&::SSL_CTX_free) SSL_CTX_free;
    decltype(&::SSL_CTX_ctrl) SSL_CTX_ctrl;
    decltype(&::SSL_CTX_use_certificate_chain_file) SSL_CTX_use_certificate_chain_file;
    decltype(&::SSL_CTX_use_PrivateKey_file) SSL_CTX_use_PrivateKey_file;
    decltype(&::SSL_CTX_check_private_key) SSL_CTX_check_private_key;
    decltype(&::SSL_CTX_get0_certificate) SSL_CTX_get0_certificate;
    decltype(&::X509_get0_notBefore) X509_get0_notBefore;
    decltype(&::X509_get0_notAfter) X509_get0_notAfter;
    decltype(&::ASN1_TIME_to_tm) ASN1_TIME_to_tm;
    decltype(&::ERR_peek_last_error) ERR_peek_last_error;
    decltype(&::ERR_clear_error) ERR_clear_error;
    decltype(&::EVP_sha256) EVP_sha256;
    decltype(&::EVP_Digest) EVP_Digest;
};

// Loaded on the first call, from any thread; null when libssl.so or a function is missing.
const OpenSsl* LoadOpenSsl();

} // namespace nelumo::exporter
