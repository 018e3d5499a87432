#include "platform/qt/QtFileDialogs.h"

#include <QFileDialog>

namespace nelumo {

namespace {

std::optional<std::string> Run(QWidget* owner, bool save, const FileFilter& filter,
                               const std::string& offeredName) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromStdString(filter.name));
    dialog.selectFile(QString::fromStdString(offeredName));
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace

std::optional<std::string> QtFileDialogs::OpenFile(const FileFilter& filter,
                                                   const std::string& offeredName) {
    return Run(owner_, false, filter, offeredName);
}

std::optional<std::string> QtFileDialogs::SaveFile(const FileFilter& filter,
                                                   const std::string& offeredName) {
    return Run(owner_, true, filter, offeredName);
}

} // namespace nelumo
