#pragma once

#include <QIcon>
#include <QPixmap>

namespace nelumo {

// The program's pictures and icons as Qt pixmaps (transparent where an icon is).
QPixmap PicturePixmap(int resourceId, int size = 16);
// An icon with its 16 and 32 pixel pictures.
QIcon PictureIcon(int resourceId);

} // namespace nelumo
