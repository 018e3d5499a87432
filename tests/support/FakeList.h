#pragma once

#include "platform/ListContent.h"
#include "platform/RowSelection.h"

#include <string>
#include <vector>

namespace nelumo::test {

// A list as a view shows it, without a window: the content's rows read through it, and the
// operator's selection, which follows its rows as a view's does (rows inserted unselected,
// removed with their selection, reordered with it, all unselected after a reset). It checks
// that the content tells every change in pairs and with indexes in range, as a Qt model needs.
class FakeList : public RowSelection, private ListContentObserver {
public:
    FakeList() = default;
    FakeList(const FakeList&) = delete;
    FakeList& operator=(const FakeList&) = delete;
    ~FakeList() override;

    void Show(const ListContent& content);

    int RowCount() const;
    int ColumnCount() const;
    std::string Text(int row, int column) const;
    int Image(int row) const;
    // Every cell of a row; empty for no row.
    std::vector<std::string> Cells(int row) const;
    bool Selected(int row) const;
    // What was told that a view could not follow (an unpaired or out-of-range change); empty
    // when every change was told as it happened.
    const std::vector<std::string>& Faults() const { return faults_; }

    std::vector<int> SelectedRows() const override;
    void SetSelected(int row, bool selected) override;

private:
    void RowsInserting(int first, int count) override;
    void RowsInserted() override;
    void RowsRemoving(int first, int count) override;
    void RowsRemoved() override;
    void RowsReordering() override;
    void RowsReordered(const std::vector<int>& order) override;
    void ContentResetting() override;
    void ContentReset() override;
    void CellsChanged(int row, int firstColumn, int lastColumn) override;

    void Begin(const char* change);
    void End(const char* change);
    void CheckCount();

    const ListContent* content_ = nullptr;
    std::vector<bool> selected_;
    const char* pending_ = nullptr;
    int first_ = 0;
    int count_ = 0;
    std::vector<std::string> faults_;
};

} // namespace nelumo::test
