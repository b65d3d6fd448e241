#include "QtWorkspace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

QtWorkspace::QtWorkspace(QObject* parent) : Workspace(parent) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    emit becameActive();
                }
            });
}

double QtWorkspace::flipY(double y) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect reference = primary ? primary->geometry() : QRect();
    return reference.y() + reference.height() - y;
}

double QtWorkspace::primaryTop() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().y() : 0;
}

RunningApplication QtWorkspace::currentApplication() const {
    RunningApplication self;
    self.bundleIdentifier = QGuiApplication::desktopFileName();
    if (self.bundleIdentifier.isEmpty()) {
        self.bundleIdentifier = QCoreApplication::applicationName();
    }
    self.processIdentifier = QCoreApplication::applicationPid();
    self.localizedName = QGuiApplication::applicationDisplayName();
    return self;
}

bool QtWorkspace::openSettingsPane(SettingsPane) {
    return false;
}

QList<QRectF> QtWorkspace::screenFrames() const {
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary && screens.removeOne(primary)) {
        screens.prepend(primary);
    }
    QList<QRectF> frames;
    for (const QScreen* screen : screens) {
        const QRect g = screen->geometry();
        frames.append(QRectF(g.x(), flipY(g.y() + g.height()), g.width(), g.height()));
    }
    return frames;
}

QPointF QtWorkspace::mouseLocation() const {
    const QPoint position = QCursor::pos();
    return {double(position.x()), flipY(position.y())};
}
