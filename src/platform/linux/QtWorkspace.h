#pragma once

#include "platform/Workspace.h"

// What every Linux desktop's workspace takes from Qt: this program's identity, the screens and
// the pointer, in desktop coordinates with y growing upward from the bottom of the primary
// screen, and becameActive from the application's state. Needs a QGuiApplication; main thread.
class QtWorkspace : public Workspace {
    Q_OBJECT
public:
    explicit QtWorkspace(QObject* parent = nullptr);

    /// This program: its desktop-file name (or application name), pid and display name.
    RunningApplication currentApplication() const override;
    /// The desktop offers no settings pane for these: always false.
    bool openSettingsPane(SettingsPane pane) override;
    QList<QRectF> screenFrames() const override;
    double primaryTop() const override;
    QRectF fromDevicePixels(const QRectF& rect) const override { return logicalFromDevice(rect); }
    /// The display's pixels as Qt's logical ones, on a scaled screen too.
    static QRectF logicalFromDevice(const QRectF& rect);
    QPointF mouseLocation() const override;
    /// A y of Qt's screen coordinates in desktop coordinates.
    static double flipY(double y);
};
