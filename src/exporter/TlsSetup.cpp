/*
 * Puts a server certificate chain and key into an OpenSSL context through the loaded library and
 * sets its protocol versions. It reports the first step that failed, or the certificate's validity
 * times on success. SetUpTls works on a context it is given; CheckTls runs the same steps on a
 * context of its own, so files can be checked before serving.
 */
#include "exporter/TlsSetup.h"

#include "exporter/OpenSsl.h"

#include <openssl/err.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace nelumo::exporter {
namespace {

// The return after the switch covers values outside the enumerators, which fall back to TLS 1.2.
int OpenSslVersion(TlsVersion version) {
    switch (version) {
    case TlsVersion::Tls10:
        return TLS1_VERSION;
    case TlsVersion::Tls11:
        return TLS1_1_VERSION;
    case TlsVersion::Tls12:
        return TLS1_2_VERSION;
    case TlsVersion::Tls13:
        return TLS1_3_VERSION;
    }
    return TLS1_2_VERSION;
}

// errno of opening the file for reading, 0 when it opens. OpenSSL's own error for a missing
// file says less than strerror does.
int OpenError(const std::string& path) {
    // errno is cleared first, so a failed fopen that sets none reports EIO rather than a stale
    // error from an earlier call.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "r");
    const int error = file == nullptr ? (errno != 0 ? errno : EIO) : 0;
    if (file != nullptr) {
        std::fclose(file);
    }
    return error;
}

// Converts a certificate time to epoch seconds, read as UTC by timegm; a missing time, or one
// OpenSSL cannot convert, gives 0.
std::time_t Seconds(const OpenSsl& openSsl, const ASN1_TIME* time) {
    std::tm parts{};
    if (time == nullptr || openSsl.ASN1_TIME_to_tm(time, &parts) != 1) {
        return 0;
    }
    return ::timegm(&parts);
}

} // namespace

TlsSetupOutcome SetUpTls(ssl_ctx_st* context, const TlsServerConfig& config) {
    TlsSetupOutcome outcome;
    const OpenSsl* openSsl = LoadOpenSsl();
    if (openSsl == nullptr) {
        outcome.problem = TlsProblem::NoOpenSsl;
        return outcome;
    }
    const OpenSsl& o = *openSsl;
    // The reasons OpenSSL queues on this thread are not read: the outcome says which step.
    const auto fail = [&outcome, &o](TlsProblem problem, const std::string& file, int error = 0) {
        o.ERR_clear_error();
        outcome.problem = problem;
        outcome.file = file;
        outcome.error = error;
        return outcome;
    };
    // Both files are opened before OpenSSL sees them, so a missing or unreadable file is reported
    // with its errno and path.
    for (const std::string* file : {&config.certFile, &config.keyFile}) {
        if (const int error = OpenError(*file); error != 0) {
            return fail(TlsProblem::NotOpened, *file, error);
        }
    }
    // The certificate goes in first: loading the key afterwards checks it against the certificate
    // already in the context.
    if (o.SSL_CTX_use_certificate_chain_file(context, config.certFile.c_str()) != 1) {
        return fail(TlsProblem::NoCertificate, config.certFile);
    }
    if (o.SSL_CTX_use_PrivateKey_file(context, config.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        // A key of another type than the certificate's fails here already.
        const unsigned long reason = o.ERR_peek_last_error();
        if (ERR_GET_REASON(reason) == X509_R_KEY_TYPE_MISMATCH ||
            ERR_GET_REASON(reason) == X509_R_KEY_VALUES_MISMATCH) {
            return fail(TlsProblem::KeyMismatch, config.keyFile);
        }
        return fail(TlsProblem::NoKey, config.keyFile);
    }
    // Catches a key of the certificate's type that is still not its pair.
    if (o.SSL_CTX_check_private_key(context) != 1) {
        return fail(TlsProblem::KeyMismatch, config.keyFile);
    }
    // SSL_CTX_set_min_proto_version and its max are macros over SSL_CTX_ctrl.
    const long maxVersion = config.maxVersion ? OpenSslVersion(*config.maxVersion) : 0;
    // The minimum is always set, and a maximum of 0 lets OpenSSL go up to the highest version it
    // supports.
    if (o.SSL_CTX_ctrl(context, SSL_CTRL_SET_MIN_PROTO_VERSION, OpenSslVersion(config.minVersion),
                       nullptr) != 1 ||
        o.SSL_CTX_ctrl(context, SSL_CTRL_SET_MAX_PROTO_VERSION, maxVersion, nullptr) != 1) {
        return fail(TlsProblem::OpenSslRefused, "");
    }
    if (const X509* certificate = o.SSL_CTX_get0_certificate(context); certificate != nullptr) {
        outcome.notBefore = Seconds(o, o.X509_get0_notBefore(certificate));
        outcome.notAfter = Seconds(o, o.X509_get0_notAfter(certificate));
    }
    return outcome;
}

TlsSetupOutcome CheckTls(const TlsServerConfig& config) {
    const OpenSsl* openSsl = LoadOpenSsl();
    if (openSsl == nullptr) {
        return {TlsProblem::NoOpenSsl, "", 0, 0, 0};
    }
    // The deleter frees the context on every return, after SetUpTls has read the validity times
    // out of it.
    const std::unique_ptr<SSL_CTX, decltype(openSsl->SSL_CTX_free)> context(
        openSsl->SSL_CTX_new(openSsl->TLS_server_method()), openSsl->SSL_CTX_free);
    if (context == nullptr) {
        return {TlsProblem::OpenSslRefused, "", 0, 0, 0};
    }
    return SetUpTls(context.get(), config);
}

} // namespace nelumo::exporter
