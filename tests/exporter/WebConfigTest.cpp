/*
 * Tests the parser of the exporter's web configuration, which turns YAML text and a base folder
 * into a WebConfigRead: either ok() with a typed WebConfig of optional TLS settings and user
 * hashes, or a problem kind with the offending key, line, column and detail. ParseWebConfig works
 * on text plus the folder that relative paths are joined to, while ReadWebConfig reads a file and
 * uses that file's own folder. Every refusal leaves the config at its default, never partly
 * filled.
 */
#include "exporter/WebConfig.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace nelumo::exporter {
namespace {

// A hash the parser accepts as a user's value; several refusals below are variants of it, such as
// the same text one character short.
constexpr char kHash[] = "$2y$04$62HuHGM3aDnNbNgpNvc.Tufru12DJsUYa/Q4taW.MYvalLXo28sTy";

TEST(WebConfig, AFullFileGivesTheTypedConfiguration) {
    // The relative cert_file is joined to the given folder while the absolute key_file stays as
    // written, and bob's single-quoted hash reads the same as alice's bare one.
    const WebConfigRead read = ParseWebConfig(std::string("# the watcher's\n"
                                                          "tls_server_config:\n"
                                                          "  cert_file: tls/server.crt\n"
                                                          "  key_file: /etc/keys/server.key\n"
                                                          "  min_version: TLS13\n"
                                                          "  max_version: TLS13\n"
                                                          "basic_auth_users:\n"
                                                          "  alice: ") +
                                                  kHash + "\n  bob: '" + kHash + "'\n",
                                              "/etc/nelumo");
    // On failure the message shows the refused key and the parser's detail.
    ASSERT_TRUE(read.ok()) << read.key << " " << read.detail;
    WebConfig expected;
    expected.tls = TlsServerConfig{"/etc/nelumo/tls/server.crt", "/etc/keys/server.key",
                                   TlsVersion::Tls13, TlsVersion::Tls13};
    expected.users = {{"alice", kHash}, {"bob", kHash}};
    EXPECT_EQ(read.config, expected);
}

// Absent, empty and null sections all give the default WebConfig, with no TLS and no users, and
// count as success rather than as a refusal.
TEST(WebConfig, NothingToSetUpServesPlainHttpToAnyone) {
    for (const char* text : {"", "{}", "# nothing\n", "tls_server_config:\nbasic_auth_users:\n",
                             "tls_server_config: {}\nbasic_auth_users: {}\n"}) {
        const WebConfigRead read = ParseWebConfig(text, "/etc");
        EXPECT_TRUE(read.ok()) << text;
        EXPECT_EQ(read.config, WebConfig{}) << text;
    }
}

TEST(WebConfig, TheDefaultMinimumIsTls12) {
    const WebConfigRead read =
        ParseWebConfig("tls_server_config: {cert_file: a.crt, key_file: a.key}", "/srv");
    ASSERT_TRUE(read.ok());
    ASSERT_TRUE(read.config.tls.has_value());
    EXPECT_EQ(read.config.tls->minVersion, TlsVersion::Tls12);
    EXPECT_FALSE(read.config.tls->maxVersion.has_value());
    EXPECT_EQ(read.config.tls->certFile, "/srv/a.crt");
}

TEST(WebConfig, EachRefusalNamesItsKeyAndLine) {
    struct Case {
        std::string text;
        WebConfigProblem problem;
        std::string key;
        int line;
    };
    const std::string hash = kHash;
    const Case cases[] = {
        {"tls_server_conf:\n  cert_file: a\n", WebConfigProblem::UnknownKey, "tls_server_conf", 1},
        {"basic_auth_users: {}\nhttp_server_config:\n  http2: false\n",
         WebConfigProblem::UnsupportedKey, "http_server_config", 2},
        {"tls_server_config:\n  cert_file: a\n  key_file: b\n  client_auth_type: "
         "RequireAndVerifyClientCert\n",
         WebConfigProblem::UnsupportedKey, "tls_server_config.client_auth_type", 4},
        {"tls_server_config:\n  cipher_suites: [TLS_AES_128_GCM_SHA256]\n",
         WebConfigProblem::UnsupportedKey, "tls_server_config.cipher_suites", 2},
        {"tls_server_config:\n  cert_fle: a\n", WebConfigProblem::UnknownKey,
         "tls_server_config.cert_fle", 2},
        {"tls_server_config:\n  cert_file: a\n", WebConfigProblem::MissingFile,
         "tls_server_config.key_file", 2},
        {"tls_server_config:\n  key_file: b\n", WebConfigProblem::MissingFile,
         "tls_server_config.cert_file", 2},
        {"tls_server_config:\n  cert_file: [a, b]\n  key_file: b\n", WebConfigProblem::NotAText,
         "tls_server_config.cert_file", 2},
        {"tls_server_config:\n  cert_file: a\n  key_file: b\n  min_version: tls12\n",
         WebConfigProblem::BadVersion, "tls_server_config.min_version", 4},
        {"tls_server_config: server.crt\n", WebConfigProblem::NotAMapping, "tls_server_config", 1},
        {"basic_auth_users:\n  - alice\n", WebConfigProblem::NotAMapping, "basic_auth_users", 2},
        {"- tls_server_config\n", WebConfigProblem::NotAMapping, "", 1},
        {"basic_auth_users:\n  alice: " + hash + "\n  bob: secret\n", WebConfigProblem::BadHash,
         "bob", 3},
        {"basic_auth_users:\n  carol: " + hash.substr(0, 59) + "\n", WebConfigProblem::BadHash,
         "carol", 2},
        {"basic_auth_users:\n  dave: $1$abcdefgh$0123456789012345678901\n",
         WebConfigProblem::BadHash, "dave", 2},
        {"basic_auth_users:\n  erin:\n", WebConfigProblem::BadHash, "erin", 2},
    };
    // Besides the problem, key and line, each refusal must leave read.config equal to the default.
    for (const Case& c : cases) {
        const WebConfigRead read = ParseWebConfig(c.text, "/etc");
        EXPECT_EQ(read.problem, c.problem) << c.text;
        EXPECT_EQ(read.key, c.key) << c.text;
        EXPECT_EQ(read.line, c.line) << c.text;
        EXPECT_EQ(read.config, WebConfig{}) << c.text;
    }
}

TEST(WebConfig, AYamlErrorGivesTheParsersLineAndWords) {
    const WebConfigRead read =
        ParseWebConfig("basic_auth_users:\n  alice: a\n    bob: b\n", "/etc");
    EXPECT_EQ(read.problem, WebConfigProblem::Syntax);
    EXPECT_EQ(read.line, 3);
    EXPECT_EQ(read.column, 8);
    EXPECT_EQ(read.detail, "illegal map value");
}

// Paths are resolved against the folder holding web.yml, so ../server.key lands in that folder's
// parent.
TEST(WebConfig, AFileTakesItsPathsFromItsOwnFolder) {
    const test::TempFolder folder;
    std::ofstream(folder.file("web.yml"))
        << "tls_server_config:\n  cert_file: server.crt\n  key_file: ../server.key\n";
    const WebConfigRead read = ReadWebConfig(folder.file("web.yml"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.config.tls->certFile, folder.file("server.crt"));
    EXPECT_EQ(read.config.tls->keyFile,
              std::filesystem::path(folder.path()).parent_path().string() + "/server.key");

    // A missing file reports its errno, ENOENT here; a folder gives NotOpened with error left at
    // 0.
    EXPECT_EQ(ReadWebConfig(folder.file("missing.yml")).error, ENOENT);
    const WebConfigRead aFolder = ReadWebConfig(folder.path());
    EXPECT_EQ(aFolder.problem, WebConfigProblem::NotOpened);
    EXPECT_EQ(aFolder.error, 0);
}

} // namespace
} // namespace nelumo::exporter
