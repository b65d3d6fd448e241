#include "X11WindowList.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstring>

#include "X11ApplicationIdentity.h"
#include "X11FocusedWindow.h"
#include "platform/linux/QtWorkspace.h"

namespace {

// Layers of windows that are not ordinary application windows; the values only need to
// differ from 0 and keep docks below menus.
constexpr int dockLayer = 20;
constexpr int notificationLayer = 25;
constexpr int menuLayer = 101;
constexpr int tooltipLayer = 102;

QList<quint32> cardinals(const X11Connection& connection, xcb_window_t window, const char* name) {
    const auto bytes = connection.property(window, connection.atom(name));
    QList<quint32> values;
    if (!bytes) {
        return values;
    }
    values.resize(bytes->size() / qsizetype(sizeof(quint32)));
    std::memcpy(values.data(), bytes->constData(), size_t(values.size()) * sizeof(quint32));
    return values;
}

// The same reference as X11Workspace: y grows upward from the bottom of the primary screen.
// The display counts its own pixels, Qt's screens logical ones: a scaled screen's are turned
// into logical ones first.
QRectF upward(const QRectF& rect) {
    return QRectF(rect.x(), QtWorkspace::flipY(rect.y() + rect.height()), rect.width(),
                  rect.height());
}

// The screens in X coordinates, primary first, as X11Workspace orders them.
QList<QRect> screenGeometries() {
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary && screens.removeOne(primary)) {
        screens.prepend(primary);
    }
    QList<QRect> geometries;
    for (const QScreen* screen : screens) {
        geometries.append(screen->geometry());
    }
    return geometries;
}

}  // namespace

X11WindowList::X11WindowList() = default;

std::optional<QList<WindowList::Window>> X11WindowList::onScreenWindows() const {
    if (!m_connection.isValid()) {
        return std::nullopt;
    }
    xcb_connection_t* c = m_connection.get();
    QList<xcb_window_t> stack;  // bottom to top
    const bool managed = X11FocusedWindow::windowManagerRunning(m_connection);
    if (managed) {
        for (const quint32 window :
             cardinals(m_connection, m_connection.root(), "_NET_CLIENT_LIST_STACKING")) {
            stack.append(window);
        }
    } else {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, m_connection.root()), nullptr));
        if (!tree) {
            m_connection.discardEvents();
            return std::nullopt;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            stack.append(children[i]);
        }
    }
    QList<Window> windows;
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        if (auto window = read(*it, managed)) {
            windows.append(*window);
        }
    }
    m_connection.discardEvents();
    return windows;
}

std::optional<WindowList::Window> X11WindowList::read(xcb_window_t id, bool managed) const {
    xcb_connection_t* c = m_connection.get();
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
        return std::nullopt;
    }

    Window window;
    window.id = id;
    // Without a window manager, unmanaged popups sit among the clients.
    window.layer = !managed && attributes->override_redirect ? menuLayer : 0;
    for (const quint32 type : cardinals(m_connection, id, "_NET_WM_WINDOW_TYPE")) {
        const auto is = [&](const char* name) {
            return type == m_connection.atom(name);
        };
        if (is("_NET_WM_WINDOW_TYPE_DESKTOP")) {
            return std::nullopt;
        } else if (is("_NET_WM_WINDOW_TYPE_DOCK")) {
            window.layer = dockLayer;
        } else if (is("_NET_WM_WINDOW_TYPE_NOTIFICATION")) {
            window.layer = notificationLayer;
        } else if (is("_NET_WM_WINDOW_TYPE_MENU") || is("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU") ||
                   is("_NET_WM_WINDOW_TYPE_POPUP_MENU") || is("_NET_WM_WINDOW_TYPE_COMBO")) {
            window.layer = menuLayer;
        } else if (is("_NET_WM_WINDOW_TYPE_TOOLTIP") || is("_NET_WM_WINDOW_TYPE_DND")) {
            window.layer = tooltipLayer;
        } else {
            continue;  // the first type we know wins, as EWMH orders them
        }
        break;
    }

    const auto wmClass = m_connection.property(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (wmClass) {
        X11FocusedWindow owner;
        owner.window = id;
        const QList<QByteArray> parts = wmClass->split('\0');
        owner.instanceName = parts.value(0);
        owner.className = parts.value(1);
        const RunningApplication application =
            X11ApplicationIdentity::of(m_connection, owner, m_entries);
        window.ownerAppId = application.bundleIdentifier;
        window.ownerPid = application.processIdentifier;
    } else if (const auto pid = m_connection.cardinal(id, m_connection.atom("_NET_WM_PID"))) {
        window.ownerPid = *pid;
    }

    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, id, m_connection.root(), 0, 0), nullptr));
    if (geometry && origin) {
        QRect rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        const QList<quint32> extents = cardinals(m_connection, id, "_NET_FRAME_EXTENTS");
        if (extents.size() == 4) {  // left, right, top, bottom
            rect.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        }
        window.frame = upward(QtWorkspace::logicalFromDevice(rect));
    }
    return window;
}

std::optional<QRect> X11WindowList::workArea() const {
    if (!m_connection.isValid() || !X11FocusedWindow::windowManagerRunning(m_connection)) {
        return std::nullopt;  // a dead window manager's work area no longer holds
    }
    const QList<quint32> areas = cardinals(m_connection, m_connection.root(), "_NET_WORKAREA");
    const auto current =
        m_connection.cardinal(m_connection.root(), m_connection.atom("_NET_CURRENT_DESKTOP"));
    const qsizetype index = 4 * qsizetype(current.value_or(0));
    m_connection.discardEvents();
    if (index + 4 > areas.size()) {
        return std::nullopt;
    }
    return QRect(int(areas[index]), int(areas[index + 1]), int(areas[index + 2]),
                 int(areas[index + 3]));
}

QList<QRectF> X11WindowList::visibleFrames() const {
    const std::optional<QRect> device = workArea();
    const std::optional<QRectF> area =
        device ? std::optional<QRectF>(QtWorkspace::logicalFromDevice(*device)) : std::nullopt;
    QList<QRectF> frames;
    for (const QRect& screen : screenGeometries()) {
        const QRectF visible = area ? QRectF(screen).intersected(*area) : QRectF(screen);
        frames.append(upward(visible.isEmpty() ? QRectF(screen) : visible));
    }
    return frames;
}
