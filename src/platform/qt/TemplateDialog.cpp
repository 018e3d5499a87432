#include "platform/qt/TemplateDialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>

namespace nelumo {

TemplateDialog::TemplateDialog(QWidget* parent, const ui::DialogTemplate& dialogTemplate,
                               bool inertKeys)
    : QDialog(parent), inertKeys_(inertKeys) {
    controls_ = BuildTemplateWindow(this, dialogTemplate);
    if (inertKeys_) {
        for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
            button->installEventFilter(this);
        }
    }
}

namespace {

bool IsEnterKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsEnterKey(*static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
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
    if (inertKeys_ && (IsEnterKey(*event) || event->key() == Qt::Key_Escape)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace nelumo
