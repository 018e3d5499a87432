/*
 * Runs a modal Qt file dialog in open or save mode over the owner window. It returns the first
 * chosen path, or nothing when the operator cancels.
 */
#include "platform/qt/QtFileDialogs.h"

#include <QFileDialog>

namespace nelumo {

namespace {

std::optional<std::string> Run(QWidget* owner, bool save, const FileFilter& filter,
                               const std::string& offeredName, const std::string& defaultSuffix) {
    QFileDialog dialog(owner);
    // Qt adds the suffix before it asks about overwriting, so the question names the file
    // that is written.
    dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening accepts only a file that exists; saving accepts any name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromStdString(filter.name));
    // The offered name is preselected as the proposed file.
    dialog.selectFile(QString::fromStdString(offeredName));
    dialog.setOption(QFileDialog::ReadOnly, false);
    // A cancelled dialog, or one accepted with no file chosen, gives nullopt. The file modes allow
    // one file, so only the first is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace

std::optional<std::string> QtFileDialogs::OpenFile(const FileFilter& filter,
                                                   const std::string& offeredName) {
    // Opening a file adds no suffix.
    return Run(owner_, false, filter, offeredName, {});
}

std::optional<std::string> QtFileDialogs::SaveFile(const FileFilter& filter,
                                                   const std::string& offeredName,
                                                   const std::string& defaultSuffix) {
    return Run(owner_, true, filter, offeredName, defaultSuffix);
}

} // namespace nelumo
