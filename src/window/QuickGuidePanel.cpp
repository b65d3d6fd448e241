#include "QuickGuidePanel.h"

#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainterPath>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QRegion>
#include <QScreen>
#include <QStandardPaths>

#include <array>
#include <cstdlib>
#include <string>

#include "CompositorProbe.h"
#include "QmlTypes.h"
#include "selection/GuideModel.h"

namespace {

// Desktop frames grow upward from the bottom of the primary screen; Qt's grow downward.
QRect toQt(const QRectF& frame) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect reference = primary ? primary->geometry() : QRect();
    const double top = reference.y() + reference.height() - (frame.y() + frame.height());
    return QRectF(frame.x(), top, frame.width(), frame.height()).toRect();
}

// Room around the card that its shadow draws into.
constexpr double shadowReach = 21;

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

}  // namespace

QuickGuidePanel::QuickGuidePanel(Kind kind, QQmlEngine* engine, QObject* parent)
    : QObject(parent), m_kind(kind), m_engine(engine), m_ignoresMouse(kind == Kind::coach) {}

QuickGuidePanel::~QuickGuidePanel() = default;

void QuickGuidePanel::bind(GuideModel& model) {
    m_model = &model;
    // The view goes with the model, rather than drawing from a model that is gone.
    connect(&model, &QObject::destroyed, this, [this] {
        m_model = nullptr;
        if (m_view) {
            m_view->setSource(QUrl());
        }
    });
}

void QuickGuidePanel::load() {
    if (m_view || !m_model) {
        return;
    }
    // Like the pill: no GPU needed, and Qt warns when asked again once a scene exists.
    if (QQuickWindow::sceneGraphBackend() != QStringLiteral("software")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    m_view = makeQuickView(m_engine);
    // A utility window the window manager keeps above the others; it never takes the focus,
    // so the settings application stays the front one and the guide stays up.
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus;
    if (m_ignoresMouse) {
        flags |= Qt::WindowTransparentForInput;
    }
    m_view->setFlags(flags);
    QSurfaceFormat format = m_view->format();
    format.setAlphaBufferSize(8);
    m_view->setFormat(format);
    m_view->setColor(Qt::transparent);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_compositing = CompositorProbe::isCompositing();
    if (!m_frame.isNull()) {
        m_view->setGeometry(toQt(m_frame));
    }

    QVariantMap properties{{QStringLiteral("guide"), QVariant::fromValue(m_model.data())}};
    if (m_kind == Kind::card) {
        properties.insert(QStringLiteral("dragUrl"), applicationUrl());
    }
    m_view->setInitialProperties(properties);
    m_view->setSource(QUrl(m_kind == Kind::card
                               ? QStringLiteral("qrc:/voxlin/window/guide/GuideCard.qml")
                               : QStringLiteral("qrc:/voxlin/window/guide/CoachView.qml")));
    QQuickItem* root = m_view->rootObject();
    if (!root) {
        return;
    }
    if (m_kind == Kind::card) {
        connect(root, SIGNAL(close()), this, SIGNAL(closeRequested()));
        connect(root, SIGNAL(reset()), this, SIGNAL(resetRequested()));
        QQmlProperty(root, QStringLiteral("cardRect"))
            .connectNotifySignal(this, SLOT(updateMask()));
    } else if (!m_compositing) {
        QQmlProperty(root, QStringLiteral("maskRects"))
            .connectNotifySignal(this, SLOT(updateMask()));
    }
    updateMask();
}

QRectF QuickGuidePanel::frame() const {
    return m_frame;
}

void QuickGuidePanel::setFrame(const QRectF& frame) {
    m_frame = frame;
    if (m_view) {
        m_view->setGeometry(toQt(frame));
    }
}

void QuickGuidePanel::orderFront() {
    load();
    if (!m_view) {
        return;
    }
    makeSticky();
    m_view->setVisible(true);
    m_view->raise();
}

void QuickGuidePanel::orderOut() {
    if (m_view) {
        m_view->setVisible(false);
    }
}

void QuickGuidePanel::setIgnoresMouseEvents(bool ignores) {
    m_ignoresMouse = ignores;
    if (m_view) {
        m_view->setFlag(Qt::WindowTransparentForInput, ignores);
    }
}

bool QuickGuidePanel::isVisible() const {
    return m_view && m_view->isVisible();
}

QWindow* QuickGuidePanel::window() const {
    return m_view.get();
}

QQuickItem* QuickGuidePanel::rootItem() const {
    return m_view ? m_view->rootObject() : nullptr;
}

QUrl QuickGuidePanel::applicationUrl() {
    const QString id = QGuiApplication::desktopFileName();
    if (!id.isEmpty()) {
        const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation,
                                                     id + QStringLiteral(".desktop"));
        if (!entry.isEmpty()) {
            return QUrl::fromLocalFile(QFileInfo(entry).absoluteFilePath());
        }
    }
    return QUrl::fromLocalFile(QCoreApplication::applicationFilePath());
}

void QuickGuidePanel::updateMask() {
    QQuickItem* root = m_view->rootObject();
    if (!root) {
        return;
    }
    if (m_kind == Kind::card) {
        const QRectF card = root->property("cardRect").toRectF();
        if (card.isEmpty()) {
            return;
        }
        // Clicks beside the card reach the window under it; without a compositor the
        // transparent margin would also show black.
        if (m_compositing) {
            m_view->setMask(
                QRegion(card.adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach)
                            .toAlignedRect()));
        } else {
            QPainterPath path;
            path.addRoundedRect(card, 14, 14);
            m_view->setMask(QRegion(path.toFillPolygon().toPolygon()));
        }
        return;
    }
    if (m_compositing) {
        return;
    }
    // The layer covers the settings window; only its dots, arrow and ghost may show.
    QRegion region;
    const QVariantList rects = root->property("maskRects").toList();
    for (const QVariant& rect : rects) {
        region += rect.toRectF().toAlignedRect();
    }
    // An empty region would lift the shape altogether; one outside the window hides it all.
    m_view->setMask(region.isEmpty() ? QRegion(-2, -2, 1, 1) : region);
}

void QuickGuidePanel::makeSticky() {
    if (m_stuck) {
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return;
    }
    m_stuck = true;
    // On every workspace, out of the task bar and the pager. Set before the first map, where
    // the window manager reads them; Qt adds its own states to these.
    const auto window = xcb_window_t(m_view->winId());
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        atom(connection, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    const std::array<xcb_atom_t, 3> states{atom(connection, "_NET_WM_STATE_STICKY"),
                                           atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                        atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    xcb_flush(connection);
}
