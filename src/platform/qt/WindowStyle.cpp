#include "platform/qt/WindowStyle.h"

#include <QGroupBox>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace nelumo {

namespace {

// Fusion's space between a group box's title line and its frame.
constexpr int kGroupBoxTopMargin = 3;

// Two chevrons pointing right (or down), in the text colour.
QPixmap ChevronPixmap(int size, bool vertical, const QColor& colour) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, std::max(1.0, size / 12.0)));
    if (vertical) {
        painter.translate(size, 0);
        painter.rotate(90);
    }
    const double unit = size / 8.0;
    for (double x : {2.0, 4.5}) {
        const QPointF points[] = {
            {x * unit, 2 * unit}, {(x + 1.5) * unit, 4 * unit}, {x * unit, 6 * unit}};
        painter.drawPolyline(points, 3);
    }
    return pixmap;
}

// Qt draws a line of a one-pixel pen through its stroker, one span a row: the frame of a
// list costs more than its contents, and every tall line is handed to the paint thread
// pool. Where the painter maps pixels one to one, the same pixels are filled as
// rectangles.
bool PaintsDevicePixels(const QPainter* painter) {
    return painter->device()->devicePixelRatio() == 1.0 &&
           painter->transform().type() <= QTransform::TxTranslate;
}

// The one-pixel outline of rect, as QPainter::drawRect(rect.adjusted(0, 0, -1, -1)).
void FillOutline(QPainter* painter, const QRect& rect, const QColor& colour) {
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

// The pixels of qDrawShadeRect(painter, rect, palette, true, 1, 0): a dark outline one
// pixel in from the right and bottom, a light one one pixel in from the top and left.
// Smaller than 4 by 5 pixels, its inner lines run backwards; those are left to it.
bool FillEtchedRect(QPainter* painter, const QRect& rect, const QPalette& palette) {
    if (rect.width() < 4 || rect.height() < 5)
        return false;
    const QColor dark = palette.dark().color();
    const QColor light = palette.light().color();
    const int x1 = rect.left(), y1 = rect.top(), x2 = rect.right(), y2 = rect.bottom();
    const auto fill = [painter](int left, int top, int right, int bottom, const QColor& colour) {
        painter->fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), colour);
    };
    FillOutline(painter, rect.adjusted(0, 0, -1, -1), dark);
    fill(x1 + 1, y1 + 1, x2 - 2, y1 + 1, light);
    fill(x1 + 1, y1 + 2, x1 + 1, y2 - 2, light);
    fill(x1, y2, x2, y2, light);
    fill(x2, y1, x2, y2 - 1, light);
    return true;
}

// Fusion's frame of a list or a styled panel: its outline colour, one pixel wide.
bool DrawFusionFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) {
    const QBrush& window = option->palette.window();
    if (!PaintsDevicePixels(painter) || window.style() == Qt::TexturePattern ||
        (widget != nullptr && widget->inherits("QComboBoxPrivateContainer")))
        return false;
    FillOutline(painter, option->rect, window.color().darker(140).lighter(108));
    return true;
}

} // namespace

WindowStyle::WindowStyle() : QProxyStyle(nullptr) {}

bool WindowStyle::baseIsFusion() const {
    // Other styles (a desktop's own) keep their own way of drawing both.
    return baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    if (element == PE_Frame && baseIsFusion() && DrawFusionFrame(option, painter, widget))
        return;
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element != PE_FrameGroupBox || frame == nullptr || !baseIsFusion()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The frame starts below the title line, where Fusion starts its own.
    int topMargin = kGroupBoxTopMargin;
    const auto* groupBox = qobject_cast<const QGroupBox*>(widget);
    if (groupBox == nullptr || groupBox->isCheckable() || !groupBox->title().isEmpty())
        topMargin += std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                              option->fontMetrics.height());
    const QRect rect = option->rect.adjusted(0, topMargin, 0, 0);
    if (frame->features & QStyleOptionFrame::Flat)
        qDrawShadeLine(painter, rect.topLeft(), rect.topRight(), option->palette, true, 1, 0);
    else if (!PaintsDevicePixels(painter) || !FillEtchedRect(painter, rect, option->palette))
        qDrawShadeRect(painter, rect, option->palette, true, 1, 0);
}

QIcon WindowStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                const QWidget* widget) const {
    const bool horizontal = icon == SP_ToolBarHorizontalExtensionButton;
    if ((!horizontal && icon != SP_ToolBarVerticalExtensionButton) || !baseIsFusion())
        return QProxyStyle::standardIcon(icon, option, widget);
    const QColor colour =
        (option != nullptr ? option->palette : QPalette()).color(QPalette::WindowText);
    QIcon chevrons;
    for (int size : {8, 16, 32})
        chevrons.addPixmap(ChevronPixmap(size, !horizontal, colour));
    return chevrons;
}

} // namespace nelumo
