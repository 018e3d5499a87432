#pragma once

// Driving modal windows from a test. A button that opens a modal dialog returns only once
// the dialog has closed, so what the operator does in the dialog is arranged beforehand:
// a step that runs, from inside the dialog's own event loop, as soon as it is open.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace nelumo::test {

namespace detail {

template <typename T>
void PollForModal(std::function<void(T*)> step, int triesLeft, std::shared_ptr<bool> ran) {
    QTimer::singleShot(10, [step = std::move(step), triesLeft, ran]() mutable {
        if (auto* window = dynamic_cast<T*>(QApplication::activeModalWidget())) {
            *ran = true;
            step(window);
        } else if (triesLeft > 0) {
            PollForModal<T>(std::move(step), triesLeft - 1, ran);
        }
    });
}

} // namespace detail

// Runs step on the modal window of type T once it is the active modal window, looking every
// 10 ms for at most tries times. The flag turns true when the step has run, so a test can
// tell a dialog that never opened from one that did nothing.
template <typename T>
std::shared_ptr<bool> WhenModalOpen(std::function<void(T*)> step, int tries = 500) {
    auto ran = std::make_shared<bool>(false);
    detail::PollForModal<T>(std::move(step), tries, ran);
    return ran;
}

// Closes a dialog that is still open after the given time, as Cancel would, so that a test
// whose dialog refused its input fails instead of waiting for a person.
inline void CancelIfStillOpen(QDialog* dialog, int milliseconds) {
    QTimer::singleShot(milliseconds, [dialog = QPointer<QDialog>(dialog)] {
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
}

} // namespace nelumo::test
