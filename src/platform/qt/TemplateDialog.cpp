/*
 * Builds a dialog from its template and keeps its controls by id. Button clicks and deferred steps
 * are tied to the dialog's lifetime.
 */
#include "platform/qt/TemplateDialog.h"

#include "platform/qt/InertKeys.h"

#include <QAbstractButton>
#include <QPointer>

namespace nelumo {

TemplateDialog::TemplateDialog(QWidget* parent, const ui::DialogTemplate& dialogTemplate,
                               bool inertKeys)
    : QDialog(parent) {
    controls_ = BuildTemplateWindow(this, dialogTemplate);
    if (inertKeys) {
        InertKeys::Install(this);
    }
}

void TemplateDialog::OnClicked(int id, std::function<void()> handler) {
    // Nothing is connected when the id is unknown or its control is not a button. The dialog is
    // the connection's context, so the handler goes with it.
    if (auto* button = Get<QAbstractButton>(id)) {
        connect(button, &QAbstractButton::clicked, this, std::move(handler));
    }
}

std::function<void()> TemplateDialog::ResumeAfterWait(std::function<void()> step) {
    setEnabled(false);
    // QPointer becomes null once the dialog is destroyed, so a late step is dropped. A dialog that
    // is hidden by then stays disabled and its step is skipped.
    QPointer<TemplateDialog> self(this);
    return [self, step = std::move(step)] {
        if (!self || !self->isVisible()) {
            return;
        }
        self->setEnabled(true);
        step();
    };
}

} // namespace nelumo
