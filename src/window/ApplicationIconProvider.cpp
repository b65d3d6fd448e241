/*
 * Turns an image request id into an icon pixmap. The id is percent-decoded, then loaded as a file
 * when it is an absolute path, or looked up in the icon theme otherwise.
 */
#include "ApplicationIconProvider.h"

#include <QFileInfo>
#include <QIcon>
#include <QUrl>

ApplicationIconProvider::ApplicationIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

QPixmap ApplicationIconProvider::requestPixmap(const QString& id, QSize* size,
                                               const QSize& requestedSize) {
    const QString icon = QUrl::fromPercentEncoding(id.toUtf8());
    const QIcon found = QFileInfo(icon).isAbsolute() ? QIcon(icon) : QIcon::fromTheme(icon);
    // When the view asks for no particular size, the icon is drawn at 64 by 64.
    const QSize wanted = requestedSize.isValid() ? requestedSize : QSize(64, 64);
    // A null picture makes the view show its placeholder.
    const QPixmap pixmap = found.isNull() ? QPixmap() : found.pixmap(wanted);
    // The size handed back is the size actually drawn, which is empty for a null pixmap.
    if (size) {
        *size = pixmap.size();
    }
    return pixmap;
}
