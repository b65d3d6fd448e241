/*
 * Loads the gallery QML into one QQuickView and logs each load error. The window is sized and
 * shown only when there are no errors.
 */
#include "ComponentGallery.h"

#include <QQmlError>

#include "platform/Log.h"
#include "window/QmlTypes.h"

bool ComponentGallery::show() {
    m_window.setTitle(QStringLiteral("Voxlin components"));
    m_window.setResizeMode(QQuickView::SizeRootObjectToView);
    m_window.setSource(viewUrl(QStringLiteral("components/ComponentGallery.qml")));
    for (const QQmlError& error : m_window.errors()) {
        qCWarning(logGeneral).noquote() << error.toString();
    }
    if (!m_window.errors().isEmpty()) {
        return false;
    }
    m_window.resize(940, 680);
    m_window.show();
    return true;
}
