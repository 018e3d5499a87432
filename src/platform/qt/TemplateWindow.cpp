/*
 * Turns dialog and menu templates into Qt widgets. BuildTemplateWindow picks the template's font
 * first, measures dialog units in it, then creates each control through CreateControl and places
 * it, shifted below an optional menu bar. Along the way it names edit fields after the static text
 * before them and tightens static texts that overflow. BuildMenu fills a menu bar recursively and
 * returns its leaf actions by command id.
 */
#include "platform/qt/TemplateWindow.h"

#include "platform/qt/IpAddressField.h"
#include "platform/qt/PicturePixmaps.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include <algorithm>

namespace nelumo {

using ui::ControlKind;
using ui::ControlTemplate;

DialogUnits DialogUnits::Of(const QFont& font) {
    QFontMetrics metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(alphabet);
    // For example, an alphabet 338 pixels wide gives 338 / 26 = 13, then (13 + 1) / 2 = 7 for
    // baseX.
    return DialogUnits{(width / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    // Each value is rounded on its own. With baseX 7, X(10) = (70 + 2) / 4 = 18.
    return QRect(X(x), Y(y), X(width), Y(height));
}

QFont TemplateFont(const char* name, int pointSize) {
    // Liberation Sans shares Arial's metrics, so dialog units come out as designed.
    QFont font;
    // The families are tried in order, and the first one installed is used.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(pointSize);
    // Only the exact name System makes the font bold.
    if (QString::fromLatin1(name) == QLatin1String("System"))
        font.setBold(true);
    return font;
}

QWidget* TemplateControls::Find(int id) const {
    // controls_ is a multimap, so when an id was added more than once, find returns one of its
    // widgets.
    auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

namespace {

QWidget* CreateControl(const ControlTemplate& c, QWidget* parent, bool soleDefault) {
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case ControlKind::GroupBox:
        return new QGroupBox(text, parent);
    case ControlKind::ListView: {
        auto* view = new QTreeView(parent);
        view->setFrameShadow(QFrame::Sunken);
        return view;
    }
    case ControlKind::Button: {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        // A button is default only when the template marks exactly one button default. With none
        // or several, no button takes Enter. With autoDefault off, a focused button does not
        // become default either.
        button->setDefault(soleDefault && (c.style & ui::kDefaultButton));
        return button;
    }
    case ControlKind::RadioButton:
        return new QRadioButton(text, parent);
    case ControlKind::Picture:
    case ControlKind::Icon: {
        auto* label = new QLabel(parent);
        // Icons are drawn at 32 pixels, pictures at 16.
        label->setPixmap(PicturePixmap(c.resource, c.kind == ControlKind::Icon ? 32 : 16));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::Static: {
        auto* label = new QLabel(text, parent);
        label->setAlignment((c.style & ui::kCentred ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignTop);
        return label;
    }
    case ControlKind::IpAddress:
        return new IpAddressField(parent);
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(c.style & ui::kReadOnly);
        // A read-only field shows the dialog's face, as the platform draws it.
        if (c.style & ui::kReadOnly) {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
        }
        edit->setFrame(!(c.style & ui::kNoBorder));
        if (c.style & ui::kPassword)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    }
    return nullptr;
}

// Assistive technology reads a field by the static text that stands before it, without
// the blanks that only push the text to the right.
void NameAfterLabel(QWidget* field, QLabel& label) {
    label.setBuddy(field);
    const QString name = label.text().simplified();
    field->setAccessibleName(name);
    if (auto* address = qobject_cast<IpAddressField*>(field)) {
        // Each octet field gets a name of its own. A label reading Address names them Address,
        // octet 1 through Address, octet 4.
        for (int i = 0; i < 4; ++i)
            address->Octet(i)->setAccessibleName(
                QStringLiteral("%1, octet %2").arg(name).arg(i + 1));
    }
}

int TextWidth(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    int width = 0;
    // A label may span several lines, so the widest line is its width.
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

// The fonts that stand in for the templates' fonts set a few texts a pixel or three wider
// than their controls, which the templates fitted to the original fonts. Such a text is set
// a little tighter, never below 90 %, so that it shows whole in its designed place.
void FitText(QLabel& label, int width) {
    QFont font = label.font();
    // The first pass tests the text as it is. After that, letter spacing steps down one percent at
    // a time until the text fits or 90 % is reached. For example, a text a few pixels too wide may
    // already fit at 98 %.
    for (int percent = 100; percent >= 90 && TextWidth(font, label.text()) > width; --percent)
        font.setLetterSpacing(QFont::PercentageSpacing, percent);
    // The font is set only if the spacing changed. A label that fits keeps inheriting the dialog's
    // font rather than holding an explicit copy of it.
    if (font.letterSpacing() != label.font().letterSpacing())
        label.setFont(font);
}

} // namespace

TemplateControls BuildTemplateWindow(QDialog* dialog, const ui::DialogTemplate& t,
                                     QMenuBar* menuBar) {
    const QFont font = TemplateFont(t.fontName, t.fontPointSize);
    const DialogUnits units = DialogUnits::Of(font);
    dialog->setFont(font);
    dialog->setWindowTitle(QString::fromUtf8(t.caption));
    dialog->setAccessibleName(QString::fromUtf8(t.caption));
    // CustomizeWindowHint drops the default title bar buttons, so only those the template asks for
    // are shown.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (t.systemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.minimiseBox)
        flags |= Qt::WindowMinimizeButtonHint;
    dialog->setWindowFlags(flags);

    int top = 0;
    if (menuBar) {
        menuBar->setParent(dialog);
        // The menu bar's height moves every control down by top pixels and is added to the
        // dialog's fixed height.
        top = menuBar->sizeHint().height();
        menuBar->setGeometry(0, 0, units.X(t.width), top);
    }
    int defaults = 0;
    // The defaults are counted before any control is created, since each button has to know
    // whether exactly one default exists.
    for (const ControlTemplate& c : t.controls)
        defaults += (c.kind == ControlKind::Button && (c.style & ui::kDefaultButton)) ? 1 : 0;

    TemplateControls controls;
    QLabel* label = nullptr; // a static text names the field that follows it
    for (const ControlTemplate& c : t.controls) {
        QWidget* widget = CreateControl(c, dialog, defaults == 1);
        // Only an edit or address field that comes straight after a static text is named. Any
        // other control in between clears label.
        if (label && (c.kind == ControlKind::Edit || c.kind == ControlKind::IpAddress))
            NameAfterLabel(widget, *label);
        label = c.kind == ControlKind::Static ? static_cast<QLabel*>(widget) : nullptr;
        QRect rect = units.ToPixels(c.x, c.y, c.width, c.height);
        // A picture control takes the size of its picture, from its top left corner.
        if (c.kind == ControlKind::Picture || c.kind == ControlKind::Icon)
            rect.setSize(static_cast<QLabel*>(widget)->pixmap().deviceIndependentSize().toSize());
        widget->setGeometry(rect.translated(0, top));
        if (c.kind == ControlKind::Static)
            FitText(*static_cast<QLabel*>(widget), rect.width());
        widget->setObjectName(QStringLiteral("control_%1").arg(c.id));
        widget->setProperty("controlId", c.id);
        if (c.style & ui::kDisabled)
            widget->setEnabled(false);
        controls.Add(c.id, widget);
    }
    // Fixed size: the dialog cannot be resized, and its client area is the template's size plus
    // the menu bar.
    dialog->setFixedSize(units.X(t.width), units.Y(t.height) + top);
    return controls;
}

std::map<int, QAction*> BuildMenu(QMenuBar* menuBar, const ui::MenuTemplate& menu) {
    std::map<int, QAction*> actions;
    // The lambda receives itself as a parameter so that it can recurse, because a lambda cannot
    // name itself.
    auto fill = [&actions](QMenu* target, std::span<const ui::MenuItemTemplate> items,
                           auto& self) -> void {
        for (const ui::MenuItemTemplate& item : items) {
            const QString text = QString::fromUtf8(item.text);
            // An item with sub-items becomes a submenu and gets no action. Only leaf items are
            // added to the map.
            if (!item.items.empty()) {
                self(target->addMenu(text), item.items, self);
                continue;
            }
            QAction* action = target->addAction(text);
            action->setData(item.commandId);
            // emplace keeps the first action for a repeated command id. A later item with that id
            // still appears in the menu but not in the map.
            actions.emplace(item.commandId, action);
        }
    };
    for (const ui::MenuItemTemplate& popup : menu.popups)
        fill(menuBar->addMenu(QString::fromUtf8(popup.text)), popup.items, fill);
    return actions;
}

} // namespace nelumo
