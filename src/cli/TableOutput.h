#pragma once

#include "cli/Invocation.h"

#include <optional>
#include <string>
#include <vector>

namespace nelumo::cli {

// What a column's values are in JSON: strings, true/false, or whole numbers; an empty cell
// of the last two is null (not reported).
enum class ColumnType { Text, Boolean, Integer };

// A column: its caption in the text table, its key in JSON objects and CSV.
struct Column {
    std::string caption;
    std::string key;
    ColumnType type = ColumnType::Text;
};

// One value: as the table shows it to people, and as JSON and CSV give it to scripts
// ("true", "300"; empty: null).
struct Cell {
    std::string shown;
    std::string data;
    Cell(std::string text) : shown(text), data(std::move(text)) {} // NOLINT: a text is a cell
    Cell(const char* text) : Cell(std::string(text)) {}            // NOLINT
    Cell(std::string shownText, std::string dataText)
        : shown(std::move(shownText)), data(std::move(dataText)) {}
};

// Rows of values for people (an aligned table) and for scripts (JSON, CSV). Cells come from
// switches, so the table shows them printable and JSON and CSV as valid UTF-8.
class TableOutput {
public:
    explicit TableOutput(std::vector<Column> columns);

    // Cells beyond the columns are left out; missing ones are empty.
    void AddRow(std::vector<Cell> cells);

    // Keeps only the columns with these keys, in this order (none: all of them); the first
    // key no column has, if any (and nothing changes).
    std::optional<std::string> Select(const std::vector<std::string>& keys);
    // The keys of the columns, separated by ", ".
    std::string Keys() const;

    // The captions (unless header is false), then a line per row: each column as wide as
    // its widest cell, left aligned, two spaces between columns, no spaces at the end of a
    // line.
    std::string Text(bool header = true) const;
    // An array with an object per row, its keys in the order of the columns; indented by
    // two, ending with a newline.
    std::string Json() const;
    // {"schema": N, "<listKey>": [the rows]}: a document that says which form it has.
    std::string JsonDocument(int schema, const std::string& listKey) const;
    // RFC 4180: the keys (unless header is false), then a line per row, CRLF-free ("\n"),
    // a value quoted when it holds a comma, a quote or a line break.
    std::string Csv(bool header = true) const;
    // Text, Json or Csv.
    std::string Write(OutputFormat format, bool header = true) const;

    bool Empty() const { return rows_.empty(); }

private:
    std::vector<Column> columns_;
    std::vector<std::vector<Cell>> rows_;
};

} // namespace nelumo::cli
