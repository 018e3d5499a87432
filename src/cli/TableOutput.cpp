#include "cli/TableOutput.h"

#include "text/Utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace nelumo::cli {

TableOutput::TableOutput(std::vector<Column> columns) : columns_(std::move(columns)) {}

void TableOutput::AddRow(std::vector<std::string> cells) {
    cells.resize(columns_.size());
    rows_.push_back(std::move(cells));
}

std::string TableOutput::Text() const {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> captions;
    for (const Column& column : columns_) {
        captions.push_back(text::PrintableUtf8(column.caption));
    }
    lines.push_back(std::move(captions));
    for (const auto& row : rows_) {
        std::vector<std::string> cells;
        for (const std::string& cell : row) {
            cells.push_back(text::PrintableUtf8(cell));
        }
        lines.push_back(std::move(cells));
    }
    std::vector<size_t> widths(columns_.size(), 0);
    for (const auto& line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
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
            text.append(widths[i] - text::CodePointCount(line[i]), ' ');
        }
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
            object[columns_[i].key] = text::ValidUtf8(row[i]);
        }
        rows.push_back(std::move(object));
    }
    return rows.dump(2) + "\n";
}

} // namespace nelumo::cli
