#include "platform/qt/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace nelumo {

MessageResult QtMessageBoxes::Show(const MessageBoxRequest& request) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.icon) {
    case MessageIcon::Error:
        icon = QMessageBox::Critical;
        break;
    case MessageIcon::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageIcon::Information:
        icon = QMessageBox::Information;
        break;
    case MessageIcon::Question:
        icon = QMessageBox::Question;
        break;
    case MessageIcon::None:
        break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (request.buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MessageButtons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case MessageButtons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    // A box belongs to the dialog open at the time, else to the window; before the window
    // is shown (start-up) it stands on its own.
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr) {
        owner = owner_ && owner_->isVisible() ? owner_ : QApplication::activeWindow();
    }
    if (request.ownerless) {
        owner = nullptr;
    }
    QMessageBox box(icon, QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), buttons, owner);
    // A text may come from a datagram (a switch's error text): it is shown as it stands,
    // never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setAccessibleName(QString::fromStdString(request.caption));
    box.setAccessibleDescription(QString::fromStdString(request.text));
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return MessageResult::Cancel;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    default:
        return MessageResult::Ok;
    }
}

} // namespace nelumo
