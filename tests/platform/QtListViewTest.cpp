#include "platform/qt/QtListView.h"
#include "platform/qt/TemplateWindow.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWidget>

namespace nelumo {
namespace {

// The list's header is as tall as the one Qt finds by measuring every section's text, in
// each font the windows use, with texts of every kind (empty, short, long, symbols), and
// after the font changes.
TEST(QtListView, HeaderHeightMatchesTheMeasuredOne) {
    const std::vector<std::string> headers = {
        "No.", "", "IP Address", "MAC Address", "Trap :", "Firmware Version ()", "gjpqy"};
    for (const auto& [family, points] :
         {std::pair{"Arial", 8}, std::pair{"MS Sans Serif", 8}, std::pair{"System", 10}}) {
        QWidget window;
        window.setFont(TemplateFont(family, points));
        QtListView list(new QTreeView(&window));
        QTreeView measured(&window);
        QStandardItemModel model(0, int(headers.size()));
        for (size_t i = 0; i < headers.size(); ++i) {
            list.InsertColumn(int(i), headers[i], 60, ColumnAlignment::Left);
            model.setHeaderData(int(i), Qt::Horizontal, QString::fromStdString(headers[i]));
        }
        measured.setModel(&model);
        EXPECT_EQ(list.view()->header()->sizeHint().height(),
                  measured.header()->sizeHint().height())
            << family;
        EXPECT_GT(list.view()->header()->sizeHint().height(), 0) << family;
        // A font changed later (another screen's scale, say) is followed.
        window.setFont(TemplateFont(family, points * 2));
        EXPECT_EQ(list.view()->header()->sizeHint().height(),
                  measured.header()->sizeHint().height())
            << family << " doubled";
    }
}

} // namespace
} // namespace nelumo
