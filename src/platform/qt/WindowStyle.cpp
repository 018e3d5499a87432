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

} // namespace

WindowStyle::WindowStyle() : QProxyStyle(nullptr) {}

bool WindowStyle::baseIsFusion() const {
    // Other styles (a desktop's own) keep their own way of drawing both.
    return baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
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
    else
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
