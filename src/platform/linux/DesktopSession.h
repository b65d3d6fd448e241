#pragma once

#include <QProcessEnvironment>
#include <QString>

// Which desktop the program runs on, decided once before the GUI starts: the override given on
// the command line, else the session's own variables. A Wayland session runs the Wayland
// backend even when XWayland offers a DISPLAY: X clients there see neither the other
// applications' keys nor their windows.
class DesktopSession {
public:
    enum class Kind { X11, Wayland, None };

    /// The desktop to run on; None when the one asked for (or any) is not there. An unknown
    /// override is None as well, with the reason in error.
    static Kind detect(const QProcessEnvironment& environment, const QString& override,
                       QString* error = nullptr);
    /// The Qt platform plug-in that draws on that desktop.
    static QByteArray qtPlatform(Kind kind);
};
