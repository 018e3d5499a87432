/*
 * Drives the four-octet address field. It reads and writes the address as one 32-bit value with
 * the first octet as the high byte, and blank octets read as zero. When typing, focus moves to the
 * next octet after three digits or a point.
 */
#include "platform/qt/IpAddressField.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace nelumo {
namespace {

TEST(IpAddressField, ReadsFourOctetsWithEmptyOnesAsZero) {
    IpAddressField field;
    EXPECT_TRUE(field.IsBlank());
    EXPECT_EQ(field.Address(), 0u);
    field.Octet(0)->setText("198");
    field.Octet(3)->setText("7");
    // 198 is 0xC6 in the top byte and 7 is the lowest byte; the blank middle octets count as 0,
    // giving 0xC6000007.
    EXPECT_EQ(field.Address(), 0xC6000007u);
    field.SetAddress(0xCB00710Bu);
    // A zero octet written by SetAddress shows as "0", not as blank.
    EXPECT_EQ(field.Octet(1)->text().toStdString(), "0");
    EXPECT_EQ(field.Address(), 0xCB00710Bu);
    field.Clear();
    EXPECT_TRUE(field.IsBlank());
}

TEST(IpAddressField, TypingMovesOnAtThreeDigitsOrAPoint) {
    IpAddressField field;
    field.show();
    QApplication::setActiveWindow(&field);
    // Key clicks reach only the focused widget, so the window must be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    field.Octet(0)->setFocus();
    // A point moves on early; a point after a full octet is not taken twice.
    for (const char* keys : {"198", "51.", "100", ".7"}) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // Each chunk goes to whichever octet holds focus at that moment, so the field's own focus
        // moves decide where the digits land.
        QTest::keyClicks(QApplication::focusWidget(), keys);
    }
    EXPECT_EQ(field.Address(), 0xC6336407u);
    // Octets over 255 are not taken.
    field.Clear();
    field.Octet(0)->setFocus();
    QTest::keyClicks(field.Octet(0), "300");
    EXPECT_LE(field.Octet(0)->text().toInt(), 255);
    EXPECT_EQ(field.Octet(0)->accessibleName().toStdString(), "Octet 1");
}

} // namespace
} // namespace nelumo
