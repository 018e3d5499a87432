#pragma once

#include <map>
#include <optional>
#include <string>

namespace nelumo::exporter {

// The TLS versions a web configuration names (TLS10 ... TLS13).
enum class TlsVersion { Tls10, Tls11, Tls12, Tls13 };

// tls_server_config: the certificate and key the server presents, and the versions it takes.
struct TlsServerConfig {
    std::string certFile; // made whole against the configuration's folder
    std::string keyFile;
    TlsVersion minVersion = TlsVersion::Tls12;
    std::optional<TlsVersion> maxVersion; // none: the newest OpenSSL has
    bool operator==(const TlsServerConfig&) const = default;
};

// The watcher's web configuration, in the Prometheus exporter toolkit's format: TLS, and the
// users of basic authentication with their bcrypt hashes. Empty: plain HTTP for anyone.
struct WebConfig {
    std::optional<TlsServerConfig> tls;
    std::map<std::string, std::string> users; // name → bcrypt hash
    bool operator==(const WebConfig&) const = default;
};

enum class WebConfigProblem {
    None,
    NotOpened,      // error: errno
    Syntax,         // line, column, detail: the YAML parser's own words
    NotAMapping,    // key: the part that should hold keys ("" for the whole file)
    UnknownKey,     // key, line
    UnsupportedKey, // key, line: known to the toolkit, not served here
    NotAText,       // key, line: a value that should be one text
    MissingFile,    // key: cert_file or key_file, when only the other is given
    BadVersion,     // key, line, detail: the value
    BadHash,        // key: the user whose hash is not a bcrypt hash
};

// How reading a web configuration went. key names a key by its path
// ("tls_server_config.client_ca_file"), or a user.
struct WebConfigRead {
    WebConfig config;
    WebConfigProblem problem = WebConfigProblem::None;
    int error = 0;
    int line = 0; // from 1; 0 when unknown
    int column = 0;
    std::string key;
    std::string detail;
    bool ok() const { return problem == WebConfigProblem::None; }
};

// The file read whole and checked; relative paths in it are taken from the file's folder.
WebConfigRead ReadWebConfig(const std::string& path);
// The text of a web configuration, its relative paths taken from folder.
WebConfigRead ParseWebConfig(const std::string& text, const std::string& folder);

} // namespace nelumo::exporter
