/*
 * Tests the reading and writing of switch lists in two forms, plain text (one address and an
 * optional name per line) and YAML. Both parsers return a `TargetListRead` that holds either the
 * records or an error. In the error, each bad entry is given as "file:line: reason", and no
 * records are kept. The last test carries one list through the window's monitor file and back out
 * as text and YAML. It also shows that names which would not read back the same are left out of
 * both forms.
 */
#include "monitoring/TargetList.h"
#include "monitoring/MonitorListFile.h"
#include "protocol/FieldText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace nelumo {
namespace {

// Renders each record as "address|name" through `FieldText`, so one comparison checks both fields.
// A record without a name gives "address|".
std::vector<std::string> Texts(const std::vector<SwitchRecord>& records) {
    std::vector<std::string> texts;
    for (const SwitchRecord& record : records) {
        texts.push_back(std::string(FieldText(record.ipText)) + "|" +
                        std::string(FieldText(record.systemName)));
    }
    return texts;
}

TEST(TargetList, ALineAnAddressAndAnOptionalName) {
    // This input covers whole-line and trailing `#` comments, leading spaces, a tab separator,
    // CRLF and an empty line. The inner space in "core switch" is kept, and the spaces before the
    // trailing comment are dropped.
    const TargetListRead read = ParseTargetList("# hall B\n"
                                                "198.51.100.61\n"
                                                "  198.51.100.62\tcore switch   # by the door\r\n"
                                                "\n"
                                                "203.0.113.7 yard\n",
                                                "list.txt");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(Texts(read.records),
              (std::vector<std::string>{"198.51.100.61|", "198.51.100.62|core switch",
                                        "203.0.113.7|yard"}));
    // Typed in by hand, as the window's "Add" makes them: polled from the first cycle.
    EXPECT_EQ(read.records[0].ipAddress, 0xC633643Du);
    // Writing back normalises the list: one space before a name, no name when there is none, and
    // no comments.
    EXPECT_EQ(TargetListText(read.records),
              "198.51.100.61\n198.51.100.62 core switch\n203.0.113.7 yard\n");
}

// Every bad line is told with its number, and a list with one is refused whole.
TEST(TargetList, BadLinesAreToldWithTheirNumbers) {
    const TargetListRead read = ParseTargetList("198.51.100.61\n"
                                                "switch-7\n"
                                                "198.51.100.255 broadcast\n"
                                                "198.51.100.61 again\n"
                                                "198.51.100.62 a name longer than twenty\n"
                                                "198.51.100.63 tab\x1B[2J\n"
                                                "198.51.100.300\n",
                                                "list.txt");
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.records.empty());
    EXPECT_EQ(read.error,
              "list.txt:2: \"switch-7\" is not an IPv4 address\n"
              "list.txt:3: 198.51.100.255 is not the address of a switch (0, a broadcast or a "
              "group address)\n"
              "list.txt:4: 198.51.100.61 is listed before\n"
              "list.txt:5: the name \"a name longer than twenty\" is longer than 20 bytes\n"
              "list.txt:6: the name \"tab\\x1B[2J\" holds a control character\n"
              "list.txt:7: \"198.51.100.300\" is not an IPv4 address");
    std::string many;
    for (int i = 0; i < 257; ++i) {
        many += "10.0." + std::to_string(i / 200) + "." + std::to_string(1 + i % 200) + "\n";
    }
    EXPECT_EQ(ParseTargetList(many, "big.txt").error,
              "big.txt:257: a list holds at most 256 switches");
}

// The same list in YAML, as a configuration tool writes it; its bad entries are told with the
// lines they are on, as a text list's.
TEST(TargetList, TheYamlFormCarriesTheSameSwitches) {
    // A switch is written here as a plain scalar, as a block mapping and as a flow mapping. All
    // three give the same records as the text form.
    const TargetListRead read = ParseTargetListYaml("# hall B\n"
                                                    "switches:\n"
                                                    "  - 198.51.100.61\n"
                                                    "  - address: 198.51.100.62\n"
                                                    "    name: core switch\n"
                                                    "  - {address: 203.0.113.7, name: yard}\n",
                                                    "list.yml");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(Texts(read.records),
              (std::vector<std::string>{"198.51.100.61|", "198.51.100.62|core switch",
                                        "203.0.113.7|yard"}));
    // An empty document and an empty `switches` sequence both read as a valid list with no
    // switches.
    EXPECT_TRUE(ParseTargetListYaml("", "empty.yml").ok());
    EXPECT_TRUE(ParseTargetListYaml("switches: []\n", "none.yml").ok());

    const struct {
        const char* yaml;
        std::string error;
    } kBad[] = {
        {"switches:\n  - 198.51.100.61\n  - switch-7\n  - address: 198.51.100.61\n",
         "list.yml:3: \"switch-7\" is not an IPv4 address\n"
         "list.yml:4: 198.51.100.61 is listed before"},
        {"switches:\n  - address: 198.51.100.62\n    nmae: edge\n",
         "list.yml:3: unknown key \"nmae\" (a switch has an address and a name)"},
        {"switches:\n  - name: edge\n  - [198.51.100.62]\n",
         "list.yml:2: a switch without an address\n"
         "list.yml:3: a switch is its address, or a mapping of address and name"},
        {"targets:\n  - 198.51.100.61\n", "list.yml:1: unknown key \"targets\""},
        {"switches: 198.51.100.61\n", "list.yml:1: \"switches\" is a sequence"},
        {"- 198.51.100.61\n", "list.yml:1: the list is a mapping with the key \"switches\""},
        {"switches:\n  - [198.51.100.61\n", "list.yml:3: not YAML: end of sequence flow not found"},
        {"switches: [&a [*a]]\n",
         "list.yml:1: a switch is its address, or a mapping of address and name"},
    };
    // The cases cover a misspelled key, a switch without an address, the wrong top-level key or
    // shape, and text that is not YAML. The last case is an anchor whose sequence holds an alias
    // to itself, which is refused as an unknown switch form. Line numbers count from 1 at the
    // first line of the text.
    for (const auto& c : kBad) {
        SCOPED_TRACE(c.yaml);
        const TargetListRead bad = ParseTargetListYaml(c.yaml, "list.yml");
        EXPECT_TRUE(bad.records.empty());
        EXPECT_EQ(bad.error, c.error);
    }
}

// The window's file and the hand-written list carry the same switches both ways.
TEST(TargetList, TheWindowsFileAndTheTextCarryTheSameSwitches) {
    test::TempFolder folder;
    const TargetListRead read = ParseTargetList("198.51.100.61 edge\n198.51.100.62\n", "l");
    ASSERT_TRUE(read.ok());
    // The window's monitor file must keep the addresses and names that the text list gave.
    ASSERT_TRUE(WriteMonitorFile(folder.file("monitor.cfg"), read.records));
    const MonitorFileRead back = ReadWholeMonitorFile(folder.file("monitor.cfg"));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(Texts(back.records), Texts(read.records));
    EXPECT_EQ(TargetListText(back.records), "198.51.100.61 edge\n198.51.100.62\n");
    // The YAML writer gives a named switch a mapping with the name quoted, and an unnamed switch a
    // bare address.
    const std::string yaml = TargetListYamlText(back.records);
    EXPECT_EQ(yaml, "switches:\n"
                    "  - address: 198.51.100.61\n"
                    "    name: \"edge\"\n"
                    "  - 198.51.100.62\n");
    EXPECT_EQ(Texts(ParseTargetListYaml(yaml, "l.yml").records), Texts(read.records));

    // A name a switch reported holds any bytes: one that would not read back the same (not
    // UTF-8, a control byte) is left out, in either form, and the list still reads back.
    SwitchRecord odd = read.records[0];
    // The name field is zeroed first, so the 19 bytes of 0xFF that follow leave a terminator in
    // the last byte. The result is a name that is not UTF-8.
    std::fill(std::begin(odd.systemName), std::end(odd.systemName), '\0');
    std::memset(odd.systemName, 0xFF, 19);
    SwitchRecord control = read.records[1];
    // Copies "a", an escape byte and "[2J" over a name that was empty, so the name holds a control
    // byte.
    std::memcpy(control.systemName, "a\x1B[2J", 5);
    const std::vector<SwitchRecord> reported{odd, control};
    // Both names are dropped, so each switch is written as a bare address.
    EXPECT_EQ(TargetListYamlText(reported), "switches:\n  - 198.51.100.61\n  - 198.51.100.62\n");
    EXPECT_TRUE(ParseTargetListYaml(TargetListYamlText(reported), "l.yml").ok());
    EXPECT_TRUE(ParseTargetList(TargetListText(reported), "l").ok());
}

} // namespace
} // namespace nelumo
