/*
 * Reads the web configuration file, a YAML mapping with tls_server_config and basic_auth_users,
 * into a WebConfig. Read walks the top level and hands each part to ReadTls or ReadUsers. Any key
 * that is unknown, unsupported or malformed is thrown as a Refusal carrying the YAML mark.
 * ParseWebConfig turns a Refusal or YAML exception into a problem with a 1-based line and column.
 * ReadWebConfig loads the file, limited in size, and resolves relative paths against its folder.
 */
#include "exporter/WebConfig.h"

#include "exporter/BasicAuth.h"
#include "files/FileIo.h"

#include <yaml-cpp/yaml.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string_view>

namespace nelumo::exporter {
namespace {

// A web configuration is a few lines; anything much larger is not one.
constexpr size_t kMaxFileSize = 1 << 20;

// The keys of the toolkit's format that are not served here: refused by name rather than
// ignored, since ignoring client_auth_type or client_ca_file would open what the operator
// meant to close.
const std::set<std::string_view> kUnsupportedTopLevel = {"http_server_config", "rate_limit"};
const std::set<std::string_view> kUnsupportedTls = {"cert",
                                                    "key",
                                                    "client_auth_type",
                                                    "client_ca_file",
                                                    "client_ca",
                                                    "client_allowed_sans",
                                                    "cipher_suites",
                                                    "curve_preferences",
                                                    "prefer_server_cipher_suites"};

// Thrown inside the reading, caught once at its end.
struct Refusal {
    // The problem, the dotted key path it concerns, the YAML position, and an optional text such
    // as a rejected version name.
    WebConfigProblem problem;
    std::string key;
    YAML::Mark mark;
    std::string detail;
};

void Refuse(WebConfigProblem problem, std::string key, const YAML::Node& node,
            std::string detail = "") {
    throw Refusal{problem, std::move(key), node.Mark(), std::move(detail)};
}

// The value of an entry as one text, "" when it has none; errors name the key's line.
std::string TextOf(const YAML::const_iterator::value_type& entry, const std::string& key) {
    // A key with no value reads as empty; a sequence or mapping is refused at the key's position,
    // not at the value's.
    if (entry.second.IsNull()) {
        return "";
    }
    if (!entry.second.IsScalar()) {
        Refuse(WebConfigProblem::NotAText, key, entry.first);
    }
    return entry.second.Scalar();
}

std::optional<TlsVersion> VersionNamed(const std::string& text) {
    static const std::map<std::string, TlsVersion> kVersions = {{"TLS10", TlsVersion::Tls10},
                                                                {"TLS11", TlsVersion::Tls11},
                                                                {"TLS12", TlsVersion::Tls12},
                                                                {"TLS13", TlsVersion::Tls13}};
    const auto found = kVersions.find(text);
    return found == kVersions.end() ? std::nullopt : std::optional(found->second);
}

// Absolute and empty paths are kept; a relative one is joined to the folder and normalised, so
// folder /etc/nelumo with certs/../tls.crt gives /etc/nelumo/tls.crt.
std::string Whole(const std::string& path, const std::string& folder) {
    if (path.empty() || path.front() == '/') {
        return path;
    }
    return (std::filesystem::path(folder) / path).lexically_normal().string();
}

// The mapping of a part, or an empty one when the part is there without a value.
void RequireMapping(const YAML::Node& node, const std::string& key) {
    // A null part passes and then iterates as empty, so "tls_server_config:" with no value means
    // plain HTTP.
    if (!node.IsNull() && !node.IsMap()) {
        Refuse(WebConfigProblem::NotAMapping, key, node);
    }
}

std::optional<TlsServerConfig> ReadTls(const YAML::Node& node, const std::string& folder) {
    const std::string part = "tls_server_config";
    RequireMapping(node, part);
    std::string cert;
    std::string key;
    TlsServerConfig tls;
    for (const auto& entry : node) {
        // A key that is not a scalar reads as empty text and is refused as unknown.
        const std::string name = entry.first.Scalar();
        const std::string path = part + "." + name;
        if (name == "cert_file") {
            cert = TextOf(entry, path);
        } else if (name == "key_file") {
            key = TextOf(entry, path);
        } else if (name == "min_version" || name == "max_version") {
            const std::string text = TextOf(entry, path);
            const std::optional<TlsVersion> version = VersionNamed(text);
            if (!version) {
                Refuse(WebConfigProblem::BadVersion, path, entry.first, text);
            }
            (name == "min_version" ? tls.minVersion : tls.maxVersion.emplace()) = *version;
        } else if (kUnsupportedTls.count(name) != 0) {
            Refuse(WebConfigProblem::UnsupportedKey, path, entry.first);
        } else {
            Refuse(WebConfigProblem::UnknownKey, path, entry.first);
        }
    }
    // As the toolkit does: neither file means plain HTTP, one alone is a mistake.
    if (cert.empty() && key.empty()) {
        return std::nullopt;
    }
    if (cert.empty() || key.empty()) {
        // The refusal names the file key that is missing and points at the part itself, since no
        // line of its own exists.
        Refuse(WebConfigProblem::MissingFile, part + (cert.empty() ? ".cert_file" : ".key_file"),
               node);
    }
    // The paths are resolved only after both files are known to be given; whether they open is
    // checked later, when TLS is set up.
    tls.certFile = Whole(cert, folder);
    tls.keyFile = Whole(key, folder);
    return tls;
}

std::map<std::string, std::string> ReadUsers(const YAML::Node& node) {
    const std::string part = "basic_auth_users";
    RequireMapping(node, part);
    std::map<std::string, std::string> users;
    for (const auto& entry : node) {
        const std::string name = entry.first.Scalar();
        const std::string hash = TextOf(entry, part + "." + name);
        // The user's name is told, never the hash.
        if (!BasicAuth::IsBcryptHash(hash)) {
            // The key is the user's name alone, without the part prefix, so nothing of the
            // rejected value appears in the error.
            Refuse(WebConfigProblem::BadHash, name, entry.first);
        }
        users[name] = hash;
    }
    return users;
}

WebConfig Read(const YAML::Node& root, const std::string& folder) {
    WebConfig config;
    // An empty document loads as null and gives the default configuration: no TLS and no users.
    if (root.IsNull()) {
        return config;
    }
    if (!root.IsMap()) {
        Refuse(WebConfigProblem::NotAMapping, "", root);
    }
    for (const auto& entry : root) {
        // A key that is not a scalar is named with empty text and refused as unknown.
        const std::string name = entry.first.IsScalar() ? entry.first.Scalar() : "";
        if (name == "tls_server_config") {
            config.tls = ReadTls(entry.second, folder);
        } else if (name == "basic_auth_users") {
            config.users = ReadUsers(entry.second);
        } else if (kUnsupportedTopLevel.count(name) != 0) {
            Refuse(WebConfigProblem::UnsupportedKey, name, entry.first);
        } else {
            Refuse(WebConfigProblem::UnknownKey, name, entry.first);
        }
    }
    return config;
}

} // namespace

WebConfigRead ParseWebConfig(const std::string& text, const std::string& folder) {
    WebConfigRead read;
    try {
        read.config = Read(YAML::Load(text), folder);
    } catch (const YAML::Exception& error) {
        read.problem = WebConfigProblem::Syntax;
        // yaml-cpp counts lines and columns from 0; they are reported from 1, and 0 means no
        // position.
        read.line = error.mark.is_null() ? 0 : error.mark.line + 1;
        read.column = error.mark.is_null() ? 0 : error.mark.column + 1;
        read.detail = error.msg;
    } catch (const Refusal& refusal) {
        read.problem = refusal.problem;
        read.key = refusal.key;
        read.detail = refusal.detail;
        if (!refusal.mark.is_null()) {
            read.line = refusal.mark.line + 1;
            read.column = refusal.mark.column + 1;
        }
    }
    if (!read.ok()) {
        // On any problem the configuration is cleared, so a partly read one, such as TLS read
        // before a bad user, is never returned.
        read.config = {};
    }
    return read;
}

WebConfigRead ReadWebConfig(const std::string& path) {
    std::string text;
    // errno is cleared so the errors below come from this read; a failure that sets none is
    // reported as EIO.
    errno = 0;
    switch (files::ReadSmallFile(path, kMaxFileSize, text)) {
    case files::SmallFileRead::Read:
        break;
    case files::SmallFileRead::NotOpened:
        return {{}, WebConfigProblem::NotOpened, errno, 0, 0, {}, {}};
    case files::SmallFileRead::Failed:
        return {{}, WebConfigProblem::NotOpened, errno != 0 ? errno : EIO, 0, 0, {}, {}};
    case files::SmallFileRead::TooLarge:
        return {{}, WebConfigProblem::NotOpened, EFBIG, 0, 0, {}, {}};
    }
    // Relative certificate and key paths are resolved against the folder of the file's absolute
    // path, not against the working directory.
    return ParseWebConfig(text, std::filesystem::absolute(path).parent_path().string());
}

} // namespace nelumo::exporter
