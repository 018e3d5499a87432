#include "platform/qt/WindowStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

#include <fstream>
#include <memory>
#include <string>

namespace nelumo {
namespace {

bool ImagePluginsLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/imageformats/") != std::string::npos)
            return true;
    return false;
}

// The program's windows paint their group boxes and menu bar without reading an image file,
// so no image-format plugin is loaded for them at start-up; the frame is drawn etched.
TEST(WindowStyle, DrawsGroupBoxesAndMenuBarWithoutImageFiles) {
    if (ImagePluginsLoaded())
        GTEST_SKIP() << "an earlier case in this process loaded the plugins";
    QApplication::setStyle(new WindowStyle);
    QMenuBar menu;
    menu.addMenu(QStringLiteral("File"));
    menu.resize(200, 24);
    menu.grab();
    QGroupBox box(QStringLiteral("Device Setting"));
    box.resize(200, 60);
    const QImage picture = box.grab().toImage();
    EXPECT_FALSE(ImagePluginsLoaded());

    // Down a column clear of the title: a dark line with a light one under it.
    const QRgb dark = box.palette().color(QPalette::Dark).rgb();
    const QRgb light = box.palette().color(QPalette::Light).rgb();
    const int x = picture.width() - 10;
    bool etched = false;
    for (int y = 0; y + 1 < picture.height() && !etched; ++y)
        etched = picture.pixel(x, y) == dark && picture.pixel(x, y + 1) == light;
    EXPECT_TRUE(etched);
}

QPalette DarkPalette() {
    QPalette palette(QColor(53, 53, 53));
    palette.setColor(QPalette::Light, QColor(90, 90, 90));
    palette.setColor(QPalette::Dark, QColor(20, 20, 20));
    return palette;
}

template <typename Paint> QImage Painted(QSize size, qreal pixelRatio, Paint paint) {
    // A margin all round, as the painter is moved.
    QImage image((size + QSize(4, 4)) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(2, 1); // as a child widget's painter is
    paint(&painter);
    return image;
}

// Over Fusion, the frames of lists and group boxes are filled, not stroked: pixel for pixel
// what Fusion and the etched frame drew before, at every size and in a dark palette too,
// and unchanged where a pixel is not a device pixel.
TEST(WindowStyle, FilledFramesKeepEveryPixel) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    WindowStyle style;
    style.setBaseStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStyle& ours = style;
    QGroupBox untitled; // a group box without a title: its frame starts 3 pixels down
    for (const QPalette& palette : {fusion->standardPalette(), DarkPalette()})
        for (qreal ratio : {1.0, 2.0})
            for (QSize size :
                 {QSize(2, 2), QSize(3, 3), QSize(5, 4), QSize(40, 30), QSize(470, 160)}) {
                SCOPED_TRACE(testing::Message()
                             << size.width() << "x" << size.height() << " at " << ratio
                             << ", window " << palette.window().color().name().toStdString());
                QStyleOptionFrame frame;
                frame.rect = QRect(QPoint(0, 0), size);
                frame.palette = palette;
                frame.frameShape = QFrame::StyledPanel;
                frame.lineWidth = 1;
                // A list as it is drawn with the focus, without it, and disabled.
                for (QStyle::State state :
                     {QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_HasFocus,
                      QStyle::State_Enabled | QStyle::State_Sunken,
                      QStyle::State(QStyle::State_None)}) {
                    frame.state = state;
                    frame.palette.setCurrentColorGroup(
                        state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled);
                    EXPECT_EQ(Painted(size, ratio,
                                      [&](QPainter* p) {
                                          ours.drawPrimitive(QStyle::PE_Frame, &frame, p);
                                      }),
                              Painted(size, ratio, [&](QPainter* p) {
                                  fusion->drawPrimitive(QStyle::PE_Frame, &frame, p);
                              }));
                }

                const QSize boxSize = size + QSize(0, 3);
                frame.rect = QRect(QPoint(0, 0), boxSize);
                frame.palette = palette;
                frame.state = QStyle::State_Enabled;
                frame.features = QStyleOptionFrame::None;
                EXPECT_EQ(Painted(boxSize, ratio,
                                  [&](QPainter* p) {
                                      ours.drawPrimitive(QStyle::PE_FrameGroupBox, &frame, p,
                                                         &untitled);
                                  }),
                          Painted(boxSize, ratio, [&](QPainter* p) {
                              qDrawShadeRect(p, QRect(QPoint(0, 3), size), palette, true, 1, 0);
                          }));
            }
}

} // namespace
} // namespace nelumo
