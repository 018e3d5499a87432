/*
 * Tests for the settings backup: BackupJson writes a list of SwitchSettings in the current form
 * (key "schema": 2), and ParseBackup reads that form as well as the first one (key "version": 1).
 * FindSwitch looks a switch up by MAC, and ReadBackupFile wraps ParseBackup with file errors and a
 * size cap. Every failure leaves switches empty and gives one exact message that never quotes the
 * password. The bounds on depth, value count and size are checked at their limits.
 */
#include "cli/SettingsBackup.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace nelumo::cli {
namespace {

using test::TempFolder;

// Covers a quote that needs escaping, a name of two-byte characters, an empty location, zero
// addresses and both DHCP values. The fields are in the JSON key order, from mac to dhcp.
std::vector<SwitchSettings> TwoSwitches() {
    return {
        {"0011223344aa", "198.51.100.10", "255.255.255.0", "198.51.100.1", "198.51.100.2",
         "core \"A\"", "rack 1", false},
        {"0011223344bb", "0.0.0.0", "255.255.0.0", "0.0.0.0", "0.0.0.0", "caf\xC3\xA9", "", true},
    };
}

const std::string kTwoSwitchesJson = R"({
  "version": 1,
  "switches": [
    {
      "mac": "0011223344aa",
      "ip": "198.51.100.10",
      "mask": "255.255.255.0",
      "gateway": "198.51.100.1",
      "trap_ip": "198.51.100.2",
      "system_name": "core \"A\"",
      "location": "rack 1",
      "dhcp": false
    },
    {
      "mac": "0011223344bb",
      "ip": "0.0.0.0",
      "mask": "255.255.0.0",
      "gateway": "0.0.0.0",
      "trap_ip": "0.0.0.0",
      "system_name": "café",
      "location": "",
      "dhcp": true
    }
  ]
}
)";

TEST(SettingsBackup, WrittenInTheCurrentFormAndReadBackWithTheFirstForm) {
    const std::string json = BackupJson(TwoSwitches());
    EXPECT_TRUE(json.starts_with("{\n  \"schema\": 2,\n  \"switches\": [\n    {\n      "
                                 "\"mac\": \"0011223344aa\",\n      \"ip\": "))
        << json;
    // A full round trip: what is written reads back equal to what went in.
    const BackupOutcome read = ParseBackup(json);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.switches, TwoSwitches());
    // FindSwitch returns the address of the element inside the given vector, so the check compares
    // pointers, and it returns null for an unlisted MAC.
    EXPECT_EQ(FindSwitch(read.switches, "0011223344bb"), &read.switches[1]);
    EXPECT_EQ(FindSwitch(read.switches, "0011223344cc"), nullptr);

    // The first form, as earlier releases wrote it, is read to the same settings.
    const BackupOutcome first = ParseBackup(kTwoSwitchesJson);
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_EQ(first.switches, TwoSwitches());

    // An empty list still writes the key with an empty array, and that document reads back without
    // error.
    EXPECT_EQ(BackupJson({}), "{\n  \"schema\": 2,\n  \"switches\": []\n}\n");
    EXPECT_TRUE(ParseBackup(BackupJson({})).ok());
}

// What discover writes is a backup too: the values a switch reports besides its settings are
// taken and left aside, in the current form only.
TEST(SettingsBackup, WhatDiscoverWritesIsABackup) {
    const std::string reported = R"("protocol_version": "2.001.003", "product": "NL-508",
        "group_interval": null, "location")";
    std::string current = BackupJson(TwoSwitches());
    // The 10 characters of "location" with its quotes are replaced by text that ends in "location"
    // again, so the reported keys are inserted before an intact location entry.
    current.replace(current.find("\"location\""), 10, reported);
    const BackupOutcome read = ParseBackup(current);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.switches, TwoSwitches());

    std::string first = kTwoSwitchesJson;
    first.replace(first.find("\"location\""), 10, reported);
    // The same keys are refused in the first form. Switches are counted from 1, and the first
    // unknown key is named.
    EXPECT_EQ(ParseBackup(first).error, "switch 1: unknown key \"protocol_version\"");

    const BackupOutcome newer = ParseBackup(R"({"schema": 3, "switches": []})");
    EXPECT_EQ(newer.error, "a settings backup of schema 3, which this program does not read "
                           "(it reads schemas 1 to 2)");
    // A newer schema gets its own problem kind, so a caller can tell it apart from a malformed
    // document.
    EXPECT_EQ(newer.problem, BackupProblem::UnknownSchema);
}

// The byte 0xE9 on its own is not valid UTF-8. The writer replaces it so that the output still
// parses, so what reads back differs from what was written.
TEST(SettingsBackup, ANameThatIsNotUtf8IsWrittenValid) {
    std::vector<SwitchSettings> switches = TwoSwitches();
    switches[0].systemName = "caf\xE9";
    const BackupOutcome read = ParseBackup(BackupJson(switches));
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.switches[0].systemName, "caf\xEF\xBF\xBD");
}

TEST(SettingsBackup, MacsInAnyFormBecomeTwelveDigits) {
    std::string json = kTwoSwitchesJson;
    // Colons and upper-case digits are accepted and read as twelve lower-case hex digits.
    json.replace(json.find("0011223344aa"), 12, "00:11:22:33:44:AA");
    const BackupOutcome read = ParseBackup(json);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.switches[0].mac, "0011223344aa");
}

// The backup with one piece of its text replaced.
std::string Edited(const std::string& from, const std::string& to) {
    std::string json = kTwoSwitchesJson;
    // Only the first match is replaced. Each search text below first occurs in switch 2 (its MAC,
    // its zero addresses, its "dhcp": true), which is why those errors name switch 2.
    json.replace(json.find(from), from.size(), to);
    return json;
}

// The messages are compared whole, so any change to their wording must change these cases too.
TEST(SettingsBackup, MalformedBackupsAreRefusedWithAClearError) {
    const struct {
        std::string json;
        std::string error;
    } cases[] = {
        {"", "not JSON: parse error at line 1, column 1: syntax error while parsing value - "
             "unexpected end of input; expected '[', '{', or a literal"},
        {Edited("\"dhcp\": true\n", "\"dhcp\": true,\n"),
         "not JSON: parse error at line 23, column 5: syntax error while parsing object key - "
         "unexpected '}'; expected string literal"},
        // A number past a double's range is no crash either.
        {R"({"version": 1e444, "switches": []})", "not JSON: number overflow parsing '1e444'"},
        {"[]", "not a settings backup: the document is not an object"},
        {R"({"switches": []})",
         "not a settings backup: \"schema\" is missing or not a whole number"},
        {R"({"schema": "2", "switches": []})",
         "not a settings backup: \"schema\" is missing or not a whole number"},
        {R"({"version": 2, "switches": []})",
         "a settings backup of schema 2, which this program does not read (it reads schemas 1 "
         "to 2)"},
        {R"({"version": 1})", "not a settings backup: \"switches\" is missing or not an array"},
        {R"({"version": 1, "switches": {}})",
         "not a settings backup: \"switches\" is missing or not an array"},
        {R"({"version": 1, "switches": [7]})", "switch 1 is not an object"},
        {Edited("      \"location\": \"\",\n", ""), "switch 2: \"location\" is missing"},
        {Edited("      \"dhcp\": true\n", "      \"dhcp\": \"on\"\n"),
         "switch 2: \"dhcp\" is neither true nor false"},
        {Edited("\"ip\": \"0.0.0.0\"", "\"ip\": 0"), "switch 2: \"ip\" is not a string"},
        {Edited("\"ip\": \"0.0.0.0\"", "\"ip\": \"198.51.100.300\""),
         "switch 2: \"ip\" is not an IPv4 address: \"198.51.100.300\""},
        {Edited("\"trap_ip\": \"0.0.0.0\"", "\"trap_ip\": \"\""),
         "switch 2: \"trap_ip\" is not an IPv4 address: \"\""},
        {Edited("\"0011223344bb\"", "\"0011223344\""),
         "switch 2: \"mac\" is not a MAC: \"0011223344\""},
        {Edited("\"0011223344bb\"", "\"00-11-22-33-44-AA\""),
         "switch 2: the MAC 0011223344aa is listed before"},
        {Edited("\"trap_ip\": \"0.0.0.0\"", "\"trap_ip\": \"0.0.0.0\", \"trapip\": \"1.2.3.4\""),
         "switch 2: unknown key \"trapip\""},
        {Edited("\"location\": \"\"", "\"location\": \"\", \"password\": \"hunter2\""),
         "switch 2: a backup holds no password; remove \"password\""},
    };
    // Besides its own message, each case must leave no switches and no password text in the error.
    for (const auto& c : cases) {
        const BackupOutcome read = ParseBackup(c.json);
        EXPECT_EQ(read.error, c.error);
        EXPECT_TRUE(read.switches.empty()) << c.error;
        EXPECT_EQ(read.error.find("hunter2"), std::string::npos);
    }
}

// What a hostile backup costs is bounded: its errors quote short excerpts, and a document
// nested deeper or holding more values than a backup needs is refused before it is built.
TEST(SettingsBackup, HostileBackupsGiveShortErrorsAndAreNotBuilt) {
    // An excerpt is cut to 40 characters and marked with this ellipsis, at the end of what is kept
    // or, for the parser's quote, at the front.
    const std::string ellipsis = "\xE2\x80\xA6";
    // Just under 4 MiB, so the cost comes from the long key or string itself and not from the
    // file-size cap.
    const std::string big(4 * 1024 * 1024 - 100, 'k');
    const std::string unended = R"({"version": 1, "switches": [")";
    // The top object is one level and adds depth-1 nested arrays, so nested(8) is 8 levels deep
    // and passes, while nested(9) is refused.
    const auto nested = [](size_t depth) {
        return R"({"version": 1, "switches": [], "x": )" + std::string(depth - 1, '[') +
               std::string(depth - 1, ']') + "}";
    };
    // One zero plus kMaxBackupValues more, inside the top object with its other keys, is enough to
    // go over the count.
    std::string manyValues = R"({"version": 1, "switches": [], "x": [0)";
    for (size_t i = 0; i < kMaxBackupValues; ++i) {
        manyValues += ",0";
    }
    manyValues += "]}";
    // A control character is quoted as \x1B and a NUL as \x00, with the rest after the NUL kept,
    // so an address cannot pass by being cut short. The error for 4 MiB of '[' comes from the
    // depth check rather than from the parser.
    const struct {
        std::string json;
        std::string error;
    } cases[] = {
        {Edited("\"location\": \"\"", "\"location\": \"\", \"" + big + "\": 1"),
         "switch 2: unknown key \"" + std::string(40, 'k') + ellipsis + "\""},
        {Edited("\"location\": \"\"", R"("location": "", "password\u001b[2J": "hunter2")"),
         "switch 2: a backup holds no password; remove \"password\\x1B[2J\""},
        {Edited("\"0011223344bb\"", "\"" + std::string(65536, 'k') + "\""),
         "switch 2: \"mac\" is not a MAC: \"" + std::string(40, 'k') + ellipsis + "\""},
        // A zero byte does not end an address early.
        {Edited("\"ip\": \"0.0.0.0\"", R"("ip": "198.51.100.7\u0000junk")"),
         "switch 2: \"ip\" is not an IPv4 address: \"198.51.100.7\\x00junk\""},
        // An unended string: the parser's message quotes the end of what it read.
        {unended + big,
         "not JSON: parse error at line 1, column " +
             std::to_string(unended.size() + big.size() + 1) +
             ": syntax error while parsing value - invalid string: missing closing quote; last "
             "read: '" +
             ellipsis + std::string(40, 'k') + "'"},
        {std::string(4 * 1024 * 1024, '['),
         "not a settings backup: its arrays and objects nest deeper than 8 levels"},
        {nested(kMaxBackupDepth + 1),
         "not a settings backup: its arrays and objects nest deeper than 8 levels"},
        {manyValues, "not a settings backup: it holds more than 65536 values"},
    };
    for (const auto& c : cases) {
        const BackupOutcome read = ParseBackup(c.json);
        EXPECT_EQ(read.error, c.error);
        // However large the input, the message stays under 200 bytes.
        EXPECT_LT(read.error.size(), 200u);
        EXPECT_TRUE(read.switches.empty());
        EXPECT_EQ(read.error.find("hunter2"), std::string::npos);
    }
    // Up to the bounds a document is read on.
    EXPECT_TRUE(ParseBackup(nested(kMaxBackupDepth)).ok()) << ParseBackup(nested(8)).error;
    // The two hex digits of each MAC come from i / 16 and i % 16, so i = 26 gives "00112233441a"
    // and the 256 MACs run from ...00 to ...ff, all distinct. A backup of that size stays within
    // the value bound.
    const std::vector<SwitchSettings> many(256, TwoSwitches()[0]);
    std::vector<SwitchSettings> distinct = many;
    for (size_t i = 0; i < distinct.size(); ++i) {
        distinct[i].mac = "0011223344" + std::string(1, "0123456789abcdef"[i / 16]) +
                          std::string(1, "0123456789abcdef"[i % 16]);
    }
    const BackupOutcome full = ParseBackup(BackupJson(distinct));
    EXPECT_TRUE(full.ok()) << full.error;
    EXPECT_EQ(full.switches, distinct);
}

TEST(SettingsBackup, FilesAreReadWholeAndErrorsNameThem) {
    TempFolder folder;
    const std::string path = folder.file("backup.json");
    const std::string json = BackupJson(TwoSwitches());
    test::WriteBytes(path, std::vector<uint8_t>(json.begin(), json.end()));
    const BackupOutcome read = ReadBackupFile(path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.switches, TwoSwitches());

    EXPECT_EQ(ReadBackupFile(folder.file("missing")).error, "cannot open the settings backup " +
                                                                folder.file("missing") +
                                                                ": No such file or directory");
    ::mkdir(folder.file("folder").c_str(), 0700);
    EXPECT_EQ(ReadBackupFile(folder.file("folder")).error,
              "cannot read the settings backup " + folder.file("folder") + ": Is a directory");
    // Errors about the content are prefixed with the path, while errors from opening or reading
    // put the path inside the sentence.
    test::WriteBytes(path, {'[', ']'});
    EXPECT_EQ(ReadBackupFile(path).error,
              path + ": not a settings backup: the document is not an object");
    // Refused past 4 MiB, before any of it is parsed.
    std::string large = json;
    // The written JSON plus kMaxBackupBytes spaces is surely over the cap, and it is refused by
    // size alone.
    large.append(kMaxBackupBytes, ' ');
    test::WriteBytes(path, std::vector<uint8_t>(large.begin(), large.end()));
    EXPECT_EQ(ReadBackupFile(path).error, "the settings backup " + path + " is larger than 4 MiB");
}

} // namespace
} // namespace nelumo::cli
