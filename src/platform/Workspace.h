#pragma once

#include <QObject>
#include <QRectF>
#include <QUrl>
#include <optional>

#include "RunningApplication.h"

// The desktop around the program: the frontmost application, activation and wake
// notifications, screens, and opening addresses.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// The application with the input focus, if any.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    /// An id of the top-level window with the input focus, the same for as long as it lives;
    /// none when the desktop does not say.
    virtual std::optional<quint64> focusedWindow() const { return std::nullopt; }
    /// This program's own identity.
    virtual RunningApplication currentApplication() const = 0;
    enum class SettingsPane { Microphone, Accessibility };

    /// Opens the desktop's own settings for a permission; false when the desktop has none.
    virtual bool openSettingsPane(SettingsPane pane) = 0;
    /// Screen frames in desktop coordinates with y growing upward; the first is the main one.
    virtual QList<QRectF> screenFrames() const = 0;
    /// Per screen, in the order of screenFrames(), the part windows may use (without panels
    /// and docks), in the same coordinates; the whole screen where the desktop does not say.
    virtual QList<QRectF> visibleFrames() const { return screenFrames(); }
    /// Where the primary screen's top edge lies in the window system's y-down coordinates, which
    /// the accessibility bus uses too: 0 unless a screen sits above it (X puts the top-most
    /// screen at 0).
    virtual double primaryTop() const { return 0; }
    /// A rectangle in the display's own pixels, y down, as the accessibility bus gives it, in
    /// the window system's logical y-down coordinates: the same unless a screen is scaled.
    virtual QRectF fromDevicePixels(const QRectF& rect) const { return rect; }
    /// The pointer position in the same coordinates.
    virtual QPointF mouseLocation() const = 0;

signals:
    /// Another application became frontmost.
    void applicationActivated(const RunningApplication& application);
    /// This program's own windows became active.
    void becameActive();
    /// The machine woke from sleep.
    void didWake();
};
