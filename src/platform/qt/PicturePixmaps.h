#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace nelumo {

// The program's pictures and icons as Qt images (transparent where an icon is). An image
// needs no running application; a pixmap does.
QImage PictureImage(int resourceId, int size = 16);
QPixmap PicturePixmap(int resourceId, int size = 16);
// An icon with its 16 and 32 pixel pictures.
QIcon PictureIcon(int resourceId);

} // namespace nelumo
