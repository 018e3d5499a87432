/*
 * These helpers turn the fakes' recorded boxes and list rows into plain strings that tests compare
 * with expected vectors. ShownTexts accepts any box type with caption, icon and text members,
 * which is how the message boxes' Shown and the notices' Shown share it.
 */
#pragma once

// What tests read off the two main lists, and the selection they make there.
#include "devices/DeviceColumns.h"
#include "devices/DeviceLists.h"
#include "devices/DeviceTable.h"
#include "protocol/ProtocolState.h"
#include "settings/EcfSettings.h"
#include "support/FakeList.h"
#include "support/FakeNotices.h"
#include "support/Switches.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace nelumo::test {

// "caption [icon] text" of every box shown.
template <typename Box> std::vector<std::string> ShownTexts(const std::vector<Box>& boxes) {
    std::vector<std::string> shown;
    for (const Box& box : boxes) {
        // Any icon outside the three named kinds prints as other, so every box still yields a
        // line.
        const char* icon = box.icon == MessageIcon::Error         ? "error"
                           : box.icon == MessageIcon::Information ? "information"
                           : box.icon == MessageIcon::Warning     ? "warning"
                                                                  : "other";
        // For example caption Save, a Warning icon and text Disk full give "Save [warning] Disk
        // full".
        shown.push_back(box.caption + " [" + icon + "] " + box.text);
    }
    return shown;
}
inline std::vector<std::string> Shown(const FakeNotices& notices) {
    return ShownTexts(notices.shown);
}

inline std::vector<std::string> Cells(const FakeList& list, int row) {
    return list.Cells(row);
}

inline std::vector<std::string> ColumnTexts(const FakeList& list, int column) {
    std::vector<std::string> texts;
    // Rows run from 0 to RowCount, so an empty list gives an empty vector.
    for (int row = 0; row < list.RowCount(); ++row)
        texts.push_back(list.Text(row, column));
    return texts;
}

// Selects exactly the given rows.
inline void SelectOnly(FakeList& list, std::initializer_list<int> rows) {
    // Every row is cleared first, so a selection the program left behind does not survive
    // alongside the requested rows.
    for (int row = 0; row < list.RowCount(); ++row)
        list.SetSelected(row, false);
    for (const int row : rows)
        list.SetSelected(row, true);
}

} // namespace nelumo::test
