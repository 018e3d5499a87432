/*
 * Shows a message box whose text looks like markup. From inside the modal box, it checks that the
 * text is drawn as plain text, so the tags and the link appear literally and the newline is kept.
 */
#include "platform/qt/QtMessageBoxes.h"

#include "support/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>

namespace nelumo {
namespace {

TEST(QtMessageBoxes, ATextIsShownAsPlainTextNeverAsMarkup) {
    const std::string text = "<b>Flash</b> <a href=\"http://198.51.100.9/\">failed</a>\nreboot";
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    auto ran = test::WhenModalOpen<QMessageBox>([&](QMessageBox* box) {
        format = box->textFormat();
        // The label that draws the text, as the operator sees it.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            // The label whose text equals the box's text is the one that draws it, and its own
            // format is the one that counts.
            if (label->text() == box->text()) {
                shown = label->text();
                format = label->textFormat();
            }
        }
        box->accept();
    });
    QtMessageBoxes boxes;
    boxes.Show(text, "Firmware upgrade failed.", MessageIcon::Error);
    // ran is false if the box never opened and the step never ran.
    ASSERT_TRUE(*ran);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown.toStdString(), text);
}

} // namespace
} // namespace nelumo
