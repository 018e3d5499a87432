/*
 * Reads the watcher's web configuration file, checks its TLS files, and words each failure as one
 * line for the operator. An empty path is accepted at once with a default configuration. Otherwise
 * the checks run in order: the read, the TLS check, then the certificate dates against the given
 * now. The first failure returns with ok false and no config. A certificate outside its validity
 * only sets a warning.
 */
#include "cli/tool/WebConfigLoad.h"

#include "exporter/TlsSetup.h"

#include <cstring>
#include <ctime>

namespace nelumo::cli {
namespace {

using exporter::TlsProblem;
using exporter::WebConfigProblem;

// "FILE:LINE: ", with ":COLUMN" after the line when asked; "FILE: " when the line is unknown.
std::string At(const std::string& path, const exporter::WebConfigRead& read,
               bool withColumn = false) {
    // A line of 0 or less means the position is unknown, so only the path is given, as in
    // "web.yml: ".
    if (read.line <= 0) {
        return path + ": ";
    }
    return path + ":" + std::to_string(read.line) +
           (withColumn ? ":" + std::to_string(read.column) : std::string()) + ": ";
}

std::string ReadProblemText(const std::string& path, const exporter::WebConfigRead& read) {
    // Built without a column; only the Syntax case asks for one.
    const std::string at = At(path, read);
    switch (read.problem) {
    // None falls through to the generic text at the end.
    case WebConfigProblem::None:
        break;
    case WebConfigProblem::NotOpened:
        // An error number of 0 means the path opened without error but is not a file, so there is
        // no strerror text to add.
        return read.error != 0 ? "cannot open " + path + ": " + std::strerror(read.error)
                               : path + " is not a file";
    case WebConfigProblem::Syntax:
        return At(path, read, true) + "not valid YAML: " + read.detail;
    case WebConfigProblem::NotAMapping:
        // An empty key means the whole document is not a mapping; otherwise the named key holds
        // something else.
        return at + (read.key.empty() ? "not a web configuration (keys and values)"
                                      : read.key + " must hold keys and values");
    case WebConfigProblem::UnknownKey:
        return at + "unknown key " + read.key;
    case WebConfigProblem::UnsupportedKey:
        return at + read.key +
               " is not supported by the watcher (it takes tls_server_config: cert_file, "
               "key_file, min_version, max_version; and basic_auth_users)";
    case WebConfigProblem::NotAText:
        return at + read.key + " must be a single value";
    case WebConfigProblem::MissingFile:
        return at + read.key + " is missing: cert_file and key_file go together";
    case WebConfigProblem::BadVersion:
        return at + read.key + " \"" + read.detail + "\" is none of TLS10, TLS11, TLS12, TLS13";
    case WebConfigProblem::BadHash:
        return at + "the password hash of user \"" + read.key +
               "\" is not a bcrypt hash ($2y$, $2b$ or $2a$, as htpasswd -B makes)";
    }
    // Reached for None and for any value outside the cases.
    return path + " could not be read";
}

std::string TlsProblemText(const exporter::TlsServerConfig& tls,
                           const exporter::TlsSetupOutcome& outcome) {
    // KeyMismatch names both configured files; the file problems name outcome.file.
    switch (outcome.problem) {
    case TlsProblem::None:
        break;
    case TlsProblem::NoOpenSsl:
        return "TLS needs OpenSSL's libssl.so, found neither in nelumo-cli's folder of "
               "libraries nor as the system's (libssl-dev)";
    case TlsProblem::NotOpened:
        // Unlike the read problem, this case always adds strerror.
        return "cannot open " + outcome.file + ": " + std::strerror(outcome.error);
    case TlsProblem::NoCertificate:
        return outcome.file + " holds no PEM certificate";
    case TlsProblem::NoKey:
        return outcome.file + " holds no PEM private key without a passphrase";
    case TlsProblem::KeyMismatch:
        return "the key " + tls.keyFile + " is not the key of the certificate " + tls.certFile;
    case TlsProblem::OpenSslRefused:
        return "OpenSSL refused the TLS versions asked for";
    }
    return "TLS could not be set up";
}

// gmtime_r gives UTC parts whatever the local zone. The 32-byte buffer holds the 23 characters of
// "YYYY-MM-DD HH:MM:SS UTC" and its terminator.
std::string DateText(std::time_t seconds) {
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

} // namespace

// A certificate out of its validity is served all the same, as the exporter toolkit serves
// it: refusing it would leave the watcher unscraped, where a warning and the clients'
// own refusal leave the choice to the operator.
WebConfigLoad LoadWebConfig(const std::string& path, std::chrono::system_clock::time_point now) {
    WebConfigLoad load;
    // No file means plain HTTP, so there is nothing to read or check.
    if (path.empty()) {
        load.ok = true;
        return load;
    }
    const exporter::WebConfigRead read = exporter::ReadWebConfig(path);
    if (!read.ok()) {
        load.problem = ReadProblemText(path, read);
        return load;
    }
    if (read.config.tls) {
        const exporter::TlsSetupOutcome tls = exporter::CheckTls(*read.config.tls);
        if (!tls.ok()) {
            load.problem = TlsProblemText(*read.config.tls, tls);
            return load;
        }
        // A notAfter of 0 is taken as no end date. Expiry is tested first, so at most one warning
        // is set. For example, notAfter 1000 and now 1001 give the expiry warning.
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        if (tls.notAfter != 0 && seconds > tls.notAfter) {
            load.warning = "The certificate " + read.config.tls->certFile + " expired on " +
                           DateText(tls.notAfter) + "; it is served all the same";
        } else if (seconds < tls.notBefore) {
            load.warning = "The certificate " + read.config.tls->certFile +
                           " is not valid before " + DateText(tls.notBefore) +
                           "; it is served all the same";
        }
    }
    // The configuration is copied only when every check has passed.
    load.ok = true;
    load.config = read.config;
    return load;
}

} // namespace nelumo::cli
