/*
 * Tests LoadWebConfig, which takes a web configuration file and a moment and returns ok, a problem
 * text, a warning and the resulting config. The first test has openssl make a self-signed
 * certificate valid for two days. It then loads the same file at now, 72 hours later and an hour
 * earlier, so only the moment decides the warning. The second test loads with no file name at all.
 */
#include "cli/tool/WebConfigLoad.h"

#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace nelumo::cli {
namespace {

using std::chrono::hours;
using std::chrono::system_clock;
using testing::MatchesRegex;

// A certificate outside its validity is served, with a warning that names it and the date;
// one within has none.
TEST(WebConfigLoad, ACertificateOutOfItsValidityIsServedWithAWarning) {
    const test::TempFolder folder;
    const std::string make = "cd " + folder.path() +
                             " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=t "
                             "-keyout s.key -out s.crt 2>/dev/null";
    // The test needs openssl on the PATH; a nonzero exit fails the test here rather than skipping
    // it.
    ASSERT_EQ(std::system(make.c_str()), 0);
    // The key and certificate are named relative to the folder, yet the warnings below expect the
    // certificate named by its full path in the folder.
    std::ofstream(folder.file("web.yml"))
        << "tls_server_config:\n  cert_file: s.crt\n  key_file: s.key\n";

    const WebConfigLoad now = LoadWebConfig(folder.file("web.yml"), system_clock::now());
    ASSERT_TRUE(now.ok) << now.problem;
    EXPECT_EQ(now.warning, "");
    ASSERT_TRUE(now.config.tls.has_value());

    // The date is matched by shape only, because the certificate's validity starts whenever
    // openssl ran.
    const std::string date =
        "20[0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] UTC";
    // 72 hours is past the 48 hours that -days 2 gives, so expiry is reported while ok stays true.
    const WebConfigLoad later =
        LoadWebConfig(folder.file("web.yml"), system_clock::now() + hours(72));
    EXPECT_TRUE(later.ok);
    EXPECT_THAT(later.warning, MatchesRegex("The certificate " + folder.file("s.crt") +
                                            " expired on " + date + "; it is served all the same"));
    // One hour back lies before the certificate's start, which was set when openssl ran a moment
    // ago.
    const WebConfigLoad earlier =
        LoadWebConfig(folder.file("web.yml"), system_clock::now() - hours(1));
    EXPECT_TRUE(earlier.ok);
    EXPECT_THAT(earlier.warning,
                MatchesRegex("The certificate " + folder.file("s.crt") + " is not valid before " +
                             date + "; it is served all the same"));
}

TEST(WebConfigLoad, NoFileIsPlainHttpForAnyone) {
    // An empty path is not a problem: the result equals a default WebConfig.
    const WebConfigLoad load = LoadWebConfig("", system_clock::now());
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.config, exporter::WebConfig{});
}

} // namespace
} // namespace nelumo::cli
