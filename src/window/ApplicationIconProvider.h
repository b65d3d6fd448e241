#pragma once

#include <QQuickImageProvider>

// Serves installed applications' icons to the views as "image://appicon/<icon>", where the
// icon is a theme icon name or an absolute file path, percent-encoded.
class ApplicationIconProvider : public QQuickImageProvider {
public:
    /// The name the views address it by.
    static constexpr const char* name = "appicon";

    ApplicationIconProvider();

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
};
