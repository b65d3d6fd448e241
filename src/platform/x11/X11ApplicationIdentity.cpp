#include "X11ApplicationIdentity.h"

#include "X11Connection.h"
#include "X11FocusedWindow.h"
#include "platform/linux/DesktopEntryIndex.h"

namespace {

QString stringProperty(const X11Connection& connection, xcb_window_t window, const char* name) {
    const auto bytes = connection.property(window, connection.atom(name));
    if (!bytes) {
        return {};
    }
    QByteArray value = *bytes;
    while (value.endsWith('\0')) {
        value.chop(1);
    }
    return QString::fromUtf8(value);
}

}  // namespace

RunningApplication X11ApplicationIdentity::of(const X11Connection& connection,
                                              const X11FocusedWindow& window,
                                              const DesktopEntryIndex& entries) {
    const QString windowClass = QString::fromUtf8(window.className);
    std::optional<DesktopEntryIndex::Entry> entry;
    QString id = stringProperty(connection, window.window, "_GTK_APPLICATION_ID");
    if (id.isEmpty()) {
        id = stringProperty(connection, window.window, "_KDE_NET_WM_DESKTOP_FILE");
        if (id.endsWith(QLatin1String(".desktop"))) {
            id.chop(8);
        }
    }
    if (!id.isEmpty()) {
        entry = entries.byId(id);
    } else if ((entry = entries.byWindowClass(windowClass)) ||
               (entry = entries.byId(windowClass)) ||
               (entry = entries.byId(windowClass.toLower()))) {
        id = entry->id;
    } else {
        id = windowClass;
    }

    RunningApplication application;
    application.bundleIdentifier = id;
    application.localizedName = entry && !entry->name.isEmpty() ? entry->name : windowClass;
    const auto pid = connection.cardinal(window.window, connection.atom("_NET_WM_PID"));
    application.processIdentifier = pid.value_or(0);
    return application;
}
