#pragma once

#include "ui/DialogTemplate.h"

#include <QFont>
#include <QPoint>
#include <QRect>

#include <map>

class QAction;
class QDialog;
class QMenuBar;
class QWidget;

namespace nelumo {

// Dialog units of a template's font: horizontal units are a quarter of the average
// character width, vertical units an eighth of the character height.
struct DialogUnits {
    int baseX = 0;
    int baseY = 0;

    static DialogUnits Of(const QFont& font);
    QRect ToPixels(int x, int y, int width, int height) const;
    int X(int units) const { return (units * baseX + 2) / 4; }
    int Y(int units) const { return (units * baseY + 4) / 8; }
};

// The installed font closest to a template's font name.
QFont TemplateFont(const char* name, int pointSize);

// The controls of a window built from its template, found by id.
class TemplateControls {
public:
    QWidget* Find(int id) const;
    template <typename T> T* Get(int id) const { return qobject_cast<T*>(Find(id)); }
    void Add(int id, QWidget* widget) { controls_.emplace(id, widget); }

private:
    std::multimap<int, QWidget*> controls_;
};

// Fills dialog with the controls of its template: caption, font, frame, fixed client
// size, and each control at its place. A menu bar, when given, sits above the client
// area, which then starts below it.
TemplateControls BuildTemplateWindow(QDialog* dialog, const ui::DialogTemplate& t,
                                     QMenuBar* menuBar = nullptr);

// Fills a menu bar from a menu template; returns the actions by command id.
std::map<int, QAction*> BuildMenu(QMenuBar* menuBar, const ui::MenuTemplate& menu);

} // namespace nelumo
