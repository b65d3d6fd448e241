/*
 * Turns Qt's view of the screens, the pointer and the application into desktop coordinates, whose
 * y grows upward from the bottom edge of the primary screen. flipY does that conversion for every
 * y handed out, and becameActive is passed on from Qt's application state.
 */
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

// Mirrors y about the primary screen's bottom edge: with the primary at y 0 and 1080 high, Qt's y
// 0 (top) becomes 1080 and 1080 becomes 0. With no primary screen the reference is an empty
// rectangle, so only the sign flips.
double QtWorkspace::flipY(double y) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect reference = primary ? primary->geometry() : QRect();
    return reference.y() + reference.height() - y;
}

double QtWorkspace::primaryTop() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().y() : 0;
}

QRectF QtWorkspace::logicalFromDevice(const QRectF& rect) {
    // A scaled screen keeps its top-left corner where the display has it and shrinks from
    // there; the screen whose device pixels hold the rectangle's centre scales it.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const double ratio = screen->devicePixelRatio();
        const QPointF origin = screen->geometry().topLeft();
        const QRectF device(origin, QSizeF(screen->geometry().size()) * ratio);
        // Screens at ratio 1 are skipped, as their device and logical pixels agree. Example: on a
        // 1920-wide screen at x 1920 with ratio 2, a rectangle at 2920,100 sized 200 by 100 has
        // its centre inside and gives 2420,50 sized 100 by 50.
        if (ratio != 1 && device.contains(rect.center())) {
            return {origin + (rect.topLeft() - origin) / ratio, rect.size() / ratio};
        }
    }
    // No scaled screen holds the centre, so the rectangle is returned unchanged.
    return rect;
}

RunningApplication QtWorkspace::currentApplication() const {
    RunningApplication self;
    self.bundleIdentifier = QGuiApplication::desktopFileName();
    // Without a desktop file name, the application name identifies the program.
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
    // The primary screen goes first; the others keep Qt's order.
    if (primary && screens.removeOne(primary)) {
        screens.prepend(primary);
    }
    QList<QRectF> frames;
    for (const QScreen* screen : screens) {
        const QRect g = screen->geometry();
        // The frame's y is its bottom edge flipped: on a 1080-high primary at Qt y 0, that screen
        // gets y 0, and a 1080-high screen stacked above it at Qt y -1080 gets 1080.
        frames.append(QRectF(g.x(), flipY(g.y() + g.height()), g.width(), g.height()));
    }
    return frames;
}

QPointF QtWorkspace::mouseLocation() const {
    const QPoint position = QCursor::pos();
    return {double(position.x()), flipY(position.y())};
}
