#pragma once

#include <QObject>

class QDialog;

namespace nelumo {

// Keeps Enter and Escape from pressing a button or closing a dialog: the key reaches the
// control that has the focus and goes no further. A click or Space still presses a button,
// the default button included.
class InertKeys : public QObject {
public:
    // Watches the dialog and every button in it; the dialog owns the watcher.
    static void Install(QDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit InertKeys(QDialog* dialog);
    QDialog* dialog_;
};

} // namespace nelumo
