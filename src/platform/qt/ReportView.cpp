/*
 * Helpers shared by report-style lists. One sets a QTreeView's flags for a flat, multi-select
 * list, one maps a column alignment to Qt flags, and HeaderHeight caches a header's height for its
 * current font and style.
 */
#include "platform/qt/ReportView.h"

#include <QFontMetrics>
#include <QStyle>

namespace nelumo {

void SetUpReportView(QTreeView* view) {
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    view->setIconSize(QSize(16, 16));
}

Qt::Alignment QtAlignment(ColumnAlignment alignment) {
    switch (alignment) {
    case ColumnAlignment::Centre:
        return Qt::AlignCenter;
    case ColumnAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlignment::Left:
        break;
    }
    // Left, and any value the switch does not list, give text on the left, centred vertically.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

int HeaderHeight::Of(const QHeaderView* header) const {
    const QFont font = header->font();
    const QStyle* style = header->style();
    // A height of 0 means nothing has been worked out yet. Otherwise the cached height is reused
    // until the header's font or style changes.
    if (height_ == 0 || font != font_ || style != style_) {
        font_ = font;
        style_ = style;
        // "Xg" spans an ascender and a descender. For example, a header margin of 2 and a line of
        // 15 pixels give 2 * 2 + 15 = 19.
        height_ = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                  QFontMetrics(font).size(0, QStringLiteral("Xg")).height();
    }
    return height_;
}

} // namespace nelumo
