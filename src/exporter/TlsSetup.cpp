#include "exporter/TlsSetup.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace nelumo::exporter {
namespace {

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
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "r");
    const int error = file == nullptr ? (errno != 0 ? errno : EIO) : 0;
    if (file != nullptr) {
        std::fclose(file);
    }
    return error;
}

std::time_t Seconds(const ASN1_TIME* time) {
    std::tm parts{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) {
        return 0;
    }
    return ::timegm(&parts);
}

} // namespace

TlsSetupOutcome SetUpTls(ssl_ctx_st* context, const TlsServerConfig& config) {
    TlsSetupOutcome outcome;
    // The reasons OpenSSL queues on this thread are not read: the outcome says which step.
    const auto fail = [&outcome](TlsProblem problem, const std::string& file, int error = 0) {
        ERR_clear_error();
        outcome.problem = problem;
        outcome.file = file;
        outcome.error = error;
        return outcome;
    };
    for (const std::string* file : {&config.certFile, &config.keyFile}) {
        if (const int error = OpenError(*file); error != 0) {
            return fail(TlsProblem::NotOpened, *file, error);
        }
    }
    if (SSL_CTX_use_certificate_chain_file(context, config.certFile.c_str()) != 1) {
        return fail(TlsProblem::NoCertificate, config.certFile);
    }
    if (SSL_CTX_use_PrivateKey_file(context, config.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        // A key of another type than the certificate's fails here already.
        const unsigned long reason = ERR_peek_last_error();
        if (ERR_GET_REASON(reason) == X509_R_KEY_TYPE_MISMATCH ||
            ERR_GET_REASON(reason) == X509_R_KEY_VALUES_MISMATCH) {
            return fail(TlsProblem::KeyMismatch, config.keyFile);
        }
        return fail(TlsProblem::NoKey, config.keyFile);
    }
    if (SSL_CTX_check_private_key(context) != 1) {
        return fail(TlsProblem::KeyMismatch, config.keyFile);
    }
    if (SSL_CTX_set_min_proto_version(context, OpenSslVersion(config.minVersion)) != 1 ||
        SSL_CTX_set_max_proto_version(
            context, config.maxVersion ? OpenSslVersion(*config.maxVersion) : 0) != 1) {
        return fail(TlsProblem::OpenSslRefused, "");
    }
    if (const X509* certificate = SSL_CTX_get0_certificate(context); certificate != nullptr) {
        outcome.notBefore = Seconds(X509_get0_notBefore(certificate));
        outcome.notAfter = Seconds(X509_get0_notAfter(certificate));
    }
    return outcome;
}

TlsSetupOutcome CheckTls(const TlsServerConfig& config) {
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(
        SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    if (context == nullptr) {
        return {TlsProblem::OpenSslRefused, "", 0, 0, 0};
    }
    return SetUpTls(context.get(), config);
}

} // namespace nelumo::exporter
