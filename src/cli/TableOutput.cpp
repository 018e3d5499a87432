/*
 * Gathers a table's columns and rows and writes them as an aligned text table, a JSON array or
 * document, or CSV. Each cell carries two texts: Text() lays out the shown one, made printable,
 * while Json() and Csv() use the data one, and Json() types it by its column. AddRow pads or cuts
 * each row to the column count, which the writers rely on when they index a row by column. Select
 * rearranges columns and rows together, so rows added after it must already follow the chosen
 * columns.
 */
#include "cli/TableOutput.h"

#include "text/Utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace nelumo::cli {
namespace {

using Json = nlohmann::ordered_json;

Json ValueOf(const Column& column, const std::string& data) {
    switch (column.type) {
    case ColumnType::Text:
        return text::ValidUtf8(data);
    // Boolean: an empty text is null and any text other than "true" is false, so "yes" gives
    // false.
    case ColumnType::Boolean:
        if (data.empty()) {
            return nullptr;
        }
        return data == "true";
    case ColumnType::Integer: {
        // strtoll sets errno only on failure, so it is cleared first; an overflowing text such as
        // 99999999999999999999 leaves ERANGE and gives null.
        errno = 0;
        char* end = nullptr;
        const long long value = std::strtoll(data.c_str(), &end, 10);
        // Null unless the whole text was read as a base-10 number: "300" gives 300, while "3x" or
        // "" gives null; strtoll also takes leading blanks and a sign.
        if (data.empty() || *end != '\0' || errno != 0) {
            return nullptr;
        }
        return value;
    }
    }
    // Reached only for a type value outside the enum.
    return nullptr;
}

// Fields with no comma, quote or line break are written bare; the rest are wrapped in quotes with
// each quote doubled, so a"b becomes "a""b".
std::string CsvField(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    std::string quoted = "\"";
    for (const char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

} // namespace

TableOutput::TableOutput(std::vector<Column> columns) : columns_(std::move(columns)) {}

void TableOutput::AddRow(std::vector<Cell> cells) {
    // Missing cells become empty and cells past the column count are dropped, so each row has
    // exactly one cell per column.
    cells.resize(columns_.size(), Cell(""));
    rows_.push_back(std::move(cells));
}

// Every key is looked up before anything changes, so an unknown key is returned with the table as
// it was; a key given twice gives its column twice.
std::optional<std::string> TableOutput::Select(const std::vector<std::string>& keys) {
    if (keys.empty()) {
        return std::nullopt;
    }
    std::vector<size_t> picked;
    for (const std::string& key : keys) {
        const auto found = std::find_if(columns_.begin(), columns_.end(),
                                        [&key](const Column& column) { return column.key == key; });
        if (found == columns_.end()) {
            return key;
        }
        picked.push_back(size_t(found - columns_.begin()));
    }
    std::vector<Column> columns;
    for (const size_t i : picked) {
        columns.push_back(columns_[i]);
    }
    for (auto& row : rows_) {
        std::vector<Cell> cells;
        for (const size_t i : picked) {
            cells.push_back(row[i]);
        }
        row = std::move(cells);
    }
    columns_ = std::move(columns);
    return std::nullopt;
}

std::string TableOutput::Keys() const {
    std::string keys;
    for (const Column& column : columns_) {
        keys += (keys.empty() ? "" : ", ") + column.key;
    }
    return keys;
}

std::string TableOutput::Text(bool header) const {
    std::vector<std::vector<std::string>> lines;
    if (header) {
        std::vector<std::string> captions;
        for (const Column& column : columns_) {
            captions.push_back(text::PrintableUtf8(column.caption));
        }
        lines.push_back(std::move(captions));
    }
    for (const auto& row : rows_) {
        std::vector<std::string> cells;
        for (const Cell& cell : row) {
            cells.push_back(text::PrintableUtf8(cell.shown));
        }
        lines.push_back(std::move(cells));
    }
    std::vector<size_t> widths(columns_.size(), 0);
    for (const auto& line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            // Widths count the code points of the printable text, not bytes: a caption "Name" over
            // the cells "é" and "abcdef" makes the column 6 wide.
            widths[i] = std::max(widths[i], text::CodePointCount(line[i]));
        }
    }
    std::string out;
    for (const auto& line : lines) {
        std::string text;
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0) {
                text += "  ";
            }
            text += line[i];
            // Never negative: widths[i] is the largest count in its column.
            text.append(widths[i] - text::CodePointCount(line[i]), ' ');
        }
        // Trailing padding is cut; on a line of only spaces find_last_not_of gives npos, and npos
        // + 1 wraps to 0, which empties the line.
        text.erase(text.find_last_not_of(' ') + 1);
        out += text + "\n";
    }
    return out;
}

std::string TableOutput::Json() const {
    // ordered_json keeps the keys in the order of the columns.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const auto& row : rows_) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (size_t i = 0; i < columns_.size(); ++i) {
            object[columns_[i].key] = ValueOf(columns_[i], row[i].data);
        }
        rows.push_back(std::move(object));
    }
    return rows.dump(2) + "\n";
}

std::string TableOutput::JsonDocument(int schema, const std::string& listKey) const {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["schema"] = schema;
    // The rows are built by Json() and parsed back, so both writers give the same objects.
    document[listKey] = nlohmann::ordered_json::parse(Json());
    return document.dump(2) + "\n";
}

std::string TableOutput::Csv(bool header) const {
    std::string out;
    const auto line = [&out](const std::vector<std::string>& fields) {
        for (size_t i = 0; i < fields.size(); ++i) {
            out += (i > 0 ? "," : "") + CsvField(text::ValidUtf8(fields[i]));
        }
        out += "\n";
    };
    if (header) {
        // The header holds keys, not captions, so scripts see the same names as in JSON.
        std::vector<std::string> keys;
        for (const Column& column : columns_) {
            keys.push_back(column.key);
        }
        line(keys);
    }
    for (const auto& row : rows_) {
        std::vector<std::string> fields;
        for (const Cell& cell : row) {
            fields.push_back(cell.data);
        }
        line(fields);
    }
    return out;
}

std::string TableOutput::Write(OutputFormat format, bool header) const {
    switch (format) {
    case OutputFormat::Table:
        return Text(header);
    case OutputFormat::Json:
        return Json();
    case OutputFormat::Csv:
        return Csv(header);
    }
    // Reached only for a format value outside the enum.
    return Text(header);
}

} // namespace nelumo::cli
