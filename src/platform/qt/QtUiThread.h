#pragma once

#include "platform/UiThread.h"

class QObject;

namespace nelumo {

// Runs work on the thread of the context object (the main window) and waits for it.
class QtUiThread : public UiThread {
public:
    explicit QtUiThread(QObject* context) : context_(context) {}
    void RunAndWait(const std::function<void()>& work) override;

private:
    QObject* context_;
};

} // namespace nelumo
