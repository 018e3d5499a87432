/*
 * A framed row of four line edits, separated by point labels, holds one 32-bit address. A
 * validator keeps each edit to a number from 0 to 255. The textEdited handler moves on after a
 * third digit, and the frame's event filter on every edit lets a point or Backspace step between
 * fields. Address and SetAddress treat the first field as the high byte.
 */
#include "platform/qt/IpAddressField.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace nelumo {

namespace {

// An octet is up to three digits with a value of at most 255; anything else is refused
// as it is typed, so that the field never holds a number it cannot give back.
class OctetValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Empty is acceptable, so a field can be cleared while typing. Input such as "256" or "1a" is
    // invalid and never enters the field.
    State validate(QString& input, int&) const override {
        if (input.isEmpty())
            return Acceptable;
        for (QChar c : input)
            if (!c.isDigit())
                return Invalid;
        return input.size() <= 3 && input.toInt() <= 255 ? Acceptable : Invalid;
    }
};

} // namespace

IpAddressField::IpAddressField(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAccessibleName(QString());
            layout->addWidget(dot);
        }
        auto* octet = new QLineEdit(this);
        octet->setMaxLength(3);
        octet->setAlignment(Qt::AlignCenter);
        octet->setValidator(new OctetValidator(octet));
        octet->setFrame(false);
        octet->setAccessibleName(QStringLiteral("Octet %1").arg(i + 1));
        octet->installEventFilter(this);
        layout->addWidget(octet, 1);
        octets_[size_t(i)] = octet;
        // textEdited comes only from the operator's typing, not from setText. After a third digit
        // in one of the first three fields, the next field is focused and selected, so typing
        // there replaces its text.
        connect(octet, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (text.size() == 3 && i < 3) {
                octets_[size_t(i + 1)]->setFocus();
                octets_[size_t(i + 1)]->selectAll();
            }
        });
    }
    // Focus given to the frame goes to the first octet.
    setFocusProxy(octets_[0]);
}

// Example: fields "192", "168", "" and "5" give 0xC0A80005, because an empty field converts to 0.
// The mask keeps each field to one byte.
uint32_t IpAddressField::Address() const {
    uint32_t address = 0;
    for (QLineEdit* octet : octets_)
        address = address << 8 | (octet->text().toUInt() & 0xFFu);
    return address;
}

void IpAddressField::SetAddress(uint32_t address) {
    // Field i takes the byte at shift 24-8i: 0xC0A80005 shows "192", "168", "0", "5". A zero byte
    // shows as "0", not as an empty field.
    for (int i = 0; i < 4; ++i)
        octets_[size_t(i)]->setText(QString::number((address >> (24 - 8 * i)) & 0xFFu));
}

void IpAddressField::Clear() {
    for (QLineEdit* octet : octets_)
        octet->clear();
}

bool IpAddressField::IsBlank() const {
    for (QLineEdit* octet : octets_)
        if (!octet->text().isEmpty())
            return false;
    return true;
}

bool IpAddressField::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        for (int i = 0; i < 4; ++i) {
            if (watched != octets_[size_t(i)])
                continue;
            const bool point = key->text() == QLatin1String(".");
            const bool backAtStart =
                key->key() == Qt::Key_Backspace && octets_[size_t(i)]->cursorPosition() == 0;
            // A point in one of the first three fields moves to the next field and selects it, but
            // only when the current field holds digits. A point anywhere else is consumed so it
            // never reaches the edit.
            if (point && i < 3 && !octets_[size_t(i)]->text().isEmpty()) {
                octets_[size_t(i + 1)]->setFocus();
                octets_[size_t(i + 1)]->selectAll();
                return true;
            }
            if (point)
                return true;
            // Backspace at the start of fields 2 to 4 moves the cursor to the end of the previous
            // field without deleting anything. A second Backspace then deletes there.
            if (backAtStart && i > 0) {
                octets_[size_t(i - 1)]->setFocus();
                octets_[size_t(i - 1)]->end(false);
                return true;
            }
        }
    }
    // All other keys and events get the frame's default handling.
    return QFrame::eventFilter(watched, event);
}

} // namespace nelumo
