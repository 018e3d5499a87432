#pragma once

#include "platform/qt/TemplateWindow.h"

#include <QDialog>

#include <functional>

namespace nelumo {

// A dialog built from its template. With inertKeys, Enter and Escape neither press a button
// nor close the dialog: the key goes to the control that has the focus.
class TemplateDialog : public QDialog {
public:
    TemplateDialog(QWidget* parent, const ui::DialogTemplate& dialogTemplate, bool inertKeys);

    QWidget* Control(int id) const { return controls_.Find(id); }
    template <typename T> T* Get(int id) const { return controls_.Get<T>(id); }

    // Runs a handler when a button is clicked.
    void OnClicked(int id, std::function<void()> handler);

    // Holds the dialog still while a step it started is under way (the group is being
    // re-joined), then runs the step if the dialog is still open.
    std::function<void()> ResumeAfterWait(std::function<void()> step);

private:
    TemplateControls controls_;
};

} // namespace nelumo
