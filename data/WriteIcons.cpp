// Writes the program's icon as PNG files for the desktop's icon theme:
//   nelumo-icons <folder> <size>...
// makes <folder>/<size>x<size>/apps/nelumo.png for each size, from the same 16-colour
// picture the windows show.
#include "platform/qt/PicturePixmaps.h"
#include "ui/ControlIds.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: nelumo-icons <folder> <size>...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "nelumo-icons: no icon of size %s\n", argv[i]);
            return 2;
        }
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        const QImage image = nelumo::PictureImage(nelumo::ui::IDI_PROGRAM, size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/nelumo.png"), "PNG")) {
            std::fprintf(stderr, "nelumo-icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
