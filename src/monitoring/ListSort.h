#pragma once

#include "platform/ListView.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace nelumo {

class DeviceRows;

// What a column sorts by: its text, compared byte by byte as unsigned characters, or the
// row's image index as a signed number (-1 for none).
enum class SortKey { Text, Image };

// The order that sorts the rows of a list by one column: row i of the sorted list is row
// order[i] of the list. A row's key is taken from the first row, from the top, that carries
// the same item data, so rows that share item data sort alike. Ascending puts the smaller key
// first; rows with equal keys keep their order. `Rows` reads like a list: RowCount,
// ItemData(row), Text(row, column) and Image(row).
template <typename Rows>
std::vector<int> SortedRowOrder(const Rows& list, int column, SortKey key, bool ascending) {
    struct RowKey {
        std::string text;
        int image = -1;
    };
    const int rows = list.RowCount();
    std::vector<RowKey> keys(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        int source = row;
        const intptr_t data = list.ItemData(row);
        for (int candidate = 0; candidate < row; ++candidate) {
            if (list.ItemData(candidate) == data) {
                source = candidate;
                break;
            }
        }
        if (key == SortKey::Text) {
            keys[size_t(row)].text = list.Text(source, column);
        } else {
            keys[size_t(row)].image = list.Image(source);
        }
    }
    auto compare = [&](int a, int b) {
        const RowKey& ka = keys[size_t(a)];
        const RowKey& kb = keys[size_t(b)];
        // Byte order of unsigned characters up to the first zero byte.
        const int order = key == SortKey::Text ? std::strcmp(ka.text.c_str(), kb.text.c_str())
                                               : (ka.image > kb.image) - (ka.image < kb.image);
        return ascending ? order < 0 : order > 0;
    };
    std::vector<int> order(static_cast<size_t>(rows), 0);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), compare);
    return order;
}

// Sorts the rows of a list by one column, in the order above.
void SortListByColumn(ListView& list, int column, SortKey key, bool ascending);
void SortListByColumn(DeviceRows& rows, int column, SortKey key, bool ascending);

} // namespace nelumo
