#pragma once

#include "platform/ListContent.h"

#include <QFont>
#include <QHeaderView>
#include <QTreeView>

namespace nelumo {

// A QTreeView made a report-style list: no tree, full-row selection, several rows selectable
// with Ctrl and Shift, no editing, fixed column order, 16-pixel images.
void SetUpReportView(QTreeView* view);

Qt::Alignment QtAlignment(ColumnAlignment alignment);

// The height of a list's header: every header is one line of text in the header's font, so
// its height follows from the font and the style. Left to itself, the header would lay out
// every section's text (in bold, a font of its own) to find the tallest, at every start.
class HeaderHeight {
public:
    int Of(const QHeaderView* header) const;

private:
    // The last height worked out, and the font and style it was worked out for.
    mutable int height_ = 0;
    mutable QFont font_;
    mutable const QStyle* style_ = nullptr;
};

} // namespace nelumo
