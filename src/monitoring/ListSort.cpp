/*
 * Both overloads take the stable order from SortedRowOrder and hand it to the list's own reorder
 * call, so a ListView and DeviceRows sort alike.
 */
#include "monitoring/ListSort.h"

#include "devices/DeviceRows.h"

namespace nelumo {

void SortListByColumn(ListView& list, int column, SortKey key, bool ascending) {
    list.ReorderRows(SortedRowOrder(list, column, key, ascending));
}

void SortListByColumn(DeviceRows& rows, int column, SortKey key, bool ascending) {
    rows.Reorder(SortedRowOrder(rows, column, key, ascending));
}

} // namespace nelumo
