// Every window against its drawing: the templates' data and the Qt windows built from them,
// control by control, written out here from the window drawings themselves rather than
// from src/ui/DialogTemplates.cpp. Also the menu, the pictures the windows carry, the
// About box's keys, what assistive technology reads, and the windows at scale factor 2.
#include "ui/AllWindows.h"
#include "ui/LookTables.h"

#include "app/AboutDlg.h"
#include "platform/qt/IpAddressField.h"
#include "platform/qt/PicturePixmaps.h"
#include "ui/ControlIds.h"
#include "ui/DialogTemplate.h"

#include "ecftool/EcfTool.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakePlatform.h"
#include "support/FakeSocket.h"
#include "support/FakeTimers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTreeView>

#include <fstream>
#include <sstream>

namespace nelumo {
namespace {

using namespace look;

// Drawing ids map to their templates; any id not listed, IDD_GROUP_INTERVAL included, falls to the
// group interval template, so an unexpected id shows up as a failed id check rather than a crash.
const ui::DialogTemplate& TemplateOf(int id) {
    switch (id) {
    case ui::IDD_MAIN:
        return ui::MainWindowTemplate();
    case ui::IDD_REMOTE_IP:
        return ui::RemoteIpTemplate();
    case ui::IDD_CONFIGURATION:
        return ui::ConfigurationTemplate();
    case ui::IDD_TRAP_INFO:
        return ui::TrapInfoTemplate();
    case ui::IDD_ABOUT:
        return ui::AboutTemplate();
    case ui::IDD_PASSWORD:
        return ui::PasswordTemplate();
    case ui::IDD_FIRMWARE:
        return ui::FirmwareTemplate();
    case ui::IDD_DHCP_REFRESH:
        return ui::DhcpRefreshTemplate();
    default:
        return ui::GroupIntervalTemplate();
    }
}

// The template's style bits for a drawing's notes.
uint32_t StyleOf(unsigned notes) {
    // Each note set in the drawing adds its template bit, and notes with no entry here add
    // nothing; for example kReadOnly | kNoBorder gives ui::kReadOnly | ui::kNoBorder.
    uint32_t style = 0;
    const std::pair<unsigned, uint32_t> map[] = {
        {kDefault, ui::kDefaultButton}, {kReadOnly, ui::kReadOnly},
        {kPassword, ui::kPassword},     {kClientEdge, ui::kClientEdge},
        {kNoBorder, ui::kNoBorder},     {kBorder, ui::kBorder},
        {kCentred, ui::kCentred},       {kSeveral, ui::kMultipleSelection}};
    for (auto [note, bit] : map)
        if (notes & note)
            style |= bit;
    return style;
}

// Each Kind maps to one template control kind; the trailing return is reached only for a value
// outside the listed enumerators.
ui::ControlKind KindOf(Kind kind) {
    switch (kind) {
    case Kind::GroupBox:
        return ui::ControlKind::GroupBox;
    case Kind::List:
        return ui::ControlKind::ListView;
    case Kind::Button:
        return ui::ControlKind::Button;
    case Kind::Radio:
        return ui::ControlKind::RadioButton;
    case Kind::Picture:
        return ui::ControlKind::Picture;
    case Kind::Icon:
        return ui::ControlKind::Icon;
    case Kind::Static:
        return ui::ControlKind::Static;
    case Kind::Edit:
        return ui::ControlKind::Edit;
    case Kind::IpField:
        return ui::ControlKind::IpAddress;
    }
    return ui::ControlKind::Static;
}

// Compares each template's data with its drawing: window fields first, then control by control in
// the same order, so a control moved within the template fails even when its data is right.
TEST(Look, EveryTemplateHoldsTheControlsOfItsDrawing) {
    for (const Drawing& d : Drawings()) {
        SCOPED_TRACE(d.caption);
        const ui::DialogTemplate& t = TemplateOf(d.id);
        EXPECT_EQ(t.id, d.id);
        EXPECT_STREQ(t.caption, d.caption);
        EXPECT_EQ(t.width, d.width);
        EXPECT_EQ(t.height, d.height);
        EXPECT_STREQ(t.fontName, d.font);
        EXPECT_EQ(t.fontPointSize, d.points);
        EXPECT_EQ(t.systemMenu, d.systemMenu);
        EXPECT_EQ(t.minimiseBox, d.minimiseBox);
        // ASSERT stops this drawing before the loop indexes past the end of the shorter list.
        ASSERT_EQ(t.controls.size(), d.rows.size());
        for (size_t i = 0; i < d.rows.size(); ++i) {
            const Row& r = d.rows[i];
            const ui::ControlTemplate& c = t.controls[i];
            SCOPED_TRACE(testing::Message() << "row " << i << ", id " << r.id);
            EXPECT_EQ(c.id, r.id);
            EXPECT_EQ(c.kind, KindOf(r.kind));
            EXPECT_STREQ(c.text, r.text);
            // Comparing the four numbers as arrays reports the whole rectangle in one failure
            // message.
            EXPECT_EQ((std::array{c.x, c.y, c.width, c.height}),
                      (std::array{r.x, r.y, r.width, r.height}));
            EXPECT_EQ(c.style, StyleOf(r.notes));
            EXPECT_EQ(c.resource, r.picture);
        }
    }
}

// The main window after its start-up, with every dialog built over it.
struct Program {
    // Members are destroyed in reverse order, so all and main go before the fakes and the cfg
    // folder they were built on.
    test::TempFolder cfg;
    test::FakeMessageBoxes boxes;
    test::FakeTimers timers;
    test::FakeFileDialogs fileDialogs;
    test::FakeDesktop desktop;
    test::FakeClock clock;
    test::FakeSocket::Shared shared;
    std::unique_ptr<CPelloraDlg> main;
    std::unique_ptr<test::AllWindows> all;

    Program() {
        // Set before any socket exists, because every FakeSocket the factory makes shares this
        // state.
        shared.failures = {"join "};
        // The settings file has to be in the cfg folder before OnInitDialog runs at 158.
        test::WriteBytes(cfg.file("define.ecf"),
                         ecftool::Encode("tag=4e4c4d4f\nport=5a10\ngroup=239.255.100.200\n"
                                         "multicast_interface_on_off=1\nmulticast_timer_flag=0\n"
                                         "strlen_multi_timer=1\nmulticast_timer=0\n"));
        // The factory captures this, so each socket the main window opens is a FakeSocket over
        // shared.
        main = std::make_unique<CPelloraDlg>(MainWindowServices{
            boxes, timers, [this] { return std::make_unique<test::FakeSocket>(shared); },
            cfg.path(), fileDialogs, desktop, clock});
        // A failed start-up is recorded without stopping the constructor, so the tests that follow
        // still run and report their own failures.
        EXPECT_TRUE(main->OnInitDialog());
        // Built only after start-up, over the main window that is already running.
        all = std::make_unique<test::AllWindows>(*main, fileDialogs);
    }
};

// The controls a window was built with, in the order of its template.
std::vector<QWidget*> ControlsOf(QDialog* window) {
    // Only direct children with a controlId are kept, which leaves out menu bars and other
    // helpers; the tests index this list by template row, so its order has to match the
    // template's.
    std::vector<QWidget*> controls;
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->property("controlId").isValid())
            controls.push_back(child);
    return controls;
}

int MenuHeight(QDialog* window) {
    auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    // QRect::bottom is inclusive, so a bar at y 0 with height 20 has bottom 19 and pushes the
    // controls down by 20; a window without a bar gives 0.
    return bar ? bar->geometry().bottom() + 1 : 0;
}

// Group boxes are tested first, then any button, push or radio, then labels; other controls give
// an empty string, which Measure uses to skip them.
QString TextOf(QWidget* w) {
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    return {};
}

TEST(Look, EveryWindowIsBuiltControlByControlAsItsDrawingShows) {
    Program program;
    for (const Drawing& d : Drawings()) {
        SCOPED_TRACE(d.caption);
        QDialog* window = program.all->Window(d.id);
        ASSERT_NE(window, nullptr);
        // The drawing's pixels leave out the menu bar, so every y and the window's height are
        // shifted by its height.
        const int top = MenuHeight(window);
        EXPECT_EQ(window->windowTitle().toStdString(), d.caption);
        EXPECT_EQ(window->font().pointSize(), d.points);
        // The window's font is bold exactly when the drawing names the "System" font.
        EXPECT_EQ(window->font().bold(), std::string(d.font) == "System");
        EXPECT_EQ(window->size(), QSize(d.pixels.width, d.pixels.height + top));
        EXPECT_EQ(window->minimumSize(), window->maximumSize()); // a modal frame: fixed size
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), d.systemMenu);
        // The close box follows the system menu, so a window drawn without a system menu has
        // neither.
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), d.systemMenu);
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), d.minimiseBox);
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

        const std::vector<QWidget*> controls = ControlsOf(window);
        ASSERT_EQ(controls.size(), d.rows.size());
        // Counts the default-styled buttons in the drawing, for the rule at 231.
        int defaults = 0;
        for (const Row& r : d.rows)
            defaults += (r.notes & kDefault) ? 1 : 0;
        // The static row just before the current row, or null; an edit or address field takes its
        // accessible name from it.
        const Row* label = nullptr;
        for (size_t i = 0; i < d.rows.size(); ++i) {
            const Row& r = d.rows[i];
            QWidget* w = controls[i];
            SCOPED_TRACE(testing::Message() << "row " << i << ", id " << r.id);
            EXPECT_EQ(w->property("controlId").toInt(), r.id);
            EXPECT_EQ(w->geometry(),
                      QRect(r.pixels.x, r.pixels.y + top, r.pixels.width, r.pixels.height));
            // The two group interval controls may be hidden when the window is built; every other
            // control must be visible.
            EXPECT_TRUE(w->isVisibleTo(window) || r.id == ui::IDC_CONFIG_GROUP_INTERVAL ||
                        r.id == ui::IDC_CONFIG_GROUP_INTERVAL_LABEL);
            switch (r.kind) {
            case Kind::GroupBox:
                ASSERT_NE(qobject_cast<QGroupBox*>(w), nullptr);
                EXPECT_EQ(TextOf(w).toStdString(), r.text);
                break;
            case Kind::Button: {
                auto* button = qobject_cast<QPushButton*>(w);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(TextOf(w).toStdString(), r.text);
                // Qt keeps one default button per window: the main window's are all
                // default-styled in the drawing, and Enter presses none of them there.
                EXPECT_EQ(button->isDefault(), defaults == 1 && (r.notes & kDefault));
                break;
            }
            case Kind::Radio:
                ASSERT_NE(qobject_cast<QRadioButton*>(w), nullptr);
                EXPECT_EQ(TextOf(w).toStdString(), r.text);
                EXPECT_TRUE(qobject_cast<QRadioButton*>(w)->autoExclusive());
                break;
            case Kind::Static: {
                auto* text = qobject_cast<QLabel*>(w);
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(text->text().toStdString(), r.text);
                EXPECT_EQ(text->alignment() & Qt::AlignHorizontal_Mask,
                          (r.notes & kCentred) ? Qt::AlignHCenter : Qt::AlignLeft);
                EXPECT_EQ(text->frameShape(), QFrame::NoFrame);
                EXPECT_FALSE(text->autoFillBackground());
                break;
            }
            case Kind::Picture:
            case Kind::Icon: {
                auto* picture = qobject_cast<QLabel*>(w);
                ASSERT_NE(picture, nullptr);
                // The program's icon is drawn at 32 pixels and every other picture at 16.
                const int size = r.picture == ui::IDI_PROGRAM ? 32 : 16;
                EXPECT_EQ(picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                          PictureImage(r.picture, size));
                break;
            }
            case Kind::Edit: {
                auto* edit = qobject_cast<QLineEdit*>(w);
                ASSERT_NE(edit, nullptr);
                EXPECT_EQ(edit->isReadOnly(), bool(r.notes & kReadOnly));
                EXPECT_EQ(edit->echoMode(),
                          (r.notes & kPassword) ? QLineEdit::Password : QLineEdit::Normal);
                EXPECT_EQ(edit->hasFrame(), !(r.notes & kNoBorder));
                // Read-only fields show the window's face, editable ones their own.
                EXPECT_EQ(edit->palette().color(QPalette::Base),
                          window->palette().color((r.notes & kReadOnly) ? QPalette::Window
                                                                        : QPalette::Base));
                break;
            }
            case Kind::IpField:
                ASSERT_NE(qobject_cast<IpAddressField*>(w), nullptr);
                // The platform's address field draws its own sunken edge.
                EXPECT_EQ(qobject_cast<QFrame*>(w)->frameShadow(), QFrame::Sunken);
                break;
            case Kind::List: {
                auto* list = qobject_cast<QTreeView*>(w);
                ASSERT_NE(list, nullptr);
                EXPECT_EQ(list->selectionMode(), (r.notes & kSeveral)
                                                     ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
                EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
                // Lists keep a visible frame whatever their notes say.
                EXPECT_NE(list->frameShape(), QFrame::NoFrame);
                break;
            }
            }
            // Assistive technology reaches every control from its window, by its text; a
            // field by the text before it, a list by its name.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(accessible, nullptr);
            // A non-negative index means the window's accessible interface has this control as a
            // direct child.
            EXPECT_GE(QAccessible::queryAccessibleInterface(window)->indexOfChild(accessible), 0);
            const QString name = accessible->text(QAccessible::Name);
            switch (r.kind) {
            case Kind::GroupBox:
            case Kind::Button:
            case Kind::Radio:
            case Kind::Static:
                // simplified collapses line breaks and repeated spaces, so multi-line texts still
                // compare equal.
                EXPECT_EQ(name.simplified(), QString::fromUtf8(r.text).simplified());
                break;
            case Kind::Edit:
            case Kind::IpField:
                // A field must come straight after a static row in the drawing, or this ASSERT
                // fails.
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(name, QString::fromUtf8(label->text).simplified());
                break;
            case Kind::List:
                EXPECT_EQ(name.toStdString(), r.id == ui::IDC_DISCOVERY_LIST ? "Discovery List"
                                              : r.id == ui::IDC_MONITOR_LIST ? "Monitor List"
                                                                             : "Traps");
                break;
            case Kind::Picture:
            case Kind::Icon:
                break;
            }
            // Any row that is not static clears the label, so a field after a button or a group
            // box has no label to take.
            label = r.kind == Kind::Static ? &r : nullptr;
        }
    }
}

// Walks the menu bar depth first and records each leaf as its path plus its command id; for
// example a popup "A" holding item "B" with data 5 gives "A/B 5".
TEST(Look, TheMainWindowsMenuHoldsItsItemsInOrder) {
    Program program;
    auto* bar = program.main->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> items;
    // The lambda takes itself as an argument because a generic lambda cannot name itself to
    // recurse; submenus add to the path without adding an item of their own.
    auto walk = [&items](QMenu* menu, const std::string& path, auto& self) -> void {
        for (QAction* action : menu->actions()) {
            const std::string here = path + "/" + action->text().toStdString();
            if (action->menu()) {
                self(action->menu(), here, self);
                continue;
            }
            items.push_back(here + " " + std::to_string(action->data().toInt()));
        }
    };
    for (QAction* popup : bar->actions())
        walk(popup->menu(), popup->text().toStdString(), walk);
    EXPECT_EQ(items, MenuItems());
    // After start-up the 15-second refresh is the checked item.
    QAction* fifteen = program.main->MenuItem(ui::ID_REFRESH_15S);
    ASSERT_NE(fifteen, nullptr);
    EXPECT_TRUE(fifteen->isChecked());
}

// Both windows' icons are compared with the program's picture at 16 and 32 pixels.
TEST(Look, TheMainWindowAndTheAboutBoxCarryTheProgramsIcon) {
    Program program;
    for (QDialog* window :
         {static_cast<QDialog*>(program.main.get()), program.all->Window(ui::IDD_ABOUT)}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        const QIcon icon = window->windowIcon();
        for (int size : {16, 32})
            EXPECT_EQ(icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32),
                      PictureImage(ui::IDI_PROGRAM, size));
    }
}

TEST(Look, TheAboutBoxHasNoCloseBoxAndOkEnterOrEscapeClosesIt) {
    // Each way of closing gets a fresh About box, so one closer's outcome cannot hide another's.
    const std::function<void(CAboutDlg&)> closers[] = {
        [](CAboutDlg& about) { about.findChild<QPushButton*>()->click(); },
        [](CAboutDlg& about) { QTest::keyClick(&about, Qt::Key_Return); },
        [](CAboutDlg& about) { QTest::keyClick(&about, Qt::Key_Enter); },
        [](CAboutDlg& about) { QTest::keyClick(&about, Qt::Key_Escape); },
    };
    for (const auto& close : closers) {
        CAboutDlg about;
        EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        about.show();
        // The box must be exposed before key clicks reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        close(about);
        EXPECT_FALSE(about.isVisible());
    }
}

// How much room a control's text needs, in its own font, as the style draws it.
QSize NeededFor(QWidget* w, const QString& text) {
    // Width is the widest line's advance; height is one line's height plus a line spacing for each
    // further line, so 3 lines with height 13 and spacing 15 need 13 + 2 * 15 = 43.
    const QFontMetrics metrics(w->font());
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int height = metrics.height() + (int(lines.size()) - 1) * metrics.lineSpacing();
    QStyle* style = w->style();
    // A radio button also needs room for its indicator and the gap before the text.
    if (qobject_cast<QRadioButton*>(w))
        return {style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                    style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w) + width,
                height};
    if (qobject_cast<QPushButton*>(w))
        return {width + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) / 2, height};
    if (qobject_cast<QGroupBox*>(w))
        return {width + 2 * metrics.averageCharWidth(), height};
    return {width, height};
}

// Each text control's rectangle, and whether its text fits, one line per control.
std::string Measure(const test::AllWindows& all) {
    // Writes one line per window, then one per control that has text, with its id, rectangle and
    // text; " CUT, needs WxH" is appended when either the width or the height is short.
    std::ostringstream out;
    for (const auto& [id, window] : all.windows()) {
        out << "window " << id << " " << window->width() << "x" << window->height() << "\n";
        for (QWidget* w : ControlsOf(window)) {
            const QString text = TextOf(w);
            if (text.isEmpty())
                continue;
            const QSize needed = NeededFor(w, text);
            const QRect r = w->geometry();
            out << "  " << w->property("controlId").toInt() << " " << r.x() << "," << r.y() << " "
                << r.width() << "x" << r.height() << " \"" << text.simplified().toStdString()
                << "\""
                << (needed.width() <= r.width() && needed.height() <= r.height()
                        ? ""
                        : " CUT, needs " + std::to_string(needed.width()) + "x" +
                              std::to_string(needed.height()))
                << "\n";
        }
    }
    return out.str();
}

// Builds every window in this process and prints its measure; run on its own by the test
// below at each scale factor.
TEST(Look, EveryTextFitsItsControl) {
    Program program;
    const std::string measure = Measure(*program.all);
    EXPECT_EQ(measure.find(" CUT"), std::string::npos) << measure;
    const QByteArray dump = qgetenv("NELUMO_LOOK_MEASURE");
    if (!dump.isEmpty()) {
        std::ofstream(dump.toStdString()) << "ratio " << program.main->devicePixelRatio() << "\n"
                                          << measure;
    }
}

std::string MeasureAtScale(const char* factor, const std::string& file, int& status) {
    // Runs this same test binary again, filtered to EveryTextFitsItsControl, with the scale factor
    // and output file set in its environment; its output goes straight to this process's channels.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(factor));
    environment.insert(QStringLiteral("NELUMO_LOOK_MEASURE"), QString::fromStdString(file));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Look.EveryTextFitsItsControl")});
    // Waits at most 50 seconds for the child.
    child.waitForFinished(50000);
    // A crash gives -1; a normal exit gives the child's exit code, which gtest makes non-zero when
    // a test fails.
    status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    // If the child never wrote the file, the string comes back empty and the ratio checks in the
    // caller fail.
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Look, AtScaleFactorTwoEveryWindowKeepsItsProportionsAndNoTextIsCut) {
    test::TempFolder folder;
    int one = 0, two = 0;
    const std::string atOne = MeasureAtScale("1", folder.file("one"), one);
    const std::string atTwo = MeasureAtScale("2", folder.file("two"), two);
    EXPECT_EQ(one, 0);
    EXPECT_EQ(two, 0);
    // "ratio 1\n" is exactly 8 characters; a ratio printed as, say, 1.5 gives "ratio 1." and fails
    // here.
    ASSERT_EQ(atOne.substr(0, 8), "ratio 1\n");
    ASSERT_EQ(atTwo.substr(0, 8), "ratio 2\n");
    // In device-independent pixels the windows are the same; on the screen each is twice
    // as large in both directions.
    EXPECT_EQ(atOne.substr(8), atTwo.substr(8));
}

} // namespace
} // namespace nelumo
