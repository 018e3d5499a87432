#include "platform/qt/InertKeys.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>

namespace nelumo {

namespace {

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

InertKeys::InertKeys(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

void InertKeys::Install(QDialog* dialog) {
    auto* keys = new InertKeys(dialog);
    dialog->installEventFilter(keys);
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        button->installEventFilter(keys);
    }
}

bool InertKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    // A focused push button takes Enter itself (a default button would be clicked); the
    // dialog takes what its controls pass on: Enter for its default button, Escape to close.
    const bool swallowed = IsEnter(key) || (watched == dialog_ && key == Qt::Key_Escape);
    if (swallowed) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nelumo
