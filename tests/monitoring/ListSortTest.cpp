/*
 * Tests SortListByColumn on a two-column FakeListView built by List(), with each row's text in
 * column 1 plus a given image and item data. The tests check byte-order text comparison, stable
 * order for equal keys, that selection, image and item data travel with their rows, signed image
 * order, and how rows sharing item data are keyed.
 */
#include "monitoring/ListSort.h"

#include "support/FakeListView.h"

#include <gtest/gtest.h>

namespace nelumo {
namespace {

// Each tuple is (column 1 text, image, item data); column 0 text stays empty.
test::FakeListView List(std::initializer_list<std::tuple<const char*, int, intptr_t>> rows) {
    test::FakeListView list;
    list.InsertColumn(0, "A", 50, ColumnAlignment::Left);
    list.InsertColumn(1, "B", 50, ColumnAlignment::Left);
    for (auto [text, image, data] : rows) {
        int row = list.InsertRow(list.RowCount(), "", image, data);
        list.SetText(row, 1, text);
    }
    return list;
}

// Reads column 1 only, top to bottom.
std::vector<std::string> Column(const test::FakeListView& list) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.RowCount(); ++row)
        texts.push_back(list.Text(row, 1));
    return texts;
}

TEST(ListSort, TextIsPlainByteOrderAndEqualKeysKeepTheirOrder) {
    test::FakeListView list = List({{"10.0.0.2", -1, 0},
                                    {"10.0.0.10", -1, 1},
                                    {"b", -1, 2},
                                    {"\xe9", -1, 3},
                                    {"10.0.0.2", 1, 4}});
    list.rows[0].selected = true;
    SortListByColumn(list, 1, SortKey::Text, true);
    EXPECT_EQ(Column(list),
              (std::vector<std::string>{"10.0.0.10", "10.0.0.2", "10.0.0.2", "b", "\xe9"}));
    EXPECT_EQ(list.rows[1].itemData, 0); // the selection moved with its row
    EXPECT_TRUE(list.rows[1].selected);
    EXPECT_EQ(list.rows[2].image, 1);
    // Descending reverses the order of the distinct keys; which equal row comes first is not
    // checked here.
    SortListByColumn(list, 1, SortKey::Text, false);
    EXPECT_EQ(Column(list),
              (std::vector<std::string>{"\xe9", "b", "10.0.0.2", "10.0.0.2", "10.0.0.10"}));
}

TEST(ListSort, ImagesSortAsSignedNumbers) {
    // As signed numbers -1 < 0 < 1, so ascending gives b, c, a.
    test::FakeListView list = List({{"a", 1, 0}, {"b", -1, 1}, {"c", 0, 2}});
    SortListByColumn(list, 0, SortKey::Image, true);
    EXPECT_EQ(Column(list), (std::vector<std::string>{"b", "c", "a"}));
}

TEST(ListSort, RowsSharingItemDataSortAsTheUpperOfThem) {
    // After switches left a list, two rows may carry the same item data.
    test::FakeListView list = List({{"m", -1, 5}, {"a", -1, 7}, {"z", -1, 5}});
    // "z" is keyed as "m" and ties with it. Stability keeps "m" before "z" in both directions: a,
    // m, z ascending.
    SortListByColumn(list, 1, SortKey::Text, true);
    EXPECT_EQ(Column(list), (std::vector<std::string>{"a", "m", "z"}));
    SortListByColumn(list, 1, SortKey::Text, false);
    // "z" sorts as "m", the first row carrying 5, and keeps its place after it.
    EXPECT_EQ(Column(list), (std::vector<std::string>{"m", "z", "a"}));
}

} // namespace
} // namespace nelumo
