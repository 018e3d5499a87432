#pragma once

#include "platform/ListContent.h"
#include "platform/RowSelection.h"
#include "platform/qt/QtContentModel.h"

#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

namespace nelumo {

// A report-style list of the window: a view that shows a content through its own model, and
// the rows the operator selected in it. The selection exists before the content is shown (the
// content's owner is built with it) and reads as empty until then.
class QtContentList : public RowSelection {
public:
    explicit QtContentList(QTreeView* view) : view_(view) {}

    void Show(const ListContent& content);
    QTreeView* view() const { return view_; }
    // Null until Show.
    QtContentModel* model() const { return model_.get(); }

    // What the view shows, as it shows it.
    int RowCount() const;
    std::string Text(int row, int column) const;
    int Image(int row) const;

    std::vector<int> SelectedRows() const override;
    void SetSelected(int row, bool selected) override;

private:
    QTreeView* view_;
    const ListContent* content_ = nullptr;
    std::unique_ptr<QtContentModel> model_;
};

} // namespace nelumo
