/*
 * Opens local files and web addresses through Qt's desktop services. An address that fails strict
 * parsing is refused before anything starts.
 */
#include "platform/qt/QtDesktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace nelumo {

bool QtDesktop::OpenTextFile(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool QtDesktop::OpenUrl(const std::string& url) {
    QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    return parsed.isValid() && QDesktopServices::openUrl(parsed);
}

} // namespace nelumo
