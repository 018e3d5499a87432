#pragma once

#include "platform/Timers.h"

class QObject;

namespace nelumo {

// One-shot timers on the Qt event loop. Steps are dropped when the context object (the
// window they belong to) is gone before they fall due.
class QtTimers : public Timers {
public:
    void SetContext(QObject* context) { context_ = context; }
    void SingleShot(int milliseconds, std::function<void()> step) override;

private:
    QObject* context_ = nullptr;
};

} // namespace nelumo
