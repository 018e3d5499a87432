#pragma once

#include <string>
#include <vector>

namespace nelumo::cli {

// A column: its caption in the text table, its key in the JSON objects.
struct Column {
    std::string caption;
    std::string key;
};

// Rows of texts for people (an aligned table) and for scripts (JSON). Cells come from
// switches, so the table shows them printable and the JSON as valid UTF-8.
class TableOutput {
public:
    explicit TableOutput(std::vector<Column> columns);

    // Cells beyond the columns are left out; missing ones are empty.
    void AddRow(std::vector<std::string> cells);

    // The captions, then a line per row: each column as wide as its widest cell, left
    // aligned, two spaces between columns, no spaces at the end of a line.
    std::string Text() const;
    // An array with an object per row, its keys in the order of the columns, the values
    // strings; indented by two, ending with a newline.
    std::string Json() const;

private:
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace nelumo::cli
