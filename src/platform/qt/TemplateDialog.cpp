#include "platform/qt/TemplateDialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>

namespace nelumo {

TemplateDialog::TemplateDialog(QWidget* parent, const ui::DialogTemplate& dialogTemplate,
                               bool inertKeys)
    : QDialog(parent), inertKeys_(inertKeys) {
    controls_ = BuildTemplateWindow(this, dialogTemplate);
}

void TemplateDialog::OnClicked(int id, std::function<void()> handler) {
    if (auto* button = Get<QAbstractButton>(id)) {
        connect(button, &QAbstractButton::clicked, this, std::move(handler));
    }
}

std::function<void()> TemplateDialog::ResumeAfterWait(std::function<void()> step) {
    setEnabled(false);
    QPointer<TemplateDialog> self(this);
    return [self, step = std::move(step)] {
        if (!self || !self->isVisible()) {
            return;
        }
        self->setEnabled(true);
        step();
    };
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    if (inertKeys_) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace nelumo
