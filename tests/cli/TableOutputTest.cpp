/*
 * Tests for TableOutput, which is built from columns (a caption, a key and an optional type) and
 * filled with rows of cells. It renders them as aligned text, CSV, a JSON array or a JSON document
 * under a schema. A Cell carries the text people read and the typed value scripts get. Select
 * picks and orders columns by key, and Write renders in a chosen format. Cell text is made
 * harmless for the terminal and valid for JSON.
 */
#include "cli/TableOutput.h"

#include <gtest/gtest.h>

namespace nelumo::cli {
namespace {

TableOutput Switches() {
    TableOutput table({{"MAC Address", "mac"}, {"IP Address", "ip"}, {"System Name", "name"}});
    table.AddRow({"0011223344aa", "198.51.100.10", "core"});
    // A name wider than its caption, with a two-byte character that takes one column.
    table.AddRow({"0011223344bb", "198.51.100.9", "caf\xC3\xA9 au lait"});
    table.AddRow({"0011223344cc", "203.0.113.200", ""});
    return table;
}

TEST(TableOutput, AlignedColumnsTwoSpacesApartNoTrailingSpaces) {
    EXPECT_EQ(Switches().Text(), "MAC Address   IP Address     System Name\n"
                                 "0011223344aa  198.51.100.10  core\n"
                                 "0011223344bb  198.51.100.9   caf\xC3\xA9 au lait\n"
                                 "0011223344cc  203.0.113.200\n");
}

TEST(TableOutput, JsonKeepsTheOrderOfTheColumns) {
    EXPECT_EQ(Switches().Json(), "[\n"
                                 "  {\n"
                                 "    \"mac\": \"0011223344aa\",\n"
                                 "    \"ip\": \"198.51.100.10\",\n"
                                 "    \"name\": \"core\"\n"
                                 "  },\n"
                                 "  {\n"
                                 "    \"mac\": \"0011223344bb\",\n"
                                 "    \"ip\": \"198.51.100.9\",\n"
                                 "    \"name\": \"caf\xC3\xA9 au lait\"\n"
                                 "  },\n"
                                 "  {\n"
                                 "    \"mac\": \"0011223344cc\",\n"
                                 "    \"ip\": \"203.0.113.200\",\n"
                                 "    \"name\": \"\"\n"
                                 "  }\n"
                                 "]\n");
}

TEST(TableOutput, NoRows) {
    TableOutput table({{"MAC Address", "mac"}, {"IP Address", "ip"}});
    // With no rows, the widths come from the captions alone: 11 characters, then two spaces.
    EXPECT_EQ(table.Text(), "MAC Address  IP Address\n");
    EXPECT_EQ(table.Json(), "[]\n");
}

// A switch's name is whatever bytes it sent: the terminal gets no control sequence and
// the JSON stays valid, and a row of the wrong length neither crashes nor shifts columns.
TEST(TableOutput, HostileCellsAndRowsOfTheWrongLength) {
    // The escape byte, the invalid byte and the tab are each replaced in the text and count one
    // column each, so "Name" is padded to 7 plus 2. The surplus third cell is dropped, and the
    // short row gets an empty location, which is trimmed in the text and written as "" in the
    // JSON.
    TableOutput table({{"Name", "name"}, {"Location", "location"}});
    table.AddRow({"a\x1B[2Jb\xFF", "x\ty", "surplus"});
    table.AddRow({"short"});
    EXPECT_EQ(table.Text(), "Name     Location\n"
                            "a\xEF\xBF\xBD[2Jb\xEF\xBF\xBD  x\xEF\xBF\xBDy\n"
                            "short\n");
    EXPECT_EQ(table.Json(), "[\n"
                            "  {\n"
                            "    \"name\": \"a\\u001b[2Jb\xEF\xBF\xBD\",\n"
                            "    \"location\": \"x\\ty\"\n"
                            "  },\n"
                            "  {\n"
                            "    \"name\": \"short\",\n"
                            "    \"location\": \"\"\n"
                            "  }\n"
                            "]\n");
}

// Scripts get typed values: DHCP as true/false and a number as a number, null where the
// switch reports nothing, while people read the list's words; CSV quotes what needs it.
TEST(TableOutput, TypedValuesCsvAndChosenColumns) {
    TableOutput table({{"MAC Address", "mac"},
                       {"DHCP", "dhcp", ColumnType::Boolean},
                       {"Group Interval", "group_interval", ColumnType::Integer},
                       {"Location", "location"}});
    // Cell's first argument is what the text shows and its second is the typed value. An empty
    // value becomes null in JSON and an empty field in CSV.
    table.AddRow({"0011223344aa", Cell("enable", "true"), Cell("300", "300"), "hall, \"B\""});
    table.AddRow({"0011223344bb", Cell("", ""), Cell("disable", "0"), "line\nbreak"});
    // With false, no caption line is written.
    EXPECT_EQ(table.Text(false), "0011223344aa  enable  300      hall, \"B\"\n"
                                 "0011223344bb          disable  line\xEF\xBF\xBD"
                                 "break\n");
    EXPECT_EQ(table.Csv(), "mac,dhcp,group_interval,location\n"
                           "0011223344aa,true,300,\"hall, \"\"B\"\"\"\n"
                           "0011223344bb,,0,\"line\nbreak\"\n");
    EXPECT_EQ(table.JsonDocument(2, "switches"), R"({
  "schema": 2,
  "switches": [
    {
      "mac": "0011223344aa",
      "dhcp": true,
      "group_interval": 300,
      "location": "hall, \"B\""
    },
    {
      "mac": "0011223344bb",
      "dhcp": null,
      "group_interval": 0,
      "location": "line\nbreak"
    }
  ]
}
)");
    // Select returns the first key it does not know and leaves the columns as they were, as Keys
    // then shows. A successful Select returns nullopt and makes Write use only those columns, in
    // the order given.
    EXPECT_EQ(table.Select({"location", "macc"}), "macc");
    EXPECT_EQ(table.Keys(), "mac, dhcp, group_interval, location");
    EXPECT_EQ(table.Select({"group_interval", "mac"}), std::nullopt);
    EXPECT_EQ(table.Write(OutputFormat::Csv, false), "300,0011223344aa\n0,0011223344bb\n");
}

} // namespace
} // namespace nelumo::cli
