/*
 * Renders the program's indexed pictures as ARGB images, as pixmaps made from them, and as an icon
 * that holds both sizes.
 */
#include "platform/qt/PicturePixmaps.h"

#include "ui/Pictures.h"

namespace nelumo {

QImage PictureImage(int resourceId, int size) {
    const ui::Picture picture = ui::MakePicture(resourceId, size);
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            // A negative index is a fully transparent pixel (all zero). Any other index takes its
            // palette colour with full alpha.
            const int8_t index = picture.At(x, y);
            line[x] = index < 0 ? 0u : (0xFF000000u | ui::kPalette16[index]);
        }
    }
    return image;
}

QPixmap PicturePixmap(int resourceId, int size) {
    return QPixmap::fromImage(PictureImage(resourceId, size));
}

QIcon PictureIcon(int resourceId) {
    QIcon icon;
    icon.addPixmap(PicturePixmap(resourceId, 16));
    icon.addPixmap(PicturePixmap(resourceId, 32));
    return icon;
}

} // namespace nelumo
