/*
 * Drives real Qt save dialogs through timers. WhenOpen waits for the modal window and then fills
 * in the file-name edit and accepts, while SaveFile blocks in its own modal loop. The checks are
 * that a name typed without a suffix gets ".cfg" both in the result and in the overwrite question,
 * and that answering No leaves the existing file untouched.
 */
#include "platform/qt/QtFileDialogs.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace nelumo {
namespace {

// Runs step as soon as a modal window of type T is open, or gives up after a while.
template <typename T> void WhenOpen(std::function<void(T*)> step, int triesLeft = 200) {
    // Retries every 10 ms up to 200 times, about two seconds, because the modal window exists only
    // once SaveFile's blocking call has started its event loop.
    QTimer::singleShot(10, [step, triesLeft] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            step(window);
        } else if (triesLeft > 0) {
            WhenOpen<T>(step, triesLeft - 1);
        }
    });
}

TEST(QtFileDialogs, TheOverwriteQuestionNamesTheFileWithItsDefaultSuffix) {
    test::TempFolder folder;
    test::WriteBytes(folder.file("foo.cfg"), {1, 2, 3});
    QString question;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("foo");
        // Accepting the name of an existing file raises the overwrite question. Answering No
        // returns to the dialog, which is then rejected, so no file is chosen.
        WhenOpen<QMessageBox>([&, dialog](QMessageBox* box) {
            question = box->text();
            box->button(QMessageBox::No)->click();
            dialog->reject();
        });
        // Queued so that accept runs from the dialog's own event loop after this step returns.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    QtFileDialogs dialogs;
    const auto chosen =
        dialogs.SaveFile({"config File (*.cfg)", "*.cfg"}, folder.file("Default.cfg"), "cfg");
    EXPECT_FALSE(chosen.has_value());
    EXPECT_TRUE(question.contains(QStringLiteral("foo.cfg"))) << question.toStdString();
    EXPECT_EQ(test::ReadBytes(folder.file("foo.cfg")), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(QtFileDialogs, ANewNameGetsTheSuffix) {
    test::TempFolder folder;
    WhenOpen<QFileDialog>([](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("bar");
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    QtFileDialogs dialogs;
    const auto chosen =
        dialogs.SaveFile({"config File (*.cfg)", "*.cfg"}, folder.file("Default.cfg"), "cfg");
    ASSERT_TRUE(chosen.has_value());
    // The typed "bar" comes back as bar.cfg in the folder of the default path.
    EXPECT_EQ(*chosen, folder.file("bar.cfg"));
}

} // namespace
} // namespace nelumo
