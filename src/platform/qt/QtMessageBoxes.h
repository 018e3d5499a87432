#pragma once

#include "platform/qt/MessageBoxes.h"

class QWidget;

namespace nelumo {

// Modal message boxes over the active window (or the given owner).
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* owner = nullptr) : owner_(owner) {}
    using MessageBoxes::Show;
    MessageResult Show(const MessageBoxRequest& request) override;
    void SetOwner(QWidget* owner) { owner_ = owner; }

private:
    QWidget* owner_;
};

} // namespace nelumo
