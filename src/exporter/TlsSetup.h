#pragma once

#include "exporter/WebConfig.h"

#include <ctime>
#include <string>

struct ssl_ctx_st;

namespace nelumo::exporter {

enum class TlsProblem {
    None,
    NoOpenSsl,      // libssl.so could not be loaded
    NotOpened,      // file, error: the certificate or key file does not open
    NoCertificate,  // file: it holds no PEM certificate
    NoKey,          // file: it holds no PEM private key (or one locked by a passphrase)
    KeyMismatch,    // the key is not the certificate's
    OpenSslRefused, // OpenSSL made no context, or took not the versions asked for
};

// How setting up the server's TLS went, and when its certificate is valid.
struct TlsSetupOutcome {
    TlsProblem problem = TlsProblem::None;
    std::string file;
    int error = 0;
    std::time_t notBefore = 0; // the certificate's, seconds since the epoch
    std::time_t notAfter = 0;
    bool ok() const { return problem == TlsProblem::None; }
};

// The certificate chain, the key and the versions of the configuration put into an OpenSSL
// server context; the server's answers never depend on OpenSSL's own defaults for these.
TlsSetupOutcome SetUpTls(ssl_ctx_st* context, const TlsServerConfig& config);
// The same on a context of its own, thrown away: whether the files can serve.
TlsSetupOutcome CheckTls(const TlsServerConfig& config);

} // namespace nelumo::exporter
