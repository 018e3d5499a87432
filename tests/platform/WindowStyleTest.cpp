#include "platform/qt/WindowStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QMenuBar>

#include <fstream>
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

} // namespace
} // namespace nelumo
