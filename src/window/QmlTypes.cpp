#include "QmlTypes.h"

#include <QAccessible>
#include <QQuickStyle>
#include <QQuickView>

#include "PasswordFieldAccessible.h"

// Generated with the modules (see src/CMakeLists.txt); calling them also keeps the static
// libraries' registrations in the program.
void qml_register_types_Voxlin_Ui();
void qml_register_types_Voxlin_Motion();
void qml_register_types_Voxlin_Style();

void registerQmlTypes() {
    static const bool registered = [] {
        qml_register_types_Voxlin_Motion();
        qml_register_types_Voxlin_Ui();
        qml_register_types_Voxlin_Style();
        // The stock controls take their look from the theme, not from the desktop's palette
        // or a style the environment names. Set before any view imports the controls.
        QQuickStyle::setStyle(QStringLiteral("Voxlin.Style"));
        QAccessible::installFactory(&PasswordFieldAccessible::create);
        return true;
    }();
    Q_UNUSED(registered);
}

QUrl viewUrl(const QString& path) {
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Voxlin/Ui/") + path);
}

std::unique_ptr<QQuickView> makeQuickView(QQmlEngine* engine) {
    registerQmlTypes();
    return engine ? std::make_unique<QQuickView>(engine, nullptr) : std::make_unique<QQuickView>();
}
