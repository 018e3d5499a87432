#pragma once

#include <QProxyStyle>

namespace nelumo {

// The style of the program's windows: the desktop's own, except two pictures that Qt's
// default style (Fusion) reads from image files, the group box frame and the menu bar's
// overflow arrow. The first image read makes Qt load every image-format plugin, which cost
// a few milliseconds of every start-up; both are drawn here instead. The frame is drawn
// etched, as the window templates draw group boxes. Over Fusion, the one-pixel frames of
// lists and group boxes are filled rather than stroked: the same pixels, at a fraction of
// the first paint's cost.
class WindowStyle : public QProxyStyle {
public:
    // Over the application's default style.
    WindowStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    bool baseIsFusion() const;
};

} // namespace nelumo
