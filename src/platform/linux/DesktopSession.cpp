/*
 * Chooses between X11 and Wayland from environment variables: an explicit override is honoured
 * only when its display variable is set; otherwise XDG_SESSION_TYPE, WAYLAND_DISPLAY and DISPLAY
 * decide, in that order.
 */
#include "platform/linux/DesktopSession.h"

namespace {

bool hasWayland(const QProcessEnvironment& environment) {
    return !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

bool hasX11(const QProcessEnvironment& environment) {
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty();
}

}  // namespace

DesktopSession::Kind DesktopSession::detect(const QProcessEnvironment& environment,
                                            const QString& override, QString* error) {
    // Case-insensitive, so "Wayland" or "XCB" work too; the error quotes the override as typed.
    const QString asked = override.toLower();
    if (asked == QLatin1String("wayland")) {
        return hasWayland(environment) ? Kind::Wayland : Kind::None;
    }
    if (asked == QLatin1String("x11") || asked == QLatin1String("xcb")) {
        return hasX11(environment) ? Kind::X11 : Kind::None;
    }
    if (!asked.isEmpty()) {
        if (error) {
            *error = QStringLiteral("unknown platform \"%1\" (x11 or wayland)").arg(override);
        }
        return Kind::None;
    }
    // A session that says it is X11 keeps X11 even if a nested compositor left WAYLAND_DISPLAY.
    const QString type = environment.value(QStringLiteral("XDG_SESSION_TYPE")).toLower();
    if (type == QLatin1String("x11") && hasX11(environment)) {
        return Kind::X11;
    }
    // Any other session type, or an X11 session without DISPLAY, prefers Wayland when
    // WAYLAND_DISPLAY is set; XDG_SESSION_TYPE=tty with both variables set gives Wayland.
    if (hasWayland(environment)) {
        return Kind::Wayland;
    }
    return hasX11(environment) ? Kind::X11 : Kind::None;
}

QByteArray DesktopSession::qtPlatform(Kind kind) {
    switch (kind) {
        case Kind::X11:
            return QByteArrayLiteral("xcb");
        case Kind::Wayland:
            return QByteArrayLiteral("wayland");
        // None has no plug-in and yields an empty byte array.
        case Kind::None:
            break;
    }
    return {};
}
