#pragma once

#include "platform/ListView.h"

namespace nelumo {

// What a column sorts by: its text, compared byte by byte as unsigned characters, or the
// row's image index as a signed number (-1 for none).
enum class SortKey { Text, Image };

// Sorts the rows of a list by one column. A row's key is taken from the first row, from
// the top, that carries the same item data, so rows that share item data sort alike.
// Ascending puts the smaller key first; rows with equal keys keep their order.
void SortListByColumn(ListView& list, int column, SortKey key, bool ascending);

} // namespace nelumo
