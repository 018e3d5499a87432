#include "monitoring/ListSort.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace nelumo {

namespace {

struct RowKey {
    std::string text;
    int image = -1;
};

// Byte order of unsigned characters up to the first zero byte.
int CompareText(const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str());
}

} // namespace

void SortListByColumn(ListView& list, int column, SortKey key, bool ascending) {
    const int rows = list.RowCount();
    std::vector<RowKey> keys(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        int source = row;
        const intptr_t data = list.ItemData(row);
        for (int candidate = 0; candidate < row; ++candidate)
            if (list.ItemData(candidate) == data) {
                source = candidate;
                break;
            }
        if (key == SortKey::Text)
            keys[size_t(row)].text = list.Text(source, column);
        else
            keys[size_t(row)].image = list.Image(source);
    }
    auto compare = [&](int a, int b) {
        const RowKey& ka = keys[size_t(a)];
        const RowKey& kb = keys[size_t(b)];
        int order = key == SortKey::Text ? CompareText(ka.text, kb.text)
                                         : (ka.image > kb.image) - (ka.image < kb.image);
        return ascending ? order < 0 : order > 0;
    };
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), compare);
    list.ReorderRows(order);
}

} // namespace nelumo
