/*
 * Qt file dialogs for the program, shown over an owner window that can be changed after
 * construction.
 */
#pragma once

#include "platform/FileDialogs.h"

class QWidget;

namespace nelumo {

class QtFileDialogs : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }
    std::optional<std::string> OpenFile(const FileFilter& filter,
                                        const std::string& offeredName) override;
    std::optional<std::string> SaveFile(const FileFilter& filter, const std::string& offeredName,
                                        const std::string& defaultSuffix) override;

private:
    // May be null; the dialog then has no parent.
    QWidget* owner_;
};

} // namespace nelumo
