/*
 * Builds the Trap information window from its template and wraps its tree view in a QtListView. It
 * hands that view and the trap store to TrapInfoList, which fills the rows on Open. Header clicks,
 * row clicks and "Clear all" are forwarded to that logic object, while OK only accepts the dialog.
 */
#include "monitoring/qt/Trap_Info.h"

#include "platform/qt/TemplateWindow.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

namespace nelumo {

CTrap_Info::CTrap_Info(QWidget* parent, TrapStore& store, std::vector<QIcon> statusImages)
    : QDialog(parent) {
    TemplateControls controls = BuildTemplateWindow(this, ui::TrapInfoTemplate());
    auto* view = controls.Get<QTreeView>(ui::IDC_TRAP_LIST);
    view->setAccessibleName(QStringLiteral("Traps"));
    // The list wrapper must exist before the logic object that draws into it, and the status
    // images are set on it before Open fills the rows.
    list_ = std::make_unique<QtListView>(view);
    // Unlike the main window's lists, one trap at a time is selected.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->SetImageList(std::move(statusImages));
    logic_ = std::make_unique<TrapInfoList>(store, *list_);
    logic_->Open();

    view->header()->setSectionsClickable(true);
    connect(view->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { logic_->OnColumnClick(column); });
    connect(view, &QTreeView::clicked, this, [this] { logic_->OnClick(); });
    auto* ok = controls.Get<QPushButton>(ui::IDOK);
    ok->setAutoDefault(true);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(controls.Get<QPushButton>(ui::IDC_TRAP_CLEAR_ALL), &QPushButton::clicked, this,
            [this] { logic_->ClearAll(); });
}

} // namespace nelumo
