#include "QmlTypes.h"

#include "FlowLayoutItem.h"
#include "auth/SignInFlow.h"
#include "models/MainWindowModel.h"
#include "models/Motion.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

namespace {

constexpr const char* moduleName = "Voxlin.Ui";

bool isSingleton(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readLine().startsWith("pragma Singleton");
}

void registerViews() {
    QDirIterator files(QStringLiteral(":/voxlin/window"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        // The pill's own parts sit at the top and are found by their folder.
        if (file.path() == QStringLiteral(":/voxlin/window")) {
            continue;
        }
        const QUrl url(QStringLiteral("qrc") + file.filePath());
        const QByteArray name = file.baseName().toUtf8();
        if (isSingleton(file.filePath())) {
            qmlRegisterSingletonType(url, moduleName, 1, 0, name.constData());
        } else {
            qmlRegisterType(url, moduleName, 1, 0, name.constData());
        }
    }
}

void registerCppTypes() {
    // For their enumerations: the sign-in gate and the sign-in form's modes and steps.
    qmlRegisterUncreatableType<MainWindowModel>(moduleName, 1, 0, "MainWindowModel",
                                                QStringLiteral("made by the window"));
    qmlRegisterUncreatableType<SignInFlow>(moduleName, 1, 0, "SignInFlow",
                                           QStringLiteral("made by the window"));
    qmlRegisterType<FlowLayoutItem>(moduleName, 1, 0, "FlowLayout");
    // A module of its own: Theme reads it, and a singleton of Voxlin.Ui cannot import its own
    // module.
    qmlRegisterSingletonType<Motion>("Voxlin.Motion", 1, 0, "Motion",
                                     [](QQmlEngine*, QJSEngine*) { return new Motion; });
}

}  // namespace

void registerQmlTypes() {
    static const bool registered = [] {
        registerViews();
        registerCppTypes();
        return true;
    }();
    Q_UNUSED(registered);
}

std::unique_ptr<QQuickView> makeQuickView(QQmlEngine* engine) {
    registerQmlTypes();
    return engine ? std::make_unique<QQuickView>(engine, nullptr) : std::make_unique<QQuickView>();
}
